#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentKind.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
class DocumentRows;

// The three opening documents of a year: partner balances (QCWLD), stock (QCKCD) and account
// balances (QCKMD), all kinds on the document engine.

// ---- Opening partner balances (QCWLD) ----

inline const QString kOpeningPartnerTitle = QStringLiteral("期初往来余额单");
inline const QString kOpeningPartnerNoLinesText = QStringLiteral("还没有填写往来余额明细呢！");
inline const QString kNoMatchingPartnerText = QStringLiteral("无符合条件的往来单位！");
// The kinds of amount the grid's pick list offers; "会员充值" and "会员积分" are typed.
const QStringList &OpeningPartnerAmountKinds();

DocumentKind OpeningPartnerKind();

// What a line moves on its partner's row, for the audit (for the cancel negate them): the kind
// of amount KXLX with YJS, EJS and WJS. An unknown kind moves nothing.
QList<PartnerColumnChange> OpeningPartnerChanges(const QString &kind, const Decimal &yjs, const Decimal &ejs,
                                                 const Decimal &wjs);

// A new line entered here: XH, DJLX "期初往来余额单", DJID the number, DJRQ the working date.
void PrepareOpeningPartnerLine(DocumentRows &lines, int row, const QString &number, const QDate &workingDate);
// The kind of a partner line changed: JSQZ the working date for receivables and payables, else empty.
void OpeningPartnerKindChanged(DocumentRows &lines, int row, const QDate &workingDate);
// YJS or EJS changed: WJS = YJS − EJS.
void OpeningPartnerAmountChanged(DocumentRows &lines, int row);
// The partners (BM, MC, DWLX, LLR) whose code is the text or whose JP contains it.
RowSet FindOpeningPartners(Connection &db, const QString &text, bool exactCode);
// Fills a line from a partner row: DWBM, DWMC, KXLX "应付账款" for a supplier (DWLX 1) else
// "应收账款", JBRMC the contact employee's name.
void ApplyOpeningPartner(Connection &db, DocumentRows &lines, int row, const RowSet &partner, int partnerRow,
                         const QDate &workingDate);
// BM, MC of the department in use (QY_FLAG "T") with the code; of the employee in use of a
// department with the code.
RowSet OpeningLineDepartment(Connection &db, const QString &code);
RowSet OpeningLineEmployee(Connection &db, const QString &dept, const QString &code);
// "[name]的[kind]在本单中有[n]条记录!..." for the first repeated partner name and kind among the
// stored lines entered here (DJLX "期初往来余额单"); empty when none repeats.
QString RepeatedPartnerMessage(Connection &db, const QString &number);

// ---- Opening stock (QCKCD) ----

inline const QString kOpeningStockTitle = QStringLiteral("期初器械库存单");
DocumentKind OpeningStockKind();

// ---- Opening account balances (QCKMD) ----

inline const QString kOpeningAccountTitle = QStringLiteral("期初会计科目余额单");
inline const QString kNotLeafAccountText = QStringLiteral("非末级科目，不能直接填写数字！");
inline const QString kTrialUnbalancedText = QStringLiteral("期初会计科目余额不平,请认真核对！");
inline const QString kTrialBalancedText = QStringLiteral("恭喜您，期初会计科目余额平衡！");
inline const QString kAuditUnbalancedQuestion = QStringLiteral("期初余额不平,您确信要审核通过吗?");
// A year holds one audited opening account document: "[year]年已有审核的...[number]，不能再审核！".
inline const QString kSecondOpeningAccountPattern =
    QStringLiteral("[%s]年已有审核的期初会计科目余额单[%s]，不能再审核！");

DocumentKind OpeningAccountKind();

// The lines of a new document: every BM_KM row in use by ID, KMMC indented four blanks per level.
void FillOpeningAccountLines(Connection &db, const QString &number, DocumentRows &lines);

// The four typed columns with the captions the roll-up's range messages use.
struct OpeningColumn {
    QString column;
    QString caption;
};
const QList<OpeningColumn> &OpeningEnteredColumns();

// Whether an account of BM_KM has this ID as its parent.
bool AccountHasChildren(Connection &db, const QString &kmid);

// A typed amount of one of the four columns: the number checks, the leaf test ("非末级科目，不能
// 直接填写数字！"), then the value stored (empty for 0) and rolled up. False when refused; the
// cell keeps its value.
bool TypeOpeningAmount(Connection &db, DocumentRows &lines, int row, const QString &column, const QString &text);

// The balance at enabling of one line from its four columns and direction (YE_JF or YE_DF).
void RecomputeOpeningBalance(DocumentRows &lines, int row);
// RollUpOpeningColumn: from the changed line up to its category line, each line's balance at
// enabling recomputed and each parent's column set to the sum of its children's.
void RollUpOpeningColumn(DocumentRows &lines, int row, const QString &column);
// A line's amounts rolled out of its parents (each column set to empty and rolled up), then the
// line removed.
void RemoveOpeningAccountLine(DocumentRows &lines, int row);

struct OpeningTrial {
    Decimal assets, liabilities, equity, difference;
    bool balanced() const;
};
// Assets, liabilities and equity from the category lines "1", "2", "3".
OpeningTrial OpeningTrialBalance(const DocumentRows &lines);
// The difference taken to cents as the trial check counts it: balanced for −0.015 < d < 0.005.
bool TrialDifferenceIsZero(const Decimal &difference);

// The account whose extraction a line offers: one of "应收账款,应付账款,预收账款,预付账款,库存商品"
// contained in its KMMC as stored; empty for none.
QString OpeningExtractionName(const QString &kmmc);
QString OpeningExtractionCaption(const QString &name);

// ExtractPartnerOpening and ExtractStockOpening: the open amounts of the audited opening partner
// documents per partner (for "预收账款" also "会员充值"), or the totals of the audited opening
// stock documents per department, into the column of the account's item lines; a missing item
// line is added only where the account keeps items of that kind. Then the account and its
// parents are rolled up. Returns the row of the account's own line, -1 when the account is not
// in the document or the chart.
int ExtractPartnerOpening(Connection &db, DocumentRows &lines, const QString &kind, const QString &column);
int ExtractStockOpening(Connection &db, DocumentRows &lines);
// The column an extraction fills: "应收账款" and "预付账款" NC_JF, "应付账款" and "预收账款" NC_DF,
// "库存商品" NC_JF. Runs the matching extraction; -1 for another name.
int ExtractOpeningByName(Connection &db, DocumentRows &lines, const QString &name);

// ---- The demonstration set ----

inline const QString kDemoOpeningMaker = QStringLiteral("000");
inline const QString kDemoOpeningAuditor = QStringLiteral("管理员");

// The opening account balances of a new demonstration set: one audited document dated
// `enabling` whose 库存商品 and partner accounts are extracted from the audited opening stock
// and partner documents, with 实收资本 taking up the difference, so the opening trial balance
// balances. Written in one transaction, without a word to the user; returns the number.
QString AddDemoOpeningAccounts(Connection &db, const QDate &enabling);

// The locator tree: the line of an account, added (in KMID order) when the chart has it but the
// document not yet. -1 when the chart has no such account.
int LocateOpeningAccountLine(Connection &db, DocumentRows &lines, const QString &kmid);

} // namespace meddesk
