// The split and the assembly among 1,000,000 stock rows: a split of one pack into 20 unit goods
// and an assembly of 50 components, each drawn over 20 batches (1,000 lines), each built from its
// definition and audited (the cancel untimed). Goal on both kinds: each under 100 ms.
//
//   cmake --build build --target bench_splitassembly && build/bench/bench_splitassembly
#include "BenchKinds.h"
#include "data/BenchLogin.h"
#include "data/DocumentData.h"

#include "base/Messages.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "documents/inventory/AssemblyDocument.h"
#include "documents/inventory/SplitDocument.h"

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kUnits = 20;
constexpr int kComponents = 50;
// Not constants, because main may overwrite both from the command line. That has to happen before
// Fill reads them.
int g_stockRows = 1000000;
int g_batches = 20;

// Adds the pack, its units, the kit and its components on top of the bulk stock rows, and returns
// the description of the data set.
QString Fill(Connection &db)
{
    FillStockRows(db, g_stockRows, 20000);
    Transaction tx(db);
    // Any department 01 already there is removed first, so that the insert below cannot meet a
    // second row with the same code.
    db.execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db.execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
    auto goods = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, JJ, QY_FLAG, CB_FLAG, LB, YXQX, FY) "
                                           "values(?, ?, 1, 'T', 'A', '01', 0, 2)"));
    auto stock = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, "
                                           "KCJE, CBJJ) values('01', '01', '仓库1', ?, ?, '', '', '', ?, ?, ?)"));
    goods.exec({QStringLiteral("PACK"), QStringLiteral("整盒")});
    // Quantity, amount and price agree: 1,000,000 at 20 makes 20,000,000. Change them together.
    stock.exec({QStringLiteral("PACK"), QStringLiteral("B1"), 1000000, 20000000, 20});
    // Each unit row carries 5 in CBBL, which over 20 units adds up to 100. Another kUnits needs
    // another value here to keep that sum.
    auto split = db.prepare(QStringLiteral("insert into SP_SPLIT(SPBM, SPLIT_SPBM, SPMC, SPLIT_NUM, CBBL) values('PACK', ?, ?, 1, 5)"));
    for (int u = 0; u < kUnits; ++u) {
        const QString code = QStringLiteral("U%1").arg(u, 2, 10, QChar(u'0'));
        goods.exec({code, QStringLiteral("单支") + code});
        split.exec({code, QStringLiteral("单支") + code});
    }
    goods.exec({QStringLiteral("KIT"), QStringLiteral("套装")});
    auto component = db.prepare(QStringLiteral("insert into SP_ASS(SPBM, ASS_SPBM, SPMC, ASS_NUM) values('KIT', ?, ?, 1)"));
    for (int c = 0; c < kComponents; ++c) {
        const QString code = QStringLiteral("C%1").arg(c, 2, 10, QChar(u'0'));
        goods.exec({code, QStringLiteral("部件") + code});
        component.exec({code, QStringLiteral("部件") + code});
        // Every batch holds a single piece, so a component's stock equals the number of batches.
        // This is what forces the assembly to draw on all of them.
        for (int b = 0; b < g_batches; ++b)
            stock.exec({code, QStringLiteral("P%1").arg(b, 2, 10, QChar(u'0')), 1, 3, 3});
    }
    tx.commit();
    // Run after the commit, so the planner's statistics describe the filled tables.
    db.execute(QStringLiteral("analyze"));
    return QStringLiteral("%1 stock rows, a pack of %2 units, a kit of %3 components over %4 batches")
        .arg(g_stockRows).arg(kUnits).arg(kComponents).arg(g_batches);
}

// A new document of `kind` in department and warehouse 01.
Document NewDocument(DocumentService &service)
{
    // The values below go into header row 0, so loadNew has to come first and supply that row.
    Document doc;
    service.loadNew(doc);
    doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
    doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
    doc.header.setValue(0, u"CKMC", QStringLiteral("仓库1"));
    return doc;
}

// Builds a new document of `kind` each round (timed with its audit) and cancels it untimed.
void BuildAndAudit(benchmark::State &state, Connection *db, const DocumentKind &kind,
                   const std::function<void(Document &)> &build)
{
    const LoginContext login = BenchAdminLogin();
    DocumentService service(*db, kind, login);
    // Kept outside the loop so that the last round's line count is still there for the counter.
    int lines = 0;
    for (auto _ : state) {
        Document doc = NewDocument(service);
        // Runs on the clock, so whatever lookups the callback makes count towards the result.
        build(doc);
        lines = doc.lines.rowCount();
        if (!service.post(doc, PostAction::Audit))
            state.SkipWithError("audit failed");
        // The cancel takes the same document that was just audited, to undo its effect on the
        // stock. The assembly uses up every piece of its components, so a following round depends
        // on this.
        state.PauseTiming();
        service.post(doc, PostAction::Cancel);
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}

void Split(benchmark::State &state, Connection *db)
{
    // Built once before the timed loop; only the pack lookup and the filling of the lines repeat
    // each round.
    const SplitController split(*db, {QStringLiteral("01"), QStringLiteral("01"), false, 2, 2});
    BuildAndAudit(state, db, SplitKind(), [&](Document &doc) {
        // Takes the first pack found, at index 0, so Fill must have created PACK.
        split.setPack(doc.header, doc.lines, split.findPacks(QStringLiteral("PACK"), true), 0);
    });
}

void Assembly(benchmark::State &state, Connection *db)
{
    const AssemblyController assembly(*db, {QStringLiteral("01"), QStringLiteral("01"), false, 2, 2, QDate(2026, 3, 5)});
    BuildAndAudit(state, db, AssemblyKind(), [&](Document &doc) {
        assembly.setGoods(doc.header, doc.lines, assembly.findGoods(QStringLiteral("KIT"), true), 0);
        // The goods come first, as the quantity applies to the kit chosen above. With 20 batches,
        // 20 kits need 20 of each component, one from every batch: 50 components give 1,000 lines.
        assembly.setQuantity(doc.header, doc.lines, Decimal(g_batches));
    });
}

} // namespace

int main(int argc, char **argv)
{
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    // The sizes are taken out; the rest goes to the benchmark library.
    std::vector<char *> rest;
    // Starts at 0 so that the program name stays first in the list passed on.
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Points at the global to set, or is null for an argument that is not a size.
        int *size = arg.startsWith(u"--stock-rows=") ? &g_stockRows : arg.startsWith(u"--batches=") ? &g_batches : nullptr;
        if (!size) {
            rest.push_back(argv[i]);
            continue;
        }
        bool ok = false;
        *size = arg.section(u'=', 1).toInt(&ok);
        // Rejects text, overflow, zero and negatives: "--batches=abc" fails the conversion, while
        // "--batches=0" converts but is not positive.
        if (!ok || *size <= 0) {
            std::fprintf(stderr, "bad size %s (--stock-rows=N, --batches=N)\n", argv[i]);
            return 1;
        }
    }
    // Counted before the null is appended, since argc does not include the terminator that argv
    // ends with.
    int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    return RunOnFilledKinds(count, rest.data(), Fill, {{"SplitBuildAndAudit", Split}, {"AssemblyBuildAndAudit", Assembly}});
}
