#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"

#include <QString>

#include <optional>

namespace meddesk {

class Connection;

// The lines of another purchase order in XH order, as a new order copies them: the ordered SL
// (also as WDSL), prices and amounts, and PFJ, LSJ from the device's current BM_SP row.
RowSet OrderReferenceLines(Connection &db, const QString &orderNumber);

// One row per device of a replenishment document: the BM_SP row (BM, MC, ...) with the summed
// BHD_MX quantity as SL, ordered by LB, BM.
RowSet ReplenishmentLines(Connection &db, const QString &replenishmentNumber);

// The device panel of the order window.
// The ten latest stock-in lines of the device, whatever their audit state, latest first.
RowSet PurchaseRecords(Connection &db, const QString &goodsCode);
// The stock of the device, in the stock department (all departments when `stockDept` is empty).
Decimal DeviceStock(Connection &db, const QString &goodsCode, const QString &stockDept);
// The sales (audited or not) of the device dated within the last N days of the database's
// date; nullopt when `daysText` is not a number.
std::optional<Decimal> DeviceRecentSales(Connection &db, const QString &goodsCode, const QString &stockDept,
                                         const QString &daysText);

} // namespace meddesk
