#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;

// The entry table of incoming serial numbers: XH, PSID, JGBM.
RowSet SerialEntryTable(const QString &serial, const QString &supervisionCode);
// The 1-based row number of another row (or the edited row itself) holding the value in the
// column; 0 when none. `except` is the row being edited, whose old value does not count.
int SerialHeldAt(const RowSet &rows, const QString &column, const QString &value, int except);
// "您输入的产品序列号[v]已在第[n]行存在，请重输！" / "...电子监管码..." for PSID / JGBM.
QString SerialDuplicateMessage(const QString &column, const QString &value, int rowNumber);
// Numbers XH from 1 in row order.
void RenumberSerialRows(RowSet &rows);
// Removes the rows whose serial number and supervision code are both empty.
void DropEmptySerialRows(RowSet &rows);

// The choice table of outgoing units: the serial-numbered stock rows of the department, the
// warehouse when given, the device and the batch when given, with stock above 0, in warehouse and
// serial order. Outside retail mode the only row is pre-ticked (XZ "T").
RowSet SerialChoiceTable(Connection &db, const QString &dept, const QString &warehouse, const QString &device,
                         const QString &batch, bool retail);
// The rows whose serial number, supervision code or batch contains the text; all for an empty text.
QList<int> FilterSerialRows(const RowSet &rows, const QString &text);

} // namespace meddesk
