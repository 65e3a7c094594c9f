/*
 * Binds each module code to the window class opened for it and sets the main window's navigator
 * factory, so it has to run before those entries are used.
 */
#include "ui/accounts/SystemModules.h"

#include "ui/accounts/FxqForm.h"
#include "ui/accounts/NavigatorForm.h"
#include "ui/accounts/PrintFormat_BBForm.h"
#include "ui/accounts/PrintFormat_DJForm.h"
#include "ui/accounts/PrintFormat_GSPForm.h"
#include "ui/accounts/SystemLogForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterSystemModules()
{
    RegisterModuleWindow<TFormSystemLog>(QStringLiteral("FZ_LOG"));
    RegisterModuleWindow<TFormPrintFormat_DJ>(QStringLiteral("XT_DJGS"));
    RegisterModuleWindow<TFormPrintFormat_BB>(QStringLiteral("XT_BBGS"));
    RegisterModuleWindow<TFormPrintFormat_GSP>(QStringLiteral("GSP_Printformat"));
    RegisterModuleWindow<TFormFxq>(QStringLiteral("FZ_FXQ"));
    // The factory ignores the parent it is given and returns a navigator without one, so the
    // caller has to take ownership.
    TFormMain::NavigatorFactory() = [](QWidget *) -> QWidget * { return new TFormNavigator; };
}

} // namespace meddesk
