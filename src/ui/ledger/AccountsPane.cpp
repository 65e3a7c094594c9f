/*
 * Edits the accounts one level at a time. A tab picks the category, showCategory rebuilds the
 * tree, and selectNode turns the chosen node into m_parent and lists its children in the grid.
 * Edits, added rows and the ids in m_deleted stay in memory until save() writes them, and
 * m_modified makes the pane ask before it leaves a changed level. m_adjusting mutes the pane's own
 * signal handlers while it changes the tabs, the tree or the grid itself.
 */
#include "ui/ledger/AccountsPane.h"

#include "base/MessageRoutines.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The id is the path of codes from the top account down, joined by commas. The root node holds its
// category's number there instead, so kRootRole is needed to tell the two apart.
constexpr int kIdRole = Qt::UserRole;
constexpr int kRootRole = Qt::UserRole + 1;
constexpr int kLoadedRole = Qt::UserRole + 2;

// A cell edited by choosing from a fixed list.
class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(QStringList items, int rows, QObject *parent)
        : QStyledItemDelegate(parent), m_items(std::move(items)), m_rows(rows)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems(m_items);
        box->setMaxVisibleItems(m_rows);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // A value outside the list gives index -1, and the box opens with nothing chosen.
        box->setCurrentIndex(static_cast<int>(m_items.indexOf(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_items;
    int m_rows;
};

// The auxiliary flags, of which a row carries at most one after a tick. The edit filter and the
// column visibility in listChildren both go by this list.
const QStringList kAux = {QStringLiteral("FZ_DW"), QStringLiteral("FZ_BM"), QStringLiteral("FZ_YG")};

} // namespace

AccountsPane::AccountsPane(Connection &db, bool picker, QWidget *parent) : QWidget(parent), m_db(db), m_picker(picker)
{
    setObjectName(QStringLiteral("AccountsPane"));
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    // The tabs are added before currentChanged is connected, so filling the bar loads nothing; the
    // pane stays empty until showCategory runs.
    for (int i = 0; i < AccountCategories().size(); ++i)
        TabControl1->addTab(AccountCategoryTabCaption(i));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *refresh = new QAction(QStringLiteral("刷新(&R)"), TreeView1);
    refresh->setObjectName(QStringLiteral("N_Refresh"));
    TreeView1->addAction(refresh);
    connect(refresh, &QAction::triggered, this, &AccountsPane::refreshTree);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(DBGridEh1);
    auto col = [](const char *field, const QString &caption, int width, bool check = false) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.width = width;
        c.checkBox = check;
        return c;
    };
    // The order matters: the delegates below address FX and LX as columns 2 and 3, and addRow puts
    // the cursor on column 1, the name.
    m_model->setColumns({col("BM", QStringLiteral("编码"), 110), col("MC", QStringLiteral("名称"), 160),
                         col("FX", QStringLiteral("余额方向"), 60), col("LX", QStringLiteral("科目类型"), 110),
                         col("FZ_DW", QStringLiteral("辅助核算|往来单位"), 60, true),
                         col("FZ_BM", QStringLiteral("辅助核算|部门"), 60, true),
                         col("FZ_YG", QStringLiteral("辅助核算|员工"), 60, true), col("QY_FLAG", QStringLiteral("启用"), 40, true)});
    // Keeps the grid from adding rows by itself. addRow and take open this gate just for their own
    // insertion, because their rows need values from the parent account or the master data.
    m_model->setInsertAllowed(false);
    // Decides on each edit before it is stored: true lets the value in, false refuses it. The row
    // given is a displayed one and is translated before the RowSet is touched.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        const QString field = m_model->column(column).field;
        if (kAux.contains(field)) {
            // Ticking one auxiliary flag clears the other two.
            if (value.toString() == u"T")
                SetAuxiliaryFlag(m_model->rowSet(), m_model->sourceRow(row), field, true);
            return true;
        }
        if (m_picker || field != u"BM")
            return true;
        const QString code = value.toString().trimmed();
        const int r = m_model->sourceRow(row);
        // The last part of the id is the code the row was stored under: "1001,100101" gives
        // "100101". Typing that code again is therefore not reported as a duplicate, while a row
        // without an id has any non-empty code looked up.
        const QString own = m_model->rowSet().text(r, u"ID").section(u',', -1);
        if (!code.isEmpty() && code != own && CodeExists(m_db, QStringLiteral("BM_KM"), code)) {
            ShowMessageBox(QStringLiteral("该编码已存在!"), kPromptCaptionColon, mb::Warning);
            return false;
        }
        return true;
    });
    DBGridEh1->setGridModel(m_model);
    DBGridEh1->setItemDelegateForColumn(2, new PickListDelegate({QStringLiteral("借"), QStringLiteral("贷")}, 8, DBGridEh1));
    DBGridEh1->setItemDelegateForColumn(3, new PickListDelegate(AccountTypes(), 20, DBGridEh1));
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &) { onDataChanged(from.row(), -1); });

    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    auto addTake = [this](const char *name, const QString &caption, AccountSource source) {
        QAction *a = m_gridMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, source] { take(source); });
    };
    addTake("N_GHS", QStringLiteral("提取供货商(&G)"), AccountSource::Suppliers);
    addTake("N_KH", QStringLiteral("提取客户(&K)"), AccountSource::Customers);
    addTake("N_YG", QStringLiteral("提取员工(&Y)"), AccountSource::Employees);
    // The last source depends on the mode: the picker offers warehouses, the editor departments.
    if (m_picker)
        addTake("N_CK", QStringLiteral("提取仓库或库房(&C)"), AccountSource::Warehouses);
    else
        addTake("N_BM", QStringLiteral("提取部门(&B)"), AccountSource::Departments);
    m_gridMenu->addSeparator();
    QAction *clear = m_gridMenu->addAction(QStringLiteral("清空科目(&Q)"));
    clear->setObjectName(QStringLiteral("N_Clear"));
    connect(clear, &QAction::triggered, this, &AccountsPane::clearAccounts);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_gridMenu->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });

    btInsert = new QToolButton(this);
    btInsert->setObjectName(QStringLiteral("btInsert"));
    btInsert->setText(QStringLiteral("+"));
    btDelete = new QToolButton(this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btDelete->setText(QStringLiteral("-"));
    connect(btInsert, &QToolButton::clicked, this, &AccountsPane::addRow);
    connect(btDelete, &QToolButton::clicked, this, &AccountsPane::deleteRow);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *nav = new QHBoxLayout;
    nav->addWidget(btInsert);
    nav->addWidget(btDelete);
    nav->addStretch(1);
    rightLayout->addLayout(nav);
    rightLayout->addWidget(DBGridEh1, 1);
    auto *split = new QSplitter(this);
    split->addWidget(TreeView1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TabControl1);
    layout->addWidget(split, 1);

    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_adjusting)
            showCategory(index);
    });
    // Covers the mouse and the keyboard alike. Code that moves the current item itself sets
    // m_adjusting first, otherwise selectNode would run a second time from inside the first.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (!m_adjusting && item)
            selectNode(item);
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->childCount() == 0 && !item->data(0, kLoadedRole).toBool()) {
            loadTreeChildren(item);
            item->setExpanded(true);
        }
    });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { emit chooseRequested(true); });
    // Remembers whether the tree or the grid had the focus last. Cell editors count as the grid
    // through isAncestorOf, and focus on another widget, such as a button, leaves the answer as it
    // was.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == TreeView1)
            m_treeFocusedLast = true;
        else if (now && (now == DBGridEh1 || DBGridEh1->isAncestorOf(now)))
            m_treeFocusedLast = false;
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { emit chooseRequested(false); });
}

int AccountsPane::category() const
{
    return TabControl1->currentIndex();
}

QTreeWidgetItem *AccountsPane::rootItem() const
{
    return TreeView1->topLevelItemCount() > 0 ? TreeView1->topLevelItem(0) : nullptr;
}

// Also serves as a reload: the old children are deleted first, so pointers to items below this
// node are invalid afterwards. The loaded mark comes last, so a node whose read throws stays
// unmarked.
void AccountsPane::loadTreeChildren(QTreeWidgetItem *item)
{
    while (item->childCount() > 0)
        delete item->takeChild(0);
    const RowSet rows = ListAccountChildren(m_db, item->data(0, kIdRole).toString());
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto *child = new QTreeWidgetItem(item, {rows.text(r, u"BM") + u'.' + rows.text(r, u"MC")});
        child->setData(0, kIdRole, rows.text(r, u"ID"));
    }
    item->setData(0, kLoadedRole, true);
}

// Rebuilds the tree for one category and selects the root, or the top account named by preselect.
// The index has to be a valid position in AccountCategories().
void AccountsPane::showCategory(int index, const QString &preselect)
{
    if (m_modified && m_current) {
        // Pending rows are offered for saving before the tree is rebuilt.
        const int answer =
            ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), kPromptCaption, mb::QuestionYesDefault);
        // If the rows cannot be saved, the tab bar goes back to the category still shown and
        // nothing is rebuilt. An answer other than yes gives the edits up.
        if (answer == IdYes && !save()) {
            m_adjusting = true;
            TabControl1->setCurrentIndex(m_category);
            m_adjusting = false;
            return;
        }
        // Cleared here so that selectNode at the end does not ask the same question again.
        m_modified = false;
    }
    // Clearing the tree and setting its current item both emit currentItemChanged; muted, they
    // cannot start selectNode on a half-built tree.
    m_adjusting = true;
    m_category = index;
    TabControl1->setCurrentIndex(index);
    TreeView1->clear();
    const AccountCategory &c = AccountCategories().at(index);
    auto *root = new QTreeWidgetItem(TreeView1, {QStringLiteral("全部(") + c.name + u')'});
    root->setData(0, kIdRole, c.number);
    root->setData(0, kRootRole, true);
    QTreeWidgetItem *select = root;
    try {
        loadTreeChildren(root);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    root->setExpanded(true);
    // Compares the name after the first dot of the caption: "1001.A.B" is matched by "A.B".
    // Without a match the root stays selected.
    for (int i = 0; i < root->childCount() && !preselect.isEmpty(); ++i)
        if (root->child(i)->text(0).section(u'.', 1) == preselect) {
            select = root->child(i);
            break;
        }
    // The old pointer refers to an item that clear() deleted, so it must be gone before selectNode
    // compares against it.
    m_current = nullptr;
    TreeView1->setCurrentItem(select);
    m_adjusting = false;
    // The handler was muted while the current item was set, so the level is listed by this direct
    // call.
    selectNode(select);
}

// Makes a node the parent whose children the grid edits. False means the level was not changed or
// not listed: no item, a failed save, a target gone after saving, or a failed read.
bool AccountsPane::selectNode(QTreeWidgetItem *item)
{
    if (!item)
        return false;
    if (m_modified && m_current && item != m_current) {
        const int answer =
            ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), kPromptCaption, mb::QuestionYesDefault);
        if (answer == IdYes) {
            // Taken before save(), which may delete the target item. The root flag is kept as
            // well, so that a category number cannot match an account with the same id.
            const QString targetId = item->data(0, kIdRole).toString();
            const bool targetRoot = item->data(0, kRootRole).toBool();
            if (!save()) {
                // Moves the highlight back to the level that still holds the unsaved rows.
                m_adjusting = true;
                TreeView1->setCurrentItem(m_current);
                m_adjusting = false;
                return false;
            }
            // Saving reloads the saved node's children, which may hold the node to select.
            item = nullptr;
            for (QTreeWidgetItemIterator it(TreeView1); *it && !item; ++it)
                if ((*it)->data(0, kIdRole).toString() == targetId && (*it)->data(0, kRootRole).toBool() == targetRoot)
                    item = *it;
            if (!item)
                return false;
        }
    }
    m_current = item;
    // Callers such as selectNodeById come here without a click, so the tree's highlight has to
    // follow.
    if (TreeView1->currentItem() != item) {
        m_adjusting = true;
        TreeView1->setCurrentItem(item);
        m_adjusting = false;
    }
    try {
        // m_parent comes first, since listChildren reads by its id and sets the column visibility
        // from its depth.
        m_parent = ReadAccountParent(m_db, item->data(0, kIdRole).toString(), item->data(0, kRootRole).toBool());
        listChildren();
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return false;
    }
    return true;
}

bool AccountsPane::selectNodeById(const QString &id)
{
    QTreeWidgetItem *root = rootItem();
    if (!root)
        return false;
    if (root->data(0, kIdRole).toString() == id)
        return selectNode(root);
    // Walks down the path, loading the levels on the way.
    QTreeWidgetItem *at = root;
    const QStringList codes = id.split(u',');
    for (int depth = 1; depth <= codes.size(); ++depth) {
        // Builds the id of each level from the path: "1001,100101" looks for "1001" under the
        // root, then for "1001,100101" under that node. A level that is not found ends the walk
        // with false, so only accounts of the category on show can be reached.
        const QString want = codes.mid(0, depth).join(u',');
        if (!at->data(0, kLoadedRole).toBool())
            loadTreeChildren(at);
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < at->childCount() && !found; ++i)
            if (at->child(i)->data(0, kIdRole).toString() == want)
                found = at->child(i);
        if (!found)
            return false;
        at->setExpanded(true);
        at = found;
    }
    return selectNode(at);
}

// Goes through showCategory, so unsaved rows are offered for saving first and the selection
// returns to the root.
void AccountsPane::refreshTree()
{
    showCategory(category());
}

void AccountsPane::listChildren()
{
    const bool adjusting = m_adjusting;
    m_adjusting = true;
    m_model->setRowSet(ListAccountChildren(m_db, m_parent.id));
    m_model->clearPending();
    // The account type shows only for accounts directly under the root, the auxiliary flags only
    // while the parent's depth is at most 1.
    DBGridEh1->setColumnVisible(m_model->columnOf(QStringLiteral("LX")), m_parent.isRoot());
    for (const QString &f : kAux)
        DBGridEh1->setColumnVisible(m_model->columnOf(f), m_parent.depth <= 1);
    m_adjusting = adjusting;
    // The rows now match the database, so pending deletions and the changed mark of the former
    // level must not carry over.
    m_deleted.clear();
    m_modified = false;
}

void AccountsPane::onDataChanged(int row, int)
{
    if (!m_adjusting && row >= 0)
        m_modified = true;
}

void AccountsPane::addRow()
{
    const QString refusal = AddAccountRefusal(m_parent);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, kPromptCaptionColon, mb::Warning);
        return;
    }
    RowSet &rows = m_model->rowSet();
    // The code of the last row is the base for the proposed one; it is empty when the level has no
    // rows yet.
    const QString last = rows.isEmpty() ? QString() : rows.text(rows.rowCount() - 1, u"BM");
    m_adjusting = true;
    m_model->setInsertAllowed(true);
    const int at = m_model->rowCount();
    m_model->insertRows(at, 1);
    m_model->setInsertAllowed(false);
    const int r = m_model->sourceRow(at);
    // An empty copy with the same columns lets AppendAccountRow build the row, which is then
    // copied cell by cell into the one the model inserted. Inserting through the model keeps the
    // grid informed.
    RowSet fresh = rows;
    fresh.clearRows();
    AppendAccountRow(fresh, m_parent, ProposeAccountCode(m_parent, last));
    for (int c = 0; c < fresh.columnCount(); ++c)
        rows.setValue(r, c, fresh.value(0, c));
    m_adjusting = false;
    // Set by hand, because the change handler was muted during the insertion.
    m_modified = true;
    // The values went straight into the RowSet, so the model has to announce them.
    m_model->rowChanged(r);
    DBGridEh1->setCurrentIndex(m_model->index(at, 1));
}

void AccountsPane::deleteRow()
{
    const int row = DBGridEh1->currentIndex().row();
    if (row < 0)
        return;
    const QString id = m_model->rowSet().text(m_model->sourceRow(row), u"ID");
    try {
        const QString refusal = DeleteAccountRefusal(m_db, id);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, kPromptCaptionColon, mb::Warning);
            return;
        }
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return;
    }
    // Nothing is deleted in the database yet: save() receives the collected ids. A row without an
    // id was never stored and just disappears from the grid.
    if (!id.isEmpty())
        m_deleted << id;
    m_model->removeRows(row, 1);
    m_modified = true;
}

bool AccountsPane::save()
{
    // Checking and saving work on a copy, so the rows in the grid stay as typed if either fails.
    RowSet rows = m_model->rowSet();
    const AccountRowProblem problem = CheckAccountRows(m_parent, rows);
    if (problem.row >= 0) {
        ShowMessageBox(problem.message, kPromptCaptionColon, mb::Warning);
        // The problem row is counted in the RowSet, the cursor in displayed rows, hence the lookup
        // in rowOrder().
        DBGridEh1->setCurrentIndex(m_model->index(m_model->rowOrder().indexOf(problem.row), 0));
        return false;
    }
    try {
        SaveAccountList(m_db, m_parent, rows, m_deleted);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    // The write has succeeded from here on, so the result is true even if reading the level back
    // fails.
    m_modified = false;
    m_deleted.clear();
    if (m_current) {
        try {
            // Replaces the items below m_current, so a caller holding one of them has to find it
            // again by id, as selectNode does.
            loadTreeChildren(m_current);
            m_current->setExpanded(true);
            listChildren();
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e));
        }
    }
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void AccountsPane::take(AccountSource source)
{
    if (ShowMessageBox(QStringLiteral("您确信要提取") + AccountSourceWord(source) + QStringLiteral("吗?"), kPromptCaptionColon,
                       mb::Question)
        != IdYes)
        return;
    // The rows are taken into a copy, so a failed read or a result of 0 leaves the grid untouched.
    RowSet rows = m_model->rowSet();
    const int before = rows.rowCount();
    try {
        if (TakeAccountsFromMasterData(m_db, source, m_parent, rows) == 0)
            return;
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return;
    }
    m_adjusting = true;
    m_model->setInsertAllowed(true);
    // Only the rows past the old end are new: with 5 rows before and 8 after, 3 are inserted and
    // filled from copy rows 5 to 7.
    const int added = rows.rowCount() - before;
    const int at = m_model->rowCount();
    m_model->insertRows(at, added);
    m_model->setInsertAllowed(false);
    for (int i = 0; i < added; ++i) {
        const int r = m_model->sourceRow(at + i);
        for (int c = 0; c < rows.columnCount(); ++c)
            m_model->rowSet().setValue(r, c, rows.value(before + i, c));
    }
    m_adjusting = false;
    m_modified = true;
    // setValue on the RowSet does not tell the grid, so the whole inserted block is announced at
    // once.
    emit m_model->dataChanged(m_model->index(at, 0), m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1));
}

void AccountsPane::clearAccounts()
{
    if (ShowMessageBox(QStringLiteral("您确信要清空科目吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        // All rows are checked before one is removed, so a refusal leaves the level complete.
        const QString refusal = ClearAccountsRefusal(m_db, m_model->rowSet());
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, kPromptCaptionColon, mb::Warning);
            return;
        }
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return;
    }
    // This refers to the live rows, so the ids have to be collected before removeRows empties
    // them. The accounts leave the database only with the next save().
    const RowSet &rows = m_model->rowSet();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!rows.text(r, u"ID").isEmpty())
            m_deleted << rows.text(r, u"ID");
    if (m_model->rowCount() > 0)
        m_model->removeRows(0, m_model->rowCount());
    m_modified = true;
}

// The argument matches the one sent with chooseRequested: true for the tree, false for the grid.
// The result is empty for the root, which is no account, for a grid without a current row and for
// a row that has no id.
QString AccountsPane::chosenId(bool fromTree) const
{
    if (fromTree) {
        const QTreeWidgetItem *item = TreeView1->currentItem();
        if (!item || item->data(0, kRootRole).toBool())
            return {};
        return item->data(0, kIdRole).toString();
    }
    const int row = DBGridEh1->currentIndex().row();
    if (row < 0)
        return {};
    return m_model->rowSet().text(m_model->sourceRow(row), u"ID");
}

} // namespace meddesk
