/*
 * Runs a dialog in which the user picks one or several codes from a grid, optionally paged,
 * filtered, driven by a tree or editable. Every load goes through load(), which offers to save
 * pending edits, gets the rows from loadRows and hands them to showRows. The picked codes live in
 * m_chosen, apart from the rows, so ticks survive paging and filtering; refreshTicks copies them
 * into the tick column. Rows have two numberings, the shown row and the source row in the row set,
 * and the hooks for derived pickers take source rows. Leaving goes through choose() or reject(),
 * which both ask before dropping edits.
 */
#include "ui/kit/PickerDialog.h"

#include "base/MessageRoutines.h"
#include "pickers/PickerEdits.h"
#include "pickers/PickerQueries.h"
#include "services/CategoryTree.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PagedListKit.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Without auto-default, Enter in another field does not press the button. Tab focus means that a
// mouse click leaves the focus where it was, so a cell editor can still be open when the click
// handler runs; commitEdit() deals with that.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

inline const QString kSaveFirstText = QStringLiteral("数据没有保存，现在保存吗？");

} // namespace

// Which widgets exist depends on the options: the add, delete, save and "简拼" buttons need
// editable, the footer needs paging and the tree needs tree, so their pointers must be tested
// elsewhere. No rows are loaded here. The connection is kept by reference and must outlive the
// dialog.
PickerDialog::PickerDialog(QWidget *owner, Connection &db, const QString &objectName, const QString &caption,
                           Options options)
    : QDialog(owner), m_db(db), m_options(std::move(options)), m_multi(m_options.multiChoice)
{
    setObjectName(objectName);
    setWindowTitle(caption);

    m_model = new GridModel(this);
    m_model->setReadOnly(!m_options.editable);
    m_model->setInsertAllowed(m_options.editable);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    // A double click chooses; cells are edited by typing, F2 or a click on the current cell.
    m_grid->setEditTriggers(m_options.editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                                     QAbstractItemView::SelectedClicked
                                               : QAbstractItemView::NoEditTriggers);
    if (m_options.editable)
        m_grid->setToolTip(QStringLiteral("双击或+ => 选中；Ctrl+C => 复制 ；Ctrl+V => 粘贴"));

    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("cbField"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit_Filter"));
    // The filters see the keys of the search box and the grid before these widgets do, which lets
    // eventFilter() turn Enter, plus and the arrows into picker commands.
    m_search->installEventFilter(this);
    m_grid->installEventFilter(this);

    auto *searchPanel = new QWidget(this);
    searchPanel->setObjectName(QStringLiteral("PanelSearch"));
    auto *searchRow = new QHBoxLayout(searchPanel);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(new QLabel(QStringLiteral("过滤(F1)："), searchPanel));
    searchRow->addWidget(m_field);
    searchRow->addWidget(m_search, 1);
    if (m_options.editable) {
        m_add = makeButton(this, QStringLiteral("btAdd"), QStringLiteral("增加"));
        m_add->setToolTip(QStringLiteral("增加"));
        m_delete = makeButton(this, QStringLiteral("btDelete"), QStringLiteral("删除"));
        m_delete->setToolTip(QStringLiteral("删除"));
        searchRow->addWidget(m_add);
        searchRow->addWidget(m_delete);
        connect(m_add, &QPushButton::clicked, this, &PickerDialog::addRow);
        connect(m_delete, &QPushButton::clicked, this, &PickerDialog::deleteRow);
    }

    m_right = new QVBoxLayout;
    m_right->addWidget(searchPanel);
    // The panel also carries the add and delete buttons, so an editable picker without search
    // keeps it and hides just the field box and the search box.
    if (!m_options.search && !m_options.editable)
        searchPanel->hide();
    m_field->setVisible(m_options.search);
    m_search->setVisible(m_options.search);
    m_right->addWidget(m_grid, 1);

    if (m_options.paging) {
        m_pagingFooter = new QWidget(this);
        m_pagingFooter->setObjectName(QStringLiteral("PanelPage"));
        auto *p = new QHBoxLayout(m_pagingFooter);
        p->setContentsMargins(0, 0, 0, 0);
        m_first = makeButton(m_pagingFooter, QStringLiteral("btFirst"), QStringLiteral("首页"));
        m_prior = makeButton(m_pagingFooter, QStringLiteral("btPrior"), QStringLiteral("上页"));
        m_next = makeButton(m_pagingFooter, QStringLiteral("btNext"), QStringLiteral("下页"));
        m_last = makeButton(m_pagingFooter, QStringLiteral("btLast"), QStringLiteral("尾页"));
        m_pageLabel = new QLabel(m_pagingFooter);
        m_pageLabel->setObjectName(QStringLiteral("lbPage"));
        m_pageSizeBox = new QSpinBox(m_pagingFooter);
        m_pageSizeBox->setObjectName(QStringLiteral("Edit_PageSize"));
        m_pageSizeBox->setRange(0, 100000);
        m_pageSizeBox->setToolTip(QStringLiteral("值为[0]时不分页"));
        p->addWidget(m_first);
        p->addWidget(m_prior);
        p->addWidget(m_next);
        p->addWidget(m_last);
        p->addWidget(m_pageLabel, 1);
        p->addWidget(new QLabel(QStringLiteral("每页记录数："), m_pagingFooter));
        p->addWidget(m_pageSizeBox);
        m_right->addWidget(m_pagingFooter);
        connect(m_first, &QPushButton::clicked, this, &PickerDialog::goFirst);
        connect(m_prior, &QPushButton::clicked, this, &PickerDialog::goPrior);
        connect(m_next, &QPushButton::clicked, this, &PickerDialog::goNext);
        connect(m_last, &QPushButton::clicked, this, &PickerDialog::goLast);
        // editingFinished also comes when the box merely loses the focus; the comparison keeps
        // that from reloading the list.
        connect(m_pageSizeBox, &QSpinBox::editingFinished, this, [this] {
            if (m_pageSizeBox->value() != m_pageSize)
                setPageSize(m_pageSizeBox->value());
        });
    }

    m_buttons = new QHBoxLayout;
    m_dblClick = new QCheckBox(QStringLiteral("双击选中"), this);
    m_dblClick->setObjectName(QStringLiteral("cbDblClick"));
    m_dblClick->setChecked(true);
    // Where the switch is not offered the box is hidden, and a double click chooses whatever its
    // state.
    m_dblClick->setVisible(m_options.doubleClickSwitch);
    m_buttons->addWidget(m_dblClick);
    m_buttons->addStretch();
    m_ok = makeButton(this, QStringLiteral("btOK"), QStringLiteral("选中[&O]"));
    m_selectAll = makeButton(this, QStringLiteral("btSelectAll"), QStringLiteral("全选(&C)"));
    m_removeAll = makeButton(this, QStringLiteral("btRemoveAll"), QStringLiteral("全撤(&R)"));
    m_buttons->addWidget(m_ok);
    m_buttons->addWidget(m_selectAll);
    m_buttons->addWidget(m_removeAll);
    m_selectAll->setVisible(m_options.multiChoice);
    m_removeAll->setVisible(m_options.multiChoice);
    if (m_options.editable) {
        m_save = makeButton(this, QStringLiteral("btSave"), QStringLiteral("保存[&S]"));
        m_jp = makeButton(this, QStringLiteral("btJP"), QStringLiteral("简拼[&J]"));
        m_buttons->addWidget(m_save);
        m_buttons->addWidget(m_jp);
        connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    }
    auto *columns = makeButton(this, QStringLiteral("btColumns"), QStringLiteral("表栏[&B]"));
    m_help = makeButton(this, QStringLiteral("btHelp"), QStringLiteral("帮助[&H]"));
    m_exit = makeButton(this, QStringLiteral("btExit"), QStringLiteral("退出[&E]"));
    m_buttons->addWidget(columns);
    m_buttons->addWidget(m_help);
    m_buttons->addWidget(m_exit);
    m_right->addLayout(m_buttons);

    auto *outer = new QHBoxLayout(this);
    if (m_options.tree) {
        m_tree = new QTreeWidget(this);
        m_tree->setObjectName(QStringLiteral("TreeView1"));
        m_tree->setHeaderHidden(true);
        auto *split = new QSplitter(this);
        split->addWidget(m_tree);
        auto *rightPane = new QWidget(split);
        rightPane->setLayout(m_right);
        split->addWidget(rightPane);
        // Extra width goes to pane 1, the list; the tree keeps its own.
        split->setStretchFactor(1, 1);
        outer->addWidget(split);
        connect(m_tree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem *item, QTreeWidgetItem *) { treeNodeChanged(item); });
    } else {
        outer->addLayout(m_right);
    }
    resize(m_options.tree ? 900 : 640, 480);

    connect(m_ok, &QPushButton::clicked, this, &PickerDialog::choose);
    connect(m_selectAll, &QPushButton::clicked, this, &PickerDialog::selectAll);
    connect(m_removeAll, &QPushButton::clicked, this, &PickerDialog::removeAll);
    connect(m_exit, &QPushButton::clicked, this, &PickerDialog::reject);
    // The settings may show the tick column again, so it is hidden once more while the picker is
    // in single choice.
    connect(columns, &QPushButton::clicked, this, [this] {
        ShowColumnSettings(m_grid, this->objectName());
        if (!m_multi)
            if (const int c = m_model->columnOf(kTickColumn); c >= 0)
                m_grid->setColumnVisible(c, false);
    });
    connect(m_help, &QPushButton::clicked, this,
            [this] { ShowMessageBox(helpText(), QStringLiteral("[热键]提示："), mb::Information); });
    // The tick column is read-only for the grid's editors; a click on it changes m_chosen through
    // toggleRow() instead.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_multi && index.isValid() && index.column() == m_model->columnOf(kTickColumn))
            toggleRow(index.row());
    });
    // Two quick clicks on a tick are meant as ticking, so a double click in that column must not
    // close the dialog.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_multi && index.column() == m_model->columnOf(kTickColumn))
            return;
        if (!m_options.doubleClickSwitch || m_dblClick->isChecked())
            choose();
    });
    connect(m_search, &QLineEdit::textChanged, this, &PickerDialog::onSearchChanged);
    // A text typed for the old field is dropped. Clearing it fires textChanged, and
    // onSearchChanged() then refreshes the list; with an empty text there is nothing to refresh.
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_search->text().isEmpty())
            m_search->clear();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &PickerDialog::onDataChanged);
    // The filter sees a value before the model takes it. Besides refusing values, it notes the
    // column, which is how onDataChanged() tells a user's edit from the dataChanged signals that
    // the dialog emits itself.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        if (!acceptValue(row, m_model->column(column).field, value))
            return false;
        m_editedColumn = column;
        return true;
    });
}

// Hook for derived pickers: returning false refuses the typed value. By default each value is
// accepted.
bool PickerDialog::acceptValue(int, const QString &, const QVariant &)
{
    return true;
}

// Switches a multi-choice picker to single choice and back. Without the multiChoice option m_multi
// stays false whatever is passed. Codes already in m_chosen remain until takeCurrent() clears
// them.
void PickerDialog::setSingleChoice(bool single)
{
    m_multi = !single && m_options.multiChoice;
    m_selectAll->setEnabled(m_multi);
    m_removeAll->setEnabled(m_multi);
    if (const int c = m_model->columnOf(kTickColumn); c >= 0)
        m_grid->setColumnVisible(c, m_multi);
}

// The tick column is put in front of the caller's columns, so it is column 0, the column
// refreshTicks() repaints. It is present even during single choice, just invisible, so that
// setSingleChoice() can show it later.
void PickerDialog::setColumns(QList<GridColumn> columns)
{
    if (m_options.multiChoice) {
        GridColumn xz;
        xz.field = kTickColumn;
        xz.caption = QStringLiteral("选择");
        xz.width = 36;
        xz.checkBox = true;
        xz.readOnly = true;
        xz.visible = m_multi;
        columns.prepend(xz);
    }
    m_model->setColumns(std::move(columns));
    m_grid->syncColumns();
}

// Negative sizes become 0, which means no paging. The list restarts at page 1, because the old
// page number has no meaning under another size.
void PickerDialog::setPageSize(int size)
{
    m_pageSize = qMax(0, size);
    if (m_pageSizeBox)
        m_pageSizeBox->setValue(m_pageSize);
    load(1);
}

// Sets the size without loading, for a caller that starts the first load itself.
void PickerDialog::setPageSizeSilently(int size)
{
    m_pageSize = qMax(0, size);
    if (m_pageSizeBox) {
        const QSignalBlocker block(m_pageSizeBox);
        m_pageSizeBox->setValue(m_pageSize);
    }
}

void PickerDialog::goFirst()
{
    load(1);
}

void PickerDialog::goPrior()
{
    if (m_page > 1)
        load(m_page - 1);
}

void PickerDialog::goNext()
{
    if (m_page < m_pageCount)
        load(m_page + 1);
}

void PickerDialog::goLast()
{
    if (m_pageCount > 0)
        load(m_pageCount);
}

// Loads page 1 and tells whether the edits are gone. False means they are still pending, for
// instance because the user chose to save and the save failed, or because the query failed.
bool PickerDialog::reload()
{
    load(1);
    return !hasPendingEdits();
}

// Returns whether the load may go on. Answering yes makes it depend on the save, so a failed save
// keeps the edited rows on screen; any other answer lets the load replace them.
bool PickerDialog::askSaveBeforeLoad()
{
    if (!hasPendingEdits())
        return true;
    if (ShowMessageBox(kSaveFirstText, kPromptCaption, mb::Question) == IdYes)
        return save();
    return true;
}

// Loads one page and shows it. A call made while another load is running is ignored, and a page
// below 1 counts as 1.
void PickerDialog::load(int page)
{
    if (m_loading)
        return;
    if (!askSaveBeforeLoad())
        return;
    m_loading = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // loadRows gets copies of the totals, so if it throws, the members still describe the rows
        // on screen.
        int records = m_recordCount;
        int pages = m_pageCount;
        // Size 0 asks for all rows; a picker without paging always passes it.
        const int size = m_options.paging ? m_pageSize : 0;
        RowSet rows = loadRows(qMax(1, page), size, records, pages);
        m_page = qMax(1, page);
        m_recordCount = records;
        m_pageCount = pages;
        showRows(std::move(rows));
    } catch (const std::exception &e) {
        // A failed query leaves the list as it was; the error never escapes into the event loop.
        QGuiApplication::restoreOverrideCursor();
        // The cursor and the flag are reset before the box opens, so the user does not answer it
        // under a wait cursor and later loads are not blocked.
        m_loading = false;
        const auto *db = dynamic_cast<const DbError *>(&e);
        ShowErrorBox(QStringLiteral("读取数据失败！"), db ? db->message() : QString::fromUtf8(e.what()));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    m_loading = false;
    showPageInfo();
}

// Replaces the list. The steps depend on each other: the tick column must be in the row set before
// refreshTicks() can fill it, and the filter needs the new rows to work on.
void PickerDialog::showRows(RowSet rows)
{
    // Remembers the key each row was read with, so that a row can still be matched to its stored
    // record after its code has been edited.
    if (m_options.editable)
        MarkOriginalKeys(rows, m_options.keyColumn);
    if (m_options.multiChoice && rows.indexOf(kTickColumn) < 0)
        rows.addColumn(kTickColumn, FieldType::Text);
    m_model->setRowSet(std::move(rows));
    m_model->clearPending();
    m_grid->syncColumns();
    ApplyDecimalFormats(m_model);
    refreshTicks();
    // The search text outlives a reload, so the new rows are narrowed by it at once.
    if (m_options.memoryFilter && !m_search->text().isEmpty())
        m_model->setRowFilter(filterRows(m_model->rowSet(), m_field->currentText(), m_search->text()));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, qMax(0, m_model->columnOf(m_options.keyColumn))));
}

void PickerDialog::showPageInfo()
{
    if (!m_options.paging)
        return;
    ShowPageInfo(m_first, m_prior, m_next, m_recordCount, m_pageCount, m_page, m_pageSize, m_pageLabel, m_last);
}

// Rewrites the tick cells from m_chosen. With "001" chosen, the rows "001" and "002" get "T" and
// "F". All rows are covered, also those the filter hides. Nothing happens when the row set lacks
// the tick or the key column.
void PickerDialog::refreshTicks()
{
    const int xz = m_model->rowSet().indexOf(kTickColumn);
    const int key = m_model->rowSet().indexOf(m_options.keyColumn);
    if (xz < 0 || key < 0)
        return;
    RowSet &rows = m_model->rowSet();
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, xz, m_chosen.contains(rows.value(r, key).toString()) ? QStringLiteral("T") : QStringLiteral("F"));
    // The values were written straight into the row set, so the views must be told. Column 0 is
    // enough, as the tick column stands first.
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, 0));
}

// Takes a shown row. The key must be one of the grid's columns; without it, or for a row out of
// range, the code is empty.
QString PickerDialog::codeAt(int row) const
{
    const int c = m_model->columnOf(m_options.keyColumn);
    if (row < 0 || row >= m_model->rowCount() || c < 0)
        return {};
    return m_model->value(row, c).toString();
}

// Also takes a shown row, but reads the row set, so a field without a grid column can be fetched
// too. If a filter leaves source rows 2 and 5, shown row 1 is read from source row 5.
QString PickerDialog::valueAt(int row, const QString &field) const
{
    const int c = m_model->rowSet().indexOf(field);
    const int source = m_model->sourceRow(row);
    if (c < 0 || source < 0)
        return {};
    return m_model->rowSet().value(source, c).toString();
}

int PickerDialog::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// A row without a code, such as a new one not yet filled in, cannot be ticked.
void PickerDialog::toggleRow(int row)
{
    const QString code = codeAt(row);
    if (code.isEmpty())
        return;
    if (m_chosen.contains(code))
        m_chosen.removeAll(code);
    else
        m_chosen.append(code);
    refreshTicks();
}

// Keeps the codes unique and in the order they were chosen.
void PickerDialog::appendChosen(const QString &code)
{
    if (!code.isEmpty() && !m_chosen.contains(code))
        m_chosen.append(code);
}

// Ticks the shown rows only: rows hidden by the filter or on other pages keep their state.
// removeAll() has the same reach.
void PickerDialog::selectAll()
{
    if (!m_multi)
        return;
    for (int r = 0; r < m_model->rowCount(); ++r)
        appendChosen(codeAt(r));
    refreshTicks();
}

void PickerDialog::removeAll()
{
    if (!m_multi)
        return;
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_chosen.removeAll(codeAt(r));
    refreshTicks();
}

// Settles the choice and returns whether there is one. In single choice the current row replaces
// whatever was chosen. In multiple choice the ticks count, and the current row steps in only when
// nothing is ticked: with "001" ticked and the cursor on "002", the result is "001".
bool PickerDialog::takeCurrent()
{
    const int row = currentRow();
    if (!m_multi)
        m_chosen.clear();
    if (m_chosen.isEmpty() && row >= 0)
        appendChosen(codeAt(row));
    return !m_chosen.isEmpty();
}

// Moving the focus from an open cell editor to the grid makes the editor hand over its text.
// Without this a value still being typed would be missing from the save or from the choice.
void PickerDialog::commitEdit()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_grid && m_grid->isAncestorOf(focus))
        m_grid->setFocus();
}

// Accepts the dialog with the codes in m_chosen. The open cell is committed first, since it may
// change the current code or turn the list into an edited one.
void PickerDialog::choose()
{
    commitEdit();
    if (!takeCurrent())
        return;
    if (hasPendingEdits()) {
        if (ShowMessageBox(m_leaveQuestion, kPromptCaption, mb::Question) != IdYes)
            return;
        // Leaving discards the unsaved rows: a code that only such a row carries is no choice.
        const RowSet &rows = m_model->rowSet();
        // The loop runs over source rows, so unsaved rows hidden by a filter are found as well. An
        // empty original key marks a row that was never stored.
        const int key = rows.indexOf(m_options.keyColumn);
        for (int r = 0; key >= 0 && r < rows.rowCount(); ++r)
            if (originalKey(r).isEmpty())
                m_chosen.removeAll(rows.value(r, key).toString());
        // If nothing is left the dialog ends as cancelled. The base reject() is called directly,
        // because the user has already agreed to leave and PickerDialog::reject() would ask again.
        if (m_chosen.isEmpty()) {
            QDialog::reject();
            return;
        }
    }
    QDialog::accept();
}

// The exit button and Escape both end here. Any answer but yes keeps the dialog open with its
// edits.
void PickerDialog::reject()
{
    if (hasPendingEdits() && ShowMessageBox(m_leaveQuestion, kPromptCaption, mb::Question) != IdYes)
        return;
    QDialog::reject();
}

bool PickerDialog::hasPendingEdits() const
{
    return m_options.editable && m_model->isModified();
}

// True means that nothing is left to save, which includes a read-only picker and a list without
// changes. The open cell is committed before isModified() is read, or its text would not count as
// a change.
bool PickerDialog::save()
{
    if (!m_options.editable)
        return true;
    commitEdit();
    if (!m_model->isModified())
        return true;
    return saveRows();
}

// An editable picker overrides this, usually by way of saveEditedList(). The default reports
// failure, which also stops a load that was waiting for the save.
bool PickerDialog::saveRows()
{
    return false;
}

// The key a source row was loaded or last saved with; empty for a new row, and also when the row
// set has no such column.
QString PickerDialog::originalKey(int sourceRow) const
{
    const RowSet &rows = m_model->rowSet();
    const int c = rows.indexOf(kOriginalKey);
    if (c < 0 || sourceRow < 0 || sourceRow >= rows.rowCount())
        return {};
    return rows.value(sourceRow, c).toString();
}

// Checks the rows, writes the changed and deleted ones, then makes the saved state the new
// starting point. On a missing field or a failed write it returns false and the edits stay
// pending. `silent` suppresses just the success message.
bool PickerDialog::saveEditedList(const QString &table, const QStringList &columns,
                                  const QList<RequiredField> &required, bool silent)
{
    RowSet &rows = m_model->rowSet();
    QString message;
    const int bad = FindIncompleteRow(rows, m_model->rowOrder(), required, message);
    if (bad >= 0) {
        // The check returns a source row, while the grid needs a shown one. A row that the filter
        // hides gives -1: the cursor stays, but the message still appears.
        const int shown = m_model->rowOrder().indexOf(bad);
        if (shown >= 0)
            m_grid->setCurrentIndex(m_model->index(shown, qMax(0, m_model->columnOf(m_options.keyColumn))));
        ShowMessageBox(message, kPromptCaptionColon, mb::Warning);
        return false;
    }
    QStringList deleted;
    const int orig = rows.indexOf(kOriginalKey);
    // A row that was added and deleted between two saves has no original key and no stored record,
    // so it is left out.
    for (const QList<QVariant> &row : m_model->deletedRows())
        if (orig >= 0 && orig < row.size() && !row[orig].toString().isEmpty())
            deleted << row[orig].toString();
    try {
        SavePickerRows(m_db, table, m_options.keyColumn, columns, rows, m_model->modifiedRows(), deleted);
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DbError *>(&e);
        ShowErrorBox(QStringLiteral("保存失败！"), db ? db->message() : QString::fromUtf8(e.what()));
        return false;
    }
    m_model->clearPending();
    // The saved codes become the original keys. Otherwise the next save would look for a renamed
    // row under its former code.
    MarkOriginalKeys(rows, m_options.keyColumn);
    if (!silent)
        ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Appends a row and lets initNewRow() fill it; if the hook refuses, the row is taken out again.
// The hook gets the source row, the grid calls the shown row.
void PickerDialog::addRow()
{
    if (!m_options.editable)
        return;
    const int at = m_model->rowCount();
    if (!m_model->insertRows(at, 1))
        return;
    const int source = m_model->sourceRow(at);
    if (!initNewRow(source)) {
        m_model->removeRows(at, 1);
        return;
    }
    refreshTicks();
    const int c = qMax(0, m_model->columnOf(m_options.keyColumn));
    m_grid->setCurrentIndex(m_model->index(at, c));
    m_grid->setFocus();
}

void PickerDialog::deleteRow()
{
    const int row = currentRow();
    if (!m_options.editable || row < 0)
        return;
    if (!mayDelete(m_model->sourceRow(row)))
        return;
    // The code must be read before the row goes, as afterwards `row` would name another row. A
    // deleted code may not remain chosen.
    m_chosen.removeAll(codeAt(row));
    m_model->removeRows(row, 1);
}

// Hook to preset the fields of a new source row; false cancels the insertion.
bool PickerDialog::initNewRow(int)
{
    return true;
}

// Gives a single-result caller the code and name (field MC) of the current row. The row's code
// replaces any ticks. Without a current row or a code it returns false and leaves both arguments
// and the choice untouched.
bool PickerDialog::takeCodeAndName(QString &code, QString &name)
{
    const int row = currentRow();
    if (row < 0 || codeAt(row).isEmpty())
        return false;
    code = codeAt(row);
    name = valueAt(row, QStringLiteral("MC"));
    setChosen({code});
    return true;
}

// Tells whether a new row may be filed under a category: it must be a specific one, not the root
// or empty, and have no subcategories. Otherwise a message naming the selected node is shown.
// Requires a picker with the tree.
bool PickerDialog::newRowCategoryAllowed(const QString &category, const QString &categoryTable)
{
    QTreeWidgetItem *node = tree()->currentItem();
    const QString nodeText = node ? node->text(0) : QString();
    if (category == kTreeRootAll || category.isEmpty()) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择具体的[%1]！").arg(nodeText), kPromptCaptionColon,
                       mb::Warning);
        return false;
    }
    if (HasSubCategories(db(), categoryTable, category)) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择[%1]的最下一级类别！").arg(nodeText), kPromptCaptionColon,
                       mb::Warning);
        return false;
    }
    return true;
}

// The greatest code (field BM) in the row set, hidden rows included, or empty when there is none.
// `exceptRow` leaves out one source row, such as the new one; an empty `keep` admits all others.
// Codes compare as text: "0010" is above "0009", but "9" is above "10", so the order is numeric
// only for codes of equal length.
QString PickerDialog::greatestListedCode(int exceptRow, const std::function<bool(int)> &keep) const
{
    QString last;
    const RowSet &rows = model()->rowSet();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (r != exceptRow && (!keep || keep(r)) && rows.text(r, u"BM") > last)
            last = rows.text(r, u"BM");
    return last;
}

// Hook asked with the source row before a deletion; false keeps the row.
bool PickerDialog::mayDelete(int)
{
    return true;
}

// Hook called after the user has changed a cell, with the source row and the field. It may set
// other fields through setRowValue() without being called again for them.
void PickerDialog::valueChanged(int, const QString &)
{
}

// Another node means another list, so loading starts again at page 1.
void PickerDialog::treeNodeChanged(QTreeWidgetItem *)
{
    load(1);
}

QString PickerDialog::helpText() const
{
    return QStringLiteral("热键：[F1过滤][F2明细]");
}

// Returns the source rows to show for a field and a search text. The default keeps them all, so a
// picker with the memoryFilter option has to override it for the search to have an effect.
QList<int> PickerDialog::filterRows(const RowSet &rows, const QString &, const QString &)
{
    QList<int> all;
    for (int r = 0; r < rows.rowCount(); ++r)
        all << r;
    return all;
}

// Sets a field from code, addressed by source row. The value is written even if the field has no
// grid column or the row is filtered out; only a visible cell needs a repaint.
void PickerDialog::setRowValue(int sourceRow, const QString &field, const QVariant &value)
{
    RowSet &rows = m_model->rowSet();
    const int c = rows.indexOf(field);
    if (c < 0 || sourceRow < 0 || sourceRow >= rows.rowCount())
        return;
    rows.setValue(sourceRow, c, value);
    const int shown = m_model->rowOrder().indexOf(sourceRow);
    const int col = m_model->columnOf(field);
    if (shown >= 0 && col >= 0) {
        // The flag keeps this signal from reaching valueChanged(), which could otherwise call
        // itself endlessly when its override sets fields.
        m_settingValue = true;
        emit m_model->dataChanged(m_model->index(shown, col), m_model->index(shown, col));
        m_settingValue = false;
    }
}

void PickerDialog::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    Q_UNUSED(bottomRight);
    // The noted column is used up at once, so a later signal that does not come from an edit finds
    // -1 and is ignored.
    const int edited = m_editedColumn;
    m_editedColumn = -1;
    if (m_settingValue || m_loading || !m_options.editable || edited < 0)
        return;
    const GridColumn &c = m_model->column(edited);
    if (c.field.isEmpty() || c.field == kTickColumn)
        return;
    valueChanged(m_model->sourceRow(topLeft.row()), c.field);
}

// Reacts to each change of the search text. A memory filter narrows the loaded rows; an unpaged
// list is queried again. A paged list waits for Enter: with page size 50 typing does nothing here,
// with 0 it reloads.
void PickerDialog::onSearchChanged()
{
    if (m_options.memoryFilter) {
        if (m_search->text().isEmpty())
            m_model->setRowFilter(std::nullopt);
        else
            m_model->setRowFilter(filterRows(m_model->rowSet(), m_field->currentText(), m_search->text()));
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, qMax(0, m_model->columnOf(m_options.keyColumn))));
        return;
    }
    if (!m_options.paging || m_pageSize <= 0)
        load(1);
}

// Handles keys for the search box and the grid. Returning true swallows the key, so neither the
// widget nor keyPressEvent() acts on it a second time.
bool PickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_search) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int row = currentRow();
            const int next = key->key() == Qt::Key_Up ? row - 1 : row + 1;
            // Moves the grid's cursor while the focus stays in the search box, so typing can go
            // on. It stops at both ends: Up on row 0 gives -1 and is dropped. With no current row,
            // Down goes from -1 to row 0.
            if (next >= 0 && next < m_model->rowCount())
                m_grid->setCurrentIndex(m_model->index(next, qMax(0, m_grid->currentIndex().column())));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter starts the query for a paged list. Otherwise the list already matches the
            // text, so Enter chooses, or moves on when the text is empty.
            if (m_options.paging && m_pageSize > 0 && !m_options.memoryFilter)
                load(1);
            else if (!m_search->text().isEmpty())
                choose();
            else
                focusNextChild();
            return true;
        // Plus is a command here, so it never becomes part of the search text.
        case Qt::Key_Plus:
            choose();
            return true;
        default:
            break;
        }
    } else if (watched == m_grid) {
        // Caught before the grid sees it, since in an editable list any typed character would open
        // the cell editor.
        if (key->key() == Qt::Key_Plus) {
            choose();
            return true;
        }
        // In an editable list Enter is left to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_options.editable) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PickerDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        m_search->setFocus();
        m_search->selectAll();
        return;
    case Qt::Key_F2:
        m_grid->setFocus();
        return;
    case Qt::Key_F3:
        if (m_tree)
            m_tree->setFocus();
        return;
    case Qt::Key_Plus:
        choose();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    // Enter walks through the fields. The base class would look for a default button to press
    // instead.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace meddesk
