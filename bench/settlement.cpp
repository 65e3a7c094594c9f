// The receipt's and the payment's open amounts: listing one partner's open documents and auditing
// a 1,000-line receipt, on a large account set (1,000,000 settleable headers over 5,000 partners,
// of which the customer C0001 and the supplier S0001 each hold 3,000 open documents of their
// side) and on a small one that holds only those two partners' documents, to show that the size
// of the set does not show in the time. Besides: both sides of a write-off for C0001, and the
// open deferred-expense lines of one department among 100,000 lines of 50 departments. SQLite always; PostgreSQL too when MEDDESK_TEST_PG
// ("host:port") names a server.
//
//   cmake --build build --target bench_settlement && build/bench/bench_settlement
//   MEDDESK_BENCH_SMALL=1 build/bench/bench_settlement      # the small set
#include "BenchKinds.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "context/LoginContext.h"
#include "documents/DocumentKind.h"
#include "documents/settlement/OpenAmounts.h"
#include "documents/settlement/MoneyKinds.h"
#include "documents/settlement/SettlementKind.h"
#include "documents/settlement/WriteOff.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;

namespace {

constexpr int kHeaders = 1000000;
constexpr int kPartners = 5000;
constexpr int kBusyOpen = 3000; // open documents of C0001 and of S0001
constexpr int kDeferredLines = 100000;
const QDate kWorking(2026, 3, 5);

// The settled kinds the headers are spread over, with the partner side they belong to.
struct Table {
    const char *name;
    bool customer;
    bool byAmount; // YJS listed from ZJE (the income and expense documents, advance documents)
};
const Table kTables[] = {{"XSD_ZB", true, false}, {"THD_ZB", true, false}, {"DHD_ZB", true, false},
                         {"SRD_ZB", true, true},  {"RKD_ZB", false, false}, {"XTD_ZB", false, false},
                         {"XDD_ZB", false, false}, {"ZCD_ZB", false, true}};

QString partner(bool customer, int i)
{
    return QStringLiteral("%1%2").arg(customer ? u'C' : u'S').arg(i + 1, 4, 10, QChar(u'0'));
}

QVariant dec(int cents) { return QVariant::fromValue(Decimal(cents) / Decimal(100)); }

// The busy partners' open documents, and with `large` the other partners' documents besides.
QString generate(Connection &db, bool large)
{
    QRandomGenerator rng(20261227);
    Transaction tx(db);
    auto p = db.prepare(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YUSYE, YINSYE, YINFYE, YUFYE, WLYE) "
                                       "values(?, ?, 1, 'T', 0, 1000000, 1000000, 0, 0)"));
    for (int i = 0; i < kPartners / 2; ++i)
        for (bool customer : {true, false})
            p.exec({partner(customer, i), partner(customer, i)});
    const int tables = static_cast<int>(std::size(kTables));
    int made = 0;
    for (int t = 0; t < tables; ++t) {
        const Table &table = kTables[t];
        auto head = db.prepare(QStringLiteral("insert into %1(ID, RQ, DWBM, BMBM, SH, %2, EJS, WJS, ZY, ZDR) "
                                              "values(?, ?, ?, '01', 'T', ?, 0, ?, ?, 'bench')")
                                   .arg(QLatin1String(table.name), table.byAmount ? QStringLiteral("ZJE") : QStringLiteral("YJS")));
        const QString prefix = QString::fromLatin1(table.name).left(3);
        auto put = [&](int n, const QString &who, bool open) {
            const QDate day = QDate(2025, 1, 1).addDays(rng.bounded(420));
            head.exec({prefix + QString::number(n).rightJustified(7, u'0'), DayStartText(day), who, dec(10000),
                       open ? dec(10000) : dec(0), prefix + QStringLiteral("摘要")});
        };
        int n = 0;
        // The busy partner's open documents spread over its side's tables.
        const int sideTables = 4;
        for (int i = 0; i < kBusyOpen / sideTables; ++i, ++made)
            put(n++, partner(table.customer, 0), true);
        if (!large)
            continue;
        // The rest: a quarter open, over the other partners.
        for (; made < (kHeaders / tables) * (t + 1); ++made)
            put(n++, partner(table.customer, 1 + static_cast<int>(rng.bounded(kPartners / 2 - 1))), rng.bounded(4) == 0);
    }
    // Deferred expenses: 20,000 documents of five lines over 50 departments, most still open.
    auto fsd = db.prepare(QStringLiteral("insert into FSD_ZB(ID, RQ, BMBM, SH, ZJE, ZDR) values(?, ?, ?, 'T', 500, 'bench')"));
    auto fsdLine = db.prepare(QStringLiteral("insert into FSD_MX(ID, XH, KMBM, KM1BM, KMQC, DTX, ETX, WTX) "
                                             "values(?, ?, '1301', '1301', '待摊费用', 100, ?, ?)"));
    for (int i = 0; i < kDeferredLines / 5; ++i) {
        const QString id = QStringLiteral("FSD%1").arg(i, 7, 10, QChar(u'0'));
        fsd.exec({id, DayStartText(QDate(2025, 1, 1).addDays(i % 400)),
                  QStringLiteral("%1").arg(1 + i % 50, 2, 10, QChar(u'0'))});
        for (int x = 1; x <= 5; ++x) {
            const bool done = rng.bounded(4) == 0;
            fsdLine.exec({id, x, dec(done ? 10000 : 0), dec(done ? 0 : 10000)});
        }
    }
    tx.commit();
    return QStringLiteral("%1 settleable headers, %2 deferred-expense lines").arg(made).arg(kDeferredLines);
}

const SettlementKind &kindOf(bool receipt)
{
    return *FindSettlementKind(receipt ? u"SKD" : u"FKD");
}

OpenItemQuery query(bool receipt)
{
    OpenItemQuery q;
    q.partner = partner(receipt, 0);
    q.department = QStringLiteral("01");
    q.date = kWorking;
    return q;
}

void list(benchmark::State &state, Connection *db, bool receipt)
{
    const SettlementKind &k = kindOf(receipt);
    const OpenItemQuery q = query(receipt);
    int rows = 0;
    for (auto _ : state)
        rows = ListOpenDocuments(*db, k, q).rowCount();
    state.counters["rows"] = rows;
}

// The audit's own work on a receipt settling 1,000 listed documents in full, rolled back after
// each run so every run finds the same open amounts.
void audit(benchmark::State &state, Connection *db)
{
    const SettlementKind &k = kindOf(true);
    RowSet lines = ListOpenDocuments(*db, k, query(true));
    while (lines.rowCount() > 1000)
        lines.removeRow(lines.rowCount() - 1);
    for (int r = 0; r < lines.rowCount(); ++r)
        lines.setValue(r, u"XJS", lines.value(r, u"WJS"));
    RowSet header({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("DWBM"), FieldType::Text},
                   {QStringLiteral("BMBM"), FieldType::Text}, {QStringLiteral("BJ"), FieldType::Text}});
    header.appendRow({QStringLiteral("SK1"), partner(true, 0), QStringLiteral("01"), QStringLiteral("F")});
    LoginContext login;
    login.WorkingDate = kWorking;
    const QVariantMap answers;
    QStringList notices;
    for (auto _ : state) {
        Transaction tx(*db);
        PostingScope scope{*db, login, PostAction::Audit, header, lines, answers, notices};
        PostSettlement(scope, k);
        // Not committed: the guard rolls the audit back.
    }
    state.counters["lines"] = lines.rowCount();
}

// ListSide1 and ListSide2 of a write-off of type 0 (advances received against receivables).
void writeOffSides(benchmark::State &state, Connection *db)
{
    const WriteOffQuery q{partner(true, 0), QStringLiteral("01"), true, kWorking};
    int rows = 0;
    for (auto _ : state)
        rows = ListWriteOffSide(*db, 0, 1, q).rowCount() + ListWriteOffSide(*db, 0, 2, q).rowCount();
    state.counters["rows"] = rows;
}

void pickDeferred(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state)
        rows = PickOpenDeferredLines(*db, QStringLiteral("01")).rowCount();
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    // One set per run: the large one, or with MEDDESK_BENCH_SMALL=1 the small one.
    const bool big = qEnvironmentVariable("MEDDESK_BENCH_SMALL") != QStringLiteral("1");
    QTemporaryDir dir;
    std::vector<bench::Kind> kinds;
    if (!bench::OpenFilledKinds(dir, kinds, [big](Connection &db) {
            const QString made = generate(db, big);
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze"));
            return made;
        }))
        return 1;
    const std::string size = big ? "Large" : "Small";
    for (bench::Kind &k : kinds) {
        Connection *db = k.db.get();
        const std::string n = "/" + size + "/" + k.name.toStdString();
        benchmark::RegisterBenchmark(("ReceiptListsOpenDocuments" + n).c_str(), list, db, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PaymentListsOpenDocuments" + n).c_str(), list, db, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AuditReceiptOf1000Lines" + n).c_str(), audit, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("WriteOffListsBothSides" + n).c_str(), writeOffSides, db)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AmortisationPicksOpenLines" + n).c_str(), pickDeferred, db)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    bench::CloseKinds(kinds);
    benchmark::Shutdown();
    return 0;
}
