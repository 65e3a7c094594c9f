#pragma once

#include "context/LoginContext.h"

#include <QString>

namespace meddesk {

class Connection;

enum class SwitchUserOutcome {
    Switched,
    EmptyName,             // "[登录名称]还没有填写呢!"
    NameNotFound,          // "[登录名称]不存在,请重新填写!"
    OutOfUse,              // "员工[<name>]已停止使用!"
    WrongPassword,         // "[登录密码]不正确,请重新填写!"
    TooManyWrongPasswords, // the third wrong password: the dialog closes as cancelled, no message
};
struct SwitchUserResult {
    SwitchUserOutcome outcome = SwitchUserOutcome::WrongPassword;
    QString message; // caption "提示", warning icon; empty for none
    bool switched() const { return outcome == SwitchUserOutcome::Switched; }
};

// The checks of one opening of the user-switch dialog; the wrong-password count lives as long
// as the object. The login context changes only on success: the exit row is written for the
// old user, the context takes the new user (code, number, name, department, the four right
// texts, the password verifier, HideCost and LockDocDate) and the entry row is written for
// him. Any error during the check refuses like a wrong password.
class UserSwitchRules {
public:
    explicit UserSwitchRules(Connection &db) : m_db(db) {}
    SwitchUserResult switchUser(LoginContext &ctx, const QString &loginName, const QString &password,
                                const QString &initialAdminPassword);
    int wrongPasswordCount() const { return m_wrong; }

private:
    Connection &m_db;
    int m_wrong = 0;
};

} // namespace meddesk
