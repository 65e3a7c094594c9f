#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "payroll/PayrollItems.h"

#include <QDate>
#include <QList>
#include <QString>

namespace meddesk {

class Connection;

// The monthly payroll sheet: a GZ_ZB header per year (ND) and month (YF) and one GZ_MX line per
// employee; computed, saved, audited and booked by an accrual and a payment voucher.

inline const QString kAdminExpense = QStringLiteral("管理费用");
inline const QString kSalesExpense = QStringLiteral("营业费用");
// Earnings minus deductions up to this amount are free of income tax.
inline const Decimal kTaxThreshold = Decimal(3500);

inline const QString kZeroPayText = QStringLiteral("本月实发工资为零,审核不能通过！");
inline const QString kCancelBookedText =
    QStringLiteral("本月工资已生成计提工资凭证，取消审核前，请先删除计提工资凭证！");
inline const QString kDeleteAccrualPaidText =
    QStringLiteral("本月工资数据已生成支付工资凭证，删除前，请先删除支付工资凭证！");
inline const QString kVoucherMissingText = QStringLiteral("该凭证不存在，删除失败！");
inline const QString kNoPaymentAccountText = QStringLiteral("还没有选择[支付帐户]呢！");
inline const QString kSheetAuditedText = QStringLiteral("本月工资数据已审核，不能清除！");
inline const QString kSheetAuditedSaveText = QStringLiteral("本月工资数据已审核，不能修改！");
// A sheet another user changed meanwhile (audited, booked or paid).
inline const QString kSheetChangedText = QStringLiteral("本月工资数据已被他人修改，请重新打开本月工资表！");

struct PayrollHeader {
    QString nd, yf;
    QString zbr, sh = QStringLiteral("F"), shr;
    QString jt = QStringLiteral("F"), zf = QStringLiteral("F");
    QString pzhJt, pzhZf;
    Decimal zje, glfy, yyfy, sds;
    bool stored = false;
    bool audited() const { return sh == u"T"; }
};

struct PayrollSheet {
    PayrollHeader header;
    RowSet lines; // the layout's select columns
};

// An empty line table of the layout's columns.
RowSet EmptyPayrollLines(const PayrollLayout &layout);
// The header and lines of a month by BM; without a stored header one is prepared for `tabulator`.
PayrollSheet LoadPayrollSheet(Connection &db, const PayrollLayout &layout, const QString &nd, const QString &yf,
                              const QString &tabulator);
PayrollHeader LoadPayrollHeader(Connection &db, const QString &nd, const QString &yf, const QString &tabulator = {});

// "计算": for every line E = the earnings, D = the deductions, T = IncomeTax(E − D − 3500);
// YFXMHJ = E, KCXMHJ = D + T, SFGZ = E − D − T, SDS = T. Nothing but T is rounded.
void ComputePayroll(RowSet &lines, const PayrollLayout &layout, const QList<TaxBracket> &table, bool taxOn);

// GLFY sums SFGZ of the lines of "管理费用", YYFY of all others; ZJE = GLFY + YYFY.
void SumPayroll(const RowSet &lines, PayrollHeader &header);

// The first line without MC ("姓名", winning) or BM ("编码"); row -1 when all are filled.
struct MissingLineField {
    int row = -1;
    QString field;
};
MissingLineField CheckPayrollLines(const RowSet &lines);

// Sums the totals into the header and writes header and lines in one transaction. An audited
// stored month is not rewritten (kSheetChangedText).
void SavePayrollSheet(Connection &db, PayrollSheet &sheet);

// Audit: recomputes every line and the totals, saves them and sets SH "T", all in one
// transaction; a zero ZJE is refused with kZeroPayText and nothing of it is stored.
void AuditPayroll(Connection &db, PayrollSheet &sheet, const PayrollLayout &layout, const QList<TaxBracket> &table,
                  bool taxOn, const LoginContext &login);
// Cancels the audit; refused with kCancelBookedText while an accrual voucher exists.
void CancelPayrollAudit(Connection &db, PayrollSheet &sheet, const LoginContext &login);

// The enabled state of the lower panel (SetState).
struct PayrollState {
    bool audit = false, cancelAudit = false;
    bool makeAccrual = false, deleteAccrual = false, viewAccrual = false;
    bool makePayment = false, deletePayment = false, viewPayment = false;
    bool editable = false;      // the grid, line insert and delete
    bool accountBox = true;     // the payment-account box
};
PayrollState PayrollStateOf(const PayrollHeader &header);

// ---- Vouchers ----

// The accrual voucher's date: the month's last day, not after the working date.
QDate AccrualVoucherDate(const QString &nd, const QString &yf, const QDate &workingDate);
// A payroll voucher number (marker "3") inside the caller's transaction.
QString PayrollVoucherNumber(Connection &db, const QDate &date, const LoginContext &login);

// The accounts wages are paid from: the in-use accounts under "现金" and "银行存款" by ID with
// ID, BM, QC, MC (indented by two blanks per level CC).
RowSet PaymentAccounts(Connection &db);
struct PaymentAccount {
    QString id; // the code path, levels joined by ","
    QString bm;
    QString qc;
};
// The account of line XH 2 of a payment voucher (its KMBM).
QString PaymentVoucherAccount(Connection &db, const QString &pzh);

// Writes the audited accrual voucher and sets JT and PZH_JT in one transaction; the flag changes
// only from JT "F", so a second press elsewhere throws kSheetChangedText. Returns the number.
// Both vouchers refuse a date in a closed period (PeriodRefusal, nothing written); the login
// follows the stored period.
QString MakeAccrualVoucher(Connection &db, PayrollSheet &sheet, LoginContext &login);
// The payment voucher on the chosen account (kNoPaymentAccountText without one).
QString MakePaymentVoucher(Connection &db, PayrollSheet &sheet, const PaymentAccount &account,
                           LoginContext &login);
// The refusal before deleting a voucher ("" when it may go): the accrual while paid, a voucher
// no longer stored.
QString AccrualDeletionRefusal(Connection &db, const PayrollHeader &header);
QString PaymentDeletionRefusal(Connection &db, const PayrollHeader &header);
// Deletes the voucher lines and header and clears the flag and number, in one transaction; a
// voucher dated in a closed month is kept (PeriodRefusal) and the login follows the stored period.
void DeleteAccrualVoucher(Connection &db, PayrollSheet &sheet, LoginContext &login);
void DeletePaymentVoucher(Connection &db, PayrollSheet &sheet, LoginContext &login);

// ---- Line tools ----

// BM, MC of the in-use employees whose DLMC is set and not "sa", by BM.
RowSet PayrollEmployees(Connection &db);
// Appends one line per employee to the lines of the month shown (FYLX "管理费用").
void AppendPayrollEmployees(RowSet &lines, const RowSet &employees, const QString &nd, const QString &yf);
// Appends the stored lines of another month, every column but ND and YF, as lines of nd/yf.
void AppendPayrollLinesOf(Connection &db, const PayrollLayout &layout, const QString &fromNd,
                          const QString &fromYf, RowSet &lines, const QString &nd, const QString &yf);
// Empties every column from the first item to SFGZ, keeping BM, MC and FYLX.
void ClearPayrollAmounts(RowSet &lines, const PayrollLayout &layout);

struct UnauditedYear {
    QString nd;
    int sheets = 0;
};
// The unaudited sheets per year, by year.
QList<UnauditedYear> UnauditedSheets(Connection &db);
// The question before deleting them, naming how many of which years.
QString UnauditedDeletionQuestion(const QList<UnauditedYear> &years);
// Deletes the lines and headers of every unaudited sheet in one transaction; the sheets deleted.
int DeleteUnauditedSheets(Connection &db);

} // namespace meddesk
