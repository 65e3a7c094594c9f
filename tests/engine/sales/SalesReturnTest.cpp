/*
 * Checks what posting a sales return does to stock, to the customer's balances and to the return
 * itself, on audit, on cancel and when either is refused. Most tests save a one-line return
 * through SaveReturn, post it with Post and read the tables back, so the verdict rests mainly on
 * stored rows. The login, the messages collected in m_said and the database are shared by the
 * steps of a test, which is why m_said is cleared before a step whose message matters. An audit
 * has to come before its cancel, and balances add up over the returns audited in one test.
 */
#include "documents/DocumentService.h"
#include "documents/purchase/PurchaseReturn.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/sales/SalesReturnKind.h"
#include "SalesTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class SalesReturnTest : public SalesKindTest {
protected:
    // Hands the return kind to the base, so the inherited NewDocument, Save and Post work on
    // returns, stored in XTD_ZB and XTD_MX.
    SalesReturnTest() : SalesKindTest(SalesReturnKind()) {}

    void SetUp() override
    {
        // The base goes first. A skip or a fatal failure inside it leaves only the base's SetUp,
        // not this one, so both are tested before the insert is tried on a database that may not
        // be ready.
        SalesKindTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // G3 is the device the tests use with batch numbers, next to G1 without one. Its JJ of 5
        // differs from the costs on the G3 return lines (7 and 8), so stock valued from the device
        // instead of the line would show.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, LSJ, QY_FLAG, YXQX) values "
                                    "('G3', '器械三', 'A', 5, 9, 'T', 0)"));
    }

    // An outbound stored directly: `sl` of the device (batch) to the customer, audited or not.
    void PutOutbound(const char *id, const char *customer, const char *device, const char *batch, const char *sl,
                     bool audited = true)
    {
        // Written past the document service, so neither stock nor balances move. XH is fixed at 1:
        // one call makes one single-line document, and a second batch needs an ID of its own.
        db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SH) values(?, '2026-02-01', ?, ?)"),
                     {QString::fromLatin1(id), QString::fromLatin1(customer), audited ? QStringLiteral("T") : QStringLiteral("F")});
        db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SCPH, SL, CBJJ) values(?, 1, ?, ?, ?, 8)"),
                     {QString::fromLatin1(id), QString::fromLatin1(device), QString::fromLatin1(batch), DecV(sl)});
    }
    // Counterpart of PutOutbound for earlier returns, dated a day later. The audited argument ends
    // up in SH, which decides whether BoughtQuantity deducts the quantity.
    void PutReturn(const char *id, const char *customer, const char *device, const char *batch, const char *sl,
                   bool audited)
    {
        db().execute(QStringLiteral("insert into XTD_ZB(ID, RQ, DWBM, SH) values(?, '2026-02-02', ?, ?)"),
                     {QString::fromLatin1(id), QString::fromLatin1(customer), audited ? QStringLiteral("T") : QStringLiteral("F")});
        db().execute(QStringLiteral("insert into XTD_MX(ID, XH, SPBM, SCPH, SL) values(?, 1, ?, ?, ?)"),
                     {QString::fromLatin1(id), QString::fromLatin1(device), QString::fromLatin1(batch), DecV(sl)});
    }

    // A saved return of C001: `sl` of the device at cost `cbjj`, credited at 12 each, `xjs` refunded.
    Document SaveReturn(const QString &number, const char *device, const char *cb, const char *batch, const char *sl,
                        const char *cbjj, const char *xjs = "0")
    {
        Document doc = NewDocument(number);
        DocumentRows &h = doc.header;
        DocumentRows &l = doc.lines;
        l.setValue(0, u"SPBM", QString::fromLatin1(device));
        l.setValue(0, u"CB", QString::fromLatin1(cb));
        l.setValue(0, u"CKBM", QStringLiteral("01"));
        l.setValue(0, u"CKMC", QStringLiteral("主仓"));
        l.setValue(0, u"SCPH", QString::fromLatin1(batch));
        l.setValue(0, u"YXQZ", QDateTime(QDate(2028, 1, 31), QTime(0, 0)));
        l.setValue(0, u"SL", DecV(sl));
        l.setValue(0, u"CBJJ", DecV(cbjj));
        // The credit is kept apart from the cost: 3 pieces give 3 x 12 = 36 for the customer,
        // while a cost of 6 gives 18 for the stock. Mixing up the two would change a tested
        // number.
        const Decimal je = Decimal::fromString(QString::fromLatin1(sl)) * Decimal(12);
        l.setValue(0, u"JE", QVariant::fromValue(je));
        l.setValue(0, u"HJ", QVariant::fromValue(je));
        l.setValue(0, u"ZK", DecV("100"));
        // The refund goes in before the totals are worked out, because the rest owed depends on
        // it: 2 pieces with 10 refunded leave 24 - 10 = 14.
        h.setValue(0, u"XJS", DecV(xjs));
        RecalcSalesOutboundTotals(h, l);
        // Saving alone moves neither stock nor payable; both wait for the audit.
        Save(doc);
        return doc;
    }

    // Reads C001 alone, the customer of the returns made by SaveReturn. With several audits in a
    // test the expected value is a running total.
    Decimal Payable() { return Num(QStringLiteral("select YINFYE from BM_WLDW where BM = 'C001'")); }
};

TEST_P(SalesReturnTest, AuditPutsTheGoodsBackAtCostAndCancelTakesThemOut)
{
    // Five pieces worth 40, so 8 each: deliberately another cost than the 6 on the return line.
    PutStock(db(), QStringLiteral("G1"), QStringLiteral(""), "5", "40", "8");
    Document doc = SaveReturn(QStringLiteral("XT1"), "G1", "M", "", "3", "6");
    EXPECT_EQ(doc.lines.decimal(0, u"XSCB"), Dec("18"));
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    auto row = ReadStock(db(), QStringLiteral("G1"), QStringLiteral(""));
    ASSERT_TRUE(row);
    // 5 + 3 = 8 pieces, and 40 + 3 x 6 = 58. The goods come back at the line's cost; at the row's
    // own 8 the value would be 64.
    EXPECT_EQ(row->kcsl, Dec("8"));
    EXPECT_EQ(row->kcje, Dec("58"));
    // 3 x 12 = 36 is owed to the customer, and WLYE moves by the same amount with the opposite
    // sign.
    EXPECT_EQ(Payable(), Dec("36"));
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = 'C001'")), Dec("-36"));

    // The cancel has to land exactly on the starting figures, so it must take out 18 and not three
    // pieces at the new average of 58 / 8.
    ASSERT_TRUE(Post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    row = ReadStock(db(), QStringLiteral("G1"), QStringLiteral(""));
    EXPECT_EQ(row->kcsl, Dec("5"));
    EXPECT_EQ(row->kcje, Dec("40"));
    EXPECT_EQ(Payable(), Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = 'C001'")), Dec("0"));
}

TEST_P(SalesReturnTest, CancelAfterTheGoodsWereSoldAgainIsRefused)
{
    // No stock is put in first, so the audit itself makes the G1 row, with 3 pieces worth 18.
    Document doc = SaveReturn(QStringLiteral("XT2"), "G1", "M", "", "3", "6");
    ASSERT_TRUE(Post(doc, PostAction::Audit));
    // Imitates the sale of 2 of the 3 pieces. The cancel would now take 3 from 1 and end at -2;
    // the message quotes the 1 still in stock, not the negative result.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 1, KCJE = 6 where SPBM = 'G1'"));
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(QStringLiteral("取消审核后，当前行器械的库存数量(1)将为负数！")))
        << m_said.texts.join(u'|').toStdString();
    // The refusal must leave document, balance and stock alike: still audited, still 36 payable,
    // still 1 piece.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = 'XT2'")).toString(), QStringLiteral("T"));
    EXPECT_EQ(Payable(), Dec("36"));
    EXPECT_EQ(Num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'G1'")), Dec("1"));
}

// A stock write the database leaves undone (here a trigger skipping the row) refuses the posting
// whole, naming the row: the document never passes with its payable moved and its stock not.
TEST_P(SalesReturnTest, AStockWriteTheDatabaseSkipsRefusesTheAuditAndTheCancel)
{
    // Sets up the trigger for one kind of write and returns what DropSkipStockWrites needs to
    // remove it again.
    auto skip = [this](const char *event) { return SkipStockWrites(db(), QString::fromLatin1(event)); };
    // The two texts tell the cases apart: here a row exists but its update had no effect, below a
    // new row could not be inserted. Matching the right one shows which path the posting took.
    const QString notWritten = QStringLiteral("器械[G1]批号[]在仓库[01]的库存记录没有写入，库存未变动！");
    const QString notCreated = QStringLiteral("器械[G3]批号[B9]在仓库[01]的库存记录未能建立，库存未变动！");

    // The audit onto an existing row.
    PutStock(db(), QStringLiteral("G1"), QStringLiteral(""), "5", "40", "8");
    Document doc = SaveReturn(QStringLiteral("XT7"), "G1", "M", "", "3", "6");
    const QString update = skip("update");
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Audit));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(QStringLiteral("审核通过失败！原因：") + notWritten))
        << m_said.texts.join(u'|').toStdString();
    // The document stays unaudited and the payable at 0, although the stock write was the only one
    // the trigger stopped.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = 'XT7'")).toString(), QStringLiteral("F"));
    EXPECT_EQ(Payable(), Dec("0"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("G1"), QStringLiteral(""))->kcsl, Dec("5"));

    // The cancel of an audit that moved the row.
    DropSkipStockWrites(db(), update);
    // The same document passes once the trigger is gone, so the refused audit left it fit for
    // another try. It also provides the audit that the cancel below needs.
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(ReadStock(db(), QStringLiteral("G1"), QStringLiteral(""))->kcsl, Dec("8"));
    // Set up again for the cancel. The result is not kept because nothing drops this trigger
    // later; it stays on in the last part, where G3 has no row to update.
    skip("update");
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(QStringLiteral("取消审核失败！原因：") + notWritten))
        << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = 'XT7'")).toString(), QStringLiteral("T"));
    EXPECT_EQ(Payable(), Dec("36"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("G1"), QStringLiteral(""))->kcsl, Dec("8"));

    // The audit of a batch without a row, whose row the database does not let in.
    skip("insert");
    // G3 with batch B9 has no stock row, so the audit has to insert one and meets the insert
    // trigger.
    Document missing = SaveReturn(QStringLiteral("XT8"), "G3", "A", "B9", "2", "7");
    m_said.clear();
    EXPECT_FALSE(Post(missing, PostAction::Audit));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(notCreated)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = 'XT8'")).toString(), QStringLiteral("F"));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'G3'")), Dec("0"));
    // Still the 36 of XT7, whose cancel was refused. XT8 would have added 2 x 12 = 24.
    EXPECT_EQ(Payable(), Dec("36"));
}

TEST_P(SalesReturnTest, ABatchWithoutAStockRowGetsOneInTheLinesWarehouse)
{
    Document doc = SaveReturn(QStringLiteral("XT3"), "G3", "A", "B9", "2", "7");
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    const RowSet rows = db().select(QStringLiteral("select CKBM, KCSL, KCJE, CBJJ, YXQZ, DWBM from KC_KCDTB "
                                                   "where SPBM = 'G3' and SCPH = 'B9'"));
    // Tested with ASSERT, as the checks below read row 0 and need it to exist.
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, u"CKBM"), QStringLiteral("01"));
    EXPECT_EQ(rows.decimal(0, u"KCSL"), Dec("2"));
    // 2 x 7 = 14: the new row takes cost and expiry date from the return line. The device's own JJ
    // of 5 would give 10.
    EXPECT_EQ(rows.decimal(0, u"KCJE"), Dec("14"));
    EXPECT_EQ(rows.decimal(0, u"CBJJ"), Dec("7"));
    EXPECT_EQ(rows.dateTime(0, u"YXQZ").date(), QDate(2028, 1, 31));
    // The customer's code from the return header is not carried into the stock row.
    EXPECT_TRUE(rows.text(0, u"DWBM").isEmpty());
}

TEST_P(SalesReturnTest, BoughtQuantityDeductsEarlierAuditedReturns)
{
    // C001 bought 3 of B1 and 2 of B2 in audited outbounds. XS3 and XT9 are unaudited and XS4
    // belongs to C002, so none of these may count for C001.
    PutOutbound("XS1", "C001", "G3", "B1", "3");
    PutOutbound("XS2", "C001", "G3", "B2", "2");
    PutOutbound("XS3", "C001", "G3", "B1", "4", false);
    PutOutbound("XS4", "C002", "G3", "B1", "5");
    PutReturn("XT8", "C001", "G3", "B1", "1", true);
    PutReturn("XT9", "C001", "G3", "B1", "2", false);
    // The ret field is the ID of a return to leave out of the deduction, so that a return already
    // audited is not held against itself; bought is the expected result.
    const struct {
        const char *customer, *device, *batch, *ret, *bought;
    } cases[] = {
        {"C001", "G3", "B1", "", "2"},    // 3 sold, 1 returned, the unaudited ones not counted
        {"C001", "G3", "", "", "4"},      // every batch
        {"C001", "G3", "B1", "XT8", "3"}, // the return at hand is not deducted
        {"C002", "G3", "B1", "", "5"},
        {"C001", "G1", "", "", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoughtQuantity(db(), QString::fromLatin1(c.customer), QString::fromLatin1(c.device),
                                 QString::fromLatin1(c.batch), QString::fromLatin1(c.ret)),
                  Dec(c.bought))
            << c.customer << c.device << c.batch << c.ret;

    // Under GSP a return beyond it is refused and leaves nothing; without GSP it passes.
    Document doc = SaveReturn(QStringLiteral("XT4"), "G3", "A", "B1", "3", "8");
    // Switched on only after saving, so the audit is what meets the check. XT4 returns 3 of B1,
    // but 3 - 1 = 2 are left.
    m_login.GspCheckEnabled = true;
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Audit));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(kReturnAboveBoughtText)) << m_said.texts.join(u'|').toStdString();
    // PutOutbound and PutReturn write no stock, so a row here could only come from the refused
    // audit.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB")), Dec("0"));
    EXPECT_EQ(Payable(), Dec("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XTD_ZB where ID = 'XT4'")).toString(), QStringLiteral("F"));
    // Nothing but this setting changes before the second try, which proves that the quantity check
    // caused the refusal.
    m_login.GspCheckEnabled = false;
    EXPECT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
}

TEST_P(SalesReturnTest, MoneyAndRefunds)
{
    // ZHJ 500, TJE 20, XJS 100: YJS 480, WJS 380, EJS 100; a refund above YJS is refused.
    DocumentRows h = emptyHeader(QStringLiteral("XTD"));
    h.setValue(0, u"ZHJ", DecV("500"));
    h.setValue(0, u"TJE", DecV("20"));
    h.setValue(0, u"XJS", DecV("100"));
    // TJE comes off first, 500 - 20 = 480, and then the refund, 480 - 100 = 380. EJS takes over
    // the refund of 100.
    RecalcReturnMoney(h);
    EXPECT_EQ(h.decimal(0, u"YJS"), Dec("480"));
    EXPECT_EQ(h.decimal(0, u"WJS"), Dec("380"));
    EXPECT_EQ(h.decimal(0, u"EJS"), Dec("100"));

    Document refused = SaveReturn(QStringLiteral("XT5"), "G1", "M", "", "1", "6");
    // Raised after SaveReturn, which saves as well and would run into the refusal. One piece is
    // credited at 12, so 13 is above what is owed.
    refused.header.setValue(0, u"XJS", DecV("13"));
    RecalcReturnMoney(refused.header);
    // The service is called directly to receive the refusal as a return value and the failing
    // column through the last argument.
    DocumentService service(db(), m_kind, m_login);
    CheckFailure failure;
    m_said.clear();
    EXPECT_FALSE(service.save(refused, SaveMode::Quiet, &failure));
    // With nothing said, value(0) gives an empty string, so a missing message fails the comparison
    // and does not read past the list.
    EXPECT_EQ(m_said.texts.value(0), kReturnAboveOwedText);
    EXPECT_EQ(failure.column, QStringLiteral("XJS"));

    // Refunded in full: the payable stays; in part: it rises by the rest.
    Document full = SaveReturn(QStringLiteral("XT6"), "G1", "M", "", "2", "6", "24");
    // 2 x 12 = 24 credited and 24 refunded, so the audit adds 0.
    ASSERT_TRUE(Post(full, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(Payable(), Dec("0"));
    Document part = SaveReturn(QStringLiteral("XT7"), "G1", "M", "", "2", "6", "10");
    ASSERT_TRUE(Post(part, PostAction::Audit));
    // 24 - 10 = 14, on top of the 0 left by XT6. XT5 was never audited and adds nothing.
    EXPECT_EQ(Payable(), Dec("14"));
}

TEST_P(SalesReturnTest, AcceptanceRequiresTheConclusionOnEveryLine)
{
    Document doc = SaveReturn(QStringLiteral("XT10"), "G1", "M", "", "1", "6");
    // SaveReturn has just saved this document under the ordinary return kind with the acceptance
    // columns unfilled; the kind built with true is the one that asks for them.
    const DocumentKind kind = SalesReturnKind(true);
    DocumentService review(db(), kind, m_login);
    m_said.clear();
    EXPECT_FALSE(review.save(doc, SaveMode::Quiet));
    // The packaging column is asked for first. The conclusion comes up only after BZQK and ZLZK
    // are filled, so the order in which the columns are checked matters to this test.
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("当前行的[包装情况]还没有填写呢！"));
    doc.lines.setValue(0, u"BZQK", QStringLiteral("合格"));
    doc.lines.setValue(0, u"ZLZK", QStringLiteral("合格"));
    m_said.clear();
    EXPECT_FALSE(review.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("当前行的[验收结论]还没有填写呢！"));
    doc.lines.setValue(0, u"YSJL", QStringLiteral("合格"));
    EXPECT_TRUE(review.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
}

// Runs each test above once per entry of kBothKinds, with KindName supplying the suffix of the
// test name. Without it the TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Kinds, SalesReturnTest, kBothKinds, KindName);

} // namespace
