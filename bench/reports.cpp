// The report frame: a 100,000-row result table filled, merged, totalled and sorted; the
// purchase-order summary, the purchase summary and the sales summary by each grouping over a year
// of 1,000,000 audited lines each (with 100,000 return lines against the last two); the sales
// journal's count and first page of a month; the document finder's stock-ins of one device over the year and
// the trace of a device and of one of its batches; the slow-moving goods over 100,000 stock rows; the
// stock summary and the stock detail by batch over 100,000 stock rows. The file kind
// always runs; the server kind runs when MEDDESK_TEST_PG ("host:port") names a PostgreSQL server.
// The stock ledger of one device over those lines and a stock-row adjustment among 100,000 stock
// rows. The stock analysis and the movement by kind run on data of their own (bench_stockanalysis).
// MEDDESK_BENCH_LINES sets the stock-in and the sales lines (their returns a tenth of it; the
// purchase orders stay at 1,000,000) and MEDDESK_BENCH_KEEP a folder to keep the data in between
// runs (data/KeptData.h).
//
//   build/bench/bench_reports [--benchmark_filter=...]
#include "BenchKinds.h"
#include "data/DocumentData.h"
#include "data/KeptData.h"

#include "context/LoginContext.h"
#include "reports/DocumentFinder.h"
#include "reports/ReportQuery.h"
#include "reports/StockAdjustment.h"
#include "reports/StockLedger.h"
#include "reports/StockReports.h"
#include "sql/Catalogue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <vector>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kOrderLines = 1000000;
constexpr int kDevices = 20000;
constexpr int kResultRows = 100000;
const int kLines = BenchLines(kOrderLines);
const int kReturnLines = kLines / 10;
constexpr int kStockRows = 100000;

QTemporaryDir g_dir;
std::vector<Kind> g_kinds;

Connection &Prepared(size_t k)
{
    static bool filled[2] = {false, false};
    if (!filled[k] && !IsFilled(*g_kinds[k].db)) {
        BuildAccountSet(*g_kinds[k].db, Catalogue::builtIn(), false, 0);
        GenerateDevices(*g_kinds[k].db, kDevices);
        FillPurchaseOrders(*g_kinds[k].db, kOrderLines, kDevices);
        FillCategories(*g_kinds[k].db);
        FillPartners(*g_kinds[k].db, QStringLiteral("G"), 200);
        FillPartners(*g_kinds[k].db, QStringLiteral("C"), 200);
        FillLineDocuments(*g_kinds[k].db, QStringLiteral("RKD"), QStringLiteral("RK"), kLines, kDevices);
        FillLineDocuments(*g_kinds[k].db, QStringLiteral("THD"), QStringLiteral("TH"), kReturnLines, kDevices);
        FillLineDocuments(*g_kinds[k].db, QStringLiteral("XSD"), QStringLiteral("XS"), kLines, kDevices);
        FillLineDocuments(*g_kinds[k].db, QStringLiteral("XTD"), QStringLiteral("XT"), kReturnLines, kDevices);
        // The server's tables as its autovacuum leaves them shortly after the fill: with their
        // visibility map, so that the index-only reads the reports plan are timed as they run.
        if (g_kinds[k].db->kind() == DBKind::Server)
            g_kinds[k].db->execute(QStringLiteral("vacuum analyze"));
        MarkFilled(*g_kinds[k].db);
    }
    filled[k] = true;
    return *g_kinds[k].db;
}

// The account set with 100,000 stock rows over five departments.
Connection &PreparedStock(size_t k)
{
    static bool filled[2] = {false, false};
    Connection &db = Prepared(k);
    if (!filled[k]) {
        for (const char *dept : {"01", "02", "03", "04", "05"})
            if (!db.exists(QStringLiteral("select 1 from BM_BM where BM = ?"), {QString::fromLatin1(dept)}))
                db.execute(QStringLiteral("insert into BM_BM(BM, MC, QY_FLAG) values (?, ?, 'T')"),
                           {QString::fromLatin1(dept), QStringLiteral("部门") + QString::fromLatin1(dept)});
        // The same rows as an earlier case's set-up may have made.
        if (db.scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt() == 0)
            FillStockRows(db, kStockRows, kDevices);
        filled[k] = true;
    }
    return db;
}

// A stock window's run over every department, every row shown ("显示全部器械").
void StockRun(benchmark::State &state, size_t k, const QString &form)
{
    Connection &db = PreparedStock(k);
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.HideCost = false;
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    const ReportDefinition &def = *FindReport(form);
    ReportRequest request;
    request.stockType = 0;
    for (auto _ : state) {
        ResultTable t = MakeResultTable(def);
        RunReport(def, env, request, t);
        benchmark::DoNotOptimize(t.rowCount());
    }
}

// Two passes over 100,000 keys (the second adds to and subtracts from the rows of the first),
// the totals and the key order.
void FillMergeTotalSort(benchmark::State &state)
{
    const ReportDefinition &def = *FindReport(u"TFormCG001");
    const Decimal amount = Decimal::fromString(u"12.5"), less = Decimal::fromString(u"2.25");
    // The keys as a statement delivers them, made before the clock runs.
    QList<QVariantList> keys;
    keys.reserve(kResultRows);
    for (int i = 0; i < kResultRows; ++i)
        keys.append({QStringLiteral("%1").arg((i * 7919) % kResultRows, 6, 10, QChar(u'0'))});
    for (auto _ : state) {
        ResultTable t = MakeResultTable(def);
        const int dhsl = t.rows().indexOf(u"DHSL"), dhje = t.rows().indexOf(u"DHJE");
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kResultRows; ++i) {
                const int row = t.findOrAppend(keys[i]);
                if (pass == 0) {
                    t.rows().setValue(row, 1, QStringLiteral("名称"));
                    t.add(row, dhsl, amount);
                } else {
                    t.subtract(row, dhje, less);
                }
            }
        }
        ReportTotals totals;
        t.appendTotals(totals, true);
        t.sortByKey();
        benchmark::DoNotOptimize(t.rowCount());
    }
}

void SummaryByGrouping(benchmark::State &state, size_t k, const QString &form, int grouping)
{
    Connection &db = Prepared(k);
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.HideCost = false;
    login.WorkingDate = QDate(2026, 12, 31);
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    const ReportDefinition &def = *FindReport(form);
    ReportRequest request;
    request.from = QDate(2026, 1, 1);
    request.to = QDate(2026, 12, 31);
    request.grouping = grouping;
    // A warehouse grouping needs a department.
    if (const ReportGroupingJoin *join = def.groupingJoin(grouping); join && join->needsDept)
        request.dept = QStringLiteral("01");
    for (auto _ : state) {
        ResultTable t = MakeResultTable(def);
        RunReport(def, env, request, t);
        benchmark::DoNotOptimize(t.rowCount());
    }
}

// The sales journal over March: its count and first page of 200 lines.
void JournalFirstPage(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.HideCost = false;
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    const ReportDefinition &def = *FindReport(u"TFormCX_LSZ_XS");
    ReportRequest request;
    request.from = QDate(2026, 3, 1);
    request.to = QDate(2026, 3, 31);
    for (auto _ : state) {
        const ReportStatement statement = ListStatement(def, env, request);
        const int count = CountStatementRows(db, statement);
        const RowSet page = FetchStatementRows(db, statement, {}, {}, false, def.listKey, 0, 200);
        benchmark::DoNotOptimize(count + page.rowCount());
    }
}

// The account set of the summaries with 100,000 stock rows besides and its devices costed by
// batch, made once.
Connection &WithStockRows(size_t k)
{
    static bool filled[2] = {false, false};
    Connection &db = Prepared(k);
    // Once in a kept set: the stock rows when no earlier case made them.
    if (!filled[k] && !db.exists(QStringLiteral("select 1 from QCKCD_ZB where ID = 'QC2026'"))) {
        if (db.scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt() == 0)
            FillStockRows(db, kResultRows, kDevices);
        // Costed devices and an opening document of 2026 not audited, as the adjustment's
        // figures were first measured with them.
        db.execute(QStringLiteral("update BM_SP set CB_FLAG = 'A'"));
        FillOpeningStock(db, 2026, kDevices, false);
        filled[k] = true;
    }
    return db;
}

// The stock ledger of one device over the year's 2,200,000 stock-moving lines: every source in
// one statement, the balances and the totals.
void StockLedgerOfOneDevice(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.HideCost = false;
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    LedgerRequest request;
    request.goods = QStringLiteral("000777");
    request.from = QDate(2026, 12, 1);
    request.to = QDate(2026, 12, 31);
    for (auto _ : state) {
        const LedgerResult r = RunStockLedger(db, env, request, 2);
        benchmark::DoNotOptimize(r.rows.size());
    }
}

// One stock-row adjustment saved by its original key among 100,000 stock rows.
void StockAdjustmentSave(benchmark::State &state, size_t k)
{
    Connection &db = WithStockRows(k);
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.UserCode = QStringLiteral("000");
    login.HideCost = false;
    const RowSet first = db.select(QStringLiteral("select BMBM, CKBM, SPBM, SCPH from KC_KCDTB where SPBM = '000777' order by SCPH"));
    StockKey key{first.text(0, u"BMBM"), first.text(0, u"CKBM"), first.text(0, u"SPBM"), first.text(0, u"SCPH"), "", "", ""};
    int i = 0;
    for (auto _ : state) {
        StockRowValues v{key, Decimal::fromParts(1 + i % 7, 0), Decimal::fromParts(10, 0), Decimal::fromParts(10 * (1 + i % 7), 0), {}};
        SaveStockAdjustment(db, login, key, v);
        ++i;
    }
}

// The document finder: the year's stock-ins carrying one device, counted and their first page.
void FinderByDevice(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.HideCost = false;
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    FinderRequest request;
    request.table = QStringLiteral("RKD_ZB");
    request.from = QDate(2026, 1, 1);
    request.to = QDate(2026, 12, 31);
    request.goods = QStringLiteral("000123");
    for (auto _ : state) {
        const ReportStatement statement = FinderStatement(env, request);
        const int count = CountStatementRows(db, statement);
        const RowSet page = FetchStatementRows(db, statement, {}, {}, false, QStringLiteral("ID"), 0, 200);
        benchmark::DoNotOptimize(count + page.rowCount());
    }
}

// Device tracing over the ten kinds: one device, then one of its batches (given to its lines once).
void TraceDevice(benchmark::State &state, size_t k, bool batch)
{
    Connection &db = Prepared(k);
    static bool batched[2] = {false, false};
    if (!batched[k]) {
        for (const char *lines : {"RKD_MX", "THD_MX", "XSD_MX", "XTD_MX"})
            db.execute(QStringLiteral("update %1 set SCPH = 'P' || (XH % 4) where SPBM = '000123'").arg(QLatin1String(lines)));
        batched[k] = true;
    }
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    const ReportDefinition &def = *FindReport(u"TFormCX_QXZS");
    ReportRequest request;
    request.goods = QStringLiteral("000123");
    if (batch)
        request.batch = QStringLiteral("P1");
    for (auto _ : state) {
        const ReportStatement statement = ListStatement(def, env, request);
        const int count = CountStatementRows(db, statement);
        const RowSet page = FetchStatementRows(db, statement, {}, {}, false, def.listKey, 0, 200);
        benchmark::DoNotOptimize(count + page.rowCount());
    }
}

// The slow-moving goods over 100,000 stock rows (filled once when the table is empty) against a
// year of sales: the count and the first page.
void SlowMovingGoods(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    if (db.scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt() == 0)
        FillStockRows(db, 100000, kDevices);
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    const ReportDefinition &def = *FindReport(u"TFormXS105");
    ReportRequest request;
    request.from = QDate(2026, 1, 1);
    request.to = QDate(2026, 12, 31);
    request.thresholdMode = 2;
    request.threshold = QStringLiteral("30");
    for (auto _ : state) {
        const ReportStatement statement = ListStatement(def, env, request);
        const int count = CountStatementRows(db, statement);
        const RowSet page = FetchStatementRows(db, statement, {}, {}, false, def.listKey, 0, 200);
        benchmark::DoNotOptimize(count + page.rowCount());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_kinds = OpenKeptKinds(g_dir, QStringLiteral("reports"), kLines);
    benchmark::RegisterBenchmark("ResultTable100000Rows", FillMergeTotalSort)->Unit(benchmark::kMillisecond);
    const std::pair<const char *, QString> summaries[] = {{"PurchaseOrderSummary", QStringLiteral("TFormCG001")},
                                                          {"PurchaseSummary", QStringLiteral("TFormCG101")},
                                                          {"SalesSummary", QStringLiteral("TFormXS101")}};
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        for (const auto &[label, form] : summaries) {
            const ReportDefinition &def = *FindReport(form);
            for (int g = 0; g < def.groupings.size(); ++g) {
                const std::string name = std::string(label) + "/" + g_kinds[k].name.toStdString() + "/" +
                                         def.groupings[g].item.toStdString();
                benchmark::RegisterBenchmark(name.c_str(), SummaryByGrouping, k, form, g)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(3);
            }
        }
    }
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string name = "SalesJournalFirstPage/" + g_kinds[k].name.toStdString();
        benchmark::RegisterBenchmark(name.c_str(), JournalFirstPage, k)->Unit(benchmark::kMillisecond)->Iterations(5);
    }
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string kind = g_kinds[k].name.toStdString();
        benchmark::RegisterBenchmark(("StockLedgerOfOneDevice/" + kind).c_str(), StockLedgerOfOneDevice, k)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark(("StockAdjustmentSave/" + kind).c_str(), StockAdjustmentSave, k)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(50);
    }
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string kind = g_kinds[k].name.toStdString();
        benchmark::RegisterBenchmark(("FinderByDevice/" + kind).c_str(), FinderByDevice, k)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("TraceDevice/" + kind).c_str(), TraceDevice, k, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("TraceDeviceBatch/" + kind).c_str(), TraceDevice, k, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("SlowMovingGoods/" + kind).c_str(), SlowMovingGoods, k)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        const std::pair<const char *, QString> stock[] = {{"StockSummary", QStringLiteral("TFormKc001")},
                                                          {"StockDetail", QStringLiteral("TFormKc008")}};
        for (const auto &[label, form] : stock) {
            const std::string name = std::string(label) + "/" + g_kinds[k].name.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), StockRun, k, form)->Unit(benchmark::kMillisecond)->Iterations(3);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseKinds(g_kinds);
    return 0;
}
