/*
 * Checks who may log in and how an account set is connected. The LoginRulesTest cases use two
 * databases: db() holds the employees and the options row, and zt is the system database, whose
 * GG_DL table remembers earlier logins. An attempt goes through the fixture's logIn() to
 * LoginRules, fills the shared ctx and then loads the account options, so an outdated program can
 * still stop a login whose password was right. The count of wrong passwords lives in the
 * LoginRules object, so a test keeps one object to add up attempts and makes a new one to begin
 * again. The ConnectAccountSet and AccountSetList tests do without the fixture and set up their
 * own program folder.
 */
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSets.h"
#include "base/Md5.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "engine/context/ContextFixture.h"
#include "engine/context/FakeHttpServer.h"
#include "context/Login.h"
#include "context/RememberedPassword.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// An account set with the tables the login reads, three employees and the system database.
class LoginRulesTest : public ::testing::TestWithParam<DBKind> {
public:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        // The folder comes first so that ProgramPath leads into it when the key file is asked for
        // further down.
        folder = std::make_unique<TempProgramFolder>();
        fresh = std::make_unique<FreshDatabase>(GetParam());
        zt = std::make_unique<Connection>(QStringLiteral("ZTConnection"));
        OpenSystemDatabase(*zt);
        secrets = std::make_unique<SecretBox>(ProgramPath(QStringLiteral("secret.key")));
        CreateCatalogueTables(db(), {"GG_XTBL", "BM_YG", "GG_LOG", "GG_QX", "GG_TB_XS"});
        // The stamp equals the program's version, so the version guard lets logins pass unless a
        // test changes it. AdminPassword is left unset, which puts the initial administrator
        // password in force.
        db().execute(QStringLiteral("insert into GG_XTBL(ID,DWMC,SoftVersion) values(1,?,?)"),
                     {QStringLiteral("测试医疗器械公司"), kSoftVersion});
        // Code, number and login name all differ, so a test can tell which of them matched and
        // which was copied into the context. E02 has a correct password but is out of use.
        addEmployee(QStringLiteral("E01"), QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("zhang"),
                    HashPassword(QStringLiteral("Pass1")), QStringLiteral("T"));
        addEmployee(QStringLiteral("E02"), QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("li"),
                    HashPassword(QStringLiteral("Pass2")), QStringLiteral("F"));
        // An employee whose password an older installation kept in clear text.
        addEmployee(QStringLiteral("E03"), QStringLiteral("0003"), QStringLiteral("王五"), QStringLiteral("wang"),
                    QStringLiteral("Abc"), QStringLiteral("T"));
        ctx = LoginContext{};
        ctx.DbKind = GetParam();
    }

    Connection &db() { return fresh->db(); }

    void addEmployee(const QString &bm, const QString &id, const QString &mc, const QString &dlmc, const QString &mm,
                     const QString &qy)
    {
        // The rights columns hold lists of quoted codes, as the context takes them over. They are
        // the same for all three employees; 'SEE_CB' is why HideCost is off after a login.
        db().execute(QStringLiteral("insert into BM_YG(BM,ID,MC,DLMC,MM,QY_FLAG,BMBM,QX_CD,QX_DJ,QX_BM,QX_QT) "
                                    "values(?,?,?,?,?,?,?,?,?,?,?)"),
                     {bm, id, mc, dlmc, mm, qy, QStringLiteral("01"), QStringLiteral("'XT_Backup'"),
                      QStringLiteral("'RKD1','RKD2'"), QStringLiteral("'01'"), QStringLiteral("'SEE_CB'")});
    }

    // Takes the LoginRules from the caller, because its count has to run on over several attempts
    // in some tests. The context is the fixture's own and is not reset here.
    LoginResult logIn(LoginRules &rules, const QString &name, const QString &password, bool remember = false,
                      int position = 0)
    {
        LoginInput in;
        in.loginName = name;
        in.password = password;
        in.rememberPassword = remember;
        in.listPosition = position;
        return rules.logIn(db(), ctx, in, DefaultIni(), [this] { ++updaterStarts; });
    }

    // A null column comes back as an empty string, so a comparison with an empty text holds for
    // both.
    QString stored(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toString(); }

    // Destroyed in reverse order: the connections are gone before the temporary folder is removed.
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<FreshDatabase> fresh;
    std::unique_ptr<Connection> zt;
    std::unique_ptr<SecretBox> secrets;
    LoginContext ctx;
    int updaterStarts = 0;
};

} // namespace

TEST_P(LoginRulesTest, OneAttemptEach)
{
    // check looks at the fixture after the attempt and stays empty for the refused ones, whose
    // outcome and message say it all.
    struct Case {
        const char *what;
        QString name;
        QString password;
        LoginOutcome outcome;
        QString message;
        std::function<void(LoginRulesTest &)> check;
    };
    // The name is compared as plain text: "E0%" would find E01 if it were used as a pattern. The
    // administrator's name is matched without regard to case, while passwords are matched exactly.
    const QList<Case> cases = {
        {"the administrator typed in capitals with the initial password", QStringLiteral("ADMIN"), QStringLiteral("794"),
         LoginOutcome::LoggedIn, QString(),
         [](LoginRulesTest &t) {
             // The administrator is no row of BM_YG: code and display name are fixed, and number,
             // department and rights stay empty. Only the login name is kept as it was typed.
             EXPECT_EQ(t.ctx.UserCode, QStringLiteral("000"));
             EXPECT_EQ(t.ctx.UserDisplayName, QStringLiteral("管理员"));
             EXPECT_EQ(t.ctx.UserLoginName, QStringLiteral("ADMIN"));
             EXPECT_TRUE(t.ctx.UserNumber.isEmpty() && t.ctx.UserDept.isEmpty() && t.ctx.UserQX_QT.isEmpty());
             // The initial password is never stored: the field stays empty until changed.
             EXPECT_EQ(t.stored(QStringLiteral("select AdminPassword from GG_XTBL")), QString());
             EXPECT_EQ(t.zt->scalar(QStringLiteral("select DLMC from GG_DL where BM='000'")).toString(),
                       QStringLiteral("ADMIN"));
         }},
        {"an employee by login name", QStringLiteral("zhang"), QStringLiteral("Pass1"), LoginOutcome::LoggedIn, QString(),
         [](LoginRulesTest &t) {
             EXPECT_EQ(t.ctx.UserCode, QStringLiteral("E01"));
             EXPECT_EQ(t.ctx.UserNumber, QStringLiteral("0001"));
             EXPECT_EQ(t.ctx.UserDisplayName, QStringLiteral("张三"));
             EXPECT_EQ(t.ctx.UserDept, QStringLiteral("01"));
             EXPECT_EQ(t.ctx.UserQX_CD, QStringLiteral("'XT_Backup'"));
             EXPECT_EQ(t.ctx.UserQX_DJ, QStringLiteral("'RKD1','RKD2'"));
             EXPECT_EQ(t.ctx.UserQX_BM, QStringLiteral("'01'"));
             EXPECT_EQ(t.ctx.UserQX_QT, QStringLiteral("'SEE_CB'"));
             // HideCost is worked out while the options are loaded, so this also shows that the
             // login went on to load them.
             EXPECT_FALSE(t.ctx.HideCost);
             // The context keeps a verifier, never the text.
             EXPECT_NE(t.ctx.UserPassword, QStringLiteral("Pass1"));
             EXPECT_TRUE(VerifyUserPassword(t.ctx, QStringLiteral("Pass1")));
             EXPECT_FALSE(VerifyUserPassword(t.ctx, QStringLiteral("pass1")));
         }},
        {"an employee by code: GG_DL remembers the typed text", QStringLiteral("E01"), QStringLiteral("Pass1"),
         LoginOutcome::LoggedIn, QString(),
         [](LoginRulesTest &t) {
             // An employee may type the code in place of the login name. The code then serves as
             // the login name in the context, in GG_DL and in the ini file, so the same text can
             // be offered next time.
             EXPECT_EQ(t.ctx.UserCode, QStringLiteral("E01"));
             EXPECT_EQ(t.ctx.UserLoginName, QStringLiteral("E01"));
             EXPECT_EQ(t.zt->scalar(QStringLiteral("select DLMC from GG_DL where BM='E01'")).toString(), QStringLiteral("E01"));
             EXPECT_EQ(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("LoginName")), QStringLiteral("E01"));
         }},
        {"letter case of the password counts", QStringLiteral("zhang"), QStringLiteral("pass1"), LoginOutcome::WrongPassword,
         QStringLiteral("[登录密码]不正确,请重新填写!"), {}},
        {"the administrator with a wrong password", QStringLiteral("admin"), QStringLiteral("795"),
         LoginOutcome::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!"), {}},
        {"an employee out of use", QStringLiteral("li"), QStringLiteral("Pass2"), LoginOutcome::OutOfUse,
         QStringLiteral("员工[李四]已停止使用!"), {}},
        {"an unknown login name", QStringLiteral("nobody"), QStringLiteral("x"), LoginOutcome::NameNotFound,
         QStringLiteral("[登录名称]不存在,请重新填写!"), {}},
        {"a pattern is no login name", QStringLiteral("E0%"), QStringLiteral("Pass1"), LoginOutcome::NameNotFound,
         QStringLiteral("[登录名称]不存在,请重新填写!"), {}},
        {"an empty login name", QString(), QStringLiteral("x"), LoginOutcome::EmptyName,
         QStringLiteral("[登录名称]还没有填写呢!"), {}},
    };
    // The cases share the databases, so rows written to GG_DL by an earlier one are still there.
    // The new context and the new LoginRules make each case independent of the others: no user is
    // left over, and the wrong-password count starts at zero.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ctx = LoginContext{};
        ctx.DbKind = GetParam();
        LoginRules rules(*zt, *secrets);
        const LoginResult r = logIn(rules, c.name, c.password);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        // A refused attempt must not leave a user behind in the context.
        if (c.outcome != LoginOutcome::LoggedIn) {
            EXPECT_FALSE(ctx.isLoggedIn());
        }
        if (c.check)
            c.check(*this);
    }
    EXPECT_EQ(updaterStarts, 0);
}

TEST_P(LoginRulesTest, InitialAdministratorPasswordIsASettingAndOnlyWhileNoneIsStored)
{
    // The setting takes the place of the built-in initial password and does not add a second one,
    // so the built-in one is refused right after.
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("InitialAdminPassword"), QStringLiteral("4711"));
    LoginRules rules(*zt, *secrets);
    EXPECT_EQ(logIn(rules, QStringLiteral("admin"), QStringLiteral("794")).outcome, LoginOutcome::WrongPassword);
    EXPECT_EQ(logIn(rules, QStringLiteral("admin"), QStringLiteral("4711")).outcome, LoginOutcome::LoggedIn);
    // Logging in with the initial password stores nothing, so it is still the initial one
    // afterwards.
    EXPECT_TRUE(AdminPasswordIsInitial(db()));

    // As soon as a password is stored, the setting no longer counts: the same text that opened the
    // login a moment ago is refused.
    db().execute(QStringLiteral("update GG_XTBL set AdminPassword=?"), {HashPassword(QStringLiteral("S3cret"))});
    EXPECT_FALSE(AdminPasswordIsInitial(db()));
    LoginRules again(*zt, *secrets);
    EXPECT_EQ(logIn(again, QStringLiteral("admin"), QStringLiteral("4711")).outcome, LoginOutcome::WrongPassword);
    EXPECT_EQ(logIn(again, QStringLiteral("Admin"), QStringLiteral("S3cret")).outcome, LoginOutcome::LoggedIn);
}

TEST_P(LoginRulesTest, ClearTextPasswordIsAcceptedOnceAndReplacedByItsDigest)
{
    LoginRules rules(*zt, *secrets);
    // The wrong letter case fails against clear text too, and a failed attempt must leave the
    // stored text alone. Replacing it here would lock in a password the user never had.
    EXPECT_EQ(logIn(rules, QStringLiteral("wang"), QStringLiteral("abc")).outcome, LoginOutcome::WrongPassword);
    EXPECT_EQ(stored(QStringLiteral("select MM from BM_YG where BM='E03'")), QStringLiteral("Abc"));

    EXPECT_EQ(logIn(rules, QStringLiteral("wang"), QStringLiteral("Abc")).outcome, LoginOutcome::LoggedIn);
    const QString digest = stored(QStringLiteral("select MM from BM_YG where BM='E03'"));
    // The column changes its form, but the password stays the same: the digest has to match the
    // text typed, or the employee could not log in a second time.
    EXPECT_TRUE(IsPasswordDigest(digest));
    EXPECT_EQ(CheckPassword(digest, QStringLiteral("Abc")), PasswordCheck::Match);

    // The next login compares with the digest and leaves it as it is.
    LoginRules next(*zt, *secrets);
    EXPECT_EQ(logIn(next, QStringLiteral("wang"), QStringLiteral("Abc")).outcome, LoginOutcome::LoggedIn);
    EXPECT_EQ(stored(QStringLiteral("select MM from BM_YG where BM='E03'")), digest);

    // The same for an administrator password kept in clear text.
    db().execute(QStringLiteral("update GG_XTBL set AdminPassword='adm1n'"));
    EXPECT_EQ(logIn(next, QStringLiteral("admin"), QStringLiteral("adm1n")).outcome, LoginOutcome::LoggedIn);
    EXPECT_EQ(CheckPassword(stored(QStringLiteral("select AdminPassword from GG_XTBL")), QStringLiteral("adm1n")),
              PasswordCheck::Match);
}

TEST_P(LoginRulesTest, ThirdWrongPasswordOverAnyNamesClosesWithoutMessage)
{
    LoginRules rules(*zt, *secrets);
    const LoginResult first = logIn(rules, QStringLiteral("zhang"), QStringLiteral("x"));
    const LoginResult second = logIn(rules, QStringLiteral("admin"), QStringLiteral("x"));
    // A name that is not found is no wrong password.
    EXPECT_EQ(logIn(rules, QStringLiteral("nobody"), QStringLiteral("x")).outcome, LoginOutcome::NameNotFound);
    // The count runs over all names: "zhang" makes 1, "admin" 2, "nobody" leaves it at 2, and
    // "wang" makes 3. The third one changes the outcome itself, so the caller can tell it from an
    // ordinary wrong password.
    const LoginResult third = logIn(rules, QStringLiteral("wang"), QStringLiteral("x"));
    EXPECT_EQ(first.outcome, LoginOutcome::WrongPassword);
    EXPECT_EQ(second.outcome, LoginOutcome::WrongPassword);
    EXPECT_EQ(third.outcome, LoginOutcome::TooManyWrongPasswords);
    // The message is empty because the caller is to close without saying anything more.
    EXPECT_TRUE(third.message.isEmpty());
    EXPECT_EQ(rules.wrongPasswordCount(), 3);
    EXPECT_FALSE(ctx.isLoggedIn());
    // The clear-text password was not upgraded by the failed attempt.
    EXPECT_EQ(stored(QStringLiteral("select MM from BM_YG where BM='E03'")), QStringLiteral("Abc"));
}

TEST_P(LoginRulesTest, RememberedPasswordIsStoredEncryptedAndForgottenWhenUnticked)
{
    LoginRules rules(*zt, *secrets);
    ASSERT_EQ(logIn(rules, QStringLiteral("zhang"), QStringLiteral("Pass1"), true).outcome, LoginOutcome::LoggedIn);
    // GG_DL holds one row per user: JZMM says whether the password is remembered, and MM holds it
    // in encrypted form, readable only with the same SecretBox key.
    RowSet row = zt->select(QStringLiteral("select * from GG_DL where BM='E01'"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, u"MC"), QStringLiteral("张三"));
    EXPECT_EQ(row.text(0, u"JZMM"), QStringLiteral("T"));
    EXPECT_TRUE(SecretBox::isEncrypted(row.text(0, u"MM")));
    EXPECT_FALSE(row.text(0, u"MM").contains(QStringLiteral("Pass1")));
    EXPECT_EQ(ReadRememberedPassword(*secrets, row.text(0, u"MM")), QStringLiteral("Pass1"));

    // An unticked login empties MM and sets JZMM to F but keeps the row, so the name is still
    // offered. A second row for the same user would make the list show the name twice.
    ASSERT_EQ(logIn(rules, QStringLiteral("zhang"), QStringLiteral("Pass1"), false).outcome, LoginOutcome::LoggedIn);
    row = zt->select(QStringLiteral("select * from GG_DL where BM='E01'"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, u"JZMM"), QStringLiteral("F"));
    EXPECT_EQ(row.text(0, u"MM"), QString());
}

TEST_P(LoginRulesTest, NumberMarkerIsTheKindDigitAndTheListPosition)
{
    LoginRules rules(*zt, *secrets);
    const QString kind = GetParam() == DBKind::File ? QStringLiteral("0") : QStringLiteral("1");
    // The position is appended without padding, so the marker's length varies: position 10 gives
    // "010" for the file kind and "110" for the server kind.
    for (int position : {0, 2, 10}) {
        ASSERT_EQ(logIn(rules, QStringLiteral("zhang"), QStringLiteral("Pass1"), false, position).outcome,
                  LoginOutcome::LoggedIn);
        EXPECT_EQ(ctx.NumberMarker, kind + QString::number(position));
    }
    EXPECT_EQ(NumberMarkerFor(DBKind::Server, 10), QStringLiteral("110"));
    EXPECT_EQ(NumberMarkerFor(DBKind::File, 0), QStringLiteral("00"));
}

TEST_P(LoginRulesTest, VersionGuardStopsTheStartForANewerDatabase)
{
    // The same stamps as for the options, seen through a login. An empty one is filled with the
    // program's version, while "2.1" does not have the form of a stamp and is neither compared nor
    // changed.
    struct Case {
        const char *stamp;
        LoginOutcome outcome;
        const char *after; // SoftVersion afterwards
    } cases[] = {
        {"Ver18.0312", LoginOutcome::LoggedIn, "Ver18.0312"},
        {"Ver17.1231", LoginOutcome::LoggedIn, "Ver17.1231"},
        {"", LoginOutcome::LoggedIn, "Ver18.0312"},
        {"2.1", LoginOutcome::LoggedIn, "2.1"},
        {"Ver18.0313", LoginOutcome::StartStopped, "Ver18.0313"},
        {"Ver19.0101", LoginOutcome::StartStopped, "Ver19.0101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stamp);
        db().execute(QStringLiteral("update GG_XTBL set SoftVersion=?"), {QString::fromLatin1(c.stamp)});
        updaterStarts = 0;
        // Made anew in each round, so texts from a stopped start cannot be counted in the next
        // one.
        MessageRecorder messages;
        LoginRules rules(*zt, *secrets);
        const LoginResult r = logIn(rules, QStringLiteral("zhang"), QStringLiteral("Pass1"));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(stored(QStringLiteral("select SoftVersion from GG_XTBL")), QString::fromLatin1(c.after));
        if (c.outcome == LoginOutcome::StartStopped) {
            // The warning goes through the message function the recorder listens to, once, and the
            // updater is started along with it.
            EXPECT_EQ(messages.texts, QStringList{QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。")});
            EXPECT_EQ(updaterStarts, 1);
        } else {
            EXPECT_TRUE(messages.texts.isEmpty());
            EXPECT_EQ(updaterStarts, 0);
        }
    }
}

TEST_P(LoginRulesTest, UnreadableOptionsStopTheStartAndErrorsRefuseTheLogin)
{
    // The options row cannot be read: the start stops with a message instead of going past the
    // version guard.
    db().execute(QStringLiteral("drop table GG_XTBL"));
    {
        MessageRecorder messages;
        LoginRules rules(*zt, *secrets);
        // The employee's password is in BM_YG, so the login gets as far as loading the options,
        // and that is where it stops. The administrator's password is in the dropped table itself,
        // so the attempt below fails earlier and brings its reason back in the result.
        EXPECT_EQ(logIn(rules, QStringLiteral("zhang"), QStringLiteral("Pass1")).outcome, LoginOutcome::StartStopped);
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("读取帐套选项失败！原因："))) << messages.texts[0].toStdString();
        // The administrator's password cannot be read at all: the login is refused.
        ctx = LoginContext{};
        const LoginResult admin = logIn(rules, QStringLiteral("admin"), QStringLiteral("794"));
        EXPECT_EQ(admin.outcome, LoginOutcome::Refused);
        EXPECT_TRUE(admin.message.startsWith(QStringLiteral("登录失败！原因："))) << admin.message.toStdString();
        EXPECT_FALSE(ctx.isLoggedIn());
    }
}

TEST_P(LoginRulesTest, RememberedNamesStartWithTheAdministratorWithoutPassword)
{
    // With no one logged in yet, the list already holds the administrator, without a password.
    // This row is one of the two counted further down.
    const QList<RememberedLogin> first = ReadRememberedLogins(*zt);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].BM, QStringLiteral("000"));
    EXPECT_EQ(first[0].MC, QStringLiteral("管理员"));
    EXPECT_EQ(first[0].DLMC, QStringLiteral("admin"));
    EXPECT_EQ(first[0].MM, QString());
    EXPECT_FALSE(first[0].JZMM);

    // A row of an older installation holds the scrambled form; it is read and, when saved
    // again, stored encrypted.
    zt->execute(QStringLiteral("insert into GG_DL(BM,MC,DLMC,MM,JZMM) values('e01','张三','zhang',?,'T')"),
                {ScramblePassword(QStringLiteral("Pass1"), 0)});
    const QList<RememberedLogin> rows = ReadRememberedLogins(*zt);
    ASSERT_EQ(rows.size(), 2);
    // The caller does not need to know which form a row has: the same function reads the older
    // scrambled text and the encrypted one.
    EXPECT_EQ(ReadRememberedPassword(*secrets, rows[1].MM), QStringLiteral("Pass1"));
    // The user code is matched without regard to case: the row is reused, not doubled.
    LoginRules rules(*zt, *secrets);
    ASSERT_EQ(logIn(rules, QStringLiteral("zhang"), QStringLiteral("Pass1"), true).outcome, LoginOutcome::LoggedIn);
    EXPECT_EQ(zt->scalar(QStringLiteral("select count(*) from GG_DL")).toInt(), 2);
    EXPECT_TRUE(SecretBox::isEncrypted(zt->scalar(QStringLiteral("select MM from GG_DL where BM='e01'")).toString()));

    // The administrator's row goes as well, so the table is really empty.
    ClearRememberedLogins(*zt);
    EXPECT_EQ(zt->scalar(QStringLiteral("select count(*) from GG_DL")).toInt(), 0);
}

// Covers the TEST_P cases above. The plain TESTs below run once, and the one that needs a server
// asks for that kind itself.
INSTANTIATE_TEST_SUITE_P(Kinds, LoginRulesTest, kBothKinds, KindName);

// ---- Connecting to an account set -------------------------------------------------------------

TEST(ConnectAccountSet, FileKindRulesAndMessages)
{
    TempProgramFolder folder;
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    {
        // Opening creates the file. The inner block closes this connection again before
        // ConnectAccountSet opens the same file.
        Connection create(QStringLiteral("create"));
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/books.db"));
        create.open(p);
    }
    const QString advice = kAccountFileAdvice;
    struct Case {
        const char *dbName1;
        ConnectOutcome outcome;
        QString message;
        QString database;
    } cases[] = {
        {"", ConnectOutcome::NoFileName, QStringLiteral("当前所选帐套没有配置数据库文件！\n\n") + advice, QString()},
        {"missing", ConnectOutcome::FileMissing,
         QStringLiteral("当前所选帐套配置的数据库文件[%1]不存在！\n\n").arg(ProgramPath(QStringLiteral("data/missing.db"))) + advice,
         ProgramPath(QStringLiteral("data/missing.db"))},
        {"books", ConnectOutcome::Connected, QString(), ProgramPath(QStringLiteral("data/books.db"))},
        {"books.db", ConnectOutcome::Connected, QString(), ProgramPath(QStringLiteral("data/books.db"))},
    };
    // A name is looked up in the data folder and gets ".db" if it lacks it, so "books" and
    // "books.db" lead to the same file. A missing file must be reported and not created, although
    // opening it would do that.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dbName1);
        AccountSet set;
        set.mc = QStringLiteral("测试帐套");
        set.ztType = 1;
        set.dbName1 = QString::fromLatin1(c.dbName1);
        LoginContext ctx;
        Connection main(QStringLiteral("MainConnection"));
        const ConnectResult r = ConnectAccountSet(main, set, secrets, ctx);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(main.isOpen(), c.outcome == ConnectOutcome::Connected);
        // The name, kind and database path are expected in the context for failures too, even the
        // path of a file that does not exist.
        EXPECT_EQ(ctx.ZTName, QStringLiteral("测试帐套"));
        EXPECT_EQ(ctx.ZTKind, 1);
        EXPECT_EQ(ctx.DbKind, DBKind::File);
        EXPECT_EQ(ctx.ZTDatabase, c.database);
    }
    Connection unused(QStringLiteral("unused"));
    LoginContext ctx;
    // An account set with nothing filled in counts as not chosen. The first case above has a name
    // but no file, and gets the message about the missing file name instead.
    EXPECT_EQ(ConnectAccountSet(unused, AccountSet{}, secrets, ctx).outcome, ConnectOutcome::NotChosen);
    EXPECT_FALSE(unused.isOpen());
}

// A file that is not a database is refused before anything writes into it.
TEST(ConnectAccountSet, FilesThatAreNotDatabasesAreRefusedAndLeftAsTheyWere)
{
    TempProgramFolder folder;
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    const QString path = ProgramPath(QStringLiteral("data/bad.db"));
    // The explicit lengths keep the zero bytes in the content. The old header has the 16 bytes of
    // a SQLite header but the wrong format digit, so comparing only the beginning of the text
    // would let it through. The empty file gets its own reason, because SQLite itself would accept
    // it as a new database.
    const struct {
        const char *name;
        QByteArray content;
        QString reason;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("数据库文件[%1]是空文件，不是有效的数据库！")},
        {"text", QByteArray("帐套\n"), QStringLiteral("文件[%1]不是有效的数据库文件！")},
        {"old header", QByteArray("SQLite format 2\0", 16) + QByteArray(4080, '\0'), QStringLiteral("文件[%1]不是有效的数据库文件！")},
        {"zip", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'z'), QStringLiteral("文件[%1]不是有效的数据库文件！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        AccountSet set;
        set.mc = QStringLiteral("测试帐套");
        set.dbName1 = QStringLiteral("bad");
        LoginContext ctx;
        Connection main(QStringLiteral("MainConnection"));
        const ConnectResult r = ConnectAccountSet(main, set, secrets, ctx);
        EXPECT_EQ(r.outcome, ConnectOutcome::Failed);
        // %1 takes the path with the platform's own separators, as the user sees it.
        EXPECT_EQ(r.message, QStringLiteral("数据库连接失败！原因：") + c.reason.arg(QDir::toNativeSeparators(path)));
        EXPECT_FALSE(main.isOpen());
        {
            MessageRecorder said;
            // ConnectAccessDB shows the same reason as a message, where ConnectAccountSet returns
            // it. The fixed beginnings differ in one character, 链接 here and 连接 above, so they
            // cannot share one constant.
            EXPECT_FALSE(ConnectAccessDB(main, set, true));
            EXPECT_EQ(said.texts, QStringList{QStringLiteral("数据库链接失败！原因：") + c.reason.arg(QDir::toNativeSeparators(path))});
        }
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.content);
        // SQLite puts these two files beside a database it uses in write-ahead mode. If one were
        // there, the file would have been opened as a database before its content was checked.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    }
}

TEST(ConnectAccountSet, Md5UserNamesSendTheDigestOfTheStoredPassword)
{
    TempProgramFolder folder;
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    // What counts is whether the user name contains "md5" in any letter case: "App_Md5_Role" does,
    // "md_5" does not. Without a user name no password is sent at all, although one is stored.
    struct Case {
        const char *user;
        QString sent;
    } cases[] = {
        {"sa_md5", MD5Upper(QStringLiteral("s3cret"))},
        {"App_Md5_Role", MD5Upper(QStringLiteral("s3cret"))},
        {"MD5", MD5Upper(QStringLiteral("s3cret"))},
        {"sa", QStringLiteral("s3cret")},
        {"md_5", QStringLiteral("s3cret")},
        {"", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        AccountSet set;
        set.dbType = DBKind::Server;
        // Spaces, capitals and the port are there on purpose. The text is trimmed, put into lower
        // case and split at the comma, giving "db1.example" and 6543.
        set.serverName = QStringLiteral(" DB1.Example,6543 ");
        set.dbName2 = QStringLiteral("books");
        set.userId = QString::fromLatin1(c.user);
        // The stored password is encrypted; it has to be decrypted first, since the digest is
        // taken of the plain text.
        set.userPass = secrets.encrypt(QStringLiteral("s3cret"));
        const std::optional<ConnectionParams> p = ServerLoginParams(set, secrets);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->host, QStringLiteral("db1.example"));
        EXPECT_EQ(p->port, 6543);
        EXPECT_EQ(p->database, QStringLiteral("books"));
        EXPECT_EQ(p->password, c.sent);
    }
    // A password an older installation kept in clear text is sent the same way.
    EXPECT_EQ(ServerPasswordToSend(QStringLiteral("x_MD5"), QStringLiteral("abc")), MD5Upper(QStringLiteral("abc")));
}

TEST(ConnectAccountSet, ServerKindConnectsThroughTheLookupService)
{
    MEDDESK_REQUIRE_KIND(DBKind::Server);
    TempProgramFolder folder;
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    FreshDatabase target(DBKind::Server);
    FakeHttpServer http;
    // Sends the address lookup to the server in this process. It has to be written before the
    // first connection, because the lookup takes its host from the ini file.
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("LookupHost"), http.base());

    AccountSet set;
    set.mc = QStringLiteral("服务器帐套");
    set.dbType = DBKind::Server;
    set.dbName2 = target.params().database;
    set.userId = target.params().user;
    set.userPass = secrets.encrypt(QString());
    const QString port = QString::number(target.params().port);

    // A numeric address needs no lookup, which is why the reply "unused" does no harm. A name is
    // looked up, and the reply has to be a bare address: "null" means there is none, and one with
    // further text after it is turned down, so that nothing else reaches the connection settings.
    struct Case {
        QString server;
        QByteArray reply;
        ConnectOutcome outcome;
    } cases[] = {
        {QStringLiteral("127.0.0.1,") + port, "unused", ConnectOutcome::Connected},
        {QStringLiteral(" Branch7.ORG,") + port, "127.0.0.1", ConnectOutcome::Connected},
        {QStringLiteral("branch7.org,") + port, "null", ConnectOutcome::NoServerAddress},
        {QStringLiteral("branch7.org,") + port, "127.0.0.1;host=evil", ConnectOutcome::NoServerAddress},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        http.respond = [&](const FakeHttpServer::Request &) { return FakeHttpServer::ok(c.reply); };
        set.serverName = c.server;
        LoginContext ctx;
        Connection main(QStringLiteral("MainConnection"));
        const ConnectResult r = ConnectAccountSet(main, set, secrets, ctx);
        EXPECT_EQ(r.outcome, c.outcome);
        // A failed lookup leaves the result's message empty too, so the caller has to go by the
        // outcome and not by the text.
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(main.isOpen(), c.outcome == ConnectOutcome::Connected);
        EXPECT_EQ(ctx.DbKind, DBKind::Server);
        EXPECT_EQ(ctx.ZTDatabase, target.params().database);
        if (main.isOpen()) {
            // Asks the server itself, which shows that the connection reached the target database
            // and not just any one.
            EXPECT_EQ(main.scalar(QStringLiteral("select current_database()")).toString(), target.params().database);
        }
    }

    // The server refuses: the error text follows the fixed wording.
    set.serverName = QStringLiteral("127.0.0.1,") + port;
    set.dbName2 = QStringLiteral("no_such_database_here");
    LoginContext ctx;
    Connection main(QStringLiteral("MainConnection"));
    const ConnectResult r = ConnectAccountSet(main, set, secrets, ctx);
    EXPECT_EQ(r.outcome, ConnectOutcome::Failed);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("数据库连接失败！原因："))) << r.message.toStdString();
    // Longer than the fixed beginning, so the server's own reason has been added.
    EXPECT_GT(r.message.size(), QStringLiteral("数据库连接失败！原因：").size());
}

TEST(AccountSetList, LastDefaultRowIsChosenAndOldDatesAreRefreshed)
{
    TempProgramFolder folder;
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    Connection zt(QStringLiteral("ZTConnection"));
    OpenSystemDatabase(zt);
    // Added in this order, the three sets have the indexes 0, 1 and 2 in the list.
    for (const char *name : {"一", "二", "三"}) {
        AccountSet a;
        a.mc = QString::fromUtf8(name);
        a.dbName1 = QStringLiteral("x");
        AddAccountSet(zt, a, secrets);
    }
    // Two rows are marked as default, and the later one wins, so index 1 is selected. The column
    // name is quoted because DEFAULT is an SQL keyword.
    zt.execute(QStringLiteral("update GG_ZT set \"Default\"=1 where MC in ('一','二')"));
    // A date this old has to be moved forward when the list is read. Only the lowest year is
    // checked, not an exact date.
    zt.execute(QStringLiteral("update GG_ZT set RQ='2009-05-01 10:00:00' where MC='三'"));
    const AccountSetList list = ReadAccountSetList(zt);
    ASSERT_EQ(list.sets.size(), 3);
    EXPECT_EQ(list.selected, 1);
    EXPECT_GE(list.sets[2].rq.date().year(), 2011);
    // Looks a set up by its name and gives its index, or -1 if there is none, so callers have to
    // test the result before they use it as an index.
    EXPECT_EQ(FindAccountSet(list.sets, QStringLiteral("二")), 1);
    EXPECT_EQ(FindAccountSet(list.sets, QStringLiteral("四")), -1);
}
