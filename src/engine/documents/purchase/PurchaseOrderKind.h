#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "documents/DocumentKind.h"

#include <QString>

namespace meddesk {

class Connection;

inline const QString kOrderPrepaymentAboveTotalText = QStringLiteral("[预付]不能大于[总合计]！");
inline const QString kOrderReferencedPattern = QStringLiteral("该单已被采购入库单(%s)引用，不能取消审核！");
inline const QString kOrderNotAuditedText = QStringLiteral("该单还没有审核通过！");

// The purchase order (DHD): header DHD_ZB, lines DHD_MX, the prepayment's settlement line DHD_JS.
// It moves no stock. Its audit sets the open prepayment WJS to YJS and raises the supplier's
// paid-in-advance YUFYE by it; cancelling lowers YUFYE again and is refused for a booked order,
// a partly settled prepayment (YJS differs from WJS, empty counting as 0) and an order that a
// stock-in references (RKD_ZB.ID_DHD).
DocumentKind PurchaseOrderKind();

// The prepayment of an order (the purchase order DHD, the sales order XDD): YJS paid ahead, WJS
// its open part (empty counting as 0), one settlement line holding the method.
// Part of the prepayment is settled: YJS differs from WJS at the stored scale of `headerTable`.
bool PrepaymentPartlySettled(const QString &headerTable, const RowSet &header);
// The cancel question on the stored header of `headerTable` (a fixed table name): false after
// kSettledText when the prepayment is partly settled.
bool PrepaymentCancelAllowed(Connection &db, const QString &headerTable, const QString &number);
// The audit's effect inside its transaction: a cancel of a partly settled prepayment throws
// kSettledText; WJS := YJS when above 0, else empty; the partner's `column` raised by YJS on the
// audit and lowered on the cancel.
void BookOrderPrepayment(PostingScope &scope, const QString &headerTable, BalanceColumn column);
// The header check that refuses a prepayment above ZHJ with `text`, focusing YJS.
HeaderCheck PrepaymentNotAboveTotal(const QString &caption, const QString &text);
// A line whose SL is not above 0: "数量(必须大于零)".
LineCheck PositiveQuantityCheck();

// The first stock-in that references the order, empty when none does.
QString StockInReferencingOrder(Connection &db, const QString &orderNumber);

// The save of an audited order: stores "整单终止" (ZZ) and the remark BZ alone, leaving the
// audit, the other header columns, the lines and the balances as they were. An empty remark is
// stored empty (NULL). False (after the message) when the order is not stored as audited.
bool SaveAuditedOrder(Connection &db, const QString &orderNumber, bool terminated, const QString &memo);

// The header lists of the order window (BM, MC): the purchasers of the department (post
// "采购岗", as the employee options narrow it), and the settlement methods of a prepayment
// (in use, LX 0 or 1, by BM).
inline const QString kPurchaserPost = QStringLiteral("采购岗");
RowSet OrderPurchaserChoices(Connection &db, const LoginContext &login, const QString &dept);
RowSet OrderSettlementChoices(Connection &db);
// The settlement method's row (BM, MC and the accounts) when it is one of those choices; empty otherwise.
RowSet OrderSettlementMethod(Connection &db, const QString &code);
// Writes the one settlement-method line of a document from such a row: the first line (appended
// when there is none) takes the number, XH 1, the method's code, name and accounts, and the amount.
void WriteMethodLine(DocumentRows &lines, const QString &number, const RowSet &method, const QString &amountColumn,
                     const Decimal &amount);

} // namespace meddesk
