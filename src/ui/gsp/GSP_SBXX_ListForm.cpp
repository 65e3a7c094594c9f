/*
 * Builds two kinds of list window over a card ledger: one shows cards with a tab of records per
 * record kind, the other shows the records of one kind over a period. A shared base makes the
 * toolbar, the filter row and the main grid, and handles printing, export and the delete prompt;
 * each derived constructor must call build() first and then place those parts in its own layout.
 * Data flows from the filter boxes into a query, and the resulting row set replaces the grid's
 * model. Adding, editing and deleting run a dialog or an engine call, reload, and then put the
 * cursor back by row key or row position. In the card window, a change of the current card also
 * reloads the record tabs.
 */
#include "ui/gsp/GSP_SBXX_ListForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "gsp/CardLedgers.h"
#include "services/FailureReason.h"
#include "services/GridLayout.h"
#include "services/ListRoutines.h"
#include "services/PrintLayout.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/gsp/CardLedgerViews.h"
#include "ui/gsp/GSP_SBXX_AddForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace meddesk {

namespace {

QDate workingDate()
{
    // Falls back to today's date when the login carries no valid working date, so the period boxes
    // and the printed footer have a usable date.
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

// The hidden key, then the listed columns; the record dates show as dates.
QList<GridColumn> gridColumns(const QList<CardColumn> &columns, int charWidth)
{
    QList<GridColumn> out;
    // The key has to stay at column 0: selectRowOf and currentKeyOf read it from there by
    // position, not by field name.
    GridColumn key;
    key.field = QStringLiteral("ID");
    key.caption = QStringLiteral("序号");
    key.visible = false;
    key.readOnly = true;
    key.tag = 1;
    key.kind = ColumnKind::Integer;
    out << key;
    static const QStringList dates{QStringLiteral("JLRQ"), QStringLiteral("WXRQ"), QStringLiteral("JDRQ")};
    for (const CardColumn &cc : columns) {
        GridColumn c;
        c.field = cc.field;
        c.caption = cc.caption;
        c.readOnly = true;
        const bool date = dates.contains(cc.field);
        if (date)
            c.kind = ColumnKind::Date;
        // The width is the larger of the expected text and the caption, whose characters count
        // double because Chinese glyphs are about twice as wide as Latin ones. With charWidth 6, a
        // plain column with a 4-character caption gets max(12, 8) * 6 + 8 = 80 pixels, and a
        // 7-character caption gets 14 * 6 + 8 = 92.
        const int chars = date ? 10 : cc.field == u"KSSJ" || cc.field == u"TZSJ" ? 19 : 12;
        c.width = qMax(chars, static_cast<int>(cc.caption.size()) * 2) * charWidth + 8;
        out << c;
    }
    return out;
}

// Makes the view row whose key is `id` current; false when none is.
bool selectRowOf(DataGrid *grid, GridModel *model, long long id)
{
    // Keys are positive. A 0 comes from currentKeyOf without a current row or from a dialog that
    // saved nothing, and it must match no row.
    if (id <= 0)
        return false;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->value(r, 0).toLongLong() == id) {
            // The cursor goes to column 1 because column 0 is the hidden key; qMin falls back to
            // column 0 when the model has no other column.
            grid->setCurrentIndex(model->index(r, qMin(1, model->columnCount() - 1)));
            grid->scrollTo(grid->currentIndex());
            return true;
        }
    return false;
}

// Leaves the cursor alone when the list is empty.
void selectLastRow(DataGrid *grid, GridModel *model)
{
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(model->rowCount() - 1, qMin(1, model->columnCount() - 1)));
}

long long currentKeyOf(const DataGrid *grid, const GridModel *model)
{
    const QModelIndex i = grid->currentIndex();
    // Returns 0 when no row is current; callers test for that before they edit or delete.
    return i.isValid() ? model->value(i.row(), 0).toLongLong() : 0;
}

} // namespace

// ---- CardListWindow ------------------------------------------------------------------------

CardListWindow::CardListWindow(const CardLedgerView &ledger, const QString &objectName, const QString &caption,
                               const QString &printCode, Connection *db, QWidget *parent)
    : QWidget(parent), m_ledger(ledger), m_db(db ? db : AccountConnection()), m_printCode(printCode)
{
    // The object name must be set before build(), which hands it to the grid setup; tbSZBLClick
    // later passes the same name to the column settings. The connection may still be null after
    // the fallback to AccountConnection(), so the handlers test m_db themselves.
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(1000, 600);
}

// Creates the shared parts but no window layout. m_top has no parent until the derived constructor
// adds it to its layout, and until then that constructor can append further filters to it.
void CardListWindow::build(const QList<CardColumn> &columns, const QString &dateLabel)
{
    m_bar = AddListToolBar(this, {{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }},
                                  {"tbAdd", QStringLiteral("新增[&A]"), [this] { tbAddClick(); }},
                                  {"tbEdit", QStringLiteral("编辑[&E]"), [this] { tbEditClick(); }},
                                  {"tbDelete", QStringLiteral("删除[&D]"), [this] { tbDeleteClick(); }},
                                  {"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }},
                                  {"tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); }},
                                  {"tbPrintFormat", QStringLiteral("格式[&G]"), [this] { tbPrintFormatClick(); }},
                                  {"tbSZBL", QStringLiteral("表栏[&B]"), [this] { tbSZBLClick(); }}});
    m_top = new QHBoxLayout;
    // The date boxes exist only when a label is given. TFormGSP_SBSYJL_List::tbHZClick reads them
    // without a test, so a record kind listed in that window needs a date label.
    if (!dateLabel.isEmpty()) {
        const CardRecordQuery opening = CardRecordOpening(workingDate());
        const PeriodBoxes period = AddPeriodBoxes(this, m_top, dateLabel + QStringLiteral("："), opening.from, opening.to);
        DateTimePicker1 = period.from;
        DateTimePicker2 = period.to;
        ComboBox_sd = period.period;
        m_top->addSpacing(12);
    }
    m_top->addWidget(new QLabel(QStringLiteral("部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumContentsLength(12);
    if (m_db) {
        // A failed department query is reported but does not stop the window from opening; the box
        // stays empty and department() then answers kAllCode.
        try {
            const RowSet depts = OpenDepartmentList(*m_db, CurrentLogin(), true, true, true);
            for (int r = 0; r < depts.rowCount(); ++r)
                DBLookupComboboxEh_BM->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e));
        }
    }
    // findData gives -1 when the list has no entry for all departments; qMax turns that into the
    // first entry.
    DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(kAllCode)));
    m_top->addWidget(DBLookupComboboxEh_BM);
    // Appends a label and its edit to the filter row, so the order of the calls is the order on
    // screen.
    auto filter = [this](const QString &label, const char *name) {
        m_top->addSpacing(12);
        m_top->addWidget(new QLabel(label + QStringLiteral("："), this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        m_top->addWidget(edit);
        return edit;
    };
    Edit1 = filter(m_ledger.def->numberLabel, "Edit1");
    Edit2 = filter(m_ledger.def->nameLabel, "Edit2");

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = SetUpReadOnlyList(DBGridEh1, gridColumns(columns, qMax(6, fontMetrics().averageCharWidth())), objectName());
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { tbEditClick(); });
    if (m_db) {
        // A failure here is silent by design of the fallback: with an empty format, tbPrintClick
        // prints the grid as a plain table.
        try {
            m_format = GspPrintFormatFile(*m_db, m_printCode, PrintUserFromLogin(CurrentLogin()));
        } catch (const std::exception &) {
            m_format = {};
        }
    }
}

QString CardListWindow::department() const
{
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    // An empty box or an entry without a code counts as all departments.
    return code.isEmpty() ? kAllCode : code;
}

long long CardListWindow::currentId() const
{
    return currentKeyOf(DBGridEh1, m_model);
}

bool CardListWindow::selectId(long long id)
{
    return selectRowOf(DBGridEh1, m_model, id);
}

QVariant CardListWindow::reportVariable(const QString &name) const
{
    if (name == u"部门")
        return DBLookupComboboxEh_BM->currentText();
    // A name not known here yields an invalid QVariant.
    return {};
}

// Returns true only when the user agreed and `remove` threw nothing, so callers reload on true and
// leave the list untouched otherwise. A DbError shows the failure title with its message, while a
// ServiceError shows its own text as a warning. Other exception types pass through to the caller.
bool CardListWindow::confirmDelete(const std::function<void()> &remove)
{
    if (ShowMessageBox(QStringLiteral("您确信要删除当前行吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    try {
        remove();
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("删除失败！"), e.message());
        return false;
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    return true;
}

void CardListWindow::tbDCClick()
{
    if (m_model->rowCount() == 0)
        return;
    ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void CardListWindow::tbPrintClick()
{
    if (!m_db)
        return;
    // Without a format file, the grid itself is printed, landscape and with the working date in
    // the footer. With one, the format receives the model's row set and asks reportVariable for
    // its named values.
    if (m_format.file.isEmpty()) {
        PrintTableSpec table;
        table.title = windowTitle();
        table.pageFooter = QStringLiteral("制表日期：") + DateText(workingDate());
        table.landscape = true;
        PrintTable(this, table, *DBGridEh1);
        return;
    }
    PrintThroughFormat(this, m_format, m_model->rowSet(), [this](const QString &name) { return reportVariable(name); },
                       windowTitle());
}

void CardListWindow::tbPrintFormatClick()
{
    if (!m_db)
        return;
    ShowPrintFormatSetup(this, *m_db, QStringLiteral("GSP"), m_printCode, PrintUserFromLogin(CurrentLogin()));
    // The setup dialog may have changed the chosen format, so it is read again for the next print.
    try {
        m_format = GspPrintFormatFile(*m_db, m_printCode, PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        m_format = {};
    }
}

void CardListWindow::tbSZBLClick()
{
    ShowColumnSettings(DBGridEh1, objectName());
}

void CardListWindow::keyPressEvent(QKeyEvent *event)
{
    // The shared window keys come first; only those not handled there reach QWidget.
    if (HandleWindowKeys(this, event))
        return;
    QWidget::keyPressEvent(event);
}

// ---- TFormGSP_SBXX_List --------------------------------------------------------------------

TFormGSP_SBXX_List::TFormGSP_SBXX_List(const CardLedgerView &ledger, Connection *db, QWidget *parent)
    : CardListWindow(ledger, ledger.listObjectName(), ledger.caption, ledger.printCode, db, parent)
{
    // The empty date label leaves out the period boxes. This call must precede the rest, which
    // uses m_top, m_bar and DBGridEh1.
    build(ledger.columns, QString());
    // Only ledgers with a state column get the state filter, so ComboBox1 has to be tested for
    // null before use.
    if (!ledger.def->stateColumn.isEmpty()) {
        m_top->addSpacing(12);
        m_top->addWidget(new QLabel(ledger.captionOf(ledger.def->stateColumn) + QStringLiteral("："), this));
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("使用中"), QStringLiteral("未使用"), QStringLiteral("不需用")});
        m_top->addWidget(ComboBox1);
    }
    m_top->addStretch();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const int charWidth = qMax(6, fontMetrics().averageCharWidth());
    for (int t = 0; t < ledger.records.size(); ++t) {
        const CardRecordView &view = ledger.records[t];
        Tab tab;
        // Points into ledger.records, so the ledger view must outlive the window and its record
        // list must not change meanwhile.
        tab.view = &view;
        tab.grid = new DataGrid(PageControl1);
        tab.grid->setObjectName(view.tabGrid);
        // The tab's grid name is appended to the window's, which keeps its setup name apart from
        // those of the main grid and the other tabs.
        tab.model = SetUpReadOnlyList(tab.grid, gridColumns(view.tabColumns, charWidth), objectName() + u'.' + view.tabGrid);
        tab.menu = new QMenu(tab.grid);
        tab.menu->setObjectName(view.popup);
        // `item` captures by reference but runs only within this pass of the loop. The click
        // handler outlives the pass, so it copies the tab index and the member pointer; an index
        // also stays valid while m_tabs grows.
        auto item = [&](const char *suffix, const char *caption, void (TFormGSP_SBXX_List::*click)(int)) {
            QAction *a = tab.menu->addAction(QString::fromUtf8(caption));
            a->setObjectName(view.popup + QString::fromLatin1(suffix));
            connect(a, &QAction::triggered, this, [this, t, click] { (this->*click)(t); });
        };
        item("_ADD", "增加(&A)", &TFormGSP_SBXX_List::popupAddClick);
        item("_EDIT", "编辑(&M)", &TFormGSP_SBXX_List::popupEditClick);
        item("_DELETE", "删除(&D)", &TFormGSP_SBXX_List::popupDeleteClick);
        tab.grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tab.grid, &QWidget::customContextMenuRequested, this,
                [grid = tab.grid, menu = tab.menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
        PageControl1->addTab(tab.grid, view.record->caption);
        m_tabs << tab;
    }
    // Qt gives a view a new selection model whenever its model is set, so this connection has to
    // follow the grid setup in build(). By now m_tabs is filled too, which reloadTabs relies on.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { cardMoved(); });

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(DBGridEh1);
    split->addWidget(PageControl1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_bar);
    layout->addLayout(m_top);
    layout->addWidget(split, 1);
}

// Reloads the cards by the current filters, moves to the first row and refreshes the tabs. When
// the query fails, the old rows stay, because the model is replaced only after success.
void TFormGSP_SBXX_List::tbHZClick()
{
    if (!m_db)
        return;
    CardQuery q;
    q.dept = department();
    q.number = Edit1->text();
    q.name = Edit2->text();
    q.state = ComboBox1 ? ComboBox1->currentText() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RowSet cards;
    try {
        cards = ListCards(*m_db, *m_ledger.def, CurrentLogin(), q);
    } catch (const DbError &e) {
        // The wait cursor is taken off before the message box, which waits for the user.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    // currentId() gives 0 or a key, never -1 for a missing row, so this makes the next cardMoved()
    // reload even when the same card is current again.
    m_shownCard = -1;
    m_model->setRowSet(cards);
    DBGridEh1->setSortMarker(-1, Qt::AscendingOrder);
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, 1));
    // Needed for an empty result, where no row is made current: the id is then 0 and the tabs are
    // reloaded for no card. If the selection signal has already loaded the first card, the
    // comparison in cardMoved() makes this call a no-op.
    cardMoved();
    QApplication::restoreOverrideCursor();
}

void TFormGSP_SBXX_List::cardMoved()
{
    const long long id = currentId();
    // The signal also fires when the cursor moves between columns of one row; comparing keys
    // spares the queries then.
    if (id == m_shownCard)
        return;
    m_shownCard = id;
    reloadTabs();
}

// Reads the current card's records into each tab and needs an open connection. In tab `keepTab`
// the row with key `keep` becomes current, and in the others the last row does. A tab whose query
// fails is emptied, so it can't show another card's records, and the loop goes on with the next.
void TFormGSP_SBXX_List::reloadTabs(int keepTab, long long keep)
{
    const long long card = currentId();
    for (int t = 0; t < m_tabs.size(); ++t) {
        Tab &tab = m_tabs[t];
        try {
            tab.model->setRowSet(CardRecords(*m_db, *tab.view->record, card));
        } catch (const DbError &e) {
            tab.model->setRowSet(RowSet());
            ShowMessageBox(FailureText(e));
        }
        tab.grid->setSortMarker(-1, Qt::AscendingOrder);
        // Falls back to the last row when the key isn't found. After an add dialog closed without
        // saving, `keep` is 0, selectRowOf returns false and the last row is chosen.
        if (t != keepTab || !selectRowOf(tab.grid, tab.model, keep))
            selectLastRow(tab.grid, tab.model);
    }
}

long long TFormGSP_SBXX_List::tabId(int tab) const
{
    const Tab &t = m_tabs[tab];
    return currentKeyOf(t.grid, t.model);
}

void TFormGSP_SBXX_List::tbAddClick()
{
    // The dialog is held in a variable because savedId() is read after it closes. That key may be
    // 0, or absent from the reloaded list when the filters exclude the new card; the last row is
    // selected in both cases.
    const auto dialog = TFormGSP_SBXX_Add::CreateForRecord(this, m_ledger);
    dialog->exec();
    tbHZClick();
    if (!selectId(dialog->savedId()))
        selectLastRow(DBGridEh1, m_model);
}

void TFormGSP_SBXX_List::tbEditClick()
{
    if (m_model->rowCount() == 0)
        return;
    if (!DBGridEh1->currentIndex().isValid())
        DBGridEh1->setCurrentIndex(m_model->index(0, 1));
    // Taken before the dialog opens, since the dialog can step through the grid's rows. The card
    // it was opened on is selected again afterwards; if the reload no longer returns it, the first
    // row chosen by tbHZClick stays current.
    const long long remembered = currentId();
    TFormGSP_SBXX_Add::CreateForRecord(this, m_ledger, DBGridEh1)->exec();
    tbHZClick();
    selectId(remembered);
}

void TFormGSP_SBXX_List::tbDeleteClick()
{
    const long long id = currentId();
    if (id <= 0 || !m_db)
        return;
    // The position is noted before the reload replaces the rows. Afterwards the cursor goes to the
    // row that moved up into it, or to the new last row: deleting row 4 of five leaves four rows,
    // and qMin(4, 3) gives 3.
    const int row = DBGridEh1->currentIndex().row();
    if (!confirmDelete([this, id] { DeleteCard(*m_db, *m_ledger.def, id); }))
        return;
    tbHZClick();
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), 1));
}

void TFormGSP_SBXX_List::popupAddClick(int tab)
{
    // A record belongs to a card, so nothing opens without a current one. Only the tabs are
    // reloaded afterwards; the card list and its cursor stay as they are.
    const long long card = currentId();
    if (card <= 0 || tab < 0 || tab >= m_tabs.size())
        return;
    const auto dialog = TFormGSP_SBSYJL_Add::CreateForRecord(this, m_ledger, *m_tabs[tab].view, card);
    dialog->exec();
    reloadTabs(tab, dialog->savedId());
}

void TFormGSP_SBXX_List::popupEditClick(int tab)
{
    if (tab < 0 || tab >= m_tabs.size() || tabId(tab) <= 0)
        return;
    // Remembered for the same reason as in tbEditClick: stepping in the dialog can change the
    // tab's current row.
    const long long remembered = tabId(tab);
    TFormGSP_SBSYJL_Add::CreateForRecord(this, m_ledger, *m_tabs[tab].view, currentId(), m_tabs[tab].grid)->exec();
    reloadTabs(tab, remembered);
}

void TFormGSP_SBXX_List::popupDeleteClick(int tab)
{
    if (tab < 0 || tab >= m_tabs.size() || tabId(tab) <= 0 || !m_db)
        return;
    // The key is fixed before the prompt appears, so the row deleted is the one that was current
    // when the menu item was chosen.
    const long long id = tabId(tab);
    if (confirmDelete([this, tab, id] { DeleteCardRecord(*m_db, *m_tabs[tab].view->record, id); }))
        reloadTabs();
}

// ---- TFormGSP_SBSYJL_List ------------------------------------------------------------------

TFormGSP_SBSYJL_List::TFormGSP_SBSYJL_List(const CardLedgerView &ledger, const CardRecordView &record, Connection *db,
                                           QWidget *parent)
    : CardListWindow(ledger, record.listObjectName(), record.record->caption, record.code, db, parent), m_record(record)
{
    // Passing the record's date label creates the period boxes that tbHZClick reads.
    build(record.listColumns, record.dateLabel);
    m_top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_bar);
    layout->addLayout(m_top);
    layout->addWidget(DBGridEh1, 1);
}

// Unlike the card list, this reload picks no row itself; the add, edit and delete handlers set the
// cursor after it. On failure the old rows stay, as setRowSet is reached only once the query has
// returned.
void TFormGSP_SBSYJL_List::tbHZClick()
{
    if (!m_db)
        return;
    CardRecordQuery q;
    q.from = DateTimePicker1->date();
    q.to = DateTimePicker2->date();
    q.dept = department();
    q.number = Edit1->text();
    q.name = Edit2->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_model->setRowSet(ListCardRecords(*m_db, *m_ledger.def, *m_record.record, CurrentLogin(), q));
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    DBGridEh1->setSortMarker(-1, Qt::AscendingOrder);
    QApplication::restoreOverrideCursor();
}

void TFormGSP_SBSYJL_List::tbAddClick()
{
    // This window has no current card to offer, so 0 is passed and the new record starts without a
    // preselected card.
    const auto dialog = TFormGSP_SBSYJL_Add::CreateForRecord(this, m_ledger, m_record, 0);
    dialog->exec();
    tbHZClick();
    if (!selectId(dialog->savedId()))
        selectLastRow(DBGridEh1, m_model);
}

void TFormGSP_SBSYJL_List::tbEditClick()
{
    if (m_model->rowCount() == 0)
        return;
    // A reload may leave no current row, so editing then starts at the first one.
    if (!DBGridEh1->currentIndex().isValid())
        DBGridEh1->setCurrentIndex(m_model->index(0, 1));
    const long long remembered = currentId();
    TFormGSP_SBSYJL_Add::CreateForRecord(this, m_ledger, m_record, 0, DBGridEh1)->exec();
    tbHZClick();
    selectId(remembered);
}

void TFormGSP_SBSYJL_List::tbDeleteClick()
{
    const long long id = currentId();
    if (id <= 0 || !m_db)
        return;
    const int row = DBGridEh1->currentIndex().row();
    if (!confirmDelete([this, id] { DeleteCardRecord(*m_db, *m_record.record, id); }))
        return;
    tbHZClick();
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), 1));
}

} // namespace meddesk
