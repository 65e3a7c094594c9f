/*
 * Provides the common window for editing a master list: a toolbar, a category tree, and a grid
 * over a GridModel that collects changes until they are saved. Saving ends the open cell edit,
 * checks the rows, writes them and reloads the list; a failure on the way keeps the changes
 * pending. Leaving a tree node or closing the window first asks about pending changes. Grid
 * positions and row-set rows differ, so code here converts with sourceRow() or rowOrder(). The BM
 * column serves as the key for finding a row again.
 */
#include "ui/master/PartnerListBase.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/master/GridFormRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

// Offers a list of values in a combo box that is also editable, so the items are suggestions: text
// outside the list is shown and stored as typed.
class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(QStringList items, QObject *parent) : QStyledItemDelegate(parent), m_items(std::move(items)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(m_items);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The cast holds because createEditor makes nothing but a QComboBox.
        static_cast<QComboBox *>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList m_items;
};

} // namespace

// A negative column is ignored, so a failed column lookup can be passed on directly. The view does
// not take ownership of a delegate, hence the grid as its parent.
void SetPickList(DataGrid *grid, int column, const QStringList &items)
{
    if (column >= 0)
        grid->setItemDelegateForColumn(column, new PickListDelegate(items, grid));
}

// Throws instead of binding a reference to null. The form calls it in its initializer list, so
// without an account set no widget is built.
Connection &MasterConnection(Connection *db)
{
    Connection *c = db ? db : AccountConnection();
    if (!c)
        throw std::runtime_error("no account set is open");
    return *c;
}

TMasterListForm::TMasterListForm(Connection *db, QWidget *parent) : QWidget(parent), m_db(MasterConnection(db))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);

    m_topBar = new QHBoxLayout;
    layout->addLayout(m_topBar);

    m_splitter = new QSplitter(this);
    layout->addWidget(m_splitter, 1);
    m_tree = new QTreeWidget(m_splitter);
    m_tree->setHeaderHidden(true);
    auto *right = new QWidget(m_splitter);
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);

    auto *nav = new QHBoxLayout;
    // The handlers read m_grid and m_model through `this` when clicked, so they may be connected
    // here although both are created further down.
    auto navButton = [&](const char *name, const QString &text, std::function<void()> run) {
        auto *b = new QToolButton(right);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, run);
        nav->addWidget(b);
    };
    navButton("nbFirst", QStringLiteral("|<"), [this] { m_grid->selectRow(0); });
    // Without a current row the index is -1, giving -2, and on row 0 it gives -1; qMax turns both
    // into row 0.
    navButton("nbPrior", QStringLiteral("<"), [this] { m_grid->selectRow(qMax(0, m_grid->currentIndex().row() - 1)); });
    navButton("nbNext", QStringLiteral(">"), [this] { m_grid->selectRow(m_grid->currentIndex().row() + 1); });
    navButton("nbLast", QStringLiteral(">|"), [this] { m_grid->selectRow(m_model->rowCount() - 1); });
    navButton("nbInsert", QStringLiteral("+"), [this] { insertRow(); });
    navButton("nbDelete", QStringLiteral("-"), [this] { deleteRow(); });
    nav->addStretch();
    m_right->addLayout(nav);

    m_model = new GridModel(this);
    m_model->setInsertAllowed(true);
    m_grid = new DataGrid(right);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_right->addWidget(m_grid, 1);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 700});
}

// The object name and the click handler sit on the action; the button returned is the one the
// toolbar made for it.
QToolButton *TMasterListForm::addTool(const char *name, const QString &caption, std::function<void()> run)
{
    QAction *a = ToolBar1->addAction(caption);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [run] { run(); });
    return qobject_cast<QToolButton *>(ToolBar1->widgetForAction(a));
}

void TMasterListForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

GridColumn TMasterListForm::column(const QString &field, const QString &caption, int width) const
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    return c;
}

// Moving the focus from the cell editor to the grid makes the delegate commit the typed value, and
// processEvents lets the resulting events run. Methods that read or change the pending rows call
// this first, or they would miss the last entry.
void TMasterListForm::postEdit()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_grid && m_grid->isAncestorOf(focus)) {
        m_grid->setFocus();
        QApplication::processEvents();
    }
}

PendingRows TMasterListForm::pending() const
{
    return {m_model->modifiedRows(), m_model->deletedRows()};
}

int TMasterListForm::currentSourceRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_model->sourceRow(i.row()) : -1;
}

// Searches in display order and falls back to the first row when the code is gone; an empty grid
// is left alone.
void TMasterListForm::selectCode(const QString &code)
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->rowSet().text(m_model->sourceRow(r), u"BM") == code) {
            m_grid->setCurrentIndex(m_model->index(r, 0));
            return;
        }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TMasterListForm::reportSaveFailure(const QString &reason)
{
    ShowErrorBox(QStringLiteral("保存失败！"), reason);
}

// True means nothing is left unsaved, which includes the case of no changes at all. The rows are
// checked even then, so an incomplete row is reported either way.
bool TMasterListForm::tbSaveClick()
{
    postEdit();
    const MissingField missing = checkRows();
    if (!missing.complete()) {
        // The check reports a row-set row, while the grid needs a position: with rowOrder {2, 0,
        // 1}, row 0 is found at position 1.
        const int gridRow = m_model->rowOrder().indexOf(missing.row);
        if (gridRow >= 0)
            m_grid->setCurrentIndex(m_model->index(gridRow, 0));
        ShowMessageBox(MissingFieldMessage(missing, missingWithDe()), missingCaption(), mb::Warning);
        return false;
    }
    if (!m_model->isModified())
        return true;
    // The code is remembered rather than the row number, because reloadList may put the record on
    // another row.
    const int current = currentSourceRow();
    const QString code = current >= 0 ? m_model->rowSet().text(current, u"BM") : QString();
    // Each failure caught here returns before clearPending, so the changes stay and the user can
    // correct them and save again.
    try {
        writeRows();
    } catch (const ServiceError &e) {
        reportSaveFailure(e.message());
        return false;
    } catch (const DbError &e) {
        reportSaveFailure(e.message());
        return false;
    } catch (const std::exception &e) {
        reportSaveFailure(QString::fromStdString(e.what()));
        return false;
    }
    // The changes are written by now, so the marks go before the reload; otherwise the model would
    // still count as modified.
    m_model->clearPending();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    reloadList();
    selectCode(code);
    return true;
}

// Answering No also returns true: the caller may go on and lose the changes. Only a save that was
// wanted and did not succeed holds it back.
bool TMasterListForm::saveBeforeDropping()
{
    postEdit();
    if (!m_model->isModified())
        return true;
    if (ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::QuestionYesDefault) != IdYes)
        return true;
    return tbSaveClick();
}

// Rows may be added only under a leaf category: the root, a missing selection and a node with
// children are each refused with a hint.
bool TMasterListForm::nodeAllowsInsert(const QString &rootData)
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || node->data(0, Qt::UserRole).toString() == rootData) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择具体的[") + (node ? node->text(0) : QString())
                           + QStringLiteral("]！"),
                       kPromptCaptionColon, mb::Warning);
        return false;
    }
    if (node->childCount() > 0) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择[") + node->text(0) + QStringLiteral("]的最下一级类别！"),
                       kPromptCaptionColon, mb::Warning);
        return false;
    }
    return true;
}

void TMasterListForm::selectTreeNode(const QString &code)
{
    if (QTreeWidgetItem *node = FindTreeNode(m_tree, code))
        m_tree->setCurrentItem(node);
}

// m_loadingTree is up while the tree changes, so selection signals can be told from the user's own
// clicks. It comes down after a DbError too, and with `report` false that error passes without a
// message.
void TMasterListForm::changeTreeQuietly(const std::function<void()> &change, bool report)
{
    m_loadingTree = true;
    try {
        change();
    } catch (const DbError &e) {
        if (report)
            ShowMessageBox(FailureText(e));
    }
    m_loadingTree = false;
}

// When the save fails, the selection is put back on the node `shown`, with the flag up so that
// this jump can be told from a user's choice.
bool TMasterListForm::mayLeaveNode(const QString &shown)
{
    if (saveBeforeDropping())
        return true;
    m_loadingTree = true;
    selectTreeNode(shown);
    m_loadingTree = false;
    return false;
}

// If open() throws, setRowSet is not reached and the old rows stay in the grid.
bool TMasterListForm::openRows(const std::function<RowSet()> &open)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_model->setRowSet(open());
    } catch (const DbError &e) {
        // The wait cursor is removed first so that it does not hang over the message box.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_model->clearPending();
    return true;
}

// Goes by display order: with rowOrder {4, 2, 7}, row 7 gets the code of row 2. The top row, or a
// row not in the grid, gets an empty string.
QString TMasterListForm::codeAbove(int sourceRow) const
{
    const int at = static_cast<int>(m_model->rowOrder().indexOf(sourceRow));
    return at > 0 ? m_model->rowSet().text(m_model->sourceRow(at - 1), u"BM") : QString();
}

// Tests a new BM value from cheap to costly: empty is refused, unchanged is accepted, a duplicate
// among the loaded rows is refused with a message, and only then is the table asked.
bool TMasterListForm::acceptCodeEdit(int sourceRow, const QVariant &value, const QString &table)
{
    const RowSet &rows = m_model->rowSet();
    const QString code = value.toString().trimmed();
    if (code.isEmpty())
        return false;
    if (code == rows.text(sourceRow, u"BM"))
        return true;
    for (int other = 0; other < rows.rowCount(); ++other)
        if (other != sourceRow && rows.text(other, u"BM") == code) {
            ShowMessageBox(QStringLiteral("该编码已存在!"));
            return false;
        }
    // Going back to the stored code must be allowed although the table still holds it: a row
    // loaded as 01, changed to 02 and then back to 01 is its own only match.
    return code == rows.text(sourceRow, OriginalColumn(QStringLiteral("BM"))) || !CodeExists(m_db, table, code);
}

void TMasterListForm::insertRow()
{
    postEdit();
    if (!mayAddRow())
        return;
    // New rows go to the end: with 5 rows the new one is at grid row 5. Its row-set number is
    // asked for only after the insert.
    const int at = m_model->rowCount();
    if (!m_model->insertRows(at, 1))
        return;
    const int source = m_model->sourceRow(at);
    addRowAt(source);
    // addRowAt has filled the row since the insert, so the model is told to announce it again.
    m_model->rowChanged(source);
    m_grid->setCurrentIndex(m_model->index(at, 0));
}

void TMasterListForm::deleteRow()
{
    postEdit();
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    // The question takes the row-set number, the removal below the grid row.
    if (!mayDeleteRow(m_model->sourceRow(i.row())))
        return;
    m_model->removeRows(i.row(), 1);
}

void TMasterListForm::tbDCClick()
{
    ExportToExcel(m_grid, printTitle());
}

void TMasterListForm::tbPrintClick()
{
    PrintGridTable(this, *m_grid, printTitle());
}

void TMasterListForm::tbBLClick()
{
    ShowColumnSettings(m_grid, gridKey());
}

// Unlike saveBeforeDropping this offers no save: Yes closes and gives up the changes. Settings are
// stored only once the close goes ahead.
void TMasterListForm::closeEvent(QCloseEvent *event)
{
    postEdit();
    if (m_model->isModified()
        && ShowMessageBox(leaveQuestion(), QStringLiteral("提示"), mb::Question) != IdYes) {
        event->ignore();
        return;
    }
    saveSettings();
    event->accept();
}

void TMasterListForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // close() leads through closeEvent, so Escape also asks about pending changes.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
