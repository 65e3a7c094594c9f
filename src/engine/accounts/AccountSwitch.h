#pragma once

#include "context/LoginContext.h"
#include "sql/Dialect.h"

#include <QString>

namespace meddesk {

class Connection;
class IniFile;

// The rules of the account-set switch: moving the running program to another account set (or
// back onto the same one after the network was lost) and signing the user in again.

// What the dialog tells its caller when it closes.
enum class SwitchOutcome : int {
    NothingTried = 0, // left before any login attempt
    NotCompleted = 1, // a login was attempted and did not complete: the old account set is gone
    Switched = 2,
};

// The menu's guard: refused while two or more windows are open in the main window, the
// navigator page counting as one.
bool SwitchRefusedByOpenWindows(int openWindowsWithNavigator);
inline const QString kSwitchAccountSetRefusedText = QStringLiteral("[切换帐套]前，请先关闭所有已打开的窗口!");
inline const QString kSwitchUserRefusedText = QStringLiteral("[切换用户]前，请先关闭所有已打开的窗口!");

// The number marker after a switch: the list position counted from 1, then the kind digit
// ("31" for the third account set on the server kind).
QString SwitchNumberMarker(DBKind kind, int position);

struct SwitchInput {
    QString loginName;
    QString password;
    int listPosition = 0; // the account set's position in the list, from 0
};

enum class SwitchLoginOutcome {
    Switched,
    EmptyName,             // "[登录名称]还没有填写呢!"
    NameNotFound,          // "[登录名称]不存在,请重新填写!"
    OutOfUse,              // "员工[<name>]已停止使用!"
    WrongPassword,         // "[登录密码]不正确,请重新填写!"
    TooManyWrongPasswords, // the fourth wrong password of one opening: the program ends, no message
    Refused,               // an error during the check: "登录失败！原因：" + error
};
struct SwitchLoginResult {
    SwitchLoginOutcome outcome = SwitchLoginOutcome::Refused;
    QString message; // shown with the caption "提示：" when not empty
};

// One opening of the switch dialog. The user is looked up by login name DLMC only (the
// employee code is not accepted here); "admin" in any letter case is the built-in administrator
// with the code and number "0000" and no department. A password kept in clear is replaced by its
// digest. The user half of the context changes only when the switch succeeds.
class SwitchRules {
public:
    SwitchLoginResult logIn(Connection &main, LoginContext &ctx, const SwitchInput &input, IniFile &ini);
    int wrongPasswordCount() const { return m_wrongPasswords; }

private:
    int m_wrongPasswords = 0;
};

inline const QString kSwitchAdminCode = QStringLiteral("0000");

} // namespace meddesk
