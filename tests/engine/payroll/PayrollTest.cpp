/*
 * Checks payroll from its pure arithmetic up to the vouchers it books in the ledger. The TEST
 * cases need no database and cover bracket tax, item columns, line computation, button state and
 * voucher dates. The TEST_P cases share a fixture that prepares account codes, payroll items,
 * brackets and a login, then take a month through one path: build the sheet, save it, audit it,
 * book the accrual, book the payment. Undoing runs that path backwards, so a test that skips a
 * step expects a refusal. The later cases cover two connections racing, yearly summaries, line
 * tools and a closed period.
 */
#include "ledger/Vouchers.h"
#include "payroll/PayrollItems.h"
#include "payroll/PayrollSheet.h"
#include "payroll/PayrollSummary.h"

#include "support/AdminLogin.h"
#include "support/ClosedPeriod.h"
#include "support/TestSupport.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Amounts are written as text so that a value such as 0.045 is exact. A double literal would
// already carry a binary error, and the half-even ties below would no longer be ties.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromUtf8(text));
}

QVariant DV(const char *text)
{
    return QVariant::fromValue(D(text));
}

// Arguments are the lower bound, the upper bound, the rate in percent and the amount taken off
// after the rate. An upper bound of "0" marks the open top.
TaxBracket Bracket(const char *sx, const char *xx, const char *sl, const char *sskcs)
{
    return {D(sx), D(xx), D(sl), D(sskcs)};
}

// Brackets of our own: 3% to 1500, 10% less 105 to 4500, 20% less 555 above (open top).
QList<TaxBracket> OpenTable()
{
    // The deductions keep the tax continuous where two brackets meet. At 1500 both sides give 45
    // (3%, or 150 - 105), and at 4500 both give 345 (450 - 105, or 900 - 555). Changing a rate or
    // a bound means working out the deductions again.
    return {Bracket("0", "1500", "3", "0"), Bracket("1500", "4500", "10", "105"), Bracket("4500", "0", "20", "555")};
}

// Builds item rows in memory with the four columns the layout reads, so the layout can be tested
// without a database. KCXM "F" makes a row an earning and "T" a deduction. An empty list still
// yields the columns, which the limit test relies on when it appends its own rows.
RowSet Items(const QList<std::tuple<int, const char *, const char *, const char *>> &rows)
{
    RowSet items({{QStringLiteral("XH"), FieldType::Integer},
                  {QStringLiteral("XM"), FieldType::Text},
                  {QStringLiteral("KCXM"), FieldType::Text},
                  {QStringLiteral("SHOW"), FieldType::Text}});
    for (const auto &[xh, xm, kcxm, show] : rows)
        items.appendRow({xh, QString::fromUtf8(xm), QString::fromLatin1(kcxm), QString::fromLatin1(show)});
    return items;
}

// 基本工资 F1, 奖金 F2 (hidden), 社保 K1.
PayrollLayout ThreeItems()
{
    // The deduction stands between the two earnings on purpose: each kind is numbered by itself,
    // so 奖金 with XH 3 becomes F2, not F3.
    return PayrollLayoutOf(Items({{1, "基本工资", "F", "T"}, {2, "社保", "T", "T"}, {3, "奖金", "F", "F"}}));
}

} // namespace

// The tax is amount times rate less the deduction, and only the result is rounded to cents. For
// 10000 that is 2000 - 555 = 1445. On a tie the even cent wins: 1.5 gives 0.045 and becomes 0.04,
// while 2.5 gives 0.075 and becomes 0.08.
TEST(PayrollTax, BracketLookupRateDeductionAndHalfEvenCents)
{
    struct Case {
        const char *amount;
        bool on;
        const char *tax;
        const char *why;
    };
    const Case cases[] = {
        {"0", true, "0", "not above zero"},
        {"-100", true, "0", "negative"},
        {"1000", false, "0", "the box is off"},
        {"1000", true, "30", "first bracket"},
        {"1500", true, "45", "a shared edge takes the lower bracket"},
        {"1500.01", true, "45", "just above the edge: 150.001 - 105"},
        {"4500", true, "345", "upper edge of the middle bracket"},
        {"10000", true, "1445", "the open top"},
        {"0.25", true, "0.01", "0.0075 rounds up"},
        {"1050.25", true, "31.51", "31.5075"},
        {"1.5", true, "0.04", "0.045: a tie goes to the even cent"},
        {"2.5", true, "0.08", "0.075: a tie goes to the even cent"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IncomeTax(OpenTable(), D(c.amount), c.on), D(c.tax)) << c.why;

    // Without an open top an amount above every bracket finds none; so does a null bound.
    const QList<TaxBracket> closed = {Bracket("0", "1500", "3", "0")};
    EXPECT_EQ(IncomeTax(closed, D("2000"), true), Decimal());
    // A null lower bound must not be read as zero: with the open top it would then match 100 and
    // give a tax of 3.
    EXPECT_EQ(IncomeTax({TaxBracket{std::nullopt, D("0"), D("3"), D("0")}}, D("100"), true), Decimal());
    EXPECT_EQ(IncomeTax({}, D("100"), true), Decimal());
}

TEST(PayrollItemColumns, ItemsMapByPositionInOrderAndAreBounded)
{
    const PayrollLayout layout = ThreeItems();
    // The hidden item F2 is still among the selected columns. SHOW is carried in the layout as a
    // flag and does not remove the column, so a hidden item keeps its amount and counts in the
    // totals.
    EXPECT_EQ(layout.selectColumns().join(u','),
              QStringLiteral("ND,YF,BM,MC,F1,F2,YFXMHJ,K1,SDS,KCXMHJ,SFGZ,FYLX"));
    EXPECT_EQ(layout.amountColumns().join(u','), QStringLiteral("F1,F2,YFXMHJ,K1,SDS,KCXMHJ,SFGZ"));
    EXPECT_EQ(layout.earnings[1].name, QStringLiteral("奖金"));
    EXPECT_FALSE(layout.earnings[1].shown);
    EXPECT_EQ(PayrollEarningColumns().last(), QStringLiteral("F30"));
    EXPECT_EQ(PayrollDeductionColumns().last(), QStringLiteral("K20"));
    const TableDef *lines = Catalogue::builtIn().table(u"GZ_MX");
    ASSERT_TRUE(lines);
    // The column names are generated, so they are compared with the built-in table definition.
    // Raising a limit without adding the columns to GZ_MX fails here.
    for (const QString &c : PayrollEarningColumns() + PayrollDeductionColumns())
        EXPECT_TRUE(lines->column(c)) << c.toStdString();

    // The limits are 30 earnings and 20 deductions, the last columns being F30 and K20. Each round
    // builds one item too many and expects the text for its kind.
    for (const auto &[kind, count, text] : {std::tuple{"F", 31, kTooManyEarningsText}, {"T", 21, kTooManyDeductionsText}}) {
        RowSet many = Items({});
        for (int i = 1; i <= count; ++i)
            many.appendRow({i, QStringLiteral("项目"), QString::fromLatin1(kind), QStringLiteral("T")});
        // With one row removed the set is exactly at the limit and must be accepted, which pins
        // the edge from both sides.
        EXPECT_NO_THROW(PayrollLayoutOf([&] { RowSet r = many; r.removeRow(0); return r; }()));
        try {
            PayrollLayoutOf(many);
            ADD_FAILURE() << kind;
        } catch (const ServiceError &e) {
            EXPECT_EQ(e.message(), text);
        }
    }

    // The save checks: the order number wins over the name.
    RowSet rows = Items({{1, "基本工资", "F", "T"}, {2, "", "F", "T"}});
    rows.appendRow();
    FillNewPayrollItem(rows, 2);
    EXPECT_EQ(rows.text(2, u"KCXM"), QStringLiteral("F"));
    EXPECT_EQ(rows.text(2, u"SHOW"), QStringLiteral("T"));
    // The second argument gives the order in which rows are checked, and the first fault met is
    // the one reported. Row 2 lacks both number and name, row 1 only the name, so visiting row 2
    // first reports 序号 and visiting row 1 first reports 项目名称. A row of -1 means nothing was found.
    EXPECT_EQ(CheckPayrollItems(rows, {0, 2, 1}).field, QStringLiteral("序号"));
    EXPECT_EQ(CheckPayrollItems(rows, {0, 1, 2}).field, QStringLiteral("项目名称"));
    EXPECT_EQ(CheckPayrollItems(rows, {0}).row, -1);
}

// Traced for the first case: earnings 8000 less 500 less the free 3500 leave 4000 taxable, and
// 4000 at 10% less 105 is 295. Deductions then total 500 + 295 = 795 and the pay is 7205. The
// 3500.3333 case shows that totals keep their four decimals: 0.3333 at 3% is 0.009999, rounded to
// 0.01, and the pay stays 3500.3233.
TEST(PayrollCompute, EveryLineFromItsItemsWithTaxOnlyRounded)
{
    const PayrollLayout layout = ThreeItems();
    RowSet lines = EmptyPayrollLines(layout);
    struct Case {
        const char *f1, *f2, *k1;
        bool on;
        const char *yfxmhj, *sds, *kcxmhj, *sfgz;
    };
    const Case cases[] = {
        {"8000", "", "500", true, "8000", "295", "795", "7205"},        // taxable 4000
        {"8000", "", "500", false, "8000", "0", "500", "7500"},
        {"3000", "1000", "500", true, "4000", "0", "500", "3500"},      // 3500 is free, the hidden item counts
        {"3500.3333", "", "", true, "3500.3333", "0.01", "0.01", "3500.3233"},
        {"", "", "", true, "0", "0", "0", "0"},
    };
    for (const Case &c : cases) {
        RowSet one = lines;
        one.appendRow();
        // Empty text is stored as null, not zero, so the cases also prove that a null amount adds
        // nothing to a total.
        for (const auto &[col, v] : {std::pair{u"F1", c.f1}, {u"F2", c.f2}, {u"K1", c.k1}})
            one.setValue(0, col, *v ? DV(v) : QVariant());
        ComputePayroll(one, layout, OpenTable(), c.on);
        EXPECT_EQ(one.decimal(0, u"YFXMHJ"), D(c.yfxmhj)) << c.f1;
        EXPECT_EQ(one.decimal(0, u"SDS"), D(c.sds)) << c.f1;
        EXPECT_EQ(one.decimal(0, u"KCXMHJ"), D(c.kcxmhj)) << c.f1;
        EXPECT_EQ(one.decimal(0, u"SFGZ"), D(c.sfgz)) << c.f1;
    }
}

// The four rows are the stages a month passes through: open, audited, accrued, paid. At each stage
// only the next step forward and the undoing of the latest step are offered, so an accrued month
// can be paid or lose its accrual, but its audit can't be cancelled. The account box closes once
// the payment exists.
TEST(PayrollState, ButtonsFollowAuditAndVouchers)
{
    struct Case {
        const char *sh, *jt, *zf;
        // audit, cancel, makeJT, delJT, viewJT, makeZF, delZF, viewZF, editable, account
        std::array<bool, 10> on;
    };
    const Case cases[] = {
        {"F", "F", "F", {1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"T", "F", "F", {0, 1, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"T", "T", "F", {0, 0, 0, 1, 1, 1, 0, 0, 0, 1}},
        {"T", "T", "T", {0, 0, 0, 0, 1, 0, 1, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        PayrollHeader h;
        h.sh = QString::fromLatin1(c.sh);
        h.jt = QString::fromLatin1(c.jt);
        h.zf = QString::fromLatin1(c.zf);
        const PayrollState s = PayrollStateOf(h);
        // The order here must match the list beside the array in Case. All ten values are plain
        // bools, so a swapped pair would still compile.
        const std::array<bool, 10> got{s.audit,        s.cancelAudit, s.makeAccrual,   s.deleteAccrual, s.viewAccrual,
                                       s.makePayment, s.deletePayment, s.viewPayment, s.editable,      s.accountBox};
        EXPECT_EQ(got, c.on) << c.sh << c.jt << c.zf;
    }
    // The accrual is dated on the last day of the payroll month or on the working date, whichever
    // comes first. February 2026 seen from March 5 gives February 28, while March itself gives
    // March 5 because March 31 is still ahead.
    EXPECT_EQ(AccrualVoucherDate(QStringLiteral("2026"), QStringLiteral("2"), QDate(2026, 3, 5)), QDate(2026, 2, 28));
    EXPECT_EQ(AccrualVoucherDate(QStringLiteral("2025"), QStringLiteral("12"), QDate(2026, 3, 5)), QDate(2025, 12, 31));
    EXPECT_EQ(AccrualVoucherDate(QStringLiteral("2026"), QStringLiteral("3"), QDate(2026, 3, 5)), QDate(2026, 3, 5));
}

// ---- On both kinds ----

class PayrollTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked for here. Without this check the lines below would go on to use a
        // database that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = BuiltInAdminLogin();
        const std::pair<const char *, const char *> codes[] = {
            {"现金", "1001"},       {"银行存款", "1002"},        {"管理费用", "6602"},
            {"管理人员工资", "660201"}, {"营业费用", "6601"},      {"销售人员工资", "660101"},
            {"应付工资", "2211"},     {"主营业务税金及附加", "6403"}, {"应交税金", "2221"},
            {"个人所得税", "222101"},
        };
        // Vouchers are compared by account code, so the accounts are given known codes by name. A
        // code extends its parent's, as 660201 does 6602, and the voucher tests expect the
        // parent's code in KM1BM.
        for (const auto &[name, code] : codes)
            db().execute(QStringLiteral("update GG_KM set KMBM = ? where KMMC = ?"),
                         {QString::fromLatin1(code), QString::fromUtf8(name)});
        SavePayrollItems(db(), Items({{1, "基本工资", "F", "T"}, {2, "社保", "T", "T"}, {3, "奖金", "F", "F"}}));
        PutBrackets({{1, "0", "1500", "3", "0"}, {2, "1500", "4500", "10", "105"}, {3, "4500", "0", "20", "555"}});
    }

    // Loading first gives a row set with the right columns, which is then emptied and refilled.
    // The save replaces the stored table, so a test may call this again to swap the brackets from
    // SetUp for its own.
    void PutBrackets(const QList<std::tuple<int, const char *, const char *, const char *, const char *>> &rows)
    {
        RowSet b = LoadTaxBrackets(db());
        b.clearRows();
        for (const auto &[js, sx, xx, sl, sskcs] : rows)
            b.appendRow({js, DV(sx), DV(xx), DV(sl), DV(sskcs)});
        SaveTaxBrackets(db(), b);
    }

    // A month with one line per (code, expense type, earnings, deductions).
    PayrollSheet Sheet(const char *nd, const char *yf,
                       const QList<std::tuple<const char *, const char *, const char *, const char *>> &lines)
    {
        // The sheet exists only in memory when this returns; the caller saves or audits it. The
        // lines are added to whatever the month already holds, so a month that was stored before
        // would keep its old lines as well.
        PayrollSheet s = LoadPayrollSheet(db(), LoadPayrollLayout(db()), QString::fromLatin1(nd),
                                          QString::fromLatin1(yf), m_login.UserDisplayName);
        // Only F1 and K1 are filled. F2 and the totals stay unset until ComputePayroll or the
        // audit works them out, so a test that compares totals has to run one of the two first.
        for (const auto &[bm, fylx, f1, k1] : lines) {
            const int r = s.lines.appendRow();
            s.lines.setValue(r, u"BM", QString::fromLatin1(bm));
            s.lines.setValue(r, u"MC", QStringLiteral("员工") + QString::fromLatin1(bm));
            s.lines.setValue(r, u"FYLX", QString::fromUtf8(fylx));
            s.lines.setValue(r, u"F1", DV(f1));
            s.lines.setValue(r, u"K1", DV(k1));
        }
        return s;
    }

    // Saves before auditing, so the month is already stored when the audit runs and remains
    // stored, unaudited, if the audit refuses. The sheet is passed by reference because its
    // amounts and header are updated, and later voucher calls depend on that header.
    void Audit(PayrollSheet &s, bool taxOn = true)
    {
        SavePayrollSheet(db(), s);
        AuditPayroll(db(), s, LoadPayrollLayout(db()), LoadTaxTable(db()), taxOn, m_login);
    }

    RowSet VoucherLines(const QString &id)
    {
        return db().select(QStringLiteral("select XH, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE from JZPZ_MX "
                                          "where ID = ? order by XH"),
                           {id});
    }

    int Count(const char *table)
    {
        // A table name can't be bound as a query parameter, so it is put into the text. Pass only
        // literal names.
        return db().scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))).toInt();
    }

    LoginContext m_login;
};

TEST_P(PayrollTest, OverlappingBracketsAnswerByTheLowestBoundThenTheNumber)
{
    // JS order would find the narrow bracket first; SX order finds the wide one.
    PutBrackets({{1, "1000", "3000", "20", "0"}, {2, "0", "5000", "10", "0"}, {3, "0", "5000", "30", "0"}});
    // All three brackets cover 2000. The two that start at 0 come before the one that starts at
    // 1000, and of those two the lower JS wins, which gives 10% or 200. The others would give 400
    // and 600.
    EXPECT_EQ(IncomeTax(LoadTaxTable(db()), D("2000"), true), D("200"));
    RowSet b = LoadTaxBrackets(db());
    ASSERT_EQ(b.rowCount(), 3);
    b.appendRow();
    FillNewTaxBracket(b, 3);
    // The new row is numbered after the existing 1 to 3.
    EXPECT_EQ(b.integer(3, u"JS"), 4);
}

// Only 管理费用 goes into glfy; the other types, the empty one included, go into yyfy, so the two
// always add up to the whole pay. The lines are entered out of order to show that loading sorts
// them by BM.
TEST_P(PayrollTest, SaveTotalsByExpenseTypeAndLoadsTheMonthBack)
{
    PayrollSheet s = Sheet("2026", "2", {{"002", "营业费用", "5000", "0"}, {"001", "管理费用", "8000", "500"},
                                         {"003", "", "1000", "0"}, {"004", "其它", "2000", "100"}});
    EXPECT_FALSE(s.header.stored);
    EXPECT_EQ(s.header.zbr, m_login.UserDisplayName);
    ComputePayroll(s.lines, LoadPayrollLayout(db()), LoadTaxTable(db()), true);
    SavePayrollSheet(db(), s);
    const PayrollHeader h = LoadPayrollHeader(db(), QStringLiteral("2026"), QStringLiteral("2"));
    EXPECT_TRUE(h.stored);
    EXPECT_EQ(h.zbr, m_login.UserDisplayName);
    EXPECT_EQ(h.glfy, D("7205"));
    // 5000 less the free 3500 leaves 1500 taxable, a tax of 45 and a pay of 4955. The lines of
    // 1000 and 1900 stay below the free amount and carry no tax.
    EXPECT_EQ(h.yyfy, D("4955") + D("1000") + D("1900"));
    EXPECT_EQ(h.zje, h.glfy + h.yyfy);
    EXPECT_EQ(h.sds, D("295") + D("45"));
    const PayrollSheet back = LoadPayrollSheet(db(), LoadPayrollLayout(db()), QStringLiteral("2026"),
                                               QStringLiteral("2"), QString());
    EXPECT_EQ(ColumnTexts(back.lines), (QStringList{"001", "002", "003", "004"}));
    EXPECT_EQ(back.lines.decimal(0, u"SFGZ"), D("7205"));
    // The helper never sets YF on a line, so the month seen here was filled in by the saving or
    // the loading.
    EXPECT_EQ(back.lines.text(3, u"YF"), QStringLiteral("2"));

    // A line without name or code is reported, the name first.
    RowSet bad = back.lines;
    // Both fields are emptied first so that the order of the checks shows; filling in the name
    // then lets the missing code come up.
    bad.setValue(2, u"MC", QString());
    bad.setValue(2, u"BM", QString());
    EXPECT_EQ(CheckPayrollLines(bad).row, 2);
    EXPECT_EQ(CheckPayrollLines(bad).field, QStringLiteral("姓名"));
    bad.setValue(2, u"MC", QStringLiteral("某"));
    EXPECT_EQ(CheckPayrollLines(bad).field, QStringLiteral("编码"));
}

TEST_P(PayrollTest, AuditRecomputesWhatWasEditedAndRefusesZeroPay)
{
    PayrollSheet s = Sheet("2026", "1", {{"001", "管理费用", "8000", "500"}});
    ComputePayroll(s.lines, LoadPayrollLayout(db()), LoadTaxTable(db()), true);
    SavePayrollSheet(db(), s);
    // Edited after "计算" and never computed again.
    s.lines.setValue(0, u"F1", DV("9000"));
    // Without the recomputation the audit would book the 7205 worked out for 8000 instead of the
    // pay for 9000.
    Audit(s);
    const PayrollHeader h = LoadPayrollHeader(db(), QStringLiteral("2026"), QStringLiteral("1"));
    EXPECT_EQ(h.sh, QStringLiteral("T"));
    EXPECT_EQ(h.shr, m_login.UserDisplayName);
    // taxable 5000: 1000 - 555 = 445; 9000 - 500 - 445.
    EXPECT_EQ(h.zje, D("8055"));
    EXPECT_EQ(h.sds, D("445"));
    EXPECT_EQ(s.lines.decimal(0, u"SFGZ"), D("8055"));
    EXPECT_TRUE(s.header.audited());
    // An audited month is not rewritten.
    EXPECT_THROW(SavePayrollSheet(db(), s), ServiceError);

    // Earnings of 500 less deductions of 500 leave nothing to pay. The helper has stored the sheet
    // before the audit refuses it, so the header can be read back below and must still say "F", as
    // must the copy in memory.
    PayrollSheet zero = Sheet("2026", "2", {{"001", "管理费用", "500", "500"}});
    try {
        Audit(zero);
        ADD_FAILURE() << "a zero sheet was audited";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kZeroPayText);
    }
    EXPECT_EQ(LoadPayrollHeader(db(), QStringLiteral("2026"), QStringLiteral("2")).sh, QStringLiteral("F"));
    EXPECT_FALSE(zero.header.audited());
}

// A voucher holds a debit for each expense total that isn't zero, one credit to 2211 for their
// sum, and a tax pair on 6403 and 222101 only when there is tax. In the first case 7205 + 3000 =
// 10205 is credited and the pair carries 295. In the fourth, 5500 is taxable, so the tax is 1100 -
// 555 = 545.
TEST_P(PayrollTest, AccrualLinesFollowWhichTotalsAreZero)
{
    struct Case {
        const char *yf;
        QList<std::tuple<const char *, const char *, const char *, const char *>> lines;
        QStringList expected; // KMBM:debit:credit per XH
    };
    const Case cases[] = {
        {"1",
         {{"001", "管理费用", "8000", "500"}, {"002", "营业费用", "3000", "0"}},
         {"660201:7205:", "660101:3000:", "2211::10205", "6403:295:", "222101::295"}},
        {"2", {{"002", "营业费用", "3000", "0"}}, {"660101:3000:", "2211::3000"}},
        {"3", {{"001", "管理费用", "3000", "0"}}, {"660201:3000:", "2211::3000"}},
        {"4", {{"001", "管理费用", "9000", "0"}}, {"660201:8455:", "2211::8455", "6403:545:", "222101::545"}},
    };
    for (const Case &c : cases) {
        PayrollSheet s = Sheet("2026", c.yf, c.lines);
        Audit(s);
        const QString n = MakeAccrualVoucher(db(), s, m_login);
        EXPECT_EQ(s.header.jt, QStringLiteral("T"));
        EXPECT_EQ(s.header.pzhJt, n);
        const RowSet lines = VoucherLines(n);
        QStringList got;
        for (int r = 0; r < lines.rowCount(); ++r) {
            // Leaving out a zero line must not leave a gap: XH runs from 1 without holes.
            EXPECT_EQ(lines.integer(r, u"XH"), r + 1);
            // A null amount is written as empty text, so the expected strings also require the
            // unused side of a line to be null. A stored zero would show up as "0" and fail.
            auto amount = [&](const char16_t *col) {
                return lines.value(r, col).isNull() ? QString() : lines.decimal(r, col).toString();
            };
            got << lines.text(r, u"KMBM") + u':' + amount(u"JFJE") + u':' + amount(u"DFJE");
        }
        EXPECT_EQ(got, c.expected) << c.yf;
    }
    // The first case in full: levels, names, header.
    const QString first = LoadPayrollHeader(db(), QStringLiteral("2026"), QStringLiteral("1")).pzhJt;
    // The first six digits are the voucher date, here January 31, 2026, and the last ones count
    // up. The number serves as the voucher's ID as well as its PZH.
    EXPECT_EQ(first, QStringLiteral("260131000300001"));
    const RowSet l = VoucherLines(first);
    EXPECT_EQ(l.text(0, u"KM1BM"), QStringLiteral("6602"));
    EXPECT_EQ(l.text(0, u"KM2BM"), QStringLiteral("660201"));
    EXPECT_EQ(l.text(0, u"KMQC"), QStringLiteral("管理费用 - 管理人员工资"));
    EXPECT_EQ(l.text(4, u"KM1BM"), QStringLiteral("2221"));
    EXPECT_EQ(l.text(4, u"KMQC"), QStringLiteral("应交税金 - 个人所得税"));
    const RowSet h = db().select(
        QStringLiteral("select RQ, PZH, PZZ, FJS, ZDR, SHR, DJLX, DJMC, SH from JZPZ_ZB where ID = ?"), {first});
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.dateTime(0, u"RQ").date(), QDate(2026, 1, 31));
    EXPECT_EQ(h.text(0, u"PZH"), first);
    EXPECT_EQ(h.text(0, u"DJLX"), QStringLiteral("JTGZ"));
    EXPECT_EQ(h.text(0, u"DJMC"), QStringLiteral("计提工资"));
    EXPECT_EQ(h.text(0, u"SH"), QStringLiteral("T"));
    EXPECT_EQ(h.text(0, u"ZDR"), m_login.UserDisplayName);
    EXPECT_EQ(db().scalar(QStringLiteral("select ZY from JZPZ_MX where ID = ? and XH = 1"), {first}).toString(),
              QStringLiteral("计提2026年1月工资"));
    // Month 3 ends after the working date 2026-03-05.
    EXPECT_EQ(LoadPayrollHeader(db(), QStringLiteral("2026"), QStringLiteral("3")).pzhJt,
              QStringLiteral("260305000300001"));
}

// Walks one month forward to the payment and then back, with refusals tested at the points where a
// step is missing or comes too early. The same sheet object is used throughout, because each call
// updates its header and the next call reads it.
TEST_P(PayrollTest, PaymentNumbersAndDeletionInReverseOrder)
{
    // A three-level bank account and the list the payment box offers.
    for (const auto &[id, bm, mc, qc, cc] :
         {std::tuple{"1001", "1001", "现金", "现金", 1}, {"1002", "1002", "银行存款", "银行存款", 1},
          {"1002,100201", "100201", "工行", "银行存款 - 工行", 2},
          {"1002,100201,10020101", "10020101", "基本户", "银行存款 - 工行 - 基本户 ", 3}})
        db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, CC, QY_FLAG) values (?, ?, ?, ?, ?, 'T')"),
                     {QString::fromLatin1(id), QString::fromLatin1(bm), QString::fromUtf8(mc), QString::fromUtf8(qc), cc});
    // A parent comes directly before its children, and a third-level name is indented by leading
    // spaces, so the flat list reads as a tree. MC is therefore for display; the payment below
    // takes ID, BM and QC.
    const RowSet accounts = PaymentAccounts(db());
    EXPECT_EQ(ColumnTexts(accounts), (QStringList{"1001", "1002", "100201", "10020101"}));
    EXPECT_EQ(accounts.text(3, u"MC"), QStringLiteral("      基本户"));

    PayrollSheet s = Sheet("2026", "2", {{"001", "管理费用", "3000", "0"}});
    Audit(s);
    EXPECT_THROW(MakePaymentVoucher(db(), s, {QStringLiteral("1002,100201,10020101"), QStringLiteral("10020101"),
                                              QStringLiteral("银行存款 - 工行 - 基本户")},
                                    m_login),
                 ServiceError); // no accrual yet
    const QString jt = MakeAccrualVoucher(db(), s, m_login);
    // The accrual exists by now, so the only thing left to refuse is the empty account.
    try {
        MakePaymentVoucher(db(), s, {}, m_login);
        ADD_FAILURE();
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kNoPaymentAccountText);
    }
    const QString zf = MakePaymentVoucher(
        db(), s, {accounts.text(3, u"ID"), accounts.text(3, u"BM"), accounts.text(3, u"QC")}, m_login);
    // Both on the working date's prefix for accrual of February's end and payment on 03-05.
    EXPECT_EQ(jt, QStringLiteral("260228000300001"));
    EXPECT_EQ(zf, QStringLiteral("260305000300001"));
    const RowSet l = VoucherLines(zf);
    ASSERT_EQ(l.rowCount(), 2);
    EXPECT_EQ(l.text(0, u"KMBM"), QStringLiteral("2211"));
    EXPECT_EQ(l.decimal(0, u"JFJE"), D("3000"));
    // The level codes come from the account's ID, which lists the path from the top:
    // "1002,100201,10020101" fills KM1BM to KM3BM, and KMBM holds the last one. The trailing space
    // in the stored QC is gone in the voucher.
    EXPECT_EQ(l.text(1, u"KM1BM"), QStringLiteral("1002"));
    EXPECT_EQ(l.text(1, u"KM2BM"), QStringLiteral("100201"));
    EXPECT_EQ(l.text(1, u"KM3BM"), QStringLiteral("10020101"));
    EXPECT_EQ(l.text(1, u"KMBM"), QStringLiteral("10020101"));
    EXPECT_EQ(l.text(1, u"KMQC"), QStringLiteral("银行存款 - 工行 - 基本户"));
    EXPECT_EQ(l.decimal(1, u"DFJE"), D("3000"));
    EXPECT_EQ(PaymentVoucherAccount(db(), zf), QStringLiteral("10020101"));
    EXPECT_EQ(db().scalar(QStringLiteral("select DJLX from JZPZ_ZB where ID = ?"), {zf}).toString(),
              QStringLiteral("ZFGZ"));

    // The next payroll voucher of this user and day continues the sequence.
    PayrollSheet m3 = Sheet("2026", "3", {{"001", "管理费用", "3000", "0"}});
    Audit(m3);
    // An accrual and a payment on the same date share one count: the payment took 1 on March 5, so
    // this accrual gets 2.
    EXPECT_EQ(MakeAccrualVoucher(db(), m3, m_login), QStringLiteral("260305000300002"));

    // Reverse order: the accrual cannot go while paid, the audit not while accrued.
    EXPECT_EQ(AccrualDeletionRefusal(db(), s.header), kDeleteAccrualPaidText);
    EXPECT_THROW(DeleteAccrualVoucher(db(), s, m_login), ServiceError);
    try {
        CancelPayrollAudit(db(), s, m_login);
        ADD_FAILURE();
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kCancelBookedText);
    }
    // Deleting the payment clears its flag and number in the header and removes the detail lines,
    // which takes the month back to the accrued stage where it can be paid again.
    DeletePaymentVoucher(db(), s, m_login);
    EXPECT_EQ(s.header.zf, QStringLiteral("F"));
    EXPECT_TRUE(s.header.pzhZf.isEmpty());
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from JZPZ_MX where ID = ?"), {zf}));
    EXPECT_TRUE(PayrollStateOf(s.header).makePayment);

    // A voucher removed elsewhere: refused, flags and number stay.
    db().execute(QStringLiteral("delete from JZPZ_ZB where ID = ?"), {jt});
    EXPECT_EQ(AccrualDeletionRefusal(db(), s.header), kVoucherMissingText);
    EXPECT_THROW(DeleteAccrualVoucher(db(), s, m_login), ServiceError);
    const PayrollHeader kept = LoadPayrollHeader(db(), QStringLiteral("2026"), QStringLiteral("2"));
    EXPECT_EQ(kept.jt, QStringLiteral("T"));
    EXPECT_EQ(kept.pzhJt, jt);

    // March was never paid, so it can go all the way back: first the accrual, then the audit,
    // after which the sheet is editable again.
    DeleteAccrualVoucher(db(), m3, m_login);
    EXPECT_EQ(m3.header.jt, QStringLiteral("F"));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from JZPZ_MX where ID = ?"), {QStringLiteral("260305000300002")}));
    CancelPayrollAudit(db(), m3, m_login);
    EXPECT_FALSE(m3.header.audited());
    EXPECT_TRUE(PayrollStateOf(m3.header).editable);
}

// The month is audited before the threads start, so both find it ready for an accrual and the race
// is only about booking it. The voucher count alone would not show a wrong number in the month, so
// that is looked up too.
TEST_P(PayrollTest, TwoPcsPressingTheAccrualAtOnceLeaveOneVoucher)
{
    PayrollSheet s = Sheet("2026", "2", {{"001", "管理费用", "3000", "0"}});
    Audit(s);
    std::latch start(2);
    std::atomic<int> made{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            // Each thread has its own connection, sheet and login copy. Only the latch and the two
            // atomic counters are shared for writing.
            Connection conn(QStringLiteral("pc%1").arg(i));
            conn.open(fresh().params());
            PayrollSheet mine = LoadPayrollSheet(conn, LoadPayrollLayout(conn), QStringLiteral("2026"),
                                                 QStringLiteral("2"), QString());
            LoginContext login = m_login;
            // Both sheets are loaded before this point, so neither thread can learn from its own
            // copy that the other has booked. The refusal must come from the state in the
            // database.
            start.arrive_and_wait();
            try {
                MakeAccrualVoucher(conn, mine, login);
                ++made;
            } catch (const std::exception &) {
                ++refused; // changed meanwhile, or the file kind's other writer held the lock
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(Count("JZPZ_ZB"), 1);
    const QString number = LoadPayrollHeader(db(), QStringLiteral("2026"), QStringLiteral("2")).pzhJt;
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from JZPZ_ZB where ID = ?"), {number}));
}

// Audited months are 1, 10, 11, 12 and 2, chosen because their texts begin alike: a match by
// prefix would add months 10 to 12 to L1. Tax is off, so the pay equals the earnings. The
// unaudited March and the year 2025 must not appear in any figure.
TEST_P(PayrollTest, SummariesCountAuditedMonthsOnlyAndKeepMonthOneApart)
{
    // An empty year.
    RowSet none = PayrollByEmployee(db(), QStringLiteral("2026"));
    ASSERT_EQ(none.rowCount(), 1);
    EXPECT_EQ(none.text(0, u"MC"), kPayrollTotalText);
    // With nothing to add up the total row is still there, but its sum is null rather than zero.
    EXPECT_TRUE(none.value(0, u"HJ").isNull());
    RowSet noMonths = PayrollByMonth(db(), QStringLiteral("2026"));
    ASSERT_EQ(noMonths.rowCount(), 1);
    EXPECT_EQ(noMonths.text(0, u"YF"), kPayrollTotalText);
    EXPECT_TRUE(noMonths.value(0, u"ZJE").isNull());

    for (const auto &[yf, amount] : {std::pair{"1", "3000"}, {"10", "3100"}, {"11", "3200"}, {"12", "3300"}, {"2", "3400"}}) {
        PayrollSheet s = Sheet("2026", yf, {{"001", "管理费用", amount, "0"}, {"002", "营业费用", "100", "0"}});
        Audit(s, false);
    }
    PayrollSheet unaudited = Sheet("2026", "3", {{"001", "管理费用", "9999", "0"}});
    SavePayrollSheet(db(), unaudited);
    PayrollSheet otherYear = Sheet("2025", "1", {{"001", "管理费用", "7777", "0"}});
    Audit(otherYear, false);

    const RowSet e = PayrollByEmployee(db(), QStringLiteral("2026"));
    ASSERT_EQ(e.rowCount(), 3);
    EXPECT_EQ(ColumnTexts(e, u"MC"), (QStringList{"员工001", "员工002", kPayrollTotalText}));
    EXPECT_EQ(e.decimal(0, u"L1"), D("3000"));
    EXPECT_EQ(e.decimal(0, u"L10"), D("3100"));
    EXPECT_EQ(e.decimal(0, u"L11"), D("3200"));
    EXPECT_EQ(e.decimal(0, u"L12"), D("3300"));
    EXPECT_EQ(e.decimal(0, u"L2"), D("3400"));
    EXPECT_TRUE(e.value(0, u"L3").isNull());
    // 3000 + 3100 + 3200 + 3300 + 3400 = 16000 for employee 001, and five times 100 for employee
    // 002. L3 stays null even in the total row, because March has only an unaudited sheet.
    EXPECT_EQ(e.decimal(0, u"HJ"), D("16000"));
    EXPECT_EQ(e.decimal(1, u"HJ"), D("500"));
    EXPECT_EQ(e.decimal(2, u"L1"), D("3100"));
    EXPECT_EQ(e.decimal(2, u"HJ"), D("16500"));
    EXPECT_TRUE(e.value(2, u"L3").isNull());

    const RowSet m = PayrollByMonth(db(), QStringLiteral("2026"));
    // YF is text, so month 10 sorts before month 2. Row 1 is therefore October with 3100 + 100,
    // and row 5 is the total.
    EXPECT_EQ(ColumnTexts(m, u"YF"), (QStringList{"1", "10", "11", "12", "2", kPayrollTotalText}));
    EXPECT_EQ(m.decimal(1, u"ZJE"), D("3200"));
    EXPECT_EQ(m.decimal(5, u"ZJE"), D("16500"));

    // Clearing the unaudited sheets names what goes, and keeps the audited ones.
    PayrollSheet old = Sheet("2024", "5", {{"001", "管理费用", "1", "0"}});
    SavePayrollSheet(db(), old);
    const QList<UnauditedYear> years = UnauditedSheets(db());
    ASSERT_EQ(years.size(), 2);
    const QString question = UnauditedDeletionQuestion(years);
    EXPECT_TRUE(question.contains(QStringLiteral("2024年1个月"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("2026年1个月"))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("清除所有未审核数据后将不能再恢复，您确信要继续吗?")));
    // The result counts sheets, not lines: March 2026 and May 2024. Left are five audited months
    // with two lines each and the one of 2025 with one line, which makes 6 headers and 11 lines.
    EXPECT_EQ(DeleteUnauditedSheets(db()), 2);
    EXPECT_EQ(Count("GZ_ZB"), 6);
    EXPECT_EQ(Count("GZ_MX"), 11);
    EXPECT_TRUE(UnauditedSheets(db()).isEmpty());
}

TEST_P(PayrollTest, LineToolsTakeEmployeesCopyMonthsAndClearAmounts)
{
    db().execute(QStringLiteral("insert into BM_YG(ID, BM, MC, DLMC, QY_FLAG) values ('0001', '003', '王五', 'ww', 'T'), "
                                "('0002', '001', '张三', 'zs', 'T'), ('0003', '002', '超级', 'sa', 'T'), "
                                "('0004', '004', '无名', null, 'T'), ('0005', '005', '停用', 'ty', 'F')"));
    const PayrollLayout layout = LoadPayrollLayout(db());
    RowSet lines = EmptyPayrollLines(layout);
    AppendPayrollEmployees(lines, PayrollEmployees(db()), QStringLiteral("2026"), QStringLiteral("4"));
    AppendPayrollEmployees(lines, PayrollEmployees(db()), QStringLiteral("2026"), QStringLiteral("4"));
    // Of the five employees only 001 and 003 are taken: 002 has the login name sa, 004 has none,
    // and 005 is switched off by QY_FLAG. The second call adds them again, since appending doesn't
    // look for codes already on the sheet.
    EXPECT_EQ(ColumnTexts(lines), (QStringList{"001", "003", "001", "003"}));
    EXPECT_EQ(lines.text(0, u"FYLX"), kAdminExpense);

    PayrollSheet jan = Sheet("2026", "1", {{"001", "营业费用", "3000", "100"}});
    SavePayrollSheet(db(), jan);
    RowSet copy = EmptyPayrollLines(layout);
    // The source month comes before the target rows and the target month after them. Copied lines
    // take the target month, and the source needs only to be saved, not audited.
    AppendPayrollLinesOf(db(), layout, QStringLiteral("2026"), QStringLiteral("1"), copy, QStringLiteral("2026"),
                         QStringLiteral("5"));
    ASSERT_EQ(copy.rowCount(), 1);
    EXPECT_EQ(copy.text(0, u"YF"), QStringLiteral("5"));
    EXPECT_EQ(copy.decimal(0, u"F1"), D("3000"));
    EXPECT_EQ(copy.text(0, u"FYLX"), kSalesExpense);
    // Clearing sets the amounts to null, totals included, and keeps who the line is for and its
    // expense type.
    ClearPayrollAmounts(copy, layout);
    EXPECT_TRUE(copy.value(0, u"F1").isNull());
    EXPECT_TRUE(copy.value(0, u"SFGZ").isNull());
    EXPECT_EQ(copy.text(0, u"BM"), QStringLiteral("001"));
    EXPECT_EQ(copy.text(0, u"FYLX"), kSalesExpense);
}

// A PC signed in while March was current; another closes March. The accrual, the payment of a
// month accrued before the close and the deletion of that accrual are refused with the period
// message, nothing written or removed, and the login follows.
TEST_P(PayrollTest, AClosedPeriodTakesNoMorePayrollVouchers)
{
    // February accrued before its close, on its last day.
    PayrollSheet accrued = Sheet("2026", "2", {{"001", "管理费用", "3000", "0"}});
    // February has to be accrued while its period is still open, because the payment and the
    // deletion tested below need an existing accrual.
    Audit(accrued);
    const QString jt = MakeAccrualVoucher(db(), accrued, m_login);
    OpenMarch2026(db(), m_login);
    PayrollSheet march = Sheet("2026", "3", {{"001", "管理费用", "3000", "0"}});
    Audit(march);
    CloseMarchElsewhere(fresh());

    const PaymentAccount cash{QStringLiteral("1001"), QStringLiteral("1001"), QStringLiteral("现金")};
    struct Case {
        const char *name;
        std::function<void(LoginContext &)> write;
        PayrollSheet *sheet;
    };
    // The lambdas hold the sheets by reference, so all three cases work on the same two objects.
    // That is sound only as long as each write is refused and leaves its sheet as it was.
    const Case cases[] = {
        {"Accrual", [&](LoginContext &l) { MakeAccrualVoucher(db(), march, l); }, &march},
        {"Payment", [&](LoginContext &l) { MakePaymentVoucher(db(), accrued, cash, l); }, &accrued},
        {"DeletionOfAnAccrual", [&](LoginContext &l) { DeleteAccrualVoucher(db(), accrued, l); }, &accrued},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefusedAfterTheClose(c.write, m_login, kVoucherDateName);
        // The one voucher left is February's accrual: a booked accrual or payment would make it 2,
        // a deletion 0.
        EXPECT_EQ(Count("JZPZ_ZB"), 1);
        const PayrollHeader h = LoadPayrollHeader(db(), c.sheet->header.nd, c.sheet->header.yf);
        EXPECT_EQ(h.pzhJt, c.sheet == &accrued ? jt : QString());
        EXPECT_TRUE(h.pzhZf.isEmpty());
    }
    const RowSet flags = db().select(QStringLiteral("select YF, JT, ZF from GZ_ZB where ND = '2026' order by YF"));
    ASSERT_EQ(flags.rowCount(), 2);
    // The text reads JT and ZF of February, then of March: February is still accrued and unpaid,
    // March has neither.
    EXPECT_EQ(flags.text(0, u"JT") + flags.text(0, u"ZF") + flags.text(1, u"JT") + flags.text(1, u"ZF"),
              QStringLiteral("TFFF"));
}

// Runs each TEST_P once for every value in kBothKinds, with KindName supplying the ending of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Kinds, PayrollTest, kBothKinds, KindName);
