// Many computers on one account set at once, each a clerk saving and auditing documents through
// the document service as the windows do: sales outbounds and returns, transfers each way between
// department 01's warehouse 01 and department 02's warehouse 02, and loss reports, all on a few
// shared batch rows with negative stock refused. Eight computers on PostgreSQL, four on one SQLite
// file. Reports the audits that passed, those refused for stock and every other refusal (goal: none),
// whether every stock row holds exactly what the audited documents moved (nothing lost or doubled,
// nothing below zero) and the wall time.
//
//   cmake --build build --target bench_concurrency
//   MEDDESK_TEST_PG=127.0.0.1:5432 build/bench/bench_concurrency [documents per computer, 1000]
#include "BenchKinds.h"
#include "data/BenchLogin.h"

#include "base/Messages.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "documents/inventory/InventoryKinds.h"
#include "documents/inventory/TransferDocument.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/sales/SalesReturnKind.h"

#include <QMap>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace meddesk;
using namespace meddesk::bench;

namespace {

constexpr int kDevices = 6;
// Kept small against lines of up to 8 units, so that the clerks do run into the refusal of
// negative stock.
constexpr int kOpening = 60; // units of each device in each warehouse

// Codes are D01 to D06 for indexes 0 to 5.
QString Device(int i)
{
    return QStringLiteral("D%1").arg(i + 1, 2, 10, QChar(u'0'));
}

// Lays out the whole stage: two departments, one employee, one customer and twelve stock rows.
// SaveDocument repeats these codes, the batch P1, the cost 4 and the expiry date, so a change here
// has to be made there too.
QString Fill(Connection &db)
{
    Transaction tx(db);
    // Any rows already under these codes go first, so the inserts cannot collide with them.
    db.execute(QStringLiteral("delete from BM_BM where BM in ('01', '02')"));
    db.execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', ''), ('02', '门店', '')"));
    db.execute(QStringLiteral("delete from BM_YG where BM = '000'"));
    db.execute(QStringLiteral("insert into BM_YG(BM, MC) values('000', '管理员')"));
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YUSYE, YINSYE, YINFYE, YUFYE, WLYE) "
                              "values('C001', '甲医院', 2, 'T', 0, 0, 0, 0, 0)"));
    for (int i = 0; i < kDevices; ++i) {
        db.execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, LSJ, QY_FLAG) values(?, ?, 'M', 4, 6, 'T')"),
                   {Device(i), QStringLiteral("器械") + Device(i)});
        // The side serves as both department and warehouse code. Each row opens with 60 units at
        // cost 4, an amount of 240; Run() checks the final quantities against this opening.
        for (const char *side : {"01", "02"})
            db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, "
                                      "CBJJ, YXQZ) values(?, ?, '仓库', ?, 'P1', '', '', '', ?, ?, 4, '2028-06-30 00:00:00')"),
                       {QLatin1String(side), QLatin1String(side), Device(i), kOpening, kOpening * 4});
    }
    tx.commit();
    return QStringLiteral("%1 devices in two warehouses").arg(kDevices);
}

enum class Op { Outbound, Return, TransferThere, TransferBack, Loss };

// What the audited documents moved: units by warehouse and device.
using Moves = QMap<std::pair<QString, QString>, int>;

// Each clerk's thread writes to a tally of its own, so no lock is needed; Run() adds them up after
// joining the threads.
struct Tally {
    int audited = 0, refusedForStock = 0, other = 0, saveRetries = 0;
    QStringList otherTexts;
    Moves moves;
};

// The message handler is shared by the whole process, while a clerk must read only its own
// messages. Each thread therefore points this at its own list; where it is null, the handler drops
// the text.
thread_local QStringList *t_said = nullptr;

struct LineIn {
    QString device;
    int sl = 0;
};

// One clerk's document of `op`, saved; the lines' units as they move stock.
bool SaveDocument(DocumentService &service, Document &doc, Op op, const QString &side, const QList<LineIn> &lines,
                  Tally &tally)
{
    // A document that does not come up as new is given up before anything is written to it.
    if (service.loadNew(doc) != LoadResult::New)
        return false;
    DocumentRows &h = doc.header;
    DocumentRows &l = doc.lines;
    const QString other = side == u"01" ? QStringLiteral("02") : QStringLiteral("01");
    // A transfer names both ends: the DC columns take the side the goods leave and the DR columns
    // the side that receives them. Clerk() books its moves by the same rule.
    if (op == Op::TransferThere || op == Op::TransferBack) {
        const std::pair<const char16_t *, QString> header[] = {{u"DCBMBM", side},  {u"DCCKBM", side}, {u"DCCKMC", QStringLiteral("仓库")},
                                                               {u"DRBMBM", other}, {u"DRCKBM", other}, {u"DRCKMC", QStringLiteral("仓库")},
                                                               {u"JBRBM", QStringLiteral("000")}};
        for (const auto &[column, value] : header)
            h.setValue(0, QStringView(column), value);
    } else {
        h.setValue(0, u"BMBM", side);
        // Not every kind has a warehouse in its header; the sales lines below carry their own.
        if (h.hasColumn(u"CKBM"))
            h.setValue(0, u"CKBM", side);
        // A loss report has no customer, so these three columns are set for sales and returns
        // only.
        if (op != Op::Loss) {
            h.setValue(0, u"DWBM", QStringLiteral("C001"));
            h.setValue(0, u"JBRBM", QStringLiteral("000"));
            h.setValue(0, u"JSFSBM", QStringLiteral("01"));
        }
    }
    for (int i = 0; i < lines.size(); ++i) {
        // Uses the rows the new document already has before appending more, so no blank row is
        // left ahead of the filled ones.
        const int r = i < l.rowCount() ? i : l.appendRow();
        const Decimal sl(lines[i].sl);
        l.setValue(r, u"ID", doc.number);
        l.setValue(r, u"SPBM", lines[i].device);
        l.setValue(r, u"SPMC", QStringLiteral("器械") + lines[i].device);
        l.setValue(r, u"SCPH", QStringLiteral("P1"));
        l.setValue(r, u"CB", QStringLiteral("M"));
        l.setValue(r, u"SL", QVariant::fromValue(sl));
        // Transfers are valued at cost: 3 units give 12 in both columns. The sales columns further
        // down do not apply, hence the jump to the next line.
        if (op == Op::TransferThere || op == Op::TransferBack) {
            l.setValue(r, u"DBCB", QVariant::fromValue(sl * Decimal(4)));
            l.setValue(r, u"JE", QVariant::fromValue(sl * Decimal(4)));
            continue;
        }
        if (op == Op::Loss) {
            l.setValue(r, u"JE", QVariant::fromValue(sl * Decimal(4)));
            continue;
        }
        // Warehouse, batch, expiry date and cost repeat those of the opening stock row, so that
        // the line refers to that row.
        l.setValue(r, u"CKBM", side);
        l.setValue(r, u"CKMC", QStringLiteral("仓库"));
        l.setValue(r, u"YXQZ", QDateTime(QDate(2028, 6, 30), QTime(0, 0)));
        l.setValue(r, u"ZP", QStringLiteral("F"));
        l.setValue(r, u"ZK", QVariant::fromValue(Decimal(100)));
        l.setValue(r, u"CBJJ", QVariant::fromValue(Decimal(4)));
        // Sales and returns are priced at 6 with ZK at 100, so 3 units come to 18 in both JE and
        // HJ, against a cost of 4 each.
        l.setValue(r, u"DJ", QVariant::fromValue(Decimal(6)));
        l.setValue(r, u"JE", QVariant::fromValue(sl * Decimal(6)));
        l.setValue(r, u"HJ", QVariant::fromValue(sl * Decimal(6)));
    }
    // Runs once the lines are complete, since the totals are worked out from them.
    if (op == Op::Outbound || op == Op::Return)
        RecalcSalesOutboundTotals(h, l);
    // Another computer may take the number first: the document moves on to the next one and the
    // clerk saves again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (service.save(doc, SaveMode::Quiet))
            return true;
        // Any save that returns false is counted here, whatever its reason; after 20 of them the
        // document is given up.
        ++tally.saveRetries;
    }
    return false;
}

// One computer's whole session, on a thread of its own with its own connection, login and
// services. Nothing is shared with the other clerks but the database, the latch and the message
// handler.
void Clerk(const ConnectionParams &params, int index, int documents, std::latch &start, Tally &tally)
{
    QStringList said;
    t_said = &said;
    Connection db(QStringLiteral("clerk%1").arg(index));
    db.open(params);
    LoginContext login = BenchAdminLogin();
    login.ConfirmTransfer = false;
    // Makes the audit refuse a document that would take stock below zero; the tally counts these
    // refusals apart.
    login.AllowNegativeStock = false;
    // Declared ahead of the services built from them, so they are destroyed after them.
    const DocumentKind outbound = SalesOutboundKind(), salesReturn = SalesReturnKind(), transfer = TransferKind(),
                       loss = LossKind();
    DocumentService outbounds(db, outbound, login), returns(db, salesReturn, login), transfers(db, transfer, login),
        losses(db, loss, login);
    // Each clerk draws a different but repeatable series of documents. How the clerks interleave,
    // and so which audits are refused, can still differ between runs.
    QRandomGenerator rng(20261228 + index);
    // Blocks until every clerk has opened its connection and built its services, so that they all
    // begin posting together.
    start.arrive_and_wait();
    for (int n = 0; n < documents; ++n) {
        const int pick = rng.bounded(100);
        // Out of 100: 30 outbounds, 30 returns, 15 transfers each way and 10 losses. A pick of 62,
        // for example, is a transfer from 01 to 02.
        const Op op = pick < 30 ? Op::Outbound : pick < 60 ? Op::Return : pick < 75 ? Op::TransferThere
                      : pick < 90 ? Op::TransferBack : Op::Loss;
        // The side whose stock the document changes first: fixed by the direction for transfers,
        // drawn at random for the rest.
        const QString side = op == Op::TransferThere ? QStringLiteral("01")
                             : op == Op::TransferBack ? QStringLiteral("02")
                             : rng.bounded(2) ? QStringLiteral("01") : QStringLiteral("02");
        QList<LineIn> lines;
        // A loss report gets one line, as bounded(1) can only give 0; the other kinds get one to
        // three.
        const int count = 1 + rng.bounded(op == Op::Loss ? 1 : 3);
        QList<int> devices;
        // Draws again on a repeat, so a document names each device once. It ends because at most
        // three of the six devices are needed. The order drawn is kept, so two clerks may take the
        // same stock rows in opposite order.
        while (devices.size() < count) {
            const int d = rng.bounded(kDevices);
            if (!devices.contains(d))
                devices << d;
        }
        for (int d : devices)
            lines.append({Device(d), 1 + static_cast<int>(rng.bounded(8))});
        DocumentService &service = op == Op::Outbound ? outbounds : op == Op::Return ? returns : op == Op::Loss ? losses
                                                                                                               : transfers;
        Document doc;
        // Emptied for each document, so that the last entry further down belongs to this one.
        said.clear();
        // The audit is tried only when the save succeeded; a failure of either counts as a
        // refusal.
        const bool posted = SaveDocument(service, doc, op, side, lines, tally) && service.post(doc, PostAction::Audit);
        if (!posted) {
            const QString text = said.isEmpty() ? QStringLiteral("(nothing said)") : said.last();
            // A refusal for stock is recognised only by this piece of the message, so rewording
            // that message would move such refusals to `other`.
            if (text.contains(QStringLiteral("将为负数")))
                ++tally.refusedForStock;
            else {
                ++tally.other;
                // Keeps the first five texts of each clerk as samples; the count itself goes on.
                if (tally.otherTexts.size() < 5)
                    tally.otherTexts << text;
            }
            continue;
        }
        ++tally.audited;
        const QString other = side == u"01" ? QStringLiteral("02") : QStringLiteral("01");
        // Reached only after a passed audit, so refused documents leave no trace in the moves. A
        // return adds to its side and the other kinds take from it; a transfer also adds to the
        // far side. Three units of D02 sent from 01 to 02 give -3 at 01 and +3 at 02.
        for (const LineIn &line : std::as_const(lines)) {
            const int sign = op == Op::Return ? 1 : -1;
            tally.moves[{side, line.device}] += sign * line.sl;
            if (op == Op::TransferThere || op == Op::TransferBack)
                tally.moves[{other, line.device}] += line.sl;
        }
    }
    // The list is a local of this function, so the pointer must not outlast it.
    t_said = nullptr;
}

void Run(Kind &kind, int computers, int documents)
{
    // Sized before the threads start and never resized, so the reference each clerk holds to its
    // own element stays valid.
    std::vector<Tally> tallies(computers);
    std::latch start(computers);
    QElapsedTimer wall;
    // Started before the threads, so the wall time also covers opening the connections.
    wall.start();
    std::vector<std::thread> pcs;
    for (int i = 0; i < computers; ++i)
        pcs.emplace_back([&, i] {
            // An exception leaving a thread's function would end the whole program, so it is
            // reported here; what that clerk tallied until then still counts.
            try {
                Clerk(kind.db->params(), i, documents, start, tallies[i]);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s computer %d stopped: %s\n", qPrintable(kind.name), i, e.what());
            }
        });
    // The tallies may be read only after this, when no clerk can still be writing.
    for (std::thread &t : pcs)
        t.join();
    const double seconds = wall.elapsed() / 1000.0;

    Tally all;
    for (const Tally &t : tallies) {
        all.audited += t.audited;
        all.refusedForStock += t.refusedForStock;
        all.other += t.other;
        all.saveRetries += t.saveRetries;
        all.otherTexts += t.otherTexts;
        for (auto it = t.moves.begin(); it != t.moves.end(); ++it)
            all.moves[it.key()] += it.value();
    }
    // Every row holds its opening plus what the audited documents moved.
    Connection &db = *kind.db;
    int wrong = 0, negative = 0;
    Decimal total;
    for (const char *side : {"01", "02"})
        for (int i = 0; i < kDevices; ++i) {
            // The sum is what the moves are checked against; the minimum also shows a single row
            // below zero that a positive sum would hide.
            const RowSet rs = db.select(QStringLiteral("select sum(KCSL) as SL, min(KCSL) as LOW from KC_KCDTB where "
                                                       "BMBM = ? and CKBM = ? and SPBM = ?"),
                                        {QLatin1String(side), QLatin1String(side), Device(i)});
            const Decimal held = rs.decimal(0, u"SL");
            total += held;
            // A warehouse and device without moves yields 0 and must still hold 60; net moves of
            // -3 must leave 57. A difference either way counts as wrong, whether a move was lost
            // or doubled.
            if (held != Decimal(kOpening + all.moves.value({QLatin1String(side), Device(i)})))
                ++wrong;
            if (rs.decimal(0, u"LOW").sign() < 0)
                ++negative;
        }
    int stored = 0;
    // Counts the documents marked audited in the four kinds' tables, to be compared with the
    // clerks' own count in the line printed below.
    for (const char *table : {"XSD_ZB", "XTD_ZB", "DBD_ZB", "BSD_ZB"})
        stored += db.scalar(QStringLiteral("select count(*) from %1 where SH = 'T'").arg(QLatin1String(table))).toInt();
    std::printf("%s, %d computers x %d documents: %d audited, %d refused for stock, %d other refusals "
                "(%d saves repeated after a number was taken); %d audited documents stored; stock %s units, "
                "rows off their moves %d, below zero %d; wall %.1f s\n",
                qPrintable(kind.name), computers, documents, all.audited, all.refusedForStock, all.other,
                all.saveRetries, stored, qPrintable(total.toString()), wrong, negative, seconds);
    for (const QString &text : std::as_const(all.otherTexts))
        std::printf("  other: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so each clerk makes at least one
    // document.
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    // Installed before the set-up and the clerks. It runs on the thread that raised the message,
    // so t_said leads to that clerk's list; the main thread has none and its messages are dropped.
    setMessageHandler([](MessageKind, const QString &, const QString &text) {
        if (t_said)
            t_said->append(text);
    });
    QTemporaryDir dir;
    std::vector<Kind> kinds;
    if (!OpenFilledKinds(dir, kinds, Fill))
        return 1;
    // The kinds run one after the other, so their wall times do not disturb each other. `server`
    // is set only for PostgreSQL, which gets eight clerks against four on the SQLite file.
    for (Kind &k : kinds)
        Run(k, k.server ? 8 : 4, documents);
    CloseKinds(kinds);
    return 0;
}
