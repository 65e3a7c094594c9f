// The sales outbound's lines on generated stock: 100,000 devices with 10 stock rows each
// (1,000,000 rows) in department 01, each row with its own serial number, and one device with 50
// batches. Times a scan up to the filled line (a plain barcode, a 20-character barcode parsed by
// its rule, a serial number in stock), a quantity spread over the 50 batches, and a 200-line
// retail sale from the combined method through the tendered cash and its allocation to the
// stored settlement lines. SQLite always;
// PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_salelines && build/bench/bench_salelines
#include "BenchKinds.h"
#include "barcodes/BarcodeRules.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "documents/DocumentRows.h"
#include "documents/sales/SalesLines.h"
#include "documents/sales/RetailCheckout.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/sales/SalesTerms.h"
#include "services/Allocation.h"
#include "services/SettlementMethods.h"

#include <benchmark/benchmark.h>

using namespace meddesk;

namespace {

constexpr int kDevices = 100000;
constexpr int kRowsPerDevice = 10;
// Applies to device 0 alone, so the stock comes to 99,999 * 10 + 50 = 1,000,040 rows.
constexpr int kSpreadBatches = 50;

// Six digits padded with zeros: device(7) is "D000007".
QString device(int i) { return QStringLiteral("D%1").arg(i, 6, 10, QChar(u'0')); }
// "69" and 11 digits make the 13 characters that the barcode rule in generate() takes as product
// code: barcode(7) is "6900000000007".
QString barcode(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QChar(u'0')); }
// Device in six digits, row in eight: serial(7, 4) is "SN00000700000004". No two stock rows share
// one.
QString serial(int i, int r) { return QStringLiteral("SN%1%2").arg(i, 6, 10, QChar(u'0')).arg(r, 8, 10, QChar(u'0')); }

// Fills one database inside a single transaction. The seed is fixed, so SQLite and PostgreSQL get
// the same quantities and dates and their times can be compared.
void generate(Connection &db)
{
    QRandomGenerator rng(20261227);
    Transaction tx(db);
    db.execute(QStringLiteral("insert into BM_BM(BM, MC) values('01', '门市部')"));
    // Emptied first, so that the four methods inserted next are the whole table; retailSale()
    // depends on '09' being among them.
    db.execute(QStringLiteral("delete from BM_JSFS"));
    db.execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('01', '现金', 0, 'T'), "
                              "('02', '银行卡', 1, 'T'), ('03', '代金券', 1, 'T'), ('09', '多帐户', 9, 'T')"));
    // 20 characters: the product code at 1-13, the batch at 14-20.
    db.execute(QStringLiteral("insert into SP_TMGZ(BM, CD, CPDM1, CPDM2, SCPH1, SCPH2, QY_FLAG) "
                              "values('01', 20, 1, 13, 14, 20, 'T')"));
    auto item = db.prepare(QStringLiteral("insert into BM_SP(BM, TM, MC, JP, CB_FLAG, JJ, PFJ, LSJ, DZ_FLAG, ZP_FLAG, "
                                          "KB_FLAG, QY_FLAG, LB, RT) values(?, ?, ?, ?, 'A', 5, 9, 12, 'T', 'F', 'F', 'T', "
                                          "'1', 13)"));
    auto stock = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, PSID, KCSL, KCJE, CBJJ, "
                                           "YXQZ, DWBM, DWMC) values('01', '01', '主仓', ?, ?, ?, ?, 0, ?, ?, 'S1', '供货商')"));
    for (int i = 0; i < kDevices; ++i) {
        item.exec({device(i), barcode(i), QStringLiteral("器械%1").arg(i), QStringLiteral("QX%1").arg(i)});
        // Device 0 is kept for spread(); the scans start at device 1 and meet devices with 10
        // rows.
        const int rows = i == 0 ? kSpreadBatches : kRowsPerDevice;
        // Quantities run from 1 to 5, so the 50 batches of device 0 hold at most 250 pieces. The
        // batch is "B" and six digits, the 7 characters at 14-20 of a long barcode. Expiry dates
        // rise with the row, since the random part of 0 to 4 days stays below the step of 7: row 3
        // falls between 2027-01-22 and 2027-01-26.
        for (int r = 0; r < rows; ++r)
            stock.exec({device(i), QStringLiteral("B%1").arg(r, 6, 10, QChar(u'0')), serial(i, r),
                        QVariant::fromValue(Decimal(1 + static_cast<int>(rng.bounded(5)))),
                        QVariant::fromValue(Decimal(3)),
                        QDateTime(QDate(2027, 1, 1).addDays(r * 7 + static_cast<int>(rng.bounded(5))), QTime(0, 0))});
    }
    tx.commit();
}

LoginContext benchLogin()
{
    LoginContext login;
    login.UserCode = QStringLiteral("000");
    login.UserDept = QStringLiteral("01");
    // Lies before the earliest expiry date generated, 2027-01-01, so no stock row has expired on
    // the working day.
    login.WorkingDate = QDate(2026, 12, 27);
    login.SJTrackField = QStringLiteral("YJ");
    return login;
}

// The state a scan works on: login, terms, line logic, and a document of one header row with its
// lines. The member order matters: lines is built from login and *terms, so it is declared after
// them and destroyed before them.
struct Desk {
    LoginContext login = benchLogin();
    std::optional<SalesTerms> terms;
    std::optional<SalesLines> lines;
    DocumentRows header, rows;
    // Built before the timed loop starts, so the queries made here don't count in the results.
    explicit Desk(Connection &db)
    {
        terms.emplace(db, login, SalesTermsPolicyOf(QStringLiteral("XSD")));
        lines.emplace(db, login, *terms);
        lines->setStockDept(QStringLiteral("01"), {QStringLiteral("01"), QStringLiteral("主仓")});
        // The condition 1 = 0 matches nothing, so the query supplies the table's columns without
        // rows; the single header row is appended by hand.
        header = DocumentRows(db.select(QStringLiteral("select * from XSD_ZB where 1 = 0")));
        header.appendRow();
        header.setValue(0, u"BMBM", QStringLiteral("01"));
        header.setValue(0, u"RQ", QDateTime(login.WorkingDate, QTime(0, 0)));
        rows = DocumentRows(db.select(QStringLiteral("select * from XSD_MX where 1 = 0")));
    }
    // Leaves one blank line at index 0, whatever the previous iteration left behind, be it one
    // filled line or a whole spread of batches. It runs inside the timed loops, so its small cost
    // is part of their results.
    void fresh()
    {
        while (rows.rowCount() > 0)
            rows.removeRow(0);
        rows.appendRow();
    }
};

// A plain barcode: the goods lookup with the stock sum, then the filled line.
void scanPlain(benchmark::State &state, Connection *db)
{
    Desk desk(*db);
    int i = 0;
    for (auto _ : state) {
        desk.fresh();
        // The step of 7919 has no common factor with 99,999, so the scans jump across the table
        // and meet all devices from 1 to 99,999 before one repeats: i = 0 gives device 1, i = 1
        // gives 7920. Device 0 with its 50 batches is left out by the leading 1.
        const RowSet goods = FindGoodsByText(*db, barcode(1 + (i++ * 7919) % (kDevices - 1)), desk.lines->goodsMatch(3));
        desk.lines->fillLine(desk.header, desk.rows, 0, goods);
    }
}

// A 20-character scan: its rule, the goods part looked up with the batch as stock condition.
void scanRule(benchmark::State &state, Connection *db)
{
    Desk desk(*db);
    int i = 0;
    for (auto _ : state) {
        desk.fresh();
        const int d = 1 + (i++ * 7919) % (kDevices - 1);
        // 13 + 7 = 20 characters, the length the stored rule is for. Device 7920 gives
        // "6900000007920B000003"; batch B000003 exists for all devices, as each has at least rows
        // 0 to 9.
        const QString text = barcode(d) + QStringLiteral("B000003");
        // The result is dereferenced below without a test, which holds as long as generate()
        // inserts the rule for 20 characters.
        const auto rule = FindBarcodeRule(*db, static_cast<int>(text.size()));
        const BarcodeParts parts = ParseBarcode(*rule, text);
        // The parsed batch alone restricts the stock; the other two conditions stay empty. The
        // same conditions go to the goods lookup and to the filled line, so both speak of the same
        // batch.
        const StockScanConditions extra{parts.batch, {}, {}};
        const RowSet goods = FindGoodsByText(*db, parts.productCode, desk.lines->goodsMatch(3, extra));
        desk.lines->fillLine(desk.header, desk.rows, 0, goods, extra);
    }
}

// A serial number in stock: its stock row, then the goods by code with the row's batch and serial.
void scanSerial(benchmark::State &state, Connection *db)
{
    Desk desk(*db);
    int i = 0;
    for (auto _ : state) {
        desk.fresh();
        const int d = 1 + (i++ * 7919) % (kDevices - 1);
        // Row 4 exists for all devices, so a hit is expected and read without a test. Lowering
        // kRowsPerDevice below 5 would break this.
        const auto hit = FindStockRowByScan(*db, serial(d, 4), QStringLiteral("01"));
        const StockScanConditions extra{hit->SCPH, hit->PSID, {}};
        // From here on the scan goes by the product code of the stock row found, not by the
        // scanned text.
        const RowSet goods = FindGoodsByText(*db, hit->SPBM, desk.lines->goodsMatch(4, extra));
        desk.lines->fillLine(desk.header, desk.rows, 0, goods, extra);
    }
}

// A quantity beyond the device's 50 batches: 50 lines and the rest.
void spread(benchmark::State &state, Connection *db)
{
    Desk desk(*db);
    // Read once before the loop, so the time covers the spreading and not the reading of settings.
    const BatchTakingSettings settings = desk.lines->batchSettings();
    int lines = 0;
    for (auto _ : state) {
        desk.fresh();
        // No goods lookup runs here, so the product code, CB flag and price that a scan would fill
        // are set by hand.
        desk.rows.setValue(0, u"SPBM", device(0));
        desk.rows.setValue(0, u"CB", QStringLiteral("A"));
        desk.rows.setValue(0, u"YJ", QVariant::fromValue(Decimal(12)));
        // 1000 is beyond the 250 pieces that device 0 can hold at most, so all its batches are
        // used up and a remainder is left, whatever quantities were drawn.
        TakeStockBatches(*db, desk.rows, 0, QStringLiteral("1000"), settings);
        lines = desk.rows.rowCount();
    }
    // The line count of the last iteration, shown beside the time so that a change in how the
    // quantity is split can be seen.
    state.counters["lines"] = lines;
}

// 200 lines summed, the combined method's lines, cash and card tendered through the allocation,
// the settlement lines written in one transaction.
void retailSale(benchmark::State &state, Connection *db)
{
    Desk desk(*db);
    const RowSet methods = DocumentSettlementMethods(*db);
    // Fills the lines once, without fresh(), so the document has exactly 200. Each has 2 pieces at
    // 12, thus 24, and the sale comes to 200 * 24 = 4800.
    for (int i = 0; i < 200; ++i) {
        const int r = desk.rows.appendRow();
        desk.rows.setValue(r, u"SPBM", device(i + 1));
        desk.rows.setValue(r, u"SL", QVariant::fromValue(Decimal(2)));
        desk.rows.setValue(r, u"JE", QVariant::fromValue(Decimal(24)));
        desk.rows.setValue(r, u"HJ", QVariant::fromValue(Decimal(24)));
        desk.rows.setValue(r, u"CBJJ", QVariant::fromValue(Decimal(3)));
        desk.rows.setValue(r, u"CB", QStringLiteral("A"));
    }
    desk.header.setValue(0, u"ID", QStringLiteral("XS-BENCH"));
    desk.header.setValue(0, u"SH", QStringLiteral("F"));
    // Declared outside the loop, so the settlement rows of one iteration are what the next
    // checkout starts from.
    DocumentRows settlement(db->select(QStringLiteral("select * from XSD_JS where 1 = 0")));
    for (auto _ : state) {
        RecalcSalesOutboundTotals(desk.header, desk.rows);
        RetailCheckout checkout(desk.header, settlement, methods);
        checkout.dueChanged();
        // The header gets the method's code before chooseMethod() is told of it, so both name
        // '09'.
        desk.header.setValue(0, u"JSFSBM", QStringLiteral("09"));
        checkout.chooseMethod(QStringLiteral("09"), true);
        // The allocation works on these two row sets, and the inserts below read lines, so they
        // have to come after confirm().
        RowSet lines = settlement.snapshot();
        RowSet header = desk.header.snapshot();
        SettlementAllocation allocation(QStringLiteral("XSD"), methods, lines, header, QStringLiteral("01"));
        allocation.open();
        // The two amounts make 6000 against lines worth 4800, so 1200 more is tendered than the
        // sale costs and the allocation has a surplus to deal with.
        allocation.setAmount(1, QStringLiteral("1000"));
        allocation.setAmount(0, QStringLiteral("5000"));
        allocation.confirm();
        Transaction tx(*db);
        // Removes the rows of the previous iteration under the same number; without it the
        // settlement lines would pile up from one iteration to the next. Delete, inserts and
        // commit are all timed.
        db->execute(QStringLiteral("delete from XSD_JS where ID = ?"), {QStringLiteral("XS-BENCH")});
        for (int l = 0; l < lines.rowCount(); ++l)
            db->execute(QStringLiteral("insert into XSD_JS(ID, XH, BM, MC, LX, SK, ZL, JSJE) values(?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("XS-BENCH"), lines.value(l, u"XH"), lines.value(l, u"BM"), lines.value(l, u"MC"),
                         lines.value(l, u"LX"), lines.value(l, u"SK"), lines.value(l, u"ZL"), lines.value(l, u"JSJE")});
        tx.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    // Drops all messages, so that none interrupts a measurement.
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    // Declared before kinds, so the directory outlives the connections held there.
    QTemporaryDir dir;
    std::vector<bench::Kind> kinds;
    if (!bench::OpenFilledKinds(dir, kinds, [](Connection &db) {
            generate(db);
            // PostgreSQL plans by table statistics, which are refreshed here right after the bulk
            // load rather than at some moment during the measurements.
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze"));
            return QStringLiteral("%1 devices, %2 stock rows").arg(kDevices).arg(kDevices * kRowsPerDevice);
        }))
        return 1;
    for (bench::Kind &k : kinds) {
        // A plain pointer; the connection stays with its kind. The registered benchmarks use it
        // when they run, so CloseKinds() has to wait until after RunSpecifiedBenchmarks().
        Connection *db = k.db.get();
        const std::string n = k.name.toStdString();
        benchmark::RegisterBenchmark(("ScanPlainCodeToFilledLine/" + n).c_str(), scanPlain, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ScanRuleParsedToFilledLine/" + n).c_str(), scanRule, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ScanSerialInStockToFilledLine/" + n).c_str(), scanSerial, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QuantityOver50Batches/" + n).c_str(), spread, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RetailSaleOf200Lines/" + n).c_str(), retailSale, db)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::CloseKinds(kinds);
    return 0;
}
