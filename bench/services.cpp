// The shared routines under load: line recalculation as a long document is typed in, and the
// numbered save of new documents on a file account set.
//
//   build/bench/bench_services [--benchmark_filter=...]
#include "accounts/AccountSets.h"
#include "base/Messages.h"
#include "services/DocNumbers.h"
#include "services/LineArithmetic.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace meddesk;

namespace {

// Prime to the seven fields cycled in RecalculateLines. A multiple of 7 would tie each line to a
// single field, because the line and the field are both taken from the same counter.
constexpr int kLines = 1000;
constexpr int kRecalculations = 100000;
constexpr int kSaves = 10000;

// Sets only the inputs SL, MJSL, YJ, ZK, RT and ZP. The other columns stay as appendRow leaves
// them until the recalculation writes to them.
RowSet MakeLines()
{
    QList<RowSetColumn> columns;
    // The order matters: RecalculateLines reads column 10 by index, which is JE when counted from
    // zero here.
    for (const char *name : {"SL", "JS", "SS", "MJSL", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "RT", "JE", "SE", "HJ"})
        columns.append({QString::fromLatin1(name), FieldType::Number});
    columns.append({QStringLiteral("ZP"), FieldType::Text});
    RowSet rows(columns);
    for (int i = 0; i < kLines; ++i) {
        const int r = rows.appendRow();
        // Runs from 1 to 37 and starts over, so row 36 gets 37 and row 37 gets 1.
        rows.setValue(r, u"SL", QVariant::fromValue(Decimal(1 + i % 37)));
        rows.setValue(r, u"MJSL", QVariant::fromValue(Decimal(10)));
        // Parsed from text, so no binary floating-point literal enters the price. Row 0 gets
        // 123.4567 and row 999 gets 1122.4567.
        rows.setValue(r, u"YJ", QVariant::fromValue(Decimal::fromString(u"123.4567") + Decimal(i)));
        rows.setValue(r, u"ZK", QVariant::fromValue(Decimal(90 + i % 10)));
        // Odd rows get 13 and even rows 17, so neighbouring lines differ in rate.
        rows.setValue(r, u"RT", QVariant::fromValue(Decimal(i % 2 ? 13 : 17)));
        rows.setValue(r, u"ZP", QStringLiteral("F"));
    }
    return rows;
}

// 100,000 edits spread over a 1,000-line document, cycling through the fields a user types.
void RecalculateLines(benchmark::State &state, LineKind kind)
{
    const QString fields[] = {QStringLiteral("YJ"), QStringLiteral("SL"), QStringLiteral("ZK"), QStringLiteral("DJ"),
                              QStringLiteral("RT"), QStringLiteral("HJ"), QStringLiteral("JS")};
    LineSettings settings;
    settings.salesAmountDecimals = 1;
    // Built once, outside the timing. Later iterations go on editing the values that earlier ones
    // left behind.
    RowSet rows = MakeLines();
    LineGuards guards;
    for (auto _ : state) {
        for (int i = 0; i < kRecalculations; ++i)
            LineFieldEdited(kind, fields[i % 7], rows, i % kLines, guards, settings);
        // Reading a result and handing it to the library keeps the optimiser from discarding the
        // work.
        benchmark::DoNotOptimize(rows.value(kLines - 1, 10));
    }
    state.SetItemsProcessed(state.iterations() * kRecalculations);
}

void BM_RecalcPurchaseLines(benchmark::State &state) { RecalculateLines(state, LineKind::Purchase); }
void BM_RecalcSalesLines(benchmark::State &state) { RecalculateLines(state, LineKind::Sales); }
BENCHMARK(BM_RecalcPurchaseLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcSalesLines)->Unit(benchmark::kMillisecond);

// 10,000 new documents numbered and saved one after the other on a fresh file account set: the
// number asked, checked free and written with the header in one transaction, the counter stored.
void BM_NumberedSavesFile(benchmark::State &state)
{
    // Declared before the connection and so destroyed after it: the database is let go before its
    // folder is removed.
    QTemporaryDir dir;
    Connection db(QStringLiteral("bench"));
    ConnectionParams params;
    params.kind = DBKind::File;
    params.file = dir.filePath(QStringLiteral("bench.db"));
    db.open(params);
    if (!BuildAccountSet(db, Catalogue::builtIn(), false, 0)) {
        state.SkipWithError("the account set could not be built");
        return;
    }
    DocNoContext ctx;
    ctx.userCode = QStringLiteral("0001");
    ctx.userNumber = QStringLiteral("0001");
    ctx.userDisplayName = QStringLiteral("张三");
    ctx.numberMarker = QStringLiteral("01");
    // A fixed date gives the numbering the same context on whatever day the benchmark runs.
    ctx.workingDate = QDate(2026, 3, 5);
    ctx.idlx = 1;
    const QString kind = QStringLiteral("RKD");
    const QString table = QStringLiteral("RKD_ZB");
    for (auto _ : state) {
        state.PauseTiming();
        // Both tables are emptied with the clock stopped, so an iteration starts without headers
        // or GG_LSH rows left by the one before.
        db.execute(QStringLiteral("delete from RKD_ZB"));
        db.execute(QStringLiteral("delete from GG_LSH"));
        state.ResumeTiming();
        for (int i = 0; i < kSaves; ++i) {
            const QString number = NextDocNo(db, ctx, kind);
            {
                // The inner block ends the transaction before SaveDocNo runs. An exception before
                // the commit leaves the block without reaching SaveDocNo.
                Transaction tx(db);
                CheckDocNoFree(db, table, number);
                db.execute(QStringLiteral("insert into RKD_ZB(ID, ZDR, BMBM) values(?, ?, ?)"),
                           {number, ctx.userDisplayName, QStringLiteral("01")});
                tx.commit();
            }
            SaveDocNo(db, ctx, kind, number);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSaves);
}
// One iteration is already 10,000 saves, so the count is fixed rather than left to the library.
BENCHMARK(BM_NumberedSavesFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Range messages of the generated data are not wanted on the terminal.
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows. Anything left besides the program name ends the
    // run before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
