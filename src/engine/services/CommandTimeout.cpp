#include "services/CommandTimeout.h"

#include "sql/Connection.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace meddesk {

void ApplyCommandTimeout(Connection &db, int seconds)
{
    if (seconds < 0)
        throw std::invalid_argument("negative command time-out");
    // Milliseconds fit an int up to about 24 days; longer waits count as none.
    const qint64 ms = std::min<qint64>(static_cast<qint64>(seconds) * 1000, std::numeric_limits<int>::max());
    if (db.kind() == DBKind::Server) {
        db.scalar(QStringLiteral("select set_config('statement_timeout', ?, false)"), {QString::number(ms)});
        return;
    }
    // A pragma takes no bound value: the figure is an integer formatted here.
    const qint64 wait = seconds > 0 ? ms : static_cast<qint64>(std::max(1, db.params().timeoutSeconds)) * 1000;
    db.scalar(QStringLiteral("pragma busy_timeout = %1").arg(wait));
}

int CommandTimeoutMs(Connection &db)
{
    if (db.kind() == DBKind::Server)
        return db.scalar(QStringLiteral("select setting from pg_settings where name = 'statement_timeout'")).toInt();
    return db.scalar(QStringLiteral("pragma busy_timeout")).toInt();
}

} // namespace meddesk
