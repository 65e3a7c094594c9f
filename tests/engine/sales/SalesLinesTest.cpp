/*
 * Runs the sales line logic against a real database: goods lookup, stock batches, prices, gifts,
 * bundles, copied documents and imported sheets. The fixture first inserts a small set of goods
 * and stock rows, then lines() builds the terms and the line object for the login settings a case
 * needs. A typical test looks goods up as a row set, hands that to a fill or copy call and reads
 * the changed rows back field by field. The stock figures are chosen so that a wrong department,
 * batch order or cost source gives a different number. Messages shown to the user are collected in
 * m_said and compared as a whole list, so an extra message fails a test too.
 */
#include "barcodes/BarcodeRules.h"
#include "documents/sales/SalesLines.h"
#include "documents/sales/SalesTerms.h"
#include "engine/sales/SalesTestSupport.h"
#include "services/LineImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Device A (batch-costed, scope 6801) lies in department 01 in three dated batches of 4, 3 and 5
// in warehouse 01 and one undated row of device U; device B has a stopped and an expired batch;
// N is not stocked (CB "N"), E is batch-costed without stock; Z lies outside C001's scope.
class SalesLinesTest : public SalesAccountSet {
protected:
    void SetUp() override
    {
        SalesAccountSet::SetUp();
        // A fatal assertion or a skip in the base SetUp only leaves that function, so it has to be
        // checked here before the inserts use the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These values return as expected results. JJ 9 and LSJ 20 of A differ from its batch
        // costs 2, 3 and 4, so a test can tell whether a cost came from the goods or the stock. RT
        // is 13 for A and 0 for N, which separates a goods tax rate from the default one. Only A
        // has a barcode.
        db().execute(QStringLiteral(
            "insert into BM_SP(BM, MC, CB_FLAG, JJ, PFJ, LSJ, DZ_FLAG, ZP_FLAG, KB_FLAG, QY_FLAG, RT, JYFL, YXQX, LB, TM) values "
            "('A', '器械A', 'A', 9, 18, 20, 'T', 'F', 'F', 'T', 13, '6801', 0, '1', '6900000000011'), "
            "('B', '器械B', 'A', 9, 18, 20, 'T', 'F', 'F', 'T', 0, '', 365, '1', ''), "
            "('U', '器械U', 'A', 9, 18, 20, 'T', 'F', 'F', 'T', 0, '', 0, '1', ''), "
            "('N', '服务N', 'N', 1, 2, 3, 'F', 'F', 'F', 'T', 0, '', 0, '2', ''), "
            "('E', '器械E', 'A', 1, 2, 3, 'T', 'F', 'F', 'T', 0, '', 0, '2', ''), "
            "('Z', '器械Z', 'A', 1, 2, 3, 'T', 'F', 'F', 'T', 0, '6815', 0, '2', '')"));
        putStock("A", "MAR", "4", "2", "2024-03-31", "S1");
        putStock("A", "MAY", "3", "3", "2024-05-31", "S2");
        putStock("A", "JUN", "5", "4", "2024-06-30", "S3");
        // The same batch in department 02, with a quantity large enough to stand out: if the
        // department filter were lost, A's stock would sum to 62 instead of 12, and supplier S9
        // could turn up on a line.
        putStock("A", "JUN", "50", "4", "2024-06-30", "S9", "02");
        putStock("U", "D1", "2", "5", "2024-01-31", "S1");
        // A null expiry, not an old date. This row must be taken before D1 although D1 has the
        // earlier real date.
        putStock("U", "ND", "1", "6", nullptr, "S1");
        putStock("B", "STOP", "5", "7", "2027-01-31", "S1", "01", 1);
        putStock("B", "OLD", "5", "7", "2020-01-31", "S1");
        putStock("Z", "Z1", "5", "1", "2027-01-31", "S1");
        // The date lies after OLD's expiry and before STOP's, so STOP can be refused only for its
        // ZT of 1. A's batches of 2024 are past it as well, but A carries YXQX 0.
        m_login.WorkingDate = QDate(2026, 3, 5);
    }

    // The PSID is built from batch and department, for example P-JUN01 and P-JUN02, so the same
    // batch in two departments stays distinguishable by scan. Tests rely on this pattern when they
    // search. A null yxqz is stored as a database null.
    void putStock(const char *spbm, const char *scph, const char *kcsl, const char *cbjj, const char *yxqz,
                  const char *dwbm, const char *bmbm = "01", int zt = 0)
    {
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, PSID, KCSL, KCJE, CBJJ, YXQZ, "
                                    "DWBM, DWMC, ZT) values(?, '01', '主仓', ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(bmbm), QString::fromLatin1(spbm), QString::fromLatin1(scph),
                      QStringLiteral("P-") + QString::fromLatin1(scph) + QString::fromLatin1(bmbm), DecV(kcsl),
                      DecV(cbjj),
                      yxqz ? QVariant(QDateTime(QDate::fromString(QString::fromLatin1(yxqz), Qt::ISODate), QTime(0, 0)))
                           : QVariant(),
                      QString::fromLatin1(dwbm), QStringLiteral("供货商") + QString::fromLatin1(dwbm), zt});
    }

    // Every call replaces both objects, so keep using only the reference from the latest call. The
    // login flag is set before the constructors run, and the terms are built before the lines that
    // are constructed from them. The stock department and its fallback warehouse are both 01,
    // which is where lines without a stock row are expected to end up.
    SalesLines &lines(bool negativeStock = false)
    {
        m_login.AllowNegativeStock = negativeStock;
        m_terms.emplace(db(), m_login, SalesTermsPolicyOf(QStringLiteral("XSD")));
        m_lines.emplace(db(), m_login, *m_terms);
        m_lines->setStockDept(QStringLiteral("01"), {QStringLiteral("01"), QStringLiteral("主仓")});
        return *m_lines;
    }

    // One line of a device as the window leaves it after the fill: batch, price 20 and tax 0.
    DocumentRows lineOf(const char *device, const char *batch, const char *cb = "A")
    {
        DocumentRows l = linesOf(QStringLiteral("XSD"), {QString::fromLatin1(device)});
        l.setValue(0, u"ID", QStringLiteral("D1"));
        l.setValue(0, u"XH", 1LL);
        l.setValue(0, u"CB", QString::fromLatin1(cb));
        l.setValue(0, u"SCPH", QString::fromLatin1(batch));
        // YJ and DJ start out equal, so the spread test can expect JE to be exactly 20 times the
        // quantity of each part.
        l.setValue(0, u"YJ", DecV("20"));
        l.setValue(0, u"DJ", DecV("20"));
        return l;
    }

    // Declared before m_lines on purpose: members are destroyed in reverse order, so the lines go
    // before the terms they were constructed with.
    std::optional<SalesTerms> m_terms;
    std::optional<SalesLines> m_lines;
};

TEST_P(SalesLinesTest, QuantitySpreadOverTheStockDepartmentsBatches)
{
    // An empty cbjj marks a result where the typed quantity was simply taken over; cost, price and
    // amount are then not compared.
    struct Taken {
        const char *scph, *sl, *cbjj, *ghsbm, *ckbm;
    };
    struct Case {
        const char *name;
        const char *device, *batch, *quantity, *cb;
        bool negativeStock;
        std::vector<Taken> out;
    };
    // A quantity the line's own batch can cover stays there: JUN holds 5 and 5 are asked.
    // Otherwise the spread ignores the line's batch and goes by expiry: 10 becomes 4 of MAR, 3 of
    // MAY and 3 of JUN's 5. What exceeds the stock stays on the typed batch, 14 - 12 = 2 at cost
    // 0, or with negative stock 13 - 12 = 1 at JJ 9. Goods not marked "A" in CB and a quantity of
    // 0 are not spread.
    const std::vector<Case> cases = {
        {"OwnBatchEnough", "A", "JUN", "5", "A", false, {{"JUN", "5", "4", "S3", "01"}}},
        {"SpreadEarliestExpiryFirst", "A", "MAY", "10", "A", false,
         {{"MAR", "4", "2", "S1", "01"}, {"MAY", "3", "3", "S2", "01"}, {"JUN", "3", "4", "S3", "01"}}},
        {"MoreThanAllStockCostZero", "A", "KEEP", "14", "A", false,
         {{"MAR", "4", "2", "S1", "01"}, {"MAY", "3", "3", "S2", "01"}, {"JUN", "5", "4", "S3", "01"},
          {"KEEP", "2", "0", "", "01"}}},
        {"MoreThanAllNegativeStockAtPurchasePrice", "A", "KEEP", "13", "A", true,
         {{"MAR", "4", "2", "S1", "01"}, {"MAY", "3", "3", "S2", "01"}, {"JUN", "5", "4", "S3", "01"},
          {"KEEP", "1", "9", "", "01"}}},
        {"NotBatchCostedTakesTheText", "A", "MAY", "7", "M", false, {{"MAY", "7", "", "", ""}}},
        {"ZeroTakesTheText", "A", "MAY", "0", "A", false, {{"MAY", "0", "", "", ""}}},
        {"EmptyExpiryFirst", "U", "", "2", "A", false, {{"ND", "1", "6", "S1", "01"}, {"D1", "1", "5", "S1", "01"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case because the negative stock setting differs between them and
        // batchSettings() is taken from this object.
        SalesLines &sales = lines(c.negativeStock);
        DocumentRows l = lineOf(c.device, c.batch, c.cb);
        QList<int> touched;
        ASSERT_TRUE(TakeStockBatches(db(), l, 0, QString::fromLatin1(c.quantity), sales.batchSettings(), &touched));
        // Stops before the loop if the row count is off, since the loop indexes c.out by row. A
        // fatal failure here ends the whole test, so later cases do not run.
        ASSERT_EQ(l.rowCount(), static_cast<int>(c.out.size()));
        for (int r = 0; r < l.rowCount(); ++r) {
            const Taken &t = c.out[r];
            EXPECT_EQ(l.text(r, u"SCPH"), QString::fromLatin1(t.scph)) << r;
            EXPECT_EQ(l.decimal(r, u"SL"), Dec(t.sl)) << r;
            if (*t.cbjj) {
                EXPECT_EQ(l.decimal(r, u"CBJJ"), Dec(t.cbjj)) << r;
                // The price stays the line's own; the amount follows the quantity.
                EXPECT_EQ(l.decimal(r, u"DJ"), Dec("20")) << r;
                EXPECT_EQ(l.decimal(r, u"JE"), Dec("20") * Dec(t.sl)) << r;
            }
            EXPECT_EQ(l.text(r, u"GHSBM"), QString::fromLatin1(t.ghsbm)) << r;
            EXPECT_EQ(l.text(r, u"CKBM"), QString::fromLatin1(t.ckbm)) << r;
            EXPECT_EQ(l.text(r, u"SPBM"), QString::fromLatin1(c.device)) << r;
        }
    }
}

TEST_P(SalesLinesTest, GoodsLookupJoinsTheStockSumOfTheStockDepartment)
{
    struct Case {
        const char *name;
        const char *text;
        int mode;
        bool negativeStock;
        // The cases fill the first member with a batch and the second with a serial. They narrow
        // the stock rows before the sum is made, so MAY gives 3 and not 12.
        StockScanConditions extra;
        std::vector<std::pair<const char *, const char *>> found; // BM, SL
    };
    // A's 12 is 4 + 3 + 5 from department 01 alone. Goods with CB "N" are found with a sum of 0,
    // while batch-costed goods without stock are found only when negative stock is allowed. The
    // mode decides what the text is compared with: the barcode finds A in mode 3 and nothing in
    // mode 1.
    const std::vector<Case> cases = {
        {"ByCode", "A", 2, false, {}, {{"A", "12"}}},
        {"ByBarcode", "6900000000011", 3, false, {}, {{"A", "12"}}},
        {"BarcodeNotForCodeMode", "6900000000011", 1, false, {}, {}},
        {"NotStockedPasses", "N", 2, false, {}, {{"N", "0"}}},
        {"NoStockLeftOut", "E", 2, false, {}, {}},
        {"NoStockWithNegativeStock", "E", 2, true, {}, {{"E", "0"}}},
        {"BatchCondition", "A", 4, false, {QStringLiteral("MAY"), {}, {}}, {{"A", "3"}}},
        {"SerialConditionNotInStock", "A", 4, false, {{}, QStringLiteral("nope"), {}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesLines &sales = lines(c.negativeStock);
        const RowSet found = FindGoodsByText(db(), QString::fromLatin1(c.text), sales.goodsMatch(c.mode, c.extra));
        // Also the real check for the cases that expect nothing, because the loop below then has
        // no rows to look at.
        ASSERT_EQ(found.rowCount(), static_cast<int>(c.found.size()));
        for (int r = 0; r < found.rowCount(); ++r) {
            EXPECT_EQ(found.text(r, u"BM"), QString::fromLatin1(c.found[r].first));
            EXPECT_EQ(found.decimal(r, u"SL"), Dec(c.found[r].second));
        }
    }
}

TEST_P(SalesLinesTest, FilledLineTakesTheFirstStockRowAndThePrice)
{
    SalesLines &sales = lines();
    DocumentRows h = emptyHeader(QStringLiteral("XSD"));
    DocumentRows l = linesOf(QStringLiteral("XSD"), {QString()});
    // The lookup result supplies the goods fields, and fillLine then chooses the stock row itself.
    // With no batch on the line that is MAR, the earliest expiry.
    sales.fillLine(h, l, 0, FindGoodsByText(db(), QStringLiteral("A"), sales.goodsMatch(1)));
    EXPECT_EQ(l.text(0, u"SCPH"), QStringLiteral("MAR"));
    EXPECT_EQ(l.decimal(0, u"CBJJ"), Dec("2"));
    EXPECT_EQ(l.text(0, u"GHSBM"), QStringLiteral("S1"));
    EXPECT_EQ(l.text(0, u"CKBM"), QStringLiteral("01"));
    // The stock figure is the department's total of 12, not the 4 of the batch that was put on the
    // line.
    EXPECT_EQ(l.decimal(0, u"KCSL"), Dec("12"));
    EXPECT_EQ(l.decimal(0, u"SL"), Dec("1"));
    EXPECT_EQ(l.decimal(0, u"RT"), Dec("13"));
    EXPECT_EQ(l.text(0, u"CB"), QStringLiteral("A"));
    EXPECT_EQ(l.text(0, u"DZ"), QStringLiteral("T"));
    // No customer yet: the retail price through the tracking field YJ.
    EXPECT_EQ(l.decimal(0, u"YJ"), Dec("20"));

    // A scanned serial narrows the row; a device without stock takes the warehouse fallback,
    // the default tax rate and no cost.
    DocumentRows scanned = linesOf(QStringLiteral("XSD"), {QString()});
    // The serial is passed to fillLine, not to the lookup, so the stock figure of 5 below shows
    // that the fill applies the condition to its own stock query.
    sales.fillLine(h, scanned, 0, FindGoodsByText(db(), QStringLiteral("A"), sales.goodsMatch(4)),
                   {{}, QStringLiteral("P-JUN01"), {}});
    EXPECT_EQ(scanned.text(0, u"SCPH"), QStringLiteral("JUN"));
    EXPECT_EQ(scanned.decimal(0, u"KCSL"), Dec("5"));
    DocumentRows none = linesOf(QStringLiteral("XSD"), {QString()});
    sales.fillLine(h, none, 0, FindGoodsByText(db(), QStringLiteral("N"), sales.goodsMatch(1)));
    EXPECT_EQ(none.text(0, u"CKBM"), QStringLiteral("01"));
    // N has JJ 1 in the goods table, yet the cost is 0: a sales line without stock does not fall
    // back to the purchase price here, unlike a return line.
    EXPECT_EQ(none.decimal(0, u"CBJJ"), Dec("0"));
    EXPECT_EQ(none.decimal(0, u"RT"), m_login.DefaultTaxRate);

    // The customer's business scope.
    ASSERT_EQ(m_terms->applyCustomer(h, l, QStringLiteral("C001"), true, false).outcome, CustomerOutcome::Taken);
    // Drops whatever taking the customer may have said, so that the list compared below holds only
    // messages from the two scope checks.
    m_said.clear();
    EXPECT_TRUE(sales.inCustomerScope(FindGoodsByText(db(), QStringLiteral("A"), sales.goodsMatch(1))));
    EXPECT_FALSE(sales.inCustomerScope(FindGoodsByText(db(), QStringLiteral("Z"), sales.goodsMatch(1))));
    // One text for two checks: the accepted goods say nothing and the refused ones say it once.
    EXPECT_EQ(m_said.texts, QStringList{kOutOfScopeText});
}

// A return's line: no batch and no stock figures, the cost at the purchase price, the warehouse
// fallbacks, the price through the terms.
TEST_P(SalesLinesTest, ReturnLineComesBackAtThePurchasePrice)
{
    SalesLines &sales = lines();
    DocumentRows h = emptyHeader(QStringLiteral("XTD"));
    DocumentRows l = linesOf(QStringLiteral("XTD"), {QString()});
    // A batch is put on the line beforehand to show that the fill clears it rather than leaving it
    // untouched.
    l.setValue(0, u"SCPH", QStringLiteral("OLD"));
    sales.fillReturnLine(h, l, 0, FindGoodsByText(db(), QStringLiteral("A"), sales.goodsMatch(1)));
    EXPECT_EQ(l.text(0, u"SPBM"), QStringLiteral("A"));
    EXPECT_EQ(l.text(0, u"SPMC"), QStringLiteral("器械A"));
    EXPECT_TRUE(l.text(0, u"SCPH").isEmpty());
    // The cost is JJ 9 although stock rows exist; the sales fill would have taken 2 from MAR.
    EXPECT_EQ(l.decimal(0, u"CBJJ"), Dec("9"));
    EXPECT_EQ(l.text(0, u"CKBM"), QStringLiteral("01"));
    EXPECT_EQ(l.decimal(0, u"SL"), Dec("1"));
    EXPECT_EQ(l.decimal(0, u"RT"), Dec("13"));
    EXPECT_EQ(l.text(0, u"CB"), QStringLiteral("A"));
    EXPECT_EQ(l.decimal(0, u"YJ"), Dec("20"));
    // A device never in stock: the same.
    DocumentRows other = linesOf(QStringLiteral("XTD"), {QString()});
    sales.fillReturnLine(h, other, 0, FindGoodsByText(db(), QStringLiteral("N"), sales.goodsMatch(1)));
    EXPECT_EQ(other.text(0, u"CKBM"), QStringLiteral("01"));
    EXPECT_EQ(other.decimal(0, u"CBJJ"), Dec("1"));
}

TEST_P(SalesLinesTest, TypedBatchRefusalsLeaveTheLine)
{
    // An empty cbjj or ghsbm means the field must still hold the value put on the line before the
    // call, cost 1 and supplier X.
    struct Case {
        const char *name;
        const char *device, *cb, *text;
        int yxqx;
        TypedBatch result;
        const char *message;
        const char *scph, *cbjj, *ghsbm;
    };
    // A refusal gives a message and keeps batch X; goods not batch-costed are dropped silently
    // with the line equally unchanged. A batch not in stock is accepted: its text is taken and the
    // cost is reset to 0, but the supplier stays. OLD is refused with a YXQX of 365 and taken with
    // 0, so the expiry check applies only to goods with a shelf life.
    const std::vector<Case> cases = {
        {"Stopped", "B", "A", "STOP", 365, TypedBatch::Refused, "当前行的器械已禁售！", "X", "", ""},
        {"Expired", "B", "A", "OLD", 365, TypedBatch::Refused, "当前行的器械已过期！", "X", "", ""},
        {"ExpiredWithoutShelfLife", "B", "A", "OLD", 0, TypedBatch::Taken, nullptr, "OLD", "7", "S1"},
        {"Taken", "A", "A", "MAY", 0, TypedBatch::Taken, nullptr, "MAY", "3", "S2"},
        {"UnknownBatchNoCost", "A", "A", "NEW", 0, TypedBatch::Taken, nullptr, "NEW", "0", "X"},
        {"NotBatchCostedDropped", "A", "M", "MAY", 0, TypedBatch::Dropped, nullptr, "X", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesLines &sales = lines();
        DocumentRows l = lineOf(c.device, "X", c.cb);
        // Set on the line, and the check reads it from there: B has 365 in the goods table, yet
        // OLD is taken when the line says 0.
        l.setValue(0, u"YXQX", c.yxqx);
        l.setValue(0, u"GHSBM", QStringLiteral("X"));
        // A marker that no stock row of A or B uses as its cost, so a changed cost cannot be
        // mistaken for an untouched one.
        l.setValue(0, u"CBJJ", DecV("1"));
        m_said.clear();
        EXPECT_EQ(sales.takeTypedBatch(l, 0, QString::fromLatin1(c.text)), c.result);
        EXPECT_EQ(m_said.texts, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(l.text(0, u"SCPH"), QString::fromLatin1(c.scph));
        EXPECT_EQ(l.decimal(0, u"CBJJ"), *c.cbjj ? Dec(c.cbjj) : Dec("1"));
        EXPECT_EQ(l.text(0, u"GHSBM"), *c.ghsbm ? QString::fromLatin1(c.ghsbm) : QStringLiteral("X"));
    }
}

TEST_P(SalesLinesTest, PriceRefusals)
{
    db().execute(QStringLiteral("insert into SP_Price(DWBM, SPBM, Price) values('C001', 'A', 15)"));
    struct Case {
        const char *name, *customer, *field, *value, *dz;
        bool accepted;
        const char *message;
    };
    // The agreement price of 15 is itself allowed and 14.99 is not. The limit covers both YJ and
    // DJ. C002 has no agreement row, so even 1 passes. A discount depends on the DZ flag and not
    // on any agreement.
    const std::vector<Case> cases = {
        {"BelowAgreement", "C001", "DJ", "14.99", "T", false, "该价格低于协议价，你无权修改！"},
        {"OriginalBelowAgreement", "C001", "YJ", "1", "T", false, "该价格低于协议价，你无权修改！"},
        {"AtAgreement", "C001", "DJ", "15", "T", true, nullptr},
        {"NoAgreementAnyPrice", "C002", "DJ", "1", "T", true, nullptr},
        {"DiscountNotAllowed", "C002", "ZK", "90", "F", false, "该器械不允许打折！"},
        {"DiscountAllowed", "C002", "ZK", "90", "T", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesLines &sales = lines();
        DocumentRows h = emptyHeader(QStringLiteral("XSD"));
        // The customer code is written straight into the header without applyCustomer, so the line
        // keeps its price of 20 and only the check itself is tested.
        h.setValue(0, u"DWBM", QString::fromLatin1(c.customer));
        DocumentRows l = lineOf("A", "MAY");
        // Overrides the flag on the line alone. A is "T" in the goods table, so the refused
        // discount proves that the line's flag counts.
        l.setValue(0, u"DZ", QString::fromLatin1(c.dz));
        m_said.clear();
        // The new value is passed as an argument and the line still holds the old one, so the
        // check runs before anything is written.
        EXPECT_EQ(sales.valueAccepted(h, l, 0, QString::fromLatin1(c.field), DecV(c.value)), c.accepted);
        EXPECT_EQ(m_said.texts, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
}

TEST_P(SalesLinesTest, GiftPromotionsAndBundles)
{
    // MZSL and MZJE are the quantity and amount thresholds, and the gift counts once for each full
    // threshold. For Q10, 25 pieces hold two full tens and give 2 free; for AMT, 23 x 100 = 2300
    // holds two full thousands and gives -100; for OTH, 10 pieces hold two fives and give 2 x 3 =
    // 6 of A. OFF has the same terms as Q10 but is switched off by QY_FLAG.
    db().execute(QStringLiteral("insert into BM_ZPCX(BM, MC, MZSL, MZJE, ZSSL, ZSJE, ZPBM, ZPSL, QY_FLAG) values "
                                "('Q10', '满十送一', 10, 0, 1, 0, '', 0, 'T'), "
                                "('AMT', '满千减五十', 0, 1000, 0, 50, '', 0, 'T'), "
                                "('OTH', '满五送A', 5, 0, 0, 0, 'A', 3, 'T'), "
                                "('OFF', '停用', 10, 0, 1, 0, '', 0, 'F')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, LSJ, DZ_FLAG, ZP_FLAG, KB_FLAG, QY_FLAG, RT, ZPCX) "
                                "values ('P1', '促销一', 'N', 5, 100, 'T', 'F', 'F', 'T', 0, 'Q10'), "
                                "('P2', '促销二', 'N', 5, 100, 'T', 'F', 'F', 'T', 0, 'AMT'), "
                                "('P3', '促销三', 'N', 5, 100, 'T', 'F', 'F', 'T', 0, 'OTH'), "
                                "('P4', '停用促销', 'N', 5, 100, 'T', 'F', 'F', 'T', 0, 'OFF'), "
                                "('K', '捆绑', 'N', 5, 100, 'T', 'F', 'T', 'T', 0, '')"));
    // Inserted out of order on purpose: the components must come back sorted by XH, A before N.
    db().execute(QStringLiteral("insert into SP_KB(SPBM, XH, KBBM, KBSL) values('K', 2, 'N', 0.5), ('K', 1, 'A', 2)"));

    // An empty je marks a bundle component, whose amount and gift flag are not compared.
    struct Gift {
        const char *spbm, *sl, *je, *sssp;
    };
    // The steps of a case run one after another on the same rows, so a second step tests how
    // existing gifts or components are updated, not how they are created.
    struct Step {
        const char *sl; // the promoted or bundle line's quantity
        std::vector<Gift> after; // the lines after the first
    };
    struct Case {
        const char *name, *device;
        std::vector<Step> steps;
        bool bundle = false;
    };
    // Below the threshold the two kinds of gift behave differently: at 9 pieces the same-goods
    // gift disappears, while at 4 pieces the gift of other goods keeps its 6. Bundle components
    // are recalculated from the total, 4 x 2 = 8 and 4 x 0.5 = 2, then 6 x 2 = 12 and 6 x 0.5 = 3,
    // without adding new rows. SSSP names the goods that brought the row in and is empty for a
    // same-goods gift.
    const std::vector<Case> cases = {
        {"SameGoodsByQuantity", "P1", {{"25", {{"P1", "2", "0", ""}}}, {"9", {}}}},
        {"AmountRebateRounded", "P2", {{"23", {{"P2", "0", "-100", ""}}}}},
        {"OtherGoodsStaysBelowThreshold", "P3", {{"10", {{"A", "6", "0", "P3"}}}, {"4", {{"A", "6", "0", "P3"}}}}},
        {"InactiveSchemeGivesNothing", "P4", {{"30", {}}}},
        {"BundleFollowsItsTotal", "K", {{"4", {{"A", "8", "", "K"}, {"N", "2", "", "K"}}}, {"6", {{"A", "12", "", "K"}, {"N", "3", "", "K"}}}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesLines &sales = lines();
        DocumentRows h = emptyHeader(QStringLiteral("XSD"));
        DocumentRows l = linesOf(QStringLiteral("XSD"), {QString()});
        sales.fillLine(h, l, 0, FindGoodsByText(db(), QString::fromLatin1(c.device), sales.goodsMatch(1)));
        ASSERT_EQ(l.text(0, u"SPBM"), QString::fromLatin1(c.device));
        for (const Step &s : c.steps) {
            SCOPED_TRACE(s.sl);
            RecalcGuard guard;
            l.setValue(0, u"SL", DecV(s.sl));
            // The quantity was set directly, so the amounts have to be brought up to date before
            // the promotion is worked out; AMT depends on the amount, not on the pieces.
            RecalcSalesLine(QStringLiteral("SL"), l.line(0), guard, LineSettingsOf(m_login));
            EXPECT_EQ(sales.applyGiftPromotion(h, l, 0), 0);
            if (c.bundle)
                sales.applyBundle(h, l, 0);
            ASSERT_EQ(l.rowCount(), static_cast<int>(s.after.size()) + 1);
            for (int r = 1; r < l.rowCount(); ++r) {
                const Gift &g = s.after[r - 1];
                EXPECT_EQ(l.text(r, u"SPBM"), QString::fromLatin1(g.spbm)) << r;
                EXPECT_EQ(l.decimal(r, u"SL"), Dec(g.sl)) << r;
                if (*g.je) {
                    EXPECT_EQ(l.decimal(r, u"JE"), Dec(g.je)) << r;
                    EXPECT_EQ(l.decimal(r, u"HJ"), Dec(g.je)) << r;
                    EXPECT_EQ(l.text(r, u"ZP"), QStringLiteral("T")) << r;
                }
                EXPECT_EQ(l.text(r, u"SSSP"), QString::fromLatin1(g.sssp)) << r;
            }
        }
        // The other goods' gift and the components take their device's first stock row.
        for (int r = 1; r < l.rowCount(); ++r)
            if (l.text(r, u"SPBM") == u"A") {
                // One row per component even when the batch is too small: the bundle's 12 of A
                // stay on MAR, which holds 4. Gifts and components are not spread over batches.
                EXPECT_EQ(l.text(r, u"SCPH"), QStringLiteral("MAR"));
                EXPECT_EQ(l.decimal(r, u"CBJJ"), Dec("2"));
            }
    }

    // Deleting a promoted line removes its same-goods gifts, wherever they stand.
    SalesLines &sales = lines();
    DocumentRows h = emptyHeader(QStringLiteral("XSD"));
    DocumentRows l = linesOf(QStringLiteral("XSD"), {QStringLiteral("N"), QStringLiteral("P1"), QStringLiteral("P1")});
    l.setValue(0, u"SPBM", QStringLiteral("P1"));
    l.setValue(0, u"ZP", QStringLiteral("T"));
    for (int r = 0; r < 3; ++r)
        l.setValue(r, u"ZPCX", QStringLiteral("Q10"));
    // Row 0 is the gift and row 1 the promoted line. Removing row 0 moves the promoted line up,
    // and the returned 0 is its new position; a caller must go on with that row number. Row 2 has
    // the same goods and scheme but was not marked as a gift, so it stays.
    EXPECT_EQ(sales.removeGiftLines(l, 1), 0);
    EXPECT_EQ(l.rowCount(), 2);
}

TEST_P(SalesLinesTest, ScanFindsTheStockRowOfTheStockDepartment)
{
    const auto here = FindStockRowByScan(db(), QStringLiteral("P-JUN02"), QStringLiteral("01"));
    EXPECT_FALSE(here.has_value());
    const auto there = FindStockRowByScan(db(), QStringLiteral("P-JUN02"), QStringLiteral("02"));
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(there.has_value());
    EXPECT_EQ(there->SPBM, QStringLiteral("A"));
    EXPECT_EQ(there->SCPH, QStringLiteral("JUN"));
    // A scan may match either the PSID or the JGBM. The code is given to one row only, so finding
    // P-MAY01 shows that the second field is searched.
    db().execute(QStringLiteral("update KC_KCDTB set JGBM = '81000000000000000001' where PSID = 'P-MAY01'"));
    const auto byCode = FindStockRowByScan(db(), QStringLiteral("81000000000000000001"), QStringLiteral("01"));
    ASSERT_TRUE(byCode.has_value());
    EXPECT_EQ(byCode->PSID, QStringLiteral("P-MAY01"));
}

TEST_P(SalesLinesTest, ReferencedLinesSpreadOrKeepTheirBatches)
{
    // Goods A can be served from stock and E has none, so one order shows both the spread and the
    // leftover.
    db().execute(QStringLiteral("insert into XDD_MX(ID, XH, SPBM, SPMC, JLDW, SL, YJ, ZK, DJ, RT, CB, ZP, DZ) values "
                                "('XD1', 1, 'A', '器械A', '支', 10, 20, 100, 20, 0, 'A', 'F', 'T'), "
                                "('XD1', 2, 'E', '器械E', '支', 6, 3, 100, 3, 0, 'A', 'F', 'T')"));
    db().execute(QStringLiteral("insert into RKD_ZB(ID, DWBM, DWMC) values('RK1', 'GYS1', '供货商甲')"));
    // Batch, warehouse and cost are deliberately absent from the stock rows, so they can reach the
    // line only from the receipt. The supplier comes from the receipt's header.
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SCPH, SL, DJ, CKBM, CKMC) "
                                "values('RK1', 1, 'A', '器械A', 'GONE', 2, 7.5, '05', '五号仓')"));
    db().execute(QStringLiteral("insert into DBD_ZB(ID, DRCKBM, DRCKMC) values('DB1', '09', '九号仓')"));
    db().execute(QStringLiteral("insert into DBD_MX(ID, XH, SPBM, SPMC, SCPH, SL, DJ) values('DB1', 1, 'A', '器械A', 'MAY', 3, 3.3)"));
    struct Out {
        const char *spbm, *scph, *sl, *cbjj, *ckbm, *ghsbm;
    };
    struct Case {
        const char *name;
        SalesLines::Source source;
        const char *number;
        bool negativeStock;
        std::vector<Out> out;
    };
    using S = SalesLines::Source;
    // An order carries no batches, so its 10 of A are spread as 4, 3 and 3. E's 6 stay in one row
    // without a batch, at cost 0, or at JJ 1 with negative stock. Receipts and transfers are not
    // spread: they keep their batch and quantity and their DJ becomes the cost, 7.5 and 3.3. A
    // transfer takes the receiving warehouse 09 from its header, although MAY lies in 01.
    const std::vector<Case> cases = {
        {"OrderSpreadSmallerFirstRestAtDefaultWarehouse", S::SalesOrder, "XD1", false,
         {{"A", "MAR", "4", "2", "01", "S1"}, {"A", "MAY", "3", "3", "01", "S2"}, {"A", "JUN", "3", "4", "01", "S3"},
          {"E", "", "6", "0", "01", ""}}},
        {"OrderWithNegativeStockCostsTheRestAtJJ", S::SalesOrder, "XD1", true,
         {{"A", "MAR", "4", "2", "01", "S1"}, {"A", "MAY", "3", "3", "01", "S2"}, {"A", "JUN", "3", "4", "01", "S3"},
          {"E", "", "6", "1", "01", ""}}},
        {"StockInKeepsItsBatchAndWarehouse", S::StockIn, "RK1", false, {{"A", "GONE", "2", "7.5", "05", "GYS1"}}},
        {"TransferIntoTheReceivingWarehouse", S::Transfer, "DB1", false, {{"A", "MAY", "3", "3.3", "09", ""}}},
        {"NoSuchDocument", S::SalesOrder, "NONE", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesLines &sales = lines(c.negativeStock);
        DocumentRows h = emptyHeader(QStringLiteral("XSD"));
        DocumentRows l = linesOf(QStringLiteral("XSD"), {QString()});
        // Starts on the blank row 0, which the first copied line fills; further lines get rows of
        // their own. The result lists the written rows in order.
        const QList<int> written = sales.copySource(h, l, 0, c.source, QString::fromLatin1(c.number));
        ASSERT_EQ(written.size(), static_cast<int>(c.out.size()));
        // A document that is not found writes nothing and leaves the blank line standing, hence at
        // least one row.
        ASSERT_EQ(l.rowCount(), std::max<int>(1, static_cast<int>(c.out.size())));
        for (int r = 0; r < static_cast<int>(c.out.size()); ++r) {
            const Out &o = c.out[r];
            EXPECT_EQ(written[r], r);
            EXPECT_EQ(l.text(r, u"SPBM"), QString::fromLatin1(o.spbm)) << r;
            EXPECT_EQ(l.text(r, u"SCPH"), QString::fromLatin1(o.scph)) << r;
            EXPECT_EQ(l.decimal(r, u"SL"), Dec(o.sl)) << r;
            EXPECT_EQ(l.decimal(r, u"CBJJ"), Dec(o.cbjj)) << r;
            EXPECT_EQ(l.text(r, u"CKBM"), QString::fromLatin1(o.ckbm)) << r;
            EXPECT_EQ(l.text(r, u"GHSBM"), QString::fromLatin1(o.ghsbm)) << r;
        }
        if (c.source == S::SalesOrder && !c.out.empty()) {
            // The order's price and the amount of the part.
            EXPECT_EQ(l.decimal(0, u"DJ"), Dec("20"));
            // The first part holds 4 of the 10 ordered, so its amount is 4 x 20 = 80 and not the
            // order line's 200.
            EXPECT_EQ(l.decimal(0, u"JE"), Dec("80"));
        }
        if (c.source == S::StockIn) {
            // Priced by the sales price rule: no customer, the retail price.
            EXPECT_EQ(l.decimal(0, u"YJ"), Dec("20"));
            EXPECT_EQ(l.text(0, u"CB"), QStringLiteral("A"));
        }
    }
}

TEST_P(SalesLinesTest, ImportedLinesCompletedFromMasterAndStock)
{
    m_login.JJTrackField = QStringLiteral("DJ");
    SalesLines &sales = lines();
    DocumentRows l = linesOf(QStringLiteral("XSD"), {QStringLiteral("A")});
    // The sheet's rows: a code and a quantity; a code, batch and amount; an unknown code.
    const int second = l.appendRow();
    // This row names its batch, so cost 4 and supplier S3 must come from JUN and not from MAR, the
    // first by expiry.
    l.setValue(second, u"SPBM", QStringLiteral("A"));
    l.setValue(second, u"SCPH", QStringLiteral("JUN"));
    l.setValue(second, u"SL", DecV("2"));
    l.setValue(second, u"JE", DecV("50"));
    const int third = l.appendRow();
    l.setValue(third, u"SPBM", QStringLiteral("NOSUCH"));
    l.setValue(third, u"SL", DecV("1"));
    sales.completeImportedLines(l, 0);
    EXPECT_EQ(l.text(0, u"SPMC"), QStringLiteral("器械A"));
    EXPECT_EQ(l.text(0, u"CB"), QStringLiteral("A"));
    EXPECT_FALSE(l.text(0, u"SCPH").isEmpty());
    EXPECT_EQ(l.text(0, u"CKBM"), QStringLiteral("01"));
    EXPECT_EQ(l.decimal(0, u"SS"), Dec("2"));
    EXPECT_EQ(l.text(1, u"SCPH"), QStringLiteral("JUN"));
    EXPECT_EQ(l.decimal(1, u"CBJJ"), Dec("4"));
    // The total follows the sheet's amount of 50; the import does not replace it with 2 times a
    // price from the goods table.
    EXPECT_EQ(l.decimal(1, u"HJ"), Dec("50"));
    EXPECT_EQ(l.text(1, u"GHSBM"), QStringLiteral("S3"));
    // An unknown code is not an error and the row is not removed; it just gets no batch and a cost
    // of 0.
    EXPECT_EQ(l.decimal(2, u"CBJJ"), Dec("0"));
    EXPECT_TRUE(l.text(2, u"SCPH").isEmpty());
}

// A code-and-quantity sheet as a spreadsheet program writes it, read, mapped, appended and
// completed; a damaged file is refused by the reader before any line changes.
TEST_P(SalesLinesTest, ImportFromARealXlsxSheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.xlsx"));
    {
        // The library writes the file only in workbook_close, which also frees the workbook, so
        // neither pointer may be used afterwards and the sheet cannot be read before this block
        // ends.
        lxw_workbook *wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
        const char *captions[] = {"器械编码", "数量", "批号"};
        for (lxw_col_t c = 0; c < 3; ++c)
            worksheet_write_string(ws, 0, c, captions[c], nullptr);
        // The first data row leaves the batch cell unwritten, so the batch has to be filled from
        // stock; the second names JUN and a fractional quantity, which must arrive as exactly 2.5.
        worksheet_write_string(ws, 1, 0, "A", nullptr);
        worksheet_write_number(ws, 1, 1, 3, nullptr);
        worksheet_write_string(ws, 2, 0, "A", nullptr);
        worksheet_write_number(ws, 2, 1, 2.5, nullptr);
        worksheet_write_string(ws, 2, 2, "JUN", nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    const Sheet sheet = ReadFirstSheet(path);
    const QList<ImportMapping> mapping = {
        {1, QStringLiteral("SPBM"), QStringLiteral("器械编码"), QStringLiteral("器械编码"), true},
        {2, QStringLiteral("SL"), QStringLiteral("数量"), QStringLiteral("数量"), true},
        {3, QStringLiteral("SCPH"), QStringLiteral("批号"), QStringLiteral("批号"), true},
    };
    // The condition is never true, so this yields no rows but the real column set of the table for
    // the import to write into.
    RowSet target = db().select(QStringLiteral("select * from XSD_MX where 1 = 0"));
    // The 2 counts the appended data rows; the caption row is not among them.
    EXPECT_EQ(ImportSheetRows(sheet, ResolveImportMapping(mapping, sheet), target, 0, SetImportedValue), 2);
    DocumentRows l(target);
    SalesLines &sales = lines();
    sales.completeImportedLines(l, 0);
    ASSERT_EQ(l.rowCount(), 2);
    EXPECT_EQ(l.text(0, u"SPMC"), QStringLiteral("器械A"));
    EXPECT_EQ(l.decimal(0, u"SL"), Dec("3"));
    EXPECT_FALSE(l.text(0, u"SCPH").isEmpty());
    EXPECT_EQ(l.text(0, u"CKBM"), QStringLiteral("01"));
    EXPECT_EQ(l.decimal(1, u"SL"), Dec("2.5"));
    EXPECT_EQ(l.text(1, u"SCPH"), QStringLiteral("JUN"));
    EXPECT_EQ(l.decimal(1, u"CBJJ"), Dec("4"));

    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Begins with the signature of a zip file, which an xlsx is, so the file looks right at its
    // start and fails only when its contents are read.
    f.write("PK\x03\x04 not a workbook");
    // Closing flushes the buffered bytes to disk before the reader opens the file by its path.
    f.close();
    EXPECT_THROW(ReadFirstSheet(broken), std::runtime_error);
}

// Parameterized tests do not run without this: it registers each of them once for every value in
// kBothKinds, with KindName supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, SalesLinesTest, kBothKinds, KindName);

} // namespace
