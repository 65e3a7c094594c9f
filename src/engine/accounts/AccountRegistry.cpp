/*
 * Keeps the list of account sets in table GG_ZT and connects to or creates the database each row
 * describes, either a local file or a PostgreSQL database. The registry functions each run in one
 * transaction and together keep XH numbered 1 to n without gaps. The connection functions close
 * the passed connection first, tell the user what went wrong and return false instead of throwing
 * on a failed open. CreateAccountSetDatabase joins the parts: it creates the database by the row's
 * kind, picks a table catalogue and has the tables built over the connection left open.
 */
#include "accounts/AccountRegistry.h"

#include "accounts/Upgrade.h"
#include "base/MessageRoutines.h"
#include "base/Secrets.h"
#include "context/CloseQuery.h"
#include "context/Login.h"
#include "context/LoginContext.h"
#include "context/ServerLookup.h"
#include "sql/Connection.h"
#include "sql/Schema.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace meddesk {

namespace {

void warn(const QString &text)
{
    ShowMessageBox(text, kPromptCaptionColon, mb::Warning);
}

// Any answer other than yes counts as a refusal. BuildAccountSet also receives this function for
// its own questions.
bool ask(const QString &text)
{
    return ShowMessageBox(text, kPromptCaptionColon, mb::Question) == IdYes;
}

// A DbError carries its text as a QString; the text of any other exception is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

// DEFAULT is a reserved word in SQL, so the column name has to be quoted in the way of the
// connection's dialect wherever it enters a statement.
QString defaultColumn(Connection &zt)
{
    return zt.dialect().quoteName(QStringLiteral("Default"));
}

} // namespace

// ---- The registry ----------------------------------------------------------------------------

AccountSet NewRegistryRow(int existingRows, const QDate &workingDate)
{
    // Both database names share this key, so the file and the server name differ only by the ".db"
    // ending. An invalid working date falls back to today.
    const QString key = DateKey(workingDate.isValid() ? workingDate : QDate::currentDate());
    AccountSet row;
    // Only a proposal, for example 4 when three rows exist; InsertRegistryRow counts again when it
    // stores the row.
    row.xh = existingRows + 1;
    row.rq = QDateTime(QDate::currentDate(), QTime(0, 0));
    row.timeOut = 15;
    row.isDefault = false;
    row.dbType = DBKind::File;
    row.ztType = 0;
    row.serverName = kDefaultServerName;
    row.userId = kDefaultServerUser;
    row.dbName1 = QStringLiteral("MyDB") + key + QStringLiteral(".db");
    row.dbName2 = QStringLiteral("MyDB") + key;
    return row;
}

// Takes the row by value because it replaces xh with the next free number, which it returns. The
// password arrives in plain text and is sealed on its way into the table.
int InsertRegistryRow(Connection &zt, AccountSet row, const SecretBox &secrets)
{
    Transaction tx(zt);
    // Count plus one is free only while the numbers have no gaps: with rows 1, 2 and 4 it would
    // give 4 again. DeleteRegistryRow renumbers for this reason.
    row.xh = zt.scalar(QStringLiteral("select count(*) from GG_ZT")).toInt() + 1;
    zt.execute(QStringLiteral("insert into GG_ZT(XH,MC,RQ,DBType,DBName1,DBName2,ServerName,UserID,UserPass,TimeOut,"
                              "%1,ZTType,Detail) values(?,?,?,?,?,?,?,?,?,?,?,?,?)")
                   .arg(defaultColumn(zt)),
               {row.xh, row.mc, row.rq.isValid() ? row.rq : QDateTime::currentDateTime(), static_cast<int>(row.dbType),
                row.dbName1, row.dbName2, row.serverName, row.userId, secrets.seal(row.userPass), row.timeOut,
                row.isDefault ? 1 : 0, row.ztType, row.detail});
    // A new default takes the flag from rows of other names. The coalesce calls turn a null name
    // into an empty one; a comparison with null would never be true and would pass over that row.
    if (row.isDefault)
        zt.execute(QStringLiteral("update GG_ZT set %1=0 where XH<>? and coalesce(MC,'')<>coalesce(?,'')").arg(defaultColumn(zt)),
                   {row.xh, row.mc});
    tx.commit();
    return row.xh;
}

// Rewrites the row found by row.xh; the number itself does not change. As on insert, userPass is
// expected in plain text and sealed here.
void UpdateRegistryRow(Connection &zt, const AccountSet &row, const SecretBox &secrets)
{
    Transaction tx(zt);
    // Has to be read before the update below overwrites the flag. The other rows are touched only
    // when this row newly becomes the default.
    const bool wasDefault =
        zt.scalar(QStringLiteral("select %1 from GG_ZT where XH=?").arg(defaultColumn(zt)), {row.xh}).toInt() == 1;
    zt.execute(QStringLiteral("update GG_ZT set MC=?,RQ=?,DBType=?,DBName1=?,DBName2=?,ServerName=?,UserID=?,UserPass=?,"
                              "TimeOut=?,%1=?,ZTType=?,Detail=? where XH=?")
                   .arg(defaultColumn(zt)),
               {row.mc, row.rq, static_cast<int>(row.dbType), row.dbName1, row.dbName2, row.serverName, row.userId,
                secrets.seal(row.userPass), row.timeOut, row.isDefault ? 1 : 0, row.ztType, row.detail, row.xh});
    if (row.isDefault && !wasDefault)
        zt.execute(QStringLiteral("update GG_ZT set %1=0 where XH<>? and coalesce(MC,'')<>coalesce(?,'')").arg(defaultColumn(zt)),
                   {row.xh, row.mc});
    tx.commit();
}

// Removes the row and moves the later ones up within the same transaction, so other callers must
// not hold on to an XH across a delete.
void DeleteRegistryRow(Connection &zt, int xh)
{
    Transaction tx(zt);
    zt.execute(QStringLiteral("delete from GG_ZT where XH=?"), {xh});
    // The rows behind close the gap, in their order.
    const RowSet rest = zt.select(QStringLiteral("select XH from GG_ZT order by XH"));
    // Deleting 2 from 1, 2, 3, 4 leaves 1, 3, 4: row 1 stays, 3 becomes 2 and 4 becomes 3.
    // Ascending order matters, as each target number has been vacated by the time it is given out.
    for (int r = 0; r < rest.rowCount(); ++r) {
        const qint64 old = rest.integer(r, u"XH");
        if (old != r + 1)
            zt.execute(QStringLiteral("update GG_ZT set XH=? where XH=?"), {r + 1, old});
    }
    tx.commit();
}

// Sets the flag directly, without rewriting the rest of the row. xh must belong to a stored row,
// since the second update runs whether or not the first one matched.
void MarkDefaultRegistryRow(Connection &zt, int xh)
{
    Transaction tx(zt);
    const QVariant name = zt.scalar(QStringLiteral("select MC from GG_ZT where XH=?"), {xh});
    zt.execute(QStringLiteral("update GG_ZT set %1=1 where XH=?").arg(defaultColumn(zt)), {xh});
    zt.execute(QStringLiteral("update GG_ZT set %1=0 where XH<>? and coalesce(MC,'')<>coalesce(?,'')").arg(defaultColumn(zt)),
               {xh, name.toString()});
    tx.commit();
}

// ---- Connection tests ------------------------------------------------------------------------

bool ConnectAccessDB(Connection &db, const AccountSet &row, bool open, QString *path)
{
    // Closed up front, so every false return leaves db closed. With open false it stays closed on
    // success too, and only the file's existence is checked.
    db.close();
    if (row.dbName1.trimmed().isEmpty()) {
        warn(QStringLiteral("[数据库]没有填写！"));
        return false;
    }
    const QString file = ResolveAccountFile(row.dbName1);
    // Handed out before the existence check, so the caller learns the resolved path even when the
    // file is missing, but not when the name is blank.
    if (path)
        *path = file;
    // Checked here because opening a file database creates a missing file, as CreateAccessDB
    // relies on; a mistyped name would otherwise yield an empty database.
    if (!QFileInfo::exists(file)) {
        warn(QStringLiteral("数据库") + file + QStringLiteral("不存在！"));
        return false;
    }
    if (!open)
        return true;
    try {
        ConnectionParams p;
        p.kind = DBKind::File;
        p.file = file;
        p.timeoutSeconds = row.effectiveTimeout();
        db.open(p);
    } catch (const std::exception &e) {
        warn(QStringLiteral("数据库链接失败！原因：") + errorText(e));
        return false;
    }
    return true;
}

namespace {

// The connection parameters of a mode; nullopt after a message (or silently when the lookup
// service found no address).
std::optional<ConnectionParams> serverParams(const AccountSet &row, ServerConnectMode mode, const SecretBox &secrets,
                                             const ServerAdminLogin &admin)
{
    // Later checks overwrite earlier ones, so one message names one field: with all three blank it
    // is the server, with user and database blank the user.
    QString missing;
    if (row.dbName2.trimmed().isEmpty())
        missing = QStringLiteral("数据库");
    if (row.userId.trimmed().isEmpty())
        missing = QStringLiteral("用户名");
    if (row.serverName.trimmed().isEmpty())
        missing = QStringLiteral("服务器");
    if (!missing.isEmpty()) {
        warn(u'[' + missing + QStringLiteral("]没有填写！"));
        return std::nullopt;
    }
    // Daily logs in with the row's own user and its stored password, which is decrypted first. The
    // other modes use the administrator login passed in, whose password is taken as it is.
    const bool asAdmin = mode != ServerConnectMode::Daily;
    if (asAdmin && admin.user.trimmed().isEmpty()) {
        warn(QStringLiteral("[用户名]必须是[数据库管理员]！"));
        return std::nullopt;
    }
    // A copy, so that the address lookup does not alter the name in the registry row. A true
    // result from the lookup means there is no usable address.
    QString server = row.serverName;
    if (ResolveServerAddress(server))
        return std::nullopt;
    ConnectionParams p;
    p.kind = DBKind::Server;
    p.timeoutSeconds = row.effectiveTimeout();
    ParseServerName(server, p.host, p.port);
    // Maintenance goes to the server's maintenance database, since the account set's own database
    // may not exist yet or may be about to be replaced.
    p.database = mode == ServerConnectMode::Maintenance ? kMaintenanceDatabase : row.dbName2.trimmed();
    if (asAdmin) {
        p.user = admin.user.trimmed();
        p.password = ServerPasswordToSend(p.user, admin.password);
    } else {
        p.user = row.userId.trimmed();
        p.password = ServerPasswordToSend(p.user, secrets.decrypt(row.userPass));
    }
    return p;
}

// Requires a superuser, or a role with both the createdb and the createrole right, as
// CreateSQLServerDB creates a role as well as a database. One of the two rights alone is not
// enough.
bool mayCreateDatabases(Connection &db)
{
    const QVariant v = db.scalar(QStringLiteral("select rolsuper or (rolcreatedb and rolcreaterole) from pg_catalog.pg_roles "
                                                "where rolname=current_user"));
    return v.isValid() && v.toBool();
}

} // namespace

// For the two non-daily modes a successful login is not sufficient: the user must also pass
// mayCreateDatabases, or the connection is closed again.
bool ConnectSQLServerDB(Connection &db, const AccountSet &row, ServerConnectMode mode, const SecretBox &secrets,
                        const ServerAdminLogin &admin)
{
    db.close();
    const std::optional<ConnectionParams> p = serverParams(row, mode, secrets, admin);
    if (!p)
        return false;
    try {
        db.open(*p);
    } catch (const std::exception &e) {
        warn(QStringLiteral("数据库连接失败！原因：") + errorText(e));
        return false;
    }
    if (mode != ServerConnectMode::Daily) {
        bool allowed = false;
        // A failed query leaves allowed at false, so an error here is treated as a missing right.
        try {
            allowed = mayCreateDatabases(db);
        } catch (const DbError &) {
        }
        if (!allowed) {
            db.close();
            warn(QStringLiteral("[用户名]必须是[数据库管理员]！"));
            return false;
        }
    }
    return true;
}

// ---- Creating an account-set database ---------------------------------------------------------

bool CreateAccessDB(Connection &db, const AccountSet &row)
{
    db.close();
    if (row.dbName1.trimmed().isEmpty()) {
        warn(QStringLiteral("[数据库文件]没有填写！"));
        return false;
    }
    const QString file = ResolveAccountFile(row.dbName1);
    if (QFileInfo::exists(file)) {
        // Nothing has been deleted yet, so a refusal leaves the old database untouched.
        if (!ask(QStringLiteral("数据库") + file + QStringLiteral("已存在，您确信要重新创建吗?")))
            return false;
        // The database file goes first; if it cannot be removed, its side files stay with it.
        // SQLite keeps its write-ahead log and shared memory under these two endings, and
        // leftovers must not sit beside a new database of the same name.
        for (const QString &f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
            if (QFileInfo::exists(f) && !QFile::remove(f)) {
                warn(QStringLiteral("创建数据库失败！原因：") + QStringLiteral("无法删除文件") + f);
                return false;
            }
        }
    }
    try {
        // Opening creates the file but not the folders above it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        ConnectionParams p;
        p.kind = DBKind::File;
        p.file = file;
        p.timeoutSeconds = row.effectiveTimeout();
        db.open(p);
    } catch (const std::exception &e) {
        db.close();
        warn(QStringLiteral("创建数据库失败！原因：") + errorText(e));
        return false;
    }
    return true;
}

bool CreateSQLServerDB(Connection &db, const AccountSet &row, const SecretBox &secrets, const ServerAdminLogin &admin)
{
    db.close();
    // Administrative work runs over its own connection, so db stays closed until the daily login
    // at the end.
    Connection master(QStringLiteral("CreateMaster"));
    if (!ConnectSQLServerDB(master, row, ServerConnectMode::Maintenance, secrets, admin))
        return false;
    if (!IsServerOnThisComputer(master)) {
        warn(QStringLiteral("请在服务器(即SQLServer所在的计算机)上执行创建数据的操作！"));
        return false;
    }
    if (!ask(QStringLiteral("您确信要新建数据库吗?")))
        return false;
    // Trimmed just as serverParams trims them, so the database and role created here are the ones
    // the daily login later asks for.
    const QString name = row.dbName2.trimmed();
    const QString user = row.userId.trimmed();
    const Dialect &d = master.dialect();
    try {
        // Becomes true only after a second yes from the user; without an existing database that
        // question does not come up.
        bool replace = false;
        if (master.exists(QStringLiteral("select 1 from pg_database where datname=?"), {name})) {
            if (!ask(QStringLiteral("数据库") + name + QStringLiteral("已存在，您确信要重新创建吗?")))
                return false;
            replace = true;
        }
        // The daily login is an ordinary role; an existing role is taken as it is.
        if (!master.exists(QStringLiteral("select 1 from pg_catalog.pg_roles where rolname=?"), {user})) {
            // An empty password selects the statement without a password clause, and then only the
            // user name is bound.
            const QString password = ServerPasswordToSend(user, secrets.decrypt(row.userPass));
            // The server quotes the name and the password itself.
            const QString ddl =
                master
                    .scalar(password.isEmpty()
                                ? QStringLiteral("select format('create role %I login nosuperuser nocreatedb nocreaterole', ?::text)")
                                : QStringLiteral("select format('create role %I login nosuperuser nocreatedb nocreaterole "
                                                 "password %L', ?::text, ?::text)"),
                            password.isEmpty() ? QVariantList{user} : QVariantList{user, password})
                    .toString();
            master.execute(ddl);
        }
        CreateServerDatabase(master.params(), name, replace);
        // Names cannot be bound as parameters in this statement, so the dialect quotes them. The
        // role must exist by now, which is why it is created before the database.
        master.execute(QStringLiteral("alter database %1 owner to %2").arg(d.quoteIdentifier(name), d.quoteIdentifier(user)));
    } catch (const std::exception &e) {
        warn(QStringLiteral("创建数据库失败！原因：") + errorText(e));
        return false;
    }
    // Also a test of the row's own login: a role that already existed keeps its password, so a
    // different one in the registry shows up here as a failed connection.
    return ConnectSQLServerDB(db, row, ServerConnectMode::Daily, secrets);
}

// On success db is open on the finished account set. A closed zt is allowed; the program's own
// catalogue then supplies the tables.
bool CreateAccountSetDatabase(Connection &db, Connection &zt, const AccountSet &row, bool demo, const SecretBox &secrets,
                              const ServerAdminLogin &admin, int cmMax)
{
    db.close();
    if (row.dbType == DBKind::Server) {
        if (!CreateSQLServerDB(db, row, secrets, admin))
            return false;
    } else {
        // The first call creates and opens the file, the second closes it and opens it again by
        // the route of ordinary use.
        if (!CreateAccessDB(db, row) || !ConnectAccessDB(db, row, true))
            return false;
    }

    // The master catalogue first takes what this program's catalogue adds.
    Catalogue catalogue;
    // Trouble with the master catalogue does not stop the creation: an error, like a catalogue
    // without tables, leads to the built-in one below.
    if (zt.isOpen()) {
        try {
            AlignMasterCatalogue(zt, Catalogue::builtIn());
            catalogue = Catalogue::load(zt);
        } catch (const std::exception &) {
            catalogue = Catalogue();
        }
    }
    if (catalogue.tables().isEmpty())
        catalogue = Catalogue::builtIn();

    try {
        // A false result ends the creation without a further message from here; only exceptions
        // are reported below.
        if (!BuildAccountSet(db, catalogue, demo, cmMax, ask))
            return false;
    } catch (const std::exception &e) {
        warn(errorText(e));
        return false;
    }
    ShowMessageBox((demo ? kCreateDemoCaption : kCreateFormalCaption) + QStringLiteral("成功！"), kPromptCaptionColon,
                   mb::Information);
    return true;
}

} // namespace meddesk
