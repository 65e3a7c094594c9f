#pragma once

#include "context/LoginContext.h"

#include <QString>

namespace meddesk {

class Connection;

inline const QString kScreenLockPrompt = QStringLiteral("请输入当前操作员的[登录密码]以解除屏幕锁定!");
inline const QString kScreenLockWrong = QStringLiteral("密码错,请重新填写！");

// Whether the typed text opens the screen lock: the signed-in user's password (compared with
// the verifier taken at sign-in or at the last user switch) or the administrator's password
// (GG_XTBL.AdminPassword, the initial one while it is empty). Nothing else opens it; any error
// keeps it locked. `db` may be null: then only the signed-in user's password opens it.
bool ScreenLockOpens(const LoginContext &ctx, const QString &typed, Connection *db,
                     const QString &initialAdminPassword);

} // namespace meddesk
