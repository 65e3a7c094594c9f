/*
 * Runs the account-set dialogs modally on the program's TFormDM instance; without an instance no
 * dialog opens.
 */
#include "ui/accounts/AccountWindows.h"

#include "accounts/AccountSwitch.h"
#include "ui/accounts/ChangeZTForm.h"
#include "ui/accounts/ZT_SetupForm.h"
#include "ui/accounts/ZT_UpdateDBForm.h"
#include "ui/shell/DMForm.h"

namespace meddesk {

void OpenAccountSetup(QWidget *parent)
{
    TFormDM *dm = TFormDM::instance();
    if (!dm)
        return;
    TFormZT_Setup dlg(*dm, parent);
    dlg.exec();
}

int RunUpgradeDialog(QWidget *parent)
{
    TFormDM *dm = TFormDM::instance();
    if (!dm)
        return 0;
    // The upgrade dialog gets a null pointer in place of a system database that is closed.
    Connection &zt = dm->ZTConnection();
    TFormZT_UpdateDB dlg(dm->MainConnection(), zt.isOpen() ? &zt : nullptr, parent);
    return dlg.exec();
}

int RunAccountSwitch(QWidget *parent)
{
    TFormDM *dm = TFormDM::instance();
    if (!dm)
        return static_cast<int>(SwitchOutcome::NothingTried);
    TFormChangeZT dlg(*dm, parent);
    dlg.exec();
    // Too many wrong passwords end the program, so this is asked before the dialog's outcome.
    if (dlg.programEnded())
        return static_cast<int>(SwitchOutcome::NotCompleted);
    return static_cast<int>(dlg.outcome());
}

} // namespace meddesk
