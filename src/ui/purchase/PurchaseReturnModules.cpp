/*
 * Registers the purchase return window TFormCG_THD under its menu key and, for opening documents,
 * under its class name.
 */
#include "ui/purchase/PurchaseReturnModules.h"

#include "ui/purchase/CG_THDForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterPurchaseReturnModules()
{
    RegisterModuleWindow<TFormCG_THD>(QStringLiteral("CG_THD"));
    DocumentWindow::registerOpener<TFormCG_THD>(QStringLiteral("TFormCG_THD"));
}

} // namespace meddesk
