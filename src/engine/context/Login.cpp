/*
 * Takes a user from the account-set list to a loaded session. ReadAccountSetList supplies the
 * sets, ConnectAccountSet opens the chosen one and records it in the LoginContext, and
 * LoginRules::logIn then checks the user on that open connection, fills the user fields and loads
 * the options. logIn builds NumberMarker from the DbKind that ConnectAccountSet stored, so
 * connecting has to come first. Two databases are involved: `zt` holds the registry GG_ZT and the
 * remembered names GG_DL, while `main` holds the employees and the options row. Expected failures
 * come back as outcome values with a ready message.
 */
#include "context/Login.h"

#include "base/IniFile.h"
#include "base/Md5.h"
#include "base/Secrets.h"
#include "context/RememberedPassword.h"
#include "context/ServerLookup.h"
#include "context/SystemLog.h"
#include "services/CommandTimeout.h"
#include "sql/Transaction.h"

#include <QFileInfo>

namespace meddesk {

// ---- The account-set list -------------------------------------------------------------------

AccountSetList ReadAccountSetList(Connection &zt)
{
    // The system database is always a file database.
    zt.execute(QStringLiteral("update GG_ZT set RQ=%1 where cast(strftime('%Y',RQ) as integer)<2011")
                   .arg(zt.dialect().now()));
    // The column is looked up first because adding it a second time would be an SQL error. It is
    // added as nullable, so the rows already there are set to 0 straight away, before
    // ListAccountSets reads them.
    if (!zt.columnNames(QStringLiteral("GG_ZT")).contains(QStringLiteral("ZTType"), Qt::CaseInsensitive)) {
        zt.execute(QStringLiteral("alter table GG_ZT add ZTType int null"));
        zt.execute(QStringLiteral("update GG_ZT set ZTType=0"));
    }
    AccountSetList list;
    list.sets = ListAccountSets(zt);
    // The loop runs on after a hit, so a later default overrides an earlier one: defaults at
    // indexes 1 and 4 select 4.
    for (int i = 0; i < list.sets.size(); ++i)
        if (list.sets[i].isDefault)
            list.selected = i;
    return list;
}

int FindAccountSet(const QList<AccountSet> &sets, const QString &name)
{
    // Returns at the first hit, so of two names that differ only in letter case the earlier row is
    // found.
    for (int i = 0; i < sets.size(); ++i)
        if (sets[i].mc.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---- Connecting ------------------------------------------------------------------------------

QString ServerPasswordToSend(const QString &userId, const QString &password)
{
    // A user such as "md5_sales" gets the digest sent, while "sales" sends the password unchanged.
    // Only the user name decides this.
    return userId.toUpper().contains(QStringLiteral("MD5")) ? MD5Upper(password, QStringLiteral("N")) : password;
}

std::optional<ConnectionParams> ServerLoginParams(const AccountSet &set, const SecretBox &secrets)
{
    // The lookup works on a local copy, so the registry row keeps the server name as it was
    // entered.
    QString server = set.serverName;
    if (ResolveServerAddress(server))
        return std::nullopt;
    ConnectionParams p;
    p.kind = DBKind::Server;
    p.timeoutSeconds = set.effectiveTimeout();
    ParseServerName(server, p.host, p.port);
    p.database = set.dbName2;
    p.user = set.userId;
    // Decryption comes before the MD5 rule, so the digest is taken of the clear password and not
    // of its stored form. With no user name, nothing is decrypted and the password stays empty.
    p.password = p.user.isEmpty() ? QString() : ServerPasswordToSend(p.user, secrets.decrypt(set.userPass));
    return p;
}

ConnectResult ConnectAccountSet(Connection &main, const AccountSet &set, const SecretBox &secrets, LoginContext &ctx)
{
    ConnectResult result;
    // A set without a name returns the default NotChosen before anything is touched: `main` stays
    // open if it was, and the context keeps its values.
    if (set.mc.isEmpty())
        return result;
    ctx.ZTName = set.mc;
    ctx.ZTKind = set.ztType;
    ctx.DbKind = set.dbType;
    // The previous account set is closed before the new one is examined. After any failure below,
    // the context therefore already names the new set although `main` was not connected to it.
    main.close();
    // The block also covers the server lookup and the password decryption, so an exception from
    // either ends as Failed with a message instead of reaching the dialog.
    try {
        ConnectionParams p;
        if (set.dbType == DBKind::Server) {
            ctx.ZTDatabase = set.dbName2;
            const std::optional<ConnectionParams> server = ServerLoginParams(set, secrets);
            if (!server) {
                result.outcome = ConnectOutcome::NoServerAddress;
                return result;
            }
            p = *server;
        } else {
            if (set.dbName1.trimmed().isEmpty()) {
                result.outcome = ConnectOutcome::NoFileName;
                result.message = QStringLiteral("当前所选帐套没有配置数据库文件！\n\n") + kAccountFileAdvice;
                return result;
            }
            // The resolved path is kept in the context, and the same string serves the existence
            // check, the message and the open call. Checking before opening gives a missing file
            // its own outcome and advice instead of the general connection error.
            ctx.ZTDatabase = ResolveAccountFile(set.dbName1);
            if (!QFileInfo::exists(ctx.ZTDatabase)) {
                result.outcome = ConnectOutcome::FileMissing;
                result.message =
                    QStringLiteral("当前所选帐套配置的数据库文件[%1]不存在！\n\n").arg(ctx.ZTDatabase) + kAccountFileAdvice;
                return result;
            }
            p.kind = DBKind::File;
            p.file = ctx.ZTDatabase;
            p.timeoutSeconds = set.effectiveTimeout();
        }
        main.open(p);
        // Statements of the session run without a command time-out.
        ApplyCommandTimeout(main);
        result.outcome = ConnectOutcome::Connected;
    } catch (const std::exception &e) {
        // A DbError supplies its own message text; for any other exception what() is read as
        // UTF-8.
        const auto *db = dynamic_cast<const DbError *>(&e);
        result.outcome = ConnectOutcome::Failed;
        result.message = QStringLiteral("数据库连接失败！原因：") + (db ? db->message() : QString::fromUtf8(e.what()));
    }
    return result;
}

// ---- The user check ---------------------------------------------------------------------------

QString InitialAdminPassword(IniFile &ini)
{
    return ini.readString(QStringLiteral("Public"), QStringLiteral("InitialAdminPassword"), QStringLiteral("794"));
}

bool AdminPasswordIsInitial(Connection &main)
{
    try {
        const RowSet rs = main.select(QStringLiteral("select AdminPassword from GG_XTBL") + main.dialect().limit(1));
        // A missing options row counts as an empty password, the same reading logIn uses.
        return rs.isEmpty() || rs.text(0, u"AdminPassword").isEmpty();
    } catch (...) {
        return false;
    }
}

QString NumberMarkerFor(DBKind kind, int position)
{
    // The position is appended without padding, so a server set at position 10 gives "1" + "10" =
    // "110".
    return QString::number(static_cast<int>(kind)) + QString::number(position);
}

LoginRules::LoginRules(Connection &zt, const SecretBox &secrets) : m_zt(zt), m_secrets(secrets) {}

namespace {

struct UserRow {
    QString code;
    QString number;
    QString name;
    QString dept;
    QString qxCD, qxDJ, qxBM, qxQT;
    QString stored;
};

LoginResult fail(LoginOutcome outcome, const QString &message)
{
    return {outcome, message};
}

} // namespace

LoginResult LoginRules::logIn(Connection &main, LoginContext &ctx, const LoginInput &input, IniFile &ini,
                              const std::function<void()> &startUpdater)
{
    // The date is read before the input is looked at, so a failing database is reported even when
    // the login name is empty.
    try {
        ReadServerDate(main, ctx);
    } catch (const DbError &e) {
        return fail(LoginOutcome::Refused, QStringLiteral("登录失败！原因：") + e.message());
    }
    const QString loginName = input.loginName;
    if (loginName.isEmpty())
        return fail(LoginOutcome::EmptyName, QStringLiteral("[登录名称]还没有填写呢!"));

    UserRow user;
    try {
        // The administrator is recognised by name alone and never looked up in BM_YG, so an
        // employee whose login name is "admin" in any letter case cannot be reached by it.
        const bool admin = loginName.compare(kAdminLoginName, Qt::CaseInsensitive) == 0;
        if (admin) {
            const RowSet rs = main.select(QStringLiteral("select AdminPassword from GG_XTBL") + main.dialect().limit(1));
            user.stored = rs.isEmpty() ? QString() : rs.text(0, u"AdminPassword");
            user.code = kAdminUserCode;
            user.name = kAdminDisplayName;
        } else {
            // One typed value is matched against both the login name and the employee code. If it
            // is the DLMC of one employee and the BM of another, the row that comes first in code
            // order is used.
            const RowSet rs = main.select(QStringLiteral("select * from BM_YG where ? in (DLMC, BM) order by ")
                                              + main.dialect().codeOrder(QStringLiteral("BM")),
                                          {loginName});
            if (rs.isEmpty())
                return fail(LoginOutcome::NameNotFound, QStringLiteral("[登录名称]不存在,请重新填写!"));
            // Any value other than exactly "T" blocks the employee. This happens before the
            // password check, so such an attempt does not add to the wrong-password count.
            if (rs.text(0, u"QY_FLAG") != u"T")
                return fail(LoginOutcome::OutOfUse, QStringLiteral("员工[%1]已停止使用!").arg(rs.text(0, u"MC")));
            user.code = rs.text(0, u"BM");
            user.number = rs.text(0, u"ID");
            user.name = rs.text(0, u"MC");
            user.dept = rs.text(0, u"BMBM");
            user.qxCD = rs.text(0, u"QX_CD");
            user.qxDJ = rs.text(0, u"QX_DJ");
            user.qxBM = rs.text(0, u"QX_BM");
            user.qxQT = rs.text(0, u"QX_QT");
            user.stored = rs.text(0, u"MM");
        }

        // An empty administrator password means the initial one, which is never stored.
        const bool initialAdmin = admin && user.stored.isEmpty();
        const PasswordCheck check =
            CheckPassword(initialAdmin ? InitialAdminPassword(ini) : user.stored, input.password);
        if (check == PasswordCheck::Wrong) {
            ++m_wrongPasswords;
            // The count is raised first, so the first and second mistakes give WrongPassword and
            // the third gives TooManyWrongPasswords.
            if (m_wrongPasswords > 2)
                return fail(LoginOutcome::TooManyWrongPasswords, QString());
            return fail(LoginOutcome::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!"));
        }
        // The initial administrator password is left out on purpose: storing its digest would fill
        // AdminPassword, and the setting in the ini file would no longer apply.
        if (check == PasswordCheck::MatchPlainText && !initialAdmin) {
            const QString digest = HashPassword(input.password);
            // The options row is addressed by its old password, so it changes only while it still
            // holds the value just checked.
            if (admin)
                main.execute(QStringLiteral("update GG_XTBL set AdminPassword=? where AdminPassword=?"), {digest, user.stored});
            else
                main.execute(QStringLiteral("update BM_YG set MM=? where BM=?"), {digest, user.code});
        }

        const QString verifier = HashPassword(input.password);
        // This runs before the context is filled, so a database error here refuses the login with
        // the user fields still untouched.
        RememberLogin(m_zt, m_secrets, user.code, user.name, loginName, input.password, input.rememberPassword);

        ctx.UserLoginName = loginName;
        ctx.UserPassword = verifier;
        ctx.UserCode = user.code;
        ctx.UserNumber = user.number;
        ctx.UserDisplayName = user.name;
        ctx.UserDept = user.dept;
        ctx.UserQX_CD = user.qxCD;
        ctx.UserQX_DJ = user.qxDJ;
        ctx.UserQX_BM = user.qxBM;
        ctx.UserQX_QT = user.qxQT;
    } catch (const DbError &e) {
        return fail(LoginOutcome::Refused, QStringLiteral("登录失败！原因：") + e.message());
    } catch (const std::exception &e) {
        return fail(LoginOutcome::Refused, QStringLiteral("登录失败！原因：") + QString::fromUtf8(e.what()));
    }

    ctx.NumberMarker = NumberMarkerFor(ctx.DbKind, input.listPosition);
    // Written before the options are loaded, so the name is kept even when the loader stops the
    // start.
    ini.writeString(QStringLiteral("Public"), QStringLiteral("LoginName"), loginName);
    if (LoadAccountOptions(main, ctx, ini, startUpdater) != OptionsLoad::Loaded)
        return fail(LoginOutcome::StartStopped, QString());
    return {LoginOutcome::LoggedIn, QString()};
}

// ---- Remembered login names -------------------------------------------------------------------

QList<RememberedLogin> ReadRememberedLogins(Connection &zt)
{
    RowSet rs = zt.select(QStringLiteral("select * from GG_DL order by BM"));
    if (rs.isEmpty()) {
        zt.execute(QStringLiteral("insert into GG_DL(BM,MC,MM,JZMM,DLMC) values(?,?,?,?,?)"),
                   {kAdminUserCode, kAdminDisplayName, QString(), QStringLiteral("F"), kAdminLoginName});
        // Read again so that the returned list includes the row just inserted.
        rs = zt.select(QStringLiteral("select * from GG_DL order by BM"));
    }
    QList<RememberedLogin> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.text(r, u"BM"), rs.text(r, u"MC"), rs.text(r, u"DLMC"), rs.text(r, u"MM"), rs.flag(r, u"JZMM")});
    return out;
}

void RememberLogin(Connection &zt, const SecretBox &secrets, const QString &userCode, const QString &userName,
                   const QString &loginName, const QString &password, bool remember)
{
    // Without `remember` the empty text is still written, which wipes a password remembered
    // earlier for this user.
    const QString mm = remember ? StoreRememberedPassword(secrets, password) : QString();
    const QString jzmm = remember ? QStringLiteral("T") : QStringLiteral("F");
    Transaction tx(zt);
    // The search ignores case but returns the code as stored, and the update uses that value.
    // "a01" thus finds and updates the row "A01" instead of adding a second one.
    const QVariant code = zt.scalar(QStringLiteral("select BM from GG_DL where upper(BM)=upper(?)"), {userCode});
    if (code.isValid())
        zt.execute(QStringLiteral("update GG_DL set MC=?,DLMC=?,MM=?,JZMM=? where BM=?"),
                   {userName, loginName, mm, jzmm, code});
    else
        zt.execute(QStringLiteral("insert into GG_DL(BM,MC,DLMC,MM,JZMM) values(?,?,?,?,?)"),
                   {userCode, userName, loginName, mm, jzmm});
    tx.commit();
}

void ClearRememberedLogins(Connection &zt)
{
    zt.execute(QStringLiteral("delete from GG_DL"));
}

} // namespace meddesk
