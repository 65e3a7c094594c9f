/*
 * Lets a second person sign off the prices of a sales outbound: read its lines, check the signer's
 * right, then store the changed prices with the signer's name. Saving does not repeat the check,
 * so the caller must have made it before.
 */
#include "documents/sales/DiscountSignOff.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {
// Used for both the update text and its bound values; since both walk this list, a column added
// here is saved without further changes.
const QStringList kPriceColumns = {QStringLiteral("YJ"), QStringLiteral("YJ_HS"), QStringLiteral("ZK"),
                                   QStringLiteral("DJ"), QStringLiteral("DJ_HS"), QStringLiteral("JE"),
                                   QStringLiteral("RT"), QStringLiteral("SE"),    QStringLiteral("HJ"),
                                   QStringLiteral("ZKJE")};
}

RowSet OpenSignOffLines(Connection &db, const QString &number)
{
    return db.select(QStringLiteral("select * from XSD_MX where ID = ? order by XH"), {number});
}

// Works on a copy of the login, so the session of the current user is untouched while the right is
// tested as the signer's.
bool SignerMayChangePrices(Connection &db, const LoginContext &login, const QString &signerCode)
{
    LoginContext signer = login;
    signer.UserCode = signerCode;
    signer.UserNumber = signerCode;
    // An employee's code, never taken for the administrator's login.
    signer.UserLoginName = QStringLiteral("BM_YG:") + signerCode;
    signer.UserQX_QT = db.scalar(QStringLiteral("select QX_QT from BM_YG where BM = ?"), {signerCode}).toString();
    return !IsRightDenied(signer, QStringLiteral("SJTZ"), RightNotice::Warn, &db);
}

// Returns an empty text on success, otherwise the message to show.
QString SaveDiscountSignOff(Connection &db, const QString &number, const QString &signerName, const DocumentRows &lines)
{
    QStringList sets;
    for (const QString &c : kPriceColumns)
        sets << c + QStringLiteral(" = ?");
    const QString update =
        QStringLiteral("update XSD_MX set %1 where ID = ? and XH = ?").arg(sets.join(QStringLiteral(", ")));
    try {
        // The header update comes first as the gate: unless exactly one unaudited document is hit,
        // no line is written and the commit is not reached.
        Transaction tx(db);
        // A document audited (or deleted) meanwhile keeps its prices.
        if (db.execute(QStringLiteral("update XSD_ZB set QDR = ? where ID = ? and coalesce(SH, 'F') <> 'T'"),
                       {signerName, number})
            != 1)
            return kChangedMeanwhileText;
        for (int r = 0; r < lines.rowCount(); ++r) {
            QVariantList params;
            // A price column the lines do not have is stored as null.
            for (const QString &c : kPriceColumns)
                params << (lines.hasColumn(c) ? lines.value(r, c) : QVariant());
            params << number << lines.value(r, u"XH");
            db.execute(update, params);
        }
        tx.commit();
    } catch (const DbError &e) {
        // Database errors become the returned text; other exceptions pass through to the caller.
        return e.message();
    }
    return {};
}

} // namespace meddesk
