/*
 * Checks that audits posted at the same moment from separate connections neither lose an update
 * nor pass on figures that another audit has already changed. Each test lays down its stock if it
 * needs any, saves unaudited documents on the fixture's connection, and hands their numbers to
 * AuditAtOnce, which loads and posts each one in its own thread. Once the threads are joined, the
 * test compares the number of successes with the stock and partner balances read back. Messages
 * raised by the threads are gathered in one list under a mutex, so a refusal can be checked by its
 * text.
 */
#include "documents/DocumentService.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "documents/sales/SalesOutboundKind.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <latch>
#include <mutex>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Two computers auditing at once: each thread has its own connection to the same account set.
class ConcurrentAuditTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The handler is called from the audit threads as well, so it appends under the lock. It
        // captures this, which is why TearDown has to put the previous handler back before the
        // fixture is destroyed.
        m_previous = setMessageHandler([this](MessageKind, const QString &, const QString &text) {
            std::lock_guard lock(m_mutex);
            m_texts << text;
        });
        PutPartner(db());
    }
    void TearDown() override { setMessageHandler(std::move(m_previous)); }

    // Saves a document of the kind with one line of goods A (warehouse 01) from this thread.
    QString SaveOneLine(const DocumentKind &kind, const QString &number, const char *sl, const char *je)
    {
        // Loading a number that does not exist yet gives a new document under that number, which
        // lets the tests choose their own numbers.
        DocumentService service(db(), kind, m_login);
        Document doc;
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
        // The kinds saved through this helper do not share one header layout, so the warehouse and
        // partner columns are filled only where the header has them.
        if (doc.header.hasColumn(u"CKBM"))
            doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
        if (doc.header.hasColumn(u"DWBM")) {
            doc.header.setValue(0, u"DWBM", QStringLiteral("10001"));
            doc.header.setValue(0, u"JBRBM", QStringLiteral("000"));
        }
        doc.lines.setValue(0, u"SPBM", QStringLiteral("A"));
        doc.lines.setValue(0, u"SCPH", QStringLiteral(""));
        doc.lines.setValue(0, u"CB", QStringLiteral("M"));
        doc.lines.setValue(0, u"CKBM", QStringLiteral("01"));
        doc.lines.setValue(0, u"SL", DecV(sl));
        doc.lines.setValue(0, u"JE", DecV(je));
        // The document is saved but not audited, so the stock stays as it was until AuditAtOnce
        // posts it.
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
        return number;
    }

    // Audits the numbers at once, one thread and connection each; the kind's effects hold the
    // first transaction open a moment so that the other audit meets its locks. Returns how many
    // audits succeeded.
    int AuditAtOnce(DocumentKind kind, const QStringList &numbers)
    {
        // The kind is taken by value, so the caller's copy keeps its own effects. In this copy the
        // pause replaces them, so the stock and balances the tests check must come from the other
        // steps of the posting.
        kind.effects = [](PostingScope &) { QThread::msleep(150); };
        // One arrival is expected per number, so no audit starts before all threads have connected
        // and loaded. Every document is thus read before any of them is posted. The numbers must
        // name saved documents, since the latch opens only when the full count has arrived.
        std::latch start(numbers.size());
        std::atomic<int> succeeded = 0;
        std::vector<std::thread> threads;
        for (const QString &number : numbers) {
            // The number is copied into the closure. The rest is captured by reference, which
            // holds because the threads are joined before this function returns.
            threads.emplace_back([&, number] {
                Connection conn(QStringLiteral("pc"));
                conn.open(fresh().params());
                DocumentService service(conn, kind, m_login);
                Document doc;
                if (service.load(number, doc) != LoadResult::Existing)
                    return;
                start.arrive_and_wait();
                if (service.post(doc, PostAction::Audit))
                    ++succeeded;
            });
        }
        // Joining comes before the count is read, and it keeps the latch and the counter alive for
        // as long as a thread uses them.
        for (std::thread &t : threads)
            t.join();
        return succeeded;
    }

    // Returns a copy made under the lock, so the caller can search it without holding the mutex.
    QStringList Texts()
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

    LoginContext m_login = AdminLogin();
    // Guards m_texts, which the message handler fills from several threads.
    std::mutex m_mutex;
    QStringList m_texts;
    MessageHandler m_previous;
};

// The row holds 10 units at 40 and each loss takes 6 at 24. Either one fits alone, but both
// together would need 12. Whichever posts first leaves 4 at 16, and the other must then be
// refused.
TEST_P(ConcurrentAuditTest, TwoOutgoingAuditsOnOneRowNeverPassOnStaleFigures)
{
    PutStock(db(), QStringLiteral("A"), QStringLiteral(""), "10", "40", "4");
    const DocumentKind loss = LossKind();
    const QStringList numbers{SaveOneLine(loss, QStringLiteral("BS01"), "6", "24"),
                              SaveOneLine(loss, QStringLiteral("BS02"), "6", "24")};
    EXPECT_EQ(AuditAtOnce(loss, numbers), 1);
    const auto row = ReadStock(db(), QStringLiteral("A"), QStringLiteral(""));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kcsl, Decimal(4));
    EXPECT_EQ(row->kcje, Decimal(16));
    // The 4 in the message shows that the refused audit checked the row as the first one left it;
    // a stale read would have seen 10 and let it pass.
    EXPECT_TRUE(Texts().contains(QStringLiteral("审核通过失败！原因：审核通过后，当前行器械的库存数量(4)将为负数！")))
        << Texts().join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BSD_ZB where SH = 'T'")).toInt(), 1);
}

// Both receipts must add to the same row: 10 + 3 + 5 = 18 units and 40 + 15 + 25 = 80. An audit
// that wrote back a total from an old read would drop the other's share.
TEST_P(ConcurrentAuditTest, TwoIncomingAuditsOnOneRowBothCount)
{
    PutStock(db(), QStringLiteral("A"), QStringLiteral(""), "10", "40", "4");
    const DocumentKind stockIn = PurchaseStockInKind();
    const QStringList numbers{SaveOneLine(stockIn, QStringLiteral("RK01"), "3", "15"),
                              SaveOneLine(stockIn, QStringLiteral("RK02"), "5", "25")};
    // Set directly in the table on both saved documents, so each audit adds 1 to the partner's
    // YINFYE and the expected balance is 2.
    db().execute(QStringLiteral("update RKD_ZB set WJS = 1"));
    EXPECT_EQ(AuditAtOnce(stockIn, numbers), 2);
    const auto row = ReadStock(db(), QStringLiteral("A"), QStringLiteral(""));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kcsl, Decimal(18));
    EXPECT_EQ(row->kcje, Decimal(80));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select YINFYE from BM_WLDW where BM = '10001'"))),
              Decimal(2));
}

// Both threads load the document while it is still unaudited, so the second can learn only during
// its post that the first has finished. Posting twice would leave 14 units at 28 instead of 7 at
// 14.
TEST_P(ConcurrentAuditTest, TheSameDocumentAuditedTwiceAtOncePostsOnce)
{
    const DocumentKind stockIn = PurchaseStockInKind();
    const QString number = SaveOneLine(stockIn, QStringLiteral("RK09"), "7", "14");
    EXPECT_EQ(AuditAtOnce(stockIn, {number, number}), 1);
    const auto row = ReadStock(db(), QStringLiteral("A"), QStringLiteral(""));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kcsl, Decimal(7));
    EXPECT_EQ(row->kcje, Decimal(14));
}

// Two sales of 3 units fit into the stock of 10, so both must pass. The stock falls to 4 units
// and, at a cost of 4 each, from 40 to 16, while the customer's YINSYE gathers 15 from each sale.
TEST_P(ConcurrentAuditTest, TwoSalesOutboundsOnOneRowAndCustomerLoseNothing)
{
    PutStock(db(), QStringLiteral("A"), QStringLiteral(""), "10", "40", "4");
    const DocumentKind outbound = SalesOutboundKind();
    QStringList numbers;
    for (const char *number : {"XS01", "XS02"}) {
        DocumentService service(db(), outbound, m_login);
        Document doc;
        ASSERT_EQ(service.load(QString::fromLatin1(number), doc), LoadResult::New);
        // The first entry names std::pair so that the list has an element type; the plain braces
        // after it convert to the same type.
        for (const auto &[column, value] : {std::pair{u"BMBM", "01"}, {u"DWBM", "10001"}, {u"JBRBM", "000"}, {u"JSFSBM", "01"}})
            doc.header.setValue(0, column, QString::fromLatin1(value));
        const QList<std::pair<const char16_t *, QVariant>> line = {
            {u"SPBM", QStringLiteral("A")}, {u"SCPH", QStringLiteral("")}, {u"CB", QStringLiteral("M")},
            {u"CKBM", QStringLiteral("01")}, {u"ZP", QStringLiteral("F")}, {u"SL", DecV("3")},
            {u"CBJJ", DecV("4")}, {u"DJ", DecV("5")}, {u"JE", DecV("15")}, {u"HJ", DecV("15")}};
        for (const auto &[column, value] : line)
            doc.lines.setValue(0, QStringView(column), value);
        // Run after the line is filled and before the save, so that the header totals match the
        // line.
        RecalcSalesOutboundTotals(doc.header, doc.lines);
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << Texts().join(u'|').toStdString();
        numbers << doc.number;
    }
    EXPECT_EQ(AuditAtOnce(outbound, numbers), 2) << Texts().join(u'|').toStdString();
    const auto row = ReadStock(db(), QStringLiteral("A"), QStringLiteral(""));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kcsl, Decimal(4));
    EXPECT_EQ(row->kcje, Decimal(16));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select YINSYE from BM_WLDW where BM = '10001'"))),
              Decimal(30));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConcurrentAuditTest, kBothKinds, KindName);

} // namespace
