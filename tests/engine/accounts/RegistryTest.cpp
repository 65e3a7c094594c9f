#include "accounts/AccountRegistry.h"
#include "accounts/AccountSets.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "context/Login.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// A temporary program folder with its system database and secret box.
class RegistryFixture {
public:
    RegistryFixture() : secrets(ProgramPath(QStringLiteral("secret.key"))), zt(QStringLiteral("ZTConnection"))
    {
        OpenSystemDatabase(zt);
    }
    TempProgramFolder folder;
    SecretBox secrets;
    Connection zt;

    AccountSet named(const QString &mc) const
    {
        AccountSet a = NewRegistryRow(0, QDate(2024, 5, 6));
        a.mc = mc;
        return a;
    }
    // XH and name of every row, in order, for compact comparisons.
    QStringList listing()
    {
        QStringList out;
        for (const AccountSet &a : ListAccountSets(zt))
            out << QStringLiteral("%1:%2%3").arg(a.xh).arg(a.mc, a.isDefault ? QStringLiteral("*") : QString());
        return out;
    }
    // Every text GG_ZT holds, joined: a clear password must not be in it.
    QString everything()
    {
        QString all;
        const RowSet rs = zt.select(QStringLiteral("select * from GG_ZT"));
        for (int r = 0; r < rs.rowCount(); ++r)
            for (int c = 0; c < rs.columnCount(); ++c)
                all += rs.value(r, c).toString() + u'|';
        return all;
    }
};

// The registry row of an account set of the given kind, named after the test server's address.
AccountSet rowOfKind(DBKind kind, const QString &database, const QString &user)
{
    AccountSet a = NewRegistryRow(0, QDate(2024, 5, 6));
    a.mc = kind == DBKind::File ? QStringLiteral("单机帐套") : QStringLiteral("网络帐套");
    a.dbType = kind;
    if (kind == DBKind::File) {
        a.dbName1 = database;
    } else {
        const ConnectionParams server = *PostgresServer();
        a.serverName = server.host + u':' + QString::number(server.port);
        a.dbName2 = database;
        a.userId = user;
    }
    return a;
}

// The test server's superuser; the file kind needs none.
ServerAdminLogin testAdmin()
{
    const auto server = PostgresServer();
    return server ? ServerAdminLogin{server->user, server->password} : ServerAdminLogin{};
}

void dropServerObjects(const QString &database, const QString &role)
{
    try {
        Connection master(QStringLiteral("cleanup"));
        master.open(*PostgresServer());
        master.execute(QStringLiteral("drop database if exists %1 with (force)").arg(master.dialect().quoteIdentifier(database)));
        master.execute(QStringLiteral("drop role if exists %1").arg(master.dialect().quoteIdentifier(role)));
    } catch (...) {
    }
}

} // namespace

TEST(Registry, NewRowsTakeTheirDefaultsAndTheEnd)
{
    RegistryFixture f;
    const AccountSet a = NewRegistryRow(2, QDate(2024, 5, 6));
    EXPECT_EQ(a.xh, 3);
    EXPECT_EQ(a.rq.date(), QDate::currentDate());
    EXPECT_EQ(a.timeOut, 15);
    EXPECT_FALSE(a.isDefault);
    EXPECT_EQ(a.dbType, DBKind::File);
    EXPECT_EQ(a.ztType, 0);
    EXPECT_EQ(a.serverName, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(a.dbName1, QStringLiteral("MyDB20240506.db"));
    EXPECT_EQ(a.dbName2, QStringLiteral("MyDB20240506"));
    // The daily login proposed for a server account set is never the server's superuser.
    EXPECT_FALSE(a.userId.isEmpty());
    EXPECT_NE(a.userId, QStringLiteral("postgres"));
    EXPECT_NE(a.userId, QStringLiteral("sa"));
    EXPECT_EQ(NewRegistryRow(0, QDate()).dbName2, QStringLiteral("MyDB") + DateKey(QDate::currentDate()));

    // Whatever XH the row says, it goes to the end.
    AccountSet b = f.named(QStringLiteral("甲"));
    b.xh = 7;
    EXPECT_EQ(InsertRegistryRow(f.zt, b, f.secrets), 1);
    EXPECT_EQ(InsertRegistryRow(f.zt, f.named(QStringLiteral("乙")), f.secrets), 2);
    EXPECT_EQ(f.listing(), (QStringList{QStringLiteral("1:甲"), QStringLiteral("2:乙")}));
}

TEST(Registry, DeletingClosesTheGapBehindTheRow)
{
    struct Case {
        int deleted;
        QStringList left;
    } cases[] = {
        {3, {QStringLiteral("1:a"), QStringLiteral("2:b")}},
        {2, {QStringLiteral("1:a"), QStringLiteral("2:c")}},
        {1, {QStringLiteral("1:b"), QStringLiteral("2:c")}},
    };
    for (const Case &c : cases) {
        RegistryFixture f;
        for (const char *name : {"a", "b", "c"})
            InsertRegistryRow(f.zt, f.named(QString::fromLatin1(name)), f.secrets);
        DeleteRegistryRow(f.zt, c.deleted);
        EXPECT_EQ(f.listing(), c.left) << "deleted " << c.deleted;
    }
}

TEST(Registry, OnlyOneDefaultButNamesakesKeepTheirMark)
{
    RegistryFixture f;
    for (const char *name : {"总店", "分店", "总店"})
        InsertRegistryRow(f.zt, f.named(QString::fromUtf8(name)), f.secrets);
    MarkDefaultRegistryRow(f.zt, 1);
    EXPECT_EQ(f.listing(), (QStringList{QStringLiteral("1:总店*"), QStringLiteral("2:分店"), QStringLiteral("3:总店")}));

    // Marking the second clears the first.
    AccountSet second = ListAccountSets(f.zt)[1];
    second.isDefault = true;
    UpdateRegistryRow(f.zt, second, f.secrets);
    EXPECT_EQ(f.listing(), (QStringList{QStringLiteral("1:总店"), QStringLiteral("2:分店*"), QStringLiteral("3:总店")}));

    // Marking a row whose name another row has leaves the namesake's mark as it was.
    MarkDefaultRegistryRow(f.zt, 1);
    AccountSet third = ListAccountSets(f.zt)[2];
    third.isDefault = true;
    UpdateRegistryRow(f.zt, third, f.secrets);
    EXPECT_EQ(f.listing(), (QStringList{QStringLiteral("1:总店*"), QStringLiteral("2:分店"), QStringLiteral("3:总店*")}));

    // A new default row takes the mark from the others too.
    AccountSet fourth = f.named(QStringLiteral("门店"));
    fourth.isDefault = true;
    InsertRegistryRow(f.zt, fourth, f.secrets);
    EXPECT_EQ(f.listing().last(), QStringLiteral("4:门店*"));
    EXPECT_EQ(f.listing().first(), QStringLiteral("1:总店"));
}

TEST(Registry, PasswordsAreStoredEncryptedAndOldClearOnesOnTheirNextSave)
{
    RegistryFixture f;
    const QString password = QStringLiteral("Pg-口令-0427");
    AccountSet a = f.named(QStringLiteral("网络"));
    a.dbType = DBKind::Server;
    a.userPass = password;
    InsertRegistryRow(f.zt, a, f.secrets);
    EXPECT_FALSE(f.everything().contains(password));
    AccountSet stored = ListAccountSets(f.zt)[0];
    EXPECT_TRUE(SecretBox::isEncrypted(stored.userPass));
    EXPECT_EQ(f.secrets.decrypt(stored.userPass), password);

    // Saving the row unchanged keeps it encrypted; a newly typed one is encrypted as well.
    stored.detail = QStringLiteral("说明");
    UpdateRegistryRow(f.zt, stored, f.secrets);
    EXPECT_EQ(f.secrets.decrypt(ListAccountSets(f.zt)[0].userPass), password);
    stored.userPass = QStringLiteral("新口令");
    UpdateRegistryRow(f.zt, stored, f.secrets);
    EXPECT_FALSE(f.everything().contains(QStringLiteral("新口令")));
    EXPECT_EQ(f.secrets.decrypt(ListAccountSets(f.zt)[0].userPass), QStringLiteral("新口令"));

    // An older installation's clear password is read as it is and encrypted when saved.
    f.zt.execute(QStringLiteral("update GG_ZT set UserPass=? where XH=1"), {QStringLiteral("clear-old")});
    AccountSet old = ListAccountSets(f.zt)[0];
    EXPECT_EQ(f.secrets.decrypt(old.userPass), QStringLiteral("clear-old"));
    UpdateRegistryRow(f.zt, old, f.secrets);
    EXPECT_FALSE(f.everything().contains(QStringLiteral("clear-old")));
    EXPECT_EQ(f.secrets.decrypt(ListAccountSets(f.zt)[0].userPass), QStringLiteral("clear-old"));
}

TEST(Registry, PasswordsThatLookEncryptedAreStillEncrypted)
{
    RegistryFixture f;
    AccountSet a = f.named(QStringLiteral("网络"));
    a.dbType = DBKind::Server;
    InsertRegistryRow(f.zt, a, f.secrets);
    // Clear texts with the mark, and a value encrypted under another key.
    QTemporaryDir other;
    const QString foreign = SecretBox(other.filePath(QStringLiteral("secret.key"))).encrypt(QStringLiteral("x"));
    for (const QString &typed : {QStringLiteral("enc1:"), QStringLiteral("enc1:abc"), QStringLiteral("enc1:AAAAAAAA"), foreign}) {
        AccountSet row = ListAccountSets(f.zt)[0];
        row.userPass = typed;
        UpdateRegistryRow(f.zt, row, f.secrets);
        const QString stored = ListAccountSets(f.zt)[0].userPass;
        EXPECT_NE(stored, typed) << typed.toStdString();
        EXPECT_EQ(f.secrets.decrypt(stored), typed) << typed.toStdString();
        EXPECT_EQ(AccountSetParams(ListAccountSets(f.zt)[0], f.secrets).password, typed);
        // Saved again unchanged, it stays what it was.
        UpdateRegistryRow(f.zt, ListAccountSets(f.zt)[0], f.secrets);
        EXPECT_EQ(ListAccountSets(f.zt)[0].userPass, stored);
    }
}

TEST(Registry, FileConnectionTestNamesWhatIsWrong)
{
    RegistryFixture f;
    MessageRecorder said;
    Connection db(QStringLiteral("probe"));
    AccountSet a = f.named(QStringLiteral("单机"));
    a.dbName1 = QStringLiteral("  ");
    EXPECT_FALSE(ConnectAccessDB(db, a, true));
    a.dbName1 = QStringLiteral("absent");
    QString path;
    EXPECT_FALSE(ConnectAccessDB(db, a, false, &path));
    EXPECT_EQ(path, ProgramPath(QStringLiteral("data/absent.db")));
    EXPECT_EQ(said.texts, (QStringList{QStringLiteral("[数据库]没有填写！"),
                                       QStringLiteral("数据库") + path + QStringLiteral("不存在！")}));
    EXPECT_FALSE(db.isOpen());
}

TEST(Registry, ServerConnectionTestChecksTheNamesInOrder)
{
    RegistryFixture f;
    struct Case {
        const char *server, *user, *database;
        const char *said;
    } cases[] = {
        {"", "", "", "[服务器]没有填写！"},
        {"", "u", "d", "[服务器]没有填写！"},
        {"s", "", "", "[用户名]没有填写！"},
        {"s", "u", "", "[数据库]没有填写！"},
    };
    for (const Case &c : cases) {
        MessageRecorder said;
        AccountSet a = f.named(QStringLiteral("网络"));
        a.dbType = DBKind::Server;
        a.serverName = QString::fromUtf8(c.server);
        a.userId = QString::fromUtf8(c.user);
        a.dbName2 = QString::fromUtf8(c.database);
        Connection db(QStringLiteral("probe"));
        EXPECT_FALSE(ConnectSQLServerDB(db, a, ServerConnectMode::Daily, f.secrets));
        EXPECT_EQ(said.texts, QStringList{QString::fromUtf8(c.said)}) << c.server << "/" << c.user << "/" << c.database;
    }
}

// ---- Creation, on both kinds ---------------------------------------------------------------------

class Creation : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override { MEDDESK_REQUIRE_KIND(GetParam()); }
};

TEST_P(Creation, CreatingTwiceAsksBeforeRecreatingAndTheRowPasswordStaysEncrypted)
{
    RegistryFixture f;
    const DBKind kind = GetParam();
    const QString database = UniqueDatabaseName(QStringLiteral("mdreg"));
    const QString role = UniqueDatabaseName(QStringLiteral("mddaily")).toLower();
    const QString password = QStringLiteral("daily-口令-1");
    AccountSet row = rowOfKind(kind, database, role);
    row.userPass = password;
    InsertRegistryRow(f.zt, row, f.secrets);
    EXPECT_FALSE(f.everything().contains(password));
    row = ListAccountSets(f.zt)[0];
    Connection db(QStringLiteral("MainConnection"));

    // First creation: on the server kind the one question before a new database.
    {
        MessageRecorder said;
        ScriptedPrompts prompts({IdYes});
        ASSERT_TRUE(CreateAccountSetDatabase(db, f.zt, row, false, f.secrets, testAdmin()));
        QStringList asked;
        for (const auto &a : prompts.asked)
            asked << a.text;
        EXPECT_EQ(asked, kind == DBKind::Server ? QStringList{QStringLiteral("您确信要新建数据库吗?")} : QStringList{});
        EXPECT_EQ(said.texts, QStringList{QStringLiteral("创建正式数据库成功！")});
    }
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.kind(), kind);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from GG_TB_MX")).toInt(), 1000);
    db.execute(QStringLiteral("insert into BM_DQ(BM,MC,FL,QY_FLAG) values('901','留存','*','T')"));
    if (kind == DBKind::Server) {
        // The daily login is an ordinary role that owns what it works on.
        EXPECT_EQ(db.scalar(QStringLiteral("select current_user")).toString(), role);
        EXPECT_FALSE(db.scalar(QStringLiteral("select rolsuper from pg_roles where rolname=current_user")).toBool());
        EXPECT_EQ(db.scalar(QStringLiteral("select tableowner from pg_tables where tablename='bm_dq'")).toString(), role);
    }

    // Second creation, declined: nothing is touched.
    {
        MessageRecorder said;
        ScriptedPrompts prompts(kind == DBKind::Server ? QList<int>{IdYes, IdNo} : QList<int>{IdNo});
        EXPECT_FALSE(CreateAccountSetDatabase(db, f.zt, row, false, f.secrets, testAdmin()));
        ASSERT_FALSE(prompts.asked.isEmpty());
        const QString where = kind == DBKind::File ? ResolveAccountFile(row.dbName1) : database;
        EXPECT_EQ(prompts.asked.last().text, QStringLiteral("数据库") + where + QStringLiteral("已存在，您确信要重新创建吗?"));
        EXPECT_EQ(prompts.asked.last().flags, mb::Question);
        EXPECT_TRUE(said.texts.isEmpty());
    }
    {
        Connection check(QStringLiteral("check"));
        ASSERT_TRUE(kind == DBKind::File ? ConnectAccessDB(check, row, true)
                                         : ConnectSQLServerDB(check, row, ServerConnectMode::Daily, f.secrets));
        EXPECT_TRUE(check.exists(QStringLiteral("select 1 from BM_DQ where BM='901'")));
    }

    // Third creation, accepted: a new demonstration database replaces the old one.
    {
        MessageRecorder said;
        ScriptedPrompts prompts(kind == DBKind::Server ? QList<int>{IdYes, IdYes} : QList<int>{IdYes});
        EXPECT_TRUE(CreateAccountSetDatabase(db, f.zt, row, true, f.secrets, testAdmin()));
        EXPECT_EQ(said.texts, QStringList{QStringLiteral("创建演示数据库成功！")});
    }
    EXPECT_FALSE(db.exists(QStringLiteral("select 1 from BM_DQ where BM='901'")));
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), 0);
    EXPECT_FALSE(f.everything().contains(password));
    db.close();
    if (kind == DBKind::Server)
        dropServerObjects(database, role);
}

TEST(ServerCreation, NeedsAnAdministratorAndAskingFirst)
{
    MEDDESK_REQUIRE_KIND(DBKind::Server);
    RegistryFixture f;
    const QString database = UniqueDatabaseName(QStringLiteral("mdreg"));
    const QString plain = UniqueDatabaseName(QStringLiteral("mdplain")).toLower();
    {
        Connection master(QStringLiteral("master"));
        master.open(*PostgresServer());
        master.execute(QStringLiteral("create role %1 login").arg(master.dialect().quoteIdentifier(plain)));
    }
    AccountSet row = rowOfKind(DBKind::Server, database, plain);
    Connection db(QStringLiteral("MainConnection"));
    {
        // An ordinary role may not create account sets.
        MessageRecorder said;
        ScriptedPrompts prompts({IdYes});
        EXPECT_FALSE(CreateAccountSetDatabase(db, f.zt, row, false, f.secrets, ServerAdminLogin{plain, QString()}));
        EXPECT_EQ(said.texts, QStringList{QStringLiteral("[用户名]必须是[数据库管理员]！")});
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
    {
        // No to the first question creates nothing.
        MessageRecorder said;
        ScriptedPrompts prompts({IdNo});
        EXPECT_FALSE(CreateAccountSetDatabase(db, f.zt, row, false, f.secrets, testAdmin()));
        EXPECT_TRUE(said.texts.isEmpty());
        EXPECT_FALSE(ServerDatabaseExists(*PostgresServer(), database));
    }
    dropServerObjects(database, plain);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Creation, kBothKinds, KindName);
