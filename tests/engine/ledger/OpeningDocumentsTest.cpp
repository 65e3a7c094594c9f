// The opening documents of a year: partner balances posted to the partner's buckets, opening
// stock posted through the stock engine, and the account balances with their roll-up, trial
// check, extraction and the one audited document per year.
#include "ledger/OpeningDocuments.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "base/MessageRoutines.h"
#include "documents/DocumentKindRegistry.h"
#include "sql/Catalogue.h"

#include <gtest/gtest.h>

#include <QThread>

#include <latch>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Columns of BM_WLDW that Buckets reads back. The list holds every bucket the audit test names as
// moving, so a bucket that moves when its case does not mention it is caught as well.
const char *const kBuckets[] = {"YINSYE", "YUSYE", "YINFYE", "YUFYE", "LJXF", "CARD_CZ",
                                "CARD_XF", "CARD_YE", "LJJF", "DXJF", "SYJF", "WLYE"};

// Fixture for the partner documents. Save and Post each build their own service on the connection
// they are given, so a test may audit from another connection than the one that saved. GoogleTest
// makes a new fixture object for each test, so a test that alters m_kind does not affect the next.
class OpeningPartnerTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it has to be
        // asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Just these two partners exist; a line for any other code has no row in BM_WLDW to post
        // to. The five buckets set to 0 here are the ones whose absolute values later tests check;
        // the card, points and consumption buckets are only compared before and after.
        for (const char *code : {"C01", "C02"})
            db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                                        "values(?, ?, 2, 'T', 0, 0, 0, 0, 0)"),
                         {QString::fromLatin1(code), QStringLiteral("客户") + QString::fromLatin1(code)});
    }

    // One document line; the three amounts are decimal text, so a case can be written as "100",
    // "30", "70".
    struct Line {
        const char *partner;
        const char *kind;
        const char *yjs, *ejs, *wjs;
    };
    // A saved document of the lines.
    QString Save(Connection &conn, const std::vector<Line> &lines)
    {
        // Expectations here are EXPECT and not ASSERT because a function that returns a value
        // cannot contain a fatal assertion. After a failure the test therefore runs on with the
        // document's number.
        DocumentService service(conn, m_kind, m_login);
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The first line fills the row a new document already has; only the following ones
            // append. Appending for each line would leave row 0 without a partner.
            const int r = i == 0 ? 0 : doc.lines.appendRow();
            // Runs before the columns are set, so that no default it puts in the row can replace a
            // value of the test.
            PrepareOpeningPartnerLine(doc.lines, r, doc.number, m_login.WorkingDate);
            doc.lines.setValue(r, u"DWBM", QString::fromLatin1(lines[i].partner));
            doc.lines.setValue(r, u"DWMC", QStringLiteral("客户") + QString::fromLatin1(lines[i].partner));
            doc.lines.setValue(r, u"KXLX", QString::fromUtf8(lines[i].kind));
            doc.lines.setValue(r, u"YJS", DecV(lines[i].yjs));
            doc.lines.setValue(r, u"EJS", DecV(lines[i].ejs));
            doc.lines.setValue(r, u"WJS", DecV(lines[i].wjs));
            doc.lines.setValue(r, u"BMBM", QStringLiteral("01"));
            doc.lines.setValue(r, u"JBRMC", QStringLiteral("张三"));
        }
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
        return doc.number;
    }
    bool Post(Connection &conn, const QString &number, PostAction action)
    {
        // Loads the document again by its number, so the posting starts from what Save stored and
        // not from the Document object Save worked on. This is also what lets one helper both
        // audit and cancel.
        DocumentService service(conn, m_kind, m_login);
        Document doc;
        EXPECT_EQ(service.load(number, doc), LoadResult::Existing);
        return service.post(doc, action);
    }
    QMap<QString, Decimal> Buckets(const QString &partner)
    {
        // Row 0 is read without a check, so the partner must be one that SetUp inserted.
        const RowSet rs = db().select(QStringLiteral("select * from BM_WLDW where BM = ?"), {partner});
        QMap<QString, Decimal> out;
        for (const char *b : kBuckets)
            out[QString::fromLatin1(b)] = rs.decimal(0, QString::fromLatin1(b));
        return out;
    }

    // Not const, because the test with two computers wraps its effects to slow the posting down.
    DocumentKind m_kind = OpeningPartnerKind();
    LoginContext m_login = AdminLogin();
};

// Each case audits and then cancels one document, checking the change of each bucket after the
// audit and the full set after the cancel.
TEST_P(OpeningPartnerTest, EachKindOfAmountMovesItsBucketsAndTheCancelRestoresThem)
{
    struct Case {
        const char *kind;
        QMap<QString, int> moved; // bucket → change after the audit of YJS 100, EJS 30, WJS 70
    };
    // In every case WLYE moves by YINSYE plus YUFYE less YINFYE less YUSYE: 70 of 应收账款 gives +70,
    // 70 of 预收账款 gives -70. A card top-up (会员充值) spreads its three amounts over CARD_CZ, CARD_XF
    // and CARD_YE and also counts its 70 as an advance received, hence -70. Points (会员积分) and 累计消费
    // leave WLYE alone, and 其它 moves nothing.
    const Case cases[] = {
        {"应收账款", {{"YINSYE", 70}, {"WLYE", 70}}},
        {"应付账款", {{"YINFYE", 70}, {"WLYE", -70}}},
        {"预收账款", {{"YUSYE", 70}, {"WLYE", -70}}},
        {"预付账款", {{"YUFYE", 70}, {"WLYE", 70}}},
        {"累计消费", {{"LJXF", 70}}},
        {"会员充值", {{"CARD_CZ", 100}, {"CARD_XF", 30}, {"CARD_YE", 70}, {"YUSYE", 70}, {"WLYE", -70}}},
        {"会员积分", {{"LJJF", 100}, {"DXJF", 30}, {"SYJF", 70}}},
        {"其它", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Taken anew for each case, so the check works on differences and does not need the
        // buckets to start at zero.
        const QMap<QString, Decimal> before = Buckets(QStringLiteral("C01"));
        // The second line names a partner that is not in BM_WLDW. The audit has to succeed all the
        // same and still post the line for C01.
        const QString number = Save(db(), {{"C01", c.kind, "100", "30", "70"}, {"GONE", "应收账款", "5", "0", "5"}});
        ASSERT_TRUE(Post(db(), number, PostAction::Audit));
        const QMap<QString, Decimal> audited = Buckets(QStringLiteral("C01"));
        for (const char *b : kBuckets) {
            const QString name = QString::fromLatin1(b);
            // A bucket missing from the case gives 0 from value(), which turns the omission into a
            // check that it did not move.
            EXPECT_EQ(audited[name] - before[name], Decimal(c.moved.value(name))) << b;
        }
        ASSERT_TRUE(Post(db(), number, PostAction::Cancel));
        // Compares the whole map, so the cancel must bring back the buckets the case does not list
        // too.
        EXPECT_EQ(Buckets(QStringLiteral("C01")), before);
    }
}

// The pair of partner and kind may occur once in a document. The refusal covers the whole
// document, including lines that are not repeated.
TEST_P(OpeningPartnerTest, ARepeatedPartnerAndKindIsRefusedAndPostsNothing)
{
    MessageRecorder messages;
    // C01 appears twice with 应收账款, which is the [2] in the expected message; the C02 line is valid
    // by itself but belongs to the same refused document.
    const QString number =
        Save(db(), {{"C01", "应收账款", "10", "0", "10"}, {"C01", "应收账款", "20", "0", "20"}, {"C02", "应收账款", "1", "0", "1"}});
    EXPECT_FALSE(Post(db(), number, PostAction::Audit));
    EXPECT_TRUE(messages.texts.contains(QStringLiteral("[客户C01]的[应收账款]在本单中有[2]条记录!\r\r为了方便会计核算，"
                                                       "请将它们分开，用[2]个[期初往来余额单]分别填写。")))
        << messages.texts.join(u'|').toStdString();
    // Neither the 10 nor the 20 may have reached the bucket, and the stored SH must still be F.
    EXPECT_EQ(Buckets(QStringLiteral("C01"))[QStringLiteral("YINSYE")], Decimal());
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from QCWLD_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    // The same partner with two different kinds audits.
    const QString other = Save(db(), {{"C01", "应收账款", "10", "0", "10"}, {"C01", "预收账款", "4", "0", "4"}});
    EXPECT_TRUE(Post(db(), other, PostAction::Audit));
    // Receivables of 10 less an advance received of 4 leave 6. The refused document before it
    // contributes nothing, otherwise the result would be higher.
    EXPECT_EQ(Buckets(QStringLiteral("C01"))[QStringLiteral("WLYE")], Decimal(6));
}

TEST_P(OpeningPartnerTest, SaveDropsLinesWithoutPartnerAndNamesTheLastGap)
{
    MessageRecorder messages;
    DocumentService service(db(), m_kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    // No line of the new document has a partner yet, so the save has nothing to keep and says so.
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(messages.texts.value(0), kOpeningPartnerNoLinesText);
    doc.lines.appendRow(); // dropped again: no partner
    // Only the partner code is filled in, which is enough to keep the line but not to save it; the
    // message has to name the missing 款项类型.
    doc.lines.setValue(doc.lines.appendRow(), u"DWBM", QStringLiteral("C01"));
    messages.clear();
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("当前行的[款项类型]还没有填写呢！"));
    // The lines without a partner are removed from the document in memory even though the save is
    // refused. The C01 line is now row 0, and the following setValue calls rely on that.
    EXPECT_EQ(doc.lines.rowCount(), 1);
    doc.lines.setValue(0, u"KXLX", QStringLiteral("应收账款"));
    doc.lines.setValue(0, u"BMBM", QStringLiteral("01"));
    doc.lines.setValue(0, u"JBRMC", QStringLiteral("张三"));
    doc.lines.setValue(0, u"DWMC", QStringLiteral("客户C01"));
    EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
    // The header's ZY is made up by the save from the partner name on the line; the test never
    // sets it.
    EXPECT_EQ(db().scalar(QStringLiteral("select ZY from QCWLD_ZB where ID = ?"), {doc.number}).toString(),
              QStringLiteral("期初往来余额[客户C01]"));
}

// Two documents for the same partner are audited at the same time over separate connections. Both
// touch WLYE, so a posting that wrote back a total it had read earlier would lose the other's
// change.
TEST_P(OpeningPartnerTest, TwoComputersAuditingForOnePartnerKeepBothChanges)
{
    if (GetParam() != DBKind::Server)
        GTEST_SKIP() << "two computers at once: the server kind";
    // Both documents are saved one after the other before the threads start, so only the audits
    // compete.
    const QStringList numbers{Save(db(), {{"C01", "应收账款", "10", "0", "10"}}),
                              Save(db(), {{"C01", "会员充值", "25", "0", "25"}})};
    // The original effects run first and the posting is then held for 150 ms before it can finish,
    // which makes the two audits overlap. The init capture copies the old function before the
    // assignment; calling m_kind.effects inside the lambda would recurse without end. The change
    // is made before the threads exist because both use this one m_kind.
    m_kind.effects = [inner = m_kind.effects](PostingScope &s) {
        inner(s);
        QThread::msleep(150);
    };
    // Each thread loads its document and then waits for the other, so both hold an unaudited
    // document when the posting begins.
    std::latch start(2);
    std::atomic<int> ok = 0;
    std::vector<std::thread> threads;
    for (const QString &number : numbers)
        threads.emplace_back([&, number] {
            // Each thread opens its own connection, which is what makes it a second computer for
            // the database.
            std::unique_ptr<Connection> conn = fresh().connectAgain();
            DocumentService service(*conn, m_kind, m_login);
            Document doc;
            if (service.load(number, doc) != LoadResult::Existing)
                return;
            start.arrive_and_wait();
            if (service.post(doc, PostAction::Audit))
                ++ok;
        });
    for (std::thread &t : threads)
        t.join();
    // Both audits must succeed; one that merely fails under the overlap is not accepted.
    EXPECT_EQ(ok, 2);
    const QMap<QString, Decimal> b = Buckets(QStringLiteral("C01"));
    EXPECT_EQ(b[QStringLiteral("YINSYE")], Decimal(10));
    EXPECT_EQ(b[QStringLiteral("YUSYE")], Decimal(25));
    // 10 of receivables less 25 of card top-up gives -15. With one change lost the balance would
    // be 10 or -25.
    EXPECT_EQ(b[QStringLiteral("WLYE")], Decimal(-15));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpeningPartnerTest, kBothKinds, KindName);

// ---- Opening stock ----

class OpeningStockTest : public AccountSetTest {};

// Follows one document through audit, refused cancel, cancel and second audit. The shelf life of
// the goods is a side write that may fail without undoing the stock posting, so the first audit
// runs with that write blocked and the last one without the block.
TEST_P(OpeningStockTest, AuditPostsLinesIntoStockRowsAndWritesShelfLifeUnderASavepoint)
{
    // The kind's description has to agree with the built-in catalogue; an empty list means no
    // complaint.
    EXPECT_EQ(CheckDocumentKind(OpeningStockKind(), Catalogue::builtIn()), QStringList());
    // YXQX starts at 0, so a later 0 shows that the shelf life was not written. The two goods
    // differ in CB_FLAG, which is matched by CB on their lines.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, QY_FLAG, CB_FLAG, YXQX) values('A', '器械A', 'T', 'A', 0)"));
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, QY_FLAG, CB_FLAG, YXQX) values('N', '器械N', 'T', 'N', 0)"));
    // A failing write of the shelf life: the audit goes on whole.
    if (GetParam() == DBKind::Server)
        db().execute(QStringLiteral("alter table BM_SP add constraint ck_yxqx check (YXQX < 100)"));
    else
        db().execute(QStringLiteral("create trigger no_yxqx before update of YXQX on BM_SP "
                                    "begin select raise(abort, 'refused'); end"));
    const LoginContext login = AdminLogin();
    const DocumentKind kind = OpeningStockKind();
    DocumentService service(db(), kind, login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
    struct L {
        const char *spbm, *cb, *sl, *je;
    };
    // The two lines for A share batch B1 and have to end up in one stock row: 5 + 3 = 8 pieces, 50
    // + 36 = 86 in amount, and a unit cost of 86 / 8 = 10.75. Their own unit costs are 10 and 12,
    // so a cost taken from a single line would show.
    const L lines[] = {{"A", "A", "5", "50"}, {"A", "A", "3", "36"}, {"N", "N", "2", "20"}};
    for (int i = 0; i < 3; ++i) {
        const int r = i == 0 ? 0 : doc.lines.appendRow();
        doc.lines.setValue(r, u"SPBM", QString::fromLatin1(lines[i].spbm));
        doc.lines.setValue(r, u"SPMC", QStringLiteral("器械") + QString::fromLatin1(lines[i].spbm));
        doc.lines.setValue(r, u"CB", QString::fromLatin1(lines[i].cb));
        doc.lines.setValue(r, u"SCPH", QStringLiteral("B1"));
        // Production on 1 January 2026 and expiry on 1 January 2027 lie 365 days apart, which is
        // the shelf life expected at the end of the test.
        doc.lines.setValue(r, u"SCRQ", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        doc.lines.setValue(r, u"YXQZ", QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        doc.lines.setValue(r, u"SL", DecV(lines[i].sl));
        doc.lines.setValue(r, u"JE", DecV(lines[i].je));
        doc.lines.setValue(r, u"CKBM", QStringLiteral("01"));
        doc.lines.setValue(r, u"CKMC", QStringLiteral("主仓"));
    }
    // The document was never saved by the test; its header is found in QCKCD_ZB further down, so
    // the audit of a new document stores it too.
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    const auto row = ReadStock(db(), QStringLiteral("A"), QStringLiteral("B1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kcsl, Decimal(8));
    EXPECT_EQ(row->kcje, Decimal(86));
    EXPECT_EQ(row->cbjj, Dec("10.75"));
    // Goods with the mark N are accepted in the document but get no stock row.
    EXPECT_FALSE(ReadStock(db(), QStringLiteral("N"), QStringLiteral("B1")));
    EXPECT_EQ(db().scalar(QStringLiteral("select ZY from QCKCD_ZB where ID = ?"), {doc.number}).toString(),
              QStringLiteral("期初库存[器械A]"));
    // The blocked write left the old value, while the stock row checked above was posted: only the
    // shelf life was given up, not the audit.
    EXPECT_EQ(db().scalar(QStringLiteral("select YXQX from BM_SP where BM = 'A'")).toInt(), 0);

    // Without the refusal the shelf life is written; a cancel after a sale names the quantity.
    if (GetParam() == DBKind::Server)
        db().execute(QStringLiteral("alter table BM_SP drop constraint ck_yxqx"));
    else
        db().execute(QStringLiteral("drop trigger no_yxqx"));
    MessageRecorder messages;
    // Imitates a sale of 6 of the 8 pieces, leaving 2 at 10.75 each, which is 21.5. The cancel
    // would have to take back 8 and is refused, and the message names the 2 still there.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 2, KCJE = 21.5 where SPBM = 'A'"));
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_TRUE(messages.texts.contains(QStringLiteral("取消审核失败！原因：取消审核后，当前行器械的库存数量(2)将为负数！")))
        << messages.texts.join(u'|').toStdString();
    // Puts back exactly what the audit had posted, so the cancel can take out the full 8 pieces
    // and 86.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 8, KCJE = 86 where SPBM = 'A'"));
    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    // The second audit runs with the block removed and now stores the 365 days.
    EXPECT_EQ(db().scalar(QStringLiteral("select YXQX from BM_SP where BM = 'A'")).toInt(), 365);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpeningStockTest, kBothKinds, KindName);

// ---- Opening account balances ----

class OpeningAccountTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Replaces the chart of accounts so that line counts, positions and sums in the tests
        // depend on the rows below alone.
        db().execute(QStringLiteral("delete from BM_KM"));
        struct A {
            const char *id, *bm, *mc, *fl, *fx;
            int cc;
            const char *fzdw, *fzbm;
        };
        // ID is the path of codes from the first-level account down, FL is the ID of the parent,
        // with * for the three classes. CC is the depth used for indenting, and is 0 both for a
        // class and for a first-level account. The depths differ on purpose: 1001 has two levels
        // beneath it, 2202 one, 1122 and 1405 none. Only 1122 keeps items by partner (FZ_DW), and
        // none keeps them by department (FZ_BM).
        const A accounts[] = {
            {"1", "1", "资产类", "*", "借", 0, "F", "F"},
            {"2", "2", "负债类", "*", "贷", 0, "F", "F"},
            {"3", "3", "权益类", "*", "贷", 0, "F", "F"},
            {"1001", "1001", "现金", "1", "借", 0, "F", "F"},
            {"1001,100101", "100101", "人民币", "1001", "借", 1, "F", "F"},
            {"1001,100101,10010101", "10010101", "总部", "1001,100101", "借", 2, "F", "F"},
            {"1001,100101,10010102", "10010102", "分部", "1001,100101", "借", 2, "F", "F"},
            {"1122", "1122", "应收账款", "1", "借", 0, "T", "F"},
            {"1405", "1405", "库存商品", "1", "借", 0, "F", "F"},
            {"2202", "2202", "应付账款", "2", "贷", 0, "F", "F"},
            {"2202,220201", "220201", "货款", "2202", "贷", 1, "F", "F"},
        };
        for (const A &a : accounts)
            db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, FX, CC, FZ_DW, FZ_BM, QY_FLAG) "
                                        "values(?, ?, ?, ?, ?, ?, ?, ?, ?, 'T')"),
                         {QString::fromLatin1(a.id), QString::fromLatin1(a.bm), QString::fromUtf8(a.mc),
                          QString::fromUtf8(a.mc), QString::fromLatin1(a.fl), QString::fromUtf8(a.fx), a.cc,
                          QString::fromLatin1(a.fzdw), QString::fromLatin1(a.fzbm)});
        db().execute(QStringLiteral("delete from GG_KM"));
        int id = 0;
        // Links the names that the extraction test asks for to the account codes of this chart.
        for (const auto &[name, code] : {std::pair{"应收账款", "1122"}, {"库存商品", "1405"}, {"应付账款", "2202"}})
            db().execute(QStringLiteral("insert into GG_KM(ID, KMMC, KMBM) values(?, ?, ?)"),
                         {++id, QString::fromUtf8(name), QString::fromLatin1(code)});
    }

    // Positions shift when lines are added or removed, so tests look the row up again each time.
    // Returns -1 for an account that has no line.
    int Row(const Document &doc, const char *kmid)
    {
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            if (doc.lines.text(r, u"KMID") == QString::fromLatin1(kmid))
                return r;
        return -1;
    }
    // A missing line gives "-", which keeps it apart from a line whose cell is empty.
    QString Cell(const Document &doc, const char *kmid, const char *column)
    {
        const int r = Row(doc, kmid);
        return r < 0 ? QStringLiteral("-") : doc.lines.text(r, QString::fromLatin1(column));
    }

    DocumentKind m_kind = OpeningAccountKind();
    LoginContext m_login = AdminLogin();
};

// The steps build on one another in a single document, so each expected cell includes the amounts
// typed before it.
TEST_P(OpeningAccountTest, TypedAmountsRollUpByDirectionAndDeletedLinesRollOut)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    // A new document comes with one line for each account of the chart.
    ASSERT_EQ(doc.lines.rowCount(), 11);
    // Eight spaces for CC 2, thus four for each level.
    EXPECT_EQ(Cell(doc, "1001,100101,10010101", "KMMC"), QStringLiteral("        总部"));
    MessageRecorder messages;
    struct Step {
        const char *kmid, *column, *text;
        bool accepted;
        // Expected cells after the step: kmid, column, text.
        std::vector<std::tuple<const char *, const char *, const char *>> cells;
    };
    // The balance is the opening amount plus the year's movements, shown on whichever side it
    // falls. After 1000 debit and 1200 credit the leaf 10010101 stands at 200 credit with its
    // debit cell empty, while its parents, with 500 more from 10010102, show 1500 - 1200 = 300
    // debit. 220201 turns likewise from 500 credit to 300 debit once 800 is debited. Typing on
    // 100101, which has accounts below it, is refused and leaves its 1500. Typing 0 empties the
    // cell and brings the 500 credit back.
    const Step steps[] = {
        {"1001,100101,10010101", "NC_JF", "1000", true,
         {{"1001,100101,10010101", "YE_JF", "1000"}, {"1001,100101", "NC_JF", "1000"}, {"1001", "YE_JF", "1000"},
          {"1", "NC_JF", "1000"}, {"1", "YE_JF", "1000"}}},
        {"1001,100101,10010102", "NC_JF", "500", true, {{"1001", "NC_JF", "1500"}, {"1", "YE_JF", "1500"}}},
        {"1001,100101,10010101", "LJ_DF", "1200", true,
         {{"1001,100101,10010101", "YE_JF", ""}, {"1001,100101,10010101", "YE_DF", "200"},
          {"1001,100101", "LJ_DF", "1200"}, {"1001", "YE_JF", "300"}, {"1", "YE_JF", "300"}}},
        {"2202,220201", "NC_DF", "500", true, {{"2202", "YE_DF", "500"}, {"2", "NC_DF", "500"}}},
        {"2202,220201", "LJ_JF", "800", true,
         {{"2202,220201", "YE_JF", "300"}, {"2202,220201", "YE_DF", ""}, {"2", "YE_JF", "300"}}},
        {"1001,100101", "NC_JF", "5", false, {{"1001,100101", "NC_JF", "1500"}}},
        {"2202,220201", "LJ_JF", "0", true, {{"2202,220201", "LJ_JF", ""}, {"2", "YE_DF", "500"}}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.kmid) + " " + s.column + " " + s.text);
        messages.clear();
        EXPECT_EQ(TypeOpeningAmount(db(), doc.lines, Row(doc, s.kmid), QString::fromLatin1(s.column),
                                    QString::fromLatin1(s.text)),
                  s.accepted);
        if (!s.accepted) {
            // The refusal has to be explained to the user, not only returned.
            EXPECT_EQ(messages.texts.value(0), kNotLeafAccountText);
        }
        for (const auto &[kmid, column, text] : s.cells) {
            const QString cell = Cell(doc, kmid, column);
            // An expected empty text means a blank cell; a cell showing a zero would fail here.
            if (*text == 0) {
                EXPECT_EQ(cell, QString()) << kmid << " " << column;
                continue;
            }
            // Compared as numbers, so the decimals a cell is displayed with do not matter.
            EXPECT_EQ(Decimal::fromString(cell), Dec(text)) << kmid << " " << column << " " << cell.toStdString();
        }
    }
    // Removing the line takes its 500 out of all parents: 1001 goes from 1500 back to 1000. Class
    // 1 then stands at 1000 - 1200 = -200, so its balance leaves the debit side and appears as 200
    // credit.
    RemoveOpeningAccountLine(doc.lines, Row(doc, "1001,100101,10010102"));
    EXPECT_EQ(Row(doc, "1001,100101,10010102"), -1);
    EXPECT_EQ(Decimal::fromString(Cell(doc, "1001", "NC_JF")), Decimal(1000));
    EXPECT_EQ(Cell(doc, "1", "YE_JF"), QString());
    EXPECT_EQ(Decimal::fromString(Cell(doc, "1", "YE_DF")), Decimal(200));
    // The document saves and loads as typed.
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    Document again;
    ASSERT_EQ(service.load(doc.number, again), LoadResult::Existing);
    // Eleven accounts less the removed one; loading must not bring the deleted line back.
    EXPECT_EQ(again.lines.rowCount(), 10);
    EXPECT_EQ(Decimal::fromString(Cell(again, "1001", "LJ_DF")), Decimal(1200));
}

// The limits are not symmetric: 0.005 already counts as a difference, but on the negative side
// only -0.015 does. That is what adding half a cent and then cutting toward zero gives: -0.014 is
// -1.4 cents, plus 0.5 is -0.9, cut to 0, whereas -1.5 plus 0.5 is a full -1.
TEST(OpeningAccountTrial, TheDifferenceCountsToCentsAsTheCheckRoundsIt)
{
    const struct {
        const char *difference;
        bool balanced;
    } cases[] = {{"0", true}, {"-0.014", true}, {"-0.0149", true}, {"-0.015", false}, {"0.004", true},
                 {"0.0049", true}, {"0.005", false}, {"0.006", false}, {"-1", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TrialDifferenceIsZero(Dec(c.difference)), c.balanced) << c.difference;
}

// Extraction fills the opening amounts from the audited partner and stock documents. Whether it
// may add a line for each partner or department depends on the flags of the account in BM_KM.
TEST_P(OpeningAccountTest, ExtractionFillsItemLinesOnlyWhereTheAccountKeepsItems)
{
    // Two audited partner documents and one unaudited; one audited stock document.
    db().execute(QStringLiteral("insert into QCWLD_ZB(ID, RQ, SH) values('W1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime())});
    db().execute(QStringLiteral("insert into QCWLD_ZB(ID, RQ, SH) values('W2', ?, 'F')"), {QDateTime(QDate(2026, 1, 1), QTime())});
    struct W {
        const char *id;
        int xh;
        const char *dwbm, *dwmc, *kxlx, *wjs;
    };
    // C01 has two receivable lines that must be summed to 120. S01 is a payable and must not
    // appear among the receivables, and C03 stands in the unaudited W2 and must not appear at all.
    const W lines[] = {{"W1", 1, "C01", "客户一", "应收账款", "100"}, {"W1", 2, "C01", "客户一", "应收账款", "20"},
                       {"W1", 3, "C02", "客户二", "应收账款", "30"},  {"W1", 4, "S01", "供应商", "应付账款", "40"},
                       {"W2", 1, "C03", "客户三", "应收账款", "7"}};
    for (const W &w : lines)
        db().execute(QStringLiteral("insert into QCWLD_MX(ID, XH, DWBM, DWMC, KXLX, WJS) values(?, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(w.id), w.xh, QString::fromLatin1(w.dwbm), QString::fromUtf8(w.dwmc),
                      QString::fromUtf8(w.kxlx), DecV(w.wjs)});
    db().execute(QStringLiteral("insert into QCKCD_ZB(ID, RQ, BMBM, BMMC, ZJE, SH) values('K1', ?, '01', '总部', 500, 'T')"),
                 {QDateTime(QDate(2026, 1, 1), QTime())});

    DocumentService service(db(), m_kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    // Receivables keep partner items: lines are added in code order.
    EXPECT_EQ(ExtractOpeningByName(db(), doc.lines, QStringLiteral("应收账款")), Row(doc, "1122"));
    // An item line's ID is the account's ID, a comma, and the account's code joined to the
    // partner's code, here 1122 and C01.
    EXPECT_EQ(Decimal::fromString(Cell(doc, "1122,1122C01", "NC_JF")), Decimal(120));
    EXPECT_EQ(Cell(doc, "1122,1122C01", "DWBM"), QStringLiteral("C01"));
    EXPECT_EQ(Cell(doc, "1122,1122C01", "KMMC"), QStringLiteral("    客户一"));
    EXPECT_EQ(Decimal::fromString(Cell(doc, "1122,1122C02", "YE_JF")), Decimal(30));
    // The "-" says there is no line for C03, not merely an empty amount.
    EXPECT_EQ(Cell(doc, "1122,1122C03", "NC_JF"), QStringLiteral("-"));
    EXPECT_EQ(Row(doc, "1122,1122C01") + 1, Row(doc, "1122,1122C02"));
    EXPECT_LT(Row(doc, "1122,1122C02"), Row(doc, "1405"));
    // The added lines roll up through 1122 into class 1: 120 + 30 = 150.
    EXPECT_EQ(Decimal::fromString(Cell(doc, "1", "NC_JF")), Decimal(150));
    // Payables keep none: only an existing item line takes its sum.
    EXPECT_EQ(ExtractOpeningByName(db(), doc.lines, QStringLiteral("应付账款")), Row(doc, "2202"));
    // 2202 does not keep partner items, so the 40 of S01 gets no line, although the call still
    // returns the account's row.
    EXPECT_EQ(Row(doc, "2202,2202S01"), -1);
    // An account new to the chart is added by the locator at its place.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, QY_FLAG) values('1002', '1002', '银行存款', '1', '借', 0, 'T')"));
    // The document was filled before 1002 was in the chart, so its line has to be created here. It
    // belongs after the last line beneath 1001, not straight after 1001.
    const int located = LocateOpeningAccountLine(db(), doc.lines, QStringLiteral("1002"));
    EXPECT_EQ(located, Row(doc, "1002"));
    EXPECT_EQ(located, Row(doc, "1001,100101,10010102") + 1);
    EXPECT_EQ(Cell(doc, "1002", "KMMC"), QStringLiteral("银行存款"));
    // A code that is not in the chart adds nothing and gives -1.
    EXPECT_EQ(LocateOpeningAccountLine(db(), doc.lines, QStringLiteral("9999")), -1);
    // Stock by department, not kept either.
    ExtractOpeningByName(db(), doc.lines, QStringLiteral("库存商品"));
    EXPECT_EQ(Row(doc, "1405,140501"), -1);
    // The flag is changed while the document is open and the next extraction already follows it,
    // so it is read from the chart on each call and not remembered from loadNew.
    db().execute(QStringLiteral("update BM_KM set FZ_BM = 'T' where BM = '1405'"));
    ExtractOpeningByName(db(), doc.lines, QStringLiteral("库存商品"));
    EXPECT_EQ(Decimal::fromString(Cell(doc, "1405,140501", "NC_JF")), Decimal(500));
    EXPECT_EQ(Cell(doc, "1405,140501", "BMBM"), QStringLiteral("01"));
    // The 150 of receivables plus 500 of stock. The earlier extraction without the flag must not
    // have counted the 500 already.
    EXPECT_EQ(Decimal::fromString(Cell(doc, "1", "YE_JF")), Decimal(650));
    // The extraction buttons of the lines.
    // The name as stored must be part of the list: a first-level account, never an indented line.
    EXPECT_EQ(OpeningExtractionName(QStringLiteral("应收账款")), QStringLiteral("应收账款"));
    EXPECT_EQ(OpeningExtractionName(QStringLiteral("    应收账款")), QString());
    EXPECT_EQ(OpeningExtractionName(QStringLiteral("    客户一")), QString());
}

TEST_P(OpeningAccountTest, ASecondAuditedDocumentOfAYearIsRefusedAndNothingMarked)
{
    MessageRecorder messages;
    // Answers are used up in this order: No for the first attempt to audit, Yes for the second.
    ScriptedPrompts prompts({IdNo, IdYes});
    DocumentService service(db(), m_kind, m_login);
    Document first;
    ASSERT_EQ(service.loadNew(first), LoadResult::New);
    // 10 on the debit side with no credit against it makes the document unbalanced, which is what
    // raises the question.
    ASSERT_TRUE(TypeOpeningAmount(db(), first.lines, Row(first, "1001,100101,10010101"), QStringLiteral("NC_JF"),
                                  QStringLiteral("10")));
    // Unbalanced: the question comes first; No stops, Yes audits.
    EXPECT_FALSE(service.post(first, PostAction::Audit));
    ASSERT_TRUE(service.post(first, PostAction::Audit));
    // Exactly two questions: the answer No is not remembered, so the second attempt asks again.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].text, kAuditUnbalancedQuestion);

    Document second;
    ASSERT_EQ(service.loadNew(second), LoadResult::New);
    messages.clear();
    // No amounts were typed here, so the trial balances and no third answer is needed; the refusal
    // comes from the year's audited document alone. The message gives that document's number so
    // the user can find it.
    EXPECT_FALSE(service.post(second, PostAction::Audit));
    EXPECT_TRUE(messages.texts.contains(QStringLiteral("审核通过失败！原因：[2026]年已有审核的期初会计科目余额单[%1]，不能再审核！")
                                            .arg(first.number)))
        << messages.texts.join(u'|').toStdString();
    // The second document does exist in the table, but unaudited.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from QCKMD_ZB where ID = ?"), {second.number}).toString(),
              QStringLiteral("F"));
    // Once the first is cancelled the second audits.
    ASSERT_TRUE(service.post(first, PostAction::Cancel));
    EXPECT_TRUE(service.post(second, PostAction::Audit));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpeningAccountTest, kBothKinds, KindName);

} // namespace
