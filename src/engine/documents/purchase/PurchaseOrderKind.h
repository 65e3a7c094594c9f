#pragma once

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

// The first stock-in that references the order, empty when none does.
QString StockInReferencingOrder(Connection &db, const QString &orderNumber);

// "整单终止" on an audited order: stores ZZ alone, leaving the audit, the quantities and the
// balances as they were. False (after the message) when the order is not stored as audited.
bool SaveOrderTermination(Connection &db, const QString &orderNumber, bool terminated);

} // namespace meddesk
