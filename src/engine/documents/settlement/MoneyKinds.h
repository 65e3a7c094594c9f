#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentKind.h"

#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
class DocumentRows;

// The account lists of the money documents' boxes and columns.

// The codes of the standard accounts named (AccountCodeByName), in the order given; an unmapped
// name adds nothing.
QStringList AccountStartsByName(Connection &db, const QStringList &names);
// The codes of the active accounts whose category LX is one of `categories`, in ID order.
QStringList AccountStartsByCategory(Connection &db, const QStringList &categories);
// ID, BM, MC, QC, CC of every active BM_KM account whose ID begins with a starting code, start
// after start, each in ID order, MC indented two blanks per level; an account listed once. With
// `allWhenNone` and no starting code: every active account.
RowSet AccountList(Connection &db, const QStringList &startCodes, bool allWhenNone = false);
// The list row of an account code; -1 when the list lacks it.
int AccountListRow(const RowSet &list, const QString &code);
// An account chosen from a list into `prefix` KMBM, KM1BM to KM3BM (the path's first three
// ","-parts, empty beyond) and KMQC (the trimmed QC); a code the list lacks empties them.
void SetAccountPath(DocumentRows &rows, int row, const RowSet &list, const QString &code,
                    const QString &prefix = QString());

// The income "收入单" (SRD) and the expense "支出单" (ZCD): typed account lines, part paid now
// through one settlement method, the open rest raising the partner's receivable or payable.
DocumentKind IncomeKind();
DocumentKind ExpenseKind();
// The categories of the item accounts: 营业收入, 其它收益 / 期间费用, 其它损失.
QStringList ItemCategories(const QString &kind);
// The totals of an unaudited income or expense document: ZJE the sum of JE (CheckRange under
// the kind's label), XJS proposed as the whole total when the lines changed, then WJS = ZJE - XJS,
// EJS = XJS and the settlement line's JSJE = XJS. An audited document keeps its amounts.
void IncomeExpenseTotals(const QString &kind, DocumentRows &header, const DocumentRows &lines,
                         DocumentRows *method, bool linesChanged);
// The amount paid now XJS changed: WJS = ZJE - XJS, EJS = XJS, and the settlement lines emptied
// of JSJE and PH but the first, whose JSJE takes XJS.
void PaidNowChanged(DocumentRows &header, DocumentRows *method);

// The deferred expense "待摊费用发生单" (FSD).
DocumentKind DeferredExpenseKind();
// A line's DTX changed: its WTX follows.
void DeferredLineChanged(DocumentRows &lines, int row);
// ZJE the sum of DTX (with its range label), the settlement line's JSJE = ZJE.
void DeferredTotals(DocumentRows &header, const DocumentRows &lines, DocumentRows *method);

// The amortisation "待摊费用摊销单" (TXD).
DocumentKind AmortisationKind();
// The open deferred-expense lines of a department as TXD_MX lines (XTX empty): audited FSD
// documents of that department, lines with WTX above 0.
RowSet PickOpenDeferredLines(Connection &db, const QString &department);
// ZJE the sum of XTX.
void AmortisationTotals(DocumentRows &header, const DocumentRows &lines);
// The audit effects: each picked deferred-expense line, matched by its document, path and
// account code, takes XTX from WTX to ETX (refused when its open amount no longer covers it);
// cancel gives it back.
void PostAmortisation(PostingScope &scope);
// The audited amortisations of one deferred-expense line, oldest first: RQ, ID, XTX, JBRMC, BZ.
RowSet AmortisationHistory(Connection &db, const QString &deferredNumber, const QString &kmbm,
                           const QString &km1, const QString &km2, const QString &km3);

// The cash transfer "取现、存款、转帐单" (ZZD): a header only, numbered on the counter the assembly
// shares.
DocumentKind CashTransferKind();

inline const QString kTransferSameAccountText = QStringLiteral("[付款帐户]与[收款款帐户]不能相同！");
inline const QString kDuplicateDeferredAccountText = QStringLiteral("该单中有重复的[费用(科目)编码]！");
inline const QString kDeferredUnbalancedText = QStringLiteral("[结算金额]与[待摊销金额]合计不平！");
inline const QString kAmortisedText = QStringLiteral("该单已有其它相关摊销记录，不能取消审核！");
inline const QString kAmortisationAboveOpenText = QStringLiteral("当前行的[本次摊销金额]大于[未摊销金额]！");

} // namespace meddesk
