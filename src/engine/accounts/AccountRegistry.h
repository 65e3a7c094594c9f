#pragma once

#include "accounts/AccountSets.h"

#include <QDate>
#include <QString>

#include <optional>

namespace meddesk {

class Connection;
class SecretBox;

// Editing the account-set registry GG_ZT of the system database, the connection tests of the
// set-up dialog and the creation of an account-set database. Messages reach the user through
// ShowMessageBox with the caption "提示："; questions are Yes/No with No as the default.

// ---- The registry ----------------------------------------------------------------------------

// The daily login a new server-kind account set proposes: an ordinary role, never the server's
// superuser.
inline const QString kDefaultServerUser = QStringLiteral("meddesk");
inline const QString kDefaultServerName = QStringLiteral("127.0.0.1");

// The values of a row added after `existingRows` rows: XH at the end, today's date, time-out
// 15, the file kind, head office, the default server and user, and database names made of
// "MyDB" and the working date ("yyyymmdd"; today when no working date is known).
AccountSet NewRegistryRow(int existingRows, const QDate &workingDate);

// Appends the row (XH = number of rows + 1, whatever the row says) and returns its XH. A clear
// password is stored encrypted; a row marked default takes the mark from every row of another
// name.
int InsertRegistryRow(Connection &zt, AccountSet row, const SecretBox &secrets);

// Writes every column of the row with the row's XH. A password typed or kept in clear by an
// older installation is stored encrypted. When the row becomes the default, every row of
// another name loses the mark (namesakes keep theirs).
void UpdateRegistryRow(Connection &zt, const AccountSet &row, const SecretBox &secrets);

// Deletes the row; the rows behind it move up so that XH runs 1 to n again.
void DeleteRegistryRow(Connection &zt, int xh);

// Marks the row as the default and clears the mark of every row whose name differs.
void MarkDefaultRegistryRow(Connection &zt, int xh);

// ---- Connection tests ------------------------------------------------------------------------

// An administrator's login to the database server (never stored): the role that creates
// databases and roles.
struct ServerAdminLogin {
    QString user = QStringLiteral("postgres");
    QString password;
};

// Where a server-kind connection goes and as whom.
enum class ServerConnectMode {
    Maintenance = 0,    // the server's maintenance database "postgres", as the administrator
    Administration = 1, // the account set's database, as the administrator
    Daily = 2,          // the account set's database, as the row's own login
};

inline const QString kMaintenanceDatabase = QStringLiteral("postgres");

// The file of a file-kind row, completed: a bare name lies in data/, a name without extension
// gets ".db". Warns "[数据库]没有填写！" or "数据库<path>不存在！" and gives false; with `open`
// it also opens `db` on the file ("数据库链接失败！原因：" + error). `db` is closed first in
// every case.
bool ConnectAccessDB(Connection &db, const AccountSet &row, bool open, QString *path = nullptr);

// Connects `db` to a server-kind row. Checks the database, user and server names (the last empty
// of them is named: "[服务器]没有填写！" before "[用户名]..." before "[数据库]..."); the
// administrator modes need a login that may create databases and roles ("[用户名]必须是
// [数据库管理员]！"). The server name passes the lookup service (no address: false, no message);
// the time-out is the row's (15 below 1); the password is sent by the MD5 rule. A refused
// connection: "数据库连接失败！原因：" + error.
bool ConnectSQLServerDB(Connection &db, const AccountSet &row, ServerConnectMode mode, const SecretBox &secrets,
                        const ServerAdminLogin &admin = {});

// ---- Creating an account-set database ---------------------------------------------------------

// The file kind: asks before replacing an existing file, creates the empty database and opens
// `db` on it.
bool CreateAccessDB(Connection &db, const AccountSet &row);

// The server kind: connects to the maintenance database as the administrator, requires the
// server to run on this computer, asks "您确信要新建数据库吗?", asks before replacing an
// existing database, creates the row's login as an ordinary role when it does not exist yet,
// creates the database owned by it and connects `db` to it with the row's login.
bool CreateSQLServerDB(Connection &db, const AccountSet &row, const SecretBox &secrets, const ServerAdminLogin &admin);

// The whole creation behind the buttons "创建正式数据库" (demo false) and "创建演示数据库":
// the empty database, its tables from the master catalogue of the system database (brought in
// step with the program's catalogue first), the seed rows and the catalogue copy, then
// "<caption>成功！". False when a step failed or was declined; its message has been shown.
// `db` stays open on the new database after a success.
bool CreateAccountSetDatabase(Connection &db, Connection &zt, const AccountSet &row, bool demo,
                              const SecretBox &secrets, const ServerAdminLogin &admin = {}, int cmMax = 0);

inline const QString kCreateFormalCaption = QStringLiteral("创建正式数据库");
inline const QString kCreateDemoCaption = QStringLiteral("创建演示数据库");

} // namespace meddesk
