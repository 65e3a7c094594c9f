#pragma once

#include "master/PendingRowWriter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <QWidget>

class QHBoxLayout;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace meddesk {

class Connection;
class DataGrid;
class RowSet;
class GridModel;
struct GridColumn;

// The frame the partner, manufacturer and employee windows share: a tool bar, a top bar, the
// tree on the left, the grid over one batch-editing list on the right with a record
// navigator, the leave question and the question before pending changes are dropped.
class TMasterListForm : public QWidget {
    Q_OBJECT
public:
    explicit TMasterListForm(Connection *db, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QTreeWidget *tree() const { return m_tree; }
    QToolBar *toolBar() const { return ToolBar1; }

    // "保存[&S]": true when every pending change was written (or none was pending).
    bool tbSaveClick();
    // The navigator's insert and delete.
    void insertRow();
    void deleteRow();
    // Before pending changes are dropped: "数据没有保存，现在保存吗？" (Yes the default); false
    // when the user wanted them saved and the save failed.
    bool saveBeforeDropping();
    void tbExitClick() { close(); }
    virtual void tbDCClick();
    void tbPrintClick();
    void tbBLClick();
    // The RowSet row of the grid's current row, -1 for none.
    int currentSourceRow() const;
    // The grid's row of a RowSet row's code, after a reload.
    void selectCode(const QString &code);

protected:
    QToolButton *addTool(const char *name, const QString &caption, std::function<void()> run);
    // Ends an edit in progress so that the typed value reaches the list.
    void postEdit();
    PendingRows pending() const;
    GridColumn column(const QString &field, const QString &caption, int width) const;
    void setCaption(const QString &caption);

    // What each window adds.
    virtual void addRowAt(int sourceRow) = 0;         // fills the new row; refused: removed
    virtual bool mayAddRow() = 0;                     // the node checks
    virtual bool mayDeleteRow(int sourceRow) = 0;     // the in-use checks
    virtual MissingField checkRows() = 0;
    virtual bool missingWithDe() const { return true; }
    virtual QString missingCaption() const { return QStringLiteral("提示："); }
    virtual void writeRows() = 0;                     // throws on failure
    virtual void reloadList() = 0;
    virtual QString gridKey() const = 0;
    virtual QString printTitle() const { return windowTitle(); }
    virtual QString leaveQuestion() const { return QStringLiteral("数据还没有保存，您确信要退出吗？"); }
    virtual void saveSettings() {}
    // A failed save: "保存失败！原因：" and the reason.
    virtual void reportSaveFailure(const QString &reason);

    // The tree's node checks of an insert.
    bool nodeAllowsInsert(const QString &rootData);

    // Selects the tree node of a code, when it is shown.
    void selectTreeNode(const QString &code);
    // Loads or expands the tree without the list following the node changes; a database error
    // is shown when `report` is set and passed over otherwise.
    void changeTreeQuietly(const std::function<void()> &change, bool report);
    // A node was chosen: false when the pending changes could not be dropped, the tree then
    // going back quietly to the node of `shown`.
    bool mayLeaveNode(const QString &shown);
    // Opens the list's rows under the wait cursor and drops the pending changes; false (the
    // error shown) when they could not be read.
    bool openRows(const std::function<RowSet()> &open);
    // The code of the grid row above a RowSet row (empty for the first).
    QString codeAbove(int sourceRow) const;
    // The edit check of a code cell: not empty, unique in the list and, when changed from the
    // stored code, not taken in `table`.
    bool acceptCodeEdit(int sourceRow, const QVariant &value, const QString &table);

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    Connection &m_db;
    QToolBar *ToolBar1 = nullptr;
    QHBoxLayout *m_topBar = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeWidget *m_tree = nullptr;
    QVBoxLayout *m_right = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    bool m_closing = false;
    bool m_loadingTree = false;
};

// Gives a grid column a drop-down of fixed texts.
void SetPickList(DataGrid *grid, int column, const QStringList &items);

// The account set's connection for windows made without one.
Connection &MasterConnection(Connection *db);

} // namespace meddesk
