// The maintenance line filler over 100,000 generated stock rows of ten departments, 10,000 of
// them in the department a plan is drawn up for: generation with no condition (every batch of
// the department above 0, in category, device, expiry and batch order) filling the editor's
// rows. SQLite always; PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_maintenance && build/bench/bench_maintenance
#include "BenchKinds.h"
#include "context/LoginContext.h"
#include "gsp/MaintenancePlans.h"
#include "gsp/StockLines.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

using namespace meddesk;

namespace {

constexpr int kDevices = 5000;
constexpr int kStockRows = 100000;

void generateStock(Connection &db)
{
    QRandomGenerator rng(20261227);
    Transaction tx(db);
    auto device = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, XHGG, JLDW, LB, QY_FLAG) values(?, ?, '规格', '支', ?, 'T')"));
    for (int i = 0; i < kDevices; ++i)
        device.exec({QStringLiteral("D%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("器械%1").arg(i),
                     QStringLiteral("0%1").arg(i % 9 + 1)});
    auto stock = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, YXQZ, RKRQ, DWMC) "
                                           "values(?, '01', ?, ?, ?, ?, ?, '供货商')"));
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < kStockRows; ++i)
        stock.exec({QStringLiteral("%1").arg(i % 10 + 1, 2, 10, QLatin1Char('0')),
                    QStringLiteral("D%1").arg(static_cast<int>(rng.bounded(kDevices)), 5, 10, QLatin1Char('0')),
                    QStringLiteral("P%1").arg(i), static_cast<int>(rng.bounded(100)) + 1,
                    start.addDays(static_cast<int>(rng.bounded(900))), start.addDays(-static_cast<int>(rng.bounded(400)))});
    tx.commit();
}

void generateWithNoCondition(benchmark::State &state, Connection *db)
{
    int lines = 0;
    for (auto _ : state) {
        MaintenancePlan plan = LoadMaintenancePlan(*db, LoginContext(), QStringLiteral("BENCH"));
        AddMaintenancePlanLines(plan, 0, StockBatchLines(*db, QStringLiteral("01"), {}, QDate(2026, 3, 5)));
        lines = plan.lines.rowCount();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnFilledKinds(
        argc, argv,
        [](Connection &db) {
            generateStock(db);
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze KC_KCDTB"));
            return QStringLiteral("account set, 5,000 devices and 100,000 stock rows");
        },
        {{"PlanGenerationWithNoCondition", generateWithNoCondition}});
}
