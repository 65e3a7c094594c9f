#pragma once

#include "documents/DocumentKind.h"

#include <QString>

namespace meddesk {

class Connection;
class DocumentRows;
class RowSet;

inline const QString kSalesExpiredLineText = QStringLiteral("当前行的器械已过期！！");
inline const QString kSalesStoppedBatchText = QStringLiteral("当前行的器械已经停售！");
inline const QString kSalesBelowCostText = QStringLiteral("当前行器械的售价低于成本均价！");
inline const QString kSalesBelowCostQuestion = QStringLiteral("当前行器械的售价低于成本均价，您确信要销售吗？");

// The sales outbound (XSD): header XSD_ZB, lines XSD_MX, settlement lines XSD_JS. Its audit takes
// every costed line out of the line's warehouse of the stock department at the line's cost XSCB
// (refusing negative stock unless allowed) and raises the customer's receivable YINSYE by the
// open amount WJS; a cancel puts both back. Before the audit a batch stopped from sale (ZT 1)
// refuses it, and so does a line that is no gift sold below its batch's moving average without
// CanLowPrice (with CanLowPrice and WarnBelowCost the user is asked). With `review` the line
// check also asks for the review columns FHJL, ZLZK and BZQK.
DocumentKind SalesOutboundKind(bool review = false);

// The totals of an unaudited outbound: per line with goods XSCB = CBJJ × SL and XSML = JE − XSCB
// on costed lines (on "N" lines no cost and XSML = JE), ZKJE = YJ × SL − JE (empty at a discount of
// 100, on a gift or when not above 0); then ZSL, ZJS, ZSS, ZJE, ZSE, ZHJ, ZZK, ZCB, ZML; then the
// money part YJS = ZHJ − TJE, WJS = YJS − XJS, EJS = XJS.
void RecalcSalesOutboundTotals(DocumentRows &header, DocumentRows &lines);

// The supplier name (DWMC) of the stock row a line takes its goods from: goods, batch and
// warehouse of the line in the stock department; empty when there is none.
QString LineStockSupplierName(Connection &db, const QString &stockDept, const RowSet &lines, int row);

} // namespace meddesk
