/*
 * Checks the nodes that the category trees show for partners and goods, against a new database for
 * each test and database kind. The fixture builds an empty account set, and the tests insert
 * category, partner and goods rows and compare the captions and data of the returned nodes. A
 * node's data is the bare code that later calls use as the parent, and its caption is that code
 * with a name or suffix. Partners or goods whose category doesn't exist get nodes of their own.
 */
#include "accounts/AccountSets.h"
#include "services/CategoryTree.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QStringList captions(const QList<TreeNodeItem> &nodes)
{
    QStringList out;
    for (const TreeNodeItem &n : nodes)
        out << n.caption;
    return out;
}

QStringList data(const QList<TreeNodeItem> &nodes)
{
    QStringList out;
    for (const TreeNodeItem &n : nodes)
        out << n.data;
    return out;
}

} // namespace

class CategoryTreeTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        // The kind is checked before a database is made for it. If building the account set fails,
        // the fatal failure keeps the test body from running.
        MEDDESK_REQUIRE_KIND(GetParam());
        fresh = std::make_unique<FreshDatabase>(GetParam());
        ASSERT_TRUE(BuildAccountSet(db(), Catalogue::builtIn(), false, 0));
    }
    Connection &db() { return fresh->db(); }
    // An fl of * marks a top category, otherwise it is the code of the parent. With qy set to F
    // the category is out of use.
    void category(const char *bm, const char *mc, int lx, const char *fl, const char *qy = "T")
    {
        db().execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL, QY_FLAG) values(?, ?, ?, ?, ?)"),
                     {QString::fromUtf8(bm), QString::fromUtf8(mc), lx, QString::fromUtf8(fl), QString::fromUtf8(qy)});
    }
    std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(CategoryTreeTest, TheFirstPartnerCategoryIsSeededOnce)
{
    // The table is empty, so asking for the top level of kind 2 inserts a first category, whose
    // code 201 begins with the kind. Reading the tree can therefore write to the database.
    const QList<TreeNodeItem> top = PartnerCategoryTop(db(), 2, 0);
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].data, QStringLiteral("201"));
    EXPECT_EQ(top[0].caption, QStringLiteral("201.第一类"));
    const RowSet row = db().select(QStringLiteral("select LX, FL, QY_FLAG from BM_DWLB where BM = '201'"));
    EXPECT_EQ(row.integer(0, u"LX"), 2);
    EXPECT_EQ(row.text(0, u"FL"), QStringLiteral("*"));
    EXPECT_EQ(row.text(0, u"QY_FLAG"), QStringLiteral("T"));
    // The second call finds the row and adds none, also when only categories in use are asked for.
    EXPECT_EQ(PartnerCategoryTop(db(), 2, 1).size(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_DWLB")).toInt(), 1);
}

TEST_P(CategoryTreeTest, PartnerCategoriesByKindUseAndParent)
{
    // 102 is inserted before 101, but the result has 101 first: the order comes from the code and
    // not from the insertion.
    category("102", "停用类", 1, "*", "F");
    category("101", "器械厂", 1, "*");
    category("10101", "一级", 1, "101");
    category("10102", "二级", 1, "101", "F");
    category("201", "医院", 2, "*");
    EXPECT_EQ(captions(PartnerCategoryTop(db(), 1, 0)), (QStringList{"101.器械厂", "102.停用类"}));
    EXPECT_EQ(captions(PartnerCategoryTop(db(), 1, 1)), (QStringList{"101.器械厂"}));
    EXPECT_EQ(data(PartnerCategoryChildren(db(), 1, false, QStringLiteral("101"))), (QStringList{"10101", "10102"}));
    EXPECT_EQ(data(PartnerCategoryChildren(db(), 1, true, QStringLiteral("101"))), (QStringList{"10101"}));
    // The parent exists, but its children belong to kind 1, so asking for them under kind 2 gives
    // nothing.
    EXPECT_TRUE(PartnerCategoryChildren(db(), 2, false, QStringLiteral("101")).isEmpty());
}

TEST_P(CategoryTreeTest, PartnersWithoutACategoryOfTheirKindGetNodes)
{
    category("101", "器械厂", 1, "*");
    category("201", "医院", 2, "*");
    const auto partner = [&](const char *bm, const QVariant &lb, int dwlx) {
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, LB, DWLX) values(?, 'x', ?, ?)"), {QString::fromLatin1(bm), lb, dwlx});
    };
    partner("1", QStringLiteral("101"), 1);
    partner("2", QVariant(), 1);
    partner("3", QString(), 1);
    partner("4", QStringLiteral("%"), 1);
    partner("5", QStringLiteral("201"), 1); // a category of the other kind
    partner("6", QVariant(), 2);
    const QList<TreeNodeItem> nodes = UncategorisedPartnerNodes(db(), 1);
    QStringList shown = captions(nodes);
    // Sorted before comparing, so the test doesn't depend on the order in which the nodes are
    // returned.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"201.请归类", "??.请归类", "@@.请归类"}));
    for (const TreeNodeItem &n : nodes)
        EXPECT_EQ(n.caption, n.data + kUncategorisedSuffix);
    EXPECT_EQ(captions(TreeCommandNodes()), (QStringList{"新增类别", "刷新列表"}));
    EXPECT_EQ(data(TreeCommandNodes()), (QStringList{kAddNewCodeNode, kRefreshTreeViewNode}));
}

TEST_P(CategoryTreeTest, CodeTreesTakeConditionParentAndUse)
{
    for (const auto &[bm, fl, qy] : {std::tuple{"01", "*", "T"}, {"02", "*", "F"}, {"0101", "01", "T"}, {"0102", "01", "T"}})
        db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, QY_FLAG) values(?, ?, ?, ?)"),
                     {QString::fromLatin1(bm), QStringLiteral("类") + QString::fromLatin1(bm), QString::fromLatin1(fl), QString::fromLatin1(qy)});
    EXPECT_EQ(data(CodeTreeRows(db(), QStringLiteral("BM_SPLB"), {}, QStringLiteral("*"), false)), (QStringList{"01", "02"}));
    EXPECT_EQ(data(CodeTreeRows(db(), QStringLiteral("BM_SPLB"), {}, QStringLiteral("*"), true)), (QStringList{"01"}));
    // An empty parent lifts the restriction to one level and returns the whole table in text
    // order, which puts the children 0101 and 0102 right behind their parent 01.
    EXPECT_EQ(data(CodeTreeRows(db(), QStringLiteral("BM_SPLB"), {}, QString(), false)), (QStringList{"01", "0101", "0102", "02"}));
    // The condition contains an OR, so it needs brackets when it is joined to the parent and use
    // conditions. Put first without them, it would also let 01 and 02 through, since AND binds
    // tighter. Its two values must be bound in the order of their question marks.
    const SqlCondition notSecond{QStringLiteral("BM <> ? or MC = ?"), {QStringLiteral("0102"), QStringLiteral("没有")}};
    EXPECT_EQ(captions(CodeTreeRows(db(), QStringLiteral("BM_SPLB"), notSecond, QStringLiteral("01"), true)), (QStringList{"0101.类0101"}));
    // A table name can't be bound as a value and becomes part of the SQL text, so anything beyond
    // a plain name is refused with an exception.
    EXPECT_THROW(CodeTreeRows(db(), QStringLiteral("BM_SPLB where 1=1"), {}, {}, false), std::invalid_argument);

    db().execute(QStringLiteral("insert into BM_SP(BM, MC, LB) values('1', 'a', '0101')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, LB) values('2', 'b', '09')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, MC) values('3', 'c')"));
    QStringList shown = captions(UncategorisedGoodsNodes(db()));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"09.请归类", "??.请归类"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CategoryTreeTest, kBothKinds, KindName);
