#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QList>
#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// What the purchase and sales history of one device are asked for; "%" means all.
struct DeviceHistoryQuery {
    QString dept = QStringLiteral("%");
    QString store = QStringLiteral("%");
    QString device;
    QString batch = QStringLiteral("%");  // a like-pattern on the line's batch
    QDate from;
    QDate to;
};

// The id of the total row the histories end with.
inline const QString kHistoryTotalId = QStringLiteral("合  计");

// The audited purchase stock-in lines (RKD_ZB/RKD_MX) or sales outbound lines (XSD_ZB/XSD_MX)
// of the device, newest first: RQ, ID, BMMC, DWMC, SL, DJ, JE, SE, HJ, JBRMC, BZ, followed by one
// row with ID "合  计" holding the sums of SL, JE, SE and HJ. The purchase range covers the
// whole days from..to as stored; the sales range ends at 23:59:59 of the to date. With the
// department "%" the user's department scope applies.
RowSet PurchaseHistory(Connection &db, const LoginContext &ctx, const DeviceHistoryQuery &query);
RowSet SalesHistory(Connection &db, const LoginContext &ctx, const DeviceHistoryQuery &query);

// The rows whose DWMC contains the text (every row for an empty text).
QList<int> FilterHistoryByPartner(const RowSet &rows, const QString &text);

// The device's stock per department and warehouse: BMBM, BMMC, CKBM, CKMC, KCSL (the sum of its
// KC_KCDTB rows, zero and negative sums too). A department "%" lists every department for users
// holding SEE_ALL_KC and the user's department scope for the others.
RowSet StockSpread(Connection &db, const LoginContext &ctx, const QString &device, const QString &dept);

// Devices for the stock-spread code box: BM equal to the text or, when typed, TM equal to it or
// JP containing it; by LB, BM. Columns BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW.
RowSet FindSpreadDevices(Connection &db, const QString &text, bool typed);

} // namespace meddesk
