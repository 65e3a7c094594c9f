/*
 * Checks logging in to another account set from within a running session. The fixture stores three
 * employees and fills a LoginContext as an earlier login would leave it; logIn then passes both
 * through SwitchRules. A successful switch overwrites the session's user fields and number marker,
 * whereas a failed one must leave them alone, so the tests compare the context before and after.
 * SwitchRules also counts wrong passwords across calls, which makes the order and number of logins
 * within a test matter.
 */
#include "accounts/AccountSwitch.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "context/Login.h"
#include "context/LoginContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Holds the session and the rules for one test. GoogleTest builds a new fixture object per test,
// so the wrong-password count starts afresh each time, while several logIn calls inside one test
// share it.
class Switch : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three rows differ in what matters to a login: zhang is in use with a digest, li is
        // stopped although the password is right, and wang is in use with a password stored in
        // clear.
        addEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("zhang"), HashPassword(QStringLiteral("pw1")),
                    true);
        addEmployee(QStringLiteral("E02"), QStringLiteral("李四"), QStringLiteral("li"), HashPassword(QStringLiteral("pw2")),
                    false);
        addEmployee(QStringLiteral("E03"), QStringLiteral("王五"), QStringLiteral("wang"), QStringLiteral("plain3"), true);
        // The session before the switch.
        ctx.ZTName = QStringLiteral("旧帐套");
        ctx.DbKind = GetParam();
        ctx.UserLoginName = QStringLiteral("zhang");
        ctx.UserCode = QStringLiteral("E01");
        ctx.UserDisplayName = QStringLiteral("张三");
        // Department 01 differs from the 02 stored for the employees, so a switch shows even when
        // the same person logs in again.
        ctx.UserDept = QStringLiteral("01");
        ctx.NumberMarker = QStringLiteral("00");
    }
    // The number is taken from the last two characters of the code, E01 giving 01. Rights are
    // stored as quoted names, the form the context is later expected to carry.
    void addEmployee(const QString &bm, const QString &mc, const QString &dlmc, const QString &mm, bool inUse)
    {
        db().execute(QStringLiteral("insert into BM_YG(BM,ID,MC,DLMC,MM,QY_FLAG,BMBM,QX_CD,QX_DJ,QX_BM,QX_QT) "
                                    "values(?,?,?,?,?,?,?,?,?,?,?)"),
                     {bm, bm.right(2), mc, dlmc, mm, inUse ? QStringLiteral("T") : QStringLiteral("F"), QStringLiteral("02"),
                      QStringLiteral("'XT_ChangeZT'"), QStringLiteral("'RKD'"), QStringLiteral("'02'"), QStringLiteral("'SEE_CB'")});
    }
    SwitchLoginResult logIn(const QString &name, const QString &password, int position = 0)
    {
        return rules.logIn(db(), ctx, SwitchInput{name, password, position}, DefaultIni());
    }
    SwitchRules rules;
    LoginContext ctx;
};

} // namespace

TEST(SwitchMarker, PositionFromOneThenTheKindDigit)
{
    // Position 2 counts as 3 from one, and the server kind adds the digit 1, giving "31". The
    // login's form puts the kind digit first and keeps the position as it is, so the two must not
    // be interchanged.
    EXPECT_EQ(SwitchNumberMarker(DBKind::Server, 2), QStringLiteral("31"));
    EXPECT_EQ(NumberMarkerFor(DBKind::Server, 2), QStringLiteral("12")); // the login's form, for the same set
    EXPECT_EQ(SwitchNumberMarker(DBKind::File, 0), QStringLiteral("10"));
    // Position 10 becomes 11 and the file kind adds 0: the marker has no fixed length of two.
    EXPECT_EQ(SwitchNumberMarker(DBKind::File, 10), QStringLiteral("110"));
    EXPECT_FALSE(SwitchRefusedByOpenWindows(1)); // the navigator alone
    EXPECT_TRUE(SwitchRefusedByOpenWindows(2));
}

TEST_P(Switch, AnEmployeeIsFoundByLoginNameOnly)
{
    // E01 is an existing employee code and the password fits, yet the login name is what counts.
    const SwitchLoginResult byCode = logIn(QStringLiteral("E01"), QStringLiteral("pw1"));
    EXPECT_EQ(byCode.outcome, SwitchLoginOutcome::NameNotFound);
    EXPECT_EQ(byCode.message, QStringLiteral("[登录名称]不存在,请重新填写!"));
    EXPECT_EQ(logIn(QString(), QStringLiteral("x")).message, QStringLiteral("[登录名称]还没有填写呢!"));
    EXPECT_EQ(logIn(QStringLiteral("li"), QStringLiteral("pw2")).message, QStringLiteral("员工[李四]已停止使用!"));
    EXPECT_EQ(ctx.UserCode, QStringLiteral("E01")); // nothing changed so far
    EXPECT_EQ(ctx.NumberMarker, QStringLiteral("00"));

    const SwitchLoginResult ok = logIn(QStringLiteral("zhang"), QStringLiteral("pw1"), 2);
    ASSERT_EQ(ok.outcome, SwitchLoginOutcome::Switched);
    EXPECT_EQ(ctx.UserCode, QStringLiteral("E01"));
    EXPECT_EQ(ctx.UserNumber, QStringLiteral("01"));
    EXPECT_EQ(ctx.UserDisplayName, QStringLiteral("张三"));
    EXPECT_EQ(ctx.UserDept, QStringLiteral("02"));
    EXPECT_EQ(ctx.UserQX_CD, QStringLiteral("'XT_ChangeZT'"));
    EXPECT_EQ(ctx.UserQX_QT, QStringLiteral("'SEE_CB'"));
    // For position 2 this is "30" on the file kind and "31" on the server kind.
    EXPECT_EQ(ctx.NumberMarker, QString::number(3) + QString::number(static_cast<int>(GetParam())));
    // The session can still verify the password although it does not hold it in clear.
    EXPECT_TRUE(VerifyUserPassword(ctx, QStringLiteral("pw1")));
    EXPECT_NE(ctx.UserPassword, QStringLiteral("pw1"));
}

TEST_P(Switch, TheAdministratorCarriesCodeAndNumber0000AndNoDepartment)
{
    db().execute(QStringLiteral("update GG_XTBL set AdminPassword=?"), {HashPassword(QStringLiteral("root"))});
    ASSERT_EQ(logIn(QStringLiteral("Admin"), QStringLiteral("root")).outcome, SwitchLoginOutcome::Switched);
    EXPECT_EQ(ctx.UserCode, QStringLiteral("0000"));
    EXPECT_EQ(ctx.UserNumber, QStringLiteral("0000"));
    EXPECT_EQ(ctx.UserDisplayName, QStringLiteral("管理员"));
    // The session began with department 01, so an empty value proves that the old one was cleared
    // and not just left unset.
    EXPECT_TRUE(ctx.UserDept.isEmpty());
    EXPECT_TRUE(ctx.UserQX_CD.isEmpty());
    EXPECT_EQ(ctx.UserLoginName, QStringLiteral("Admin"));
    EXPECT_TRUE(IsAdministrator(ctx));

    // An empty stored password stands for the installation's initial one.
    db().execute(QStringLiteral("update GG_XTBL set AdminPassword=null"));
    // A new SwitchRules carries over no count, but ctx is still the administrator's session from
    // the login above.
    SwitchRules fresh;
    EXPECT_EQ(fresh.logIn(db(), ctx, {QStringLiteral("admin"), InitialAdminPassword(DefaultIni()), 0}, DefaultIni()).outcome,
              SwitchLoginOutcome::Switched);
}

TEST_P(Switch, AClearPasswordIsReplacedByItsDigest)
{
    ASSERT_EQ(logIn(QStringLiteral("wang"), QStringLiteral("plain3")).outcome, SwitchLoginOutcome::Switched);
    // Reads the row back, since the replacement happens in the database as a side effect of the
    // successful login. The clear password must still match the digest now stored.
    const QString stored = db().scalar(QStringLiteral("select MM from BM_YG where BM='E03'")).toString();
    EXPECT_TRUE(IsPasswordDigest(stored));
    EXPECT_EQ(CheckPassword(stored, QStringLiteral("plain3")), PasswordCheck::Match);
}

TEST_P(Switch, TheFourthWrongPasswordOfOneOpeningEndsTheProgram)
{
    // The second attempt uses the administrator's name, so the count has to run across users:
    // zhang, admin and zhang make three, and the next failure is the fourth.
    for (int i = 1; i <= 3; ++i) {
        const SwitchLoginResult r = logIn(i == 2 ? QStringLiteral("admin") : QStringLiteral("zhang"), QStringLiteral("bad"));
        EXPECT_EQ(r.outcome, SwitchLoginOutcome::WrongPassword) << i;
        EXPECT_EQ(r.message, QStringLiteral("[登录密码]不正确,请重新填写!"));
    }
    EXPECT_EQ(ctx.UserCode, QStringLiteral("E01"));
    const SwitchLoginResult fourth = logIn(QStringLiteral("zhang"), QStringLiteral("bad"));
    EXPECT_EQ(fourth.outcome, SwitchLoginOutcome::TooManyWrongPasswords);
    // The caller has to act on the outcome, as there is no text to show.
    EXPECT_TRUE(fourth.message.isEmpty());
    EXPECT_EQ(rules.wrongPasswordCount(), 4);
}

TEST_P(Switch, AnErrorDuringTheCheckRefusesAndLeavesTheUserAsHeWas)
{
    // Without the employee table the lookup itself fails. That error must become a refusal with
    // its reason, before any field of the session is written.
    db().execute(QStringLiteral("drop table BM_YG"));
    const SwitchLoginResult r = logIn(QStringLiteral("zhang"), QStringLiteral("pw1"));
    EXPECT_EQ(r.outcome, SwitchLoginOutcome::Refused);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("登录失败！原因：")));
    EXPECT_EQ(ctx.UserCode, QStringLiteral("E01"));
    EXPECT_EQ(ctx.UserDept, QStringLiteral("01"));
    EXPECT_EQ(ctx.NumberMarker, QStringLiteral("00"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Switch, kBothKinds, KindName);
