// The voucher generation: one run over 10,000 stock-ins and 10,000 sales outbounds (about 120,000
// voucher lines), on an account set without other documents and on one holding 1,000,000 booked
// documents of each kind, side by side. The file kind always runs; the server kind runs when
// MEDDESK_TEST_PG ("host:port") names a PostgreSQL server. The counter "lines/s" is the goal's
// measure; the run among booked documents should cost little more than the run on an empty set,
// since the selection reads the unbooked documents through their partial index.
//
//   build/bench/bench_generation [--benchmark_filter=...]
#include "BenchKinds.h"
#include "data/DocumentData.h"

#include "base/Messages.h"
#include "context/LoginContext.h"
#include "ledger/VoucherGeneration.h"
#include "sql/Catalogue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kDocuments = 10000;
constexpr int kBooked = 1000000;

LoginContext BenchLogin()
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.WorkingDate = QDate(2026, 3, 5);
    return ctx;
}

QTemporaryDir g_dir;
std::vector<Kind> g_kinds[2]; // without and with the booked documents

void MapAccounts(Connection &db)
{
    const char *const pairs[][2] = {{"应收账款", "1122"}, {"应付账款", "2202"}, {"主营业务收入", "6001"},
                                    {"商品销售收入", "600101"}, {"主营业务成本", "6401"}, {"库存商品", "1405"},
                                    {"应交税金", "2221"}, {"增值税", "222101"}, {"进项税额", "22210101"},
                                    {"销项税额", "22210102"}, {"财务费用", "6603"}, {"现金折扣", "660301"}};
    for (const auto &p : pairs)
        db.execute(QStringLiteral("update GG_KM set KMBM = ? where KMMC = ?"),
                   {QString::fromUtf8(p[1]), QString::fromUtf8(p[0])});
}

Connection *Prepared(size_t set, size_t k)
{
    static bool opened[2] = {false, false};
    if (!opened[set]) {
        QTemporaryDir *dir = new QTemporaryDir; // kept for the program's life
        if (!OpenFilledKinds(*dir, g_kinds[set], [set](Connection &db) {
                MapAccounts(db);
                if (set == 0)
                    return QStringLiteral("an empty account set");
                FillBookableDocuments(db, QStringLiteral("RKD"), QStringLiteral("OLD"), kBooked, true);
                FillBookableDocuments(db, QStringLiteral("XSD"), QStringLiteral("OLD"), kBooked, true);
                // Statistics as a restore leaves them, and the bulk load's journal written back
                // before the timing starts.
                db.execute(QStringLiteral("analyze"));
                if (db.kind() == DBKind::File)
                    db.execute(QStringLiteral("pragma wal_checkpoint(truncate)"));
                else
                    db.execute(QStringLiteral("checkpoint"));
                return QStringLiteral("1,000,000 booked stock-ins and sales outbounds");
            }))
            return nullptr;
        opened[set] = true;
    }
    return k < g_kinds[set].size() ? g_kinds[set][k].db.get() : nullptr;
}

void GenerateVouchers(benchmark::State &state, size_t set, size_t k)
{
    Connection *db = Prepared(set, k);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    LoginContext login = BenchLogin();
    VoucherGeneration generation(*db, login);
    const QList<GenerationKind> kinds{{QStringLiteral("RKD"), QStringLiteral("采购入库单"), true},
                                      {QStringLiteral("XSD"), QStringLiteral("销售出库单"), true}};
    int run = 0;
    long long lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString prefix = QStringLiteral("N%1_").arg(++run);
        FillBookableDocuments(*db, QStringLiteral("RKD"), prefix, kDocuments);
        FillBookableDocuments(*db, QStringLiteral("XSD"), prefix, kDocuments);
        // Each run on its own day, so the numbers stay within five digits.
        const QDate day = QDate(2026, 3, 5).addDays(run);
        state.ResumeTiming();
        const GenerationResult result = generation.run(day, kinds);
        if (!result.failedKinds.isEmpty())
            state.SkipWithError("a kind failed");
        lines += result.lines;
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("MEDDESK_TEST_PG"))
        std::fprintf(stderr, "MEDDESK_TEST_PG is not set: the server kind is left out\n");
    for (size_t k = 0; k < 2; ++k) {
        const char *kind = k == 0 ? "SQLite" : "PostgreSQL";
        if (k == 1 && !qEnvironmentVariableIsSet("MEDDESK_TEST_PG"))
            continue;
        for (size_t set = 0; set < 2; ++set)
            benchmark::RegisterBenchmark((std::string("Generate20000Documents/") + kind + (set ? "/among1000000Booked" : "/empty")).c_str(),
                                         [set, k](benchmark::State &s) { GenerateVouchers(s, set, k); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &set : g_kinds)
        CloseKinds(set);
    return 0;
}
