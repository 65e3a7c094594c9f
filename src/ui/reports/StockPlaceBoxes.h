#pragma once

#include <QString>

#include <functional>

class QBoxLayout;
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

} // namespace meddesk
