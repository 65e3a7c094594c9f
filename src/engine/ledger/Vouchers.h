#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentService.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;
class DocumentRows;

// Bookkeeping vouchers: JZPZ_ZB (header) and JZPZ_MX (lines). Hand-made vouchers are documents
// of kind JZPZ; the machine writers (assets, depreciation, payroll, generation, period end) write
// audited vouchers through WriteVoucher with numbers from MachineVoucherNumber.

// The two editors of a voucher: the entry window and the modal view. They differ in the
// auxiliary kinds a typed account offers, the level columns they keep and a few texts.
enum class VoucherEditor { Entry, View };

inline const QString kVoucherNoLinesText = QStringLiteral("还没有填写记帐凭证明细呢！");
inline const QString kVoucherUnbalancedText = QStringLiteral("借方和贷方金额合计不相等！");
inline const QString kVoucherNoAmountText = QStringLiteral("当前行的借方或贷方金额还没有填写呢！");
inline const QString kVoucherBothAmountsText = QStringLiteral("当前行的借方和贷方金额同时不为零是错误的！");
inline const QString kVoucherNoSummaryText = QStringLiteral("当前行[摘要]还没有填写呢！");
inline const QString kMachineVoucherCancelText = QStringLiteral("该凭证是机制凭证,不能在此取消审核！");
inline const QString kHandMadeVoucher = QStringLiteral("SG");

// The declaration of the voucher kind JZPZ for an editor.
DocumentKind VoucherKind(VoucherEditor editor = VoucherEditor::Entry);

// Debit and credit totals of the lines.
struct VoucherTotals {
    Decimal debit;
    Decimal credit;
};
VoucherTotals SumVoucherLines(const DocumentRows &lines);

// Auto-balance: the difference of the totals goes into the first line without amounts (or a new
// line): a debit surplus as credit, a credit surplus as debit. Returns the line, -1 when the
// totals agree.
int BalanceVoucherLines(DocumentRows &lines, const QString &number);

// The caption of the voucher's date in the period message.
inline const QString kVoucherDateName = QStringLiteral("日期");

// The voucher service of both editors: the document frame over JZPZ with the voucher's own
// cancel refusal of machine vouchers. A voucher dated before the account set's period (in a month
// the period-end transfer closed) is neither saved, audited nor cancelled: tested on the period
// as stored, inside the writing transaction. Each of these first takes the stored period into the
// login, saying so when another computer moved it.
class VoucherService {
public:
    explicit VoucherService(Connection &db, VoucherEditor editor = VoucherEditor::Entry,
                            LoginContext &login = CurrentLogin());

    DocumentService &documents() { return m_documents; }
    const DocumentKind &kind() const { return m_kind; }
    VoucherEditor editor() const { return m_editor; }

    LoadResult load(const QString &number, Document &doc) { return m_documents.load(number, doc); }
    QString newNumber() { return m_documents.newNumber(); }
    bool save(Document &doc, SaveMode mode = SaveMode::Normal, CheckFailure *failure = nullptr);
    bool remove(Document &doc) { return m_documents.remove(doc); }
    bool audit(Document &doc);
    // A machine voucher (DJLX other than "SG") is refused before anything else.
    bool cancel(Document &doc);

private:
    Connection &m_db;
    LoginContext &m_login;
    VoucherEditor m_editor;
    DocumentKind m_kind;
    DocumentService m_documents;
};

// The rows a voucher prints with: the header gains its date as "yyyy.mm.dd" (RQTEXT), each line
// the names of its first two levels (KM1MC, KM2MC) from the full name.
void VoucherPrintRows(RowSet &header, RowSet &lines);

// ---- Accounts on a line ----

// The auxiliary kind of a BM_KM row: "DW", "BM", "YG" by their flags, the last set winning; the
// view also knows "CK" (warehouse), between "DW" and "BM". Empty without a flag.
QString VoucherAuxKind(const RowSet &account, int row, VoucherEditor editor);
// The rows of BM_KM whose code is the text: ID, BM, QC and the four flags.
RowSet AccountsByCode(Connection &db, const QString &code);

struct AuxItem {
    QString code;
    QString name;
};

// Fills a line from an account path (ID split at ","), its full name, the auxiliary kind and the
// chosen item (none: no kind, or the picker was cancelled). The entry empties the level columns
// beyond the depth; the view and the templates keep them. With an item, the level below the
// account and KMBM take the account code followed by the item code (on a third-level account
// only KMBM, the path stays) and the kind's column takes the item code.
void FillVoucherAccount(DocumentRows &lines, int row, const QStringList &path, const QString &fullName,
                        const QString &auxKind, const std::optional<AuxItem> &item, VoucherEditor editor);
// The line column of an auxiliary kind ("DWBM", "BMBM", "YGBM", "CKBM"), empty for none.
QString AuxItemColumn(const QString &auxKind);

// Summary rows of BM_ZY (BM, MC) whose code is the text or whose JP holds it.
RowSet FindSummaries(Connection &db, const QString &text);

// ---- Machine vouchers ----

// The next machine voucher number "yymmdd" + the last four characters of the user code + the
// marker + five digits, one above the greater of the greatest stored PZH of that prefix and
// `lastGiven` (the writer's own last number in this run). Runs inside the writer's transaction
// and locks the prefix until it ends; past 99999 it throws ServiceError.
QString MachineVoucherNumber(Connection &db, const QDate &date, const QString &userCode, QChar marker,
                             const QString &lastGiven = {});
QString MachineVoucherPrefix(const QDate &date, const QString &userCode, QChar marker);

struct VoucherLine {
    QString zy;
    QString km1bm, km2bm, km3bm, kmbm, kmqc;
    QString dwbm, bmbm, ygbm, ckbm;
    std::optional<Decimal> jfje;
    std::optional<Decimal> dfje;
    int xh = 0; // a fixed line number; 0: the next one
};

struct MachineVoucher {
    QString id;        // empty: the PZH
    QString pzh;
    QDate rq;
    QString pzz = QStringLiteral("记帐");
    int fjs = 1;
    QString zdr;
    QString shr;
    QString djlx;
    QString djmc;
    QString djid;
    QString sh = QStringLiteral("T");
    QString ssny;
    QString zy;
    QList<VoucherLine> lines; // XH 1, 2, ... in this order, unless a line fixes its own
};

// Writes the header and its lines; the caller's transaction holds it whole.
void WriteVoucher(Connection &db, const MachineVoucher &voucher);

// ---- Templates ----

// In-use templates (BM, MC) by BM, as the entry tree lists them.
RowSet TemplatesInUse(Connection &db);
// All templates (BM, MC, ZY, QY_FLAG) by BM, as the editor lists them.
RowSet ListTemplates(Connection &db);
QString TemplateSummary(Connection &db, const QString &code);
// A template's lines (JZPZ_MB) by XH.
RowSet TemplateLines(Connection &db, const QString &code);
// Replaces every line of the voucher by the template's lines with the summary; no items.
void ApplyTemplate(DocumentRows &lines, const RowSet &templateLines, const QString &summary, const QString &number);
// The accounts a template line offers (ID, BM, MC, QC, CC) by BM, each name indented by two
// blanks per level below the top; the category rows are left out.
RowSet TemplateAccountList(Connection &db);
// Removes a template's lines at once (the header goes with the next save).
void DeleteTemplateLines(Connection &db, const QString &code);
// "当前行[编码]还没有填呢！" with the first template row without a code, else row -1.
int TemplateWithoutCode(const RowSet &templates);
// Saves the shown templates (rows loaded under `loadedCodes` are rewritten, those gone are
// removed) and the lines of `current` (lines without KMBM dropped, XH renumbered), in one
// transaction.
void SaveTemplates(Connection &db, const RowSet &templates, const QStringList &loadedCodes, const QString &current,
                   RowSet &lines);

} // namespace meddesk
