// The transfer's "全部调拨(&V)" over 20,000 stock rows of the sending warehouse (among 200,000),
// then its audit with ConfirmTransfer off: both legs, 40,000 stock-row writes, of them the 20,000
// receiving rows created. Goals on both kinds: the fill under 2 s; the audit's rate per stock-row
// write at the engine's stock-in rate (bench_documents). WholeStockAudit times the audit of the
// new document with its save; SavedWholeStockAudit the audit alone of the document saved before
// and opened as the window opens it, as bench_documents times the stock-in's.
//
//   cmake --build build --target bench_transfer && build/bench/bench_transfer
#include "BenchKinds.h"
#include "data/BenchLogin.h"
#include "data/DocumentData.h"

#include "base/Messages.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "documents/inventory/StockDocumentLines.h"
#include "documents/inventory/TransferDocument.h"

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kRows = 20000;

LoginContext Login()
{
    LoginContext ctx = BenchAdminLogin();
    ctx.ConfirmTransfer = false;
    return ctx;
}

QString Fill(Connection &db)
{
    GenerateDevices(db, kRows);
    FillStockRows(db, 200000, kRows);
    Transaction tx(db);
    db.execute(QStringLiteral("delete from BM_BM where BM in ('01', '02')"));
    db.execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', ''), ('02', '门店', '')"));
    // The sending warehouse 09 of department 01: one batch of each device.
    db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, YXQZ) "
                              "select '01', '09', '发货仓', %1, 'S' || i, '', '', '', 5, 50, 10, '2028-06-30 00:00:00' from %2")
                   .arg(DeviceCode(db, kRows), NumberRows(db, kRows)));
    tx.commit();
    db.execute(QStringLiteral("analyze"));
    return QStringLiteral("%1 devices, 200,000 stock rows and %1 in the sending warehouse").arg(kRows);
}

// A new transfer from 01/09 to 02/02 filled with the sending warehouse's whole stock.
Document WholeStock(DocumentService &service, Connection &db)
{
    Document doc;
    service.loadNew(doc);
    const std::pair<const char *, const char *> header[] = {{"DCBMBM", "01"}, {"DCCKBM", "09"}, {"DCCKMC", "发货仓"},
                                                            {"DRBMBM", "02"}, {"DRCKBM", "02"}, {"DRCKMC", "店仓"},
                                                            {"JBRBM", "000"}};
    for (const auto &[column, value] : header)
        doc.header.setValue(0, QString::fromLatin1(column), QString::fromUtf8(value));
    StockRowSelection selection;
    selection.fallback = CostFallback::WithNegativeStock;
    AddStockRowLines(db, doc.lines, doc.lines.rowCount() > 0 ? 0 : -1, {QStringLiteral("01"), QStringLiteral("09")},
                     selection);
    // The window's costs: the batch cost and the transfer cost of each line.
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        doc.lines.setValue(r, u"CBJJ", doc.lines.value(r, u"DJ"));
        doc.lines.setValue(r, u"DBCB", doc.lines.value(r, u"JE"));
    }
    return doc;
}

void WholeStockFill(benchmark::State &state, Connection *db)
{
    const LoginContext login = Login();
    const DocumentKind kind = TransferKind();
    DocumentService service(*db, kind, login);
    int lines = 0;
    for (auto _ : state)
        lines = WholeStock(service, *db).lines.rowCount();
    state.counters["lines"] = lines;
}

void WholeStockAudit(benchmark::State &state, Connection *db)
{
    const LoginContext login = Login();
    const DocumentKind kind = TransferKind();
    DocumentService service(*db, kind, login);
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = WholeStock(service, *db);
        lines = doc.lines.rowCount();
        state.ResumeTiming();
        if (!service.post(doc, PostAction::Audit))
            state.SkipWithError("audit failed");
        state.PauseTiming();
        service.post(doc, PostAction::Cancel);
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    // Both legs: each line writes a sending and a receiving stock row.
    state.counters["row_writes_per_s"] =
        benchmark::Counter(2.0 * lines * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Between timed rounds, untimed: the file kind's write-ahead log written back and emptied, so that
// each round pays the checkpoints its own writes bring about (as bench_documents does).
void SettleRound(Connection &db)
{
    if (db.kind() == DBKind::File)
        db.execute(QStringLiteral("pragma wal_checkpoint(truncate)"));
}

void SavedWholeStockAudit(benchmark::State &state, Connection *db)
{
    const LoginContext login = Login();
    const DocumentKind kind = TransferKind();
    DocumentService service(*db, kind, login);
    Document saved = WholeStock(service, *db);
    if (!service.save(saved, SaveMode::Quiet)) {
        state.SkipWithError("save failed");
        return;
    }
    const QString number = saved.header.text(0, u"ID");
    const int lines = saved.lines.rowCount();
    // The receiving warehouse's rows of the transfer's batches go again after each cancel, so that
    // every audit creates them (the cancel leaves them at zero).
    auto dropReceivingRows = [&] {
        db->execute(QStringLiteral("delete from KC_KCDTB where BMBM = '02' and CKBM = '02' and SCPH like 'S%'"));
    };
    // One untimed round first: the statements prepared, as on a computer that has audited before.
    {
        Document doc;
        service.load(number, doc);
        service.post(doc, PostAction::Audit);
        service.post(doc, PostAction::Cancel);
        dropReceivingRows();
    }
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        service.load(number, doc);
        SettleRound(*db);
        state.ResumeTiming();
        if (!service.post(doc, PostAction::Audit))
            state.SkipWithError("audit failed");
        state.PauseTiming();
        service.post(doc, PostAction::Cancel);
        dropReceivingRows();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    state.counters["row_writes_per_s"] =
        benchmark::Counter(2.0 * lines * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    setMessageHandler([](MessageKind, const QString &, const QString &) {});
    return RunOnFilledKinds(argc, argv, Fill, {{"WholeStockFill", WholeStockFill},
                                                   {"WholeStockAudit", WholeStockAudit},
                                                   {"SavedWholeStockAudit", SavedWholeStockAudit}});
}
