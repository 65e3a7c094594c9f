/*
 * Holds the process-wide login state: one LoginContext, one registered account connection and one
 * Branding, each a function-local static that is created on first use. The other functions read a
 * context, format its dates or check a password against it.
 */
#include "context/LoginContext.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"

namespace meddesk {

void LoginContext::clearUser()
{
    // The values come from a fresh context, so the defaults stay defined in the struct alone. A
    // new user or account-set field must be added here too, or it survives a user change.
    const LoginContext empty;
    ZTName = empty.ZTName;
    ZTKind = empty.ZTKind;
    DbKind = empty.DbKind;
    ZTDatabase = empty.ZTDatabase;
    NumberMarker = empty.NumberMarker;
    UserLoginName = empty.UserLoginName;
    UserPassword = empty.UserPassword;
    UserCode = empty.UserCode;
    UserNumber = empty.UserNumber;
    UserDisplayName = empty.UserDisplayName;
    UserDept = empty.UserDept;
    UserQX_CD = empty.UserQX_CD;
    UserQX_DJ = empty.UserQX_DJ;
    UserQX_BM = empty.UserQX_BM;
    UserQX_QT = empty.UserQX_QT;
}

LoginContext &CurrentLogin()
{
    static LoginContext ctx;
    return ctx;
}

namespace {
// Returns a reference to the pointer, so the getter and the setter below share one variable. The
// connection is not owned: nothing here closes or deletes it.
Connection *&accountConnection()
{
    static Connection *db = nullptr;
    return db;
}
} // namespace

Connection *AccountConnection()
{
    return accountConnection();
}

void SetAccountConnection(Connection *db)
{
    accountConnection() = db;
}

bool IsAdministrator(const LoginContext &ctx)
{
    return ctx.UserLoginName.compare(kAdminLoginName, Qt::CaseInsensitive) == 0;
}

QString TodayKey(const LoginContext &ctx)
{
    return DateKey(ctx.WorkingDate);
}

QString DateKey(const QDate &date)
{
    // 5 March 2024 gives "20240305"; an invalid date gives an empty string.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

bool VerifyUserPassword(const LoginContext &ctx, const QString &typed)
{
    // With nobody signed in the verifier is empty, and even an empty typed password is refused. A
    // plain-text match does not count either.
    return !ctx.UserPassword.isEmpty() && IsPasswordDigest(ctx.UserPassword)
           && CheckPassword(ctx.UserPassword, typed) == PasswordCheck::Match;
}

bool CheckDateField(const QString &text, const QString &field, bool expiry)
{
    return CheckDateField(text, field, expiry, CurrentLogin().WorkingDate);
}

Branding ReadBranding()
{
    Branding b;
    const QString pub = QStringLiteral("Public");
    b.SoftType = DefaultIni().readInteger(pub, QStringLiteral("SoftType"), 2);
    b.ProductTitle = meddesk::ProductTitle().value_or(QString());
    if (b.SoftType == 1) {
        b.TitleLabel = DefaultIni().readString(pub, QStringLiteral("VerType1"), QStringLiteral("标准版"));
        b.VendorName = QStringLiteral("MedDesk");
    } else {
        b.TitleLabel = DefaultIni().readString(pub, QStringLiteral("VerType2"), QStringLiteral("GSP版"));
        b.VendorName = QStringLiteral("MedDesk");
    }
    // An absent product title leaves just the label in brackets, such as "[GSP版]".
    b.ApplicationTitle = b.ProductTitle + u'[' + b.TitleLabel + u']';
    return b;
}

Branding &CurrentBranding()
{
    static Branding b;
    return b;
}

} // namespace meddesk
