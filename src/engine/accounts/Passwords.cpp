/*
 * Reads, verifies and replaces login passwords, kept in the options row for the administrator and
 * in the employee's row for everyone else. Both checking paths start from the same read, which
 * also tells whether the installation's initial password applies. A login check may write: a clear
 * text that matches is exchanged for its digest on the spot. A change of password writes only
 * after the old password, the new one and its repetition have passed, in that order.
 */
#include "accounts/Passwords.h"

#include "base/Secrets.h"
#include "sql/Connection.h"

namespace meddesk {

QString StoredPassword(Connection &db, bool administrator, const QString &userCode, bool *initial)
{
    QString stored;
    if (administrator)
        stored = db.scalar(QStringLiteral("select AdminPassword from GG_XTBL") + db.dialect().limit(1)).toString();
    else
        stored = db.scalar(QStringLiteral("select MM from BM_YG where BM=?"), {userCode}).toString();
    // Only an empty administrator password sets the flag; an employee's empty password comes back
    // as empty text with the flag false. A missing row also reads as empty text.
    if (initial)
        *initial = administrator && stored.isEmpty();
    return stored;
}

bool CheckStoredPassword(Connection &db, bool administrator, const QString &userCode, const QString &typed,
                         const QString &initialAdminPassword)
{
    try {
        bool initial = false;
        const QString stored = StoredPassword(db, administrator, userCode, &initial);
        if (initial)
            return typed == initialAdminPassword;
        const PasswordCheck check = CheckPassword(stored, typed);
        if (check == PasswordCheck::Wrong)
            return false;
        // The old clear text is part of the where clause, so if the password was changed since the
        // read above, the update matches no row and the newer password stays. An exception from
        // this update lands in the catch below, so the login is then refused although the text
        // matched.
        if (check == PasswordCheck::MatchPlainText) {
            const QString digest = HashPassword(typed);
            if (administrator)
                db.execute(QStringLiteral("update GG_XTBL set AdminPassword=? where AdminPassword=?"), {digest, stored});
            else
                db.execute(QStringLiteral("update BM_YG set MM=? where BM=? and MM=?"), {digest, userCode, stored});
        }
        return true;
    } catch (...) {
        return false;
    }
}

PasswordChangeResult ChangeOwnPassword(Connection &db, const LoginContext &ctx, const QString &oldPassword,
                                       const QString &newPassword, const QString &verification,
                                       const QString &initialAdminPassword)
{
    const bool admin = IsAdministrator(ctx);
    // The old password is read and compared first; a read error reaches the caller.
    bool initial = false;
    const QString stored = StoredPassword(db, admin, ctx.UserCode, &initial);
    // Anything but Wrong is accepted, so a stored clear text also passes here. It needs no
    // separate replacement, because the update below overwrites it with the new digest.
    const bool oldOk = initial ? oldPassword == initialAdminPassword
                               : CheckPassword(stored, oldPassword) != PasswordCheck::Wrong;
    if (!oldOk)
        return {PasswordChangeOutcome::OldWrong, QStringLiteral("[原密码]错，请重新填写！")};
    if (newPassword.isEmpty())
        return {PasswordChangeOutcome::NewEmpty, QStringLiteral("[新密码]还没有填写呢！")};
    if (newPassword != verification)
        return {PasswordChangeOutcome::Mismatch, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！")};

    const QString digest = HashPassword(newPassword);
    if (admin)
        db.execute(QStringLiteral("update GG_XTBL set AdminPassword=?"), {digest});
    else
        db.execute(QStringLiteral("update BM_YG set MM=? where BM=?"), {digest, ctx.UserCode});
    return {PasswordChangeOutcome::Changed, QStringLiteral("密码更改成功！")};
}

} // namespace meddesk
