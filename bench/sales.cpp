// The sales terms on generated sales: 200,000 audited outbounds of 5 lines (1,000,000 lines) and
// 20,000 returns over 2,000 customers, of whom C0001 has 2,000 outbounds, some overdue. Times
// taking that customer (with the overdue check), the customer's purchase history and overdue
// list, and re-pricing a 200-line document with and without the last-price box. SQLite always;
// PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_sales && build/bench/bench_sales
#include "BenchKinds.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "documents/DocumentRows.h"
#include "documents/sales/CustomerHistory.h"
#include "documents/sales/SalesTerms.h"
#include "sql/Catalogue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>

using namespace meddesk;

namespace {

// customer() numbers from 1 in four digits, so the codes run from C0001 to C2000.
constexpr int kCustomers = 2000;
constexpr int kGoods = 1000;
constexpr int kOutbounds = 200000;
constexpr int kLinesPerOutbound = 5;
constexpr int kReturns = 20000;
constexpr int kBusyOutbounds = 2000; // of C0001
// Later than all generated sales, whose last possible day is 2026-02-24. With 30 days to pay,
// those up to 2026-02-02 are past due on this day.
const QDate kWorking(2026, 3, 5);

QString customer(int i) { return QStringLiteral("C%1").arg(i + 1, 4, 10, QChar(u'0')); }
QString goods(int i) { return QStringLiteral("G%1").arg(i + 1, 5, 10, QChar(u'0')); }
// Takes hundredths, so that prices stay exact decimals: dec(1199) is 11.99 and dec(10000) is 100.
QVariant dec(int cents) { return QVariant::fromValue(Decimal(cents) / Decimal(100)); }

// Writes customers, goods, outbounds and returns in one transaction. The fixed seed repeats the
// same sales for each kind of database; adding or moving a draw changes all the data after it.
void generate(Connection &db)
{
    QRandomGenerator rng(20260305);
    Transaction tx(db);
    auto partner = db.prepare(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DH, SJ, SYJG, SYZK, XYTS, DWLX, QY_FLAG, "
                                             "YUSYE, YINSYE, YINFYE, YUFYE, WLYE) "
                                             "values(?, ?, ?, ?, ?, '批发价', 95, 30, 2, 'T', 0, 0, 0, 0, 0)"));
    for (int i = 0; i < kCustomers; ++i)
        partner.exec({customer(i), QStringLiteral("客户%1").arg(i), QStringLiteral("KH%1").arg(i),
                      QStringLiteral("0571-%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("139%1").arg(i, 8, 10, QChar(u'0'))});
    auto item = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, PFJ, LSJ, DZ_FLAG, ZP_FLAG, QY_FLAG) "
                                          "values(?, ?, 'M', 5, 9, 12, 'T', 'F', 'T')"));
    for (int i = 0; i < kGoods; ++i)
        item.exec({goods(i), QStringLiteral("器械%1").arg(i)});
    auto head = db.prepare(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, DWMC, BMBM, SKQZ, ZSL, YJS, EJS, WJS, SH) "
                                          "values(?, ?, ?, ?, '01', ?, 5, ?, 0, ?, 'T')"));
    auto line = db.prepare(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, YJ, YJ_HS, ZK, DJ, DJ_HS, RT, JE, HJ) "
                                          "values(?, ?, ?, 1, ?, ?, 100, ?, ?, 0, ?, ?)"));
    for (int d = 0; d < kOutbounds; ++d) {
        // The first 2,000 outbounds go to C0001. The others draw from 1 to 1999 and so leave C0001
        // out, which keeps its count exact; they give an ordinary customer about 198,000 / 1,999 =
        // 99 outbounds.
        const int c = d < kBusyOutbounds ? 0 : 1 + static_cast<int>(rng.bounded(kCustomers - 1));
        // Day 0 to 419 from the start of 2025, so no sale is later than 2026-02-24.
        const QDate day = QDate(2025, 1, 1).addDays(rng.bounded(420));
        const QString id = QStringLiteral("XS%1").arg(d, 7, 10, QChar(u'0'));
        // About one outbound in four is wholly unpaid with 50.00 open, the rest are settled. For
        // C0001 that makes some 500 open ones, most of them past due on the working day.
        const int open = rng.bounded(4) == 0 ? 5000 : 0;
        head.exec({id, DayStartText(day), customer(c), QStringLiteral("客户%1").arg(c), DateText(day.addDays(30)),
                   dec(5000), dec(open)});
        for (int l = 0; l < kLinesPerOutbound; ++l) {
            // Between 8.00 and 11.99. With quantity 1 and ZK 100 the same value serves for all
            // price and amount columns of the line.
            const QVariant price = dec(800 + static_cast<int>(rng.bounded(400)));
            line.exec({id, l + 1, goods(static_cast<int>(rng.bounded(kGoods))), price, price, price, price, price, price});
        }
    }
    auto back = db.prepare(QStringLiteral("insert into XTD_ZB(ID, RQ, DWBM, ZSL, YJS, EJS, WJS, SH) "
                                          "values(?, ?, ?, 1, 10, 0, 10, 'T')"));
    auto backLine = db.prepare(QStringLiteral("insert into XTD_MX(ID, XH, SPBM, SL, DJ, JE) values(?, 1, ?, 1, 10, 10)"));
    // Drawn over all customers, C0001 included, so it has returns too, though no larger share than
    // others.
    for (int r = 0; r < kReturns; ++r) {
        const QString id = QStringLiteral("XT%1").arg(r, 7, 10, QChar(u'0'));
        back.exec({id, DayStartText(QDate(2025, 1, 1).addDays(rng.bounded(420))),
                   customer(static_cast<int>(rng.bounded(kCustomers)))});
        backLine.exec({id, goods(static_cast<int>(rng.bounded(kGoods)))});
    }
    tx.commit();
}

LoginContext benchLogin()
{
    LoginContext login;
    login.UserCode = QStringLiteral("000");
    login.UserLoginName = QStringLiteral("admin");
    login.UserDept = QStringLiteral("01");
    login.WorkingDate = kWorking;
    login.SJTrackField = QStringLiteral("YJ");
    return login;
}

// A header for an outbound that isn't stored: the empty query gives the columns, and one appended
// row is filled for C0001 on the working day.
DocumentRows header(Connection &db)
{
    DocumentRows h(db.select(QStringLiteral("select * from XSD_ZB where 1 = 0")));
    h.appendRow();
    h.setValue(0, u"ID", QStringLiteral("NEW"));
    h.setValue(0, u"RQ", QDateTime(kWorking, QTime(0, 0)));
    h.setValue(0, u"LX", QStringLiteral("批发"));
    h.setValue(0, u"BMBM", QStringLiteral("01"));
    h.setValue(0, u"DWBM", customer(0));
    return h;
}

DocumentRows lines(Connection &db, int count)
{
    DocumentRows l(db.select(QStringLiteral("select * from XSD_MX where 1 = 0")));
    for (int i = 0; i < count; ++i) {
        const int r = l.appendRow();
        // Every fifth device, so no two lines share one. With 200 lines the last is goods(995),
        // G00996; more than 200 would reach past the 1,000 generated goods.
        l.setValue(r, u"SPBM", goods(i * 5));
        // dec() counts in hundredths: this is a quantity of 2, and the ZK below is 100.
        l.setValue(r, u"SL", dec(200));
        l.setValue(r, u"ZK", dec(10000));
        l.setValue(r, u"RT", dec(0));
        l.setValue(r, u"DZ", QStringLiteral("T"));
        l.setValue(r, u"ZP", QStringLiteral("F"));
    }
    return l;
}

void takeCustomer(benchmark::State &state, Connection *db)
{
    const LoginContext login = benchLogin();
    DocumentRows h = header(*db);
    // Without lines, so the time is that of taking the customer, with nothing to re-price.
    DocumentRows l = lines(*db, 0);
    CustomerQuestions q;
    int overdue = 0;
    // Stands in for the user's answer to the overdue question. It runs the overdue query itself,
    // so that query is timed with the customer, and it returns true. If the question isn't asked,
    // the counter stays 0, which shows that the check wasn't measured.
    q.overdue = [&](const QString &code, const QString &) {
        overdue = OverdueUnpaid(*db, code, login.WorkingDate).rowCount();
        return true;
    };
    for (auto _ : state) {
        // Built anew in each iteration, so no terms held by an earlier object shorten the next
        // run. The header h, by contrast, is shared by all iterations.
        SalesTerms terms(*db, login, SalesTermsPolicyOf(QStringLiteral("XSD")));
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(terms.applyCustomer(h, l, customer(0), true, false, q).outcome);
    }
    state.counters["overdue"] = overdue;
}

void history(benchmark::State &state, Connection *db)
{
    int rows = 0;
    // Reading the row count keeps the result in use, and the counter tells how long a history the
    // time belongs to.
    for (auto _ : state)
        rows = PurchaseHistory(*db, customer(0), kWorking).rowCount();
    state.counters["rows"] = rows;
}

void reprice(benchmark::State &state, Connection *db, bool lastPrice)
{
    const LoginContext login = benchLogin();
    DocumentRows h = header(*db);
    DocumentRows l = lines(*db, 200);
    SalesTerms terms(*db, login, SalesTermsPolicyOf(QStringLiteral("XSD")));
    // The customer's terms are loaded once and untimed; the loop then measures the re-pricing of
    // the same 200 lines over and over.
    terms.loadCustomerTerms(h);
    for (auto _ : state)
        terms.repriceLines(h, l, lastPrice);
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    std::vector<bench::Kind> kinds;
    // Runs for each database opened; the text returned describes what was filled in. If opening
    // fails, the program ends with 1 before any benchmark is registered.
    if (!bench::OpenFilledKinds(dir, kinds, [](Connection &db) {
            generate(db);
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze"));
            return QStringLiteral("%1 outbounds, %2 lines, %3 returns")
                .arg(kOutbounds)
                .arg(kOutbounds * kLinesPerOutbound)
                .arg(kReturns);
        }))
        return 1;
    for (bench::Kind &k : kinds) {
        Connection *db = k.db.get();
        const std::string n = k.name.toStdString();
        benchmark::RegisterBenchmark(("TakeBusyCustomerWithOverdueCheck/" + n).c_str(), takeCustomer, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PurchaseHistoryOfBusyCustomer/" + n).c_str(), history, db)
            ->Unit(benchmark::kMillisecond);
        // One function serves both cases: the last argument is passed on to reprice() as
        // lastPrice.
        benchmark::RegisterBenchmark(("Reprice200Lines/" + n).c_str(), reprice, db, false)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Reprice200LinesFromLastSale/" + n).c_str(), reprice, db, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmarks hold plain pointers to these connections, so they are closed after the last
    // run, while the temporary directory still exists.
    bench::CloseKinds(kinds);
    return 0;
}
