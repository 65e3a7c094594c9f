/*
 * Creates PostgreSQL login roles for an account set and changes their passwords, reporting a
 * refused check or a caught DbError as a UserLoginResult with a text for the user. Both operations
 * check the fields first, in a fixed order, so the first failing check decides the message and
 * nothing reaches the server before all have passed. Role statements are then built and run in two
 * steps by runFormatted. A new login also passes through ensureOwnerRole, which prepares the
 * shared role it joins.
 */
#include "accounts/UserLogins.h"

#include "context/Login.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QUuid>

namespace meddesk {

namespace {

// Runs a statement whose text the server builds from a fixed format and bound values.
void runFormatted(Connection &db, const QString &formatSql, const QVariantList &values)
{
    const QString statement = db.scalar(formatSql, values).toString();
    // An empty text becomes a DbError, so the callers' catch blocks report it like a refusal by
    // the server.
    if (statement.isEmpty())
        throw DbError(QStringLiteral("语句生成失败"), formatSql);
    db.execute(statement);
}

UserLoginResult refuse(const QString &text)
{
    return {false, text};
}

} // namespace

QString OwnerRoleName(Connection &db)
{
    return db.scalar(QStringLiteral("select current_database()")).toString() + QStringLiteral("_owner");
}

// The role is created only when pg_roles lacks it, but the grants are repeated on each call. GRANT
// ... ON ALL TABLES covers just the tables that exist at that moment, so the repeat also takes in
// tables and sequences added since the last login was created.
static void ensureOwnerRole(Connection &db, const QString &owner)
{
    if (!db.exists(QStringLiteral("select 1 from pg_roles where rolname=?"), {owner}))
        runFormatted(db, QStringLiteral("select format('CREATE ROLE %I NOLOGIN', ?::text)"), {owner});
    runFormatted(db, QStringLiteral("select format('GRANT ALL ON DATABASE %I TO %I', current_database(), ?::text)"),
                 {owner});
    runFormatted(db, QStringLiteral("select format('GRANT USAGE, CREATE ON SCHEMA public TO %I', ?::text)"), {owner});
    runFormatted(db, QStringLiteral("select format('GRANT ALL ON ALL TABLES IN SCHEMA public TO %I', ?::text)"),
                 {owner});
    runFormatted(db, QStringLiteral("select format('GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %I', ?::text)"),
                 {owner});
}

UserLoginResult CreateServerLogin(Connection &db, const QString &userName, const QString &password,
                                  const QString &verification)
{
    if (userName.isEmpty())
        return refuse(QStringLiteral("[用户名]还没有填写呢！"));
    if (password.isEmpty())
        return refuse(QStringLiteral("[密码]还没有填写呢！"));
    if (verification.isEmpty())
        return refuse(QStringLiteral("[验证密码]还没有填写呢！"));
    if (password != verification)
        return refuse(QStringLiteral("密码]与[验证密码]不一致，请重新填写！"));

    const QString failed = QStringLiteral("新建用户失败！原因：");
    if (db.kind() != DBKind::Server)
        return refuse(failed + QStringLiteral("文件帐套没有数据库登录用户"));
    try {
        const QString serverPassword = ServerPasswordToSend(userName, password);
        runFormatted(db, QStringLiteral("select format('CREATE ROLE %I LOGIN PASSWORD %L', ?::text, ?::text)"),
                     {userName, serverPassword});
        // The owner role, its rights and the membership belong together: the commit comes only
        // after the last grant has succeeded.
        Transaction tx(db);
        const QString owner = OwnerRoleName(db);
        ensureOwnerRole(db, owner);
        runFormatted(db, QStringLiteral("select format('GRANT %I TO %I', ?::text, ?::text)"), {owner, userName});
        tx.commit();
    } catch (const DbError &e) {
        return refuse(failed + e.message());
    }
    return {true, QStringLiteral("新建用户成功！")};
}

UserLoginResult ChangeServerLoginPassword(Connection &db, const QString &userName, const QString &oldPassword,
                                          const QString &newPassword, const QString &verification)
{
    if (userName.isEmpty())
        return refuse(QStringLiteral("[用户名]还没有填写呢！"));
    if (oldPassword.isEmpty())
        return refuse(QStringLiteral("[原密码]还没有填写呢！"));
    if (newPassword.isEmpty())
        return refuse(QStringLiteral("[新密码]还没有填写呢！"));
    if (verification.isEmpty())
        return refuse(QStringLiteral("[验证密码]还没有填写呢！"));
    if (newPassword != verification)
        return refuse(QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！"));

    const QString failed = QStringLiteral("修改密码失败！原因：");
    if (db.kind() != DBKind::Server)
        return refuse(failed + QStringLiteral("文件帐套没有数据库登录用户"));
    const QString oldSent = ServerPasswordToSend(userName, oldPassword);
    const QString newSent = ServerPasswordToSend(userName, newPassword);
    try {
        // Asking for rolcanlogin keeps group roles out, such as the owner role, which is created
        // with NOLOGIN.
        if (!db.exists(QStringLiteral("select 1 from pg_roles where rolname=? and rolcanlogin"), {userName}))
            return refuse(failed + QStringLiteral("登录用户[%1]不存在").arg(userName));
        {
            // The old password is proved by the server: a login with it must succeed.
            ConnectionParams params = db.params();
            // The copied parameters keep server and database; only the identity changes. The proof
            // relies on open throwing when the login is refused, since no return value is looked
            // at and the ALTER ROLE below would otherwise run.
            params.user = userName;
            params.password = oldSent;
            // The UUID keeps the name of this short-lived connection distinct from other
            // connections.
            Connection probe(QStringLiteral("LoginProbe-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
            probe.open(params);
            probe.close();
        }
        runFormatted(db, QStringLiteral("select format('ALTER ROLE %I PASSWORD %L', ?::text, ?::text)"),
                     {userName, newSent});
    } catch (const DbError &e) {
        return refuse(failed + e.message());
    }
    return {true, QStringLiteral("修改密码成功！")};
}

} // namespace meddesk
