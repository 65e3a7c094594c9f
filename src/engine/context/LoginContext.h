#pragma once

#include "base/Decimal.h"
#include "sql/Dialect.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;

// Who works in which account set on which computer and with which options. The login fills
// the user and account-set half, LoadAccountOptions the option half; every module reads it
// from here and never from the login dialog.
struct LoginContext {
    // The account set (the chosen GG_ZT row).
    QString ZTName;
    int ZTKind = 0;                 // 0 head office, 1 branch
    DBKind DbKind = DBKind::File;   // the kind of the account set's database
    QString ZTDatabase;             // file kind: the database file; server kind: the database name
    QString NumberMarker;           // database kind digit and list position ("00", "12", "110")

    // The user.
    QString UserLoginName;          // as typed
    QString UserPassword;           // a salted digest of the typed password, never the text
    QString UserCode;               // BM_YG.BM, "000" for the built-in administrator
    QString UserNumber;             // BM_YG.ID
    QString UserDisplayName;        // BM_YG.MC, "管理员" for the administrator
    QString UserDept;               // BM_YG.BMBM
    QString UserQX_CD;              // menu rights
    QString UserQX_DJ;              // document rights
    QString UserQX_BM;              // departments seen
    QString UserQX_QT;              // other rights

    QDate WorkingDate;              // date part of the server's clock
    QString ComputerName;
    QString ComputerIP = QStringLiteral("0.0.0.0");

    // Options from Default.ini.
    QString ImeName;                // Public/SRF
    QString DefaultJSFS;            // Public/JSFS
    int PictureStorage = 0;         // Public/FS: 0 in the database, 1 as files
    int SalesAmountDecimals = 2;    // Public/JD
    QString SeparatorLeft = QStringLiteral("[");
    QString SeparatorRight = QStringLiteral("]");
    bool AllowBeep = false;
    QString SmsCodeId;
    QString SmsFirstLine = QStringLiteral("您在本店消费情况如下：");
    QString SmsRemark = QStringLiteral("欢迎您的再次光临！");
    bool SmsOnRecharge = false;
    bool SmsOnSale = false;

    // Options from the options row GG_XTBL.
    QString CompanyName;
    QString CompanyShortName;
    QString CompanyAddress;
    QString CompanyPhone;
    QString CompanyScope;
    QString DefaultSupplier;
    QString DefaultCustomer;        // the user's own default customer MRKH wins
    bool WarnBelowCost = false;
    bool AutoPriceUpdate = false;
    bool GspCheckEnabled = false;
    bool ConfirmTransfer = false;
    bool AllowNegativeStock = false;
    bool LimitGoodsToSupplier = false;
    bool LimitEmployeeByDept = false;
    bool LimitEmployeeByPost = false;
    QString JJTrackField = QStringLiteral("DJ");
    QString SJTrackField = QStringLiteral("DJ");
    Decimal DefaultTaxRate = Decimal(13);
    bool ZTEnabled = false;
    int PeriodYear = 0;
    int StartMonth = 0;
    int PeriodMonth = 0;
    int IDLX = 0;                   // the document-number form of NextDocNo
    bool ForcePaging = false;
    int PageSizeGoods = 30;
    int PageSizeGoodsPicker = 30;
    int PageSizePartners = 30;
    int PageSizePartnerPicker = 30;

    // From the decimals table GG_TB_XS and the user's rights.
    int QtyDecimals = 2;
    int PriceDecimals = 2;
    bool HideCost = true;           // the user lacks the other right SEE_CB
    bool LockDocDate = true;        // the user lacks the other right ChangeBillRQ

    bool isLoggedIn() const { return !UserCode.isEmpty(); }
    // Forgets the user and account-set half (the options keep their values).
    void clearUser();
};

// The process-wide login context.
LoginContext &CurrentLogin();

// The connection to the open account set (MainConnection of the data module), registered by
// the data module; null while none is registered. Engine routines that read the account set on
// behalf of the login context use it.
Connection *AccountConnection();
void SetAccountConnection(Connection *db);

// True for the built-in administrator: the login name "admin" in any letter case.
bool IsAdministrator(const LoginContext &ctx);
inline const QString kAdminLoginName = QStringLiteral("admin");
inline const QString kAdminUserCode = QStringLiteral("000");
inline const QString kAdminDisplayName = QStringLiteral("管理员");

// The working date as "yyyymmdd", and any date so.
QString TodayKey(const LoginContext &ctx = CurrentLogin());
QString DateKey(const QDate &date);

// Compares a typed password with the verifier of the signed-in user (screen lock, user switch).
bool VerifyUserPassword(const LoginContext &ctx, const QString &typed);

// The date check against the working date of the login context.
bool CheckDateField(const QString &text, const QString &field, bool expiry);

// The branding chosen by Public/SoftType, set when the login dialog opens.
struct Branding {
    int SoftType = 2;
    QString ProductTitle;
    QString TitleLabel;             // Public/VerType1 or VerType2
    QString ApplicationTitle;       // ProductTitle + "[" + TitleLabel + "]"
    QString VendorName;
    QString VendorAddress;
    QString VendorPhone;
    QString VendorWebSite;
};
// Reads the branding from Default.ini; SoftType other than 1 or 2 gives an empty product title.
Branding ReadBranding();
Branding &CurrentBranding();

} // namespace meddesk
