// The stocktake's line generations on 200,000 stock rows, of which 20,000 (5,000 devices of 4
// batches) lie in the counted warehouse and the rest in nine others: from a preparation table of
// 5,000 devices (every other one counted one above its book) and from the warehouse's book stock;
// and the read of a stocktake terminal's file of 10,000 rows.
// SQLite always; PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_stocktake && build/bench/bench_stocktake
#include "BenchKinds.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "documents/DocumentRows.h"
#include "documents/inventory/Stocktake.h"

#include "../tests/support/XlsParts.h"

#include <QFile>

#include <benchmark/benchmark.h>

using namespace meddesk;

namespace {

constexpr int kDevices = 5000;
constexpr int kBatches = 4;
constexpr int kWarehouses = 10;
constexpr int kStockRows = 200000;
constexpr int kTerminalRows = 10000;

QString device(int i) { return QStringLiteral("G%1").arg(i + 1, 5, 10, QChar(u'0')); }
QVariant dec(int cents) { return QVariant::fromValue(Decimal(cents) / Decimal(100)); }

QString fill(Connection &db)
{
    Transaction tx(db);
    auto item = db.prepare(QStringLiteral("insert into BM_SP(BM, TM, MC, CB_FLAG, JJ, LB, HWBH, QY_FLAG) "
                                          "values(?, ?, ?, ?, 5, '01', 'H1', 'T')"));
    for (int i = 0; i < kDevices; ++i)
        item.exec({device(i), QString::number(6900000000LL + i), QStringLiteral("器械%1").arg(i),
                   i % 5 == 0 ? QStringLiteral("M") : QStringLiteral("A")});
    auto row = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, "
                                         "KCJE, CBJJ, YXQZ) values('01', ?, '仓', ?, ?, '', '', '', 3, 6, 2, ?)"));
    // Warehouse "01" takes the first 20,000 rows: each device's four batches.
    for (int r = 0; r < kStockRows; ++r) {
        const int warehouse = r < kDevices * kBatches ? 1 : 2 + r % (kWarehouses - 1);
        row.exec({QStringLiteral("%1").arg(warehouse, 2, 10, QChar(u'0')), device((r / kBatches) % kDevices),
                  QStringLiteral("P%1").arg(r), DayStartText(QDate(2027, 1, 1).addDays(r % kBatches))});
    }
    auto count = db.prepare(QStringLiteral("insert into PDD_FB(CKBM, XH, SPBM, SPMC, CB, SPSL) values('01', ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kDevices; ++i)
        count.exec({i + 1, device(i), QStringLiteral("器械%1").arg(i), i % 5 == 0 ? QStringLiteral("M") : QStringLiteral("A"),
                    dec((kBatches * 3 + i % 2) * 100)});
    tx.commit();
    if (db.kind() == DBKind::Server)
        db.execute(QStringLiteral("analyze"));
    return QStringLiteral("%1 stock rows, %2 counted devices").arg(kStockRows).arg(kDevices);
}

const StockLinePlace kPlace{QStringLiteral("01"), QStringLiteral("01"), false};

void fromPreparation(benchmark::State &state, Connection *db)
{
    int lines = 0;
    for (auto _ : state) {
        DocumentRows rows(db->select(QStringLiteral("select * from PDD_MX where 1 = 0")));
        GenerateFromPreparation(*db, kPlace, QStringLiteral("PD1"), rows);
        lines = rows.rowCount();
    }
    state.counters["lines"] = lines;
}

void fromBookStock(benchmark::State &state, Connection *db)
{
    int lines = 0;
    for (auto _ : state) {
        DocumentRows rows(db->select(QStringLiteral("select * from PDD_MX where 1 = 0")));
        lines = GenerateFromBookStock(*db, kPlace, BookStockFilter{}, QStringLiteral("PD1"), rows);
    }
    state.counters["lines"] = lines;
}

// A terminal file of numeric barcodes over the devices, written once.
const QString &terminalFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QList<QVariantList> cells{{QStringLiteral("条码"), QStringLiteral("数量")}};
        for (int r = 0; r < kTerminalRows; ++r)
            cells.append({static_cast<double>(6900000000LL + r % kDevices), static_cast<double>(r % 7)});
        const QString p = dir.filePath(QStringLiteral("terminal.xls"));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(test::compoundFile(test::xlsWorkbook(QStringLiteral("Sheet1"), cells)));
        return p;
    }();
    return path;
}

void terminal(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state) {
        const TerminalRead read = ReadTerminalFile(*db, terminalFile());
        if (!read.complete())
            state.SkipWithError("a barcode matched no device");
        rows = read.rows.rowCount();
    }
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    return bench::RunOnFilledKinds(argc, argv, fill,
                                   {{"GenerateFromPreparation", fromPreparation},
                                    {"GenerateFromBookStock", fromBookStock},
                                    {"TerminalFile10k", terminal}});
}
