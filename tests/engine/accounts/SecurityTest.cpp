#include "accounts/Passwords.h"
#include "accounts/ScreenLock.h"
#include "accounts/UserLogins.h"
#include "accounts/UserSwitch.h"
#include "base/Md5.h"
#include "base/Secrets.h"
#include "context/Login.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace meddesk;
using namespace meddesk::test;

namespace {

const QString kInitial = QStringLiteral("794");

class Security : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("delete from GG_LOG"));
        employee(QStringLiteral("001"), QStringLiteral("zhang"), HashPassword(QStringLiteral("pw1")), QStringLiteral("T"));
        employee(QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("plain"), QStringLiteral("T"));
        employee(QStringLiteral("003"), QStringLiteral("wang"), HashPassword(QStringLiteral("pw3")), QStringLiteral("F"));
        db().execute(QStringLiteral("update BM_YG set QX_CD='''XT_QX''', QX_QT='''SEE_CB''', QX_BM='''01''', "
                                    "QX_DJ='''RKD1''' where BM='001'"));
    }
    void employee(const QString &bm, const QString &dlmc, const QString &mm, const QString &inUse)
    {
        db().execute(QStringLiteral("insert into BM_YG(BM, ID, MC, BMBM, DLMC, MM, QY_FLAG) values(?,?,?,?,?,?,?)"),
                     {bm, QStringLiteral("ID") + bm, QStringLiteral("员工") + bm, QStringLiteral("01"), dlmc, mm, inUse});
    }
    LoginContext signedIn(const QString &code, const QString &password)
    {
        LoginContext ctx;
        ctx.UserLoginName = code == kAdminUserCode ? kAdminLoginName : code;
        ctx.UserCode = code;
        ctx.UserDisplayName = code == kAdminUserCode ? kAdminDisplayName : QStringLiteral("员工") + code;
        ctx.UserPassword = HashPassword(password);
        return ctx;
    }
    QStringList logRows()
    {
        const RowSet rs = db().select(QStringLiteral("select BM, CONTENT from GG_LOG order by LOGIN_TIME, CONTENT desc"));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.text(r, u"BM") + u':' + rs.text(r, u"CONTENT");
        return out;
    }
};

TEST_P(Security, PasswordChangeChecksTheOldOneAndStoresASaltedDigestInTheRightRow)
{
    const LoginContext zhang = signedIn(QStringLiteral("001"), QStringLiteral("pw1"));
    struct Case {
        QString oldPw, newPw, verify;
        PasswordChangeOutcome outcome;
        QString message;
    };
    const QList<Case> refusals = {
        {QStringLiteral("bad"), QStringLiteral("n"), QStringLiteral("n"), PasswordChangeOutcome::OldWrong,
         QStringLiteral("[原密码]错，请重新填写！")},
        {QStringLiteral("pw1"), QString(), QString(), PasswordChangeOutcome::NewEmpty, QStringLiteral("[新密码]还没有填写呢！")},
        // An empty verification with a new password is a mismatch here.
        {QStringLiteral("pw1"), QStringLiteral("n"), QString(), PasswordChangeOutcome::Mismatch,
         QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！")},
    };
    const QString before = db().scalar(QStringLiteral("select MM from BM_YG where BM='001'")).toString();
    for (const Case &c : refusals) {
        const PasswordChangeResult r = ChangeOwnPassword(db(), zhang, c.oldPw, c.newPw, c.verify, kInitial);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select MM from BM_YG where BM='001'")).toString(), before);

    ASSERT_TRUE(ChangeOwnPassword(db(), zhang, QStringLiteral("pw1"), QStringLiteral("新密码"), QStringLiteral("新密码"), kInitial)
                    .changed());
    const QString after = db().scalar(QStringLiteral("select MM from BM_YG where BM='001'")).toString();
    EXPECT_TRUE(IsPasswordDigest(after));
    EXPECT_FALSE(after.contains(QStringLiteral("新密码")));
    EXPECT_EQ(CheckPassword(after, QStringLiteral("新密码")), PasswordCheck::Match);
    // A clear-text password left by an old installation is accepted as the old one.
    EXPECT_TRUE(ChangeOwnPassword(db(), signedIn(QStringLiteral("002"), QStringLiteral("plain")), QStringLiteral("plain"),
                                  QStringLiteral("x"), QStringLiteral("x"), kInitial)
                    .changed());
}

TEST_P(Security, TheAdministratorsPasswordChangeWritesTheOptionsRowOnly)
{
    db().execute(QStringLiteral("update GG_XTBL set AdminPassword=''"));
    const QString employees = db().select(QStringLiteral("select MM from BM_YG order by BM")).text(0, u"MM");
    const LoginContext admin = signedIn(kAdminUserCode, kInitial);
    EXPECT_EQ(ChangeOwnPassword(db(), admin, QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("a"), kInitial).outcome,
              PasswordChangeOutcome::OldWrong);
    ASSERT_TRUE(ChangeOwnPassword(db(), admin, kInitial, QStringLiteral("root!"), QStringLiteral("root!"), kInitial).changed());
    const QString stored = db().scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString();
    EXPECT_EQ(CheckPassword(stored, QStringLiteral("root!")), PasswordCheck::Match);
    EXPECT_EQ(db().select(QStringLiteral("select MM from BM_YG order by BM")).text(0, u"MM"), employees);
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from BM_YG where BM='000'")));
}

TEST_P(Security, UserSwitchRefusesWithoutTouchingTheContextAndCountsOnlyWrongPasswords)
{
    LoginContext ctx = signedIn(QStringLiteral("001"), QStringLiteral("pw1"));
    ctx.UserQX_CD = QStringLiteral("'XT_QX'");
    const LoginContext before = ctx;
    UserSwitchRules rules(db());
    struct Case {
        QString name, password;
        SwitchUserOutcome outcome;
        QString message;
    };
    const QList<Case> cases = {
        {QString(), QString(), SwitchUserOutcome::EmptyName, QStringLiteral("[登录名称]还没有填写呢!")},
        {QStringLiteral("nobody"), QString(), SwitchUserOutcome::NameNotFound, QStringLiteral("[登录名称]不存在,请重新填写!")},
        {QStringLiteral("wang"), QStringLiteral("pw3"), SwitchUserOutcome::OutOfUse, QStringLiteral("员工[员工003]已停止使用!")},
        {QStringLiteral("li"), QStringLiteral("bad"), SwitchUserOutcome::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!")},
        {QStringLiteral("nobody"), QString(), SwitchUserOutcome::NameNotFound, QStringLiteral("[登录名称]不存在,请重新填写!")},
        {QStringLiteral("ADMIN"), QStringLiteral("bad"), SwitchUserOutcome::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!")},
        {QStringLiteral("li"), QStringLiteral("plain"), SwitchUserOutcome::Switched, QString()},
    };
    // The last case is a right password after two wrong ones: still allowed. Run everything but
    // it on a copy first to see the third wrong one close the dialog.
    for (qsizetype i = 0; i + 1 < cases.size(); ++i) {
        const SwitchUserResult r = rules.switchUser(ctx, cases[i].name, cases[i].password, kInitial);
        EXPECT_EQ(r.outcome, cases[i].outcome) << i;
        EXPECT_EQ(r.message, cases[i].message) << i;
        EXPECT_EQ(ctx.UserCode, before.UserCode);
        EXPECT_EQ(ctx.UserQX_CD, before.UserQX_CD);
    }
    EXPECT_EQ(rules.wrongPasswordCount(), 2);
    EXPECT_TRUE(logRows().isEmpty());
    {
        UserSwitchRules copy = rules;
        LoginContext other = ctx;
        EXPECT_EQ(copy.switchUser(other, QStringLiteral("li"), QStringLiteral("bad"), kInitial).outcome,
                  SwitchUserOutcome::TooManyWrongPasswords);
        EXPECT_EQ(other.UserCode, before.UserCode);
    }
    EXPECT_TRUE(rules.switchUser(ctx, QStringLiteral("li"), QStringLiteral("plain"), kInitial).switched());
    EXPECT_EQ(ctx.UserCode, u"002");
    // The clear text was replaced by its digest.
    EXPECT_TRUE(IsPasswordDigest(db().scalar(QStringLiteral("select MM from BM_YG where BM='002'")).toString()));
}

TEST_P(Security, UserSwitchFindsByCodeOrLoginNameAndLogsBothUsers)
{
    LoginContext ctx = signedIn(kAdminUserCode, kInitial);
    UserSwitchRules rules(db());
    ASSERT_TRUE(rules.switchUser(ctx, QStringLiteral("001"), QStringLiteral("pw1"), kInitial).switched());
    EXPECT_EQ(ctx.UserCode, u"001");
    EXPECT_EQ(ctx.UserNumber, u"ID001");
    EXPECT_EQ(ctx.UserDisplayName, u"员工001");
    EXPECT_EQ(ctx.UserDept, u"01");
    EXPECT_EQ(ctx.UserLoginName, u"001");
    EXPECT_EQ(ctx.UserQX_CD, u"'XT_QX'");
    EXPECT_FALSE(ctx.HideCost);
    EXPECT_TRUE(ctx.LockDocDate);
    EXPECT_TRUE(VerifyUserPassword(ctx, QStringLiteral("pw1")));
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("000:退出系统(后台)"), QStringLiteral("001:进入系统(后台)")}));

    // Switching to the administrator leaves nothing of the employee behind.
    ASSERT_TRUE(UserSwitchRules(db()).switchUser(ctx, QStringLiteral("Admin"), kInitial, kInitial).switched());
    EXPECT_EQ(ctx.UserCode, kAdminUserCode);
    EXPECT_EQ(ctx.UserDisplayName, kAdminDisplayName);
    for (const QString *v : {&ctx.UserNumber, &ctx.UserDept, &ctx.UserQX_CD, &ctx.UserQX_DJ, &ctx.UserQX_BM, &ctx.UserQX_QT})
        EXPECT_TRUE(v->isEmpty());
    EXPECT_FALSE(ctx.HideCost);

    // By login name as well.
    ASSERT_TRUE(UserSwitchRules(db()).switchUser(ctx, QStringLiteral("zhang"), QStringLiteral("pw1"), kInitial).switched());
    EXPECT_EQ(ctx.UserCode, u"001");
}

TEST_P(Security, TheLockOpensOnlyForTheSignedInUsersOrTheAdministratorsPassword)
{
    db().execute(QStringLiteral("update GG_XTBL set AdminPassword=?"), {HashPassword(QStringLiteral("root"))});
    const LoginContext zhang = signedIn(QStringLiteral("001"), QStringLiteral("pw1"));
    struct Case {
        QString typed;
        bool opens;
    };
    const QList<Case> cases = {
        {QStringLiteral("pw1"), true},
        {QStringLiteral("root"), true},
        {QStringLiteral("pw3"), false},   // another employee's password
        {QStringLiteral("plain"), false}, // another employee's clear text
        {kInitial, false},                // the initial password while one is set
        {QString(), false},
        {QStringLiteral("PW1"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScreenLockOpens(zhang, c.typed, &db(), kInitial), c.opens) << c.typed.toStdString();
    // Without the database only the user's own password opens it.
    EXPECT_FALSE(ScreenLockOpens(zhang, QStringLiteral("root"), nullptr, kInitial));
    EXPECT_TRUE(ScreenLockOpens(zhang, QStringLiteral("pw1"), nullptr, kInitial));
    // While the administrator's password is empty the initial one stands for it.
    db().execute(QStringLiteral("update GG_XTBL set AdminPassword=''"));
    EXPECT_TRUE(ScreenLockOpens(zhang, kInitial, &db(), kInitial));
}

TEST_P(Security, ServerLoginChecksComeInOrder)
{
    struct Case {
        QString user, pw, verify, message;
    };
    const QList<Case> create = {
        {QString(), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("[用户名]还没有填写呢！")},
        {QStringLiteral("u"), QString(), QStringLiteral("a"), QStringLiteral("[密码]还没有填写呢！")},
        {QStringLiteral("u"), QStringLiteral("a"), QString(), QStringLiteral("[验证密码]还没有填写呢！")},
        {QStringLiteral("u"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("密码]与[验证密码]不一致，请重新填写！")},
    };
    for (const Case &c : create) {
        const UserLoginResult r = CreateServerLogin(db(), c.user, c.pw, c.verify);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(ChangeServerLoginPassword(db(), QStringLiteral("u"), QString(), QStringLiteral("a"), QStringLiteral("a")).message,
              u"[原密码]还没有填写呢！");
    EXPECT_EQ(ChangeServerLoginPassword(db(), QStringLiteral("u"), QStringLiteral("o"), QStringLiteral("a"), QString()).message,
              u"[验证密码]还没有填写呢！");
    EXPECT_EQ(ChangeServerLoginPassword(db(), QStringLiteral("u"), QStringLiteral("o"), QStringLiteral("a"), QStringLiteral("b")).message,
              u"[新密码]与[验证密码]不一致，请重新填写！");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Security, kBothKinds, KindName);

// Logins are PostgreSQL roles of the test server; each test drops what it made.
class ServerLogins : public AccountSetTest {
protected:
    void TearDown() override
    {
        if (IsSkipped())
            return;
        for (const QString &role : m_roles) {
            try {
                if (!db().exists(QStringLiteral("select 1 from pg_roles where rolname=?"), {role}))
                    continue;
                db().execute(db().scalar(QStringLiteral("select format('DROP OWNED BY %I', ?::text)"), {role}).toString());
                db().execute(db().scalar(QStringLiteral("select format('DROP ROLE %I', ?::text)"), {role}).toString());
            } catch (const DbError &) {
            }
        }
    }
    QString uniqueName(const QString &prefix)
    {
        const QString name = prefix + QUuid::createUuid().toString(QUuid::Id128).left(8);
        m_roles.prepend(name);
        return name;
    }
    // The test server trusts every local login, so a password is proved by the verifier the
    // server keeps: with MD5 verifiers it is "md5" + md5(password + name).
    void useMd5Verifiers() { db().execute(QStringLiteral("set password_encryption = 'md5'")); }
    QString md5Verifier(const QString &password, const QString &role)
    {
        return db().scalar(QStringLiteral("select 'md5' || md5(?::text || ?::text)"), {password, role}).toString();
    }
    QString rolePassword(const QString &role)
    {
        return db().scalar(QStringLiteral("select rolpassword from pg_authid where rolname=?"), {role}).toString();
    }
    QStringList m_roles;
};

TEST_P(ServerLogins, ARoleIsCreatedWithAQuotedNameJoinsTheOwnerRoleLogsInAndChangesItsPassword)
{
    if (GetParam() == DBKind::File) {
        const UserLoginResult r = CreateServerLogin(db(), QStringLiteral("u"), QStringLiteral("a"), QStringLiteral("a"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("新建用户失败！原因：")));
        return;
    }
    m_roles << OwnerRoleName(db());
    useMd5Verifiers();
    // A name and a password that would break a statement spliced by hand.
    const QString name = uniqueName(QStringLiteral("Jc \"x'; drop table BM_YG; -- "));
    const QString password = QStringLiteral("p'w\"; select 1; --");
    const UserLoginResult made = CreateServerLogin(db(), name, password, password);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_EQ(made.message, u"新建用户成功！");
    EXPECT_TRUE(db().tableExists(QStringLiteral("BM_YG")));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from pg_roles where rolname=? and rolcanlogin"), {name}));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from pg_auth_members m join pg_roles g on g.oid=m.roleid "
                                           "join pg_roles u on u.oid=m.member where g.rolname=? and u.rolname=?"),
                            {OwnerRoleName(db()), name}));
    const QString firstVerifier = rolePassword(name);
    EXPECT_EQ(firstVerifier, md5Verifier(password, name));

    // It logs in and, through the owner role, reads the account set.
    {
        ConnectionParams params = db().params();
        params.user = name;
        params.password = password;
        Connection as(QStringLiteral("AsNewLogin"));
        as.open(params);
        EXPECT_EQ(as.scalar(QStringLiteral("select current_user")).toString(), name);
        EXPECT_NO_THROW(as.select(QStringLiteral("select BM from BM_YG")));
    }

    // A second role of the same name fails with the server's reason.
    const UserLoginResult again = CreateServerLogin(db(), name, password, password);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.message.startsWith(QStringLiteral("新建用户失败！原因：")));

    const UserLoginResult changed = ChangeServerLoginPassword(db(), name, password, QStringLiteral("n'ew"), QStringLiteral("n'ew"));
    ASSERT_TRUE(changed.ok) << changed.message.toStdString();
    EXPECT_EQ(changed.message, u"修改密码成功！");
    EXPECT_EQ(rolePassword(name), md5Verifier(QStringLiteral("n'ew"), name));

    const UserLoginResult missing = ChangeServerLoginPassword(db(), name + u'z', QStringLiteral("o"), QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.startsWith(QStringLiteral("修改密码失败！原因：")));
}

TEST_P(ServerLogins, ANameWithMd5InAnyCaseGetsTheDigestAsItsServerPassword)
{
    if (GetParam() == DBKind::File)
        GTEST_SKIP() << "server logins exist on the server kind only";
    m_roles << OwnerRoleName(db());
    useMd5Verifiers();
    const QString name = uniqueName(QStringLiteral("jc_mD5_"));
    ASSERT_TRUE(CreateServerLogin(db(), name, QStringLiteral("secret"), QStringLiteral("secret")).ok);
    const QString digest = MD5Upper(QStringLiteral("secret"), QStringLiteral("N"));
    ASSERT_EQ(digest.size(), 32);
    EXPECT_EQ(digest, digest.toUpper());
    EXPECT_EQ(rolePassword(name), md5Verifier(digest, name));
    ASSERT_TRUE(ChangeServerLoginPassword(db(), name, QStringLiteral("secret"), QStringLiteral("two"), QStringLiteral("two")).ok);
    EXPECT_EQ(rolePassword(name), md5Verifier(MD5Upper(QStringLiteral("two"), QStringLiteral("N")), name));
    ConnectionParams params = db().params();
    params.user = name;
    params.password = digest;
    Connection as(QStringLiteral("AsMd5Login"));
    EXPECT_NO_THROW(as.open(params));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServerLogins, kBothKinds, KindName);

} // namespace
