#pragma once

#include "services/DecimalFormats.h"
#include "services/PagedList.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace meddesk {

class Connection;

// Who the grid routines work for: the account-set connection, the user whose layouts they read
// and write, whether that user may see cost columns, and the rights test (a null owner asks
// silently, an owner shows the denial message). The program installs it after login; until
// then cost columns stay hidden and rights are denied.
struct GridContext {
    Connection *db = nullptr;
    QString userCode;
    std::function<bool()> hideCost;                                       // true: the user lacks SEE_CB
    std::function<bool(QWidget *owner, const QString &right)> rightDenied; // true: the user lacks the right

    bool costHidden() const { return !hideCost || hideCost(); }
    bool denied(QWidget *owner, const QString &right) const { return !rightDenied || rightDenied(owner, right); }
};
void SetGridContext(GridContext context);
const GridContext &CurrentGridContext();

// Applies the account set's decimals, the user's layout of the grid key (columns, captions,
// widths, visibility, frozen columns) and the hiding of cost columns (the standard list followed
// by `extraCostColumns`) to a grid whose rows are loaded. An empty key applies decimals and cost
// hiding only.
void ApplyGridLayout(DataGrid *grid, const QString &gridKey = {}, const QString &extraCostColumns = {});
void ApplyGridLayout(DataGrid *grid, const GridContext &context, const QString &gridKey, const QString &extraCostColumns);
// The decimals of every decimal column of a model without a grid.
void ApplyDecimalFormats(GridModel *model);
void ApplyDecimalFormats(GridModel *model, const DecimalFormats &formats);

// The column-settings dialog "表栏设置" for a grid, modal.
void ShowColumnSettings(DataGrid *grid, const QString &gridKey, const QString &extraProtectedColumns = {});

// Title click: sorts by the column, descending when it shows the ascending marker, else
// ascending. Nothing for a column that is not bound to a stored field or a grid without rows.
void SortGridByTitle(DataGrid *grid, int column);

// Shows a long list in slices: the model loads `chunk` rows at a time from the table under the
// condition as the grid scrolls, in key order or the order of the sorted title.
void OpenFetchedList(GridModel *model, Connection &db, const QString &table, const QString &columnList,
                     const SqlCondition &condition, const QString &keyColumn, int chunk = 200);

// Column lists are comma texts of field names ("SPBM,SL,DJ"), compared without regard to case.
QStringList FieldList(const QString &commaText);

// Sets the listed columns read-only or editable and colours their titles; a CKBM column among
// them gets an ellipsis button that is always shown.
void SetColumnsReadOnly(DataGrid *grid, const QString &fields, bool readOnly, const QColor &titleColor);
// Sets the read-only flag of every column whose title is blue.
void SetBlueColumnsReadOnly(DataGrid *grid, bool readOnly);
// Shows or hides the warehouse columns CKBM and CKMC.
void ShowWarehouseColumns(DataGrid *grid, bool visible);
// Of the price columns PFJ, LSJ, P1..P5 and JJ: JJ is hidden when cost is hidden and left alone
// otherwise; every other one is shown exactly when it is in the allowed list (no change for an
// empty list).
void ShowPriceColumns(DataGrid *grid, const QString &allowed);
void ShowPriceFields(GridModel *model, const QString &allowed);
void ShowPriceColumns(DataGrid *grid, const QString &allowed, bool hideCost);
void ShowPriceFields(GridModel *model, const QString &allowed, bool hideCost);

// Enables or disables the edit boxes, combo boxes, memos, buttons and date boxes of a form whose
// "Tag" property is at least the threshold.
void EnableEditControls(QWidget *form, bool enabled, int threshold);

// One footer row in the button colour with the font "宋体" 9: the sum of each listed decimal
// column, "合计(记录:<count>)" in the label column (the count at the time of the call).
void SetGridFooter(DataGrid *grid, const QString &labelField, const QString &sumFields);

// Adds a field to a model's rows: kind 1 text of the given size, 3 integer, 8 decimal with four
// places, 9 date, 11 date-time (with size 10 shown as "yyyy-mm-dd"); any other kind adds nothing
// and returns -1. The field gets the label as its caption and the width when above 0.
int AddDataField(GridModel *model, const QString &fieldName, const QString &label, bool visible, int displayWidth,
                 int size, int kind);

} // namespace meddesk
