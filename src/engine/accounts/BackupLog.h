#pragma once

#include "base/RowSet.h"

#include <QDateTime>
#include <QString>

namespace meddesk {

class Connection;

// The selection ticks (XZ) of the backup log GG_LOG_BF that the restore dialog shows. A log
// row is known by its time and file.

// XZ, BF_TIME, BF_FILE, JQH, CZY of every log row, by BF_TIME.
RowSet ReadBackupLog(Connection &db);
// Sets XZ of every row ("T" or "F").
void SetAllBackupTicks(Connection &db, bool on);
// Sets XZ of one row.
void SetBackupTick(Connection &db, const QDateTime &time, const QString &file, bool on);

} // namespace meddesk
