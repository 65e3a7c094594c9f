#pragma once

#include "pricing/PriceManagement.h"
#include "ui/kit/GridModel.h"

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QTreeWidget;
class QWidget;

namespace meddesk {

class Connection;

namespace pricing {

GridColumn Column(const QString &field, const QString &caption, int width, bool readOnly = true);
// The device columns of a list, 器械编码 … 单位; 材料名称 editable when asked.
QList<GridColumn> DeviceColumns(bool materialEditable);
// The check boxes 赠品 (ZP_FLAG) and 打折 (DZ_FLAG).
QList<GridColumn> GiftFlagColumns(bool editable);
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

// The line "过滤(F1)：" with ComboBox_FilterItems and Edit_FilterContent: typing runs `apply`;
// another filter item or another price of `conditions` clears the text.
struct GoodsFilterBar {
    QHBoxLayout *layout = nullptr;
    QComboBox *items = nullptr;
    QLineEdit *content = nullptr;
};
GoodsFilterBar BuildGoodsFilterBar(QWidget *parent, const PriceConditionBox &conditions,
                                   const std::function<void()> &apply);

// Loads the device-category tree (root "器械类别", data "%") with the uncategorised nodes, a
// failure shown as a warning; a node's children load when it is first clicked (with a
// connection), and a new current node runs `choose` unless the tree is loading.
void ShowDeviceCategoryTree(Connection *db, QTreeWidget *tree, QObject *context, const std::function<void()> &choose);
// The category code of the selected node; empty for none or a command node.
QString SelectedCategory(QTreeWidget *tree);

// Runs `open` under the wait cursor; a database failure shows its message. False then.
bool OpenWithWaitCursor(const std::function<void()> &open);

} // namespace pricing
} // namespace meddesk
