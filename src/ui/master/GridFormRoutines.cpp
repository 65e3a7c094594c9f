/*
 * Small helpers for forms that edit a list in a grid beside a category tree: questions and
 * warnings, ending a cell edit, moving to or deleting a row, finding a tree node, and reporting a
 * save. They keep no state and work on the grid, model or tree passed in. Grid rows and row-set
 * rows are numbered separately, and callbacks that take a sourceRow get the row-set number.
 */
#include "ui/master/GridFormRoutines.h"

#include "base/MessageRoutines.h"
#include "master/Devices.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PrintTable.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QTreeWidget>

#include <algorithm>

namespace meddesk {

bool AskYesNo(const QString &text, bool yesDefault)
{
    return ShowMessageBox(text, QStringLiteral("提示"), yesDefault ? mb::QuestionYesDefault : mb::Question) == IdYes;
}

void WarnPrompt(const QString &text)
{
    ShowMessageBox(text, kPromptCaptionColon, mb::Warning);
}

void CommitGridEdit(DataGrid *grid)
{
    QWidget *editor = QApplication::focusWidget();
    // Only a focused widget inside the viewport counts as a cell editor; focus on the grid itself
    // or elsewhere means there is nothing to commit.
    if (!editor || editor == grid || !grid->viewport()->isAncestorOf(editor))
        return;
    // Commit must precede close, because closing discards the editor. NoHint keeps the view from
    // opening another cell.
    emit grid->itemDelegate()->commitData(editor);
    emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void SetCurrentGridRow(DataGrid *grid, GridModel *model, int gridRow)
{
    if (gridRow < 0 || gridRow >= model->rowCount())
        return;
    // With no current cell the column is -1, and max() turns it into column 0.
    grid->setCurrentIndex(model->index(gridRow, std::max(0, grid->currentIndex().column())));
}

bool DeleteCurrentGridRow(DataGrid *grid, GridModel *model, const std::function<bool(int sourceRow)> &mayDelete)
{
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid())
        return false;
    try {
        if (!mayDelete(model->sourceRow(index.row())))
            return false;
    } catch (const DbError &e) {
        WarnPrompt(e.message());
        return false;
    }
    // The model removes by grid row, whereas mayDelete was asked with the row-set number.
    return model->removeRows(index.row(), 1);
}

void PrintGridTable(QWidget *owner, DataGrid &grid, const QString &title)
{
    PrintTableSpec spec;
    spec.title = title;
    spec.landscape = true;
    PrintTable(owner, spec, grid);
}

void SelectFirstTreeNode(QTreeWidget *tree, const std::function<void()> &onSelection)
{
    if (tree->topLevelItemCount() == 0)
        return;
    // Setting the node that is already current emits no change signal, so the handler has to be
    // called directly.
    if (tree->currentItem() == tree->topLevelItem(0))
        onSelection();
    else
        tree->setCurrentItem(tree->topLevelItem(0));
}

// At each level the first child accepted by leadsTo is followed, without trying its siblings
// later. If leadsTo tests for a prefix, code 0102 is reached from the root through 01.
bool WalkTreeToCode(QTreeWidget *tree, const QString &code, const QString &rootCode,
                    const std::function<bool(const QString &data)> &leadsTo,
                    const std::function<void(QTreeWidgetItem *node)> &passThrough)
{
    QTreeWidgetItem *node = tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
    if (!node)
        return false;
    if (code == rootCode) {
        tree->setCurrentItem(node);
        return true;
    }
    while (node) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (leadsTo(TreeNodeData(node->child(i)))) {
                next = node->child(i);
                break;
            }
        if (!next)
            return false;
        if (TreeNodeData(next) == code) {
            tree->setCurrentItem(next);
            return true;
        }
        // Must run before the next round, which looks through the children loaded here.
        passThrough(next);
        node = next;
    }
    return false;
}

bool ShowListSaveResult(const ListSaveResult &result, const std::function<void(int sourceRow)> &showRow)
{
    // A row number of 0 or more means that row stopped the save, so it is tested before the saved
    // flag.
    if (result.row >= 0) {
        showRow(result.row);
        WarnPrompt(result.message);
        return false;
    }
    if (!result.saved) {
        ShowErrorBox(QStringLiteral("保存失败！"), result.message);
        return false;
    }
    return true;
}

// isModified() knows only values that have reached the model, so an open cell edit should be ended
// with CommitGridEdit first.
bool MayCloseWithPending(GridModel *model, QCloseEvent *event)
{
    if (model->isModified() && !AskYesNo(QStringLiteral("数据还没有保存，您确信要退出吗？"), false)) {
        event->ignore();
        return false;
    }
    return true;
}

} // namespace meddesk
