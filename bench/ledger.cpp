// The ledgers and statements on an account set holding a year of 1,000,000 audited voucher lines
// over 500 accounts: a month's trial balance and balance table, the detail ledger of an account
// with 20,000 lines, the profit statement, the balance sheet, the voucher query's first page of a
// month and the period-end transfer of a month. The file kind always runs; the server kind runs
// when MEDDESK_TEST_PG ("host:port") names a PostgreSQL server.
//
//   build/bench/bench_ledger [--benchmark_filter=...]
#include "BenchKinds.h"
#include "data/DocumentData.h"

#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "context/LoginContext.h"
#include "ledger/AccountLedgers.h"
#include "ledger/BalanceBasis.h"
#include "ledger/LedgerReports.h"
#include "ledger/PeriodTransfer.h"
#include "ledger/StatementFormulas.h"
#include "reports/ReportQuery.h"
#include "sql/Catalogue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kStoredLines = 1000000;
// The month has to agree with the current period set in BenchLogin and Prepared.
const BalanceRange kMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// The login for the period transfer. Its year, month and start month repeat the values Prepared
// writes to GG_XTBL, and the working date is the last day of that month; change them together.
LoginContext BenchLogin()
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.WorkingDate = QDate(2026, 3, 31);
    ctx.ZTEnabled = true;
    ctx.PeriodYear = 2026;
    ctx.PeriodMonth = 3;
    ctx.StartMonth = 1;
    return ctx;
}

// Declared before g_kinds, so at program end the directory is destroyed after the connections that
// use it.
QTemporaryDir g_dir;
std::vector<Kind> g_kinds;

// Fills a kind's database on first use and returns the same connection afterwards, so a filter
// that leaves out a kind also saves its fill. The benchmarks call it ahead of their timed loop,
// which keeps the fill out of the figures.
Connection &Prepared(size_t k)
{
    // One flag for each kind, so k must be 0 or 1.
    static bool filled[2] = {false, false};
    if (!filled[k]) {
        Connection &db = *g_kinds[k].db;
        BuildAccountSet(db, Catalogue::builtIn(), false, 0);
        // Clears the built-in chart down to the rows marked '*', so that the generated accounts do
        // not meet existing ones. It has to run before FillLedgerYear and before 3103 is inserted,
        // or it would delete them too.
        db.execute(QStringLiteral("delete from BM_KM where FL <> '*'"));
        FillLedgerYear(db, kStoredLines, ProfitAndLossTypes());
        db.execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, FX, CC, LX, QY_FLAG) "
                                  "values('3103', '3103', '本年利润', '本年利润', '3', '贷', 0, '', 'T')"));
        // Deleting first leaves a single entry for this name, pointing at the account 3103 just
        // inserted, whatever the built-in data held.
        db.execute(QStringLiteral("delete from GG_KM where KMMC = '本年利润'"));
        db.execute(QStringLiteral("insert into GG_KM(ID, KMMC, KMBM) values(9001, '本年利润', '3103')"));
        db.execute(QStringLiteral("update GG_XTBL set QYBJ = 'T', QYND = 2026, QYYF = 1, DQYF = 3"));
        // The profit statement's account lines on the generated profit-and-loss accounts.
        db.execute(QStringLiteral("update GG_LRB set KMBM = cast(5001 + ID % 10 as varchar(20)) where KMBM <> ''"));
        // Set last, so a fill that throws is not taken for a finished one.
        filled[k] = true;
    }
    return *g_kinds[k].db;
}

void TrialBalance(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    for (auto _ : state)
        benchmark::DoNotOptimize(TrialBalanceRows(db, kMarch).rowCount());
}

void BalanceTable(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    for (auto _ : state)
        benchmark::DoNotOptimize(BalanceTableRows(db, kMarch).rowCount());
}

void DetailLedger(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    // Dereferenced below without a test, so the generated year has to contain account 1001.
    const std::optional<LedgerAccount> account = ReadLedgerAccount(db, QStringLiteral("1001"));
    // The whole year is needed to reach the account's 20,000 lines; one month would hold only part
    // of them.
    const BalanceRange year{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    for (auto _ : state) {
        const RowSet rows = LedgerRows(db, LedgerKind::Detail, *account, year);
        // 1,000,000 / 50 is 20,000, ten times the average of 2,000 lines over 500 accounts. Fewer
        // rows mean the generated data no longer has its one heavy account, and the figure would
        // not measure what its title says.
        if (rows.rowCount() < kStoredLines / 50)
            state.SkipWithError("the ledger lacks lines");
    }
}

void ProfitStatement(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfitStatementRows(db, kMarch).rowCount());
}

void BalanceSheet(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    for (auto _ : state)
        benchmark::DoNotOptimize(BalanceSheetRows(db, QDate(2026, 3, 31)).rowCount());
}

// The voucher query's first page of a month: the count and the first 100 vouchers by date.
void VoucherQueryFirstPage(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    ReportEnv env;
    env.db = &db;
    ReportRequest request;
    request.from = kMarch.from;
    request.to = kMarch.to;
    const ReportDefinition &def = VoucherQueryReport();
    // The field names are collected once, in the definition's order, outside the timed loop.
    QStringList columns;
    for (const ReportColumn &c : def.columns)
        columns << c.field;
    for (auto _ : state) {
        // Building the statement is timed together with the count and the fetch, as all three
        // belong to opening the list.
        const ReportStatement statement = ListStatement(def, env, request);
        benchmark::DoNotOptimize(CountStatementRows(db, statement));
        // Row 0 and 100 rows are the first page. The month holds far more vouchers than that, so a
        // shorter page signals wrong data and not a small result.
        if (FetchStatementRows(db, statement, columns, QString(), false, def.listKey, 0, 100).rowCount() != 100)
            state.SkipWithError("the page is short");
    }
}

void MonthTransfer(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    // Nobody is there to answer during a run: messages are dropped and every question is answered
    // with yes, so the transfer proceeds without waiting.
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    setPromptHandler([](const QString &, const QString &, int) { return IdYes; });
    for (auto _ : state) {
        LoginContext login = BenchLogin();
        if (!TransferPeriod(db, login, QStringLiteral("记"), TransferSummary(3)))
            state.SkipWithError("the transfer failed");
        // The undo puts the month back so that the next iteration transfers the same lines again.
        // It runs with the clock stopped, so only the transfer counts.
        state.PauseTiming();
        if (!UndoPeriodTransfer(db, login))
            state.SkipWithError("the undo failed");
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // This only opens the databases; Prepared fills each one when the first benchmark needs it.
    g_kinds = OpenKinds(g_dir);
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string name = g_kinds[k].name.toStdString();
        const std::pair<const char *, void (*)(benchmark::State &, size_t)> runs[] = {
            {"TrialBalanceMonth/", TrialBalance}, {"BalanceTableMonth/", BalanceTable},
            {"DetailLedger20000Lines/", DetailLedger}, {"ProfitStatementMonth/", ProfitStatement},
            {"BalanceSheet/", BalanceSheet}, {"VoucherQueryFirstPage/", VoucherQueryFirstPage},
            {"PeriodTransferMonth/", MonthTransfer}};
        // Three fixed iterations replace the library's own search for a count, which would repeat
        // these slow reports many more times.
        for (const auto &[title, run] : runs)
            benchmark::RegisterBenchmark((title + name).c_str(), run, k)->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed here, while the application object still exists, and not left to the destruction of
    // the globals.
    CloseKinds(g_kinds);
    return 0;
}
