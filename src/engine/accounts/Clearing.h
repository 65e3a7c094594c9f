#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace meddesk {

class Connection;

// Clearing of an account set that is not enabled yet, so that a company can rebuild its books.

// The tables the clearing window offers: the rows of the catalogue copy GG_TB_ZB (TableName,
// DisplayName, IsType, ID) whose IsType is not "5" (GSP records are never cleared), by IsType and
// ID. The catalogue copy itself and the options row are never offered: emptying them would leave
// an account set that cannot be opened.
RowSet ClearingTableList(Connection &db);

// True when the options row marks the account set enabled (QYBJ "T").
bool AccountSetEnabled(Connection &db);

// Empties the given tables, in their order, in one transaction. Refused (ExchangeError with
// kClearEnabledText) when the account set is enabled; a name that is not in ClearingTableList is
// refused too. `progress` is told the number of tables done after each one.
void ClearAccountTables(Connection &db, const QStringList &tables, const std::function<void(int)> &progress = {});

} // namespace meddesk
