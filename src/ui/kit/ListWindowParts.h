#pragma once

#include <QList>
#include <QString>

#include <functional>

class QToolBar;
class QWidget;

namespace meddesk {

class DataGrid;
class GridModel;
struct GridColumn;
class RowSet;
struct ResolvedPrintFormat;

// One tool-bar button of a list window: object name, caption, what a click does.
struct ListBarButton {
    const char *name;
    QString caption;
    std::function<void()> click;
};

// The tool bar "ToolBar1" of a list window: the buttons in order, then 退出[&E] ("tbExit")
// closing the window.
QToolBar *AddListToolBar(QWidget *window, const QList<ListBarButton> &buttons);

// A read-only list on `grid`: the columns, whole rows selected, no editing, sorting by title,
// the user's layout of `gridKey`. Returns the grid's model.
GridModel *SetUpReadOnlyList(DataGrid *grid, const QList<GridColumn> &columns, const QString &gridKey);

// Prints a list's rows (SQL_MX) through a resolved print format, its variables answered by
// `variable` (invalid: empty): the preview when the format asks for one, else straight to the
// printer ("打印完成！"; without a printer "打印失败！原因：没有安装打印机。").
void PrintThroughFormat(QWidget *owner, const ResolvedPrintFormat &format, const RowSet &rows,
                        const std::function<QVariant(const QString &name)> &variable, const QString &title);

} // namespace meddesk
