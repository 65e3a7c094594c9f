#include "accounts/ScreenLock.h"

#include "base/Secrets.h"
#include "sql/Connection.h"

namespace meddesk {

bool ScreenLockOpens(const LoginContext &ctx, const QString &typed, Connection *db, const QString &initialAdminPassword)
{
    if (!ctx.UserPassword.isEmpty() && VerifyUserPassword(ctx, typed))
        return true;
    if (!db || !db->isOpen())
        return false;
    try {
        const QString stored =
            db->scalar(QStringLiteral("select AdminPassword from GG_XTBL") + db->dialect().limit(1)).toString();
        if (stored.isEmpty())
            return !initialAdminPassword.isEmpty() && typed == initialAdminPassword;
        // Only a digest opens the lock; a clear text left by an old installation is replaced at
        // the administrator's next login, not here.
        return CheckPassword(stored, typed) == PasswordCheck::Match;
    } catch (...) {
        return false;
    }
}

} // namespace meddesk
