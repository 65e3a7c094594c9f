// Paged device lists on a generated 100,000-row BM_SP: the first page with its count, a later
// page, a title sort (of the loaded page, and of the list through the database), pinyin
// searches, and a streamed spreadsheet export of the whole list. SQLite always; PostgreSQL too
// when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_lists && build/bench/bench_lists
#include "BenchKinds.h"
#include "accounts/AccountSets.h"
#include "services/GridLayout.h"
#include "services/PagedList.h"
#include "services/Pinyin.h"
#include "services/SpreadsheetExport.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <vector>

using namespace meddesk;

namespace {

// With 30 rows a page this makes 3,334 pages, so page 2000 in laterPage is well inside the list.
constexpr int kDevices = 100000;
constexpr int kPageSize = 30; // the default PageSize1 of an account set

void firstPage(benchmark::State &state, Connection *db)
{
    // OpenPagedList fills both on each call. The counter reported at the end is therefore the size
    // of the whole list, not of the page.
    int records = 0, pages = 0;
    for (auto _ : state) {
        RowSet rows = OpenPagedList(*db, QStringLiteral("BM_SP"), QStringLiteral("BM"), kPageSize, 1, {}, QStringLiteral("*"),
                                    records, pages);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["records"] = records;
}

// Measures how the cost grows with depth. Page 2000 holds rows 59,971 to 60,000, so 59,970 rows
// come before it in BM order.
void laterPage(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    for (auto _ : state) {
        RowSet rows = OpenPagedList(*db, QStringLiteral("BM_SP"), QStringLiteral("BM"), kPageSize, 2000, {}, QStringLiteral("*"),
                                    records, pages);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

// Times only the sort in memory; the page is read once before the loop. Compare it with
// sortThroughDatabase, which asks the database again on every iteration.
void sortLoadedPage(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    const RowSet rows = OpenPagedList(*db, QStringLiteral("BM_SP"), QStringLiteral("BM"), kPageSize, 1, {}, QStringLiteral("*"),
                                      records, pages);
    // The sort works on row numbers, not on the rows themselves, and starts from the loaded order
    // 0 to 29.
    QList<int> order;
    for (int r = 0; r < rows.rowCount(); ++r)
        order << r;
    // The column position is looked up once here, so the loop measures the sort alone.
    const int mc = rows.indexOf(u"MC");
    for (auto _ : state)
        benchmark::DoNotOptimize(SortedRowOrder(rows, mc, false, order));
}

// Sorting the whole list by a title needs the database, because the rows loaded so far are not the
// first ones in the new order. Each iteration fetches 200 rows from row 0 by LSJ, with BM as the
// key.
void sortThroughDatabase(benchmark::State &state, Connection *db)
{
    for (auto _ : state) {
        RowSet rows = FetchListRows(*db, QStringLiteral("BM_SP"), QStringLiteral("*"), {}, QStringLiteral("LSJ"), true,
                                    QStringLiteral("BM"), 0, 200);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

// The same memory sort as sortLoadedPage, but over all 100,000 rows, to show what sorting a fully
// loaded list costs. Only three columns are read, to keep the loaded set small.
void sortAllLoaded(benchmark::State &state, Connection *db)
{
    const RowSet rows = db->select(QStringLiteral("select BM, MC, LSJ from BM_SP"));
    QList<int> order;
    for (int r = 0; r < rows.rowCount(); ++r)
        order << r;
    const int mc = rows.indexOf(u"MC");
    for (auto _ : state)
        benchmark::DoNotOptimize(SortedRowOrder(rows, mc, false, order));
}

// The pattern is fixed at its start and open at its end, so an index on JP can serve it where the
// database allows. pinyinContains uses the same four letters through the filter the program
// builds, and the two figures are meant to be read together.
void pinyinPrefix(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    const SqlCondition prefix{QStringLiteral("JP like ?"), {QStringLiteral("YYKZ%")}};
    for (auto _ : state) {
        RowSet rows = OpenPagedList(*db, QStringLiteral("BM_SP"), QStringLiteral("BM"), kPageSize, 1, prefix, QStringLiteral("*"),
                                    records, pages);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    // Counts the matches on all pages, though at most 30 rows are fetched. A count of 0 would mean
    // that the search was timed on an empty result.
    state.counters["matches"] = records;
}

void pinyinContains(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    // The text is in small letters here, unlike the prefix above. The condition is built once, so
    // its construction is not part of the timing.
    const SqlCondition contains = GoodsFilterSql(QStringLiteral("简拼"), QStringLiteral("yykz"));
    for (auto _ : state) {
        RowSet rows = OpenPagedList(*db, QStringLiteral("BM_SP"), QStringLiteral("BM"), kPageSize, 1, contains,
                                    QStringLiteral("*"), records, pages);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["matches"] = records;
}

void searchAllFields(benchmark::State &state, Connection *db)
{
    // Searches for a Chinese word under the all-fields choice, in contrast to the two searches on
    // the 简拼 field.
    const SqlCondition all = GoodsFilterSql(kFilterAll, QStringLiteral("口罩"));
    int records = 0, pages = 0;
    for (auto _ : state) {
        RowSet rows = OpenPagedList(*db, QStringLiteral("BM_SP"), QStringLiteral("BM"), kPageSize, 1, all, QStringLiteral("*"),
                                    records, pages);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["matches"] = records;
}

// Times the export from the query to the written file, including the read from the database.
void exportWholeList(benchmark::State &state, Connection *db)
{
    // The directory lives as long as the function, so its creation and removal stay outside the
    // timing. The file name is fixed, so repeated iterations write to the same path.
    QTemporaryDir dir;
    for (auto _ : state) {
        // The titles and kinds below must follow the order of the selected columns, five of each.
        // A column added to the select needs its entry at the same place. The source is built anew
        // on each iteration because it reads from a running query.
        QueryExportSource source(db->run(QStringLiteral("select BM, MC, JP, XHGG, LSJ from BM_SP order by BM")),
                                 {{QStringLiteral("编码"), ColumnKind::Text},
                                  {QStringLiteral("名称"), ColumnKind::Text},
                                  {QStringLiteral("简拼"), ColumnKind::Text},
                                  {QStringLiteral("型号规格"), ColumnKind::Text},
                                  {QStringLiteral("零售价"), ColumnKind::Decimal}});
        ExportDataSet(dir.filePath(QStringLiteral("sp.xlsx")), {QStringLiteral("器械资料")}, source);
    }
}

void pinyinOfNames(benchmark::State &state)
{
    // The name mixes Chinese characters, spaces, digits and Latin letters, so the conversion meets
    // both characters that have a pinyin initial and ones that do not.
    const QString name = QStringLiteral("一次性使用无菌注射器 带针 5ml");
    for (auto _ : state)
        benchmark::DoNotOptimize(PinyinInitials(name));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    std::vector<bench::Kind> kinds;
    // Every kind is filled before a benchmark is registered; if that fails the program ends with 1
    // and measures nothing.
    if (!bench::OpenFilledKinds(dir, kinds, [](Connection &db) {
            bench::GenerateDevices(db, kDevices);
            // Gives the server's planner fresh statistics on the rows just inserted, since its
            // choice of plan depends on them.
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze BM_SP"));
            return QStringLiteral("account set and %1 devices").arg(kDevices);
        }))
        return 1;

    for (bench::Kind &k : kinds) {
        // A borrowed pointer: the connection stays owned by kinds, which must neither be closed
        // nor resized until the benchmarks have run.
        Connection *db = k.db.get();
        const std::string n = k.name.toStdString();
        benchmark::RegisterBenchmark(("FirstPage/" + n).c_str(), firstPage, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Page2000/" + n).c_str(), laterPage, db)->Unit(benchmark::kMillisecond);
        // Thirty rows sort too fast for milliseconds to be readable, hence the finer unit here.
        benchmark::RegisterBenchmark(("TitleSortOfLoadedPage/" + n).c_str(), sortLoadedPage, db)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("TitleSortThroughDatabase/" + n).c_str(), sortThroughDatabase, db)->Unit(benchmark::kMillisecond);
        // A fixed count keeps the sort of 100,000 rows from being repeated until the library is
        // satisfied; the export below runs just once for the same reason.
        benchmark::RegisterBenchmark(("TitleSortOf100kLoadedRows/" + n).c_str(), sortAllLoaded, db)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("PinyinPrefixSearch/" + n).c_str(), pinyinPrefix, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PinyinContainsSearch/" + n).c_str(), pinyinContains, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SearchAllFields/" + n).c_str(), searchAllFields, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Export100kRows/" + n).c_str(), exportWholeList, db)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    // Registered once, outside the loop over the kinds, because it uses no database.
    benchmark::RegisterBenchmark("PinyinInitialsOfAName", pinyinOfNames);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The connections are closed before dir goes out of scope and removes its files.
    bench::CloseKinds(kinds);
    return 0;
}
