/*
 * Checks the two halves of price management: recalculating price columns from a base column by
 * percentages, and listing the devices whose prices are managed. AdjustPrices is tested on rows in
 * memory, since it changes the RowSet and returns an error text that is empty on success.
 * OpenPriceList is tested against an account set of each kind, where category, price conditions,
 * the flag for use and the user's rights together decide which devices appear. Both halves number
 * the price columns alike, with 0 for JJ, 1 for PFJ and 2 for LSJ.
 */
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "pricing/PriceManagement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Each pair gives JJ and PFJ as text, so that values such as 3.333 arrive exactly. LSJ starts at
// 99 to show whether an adjustment touched it, and P1 to P5 start without a value.
RowSet PriceRows(std::initializer_list<std::pair<const char *, const char *>> basePfj)
{
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("JJ"), FieldType::Number},
                 {QStringLiteral("PFJ"), FieldType::Number}, {QStringLiteral("LSJ"), FieldType::Number},
                 {QStringLiteral("P1"), FieldType::Number}, {QStringLiteral("P2"), FieldType::Number},
                 {QStringLiteral("P3"), FieldType::Number}, {QStringLiteral("P4"), FieldType::Number},
                 {QStringLiteral("P5"), FieldType::Number}});
    for (const auto &[jj, pfj] : basePfj) {
        const int r = rows.appendRow();
        rows.setValue(r, u"BM", QString::number(r));
        rows.setValue(r, u"JJ", QVariant::fromValue(Decimal::fromString(QString::fromLatin1(jj))));
        rows.setValue(r, u"PFJ", QVariant::fromValue(Decimal::fromString(QString::fromLatin1(pfj))));
        rows.setValue(r, u"LSJ", QVariant::fromValue(Decimal(99)));
    }
    return rows;
}

} // namespace

TEST(PriceAdjust, PercentagesFromTheBaseWithTheBaseReadAgainPerTarget)
{
    // The valid indexes are 0 to 7, one for each price column in PriceRows; an index past the end
    // gives an empty name.
    EXPECT_EQ(ManagedPriceColumn(0), QStringLiteral("JJ"));
    EXPECT_EQ(ManagedPriceColumn(7), QStringLiteral("P5"));
    EXPECT_EQ(ManagedPriceColumn(8), QString());

    RowSet rows = PriceRows({{"10", "12"}, {"3.333", "5"}});
    // Base 进价: 批发价 +0 rewrites it with the rounded base; 零售价 untouched; 售价一 +15.
    ASSERT_EQ(AdjustPrices(rows, {0, {QStringLiteral("0"), QString(), QStringLiteral("15")}}, 2), QString());
    EXPECT_EQ(rows.decimal(0, u"PFJ"), Decimal(10));
    EXPECT_EQ(rows.decimal(1, u"PFJ"), Decimal::fromString(u"3.33"));
    EXPECT_EQ(rows.decimal(0, u"LSJ"), Decimal(99));
    EXPECT_EQ(rows.decimal(0, u"P1"), Decimal::fromString(u"11.5"));
    EXPECT_EQ(rows.decimal(1, u"P1"), Decimal::fromString(u"3.83")); // 3.83295 half away from zero

    // Base 批发价, both 批发价 and 零售价 filled: 零售价 follows the new 批发价.
    rows = PriceRows({{"0", "100"}});
    // Entry 0 of the percentage list belongs to PFJ whichever column is the base. Here 100 + 10% =
    // 110 is stored first, then 110 + 50% = 165; the old base would have given 150.
    ASSERT_EQ(AdjustPrices(rows, {1, {QStringLiteral("10"), QStringLiteral("50")}}, 2), QString());
    EXPECT_EQ(rows.decimal(0, u"PFJ"), Decimal(110));
    EXPECT_EQ(rows.decimal(0, u"LSJ"), Decimal(165));

    // A bad percentage changes nothing; an empty list succeeds.
    rows = PriceRows({{"10", "12"}});
    // The first percentage is valid and would set PFJ to 10.5. PFJ staying at 12 shows that the
    // whole list is checked before a price is written.
    EXPECT_EQ(AdjustPrices(rows, {0, {QStringLiteral("5"), QStringLiteral("五")}}, 2),
              QStringLiteral("调价失败！原因：[调价幅度]在转换成数值时出错。"));
    EXPECT_EQ(rows.decimal(0, u"PFJ"), Decimal(12));
    RowSet empty = PriceRows({});
    EXPECT_EQ(AdjustPrices(empty, {0, {QStringLiteral("5")}}, 2), QString());
}

TEST(PriceAdjust, OutOfRangeResultsBecomeZero)
{
    MessageRecorder said;
    // Adding 100% gives 19999999998, which is out of range. The call still succeeds: the price
    // becomes 0 and one message names the column.
    RowSet rows = PriceRows({{"9999999999", "0"}});
    ASSERT_EQ(AdjustPrices(rows, {0, {QStringLiteral("100")}}, 2), QString());
    EXPECT_EQ(rows.decimal(0, u"PFJ"), Decimal());
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_TRUE(said.texts.first().contains(QStringLiteral("批发价")));
}

class PriceListTest : public AccountSetTest {};

TEST_P(PriceListTest, CategoryConditionsAndHiddenDevices)
{
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, LB, LSJ, PFJ, QY_FLAG, BJ) values"
                                "('A','甲','0101',10,8,'T',''),('B','乙','0102',20,15,'T',null),"
                                "('C','丙','0101',30,25,'T','*'),('D','丁','0201',10,8,'T',''),('E','戊','0101',10,8,'F','')"));
    LoginContext admin;
    admin.UserLoginName = kAdminLoginName;
    auto codes = [](const RowSet &rows) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out.join(u',');
    };
    // The category is a prefix, so "01" takes 0101 and 0102. C comes before B because its category
    // 0101 sorts before 0102. E is missing because its QY_FLAG is "F".
    EXPECT_EQ(codes(OpenPriceList(db(), admin, QStringLiteral("01"), {})), QStringLiteral("A,C,B"));
    // "%" alone stands for all categories. Condition index 2 is LSJ, so 30 and 20 pass and the two
    // devices at 10 do not.
    EXPECT_EQ(codes(OpenPriceList(db(), admin, QStringLiteral("%"), {{2, PriceCompare::Greater, QStringLiteral("15")}})),
              QStringLiteral("C,B"));
    EXPECT_EQ(codes(OpenPriceList(db(), admin, QStringLiteral("%"),
                                  {{2, PriceCompare::Less, QStringLiteral("25")}, {1, PriceCompare::Equal, QStringLiteral("8")}})),
              QStringLiteral("A,D"));
    // A condition that is not a number is ignored; wildcards in the category are literal.
    EXPECT_EQ(codes(OpenPriceList(db(), admin, QStringLiteral("01"), {{2, PriceCompare::Equal, QStringLiteral("x")}})),
              QStringLiteral("A,C,B"));
    // If the underscore worked as a wildcard, "0_" would match the categories 01 and 02 and list
    // devices.
    EXPECT_EQ(codes(OpenPriceList(db(), admin, QStringLiteral("0_"), {})), QString());
    // Without SEE_ALL_SP the starred device is hidden.
    LoginContext clerk;
    // C carries the star in BJ. B has null there and must stay visible, so a plain "not equal"
    // test in SQL would not do: null compared with a value is not true.
    clerk.UserCode = QStringLiteral("001");
    EXPECT_EQ(codes(OpenPriceList(db(), clerk, QStringLiteral("01"), {})), QStringLiteral("A,B"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PriceListTest, kBothKinds, KindName);
