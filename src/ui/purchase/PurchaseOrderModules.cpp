#include "ui/purchase/PurchaseOrderModules.h"

#include "documents/purchase/PurchaseOrderKind.h"
#include "ui/purchase/CG_DHDForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterPurchaseOrderModules()
{
    RegisterDocumentKind(PurchaseOrderKind());
    RegisterModuleWindow<TFormCG_DHD>(QStringLiteral("CG_DHD"));
    DocumentWindow::registerOpener<TFormCG_DHD>(QStringLiteral("TFormCG_DHD"));
}

} // namespace meddesk
