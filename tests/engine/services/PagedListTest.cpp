/*
 * Checks the query helpers behind the partner and goods lists on two levels. The PagedListRules
 * tests call plain functions without a database: joining a where clause, choosing a page size,
 * working out label and buttons, and turning a search item and text into SQL. The PagedListTest
 * cases build a new account set for each database kind, insert rows and run such conditions
 * through the list functions. A condition travels as an SqlCondition, SQL text with ? marks plus
 * its parameters, so search text is bound, whereas an alias or sort column becomes part of the SQL
 * and a malformed one must throw.
 */
#include "accounts/AccountSets.h"
#include "services/PagedList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

// Blank input gives an empty string, so the result can be appended to a select without a test.
// Outer blanks are trimmed and a leading "and" is cut in either case, but the blank after it
// stays, hence the two blanks after "where" in the expected texts.
TEST(PagedListRules, JoinConditionDropsOneLeadingAnd)
{
    EXPECT_EQ(JoinCondition(QString()), QString());
    EXPECT_EQ(JoinCondition(QStringLiteral("   ")), QString());
    EXPECT_EQ(JoinCondition(QStringLiteral("  BM = ?  ")), QStringLiteral(" where BM = ?"));
    EXPECT_EQ(JoinCondition(QStringLiteral("AND BM = ?")), QStringLiteral(" where  BM = ?"));
    // Cuts the first "and" alone; the one between the two comparisons has to survive.
    EXPECT_EQ(JoinCondition(QStringLiteral(" and A = 1 and B = 2")), QStringLiteral(" where  A = 1 and B = 2"));
    EXPECT_EQ(MakeWhereClause(QStringLiteral("And X")), JoinCondition(QStringLiteral("And X")));
}

// A stored size of 0 means no paging. When paging is forced, 0 and sizes above the limit become
// the limit, so 0 and 200 both give 100, while 50 is kept. Without force the limit is ignored, 200
// stays 200, and a negative size such as -3 counts as 0.
TEST(PagedListRules, ForcedPagingCapsThePageSize)
{
    struct Case {
        int stored;
        bool force;
        int limit;
        int expected;
    };
    for (const Case &c : {Case{0, true, 100, 100}, Case{200, true, 100, 100}, Case{50, true, 100, 50}, Case{0, false, 100, 0},
                          Case{200, false, 100, 200}, Case{-3, false, 100, 0}})
        EXPECT_EQ(EffectivePageSize(c.stored, c.force, c.limit), c.expected) << c.stored << ' ' << c.force;
}

TEST(PagedListRules, PageLabelAndButtons)
{
    struct Case {
        int records, pages, page, size;
        bool label, first, prior, next, last;
        const char16_t *text;
    };
    // 41 records at 20 a page make 3 pages of 20, 20 and 1. First and prior are off on page 1,
    // next and last on the final page. An empty list still reads page 1 of 0 with every button
    // off, and page size 0 hides the label.
    const Case cases[] = {
        {0, 0, 1, 20, true, false, false, false, false, u"第1页 共0页 记录总数：0"},
        {41, 3, 1, 20, true, false, false, true, true, u"第1页 共3页 记录总数：41"},
        {41, 3, 2, 20, true, true, true, true, true, u"第2页 共3页 记录总数：41"},
        {41, 3, 3, 20, true, true, true, false, false, u"第3页 共3页 记录总数：41"},
        {15, 1, 1, 20, true, false, false, false, false, u"第1页 共1页 记录总数：15"},
        {15, 1, 1, 0, false, false, false, false, false, u""},
    };
    for (const Case &c : cases) {
        const PageInfo info = PageInfoFor(c.records, c.pages, c.page, c.size);
        EXPECT_EQ(info.labelVisible, c.label);
        // The text is compared only for a visible label, so the table promises nothing about the
        // text of a hidden one.
        if (c.label) {
            EXPECT_EQ(info.labelText, QString::fromUtf16(c.text));
        }
        // The extra parentheses keep the preprocessor from splitting the braced lists at their
        // commas into several macro arguments.
        EXPECT_EQ((std::array{info.firstEnabled, info.priorEnabled, info.nextEnabled, info.lastEnabled}),
                  (std::array{c.first, c.prior, c.next, c.last}))
            << c.page << '/' << c.pages;
    }
}

TEST(PagedListRules, SearchItemsAndConditions)
{
    EXPECT_EQ(PartnerFilterItems(PartnerListKind::Plain),
              (QStringList{"全部", "编码", "名称", "地址", "电话", "手机", "传真", "简拼"}));
    // The first eight items are shared with the plain list, so mid(8) leaves what each kind adds.
    EXPECT_EQ(PartnerFilterItems(PartnerListKind::Members).mid(8), (QStringList{"卡号", "状态"}));
    EXPECT_EQ(PartnerFilterItems(PartnerListKind::Customers).mid(8), (QStringList{"生日"}));
    EXPECT_EQ(GoodsFilterItems(),
              (QStringList{"全部", "编码", "条码", "名称", "简拼", "型号规格", "材料名称", "生产厂家", "注册证号", "货位编号"}));

    // An empty search text gives an empty condition, so the list is not filtered.
    EXPECT_TRUE(GoodsFilterSql(QStringLiteral("名称"), QString()).isEmpty());
    const SqlCondition one = GoodsFilterSql(QStringLiteral("名称"), QStringLiteral("50%"), QStringLiteral("S"));
    // A text without case is matched as typed; one with letters in capitals on both sides.
    EXPECT_EQ(one.text, QStringLiteral("S.MC like ? escape '\\'"));
    // The typed % is escaped and the whole text is then wrapped in wildcards: 50% becomes %50\%%,
    // which finds a literal "50%" anywhere in the name.
    EXPECT_EQ(one.params, (QVariantList{QStringLiteral("%50\\%%")}));
    EXPECT_EQ(GoodsFilterSql(QStringLiteral("名称"), QStringLiteral("口罩5ml")).text, QStringLiteral("upper(MC) like upper(?) escape '\\'"));
    // Full-width digits and brackets have no upper or lower case, so this text takes the plain
    // comparison as well.
    EXPECT_EQ(GoodsFilterSql(QStringLiteral("名称"), QStringLiteral("（１２）")).text, QStringLiteral("MC like ? escape '\\'"));
    // Searching everything covers the ten goods items less "全部" itself: nine columns, each with
    // its own parameter, joined by eight "or".
    const SqlCondition all = GoodsFilterSql(kFilterAll, QStringLiteral("x"));
    EXPECT_EQ(all.params.size(), 9);
    EXPECT_EQ(all.text.count(QStringLiteral(" or ")), 8);
    // Seven searchable items of the plain list plus card and state make 9; customers add only the
    // birthday and make 8.
    EXPECT_EQ(PartnerFilterSql(kFilterAll, QStringLiteral("x"), {}, PartnerListKind::Members).params.size(), 9);
    EXPECT_EQ(PartnerFilterSql(kFilterAll, QStringLiteral("x"), {}, PartnerListKind::Customers).params.size(), 8);
    // The alias is written into the SQL and cannot be bound as a parameter, so anything but a
    // plain name has to be refused.
    EXPECT_THROW(GoodsFilterSql(QStringLiteral("名称"), QStringLiteral("x"), QStringLiteral("S; drop")), std::invalid_argument);
}

// Gives every test its own database with a built account set, so codes and row counts do not carry
// over from one test to the next. A failed ASSERT in SetUp keeps the test body from running on a
// half-built set.
class PagedListTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        fresh = std::make_unique<FreshDatabase>(GetParam());
        ASSERT_TRUE(BuildAccountSet(db(), Catalogue::builtIn(), false, 0));
    }
    Connection &db() { return fresh->db(); }
    // JP is "ABC" for every partner, so a search by initials matches them all and only dwlx
    // narrows the result. An empty card is stored as null.
    void partner(const QString &bm, const QString &mc, int dwlx, const QString &card = {})
    {
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, CARD, JP) values(?, ?, ?, ?, ?)"),
                     {bm, mc, dwlx, card.isEmpty() ? QVariant() : QVariant(card), QStringLiteral("ABC")});
    }
    // Keeps the row order, so comparing the result checks the sorting as well as the content.
    static QStringList codes(const RowSet &rs)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.text(r, u"BM");
        return out;
    }
    std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(PagedListTest, KeysetPagesFollowTheFilteredCodeOrder)
{
    // 41 customers (every third code) among 123 partners; the others are suppliers.
    for (int i = 1; i <= 123; ++i)
        partner(QStringLiteral("W%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("单位%1").arg(i), i % 3 == 0 ? 2 : 1);
    const SqlCondition customers{QStringLiteral("DWLX = ?"), {2}};
    // Starting at -1 shows that the call itself fills in both counts.
    int records = -1, pages = -1;
    RowSet page1 = OpenPagedList(db(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), 20, 1, customers,
                                 QStringLiteral("BM, MC"), records, pages);
    EXPECT_EQ(records, 41);
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(page1.rowCount(), 20);
    EXPECT_EQ(page1.text(0, u"BM"), QStringLiteral("W0003"));
    RowSet page2 = OpenPagedList(db(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), 20, 2, customers,
                                 QStringLiteral("BM, MC"), records, pages);
    // The n-th customer has the code 3n, so page 2 starts with the 21st, W0063. Paging over the
    // unfiltered codes would start elsewhere.
    EXPECT_EQ(page2.text(0, u"BM"), QStringLiteral("W0063"));
    // Page 3: above the 40th code of the filtered list, at most 20 rows.
    RowSet page3 = OpenPagedList(db(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), 20, 3, customers,
                                 QStringLiteral("BM, MC"), records, pages);
    EXPECT_EQ(codes(page3), QStringList{QStringLiteral("W0123")});
    EXPECT_EQ(records, 41);

    // Without paging: every row, and the counts stay as they were.
    records = pages = 7;
    RowSet all = OpenPagedList(db(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), 0, 1, customers,
                               QStringLiteral("*"), records, pages);
    EXPECT_EQ(all.rowCount(), 41);
    EXPECT_EQ(records, 7);
    EXPECT_EQ(pages, 7);

    // A filter that matches nothing counts nothing.
    const SqlCondition none = customers && PartnerFilterSql(QStringLiteral("名称"), QStringLiteral("没有"), {}, PartnerListKind::Plain);
    // The two conditions are combined by SqlCondition's own && operator. Both counts still hold 7
    // here, so the zeros below must have been written by this call.
    RowSet empty = OpenPagedList(db(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), 20, 1, none, QStringLiteral("BM"), records, pages);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(pages, 0);
}

TEST_P(PagedListTest, SearchTextIsMatchedLiterallyAndWithoutCase)
{
    partner(QStringLiteral("001"), QStringLiteral("50%折扣店"), 2);
    partner(QStringLiteral("002"), QStringLiteral("5折店"), 2);
    partner(QStringLiteral("003"), QStringLiteral("O'Brien; drop table BM_WLDW; --"), 2);
    // If the underscore worked as a wildcard, a search for "a_b" would also find "axb" in the next
    // row.
    partner(QStringLiteral("004"), QStringLiteral("a_b"), 2);
    partner(QStringLiteral("005"), QStringLiteral("axb"), 2);
    partner(QStringLiteral("006"), QStringLiteral("会员"), 1, QStringLiteral("VIP-778"));
    // Returns only codes, so each check below names exactly the partners found. Partner 006 is of
    // kind 1 and stays out of the searches for kind 2, which is why those find 5 of 6 rows.
    const auto search = [&](const QString &item, const QString &text, int kind) {
        return codes(OpenPartnersByKind(db(), item, text, kind));
    };
    EXPECT_EQ(search(QStringLiteral("名称"), QStringLiteral("50%"), 2), QStringList{"001"});
    EXPECT_EQ(search(QStringLiteral("名称"), QStringLiteral("O'Brien; drop"), 2), QStringList{"003"});
    EXPECT_EQ(search(QStringLiteral("名称"), QStringLiteral("a_b"), 2), QStringList{"004"});
    EXPECT_EQ(search(QStringLiteral("名称"), QStringLiteral("o'b"), 2), QStringList{"003"});
    // "bc" lies inside the stored "ABC", so this covers both a match in the middle and the ignored
    // case.
    EXPECT_EQ(search(QStringLiteral("简拼"), QStringLiteral("bc"), 2).size(), 5);
    EXPECT_EQ(search(QStringLiteral("名称"), QString(), 2).size(), 5);
    // All six rows are still there after a search text that contained quotes and semicolons.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_WLDW")).toInt(), 6);

    // "全部" searches card and state only on member lists.
    const SqlCondition plain = PartnerFilterSql(kFilterAll, QStringLiteral("vip-7"), {}, PartnerListKind::Plain);
    // "vip-7" occurs only in the card VIP-778 of partner 006. The plain condition has no card
    // column and finds nothing, while the member condition finds that row.
    const SqlCondition members = PartnerFilterSql(kFilterAll, QStringLiteral("vip-7"), {}, PartnerListKind::Members);
    int records = 0, pages = 0;
    EXPECT_EQ(OpenPagedList(db(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), 10, 1, plain, QStringLiteral("BM"), records, pages)
                  .rowCount(),
              0);
    EXPECT_EQ(codes(OpenPagedList(db(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"), 10, 1, members, QStringLiteral("BM"),
                                  records, pages)),
              QStringList{"006"});
}

TEST_P(PagedListTest, GoodsListHidesMarkedDevicesAndStopsAtFifty)
{
    // S001 and S002 carry the mark "*". S003 gets a QString() and the rest a null QVariant;
    // neither counts as a mark, so S003 is the first row once marked devices are hidden.
    auto insert = db().prepare(QStringLiteral("insert into BM_SP(BM, MC, JP, BJ, XHGG) values(?, ?, ?, ?, ?)"));
    for (int i = 1; i <= 60; ++i)
        insert.exec({QStringLiteral("S%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("注射器%1").arg(i), QStringLiteral("ZSQ"),
                     i <= 2 ? QVariant(QStringLiteral("*")) : (i == 3 ? QVariant(QString()) : QVariant()), QStringLiteral("5ml")});
    RowSet seeAll = OpenGoodsList(db(), QStringLiteral("简拼"), QStringLiteral("zsq"), true);
    // All 60 devices match, and the list stops at 50.
    EXPECT_EQ(seeAll.rowCount(), 50);
    EXPECT_EQ(seeAll.text(0, u"BM"), QStringLiteral("S001"));
    RowSet limited = OpenGoodsList(db(), kFilterAll, QStringLiteral("注射器"), false);
    EXPECT_EQ(limited.text(0, u"BM"), QStringLiteral("S003"));
    // Finds 注射器6 and 注射器60. S060 lies beyond the first fifty codes, so the search has to be
    // applied before the limit cuts the list.
    EXPECT_EQ(OpenGoodsList(db(), QStringLiteral("名称"), QStringLiteral("注射器6"), false).rowCount(), 2);

    // Filtering the open list in memory: the same comparisons, literally, without case.
    const QList<int> hits = FilterGoodsRows(limited, QStringLiteral("名称"), QStringLiteral("注射器1"));
    EXPECT_EQ(hits.size(), 10); // 注射器10..19; 注射器1 is hidden
    // Every row has the specification "5ml", so searching all items for "5ML" keeps the whole
    // list.
    EXPECT_EQ(FilterGoodsRows(limited, kFilterAll, QStringLiteral("5ML")).size(), limited.rowCount());
    EXPECT_EQ(FilterGoodsRows(limited, QStringLiteral("名称"), QString()).size(), limited.rowCount());
    // No name contains a percent sign, so taken literally it finds nothing; as a wildcard it would
    // find every row.
    EXPECT_TRUE(FilterGoodsRows(limited, QStringLiteral("名称"), QStringLiteral("%")).isEmpty());
}

// JJ is the number modulo 7, so many rows share a value and the key column BM has to settle their
// order. Without that, slices fetched one after another could repeat or miss rows.
TEST_P(PagedListTest, FetchedSlicesFollowTheChosenOrder)
{
    for (int i = 1; i <= 30; ++i)
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ) values(?, ?, ?)"),
                     {QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("品%1").arg(i), QVariant::fromValue(Decimal(i % 7))});
    const SqlCondition none;
    RowSet slice = FetchListRows(db(), QStringLiteral("BM_SP"), QStringLiteral("BM, JJ"), none, QStringLiteral("JJ"), true,
                                 QStringLiteral("BM"), 0, 5);
    ASSERT_EQ(slice.rowCount(), 5);
    // The value 6 falls on 6, 13, 20 and 27. Descending JJ puts these first, while equal values
    // still run upwards by code.
    EXPECT_EQ(slice.text(0, u"BM"), QStringLiteral("S06"));   // JJ 6, lowest code first
    EXPECT_EQ(slice.text(1, u"BM"), QStringLiteral("S13"));
    // Without a sort column the key decides the order. Skipping 28 of 30 rows leaves two, fewer
    // than the five asked for, and that is no error.
    RowSet next = FetchListRows(db(), QStringLiteral("BM_SP"), QStringLiteral("BM"), none, QString(), false, QStringLiteral("BM"), 28, 5);
    EXPECT_EQ(codes(next), (QStringList{"S29", "S30"}));
    // Values 5 and 6 occur four times each among 1 to 30, which makes 8.
    EXPECT_EQ(CountListRows(db(), QStringLiteral("BM_SP"), SqlCondition{QStringLiteral("JJ > ?"), {QVariant::fromValue(Decimal(4))}}), 8);
    // The sort column goes into the SQL as a name, so text that is more than a name must throw
    // before a query runs.
    EXPECT_THROW(FetchListRows(db(), QStringLiteral("BM_SP"), QStringLiteral("BM"), none, QStringLiteral("JJ desc; --"), false,
                               QStringLiteral("BM"), 0, 5),
                 std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PagedListTest, kBothKinds, KindName);
