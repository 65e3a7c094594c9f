#pragma once

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;

// The GSP qualification tests of the purchase and sales windows. Each returns true to block:
// the caller refuses the partner or device and keeps the focus where it was; a blocking answer
// has always shown its message (a warning). Database errors propagate to the caller.

inline const QString kSupplierNotApprovedMessage = QStringLiteral("该单位还没有进行首营企业审批！");
inline const QString kSupplierNotAuditedMessage = QStringLiteral("该单位在首营企业审批表中还没有审核通过！");
inline const QString kCustomerNotApprovedMessage = QStringLiteral("该单位还没有进行购货方资质审批！");
inline const QString kCustomerNotAuditedMessage = QStringLiteral("该单位在购货方资质审批表中还没有审核通过！");
inline const QString kGoodsNotApprovedMessage = QStringLiteral("该器械还没有进行首营品种审批！");
inline const QString kGoodsNotAuditedMessage = QStringLiteral("该器械在首营品种审批表中还没有审核通过！");
// "该单位的[" certificate "]已经过期！"
QString CertificateExpiredMessage(const QString &certificate);
inline const QString kCompanyInfoMessage =
    QStringLiteral("请先在[系统维护->帐套选项->常规]中设置本单位的全称、简称、地址及电话！");
inline const QString kOutsideCompanyScopeMessage = QStringLiteral("该器械不属于本企业的经营范围！");
inline const QString kOutsideSupplierScopeMessage = QStringLiteral("该器械不属于当前供货商的经营范围！");
inline const QString kOutsideCustomerScopeMessage = QStringLiteral("该器械不属于当前客户的经营范围！");
inline const QString kApprovalDocumentExpiredMessage = QStringLiteral("该器械批准文件的效期已过！");

// The certificate expiry columns of the partner approvals, in the order they are tested, with
// the certificate names the expiry message uses.
struct CertificateColumn {
    const char *column;
    const char16_t *name;
};
inline constexpr CertificateColumn kCertificateColumns[] = {
    {"XQ1", u"医疗器械生产/经营许可证"}, {"XQ3", u"工商营业执照"},   {"XQ4", u"税务登记证"},
    {"XQ5", u"组织机构代码证"},          {"XQ6", u"质量保证协议书"}, {"XQ7", u"法人授权委托书"},
};

// The supplier's first-time approval GSP_FirstEnterprise. A missing approval blocks only under
// strict GSP working (gspCheckEnabled) and for partner kind 1; an approval not audited, or a
// certificate that expired before the document date, blocks whatever the option says.
bool CheckSupplierQualification(Connection &db, const QString &partnerCode, int partnerKind, const QDate &docDate,
                                bool gspCheckEnabled);
// The same on the customer approval GSP_Customer, where a missing approval blocks for kind 2.
bool CheckCustomerQualification(Connection &db, const QString &partnerCode, int partnerKind, const QDate &docDate,
                                bool gspCheckEnabled);
// The device's first-time approval GSP_FirstMedicine.
bool CheckGoodsQualification(Connection &db, const QString &deviceCode, bool gspCheckEnabled);

// The company's own data of the options row (GG_XTBL DWMC, DWJC, DZ, DH).
struct CompanyInfo {
    QString name;
    QString shortName;
    QString address;
    QString phone;
};
// The company's data as the options row holds it; all empty without a row.
CompanyInfo ReadCompanyInfo(Connection &db);
// True when printing must stop because the name, address or telephone is missing.
bool CheckCompanyInfo(const CompanyInfo &company);

// The business-scope tests of a device's scope class (BM_SP.JYFL) on a purchase document: inside
// the company's scope when that is set, else refused; then inside the supplier's scope when that
// is set. An empty class passes.
bool CheckPurchaseScope(const QString &deviceScope, const QString &companyScope, const QString &supplierScope);
// On a sales document: inside the customer's scope when both are set.
bool CheckSalesScope(const QString &deviceScope, const QString &customerScope);
// The expiry of a device's approval document (BM_SP.PWXQ) before the working date blocks; an
// empty or unreadable date passes.
bool CheckApprovalDocumentExpiry(const QString &expiry, const QDate &workingDate);

} // namespace meddesk
