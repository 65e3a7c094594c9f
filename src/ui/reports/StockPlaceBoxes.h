#pragma once

#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QList>
#include <QString>

#include <functional>

class QBoxLayout;
class QButtonGroup;
class QHBoxLayout;
class QComboBox;
class QWidget;

namespace meddesk {

class Connection;

// The department box "DBLookupComboboxEh_BM" (departments without sections, within the user's
// scope, "全部" first and chosen) and the warehouse box "DBLookupComboboxEh_CK" after it: refilled
// with the department's warehouses and enabled for a chosen department, disabled for "全部",
// set to "全部" on every change.
struct StockPlaceBoxes {
    QComboBox *dept = nullptr;
    QComboBox *warehouse = nullptr;

    QString deptCode() const;
    // "%" while the warehouse box is disabled.
    QString warehouseCode() const;
    // Chooses a department and then a warehouse when given (not "%").
    void choose(const QString &deptCode, const QString &warehouseCode) const;
};
// Runs an action of a stock window with the wait cursor; a failure shows its reason in a "提示："
// box and gives false.
bool RunStockAction(const std::function<void()> &action);

// How a window names its pair of boxes and which departments its list holds.
struct StockPlaceNames {
    QString dept = QStringLiteral("DBLookupComboboxEh_BM");
    QString warehouse = QStringLiteral("DBLookupComboboxEh_CK");
    bool userScope = true;        // only the user's departments
    bool withoutSections = true;
};

StockPlaceBoxes AddStockPlaceBoxes(QWidget *owner, QBoxLayout *row, Connection *db, const QString &deptLabel,
                                   const QString &warehouseLabel, const StockPlaceNames &names = {});

// The "器械类别：" box DBLookupComboboxEh_LB over the device categories in use, "全部" chosen.
QComboBox *AddCategoryBox(QWidget *owner, QBoxLayout *row, Connection *db);

// Panel1 of the stock analysis and the movement by kind, on one row: "日期范围：" from the first of
// the working date's month to it, the department and warehouse boxes and the category box.
struct StockRangePanel {
    QWidget *panel = nullptr;
    QHBoxLayout *row = nullptr;
    PeriodBoxes period;
    StockPlaceBoxes place;
    QComboBox *category = nullptr;
};
StockRangePanel AddStockRangePanel(QWidget *owner, Connection *db, const QDate &working);

// The radio group "RadioGroup1" titled `title` with the buttons "RadioGroup1_0" … appended to `row`,
// `checked` chosen.
QButtonGroup *AddStockRadioGroup(QWidget *owner, QBoxLayout *row, const QString &title, const QStringList &items, int checked);

// A read-only column `chars` average characters of the owner's font wide.
GridColumn StockReportColumn(const QWidget *owner, const QString &field, const QString &caption, int chars);
// The device columns every stock report starts with: SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, JLDW.
QList<GridColumn> StockDeviceColumns(const QWidget *owner);

} // namespace meddesk
