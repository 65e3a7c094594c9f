#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentKind.h"
#include "services/LineArithmetic.h"

#include <QString>

namespace meddesk {

class Connection;
class DocumentRows;

inline const QString kSalesPrepaymentAboveTotalText = QStringLiteral("[预收]不能大于[总合计]！");

// The sales order (XDD): header XDD_ZB, lines XDD_MX, the prepayment's settlement line XDD_JS.
// It moves no stock. Its audit sets the open prepayment WJS to YJS and raises the customer's
// received-in-advance YUSYE by it; cancelling lowers YUSYE again and is refused for a booked
// order and a partly settled prepayment.
DocumentKind SalesOrderKind();

// The "销售记录" beside the order's lines: the 10 latest sales-outbound lines (audited or not) of
// the device for the customer, newest first by date, then number. Columns RQ, SL, DJ, JE, JBRMC,
// ID, BZ.
RowSet SalesOrderRecords(Connection &db, const QString &customer, const QString &goodsCode);

// What a line filled from a device keeps for the replenishment: the stock sum shown (KCSL) as the
// quantity available KYSL, and the device's retail price LSJ as DJ_LSJ.
void KeepReplenishmentFigures(DocumentRows &lines, int row, const Decimal &stock, const Decimal &retailPrice);

// The whole-document discount ZDZK of a sales document: ZK := ZDZK on every line with goods whose
// DZ is "T", then every such line priced again in mode "ZK_XS".
void ApplyWholeDiscount(DocumentRows &lines, const Decimal &zdzk, const LineSettings &settings);

// The lines of another order taken by reference: every column the order line keeps, by XH.
RowSet SalesOrderReferenceLines(Connection &db, const QString &orderNumber);

// The replenishment (BHD, "销售补货单"): header BHD_ZB, lines BHD_MX; no stock, no money, its
// audit a flag only.
DocumentKind ReplenishmentKind();

// The replenishment generated from the order (BHD_ZB.ID_XDD), empty when there is none.
QString ReplenishmentOfOrder(Connection &db, const QString &orderNumber);
// The department of a sales order (XDD_ZB.BMBM), empty for an unknown order.
QString SalesOrderDepartment(Connection &db, const QString &orderNumber);
// Getdata: every line of the order, by XH, appended to the replenishment's lines (after dropping
// the lines without device) with the device columns, SL = SL - KYSL and DJ = DJ_LSJ (empty
// counting as 0) and JE = SL × DJ (the stock lines' arithmetic); then ZSL and ZJE. Returns the number of lines added.
int CopyOrderIntoReplenishment(Connection &db, const QString &orderNumber, DocumentRows &header,
                               DocumentRows &lines);
// ZSL and ZJE: the sums of SL and JE ("总数量", "总金额").
void RecalcReplenishmentTotals(DocumentRows &header, const DocumentRows &lines);

} // namespace meddesk
