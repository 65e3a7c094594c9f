/*
 * Replaces the signed-in user of a LoginContext after checking the name and the password. The
 * administrator gets a fixed identity, while other names are looked up in BM_YG. Both paths fill a
 * copy of the context and meet at the same password check, and the copy replaces the caller's
 * context between the two log entries.
 */
#include "accounts/UserSwitch.h"

#include "accounts/Passwords.h"
#include "base/Secrets.h"
#include "context/Rights.h"
#include "context/SystemLog.h"
#include "sql/Connection.h"

namespace meddesk {

SwitchUserResult UserSwitchRules::switchUser(LoginContext &ctx, const QString &loginName, const QString &password,
                                             const QString &initialAdminPassword)
{
    if (loginName.isEmpty())
        return {SwitchUserOutcome::EmptyName, QStringLiteral("[登录名称]还没有填写呢!")};
    const bool admin = loginName.compare(kAdminLoginName, Qt::CaseInsensitive) == 0;

    LoginContext next = ctx;
    next.UserLoginName = loginName;
    bool good = false;
    try {
        if (admin) {
            next.UserCode = kAdminUserCode;
            // The copy starts with the previous user's data, so the administrator's branch has to
            // empty the employee fields and right texts or they would carry over.
            next.UserNumber.clear();
            next.UserDisplayName = kAdminDisplayName;
            next.UserDept.clear();
            next.UserQX_CD.clear();
            next.UserQX_DJ.clear();
            next.UserQX_BM.clear();
            next.UserQX_QT.clear();
        } else {
            // The typed name may match DLMC or BM, so two employees can match at once: "007" finds
            // both the one coded 007 and one whose DLMC is "007". The ordering makes row 0 the
            // first by code.
            const RowSet rs = m_db.select(QStringLiteral("select * from BM_YG where ? in (DLMC, BM) order by ")
                                              + m_db.dialect().codeOrder(QStringLiteral("BM")),
                                          {loginName});
            // This return and the next one leave the wrong-password count alone.
            if (rs.isEmpty())
                return {SwitchUserOutcome::NameNotFound, QStringLiteral("[登录名称]不存在,请重新填写!")};
            if (rs.text(0, u"QY_FLAG") != u"T")
                return {SwitchUserOutcome::OutOfUse, QStringLiteral("员工[%1]已停止使用!").arg(rs.text(0, u"MC"))};
            next.UserCode = rs.text(0, u"BM");
            next.UserNumber = rs.text(0, u"ID");
            next.UserDisplayName = rs.text(0, u"MC");
            next.UserDept = rs.text(0, u"BMBM");
            next.UserQX_CD = rs.text(0, u"QX_CD");
            next.UserQX_DJ = rs.text(0, u"QX_DJ");
            next.UserQX_BM = rs.text(0, u"QX_BM");
            next.UserQX_QT = rs.text(0, u"QX_QT");
        }
        good = CheckStoredPassword(m_db, admin, next.UserCode, password, initialAdminPassword);
    } catch (...) {
        good = false;
    }
    if (!good) {
        // The first two failures give 1 and 2 and a message; the third gives 3 and ends the
        // attempts. A successful switch does not reset the count.
        ++m_wrong;
        if (m_wrong > 2)
            return {SwitchUserOutcome::TooManyWrongPasswords, QString()};
        return {SwitchUserOutcome::WrongPassword, QStringLiteral("[登录密码]不正确,请重新填写!")};
    }

    next.UserPassword = HashPassword(password);
    // Both rights are evaluated on the copy, after its code and right texts are set, so they
    // describe the new user and not the one leaving.
    next.HideCost = IsRightDenied(next, QStringLiteral("SEE_CB"), RightNotice::Silent, &m_db);
    next.LockDocDate = IsRightDenied(next, QStringLiteral("ChangeBillRQ"), RightNotice::Silent, &m_db);

    WriteSystemLog(m_db, ctx, kLogExit);
    ctx = next;
    WriteSystemLog(m_db, ctx, kLogEnter);
    return {SwitchUserOutcome::Switched, QString()};
}

} // namespace meddesk
