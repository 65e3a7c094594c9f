/*
 * Checks how a grid's designed columns, the decimals per field and a user's stored rows combine
 * into the layout shown, and how grid rows are sorted. The GridLayoutRules tests work on values in
 * memory. GridLayoutTest saves and loads layouts and reads the decimals in a newly built account
 * set, once for each kind in kBothKinds. In a resolved layout an unset caption or width means that
 * the designed one stays, so the tests keep unset apart from a real value.
 */
#include "accounts/AccountSets.h"
#include "services/DecimalFormats.h"
#include "services/GridLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

TEST(GridLayoutRules, CostColumnsByBracketedName)
{
    // The name is looked up together with its brackets, regardless of case, so jj counts as [JJ].
    EXPECT_TRUE(IsCostColumn(QStringLiteral("CBJJ")));
    EXPECT_TRUE(IsCostColumn(QStringLiteral("jj")));
    EXPECT_FALSE(IsCostColumn(QStringLiteral("J")));      // the brackets are part of the item
    EXPECT_FALSE(IsCostColumn(QStringLiteral("DJ")));
    // DJ is no cost column by itself; the extra list passed by the caller makes it one.
    EXPECT_TRUE(IsCostColumn(QStringLiteral("DJ"), QStringLiteral("[DJ][JE]")));
    EXPECT_FALSE(IsCostColumn(QString()));
}

TEST(GridLayoutRules, DecimalsComeFromTheFirstListingRow)
{
    DecimalFormats f;
    // DJ stands in both lists, and the row added first decides: 0 decimals, not 3. The commas at
    // both ends let a name be matched whole.
    f.add(0, QStringLiteral(",DJ,LSJ,"));
    f.add(3, QStringLiteral(",SL,DJ,"));
    EXPECT_EQ(f.decimalsOf(QStringLiteral("DJ")), 0);
    EXPECT_EQ(f.decimalsOf(QStringLiteral("sl")), 3);
    EXPECT_EQ(f.decimalsOf(QStringLiteral("J")), std::nullopt);   // ",J," is not in ",DJ,"
    // No decimals gives "0." with the point kept, and decimalsOfFormat below reads that form back
    // as 0.
    EXPECT_EQ(f.displayFormat(QStringLiteral("DJ")), QStringLiteral("0."));
    EXPECT_EQ(f.displayFormat(QStringLiteral("SL")), QStringLiteral("0.000"));
    // JE is in neither list and falls back to two decimals.
    EXPECT_EQ(f.displayFormat(QStringLiteral("JE")), QStringLiteral("0.00"));
    EXPECT_EQ(DecimalFormats::decimalsOfFormat(QStringLiteral("0.")), 0);
    EXPECT_EQ(DecimalFormats::decimalsOfFormat(QStringLiteral("0.0000")), 4);
    // Halves are rounded away from zero: 2.5 gives 3 and -2.345 gives -2.35, where rounding to
    // even would give 2 and -2.34.
    EXPECT_EQ(DecimalFormats::formatValue(Decimal::fromString(u"2.5"), 0), QStringLiteral("3"));
    EXPECT_EQ(DecimalFormats::formatValue(Decimal::fromString(u"-2.345"), 2), QStringLiteral("-2.35"));
}

TEST(GridLayoutRules, ResolveAppliesDecimalsRowsAndCostHiding)
{
    const QList<GridColumnDesign> design{
        {QStringLiteral("BM"), ColumnKind::Text, false, QStringLiteral("编码"), 80, true},
        {QStringLiteral("DJ"), ColumnKind::Decimal, false, QStringLiteral("单价"), 60, true},
        {QStringLiteral("JE"), ColumnKind::Decimal, false, QStringLiteral("金额"), 60, false},
        {QStringLiteral("CBJJ"), ColumnKind::Decimal, false, QStringLiteral("成本"), 60, true},
        {QStringLiteral("RQ"), ColumnKind::Date, false, QStringLiteral("日期"), 60, true},
    };
    DecimalFormats decimals;
    decimals.add(0, QStringLiteral(",DJ,"));
    // The leading number is the column's index in the design. Columns 1 and 4 have no row, so they
    // show what happens without a user setting.
    const QList<GridLayoutRow> rows{
        {0, QStringLiteral("编码"), QStringLiteral("器械编码"), 120, true},
        {2, QStringLiteral("金额"), QString(), 90, true},
        {3, QStringLiteral("成本"), QString(), 50, true},
    };

    // The arguments after the decimals say that there is a grid key, pass the stored rows, ask for
    // 5 frozen columns, hide the cost columns and name no extra ones.
    ResolvedGridLayout r = ResolveGridLayout(design, decimals, true, rows, 5, true, {});
    EXPECT_EQ(r.frozenColumns, std::nullopt);   // as many as there are columns: nothing frozen
    EXPECT_EQ(r.columns[0].caption, QStringLiteral("器械编码"));
    EXPECT_EQ(r.columns[0].width, 120);
    EXPECT_EQ(r.columns[1].displayFormat, QStringLiteral("0."));
    EXPECT_EQ(r.columns[1].decimals, 0);
    EXPECT_TRUE(r.columns[1].rightAlignTitle);
    // No stored row covers DJ, so its width stays unset although its decimals are resolved.
    EXPECT_EQ(r.columns[1].width, std::nullopt);
    EXPECT_EQ(r.columns[2].displayFormat, QStringLiteral("0.00"));
    EXPECT_EQ(r.columns[2].caption, std::nullopt);   // an empty user caption keeps the designed one
    EXPECT_TRUE(r.columns[2].visible);               // the row shows a column designed hidden
    EXPECT_FALSE(r.columns[3].visible);              // cost hidden although the row shows it
    EXPECT_EQ(r.columns[4].displayFormat, QStringLiteral("YYYY-MM-DD"));
    EXPECT_FALSE(r.columns[0].rightAlignTitle);

    // Two of five columns can be frozen. Cost hiding is now off, so both DJ and CBJJ stay visible.
    r = ResolveGridLayout(design, decimals, true, rows, 2, false, QStringLiteral("[DJ]"));
    EXPECT_EQ(r.frozenColumns, 2);
    EXPECT_TRUE(r.columns[1].visible);   // extra cost columns only matter without SEE_CB
    EXPECT_TRUE(r.columns[3].visible);
    // A frozen count of 0 resolves to unset, just like a count that covers all columns. With cost
    // hiding on again, the extra list now hides DJ.
    r = ResolveGridLayout(design, decimals, true, rows, 0, true, QStringLiteral("[DJ]"));
    EXPECT_EQ(r.frozenColumns, std::nullopt);
    EXPECT_FALSE(r.columns[1].visible);

    // Without a grid key the stored rows are not used: designed visibility stays.
    r = ResolveGridLayout(design, decimals, false, rows, 2, false, {});
    EXPECT_EQ(r.columns[0].caption, std::nullopt);
    EXPECT_FALSE(r.columns[2].visible);
}

TEST(GridLayoutRules, RowsSortByValueAndInPinyinOrder)
{
    RowSet rs({{QStringLiteral("MC"), FieldType::Text}, {QStringLiteral("JE"), FieldType::Number}, {QStringLiteral("SL"), FieldType::Integer},
               {QStringLiteral("RQ"), FieldType::DateTime}});
    // Each column has a case of its own: an empty name, a null amount, two equal quantities and a
    // null date.
    rs.appendRow({QStringLiteral("天津"), QVariant::fromValue(Decimal(10)), 3, QDateTime(QDate(2026, 3, 1), QTime(0, 0))});
    rs.appendRow({QStringLiteral("北京"), QVariant::fromValue(Decimal::fromString(u"9.5")), 20, QVariant()});
    rs.appendRow({QStringLiteral("上海"), QVariant(), 3, QDateTime(QDate(2025, 1, 1), QTime(0, 0))});
    rs.appendRow({QString(), QVariant::fromValue(Decimal(-1)), 1, QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    const QList<int> all{0, 1, 2, 3};
    // Pinyin puts 北 (bei) before 上 (shang); plain code point order would put 上 first.
    EXPECT_EQ(SortedRowOrder(rs, 0, false, all), (QList<int>{3, 1, 2, 0}));  // empty, 北, 上, 天
    // Descending order moves the empty name to the end.
    EXPECT_EQ(SortedRowOrder(rs, 0, true, all), (QList<int>{0, 2, 1, 3}));
    // Amounts compare as numbers; as text, 10 would come before 9.5.
    EXPECT_EQ(SortedRowOrder(rs, 1, false, all), (QList<int>{2, 3, 1, 0}));  // null first, then -1 < 9.5 < 10
    EXPECT_EQ(SortedRowOrder(rs, 2, false, all), (QList<int>{3, 0, 2, 1}));  // stable among equal 3s
    EXPECT_EQ(SortedRowOrder(rs, 3, true, all), (QList<int>{0, 3, 2, 1}));
    // There is no column 9, so the given order comes back unchanged.
    EXPECT_EQ(SortedRowOrder(rs, 9, false, all), all);
}

class GridLayoutTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        fresh = std::make_unique<FreshDatabase>(GetParam());
        // Creates the tables that the layouts and decimals are stored in. It must follow the
        // assignment of fresh, which db() dereferences.
        ASSERT_TRUE(BuildAccountSet(db(), Catalogue::builtIn(), false, 0));
    }
    Connection &db() { return fresh->db(); }
    std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(GridLayoutTest, LayoutsBelongToOneUserAndOneGridKey)
{
    // The second row has an empty user caption and is hidden, so both values have to survive
    // saving and loading.
    const QList<GridLayoutRow> rows{{0, QStringLiteral("编码"), QStringLiteral("代码"), 100, true},
                                    {1, QStringLiteral("进价"), QString(), 70, false}};
    SaveGridLayout(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP"), rows, 1);
    EXPECT_EQ(LoadGridLayout(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP")), rows);
    EXPECT_EQ(LoadFrozenColumns(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP")), 1);
    EXPECT_TRUE(LoadGridLayout(db(), QStringLiteral("0002"), QStringLiteral("FormZL_SP")).isEmpty());
    EXPECT_TRUE(LoadGridLayout(db(), QStringLiteral("0001"), QStringLiteral("CLD")).isEmpty());
    // Unset, not 0: this user has never stored a frozen count.
    EXPECT_EQ(LoadFrozenColumns(db(), QStringLiteral("0002"), QStringLiteral("FormZL_SP")), std::nullopt);

    // Saving again replaces the rows; the other user's stay.
    SaveGridLayout(db(), QStringLiteral("0002"), QStringLiteral("FormZL_SP"), rows, 0);
    // An unset count leaves the stored one alone, so the 1 saved above is still there after the
    // rows are replaced.
    SaveGridLayout(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP"), {rows[1]}, std::nullopt);
    EXPECT_EQ(LoadGridLayout(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP")), QList<GridLayoutRow>{rows[1]});
    EXPECT_EQ(LoadFrozenColumns(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP")), 1);
    // An empty list removes the user's rows, yet the count given with it is stored.
    SaveGridLayout(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP"), {}, 3);
    EXPECT_TRUE(LoadGridLayout(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP")).isEmpty());
    EXPECT_EQ(LoadFrozenColumns(db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP")), 3);
    EXPECT_EQ(LoadGridLayout(db(), QStringLiteral("0002"), QStringLiteral("FormZL_SP")).size(), 2);
}

TEST_P(GridLayoutTest, DecimalsAreReadFromGgTbXs)
{
    // The first listing row decides, so rows already in the table could win over the ones inserted
    // here.
    db().execute(QStringLiteral("delete from GG_TB_XS"));
    db().execute(QStringLiteral("insert into GG_TB_XS(XM, XSW, FW) values('单价', 3, ',DJ,LSJ,')"));
    db().execute(QStringLiteral("insert into GG_TB_XS(XM, XSW, FW) values('数量', 0, ',SL,')"));
    // A row without a number of decimals must not count as 0: JE gets the usual "0.00", while SL
    // with a real 0 gets "0.".
    db().execute(QStringLiteral("insert into GG_TB_XS(XM, XSW, FW) values('未定', null, ',JE,')"));
    const DecimalFormats f = DecimalFormats::load(db());
    EXPECT_EQ(f.displayFormat(QStringLiteral("LSJ")), QStringLiteral("0.000"));
    EXPECT_EQ(f.displayFormat(QStringLiteral("SL")), QStringLiteral("0."));
    EXPECT_EQ(f.displayFormat(QStringLiteral("JE")), QStringLiteral("0.00"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GridLayoutTest, kBothKinds, KindName);
