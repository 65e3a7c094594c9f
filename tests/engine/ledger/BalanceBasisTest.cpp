// The balance basis: spans of a range with the to date's whole day, audited vouchers only, an
// account's movements at each level, items, transfers, the direct opening figures and the
// one-year rule.
#include "ledger/BalanceBasis.h"
#include "ledger/LedgerReports.h"
#include "reports/ReportQuery.h"
#include "reports/ResultTable.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "ledger/Vouchers.h"
#include "sql/Catalogue.h"
#include "sql/Transaction.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Writes eight vouchers around March 2026, placed so that a wrong date limit, audit check or level
// would change a sum. The expected figures in the tests below come from these amounts plus the
// opening documents that a test adds.
class BalanceBasisTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this method by itself, and the
        // database may not be usable then.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct V {
            const char *pzh;
            QDateTime rq;
            const char *sh, *djlx;
            const char *km1, *km2, *km3, *dw;
            int jf, df;
        };
        const QDate from(2026, 3, 1), to(2026, 3, 31);
        // V1 lies before March, V2 at the first moment of the period and V3 late on its last day.
        // V4 is not audited, and its 999 would show in any sum that let it in. V5 is the transfer,
        // V6 falls after the period, V7 in the year before, and V8 is on another account.
        const V vouchers[] = {
            {"V1", QDateTime(QDate(2026, 2, 10), QTime(9, 0)), "T", "SG", "1122", "112201", "11220101", "C01", 100, 0},
            {"V2", QDateTime(from, QTime(0, 0)), "T", "SG", "1122", "112201", "", "C02", 40, 0},
            {"V3", QDateTime(to, QTime(23, 30)), "T", "SG", "1122", "112202", "", "", 0, 15},
            {"V4", QDateTime(QDate(2026, 3, 15), QTime(0, 0)), "F", "SG", "1122", "112201", "", "", 999, 0},
            {"V5", QDateTime(QDate(2026, 3, 20), QTime(0, 0)), "T", "JZ", "1122", "", "", "", 7, 0},
            {"V6", QDateTime(QDate(2026, 4, 1), QTime(0, 0)), "T", "SG", "1122", "112201", "", "", 5, 0},
            {"V7", QDateTime(QDate(2025, 12, 31), QTime(0, 0)), "T", "SG", "1122", "112201", "", "", 3, 0},
            {"V8", QDateTime(QDate(2026, 3, 10), QTime(0, 0)), "T", "SG", "6001", "", "", "", 0, 20},
        };
        Transaction tx(db());
        for (const V &v : vouchers) {
            MachineVoucher m;
            m.pzh = QString::fromLatin1(v.pzh);
            m.rq = v.rq.date();
            m.sh = QString::fromLatin1(v.sh);
            m.djlx = QString::fromLatin1(v.djlx);
            VoucherLine l;
            l.zy = QStringLiteral("测试");
            // The three level columns hold the path of the line and decide at which accounts it
            // counts. A level that is not used stays empty.
            l.km1bm = QString::fromLatin1(v.km1);
            l.km2bm = QString::fromLatin1(v.km2);
            l.km3bm = QString::fromLatin1(v.km3);
            l.kmbm = l.km1bm;
            l.dwbm = QString::fromLatin1(v.dw);
            if (v.jf)
                l.jfje = Decimal(v.jf);
            if (v.df)
                l.dfje = Decimal(v.df);
            m.lines = {l};
            WriteVoucher(db(), m);
            // The voucher was written with a bare date. This puts the exact time back, without
            // which V3 would not test the late hour of the to date.
            db().execute(QStringLiteral("update JZPZ_ZB set RQ = ? where PZH = ?"), {v.rq, m.pzh});
        }
        tx.commit();
    }
};

TEST_P(BalanceBasisTest, MovementsBySpanLevelItemAndTransfers)
{
    const BalanceRange march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    struct Case {
        const char *name;
        const char *code;
        // Counted from 0, so 0 looks in KM1BM and 2 in KM3BM. LevelColumn, tested further down,
        // counts from 1.
        int level;
        MovementSpan span;
        const char *item; // DWBM code, empty: none
        bool withoutTransfers;
        int jf, df;
    };
    // For 1122 the period holds V2 and V5 on the debit side, 40 + 7 = 47, and V3 with 15 on the
    // credit side. Without transfers V5 drops out and 40 remains. The year to date adds V1: 100 +
    // 47 = 147. V7 is left out of the span before the period, which starts with the year.
    const Case cases[] = {
        {"before the period: February, not last year", "1122", 0, MovementSpan::BeforePeriod, "", false, 100, 0},
        {"the period: the from date and late on the to date", "1122", 0, MovementSpan::Period, "", false, 47, 15},
        {"the period without transfers", "1122", 0, MovementSpan::Period, "", true, 40, 15},
        {"year to date", "1122", 0, MovementSpan::YearToDate, "", false, 147, 15},
        {"second level", "112201", 1, MovementSpan::Period, "", false, 40, 0},
        {"third level", "11220101", 2, MovementSpan::BeforePeriod, "", false, 100, 0},
        {"an item narrows the lines", "112201", 1, MovementSpan::Period, "C01", false, 0, 0},
        {"an item's lines", "112201", 1, MovementSpan::YearToDate, "C01", false, 100, 0},
    };
    for (const Case &c : cases) {
        // An unset filter means all lines. It is filled just for the cases that name an item.
        std::optional<AuxFilter> item;
        if (*c.item != 0)
            item = AuxFilter{QStringLiteral("DWBM"), QString::fromLatin1(c.item)};
        const Movement m =
            AccountMovement(db(), QString::fromLatin1(c.code), c.level, march, c.span, item, c.withoutTransfers);
        EXPECT_EQ(m.debit, Decimal(c.jf)) << c.name;
        EXPECT_EQ(m.credit, Decimal(c.df)) << c.name;
    }
    const RowSet paths = PathMovements(db(), march, MovementSpan::Period);
    // Four different paths moved in March: 1122 with 112201, 1122 with 112202, 1122 alone for the
    // transfer, and 6001. The row is then searched by its code, so the test does not depend on the
    // order.
    ASSERT_EQ(paths.rowCount(), 4);
    int second = -1;
    for (int r = 0; r < paths.rowCount(); ++r)
        if (paths.text(r, u"KM2BM") == u"112202")
            second = r;
    ASSERT_GE(second, 0);
    EXPECT_EQ(paths.decimal(second, u"DF"), Decimal(15));
}

TEST_P(BalanceBasisTest, DirectionOpeningFiguresAndTheYearRule)
{
    // The balance is taken from the account's own side: debit minus credit for 借, credit minus
    // debit for 贷. So 10 and 3 give 7 and -7.
    EXPECT_EQ(SideBalance(QStringLiteral("借"), Decimal(10), Decimal(3)), Decimal(7));
    EXPECT_EQ(SideBalance(QStringLiteral("贷"), Decimal(10), Decimal(3)), Decimal(-7));
    EXPECT_EQ(BalanceDirectionText(QStringLiteral("贷"), Decimal()), QStringLiteral("平"));
    // A negative balance keeps the account's own direction and does not switch to the other one;
    // just a zero balance reads 平.
    EXPECT_EQ(BalanceDirectionText(QStringLiteral("贷"), Decimal(-7)), QStringLiteral("贷"));
    EXPECT_EQ(LevelColumn(3), QStringLiteral("KM3BM"));

    // The three documents get identical lines, but Q2 is not audited and Q3 belongs to 2025. A
    // result of 50 and not 100 or 150 shows that Q1 alone was read.
    db().execute(QStringLiteral("insert into QCKMD_ZB(ID, RQ, SH) values('Q1', ?, 'T'), ('Q2', ?, 'F'), ('Q3', ?, 'T')"),
                 {QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2026, 1, 1), QTime()),
                  QDateTime(QDate(2025, 1, 1), QTime())});
    for (const char *id : {"Q1", "Q2", "Q3"})
        db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, NC_JF, LJ_DF) values(?, '1122,1122C01', '1122C01', 50, 5)"),
                     {QString::fromLatin1(id)});
    const OpeningFigures f = DirectOpeningFigures(db(), 2026, QStringLiteral("1122C01"));
    EXPECT_EQ(f.ncJf, Decimal(50));
    EXPECT_EQ(f.ljDf, Decimal(5));
    // A column left empty in the document counts as zero.
    EXPECT_EQ(f.ncDf, Decimal());

    MessageRecorder messages;
    // Twelve days are refused because they cross a year's end, while the full calendar year below
    // is accepted. The rule is about the year, not the length.
    EXPECT_FALSE(CheckBalanceRange({QDate(2025, 12, 25), QDate(2026, 1, 5)}));
    EXPECT_EQ(messages.texts, QStringList{kCrossYearText});
    EXPECT_TRUE(CheckBalanceRange({QDate(2026, 1, 1), QDate(2026, 12, 31)}));
}

TEST_P(BalanceBasisTest, TrialBalanceOpensAtEnablingAddsVouchersAndTotals)
{
    // Clears the accounts the set came with, so that the rows of the result follow from the four
    // inserted below.
    db().execute(QStringLiteral("delete from BM_KM"));
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, QY_FLAG) values"
                                "('1122', '1122', '应收账款', '1', '借', 0, 'T'), ('1001', '1001', '现金', '1', '借', 0, 'T'),"
                                "('2202', '2202', '应付账款', '2', '贷', 0, 'T'), ('6001', '6001', '主营业务收入', '5', '贷', 0, 'T')"));
    db().execute(QStringLiteral("insert into QCKMD_ZB(ID, RQ, SH) values('Q1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime())});
    db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FL, FX, NC_JF, YE_JF) values('Q1', '1122', '1122', '1', '借', 500, 500)"));
    db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FL, FX, NC_DF, YE_DF) values('Q1', '2202', '2202', '2', '贷', 500, 500)"));
    // The opening of 1122 is the document's 500 plus V1 from February, 600. March adds 47 and
    // takes 15, which closes at 632.
    const RowSet rows = TrialBalanceRows(db(), {QDate(2026, 3, 1), QDate(2026, 3, 31)});
    QStringList codes;
    for (int r = 0; r < rows.rowCount(); ++r)
        codes << rows.text(r, u"KMBM");
    // Cash has neither an opening balance nor vouchers; the revenue has vouchers only.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1122"), QStringLiteral("2202"), QStringLiteral("6001"), kTrialTotalCode}));
    struct Cell {
        int row;
        const char *column;
        // A negative number can mark an empty cell here because none of the expected amounts is
        // below zero.
        int value; // -1: empty
    };
    // 6001 has no opening document but does have a voucher, so its opening is 0 and not empty, and
    // it closes at 20. The total row adds the columns: 15 + 20 = 35 credit in the period, 500 + 20
    // = 520 credit at the end. The sides need not agree, since the test vouchers have one line
    // each.
    const Cell cells[] = {
        {0, "QCJFYE", 600}, {0, "BQJFJE", 47}, {0, "BQDFJE", 15}, {0, "QMJFYE", 632}, {0, "QMDFYE", -1},
        {1, "QCDFYE", 500}, {1, "BQJFJE", -1}, {1, "QMDFYE", 500},
        {2, "QCDFYE", 0},   {2, "BQDFJE", 20}, {2, "QMDFYE", 20},
        {3, "QCJFYE", 600}, {3, "QCDFYE", 500}, {3, "BQJFJE", 47}, {3, "BQDFJE", 35}, {3, "QMJFYE", 632}, {3, "QMDFYE", 520},
    };
    for (const Cell &c : cells) {
        const QVariant v = rows.value(c.row, QString::fromLatin1(c.column));
        if (c.value < 0) {
            EXPECT_TRUE(v.isNull()) << c.row << " " << c.column;
            continue;
        }
        EXPECT_EQ(rows.decimal(c.row, QString::fromLatin1(c.column)), Decimal(c.value)) << c.row << " " << c.column;
    }
    EXPECT_EQ(rows.text(3, u"KMMC"), kTrialTotalName);

    // The report frame's run gives the same rows, the total last; a range over two years none.
    const ReportDefinition &report = TrialBalanceReport();
    ResultTable table = MakeResultTable(report);
    ReportEnv env;
    env.db = &db();
    ReportRequest request;
    request.from = QDate(2026, 3, 1);
    request.to = QDate(2026, 3, 31);
    RunReport(report, env, request, table);
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.rows().text(3, u"KMBM"), kTrialTotalCode);
    EXPECT_EQ(table.rows().decimal(3, u"QMDFYE"), Decimal(520));
    MessageRecorder messages;
    // Only the from date moves, so the range now runs from December 2025 to March 2026. The table
    // still holds the four rows of the first run, and the refused run must leave it empty.
    request.from = QDate(2025, 12, 1);
    RunReport(report, env, request, table);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(messages.texts, QStringList{kCrossYearText});
}

TEST_P(BalanceBasisTest, BalanceTableRollsPathsUpEveryLevelAndFilters)
{
    db().execute(QStringLiteral("delete from BM_KM"));
    // The category row 1 and the disabled 6002, which has no movements, must not appear among the
    // rows. The others form a path of three levels next to accounts that have no children.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, QY_FLAG) values"
                                "('1', '1', '资产类', '*', '借', null, 'T'),"
                                "('1001', '1001', '现金', '1', '借', 0, 'T'), ('1122', '1122', '应收账款', '1', '借', 0, 'T'),"
                                "('1122,112201', '112201', '货款', '1122', '借', 1, 'T'),"
                                "('1122,112201,11220101', '11220101', '总部', '1122,112201', '借', 2, 'T'),"
                                "('1122,112202', '112202', '其他', '1122', '借', 1, 'T'),"
                                "('6001', '6001', '主营业务收入', '5', '贷', 0, 'T'), ('6002', '6002', '停用', '5', '贷', 0, 'F')"));
    db().execute(QStringLiteral("insert into QCKMD_ZB(ID, RQ, SH) values('Q1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime())});
    // Year start 1000, then 300 debit and 100 credit before enabling, which gives the 1200 that
    // 1001 both opens and closes with, as no voucher touches it.
    db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FL, FX, NC_JF, LJ_JF, LJ_DF, YE_JF) "
                                "values('Q1', '1001', '1001', '1', '借', 1000, 300, 100, 1200)"));
    const RowSet rows = BalanceTableRows(db(), {QDate(2026, 3, 1), QDate(2026, 3, 31)});
    QStringList codes;
    for (int r = 0; r < rows.rowCount(); ++r)
        codes << rows.text(r, u"KMBM");
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1001"), QStringLiteral("1122"), QStringLiteral("112201"),
                                  QStringLiteral("11220101"), QStringLiteral("112202"), QStringLiteral("6001")}));
    // The name is indented by level; at the third level this makes four spaces.
    EXPECT_EQ(rows.text(3, u"KMMC"), QStringLiteral("    总部"));
    struct Cell {
        int row;
        const char *column;
        int value; // kEmpty: empty
    };
    // A real -15 is among the expected values, so the sign cannot mark an empty cell as in the
    // trial balance test.
    constexpr int kEmpty = -999999;
    // Movements roll up from the deepest account: V1 on 11220101 gives 100 there, in 112201 and in
    // 1122. Row 1 closes at 100 + 47 - 15 = 132, which is 140 from 112201, -15 from 112202 and the
    // 7 of V5 posted on 1122 itself. Row 4 has a credit on a debit account and shows -15 on its
    // own side, not 15 on the other.
    const Cell cells[] = {
        {0, "NCYE_JF", 1000}, {0, "QCFS_JF", 300}, {0, "QCFS_DF", 100}, {0, "QCYE_JF", 1200}, {0, "QMYE_JF", 1200},
        {0, "BNLJ_JF", 300},  {0, "BQFS_JF", kEmpty},  {0, "QCYE_DF", kEmpty},
        {1, "QCFS_JF", 100},  {1, "BQFS_JF", 47},  {1, "BQFS_DF", 15},  {1, "QMYE_JF", 132}, {1, "BNLJ_JF", 147},
        {2, "QCFS_JF", 100},  {2, "BQFS_JF", 40},  {2, "QMYE_JF", 140},
        {3, "QCFS_JF", 100},  {3, "BQFS_JF", kEmpty},  {3, "QMYE_JF", 100},
        {4, "BQFS_DF", 15},   {4, "QMYE_JF", -15},
        {5, "BQFS_DF", 20},   {5, "QMYE_DF", 20},  {5, "QCYE_DF", kEmpty},  {5, "QMYE_JF", kEmpty},
    };
    for (const Cell &c : cells) {
        const QVariant v = rows.value(c.row, QString::fromLatin1(c.column));
        if (c.value == kEmpty) {
            EXPECT_TRUE(v.isNull()) << c.row << " " << c.column;
            continue;
        }
        EXPECT_EQ(rows.decimal(c.row, QString::fromLatin1(c.column)), Decimal(c.value)) << c.row << " " << c.column;
    }
    // The result lists row indexes. The level is the deepest one shown, but levels above it stay
    // in: level 2 under 1122 gives rows 1, 2 and 4 and hides the third-level row 3.
    EXPECT_EQ(BalanceTableShown(rows, 1, QStringLiteral("%")), (QList<int>{0, 1, 5}));
    EXPECT_EQ(BalanceTableShown(rows, 2, QStringLiteral("1122")), (QList<int>{1, 2, 4}));
    // The filter compares the start of the account code, not the category. 6001 belongs to
    // category 5, so 5 finds nothing and 6 finds it.
    EXPECT_EQ(BalanceTableShown(rows, 3, QStringLiteral("5")), QList<int>{});
    EXPECT_EQ(BalanceTableShown(rows, 3, QStringLiteral("6")), QList<int>{5});
}

INSTANTIATE_TEST_SUITE_P(Kinds, BalanceBasisTest, kBothKinds, KindName);

} // namespace
