// Vouchers on an account set holding 1,000,000 stored voucher lines: the next machine voucher
// number of a prefix, and the save and audit of a 1,000-line voucher. The file kind always runs;
// the server kind runs when MEDDESK_TEST_PG ("host:port") names a PostgreSQL server.
//
//   build/bench/bench_vouchers [--benchmark_filter=...]
#include "BenchKinds.h"
#include "data/DocumentData.h"

#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "context/LoginContext.h"
#include "ledger/Vouchers.h"
#include "sql/Catalogue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

// Size of the stored data that Prepared puts into each account set before a benchmark measures
// anything on it.
constexpr int kStoredLines = 1000000;
constexpr int kVoucherLines = 1000;

// User code 0007 and the date 2026-01-05 are also the arguments NextMachineNumber passes, so both
// benchmarks work for the same user and day.
LoginContext BenchLogin()
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("0007");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.WorkingDate = QDate(2026, 1, 5);
    return ctx;
}

// Declared before g_kinds, so at exit the folder is destroyed after the list of connections.
QTemporaryDir g_dir;
std::vector<Kind> g_kinds;

// Builds and fills the account set of kind k on first use and returns the same connection
// afterwards, so a kind that the filter leaves out costs no fill. The flags have two slots, so k
// must be 0 or 1.
Connection &Prepared(size_t k)
{
    static bool filled[2] = {false, false};
    if (!filled[k]) {
        BuildAccountSet(*g_kinds[k].db, Catalogue::builtIn(), false, 0);
        FillVouchers(*g_kinds[k].db, kStoredLines);
        filled[k] = true;
    }
    return *g_kinds[k].db;
}

void NextMachineNumber(benchmark::State &state, size_t k)
{
    // Outside the loop, so the long first fill is not part of the measured time.
    Connection &db = Prepared(k);
    for (auto _ : state) {
        Transaction tx(db); // rolled back: the number is only read
        benchmark::DoNotOptimize(MachineVoucherNumber(db, QDate(2026, 1, 5), QStringLiteral("0007"), u'9'));
    }
}

void SaveAndAuditLongVoucher(benchmark::State &state, size_t k)
{
    Connection &db = Prepared(k);
    LoginContext login = BenchLogin();
    VoucherService service(db, VoucherEditor::Entry, login);
    // Messages are swallowed and every prompt is answered with yes; a question during save or
    // audit would otherwise hold up an unattended run.
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    setPromptHandler([](const QString &, const QString &, int) { return IdYes; });
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        // n starts at 0 on each call, so five iterations use the numbers BENCH1 to BENCH5.
        service.load(QStringLiteral("BENCH%1").arg(++n), doc);
        // Whatever lines the loaded document brings are dropped, so that exactly kVoucherLines are
        // saved.
        while (doc.lines.rowCount() > 0)
            doc.lines.removeRow(0);
        for (int i = 0; i < kVoucherLines; ++i) {
            const int r = doc.lines.appendRow();
            doc.lines.setValue(r, u"ID", doc.number);
            doc.lines.setValue(r, u"XH", static_cast<long long>(r + 1));
            doc.lines.setValue(r, u"ZY", QStringLiteral("结转"));
            doc.lines.setValue(r, u"KMBM", QStringLiteral("1122"));
            // Even i fills JFJE and odd i DFJE: 500 lines of 12 each, so both columns add up to
            // 6000.
            doc.lines.setValue(r, i % 2 ? u"DFJE" : u"JFJE", QVariant::fromValue(Decimal(12)));
        }
        state.ResumeTiming();
        if (!service.save(doc, SaveMode::Quiet) || !service.audit(doc))
            state.SkipWithError("the voucher did not save or audit");
        // Undoing is untimed. The audit is cancelled first, then the voucher removed, so the
        // stored amount of data does not grow from round to round.
        state.PauseTiming();
        service.cancel(doc);
        service.remove(doc);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The kinds must be open before registration: their names go into the benchmark names, and k
    // is an index into this list.
    g_kinds = OpenKinds(g_dir);
    for (size_t k = 0; k < g_kinds.size(); ++k) {
        const std::string name = g_kinds[k].name.toStdString();
        benchmark::RegisterBenchmark(("MachineVoucherNumber/" + name).c_str(), NextMachineNumber, k)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SaveAndAudit1000Lines/" + name).c_str(), SaveAndAuditLongVoucher, k)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the databases while g_dir, which is destroyed only after main returns, still exists.
    CloseKinds(g_kinds);
    return 0;
}
