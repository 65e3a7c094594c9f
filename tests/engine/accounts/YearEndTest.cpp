/*
 * Tests the close of the year 2026: carrying it into opening documents of 2027, removing the rows
 * of the closed year, and emptying chosen tables. The fixture writes a small hand-calculated year
 * straight into the tables with SQL; each test calls the engine and reads the rows back, so the
 * expected figures follow from the seeded ones. Old and new account and partner openings share
 * their tables, so queries on them filter by date or document ID where the two must be told apart.
 * The clean-up needs a carry first and refuses to run without one.
 */
#include "accounts/YearEnd.h"

#include "accounts/Clearing.h"
#include "accounts/TableExchange.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <QDateTime>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Parsing from text keeps figures such as 10.0238 and 0.3 exact. A double literal would bring in
// binary rounding before the value is compared with the stored one.
Decimal Dec(const char *text) { return Decimal::fromString(QString::fromUtf8(text)); }
QVariant DecV(const char *text) { return QVariant::fromValue(Dec(text)); }
// Midnight, so that a document date compares exactly with a boundary such as RQ >= 1 January 2027.
QDateTime Day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The sign-in date already lies in 2027, after the year being closed. The login's PeriodYear is 0
// until a carry succeeds; AFailedCarryWritesNothing relies on that to see that the context was
// left alone.
LoginContext Admin()
{
    return BuiltInAdminLogin(QDate(2027, 1, 3));
}

// A small year 2026: stock in two departments (and a section and a department without stock),
// an opening account-balance and partner-balance document of 2026, audited vouchers, and
// audited documents with open amounts.
class YearEndTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the inserts below would run on a database that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        Connection &c = db();
        // The state just before a carry: year 2026, standing in month 12. The carry test expects
        // 2027, 1 and 1 in these three columns afterwards.
        c.execute(QStringLiteral("update GG_XTBL set QYND = 2026, QYYF = 1, DQYF = 12"));
        // Four departments, of which two may get an opening document: 03 holds stock but its LX
        // marks it as a section, and 04 has an empty LX but only a zero stock row.
        for (const auto &[bm, mc, lx] : {std::tuple{"01", "业务部", ""}, std::tuple{"02", "门店", ""}, std::tuple{"03", "化验室", "科室"},
                                         std::tuple{"04", "空部门", ""}})
            c.execute(QStringLiteral("insert into BM_BM (BM, MC, CC, FL, LX, QY_FLAG) values (?, ?, 0, '*', ?, 'T')"),
                      {QString::fromUtf8(bm), QString::fromUtf8(mc), QString::fromUtf8(lx)});
        // The two devices differ in CB_FLAG, M here and A on the next one. The carry test expects
        // the same letters in CB of the matching opening lines.
        c.execute(QStringLiteral("insert into BM_SP (BM, MC, XHGG, SCCJ, ZCZH, JLDW, CB_FLAG) values ('SP001', '注射器', '5ml', '甲厂', '注1', '支', 'M')"));
        c.execute(QStringLiteral("insert into BM_SP (BM, MC, XHGG, SCCJ, ZCZH, JLDW, CB_FLAG) values ('SP002', '口罩', 'N95', '乙厂', '注2', '个', 'A')"));
        // Department 01 adds up to 10.5 + 3 = 13.5 pieces and 105.25 + 0.3 = 105.55; department 02
        // to -2 + 1 = -1 and -20 + 7.77 = -12.23. A change to any of these rows has to be followed
        // in the carry test.
        stock("01", "SP001", "B1", "10.5", "105.25", "10.0238");
        stock("01", "SP002", "B2", "3", "0.3", "0.1");
        stock("01", "SP002", "B3", "0", "0", "0");       // nothing left: not carried
        stock("02", "SP001", "B1", "-2", "-20", "10");   // negative stock is carried as it is
        stock("02", "SP999", "X", "1", "7.77", "7.77");  // a device no longer in the device list
        stock("03", "SP001", "B1", "5", "50", "10");     // a section: not a stock department
        stock("04", "SP001", "B9", "0", "0", "0");

        // Chart of accounts below the seeded categories.
        account("1001", "1001", "现金", "1", 0, "借", false);
        // The only account with partner items. Its detail lines are therefore partners, such as
        // 1131,C001, while 2171 is split into a real sub-account. In both cases the ID is the path
        // from the level-one account, joined by commas.
        account("1131", "1131", "应收账款", "1", 0, "借", true);
        account("2171", "2171", "应交税金", "2", 0, "贷", false);
        account("2171,217101", "217101", "增值税", "2171", 1, "贷", false);
        account("3101", "3101", "实收资本", "3", 0, "贷", false);

        // The opening balances of 2026.
        c.execute(QStringLiteral("insert into QCKMD_ZB (ID, RQ, SH, ZY) values ('KM2026', ?, 'T', '年初结转')"), {Day(2026, 1, 1)});
        opening("1001", "1001", "借", "1", "500", {});
        opening("1131", "1131", "借", "1", "80", {});
        opening("1131,C001", "C001", "借", "1", "80", QStringLiteral("C001"));
        opening("2171", "2171", "贷", "2", "100", {});
        opening("2171,217101", "217101", "贷", "2171", "100", {});
        opening("3101", "3101", "贷", "3", "480", {});

        // Vouchers of 2026: audited ones count, an unaudited one and one of 2025 do not.
        voucher("V1", Day(2026, 3, 1), "T", {{"2171", "217101", "", "30", "0"}, {"1001", "", "", "0", "30"}});
        voucher("V2", Day(2026, 4, 1), "T", {{"1001", "", "", "50", "0"}, {"2171", "217101", "", "0", "50"}});
        voucher("V3", Day(2026, 5, 1), "T", {{"1131", "C002", "C002", "70", "0"}, {"3101", "", "", "0", "70"}});
        // V4 and V5 each put 1000 on the debit side of 1001, so counting either of them by mistake
        // would show at once: the account would close at 1520 instead of 520.
        voucher("V4", Day(2026, 6, 1), "F", {{"1001", "", "", "1000", "0"}});
        voucher("V5", Day(2025, 6, 1), "T", {{"1001", "", "", "1000", "0"}});

        // Documents with open amounts.
        c.execute(QStringLiteral("insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRMC, ZDR, SHR, FKQZ, WJS, SH, ZY, BZ) "
                                 "values ('RK1', ?, 'G01', '供货商甲', '01', '业务部', '张三', '001', '李四', ?, 200, 'T', '进货', '备注')"),
                  {Day(2026, 7, 1), Day(2026, 12, 31)});
        // Of the four purchase receipts only RK1 is to be carried. RK2 has nothing open, RK3 is
        // not audited and RK0 belongs to 2025.
        c.execute(QStringLiteral("insert into RKD_ZB (ID, RQ, DWBM, WJS, SH) values ('RK2', ?, 'G01', 0, 'T')"), {Day(2026, 7, 2)});
        c.execute(QStringLiteral("insert into RKD_ZB (ID, RQ, DWBM, WJS, SH) values ('RK3', ?, 'G01', 99, 'F')"), {Day(2026, 7, 3)});
        c.execute(QStringLiteral("insert into RKD_ZB (ID, RQ, DWBM, WJS, SH) values ('RK0', ?, 'G01', 99, 'T')"), {Day(2025, 7, 3)});
        c.execute(QStringLiteral("insert into XSD_ZB (ID, RQ, DWBM, DWMC, SKQZ, WJS, SH) values ('XS1', ?, 'C001', '甲医院', ?, 300, 'T')"),
                  {Day(2026, 8, 1), QStringLiteral("2027-02-01")}); // a text column in this table
        // SK1 and SK2 are both audited and both have an open amount; what separates them is BJ.
        // Only SK2, with T, is expected in the partner openings, as 预收账款.
        c.execute(QStringLiteral("insert into SKD_ZB (ID, RQ, DWBM, WJS, SH, BJ) values ('SK1', ?, 'C001', 50, 'T', 'F')"), {Day(2026, 9, 1)});
        c.execute(QStringLiteral("insert into SKD_ZB (ID, RQ, DWBM, WJS, SH, BJ) values ('SK2', ?, 'C001', 40, 'T', 'T')"), {Day(2026, 9, 2)});
        c.execute(QStringLiteral("insert into QCWLD_ZB (ID, RQ, SH, ZY) values ('WL2026', ?, 'T', '年初结转')"), {Day(2026, 1, 1)});
        // Partly settled: 40 of the 100 is paid, so 60 stays open and moves on. The second line is
        // settled in full, and a line with WJS 0 must not be carried.
        c.execute(QStringLiteral("insert into QCWLD_MX (ID, XH, DJLX, DJID, DWBM, KXLX, YJS, EJS, WJS) "
                                 "values ('WL2026', 1, '销售出库单', 'XS0', 'C001', '应收账款', 100, 40, 60)"));
        c.execute(QStringLiteral("insert into QCWLD_MX (ID, XH, DJLX, DJID, DWBM, KXLX, YJS, EJS, WJS) "
                                 "values ('WL2026', 2, '销售出库单', 'XS00', 'C001', '应收账款', 100, 100, 0)"));
    }

    // The amount is given separately because it need not equal quantity times cost: 10.5 at
    // 10.0238 is 105.2499, while the row holds 105.25. The opening documents must agree with the
    // stored amount. Warehouse and expiry date are the same in every row.
    void stock(const char *dept, const char *sp, const char *batch, const char *qty, const char *amount, const char *cost)
    {
        db().execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, KCJE, CBJJ, YXQZ) "
                                    "values (?, '01', ?, ?, '', '', '', '主仓库', ?, ?, ?, ?)"),
                     {QString::fromLatin1(dept), QString::fromLatin1(sp), QString::fromLatin1(batch), DecV(qty), DecV(amount), DecV(cost),
                      Day(2028, 6, 30)});
    }
    // The id is the whole path and bm its last part. One name fills both MC and QC, and
    // partnerItems switches FZ_DW alone; the other two item flags stay F.
    void account(const char *id, const char *bm, const char *mc, const char *fl, int cc, const char *fx, bool partnerItems)
    {
        db().execute(QStringLiteral("insert into BM_KM (ID, BM, MC, QC, FL, CC, FX, FZ_DW, FZ_BM, FZ_YG, QY_FLAG) values (?, ?, ?, ?, ?, ?, ?, ?, 'F', 'F', 'T')"),
                     {QString::fromLatin1(id), QString::fromLatin1(bm), QString::fromUtf8(mc), QString::fromUtf8(mc), QString::fromLatin1(fl), cc,
                      QString::fromUtf8(fx), partnerItems ? QStringLiteral("T") : QStringLiteral("F")});
    }
    void opening(const char *kmid, const char *kmbm, const char *fx, const char *fl, const char *amount, const QString &dwbm)
    {
        // The direction picks the side that gets the amount; the other side stays NULL, not zero.
        // NC and YE receive the same figure, since a year that has just opened has no movement
        // yet.
        const bool debit = QString::fromUtf8(fx) == u"借";
        db().execute(QStringLiteral("insert into QCKMD_MX (ID, KMID, KMBM, KMMC, FX, FL, DWBM, NC_JF, NC_DF, YE_JF, YE_DF) "
                                    "values ('KM2026', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(kmid), QString::fromLatin1(kmbm), QString::fromLatin1(kmbm), QString::fromUtf8(fx),
                      QString::fromLatin1(fl), dwbm.isEmpty() ? QVariant() : QVariant(dwbm), debit ? DecV(amount) : QVariant(),
                      debit ? QVariant() : DecV(amount), debit ? DecV(amount) : QVariant(), debit ? QVariant() : DecV(amount)});
    }
    // Codes and amounts of one voucher line, as text. An empty km2 is stored as empty text but an
    // empty dwbm becomes NULL, and the unused side is written as 0, where opening() leaves NULL.
    struct VLine {
        const char *km1, *km2, *dwbm, *jf, *df;
    };
    void voucher(const char *id, const QDateTime &rq, const char *sh, std::initializer_list<VLine> lines)
    {
        db().execute(QStringLiteral("insert into JZPZ_ZB (ID, RQ, SH) values (?, ?, ?)"), {QString::fromLatin1(id), rq, QString::fromLatin1(sh)});
        int xh = 0;
        for (const VLine &l : lines)
            db().execute(QStringLiteral("insert into JZPZ_MX (ID, XH, KM1BM, KM2BM, KMQC, DWBM, JFJE, DFJE) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {QString::fromLatin1(id), ++xh, QString::fromLatin1(l.km1), QString::fromLatin1(l.km2),
                          QStringLiteral("应收账款 - 乙医院"), *l.dwbm ? QVariant(QString::fromLatin1(l.dwbm)) : QVariant(), DecV(l.jf),
                          DecV(l.df)});
    }

    // Also used to read a single number such as QYND, not just the result of a count(*).
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
    Decimal sum(const QString &sql, const QVariantList &params = {}) { return Decimal::fromVariant(db().scalar(sql, params)); }

    // Debit and credit of the new account-balance line of an account.
    std::pair<QString, QString> sides(const QString &kmid)
    {
        // The date condition keeps out the 2026 opening, which has lines with the same KMID in the
        // same table.
        const RowSet r = db().select(QStringLiteral("select M.NC_JF, M.NC_DF, M.YE_JF, M.YE_DF from QCKMD_MX M join QCKMD_ZB Z on Z.ID = M.ID "
                                                    "where Z.RQ >= ? and M.KMID = ?"),
                                     {Day(2027, 1, 1), kmid});
        // A missing or doubled line comes back as text such as rows:0 or rows:2. The caller's
        // comparison then fails with a readable value, and no row is read that is not there.
        if (r.rowCount() != 1)
            return {QStringLiteral("rows:%1").arg(r.rowCount()), QString()};
        // NULL gives an empty string and a stored zero gives a number, so the tests can tell an
        // unused side from a zero balance.
        const auto side = [&r](const char16_t *c) { return r.value(0, c).isNull() ? QString() : r.decimal(0, c).toString(); };
        // In a fresh opening document the opening figure and the current balance have to agree on
        // both sides. Checking it here covers each account that a test looks up.
        EXPECT_EQ(side(u"NC_JF"), side(u"YE_JF"));
        EXPECT_EQ(side(u"NC_DF"), side(u"YE_DF"));
        return {side(u"NC_JF"), side(u"NC_DF")};
    }
};

// The carry runs once and its results are then read from the tables. YearEndResult supplies the
// document IDs and the stock totals, and the totals are compared with both the stock and the new
// lines.
TEST_P(YearEndTest, CarryWritesOpeningDocumentsWhoseTotalsEqualTheClosingFigures)
{
    LoginContext ctx = Admin();
    const YearEndResult res = CarryForward(db(), ctx, 2026);

    // Opening stock: departments 01 and 02 only; every non-empty stock row, totals = the stock.
    ASSERT_EQ(res.stockDocuments.size(), 2);
    const RowSet heads = db().select(QStringLiteral("select ID, BMBM, RQ, ZSL, ZJE, SH, ZY, ZDR, SHR from QCKCD_ZB order by BMBM"));
    ASSERT_EQ(heads.rowCount(), 2);
    EXPECT_EQ(heads.text(0, u"BMBM"), QStringLiteral("01"));
    EXPECT_EQ(heads.text(1, u"BMBM"), QStringLiteral("02"));
    EXPECT_EQ(heads.dateTime(0, u"RQ"), Day(2027, 1, 1));
    EXPECT_EQ(heads.text(0, u"SH"), QStringLiteral("T"));
    EXPECT_EQ(heads.text(0, u"ZY"), kCarrySummary);
    // The maker is stored as the user's code but the auditor as a display name; both come from the
    // login passed to the carry.
    EXPECT_EQ(heads.text(0, u"ZDR"), QStringLiteral("000"));
    EXPECT_EQ(heads.text(0, u"SHR"), QStringLiteral("管理员"));
    EXPECT_EQ(heads.decimal(0, u"ZSL"), Dec("13.5"));
    EXPECT_EQ(heads.decimal(0, u"ZJE"), Dec("105.55"));
    EXPECT_EQ(heads.decimal(1, u"ZSL"), Dec("-1"));
    EXPECT_EQ(heads.decimal(1, u"ZJE"), Dec("-12.23"));
    // The department filter is needed because the 50 held by section 03 stays in the stock table
    // without being carried. Over 01 and 02 the amount is 105.55 - 12.23 = 93.32 and the quantity
    // 13.5 - 1 = 12.5.
    const QVariantList stockDepts = {QStringLiteral("01"), QStringLiteral("02")};
    EXPECT_EQ(sum(QStringLiteral("select sum(KCJE) from KC_KCDTB where BMBM in (?, ?)"), stockDepts), res.stockAmount);
    EXPECT_EQ(sum(QStringLiteral("select sum(JE) from QCKCD_MX")), res.stockAmount);
    EXPECT_EQ(sum(QStringLiteral("select sum(SL) from QCKCD_MX")), res.stockQuantity);
    const RowSet line = db().select(QStringLiteral("select M.XH, M.SPMC, M.JLDW, M.CB, M.SL, M.DJ, M.JE, M.CKMC, M.YXQZ from QCKCD_MX M "
                                                   "join QCKCD_ZB Z on Z.ID = M.ID where Z.BMBM = '01' order by M.XH"));
    // Two lines from three stock rows: batch B3 has neither quantity nor amount.
    ASSERT_EQ(line.rowCount(), 2);
    EXPECT_EQ(line.integer(0, u"XH"), 1);
    EXPECT_EQ(line.text(0, u"SPMC"), QStringLiteral("注射器"));
    EXPECT_EQ(line.text(0, u"CB"), QStringLiteral("M"));
    EXPECT_EQ(line.decimal(0, u"DJ"), Dec("10.0238"));
    EXPECT_EQ(line.dateTime(0, u"YXQZ"), Day(2028, 6, 30));
    EXPECT_EQ(line.text(1, u"CB"), QStringLiteral("A"));

    // Opening account balances: opening + audited vouchers, on the account's side.
    ASSERT_FALSE(res.accountDocument.isEmpty());
    using S = std::pair<QString, QString>;
    // 500 opening - 30 from V1 + 50 from V2 = 520.
    EXPECT_EQ(sides(QStringLiteral("1001")), S(QStringLiteral("520"), QString()));
    EXPECT_EQ(sides(QStringLiteral("2171")), S(QString(), QStringLiteral("120")));        // 100 - 30 + 50
    EXPECT_EQ(sides(QStringLiteral("2171,217101")), S(QString(), QStringLiteral("120")));
    // 80 opening + 70 from V3 = 150, which is also the sum of the two partner lines, 80 for C001
    // and 70 for C002.
    EXPECT_EQ(sides(QStringLiteral("1131")), S(QStringLiteral("150"), QString()));
    EXPECT_EQ(sides(QStringLiteral("1131,C001")), S(QStringLiteral("80"), QString()));
    EXPECT_EQ(sides(QStringLiteral("1131,C002")), S(QStringLiteral("70"), QString()));
    EXPECT_EQ(sides(QStringLiteral("3101")), S(QString(), QStringLiteral("550")));
    // Category 1 had no opening line in 2026, so it shows movement alone: 1001 rose by 20 and 1131
    // by 70, together 90. It is not the 670 that the two accounts hold.
    EXPECT_EQ(sides(QStringLiteral("1")), S(QStringLiteral("90"), QString())); // category: the year's movement
    const QVariantList level1 = {Day(2027, 1, 1)};
    // Trial balance of the new year: 520 + 150 on the debit side and 120 + 550 on the credit side,
    // 670 each. Only level-one accounts are listed, since their sub-lines would count the same
    // money twice.
    EXPECT_EQ(sum(QStringLiteral("select sum(M.NC_JF) from QCKMD_MX M join QCKMD_ZB Z on Z.ID = M.ID where Z.RQ >= ? "
                                 "and M.KMID in ('1001', '1131', '2171', '3101')"), level1),
              sum(QStringLiteral("select sum(M.NC_DF) from QCKMD_MX M join QCKMD_ZB Z on Z.ID = M.ID where Z.RQ >= ? "
                                 "and M.KMID in ('1001', '1131', '2171', '3101')"), level1));
    const RowSet aux = db().select(QStringLiteral("select KMID, KMBM, KMMC, DWBM, FZHS from QCKMD_MX where ID = ? and KMID like '1131%' order by KMID"),
                                   {res.accountDocument});
    // Sorted by KMID the rows are the account itself, then C001, then C002; the indexes below
    // depend on that order.
    ASSERT_EQ(aux.rowCount(), 3);
    EXPECT_EQ(aux.text(0, u"FZHS"), QStringLiteral("DWBM"));
    EXPECT_EQ(aux.text(1, u"DWBM"), QStringLiteral("C001")); // an item without vouchers keeps its partner
    EXPECT_EQ(aux.text(2, u"KMBM"), QStringLiteral("C002"));
    EXPECT_EQ(aux.text(2, u"KMMC"), QStringLiteral("  应收账款 - 乙医院"));
    EXPECT_EQ(aux.text(2, u"DWBM"), QStringLiteral("C002"));

    // Opening partner balances: RK1, XS1, SK2 and the open line of 2026's own opening document.
    const RowSet wl = db().select(QStringLiteral("select DJLX, DJID, KXLX, JSQZ, YJS, EJS, WJS, DWMC, BMMC, JBRMC, ZDR, SHR, ZY, BZ, XH "
                                                 "from QCWLD_MX where ID = ? order by XH"),
                                  {res.partnerDocument});
    ASSERT_EQ(wl.rowCount(), 4);
    EXPECT_EQ(wl.text(0, u"DJID"), QStringLiteral("RK1"));
    EXPECT_EQ(wl.text(0, u"DJLX"), QStringLiteral("采购入库单"));
    EXPECT_EQ(wl.text(0, u"KXLX"), QStringLiteral("应付账款"));
    EXPECT_EQ(wl.dateTime(0, u"JSQZ"), Day(2026, 12, 31));
    EXPECT_EQ(wl.decimal(0, u"YJS"), Dec("200"));
    EXPECT_EQ(wl.text(0, u"JBRMC"), QStringLiteral("张三"));
    EXPECT_EQ(wl.text(0, u"BZ"), QStringLiteral("备注"));
    EXPECT_EQ(wl.text(1, u"DJID"), QStringLiteral("XS1"));
    EXPECT_EQ(wl.text(1, u"KXLX"), QStringLiteral("应收账款"));
    // The text 2027-02-01 has to arrive as a real date in the opening line.
    EXPECT_EQ(wl.dateTime(1, u"JSQZ"), Day(2027, 2, 1));
    EXPECT_EQ(wl.text(2, u"DJID"), QStringLiteral("SK2"));
    EXPECT_EQ(wl.text(2, u"KXLX"), QStringLiteral("预收账款"));
    // SK2 was written without a settlement term, and none may be made up for it.
    EXPECT_TRUE(wl.value(2, u"JSQZ").isNull());
    EXPECT_EQ(wl.text(3, u"DJID"), QStringLiteral("XS0"));
    // The carried line starts from what was still open. XS0 had 100 with 40 settled, so its new
    // original amount is 60 and the settled column is empty.
    EXPECT_EQ(wl.decimal(3, u"YJS"), Dec("60"));
    EXPECT_EQ(wl.decimal(3, u"WJS"), Dec("60"));
    EXPECT_TRUE(wl.value(3, u"EJS").isNull());
    EXPECT_EQ(wl.integer(3, u"XH"), 4);

    // The period moved, in the options row and the login context.
    const RowSet opt = db().select(QStringLiteral("select QYND, QYYF, DQYF from GG_XTBL"));
    EXPECT_EQ(opt.integer(0, u"QYND"), 2027);
    EXPECT_EQ(opt.integer(0, u"QYYF"), 1);
    EXPECT_EQ(opt.integer(0, u"DQYF"), 1);
    // The login is changed through the reference, so the running session works in the new period
    // without signing in again.
    EXPECT_EQ(ctx.PeriodYear, 2027);
    EXPECT_EQ(ctx.PeriodMonth, 1);
    // The counters moved with the documents.
    EXPECT_EQ(count(QStringLiteral("select count(*) from GG_LSH where DJLX in ('QCKCD', 'QCKMD', 'QCWLD')")), 3);
}

// A second carry into a year that has its opening documents is refused and changes nothing.
TEST_P(YearEndTest, SecondCarryIntoTheSameYearIsRefused)
{
    LoginContext ctx = Admin();
    CarryForward(db(), ctx, 2026);
    const int docs = count(QStringLiteral("select count(*) from QCKCD_ZB")) + count(QStringLiteral("select count(*) from QCWLD_MX"));
    // Puts the options row back to 2026. The refusal then has to come from the opening documents
    // that already exist for 2027, not from the period.
    db().execute(QStringLiteral("update GG_XTBL set QYND = 2026"));
    try {
        CarryForward(db(), ctx, 2026);
        FAIL() << "a second carry was accepted";
    } catch (const YearEndError &e) {
        // The message names the year that receives the openings, 2027, although the call is given
        // the year being closed.
        EXPECT_EQ(e.message(), YearCarriedText(2027));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKCD_ZB")) + count(QStringLiteral("select count(*) from QCWLD_MX")), docs);
    EXPECT_EQ(count(QStringLiteral("select QYND from GG_XTBL")), 2026); // the refused carry's period change rolled back
    // The argument is the year being closed: 2026 asks for openings in 2027, which exist, and 2027
    // asks for openings in 2028, which do not.
    EXPECT_TRUE(YearAlreadyCarried(db(), 2026));
    EXPECT_FALSE(YearAlreadyCarried(db(), 2027));
}

// A carry that fails on its last document leaves no document, no counter and no period change.
TEST_P(YearEndTest, AFailedCarryWritesNothing)
{
    // Without this table the partner lines cannot be written. The counts below then show whether
    // the other documents and the counters were undone with them.
    db().execute(QStringLiteral("drop table QCWLD_MX"));
    LoginContext ctx = Admin();
    EXPECT_THROW(CarryForward(db(), ctx, 2026), DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKCD_ZB")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKCD_MX")), 0);
    // The one header left here, and the one in QCWLD_ZB, are the 2026 openings from SetUp.
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKMD_ZB")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCWLD_ZB")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GG_LSH")), 0);
    EXPECT_EQ(count(QStringLiteral("select QYND from GG_XTBL")), 2026);
    // The login must not run ahead of the database: after a failure it still has its starting
    // value.
    EXPECT_EQ(ctx.PeriodYear, 0);
}

// A year without audited vouchers still carries its opening balances; an operator carries only
// the stock of the departments in the user's scope.
TEST_P(YearEndTest, YearWithoutVouchersCarriesItsOpeningBalances)
{
    // With all vouchers gone, each closing balance is simply its opening balance, so 1001 is
    // expected at 500 instead of 520.
    db().execute(QStringLiteral("delete from JZPZ_MX"));
    db().execute(QStringLiteral("delete from JZPZ_ZB"));
    LoginContext ctx = Admin();
    ctx.UserLoginName = QStringLiteral("lisi");
    ctx.UserCode = QStringLiteral("0101");
    ctx.UserNumber = QStringLiteral("0101");
    // The scope holds department codes already in SQL quotes; this user sees department 02 only.
    ctx.UserQX_BM = QStringLiteral("'02'");
    const YearEndResult res = CarryForward(db(), ctx, 2026);
    ASSERT_FALSE(res.accountDocument.isEmpty());
    using S = std::pair<QString, QString>;
    EXPECT_EQ(sides(QStringLiteral("1001")), S(QStringLiteral("500"), QString()));
    EXPECT_EQ(sides(QStringLiteral("2171,217101")), S(QString(), QStringLiteral("100")));
    EXPECT_EQ(sides(QStringLiteral("1131,C001")), S(QStringLiteral("80"), QString()));
    // C002 was known only through voucher V3. With neither an opening nor a movement it gets no
    // line.
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKMD_MX where ID = ? and KMID = '1131,C002'"), {res.accountDocument}), 0);
    // The scope limits the stock documents alone; the account balances checked above were carried
    // in full for the same user.
    ASSERT_EQ(res.stockDocuments.size(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select BMBM from QCKCD_ZB")).toString(), QStringLiteral("02"));
}

// The clean-up keeps the documents of the new year, the deferred expenses still to amortise and
// the new opening documents; it is refused before the carry.
TEST_P(YearEndTest, CleanUpRemovesOnlyRowsDatedBeforeTheNewYear)
{
    try {
        CleanUpYear(db(), 2026);
        FAIL() << "clean-up before the carry was accepted";
    } catch (const YearEndError &e) {
        EXPECT_EQ(e.message(), YearNotCarriedText(2027));
    }
    // All four receipts from SetUp are still there, so the refusal came before anything was
    // deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RKD_ZB")), 4);

    LoginContext ctx = Admin();
    CarryForward(db(), ctx, 2026);
    Connection &c = db();
    // Not audited, but dated in 2027. It has to stay, because the date decides and not the audit
    // flag.
    c.execute(QStringLiteral("insert into XSD_ZB (ID, RQ, DWBM, WJS, SH) values ('XS27', ?, 'C001', 10, 'F')"), {Day(2027, 1, 2)});
    c.execute(QStringLiteral("insert into XSD_MX (ID, XH, SPBM, SL) values ('XS27', 1, 'SP001', 1)"));
    // Gives the 2026 document XS1 a line of its own, to show that lines go together with their
    // header.
    c.execute(QStringLiteral("insert into XSD_MX (ID, XH, SPBM, SL) values ('XS1', 1, 'SP001', 1)"));
    c.execute(QStringLiteral("insert into XSD_JS (ID, XH, JSJE) values ('XS27', 1, 10)"));
    c.execute(QStringLiteral("insert into FSD_ZB (ID, RQ, SH) values ('FS1', ?, 'T')"), {Day(2026, 2, 1)});
    // WTX is the part still to amortise. FS1 has 100 left and stays although it is dated in 2026;
    // FS2 has 0 left and goes.
    c.execute(QStringLiteral("insert into FSD_MX (ID, XH, WTX) values ('FS1', 1, 100)"));
    c.execute(QStringLiteral("insert into FSD_ZB (ID, RQ, SH) values ('FS2', ?, 'T')"), {Day(2026, 2, 1)});
    c.execute(QStringLiteral("insert into FSD_MX (ID, XH, WTX) values ('FS2', 1, 0)"));
    c.execute(QStringLiteral("insert into GG_LOG (BM, LOGIN_TIME) values ('001', ?)"), {Day(2026, 12, 30)});
    c.execute(QStringLiteral("insert into GG_LOG (BM, LOGIN_TIME) values ('002', ?)"), {Day(2027, 1, 2)});
    // Stock rows belong to no year, so their number has to be the same before and after.
    const int stockRows = count(QStringLiteral("select count(*) from KC_KCDTB"));

    CleanUpYear(c, 2026);
    EXPECT_EQ(c.select(QStringLiteral("select ID from XSD_ZB")).rowCount(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select ID from XSD_ZB")).toString(), QStringLiteral("XS27"));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from XSD_MX")).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select ID from XSD_MX")).toString(), QStringLiteral("XS27"));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from XSD_JS")).toInt(), 1);
    // None of the four is left, not even the unaudited RK3 or RK0 from 2025. The 200 still open on
    // RK1 lives on in the new partner opening.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RKD_ZB")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from JZPZ_ZB")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from JZPZ_MX")), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("select ID from FSD_ZB")).toString(), QStringLiteral("FS1"));
    EXPECT_EQ(c.scalar(QStringLiteral("select ID from FSD_MX")).toString(), QStringLiteral("FS1"));
    EXPECT_EQ(c.scalar(QStringLiteral("select BM from GG_LOG")).toString(), QStringLiteral("002"));
    // The old opening documents are gone; the new ones and the stock stay.
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKMD_ZB where ID = 'KM2026'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKMD_MX where ID = 'KM2026'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCWLD_MX where ID = 'WL2026'")), 0);
    // The two stock headers and four partner lines are exactly what the carry wrote.
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCKCD_ZB")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QCWLD_MX")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KC_KCDTB")), stockRows);
}

// Clearing: refused on an enabled account set; never offers GSP records, the catalogue copy or
// the options row; empties the chosen tables whole.
TEST_P(YearEndTest, ClearingEmptiesOnlyOfferedTablesOfAnAccountSetNotYetEnabled)
{
    const RowSet list = ClearingTableList(db());
    QStringList names;
    for (int r = 0; r < list.rowCount(); ++r) {
        // Upper case makes the comparison independent of how the list spells the table names.
        names << list.text(r, u"TableName").toUpper();
        EXPECT_NE(list.text(r, u"IsType"), QStringLiteral("5"));
    }
    EXPECT_TRUE(names.contains(QStringLiteral("KC_KCDTB")));
    EXPECT_TRUE(names.contains(QStringLiteral("GG_LOG")));
    for (const char *never : {"GG_TB_ZB", "GG_TB_MX", "GG_XTBL"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(never))) << never;

    // The order matters: each case needs rows in KC_KCDTB to start with, and the last one empties
    // it. The two refused cases therefore come first.
    const struct {
        QStringList tables;
        bool enabled;
        bool refused;
    } cases[] = {
        {{QStringLiteral("KC_KCDTB"), QStringLiteral("RKD_ZB")}, true, true},
        {{QStringLiteral("KC_KCDTB"), QStringLiteral("GG_XTBL")}, false, true},
        {{QStringLiteral("KC_KCDTB"), QStringLiteral("RKD_ZB")}, false, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.tables.join(u',').toStdString());
        db().execute(QStringLiteral("update GG_XTBL set QYBJ = ?"), {k.enabled ? QStringLiteral("T") : QStringLiteral("F")});
        const int before = count(QStringLiteral("select count(*) from KC_KCDTB"));
        ASSERT_GT(before, 0);
        int progress = 0;
        if (k.refused) {
            // One table that is not offered, here GG_XTBL, refuses the whole request. KC_KCDTB
            // comes before it in the list and would be allowed alone, so its row count shows that
            // nothing was emptied on the way.
            EXPECT_THROW(ClearAccountTables(db(), k.tables, [&](int n) { progress = n; }), ExchangeError);
            EXPECT_EQ(count(QStringLiteral("select count(*) from KC_KCDTB")), before);
        } else {
            ClearAccountTables(db(), k.tables, [&](int n) { progress = n; });
            // The last progress value equals the number of tables in the request.
            EXPECT_EQ(progress, 2);
            EXPECT_EQ(count(QStringLiteral("select count(*) from KC_KCDTB")), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from RKD_ZB")), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from GG_XTBL")), 1);
        }
    }
    try {
        db().execute(QStringLiteral("update GG_XTBL set QYBJ = 'T'"));
        // BM_BM is asked for on an enabled set, and the message must give that state as the
        // reason. The progress callback is left out here, as it is optional.
        ClearAccountTables(db(), {QStringLiteral("BM_BM")});
        FAIL();
    } catch (const ExchangeError &e) {
        EXPECT_EQ(e.message(), kClearEnabledText);
    }
}

// Each TEST_P above runs once for every value in kBothKinds, and KindName supplies the suffix of
// the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, YearEndTest, kBothKinds, KindName);

} // namespace
