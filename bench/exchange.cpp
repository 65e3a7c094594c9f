// The head office's receive of a branch's business file: 10,000 audited stock-ins of 100,000
// lines, exported by a SQLite branch, received into an empty head office and into one that holds
// 1,000,000 lines and 200,000 stock rows already, on each kind. Figures: lines received per
// second (goal on SQLite at least 10,000), the full head office within 20% of the empty one.
#include "BenchKinds.h"
#include "data/DocumentData.h"

#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeSignature.h"
#include "exchange/ReceiveBranchData.h"

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kLines = 100000;
constexpr int kHeld = 1000000;
constexpr int kDevices = 20000;

struct Target {
    Connection *db;
    QString file;
    QByteArray publicKey;
};

void Receive(benchmark::State &state, Target target)
{
    BranchReceive what;
    what.branch = QStringLiteral("0");
    what.tables = {QStringLiteral("RKD_ZB")};
    what.withPartners = false;
    what.publicKey = target.publicKey;
    for (auto _ : state) {
        std::unique_ptr<Connection> file = OpenExchangeFile(target.file);
        CheckBranchFile(*file, Catalogue::builtIn(), what);
        ExchangeLog log;
        ReceiveBranchData(*target.db, *file, Catalogue::builtIn(), what, log);
        state.PauseTiming();
        // The received documents and the stock rows they made go again for the next round.
        Transaction tx(*target.db);
        target.db->execute(QStringLiteral("delete from RKD_MX where ID like 'B%'"));
        target.db->execute(QStringLiteral("delete from RKD_ZB where ID like 'B%'"));
        target.db->execute(QStringLiteral("delete from KC_KCDTB where coalesce(SCPH, '') = ''"));
        tx.commit();
        state.ResumeTiming();
    }
    state.counters["lines_per_s"] = benchmark::Counter(kLines * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    std::vector<Kind> empty, full;
    const QString file = dir.filePath(QStringLiteral("BusinessData0.db"));
    const SigningKeys keys = NewSigningKeys();
    try {
        // The branch: a SQLite account set whose documents go into a signed exchange file.
        std::vector<Kind> branch = OpenKinds(dir, QStringLiteral("branch"));
        // The branch is a file: the server's database made beside it goes again at once.
        std::vector<Kind> unused(std::make_move_iterator(branch.begin() + 1), std::make_move_iterator(branch.end()));
        CloseKinds(unused);
        branch.resize(1);
        Connection &b = *branch[0].db;
        QElapsedTimer t;
        t.start();
        if (!BuildAccountSet(b, Catalogue::builtIn(), false, 0))
            throw std::runtime_error("branch account set not built");
        FillLineDocuments(b, QStringLiteral("RKD"), QStringLiteral("B"), kLines, kDevices);
        const qint64 filled = t.restart();
        ExchangeManifest writer;
        writer.ztKind = 1;
        writer.branch = QStringLiteral("0");
        writer.signingKey = keys.secretKey;
        BusinessExport what;
        what.tables = {QStringLiteral("RKD_ZB")};
        what.from = QDate(2026, 1, 1);
        what.to = QDate(2026, 12, 31);
        what.withPartners = false;
        ExchangeLog log;
        ExportBusinessData(b, Catalogue::builtIn(), file, what, writer, log);
        std::fprintf(stderr, "branch: %d lines in %lld ms, exported and signed in %lld ms\n", kLines,
                     static_cast<long long>(filled), static_cast<long long>(t.elapsed()));
        CloseKinds(branch);

        empty = OpenKinds(dir, QStringLiteral("empty"));
        full = OpenKinds(dir, QStringLiteral("full"));
        for (std::vector<Kind> *set : {&empty, &full})
            for (Kind &k : *set) {
                t.restart();
                if (!BuildAccountSet(*k.db, Catalogue::builtIn(), false, 0))
                    throw std::runtime_error("account set not built");
                FillPartners(*k.db, QStringLiteral("G"), 200);
                if (set == &full) {
                    FillLineDocuments(*k.db, QStringLiteral("RKD"), QStringLiteral("H"), kHeld, kDevices);
                    FillStockRows(*k.db, 200000, kDevices);
                }
                std::fprintf(stderr, "%s %s head office in %lld ms\n", qPrintable(k.name),
                             set == &full ? "full" : "empty", static_cast<long long>(t.elapsed()));
            }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }
    for (std::vector<Kind> *set : {&empty, &full})
        for (Kind &k : *set)
            benchmark::RegisterBenchmark(("ReceiveBranchFile/" + k.name.toStdString() + (set == &full ? "/full" : "/empty")).c_str(),
                                         Receive, Target{k.db.get(), file, keys.publicKey})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseKinds(empty);
    CloseKinds(full);
    return 0;
}
