#pragma once

#include "accounts/AccountSets.h"
#include "context/AccountOptions.h"
#include "context/LoginContext.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace meddesk {

class IniFile;
class SecretBox;

// The rules of the login dialog, without the dialog: the account-set list, the connection to
// the chosen account set, the user check, the remembered login names and the filling of the
// login context.

// ---- The account-set list -------------------------------------------------------------------

struct AccountSetList {
    QList<AccountSet> sets; // in XH order
    int selected = -1;      // the last row whose Default is 1, -1 when none is
};
// Refreshes creation dates before 2011, adds the column ZTType to an older registry and reads
// the registry. Throws DbError ("读取帐套配置信息失败！原因：" is the caller's message).
AccountSetList ReadAccountSetList(Connection &zt);
inline const QString kRegistryUnreadableText = QStringLiteral("读取帐套配置信息失败！原因：");

// The row whose name equals `name` ignoring letter case; -1 when none.
int FindAccountSet(const QList<AccountSet> &sets, const QString &name);

// ---- Connecting ------------------------------------------------------------------------------

enum class ConnectOutcome {
    Connected,
    NotChosen,       // no account set chosen: nothing happens
    NoFileName,      // a file account set without a database file
    FileMissing,     // its file does not exist
    NoServerAddress, // the lookup service gave no usable address: not connected, no message
    Failed,          // the database refused: "数据库连接失败！原因：" + error
};
struct ConnectResult {
    ConnectOutcome outcome = ConnectOutcome::NotChosen;
    QString message; // shown with the caption "提示：" and a warning icon when not empty
    bool connected() const { return outcome == ConnectOutcome::Connected; }
};

inline const QString kAccountFileAdvice = QStringLiteral(
    "请在当前窗口中点击[帐套]按钮，在弹出的[帐套管理]窗口中选中当前帐套，然后点击[浏览]按钮选择。");

// The password sent to the server: MD5Upper of the stored one when the user name holds "MD5" in
// any letter case, else the stored one.
QString ServerPasswordToSend(const QString &userId, const QString &password);
// The connection parameters of a server-kind registry row: the server name through the lookup
// service, the stored password decrypted and sent by the MD5 rule. nullopt when the lookup
// leaves the account set unconnected.
std::optional<ConnectionParams> ServerLoginParams(const AccountSet &set, const SecretBox &secrets);

// Connects `main` to the account set: sets ZTName, ZTKind, DbKind and ZTDatabase of the context
// and opens the database of either kind.
ConnectResult ConnectAccountSet(Connection &main, const AccountSet &set, const SecretBox &secrets, LoginContext &ctx);

// ---- The user check ---------------------------------------------------------------------------

// The initial administrator password, the installation's setting Public/InitialAdminPassword
// ("794" unless set). It applies while GG_XTBL.AdminPassword is empty.
QString InitialAdminPassword(IniFile &ini);
// True when the options row holds no administrator password yet (the login hint may then name
// the initial one). False on any error.
bool AdminPasswordIsInitial(Connection &main);

struct LoginInput {
    QString loginName;
    QString password;
    bool rememberPassword = false;
    int listPosition = 0; // the account set's position in the list, from 0
};

enum class LoginOutcome {
    LoggedIn,
    EmptyName,             // "[登录名称]还没有填写呢!"
    NameNotFound,          // "[登录名称]不存在,请重新填写!"
    OutOfUse,              // "员工[<name>]已停止使用!"
    WrongPassword,         // "[登录密码]不正确,请重新填写!"
    TooManyWrongPasswords, // the third wrong password: the dialog closes, no message
    Refused,               // an error refused the login: "登录失败！原因：" + error
    StartStopped,          // the options loader stopped the start (newer database, unreadable options)
};
struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Refused;
    QString message; // shown with the caption "提示" and a warning icon when not empty
};

inline const QString kLoginCaption = QStringLiteral("提示");

// One login dialog's checks. The wrong-password count lives as long as the object and counts
// over every name and account set tried.
class LoginRules {
public:
    LoginRules(Connection &zt, const SecretBox &secrets);

    // The login on the connected account set `main`: reads the server date, checks the user
    // (administrator by AdminPassword, else BM_YG by DLMC or BM), upgrades a clear-text password
    // to its digest, fills the user half of `ctx` (left as it was unless the login succeeds),
    // remembers the login name in GG_DL, sets NumberMarker, writes Public/LoginName and loads the
    // options.
    LoginResult logIn(Connection &main, LoginContext &ctx, const LoginInput &input, IniFile &ini,
                      const std::function<void()> &startUpdater = {});

    int wrongPasswordCount() const { return m_wrongPasswords; }

private:
    Connection &m_zt;
    const SecretBox &m_secrets;
    int m_wrongPasswords = 0;
};

// "0" or "1" for the database kind followed by the list position: "00", "12", "110".
QString NumberMarkerFor(DBKind kind, int position);

// ---- Remembered login names (GG_DL of the system database) ------------------------------------

struct RememberedLogin {
    QString BM;   // user code
    QString MC;   // user name
    QString DLMC; // login name as typed
    QString MM;   // remembered password as stored
    bool JZMM = false;
};
// The rows in BM order. An empty table first gets the administrator's row ("000", "管理员",
// "admin"), which remembers no password.
QList<RememberedLogin> ReadRememberedLogins(Connection &zt);
// Finds the row of the user code (ignoring case) or appends one, and stores the name, the login
// name as typed and, when `remember`, the password in the remembered form (else none).
void RememberLogin(Connection &zt, const SecretBox &secrets, const QString &userCode, const QString &userName,
                   const QString &loginName, const QString &password, bool remember);
void ClearRememberedLogins(Connection &zt);
inline const QString kClearLoginListText = QStringLiteral("您确信要清空[登录名称]列表吗?");

} // namespace meddesk
