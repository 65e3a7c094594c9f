#pragma once

#include "ui/kit/GridModel.h"

#include <QString>
#include <QStringList>

#include <exception>

class QBoxLayout;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace meddesk {

class DataGrid;

// A grid column of the asset windows.
GridColumn AssetColumn(const char *field, const QString &caption, int width, bool readOnly = false);

// The period boxes "年度：" and "月份：" (up-down 1 to 12) of the depreciation windows, set to the
// working date's year and month, and their filter box "过滤(F1)：".
struct AssetPeriodBoxes {
    QLineEdit *year = nullptr;   // Edit_Year
    QSpinBox *month = nullptr;   // Edit_Month
    QLineEdit *filter = nullptr; // Edit_Filter
    // The period key, or empty after the message of an empty box (the focus put back).
    QString period() const;
};
AssetPeriodBoxes AddAssetPeriodBoxes(QWidget *owner, QBoxLayout *row);

// A period's records in a grid (the depreciation, the work input): the period boxes, the period
// shown, the grid DBGridEh1 and its model.
struct AssetPeriodList {
    AssetPeriodBoxes boxes;
    QString period;
    DataGrid *grid = nullptr;
    GridModel *model = nullptr;
    // Takes the period of the boxes; false (told why) when they give none.
    bool takePeriod();
    // Keeps the records whose code or name contains the filter's text.
    void applyFilter();
};

// The grid columns of an asset table: its catalogued columns with their captions, read-only,
// numbers with two places.
QList<GridColumn> AssetTableColumns(const QString &table);

// The text of a database or engine failure as the asset windows show it.
QString AssetErrorText(const std::exception &e);

// The export and print title of a period: "2026年3月" followed by what is listed.
QString AssetPeriodTitle(const QString &period, const QString &what);
// Keeps the rows whose columns contain the text; an empty text shows all.
void FilterAssetRows(GridModel *model, const QStringList &columns, const QString &text);
// Prints the grid under the title with the footer "制表日期：" and the working date.
void PrintAssetGrid(QWidget *owner, DataGrid *grid, const QString &title);

// The FaCode of the records a grid shows, in grid order.
QStringList ShownAssetCodes(const GridModel *model, const QString &column = QStringLiteral("FaCode"));

} // namespace meddesk
