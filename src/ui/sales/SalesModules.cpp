#include "ui/sales/SalesModules.h"

#include "ui/sales/XS_XSDForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterSalesModules()
{
    RegisterModuleWindow<TFormXS_XSD>(QStringLiteral("XS_XSD"));
    DocumentWindow::registerOpener<TFormXS_XSD>(QStringLiteral("TFormXS_XSD"));
}

} // namespace meddesk
