// The stock-batch line filler of maintenance plans and records: a table of condition sets over
// one fixture with the lines each gives, in their order, on both kinds.
#include "gsp/StockLines.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

// A fixed day in place of the clock, from which the fixture's dates are counted and which is
// passed to the filler, so the results do not change with the day of the run.
const QDate kToday(2026, 3, 5);

// The fixture places its stock rows just inside and just outside each limit, so a condition that
// is off by one day gives a different list.
class StockLinesTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The categories 0101 and 0102 share the prefix 01 and 02 does not. B1 carries the mark
        // that skipMarked leaves out, and D1 is out of use.
        db().execute(S("insert into BM_SP(BM, MC, TM, JP, LB, BJ, QY_FLAG) values "
                       "('A1', '输液器', '690001', 'SYQ', '0101', '', 'T'), ('B1', '纱布', '690002', 'SB', '02', '*', 'T'), "
                       "('C1', '棉签', '690003', 'MQ', '0102', '', 'T'), ('D1', '停用件', '690004', 'TYJ', '01', '', 'F')"));
        db().execute(S("insert into SP_SPLIT(SPBM, SPLIT_SPBM) values ('B1X', 'C1')"));
        // A key variety of the sub-department 0101 only.
        db().execute(S("insert into GSP_ZDYHPZ(BMBM, SPBM) values ('0101', 'A1'), ('01', 'C1')"));
        // Counts whole days from kToday and sets the hour separately: at(30, 18) is 4 April 2026
        // at 18:00. The hours show whether limits are compared by day or by time.
        const auto at = [](int days, int hour = 0) { return QDateTime(kToday.addDays(days), QTime(hour, 0)); };
        struct Row {
            const char *dept, *ck, *device, *batch;
            int qty;
            QDateTime expiry, in;
        } const rows[] = {
            {"01", "K1", "A1", "P2", 5, at(30, 18), at(-91)}, // expires on the 30th day, late in the day
            {"01", "K2", "A1", "P1", 3, at(10), at(-90, 23)}, // in stock 90 whole days only
            {"01", "K1", "A1", "P1", 2, at(10), at(-100)},    // the same batch in another warehouse
            {"01", "K1", "A1", "P3", 0, at(5), at(-200)},     // nothing left
            {"01", "K1", "B1", "Q1", 4, at(31), at(-10)},     // marked, one day beyond 30
            {"01", "K1", "C1", "R1", 1, at(-1, 23), at(-5)},  // expired yesterday
            {"02", "K1", "C1", "R2", 6, at(0), at(-300)},     // another department, expires today
        };
        for (const Row &r : rows)
            db().execute(S("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, YXQZ, RKRQ, DWMC) values (?, ?, ?, ?, ?, ?, ?, '甲公司')"),
                         {S(r.dept), S(r.ck), S(r.device), S(r.batch), r.qty, r.expiry, r.in});
    }
    // Reduces each line to device/batch in the order returned and keeps repeats, so one comparison
    // covers choice, order and number of lines.
    QStringList lines(const QString &dept, const StockLineConditions &c)
    {
        const RowSet rows = StockBatchLines(db(), dept, c, kToday);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"SPBM") + u'/' + rows.text(r, u"SCPH");
        return out;
    }
};

TEST_P(StockLinesTest, EachConditionSetGivesItsLinesInOrder)
{
    struct Case {
        const char *what;
        StockLineConditions c;
        QStringList expected;
    };
    // Starts each case from default conditions and changes only what the case is about; the other
    // conditions stay off.
    auto with = [](auto change) {
        StockLineConditions c;
        change(c);
        return c;
    };
    // C1 comes before B1 because the lines follow the categories 0101, 0102 and 02. P3 is missing
    // throughout, as its quantity is 0. Within 30 days includes P2, which expires late on day 30,
    // but neither B1 on day 31 nor C1, already expired. Above 90 days drops the batch that came in
    // exactly 90 days ago; above 89 brings it back. The key variety A1 is set for 0101 and so does
    // not count for 01.
    const Case cases[] = {
        {"no condition", {}, {S("A1/P1"), S("A1/P1"), S("A1/P2"), S("C1/R1"), S("B1/Q1")}},
        {"one device", with([](auto &c) { c.device = S("A1"); }), {S("A1/P1"), S("A1/P1"), S("A1/P2")}},
        {"category prefix", with([](auto &c) { c.category = S("01"); }), {S("A1/P1"), S("A1/P1"), S("A1/P2"), S("C1/R1")}},
        {"category all", with([](auto &c) { c.category = S("%"); }), {S("A1/P1"), S("A1/P1"), S("A1/P2"), S("C1/R1"), S("B1/Q1")}},
        {"key variety of the department itself", with([](auto &c) { c.keyVarieties = true; }), {S("C1/R1")}},
        {"split part", with([](auto &c) { c.splitParts = true; }), {S("C1/R1")}},
        {"expiry within 30 days", with([](auto &c) { c.expiryDays = 30; }), {S("A1/P1"), S("A1/P1"), S("A1/P2")}},
        {"expiry within 9 days", with([](auto &c) { c.expiryDays = 9; }), {}},
        {"in stock above 90 days", with([](auto &c) { c.stockDays = 90; }), {S("A1/P1"), S("A1/P2")}},
        {"in stock above 89 days", with([](auto &c) { c.stockDays = 89; }), {S("A1/P1"), S("A1/P1"), S("A1/P2")}},
        {"marked left out", with([](auto &c) { c.skipMarked = true; }), {S("A1/P1"), S("A1/P1"), S("A1/P2"), S("C1/R1")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lines(S("01"), c.c), c.expected) << c.what;
    // An expiry limit of 0 is a condition of its own, unlike a limit not set, and still includes
    // what expires today.
    StockLineConditions expiring;
    expiring.expiryDays = 0;
    EXPECT_EQ(lines(S("02"), expiring), QStringList{S("C1/R2")}) << "expires today";

    const RowSet rows = StockBatchLines(db(), S("01"), with([](auto &c) { c.device = S("A1"); }), kToday);
    EXPECT_EQ(rows.text(0, u"GHQY"), S("甲公司"));
    EXPECT_EQ(rows.text(0, u"SPMC"), S("输液器"));
}

TEST_P(StockLinesTest, TypedTextsAndDayBoxes)
{
    const RowSet found = FindStockLineDevices(db(), S("01"), S("690001"));
    ASSERT_EQ(found.rowCount(), 1);
    // The stock is summed over the department's batches and warehouses: 5 + 3 + 2 + 0 = 10, in one
    // line for the device.
    EXPECT_EQ(Decimal::fromVariant(found.value(0, u"KCSL")), Decimal(10));
    EXPECT_EQ(FindStockLineDevices(db(), S("01"), S("TYJ")).rowCount(), 0); // out of use
    // Q is contained in SYQ and MQ, which makes two; SB has none.
    EXPECT_EQ(FindStockLineDevices(db(), S("01"), S("Q")).rowCount(), 2);   // pinyin contains

    // While the box is not ticked its text is ignored, so abc is accepted and no days are set.
    // Once ticked, the text must be a number, and blanks around it are allowed.
    std::optional<int> days;
    EXPECT_TRUE(StockLineDays(false, S("abc"), days));
    EXPECT_FALSE(days);
    EXPECT_FALSE(StockLineDays(true, S("abc"), days));
    EXPECT_TRUE(StockLineDays(true, S(" 45 "), days));
    EXPECT_EQ(days, 45);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, StockLinesTest, kBothKinds, KindName);
