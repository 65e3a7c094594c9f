// Auditing stock documents: a 1,000-line stock-in and 1,000 one-line stock-ins, on an empty
// account set and on one holding 1,000,000 document lines and 100,000 stock rows, against a
// baseline that writes the same stock rows with plain prepared statements in one transaction
// (one upsert per row), a second that reads and writes each row as a posting must (for the
// one-line documents with a commit per document, as each audit is a transaction of its own), and
// for the one-line documents a third that runs the statements an audit needs at the least.
// The file kind always runs; the server kind runs when MEDDESK_TEST_PG ("host:port") names a
// PostgreSQL server whose superuser postgres may create databases.
//
//   build/bench/bench_documents [--benchmark_filter=...]
#include "accounts/AccountSets.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "documents/sales/SalesOutboundKind.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Schema.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

using namespace meddesk;

namespace {

constexpr int kLines = 1000;
constexpr int kDocs = 1000;
constexpr int kStoredLines = 1000000;
constexpr int kStoredStockRows = 100000;

LoginContext BenchLogin()
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.WorkingDate = QDate(2026, 3, 5);
    ctx.PriceDecimals = 2;
    return ctx;
}

QString Goods(int i) { return QStringLiteral("G%1").arg(i, 5, 10, QChar(u'0')); }

// One account set with the documents to audit: "BIG" with 1,000 lines, "ONE0000".."ONE0999"
// with one line each; every line's stock row exists with 10 in stock. "DATED" (never audited) has
// the 1,000 lines with batch dates. "NEWROWS" has 1,000 lines of batch N1, which has no stock row.
class Bench {
public:
    Bench(DBKind kind, bool large) : m_kind(kind)
    {
        ConnectionParams p;
        p.kind = kind;
        if (kind == DBKind::File) {
            p.file = m_dir.filePath(QStringLiteral("bench.db"));
        } else {
            m_server = ServerParams();
            m_name = QStringLiteral("mdbench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            CreateServerDatabase(m_server, m_name, false);
            p = m_server;
            p.database = m_name;
        }
        m_db = std::make_unique<Connection>(QStringLiteral("bench"));
        m_db->open(p);
        BuildAccountSet(*m_db, Catalogue::builtIn(), false, 0);
        Connection &db = *m_db;
        db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINFYE, WLYE) values('10001', '供货商', 1, 'T', 0, 0)"));
        if (large)
            FillStore();
        Transaction tx(db);
        auto header = db.prepare(QStringLiteral("insert into RKD_ZB(ID, RQ, DWBM, DWMC, BMBM, JBRBM, JSFSBM, YT, ZDR, SH, WJS, XJS, EJS) "
                                                "values(?, '2026-03-05 00:00:00', '10001', '供货商', '01', '000', '01', '销售', '管理员', 'F', ?, 0, 0)"));
        auto line = db.prepare(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SCPH, CKBM, CKMC, SL, JE, CB) "
                                              "values(?, ?, ?, '器械', 'B1', '01', '主仓', 2, 6.67, 'M')"));
        // The document the load benchmark opens: the same lines with their batch dates.
        auto dated = db.prepare(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SCPH, SCRQ, YXQZ, CKBM, CKMC, SL, JE, CB) "
                                               "values('DATED', ?, ?, '器械', 'B1', '2026-01-10 00:00:00', "
                                               "'2029-01-09 00:00:00', '01', '主仓', 2, 6.67, 'M')"));
        auto stock = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                               "values('01', '01', '主仓', ?, 'B1', 10, 40, 4)"));
        // The sales outbound of the same 1,000 rows: 2 of each at cost 4, sold at 5.
        db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINSYE, WLYE) values('C001', '客户', 2, 'T', 0, 0)"));
        db.execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, DWMC, BMBM, JBRBM, JSFSBM, ZDR, SH, ZHJ, YJS, WJS, XJS, EJS, TJE) "
                                  "values('SALE', '2026-03-05 00:00:00', 'C001', '客户', '01', '000', '01', '管理员', 'F', "
                                  "10000, 10000, 10000, 0, 0, 0)"));
        auto sale = db.prepare(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SPMC, SCPH, CKBM, CKMC, SL, DJ, JE, HJ, CBJJ, XSCB, CB, ZP, ZK) "
                                              "values('SALE', ?, ?, '器械', 'B1', '01', '主仓', 2, 5, 10, 10, 4, 8, 'M', 'F', 100)"));
        auto newRowsLine = db.prepare(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SCPH, CKBM, CKMC, SL, JE, CB) "
                                                     "values('NEWROWS', ?, ?, '器械', 'N1', '01', '主仓', 2, 6.67, 'M')"));
        header.exec({QStringLiteral("BIG"), QStringLiteral("6670")});
        header.exec({QStringLiteral("DATED"), QStringLiteral("6670")});
        header.exec({QStringLiteral("NEWROWS"), QStringLiteral("6670")});
        for (int i = 0; i < kLines; ++i) {
            line.exec({QStringLiteral("BIG"), i + 1, Goods(i)});
            newRowsLine.exec({i + 1, Goods(i)});
            sale.exec({i + 1, Goods(i)});
            dated.exec({i + 1, Goods(i)});
            stock.exec({Goods(i)});
        }
        for (int d = 0; d < kDocs; ++d) {
            const QString id = QStringLiteral("ONE%1").arg(d, 4, 10, QChar(u'0'));
            header.exec({id, QStringLiteral("6.67")});
            line.exec({id, 1, Goods(kLines + d)});
            stock.exec({Goods(kLines + d)});
        }
        tx.commit();
        Settle(large);
    }
    ~Bench()
    {
        m_db.reset();
        if (!m_name.isEmpty())
            DropServerDatabase(m_server, m_name);
    }

    static ConnectionParams ServerParams()
    {
        const QString spec = qEnvironmentVariable("MEDDESK_TEST_PG");
        ConnectionParams p;
        p.kind = DBKind::Server;
        p.host = spec.section(u':', 0, 0);
        p.port = spec.section(u':', 1, 1).toInt();
        p.database = QStringLiteral("postgres");
        p.user = QStringLiteral("postgres");
        return p;
    }

    // 1,000 headers of 1,000 audited lines each, and 100,000 further stock rows.
    void FillStore()
    {
        Connection &db = *m_db;
        Transaction tx(db);
        if (m_kind == DBKind::File) {
            db.execute(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                "insert into RKD_MX(ID, XH, SPBM, SCPH, CKBM, SL, JE, CB) "
                "select 'OLD' || (i / 1000), i % 1000 + 1, 'S' || (i % 100000), 'B0', '01', 1, 1, 'M' from n")
                           .arg(kStoredLines - 1));
            db.execute(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < 999) "
                "insert into RKD_ZB(ID, ZDR, SH, BMBM) select 'OLD' || i, '管理员', 'T', '01' from n"));
            db.execute(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                "insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                "select '01', '01', 'S' || i, 'B0', 10, 10, 1 from n")
                           .arg(kStoredStockRows - 1));
        } else {
            db.execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SCPH, CKBM, SL, JE, CB) "
                                      "select 'OLD' || (i / 1000), i % 1000 + 1, 'S' || (i % 100000), 'B0', '01', 1, 1, 'M' "
                                      "from generate_series(0, %1) i")
                           .arg(kStoredLines - 1));
            db.execute(QStringLiteral("insert into RKD_ZB(ID, ZDR, SH, BMBM) select 'OLD' || i, '管理员', 'T', '01' "
                                      "from generate_series(0, 999) i"));
            db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                      "select '01', '01', 'S' || i, 'B0', 10, 10, 1 from generate_series(0, %1) i")
                           .arg(kStoredStockRows - 1));
        }
        tx.commit();
    }

    // The statistics a bulk load brings along (the restore and the table import analyse what they
    // load), and on the server the after-work of a fresh load done (the visibility map, the dirty
    // pages), so the audits are not timed against autovacuum and a checkpoint. With
    // MEDDESK_BENCH_FRESH_LOAD set the set stays as a load that does not analyse leaves it.
    void Settle(bool large)
    {
        if (m_kind != DBKind::Server || qEnvironmentVariableIsSet("MEDDESK_BENCH_FRESH_LOAD"))
            return;
        Connection &db = *m_db;
        if (large)
            db.execute(QStringLiteral("vacuum (analyze) RKD_MX, RKD_ZB, KC_KCDTB"));
        else
            AnalyzeTables(db, {QStringLiteral("RKD_MX"), QStringLiteral("RKD_ZB"), QStringLiteral("KC_KCDTB")});
        db.execute(QStringLiteral("checkpoint"));
    }

    Connection &db() { return *m_db; }

private:
    DBKind m_kind;
    QTemporaryDir m_dir;
    ConnectionParams m_server;
    QString m_name;
    std::unique_ptr<Connection> m_db;
};

// Built on first use, dropped before the application object goes.
std::unique_ptr<Bench> g_benches[2][2];

Bench &Of(DBKind kind, bool large)
{
    auto &b = g_benches[kind == DBKind::Server][large];
    if (!b)
        b = std::make_unique<Bench>(kind, large);
    return *b;
}

const DocumentKind &Kind()
{
    // The audit frame and its legs alone, without the stock-in's own effects on the device master.
    static const DocumentKind k = [] {
        DocumentKind d = PurchaseStockInKind();
        d.ask = {};
        d.effects = {};
        return d;
    }();
    return k;
}

const DocumentKind &OutboundKind()
{
    static const DocumentKind k = SalesOutboundKind();
    return k;
}

// Between timed rounds, untimed, on every benchmark alike: the file kind's write-ahead log
// written back into the database and emptied, so that each round starts on an empty log and pays
// the checkpoints (with their file syncs) that its own writes bring about, and no more.
void SettleRound(Connection &db)
{
    if (db.kind() == DBKind::File)
        db.execute(QStringLiteral("pragma wal_checkpoint(truncate)"));
}

// Audits the listed documents (loaded beforehand, as the window has them) and cancels them
// again untimed, then runs `reset` untimed.
void AuditDocuments(benchmark::State &state, DBKind kind, bool large, const QStringList &numbers, int lines,
                    const DocumentKind &documentKind = Kind(), const std::function<void(Connection &)> &reset = {})
{
    Bench &b = Of(kind, large);
    const LoginContext login = BenchLogin();
    DocumentService service(b.db(), documentKind, login);
    // One untimed round first: the documents then stand as the window saved them (the summary
    // filled in) and the statements are prepared, as on a computer that has audited before.
    for (const QString &number : numbers) {
        Document d;
        service.load(number, d);
        service.post(d, PostAction::Audit);
        service.post(d, PostAction::Cancel);
    }
    if (reset)
        reset(b.db());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Document> docs(numbers.size());
        for (int i = 0; i < numbers.size(); ++i)
            service.load(numbers[i], docs[i]);
        SettleRound(b.db());
        state.ResumeTiming();
        for (Document &d : docs)
            if (!service.post(d, PostAction::Audit))
                state.SkipWithError("audit failed");
        state.PauseTiming();
        for (Document &d : docs)
            service.post(d, PostAction::Cancel);
        if (reset)
            reset(b.db());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

QStringList OneLineNumbers()
{
    QStringList n;
    for (int d = 0; d < kDocs; ++d)
        n << QStringLiteral("ONE%1").arg(d, 4, 10, QChar(u'0'));
    return n;
}

// The same stock rows written with one prepared upsert per line in one transaction, and put
// back untimed.
void Baseline(benchmark::State &state, DBKind kind, int first, int count)
{
    Bench &b = Of(kind, false);
    Connection &db = b.db();
    SettleRound(db);
    for (auto _ : state) {
        {
            Transaction tx(db);
            auto write = db.prepare(QStringLiteral(
                "insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, KCJE, CBJJ) "
                "values('01', '01', ?, 'B1', '', '', '', '主仓', ?, ?, ?) on conflict(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM) "
                "do update set KCSL = excluded.KCSL, KCJE = excluded.KCJE, CBJJ = excluded.CBJJ"));
            for (int i = first; i < first + count; ++i)
                write.exec({Goods(i), QStringLiteral("12"), QStringLiteral("46.67"), QStringLiteral("3.89")});
            tx.commit();
        }
        state.PauseTiming();
        db.execute(QStringLiteral("update KC_KCDTB set KCSL = 10, KCJE = 40, CBJJ = 4 where SCPH = 'B1'"));
        SettleRound(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The read and the write of one stock row, as plain prepared statements.
struct StockStatements {
    explicit StockStatements(Connection &db)
        : read(db.prepare(QStringLiteral("select KCSL, KCJE, CBJJ from KC_KCDTB where BMBM = '01' and CKBM = '01' "
                                         "and SPBM = ? and SCPH = 'B1' and MJPH = '' and PSID = '' and JGBM = ''")
                          + (db.kind() == DBKind::Server ? QStringLiteral(" for update") : QString()))),
          write(db.prepare(QStringLiteral("update KC_KCDTB set KCSL = ?, KCJE = ?, CBJJ = ? where BMBM = '01' "
                                          "and CKBM = '01' and SPBM = ? and SCPH = 'B1' and MJPH = '' "
                                          "and PSID = '' and JGBM = ''")))
    {
    }
    void post(const QString &goods)
    {
        read.exec({goods});
        read.finish();
        write.exec({QStringLiteral("12"), QStringLiteral("46.67"), QStringLiteral("3.89"), goods});
    }
    Connection::Prepared read;
    Connection::Prepared write;
};

// What a posting must do at the least, with plain prepared statements: read each line's stock row
// and write it back; `perDocument` commits after every line as auditing one-line documents does.
void ReadWriteBaseline(benchmark::State &state, DBKind kind, int first, int count, bool perDocument)
{
    Bench &b = Of(kind, false);
    Connection &db = b.db();
    SettleRound(db);
    for (auto _ : state) {
        {
            StockStatements stock(db);
            std::optional<Transaction> tx;
            tx.emplace(db);
            for (int i = first; i < first + count; ++i) {
                stock.post(Goods(i));
                if (perDocument) {
                    tx->commit();
                    tx.emplace(db);
                }
            }
            tx->commit();
        }
        state.PauseTiming();
        db.execute(QStringLiteral("update KC_KCDTB set KCSL = 10, KCJE = 40, CBJJ = 4 where SCPH = 'B1'"));
        SettleRound(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Opening a 1,000-line stock-in whose lines carry batch dates, as the window does (header, lines
// and settlement, typed).
void LoadDocument(benchmark::State &state, DBKind kind)
{
    Bench &b = Of(kind, false);
    const LoginContext login = BenchLogin();
    DocumentService service(b.db(), Kind(), login);
    for (auto _ : state) {
        Document d;
        service.load(QStringLiteral("DATED"), d);
        benchmark::DoNotOptimize(d.lines.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The least an audit of a one-line stock-in must run, each document in a transaction of its own,
// with the same plain prepared statements: move the audit flag, read the line, read and write the
// stock row, change the supplier's balance. Three rows on three pages change where the read+write
// baseline changes one.
void AuditStatementsBaseline(benchmark::State &state, DBKind kind, int first, int count)
{
    Bench &b = Of(kind, false);
    Connection &db = b.db();
    SettleRound(db);
    for (auto _ : state) {
        {
            auto flag = db.prepare(QStringLiteral("update RKD_ZB set SH = 'T', SHR = ? where ID = ? and SH = 'F'"));
            auto line = db.prepare(QStringLiteral("select SPBM, SCPH, SL, JE from RKD_MX where ID = ?"));
            StockStatements stock(db);
            auto partner = db.prepare(QStringLiteral("update BM_WLDW set YINFYE = YINFYE + ?, WLYE = WLYE - ? where BM = '10001'"));
            for (int d = 0; d < count; ++d) {
                const int i = first + d;
                const QString number = QStringLiteral("ONE%1").arg(d, 4, 10, QChar(u'0'));
                Transaction tx(db);
                flag.exec({QStringLiteral("管理员"), number});
                line.exec({number});
                line.finish();
                stock.post(Goods(i));
                partner.exec({QStringLiteral("6.67"), QStringLiteral("6.67")});
                tx.commit();
            }
        }
        state.PauseTiming();
        db.execute(QStringLiteral("update KC_KCDTB set KCSL = 10, KCJE = 40, CBJJ = 4 where SCPH = 'B1'"));
        db.execute(QStringLiteral("update RKD_ZB set SH = 'F', SHR = null where ID like 'ONE%'"));
        db.execute(QStringLiteral("update BM_WLDW set YINFYE = 0, WLYE = 0 where BM = '10001'"));
        SettleRound(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Register(DBKind kind)
{
    const std::string k = kind == DBKind::File ? "File" : "Server";
    const QStringList big{QStringLiteral("BIG")};
    benchmark::RegisterBenchmark(("Audit1000LineStockIn/Empty/" + k).c_str(),
                                 [=](benchmark::State &s) { AuditDocuments(s, kind, false, big, kLines); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    // The same stock-in onto batches without a stock row: each audit creates its 1,000 rows (the
    // cancel leaves them at zero; they go again untimed).
    benchmark::RegisterBenchmark(("Audit1000LineStockIn/NewRows/" + k).c_str(), [=](benchmark::State &s) {
        AuditDocuments(s, kind, false, {QStringLiteral("NEWROWS")}, kLines, Kind(), [](Connection &db) {
            db.execute(QStringLiteral("delete from KC_KCDTB where SCPH = 'N1'"));
        });
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("Load1000DatedLines/" + k).c_str(), [=](benchmark::State &s) { LoadDocument(s, kind); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("Baseline1000Rows/" + k).c_str(),
                                 [=](benchmark::State &s) { Baseline(s, kind, 0, kLines); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("Audit1000OneLineDocs/Empty/" + k).c_str(),
                                 [=](benchmark::State &s) { AuditDocuments(s, kind, false, OneLineNumbers(), kDocs); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("Baseline1000RowsOfOneLineDocs/" + k).c_str(),
                                 [=](benchmark::State &s) { Baseline(s, kind, kLines, kDocs); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("BaselineReadWrite1000Rows/" + k).c_str(),
                                 [=](benchmark::State &s) { ReadWriteBaseline(s, kind, 0, kLines, false); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("BaselineReadWrite1000OneLineTransactions/" + k).c_str(),
                                 [=](benchmark::State &s) { ReadWriteBaseline(s, kind, kLines, kDocs, true); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("BaselineAuditStatements1000OneLineDocs/" + k).c_str(),
                                 [=](benchmark::State &s) { AuditStatementsBaseline(s, kind, kLines, kDocs); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("Audit1000LineSalesOutbound/Empty/" + k).c_str(), [=](benchmark::State &s) {
        AuditDocuments(s, kind, false, {QStringLiteral("SALE")}, kLines, OutboundKind());
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("Audit1000LineStockIn/Stored1M/" + k).c_str(),
                                 [=](benchmark::State &s) { AuditDocuments(s, kind, true, big, kLines); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark(("Audit1000OneLineDocs/Stored1M/" + k).c_str(),
                                 [=](benchmark::State &s) { AuditDocuments(s, kind, true, OneLineNumbers(), kDocs); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    Register(DBKind::File);
    if (!qEnvironmentVariable("MEDDESK_TEST_PG").isEmpty())
        Register(DBKind::Server);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &pair : g_benches)
        for (auto &b : pair)
            b.reset();
    return 0;
}
