/*
 * Registers the goods receipt window TFormCG_RKD twice, as a main-menu module and as a document
 * opener.
 */
#include "ui/purchase/PurchaseModules.h"

#include "ui/purchase/CG_RKDForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

// Each key must match the one its caller looks up.
void RegisterPurchaseModules()
{
    RegisterModuleWindow<TFormCG_RKD>(QStringLiteral("CG_RKD"));
    DocumentWindow::registerOpener<TFormCG_RKD>(QStringLiteral("TFormCG_RKD"));
}

} // namespace meddesk
