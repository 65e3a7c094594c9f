/*
 * Checks the path from an empty program folder to an open account set: system database, demo set,
 * registry rows, connection parameters. It also creates, replaces and drops a database on a real
 * server. The registry tests work in a temporary program folder, which has to exist before the key
 * file and the databases are named. Passwords are written and read with the same SecretBox, since
 * the stored text is encrypted.
 */
#include "accounts/AccountSets.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace meddesk;
using namespace meddesk::test;

TEST(SystemDatabase, FirstStartCreatesRegistryCatalogueAndADefaultDemoSet)
{
    TempProgramFolder folder;
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    Connection zt(QStringLiteral("ZTConnection"));
    OpenSystemDatabase(zt);
    EXPECT_TRUE(QFile::exists(ProgramPath(QStringLiteral("data/zt.db"))));
    for (const char *t : {"GG_ZT", "GG_DL", "TB_ZB", "TB_MX"})
        EXPECT_TRUE(zt.tableExists(QString::fromLatin1(t))) << t;
    // Compared with the built-in catalogue and not with a fixed number, so a new table needs no
    // change here.
    EXPECT_EQ(zt.scalar(QStringLiteral("select count(*) from TB_ZB")).toInt(), Catalogue::builtIn().tables().size());

    EnsureDemoAccountSet(zt, secrets);
    const QList<AccountSet> sets = ListAccountSets(zt);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].mc, kDemoAccountSetName);
    EXPECT_TRUE(sets[0].isDefault);
    EXPECT_EQ(sets[0].xh, 1);
    EXPECT_EQ(sets[0].dbType, DBKind::File);

    // Opening the set through AccountSetParams shows that the registry row leads to a working
    // database and not just that a row was written.
    Connection demo(QStringLiteral("MainConnection"));
    demo.open(AccountSetParams(sets[0], secrets));
    EXPECT_TRUE(demo.tableExists(QStringLiteral("BM_YG")));
    EXPECT_EQ(demo.scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);

    // A second start leaves everything as it is.
    EnsureDemoAccountSet(zt, secrets);
    // Filling the catalogue again would change the TB_ZB count checked below; a second demo set
    // would make the list 2 long.
    OpenSystemDatabase(zt);
    EXPECT_EQ(ListAccountSets(zt).size(), 1);
    EXPECT_EQ(zt.scalar(QStringLiteral("select count(*) from TB_ZB")).toInt(), Catalogue::builtIn().tables().size());
}

TEST(AccountSets, RegistryRowsResolveToConnections)
{
    TempProgramFolder folder;
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    // A bare name goes to the data folder and gets ".db"; "a.dat" keeps its own extension; an
    // absolute path stays where it is but still gets a missing ".db".
    EXPECT_EQ(ResolveAccountFile(QStringLiteral("公司")), ProgramPath(QStringLiteral("data/公司.db")));
    EXPECT_EQ(ResolveAccountFile(QStringLiteral("a.dat")), ProgramPath(QStringLiteral("data/a.dat")));
    EXPECT_EQ(ResolveAccountFile(QStringLiteral("/srv/books/x")), QStringLiteral("/srv/books/x.db"));

    // A port may follow a colon or a comma. Without one the port is 5432, and an empty name means
    // this machine.
    struct Case { const char *in; const char *host; int port; } cases[] = {
        {"db.example", "db.example", 5432}, {"10.0.0.5:6543", "10.0.0.5", 6543}, {"srv,1433", "srv", 1433}, {"", "127.0.0.1", 5432},
    };
    for (const auto &c : cases) {
        QString host;
        int port = 0;
        ParseServerName(QString::fromLatin1(c.in), host, port);
        EXPECT_EQ(host, QString::fromLatin1(c.host));
        EXPECT_EQ(port, c.port);
    }

    Connection zt(QStringLiteral("ZTConnection"));
    OpenSystemDatabase(zt);
    AccountSet a;
    a.mc = QStringLiteral("总店");
    a.dbType = DBKind::Server;
    a.dbName2 = QStringLiteral("books");
    a.serverName = QStringLiteral("srv:6000");
    a.userId = QStringLiteral("md");
    a.userPass = QStringLiteral("口令");
    a.timeOut = 0;
    a.isDefault = true;
    AddAccountSet(zt, a, secrets);
    // The copy carries isDefault = true as well, so adding it has to take the flag away from the
    // first set.
    AccountSet b = a;
    b.mc = QStringLiteral("分店");
    AddAccountSet(zt, b, secrets);
    // XH 1 is the first set added. Its password must not be stored as plain text, yet has to come
    // back unchanged through AccountSetParams below.
    const QString stored = zt.scalar(QStringLiteral("select UserPass from GG_ZT where XH=1")).toString();
    EXPECT_TRUE(SecretBox::isEncrypted(stored));
    const QList<AccountSet> sets = ListAccountSets(zt);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_FALSE(sets[0].isDefault); // at most one default
    EXPECT_TRUE(sets[1].isDefault);
    const ConnectionParams p = AccountSetParams(sets[0], secrets);
    EXPECT_EQ(p.host, QStringLiteral("srv"));
    EXPECT_EQ(p.port, 6000);
    EXPECT_EQ(p.password, QStringLiteral("口令"));
    EXPECT_EQ(p.timeoutSeconds, 15); // below 1 counts as 15
}

TEST(AccountSets, ServerDatabaseIsCreatedAndReplaced)
{
    // Has to come before PostgresServer() is dereferenced, which needs a server to be there.
    MEDDESK_REQUIRE_KIND(DBKind::Server);
    const ConnectionParams server = *PostgresServer();
    // The double quote in the name tests that each statement quotes the database name properly.
    const QString name = UniqueDatabaseName(QStringLiteral("md\"x"));
    ASSERT_FALSE(ServerDatabaseExists(server, name));
    CreateServerDatabase(server, name, false);
    EXPECT_TRUE(ServerDatabaseExists(server, name));
    EXPECT_THROW(CreateServerDatabase(server, name, false), DbError);
    {
        // The connection lives only in this block: PostgreSQL does not drop a database that still
        // has a session, so the replacement below needs it gone.
        ConnectionParams p = server;
        p.database = name;
        Connection c(QStringLiteral("c"));
        c.open(p);
        c.execute(QStringLiteral("create table left_over(a int)"));
    }
    // With true an existing database is replaced by an empty one, so left_over must be gone
    // afterwards; with false the same call threw above.
    CreateServerDatabase(server, name, true);
    {
        ConnectionParams p = server;
        p.database = name;
        Connection c(QStringLiteral("c"));
        c.open(p);
        EXPECT_FALSE(c.tableExists(QStringLiteral("left_over")));
    }
    DropServerDatabase(server, name);
    EXPECT_FALSE(ServerDatabaseExists(server, name));
}
