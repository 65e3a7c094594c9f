/*
 * Decides whether an account-set switch may begin and signs the user in on the new set. logIn
 * expects `main` to be open on that set and ctx.DbKind to hold its kind; it finds the user's row,
 * checks the password and then hands over the new user data in one assignment. The count of wrong
 * passwords is the one thing kept between calls, so one SwitchRules object has to serve all
 * attempts of a dialog.
 */
#include "accounts/AccountSwitch.h"

#include "base/IniFile.h"
#include "base/Secrets.h"
#include "context/Login.h"
#include "sql/Connection.h"

namespace meddesk {

bool SwitchRefusedByOpenWindows(int openWindowsWithNavigator)
{
    return openWindowsWithNavigator >= 2;
}

// The kind is the last digit and the rest is the position: position 11 on the server kind gives
// "121".
QString SwitchNumberMarker(DBKind kind, int position)
{
    return QString::number(position + 1) + QString::number(static_cast<int>(kind));
}

SwitchLoginResult SwitchRules::logIn(Connection &main, LoginContext &ctx, const SwitchInput &input, IniFile &ini)
{
    const QString loginName = input.loginName;
    if (loginName.isEmpty())
        return {SwitchLoginOutcome::EmptyName, QStringLiteral("[登录名称]还没有填写呢!")};

    try {
        const bool admin = loginName.compare(kAdminLoginName, Qt::CaseInsensitive) == 0;
        // Changes go to a copy, so an early return or an exception leaves the caller's context as
        // it was.
        LoginContext user = ctx;
        QString stored;
        if (admin) {
            const RowSet rs = main.select(QStringLiteral("select AdminPassword from GG_XTBL") + main.dialect().limit(1));
            stored = rs.isEmpty() ? QString() : rs.text(0, u"AdminPassword");
            user.UserCode = kSwitchAdminCode;
            user.UserNumber = kSwitchAdminCode;
            user.UserDisplayName = kAdminDisplayName;
            // The copy still holds the previous user's department and rights, which must not pass
            // to the administrator.
            user.UserDept.clear();
            user.UserQX_CD.clear();
            user.UserQX_DJ.clear();
            user.UserQX_BM.clear();
            user.UserQX_QT.clear();
        } else {
            const RowSet rs = main.select(QStringLiteral("select * from BM_YG where DLMC=?"), {loginName});
            if (rs.isEmpty())
                return {SwitchLoginOutcome::NameNotFound, QStringLiteral("[登录名称]不存在,请重新填写!")};
            // Tested before the password, so an employee out of use does not add to the
            // wrong-password count.
            if (rs.text(0, u"QY_FLAG") != u"T")
                return {SwitchLoginOutcome::OutOfUse, QStringLiteral("员工[%1]已停止使用!").arg(rs.text(0, u"MC"))};
            stored = rs.text(0, u"MM");
            user.UserCode = rs.text(0, u"BM");
            user.UserNumber = rs.text(0, u"ID");
            user.UserDisplayName = rs.text(0, u"MC");
            user.UserDept = rs.text(0, u"BMBM");
            user.UserQX_CD = rs.text(0, u"QX_CD");
            user.UserQX_DJ = rs.text(0, u"QX_DJ");
            user.UserQX_BM = rs.text(0, u"QX_BM");
            user.UserQX_QT = rs.text(0, u"QX_QT");
        }

        // An empty administrator password stands for the installation's initial one.
        const bool initialAdmin = admin && stored.isEmpty();
        const PasswordCheck check = CheckPassword(initialAdmin ? InitialAdminPassword(ini) : stored, input.password);
        if (check == PasswordCheck::Wrong) {
            ++m_wrongPasswords;
            // Wrong passwords 1 to 3 give a message, the fourth ends the attempts. Unknown names
            // are not counted, and a success does not reset the count.
            if (m_wrongPasswords > 3)
                return {SwitchLoginOutcome::TooManyWrongPasswords, QString()};
            return {SwitchLoginOutcome::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!")};
        }
        // The initial administrator password is not written back; the stored one stays empty.
        if (check == PasswordCheck::MatchPlainText && !initialAdmin) {
            const QString digest = HashPassword(input.password);
            // The administrator's row is found by its old clear password, the employee's by the
            // code BM.
            if (admin)
                main.execute(QStringLiteral("update GG_XTBL set AdminPassword=? where AdminPassword=?"), {digest, stored});
            else
                main.execute(QStringLiteral("update BM_YG set MM=? where BM=?"), {digest, user.UserCode});
        }
        user.UserLoginName = loginName;
        user.UserPassword = HashPassword(input.password);
        user.NumberMarker = SwitchNumberMarker(ctx.DbKind, input.listPosition);
        // Reached after the digest update, so a database error there refuses the login with the
        // context unchanged.
        ctx = user;
    } catch (const DbError &e) {
        return {SwitchLoginOutcome::Refused, QStringLiteral("登录失败！原因：") + e.message()};
    } catch (const std::exception &e) {
        return {SwitchLoginOutcome::Refused, QStringLiteral("登录失败！原因：") + QString::fromUtf8(e.what())};
    }
    return {SwitchLoginOutcome::Switched, QString()};
}

} // namespace meddesk
