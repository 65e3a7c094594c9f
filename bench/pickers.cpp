// The picker queries on generated data: the device picker's first page and a pinyin search
// over 100,000 devices, the device-in-stock picker's first page and the batch picker over
// 100,000 stock rows. SQLite always; PostgreSQL too when MEDDESK_TEST_PG ("host:port") names
// a server.
//
//   cmake --build build --target bench_pickers && build/bench/bench_pickers
#include "BenchKinds.h"
#include "accounts/AccountSets.h"
#include "pickers/PickerQueries.h"
#include "services/Pinyin.h"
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

// Fills devices and stock rows from a fixed seed and times the picker queries on them. main
// replaces the devices of each opened database, then registers seven cases per kind, each given a
// plain pointer to that kind's connection. The device cases go through OpenGoodsPickerPage, the
// in-stock cases through OpenGoodsInStockPage and the batch cases through OpenBatchList. Most of
// them publish their row count as a counter, which shows whether two runs or two kinds worked on
// the same result.
constexpr int kDevices = 100000;
constexpr int kStockRows = 100000;
constexpr int kPageSize = 30; // the default PageSize2 of an account set

// Turns a zero-based index into a six-digit code: 0 gives 000001 and 99999 gives 100000. The fill
// and the batch cases both use it, so they agree on which device is meant.
QString deviceCode(int i)
{
    return QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0'));
}

void generate(Connection &db)
{
    // The bounds 10 and 16 in the name draw below are the lengths of these two arrays and must
    // change with them.
    static const char16_t *kPrefixes[] = {u"医用", u"一次性", u"电子", u"数字", u"无菌", u"便携式", u"全自动", u"儿童", u"家用", u"医用外科"};
    static const char16_t *kItems[] = {u"血压计", u"体温计", u"口罩", u"注射器", u"输液器", u"敷料", u"导尿管", u"检查手套",
                                       u"绷带", u"血糖仪", u"雾化器", u"轮椅", u"拐杖", u"听诊器", u"创可贴", u"棉签"};
    // The fixed seed gives the same data in each run. Adding or removing a draw shifts all the
    // values drawn after it.
    QRandomGenerator rng(20261227);
    Transaction tx(db);
    auto device = db.prepare(QStringLiteral("insert into BM_SP(BM, TM, MC, JP, XHGG, LB, YXQX, JJ, LSJ, QY_FLAG) "
                                            "values(?, ?, ?, ?, ?, ?, 360, ?, ?, 'T')"));
    for (int i = 0; i < kDevices; ++i) {
        // There are 10 * 16 * 1000 = 160,000 possible names, so some devices share a name; the
        // code and the barcode tell them apart.
        const QString name = QString::fromUtf16(kPrefixes[rng.bounded(10)]) + QString::fromUtf16(kItems[rng.bounded(16)])
                             + QString::number(rng.bounded(1000));
        // The barcode is 69 and the index padded to eleven digits, thirteen in all. Categories run
        // from 01 to 09, and the two prices stay below 1000 and 2000.
        device.exec({deviceCode(i), QStringLiteral("69%1").arg(i, 11, 10, QChar(u'0')), name, PinyinInitials(name),
                     QStringLiteral("型号%1").arg(rng.bounded(50)), QStringLiteral("0%1").arg(rng.bounded(9) + 1),
                     QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(100000))) / Decimal(100)),
                     QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(200000))) / Decimal(100))});
    }
    // Stock rows: three departments with two warehouses each, batches spread over the devices;
    // device 000001 holds 200 batches in department 01.
    auto stock = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, CBJJ, "
                                           "YXQZ, ZT) values(?, ?, ?, ?, '', '', '', ?, ?, 3, ?, 0)"));
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < kStockRows; ++i) {
        // The first 200 rows are pinned to one device and department so that the batch picker has
        // a long list to show. Spread evenly, 100,000 rows over as many devices would leave about
        // one batch each.
        const bool hot = i < 200;
        const QString dept = hot ? QStringLiteral("01") : QStringLiteral("0%1").arg(rng.bounded(3) + 1);
        // The warehouse code starts with its department's code, such as 0102 in department 01.
        const QString store = dept + QStringLiteral("0%1").arg(rng.bounded(2) + 1);
        const QString spbm = hot ? deviceCode(0) : deviceCode(static_cast<int>(rng.bounded(kDevices)));
        // About one row in twenty has no expiry date, so the queries meet nulls too; the others
        // expire within 1,000 days of the start of 2026.
        const QVariant expiry = rng.bounded(20) == 0 ? QVariant() : QVariant(base.addDays(rng.bounded(1000)));
        // Quantities run from -5 to 94, so zero and negative stock occur. The batch number holds
        // the row index, which keeps the stock rows distinct.
        stock.exec({dept, store, spbm, QStringLiteral("B%1").arg(i), store + QStringLiteral("库"),
                    static_cast<int>(rng.bounded(100)) - 5, expiry});
    }
    tx.commit();
}

void devicePickerFirstPage(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    GoodsPickerFilter f;
    f.maySeeAllGoods = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenGoodsPickerPage(*db, f, kPageSize, 1, records, pages).rowCount());
    // Shows the count that the last pass left in records.
    state.counters["records"] = records;
}

void devicePickerPinyinSearch(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    GoodsPickerFilter f;
    f.searchItem = QStringLiteral("简拼");
    // The initials of 医用口罩. That is one of 160 pairs of prefix and item, so about 625 devices
    // carry them.
    f.searchText = QStringLiteral("yykz");
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenGoodsPickerPage(*db, f, kPageSize, 1, records, pages).rowCount());
    state.counters["matches"] = records;
}

void devicePickerLaterPage(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    // Page 1000 at 30 rows ends at row 30,000 of 100,000, so the cost of reaching a deep page
    // shows. The filter is left at its defaults.
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenGoodsPickerPage(*db, {}, kPageSize, 1000, records, pages).rowCount());
}

void inStockFirstPage(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    GoodsInStockFilter f;
    // Department 01 holds the 200 pinned rows and about a third of the rest, some 33,000 stock
    // rows.
    f.dept = QStringLiteral("01");
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenGoodsInStockPage(*db, f, kPageSize, 1, records, pages).rowCount());
    state.counters["records"] = records;
}

void inStockPinyinSearch(benchmark::State &state, Connection *db)
{
    int records = 0, pages = 0;
    GoodsInStockFilter f;
    // The same search text as in the device picker, here limited to the stock of one department.
    f.dept = QStringLiteral("01");
    f.searchItem = QStringLiteral("简拼");
    f.searchText = QStringLiteral("yykz");
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenGoodsInStockPage(*db, f, kPageSize, 1, records, pages).rowCount());
    state.counters["matches"] = records;
}

void batchPicker(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state) {
        // Asks for the device of the 200 pinned rows with no warehouse given, so both warehouses
        // of the department count.
        rows = OpenBatchList(*db, QStringLiteral("01"), {}, deviceCode(0)).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["batches"] = rows;
}

void batchPickerOneWarehouse(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state) {
        // The pinned rows were dealt at random to 0101 and 0102, so about half of them lie in this
        // warehouse.
        rows = OpenBatchList(*db, QStringLiteral("01"), QStringLiteral("0101"), deviceCode(0)).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["batches"] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared before kinds, so it outlives the connections and its folder is removed last.
    QTemporaryDir dir;
    std::vector<bench::Kind> kinds;
    if (!bench::OpenFilledKinds(dir, kinds, [](Connection &db) {
            // The generated codes start at 000001, so devices already in the table could clash
            // with them and would also change the counts.
            db.execute(QStringLiteral("delete from BM_SP"));
            generate(db);
            db.execute(QStringLiteral("analyze"));
            return QStringLiteral("%1 devices and %2 stock rows").arg(kDevices).arg(kStockRows);
        }))
        return 1;

    for (bench::Kind &k : kinds) {
        // The pointer stays owned by kinds, which therefore must not change or close until the
        // benchmarks have run.
        Connection *db = k.db.get();
        const std::string n = k.name.toStdString();
        benchmark::RegisterBenchmark(("DevicePickerFirstPage/" + n).c_str(), devicePickerFirstPage, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DevicePickerPinyinSearch/" + n).c_str(), devicePickerPinyinSearch, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DevicePickerPage1000/" + n).c_str(), devicePickerLaterPage, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("InStockPickerFirstPage/" + n).c_str(), inStockFirstPage, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("InStockPickerPinyinSearch/" + n).c_str(), inStockPinyinSearch, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BatchPicker/" + n).c_str(), batchPicker, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BatchPickerOneWarehouse/" + n).c_str(), batchPickerOneWarehouse, db)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bench::CloseKinds(kinds);
    return 0;
}
