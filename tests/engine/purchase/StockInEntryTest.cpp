// The stock-in's entry rules on both kinds: the supplier a new document starts with (and the
// supplier created on an empty account set), the supplier lookup of a typed text, the payment
// from total, adjustment and paid-now amount, the purchase price chain and the agreement limit.
#include "documents/purchase/StockInEntry.h"
#include "documents/DocumentRows.h"
#include "engine/documents/DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Seeds nothing itself. Each test inserts its own rows, and the first one depends on BM_WLDW being
// empty at the start.
class StockInEntryTest : public AccountSetTest {
protected:
    long long count(const QString &sql) { return db().scalar(sql).toLongLong(); }
};

TEST_P(StockInEntryTest, DefaultSupplierFallsBackAndIsCreatedOnce)
{
    // No default code: no supplier at all (and nothing created).
    EXPECT_TRUE(DefaultStockInSupplier(db(), QString()).isEmpty());
    // Shows both that the account set starts without partners and that the call with an empty code
    // wrote none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW")), 0);

    // An account set without suppliers gets "10001" "我的供货商", once.
    RowSet made = DefaultStockInSupplier(db(), QStringLiteral("999"));
    ASSERT_EQ(made.rowCount(), 1);
    EXPECT_EQ(made.text(0, u"BM"), QStringLiteral("10001"));
    EXPECT_EQ(made.text(0, u"MC"), QStringLiteral("我的供货商"));
    EXPECT_EQ(made.text(0, u"JP"), QStringLiteral("WDGHS"));
    EXPECT_EQ(made.integer(0, u"DWLX"), 1);
    EXPECT_EQ(made.text(0, u"QY_FLAG"), QStringLiteral("T"));
    // 999 still matches nothing, but the supplier made by the first call is now found, so no
    // second row is inserted.
    EXPECT_EQ(DefaultStockInSupplier(db(), QStringLiteral("999")).text(0, u"BM"), QStringLiteral("10001"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW")), 1);

    // A default that matches no partner takes the first supplier by code; a matching one is taken.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG) values('0500', '客户', 2, 'T'), "
                                "('0900', '供货商乙', 1, 'T'), ('0800', '供货商甲', 1, 'T')"));
    // 0500 has the lowest code but is passed over because its DWLX is 2, not 1. Codes compare as
    // text, so 0800 comes before 0900 and also before the 10001 created above.
    EXPECT_EQ(DefaultStockInSupplier(db(), QStringLiteral("999")).text(0, u"BM"), QStringLiteral("0800"));
    EXPECT_EQ(DefaultStockInSupplier(db(), QStringLiteral("0900")).text(0, u"BM"), QStringLiteral("0900"));
}

TEST_P(StockInEntryTest, TypedSupplierMatchesPinyinAndPhonesOfActivePartners)
{
    // Each special character sits in just one row: the percent sign in 04, the underscore in 05,
    // the backslash in 06 and the exclamation mark in 07. A search that took one of them as a
    // wildcard would return further rows, and one that mishandled an escape would miss its row.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DH, SJ, DWLX, QY_FLAG) values "
                                "('01', '甲', 'JXYL', '0571-888', '', 1, 'T'), ('02', '乙', 'YYL', '', '13900001111', 1, 'T'), "
                                "('03', '丙', 'JXTY', '', '', 1, 'F'), ('04', '丁', 'Z50%Z', '', '', 1, 'T'), "
                                "('05', '戊', '', '1_2', '', 1, 'T'), ('06', '己', '', '', 'C\\D', 1, 'T'), "
                                "('07', '庚', 'A!B', '', '', 1, 'T')"));
    const struct {
        const char *text;
        // False accepts only a full code, so "JX" finds nothing. True also searches for the text
        // inside JP, DH and SJ.
        bool typed;
        QStringList codes;
    } cases[] = {
        {"01", false, {QStringLiteral("01")}},
        {"JX", false, {}},
        {"JX", true, {QStringLiteral("01")}}, // the inactive 03 is left out
        {"888", true, {QStringLiteral("01")}},
        {"0000111", true, {QStringLiteral("02")}},
        {"YL", true, {QStringLiteral("01"), QStringLiteral("02")}},
        {"03", true, {}},
        // Typed wildcards and the escape characters match themselves.
        {"%", true, {QStringLiteral("04")}},
        {"0%", true, {QStringLiteral("04")}},
        {"_", true, {QStringLiteral("05")}},
        {"1_2", true, {QStringLiteral("05")}},
        {"\\", true, {QStringLiteral("06")}},
        {"C\\D", true, {QStringLiteral("06")}},
        {"!", true, {QStringLiteral("07")}},
        {"A!B", true, {QStringLiteral("07")}},
    };
    for (const auto &c : cases) {
        // "0%" shows the difference: taken literally it occurs only in Z50%Z, but as a pattern it
        // would match any partner with a 0 in a searched column.
        const RowSet found = FindPurchaseSuppliers(db(), QString::fromLatin1(c.text), c.typed);
        QStringList codes;
        for (int r = 0; r < found.rowCount(); ++r)
            codes << found.text(r, u"BM");
        // Comparing whole lists also fixes the order: "YL" has to give 01 before 02.
        EXPECT_EQ(codes, c.codes) << c.text << " typed " << c.typed;
    }
}

TEST_P(StockInEntryTest, PaymentFollowsTotalAdjustmentAndPaidNow)
{
    // The condition 1 = 0 fetches the columns without any row. The appended row lives in memory
    // only, since the payment rules need no saved document.
    DocumentRows header(db().select(QStringLiteral("select * from RKD_ZB where 1 = 0")));
    header.appendRow();
    const struct {
        // The first three are inputs, the last two results: YJS = ZHJ - TJE and WJS = YJS - XJS.
        // In the first case 1000 - 50 = 950 and 950 - 300 = 650.
        const char *zhj, *tje, *xjs, *yjs, *wjs;
    } cases[] = {
        {"1000", "50", "300", "950", "650"},
        {"1000", "0", "0", "1000", "1000"},
        {"120.50", "0.50", "120", "120", "0"},
    };
    // The same row serves all cases, so the results must be worked out afresh from the inputs and
    // not build on the previous pass.
    for (const auto &c : cases) {
        header.setValue(0, u"ZHJ", DecV(c.zhj));
        header.setValue(0, u"TJE", DecV(c.tje));
        header.setValue(0, u"XJS", DecV(c.xjs));
        ApplyStockInPayment(header);
        EXPECT_EQ(header.decimal(0, u"YJS"), Dec(c.yjs)) << c.zhj;
        EXPECT_EQ(header.decimal(0, u"WJS"), Dec(c.wjs)) << c.zhj;
        // EJS is not an input of its own; it takes over the paid-now amount from XJS.
        EXPECT_EQ(header.decimal(0, u"EJS"), Dec(c.xjs)) << c.zhj;
    }
}

TEST_P(StockInEntryTest, PriceChainAndTheAgreementLimit)
{
    PutPartner(db());
    // Each device stops at another link of the chain. C has an agreement price of 7, which goes
    // before its GZJ of 6. A has none and takes GZJ 6. B has a GZJ of 0, which counts as missing,
    // and falls through to JJ 5.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ, GZJ, QY_FLAG, CB_FLAG) values "
                                "('A', '甲', 5, 6, 'T', 'M'), ('B', '乙', 5, 0, 'T', 'M'), ('C', '丙', 5, 6, 'T', 'M')"));
    db().execute(QStringLiteral("insert into SP_Price(DWBM, SPBM, Price) values('10001', 'C', 7)"));
    RowSet header = db().select(QStringLiteral("select * from RKD_ZB where 1 = 0"));
    header.appendRow();
    header.setValue(0, u"DWBM", QStringLiteral("10001"));
    RowSet lines = db().select(QStringLiteral("select * from RKD_MX where 1 = 0"));
    lines.appendRow();
    const LoginContext login = AdminLogin();
    const struct {
        const char *device, *price;
    } cases[] = {{"A", "6"}, {"B", "5"}, {"C", "7"}};
    for (const auto &c : cases) {
        lines.setValue(0, u"SPBM", QString::fromLatin1(c.device));
        // Preset to true so that the expected false can only have been written by the call.
        bool fromLast = true;
        EXPECT_EQ(StockInLinePrice(db(), login, header, lines, 0, true, &fromLast), Dec(c.price)) << c.device;
        EXPECT_FALSE(fromLast) << "no audited stock-in of the supplier yet";
    }
    // The agreement price limits typed prices: above refused, equal accepted, no agreement free.
    EXPECT_TRUE(AboveAgreementPrice(db(), QStringLiteral("10001"), QStringLiteral("C"), Dec("7.01")));
    // The limit itself is still allowed: 7 against 7 passes, while 7.01 is above it.
    EXPECT_FALSE(AboveAgreementPrice(db(), QStringLiteral("10001"), QStringLiteral("C"), Dec("7")));
    EXPECT_FALSE(AboveAgreementPrice(db(), QStringLiteral("10001"), QStringLiteral("A"), Dec("100")));

    // An audited stock-in of the supplier gives the last price when the box asks for it.
    db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, DWBM, SH) values('R1', ?, '10001', 'T')"),
                 {QDateTime(QDate(2026, 1, 2), QTime(0, 0))});
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SL, YJ, ZK, DJ, DJ_HS, RT) "
                                "values('R1', 1, 'A', 1, 4.5, 100, 4.5, 5.09, 13)"));
    // The loop left C in this row, so the device has to be set back to A, the one R1 contains.
    lines.setValue(0, u"SPBM", QStringLiteral("A"));
    bool fromLast = false;
    EXPECT_EQ(StockInLinePrice(db(), login, header, lines, 0, true, &fromLast), Dec("4.5"));
    EXPECT_TRUE(fromLast);
    // The call does more than return a price: it also copies DJ_HS from the earlier line into the
    // row it was given.
    EXPECT_EQ(lines.decimal(0, u"DJ_HS"), Dec("5.09"));
    // With the flag off, the audited stock-in is ignored and A is back at its GZJ of 6.
    EXPECT_EQ(StockInLinePrice(db(), login, header, lines, 0, false, &fromLast), Dec("6"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockInEntryTest, kBothKinds, KindName);

} // namespace
