#pragma once

// Sizes from the environment and data kept between runs. MEDDESK_BENCH_LINES gives a benchmark's
// line count in place of its standard one (5000000 for a large dealer's five years);
// MEDDESK_BENCH_KEEP names a folder where the file kind's set and, on the server, a database
// named after the benchmark and its size stay after the run, so that the next run with the same
// size finds them filled and skips the generation.

#include "../BenchKinds.h"

#include <QDir>

namespace meddesk::bench {

// The line count MEDDESK_BENCH_LINES gives, else `standard`.
inline int BenchLines(int standard)
{
    bool ok = false;
    const int lines = qEnvironmentVariable("MEDDESK_BENCH_LINES").toInt(&ok);
    return ok && lines > 0 ? lines : standard;
}

// A set's mark that its generation finished.
inline bool IsFilled(Connection &db)
{
    return db.exists(db.kind() == DBKind::File
                         ? QStringLiteral("select 1 from sqlite_master where name = 'BENCH_FILLED'")
                         : QStringLiteral("select 1 from pg_tables where tablename = 'bench_filled'"));
}

inline void MarkFilled(Connection &db)
{
    db.execute(QStringLiteral("create table BENCH_FILLED(N integer)"));
}

// The kinds' databases as OpenKinds opens them, or with MEDDESK_BENCH_KEEP those kept for `tag`
// and `lines`: opened again when a run filled them to the end (IsFilled), else made afresh; kept
// ones are not dropped by CloseKinds.
inline std::vector<Kind> OpenKeptKinds(const QTemporaryDir &dir, const QString &tag, int lines)
{
    const QString keep = qEnvironmentVariable("MEDDESK_BENCH_KEEP");
    if (keep.isEmpty())
        return OpenKinds(dir, tag);
    QDir().mkpath(keep);
    const QString name = QStringLiteral("%1_%2").arg(tag).arg(lines);
    std::vector<Kind> kinds;
    Kind file;
    file.name = QStringLiteral("SQLite");
    ConnectionParams p;
    p.file = QDir(keep).filePath(name + QStringLiteral(".db"));
    file.db = std::make_unique<Connection>(tag);
    file.db->open(p);
    if (!IsFilled(*file.db)) {
        file.db->close();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(p.file + suffix);
        file.db->open(p);
    }
    kinds.push_back(std::move(file));

    if (std::optional<ConnectionParams> admin = BenchServer()) {
        Kind server;
        server.name = QStringLiteral("PostgreSQL");
        ConnectionParams s = *admin;
        const QString database = QStringLiteral("kept_") + name.toLower();
        bool filled = false;
        if (ServerDatabaseExists(s, database)) {
            ConnectionParams d = s;
            d.database = database;
            Connection probe(tag + QStringLiteral("_probe"));
            probe.open(d);
            filled = IsFilled(probe);
        }
        if (!filled)
            CreateServerDatabase(s, database, true);
        s.database = database;
        server.db = std::make_unique<Connection>(tag);
        server.db->open(s);
        kinds.push_back(std::move(server));
    }
    return kinds;
}

} // namespace meddesk::bench
