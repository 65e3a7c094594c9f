#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace meddesk {

class Connection;

inline const QString kOpeningBalanceDocText = QStringLiteral("期初往来余额单");
inline const QString kSalesOutboundText = QStringLiteral("销售出库单");
inline const QString kSalesReturnText = QStringLiteral("销售退货单");
inline const QString kHistoryTotalText = QStringLiteral("合  计");

// Where a customer's overdue list and purchase history start: 1 January of the working date's
// year when an audited opening partner-balance document (QCWLD_ZB) lies in that year, else
// 1899-01-01; at 00:00:00.
QDateTime CustomerHistoryStart(Connection &db, const QDate &workingDate);

// The customer's receivables whose settlement date has passed by the end of the working day and
// which are still open: the audited opening receivables (SORT 0, "期初往来余额单"; header date at
// or after the start) and the audited sales outbounds (SORT 1, "销售出库单"; dated after the
// start, the due date SKQZ at most the working date). Columns SORT, RQ, LX, ID, ZY, YJS, EJS, WJS,
// JSQZ, BMMC, JBRMC, BZ; ordered by SORT, RQ, ID.
RowSet OverdueUnpaid(Connection &db, const QString &customer, const QDate &workingDate);

// The customer's audited sales outbounds (SORT 0) and sales returns (SORT 1, quantities and
// amounts negated) from the start date, after a totals row "合  计" holding the sums of YJS, EJS
// and WJS. Columns SORT, RQ, LX, ID, ZSL, YJS, EJS, WJS, BMMC, JBRMC, BZ; ordered by RQ, SORT, ID.
RowSet PurchaseHistory(Connection &db, const QString &customer, const QDate &workingDate);

// The lines of one row of the history: a "销售出库单" reads XSD_MX, a "销售退货单" XTD_MX, by XH;
// the totals row (or any other kind) has none.
RowSet PurchaseHistoryLines(Connection &db, const QString &kindText, const QString &number);

} // namespace meddesk
