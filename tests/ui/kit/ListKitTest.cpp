// Page buttons, search-field combos, category trees and the regeneration of pinyin initials.
#include "KitTestSupport.h"

#include "sql/Transaction.h"

#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PagedListKit.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace meddesk;
using namespace meddesk::test;

// Exercises the list helpers of the grid kit: paging buttons, filter boxes, in-memory filtering,
// category trees, regenerated initials and lists read in slices. The tests that need a database
// each build their own KitAccountSet, insert rows with known codes, call the helper and compare
// the widget, model or table with literal values, so they share no data. Within a test many checks
// depend on what the step before left behind, such as a row inserted between two expansions of the
// same node, so the statements must keep their order.
class ListKitTest : public QObject {
    Q_OBJECT
private slots:
    void pageButtonsAndSearchFields();
    void partnerCategoryTreeShowsUncategorisedPartners();
    void codeTreeLoadsChildrenWhenOpened();
    void regeneratedInitialsReachGridAndDatabase();
    void longDeviceListLoadsInSlices();
};

namespace {

// Reads column 0 of the top-level items in display order, so a comparison checks order and number
// as well as wording.
QStringList topCaptions(const QTreeWidget &tree)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << tree.topLevelItem(i)->text(0);
    return out;
}

// Lists direct children only; grandchildren loaded by an expansion do not show up here. The item
// must not be null.
QStringList childCaptions(const QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

void ListKitTest::pageButtonsAndSearchFields()
{
    QPushButton first, prior, next, last;
    QLabel label;
    const auto enabled = [&] {
        return QList<bool>{first.isEnabled(), prior.isEnabled(), next.isEnabled(), last.isEnabled()};
    };
    // 41 records at 20 a page make 3 pages (20 + 20 + 1). On page 3 there is nothing further on,
    // so next and last go grey while first and prior stay usable.
    ShowPageInfo(&first, &prior, &next, 41, 3, 3, 20, &label, &last);
    QCOMPARE(label.text(), QStringLiteral("第3页 共3页 记录总数：41"));
    QCOMPARE(enabled(), (QList<bool>{true, true, false, false}));
    ShowPageInfo(&first, &prior, &next, 41, 3, 1, 20, &label, &last);
    QCOMPARE(enabled(), (QList<bool>{false, false, true, true}));
    // An empty list still says page 1, of 0 pages, and no button may be usable.
    ShowPageInfo(&first, &prior, &next, 0, 0, 1, 20, &label, &last);
    QCOMPARE(label.text(), QStringLiteral("第1页 共0页 记录总数：0"));
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false}));
    // A top-level label that was never shown already counts as hidden, so it is shown first;
    // otherwise the isHidden check below could pass without the helper doing anything.
    label.show();
    // A page size of 0 means no paging: the label is hidden and the four buttons are disabled,
    // even though page 2 of 3 would otherwise enable them all.
    ShowPageInfo(&first, &prior, &next, 41, 3, 2, 0, &label, &last);
    QVERIFY(label.isHidden());
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false}));

    QComboBox combo;
    FillPartnerFilterItems(&combo, PartnerListKind::Members);
    QCOMPARE(combo.count(), 10);
    QCOMPARE(combo.currentText(), QStringLiteral("全部"));
    QCOMPARE(combo.itemText(8), QStringLiteral("卡号"));
    // Moves the selection away from the first choice, so that the refill below has to bring it
    // back to 全部 and also replace the old items instead of adding to them (10 entries, not 20).
    combo.setCurrentIndex(3);
    FillGoodsFilterItems(&combo);
    QCOMPARE(combo.count(), 10);
    QCOMPARE(combo.currentText(), QStringLiteral("全部"));
    QCOMPARE(combo.itemText(9), QStringLiteral("货位编号"));

    // Filtering the open list in memory keeps the sort and can be undone.
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}, {QStringLiteral("JP"), FieldType::Text}});
    // The rows go in as 3, 1, 2, so the code order expected later can only come from sorting.
    rows.appendRow({QStringLiteral("3"), QStringLiteral("医用口罩"), QStringLiteral("YYKZ")});
    rows.appendRow({QStringLiteral("1"), QStringLiteral("口罩 50%棉"), QStringLiteral("KZ 50%M")});
    rows.appendRow({QStringLiteral("2"), QStringLiteral("体温计"), QStringLiteral("TWJ")});
    GridModel model;
    // The tester is attached before the first row set arrives, so it also watches the resets,
    // filters, inserts and removals below and reports a broken model signal as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRowSet(rows);
    model.sortBy(0, false);
    // With 全部 the lower-case kz finds the initials YYKZ and KZ 50%M, so case is ignored. The sort
    // by code still holds, which puts code 1 first.
    FilterGoodsList(&model, QStringLiteral("全部"), QStringLiteral("kz"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    FilterGoodsList(&model, QStringLiteral("名称"), QStringLiteral("50%"));
    QCOMPARE(model.rowCount(), 1);
    // The same text limited to the code column finds nothing, because kz occurs only in the
    // initials and the codes are 1, 2 and 3.
    FilterGoodsList(&model, QStringLiteral("编码"), QStringLiteral("kz"));
    QCOMPARE(model.rowCount(), 0);
    // Adds and removes a row while the filter hides everything. The three hidden rows must survive
    // this, which the unfiltered count of 3 below confirms.
    QVERIFY(model.insertRows(0, 1));
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.removeRows(0, 1));
    // An empty search text lifts the filter. Code 3 in the last place shows that the ascending
    // sort outlived the filtering.
    FilterGoodsList(&model, QStringLiteral("编码"), QString());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("3"));
}

void ListKitTest::partnerCategoryTreeShowsUncategorisedPartners()
{
    KitAccountSet set;
    Connection &db = set.db();
    db.execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL, QY_FLAG) values('201', '医院', 2, '*', 'T')"));
    db.execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL, QY_FLAG) values('202', '诊所', 2, '*', 'F')"));
    db.execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL, QY_FLAG) values('20101', '三甲', 2, '201', 'T')"));
    // K001 gets no LB value, which is what calls for the 请归类 node; K002 belongs to 201 and does
    // not need it.
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX) values('K001', '散客', 2)"));
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, LB) values('K002', '人民医院', 2, '201')"));

    QTreeWidget tree;
    // Mode 1 leaves out 202, whose QY_FLAG is F, and adds the node for partners without a category
    // plus the two command nodes after the root.
    LoadPartnerCategoryTree(db, &tree, QStringLiteral("客户类别"), 2, 1);
    QCOMPARE(topCaptions(tree), (QStringList{"客户类别", "新增类别", "刷新列表"}));
    QTreeWidgetItem *root = tree.topLevelItem(0);
    QCOMPARE(TreeNodeData(root), QStringLiteral("%"));
    QCOMPARE(childCaptions(root), (QStringList{"201.医院", "??.请归类"}));
    QCOMPARE(TreeNodeData(root->child(1)), QStringLiteral("??"));
    QCOMPARE(TreeNodeData(tree.topLevelItem(1)), kAddNewCodeNode);
    QCOMPARE(TreeNodeData(tree.topLevelItem(2)), kRefreshTreeViewNode);
    QVERIFY(root->isExpanded());
    QCOMPARE(tree.currentItem(), root);

    // Mode 0: every category, root "*", no extra nodes.
    LoadPartnerCategoryTree(db, &tree, QStringLiteral("客户类别"), 2, 0);
    QCOMPARE(topCaptions(tree), QStringList{"客户类别"});
    QCOMPARE(TreeNodeData(tree.topLevelItem(0)), QStringLiteral("*"));
    QCOMPARE(childCaptions(tree.topLevelItem(0)), (QStringList{"201.医院", "202.诊所"}));

    // Opening a category loads its sub-categories once; a reload loads them again.
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    ExpandPartnerCategoryNode(db, false, &tree, 2, true, QStringLiteral("201"));
    QCOMPARE(childCaptions(tree.currentItem()), QStringList{"20101.三甲"});
    db.execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL, QY_FLAG) values('20102', '二甲', 2, '201', 'T')"));
    // Without the reload flag, a node that already has children is left alone, so the new row
    // 20102 does not appear yet.
    ExpandPartnerCategoryNode(db, false, &tree, 2, true, QStringLiteral("201"));
    QCOMPARE(tree.currentItem()->childCount(), 1);
    // The reload replaces the old children: two entries are expected, where appending would give
    // 20101 twice.
    ExpandPartnerCategoryNode(db, true, &tree, 2, true, QStringLiteral("201"));
    QCOMPARE(childCaptions(tree.currentItem()), (QStringList{"20101.三甲", "20102.二甲"}));
}

void ListKitTest::codeTreeLoadsChildrenWhenOpened()
{
    KitAccountSet set;
    Connection &db = set.db();
    // FL holds the parent code and * marks a top-level category, so 0101 belongs under 01 and must
    // not appear among the root's children.
    for (const auto &[bm, fl] : {std::pair{"01", "*"}, {"02", "*"}, {"0101", "01"}})
        db.execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, QY_FLAG) values(?, ?, ?, 'T')"),
                   {QString::fromLatin1(bm), QStringLiteral("类") + QString::fromLatin1(bm), QString::fromLatin1(fl)});
    db.execute(QStringLiteral("insert into BM_SP(BM, MC, LB) values('S1', '无类器械', '')"));
    QTreeWidget tree;
    QList<int> tagsSeen;
    // Connected before the load so that it records the Tag in force at each change of current item
    // while the tree is being filled.
    connect(&tree, &QTreeWidget::currentItemChanged, &tree, [&] { tagsSeen << tree.property("Tag").toInt(); });
    LoadCodeTree(db, &tree, QStringLiteral("%"), QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), true, true,
                 QStringLiteral("*"));
    QCOMPARE(tree.indentation(), 19);
    // Tag is back at 0 once loading ends, so a selection handler can tell a user's click from a
    // change made by the filling.
    QCOMPARE(tree.property("Tag").toInt(), 0);
    QVERIFY(!tagsSeen.isEmpty());
    QCOMPARE(tagsSeen.first(), 1);   // changes while filling carry Tag 1
    QTreeWidgetItem *root = tree.topLevelItem(0);
    QCOMPARE(childCaptions(root), (QStringList{"01.类01", "02.类02", "??.请归类"}));
    QCOMPARE(topCaptions(tree).mid(1), (QStringList{"新增类别", "刷新列表"}));
    tree.setCurrentItem(root->child(0));
    ExpandCodeTreeNode(db, false, &tree, QStringLiteral("01"), {}, QStringLiteral("BM_SPLB"), true);
    QCOMPARE(childCaptions(root->child(0)), QStringList{"0101.类0101"});
    QVERIFY(root->child(0)->isExpanded());
    // Category 02 has no sub-categories; expanding it must add neither a placeholder nor a 请归类
    // node.
    tree.setCurrentItem(root->child(1));
    ExpandCodeTreeNode(db, false, &tree, QStringLiteral("02"), {}, QStringLiteral("BM_SPLB"), true);
    QCOMPARE(root->child(1)->childCount(), 0);
}

void ListKitTest::regeneratedInitialsReachGridAndDatabase()
{
    KitAccountSet set;
    Connection &db = set.db();
    // Clears the existing units so that the model holds just the two rows below, with 02 at row
    // index 1.
    db.execute(QStringLiteral("delete from BM_JLDW"));
    db.execute(QStringLiteral("insert into BM_JLDW(BM, MC, JP) values('01', '盒', '')"));
    db.execute(QStringLiteral("insert into BM_JLDW(BM, MC, JP) values('02', '支装', 'x')"));
    GridModel model;
    model.setRowSet(db.select(QStringLiteral("select BM, MC, JP from BM_JLDW order by BM")));
    Said said;
    QStringList asked;
    // The question is passed in as a callback, so no modal box opens. It records what was asked
    // and declines.
    const auto no = [&](QWidget *, const QString &text, const QString &caption) {
        asked << text << caption;
        return false;
    };
    QVERIFY(!RegenerateAbbreviations(nullptr, db, &model, QStringLiteral("BM_JLDW"), QStringLiteral("BM"), QStringLiteral("MC"),
                                     QStringLiteral("JP"), no));
    QCOMPARE(asked, (QStringList{"您确信要重新生成简拼吗？", "提示"}));
    // After a refusal the old initials x are still stored, and no message is shown.
    QCOMPARE(db.scalar(QStringLiteral("select JP from BM_JLDW where BM = '02'")).toString(), QStringLiteral("x"));
    QVERIFY(said.texts.isEmpty());

    const auto yes = [](QWidget *, const QString &, const QString &) { return true; };
    // Row 02 already had initials, so ZZ for 支装 shows that existing values are overwritten, not
    // just blank ones filled. One row is checked in the model and the other in the table, covering
    // both places.
    QVERIFY(RegenerateAbbreviations(nullptr, db, &model, QStringLiteral("BM_JLDW"), QStringLiteral("BM"), QStringLiteral("MC"),
                                    QStringLiteral("JP"), yes));
    QCOMPARE(said.texts, QStringList{QStringLiteral("生成简拼成功！")});
    QCOMPARE(said.captions, QStringList{QStringLiteral("提示：")});
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("ZZ"));
    QCOMPARE(db.scalar(QStringLiteral("select JP from BM_JLDW where BM = '01'")).toString(), QStringLiteral("H"));

    // A failure is reported and nothing is half written.
    said.clear();
    // The table does not exist, so the statement fails. The log was cleared just before, so the
    // single message counted below belongs to this call.
    QVERIFY(!RegenerateAbbreviations(nullptr, db, &model, QStringLiteral("BM_NOSUCH"), QStringLiteral("BM"), QStringLiteral("MC"),
                                     QStringLiteral("JP"), yes));
    QCOMPARE(said.texts.size(), 1);
    QVERIFY(said.texts[0].startsWith(QStringLiteral("生成简拼失败！原因：")));
}

void ListKitTest::longDeviceListLoadsInSlices()
{
    KitAccountSet set;
    Connection &db = set.db();
    {
        // Puts the 1000 inserts into one transaction, which spares a commit per row; it must be
        // committed before the list is opened.
        Transaction tx(db);
        auto insert = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, LSJ, QY_FLAG) values(?, ?, ?, ?)"));
        // Codes are padded to five digits so that text order equals number order. Every tenth item
        // is out of use, leaving 900, and prices run from 0 to 96.
        for (int i = 1; i <= 1000; ++i)
            insert.exec({QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("器械%1").arg(i),
                         QVariant::fromValue(Decimal(i % 97)), i % 10 == 0 ? QStringLiteral("F") : QStringLiteral("T")});
        tx.commit();
    }
    GridModel model;
    const SqlCondition inUse{QStringLiteral("QY_FLAG = ?"), {QStringLiteral("T")}};
    // Only the first 100 rows are loaded, but totalRows must already be 900, so the count has to
    // apply the same condition as the rows.
    OpenFetchedList(&model, db, QStringLiteral("BM_SP"), QStringLiteral("BM, MC, LSJ"), inUse, QStringLiteral("BM"), 100);
    QCOMPARE(model.totalRows(), 900);
    QCOMPARE(model.rowCount(), 100);
    // The 100th item in use is 00111: of the codes 1 to 111, the eleven multiples of ten (10 to
    // 110) are left out.
    QCOMPARE(model.data(model.index(99, 0)).toString(), QStringLiteral("00111"));
    model.fetchMore();
    QCOMPARE(model.rowCount(), 200);
    DataGrid grid;
    grid.setGridModel(&model);
    // The first call on a column sorts ascending, the second turns it round.
    SortGridByTitle(&grid, 2);
    SortGridByTitle(&grid, 2);   // descending: the dearest first, from the database
    // 200 rows were loaded before sorting, so a count of 100 shows that the list started again
    // from its first slice.
    QCOMPARE(model.rowCount(), 100);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("96"));
    // Price 96 recurs at 96, 193, 387 and so on; among equal prices the lowest code is expected
    // first.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("00096"));
    // Fetches until the model reports the end; arriving at exactly 900 shows that no slice was
    // dropped or read twice.
    while (model.canFetchMore())
        model.fetchMore();
    QCOMPARE(model.rowCount(), 900);
}

// Supplies main with an application object and runs the private slots. The moc file is included
// after it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ListKitTest)
#include "ListKitTest.moc"
