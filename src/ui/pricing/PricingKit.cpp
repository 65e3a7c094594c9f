#include "ui/pricing/PricingKit.h"

#include "services/CategoryTree.h"
#include "ui/kit/CategoryTreeKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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
    if (!readOnly)
        c.titleColor = Qt::blue;
    return c;
}

void NotifyRow(GridModel *model, int row)
{
    emit model->dataChanged(model->index(row, 0), model->index(row, model->columnCount() - 1));
    emit model->footerChanged();
}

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

void LoadDeviceCategoryTree(Connection &db, QTreeWidget *tree)
{
    LoadCodeTree(db, tree, kTreeRootAll, QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), true, true,
                 kTreeRootTop);
}

void ExpandDeviceCategoryNode(Connection &db, QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    const QString data = TreeNodeData(item);
    if (!item || item->childCount() > 0 || data.isEmpty() || data == kTreeRootAll || data == kAddNewCodeNode ||
        data == kRefreshTreeViewNode || data.endsWith(kUncategorisedSuffix))
        return;
    ExpandCodeTreeNode(db, false, tree, data, {}, QStringLiteral("BM_SPLB"), true);
}

QString SelectedCategory(QTreeWidget *tree)
{
    const QString data = TreeNodeData(tree->currentItem());
    if (data == kAddNewCodeNode || data == kRefreshTreeViewNode)
        return {};
    return data;
}

} // namespace meddesk::pricing
