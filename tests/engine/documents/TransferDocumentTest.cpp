// The transfer on both kinds: the direct booking of both sides without confirmation, and with it
// the sending side alone, the receipt and the acceptance on their stored flags, the cancel
// refusals in their order, and a cancel after the option changed reversing only what was booked.
#include "documents/inventory/TransferDocument.h"
#include "documents/inventory/StockDocumentLines.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class TransferDocumentTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', ''), ('02', '门店', '')"));
        PutStock(db(), QStringLiteral("A"), QStringLiteral("P1"), "10", "40", "4");
    }

    // A saved transfer of 4 units of A/P1 from 01/01 to 02/02 (or back) at their batch cost 4.00
    // (16.00), priced 20.00.
    Document saved(DocumentService &service, bool back = false)
    {
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        const char *from = back ? "02" : "01";
        const char *to = back ? "01" : "02";
        const std::pair<const char *, const char *> header[] = {{"DCBMBM", from}, {"DCCKBM", from}, {"DCCKMC", "主仓"},
                                                                {"DRBMBM", to},   {"DRCKBM", to},   {"DRCKMC", "店仓"},
                                                                {"JBRBM", "000"}};
        for (const auto &[column, value] : header)
            doc.header.setValue(0, QString::fromLatin1(column), QString::fromUtf8(value));
        const std::pair<const char *, QVariant> line[] = {{"SPBM", QStringLiteral("A")}, {"SPMC", QStringLiteral("器械甲")},
                                                          {"SCPH", QStringLiteral("P1")}, {"CB", QStringLiteral("A")},
                                                          {"SL", DecV("4")}, {"CBJJ", DecV("4")}, {"DBCB", DecV("16")},
                                                          {"JE", DecV("20")}};
        doc.lines.setValue(0, u"ID", doc.number);
        for (const auto &[column, value] : line)
            doc.lines.setValue(0, QString::fromLatin1(column), value);
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        return doc;
    }
    std::optional<StockFigures> received() { return ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("02"), QStringLiteral("02")); }
    Decimal sent() { return ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcsl; }
    QString flags(const QString &number)
    {
        const RowSet h = db().select(QStringLiteral("select QR, YS from DBD_ZB where ID = ?"), {number});
        return h.text(0, u"QR") + h.text(0, u"YS");
    }
    QString step(const LoginContext &login, const QString &number, TransferStep which, bool undo)
    {
        try {
            RunTransferStep(db(), login, number, which, undo);
        } catch (const ServiceError &e) {
            return e.message();
        }
        return {};
    }

    // The kind with a pause before its effects: two audits at once hold their sending rows a
    // moment before the receiving side's.
    DocumentKind slowKind() const
    {
        DocumentKind kind = m_kind;
        kind.effects = [effects = m_kind.effects](PostingScope &scope) {
            QThread::msleep(100);
            effects(scope);
        };
        return kind;
    }
    // Audits two stored transfers at once, each from a connection of its own: how many passed,
    // what was said added to `said`.
    int auditAtOnce(const DocumentKind &kind, const QString &first, const QString &second, QStringList &said)
    {
        std::mutex mutex;
        MessageHandler previous = setMessageHandler([&](MessageKind, const QString &, const QString &text) {
            std::lock_guard lock(mutex);
            said << text;
        });
        std::atomic<int> audited = 0;
        std::latch start(2);
        std::vector<std::thread> pcs;
        for (const QString &number : {first, second})
            pcs.emplace_back([&, number] {
                Connection conn(QStringLiteral("pc") + number);
                conn.open(fresh().params());
                DocumentService s(conn, kind, m_login);
                Document doc;
                if (s.load(number, doc) != LoadResult::Existing)
                    return;
                start.arrive_and_wait();
                if (s.post(doc, PostAction::Audit))
                    ++audited;
            });
        for (std::thread &t : pcs)
            t.join();
        setMessageHandler(std::move(previous));
        return audited.load();
    }

    const DocumentKind m_kind = TransferKind();
    LoginContext m_login = AdminLogin();
    MessageRecorder m_said;
};

TEST_P(TransferDocumentTest, WithoutConfirmationBothSidesAreBookedAndReversed)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = saved(service);
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(sent(), Dec("6"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"))->kcje, Dec("24"));
    ASSERT_TRUE(received());
    EXPECT_EQ(received()->kcje, Dec("20"));
    EXPECT_EQ(received()->cbjj, Dec("5"));
    EXPECT_EQ(flags(doc.number), QStringLiteral("TT"));
    ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(sent(), Dec("10"));
    EXPECT_EQ(received()->kcsl, Dec("0"));
    EXPECT_EQ(flags(doc.number), QStringLiteral("FF"));
}

TEST_P(TransferDocumentTest, WithConfirmationTheReceivingSideWaitsForItsAcceptance)
{
    LoginContext login = m_login;
    login.ConfirmTransfer = true;
    DocumentService service(db(), m_kind, login);
    Document doc = saved(service);
    const QString number = doc.number;
    EXPECT_EQ(step(login, number, TransferStep::Receipt, false), kChangedMeanwhileText) << "not audited yet";
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(sent(), Dec("6"));
    EXPECT_FALSE(received());
    EXPECT_EQ(step(login, number, TransferStep::Acceptance, false), kChangedMeanwhileText) << "not received yet";
    EXPECT_EQ(step(login, number, TransferStep::Receipt, false), QString());
    // Shown before the receipt: the cancel finds the stored flag changed.
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("取消审核失败！原因：") + kChangedMeanwhileText);
    EXPECT_EQ(sent(), Dec("6"));
    ASSERT_EQ(service.load(number, doc), LoadResult::Existing);
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("该单已确认收货，取消审核前，请先取消收货！"));

    EXPECT_EQ(step(login, number, TransferStep::Acceptance, false), QString());
    EXPECT_EQ(received()->kcsl, Dec("4"));
    EXPECT_EQ(received()->kcje, Dec("20"));
    // The window still shows it unaccepted: a second acceptance changes nothing.
    EXPECT_EQ(step(login, number, TransferStep::Acceptance, false), kChangedMeanwhileText);
    EXPECT_EQ(received()->kcsl, Dec("4"));
    EXPECT_EQ(step(login, number, TransferStep::Receipt, true), QStringLiteral("该单已确认验收，取消收货前，请先取消验收！"));
    ASSERT_EQ(service.load(number, doc), LoadResult::Existing);
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("该单已确认验收，取消审核前，请先取消验收！"));

    // The received goods moved on: the acceptance's cancel would take the row below zero.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 1 where BMBM = '02'"));
    EXPECT_EQ(step(login, number, TransferStep::Acceptance, true),
              QStringLiteral("取消验收后，调入仓库当前行药品的库存数量(1)将为负数！"));
    EXPECT_EQ(flags(number), QStringLiteral("TT"));
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 4 where BMBM = '02'"));
    EXPECT_EQ(step(login, number, TransferStep::Acceptance, true), QString());
    EXPECT_EQ(received()->kcsl, Dec("0"));

    // The option switched off before the cancel: the receiving side was never booked, so it is
    // not reversed; the sending side comes back.
    DocumentService direct(db(), m_kind, m_login);
    ASSERT_EQ(direct.load(number, doc), LoadResult::Existing);
    ASSERT_TRUE(direct.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(sent(), Dec("10"));
    EXPECT_EQ(received()->kcsl, Dec("0"));
}

// Transfers each way between two warehouses audited at once: each computer's sending side holds
// its rows a moment before the receiving side takes the other warehouse's. Every audit passes and
// every unit arrives.
TEST_P(TransferDocumentTest, OppositeTransfersAuditedAtOnceAllPass)
{
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                "values('02', '02', '店仓', 'A', 'P1', '', '', '', 10, 40, 4)"));
    const DocumentKind kind = slowKind();
    DocumentService service(db(), kind, m_login);
    constexpr int kRounds = 3;
    std::vector<std::pair<QString, QString>> pairs;
    for (int i = 0; i < kRounds; ++i)
        pairs.emplace_back(saved(service).number, saved(service, true).number);
    QStringList said;
    int audited = 0;
    for (const auto &[there, back] : pairs)
        audited += auditAtOnce(kind, there, back, said);
    EXPECT_EQ(audited, 2 * kRounds) << said.join(u'|').toStdString();
    for (const char *side : {"01", "02"}) {
        const auto row = ReadStock(db(), QStringLiteral("A"), QStringLiteral("P1"), QLatin1String(side), QLatin1String(side));
        ASSERT_TRUE(row) << side;
        EXPECT_EQ(row->kcsl, Dec("10")) << side;
    }
}

// Two transfers of the same batch into the same receiving warehouse audited at once from two
// computers, onto a receiving row that is missing (both would create it; the batch stopped for
// sale in another warehouse of the department) and onto one that exists: both pass, the row holds
// both quantities and values and, created, the batch's flag; the sending row gave both.
TEST_P(TransferDocumentTest, TwoTransfersIntoOneReceivingRowAtOnceBothArrive)
{
    struct Case {
        const char *name;
        const char *receiving; // the receiving row's values before, or nullptr: none
        const char *kcsl, *kcje;
    } cases[] = {
        {"row created", nullptr, "8", "40"},
        {"row there", "('02', '02', '店仓', 'A', 'P1', 2, 10, 5, 0)", "10", "50"},
    };
    const DocumentKind kind = slowKind();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("delete from KC_KCDTB where BMBM = '02'"));
        db().execute(QStringLiteral("update KC_KCDTB set KCSL = 10, KCJE = 40, CBJJ = 4 where BMBM = '01'"));
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ, ZT) "
                                    "values('02', '03', '后仓', 'A', 'P1', 0, 0, 4, 1)"));
        if (c.receiving)
            db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ, ZT) values ")
                         + QString::fromLatin1(c.receiving));
        DocumentService service(db(), kind, m_login);
        const QString first = saved(service).number, second = saved(service).number;
        QStringList said;
        EXPECT_EQ(auditAtOnce(kind, first, second, said), 2) << said.join(u'|').toStdString();
        EXPECT_EQ(sent(), Dec("2"));
        const RowSet got = db().select(QStringLiteral("select KCSL, KCJE, ZT from KC_KCDTB where BMBM = '02' and CKBM = '02' "
                                                      "and SPBM = 'A' and SCPH = 'P1'"));
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.decimal(0, u"KCSL"), Dec(c.kcsl));
        EXPECT_EQ(got.decimal(0, u"KCJE"), Dec(c.kcje));
        EXPECT_EQ(got.value(0, u"ZT").toInt(), c.receiving ? 0 : 1);
    }
}

// One transfer onto receiving rows that exist and rows it creates: a created row takes the
// stop-sale flag of its batch's rows in the receiving department (another warehouse's included,
// another department's not), every row ends on the figures and dates the row-by-row form gives
// (stored or 0, plus or minus the line), and the cancel brings both sides back.
TEST_P(TransferDocumentTest, ReceivingRowsFoundOrCreatedEndAsTheRowByRowFormLeavesThem)
{
    const char *rows =
        "('01', '01', '主仓', 'B', 'P2', 6, 30, 5, 0, null), ('02', '02', '店仓', 'B', 'P2', 3, 15, 5, 0, '2027-01-31 00:00:00'), "
        "('01', '01', '主仓', 'C', 'P3', 5, 10, 2, 0, null), ('02', '03', '后仓', 'C', 'P3', 0, 0, 2, 1, null), "
        "('02', '03', '后仓', 'C', 'P4', 0, 0, 2, 0, null), ('01', '01', '主仓', 'D', 'P5', 2, 8, 4, 1, null)";
    const QString fixture = QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ, ZT, YXQZ) "
                                           "values %1").arg(QString::fromLatin1(rows));
    db().execute(fixture);
    DocumentService service(db(), m_kind, m_login);
    Document doc = saved(service);
    struct Line {
        const char *spbm, *scph, *sl, *cbjj, *je;
    };
    const Line more[] = {{"B", "P2", "2", "5", "12"}, {"C", "P3", "1", "2", "3"}, {"D", "P5", "2", "4", "9"}};
    const QDateTime expiry(QDate(2028, 6, 30), QTime(0, 0));
    for (const Line &l : more) {
        const int r = doc.lines.appendRow();
        doc.lines.setValue(r, u"ID", doc.number);
        for (const auto &[column, value] : {std::pair<const char *, QVariant>{"SPBM", QString::fromLatin1(l.spbm)},
                                            {"SPMC", QStringLiteral("器械")}, {"SCPH", QString::fromLatin1(l.scph)},
                                            {"CB", QStringLiteral("A")}, {"SL", DecV(l.sl)}, {"CBJJ", DecV(l.cbjj)},
                                            {"JE", DecV(l.je)}, {"YXQZ", expiry}})
            doc.lines.setValue(r, QString::fromLatin1(column), value);
    }
    for (int r = 0; r < doc.lines.rowCount(); ++r)
        doc.lines.setValue(r, u"YXQZ", expiry);
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();

    // The row-by-row form: each line's rows read before the audit, a missing receiving row at 0
    // with the flag of the subquery the creation ran.
    struct Row {
        Decimal kcsl, kcje, cbjj;
        int zt = 0;
        bool found = false;
    };
    auto read = [this](const QString &dept, const QString &device, const QString &batch) {
        const RowSet rs = db().select(QStringLiteral("select KCSL, KCJE, CBJJ, ZT from KC_KCDTB where BMBM = ? and CKBM = ? "
                                                     "and SPBM = ? and SCPH = ? and MJPH = '' and PSID = '' and JGBM = ''"),
                                      {dept, dept, device, batch});
        if (rs.isEmpty()) {
            Row missing;
            missing.zt = db().scalar(QStringLiteral("select coalesce((select max(coalesce(B.ZT, 0)) from KC_KCDTB B "
                                                    "where B.BMBM = ? and B.SPBM = ? and B.SCPH = ?), 0)"),
                                     {dept, device, batch})
                             .toInt();
            return missing;
        }
        return Row{rs.decimal(0, u"KCSL"), rs.decimal(0, u"KCJE"), rs.decimal(0, u"CBJJ"), rs.value(0, u"ZT").toInt(), true};
    };
    const RowSet stored = db().select(QStringLiteral("select SPBM, SCPH, SL, DBCB, JE from DBD_MX where ID = ? order by XH"),
                                      {doc.number});
    ASSERT_EQ(stored.rowCount(), 4);
    std::vector<std::pair<Row, Row>> before, expected;
    for (int r = 0; r < stored.rowCount(); ++r) {
        const QString device = stored.text(r, u"SPBM"), batch = stored.text(r, u"SCPH");
        Row sending = read(QStringLiteral("01"), device, batch), receiving = read(QStringLiteral("02"), device, batch);
        before.emplace_back(sending, receiving);
        sending.kcsl -= stored.decimal(r, u"SL");
        sending.kcje -= stored.decimal(r, u"DBCB");
        receiving.kcsl += stored.decimal(r, u"SL");
        receiving.kcje += stored.decimal(r, u"JE");
        for (Row *row : {&sending, &receiving})
            if (row->kcsl.sign() > 0)
                row->cbjj = (row->kcje / row->kcsl).rounded(m_login.PriceDecimals);
        expected.emplace_back(sending, receiving);
    }
    // The fixture holds what it is for: A, C and D are created, C under a stop-sale batch.
    EXPECT_FALSE(before[0].second.found);
    EXPECT_TRUE(before[1].second.found);
    EXPECT_EQ(before[2].second.zt, 1);
    EXPECT_EQ(before[3].second.zt, 0);

    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    for (const PostAction action : {PostAction::Audit, PostAction::Cancel}) {
        if (action == PostAction::Cancel) {
            ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
        }
        for (int r = 0; r < stored.rowCount(); ++r) {
            const QString device = stored.text(r, u"SPBM"), batch = stored.text(r, u"SCPH");
            const auto &[sending, receiving] = action == PostAction::Audit ? expected[r] : before[r];
            const Row sent = read(QStringLiteral("01"), device, batch), got = read(QStringLiteral("02"), device, batch);
            const std::string at = (device + u'/' + batch).toStdString();
            EXPECT_EQ(sent.kcsl, sending.kcsl) << at;
            EXPECT_EQ(sent.kcje, sending.kcje) << at;
            EXPECT_EQ(sent.cbjj, sending.cbjj) << at;
            ASSERT_TRUE(got.found) << at;
            EXPECT_EQ(got.kcsl, receiving.kcsl) << at;
            EXPECT_EQ(got.kcje, receiving.kcje) << at;
            if (receiving.found || action == PostAction::Audit) {
                EXPECT_EQ(got.cbjj, receiving.cbjj) << at;
            }
            EXPECT_EQ(got.zt, receiving.zt) << at;
            EXPECT_EQ(db().scalar(QStringLiteral("select YXQZ from KC_KCDTB where BMBM = '02' and CKBM = '02' and SPBM = ? and SCPH = ?"),
                                  {device, batch})
                          .toDateTime(),
                      expiry)
                << at;
        }
    }
}

TEST_P(TransferDocumentTest, SendingSideBelowZeroAndAnExpiredLineAreRefused)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = saved(service);
    doc.lines.setValue(0, u"SL", DecV("12"));
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("审核通过失败！原因：审核通过后，调出仓库当前行器械的库存数量(10)将为负数！"));
    doc.lines.setValue(0, u"SL", DecV("4"));
    doc.lines.setValue(0, u"YXQZ", QDateTime(doc.header.dateTime(0, u"RQ").date().addDays(-1), QTime(0, 0)));
    EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的器械已过期！！"));
    EXPECT_EQ(sent(), Dec("10"));
}

// The receiving side's lists: each audited transfer in exactly one list of each window, by its
// stored flags, its receiving department and its date taken as whole days.
TEST_P(TransferDocumentTest, ReceiptAndAcceptanceListsFollowTheStoredFlags)
{
    LoginContext login = m_login;
    login.ConfirmTransfer = true;
    DocumentService service(db(), m_kind, login);
    Document waiting = saved(service);
    Document accepted = saved(service);
    saved(service); // never listed: not audited
    for (Document *d : {&waiting, &accepted})
        ASSERT_TRUE(service.post(*d, PostAction::Audit));
    ASSERT_EQ(step(login, accepted.number, TransferStep::Receipt, false), QString());
    ASSERT_EQ(step(login, accepted.number, TransferStep::Acceptance, false), QString());
    const QDate day = waiting.header.dateTime(0, u"RQ").date();
    db().execute(QStringLiteral("update DBD_ZB set RQ = ? where ID = ?"), {QDateTime(day, QTime(23, 59, 0)), waiting.number});
    struct Case {
        TransferStep step;
        bool done;
        const char *dept;
        QDate from, to;
        QStringList listed;
    };
    const Case cases[] = {
        {TransferStep::Receipt, false, "%", day, day, {waiting.number}},
        {TransferStep::Receipt, true, "%", day, day, {accepted.number}},
        {TransferStep::Acceptance, false, "%", day, day, {}},
        {TransferStep::Acceptance, true, "", day, day, {accepted.number}},
        {TransferStep::Receipt, false, "0", day, day, {waiting.number}},
        {TransferStep::Receipt, false, "01", day, day, {}},
        {TransferStep::Receipt, false, "%", day.addDays(1), day.addDays(1), {}},
    };
    for (const Case &c : cases) {
        const RowSet rows = ListTransfersFor(db(), login, c.step, {QString::fromLatin1(c.dept), c.from, c.to, c.done});
        QStringList listed;
        for (int r = 0; r < rows.rowCount(); ++r)
            listed << rows.text(r, u"ID");
        EXPECT_EQ(listed, c.listed) << TransferStepWord(c.step, c.done).toStdString() << " " << c.dept;
    }
    EXPECT_EQ(TransferLines(db(), waiting.number).text(0, u"SCPH"), QStringLiteral("P1"));
}

TEST_P(TransferDocumentTest, RepricingAtCostTakesTheBatchsCostInTheSendingWarehouse)
{
    const struct {
        const char *warehouse, *batch, *cost;
    } cases[] = {{"01", "P1", "4"}, {"01", "P9", "0"}, {"02", "P1", "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(TransferBatchCost(db(), QStringLiteral("01"), QString::fromLatin1(c.warehouse), QStringLiteral("A"),
                                    QString::fromLatin1(c.batch)),
                  Dec(c.cost))
            << c.warehouse << "/" << c.batch;
}

// "全部调拨(&V)": the warehouse's stock rows under a category code matched literally.
TEST_P(TransferDocumentTest, WholeStockTakesTheCategoryPrefixLiterally)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, LB, CB_FLAG, JJ, QY_FLAG) values('A', '器械甲', '1', 'A', 3, 'T'), "
                                "('B', '器械乙', '12', 'A', 3, 'T')"));
    PutStock(db(), QStringLiteral("B"), QStringLiteral("Q1"), "2", "0", "0");
    const struct {
        const char *prefix;
        QStringList devices;
    } cases[] = {{"%", {"A", "B"}}, {"1", {"A", "B"}}, {"12", {"B"}}, {"1%", {}}, {"_2", {}}};
    for (const auto &c : cases) {
        Document doc;
        DocumentService service(db(), m_kind, m_login);
        ASSERT_EQ(service.loadNew(doc), LoadResult::New);
        StockRowSelection selection;
        selection.categoryPrefix = QString::fromLatin1(c.prefix);
        selection.fallback = CostFallback::WithNegativeStock;
        AddStockRowLines(db(), doc.lines, 0, {QStringLiteral("01"), QStringLiteral("01")}, selection);
        QStringList devices;
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            if (!doc.lines.text(r, u"SPBM").isEmpty())
                devices << doc.lines.text(r, u"SPBM");
        EXPECT_EQ(devices, c.devices) << c.prefix;
        // A row without cost stays at 0 while negative stock is not allowed.
        if (c.devices == QStringList{QStringLiteral("B")}) {
            EXPECT_EQ(doc.lines.decimal(0, u"DJ"), Dec("0"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransferDocumentTest, kBothKinds, KindName);

// Two PCs accepting one received transfer at once, each on its own connection to the server:
// the receiving stock enters once and the other is told the transfer changed meanwhile.
using TransferAcceptedAtOnceTest = TransferDocumentTest;

TEST_P(TransferAcceptedAtOnceTest, TheStockEntersOnce)
{
    LoginContext login = m_login;
    login.ConfirmTransfer = true;
    DocumentService service(db(), m_kind, login);
    Document doc = saved(service);
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    ASSERT_EQ(step(login, doc.number, TransferStep::Receipt, false), QString());
    std::latch start(2);
    std::mutex mutex;
    QStringList outcomes;
    std::vector<std::thread> pcs;
    for (int i = 0; i < 2; ++i)
        pcs.emplace_back([&] {
            std::unique_ptr<Connection> conn = fresh().connectAgain();
            QString outcome;
            start.arrive_and_wait();
            try {
                RunTransferStep(*conn, login, doc.number, TransferStep::Acceptance, false);
            } catch (const ServiceError &e) {
                outcome = e.message();
            }
            std::lock_guard lock(mutex);
            outcomes << outcome;
        });
    for (std::thread &t : pcs)
        t.join();
    outcomes.sort();
    EXPECT_EQ(outcomes, (QStringList{QString(), kChangedMeanwhileText}));
    EXPECT_EQ(received()->kcsl, Dec("4"));
    EXPECT_EQ(received()->kcje, Dec("20"));
    EXPECT_EQ(flags(doc.number), QStringLiteral("TT"));
}

INSTANTIATE_TEST_SUITE_P(Server, TransferAcceptedAtOnceTest, ::testing::Values(DBKind::Server), KindName);

} // namespace
