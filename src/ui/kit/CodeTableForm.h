#pragma once

#include "master/CodeTables.h"
#include "ui/kit/GridModel.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace meddesk {

class Connection;
class DataGrid;

// The code-table editor: a grid over the rows of one code table, edited in place, with one save
// that writes every pending insert, change and deletion in one transaction. Levelled tables show
// their levels in a tree on the left and list the direct children of the selected node. Concrete
// windows give their table, captions and columns and override the hooks below for their own rules.
class CodeTableForm : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        CodeTable table = CodeTable::Department;
        QString objectName;   // "FormZL_BM"
        QString caption;      // "部门资料"
        QString treeName;     // "tv_lb"; empty: no tree
        QString rootCaption;  // the tree's root node
        QString rootCode = QStringLiteral("*");
        QString leaveQuestion = QStringLiteral("数据还没有保存，您确信要退出吗？");
        QList<GridColumn> columns;
    };

    // On the account connection when `db` is null.
    explicit CodeTableForm(Setup setup, Connection *db = nullptr, QWidget *parent = nullptr);

    // Builds the tree and opens the list of the root; concrete windows call it at the end of
    // their constructor.
    void start();

    // The tool bar and navigator commands.
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick();
    bool appendRow();
    bool deleteCurrentRow();

    // Selecting a tree node: the question about unsaved changes, then the node's children.
    void selectNode(QTreeWidgetItem *node);

    bool hasPendingChanges() const;
    // The leave question when there are unsaved changes; true when the window may close.
    bool confirmLeave();

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }
    QTreeWidget *tree() const { return m_tree; }
    QToolBar *toolBar() const { return ToolBar1; }
    QString nodeCode() const { return m_nodeCode; }
    const Setup &setup() const { return m_setup; }
    // A dialog hosting the form closes through it.
    void setHostDialog(QDialog *dialog) { m_dialog = dialog; }

protected:
    Connection *db() const;

    // Hooks of the concrete windows.
    virtual CodeListScope listScope() const;
    virtual CodeCheckScope checkScope() const;
    // True when the selected node shows no list (nothing can be added, saved or printed).
    virtual bool listClosed() const { return false; }
    // Asked before a row is added; false refuses it (after the window's message).
    virtual bool canAddRow() { return true; }
    // Fills the window's own defaults of a new row (FL, QY_FLAG and the proposed code are set).
    virtual void initNewRow(RowSet &rows, int row);
    virtual QString exportTitle() const { return m_setup.caption; }
    virtual void loadTree();
    virtual void expandNode(bool reload);
    virtual void nodeChanged() {}
    virtual int partnerKind() const { return 0; }

    // Reopens the list of the selected node.
    void reloadList();
    // A tool button before "退出[&E]".
    QAction *addToolButton(const char *name, const QString &caption);
    QVBoxLayout *bodyLayout() const { return m_body; }
    // The depth of the selected node (the root is 0).
    int nodeDepth() const;

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void postEdit();
    bool acceptTypedValue(int row, int column, const QVariant &value);
    void currentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    QTreeWidgetItem *findNode(const QString &code) const;
    void setCurrentNode(QTreeWidgetItem *node);

    Setup m_setup;
    Connection *m_db = nullptr;
    QPointer<QDialog> m_dialog;
    QToolBar *ToolBar1 = nullptr;
    QToolBar *DBNavigator1 = nullptr;
    QAction *m_exit = nullptr;
    QVBoxLayout *m_body = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeWidget *m_tree = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
    QString m_nodeCode;
    bool m_changingNode = false;
};

// Hosts a code-table editor as a modal dialog centred on its owner; closing asks the editor's
// leave question.
class CodeTableDialog : public QDialog {
    Q_OBJECT
public:
    CodeTableDialog(CodeTableForm *form, QWidget *owner);
    CodeTableForm *form() const { return m_form; }
    void done(int result) override;

private:
    CodeTableForm *m_form;
};

// A column of a code-table grid.
GridColumn CodeColumn(const QString &field, const QString &caption, int width, bool checkBox = false);
// Edits a column of the grid through a drop-down of fixed items.
void SetPickList(DataGrid *grid, const QString &field, const QStringList &items);

} // namespace meddesk
