#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;

// What the stock department holds of a device: the sum of its stock rows above 0.
Decimal ReturnableQuantity(Connection &db, const QString &dept, const QString &device);

// The stock rows above 0 a return line of the device can take its batch from (SCPH, SCRQ, YXQZ,
// MJPH, MJRQ, MJXQ, PSID, JGBM, CKBM, CKMC, CBJJ), the nearest expiry first (rows without an
// expiry before all others), then by batch, the larger quantity and serial. A batch or serial
// given narrows the rows to it.
RowSet ReturnStockRows(Connection &db, const QString &dept, const QString &device, const QString &batch = {},
                       const QString &serial = {});

} // namespace meddesk
