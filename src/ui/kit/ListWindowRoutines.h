#pragma once

#include "services/TextLookups.h"

#include <QString>

#include <functional>

class QKeyEvent;
class QToolBar;
class QWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;
class RowSet;

// Tells the views that a row changed outside setData (cells and footer).
void NotifyGridRow(GridModel *model, int row);

// Makes `row` (clamped to the rows) the grid's current row, keeping the current column.
void MoveGridRow(DataGrid *grid, int row);

// The record navigator "DBNavigator1" of an editable grid: 首条, 上一条, 下一条, 末条 move the
// current row (MoveGridRow), 增加 and 删除 run the given steps. `grid` is the window's member,
// read when a step runs, so the bar may be built before the grid. An empty step leaves its button out.
QToolBar *AddGridNavigator(QWidget *parent, DataGrid *const &grid, std::function<void()> insert,
                           std::function<void()> remove);

// A new row after the last, coded after the last row's BM (NextCode over `table`, `firstCode` for
// an empty list), enabled (QY_FLAG "T") and made current. The row, or -1 when none was added.
int AppendCodedRow(Connection &db, DataGrid *grid, const QString &firstCode, const QString &table);

// The device a grid row takes: a code from the picker is read as it is (none: "无符合条件的器械！"),
// a typed text goes through LookupGoodsByText. True with `goods` and `chosen` set.
bool FindRowDevice(Connection &db, const QString &text, bool fromPicker, RowSet &goods, int &chosen,
                   const GoodsTextMatch &match = {});

// Swallows Insert and Ctrl+Delete in a line grid whose lines are added and removed otherwise.
void SwallowLineInsertDelete(QWidget *grid);

// Makes the cell (row, column) current again once a closing cell editor has moved on: the
// Shift+Tab that keeps the focus in a cell whose typed lookup failed.
void KeepGridCell(DataGrid *grid, int row, int column);

// Runs a save; a database or service failure shows "保存失败！" with its reason. False then.
bool RunSave(const std::function<void()> &save);

// The keys of a list window: Esc closes it, F1 moves to `f1Target` (when given), Enter moves on
// as Tab. True when the key was taken.
bool HandleWindowKeys(QWidget *window, QKeyEvent *event, QWidget *f1Target = nullptr);

} // namespace meddesk
