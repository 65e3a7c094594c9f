// The sales order's history and the sales return's audit on generated sales: 200,000 audited
// outbounds of 5 lines (1,000,000 lines; 50,000 of device G00001) over 2,000 customers, of whom
// C0001 has 2,000 outbounds, and 20,000 audited returns of 5 lines (100,000 lines). Times the
// order's "销售记录" of G00001 for C0001 and for an ordinary customer, and the audit with its
// cancel of a 100-line return of C0001 under GspCheck (the bought quantity of every line).
// SQLite always; PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_salesorders && build/bench/bench_salesorders
#include "BenchKinds.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "documents/DocumentService.h"
#include "documents/sales/SalesOrderKind.h"
#include "documents/sales/SalesReturnKind.h"

#include <benchmark/benchmark.h>

using namespace meddesk;

namespace {

constexpr int kCustomers = 2000;
constexpr int kGoods = 1000;
constexpr int kOutbounds = 200000;
constexpr int kLinesPerOutbound = 5;
constexpr int kReturns = 20000;
constexpr int kBusyOutbounds = 2000; // of C0001
// goods(i + 1) is used for these lines, so the value has to stay below kGoods.
constexpr int kReturnLines = 100;

QString customer(int i) { return QStringLiteral("C%1").arg(i + 1, 4, 10, QChar(u'0')); }
QString goods(int i) { return QStringLiteral("G%1").arg(i + 1, 5, 10, QChar(u'0')); }

// Fills one database in a single transaction from a fixed seed and returns the text that describes
// it. No stock rows are written.
QString fill(Connection &db)
{
    QRandomGenerator rng(20260306);
    Transaction tx(db);
    db.execute(QStringLiteral("insert into BM_BM(BM, MC) values('01', '销售部')"));
    auto partner = db.prepare(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YUSYE, YINSYE, YINFYE, YUFYE, "
                                             "WLYE) values(?, ?, 2, 'T', 0, 0, 0, 0, 0)"));
    for (int i = 0; i < kCustomers; ++i)
        partner.exec({customer(i), QStringLiteral("客户%1").arg(i)});
    auto item = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, LSJ, QY_FLAG) "
                                          "values(?, ?, 'M', 5, 12, 'T')"));
    for (int i = 0; i < kGoods; ++i)
        item.exec({goods(i), QStringLiteral("器械%1").arg(i)});
    auto head = db.prepare(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, BMBM, JBRMC, SH) values(?, ?, ?, '01', '李四', 'T')"));
    auto line = db.prepare(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, DJ, JE) values(?, ?, ?, 2, 12, 24)"));
    for (int d = 0; d < kOutbounds; ++d) {
        // C0001 gets exactly the first 2,000 outbounds, since the draw for the others starts at 1.
        const int c = d < kBusyOutbounds ? 0 : 1 + static_cast<int>(rng.bounded(kCustomers - 1));
        const QString id = QStringLiteral("XS%1").arg(d, 7, 10, QChar(u'0'));
        head.exec({id, DayStartText(QDate(2025, 1, 1).addDays(rng.bounded(420))), customer(c)});
        for (int l = 0; l < kLinesPerOutbound; ++l) {
            // C0001's outbounds cover every device in turn; every fourth other one starts with G00001.
            int g = 1 + static_cast<int>(rng.bounded(kGoods - 1));
            // For C0001 the 2,000 * 5 = 10,000 lines go round the 1,000 devices, so each is bought
            // on 10 lines: outbound 0 has G00001 to G00005, and outbound 200 starts again at
            // G00001. The random draw above can't give index 0, so others buy G00001 just on the
            // first line of each fourth outbound: 198,000 / 4 = 49,500 lines, with those of C0001
            // 49,510.
            if (c == 0)
                g = (d * kLinesPerOutbound + l) % kGoods;
            else if (l == 0 && d % 4 == 0)
                g = 0;
            line.exec({id, l + 1, goods(g)});
        }
    }
    auto back = db.prepare(QStringLiteral("insert into XTD_ZB(ID, RQ, DWBM, SH) values(?, ?, ?, 'T')"));
    auto backLine = db.prepare(QStringLiteral("insert into XTD_MX(ID, XH, SPBM, SL) values(?, ?, ?, 1)"));
    for (int r = 0; r < kReturns; ++r) {
        const QString id = QStringLiteral("XT%1").arg(r, 7, 10, QChar(u'0'));
        back.exec({id, DayStartText(QDate(2025, 1, 1).addDays(rng.bounded(420))),
                   customer(static_cast<int>(rng.bounded(kCustomers)))});
        for (int l = 0; l < kLinesPerOutbound; ++l)
            backLine.exec({id, l + 1, goods(static_cast<int>(rng.bounded(kGoods)))});
    }
    tx.commit();
    // After the commit, so that the PostgreSQL planner has statistics on the full tables when the
    // benchmarks start.
    if (db.kind() == DBKind::Server)
        db.execute(QStringLiteral("analyze"));
    return QStringLiteral("%1 outbound lines, %2 return lines").arg(kOutbounds * kLinesPerOutbound).arg(kReturns * kLinesPerOutbound);
}

// The customer has 10,000 lines but just 10 of G00001, while the device has nearly 50,000, so the
// query has to narrow by both to stay quick.
void historyOfBusyCustomer(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state)
        rows = SalesOrderRecords(*db, customer(0), goods(0)).rowCount();
    state.counters["rows"] = rows;
}

// C0501, one of those who share the 49,500 other lines of G00001, about 25 each. The counter shows
// the real number.
void historyOfOrdinaryCustomer(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state)
        rows = SalesOrderRecords(*db, customer(500), goods(0)).rowCount();
    state.counters["rows"] = rows;
}

// Stores a return of 100 lines once, then audits and cancels it in turn. One iteration is timed as
// the pair.
void auditReturnUnderGsp(benchmark::State &state, Connection *db)
{
    // A refusal is told on stderr before the benchmark stops.
    setMessageHandler([](MessageKind, const QString &, const QString &text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    LoginContext login;
    login.UserCode = QStringLiteral("000");
    login.UserLoginName = QStringLiteral("admin");
    login.UserDisplayName = QStringLiteral("管理员");
    login.UserDept = QStringLiteral("01");
    // Turns on the check that compares the returned quantity with the bought one on the lines,
    // which is the costly part meant to be measured.
    login.GspCheckEnabled = true;
    // fill() writes no stock rows, so the audit and its cancel can't count on stock being there.
    login.AllowNegativeStock = true;
    // Declared before the service that is built from it, so it outlives the service.
    const DocumentKind kind = SalesReturnKind();
    DocumentService service(*db, kind, login);
    Document doc;
    const QString number = QStringLiteral("XTBENCH");
    // The library may call this function several times while it looks for a fitting number of
    // iterations. The first call finds no such number and builds the return; later calls load the
    // stored one and skip this block.
    if (service.load(number, doc) == LoadResult::New) {
        doc.header.setValue(0, u"RQ", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        for (const auto &[c, v] : {std::pair{u"DWBM", customer(0)}, {u"BMBM", QStringLiteral("01")},
                                   {u"JBRBM", QStringLiteral("000")}, {u"JSFSBM", QStringLiteral("01")}})
            doc.header.setValue(0, c, v);
        for (int i = 0; i < kReturnLines; ++i) {
            // The new document is taken to have its first line already, so row 0 is filled and the
            // other 99 are appended.
            const int r = i == 0 ? 0 : doc.lines.appendRow();
            doc.lines.setValue(r, u"ID", number);
            doc.lines.setValue(r, u"XH", i + 1);
            // G00002 to G00101. C0001 bought each on 10 lines of 2 pieces, 20 in all, so returning
            // 1 stays well below the bought quantity.
            doc.lines.setValue(r, u"SPBM", goods(i + 1));
            doc.lines.setValue(r, u"CB", QStringLiteral("M"));
            doc.lines.setValue(r, u"CKBM", QStringLiteral("01"));
            doc.lines.setValue(r, u"SL", QVariant::fromValue(Decimal(1)));
            doc.lines.setValue(r, u"CBJJ", QVariant::fromValue(Decimal(5)));
            doc.lines.setValue(r, u"XSCB", QVariant::fromValue(Decimal(5)));
            doc.lines.setValue(r, u"JE", QVariant::fromValue(Decimal(12)));
        }
        // The sum of the lines, 100 * 12; it has to follow kReturnLines if that changes.
        doc.header.setValue(0, u"WJS", QVariant::fromValue(Decimal(1200)));
        if (!service.save(doc, SaveMode::Quiet))
            throw std::runtime_error("return not saved");
    }
    for (auto _ : state) {
        // The cancel undoes the audit, so the next iteration finds a return that can be audited
        // again. If the audit is refused, the cancel isn't tried, and the exception ends the run
        // instead of letting it time refusals.
        if (!service.post(doc, PostAction::Audit) || !service.post(doc, PostAction::Cancel))
            throw std::runtime_error("return not audited");
    }
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    // The helper gets the fill function and the named benchmarks, and its result becomes the exit
    // code.
    return bench::RunOnFilledKinds(argc, argv, fill,
                                   {{"SalesOrderHistoryOfBusyCustomer", historyOfBusyCustomer},
                                    {"SalesOrderHistoryOfOrdinaryCustomer", historyOfOrdinaryCustomer},
                                    {"AuditAndCancel100LineReturnUnderGsp", auditReturnUnderGsp}});
}
