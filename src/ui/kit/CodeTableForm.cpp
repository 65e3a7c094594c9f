/*
 * Edits one code table in a grid, with an optional category tree that chooses which part of the
 * table is listed. After construction start must run to fill the tree and the list; from then on a
 * node change goes through selectNode, which settles unsaved rows, sets m_nodeCode and reloads.
 * Edits, new rows and deletions gather in the grid model until tbSaveClick checks and writes them
 * together. m_nodeCode scopes the loading, the proposed codes and the checks, and m_changingNode
 * marks selections made by the code itself. A dialog can host the form and asks it before closing.
 */
#include "ui/kit/CodeTableForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/PrintLayout.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace meddesk {

namespace {

const QString kUnsavedCaption = QStringLiteral("提示");

// Edits a cell through a combo box that takes no free text, and stores the chosen text itself, not
// its index.
class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(QStringList items, QObject *parent) : QStyledItemDelegate(parent), m_items(std::move(items)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems(m_items);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // A cell text that is not in the list gives index -1, and the box opens with nothing
        // chosen.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList m_items;
};

QString errorText(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null for other exceptions instead of throwing; those
    // fall back to what(), read as UTF-8.
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace

GridColumn CodeColumn(const QString &field, const QString &caption, int width, bool checkBox)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.checkBox = checkBox;
    return c;
}

// The delegate is bound to the column's position, not to its field, so the columns must be set
// before this call and not be reordered after it. A field the grid does not have is ignored.
void SetPickList(DataGrid *grid, const QString &field, const QStringList &items)
{
    const int column = grid->gridModel()->columnOf(field);
    // The view does not own its delegates; making the grid the parent gets this one deleted with
    // it.
    if (column >= 0)
        grid->setItemDelegateForColumn(column, new PickListDelegate(items, grid));
}

// Builds the widgets and runs no query; the list stays empty until start is called.
CodeTableForm::CodeTableForm(Setup setup, Connection *db, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_db(db)
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.caption);
    resize(820, 520);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [this](QToolBar *bar, const char *name, const QString &caption, auto run) {
        QAction *a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    add(ToolBar1, "tbSave", QStringLiteral("保存[&S]"), [this]() { tbSaveClick(); });
    add(ToolBar1, "tbDC", QStringLiteral("导出[&O]"), [this]() { tbDCClick(); });
    add(ToolBar1, "tbPrint", QStringLiteral("打印[&P]"), [this]() { tbPrintClick(); });
    // Kept so that addToolButton can insert further buttons in front of it.
    m_exit = add(ToolBar1, "tbExit", QStringLiteral("退出[&E]"), [this]() { tbExitClick(); });

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each navigator button copies this lambda, so it outlives the constructor. A missing current
    // cell counts as row 0.
    auto move = [this](int to) {
        const int rows = m_model->rowCount();
        if (rows == 0)
            return;
        const int current = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : 0;
        // 0 is first, 1 prior, 2 next and 3 last. The ends hold: in a list of 5 rows, next on row
        // 4 gives min(4, 5) = 4, and prior on row 0 gives 0.
        const int row = to == 0 ? 0 : to == 1 ? qMax(0, current - 1) : to == 2 ? qMin(rows - 1, current + 1) : rows - 1;
        DBGridEh1->setCurrentIndex(m_model->index(row, qMax(0, DBGridEh1->currentIndex().column())));
    };
    add(DBNavigator1, "nbFirst", QStringLiteral("|<"), [move]() { move(0); });
    add(DBNavigator1, "nbPrior", QStringLiteral("<"), [move]() { move(1); });
    add(DBNavigator1, "nbNext", QStringLiteral(">"), [move]() { move(2); });
    add(DBNavigator1, "nbLast", QStringLiteral(">|"), [move]() { move(3); });
    add(DBNavigator1, "nbInsert", QStringLiteral("+"), [this]() { appendRow(); });
    add(DBNavigator1, "nbDelete", QStringLiteral("-"), [this]() { deleteCurrentRow(); });

    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setColumns(m_setup.columns);
    m_model->setEditFilter([this](int row, int column, const QVariant &value) { return acceptTypedValue(row, column, value); });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    DBGridEh1->installEventFilter(this);

    m_splitter = new QSplitter(this);
    // An empty tree name means a form without a tree, which is why other methods test m_tree.
    if (!m_setup.treeName.isEmpty()) {
        m_tree = new QTreeWidget(m_splitter);
        m_tree->setObjectName(m_setup.treeName);
        m_tree->setHeaderHidden(true);
        m_splitter->addWidget(m_tree);
        connect(m_tree, &QTreeWidget::currentItemChanged, this, &CodeTableForm::currentNodeChanged);
    }
    m_splitter->addWidget(DBGridEh1);
    if (m_tree) {
        m_splitter->setStretchFactor(0, 1);
        m_splitter->setStretchFactor(1, 3);
    }

    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(2, 2, 2, 2);
    m_body->addWidget(ToolBar1);
    m_body->addWidget(DBNavigator1);
    m_body->addWidget(m_splitter, 1);
    // start and selectNode replace this code only where there is a tree; otherwise the root code
    // keeps scoping the list.
    m_nodeCode = m_setup.rootCode;
}

// Gives null for a missing connection and for a closed one. It is asked again at each use, so a
// connection closed meanwhile is noticed.
Connection *CodeTableForm::db() const
{
    Connection *c = m_db ? m_db : AccountConnection();
    return c && c->isOpen() ? c : nullptr;
}

void CodeTableForm::start()
{
    // Filling the tree changes its current item. The flag keeps currentNodeChanged from reacting,
    // so the node code is taken and the list loaded by hand below. If the tree fails to load, the
    // list is still tried.
    m_changingNode = true;
    try {
        if (m_tree && db())
            loadTree();
    } catch (const std::exception &e) {
        ShowMessageBox(errorText(e));
    }
    m_changingNode = false;
    if (m_tree && m_tree->currentItem())
        m_nodeCode = TreeNodeData(m_tree->currentItem());
    nodeChanged();
    reloadList();
}

// Uses db() without a test, so callers check the connection first; the same holds for expandNode.
void CodeTableForm::loadTree()
{
    LoadCodeTree(*db(), m_tree, m_setup.rootCode, m_setup.rootCaption, {}, CodeTableInfoOf(m_setup.table).table, false, false,
                 m_setup.rootCode);
}

void CodeTableForm::expandNode(bool reload)
{
    // The rows of m_nodeCode are hung under the tree's current item, so both must mean the same
    // node before this is called.
    ExpandCodeTreeNode(*db(), reload, m_tree, m_nodeCode, {}, CodeTableInfoOf(m_setup.table).table, false);
}

CodeListScope CodeTableForm::listScope() const
{
    CodeListScope scope;
    scope.parentCode = m_nodeCode;
    scope.partnerKind = partnerKind();
    return scope;
}

CodeCheckScope CodeTableForm::checkScope() const
{
    CodeCheckScope scope;
    scope.parentCode = m_nodeCode;
    scope.depth = nodeDepth();
    return scope;
}

// Counts the steps up to the top: 0 for the root, 1 for its child, 2 for a grandchild. No tree or
// no current node also gives 0.
int CodeTableForm::nodeDepth() const
{
    int depth = 0;
    if (m_tree)
        for (const QTreeWidgetItem *i = m_tree->currentItem(); i && i->parent(); i = i->parent())
            ++depth;
    return depth;
}

// Does nothing by itself. appendRow calls it after filling in the code, FL and QY_FLAG, so an
// implementation that does more can still replace those values.
void CodeTableForm::initNewRow(RowSet &, int) {}

void CodeTableForm::reloadList()
{
    RowSet rows;
    // The message waits until the wait cursor is gone.
    QString failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (Connection *c = db()) {
            rows = LoadCodeRows(*c, m_setup.table, listScope(), CurrentLogin());
            // A closed list is queried all the same and then loses its rows; below, the grid also
            // becomes read-only.
            if (listClosed())
                rows.clearRows();
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        ShowMessageBox(failure);
    m_model->setReadOnly(listClosed());
    // After a failed load the row set is still empty, so the grid is emptied rather than left with
    // another node's rows.
    m_model->setRowSet(rows);
    // Unsaved changes are dropped here, so callers must settle them before a reload.
    m_model->clearPending();
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
}

bool CodeTableForm::hasPendingChanges() const
{
    return m_model->isModified();
}

void CodeTableForm::currentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // Skips selections made by the form itself, a tree left without a current item, and the
    // changes LoadCodeTree makes while it holds Tag at 1.
    if (m_changingNode || !current || m_tree->property("Tag").toInt() == 1)
        return;
    Q_UNUSED(previous)
    selectNode(current);
}

QTreeWidgetItem *CodeTableForm::findNode(const QString &code) const
{
    return FindTreeNode(m_tree, code);
}

// Moves the selection without setting off selectNode. A null node, as findNode gives for an
// unknown code, changes nothing.
void CodeTableForm::setCurrentNode(QTreeWidgetItem *node)
{
    if (!node || m_tree->currentItem() == node)
        return;
    m_changingNode = true;
    m_tree->setCurrentItem(node);
    m_changingNode = false;
}

void CodeTableForm::selectNode(QTreeWidgetItem *node)
{
    if (!node || !m_tree)
        return;
    // A cell still being edited must reach the model first, or its change would be missed by the
    // test for pending changes.
    postEdit();
    if (hasPendingChanges()) {
        // On any answer but Yes the method goes on, and reloadList at the end discards the
        // changes.
        const int answer = ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), kUnsavedCaption, mb::QuestionYesDefault);
        if (answer == IdYes) {
            // The changes belong to the node they were made under: it is saved there, and a save
            // that fails keeps the changes and that node.
            const QString target = TreeNodeData(node);
            setCurrentNode(findNode(m_nodeCode));
            if (!tbSaveClick())
                return;
            // Saving reloads the children of the old node and deletes their items, so the old
            // pointer may be dangling; the node is looked up again by the code noted before. If it
            // is no longer in the tree, the form stays on the node just saved.
            node = findNode(target);
            if (!node)
                return;
        }
    }
    // After a click the tree is already on this node and nothing happens; after a save it still
    // stands on the old one. Selection and m_nodeCode must agree before expandNode.
    setCurrentNode(node);
    m_nodeCode = TreeNodeData(node);
    try {
        if (db())
            expandNode(false);
    } catch (const std::exception &e) {
        ShowMessageBox(errorText(e));
    }
    nodeChanged();
    reloadList();
}

// Returns false to refuse a typed code that the table already holds. Only the key column is
// checked, and only in tables whose key is BM; an empty code passes here.
bool CodeTableForm::acceptTypedValue(int row, int column, const QVariant &value)
{
    const CodeTableInfo &info = CodeTableInfoOf(m_setup.table);
    if (info.key != u"BM" || m_model->column(column).field.compare(info.key, Qt::CaseInsensitive) != 0)
        return true;
    const QString code = value.toString().trimmed();
    if (code.isEmpty())
        return true;
    const int source = m_model->sourceRow(row);
    // The stored key column holds the code the row has in the database. A row stored as 0101,
    // changed to 0102 and typed back to 0101 must pass, because the query would find the row
    // itself.
    if (source >= 0 && m_model->rowSet().text(source, kStoredKeyColumn) == code)
        return true;
    Connection *c = db();
    try {
        return !c || !CodeExists(*c, info.table, code);
    } catch (const std::exception &e) {
        ShowMessageBox(errorText(e));
        return false;
    }
}

// Moving the focus from an open cell editor to the grid makes the delegate commit and close the
// editor. Without this, saving or leaving would miss the value being typed.
void CodeTableForm::postEdit()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != DBGridEh1 && DBGridEh1->isAncestorOf(focus))
        DBGridEh1->setFocus();
}

bool CodeTableForm::appendRow()
{
    if (listClosed() || !canAddRow())
        return false;
    Connection *c = db();
    if (!c)
        return false;
    const CodeTableInfo &info = CodeTableInfoOf(m_setup.table);
    postEdit();
    const int last = m_model->rowCount() - 1;
    // The proposal starts from the code in the last row shown, or from an empty one in an empty
    // list. sourceRow turns the grid row into its row set index.
    const QString lastCode = last >= 0 ? m_model->rowSet().text(m_model->sourceRow(last), info.key) : QString();
    QString code;
    try {
        // The code is fetched before the row is inserted, so a failed query leaves the grid
        // unchanged.
        code = ProposeCode(*c, m_setup.table, lastCode, listScope());
    } catch (const std::exception &e) {
        ShowMessageBox(errorText(e));
        return false;
    }
    const int at = m_model->rowCount();
    if (!m_model->insertRows(at, 1))
        return false;
    RowSet &rows = m_model->rowSet();
    const int r = m_model->sourceRow(at);
    if (!code.isEmpty())
        rows.setValue(r, info.key, code);
    // In a levelled table the new row belongs under the current node, so FL takes that node's
    // code.
    if (info.levelled)
        rows.setValue(r, u"FL", m_nodeCode);
    if (rows.hasColumn(u"QY_FLAG"))
        rows.setValue(r, u"QY_FLAG", QStringLiteral("T"));
    initNewRow(rows, r);
    // The values went straight into the row set, so the model has to be told about the row.
    m_model->rowChanged(r);
    DBGridEh1->setCurrentIndex(m_model->index(at, 0));
    return true;
}

// Takes the row out of the grid only; the database row goes with the next save, which passes on
// deletedRows.
bool CodeTableForm::deleteCurrentRow()
{
    const QModelIndex current = DBGridEh1->currentIndex();
    if (!current.isValid() || listClosed())
        return false;
    postEdit();
    const int r = m_model->sourceRow(current.row());
    const QString stored = m_model->rowSet().text(r, kStoredKeyColumn);
    try {
        // A row with no stored key was never saved, so nothing can depend on it and the database
        // is not asked.
        if (Connection *c = db(); c && !stored.isEmpty() && !CanDeleteCode(*c, m_setup.table, stored, partnerKind()))
            return false;
    } catch (const std::exception &e) {
        ShowMessageBox(errorText(e));
        return false;
    }
    return m_model->removeRows(current.row(), 1);
}

// Returns true only once the rows are written; selectNode relies on this to decide whether it may
// leave the node.
bool CodeTableForm::tbSaveClick()
{
    postEdit();
    Connection *c = db();
    if (!c || listClosed())
        return false;
    const int cursor = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : -1;
    RowSet &rows = m_model->rowSet();
    try {
        if (const auto problem = CheckCodeRows(*c, m_setup.table, rows, m_model->rowOrder(), checkScope())) {
            // The problem names a row set index, while the grid needs a position in the current
            // order; a row that is not shown gives -1 and the cursor stays.
            const int at = m_model->rowOrder().indexOf(problem->row);
            if (at >= 0)
                DBGridEh1->setCurrentIndex(m_model->index(at, 0));
            ShowMessageBox(problem->message, kPromptCaptionColon, mb::Warning);
            return false;
        }
        SaveCodeChanges(*c, m_setup.table, rows, m_model->modifiedRows(), m_model->deletedRows());
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), errorText(e), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Reached only after a successful write, so a failed check or save keeps the changes for
    // another try.
    m_model->clearPending();
    if (m_model->rowCount() > 0) {
        m_model->rowsChanged();
        if (cursor >= 0 && cursor < m_model->rowCount())
            DBGridEh1->setCurrentIndex(m_model->index(cursor, 0));
    }
    // The children are reloaded so that the tree shows the saved codes. The rows are already
    // written by now, so an error here is reported but the save still counts as done.
    try {
        if (m_tree && m_tree->currentItem()) {
            m_changingNode = true;
            expandNode(true);
            m_changingNode = false;
        }
    } catch (const std::exception &e) {
        // If the flag stayed set after an error, the tree would ignore every later click.
        m_changingNode = false;
        ShowMessageBox(errorText(e));
    }
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void CodeTableForm::tbDCClick()
{
    if (listClosed())
        return;
    ExportToExcel(DBGridEh1, exportTitle(), QStringLiteral("黑体"), 18);
}

void CodeTableForm::tbPrintClick()
{
    if (listClosed())
        return;
    PrintTableSpec layout;
    layout.title = exportTitle();
    layout.landscape = true;
    PrintTable(this, layout, *DBGridEh1);
}

// Both ways lead to confirmLeave: reject through CodeTableDialog::done, close through closeEvent.
void CodeTableForm::tbExitClick()
{
    if (m_dialog)
        m_dialog->reject();
    else
        close();
}

bool CodeTableForm::confirmLeave()
{
    postEdit();
    // Only No keeps the form open, so m_setup.leaveQuestion must be worded so that Yes means
    // leaving. Without pending changes nothing is asked.
    return !hasPendingChanges() || ShowMessageBox(m_setup.leaveQuestion, kUnsavedCaption, mb::Question) != IdNo;
}

// The button goes in front of the exit button, which stays last. The action comes back
// unconnected, so the caller connects it.
QAction *CodeTableForm::addToolButton(const char *name, const QString &caption)
{
    auto *a = new QAction(caption, ToolBar1);
    a->setObjectName(QLatin1String(name));
    ToolBar1->insertAction(m_exit, a);
    return a;
}

void CodeTableForm::closeEvent(QCloseEvent *event)
{
    // Inside a dialog the question belongs to CodeTableDialog::done; asking here too could put it
    // twice.
    if (!m_dialog && !confirmLeave()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CodeTableForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        tbExitClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CodeTableForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves to the next cell, and past the last column to the next row.
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex at = DBGridEh1->currentIndex();
            if (at.isValid()) {
                int row = at.row();
                int column = at.column() + 1;
                // With four columns and column 2 hidden, Enter on column 1 goes to 3, and from 3
                // to column 0 of the next row. On the last row it returns to column 0 of that row.
                while (column < m_model->columnCount() && DBGridEh1->isColumnHidden(column))
                    ++column;
                if (column >= m_model->columnCount()) {
                    column = 0;
                    row = qMin(row + 1, m_model->rowCount() - 1);
                }
                DBGridEh1->setCurrentIndex(m_model->index(row, column));
            }
            // Enter is swallowed even without a current cell, so neither the grid nor a dialog
            // button acts on it.
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            appendRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

CodeTableDialog::CodeTableDialog(CodeTableForm *form, QWidget *owner) : QDialog(owner), m_form(form)
{
    setObjectName(form->objectName() + QStringLiteral("Dialog"));
    setWindowTitle(form->windowTitle());
    setModal(true);
    // The dialog becomes the parent and deletes the form with itself. The form must also know its
    // host, or its exit button would close just the form inside the dialog.
    form->setParent(this);
    form->setHostDialog(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    resize(form->size());
}

void CodeTableDialog::done(int result)
{
    // accept, reject and the window's close button all end here, so returning without the base
    // call keeps the dialog open.
    if (!m_form->confirmLeave())
        return;
    QDialog::done(result);
}

} // namespace meddesk
