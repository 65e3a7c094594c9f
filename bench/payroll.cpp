// Payroll: computing and saving a 2,000-employee monthly sheet, and the yearly summaries over
// five years of such audited sheets. Goal: each within 1 s. The file kind always runs; the
// server kind runs when MEDDESK_TEST_PG ("host:port") names a PostgreSQL server.
//
//   build/bench/bench_payroll [--benchmark_filter=...]
#include "BenchKinds.h"

#include "context/LoginContext.h"
#include "payroll/PayrollItems.h"
#include "payroll/PayrollSheet.h"
#include "payroll/PayrollSummary.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

// Times the payroll work on sheets generated from fixed seeds. main opens the databases into
// g_kinds and fills them with items, tax brackets and audited sheets, then registers three cases
// per database, which find their connection by its index in g_kinds. The summaries read the filled
// year 2024, while the compute case works on a sheet of 2030 and deletes it after each pass, so
// the two do not meet.
constexpr int kEmployees = 2000;
constexpr int kYears = 5;

// Declared before g_kinds, so at exit it is destroyed after it and the folder goes last.
QTemporaryDir g_dir;
std::vector<Kind> g_kinds;

// Ten earnings, five deductions and three brackets.
void GenerateItemsAndBrackets(Connection &db)
{
    Transaction tx(db);
    auto item = db.prepare(QStringLiteral("insert into GZ_XM(XH, XM, KCXM, SHOW) values (?, ?, ?, 'T')"));
    // Items 11 to 15 carry KCXM 'T', which marks the deductions.
    for (int i = 1; i <= 15; ++i)
        item.exec({i, QStringLiteral("项目%1").arg(i), i > 10 ? QStringLiteral("T") : QStringLiteral("F")});
    // The last figure in a row keeps the tax continuous where brackets meet: 1500 gives 45 by 3%
    // and 150 - 105 = 45 by 10%, and 4500 gives 345 by either 10% or 20%. The top row has 0 for
    // its upper end.
    db.execute(QStringLiteral("insert into GZ_SL(JS, SX, XX, SL, SSKCS) values (1, 0, 1500, 3, 0), "
                              "(2, 1500, 4500, 10, 105), (3, 4500, 0, 20, 555)"));
    tx.commit();
}

// A sheet of `kEmployees` lines with seeded amounts.
PayrollSheet GenerateSheet(Connection &db, const PayrollLayout &layout, int year, int month, QRandomGenerator &rng)
{
    // Takes rng by reference, so that successive sheets get different amounts while the seed keeps
    // the whole run repeatable.
    PayrollSheet s = LoadPayrollSheet(db, layout, QString::number(year), QString::number(month), QStringLiteral("管理员"));
    for (int e = 0; e < kEmployees; ++e) {
        const int r = s.lines.appendRow();
        // The same codes, 000001 to 002000, return in each month, which gives the summary by
        // employee twelve months to add up.
        s.lines.setValue(r, u"BM", QStringLiteral("%1").arg(e + 1, 6, 10, QChar(u'0')));
        s.lines.setValue(r, u"MC", QStringLiteral("员工%1").arg(e + 1));
        s.lines.setValue(r, u"FYLX", e % 3 ? kAdminExpense : kSalesExpense);
        // Whole cents divided by 100 as Decimal give exact amounts, here 0.00 to 1999.99;
        // deductions stay below 200.
        for (const PayrollItem &i : layout.earnings)
            s.lines.setValue(r, i.column, QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(200000))) / Decimal(100)));
        for (const PayrollItem &i : layout.deductions)
            s.lines.setValue(r, i.column, QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(20000))) / Decimal(100)));
    }
    return s;
}

// The clock covers computing, reading the tax table and saving. Generating the sheet and deleting
// it are paused, and the delete lets the next pass save the same month afresh.
void ComputeAndSaveSheet(benchmark::State &state, size_t k)
{
    Connection &db = *g_kinds[k].db;
    const PayrollLayout layout = LoadPayrollLayout(db);
    QRandomGenerator rng(20260312);
    for (auto _ : state) {
        state.PauseTiming();
        PayrollSheet s = GenerateSheet(db, layout, 2030, 1, rng);
        state.ResumeTiming();
        ComputePayroll(s.lines, layout, LoadTaxTable(db), true);
        SavePayrollSheet(db, s);
        state.PauseTiming();
        db.execute(QStringLiteral("delete from GZ_MX where ND = '2030'"));
        db.execute(QStringLiteral("delete from GZ_ZB where ND = '2030'"));
        state.ResumeTiming();
    }
}

void YearlySummary(benchmark::State &state, size_t k, bool byEmployee)
{
    // 2024 is the last of the five filled years, so 12 of the 60 sheets belong to it.
    Connection &db = *g_kinds[k].db;
    for (auto _ : state)
        benchmark::DoNotOptimize(byEmployee ? PayrollByEmployee(db, QStringLiteral("2024"))
                                            : PayrollByMonth(db, QStringLiteral("2024")));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ok = OpenFilledKinds(g_dir, g_kinds, [](Connection &db) {
        GenerateItemsAndBrackets(db);
        const PayrollLayout layout = LoadPayrollLayout(db);
        QRandomGenerator rng(20260313);
        const LoginContext login = [] {
            LoginContext ctx;
            ctx.UserCode = QStringLiteral("000");
            ctx.UserDisplayName = QStringLiteral("管理员");
            ctx.WorkingDate = QDate(2026, 1, 5);
            return ctx;
        }();
        const QList<TaxBracket> table = LoadTaxTable(db);
        for (int y = 2020; y < 2020 + kYears; ++y)
            for (int m = 1; m <= 12; ++m) {
                // One sheet at a time is made, saved and then audited, as the summaries are meant
                // to run over audited sheets.
                PayrollSheet s = GenerateSheet(db, layout, y, m, rng);
                SavePayrollSheet(db, s);
                AuditPayroll(db, s, layout, table, true, login);
            }
        return QStringLiteral("%1 audited sheets of %2 employees").arg(kYears * 12).arg(kEmployees);
    });
    // Nothing is registered unless the fill succeeded.
    if (!ok)
        return 1;
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string name = g_kinds[k].name.toStdString();
        // The fixed count bounds the untimed work: the library would otherwise choose the passes
        // from the timed part, and each one also generates 2,000 lines.
        benchmark::RegisterBenchmark(("ComputeAndSave2000Lines/" + name).c_str(), ComputeAndSaveSheet, k)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("SummaryByEmployee/" + name).c_str(), YearlySummary, k, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SummaryByMonth/" + name).c_str(), YearlySummary, k, false)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseKinds(g_kinds);
    return 0;
}
