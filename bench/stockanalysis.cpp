// The stock analysis and the movement by kind on data of their own: 20,000 devices costed by
// moving average, about 1,000,000 audited lines over every stock-moving kind and the five years
// 2022 to 2026, 100,000 stock rows and an opening-stock document on 1 January of every year. The
// analysis over the whole history (no opening document audited: every movement from 1899 on) and
// over January and December of 2026 with 2026's opening document audited; the movement by kind
// over the whole history; each in one pass against the window's own reads (one statement per
// source and pass) in the same run. The file kind always runs; the server kind runs when
// MEDDESK_TEST_PG ("host:port") names a PostgreSQL server. MEDDESK_BENCH_LINES sets the line count
// (5000000 for five years of a large dealer) and MEDDESK_BENCH_KEEP a folder to keep the data in
// between runs (data/KeptData.h); MEDDESK_BENCH_BASELINE=0 leaves the window's reads out.
//
//   build/bench/bench_stockanalysis [--benchmark_filter=...]
#include "BenchKinds.h"
#include "data/DocumentData.h"
#include "data/KeptData.h"
#include "data/StockMoveData.h"

#include "context/LoginContext.h"
#include "reports/ReportQuery.h"
#include "reports/StockAnalysis.h"
#include "sql/Catalogue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <vector>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kDevices = 20000;
const int kMoveLines = BenchLines(1000000);
constexpr int kStockRows = 100000;
constexpr int kFirstYear = 2022;
constexpr int kLastYear = 2026;

QTemporaryDir g_dir;
std::vector<Kind> g_kinds;

Connection &Prepared(size_t k)
{
    static bool filled[2] = {false, false};
    Connection &db = *g_kinds[k].db;
    if (!filled[k] && !IsFilled(db)) {
        BuildAccountSet(db, Catalogue::builtIn(), false, 0);
        GenerateDevices(db, kDevices);
        FillCategories(db);
        // Costed by moving average, as the stock analysis lists only costed devices.
        db.execute(QStringLiteral("update BM_SP set CB_FLAG = 'A'"));
        FillStockMoves(db, kMoveLines, kDevices, kFirstYear, kLastYear);
        FillStockRows(db, kStockRows, kDevices);
        // An opening document on 1 January of every year, audited only where a case asks for it.
        for (int year = kFirstYear; year <= kLastYear; ++year)
            FillOpeningStock(db, year, kDevices, false);
        // The server's tables as its autovacuum leaves them shortly after the fill.
        if (db.kind() == DBKind::Server)
            db.execute(QStringLiteral("vacuum analyze"));
        MarkFilled(db);
    }
    filled[k] = true;
    return db;
}

// The stock analysis (or the movement by kind in quantities) of every device: over the whole
// history, or over January or December of 2026 with its opening document audited (the movements
// from 1 January on). Each iteration runs the one pass (the time reported) and the window's own
// reads (the test, the opening, a read per source and pass, the current stock); the counters give
// the best and median of both and the ratio of the medians.
enum class AnalysisSpan { History, January, December };

void StockAnalysisRun(benchmark::State &state, size_t k, bool movement, AnalysisSpan span)
{
    Connection &db = Prepared(k);
    db.execute(QStringLiteral("update QCKCD_ZB set SH = ? where ID = ?"),
               {span == AnalysisSpan::History ? QStringLiteral("F") : QStringLiteral("T"), QStringLiteral("QC2026")});
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.HideCost = false;
    login.WorkingDate = QDate(2026, 12, 31);
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    StockAnalysisRequest request;
    request.from = span == AnalysisSpan::December ? QDate(2026, 12, 1) : QDate(2026, 1, 1);
    request.to = span == AnalysisSpan::January ? QDate(2026, 1, 31) : QDate(2026, 12, 31);
    std::vector<double> onePass, baseline;
    const bool withBaseline = qEnvironmentVariable("MEDDESK_BENCH_BASELINE") != u"0";
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const RowSet rows = movement ? RunStockMovement(db, env, request, false) : RunStockAnalysis(db, env, request);
        const qint64 one = t.nsecsElapsed();
        state.SetIterationTime(double(one) / 1e9);
        onePass.push_back(double(one) / 1e6);
        benchmark::DoNotOptimize(rows.rowCount());
        if (!withBaseline)
            continue;
        t.restart();
        const RowSet slow = movement ? RunStockMovementPerSource(db, env, request, false)
                                     : RunStockAnalysisPerSource(db, env, request);
        baseline.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(slow.rowCount());
    }
    db.execute(QStringLiteral("update QCKCD_ZB set SH = 'F' where ID = ?"), {QStringLiteral("QC2026")});
    auto best = [](std::vector<double> v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    state.counters["one_best_ms"] = best(onePass);
    state.counters["one_median_ms"] = median(onePass);
    state.counters["baseline_best_ms"] = best(baseline);
    state.counters["baseline_median_ms"] = median(baseline);
    state.counters["times_faster"] = median(onePass) > 0 ? median(baseline) / median(onePass) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_kinds = OpenKeptKinds(g_dir, QStringLiteral("stockanalysis"), kMoveLines);
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string kind = g_kinds[k].name.toStdString();
        const std::pair<const char *, AnalysisSpan> spans[] = {
            {"/History", AnalysisSpan::History}, {"/January", AnalysisSpan::January}, {"/December", AnalysisSpan::December}};
        for (const auto &[label, span] : spans)
            benchmark::RegisterBenchmark(("StockAnalysis/" + kind + label).c_str(), StockAnalysisRun, k, false, span)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(3);
        benchmark::RegisterBenchmark(("StockMovement/" + kind + "/History").c_str(), StockAnalysisRun, k, true,
                                     AnalysisSpan::History)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseKinds(g_kinds);
    return 0;
}
