#pragma once

#include "pricing/PriceManagement.h"
#include "ui/kit/GridModel.h"

#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace meddesk {

class Connection;

namespace pricing {

GridColumn Column(const QString &field, const QString &caption, int width, bool readOnly = true);
// Tells the views that a row changed outside setData.
void NotifyRow(GridModel *model, int row);
// The price list 进价 … 售价五 in a combo box, the given index selected.
void FillPriceCombo(QComboBox *combo, int selected);

// The group "汇总条件：": three price lists (default 零售价) with value boxes labelled 等于, 大于,
// 小于, named ComboBox_JG1..3 and Edit_JG1..3.
struct PriceConditionBox {
    QGroupBox *group = nullptr;
    QComboBox *prices[3] = {};
    QLineEdit *values[3] = {};
    QList<PriceCondition> conditions() const;
};
PriceConditionBox BuildPriceConditionBox(QWidget *parent);

// The device-category tree (root "器械类别", data "%"), with the uncategorised nodes; a node's
// children load when it is first clicked.
void LoadDeviceCategoryTree(Connection &db, QTreeWidget *tree);
void ExpandDeviceCategoryNode(Connection &db, QTreeWidget *tree);
// The category code of the selected node; empty for none or a command node.
QString SelectedCategory(QTreeWidget *tree);

} // namespace pricing
} // namespace meddesk
