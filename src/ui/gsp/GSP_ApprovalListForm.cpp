/*
 * Lists the approvals of one definition in a grid beside a category tree, and opens the approval
 * window to add or edit one. tbHZClick is the centre: the status buttons, a new tree selection and
 * the return from the approval window all run it. It hands the model a fetcher for the current
 * category and status and then applies the filter text again. Rows arrive in slices, so whatever
 * needs the full list calls fetchAll first. m_listed is set by the first successful listing, and
 * the actions that need rows do nothing before that.
 */
#include "ui/gsp/GSP_ApprovalListForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/CategoryTree.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/gsp/GSP_ApprovalForm.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Holds the function that opens the approval window, one for all list windows. The default runs
// the dialog modally and returns when it is closed, which lets the callers refresh the list right
// afterwards; a replacement should block in the same way.
TFormGSP_ApprovalList::Opener &opener()
{
    static TFormGSP_ApprovalList::Opener o = [](QWidget *owner, const ApprovalDef &def, const QString &code) {
        TFormGSP_Approval window(def, owner, code);
        window.exec();
    };
    return o;
}

} // namespace

// Hands back the function that was in place, so that the caller can restore it later.
TFormGSP_ApprovalList::Opener TFormGSP_ApprovalList::setOpener(Opener o)
{
    Opener previous = opener();
    opener() = std::move(o);
    return previous;
}

TFormGSP_ApprovalList::TFormGSP_ApprovalList(const ApprovalDef &def, Connection *db, QWidget *parent)
    : QWidget(parent), m_def(def), m_db(db ? db : AccountConnection())
{
    setObjectName(def.listObjectName());
    setWindowTitle(def.listCaption);
    resize(1000, 600);

    QToolBar *bar = AddListToolBar(this, {{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }},
                                          {"tbAdd", QStringLiteral("新增[&A]"), [this] { tbAddClick(); }},
                                          {"tbEdit", QStringLiteral("编辑[&M]"), [this] { tbEditClick(); }},
                                          {"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }},
                                          {"tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); }},
                                          {"tbSZBL", QStringLiteral("表栏[&B]"), [this] { tbSZBLClick(); }}});

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("审核状态："), this));
    rb0 = new QRadioButton(QStringLiteral("全部"), this);
    rb0->setObjectName(QStringLiteral("rb0"));
    rb0->setChecked(true);
    rb1 = new QRadioButton(QStringLiteral("已审核"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("待审核"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    for (QRadioButton *rb : {rb0, rb1, rb2}) {
        top->addWidget(rb);
        // clicked comes once for each choice by the user. toggled would fire both for the button
        // going off and for the one going on, and list twice.
        connect(rb, &QRadioButton::clicked, this, &TFormGSP_ApprovalList::tbHZClick);
    }
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    Edit_FilterContent->setProperty("Tag", 8);
    top->addWidget(Edit_FilterContent);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormGSP_ApprovalList::applyFilter);
    top->addStretch();

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    QList<GridColumn> columns;
    const int cw = qMax(6, fontMetrics().averageCharWidth());
    for (const ApprovalListColumn &lc : def.listColumns) {
        GridColumn c;
        c.field = lc.field;
        c.caption = lc.caption;
        c.visible = lc.visible;
        c.readOnly = true;
        // Only the caption part after the last "|" counts, at two character widths per character
        // and at least 12. A last part of 4 characters gives 8, raised to 12; with cw at 6 the
        // column is 12 * 6 + 8 = 80 pixels wide.
        c.width = qMax(12, static_cast<int>(lc.caption.section(u'|', -1).size()) * 2) * cw + 8;
        columns << c;
    }
    GridColumn state;
    state.field = QStringLiteral("SHMC");
    state.caption = QStringLiteral("审核状态");
    state.readOnly = true;
    state.width = 10 * cw;
    columns << state;
    // The object name is also what tbSZBLClick passes to the column settings, so the two must stay
    // the same and setObjectName has to come earlier.
    m_model = SetUpReadOnlyList(m_grid, columns, objectName());
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { tbEditClick(); });

    auto *split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    if (m_db) {
        try {
            if (def.devices)
                LoadCodeTree(*m_db, tv_lb, kTreeRootAll, def.treeRoot, {}, QStringLiteral("BM_SPLB"), false, false);
            else
                LoadPartnerCategoryTree(*m_db, tv_lb, def.treeRoot, def.treeKind, 0);
        } catch (const DbError &e) {
            // A tree that fails to load is reported, but the window still opens.
            ShowMessageBox(FailureText(e));
        }
    }
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!m_db)
            return;
        const QString code = TreeNodeData(item);
        try {
            // A failure while expanding is passed over without a message; the node's listing runs
            // separately and reports its own errors.
            if (m_def.devices)
                ExpandCodeTreeNode(*m_db, false, tv_lb, code, {}, QStringLiteral("BM_SPLB"), false);
            else
                ExpandPartnerCategoryNode(*m_db, false, tv_lb, m_def.treeKind, false, code);
        } catch (const DbError &) {
        }
    });
    // Connected after the tree is loaded, so filling it does not start a listing.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        m_category = TreeNodeData(item);
        tbHZClick();
    });
}

// Starts the list afresh for the chosen status and category. Does nothing without a connection.
void TFormGSP_ApprovalList::tbHZClick()
{
    if (!m_db)
        return;
    const ApprovalStatus status = rb1->isChecked()   ? ApprovalStatus::Approved
                                  : rb2->isChecked() ? ApprovalStatus::Pending
                                                     : ApprovalStatus::All;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Fetched in slices as the grid scrolls; the filter and the exports take every row.
        Connection *db = m_db;
        const ApprovalDef *def = &m_def;
        // The fetcher outlives this call, so category and status are captured by value. Later
        // slices then keep to the choice the count was made for, even after another node is
        // selected. The connection and the definition are held as pointers and must stay valid as
        // long as the model fetches.
        const QString category = m_category;
        m_model->setFetcher(
            [db, def, category, status](int offset, int limit, const QString &orderField, bool descending) {
                return ListApprovals(*db, *def, category, status, offset, limit, orderField, descending);
            },
            CountApprovals(*m_db, m_def, m_category, status));
        // The new list starts without a chosen sort column, so the old marker is taken off; -1
        // stands for no column.
        m_grid->setSortMarker(-1, Qt::AscendingOrder);
        m_listed = true;
    } catch (const DbError &e) {
        // Override cursors are stacked, so each exit path must restore once. Doing it before the
        // message keeps the wait cursor off the message box.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
    applyFilter();
}

// Runs on each change of the filter text and after each listing. An empty text drops the filter
// and needs no further rows; any other text is matched against the loaded row set, so the
// remaining slices must be fetched first or their matches would be missing.
void TFormGSP_ApprovalList::applyFilter()
{
    if (!m_listed)
        return;
    const QString text = Edit_FilterContent->text();
    if (text.isEmpty()) {
        m_model->setRowFilter(std::nullopt);
        return;
    }
    fetchAll();
    m_model->setRowFilter(FilterApprovalRows(m_def, m_model->rowSet(), text));
}

void TFormGSP_ApprovalList::fetchAll()
{
    while (m_model->canFetchMore())
        m_model->fetchMore();
}

// With a filter on, a grid row is not the same row in the row set, so it is mapped by sourceRow.
// Gives an empty string when no cell is current.
QString TFormGSP_ApprovalList::currentCode() const
{
    const QModelIndex i = m_grid->currentIndex();
    const int r = i.isValid() ? m_model->sourceRow(i.row()) : -1;
    return r >= 0 ? m_model->rowSet().text(r, m_def.key) : QString();
}

// Fetches everything first, since the code may lie in a slice not yet loaded. Returns false,
// leaving the current cell alone, when the code is not among the rows shown.
bool TFormGSP_ApprovalList::selectCode(const QString &code)
{
    fetchAll();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const int source = m_model->sourceRow(r);
        if (m_model->rowSet().text(source, m_def.key) == code) {
            m_grid->setCurrentIndex(m_model->index(r, 1));
            m_grid->scrollTo(m_model->index(r, 1));
            return true;
        }
    }
    return false;
}

void TFormGSP_ApprovalList::tbAddClick()
{
    if (IsDocRightDenied(m_def.rightsKind, QStringLiteral("Add")))
        return;
    // An empty code opens the approval window without a record. The list is read again afterwards,
    // whether or not anything was saved.
    opener()(this, m_def, QString());
    tbHZClick();
}

void TFormGSP_ApprovalList::tbEditClick()
{
    if (!m_listed || m_model->rowCount() == 0)
        return;
    // Without a current cell the first row is taken.
    if (!m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(m_model->index(0, 1));
    // The code is read before the window opens, because tbHZClick replaces the rows; selectCode
    // then uses it to find the row again.
    const QString code = currentCode();
    opener()(this, m_def, code);
    tbHZClick();
    selectCode(code);
}

void TFormGSP_ApprovalList::tbDCClick()
{
    if (!m_listed || IsDocRightDenied(m_def.rightsKind, QStringLiteral("Export")))
        return;
    // Without this the export would hold just the slices scrolled into view so far; printing does
    // the same.
    fetchAll();
    ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormGSP_ApprovalList::tbPrintClick()
{
    if (!m_listed || IsDocRightDenied(m_def.rightsKind, QStringLiteral("Print")))
        return;
    fetchAll();
    PrintTableSpec table;
    table.title = windowTitle();
    table.pageFooter = QStringLiteral("制表日期：") + DateText(CurrentLogin().WorkingDate);
    table.landscape = true;
    PrintTable(this, table, *m_grid);
}

void TFormGSP_ApprovalList::tbSZBLClick()
{
    ShowColumnSettings(m_grid, objectName());
}

void TFormGSP_ApprovalList::keyPressEvent(QKeyEvent *event)
{
    // Keys not handled there go on to QWidget, which ignores them so that they reach the parent.
    if (HandleWindowKeys(this, event, Edit_FilterContent))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
