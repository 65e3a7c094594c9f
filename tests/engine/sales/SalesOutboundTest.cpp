/*
 * Exercises the sales outbound from the calculation of its totals, through the checks at save, to
 * the audit that takes goods out of stock and raises the customer's receivable. The fixture stocks
 * one batch, and `newOutbound` builds an unsaved document against it; tests change that document,
 * save it and post it, then compare stock, receivable and flags in the database. Totals do not
 * follow a changed line by themselves, so tests that depend on them call
 * `RecalcSalesOutboundTotals` before saving. Auditing needs a saved document, and a cancel has to
 * restore exactly what the audit moved. Further tests combine a sale with receipts that settle it,
 * and replace the prompt handler to answer the below-cost question.
 */
#include "base/MessageRoutines.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/settlement/OpenAmounts.h"
#include "documents/settlement/SettlementKind.h"
#include "engine/sales/SalesTestSupport.h"
#include "services/PartnerBalance.h"
#include "sql/Catalogue.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Device G1 (moving average) has 10 in batch B1 of warehouse 01 worth 55 (5.50 each).
class SalesOutboundTest : public SalesAccountSet {
protected:
    void SetUp() override
    {
        SalesAccountSet::SetUp();
        // A skip or a fatal failure inside the base `SetUp` only returns from that function, so it
        // has to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutStock(db(), QStringLiteral("G1"), QStringLiteral("B1"), "10", "55", "5.5");
    }

    // A new outbound of C001 with one line of 4 × G1 from B1 at 8.00, its totals recalculated.
    Document newOutbound(const QString &number, const LoginContext &login)
    {
        // The number must be unused, since the load is expected to report a new document. Nothing
        // is written until the caller saves.
        DocumentService service(db(), m_kind, login);
        Document doc;
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        DocumentRows &h = doc.header;
        h.setValue(0, u"RQ", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        h.setValue(0, u"DWBM", QStringLiteral("C001"));
        h.setValue(0, u"DWMC", QStringLiteral("甲医院"));
        h.setValue(0, u"BMBM", QStringLiteral("01"));
        h.setValue(0, u"JBRBM", QStringLiteral("000"));
        // Days until payment is due: 5 March 2026 plus 45 days is 19 April, which the header test
        // reads back from the stored row.
        h.setValue(0, u"SKQX", 45);
        // The setters below write to row 0, so that row has to exist whether or not the load
        // supplied one.
        if (doc.lines.rowCount() == 0)
            doc.lines.appendRow();
        DocumentRows &l = doc.lines;
        // The figures agree with each other: 10 at 80 percent is 8, 4 × 8 is 32, and with no tax
        // the sum stays 32. The cost of 5.5 matches the stocked batch, so the sale is above cost
        // until a test changes it.
        const QList<std::pair<const char16_t *, QVariant>> values = {
            {u"SPBM", QStringLiteral("G1")}, {u"SPMC", QStringLiteral("器械一")}, {u"CB", QStringLiteral("M")},
            {u"SCPH", QStringLiteral("B1")}, {u"CKBM", QStringLiteral("01")},   {u"CKMC", QStringLiteral("主仓")},
            {u"ZP", QStringLiteral("F")},    {u"SL", DecV("4")},               {u"CBJJ", DecV("5.5")},
            {u"YJ", DecV("10")},             {u"ZK", DecV("80")},              {u"DJ", DecV("8")},
            {u"JE", DecV("32")},             {u"SE", DecV("0")},               {u"HJ", DecV("32")},
        };
        for (const auto &[column, value] : values)
            l.setValue(0, QStringView(column), value);
        // Has to come after the line values, because cost, margin, discount and the header totals
        // are worked out from them.
        RecalcSalesOutboundTotals(doc.header, doc.lines);
        return doc;
    }

    // Reads the stored balance on each call. It has to go up by what is left unpaid when a sale is
    // audited, and come back when the audit is cancelled.
    Decimal receivable(const QString &customer = QStringLiteral("C001"))
    {
        return Decimal::fromVariant(db().scalar(QStringLiteral("select YINSYE from BM_WLDW where BM = ?"), {customer}));
    }

    // One declaration serves the tests of this fixture; the review variant is built separately
    // where it is needed.
    DocumentKind m_kind = SalesOutboundKind();
};

TEST_P(SalesOutboundTest, DeclarationFitsTheCatalogue)
{
    // The check returns a list of problems, so an empty list means that the declared columns fit.
    // Both variants are tested because the review variant asks for further columns.
    EXPECT_EQ(CheckDocumentKind(SalesOutboundKind(), Catalogue::builtIn()), QStringList());
    EXPECT_EQ(CheckDocumentKind(SalesOutboundKind(true), Catalogue::builtIn()), QStringList());
}

TEST_P(SalesOutboundTest, TotalsCostMarginAndDiscount)
{
    Document doc = newOutbound(QStringLiteral("XS1"), m_login);
    const DocumentRows &l = doc.lines;
    // Cost is 4 × 5.5 = 22, margin is 32 - 22 = 10, and the discount is 4 × 10 at full price less
    // the 32 charged, which is 8.
    EXPECT_EQ(l.decimal(0, u"XSCB"), Dec("22"));
    EXPECT_EQ(l.decimal(0, u"XSML"), Dec("10"));
    EXPECT_EQ(l.decimal(0, u"ZKJE"), Dec("8"));
    // A second line: no stock ("N"), a gift of another.
    DocumentRows &lines = doc.lines;
    const int n = lines.appendRow();
    lines.setValue(n, u"SPBM", QStringLiteral("G2"));
    lines.setValue(n, u"CB", QStringLiteral("N"));
    lines.setValue(n, u"ZP", QStringLiteral("T"));
    lines.setValue(n, u"SL", DecV("1"));
    // A cost is entered on purpose although the line has no stock: the recalculation has to remove
    // it again.
    lines.setValue(n, u"CBJJ", DecV("3"));
    lines.setValue(n, u"YJ", DecV("5"));
    lines.setValue(n, u"ZK", DecV("50"));
    lines.setValue(n, u"JE", DecV("0"));
    // A reduction of 2 and a payment of 10 make the three settlement columns differ, so a mix-up
    // between them would show.
    doc.header.setValue(0, u"TJE", DecV("2"));
    doc.header.setValue(0, u"XJS", DecV("10"));
    RecalcSalesOutboundTotals(doc.header, doc.lines);
    EXPECT_TRUE(lines.value(n, u"XSCB").isNull());
    EXPECT_TRUE(lines.value(n, u"CBJJ").isNull());
    EXPECT_TRUE(lines.value(n, u"ZKJE").isNull()); // a gift has no discount amount
    EXPECT_TRUE(lines.decimal(n, u"XSML").isZero());
    const DocumentRows &h = doc.header;
    struct Total {
        const char16_t *column;
        const char *value;
    };
    // The second line adds only its quantity, 4 + 1 = 5; its cost and discount are empty and its
    // amount is 0. The settlement follows from the total: 32 - 2 = 30 to pay, 10 of it settled, 20
    // open.
    for (const Total &t : {Total{u"ZSL", "5"}, Total{u"ZJE", "32"}, Total{u"ZHJ", "32"}, Total{u"ZZK", "8"},
                           Total{u"ZCB", "22"}, Total{u"ZML", "10"}, Total{u"YJS", "30"}, Total{u"WJS", "20"},
                           Total{u"EJS", "10"}})
        EXPECT_EQ(h.decimal(0, QStringView(t.column)), Dec(t.value)) << QString::fromUtf16(t.column).toStdString();
}

TEST_P(SalesOutboundTest, LineCheckNamesTheLastFailingTest)
{
    struct Case {
        const char *name;
        QList<std::pair<const char16_t *, QVariant>> change;
        SaveMode mode;
        const char *message; // nullptr: saves
    };
    // An invalid variant stands for a field that was never filled in.
    const QVariant none;
    // When several checks fail, the last one is reported: with warehouse and quantity both
    // missing, only the quantity is named. Gifts may have a quantity of 0, and lines marked "N"
    // need neither field. Expiry matters only in audit mode and is measured against the document
    // date of 5 March: 4 March is expired, while 5 March itself still passes.
    const std::vector<Case> cases = {
        {"WarehouseAndQuantityMissing", {{u"CKBM", none}, {u"SL", DecV("0")}}, SaveMode::Quiet,
         "当前行的[数量]还没有填写呢！"},
        {"WarehouseMissing", {{u"CKBM", none}}, SaveMode::Quiet, "当前行的[仓库]还没有填写呢！"},
        {"GiftWithoutQuantity", {{u"SL", DecV("0")}, {u"ZP", QStringLiteral("T")}}, SaveMode::Quiet, nullptr},
        {"UnstockedNeedsNothing", {{u"CKBM", none}, {u"SL", DecV("0")}, {u"CB", QStringLiteral("N")}}, SaveMode::Quiet,
         nullptr},
        {"BatchCostedWithoutBatch", {{u"CB", QStringLiteral("A")}, {u"SCPH", none}}, SaveMode::Quiet,
         "当前行的[生产批号]还没有填写呢！"},
        {"ExpiryOnlyForTheAudit", {{u"YXQX", 12}}, SaveMode::Quiet, nullptr},
        {"ExpiryMissingAtAudit", {{u"YXQX", 12}}, SaveMode::Audit, "当前行的[有效期至]还没有填写呢！"},
        {"ExpiredAtAudit", {{u"YXQX", 12}, {u"YXQZ", QDateTime(QDate(2026, 3, 4), QTime(0, 0))}}, SaveMode::Audit,
         "当前行的器械已过期！！"},
        {"ExpiresOnTheDocumentDate", {{u"YXQX", 12}, {u"YXQZ", QDateTime(QDate(2026, 3, 5), QTime(0, 0))}},
         SaveMode::Audit, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new number for each case keeps a document saved by one case from being loaded by the
        // next.
        Document doc = newOutbound(QStringLiteral("XC%1").arg(++n), m_login);
        for (const auto &[column, value] : c.change)
            doc.lines.setValue(0, QStringView(column), value);
        DocumentService service(db(), m_kind, m_login);
        // Without clearing, the first text would still be the message of an earlier case.
        m_said.clear();
        const bool saved = service.save(doc, c.mode);
        EXPECT_EQ(saved, c.message == nullptr) << m_said.texts.join(u'|').toStdString();
        if (c.message) {
            EXPECT_EQ(m_said.texts.value(0), QString::fromUtf8(c.message));
        }
    }
    // The review variant asks for the review columns, the last of them first named.
    Document doc = newOutbound(QStringLiteral("XR1"), m_login);
    // The kind is a named local because the service goes on working with it for both saves below.
    const DocumentKind review = SalesOutboundKind(true);
    DocumentService reviewing(db(), review, m_login);
    m_said.clear();
    EXPECT_FALSE(reviewing.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("当前行的[包装情况]还没有填写呢！"));
    // All three review columns have to be filled before the save succeeds; which one is reported
    // first says nothing about the others.
    for (const char16_t *c : {u"FHJL", u"ZLZK", u"BZQK"})
        doc.lines.setValue(0, QStringView(c), QStringLiteral("合格"));
    EXPECT_TRUE(reviewing.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
}

TEST_P(SalesOutboundTest, HeaderCheckOrderAndTheStoredDueDate)
{
    struct Case {
        const char *name;
        const char16_t *cleared;
        bool gsp;
        const char *message;
    };
    // The address is demanded only when the GSP check is on, so the same cleared column is tried
    // with both settings. The third case is the only one that saves, and the due date check at the
    // end of the test relies on its position.
    const std::vector<Case> cases = {
        {"Customer", u"DWBM", false, "请先填写[客户]！"},
        {"AddressUnderGsp", u"DWDZ", true, "请先填写[地址]！"},
        {"AddressOtherwiseFree", u"DWDZ", false, nullptr},
        {"Department", u"BMBM", false, "请先填写[部门]！"},
        {"Salesman", u"JBRBM", false, "请先填写[业务员]！"},
        {"SettlementMethod", u"JSFSBM", false, "请先填写[结算方式]！"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is changed on a copy, so it does not leak into the next case.
        LoginContext login = m_login;
        login.GspCheckEnabled = c.gsp;
        Document doc = newOutbound(QStringLiteral("XH%1").arg(++n), login);
        doc.header.setValue(0, u"DWDZ", QStringLiteral("杭州"));
        doc.header.setValue(0, u"DWDH", QStringLiteral("0571-1234 "));
        // Cleared last, after address and phone are filled; in the other order the address cases
        // would get their value back. Each document therefore lacks just the one field under test.
        doc.header.setValue(0, QStringView(c.cleared), QVariant());
        DocumentService service(db(), m_kind, login);
        m_said.clear();
        EXPECT_EQ(service.save(doc, SaveMode::Quiet), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(m_said.texts.value(0), QString::fromUtf8(c.message));
        }
    }
    // A reduction above the total is refused at save as well as when typed.
    Document doc = newOutbound(QStringLiteral("XH9"), m_login);
    doc.header.setValue(0, u"DWDZ", QStringLiteral("杭州"));
    doc.header.setValue(0, u"DWDH", QStringLiteral("0571-1234 "));
    // Total and reduction are set directly and not recalculated, so that 12 really stands against
    // 10 when the save looks at them.
    doc.header.setValue(0, u"ZHJ", QVariant::fromValue(Decimal(10)));
    doc.header.setValue(0, u"TJE", QVariant::fromValue(Decimal(12)));
    DocumentService service(db(), m_kind, m_login);
    m_said.clear();
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("[调减]不能大于[总合计]！"));
    // RQ + SKQX days, stored as "yyyy-MM-dd" text.
    EXPECT_EQ(db().scalar(QStringLiteral("select SKQZ from XSD_ZB where ID = 'XH3'")).toString(),
              QStringLiteral("2026-04-19"));
}

TEST_P(SalesOutboundTest, AuditTakesStockOutAtItsCostAndRaisesTheReceivable)
{
    Document doc = newOutbound(QStringLiteral("XS1"), m_login);
    // A second line of the same batch: the rows see each other's result in one audit.
    const int second = doc.lines.appendCopy(0);
    // The copy keeps device, batch, price and cost; only the quantity and the amounts that depend
    // on it change, 2 × 8 = 16.
    doc.lines.setValue(second, u"SL", DecV("2"));
    doc.lines.setValue(second, u"JE", DecV("16"));
    doc.lines.setValue(second, u"HJ", DecV("16"));
    RecalcSalesOutboundTotals(doc.header, doc.lines);
    // 32 from the first line and 16 from the second, with nothing paid yet.
    ASSERT_EQ(doc.header.decimal(0, u"WJS"), Dec("48"));
    DocumentService service(db(), m_kind, m_login);
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    auto stock = ReadStock(db(), QStringLiteral("G1"), QStringLiteral("B1"));
    ASSERT_TRUE(stock);
    // Both lines draw on the same batch: 10 - 4 - 2 = 4 pieces, and 55 - 6 × 5.5 = 22 in value.
    // Had the second line started from the original 10, 8 would be left.
    EXPECT_EQ(stock->kcsl, Dec("4"));
    EXPECT_EQ(stock->kcje, Dec("22"));
    EXPECT_EQ(stock->cbjj, Dec("5.5"));
    EXPECT_EQ(receivable(), Dec("48"));

    ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    stock = ReadStock(db(), QStringLiteral("G1"), QStringLiteral("B1"));
    // The cancel restores quantity and value alike; a value restored at the sales price would not
    // come back to 55.
    EXPECT_EQ(stock->kcsl, Dec("10"));
    EXPECT_EQ(stock->kcje, Dec("55"));
    EXPECT_EQ(receivable(), Dec("0"));

    // Paid in full: the stock still moves, the balance does not.
    doc.header.setValue(0, u"XJS", DecV("48"));
    // The payment of 48 lowers the open amount to 0 only through this recalculation. The save that
    // follows is possible because the audit was cancelled.
    RecalcSalesOutboundTotals(doc.header, doc.lines);
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("G1"), QStringLiteral("B1"))->kcsl, Dec("4"));
    EXPECT_EQ(receivable(), Dec("0"));
}

TEST_P(SalesOutboundTest, AReceiptNeverSettlesASaleWhoseAuditWasCancelled)
{
    DocumentService sales(db(), m_kind, m_login);
    Document sale = newOutbound(QStringLiteral("XS1"), m_login);
    ASSERT_TRUE(sales.save(sale, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
    ASSERT_TRUE(sales.post(sale, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    ASSERT_EQ(receivable(), Dec("32"));

    const DocumentKind receiptKind = ReceiptKind();
    // A reference into `receiptKind`, which therefore has to outlive it and the lambda that uses
    // it.
    const SettlementKind &k = *receiptKind.settlement;
    DocumentService receipts(db(), receiptKind, m_login);
    // A saved receipt whose one line settles `xjs` of the sale.
    auto receipt = [&](const QString &number, const char *xjs) {
        Document doc;
        EXPECT_EQ(receipts.load(number, doc), LoadResult::New);
        for (const auto &[column, value] : {std::pair{u"DWBM", "C001"}, {u"DWMC", "甲医院"}, {u"BMBM", "01"},
                                            {u"JBRBM", "000"}, {u"JSFSBM", "01"}})
            doc.header.setValue(0, column, QString::fromUtf8(value));
        // The receipt takes its line from the list of open documents for the customer and
        // department. It is built each time while the sale is audited.
        const RowSet open =
            ListOpenDocuments(db(), k, {QStringLiteral("C001"), QStringLiteral("01"), false, QDate(2026, 3, 5)});
        // Skips any other document of this customer, so that the receipt settles XS1 alone.
        for (int r = 0; r < open.rowCount(); ++r) {
            if (open.text(r, u"DJID") != u"XS1")
                continue;
            const int l = doc.lines.appendRow();
            for (int c = 0; c < open.columnCount(); ++c)
                doc.lines.setValue(l, open.columns()[c].name, open.value(r, c));
            // Set after the copied columns so that none of them can replace the amount to be
            // settled.
            doc.lines.setValue(l, u"XJS", DecV(xjs));
        }
        EXPECT_EQ(doc.lines.rowCount(), 1);
        // The header totals come from the sum of the lines, so they have to be worked out once the
        // line is complete and before the save.
        ApplySettlementTotals(k, SumSettlementLines(k, doc.lines), doc.header, nullptr, false);
        EXPECT_TRUE(receipts.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        return doc;
    };
    // The column name is put into the text because SQL parameters can stand for values only, not
    // for names.
    auto stored = [&](const char *column) {
        return Decimal::fromVariant(
            db().scalar(QStringLiteral("select %1 from XSD_ZB where ID = 'XS1'").arg(QString::fromLatin1(column))));
    };

    // Saved while the sale was audited; the sale's audit is then cancelled, which stays allowed.
    Document listed = receipt(QStringLiteral("SK1"), "20");
    ASSERT_TRUE(sales.post(sale, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    ASSERT_EQ(receivable(), Dec("0"));
    // Remembered after the cancel, so the refused receipt can be shown to have changed neither
    // column.
    const Decimal open = stored("WJS"), settled = stored("EJS");
    m_said.clear();
    // The receipt was saved while its sale was still audited, so the state of the sale has to be
    // looked at again when the receipt is audited.
    EXPECT_FALSE(receipts.post(listed, PostAction::Audit));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(QStringLiteral("单据[XS1]已取消审核，不能结算！")))
        << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(stored("WJS"), open);
    EXPECT_EQ(stored("EJS"), settled);
    // The refusal must leave both documents unaudited: the receipt must not go through, and it
    // must not bring the sale's audit back either.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from XSD_ZB where ID = 'XS1'")).toString(), u"F");
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from SKD_ZB where ID = 'SK1'")).toString(), u"F");
    EXPECT_EQ(receivable(), Dec("0"));

    // Audited again, the sale is settled by the same receipt and the money stays on the books.
    ASSERT_TRUE(sales.post(sale, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    ASSERT_TRUE(receipts.post(listed, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    // Settling 20 of the 32 leaves 12 open, and the receivable drops by the same 20.
    EXPECT_EQ(stored("EJS"), Dec("20"));
    EXPECT_EQ(stored("WJS"), Dec("12"));
    EXPECT_EQ(receivable(), Dec("12"));
    m_said.clear();
    // As long as 20 are settled the sale cannot be cancelled; cancelling the receipt first clears
    // the way.
    EXPECT_FALSE(sales.post(sale, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.value(0).contains(kSettledText)) << m_said.texts.join(u'|').toStdString();
    ASSERT_TRUE(receipts.post(listed, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();

    // Receipts of 0.1 and 0.2 audited and cancelled leave nothing settled, also on the file kind
    // (whose floating point sum would keep 2.8e-17), so the sale can be cancelled.
    Document first = receipt(QStringLiteral("SK2"), "0.1");
    Document second = receipt(QStringLiteral("SK3"), "0.2");
    // Both receipts are audited before either is cancelled, so the settled amount really passes
    // through the sum of 0.1 and 0.2.
    for (Document *r : {&first, &second})
        ASSERT_TRUE(receipts.post(*r, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    for (Document *r : {&first, &second})
        ASSERT_TRUE(receipts.post(*r, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(stored("EJS"), Dec("0"));
    EXPECT_EQ(stored("WJS"), Dec("32"));
    EXPECT_TRUE(sales.post(sale, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(receivable(), Dec("0"));
}

TEST_P(SalesOutboundTest, AuditRefusals)
{
    struct Case {
        const char *name;
        bool stopped;
        const char *dj;
        bool clerk;
        bool warn;
        int answer;
        const char *message; // nullptr: audited
    };
    // The message has three states: null for an audit that succeeds, empty for a refusal whose
    // text is not compared, and otherwise the text expected. Where no question should come up, an
    // answer of No would expose one, since the audit would then stop. A price equal to the cost of
    // 5.5 does not count as below it.
    const std::vector<Case> cases = {
        {"StoppedBatch", true, "8", false, false, IdYes, "审核通过失败！原因：当前行的器械已经停售！"},
        {"BelowCostWithoutTheRight", false, "5", true, false, IdYes, "审核通过失败！原因：当前行器械的售价低于成本均价！"},
        {"BelowCostAnsweredNo", false, "5", false, true, IdNo, ""},
        {"BelowCostAnsweredYes", false, "5", false, true, IdYes, nullptr},
        {"BelowCostWithTheRightUnasked", false, "5", false, false, IdNo, nullptr},
        {"ClerkAtCost", false, "5.5", true, false, IdYes, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the whole batch before each case, so the expected 10 or 6 does not depend on what
        // earlier cases left behind.
        db().execute(QStringLiteral("update KC_KCDTB set ZT = ?, KCSL = 10, KCJE = 55, CBJJ = 5.5"), {c.stopped ? 1 : 0});
        LoginContext login = c.clerk ? ClerkLogin(QStringLiteral("'XSD1','XSD2','XSD6','XSD7'")) : m_login;
        login.WarnBelowCost = c.warn;
        login.UserDept = QStringLiteral("01");
        Document doc = newOutbound(QStringLiteral("XA%1").arg(++n), login);
        // Only the price is changed and no recalculation is called, so it is DJ that has to
        // trigger the below-cost test.
        doc.lines.setValue(0, u"DJ", DecV(c.dj));
        DocumentService service(db(), m_kind, login);
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        int asked = 0;
        // The handler refers to `asked` and `c`, which end with this round of the loop. It has to
        // be replaced by the previous one before that.
        PromptHandler previous = setPromptHandler([&](const QString &, const QString &, int) {
            ++asked;
            return c.answer;
        });
        m_said.clear();
        const bool audited = service.post(doc, PostAction::Audit);
        setPromptHandler(previous);
        EXPECT_EQ(audited, c.message == nullptr) << m_said.texts.join(u'|').toStdString();
        // The question comes exactly once when the warning is switched on, and not at all when it
        // is off, even for a price below cost.
        EXPECT_EQ(asked, c.warn ? 1 : 0);
        // An empty text is skipped here: after the user's own No the test only requires that
        // nothing was audited.
        if (c.message && *c.message) {
            EXPECT_TRUE(m_said.texts.contains(QString::fromUtf8(c.message))) << m_said.texts.join(u'|').toStdString();
        }
        const Decimal left = ReadStock(db(), QStringLiteral("G1"), QStringLiteral("B1"))->kcsl;
        EXPECT_EQ(left, audited ? Dec("6") : Dec("10"));
        if (audited) {
            // Takes back the receivable along with the stock, which the reset at the start of each
            // case would not do.
            ASSERT_TRUE(service.post(doc, PostAction::Cancel));
        }
    }
}

// What another computer changes while the below-cost question is open is tested again on the
// locked rows: no transaction is open while asking, and a refusal inside leaves nothing.
TEST_P(SalesOutboundTest, ChangesWhileAskingAreTestedAgainInside)
{
    PutStock(db(), QStringLiteral("G2"), QStringLiteral("B2"), "10", "30", "3");
    struct Case {
        const char *name;
        const char *meanwhile; // run while the question is open
        const char *message;   // nullptr: audited
    };
    // The first case writes without changing a value, showing that a write during the question
    // does not by itself stop the audit. In the last case the answer was given for G1 only; G2 at
    // 8 was above its cost of 3 then and falls below it once the cost is 9, so the earlier Yes
    // must not cover it.
    const std::vector<Case> cases = {
        {"NothingChanged", "update KC_KCDTB set KCSL = KCSL", nullptr},
        {"StoppedMeanwhile", "update KC_KCDTB set ZT = 1 where SPBM = 'G1'", "审核通过失败！原因：当前行的器械已经停售！"},
        {"OtherLineNewlyBelowCost", "update KC_KCDTB set CBJJ = 9 where SPBM = 'G2'",
         "审核通过失败！原因：当前行器械的售价低于成本均价！"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the flag and the costs are reset here, not the quantities; those rely on the cancel
        // at the end of a successful case.
        db().execute(QStringLiteral("update KC_KCDTB set ZT = 0, CBJJ = 5.5 where SPBM = 'G1'"));
        db().execute(QStringLiteral("update KC_KCDTB set CBJJ = 3 where SPBM = 'G2'"));
        LoginContext login = m_login;
        login.WarnBelowCost = true;
        Document doc = newOutbound(QStringLiteral("XC%1").arg(++n), login);
        // 5 is below the cost of 5.5, so this line raises the question during which the other
        // change is made. The G2 line at 8 raises none.
        doc.lines.setValue(0, u"DJ", DecV("5"));
        const int second = doc.lines.appendCopy(0);
        doc.lines.setValue(second, u"SPBM", QStringLiteral("G2"));
        doc.lines.setValue(second, u"SCPH", QStringLiteral("B2"));
        doc.lines.setValue(second, u"CBJJ", DecV("3"));
        doc.lines.setValue(second, u"DJ", DecV("8"));
        RecalcSalesOutboundTotals(doc.header, doc.lines);
        DocumentService service(db(), m_kind, login);
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        // A real depth cannot be -1, so a question that was never asked fails the comparison with
        // 0 below.
        int depthWhileAsking = -1;
        PromptHandler previous = setPromptHandler([&](const QString &, const QString &, int) {
            depthWhileAsking = db().transactionDepth();
            db().execute(QString::fromUtf8(c.meanwhile));
            return IdYes;
        });
        m_said.clear();
        const bool audited = service.post(doc, PostAction::Audit);
        setPromptHandler(previous);
        EXPECT_EQ(depthWhileAsking, 0);
        EXPECT_EQ(audited, c.message == nullptr) << m_said.texts.join(u'|').toStdString();
        if (c.message) {
            EXPECT_TRUE(m_said.texts.contains(QString::fromUtf8(c.message))) << m_said.texts.join(u'|').toStdString();
        }
        // Both batches are compared, because a refusal over one line must also undo whatever the
        // other line had already taken out.
        EXPECT_EQ(ReadStock(db(), QStringLiteral("G1"), QStringLiteral("B1"))->kcsl, audited ? Dec("6") : Dec("10"));
        EXPECT_EQ(ReadStock(db(), QStringLiteral("G2"), QStringLiteral("B2"))->kcsl, audited ? Dec("6") : Dec("10"));
        EXPECT_EQ(receivable(), audited ? doc.header.decimal(0, u"WJS") : Dec("0"));
        if (audited) {
            // Brings both quantities back to 10 for the next case.
            ASSERT_TRUE(service.post(doc, PostAction::Cancel));
        }
    }
}

// Negative stock names the quantity before the line; lines that touch no stock still raise the
// receivable.
TEST_P(SalesOutboundTest, NegativeStockAndUnstockedLines)
{
    Document doc = newOutbound(QStringLiteral("XN1"), m_login);
    doc.lines.setValue(0, u"SL", DecV("12"));
    doc.lines.setValue(0, u"JE", DecV("96"));
    doc.lines.setValue(0, u"HJ", DecV("96"));
    RecalcSalesOutboundTotals(doc.header, doc.lines);
    DocumentService service(db(), m_kind, m_login);
    // More than the stock may be saved; the quantity is tested only by the audit.
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    // The number in the text is the stock of 10 before the line, not the resulting -2.
    EXPECT_TRUE(m_said.texts.contains(QStringLiteral("审核通过失败！原因：审核通过后，当前行器械的库存数量(10)将为负数！")))
        << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(ReadStock(db(), QStringLiteral("G1"), QStringLiteral("B1"))->kcsl, Dec("10"));
    EXPECT_EQ(receivable(), Dec("0"));

    Document unstocked = newOutbound(QStringLiteral("XN2"), m_login);
    unstocked.lines.setValue(0, u"CB", QStringLiteral("N"));
    // G9 has no stock row at all. The audit must neither fail for want of one nor create one.
    unstocked.lines.setValue(0, u"SPBM", QStringLiteral("G9"));
    unstocked.lines.setValue(0, u"SCPH", QString());
    RecalcSalesOutboundTotals(unstocked.header, unstocked.lines);
    ASSERT_TRUE(service.save(unstocked, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
    ASSERT_TRUE(service.post(unstocked, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(ReadStock(db(), QStringLiteral("G1"), QStringLiteral("B1"))->kcsl, Dec("10"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'G9'")).toInt(), 0);
    // Only the second document counts here, since the refused one left the receivable at 0.
    EXPECT_EQ(receivable(), Dec("32"));
}

// The `TEST_P` bodies run only through this line, once for each parameter, so they must hold for
// every entry of `kBothKinds`.
INSTANTIATE_TEST_SUITE_P(Kinds, SalesOutboundTest, kBothKinds, KindName);

} // namespace
