/*
 * Supplies the pricing windows with shared parts: grid column lists, a box of price conditions, a
 * goods filter line, a device-category tree and a guarded way to open a list. The builders create
 * the widgets, wire their signals and hand back plain structs of pointers, while Qt parent objects
 * own the widgets. The condition box has to be built before the filter line, which listens to its
 * combo boxes. Typing in the filter line or choosing a tree node ends in a callback supplied by
 * the window.
 */
#include "ui/pricing/PricingKit.h"

#include "base/MessageRoutines.h"
#include "services/CategoryTree.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/PagedListKit.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace meddesk::pricing {

GridColumn Column(const QString &field, const QString &caption, int width, bool readOnly)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = readOnly;
    // An editable column is marked by its blue title, so readOnly also decides how the heading
    // looks.
    if (!readOnly)
        c.titleColor = Qt::blue;
    return c;
}

QList<GridColumn> DeviceColumns(bool materialEditable)
{
    return {Column(QStringLiteral("BM"), QStringLiteral("器械编码"), 90),
            Column(QStringLiteral("MC"), QStringLiteral("器械名称"), 150),
            Column(QStringLiteral("XHGG"), QStringLiteral("规格型号"), 100),
            Column(QStringLiteral("CLMC"), QStringLiteral("材料名称"), 100, !materialEditable),
            Column(QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 140),
            Column(QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 120),
            Column(QStringLiteral("JLDW"), QStringLiteral("单位"), 40)};
}

QList<GridColumn> GiftFlagColumns(bool editable)
{
    QList<GridColumn> columns;
    for (const auto &[field, caption] : {std::pair{"ZP_FLAG", "赠品"}, std::pair{"DZ_FLAG", "打折"}}) {
        GridColumn c = Column(QString::fromLatin1(field), QString::fromUtf8(caption), 40, !editable);
        c.checkBox = true;
        columns << c;
    }
    return columns;
}

// The combo index equals the position in ManagedPrices(), and conditions() hands out that index,
// so the items must keep this order.
void FillPriceCombo(QComboBox *combo, int selected)
{
    combo->clear();
    for (const ManagedPrice &p : ManagedPrices())
        combo->addItem(p.caption, p.column);
    combo->setCurrentIndex(selected);
}

QList<PriceCondition> PriceConditionBox::conditions() const
{
    QList<PriceCondition> out;
    const PriceCompare compares[3] = {PriceCompare::Equal, PriceCompare::Greater, PriceCompare::Less};
    for (int i = 0; i < 3; ++i)
        out.append({prices[i]->currentIndex(), compares[i], values[i]->text()});
    return out;
}

PriceConditionBox BuildPriceConditionBox(QWidget *parent)
{
    PriceConditionBox box;
    box.group = new QGroupBox(QStringLiteral("汇总条件："), parent);
    box.group->setObjectName(QStringLiteral("GroupBox_HZTJ"));
    auto *grid = new QGridLayout(box.group);
    const char *labels[3] = {"等于", "大于", "小于"};
    for (int i = 0; i < 3; ++i) {
        box.prices[i] = new QComboBox(box.group);
        box.prices[i]->setObjectName(QStringLiteral("ComboBox_JG%1").arg(i + 1));
        FillPriceCombo(box.prices[i], 2);
        box.values[i] = new QLineEdit(box.group);
        box.values[i]->setObjectName(QStringLiteral("Edit_JG%1").arg(i + 1));
        grid->addWidget(box.prices[i], i, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), box.group), i, 1);
        grid->addWidget(box.values[i], i, 2);
    }
    return box;
}

GoodsFilterBar BuildGoodsFilterBar(QWidget *parent, const PriceConditionBox &conditions,
                                   const std::function<void()> &apply)
{
    GoodsFilterBar bar;
    // The layout has no parent yet, so the caller has to add it to a layout or widget of its own.
    bar.layout = new QHBoxLayout;
    bar.layout->addWidget(new QLabel(QStringLiteral("过滤(F1)："), parent));
    bar.items = new QComboBox(parent);
    bar.items->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    FillGoodsFilterItems(bar.items);
    bar.layout->addWidget(bar.items);
    bar.content = new QLineEdit(parent);
    bar.content->setObjectName(QStringLiteral("Edit_FilterContent"));
    bar.layout->addWidget(bar.content, 1);
    QObject::connect(bar.content, &QLineEdit::textChanged, parent, apply);
    // A changed list does not call apply directly: clearing a filled box emits textChanged, which
    // does. When the box is already empty, clear() changes nothing and apply does not run.
    QObject::connect(bar.items, &QComboBox::currentIndexChanged, bar.content, &QLineEdit::clear);
    for (QComboBox *c : conditions.prices)
        QObject::connect(c, &QComboBox::currentIndexChanged, bar.content, &QLineEdit::clear);
    return bar;
}

namespace {

void ExpandDeviceCategoryNode(Connection &db, QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    const QString data = TreeNodeData(item);
    // A node with children was expanded before; the root, the command nodes and the uncategorised
    // nodes are not expanded here. A node that turns out to have no children is asked for again on
    // each click.
    if (!item || item->childCount() > 0 || data.isEmpty() || data == kTreeRootAll || data == kAddNewCodeNode ||
        data == kRefreshTreeViewNode || data.endsWith(kUncategorisedSuffix))
        return;
    ExpandCodeTreeNode(db, false, tree, data, {}, QStringLiteral("BM_SPLB"), true);
}

} // namespace

void ShowDeviceCategoryTree(Connection *db, QTreeWidget *tree, QObject *context, const std::function<void()> &choose)
{
    if (db) {
        try {
            LoadCodeTree(*db, tree, kTreeRootAll, QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), true, true,
                         kTreeRootTop);
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    // The tree selects its root while it loads: the list waits for the user's choice.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, context, [tree, choose] {
        if (tree->property("Tag").toInt() != 1)
            choose();
    });
    // The handler keeps the db pointer, so the connection has to outlive context.
    QObject::connect(tree, &QTreeWidget::itemClicked, context, [db, tree] {
        if (db)
            ExpandDeviceCategoryNode(*db, tree);
    });
}

QString SelectedCategory(QTreeWidget *tree)
{
    const QString data = TreeNodeData(tree->currentItem());
    // Command nodes carry a marker as their data, which must not pass for a category code. The
    // root's own data is returned unchanged.
    if (data == kAddNewCodeNode || data == kRefreshTreeViewNode)
        return {};
    return data;
}

bool OpenWithWaitCursor(const std::function<void()> &open)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        open();
    } catch (const DbError &e) {
        // The wait cursor is taken off before the message box, which would otherwise appear under
        // it. Qt stacks override cursors, so the set above needs one restore on either path.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace meddesk::pricing
