/*
 * Opens the system database, reads and extends its registry GG_ZT, and creates or drops the
 * databases behind the rows. A row from ListAccountSets becomes connection parameters in
 * AccountSetParams, by way of ResolveAccountFile or ParseServerName. OpenSystemDatabase has to run
 * first, since the registry functions use the tables it creates. Nothing is remembered between
 * calls: all state lies in the databases.
 */
#include "accounts/AccountSets.h"

#include "base/DateText.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "ledger/OpeningDocuments.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace meddesk {

// Tables already present are skipped, and a catalogue that has rows is kept, so this can run at
// every start.
void OpenSystemDatabase(Connection &zt, const QString &path)
{
    ConnectionParams p;
    p.kind = DBKind::File;
    p.file = path.isEmpty() ? ProgramPath(QStringLiteral("data/zt.db")) : path;
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(p.file).absolutePath());
    zt.open(p);
    for (const TableDef &t : Catalogue::system().tables()) {
        if (zt.tableExists(t.name))
            continue;
        zt.execute(GetSQL(t, DBKind::File));
    }
    if (!zt.exists(QStringLiteral("select 1 from TB_ZB")))
        Catalogue::builtIn().store(zt, QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"), true);
}

QList<AccountSet> ListAccountSets(Connection &zt)
{
    QList<AccountSet> out;
    const RowSet rs = zt.select(QStringLiteral("select * from GG_ZT order by XH"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        AccountSet a;
        a.xh = static_cast<int>(rs.integer(r, u"XH"));
        a.mc = rs.text(r, u"MC");
        a.rq = rs.dateTime(r, u"RQ");
        // A value other than 0 reads as the server kind.
        a.dbType = rs.integer(r, u"DBType") == 0 ? DBKind::File : DBKind::Server;
        a.dbName1 = rs.text(r, u"DBName1");
        a.dbName2 = rs.text(r, u"DBName2");
        a.serverName = rs.text(r, u"ServerName");
        a.userId = rs.text(r, u"UserID");
        a.userPass = rs.text(r, u"UserPass");
        a.timeOut = static_cast<int>(rs.integer(r, u"TimeOut"));
        a.isDefault = rs.integer(r, u"Default") == 1;
        a.ztType = static_cast<int>(rs.integer(r, u"ZTType"));
        a.detail = rs.text(r, u"Detail");
        out.append(a);
    }
    return out;
}

// One transaction covers the count, the clearing of the old default and the insert, so a failed
// insert does not cost the registry its default. The new XH is free as long as the rows run 1 to n
// without gaps: three rows give 4.
void AddAccountSet(Connection &zt, AccountSet set, const SecretBox &secrets)
{
    Transaction tx(zt);
    set.xh = zt.scalar(QStringLiteral("select count(*) from GG_ZT")).toInt() + 1;
    // Must come before the insert, or the new row would lose its own mark. The column name is
    // quoted because DEFAULT is an SQL keyword.
    if (set.isDefault)
        zt.execute(QStringLiteral("update GG_ZT set %1=0").arg(zt.dialect().quoteName(QStringLiteral("Default"))));
    zt.execute(QStringLiteral("insert into GG_ZT(XH,MC,RQ,DBType,DBName1,DBName2,ServerName,UserID,UserPass,TimeOut,"
                              "%1,ZTType,Detail) values(?,?,?,?,?,?,?,?,?,?,?,?,?)")
                   .arg(zt.dialect().quoteName(QStringLiteral("Default"))),
               {set.xh, set.mc, set.rq.isValid() ? set.rq : QDateTime::currentDateTime(), static_cast<int>(set.dbType),
                set.dbName1, set.dbName2, set.serverName, set.userId,
                secrets.seal(set.userPass), set.timeOut,
                set.isDefault ? 1 : 0, set.ztType, set.detail});
    tx.commit();
}

// "demo" becomes data/demo.db in the program folder; a name with either kind of slash keeps its
// folder. Text after a dot counts as an extension, so "set.2" gets no ".db".
QString ResolveAccountFile(const QString &dbName1)
{
    QString path = dbName1.trimmed();
    if (!path.contains(u'/') && !path.contains(u'\\'))
        path = ProgramPath(QStringLiteral("data/")) + path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".db");
    return path;
}

// A comma wins over a colon, and a colon separates a port only when it is the single one, so the
// IPv6 address "::1" stays whole while "::1,5433" gives port 5433. When the port is not a positive
// number the text stays the host and the port 5432.
void ParseServerName(const QString &serverName, QString &host, int &port)
{
    host = serverName.trimmed();
    port = 5432;
    qsizetype sep = host.lastIndexOf(u',');
    if (sep < 0 && host.count(u':') == 1)
        sep = host.indexOf(u':');
    if (sep > 0) {
        bool ok = false;
        const int p = host.mid(sep + 1).trimmed().toInt(&ok);
        if (ok && p > 0) {
            port = p;
            host = host.left(sep).trimmed();
        }
    }
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
}

ConnectionParams AccountSetParams(const AccountSet &set, const SecretBox &secrets)
{
    ConnectionParams p;
    p.kind = set.dbType;
    p.timeoutSeconds = set.effectiveTimeout();
    if (set.dbType == DBKind::File) {
        p.file = ResolveAccountFile(set.dbName1);
    } else {
        ParseServerName(set.serverName, p.host, p.port);
        p.database = set.dbName2;
        p.user = set.userId;
        p.password = secrets.decrypt(set.userPass);
    }
    return p;
}

bool ServerDatabaseExists(const ConnectionParams &server, const QString &name)
{
    Connection master(QStringLiteral("master"));
    master.open(server);
    return master.exists(QStringLiteral("select 1 from pg_database where datname=?"), {name});
}

// PostgreSQL cannot drop the database a session is connected to, so `server` must name another
// one. "force" ends the sessions still open on the dropped database.
void DropServerDatabase(const ConnectionParams &server, const QString &name)
{
    Connection master(QStringLiteral("master"));
    master.open(server);
    const Dialect &d = master.dialect();
    master.execute(QStringLiteral("drop database if exists %1 with (force)").arg(d.quoteIdentifier(name)));
}

// PostgreSQL refuses both statements inside a transaction, so with `replace` the old database is
// already gone if the creation fails. template0 is needed because other templates do not accept a
// differing encoding or collation.
void CreateServerDatabase(const ConnectionParams &server, const QString &name, bool replace)
{
    Connection master(QStringLiteral("master"));
    master.open(server);
    const Dialect &d = master.dialect();
    if (replace)
        master.execute(QStringLiteral("drop database if exists %1 with (force)").arg(d.quoteIdentifier(name)));
    // Byte-order collation, so codes sort the same on both kinds.
    master.execute(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'")
                       .arg(d.quoteIdentifier(name)));
}

// The order matters: seed rows need the tables, and the opening balances need the seeded stock.
// Nothing is undone here when a step gives false.
bool BuildAccountSet(Connection &db, const Catalogue &catalogue, bool demo, int cmMax, const ContinueQuestion &ask)
{
    if (!CreateTable(db, catalogue, cmMax, ask))
        return false;
    if (!InputData(db, catalogue, demo, ask))
        return false;
    // The demonstration books open in the year they are made, in balance with their stock.
    if (demo)
        AddDemoOpeningAccounts(db, QDate(QDate::currentDate().year(), 1, 1));
    return true;
}

void EnsureDemoAccountSet(Connection &zt, const SecretBox &secrets)
{
    if (zt.exists(QStringLiteral("select 1 from GG_ZT")))
        return;
    AccountSet set;
    set.mc = kDemoAccountSetName;
    set.dbType = DBKind::File;
    set.dbName1 = QStringLiteral("demo.db");
    set.dbName2 = QStringLiteral("demo");
    set.serverName = QStringLiteral("127.0.0.1");
    set.isDefault = true;
    set.detail = QStringLiteral("演示数据");
    const QString file = ResolveAccountFile(set.dbName1);
    // The build needs an empty database, so remains of an unfinished attempt go first, together
    // with SQLite's side files, which belong to the old content.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    {
        Connection db(QStringLiteral("demo"));
        ConnectionParams p;
        p.kind = DBKind::File;
        p.file = file;
        db.open(p);
        const Catalogue cat = Catalogue::load(zt);
        if (!BuildAccountSet(db, cat, true, DefaultIni().readInteger(QStringLiteral("Public"), QStringLiteral("CM_MAX"), 0)))
            throw DbError(QStringLiteral("创建演示数据库失败！"));
    }
    // Registered last: a failed build throws before this, the registry stays empty and the next
    // call starts over.
    AddAccountSet(zt, set, secrets);
}

} // namespace meddesk
