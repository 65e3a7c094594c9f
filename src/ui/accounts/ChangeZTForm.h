#pragma once

#include "accounts/AccountSwitch.h"
#include "context/Login.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace meddesk {

class ConnectProgress;
class TFormDM;

// The account-set switch (also the reconnect after a lost network): lists the registry,
// reconnects MainConnection to the chosen account set and signs the user in again. The caller
// reads outcome() after the dialog has closed.
class TFormChangeZT : public QDialog {
    Q_OBJECT
public:
    explicit TFormChangeZT(TFormDM &dm, QWidget *parent = nullptr);
    ~TFormChangeZT() override;

    void ShowZT();
    void ConnectDB();
    void btLoginClick();
    void btAccountClick();
    void btExitClick();
    void Timer1Timer();

    SwitchOutcome outcome() const { return m_outcome; }
    // The fourth wrong password of one opening: the program is to end at once.
    bool programEnded() const { return m_programEnded; }
    bool connectedFlag() const { return m_connected; }
    int wrongPasswordCount() const { return m_rules.wrongPasswordCount(); }

    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accountSetChanged();

    TFormDM &m_dm;
    SwitchRules m_rules;
    AccountSetList m_list;
    SwitchOutcome m_outcome = SwitchOutcome::NothingTried;
    bool m_programEnded = false;
    bool m_connected = false;

    QComboBox *ComboBox_ZT;
    QLineEdit *Edit_LoginName;
    QLineEdit *Edit_Password;
    QLabel *lbMsg;
    QPushButton *btLogin;
    QPushButton *btAccount;
    QPushButton *btExit;
    QTimer *Timer1;
    ConnectProgress *m_progress;
};

} // namespace meddesk
