#pragma once

#include "context/LoginContext.h"

#include <QString>

namespace meddesk {

class Connection;

// The stored password of a user: GG_XTBL.AdminPassword for the administrator (`*initial` true
// when it is empty and the installation's initial password applies), else BM_YG.MM by code.
QString StoredPassword(Connection &db, bool administrator, const QString &userCode, bool *initial = nullptr);
// The typed password against a user's stored one by the password rule: a digest is verified, a
// clear text accepted once and replaced by its digest, an empty administrator password stands
// for `initialAdminPassword`. Any error refuses.
bool CheckStoredPassword(Connection &db, bool administrator, const QString &userCode, const QString &typed,
                         const QString &initialAdminPassword);

enum class PasswordChangeOutcome {
    Changed,        // "密码更改成功！"
    OldWrong,       // "[原密码]错，请重新填写！"
    NewEmpty,       // "[新密码]还没有填写呢！"
    Mismatch,       // "[新密码]与[验证密码]不一致！，请重新填写！"
};
struct PasswordChangeResult {
    PasswordChangeOutcome outcome = PasswordChangeOutcome::OldWrong;
    QString message; // caption "提示："; a warning for every refusal
    bool changed() const { return outcome == PasswordChangeOutcome::Changed; }
};

// The signed-in user changes his own password: the old one checked against the stored one, the
// new one stored as a salted digest (the options row for the administrator, the employee's row
// otherwise). Database errors propagate and store nothing. The login context is not touched.
PasswordChangeResult ChangeOwnPassword(Connection &db, const LoginContext &ctx, const QString &oldPassword,
                                       const QString &newPassword, const QString &verification,
                                       const QString &initialAdminPassword);

} // namespace meddesk
