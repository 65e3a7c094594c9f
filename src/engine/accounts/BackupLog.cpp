/*
 * Runs one statement per call on the backup log; ticks are stored as the texts "T" and "F", which
 * flag() makes from a bool.
 */
#include "accounts/BackupLog.h"

#include "sql/Connection.h"

namespace meddesk {

namespace {
QString flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }
}

RowSet ReadBackupLog(Connection &db)
{
    return db.select(QStringLiteral("select XZ, BF_TIME, BF_FILE, JQH, CZY from GG_LOG_BF order by BF_TIME"));
}

void SetAllBackupTicks(Connection &db, bool on)
{
    db.execute(QStringLiteral("update GG_LOG_BF set XZ = ?"), {flag(on)});
}

void SetBackupTick(Connection &db, const QDateTime &time, const QString &file, bool on)
{
    // Every row sharing both time and file is updated.
    db.execute(QStringLiteral("update GG_LOG_BF set XZ = ? where BF_TIME = ? and BF_FILE = ?"), {flag(on), time, file});
}

} // namespace meddesk
