#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QString>

#include <functional>

namespace meddesk {

class Connection;

// The one device of a code (the picker's choice): BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW, or no row.
RowSet ComponentDeviceByCode(Connection &db, const QString &code);

// The kit (SP_ASS, quantity ASS_NUM) and split (SP_SPLIT, quantity SPLIT_NUM) definitions.
enum class ComponentKind { Kit, Split };
QString ComponentTable(ComponentKind kind);
QString ComponentCodeColumn(ComponentKind kind);   // ASS_SPBM / SPLIT_SPBM
QString ComponentQuantityColumn(ComponentKind kind); // ASS_NUM / SPLIT_NUM

// The lines of a device, in stored order.
RowSet OpenComponents(Connection &db, ComponentKind kind, const QString &deviceCode);

// Checks the lines in order: a missing code or a quantity not above 0 stops with
// "当前行的[器械编码]还没有填写呢！" / "当前行的[数量]还没有填写呢！"; `failedRow` names the line.
QString CheckComponentLines(const RowSet &lines, ComponentKind kind, int *failedRow = nullptr);

// Fills the empty cost shares (CBBL) of a split: the even share 100 / n to two places while the
// running total is below 100, the last line taking what is left; a total other than 100 gives
// "[分摊成本比例]的合计不等于100！" (the shares filled so far stay).
QString FillSplitShares(RowSet &lines);

// Replaces the device's kit or split lines in one transaction (a kit also writes the device's
// assembly cost FY). Checks first; returns the message for the user, empty on success.
QString SaveComponents(Connection &db, ComponentKind kind, const QString &deviceCode, RowSet &lines,
                       const Decimal &assemblyCost = {}, int *failedRow = nullptr);

// Bundle lines (SP_KB): lines without KBBM are dropped, the rest numbered 1, 2, …; the device's
// KB_FLAG becomes "T" with lines and empty without, all in one transaction.
RowSet OpenBundle(Connection &db, const QString &deviceCode);
QString SaveBundle(Connection &db, const QString &deviceCode, RowSet &lines);

// The device data check: for each table with an SPBM column, the codes missing from BM_SP; then
// barcodes shared by several devices. `progress(done, total)` follows the tables.
QString CheckDeviceData(Connection &db, const std::function<void(int, int)> &progress = {});

// The suppliers (DWBM, DWMC) of the stock-in documents holding a line of the device.
RowSet SuppliersOfDevice(Connection &db, const QString &deviceCode);

} // namespace meddesk
