/*
 * Registers the purchase order window TFormCG_DHD under its menu key and, for opening documents,
 * under its class name.
 */
#include "ui/purchase/PurchaseOrderModules.h"

#include "ui/purchase/CG_DHDForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterPurchaseOrderModules()
{
    RegisterModuleWindow<TFormCG_DHD>(QStringLiteral("CG_DHD"));
    DocumentWindow::registerOpener<TFormCG_DHD>(QStringLiteral("TFormCG_DHD"));
}

} // namespace meddesk
