#pragma once

#include <QString>

#include <functional>

class QCloseEvent;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace meddesk {

class DataGrid;
class GridModel;
struct ListSaveResult;

// "提示" with Yes and No; true for Yes.
bool AskYesNo(const QString &text, bool yesDefault);
// A warning under the prompt caption.
void WarnPrompt(const QString &text);

// Ends a cell edit in progress so that the typed value reaches the model.
void CommitGridEdit(DataGrid *grid);
// Makes a grid row current, keeping the current column; rows out of range are ignored.
void SetCurrentGridRow(DataGrid *grid, GridModel *model, int gridRow);
// Removes the grid's current row when `mayDelete` lets its RowSet row go; a database error is
// warned of and keeps the row. False when nothing was removed.
bool DeleteCurrentGridRow(DataGrid *grid, GridModel *model, const std::function<bool(int sourceRow)> &mayDelete);
// Prints the grid as a landscape table under a title.
void PrintGridTable(QWidget *owner, DataGrid &grid, const QString &title);

// Makes the tree's first node current; when it already is, runs the selection handler itself.
void SelectFirstTreeNode(QTreeWidget *tree, const std::function<void()> &onSelection);

// Walks down from the tree's first node (the node of `rootCode`) to the node of `code` and makes
// it current: `leadsTo` tells whether a node's data lies on the way, `passThrough` loads the
// children of a node passed on the way. False when no node of the code is found.
bool WalkTreeToCode(QTreeWidget *tree, const QString &code, const QString &rootCode,
                    const std::function<bool(const QString &data)> &leadsTo,
                    const std::function<void(QTreeWidgetItem *node)> &passThrough);

// The outcome of a batch save: true when saved; otherwise the row that stopped it is shown
// with its warning, or "保存失败！" with the reason.
bool ShowListSaveResult(const ListSaveResult &result, const std::function<void(int sourceRow)> &showRow);

// Closing with pending changes asks "数据还没有保存，您确信要退出吗？"; false (the event
// ignored) when the user stays.
bool MayCloseWithPending(GridModel *model, QCloseEvent *event);

} // namespace meddesk
