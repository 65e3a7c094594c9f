#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;

// The department whose stock a department uses: itself, or for a section ("科室") its parent.
QString StockDeptOf(Connection &db, const QString &deptCode);
// The same from a department row (BM, FL, LX) already at hand.
QString StockDeptOf(const RowSet &departments, int row);

struct Warehouse {
    QString code;
    QString name;
    bool operator==(const Warehouse &) const = default;
};

// The default warehouse of a department: its one warehouse in use (with the storage condition
// when given); none without a condition: department code + "01", "默认仓库"; otherwise empty.
Warehouse DefaultWarehouse(Connection &db, const QString &deptCode, const QString &storageCondition = {});

// Sets CKBM/CKMC of every line with a device: the given warehouse when a code is given, else the
// department's default warehouse for the device's storage condition (BM_SP.CCTJ).
void AssignLineWarehouses(Connection &db, RowSet &lines, const QString &deptCode, const Warehouse &given = {});

// Which record-stepping buttons are enabled at a row (0-based) of a list of `count` rows.
struct StepButtons {
    bool prior = false;
    bool next = false;
};
// "P" one row back, "N" one row on, else stays; the row is kept inside the list.
int StepRow(int row, int count, const QString &direction);
StepButtons StepButtonsAt(int row, int count);

// The current date-time function of the account set's SQL.
QString NowSql(const Connection &db);
inline QString IfThenStr(bool condition, const QString &yes, const QString &no) { return condition ? yes : no; }
// Runs a statement; the error text of a failure, empty on success.
QString TryExecSql(Connection &db, const QString &sql);

} // namespace meddesk
