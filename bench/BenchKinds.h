#pragma once

// The databases a benchmark runs on: a SQLite file always, and a fresh PostgreSQL database on the
// server MEDDESK_TEST_PG names ("host:port") when it is set, dropped again at the end.

#include "accounts/AccountSets.h"
#include "base/Decimal.h"
#include "services/Pinyin.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/RowBatches.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace meddesk::bench {

struct Kind {
    QString name;
    std::unique_ptr<Connection> db;
    std::optional<ConnectionParams> server;
    QString serverDatabase;
};

// The administrator's login to the server MEDDESK_TEST_PG names ("host:port"); nothing when unset.
inline std::optional<ConnectionParams> BenchServer()
{
    const QString address = qEnvironmentVariable("MEDDESK_TEST_PG");
    if (address.isEmpty())
        return std::nullopt;
    ConnectionParams s;
    s.kind = DBKind::Server;
    ParseServerName(address, s.host, s.port);
    s.database = QStringLiteral("postgres");
    s.user = QStringLiteral("postgres");
    return s;
}

// Opens the kinds' empty databases; throws DbError when one cannot be made. `tag` names the
// connections and the file, so a benchmark may open several sets side by side.
inline std::vector<Kind> OpenKinds(const QTemporaryDir &dir, const QString &tag = QStringLiteral("bench"))
{
    std::vector<Kind> kinds;
    Kind file;
    file.name = QStringLiteral("SQLite");
    file.db = std::make_unique<Connection>(tag);
    ConnectionParams p;
    p.file = dir.filePath(tag + QStringLiteral(".db"));
    file.db->open(p);
    kinds.push_back(std::move(file));

    if (std::optional<ConnectionParams> admin = BenchServer()) {
        Kind server;
        server.name = QStringLiteral("PostgreSQL");
        ConnectionParams s = *admin;
        server.server = s;
        server.serverDatabase = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        CreateServerDatabase(s, server.serverDatabase, false);
        s.database = server.serverDatabase;
        server.db = std::make_unique<Connection>(tag);
        server.db->open(s);
        kinds.push_back(std::move(server));
    }
    return kinds;
}

// Opens the kinds and builds a formal account set on each, filled by `fill`, which tells what it
// made for the set-up line on stderr. False after the message when a step failed.
inline bool OpenFilledKinds(const QTemporaryDir &dir, std::vector<Kind> &kinds,
                            const std::function<QString(Connection &)> &fill)
{
    try {
        kinds = OpenKinds(dir);
        for (Kind &k : kinds) {
            QElapsedTimer t;
            t.start();
            if (!BuildAccountSet(*k.db, Catalogue::builtIn(), false, 0))
                throw std::runtime_error("account set not built");
            const QString made = fill(*k.db);
            std::fprintf(stderr, "%s: %s in %lld ms\n", qPrintable(k.name), qPrintable(made),
                         static_cast<long long>(t.elapsed()));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return false;
    }
    return true;
}

inline void CloseKinds(std::vector<Kind> &kinds)
{
    for (Kind &k : kinds) {
        k.db.reset();
        if (k.server)
            DropServerDatabase(*k.server, k.serverDatabase);
    }
}

// `count` devices with names built from real words, so that names and initials spread like a
// dealer's list; codes "000001" on.
inline void GenerateDevices(Connection &db, int count)
{
    static const char16_t *kPrefixes[] = {u"医用", u"一次性", u"电子", u"数字", u"无菌", u"便携式", u"全自动", u"儿童", u"家用", u"医用外科"};
    static const char16_t *kItems[] = {u"血压计", u"体温计", u"口罩", u"注射器", u"输液器", u"敷料", u"导尿管", u"检查手套",
                                       u"绷带", u"血糖仪", u"雾化器", u"轮椅", u"拐杖", u"听诊器", u"创可贴", u"棉签"};
    static const char16_t *kMakers[] = {u"鱼跃医疗", u"欧姆龙", u"稳健医疗", u"振德医疗", u"三诺生物", u"可孚医疗"};
    QRandomGenerator rng(20260312);
    Transaction tx(db);
    // Several rows to a statement: a million devices go in within a minute on both kinds.
    const QString columns = QStringLiteral("insert into BM_SP(BM, TM, MC, JP, XHGG, SCCJ, LB, JJ, LSJ, QY_FLAG) values");
    const QString one = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, 'T')");
    ForEachBatch(count, [&](int first, int width) {
        QVariantList values;
        values.reserve(width * 9);
        for (int i = first; i < first + width; ++i) {
            const QString name = QString::fromUtf16(kPrefixes[rng.bounded(10)]) + QString::fromUtf16(kItems[rng.bounded(16)])
                                 + QString::number(rng.bounded(1000));
            values << QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0')) << QStringLiteral("69%1").arg(i, 11, 10, QChar(u'0'))
                   << name << PinyinInitials(name) << QStringLiteral("型号%1").arg(rng.bounded(50))
                   << QString::fromUtf16(kMakers[rng.bounded(6)]) << QStringLiteral("0%1").arg(rng.bounded(9) + 1)
                   << QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(100000))) / Decimal(100))
                   << QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(200000))) / Decimal(100));
        }
        db.query(columns + Repeated(one, width), values).finish();
    });
    tx.commit();
}


// A benchmark of a filled account set: its name and the function timed on one kind's connection.
using KindBenchmark = std::pair<const char *, void (*)(benchmark::State &, Connection *)>;

// The main of a benchmark program: builds and fills the kinds' account sets, runs every benchmark
// on each kind (named "<name>/<kind>", in milliseconds of wall-clock time, which rates divide by:
// the server's work is not the client's CPU time) and drops the sets again. 1 when the
// set-up failed.
inline int RunOnFilledKinds(int argc, char **argv, const std::function<QString(Connection &)> &fill,
                            const std::vector<KindBenchmark> &benchmarks)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    std::vector<Kind> kinds;
    if (!OpenFilledKinds(dir, kinds, fill))
        return 1;
    for (Kind &k : kinds)
        for (const auto &[name, run] : benchmarks)
            benchmark::RegisterBenchmark((std::string(name) + '/' + k.name.toStdString()).c_str(), run, k.db.get())
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseKinds(kinds);
    return 0;
}

} // namespace meddesk::bench
