#pragma once

#include "base/Decimal.h"
#include "documents/DocumentRows.h"

#include <QString>

namespace meddesk {

class Connection;

// The lines of a stock cost adjustment for a warehouse: every line removed, then one per stock
// row of the stock department and warehouse with KCSL = 0 and KCJE not 0, joined to its device,
// by device category LB, device code and SCPH: the device's columns, the row's batch columns and
// JE = the row's KCJE, numbered from 1. Returns the sum of JE (what ZJE shows).
Decimal ExtractCostDifferences(Connection &db, DocumentRows &lines, const QString &number, const QString &stockDept,
                               const QString &warehouse);

} // namespace meddesk
