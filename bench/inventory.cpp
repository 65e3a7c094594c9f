// The inventory lookups on generated data: AdjustedPrice over 200,000 audited price adjustments
// of 5 lines (1,000,000 lines) against the same over 2,000 (10,000 lines), both with about ten
// adjustment lines per device, so that the two differ only in the size of the tables; and the
// two stock
// extractions (expired stock of a warehouse, cost differences of a warehouse) on 100,000 stock
// rows of which 5,000 match. SQLite always; PostgreSQL too when MEDDESK_TEST_PG ("host:port")
// names a server.
//
//   cmake --build build --target bench_inventory && build/bench/bench_inventory
#include "BenchKinds.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "documents/DocumentRows.h"
#include "documents/inventory/CostAdjustment.h"
#include "documents/inventory/StockDocumentLines.h"
#include "services/PriceLookups.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;

namespace {

// Stock rows take their device as r % kGoods, so 100,000 rows give each of the 5,000 items 20
// rows.
constexpr int kGoods = 5000;
constexpr int kLinesPerDocument = 5;
constexpr int kStockRows = 100000;
constexpr int kLinesPerDevice = 10; // adjustment lines of one device

// Turns a zero-based index into a one-based code: 0 gives G00001 and 4999 gives G05000. The width
// of 5 is a minimum, so index 99999 gives G100000 and codes stay distinct beyond it.
QString goods(int i) { return QStringLiteral("G%1").arg(i + 1, 5, 10, QChar(u'0')); }
// Amounts are passed as whole cents and divided as Decimal, so no binary fraction enters the
// stored values: 300 becomes 3 and 12 becomes 0.12.
QVariant dec(int cents) { return QVariant::fromValue(Decimal(cents) / Decimal(100)); }
// The devices the adjustment lines of `documents` documents spread over.
int devicesOf(int documents) { return documents * kLinesPerDocument / kLinesPerDevice; }

// `documents` audited adjustments with ids beginning with `prefix`.
void generateAdjustments(Connection &db, const QString &prefix, int documents)
{
    // A fixed seed, restarted on every call, gives both database kinds the same documents and
    // makes runs comparable.
    QRandomGenerator rng(20261227);
    Transaction tx(db);
    auto head = db.prepare(QStringLiteral("insert into TJD_ZB(ID, RQ, BMBM, SSSJ1, SSSJ2, SH) values(?, ?, ?, ?, ?, 'T')"));
    auto line = db.prepare(QStringLiteral("insert into TJD_MX(ID, XH, SPBM, LSJ, PFJ) values(?, ?, ?, ?, ?)"));
    // The bound of 4 in the draw below must equal the length of this array. The benchmark asks for
    // department 01, so about a quarter of the documents carry exactly that value.
    const char *depts[] = {"%", "01", "0101", "02"};
    for (int d = 0; d < documents; ++d) {
        // Start days run from 2024-01-01 to 2026-06-18 and each period lasts 30 days more. The day
        // looked up, 2025-03-05, is day 429, so documents starting on days 399 to 429 span it,
        // about 3 percent of them.
        const QDate from = QDate(2024, 1, 1).addDays(rng.bounded(900));
        const QString id = prefix + QStringLiteral("%1").arg(d, 7, 10, QChar(u'0'));
        head.exec({id, DayStartText(from), QString::fromLatin1(depts[rng.bounded(4)]), DayStartText(from),
                   DayStartText(from.addDays(30))});
        // Devices are drawn at random, so ten lines per device is an average and one document may
        // name a device twice. For 2,000 documents the draw is over 1,000 devices, for 200,000
        // over 100,000.
        for (int l = 0; l < kLinesPerDocument; ++l) {
            const QVariant price = dec(800 + static_cast<int>(rng.bounded(400)));
            line.exec({id, l + 1, goods(static_cast<int>(rng.bounded(devicesOf(documents)))), price, price});
        }
    }
    tx.commit();
}

void generateStock(Connection &db)
{
    Transaction tx(db);
    auto item = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, LB, QY_FLAG) values(?, ?, 'A', 5, '01', 'T')"));
    for (int i = 0; i < kGoods; ++i)
        item.exec({goods(i), QStringLiteral("器械%1").arg(i)});
    auto row = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, "
                                         "CBJJ, YXQZ) values('01', ?, '仓', ?, ?, '', '', '', ?, ?, 2, ?)"));
    for (int r = 0; r < kStockRows; ++r) {
        // Every 20th row of warehouse 01 expired, of warehouse 02 empty with a value left.
        const bool second = r % 2 == 1;
        // Even rows belong to warehouse 01 and odd rows to 02, so r / 2 counts within a warehouse.
        // One in ten of its 50,000 rows matches: r = 0, 20, 40 in the first and 1, 21, 41 in the
        // second, 5,000 each.
        const bool match = (r / 2) % 10 == 0;
        // The two dates lie far on either side of the present, so the number of expired rows does
        // not change with the day of the run.
        const QDate expiry = !second && match ? QDate(2020, 1, 1) : QDate(2099, 1, 1);
        // An ordinary row holds 3 pieces worth 6, which agrees with the cost of 2 in the insert. A
        // matching row of warehouse 02 holds 0 pieces but still 0.12 of value, the difference the
        // cost extraction looks for.
        row.exec({second ? QStringLiteral("02") : QStringLiteral("01"), goods(r % kGoods), QStringLiteral("P%1").arg(r),
                  second && match ? dec(0) : dec(300), second && match ? dec(12) : dec(600), DayStartText(expiry)});
    }
    tx.commit();
}

// The count passed as documents must be the one the database was filled with, because it sets the
// range of codes the lookups cycle through.
void adjustedPrice(benchmark::State &state, Connection *db, int documents)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(AdjustedPrice(*db, QStringLiteral("01"), goods(i++ % devicesOf(documents)),
                                               QStringLiteral("LSJ"), QDate(2025, 3, 5)));
}

void expired(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state) {
        // The impossible condition yields the table's columns without rows. Each iteration needs a
        // fresh empty set, or the lines of the previous one would still be in it; this small
        // select is therefore part of the measured time.
        DocumentRows lines(db->select(QStringLiteral("select * from BSD_MX where 1 = 0")));
        rows = AddExpiredStockLines(*db, lines, -1, {QStringLiteral("01"), QStringLiteral("01"), false});
    }
    state.counters["rows"] = rows;
}

void costDifferences(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state) {
        DocumentRows lines(db->select(QStringLiteral("select * from TZD_MX where 1 = 0")));
        ExtractCostDifferences(*db, lines, QStringLiteral("TZ1"), QStringLiteral("01"), QStringLiteral("02"));
        rows = lines.rowCount();
    }
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    // Declared before the connection lists so that the directories are destroyed after them.
    QTemporaryDir smallDir, largeDir;
    std::vector<bench::Kind> small, large;
    // Returns the filler for one size. The inner lambda copies the count, since the parameter is
    // gone by the time the filler runs.
    auto fill = [](int documents) {
        return [documents](Connection &db) {
            generateStock(db);
            generateAdjustments(db, QStringLiteral("TJ"), documents);
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze"));
            return QStringLiteral("%1 adjustment lines, %2 stock rows").arg(documents * kLinesPerDocument).arg(kStockRows);
        };
    };
    if (!bench::OpenFilledKinds(smallDir, small, fill(2000)) || !bench::OpenFilledKinds(largeDir, large, fill(200000)))
        return 1;
    // Comparing the set pointer with &small picks both the name suffix and the document count,
    // which must agree with the fill above: 2,000 documents of 5 lines are the 10k set, 200,000
    // the 1M set.
    for (auto *set : {&small, &large})
        for (bench::Kind &k : *set) {
            Connection *db = k.db.get();
            const std::string n = k.name.toStdString() + (set == &small ? "/10k" : "/1M");
            benchmark::RegisterBenchmark(("AdjustedPrice/" + n).c_str(), adjustedPrice, db, set == &small ? 2000 : 200000)
                ->Unit(benchmark::kMicrosecond);
            // Both sets hold the same 100,000 stock rows, so the extractions are registered for
            // one of them only.
            if (set == &large) {
                benchmark::RegisterBenchmark(("ExpiredStockExtraction/" + n).c_str(), expired, db)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("CostDifferenceExtraction/" + n).c_str(), costDifferences, db)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::CloseKinds(small);
    bench::CloseKinds(large);
    return 0;
}
