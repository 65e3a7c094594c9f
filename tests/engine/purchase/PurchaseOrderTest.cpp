/*
 * Checks purchase orders from entry to cancellation, and the calculations that propose what to
 * order. The order tests save a document through DocumentService, post it, and then compare the
 * stored header, lines and supplier balances. The suggestion tests insert sales, orders and stock
 * directly as rows, so that each quantity in a proposal can be traced to its source. Messages are
 * caught by a MessageRecorder, whose texts add up until cleared, so a test that reads them after
 * several steps clears them in between. Tests that need no database are plain TEST cases.
 */
#include "documents/purchase/PurchaseOrderKind.h"
#include "documents/purchase/PurchaseOrderLines.h"
#include "documents/purchase/PurchaseOrderSuggestions.h"
#include "engine/documents/DocumentsTestSupport.h"
#include "services/PrintFormat.h"
#include "sql/Catalogue.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Holds what the order tests share: a supplier, two devices, the login and the recorded messages.
// GoogleTest builds a new object for each test, so a login changed in one test does not reach the
// next.
class PurchaseOrderTest : public AccountSetTest {
protected:
    // The return value of the base SetUp tells nothing about a skip or failure, so both are tested
    // before inserting.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PutPartner(db());
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, GZJ, QY_FLAG, LB) values "
                                    "('A', '器械A', 'M', 5, 0, 'T', '01'), ('B', '器械B', 'M', 5, 6, 'T', '01')"));
        m_login = AdminLogin();
    }

    // A saved order of supplier 10001: A × 10 at 3 (total 30), prepaid `yjs`.
    Document SaveOrder(const QString &number, const char *yjs)
    {
        // Loading a number that is not stored gives LoadResult::New and a document that already
        // has one header row and one line, which is why row 0 can be filled without appending.
        DocumentService service(db(), m_kind, m_login);
        Document doc;
        // EXPECT is used instead of ASSERT because the function returns a value, and ASSERT can
        // only be used where the return type is void.
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        DocumentRows &h = doc.header;
        h.setValue(0, u"RQ", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        h.setValue(0, u"DWBM", QStringLiteral("10001"));
        h.setValue(0, u"BMBM", QStringLiteral("01"));
        h.setValue(0, u"JBRBM", QStringLiteral("000"));
        doc.lines.setValue(0, u"SPBM", QStringLiteral("A"));
        doc.lines.setValue(0, u"SL", DecV("10"));
        // The open quantity WDSL starts equal to the ordered quantity, since nothing has been
        // received yet.
        doc.lines.setValue(0, u"WDSL", DecV("10"));
        doc.lines.setValue(0, u"DJ", DecV("3"));
        doc.lines.setValue(0, u"JE", DecV("30"));
        h.setValue(0, u"ZHJ", DecV("30"));
        h.setValue(0, u"YJS", DecV(yjs));
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        return doc;
    }

    // A new service is built on each call with the current m_login, so a test can change the user
    // between saving and posting.
    bool Post(Document &doc, PostAction action)
    {
        DocumentService service(db(), m_kind, m_login);
        return service.post(doc, action);
    }

    Decimal Num(const QString &sql, const QVariantList &params = {})
    {
        return Decimal::fromVariant(db().scalar(sql, params));
    }

    // The declaration passed to each DocumentService; it is what makes the general service handle
    // purchase orders.
    DocumentKind m_kind = PurchaseOrderKind();
    LoginContext m_login;
    MessageRecorder m_said;
};

// Only the prepayment of 20 reaches the supplier's balances, not the order total of 30. The cancel
// takes both balances back to 0 but leaves WJS at 20, so the open amount again equals the
// prepayment, as it must for a later cancel.
TEST_P(PurchaseOrderTest, PrepaymentRaisesPaidInAdvanceAndCancelLowersIt)
{
    Document doc = SaveOrder(QStringLiteral("DH1"), "20");
    ASSERT_TRUE(Post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(Num(QStringLiteral("select YUFYE from BM_WLDW where BM = '10001'")), Dec("20"));
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = '10001'")), Dec("20"));
    EXPECT_EQ(Num(QStringLiteral("select WJS from DHD_ZB where ID = 'DH1'")), Dec("20"));
    // No stock moves.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from KC_KCDTB")), Dec("0"));

    ASSERT_TRUE(Post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(Num(QStringLiteral("select YUFYE from BM_WLDW where BM = '10001'")), Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select WLYE from BM_WLDW where BM = '10001'")), Dec("0"));
    EXPECT_EQ(Num(QStringLiteral("select WJS from DHD_ZB where ID = 'DH1'")), Dec("20"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from DHD_ZB where ID = 'DH1'")).toString(), QStringLiteral("F"));
}

// The changed HTH exists only in memory when the clerk posts. If posting saved the document before
// testing the right, the new value would be stored although the audit was refused; null shows that
// it was not.
TEST_P(PurchaseOrderTest, AuditRightIsTestedBeforeTheSave)
{
    Document doc = SaveOrder(QStringLiteral("DH6"), "0");
    doc.header.setValue(0, u"HTH", QStringLiteral("HT-1"));
    m_login = ClerkLogin(QStringLiteral("'DHD1','DHD2'"));
    EXPECT_FALSE(Post(doc, PostAction::Audit));
    EXPECT_TRUE(db().scalar(QStringLiteral("select HTH from DHD_ZB where ID = 'DH6'")).isNull());
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from DHD_ZB where ID = 'DH6'")).toString(), QStringLiteral("F"));
}

TEST_P(PurchaseOrderTest, ZeroPrepaymentLeavesBalanceAndOpenAmountEmpty)
{
    Document doc = SaveOrder(QStringLiteral("DH2"), "0");
    ASSERT_TRUE(Post(doc, PostAction::Audit));
    EXPECT_EQ(Num(QStringLiteral("select YUFYE from BM_WLDW where BM = '10001'")), Dec("0"));
    // Null is tested directly, because an open amount that was not written differs from a stored
    // 0.
    EXPECT_TRUE(db().scalar(QStringLiteral("select WJS from DHD_ZB where ID = 'DH2'")).isNull());
    // An empty open amount equals a prepayment of 0: the cancel passes.
    EXPECT_TRUE(Post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
}

// Each refusal has its own message. The cause is undone before the next one is set, because
// otherwise an earlier guard could answer and the one under test would go unnoticed.
TEST_P(PurchaseOrderTest, CancelGuards)
{
    Document doc = SaveOrder(QStringLiteral("DH3"), "20");
    ASSERT_TRUE(Post(doc, PostAction::Audit));

    // A stock-in referencing the order is named in the refusal.
    db().execute(QStringLiteral("insert into RKD_ZB(ID, ID_DHD, SH) values('RK9', 'DH3', 'F')"));
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.contains(QStringLiteral("该单已被采购入库单(RK9)引用，不能取消审核！")))
        << m_said.texts.join(u'|').toStdString();
    db().execute(QStringLiteral("delete from RKD_ZB"));

    // Part of the prepayment settled.
    db().execute(QStringLiteral("update DHD_ZB set WJS = 5, EJS = 15 where ID = 'DH3'"));
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.contains(kSettledText));
    // WJS goes back to 20 so that only the voucher number can refuse. PZH is set in the loaded
    // document as well, keeping it in step with the stored row.
    db().execute(QStringLiteral("update DHD_ZB set WJS = 20, EJS = 0, PZH = 'JZ1' where ID = 'DH3'"));
    doc.header.setValue(0, u"PZH", QStringLiteral("JZ1"));
    m_said.clear();
    EXPECT_FALSE(Post(doc, PostAction::Cancel));
    EXPECT_TRUE(m_said.texts.contains(kBookedText));
    // Nothing moved.
    EXPECT_EQ(Num(QStringLiteral("select YUFYE from BM_WLDW where BM = '10001'")), Dec("20"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from DHD_ZB where ID = 'DH3'")).toString(), QStringLiteral("T"));
}

// One document goes through a series of refused and accepted saves. Each step changes only the
// values its check depends on, so the order of the steps matters.
TEST_P(PurchaseOrderTest, SaveChecks)
{
    DocumentService service(db(), m_kind, m_login);
    Document doc;
    ASSERT_EQ(service.load(QStringLiteral("DH4"), doc), LoadResult::New);
    doc.header.setValue(0, u"DWBM", QStringLiteral("10001"));
    doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
    doc.header.setValue(0, u"JBRBM", QStringLiteral("000"));
    doc.lines.setValue(0, u"SPBM", QStringLiteral("A"));
    doc.lines.setValue(0, u"SL", DecV("0"));
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));

    doc.lines.setValue(0, u"SL", DecV("1"));
    doc.header.setValue(0, u"ZHJ", DecV("30"));
    // The limit itself is allowed: 30.01 against a total of 30 is refused, and 30 passes further
    // down.
    doc.header.setValue(0, u"YJS", DecV("30.01"));
    m_said.clear();
    // The optional failure output names the column at fault, here YJS, besides the message for the
    // user.
    CheckFailure failure;
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet, &failure));
    EXPECT_EQ(m_said.texts.value(0), kOrderPrepaymentAboveTotalText);
    EXPECT_EQ(failure.column, QStringLiteral("YJS"));
    // A header test: the prepayment is refused before any line is looked at.
    doc.lines.setValue(0, u"SL", DecV("0"));
    m_said.clear();
    EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
    // The whole list is compared, not just its first text, so a second message about the quantity
    // of 0 would fail the test.
    EXPECT_EQ(m_said.texts, QStringList{kOrderPrepaymentAboveTotalText});
    doc.lines.setValue(0, u"SL", DecV("1"));
    doc.header.setValue(0, u"YJS", DecV("30"));
    EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
    // No prepayment is no refusal, whatever the total.
    doc.header.setValue(0, u"YJS", DecV("0"));
    // A plain comparison would refuse this, as 0 is above -5. A prepayment of 0 has to be let
    // through before it is compared with the total.
    doc.header.setValue(0, u"ZHJ", DecV("-5"));
    m_said.clear();
    EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
    EXPECT_TRUE(m_said.texts.isEmpty());

    // Strict GSP working wants the contact details.
    m_login.GspCheckEnabled = true;
    // The service is built after the flag is set, so that it works with the changed login. The
    // same document that was just accepted is now refused for its missing address.
    DocumentService strict(db(), m_kind, m_login);
    doc.header.setValue(0, u"BZ", QStringLiteral("x"));
    m_said.clear();
    EXPECT_FALSE(strict.save(doc, SaveMode::Quiet));
    EXPECT_EQ(m_said.texts.value(0), QStringLiteral("请先填写[地址]！"));
}

// An audited order can still be terminated or given a remark. That goes through SaveAuditedOrder
// rather than a normal save, which would write back the other columns as they were when the
// document was loaded.
TEST_P(PurchaseOrderTest, AuditedSaveStoresTerminationAndRemarkAlone)
{
    Document doc = SaveOrder(QStringLiteral("DH5"), "20");
    // The refusal is told by the return value alone; nothing is written, as ZZ staying "F" shows.
    EXPECT_FALSE(SaveAuditedOrder(db(), QStringLiteral("DH5"), true, QStringLiteral("备注"))); // not audited yet
    EXPECT_EQ(db().scalar(QStringLiteral("select ZZ from DHD_ZB where ID = 'DH5'")).toString(), QStringLiteral("F"));
    ASSERT_TRUE(Post(doc, PostAction::Audit));
    // Columns changed meanwhile elsewhere stay as stored: only ZZ and BZ are written.
    db().execute(QStringLiteral("update DHD_ZB set DHDD = '二号库', EJS = 5 where ID = 'DH5'"));
    ASSERT_TRUE(SaveAuditedOrder(db(), QStringLiteral("DH5"), true, QStringLiteral("供货商缺货，终止")));
    RowSet h = db().select(QStringLiteral("select ZZ, BZ, SH, WJS, EJS, DHDD, ZHJ from DHD_ZB where ID = 'DH5'"));
    EXPECT_EQ(h.text(0, u"ZZ"), QStringLiteral("T"));
    EXPECT_EQ(h.text(0, u"BZ"), QStringLiteral("供货商缺货，终止"));
    EXPECT_EQ(h.text(0, u"SH"), QStringLiteral("T"));
    EXPECT_EQ(h.decimal(0, u"WJS"), Dec("20"));
    EXPECT_EQ(h.decimal(0, u"EJS"), Dec("5"));
    EXPECT_EQ(h.text(0, u"DHDD"), QStringLiteral("二号库"));
    EXPECT_EQ(h.decimal(0, u"ZHJ"), Dec("30"));
    // The supplier balance, the open quantity and the number of lines must be unchanged too:
    // terminating an order does not reverse its audit.
    EXPECT_EQ(Num(QStringLiteral("select YUFYE from BM_WLDW where BM = '10001'")), Dec("20"));
    EXPECT_EQ(Num(QStringLiteral("select WDSL from DHD_MX where ID = 'DH5'")), Dec("10"));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from DHD_MX where ID = 'DH5'")), Dec("1"));

    // Taken back: ZZ "F" and an emptied remark.
    ASSERT_TRUE(SaveAuditedOrder(db(), QStringLiteral("DH5"), false, QString()));
    h = db().select(QStringLiteral("select ZZ, BZ from DHD_ZB where ID = 'DH5'"));
    EXPECT_EQ(h.text(0, u"ZZ"), QStringLiteral("F"));
    // An empty remark is stored as null and replaces the earlier text.
    EXPECT_TRUE(h.value(0, u"BZ").isNull());
    // A number that is not stored is refused.
    EXPECT_FALSE(SaveAuditedOrder(db(), QStringLiteral("DH404"), true, QString()));
}

TEST_P(PurchaseOrderTest, HeaderListsNarrowPurchasersAndSettlementKinds)
{
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG, KMBM) values ('91', '现金', 0, 'T', '1001'), "
                                "('92', '银行', 1, 'T', '1002'), ('93', '多帐户', 9, 'T', ''), ('94', '停用', 1, 'F', '')"));
    // 93 is left out for its LX of 9 and 94 for its QY_FLAG of "F". The test asks whether codes
    // are contained instead of comparing the whole list, so settlement methods already in the
    // account set do not disturb it.
    const RowSet methods = OrderSettlementChoices(db());
    QStringList codes;
    for (int r = 0; r < methods.rowCount(); ++r)
        codes << methods.text(r, u"BM");
    EXPECT_TRUE(codes.contains(QStringLiteral("91")) && codes.contains(QStringLiteral("92")));
    EXPECT_FALSE(codes.contains(QStringLiteral("93")) || codes.contains(QStringLiteral("94")));
    QStringList sorted = codes;
    sorted.sort();
    // Comparing with a sorted copy checks the order by code without fixing which codes exist.
    EXPECT_EQ(codes, sorted);
    EXPECT_EQ(OrderSettlementMethod(db(), QStringLiteral("92")).text(0, u"KMBM"), QStringLiteral("1002"));
    // Looking up a single method applies the same limits as the list, so a code the list would not
    // offer gives no row.
    EXPECT_TRUE(OrderSettlementMethod(db(), QStringLiteral("93")).isEmpty());
    EXPECT_TRUE(OrderSettlementMethod(db(), QStringLiteral("94")).isEmpty());

    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, GW, QY_FLAG) values "
                                "('101', '采购甲', '01', '采购岗,收货岗', 'T'), ('102', '库管乙', '01', '库管岗', 'T'), "
                                "('201', '采购丙', '02', '采购岗', 'T')"));
    // Codes starting with neither 1 nor 2 are dropped, which leaves employees with other codes in
    // the account set out of the comparison.
    auto people = [this](const LoginContext &login) {
        const RowSet rows = OrderPurchaserChoices(db(), login, QStringLiteral("01"));
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, u"BM").startsWith(u'1') || rows.text(r, u"BM").startsWith(u'2'))
                out << rows.text(r, u"BM");
        return out;
    };
    // The limits are switched off one at a time. With both on only 101 remains, whose GW lists two
    // posts separated by a comma. Without the department limit 201 joins, and without the post
    // limit 102 does as well.
    LoginContext narrowed = m_login;
    narrowed.LimitEmployeeByDept = true;
    narrowed.LimitEmployeeByPost = true;
    EXPECT_EQ(people(narrowed), QStringList{QStringLiteral("101")});
    narrowed.LimitEmployeeByDept = false;
    EXPECT_EQ(people(narrowed), (QStringList{QStringLiteral("101"), QStringLiteral("201")}));
    narrowed.LimitEmployeeByPost = false;
    EXPECT_EQ(people(narrowed), (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("201")}));
}

// Provides devices and short helpers for inserting documents, lines and stock. The rows bypass
// DocumentService, so no check or posting changes the quantities a test has set.
class OrderSuggestionTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = AdminLogin();
        // A: the worked example; B: stock only; C: demand exactly covered; D: min/max device.
        db().execute(QStringLiteral(
            "insert into BM_SP(BM, MC, CB_FLAG, JJ, GZJ, QY_FLAG, LB, MIN_KC, MAX_KC) values "
            "('A', '器械A', 'M', 5, 0, 'T', '01', 0, 0), ('B', '器械B', 'M', 5, 6, 'T', '01', 20, 100), "
            "('C', '器械C', 'M', 5, 0, 'T', '01', 0, 0), ('D', '器械D', 'M', 7, 0, 'T', '02', 20, 100), "
            "('E', '器械E', 'M', 7, 0, 'T', '02', 0, 50)"));
    }

    // Inserts a header for department 01. A value in extra is stored as ZZ; without it the column
    // is not named in the statement at all, as for the XDD and XSD documents here. The time of
    // 10:00 matters: a period that compared RQ with midnight of its last day would lose that day's
    // documents.
    void Doc(const char *table, const char *id, const QDate &date, const char *sh, const char *extra = "")
    {
        db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, SH%2) values(?, ?, '01', ?%3)")
                         .arg(QString::fromLatin1(table), QString::fromUtf8(extra).isEmpty() ? QString() : QStringLiteral(", ZZ"),
                              QString::fromUtf8(extra).isEmpty() ? QString() : QStringLiteral(", ?")),
                     QString::fromUtf8(extra).isEmpty()
                         ? QVariantList{QString::fromLatin1(id), QDateTime(date, QTime(10, 0)), QString::fromLatin1(sh)}
                         : QVariantList{QString::fromLatin1(id), QDateTime(date, QTime(10, 0)), QString::fromLatin1(sh),
                                        QString::fromUtf8(extra)});
    }
    // Without wdsl the statement leaves the column out; the purchase orders pass it, as their open
    // quantity is what counts as in transit.
    void Line(const char *table, const char *id, int xh, const char *spbm, const char *sl, const char *wdsl = nullptr)
    {
        if (wdsl)
            db().execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM, SL, WDSL, CB) values(?, ?, ?, ?, ?, 'M')")
                             .arg(QString::fromLatin1(table)),
                         {QString::fromLatin1(id), xh, QString::fromLatin1(spbm), Dec(sl).toSqlValue(),
                          Dec(wdsl).toSqlValue()});
        else
            db().execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM, SL, CB) values(?, ?, ?, ?, 'M')")
                             .arg(QString::fromLatin1(table)),
                         {QString::fromLatin1(id), xh, QString::fromLatin1(spbm), Dec(sl).toSqlValue()});
    }
    // Always books into department 01, warehouse 01. Stock for another department has to be
    // inserted by the test itself.
    void Stock(const char *spbm, const char *kcsl)
    {
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL) "
                                    "values('01', '01', ?, '', '', '', '', ?)"),
                     {QString::fromLatin1(spbm), Dec(kcsl).toSqlValue()});
    }

    LoginContext m_login;
    MessageRecorder m_said;
};

// A half goes up: 4.5 becomes 5. The value 1.005 is the telling case, since as a binary
// floating-point number it lies slightly below the half and would round to 1.00; exact decimals
// give 1.01.
TEST(OrderSuggestionRounding, HalfUpToQuantityDecimals)
{
    EXPECT_EQ(RoundHalfUp(Dec("4.5"), 0), Dec("5"));
    EXPECT_EQ(RoundHalfUp(Dec("4.4"), 0), Dec("4"));
    EXPECT_EQ(RoundHalfUp(Dec("30"), 2), Dec("30"));
    EXPECT_EQ(RoundHalfUp(Dec("1.005"), 2), Dec("1.01"));
}

// Demand is the audited sales orders plus audited sales of the period, times the factor, less
// stock and goods in transit. Each row that must not count has a large quantity, such as 100 or
// 1000, so that including it by mistake would clearly change the result.
TEST_P(OrderSuggestionTest, ModelSubtractsStockAndOpenOrders)
{
    const QDate d(2026, 3, 3);
    Doc("XDD", "XD1", d, "T");
    Line("XDD", "XD1", 1, "A", "10");
    Doc("XDD", "XD2", d, "F"); // unaudited: not counted
    Line("XDD", "XD2", 1, "A", "100");
    Doc("XSD", "XS1", d, "T");
    Line("XSD", "XS1", 1, "A", "30");
    Line("XSD", "XS1", 2, "C", "4");
    Doc("XSD", "XS2", QDate(2026, 2, 27), "T"); // before the period
    Line("XSD", "XS2", 1, "A", "1000");
    Stock("A", "5");
    Stock("B", "5");
    Stock("C", "1");
    // In transit: audited and open (partly received: WDSL only); terminated and unaudited orders not.
    Doc("DHD", "DH1", d, "T", "F");
    // The open 8 is subtracted, not the ordered 10, which would bring the proposal for A down from
    // 17 to 15.
    Line("DHD", "DH1", 1, "A", "10", "8");
    // Brings C to exactly 0: 4 × 0.75 = 3, less 1 in stock and 2 in transit. A proposal has to be
    // above 0 to be listed.
    Line("DHD", "DH1", 2, "C", "2", "2");
    Doc("DHD", "DH2", d, "T", "T");
    Line("DHD", "DH2", 1, "A", "50", "50");
    Doc("DHD", "DH3", d, "F", "F");
    Line("DHD", "DH3", 1, "A", "50", "50");

    SuggestionFilter f;
    const RowSet rows = SuggestByModel(db(), m_login, f, QDate(2026, 3, 1), QDate(2026, 3, 5), QStringLiteral("0.75"));
    // A: (10 + 30) × 0.75 − 5 − 8 = 17; B negative; C: 3 − 1 − 2 = 0, not shown.
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, u"SPBM"), QStringLiteral("A"));
    EXPECT_EQ(rows.decimal(0, u"XSDHSL"), Dec("10"));
    EXPECT_EQ(rows.decimal(0, u"XSCKSL"), Dec("30"));
    EXPECT_EQ(rows.decimal(0, u"SJKCSL"), Dec("5"));
    EXPECT_EQ(rows.decimal(0, u"CGDHSL"), Dec("8"));
    EXPECT_EQ(rows.decimal(0, u"DHSL"), Dec("17"));
    EXPECT_EQ(rows.decimal(0, u"DHDJ"), Dec("5")); // GZJ 0: JJ
    EXPECT_EQ(rows.text(0, u"SPMC"), QStringLiteral("器械A"));

    // A factor that is not a number counts as 0: nothing above 0 remains.
    EXPECT_EQ(SuggestByModel(db(), m_login, f, QDate(2026, 3, 1), QDate(2026, 3, 5), QStringLiteral("x")).rowCount(), 0);
    // Another department's documents and stock do not count.
    f.dept = QStringLiteral("02");
    EXPECT_EQ(SuggestByModel(db(), m_login, f, QDate(2026, 3, 1), QDate(2026, 3, 5), QStringLiteral("0.75")).rowCount(), 0);
}

TEST_P(OrderSuggestionTest, SalesOfTheLastDays)
{
    // The dates are counted back from the database's own date, because SuggestBySales takes a
    // number of days and no date.
    const QDate today = DatabaseToday(db());
    Doc("XSD", "XS1", today, "T");
    Line("XSD", "XS1", 1, "B", "3");
    Doc("XSD", "XS2", today.addDays(-5), "T");
    Line("XSD", "XS2", 1, "B", "4");
    Line("XSD", "XS2", 2, "A", "2");
    Doc("XSD", "XS3", today, "F");
    Line("XSD", "XS3", 1, "A", "9");

    SuggestionFilter f;
    // The text is a variable because the call can change it. "0" means today only, so the sale of
    // five days ago is left out.
    QString days = QStringLiteral("0");
    RowSet rows = SuggestBySales(db(), m_login, f, days);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, u"SPBM"), QStringLiteral("B"));
    EXPECT_EQ(rows.decimal(0, u"DHSL"), Dec("3"));
    // B has a GZJ of 6, which takes precedence over its JJ of 5; the JJ is used when GZJ is 0.
    EXPECT_EQ(rows.decimal(0, u"DHDJ"), Dec("6"));

    days = QStringLiteral("abc");
    rows = SuggestBySales(db(), m_login, f, days);
    // Text that is not a number is replaced by "30" in the caller's variable, so the caller can
    // show the period really used. B then has 3 + 4 = 7 and A has 2; the unaudited 9 still does
    // not count.
    EXPECT_EQ(days, QStringLiteral("30"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, u"SPBM"), QStringLiteral("A"));
    EXPECT_EQ(rows.decimal(0, u"DHSL"), Dec("2"));
    EXPECT_EQ(rows.decimal(1, u"DHSL"), Dec("7"));
}

// A device is proposed when its stock is below the minimum, and the quantity fills it up to the
// maximum, not just to the minimum.
TEST_P(OrderSuggestionTest, StockLimits)
{
    struct Case {
        const char *stock; // nullptr: no stock row
        int expectedRows;
        const char *dhsl;
    };
    // For D with limits 20 and 100: a stock of 20 is not below the minimum; 19 gives 100 - 19 =
    // 81; no stock row counts as 0 and gives 100.
    const Case cases[] = {{"20", 0, nullptr}, {"19", 1, "81"}, {nullptr, 1, "100"}};
    for (const Case &c : cases) {
        // The cases share one database, so the stock of the previous case has to go first.
        db().execute(QStringLiteral("delete from KC_KCDTB"));
        if (c.stock)
            Stock("D", c.stock);
        Stock("E", "60"); // above its maximum, no minimum
        SuggestionFilter f;
        f.category = QStringLiteral("02");
        const RowSet rows = SuggestByStockLimits(db(), m_login, f);
        ASSERT_EQ(rows.rowCount(), c.expectedRows) << (c.stock ? c.stock : "none");
        if (c.expectedRows) {
            EXPECT_EQ(rows.text(0, u"SPBM"), QStringLiteral("D"));
            EXPECT_EQ(rows.decimal(0, u"DHSL"), Dec(c.dhsl));
            EXPECT_EQ(rows.decimal(0, u"MAXSL"), Dec("100"));
            EXPECT_EQ(rows.decimal(0, u"MINSL"), Dec("20"));
        }
    }
    // MAX_KC 0 never: A and C have no stock but are not proposed; B (category 01) has no stock row.
    const RowSet all = SuggestByStockLimits(db(), m_login, SuggestionFilter{});
    QStringList codes;
    for (int r = 0; r < all.rowCount(); ++r)
        codes << all.text(r, u"SPBM");
    // The last case left D without stock, so D is still proposed here. B has limits 20 and 100 and
    // no stock either, while E is held back by its 60 units.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("B"), QStringLiteral("D")}));
}

// Covers the sources that fill order lines from another document and the figures shown for one
// device.
TEST_P(OrderSuggestionTest, LineSourcesAndDevicePanel)
{
    // A replenishment holding one device on two lines gives one line with the sum.
    db().execute(QStringLiteral("insert into BHD_ZB(ID, SH) values('BH1', 'T')"));
    db().execute(QStringLiteral("insert into BHD_MX(ID, XH, SPBM, SL) values('BH1', 1, 'B', 2), ('BH1', 2, 'A', 1), "
                                "('BH1', 3, 'B', 3)"));
    const RowSet bh = ReplenishmentLines(db(), QStringLiteral("BH1"));
    ASSERT_EQ(bh.rowCount(), 2);
    EXPECT_EQ(bh.text(0, u"BM"), QStringLiteral("A"));
    EXPECT_EQ(bh.decimal(1, u"SL"), Dec("5"));

    // A referenced order copies the full ordered quantity, also as the open one.
    Doc("DHD", "DH1", QDate(2026, 3, 3), "T", "F");
    Line("DHD", "DH1", 1, "A", "10", "4");
    const RowSet dh = OrderReferenceLines(db(), QStringLiteral("DH1"));
    ASSERT_EQ(dh.rowCount(), 1);
    EXPECT_EQ(dh.decimal(0, u"SL"), Dec("10"));
    // The stored open quantity is 4, but the copy starts a new order of which nothing has been
    // received, so its open quantity is the full 10.
    EXPECT_EQ(dh.decimal(0, u"WDSL"), Dec("10"));

    Stock("A", "5");
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL) "
                                "values('02', '02', 'A', '', '', '', '', 2)"));
    EXPECT_EQ(DeviceStock(db(), QStringLiteral("A"), QStringLiteral("01")), Dec("5"));
    // An empty department adds up all of them: 5 + 2 = 7.
    EXPECT_EQ(DeviceStock(db(), QStringLiteral("A"), QString()), Dec("7"));
    Doc("XSD", "XS1", DatabaseToday(db()), "F");
    Line("XSD", "XS1", 1, "A", "3");
    // The sale is not audited and still counts, unlike in SuggestBySales, so the two figures can
    // differ for the same device and period.
    EXPECT_EQ(DeviceRecentSales(db(), QStringLiteral("A"), QStringLiteral("01"), QStringLiteral("30")), Dec("3"));
    // Without a number of days there is no figure at all. The empty optional keeps this apart from
    // sales of 0.
    EXPECT_FALSE(DeviceRecentSales(db(), QStringLiteral("A"), QString(), QString()).has_value());
}

// CheckDocumentKind returns a list of problems, so empty means that the declaration agrees with
// the built-in catalogue. The second call only supplies the text for a failure.
TEST(PurchaseOrderKindDeclaration, FitsTheCatalogue)
{
    EXPECT_TRUE(CheckDocumentKind(PurchaseOrderKind(), Catalogue::builtIn()).isEmpty())
        << CheckDocumentKind(PurchaseOrderKind(), Catalogue::builtIn()).join(u'|').toStdString();
}

// The path starting with ":/" is a Qt resource, so opening it succeeds only if the format was
// built into the program. ASSERT stops here because parsing an unopened file would only hide the
// cause.
TEST(PurchaseOrderPrintFormat, DeliveredFormatIsCompiledInAndReads)
{
    QFile f(QStringLiteral(":/printformats/PrintFormatDJ/采购订货单/采购订货单.mpf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the delivered format is not compiled in";
    const PrintFormat format = PrintFormat::parse(f.readAll());
    EXPECT_EQ(format.name, QStringLiteral("采购订货单"));
    EXPECT_TRUE(format.band(BandKind::Detail));
    EXPECT_TRUE(format.band(BandKind::Summary));
}

} // namespace

// Each fixture class needs its own instantiation. The shared prefix Kinds is allowed because the
// suite names differ.
INSTANTIATE_TEST_SUITE_P(Kinds, PurchaseOrderTest, kBothKinds, KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, OrderSuggestionTest, kBothKinds, KindName);
