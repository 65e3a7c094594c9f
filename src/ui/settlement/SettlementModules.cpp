#include "ui/settlement/SettlementModules.h"

#include "ui/settlement/JS_FKDForm.h"
#include "ui/settlement/JS_SKDForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterSettlementModules()
{
    RegisterModuleWindow<TFormJS_SKD>(QStringLiteral("JS_SKD"));
    DocumentWindow::registerOpener<TFormJS_SKD>(QStringLiteral("TFormJS_SKD"));
    RegisterModuleWindow<TFormJS_FKD>(QStringLiteral("JS_FKD"));
    DocumentWindow::registerOpener<TFormJS_FKD>(QStringLiteral("TFormJS_FKD"));
}

} // namespace meddesk
