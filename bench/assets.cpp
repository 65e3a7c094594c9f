// Fixed assets on an account set holding 10,000 straight-line cards: a period's generation, its
// audit and its voucher, and the asset list: its first page of 30 cards with the counts, and the
// whole list as it was read before it had pages. The file kind always runs; the server
// kind runs when MEDDESK_TEST_PG ("host:port") names a PostgreSQL server.
//
//   build/bench/bench_assets [--benchmark_filter=...]
#include "BenchKinds.h"

#include "assets/Depreciation.h"
#include "assets/FixedAssets.h"
#include "context/LoginContext.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

// The benchmark names in main() spell out 10000, so they have to change with this number.
constexpr int kCards = 10000;

// The working date lies in March 2026, the period that PeriodRun generates.
LoginContext BenchLogin()
{
    LoginContext ctx;
    ctx.UserCode = QStringLiteral("0007");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.WorkingDate = QDate(2026, 3, 5);
    return ctx;
}

// `count` cards entered in 2025, seeded, over a handful of accounts.
void GenerateCards(Connection &db, int count)
{
    QRandomGenerator rng(20260305);
    Transaction tx(db);
    auto insert = db.prepare(QStringLiteral(
        "insert into FA_Info(Code, Name, TypeCode, TypeName, UseDept, InState, DepMode, InDate, OrgValue, LifeSpan, "
        "AccDepPerid, AccDepValue, RemainderValue, NetValue, PerValue, FaSubCode, AccDepSubCode, DepExpSubCode) "
        "values(?, ?, '01', '设备', ?, '在册', '平均年限法', ?, ?, 60, 0, 0, ?, 0, ?, '1601', '1602', '6601')"));
    // OrgValue and RemainderValue both take the full price, since the accumulated depreciation
    // starts at 0. The monthly PerValue divides by the same 60 that the statement stores as
    // LifeSpan: a price of 1000 gives 16.67.
    for (int i = 0; i < count; ++i) {
        const Decimal org = Decimal(static_cast<int>(rng.bounded(1000, 100000)));
        insert.exec({QStringLiteral("FA%1").arg(i + 1, 6, 10, QChar(u'0')), QStringLiteral("设备%1").arg(i),
                     QStringLiteral("部门%1").arg(rng.bounded(20)),
                     QDateTime(QDate(2025, 1 + static_cast<int>(rng.bounded(12)), 1), QTime(0, 0)),
                     QVariant::fromValue(org), QVariant::fromValue(org), QVariant::fromValue((org / 60).rounded(2))});
    }
    tx.commit();
}

// Gives the card codes in row order; PeriodRun passes them to the audit, the voucher and the
// clean-up.
QStringList ColumnTextsOf(const RowSet &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, u"FaCode");
    return out;
}

// Declared before g_kinds and so destroyed after it: when set-up fails and CloseKinds is not
// reached, the connections still close before the directory with the SQLite file is removed.
QTemporaryDir g_dir;
// Filled once, before registration. The benchmarks receive an index into it, so its order must not
// change until they have run.
std::vector<Kind> g_kinds;

// Takes one period through generation, audit and voucher, timing each step by itself, then undoes
// it. The counters are overwritten on each iteration and so show the last one; main() registers a
// single iteration.
void PeriodRun(benchmark::State &state, size_t k)
{
    Connection &db = *g_kinds[k].db;
    LoginContext login = BenchLogin();
    const QString period = DepreciationPeriod(2026, 3);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        GenerateDepreciation(db, period, login.WorkingDate);
        // restart() returns the milliseconds so far and sets the timer back to zero, so each
        // figure covers its own step only.
        const double generated = t.restart();
        // Reading the rows back for their codes happens after the restart, so it counts towards
        // audit_ms.
        const QStringList codes = ColumnTextsOf(LoadDepreciation(db, period));
        AuditDepreciation(db, login, period, codes);
        const double audited = t.restart();
        const QString number = MakeDepreciationVoucher(db, login, period, codes);
        const double booked = t.elapsed();
        state.counters["generate_ms"] = generated;
        state.counters["audit_ms"] = audited;
        state.counters["voucher_ms"] = booked;
        // The clean-up runs with the benchmark's clock stopped and so stays out of the reported
        // time. It needs the voucher number and the codes from above, and the rows are deleted
        // last.
        state.PauseTiming();
        FinishDepreciationVoucher(db, number, period, codes);
        CancelDepreciation(db, period, codes);
        DeleteAllDepreciation(db, period);
        state.ResumeTiming();
    }
}

void AssetListWhole(benchmark::State &state, size_t k)
{
    Connection &db = *g_kinds[k].db;
    for (auto _ : state)
        benchmark::DoNotOptimize(ListAssets(db, AssetListQuery{}));
}

// Asks for page 1 at 30 cards a page, with the same default query as AssetListWhole so that the
// two times compare. The call fills in `records`, which becomes the counter.
void AssetListFirstPage(benchmark::State &state, size_t k)
{
    Connection &db = *g_kinds[k].db;
    int records = 0, pages = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ListAssetsPage(db, AssetListQuery{}, 30, 1, records, pages));
    state.counters["records"] = records;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!OpenFilledKinds(g_dir, g_kinds, [](Connection &db) {
            GenerateCards(db, kCards);
            return QStringLiteral("%1 cards").arg(kCards);
        }))
        return 1;
    // Registration comes after the set-up because the names and indexes are taken from the filled
    // g_kinds.
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string name = g_kinds[k].name.toStdString();
        // Fixed at one iteration; otherwise the library would repeat the whole period run until it
        // had gathered its minimum time.
        benchmark::RegisterBenchmark(("GenerateAuditVoucher10000Cards/" + name).c_str(), PeriodRun, k)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("AssetList10000Cards/" + name).c_str(), AssetListWhole, k)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AssetListFirstPage10000Cards/" + name).c_str(), AssetListFirstPage, k)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must follow the runs, which use these connections; it closes them before dropping the
    // server's database.
    CloseKinds(g_kinds);
    return 0;
}
