#include "ui/accounts/SecurityModules.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "ui/accounts/SecurityDialogs.h"
#include "ui/accounts/SetupQxForm.h"
#include "ui/accounts/UserManagerForm.h"
#include "ui/accounts/ZT_SetupForm.h"
#include "ui/kit/GridRoutines.h"
#include "ui/shell/ModuleRegistry.h"

#include <memory>

namespace meddesk {

void ApplyUserGridContext()
{
    SetGridContext({AccountConnection(), CurrentLogin().UserCode, [] { return CurrentLogin().HideCost; },
                    [](QWidget *owner, const QString &right) {
                        return IsRightDenied(CurrentLogin(), right, owner ? RightNotice::Warn : RightNotice::Silent);
                    }});
}

void RegisterSecurityModules()
{
    RegisterModuleWindow<TFormSetupQx>(QStringLiteral("XT_QX"));
    RegisterDialog<TFormChangePass>(QStringLiteral("XT_ChangePass"));
    RegisterDialog<TFormLockScreen>(QStringLiteral("XT_LockScreen"));
    // The main window refuses the switch while windows are open and, after OK, applies the
    // menu rights and the operator panel; the grids learn the new user here.
    RegisterModule(QStringLiteral("XT_ReLogin"), [](const MenuCall &call) {
        TFormReLogin dlg(call.owner());
        const int result = dlg.exec();
        if (result == QDialog::Accepted)
            ApplyUserGridContext();
        return result;
    });
    TFormZT_Setup::UserManagerOpener() = [](QWidget *parent, Connection &db) {
        std::unique_ptr<TFormUserManager> dlg(TFormUserManager::CreateForConnection(parent, db));
        dlg->exec();
    };
}

} // namespace meddesk
