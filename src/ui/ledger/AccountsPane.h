#pragma once

#include "ledger/Accounts.h"

#include <QStringList>
#include <QWidget>

class QMenu;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The part the accounts window and the account picker share: a tab per account category, the
// tree of that category's accounts and the editable grid of the selected node's children.
class AccountsPane : public QWidget {
    Q_OBJECT
public:
    // `picker`: the account picker (no duplicate-code test, warehouses instead of departments
    // among the sources).
    AccountsPane(Connection &db, bool picker, QWidget *parent = nullptr);

    // Selects the tab of category 0..4 and builds its tree; the top-level account named
    // `preselect` is selected when there is one, else the root.
    void showCategory(int index, const QString &preselect = {});
    int category() const;
    // Selects a tree node, asking to save pending changes first; false when the user stays.
    bool selectNode(QTreeWidgetItem *item);
    bool selectNodeById(const QString &id);
    void refreshTree();

    void addRow();
    void deleteRow();
    // Checks and saves the listed rows; false when a row or the database stopped it.
    bool save();
    void take(AccountSource source);
    void clearAccounts();
    // The account to choose: the selected node (from the tree) or the grid's current row;
    // empty for the root and for rows not yet saved.
    QString chosenId(bool fromTree) const;
    // Whether the tree, rather than the grid, had the focus last: a button that takes the focus
    // chooses from where the user was.
    bool treeFocusedLast() const { return m_treeFocusedLast; }

    bool isModified() const { return m_modified; }
    const AccountParent &parentNode() const { return m_parent; }
    QTreeWidget *tree() const { return TreeView1; }
    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }
    QMenu *gridMenu() const { return m_gridMenu; }

signals:
    // A double-click on the tree or the grid.
    void chooseRequested(bool fromTree);

private:
    void listChildren();
    void loadTreeChildren(QTreeWidgetItem *item);
    void onDataChanged(int row, int column);
    QTreeWidgetItem *rootItem() const;

    Connection &m_db;
    bool m_picker;
    AccountParent m_parent;
    QTreeWidgetItem *m_current = nullptr;
    QStringList m_deleted;
    int m_category = 0;
    bool m_modified = false;
    bool m_adjusting = false;
    bool m_treeFocusedLast = false;
    QTabBar *TabControl1;
    QTreeWidget *TreeView1;
    DataGrid *DBGridEh1;
    GridModel *m_model;
    QMenu *m_gridMenu;
    QToolButton *btInsert, *btDelete;
};

} // namespace meddesk
