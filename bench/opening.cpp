// The opening documents on an account set of 10,000 devices and a chart of about 11,000 accounts:
// the audit of a 10,000-line opening stock document, and one amount typed into a 10,000-line
// opening account document with its roll-up. The file kind always runs; the server kind runs
// when MEDDESK_TEST_PG ("host:port") names a PostgreSQL server.
//
//   build/bench/bench_opening [--benchmark_filter=...]
#include "BenchKinds.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "ledger/OpeningDocuments.h"

#include <benchmark/benchmark.h>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kDevices = 10000;
// Must not exceed kDevices: line i names device i + 1, so 10,000 lines use the codes 000001 to
// 010000, each once.
constexpr int kStockLines = 10000;

// The department 01 is also the one written into the document header. Negative stock is allowed
// here.
LoginContext BenchLogin()
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("0007");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.UserDept = QStringLiteral("01");
    ctx.PriceDecimals = 2;
    ctx.WorkingDate = QDate(2026, 1, 5);
    ctx.AllowNegativeStock = true;
    return ctx;
}

// 100 first-level asset accounts, 10 second-level under each and 10 third-level under those.
QString FillChart(Connection &db)
{
    GenerateDevices(db, kDevices);
    // A single transaction for the 11,100 accounts; committing each insert separately would make
    // the fill much slower, above all on SQLite.
    Transaction tx(db);
    auto insert = db.prepare(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, FX, CC, QY_FLAG) "
                                            "values(?, ?, ?, ?, ?, '借', ?, 'T')"));
    int accounts = 0;
    for (int a = 0; a < 100; ++a) {
        // Codes grow by two digits a level: a = 50 gives 1050, b = 5 gives 105005 and c = 5 gives
        // 10500505.
        const QString a1 = QStringLiteral("1%1").arg(a, 3, 10, QChar(u'0'));
        insert.exec({a1, a1, QStringLiteral("科目") + a1, QStringLiteral("科目") + a1, QStringLiteral("1"), 0});
        for (int b = 0; b < 10; ++b) {
            const QString b2 = a1 + QStringLiteral("%1").arg(b, 2, 10, QChar(u'0'));
            // The ID is the path of codes joined by commas, and FL holds the ID of the parent. The
            // third level follows the same rule, so its ID reads 1050,105005,10500505 and its FL
            // 1050,105005.
            insert.exec({a1 + u',' + b2, b2, QStringLiteral("明细") + b2, b2, a1, 1});
            for (int c = 0; c < 10; ++c) {
                const QString c3 = b2 + QStringLiteral("%1").arg(c, 2, 10, QChar(u'0'));
                insert.exec({a1 + u',' + b2 + u',' + c3, c3, QStringLiteral("明细") + c3, c3, a1 + u',' + b2, 2});
                // Only the third level is counted, which gives 10,000; the 1,100 accounts above it
                // are left out of the text returned.
                ++accounts;
            }
        }
    }
    tx.commit();
    return QStringLiteral("%1 devices, %2 leaf accounts").arg(kDevices).arg(accounts);
}

void AuditOpeningStock(benchmark::State &state, Connection *db)
{
    const LoginContext login = BenchLogin();
    const DocumentKind kind = OpeningStockKind();
    DocumentService service(*db, kind, login);
    for (auto _ : state) {
        // Building and saving 10,000 lines would outweigh the audit, so the clock stands still
        // until the document is stored.
        state.PauseTiming();
        Document doc;
        service.loadNew(doc);
        doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
        for (int i = 0; i < kStockLines; ++i) {
            // A new document is expected to come with one line already, so the first device goes
            // into row 0 and only the others append.
            const int r = i == 0 ? 0 : doc.lines.appendRow();
            doc.lines.setValue(r, u"SPBM", QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0')));
            doc.lines.setValue(r, u"SPMC", QStringLiteral("器械"));
            doc.lines.setValue(r, u"CB", QStringLiteral("M"));
            doc.lines.setValue(r, u"CKBM", QStringLiteral("01"));
            doc.lines.setValue(r, u"CKMC", QStringLiteral("主仓"));
            // Three pieces for 36 make a unit cost of 12, which divides evenly and leaves no
            // rounding at two price decimals.
            doc.lines.setValue(r, u"SL", QVariant::fromValue(Decimal(3)));
            doc.lines.setValue(r, u"JE", QVariant::fromValue(Decimal(36)));
        }
        // The document has to be saved before it is posted.
        if (!service.save(doc, SaveMode::Quiet))
            state.SkipWithError("the opening stock did not save");
        state.ResumeTiming();
        if (!service.post(doc, PostAction::Audit))
            state.SkipWithError("the opening stock did not audit");
        // Cancelling before removing takes the audited stock back, so the next iteration starts
        // from the same state and can enter the same devices again. The clock must run again
        // before the iteration ends.
        state.PauseTiming();
        service.post(doc, PostAction::Cancel);
        service.remove(doc);
        state.ResumeTiming();
    }
}

void TypeIntoAccountDocument(benchmark::State &state, Connection *db)
{
    // Selects the columns without rows, as the fill below supplies the lines from the chart.
    DocumentRows lines(db->select(QStringLiteral("select * from QCKMD_MX where 1 = 0")));
    FillOpeningAccountLines(*db, QStringLiteral("BENCH"), lines);
    // A leaf in the middle of the chart.
    int leaf = -1;
    // The search ends at the first hit. The text is the ID that FillChart builds for a = 50, b =
    // 5, c = 5, so a change to its numbering must be repeated here.
    for (int r = 0; r < lines.rowCount() && leaf < 0; ++r)
        if (lines.text(r, u"KMID") == u"1050,105005,10500505")
            leaf = r;
    // A rising number makes every typed amount differ from the one before it, so each iteration
    // changes the leaf and has a difference to roll up to its two parents.
    int n = 0;
    for (auto _ : state)
        if (!TypeOpeningAmount(*db, lines, leaf, QStringLiteral("NC_JF"), QString::number(++n)))
            state.SkipWithError("the amount was refused");
    state.counters["lines"] = lines.rowCount();
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    // Messages are dropped and questions answered with yes, so that no audit or cancel waits for a
    // user. Both handlers have to be in place before the benchmarks start.
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    setPromptHandler([](const QString &, const QString &, int) { return IdYes; });
    // FillChart serves as the filler for each kind, and both benchmarks then share its devices and
    // chart. That is why AuditOpeningStock removes its document again.
    return RunOnFilledKinds(argc, argv, FillChart,
                            {{"OpeningStockAudit10000Lines", AuditOpeningStock},
                             {"OpeningAccountTypedAmount10000Lines", TypeIntoAccountDocument}});
}
