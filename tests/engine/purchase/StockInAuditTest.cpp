/*
 * Audits purchase stock-ins and cancels the audits, then reads the tables to see what moved:
 * stock, supplier balances, device prices, the source order and the generated documents.
 * SaveStockIn builds and saves a document, and Post hands that same Document to a new
 * DocumentService for each action. The order is therefore save, audit, cancel. Options reach the
 * audit through m_login or through doc.state, so they must be set before Post. Messages collect in
 * m_said, which the tests search for refusals and notices.
 */
#include "documents/purchase/StockInAudit.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "engine/documents/DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// One document line. The figures are text so that they become Decimal without passing through
// binary floating point. A cb of "N" makes the line uncosted, and a null pfj leaves the PFJ column
// untouched instead of setting it to 0.
struct LineSpec {
    const char *spbm;
    const char *sl;
    const char *dj;
    const char *cb = "M";
    const char *pfj = nullptr;
};

class StockInAuditTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The supplier must exist because the tests read the balances of 10001. The seeded prices
        // 5, 1 and 2 differ from every price the audits are expected to write, so an untouched
        // price can be told from an updated one.
        PutPartner(db());
        // A: 20% wholesale markup, no retail markup; B: no markups.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, GZJ, PFJ, LSJ, FD_PFJ, FD_LSJ, YXQX) values "
                                    "('A', '器械A', 'M', 5, 5, 1, 2, 20, 0, 0), ('B', '器械B', 'M', 5, 5, 1, 2, 0, 0, 0)"));
        m_login = AdminLogin();
    }

    // A saved stock-in of supplier 10001 into warehouse 01, paid nothing on the spot.
    Document SaveStockIn(const QString &number, const std::vector<LineSpec> &lines, const QString &order = {},
                         const QDate &date = QDate(2026, 3, 5))
    {
        DocumentService service(db(), m_kind, m_login);
        Document doc;
        // The number must be unused: the rest of the function fills a new document, not an
        // existing one.
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        DocumentRows &h = doc.header;
        h.setValue(0, u"RQ", QDateTime(date, QTime(0, 0)));
        h.setValue(0, u"DWBM", QStringLiteral("10001"));
        h.setValue(0, u"DWMC", QStringLiteral("我的供货商"));
        h.setValue(0, u"BMBM", QStringLiteral("01"));
        h.setValue(0, u"JBRBM", QStringLiteral("000"));
        if (!order.isEmpty())
            h.setValue(0, u"ID_DHD", order);
        Decimal total;
        for (size_t i = 0; i < lines.size(); ++i) {
            // A new document already has one line row. The first spec fills it and only later ones
            // append; appending for each would leave an empty line in front.
            const int r = i == 0 ? 0 : doc.lines.appendRow();
            const LineSpec &l = lines[i];
            doc.lines.setValue(r, u"SPBM", QString::fromUtf8(l.spbm));
            doc.lines.setValue(r, u"SPMC", QStringLiteral("器械") + QString::fromUtf8(l.spbm));
            doc.lines.setValue(r, u"CB", QString::fromUtf8(l.cb));
            doc.lines.setValue(r, u"CKBM", QStringLiteral("01"));
            doc.lines.setValue(r, u"SCPH", QStringLiteral(""));
            doc.lines.setValue(r, u"SL", DecV(l.sl));
            doc.lines.setValue(r, u"DJ", DecV(l.dj));
            // The amount is worked out here and summed up for the header, so lines and header
            // agree. For RK1 that is 2 x 10 + 1 x 0 = 20.
            const Decimal je = Dec(l.sl) * Dec(l.dj);
            doc.lines.setValue(r, u"JE", QVariant::fromValue(je));
            if (l.pfj)
                doc.lines.setValue(r, u"PFJ", DecV(l.pfj));
            total += je;
        }
        // With nothing paid in XJS and EJS, the whole total stays open in WJS. That is why
        // auditing a total of 20 is expected to raise the supplier's YINFYE by 20.
        h.setValue(0, u"ZHJ", QVariant::fromValue(total));
        h.setValue(0, u"YJS", QVariant::fromValue(total));
        h.setValue(0, u"XJS", DecV("0"));
        h.setValue(0, u"EJS", DecV("0"));
        h.setValue(0, u"WJS", QVariant::fromValue(total));
        // EXPECT is used because ASSERT can only return from a void function. After a failed save
        // the document is still returned and the test goes on.
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
        return doc;
    }

    // Each call builds its own service, so audit and cancel share nothing here but the Document,
    // the login and the database.
    bool Post(Document &doc, PostAction action)
    {
        DocumentService service(db(), m_kind, m_login);
        return service.post(doc, action);
    }

    // Converts the first value of the query to Decimal, so that the comparisons are numeric and do
    // not depend on how the database returns the number.
    Decimal Num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }

    DocumentKind m_kind = PurchaseStockInKind();
    LoginContext m_login;
    MessageRecorder m_said;
};

TEST_P(StockInAuditTest, TwoLinesIntoEmptyStockAndBackToZero)
{
    // Has to come before SaveStockIn and Post, as both build their service from m_login.
    m_login.AutoPriceUpdate = true;
    Document doc = SaveStockIn(QStringLiteral("RK1"), {{"A", "2", "10"}, {"B", "1", "0"}});
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();

    const auto a = ReadStock(db(), QStringLiteral("A"), QString());
    ASSERT_TRUE(a.has_value());
    // 2 pieces at 10 give an amount of 20 and a cost price of 20 / 2 = 10.
    EXPECT_EQ(a->kcsl, Dec("2"));
    EXPECT_EQ(a->kcje, Dec("20"));
    EXPECT_EQ(a->cbjj, Dec("10"));
    EXPECT_EQ(Num(QStringLiteral("select YINFYE from BM_WLDW where BM = '10001'")), Dec("20"));
    // WLYE runs with the opposite sign to YINFYE: a purchase of 20 takes one to 20 and the other
    // to -20.
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = '10001'")), Dec("-20"));
    // The device master: the tracking price, the purchase price, the markup price, the supplier;
    // a markup of 0 and a line without price leave their prices alone.
    const RowSet goods = db().select(QStringLiteral("select BM, GZJ, JJ, PFJ, LSJ, GHSBM from BM_SP order by BM"));
    EXPECT_EQ(goods.decimal(0, u"GZJ"), Dec("10"));
    EXPECT_EQ(goods.decimal(0, u"JJ"), Dec("10"));
    // The purchase price 10 plus the 20% markup gives 12, while LSJ stays at the seeded 2.
    EXPECT_EQ(goods.decimal(0, u"PFJ"), Dec("12"));
    EXPECT_EQ(goods.decimal(0, u"LSJ"), Dec("2"));
    // Row 1 is B, bought at price 0, so both prices keep the seeded 5. The supplier is written all
    // the same.
    EXPECT_EQ(goods.decimal(1, u"GZJ"), Dec("5"));
    EXPECT_EQ(goods.decimal(1, u"JJ"), Dec("5"));
    EXPECT_EQ(goods.text(1, u"GHSBM"), QStringLiteral("10001"));

    ASSERT_TRUE(Post(doc, PostAction::Cancel));
    const auto back = ReadStock(db(), QStringLiteral("A"), QString());
    EXPECT_EQ(back->kcsl, Dec("0"));
    EXPECT_EQ(back->kcje, Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select YINFYE from BM_WLDW where BM = '10001'")), Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = '10001'")), Dec("0"));
}

TEST_P(StockInAuditTest, TypedPricesWithoutAutoUpdateAndTheSourceOrder)
{
    db().execute(QStringLiteral("insert into DHD_ZB(ID, SH, DWBM) values('DH1', 'T', '10001')"));
    // B comes first and A appears twice, so the right result needs a match by device, not by line
    // position, and then a choice between the two A lines.
    db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SL, YDSL, WDSL) values "
                                "('DH1', 1, 'B', 3, 0, 3), ('DH1', 2, 'A', 10, 0, 10), ('DH1', 3, 'A', 5, 0, 5)"));
    Document doc = SaveStockIn(QStringLiteral("RK2"), {{"A", "6", "4", "M", "7.5"}, {"N", "1", "1", "N"}},
                               QStringLiteral("DH1"));
    // The typed 7.5 must reach the device master as it stands; the 20% markup on the price 4 would
    // have given 4.8.
    doc.state.insert(kTypedPricesState, true);
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(Num(QStringLiteral("select PFJ from BM_SP where BM = 'A'")), Dec("7.5"));
    // Only the first order line of the device moves; an uncosted line moves none.
    EXPECT_EQ(Num(QStringLiteral("select YDSL from DHD_MX where ID = 'DH1' and XH = 2")), Dec("6"));
    // Of 10 ordered, 6 have arrived: YDSL goes from 0 to 6 and WDSL from 10 to 4, so the two still
    // add up to the ordered quantity. The second A line keeps its 5.
    EXPECT_EQ(Num(QStringLiteral("select WDSL from DHD_MX where ID = 'DH1' and XH = 2")), Dec("4"));
    EXPECT_EQ(Num(QStringLiteral("select WDSL from DHD_MX where ID = 'DH1' and XH = 3")), Dec("5"));
    // The cancel gives the 6 back to the same order line.
    ASSERT_TRUE(Post(doc, PostAction::Cancel));
    EXPECT_EQ(Num(QStringLiteral("select YDSL from DHD_MX where ID = 'DH1' and XH = 2")), Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select WDSL from DHD_MX where ID = 'DH1' and XH = 2")), Dec("10"));
}

TEST_P(StockInAuditTest, RefusedLineLeavesNothingOfTheAudit)
{
    m_login.AutoPriceUpdate = true;
    // A alone would pass. B has no stock, and 0 - 1 is below zero, so the whole audit is refused.
    Document doc = SaveStockIn(QStringLiteral("RK3"), {{"A", "2", "10"}, {"B", "-1", "3"}});
    EXPECT_FALSE(Post(doc, PostAction::Audit));
    EXPECT_TRUE(m_said.texts.join(u'|').contains(QStringLiteral("审核通过后，当前行器械的库存数量(0)将为负数！")));
    // These checks look at A and the header, not at the refused B. Had the audit been kept in
    // part, A would have stock, a price of 10 instead of 5, or the document would no longer be at
    // SH 'F'.
    EXPECT_FALSE(ReadStock(db(), QStringLiteral("A"), QString()).has_value());
    EXPECT_EQ(Num(QStringLiteral("select GZJ from BM_SP where BM = 'A'")), Dec("5"));
    EXPECT_EQ(Num(QStringLiteral("select YINFYE from BM_WLDW where BM = '10001'")), Dec("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from RKD_ZB where ID = 'RK3'")).toString(), QStringLiteral("F"));
}

TEST_P(StockInAuditTest, BackFillWritesOnlyItsOwnDocuments)
{
    // The user's own order shares the number of the stock-in.
    db().execute(QStringLiteral("insert into DHD_ZB(ID, SH, DWBM, BZ) values('RK4', 'F', '10001', '真实订单')"));
    db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SL) values('RK4', 1, 'B', 99)"));
    Document doc = SaveStockIn(QStringLiteral("RK4"), {{"A", "2", "10"}}, {}, QDate(2018, 3, 12));
    // This assignment replaces the whole state. The day offset is passed as text, unlike the
    // switches beside it.
    doc.state = {{kGenerateDHDState, true}, {kGenerateDHDDaysState, QStringLiteral("3")},
                 {kGenerateSHDState, true}, {kGenerateYSDState, true}};
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    // The taken number holds back only the order. The other two documents are still generated
    // under RK4, and the audit succeeds.
    EXPECT_TRUE(m_said.texts.contains(QStringLiteral("已存在单号为[RK4]的采购订货单，未自动生成！")));
    EXPECT_EQ(db().scalar(QStringLiteral("select BZ from DHD_ZB where ID = 'RK4'")).toString(), QStringLiteral("真实订单"));
    EXPECT_EQ(Num(QStringLiteral("select SL from DHD_MX where ID = 'RK4'")), Dec("99"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SHTX_JL from SHD_ZB where ID = 'RK4' and SC_RKD = 'RK4'")).toString(),
              QStringLiteral("相符"));
    EXPECT_EQ(Num(QStringLiteral("select HGSL from YSD_MX where ID = 'RK4' and XH = 1")), Dec("2"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SHR from YSD_ZB where ID = 'RK4'")).toString(), QStringLiteral("管理员"));

    ASSERT_TRUE(Post(doc, PostAction::Cancel));
    // Generated documents share the stock-in's number, and here so does the user's order. The
    // cancel therefore cannot go by the number alone when it deletes: the order and its one line
    // must survive.
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from SHD_ZB where ID = 'RK4'")));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from YSD_MX where ID = 'RK4'")));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from DHD_ZB where ID = 'RK4'")));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from DHD_MX where ID = 'RK4'")), Dec("1"));
}

TEST_P(StockInAuditTest, GeneratedOrderIsDatedBackAndGoesWithTheCancel)
{
    Document doc = SaveStockIn(QStringLiteral("RK5"), {{"A", "2", "10"}, {"B", "1", "3"}}, {}, QDate(2018, 3, 12));
    doc.state = {{kGenerateDHDState, true}, {kGenerateDHDDaysState, QStringLiteral("3")}};
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    const RowSet order = db().select(QStringLiteral("select RQ, JHRQ, SH, SC_RKD from DHD_ZB where ID = 'RK5'"));
    ASSERT_EQ(order.rowCount(), 1);
    // Three days before 12 March is 9 March. Only RQ is moved back; JHRQ keeps the date of the
    // stock-in.
    EXPECT_EQ(order.dateTime(0, u"RQ").date(), QDate(2018, 3, 9));
    EXPECT_EQ(order.dateTime(0, u"JHRQ").date(), QDate(2018, 3, 12));
    EXPECT_EQ(order.text(0, u"SH"), QStringLiteral("T"));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from DHD_MX where ID = 'RK5'")), Dec("2"));
    ASSERT_TRUE(Post(doc, PostAction::Cancel));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from DHD_ZB where ID = 'RK5'")));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from DHD_MX where ID = 'RK5'")));

    // A day offset that is no whole number: its message, no order, the audit itself goes through.
    m_said.clear();
    // The recorder was cleared first, so the message found below can only come from this document.
    Document again = SaveStockIn(QStringLiteral("RK6"), {{"A", "1", "10"}}, {}, QDate(2018, 3, 12));
    again.state = {{kGenerateDHDState, true}, {kGenerateDHDDaysState, QStringLiteral("x")}};
    ASSERT_TRUE(Post(again, PostAction::Audit));
    EXPECT_TRUE(m_said.texts.contains(QStringLiteral("[生成采购订货单的日期提前天数]不是合法的整数！")));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from DHD_ZB where ID = 'RK6'")));
}

// Runs each test above once for each entry of kBothKinds, with KindName supplying the name suffix.
INSTANTIATE_TEST_SUITE_P(Kinds, StockInAuditTest, kBothKinds, KindName);

} // namespace
