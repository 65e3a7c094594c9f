#pragma once

#include "context/Login.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTimer;

namespace meddesk {

class Connection;
class TFormDM;

// Reads the account-set registry into combo (signals blocked), the last chosen set current.
AccountSetList ShowAccountSets(QComboBox *combo, Connection &registry);

// The connect step of the login windows: tries MainConnection against the account set named in
// the list while the one-second timer counts towards the set's timeout and the label shows the
// share done.
class ConnectProgress : public QObject {
public:
    using Text = QString (*)(int elapsed, int timeout);
    ConnectProgress(QTimer *timer, QLabel *label, Text text, QObject *parent);

    void tick();
    // False when nothing was tried (no name, or not in the list). Else connected tells whether it
    // connected; a failure's message is then shown as a warning.
    bool connectTo(TFormDM &dm, const AccountSetList &list, const QString &name, bool &connected);

private:
    void complete();
    void show();

    QTimer *m_timer;
    QLabel *m_label;
    Text m_text;
    int m_timeout = 15;
    int m_elapsed = 0;
};

// The login dialog: lists the account sets, connects to the chosen one, checks the user and
// fills the login context. Accepted: a user is logged in and the options are loaded; rejected:
// nobody is.
class TFormLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(TFormDM &dm, QWidget *parent = nullptr);
    ~TFormLogin() override;

    // Opens the account-set set-up dialog (set by the account-set module).
    static std::function<void(QWidget *parent)> &AccountSetupOpener();

    void ShowZT();
    void ConnectDB();
    void btLoginClick();
    void btAccountClick();
    void btExitClick();
    void btHelpClick();
    void spClearListClick();
    void Timer1Timer();

    bool connectedFlag() const { return m_connected; }
    bool helpVisible() const { return m_helpVisible; }
    int wrongPasswordCount() const { return m_rules.wrongPasswordCount(); }

    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openLoginList();
    void loginNameChosen(int index);
    void accountSetChanged();
    void refreshHint();
    bool adminPasswordIsInitial();
    void setHelpVisible(bool visible);

    TFormDM &m_dm;
    LoginRules m_rules;
    AccountSetList m_list;

    QFrame *Panel_Left;
    QLabel *Image1;
    QComboBox *ComboBox_ZT;
    QComboBox *DBLookupComboboxEh_LoginName;
    QLineEdit *Edit_Password;
    QCheckBox *CheckBox_Password;
    QPushButton *spClearList;
    QPushButton *btLogin;
    QPushButton *btAccount;
    QPushButton *btExit;
    QPushButton *btHelp;
    QLabel *lbMsg;
    QFrame *Panel_Bottom;
    QLabel *Label_HintAdmin;
    QLabel *Label_HintName;
    QTimer *Timer1;
    ConnectProgress *m_progress;
    QStandardItemModel *m_loginModel;

    bool m_registryRead = false;  // the account-set registry could be read
    bool m_loginListOpen = false; // the remembered login names are open
    QList<RememberedLogin> m_logins;
    bool m_helpVisible = false;
    bool m_connected = false;
};

} // namespace meddesk
