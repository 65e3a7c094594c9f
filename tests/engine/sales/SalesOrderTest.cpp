/*
 * Exercises sales orders and the replenishments generated from them against a real database, once
 * per parameter of `kBothKinds`. A test builds a document in memory, saves it, posts an audit or a
 * cancel, and then reads the stored rows and the balance of customer C001 instead of relying on
 * the document object. An audit books the prepayment as money received in advance and a cancel
 * takes it back; neither touches stock. `ReplenishmentTest` derives from `SalesOrderTest` to reuse
 * `SaveOrder`, whose stock and retail figures decide what a replenishment asks for. Messages shown
 * to the user gather in `m_said`, so tests clear it before checking a later refusal.
 */
#include "documents/DocumentService.h"
#include "documents/sales/SalesOrderKind.h"
#include "SalesTestSupport.h"

#include <QThread>

#include <atomic>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class SalesOrderTest : public SalesKindTest {
protected:
    SalesOrderTest() : SalesKindTest(SalesOrderKind()) {}

    // A saved order of customer C001: G1 × 10 at 60 (total 600), stock 4 at retail 15, prepaid `yjs`.
    Document SaveOrder(const QString &number, const char *yjs)
    {
        Document doc = NewDocument(number);
        doc.lines.setValue(0, u"SPBM", QStringLiteral("G1"));
        doc.lines.setValue(0, u"SPMC", QStringLiteral("器械一"));
        doc.lines.setValue(0, u"SL", DecV("10"));
        doc.lines.setValue(0, u"DJ", DecV("60"));
        doc.lines.setValue(0, u"JE", DecV("600"));
        // These two figures feed the replenishment tests: the shortfall becomes 10 - 4 = 6, priced
        // at 15 and not at the order price of 60.
        KeepReplenishmentFigures(doc.lines, 0, Decimal(4), Decimal(15));
        // The total is set by hand, 10 × 60, because no recalculation runs here. It has to cover
        // `yjs`, since a save refuses a prepayment above it.
        doc.header.setValue(0, u"ZHJ", DecV("600"));
        doc.header.setValue(0, u"YJS", DecV(yjs));
        Save(doc);
        return doc;
    }

    // Reads the stored balance afresh on each call, so it shows what a posting wrote to the
    // database.
    Decimal Advance() { return Num(QStringLiteral("select YUSYE from BM_WLDW where BM = 'C001'")); }
};

TEST_P(SalesOrderTest, PrepaymentRaisesReceivedInAdvanceAndCancelLowersIt)
{
    Document doc = SaveOrder(QStringLiteral("XD1"), "500");
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(Advance(), Dec("500"));
    // The same 500 appears with the opposite sign in WLYE: money received in advance is owed to
    // the customer.
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = 'C001'")), Dec("-500"));
    EXPECT_EQ(Num(QStringLiteral("select WJS from XDD_ZB where ID = 'XD1'")), Dec("500"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SHR from XDD_ZB where ID = 'XD1'")).toString(),
              m_login.UserDisplayName);
    // An order only promises goods, so its audit must leave the stock table empty.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB")), Dec("0"));

    ASSERT_TRUE(Post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(Advance(), Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = 'C001'")), Dec("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XDD_ZB where ID = 'XD1'")).toString(), QStringLiteral("F"));

    // Without a prepayment WJS stays empty and no balance moves.
    Document plain = SaveOrder(QStringLiteral("XD2"), "0");
    // The first order has been cancelled by now, so the balance starts from 0 and any movement
    // would come from this one.
    ASSERT_TRUE(Post(plain, PostAction::Audit));
    EXPECT_TRUE(db().scalar(QStringLiteral("select WJS from XDD_ZB where ID = 'XD2'")).isNull());
    EXPECT_EQ(Advance(), Dec("0"));
    // The empty WJS must not be mistaken for an order that has been partly settled, which would
    // refuse the cancel.
    EXPECT_TRUE(Post(plain, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
}

TEST_P(SalesOrderTest, CancelRefusedAfterAPartialReceiptAndWhenBooked)
{
    Document doc = SaveOrder(QStringLiteral("XD3"), "500");
    ASSERT_TRUE(Post(doc, PostAction::Audit));
    // Imitates a receipt that has settled 300 of the 500; the two columns still add up to the
    // prepayment. An EJS other than 0 is enough to block the cancel.
    db().execute(QStringLiteral("update XDD_ZB set WJS = 200, EJS = 300 where ID = 'XD3'"));
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.contains(kSettledText)) << m_said.texts.join(u'|').toStdString();

    // Puts the settlement figures back to unsettled, so that PZH is the only thing left that can
    // refuse the cancel.
    db().execute(QStringLiteral("update XDD_ZB set WJS = 500, EJS = 0, PZH = 'JZ1' where ID = 'XD3'"));
    // The document in memory gets the same value, so it agrees with the stored row.
    doc.header.setValue(0, u"PZH", QStringLiteral("JZ1"));
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.contains(kBookedText)) << m_said.texts.join(u'|').toStdString();
    // Two refused cancels must leave both the balance and the audit flag as the audit set them.
    EXPECT_EQ(Advance(), Dec("500"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XDD_ZB where ID = 'XD3'")).toString(), QStringLiteral("T"));
}

TEST_P(SalesOrderTest, SaveRefusesAPrepaymentAboveTheTotalAndANonPositiveQuantity)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc = NewDocument(QStringLiteral("XD4"));
    // A new document comes with a ZDZK of 100 without anyone filling it in.
    EXPECT_EQ(doc.header.decimal(0, u"ZDZK"), Dec("100"));
    doc.lines.setValue(0, u"SPBM", QStringLiteral("G1"));
    doc.lines.setValue(0, u"SL", DecV("1"));
    doc.header.setValue(0, u"ZHJ", DecV("15"));
    // One hundredth above the total of 15 is already too much. The equal amount, 15 against 15, is
    // accepted by the last save of this test.
    doc.header.setValue(0, u"YJS", DecV("15.01"));
    CheckFailure failure;
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet, &failure));
    EXPECT_EQ(m_said.texts.value(0), kSalesPrepaymentAboveTotalText);
    // The failure names the offending column, so a caller can tell which field was refused.
    EXPECT_EQ(failure.column, QStringLiteral("YJS"));

    // The prepayment is made valid first, leaving the zero quantity as the only reason for the
    // next refusal.
    doc.header.setValue(0, u"YJS", DecV("15"));
    doc.lines.setValue(0, u"SL", DecV("0"));
    m_said.clear();
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    doc.lines.setValue(0, u"SL", DecV("1"));
    EXPECT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
}

TEST_P(SalesOrderTest, TwoConnectionsAuditingOneOrderBookItOnce)
{
    // The returned document is dropped on purpose: each thread loads its own copy through its own
    // connection.
    SaveOrder(QStringLiteral("XD5"), "500");
    DocumentKind slow = m_kind;
    // The original function is copied before `slow.effects` is replaced. The wrapper would
    // otherwise call itself.
    const auto effects = slow.effects;
    slow.effects = [effects](PostingScope &scope) {
        // The pause holds the first posting open long enough for the second one to run into it;
        // without it the two could simply follow each other.
        QThread::msleep(150);
        effects(scope);
    };
    std::latch start(2);
    std::atomic<int> succeeded = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            std::unique_ptr<Connection> conn = fresh().connectAgain();
            DocumentService service(*conn, slow, m_login);
            Document doc;
            if (service.load(QStringLiteral("XD5"), doc) != LoadResult::Existing)
                return;
            // Both threads pass this point only after both have loaded the order as not yet
            // audited, so neither can be refused merely for having read the other's result.
            start.arrive_and_wait();
            if (service.post(doc, PostAction::Audit))
                ++succeeded;
        });
    for (std::thread &t : threads)
        t.join();
    // One audit wins and the other returns false. A double booking would also show in the balance,
    // as 1000 instead of 500.
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(Advance(), Dec("500"));
}

TEST_P(SalesOrderTest, HistoryListsTheTenLatestOutboundLinesOfTheDeviceForTheCustomer)
{
    for (int i = 1; i <= 12; ++i) {
        // The number is padded to two digits so that its text order equals its numeric order;
        // unpadded, "XS9" would sort after "XS12".
        const QString id = QStringLiteral("XS%1").arg(i, 2, 10, QLatin1Char('0'));
        // Two outbounds on each date: the number decides among them.
        db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, JBRMC, SH) values(?, ?, 'C001', '李四', ?)"),
                     {id, QDateTime(QDate(2026, 1, 1 + (i - 1) / 2), QTime(0, 0)),
                      i % 3 ? QStringLiteral("T") : QStringLiteral("F")});
        db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, DJ, JE) values(?, 1, 'G1', ?, 15, ?)"),
                     {id, i, i * 15});
    }
    // The latest date of all, but another customer's: it would come first if the customer were not
    // filtered.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SH) values('XS99', ?, 'C002', 'T')"),
                 {QDateTime(QDate(2026, 2, 1), QTime(0, 0))});
    // The G2 line on XS12 must not make that outbound appear a second time in the list for G1.
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL) values('XS99', 1, 'G1', 1), ('XS12', 2, 'G2', 1)"));
    const RowSet rows = SalesOrderRecords(db(), QStringLiteral("C001"), QStringLiteral("G1"));
    ASSERT_EQ(rows.rowCount(), 10);
    EXPECT_EQ(rows.text(0, u"ID"), QStringLiteral("XS12"));
    EXPECT_EQ(rows.text(1, u"ID"), QStringLiteral("XS11"));
    // Ten rows counted down from 12 end at 3, so XS02 and XS01 are cut off.
    EXPECT_EQ(rows.text(9, u"ID"), QStringLiteral("XS03"));
    EXPECT_EQ(rows.decimal(0, u"JE"), Dec("180"));
    EXPECT_EQ(rows.text(0, u"JBRMC"), QStringLiteral("李四"));
    // No customer gives an empty list, not the lines of all customers.
    EXPECT_EQ(SalesOrderRecords(db(), QString(), QStringLiteral("G1")).rowCount(), 0);
}

// The replenishment generated from the orders of SalesOrderTest.
class ReplenishmentTest : public SalesOrderTest {};

TEST_P(ReplenishmentTest, GeneratedFromAnOrderAsksForTheShortfallAtTheRetailPrice)
{
    Document order = SaveOrder(QStringLiteral("XD6"), "0");
    ASSERT_TRUE(Post(order, PostAction::Audit));
    // Before anything is generated the lookup returns an empty number; after the save below it
    // finds BH1.
    EXPECT_EQ(ReplenishmentOfOrder(db(), QStringLiteral("XD6")), QString());
    EXPECT_EQ(SalesOrderDepartment(db(), QStringLiteral("XD6")), QStringLiteral("01"));

    const DocumentKind kind = ReplenishmentKind();
    DocumentService service(db(), kind, m_login);
    Document doc;
    ASSERT_EQ(service.load(QStringLiteral("BH1"), doc), LoadResult::New);
    doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
    doc.header.setValue(0, u"JBRBM", QStringLiteral("000"));
    EXPECT_EQ(CopyOrderIntoReplenishment(db(), QStringLiteral("XD6"), doc.header, doc.lines), 1);
    ASSERT_EQ(doc.lines.rowCount(), 1);
    // Ordered 10 less 4 in stock leaves 6, and 6 × 15 gives the 90 expected on the line and in the
    // header.
    EXPECT_EQ(doc.lines.decimal(0, u"SL"), Dec("6"));
    EXPECT_EQ(doc.lines.decimal(0, u"DJ"), Dec("15"));
    EXPECT_EQ(doc.lines.decimal(0, u"JE"), Dec("90"));
    EXPECT_EQ(doc.header.decimal(0, u"ZJE"), Dec("90"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(ReplenishmentOfOrder(db(), QStringLiteral("XD6")), QStringLiteral("BH1"));

    // The audit is a flag: no stock, no balance.
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from BHD_ZB where ID = 'BH1'")).toString(), QStringLiteral("T"));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB")), Dec("0"));
    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from BHD_ZB where ID = 'BH1'")).toString(), QStringLiteral("F"));
}

TEST_P(ReplenishmentTest, SaveRefusesLinesWithoutAPositiveQuantityAndADocumentWithoutLines)
{
    Document order = SaveOrder(QStringLiteral("XD7"), "0");
    // The whole order is in stock: the shortfall comes out at 0.
    db().execute(QStringLiteral("update XDD_MX set KYSL = 10 where ID = 'XD7'"));
    const DocumentKind kind = ReplenishmentKind();
    DocumentService service(db(), kind, m_login);
    Document doc;
    ASSERT_EQ(service.load(QStringLiteral("BH2"), doc), LoadResult::New);
    doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
    doc.header.setValue(0, u"JBRBM", QStringLiteral("000"));
    CopyOrderIntoReplenishment(db(), QStringLiteral("XD7"), doc.header, doc.lines);
    // Copying a fully covered order is not itself an error; the resulting quantity of 0 is caught
    // by the save.
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    // A line without a device code counts as empty, so the complaint changes from the quantity to
    // the missing lines.
    doc.lines.setValue(0, u"SPBM", QVariant());
    m_said.clear();
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("还没有填写器械明细呢！"));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from BHD_ZB")), Dec("0"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SalesOrderTest, kBothKinds, KindName);
// A derived suite needs its own instantiation: the one above covers only the tests declared for
// `SalesOrderTest`, and those are not repeated here.
INSTANTIATE_TEST_SUITE_P(Kinds, ReplenishmentTest, kBothKinds, KindName);

} // namespace
