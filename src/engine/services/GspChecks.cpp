/*
 * Decides whether a partner, a device or the company's own data blocks a purchase, sale or
 * printout, stopping at the first failed test so that one message appears at a time. The supplier
 * and customer tests share checkPartner and differ in table, messages and the partner kind for
 * which a missing approval counts. Qualification tests query the database at each call, while the
 * scope, expiry and company tests work on values the caller passes in.
 */
#include "services/GspChecks.h"

#include "base/DateText.h"
#include "base/Messages.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

// Stands in an expiry field in place of a date; both expiry tests let it pass before trying to
// read a date.
const QString kLongTerm = QStringLiteral("长期");
// The warning caption of the print and line-entry checks.
const QString kPromptColonCaption = QStringLiteral("提示：");

void warn(const QString &text, const QString &caption = kPromptCaption)
{
    showMessage(MessageKind::Warning, text, caption);
}

QDate readDate(const QString &text)
{
    // The second format takes months and days without a leading zero, such as "2024-3-5". If both
    // fail the result is invalid, and callers must test for that before comparing, because an
    // invalid QDate sorts before every valid one and would look expired.
    QDate d = ParseDate(text);
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    return d;
}

bool checkPartner(Connection &db, const QString &table, const QString &partnerCode, bool missingBlocks,
                  const QDate &docDate, const QString &notApproved, const QString &notAudited)
{
    // The select list comes from the same array the loop below walks, so a certificate added there
    // is both read and tested.
    QStringList columns{QStringLiteral("SHR")};
    for (const CertificateColumn &c : kCertificateColumns)
        columns << QString::fromLatin1(c.column);
    const RowSet rs = db.select(QStringLiteral("select %1 from %2 where DWBM = ?").arg(columns.join(u','), table),
                                {partnerCode});
    // Without a row there is nothing to audit or to expire, so the function ends here either way.
    if (rs.isEmpty()) {
        if (missingBlocks) {
            warn(notApproved);
            return true;
        }
        return false;
    }
    // Trimmed so that a field holding only spaces counts as not audited.
    if (rs.text(0, u"SHR").trimmed().isEmpty()) {
        warn(notAudited);
        return true;
    }
    // Array order decides which certificate is named when several have expired.
    for (const CertificateColumn &c : kCertificateColumns) {
        const QString value = rs.text(0, QString::fromLatin1(c.column)).trimmed();
        if (value.isEmpty() || value == kLongTerm)
            continue;
        const QDate expiry = readDate(value);
        if (!expiry.isValid())
            continue;
        // The expiry day itself still counts as valid: an expiry of 2024-05-10 passes a document
        // of that day and blocks one of 2024-05-11.
        if (expiry < docDate) {
            warn(CertificateExpiredMessage(QString::fromUtf16(c.name)));
            return true;
        }
    }
    return false;
}

} // namespace

QString CertificateExpiredMessage(const QString &certificate)
{
    return QStringLiteral("该单位的[") + certificate + QStringLiteral("]已经过期！");
}

bool CheckSupplierQualification(Connection &db, const QString &partnerCode, int partnerKind, const QDate &docDate,
                                bool gspCheckEnabled)
{
    return checkPartner(db, QStringLiteral("GSP_FirstEnterprise"), partnerCode, gspCheckEnabled && partnerKind == 1,
                        docDate, kSupplierNotApprovedMessage, kSupplierNotAuditedMessage);
}

bool CheckCustomerQualification(Connection &db, const QString &partnerCode, int partnerKind, const QDate &docDate,
                                bool gspCheckEnabled)
{
    // A partner of kind 1 without a GSP_Customer row passes here even with the option on.
    return checkPartner(db, QStringLiteral("GSP_Customer"), partnerCode, gspCheckEnabled && partnerKind == 2, docDate,
                        kCustomerNotApprovedMessage, kCustomerNotAuditedMessage);
}

bool CheckGoodsQualification(Connection &db, const QString &deviceCode, bool gspCheckEnabled)
{
    const RowSet rs = db.select(QStringLiteral("select SHR from GSP_FirstMedicine where SPBM = ?"), {deviceCode});
    if (rs.isEmpty()) {
        if (gspCheckEnabled) {
            warn(kGoodsNotApprovedMessage);
            return true;
        }
        return false;
    }
    if (rs.text(0, u"SHR").trimmed().isEmpty()) {
        warn(kGoodsNotAuditedMessage);
        return true;
    }
    return false;
}

CompanyInfo ReadCompanyInfo(Connection &db)
{
    const RowSet options = db.select(QStringLiteral("select DWMC, DWJC, DZ, DH from GG_XTBL"));
    if (options.isEmpty())
        return {};
    // Filled by position, so the order has to follow the fields of CompanyInfo.
    return {options.text(0, u"DWMC"), options.text(0, u"DWJC"), options.text(0, u"DZ"), options.text(0, u"DH")};
}

bool CheckCompanyInfo(const CompanyInfo &company)
{
    if (company.name.trimmed().isEmpty() || company.address.trimmed().isEmpty() || company.phone.trimmed().isEmpty()) {
        warn(kCompanyInfoMessage, kPromptColonCaption);
        return true;
    }
    return false;
}

bool CheckPurchaseScope(const QString &deviceScope, const QString &companyScope, const QString &supplierScope)
{
    if (deviceScope.isEmpty())
        return false;
    // A scope is one text in which the class is searched as a substring. The company's scope goes
    // first, so its message is the one shown when both fail.
    if (!companyScope.isEmpty() && !companyScope.contains(deviceScope)) {
        warn(kOutsideCompanyScopeMessage, kPromptColonCaption);
        return true;
    }
    if (!supplierScope.isEmpty() && !supplierScope.contains(deviceScope)) {
        warn(kOutsideSupplierScopeMessage, kPromptColonCaption);
        return true;
    }
    return false;
}

bool CheckSalesScope(const QString &deviceScope, const QString &customerScope)
{
    if (deviceScope.isEmpty() || customerScope.isEmpty() || customerScope.contains(deviceScope))
        return false;
    warn(kOutsideCustomerScopeMessage, kPromptColonCaption);
    return true;
}

bool CheckApprovalDocumentExpiry(const QString &expiry, const QDate &workingDate)
{
    const QString t = expiry.trimmed();
    if (t.isEmpty() || t == kLongTerm)
        return false;
    const QDate d = readDate(t);
    // An expiry equal to the working date still passes.
    if (!d.isValid() || !(d < workingDate))
        return false;
    warn(kApprovalDocumentExpiredMessage, kPromptColonCaption);
    return true;
}

} // namespace meddesk
