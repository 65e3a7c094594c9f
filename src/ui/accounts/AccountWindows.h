#pragma once

class QWidget;

namespace meddesk {

// The account-set windows as the login dialog and the main menu open them.

// The set-up dialog of the registry (the login's and the switch's "帐套[&A]" button).
void OpenAccountSetup(QWidget *parent);

// The upgrade dialog on the open account set and, while it is open, the system database (menu
// item 帐套升级). Returns the dialog's result; the caller reloads the session options.
int RunUpgradeDialog(QWidget *parent);

// The account-set switch dialog (menu item 帐套切换; the caller has refused it while two or more
// windows are open). Returns its outcome as a SwitchOutcome number: 0 nothing was tried;
// 1 a login was attempted and did not complete, or the fourth wrong password was typed: the
// previous account set is gone and the caller ends the program (backup item disabled, main
// window closed); 2 switched: the caller reloads the options and applies captions and rights.
int RunAccountSwitch(QWidget *parent);

} // namespace meddesk
