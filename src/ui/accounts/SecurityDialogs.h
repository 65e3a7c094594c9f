#pragma once

#include "accounts/UserSwitch.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;

// The installation's initial administrator password (while GG_XTBL.AdminPassword is empty).
QString InitialAdminPasswordSetting();
// The given connection, else the account connection; throws DbError when there is none.
Connection &SecurityConnection(Connection *db);

// "登录密码修改": the signed-in user changes his own password.
class TFormChangePass : public QDialog {
    Q_OBJECT
public:
    explicit TFormChangePass(QWidget *parent = nullptr, Connection *db = nullptr);
    void BitBtn1Click();

private:
    Connection &m_db;
    QLineEdit *Edit_Old, *Edit_New, *Edit_Verify;
    QPushButton *BitBtn1, *BitBtn2;
};

// "用户切换(新用户登录)": signs another user in; ends with OK only after a switch.
class TFormReLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormReLogin(QWidget *parent = nullptr, Connection *db = nullptr);
    void BitBtn1Click();

private:
    Connection &m_db;
    UserSwitchRules m_rules;
    QLineEdit *Edit_DLMC, *Edit_MM;
    QPushButton *BitBtn1, *BitBtn2;
};

// "屏幕锁定": blocks the program until the signed-in user's (or the administrator's) password is
// typed; there is no other way out.
class TFormLockScreen : public QDialog {
    Q_OBJECT
public:
    explicit TFormLockScreen(QWidget *parent = nullptr, Connection *db = nullptr);
    void btOKClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Connection *m_db;
    bool m_unlocked = false;
    QLineEdit *Edit_MM;
    QPushButton *btOK;
};

} // namespace meddesk
