/*
 * Runs the entry window for one opening document, held in memory as m_doc and loaded, saved,
 * audited and removed through a DocumentService. A number typed or chosen arms the number box,
 * numberExit loads it, and the widgets are then filled from m_doc. Typed cells go back into
 * m_doc.lines through setLineValue, while takeHeaderBoxes collects the date and remark before a
 * save, audit or export. m_armed marks a pending load, m_syncing the window's own changes of the
 * number box, and m_startedLines the lines against which unsaved work is judged. Derived windows
 * join in through the virtual hooks.
 */
#include "ui/ledger/OpeningDocumentWindow.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/DocumentRows.h"
#include "sql/Catalogue.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/LinesInGrid.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/shell/HotKeyDefForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace meddesk {

// The blue title is more than decoration: refreshState locks and unlocks the entry columns through
// SetBlueColumnsReadOnly, so an entry column has to get its colour here.
GridColumn OpeningGridColumn(const char *field, const QString &caption, int width, bool editable, bool amount)
{
    GridColumn g;
    g.field = QString::fromLatin1(field);
    g.caption = caption;
    g.width = width;
    g.readOnly = !editable;
    if (editable)
        g.titleColor = QColor(Qt::blue);
    if (amount) {
        g.displayFormat = QStringLiteral("0.00");
        g.decimals = 2;
    }
    return g;
}

// The order of the steps matters: the service needs the connection, build needs the service's
// database, the empty line set and m_kind, and closeDocument needs the widgets. A null db means
// the account connection; with neither there is no usable window, so the constructor throws.
OpeningDocumentWindow::OpeningDocumentWindow(DocumentKind kind, const QString &objectName, QList<GridColumn> columns,
                                             QWidget *parent, Connection *db)
    : QWidget(parent), m_kind(std::move(kind)), m_db(db ? db : AccountConnection())
{
    if (!m_db)
        throw std::logic_error("opening document window without an account connection");
    m_service = std::make_unique<DocumentService>(*m_db, m_kind, CurrentLogin());
    setObjectName(objectName);
    setWindowTitle(m_kind.title);
    // Gives the grid a typed but empty row set while no document is open. If the catalogue does
    // not know the table, m_emptyLines stays without columns.
    if (const TableDef *def = Catalogue::builtIn().table(m_kind.linesTable())) {
        QList<RowSetColumn> cols;
        for (const ColumnDef &c : def->columns)
            cols.append({c.name, c.fieldType()});
        m_emptyLines = RowSet(cols);
    }
    m_doc.kind = &m_kind;
    // Hot keys are a convenience, so a failure to read them leaves the list as constructed and the
    // window still opens.
    try {
        m_hotKeys = OpenHotKeys(*m_db, m_kind.hotKeyKind);
    } catch (const std::exception &) {
    }
    build(std::move(columns));
    // During construction the virtual hooks called from here resolve to this class, so a derived
    // window's refreshFooters and stateRefreshed do not run yet. It has to bring its own widgets
    // up to date in its own constructor.
    closeDocument();
}

// The child widgets are destroyed later, by the QWidget base, when the members of this class are
// already gone. Cutting their connections first keeps a signal sent during that teardown from
// running a lambda that uses those members.
OpeningDocumentWindow::~OpeningDocumentWindow()
{
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void OpeningDocumentWindow::build(QList<GridColumn> columns)
{
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout();
    // The lambda captures locals of build by reference, but the slot is passed on by value, so the
    // connection outlives this function.
    auto tool = [&](const char *name, const QString &text, auto slot) {
        connect(AddBarButton(this, tools, QString::fromLatin1(name), text), &QToolButton::clicked, this, slot);
    };
    tool("tbSave", QStringLiteral("保存[&S]"), [this] { saveDocument(); });
    tool("tbADD", QStringLiteral("新增[&A]"), [this] { newDocument(); });
    tool("tbDelete", QStringLiteral("删除[&D]"), [this] { deleteDocument(); });
    tool("tbDC", QStringLiteral("导出[&O]"), [this] { exportDocument(); });
    tool("tbHotKey", QStringLiteral("热键[&H]"), [this] { DefineHotKeys(this, m_kind.hotKeyKind, &m_hotKeys); });
    tool("tbExit", QStringLiteral("退出[&E]"), [this] { close(); });
    tools->addStretch();
    main->addLayout(tools);

    auto *header = new QHBoxLayout();
    header->addWidget(new QLabel(QStringLiteral("单号："), this));
    m_numbers = new QComboBox(this);
    m_numbers->setObjectName(QStringLiteral("ComboBox1"));
    m_numbers->setEditable(true);
    m_numbers->setInsertPolicy(QComboBox::NoInsert);
    m_numbers->setMinimumWidth(160);
    m_numbers->addItems(StoredDocumentNumbers(*m_db, m_kind, true));
    // The first item added to an empty combo box becomes the current one. It is unselected before
    // the signals are connected, so the window starts with an empty number and nothing armed.
    m_numbers->setCurrentIndex(-1);
    m_numbers->clearEditText();
    // Text set under m_syncing comes from the window itself and must neither close the document
    // nor arm a load.
    connect(m_numbers, &QComboBox::editTextChanged, this, [this] {
        if (m_syncing)
            return;
        // ComboBox1Change: the shown document goes unless it holds typed work.
        if (!hasUnsavedWork())
            closeDocument();
        // Armed even when typed work keeps the document open; numberExit then asks before
        // replacing it.
        m_armed = true;
    });
    // Choosing the number already shown changes no text, so the load is armed here as well. The
    // later loss of focus finds m_armed cleared and does not load a second time.
    connect(m_numbers, &QComboBox::activated, this, [this] {
        m_armed = true;
        numberExit();
    });
    header->addWidget(m_numbers);
    header->addWidget(new QLabel(QStringLiteral("日期："), this));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_date->setCalendarPopup(true);
    m_date->setDate(CurrentLogin().WorkingDate);
    header->addWidget(m_date);
    header->addWidget(new QLabel(QStringLiteral("备注："), this));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("DBMemo_BZ"));
    m_memo->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    m_memo->setMaximumHeight(48);
    header->addWidget(m_memo, 1);
    main->addLayout(header);

    // Kept as a member, as m_buttons is, so that a derived window can place its own widgets beside
    // the grid.
    m_body = new QHBoxLayout();
    m_model = new GridModel(this);
    m_model->setColumns(std::move(columns));
    m_model->setClientDataSet(true);
    // The answer is false for every cell because the value takes another way: setLineValue puts it
    // into m_doc.lines and the grid is refreshed from there. sourceRow turns the grid row into the
    // index of the line.
    m_model->setEditFilter([this](int row, int c, const QVariant &value) {
        const QString field = m_model->column(c).field;
        if (!field.isEmpty())
            setLineValue(m_model->sourceRow(row), field, value);
        return false;
    });
    m_model->setRowSet(m_emptyLines);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    try {
        ApplyGridLayout(m_grid, m_kind.gridLayout);
    } catch (const std::exception &) {
        // The designed layout stays.
    }
    m_body->addWidget(m_grid, 1);
    main->addLayout(m_body, 1);

    m_buttons = new QHBoxLayout();
    m_buttons->addWidget(new QLabel(QStringLiteral("制单人："), this));
    m_zdr = new QLabel(this);
    m_zdr->setObjectName(QStringLiteral("DBEdit_ZDR"));
    m_buttons->addWidget(m_zdr);
    m_buttons->addWidget(new QLabel(QStringLiteral("审核人："), this));
    m_shr = new QLabel(this);
    m_shr->setObjectName(QStringLiteral("DBEdit_SHR"));
    m_buttons->addWidget(m_shr);
    m_buttons->addStretch();
    auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        m_buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_btOK = button("btOK", QStringLiteral("审核通过(&T)"), [this] { auditDocument(); });
    m_btNotOK = button("btNotOK", QStringLiteral("取消审核(&Q)"), [this] { cancelAudit(); });
    main->addLayout(m_buttons);

    // Comes last so that the children built above are all found. A widget that a derived
    // constructor adds later is not covered and needs its own installEventFilter call to take part
    // in the hot keys.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
}

// ---- Loading ----

void OpeningDocumentWindow::closeDocument()
{
    // A fresh Document loses its kind, so the pointer is set again at once. The number and date
    // boxes are left alone: the number may be half typed, and the date serves the next new
    // document.
    m_doc = Document{};
    m_doc.kind = &m_kind;
    m_model->setRowSet(m_emptyLines);
    m_zdr->clear();
    m_shr->clear();
    {
        const QSignalBlocker blocker(m_memo);
        m_memo->clear();
    }
    refreshFooters();
    refreshState();
}

void OpeningDocumentWindow::numberExit()
{
    if (!m_armed)
        return;
    // Cleared before anything else because the question below can take the focus from the number
    // box, and that FocusOut calls this method again; it then returns at the top.
    m_armed = false;
    const QString number = m_numbers->currentText().trimmed();
    if (hasUnsavedWork()) {
        // The user has typed the number of the open document again, so the work simply stays and
        // no question is needed.
        if (number == m_doc.number)
            return;
        if (ShowMessageBox(QStringLiteral("数据还没有保存，您确信要退出吗？"), kPromptCaption, mb::Question) != IdYes) {
            // Puts back the number of the document that stays open; without m_syncing this would
            // arm the box and raise the same question on the next exit.
            m_syncing = true;
            m_numbers->setEditText(m_doc.number);
            m_syncing = false;
            return;
        }
    }
    const LoadResult result = m_service->load(number, m_doc);
    if (result == LoadResult::Closed) {
        if (!number.isEmpty()) {
            m_syncing = true;
            m_numbers->clearEditText();
            m_syncing = false;
        }
        closeDocument();
        return;
    }
    // A new document keeps the date the box shows; a stored one shows its own.
    if (result == LoadResult::New)
        m_doc.header.setValue(0, u"RQ", QDateTime(m_date->date(), QTime(0, 0)));
    showDocument();
    // Runs before the snapshot, so lines that a derived window fills in while loading belong to
    // the starting state and do not count as unsaved work.
    afterLoad(result);
    m_startedLines = m_doc.lines.snapshot();
    refreshState();
}

// The text is set under m_syncing, which suppresses the arming, so m_armed is set by hand. This
// also loads a number that the box was already showing.
void OpeningDocumentWindow::openNumber(const QString &number)
{
    m_syncing = true;
    m_numbers->setEditText(number);
    m_syncing = false;
    m_armed = true;
    numberExit();
}

// The new number goes the same way as a typed one, so numberExit asks about unsaved work. An empty
// number opens nothing.
void OpeningDocumentWindow::newDocument()
{
    const QString number = m_service->newNumber();
    if (!number.isEmpty())
        openNumber(number);
}

// Fills the widgets only; the enabled states are left to refreshState, which numberExit calls
// afterwards. A header without a valid date leaves the date box as it was.
void OpeningDocumentWindow::showDocument()
{
    const QDateTime rq = m_doc.header.dateTime(0, u"RQ");
    if (rq.isValid())
        m_date->setDate(rq.date());
    {
        const QSignalBlocker blocker(m_memo);
        m_memo->setPlainText(m_doc.header.text(0, u"BZ"));
    }
    m_zdr->setText(m_doc.header.text(0, u"ZDR"));
    m_shr->setText(m_doc.header.text(0, u"SHR"));
    reloadGrid(0);
    refreshFooters();
}

// Derives the enabled states from m_doc. For an open, audited document btOK is off, btNotOK on,
// and the date and entry columns are locked; for an open, unaudited one it is the reverse, except
// that LockDocDate keeps the date locked. The remark is not touched, as it stays editable after
// the audit. stateRefreshed comes last so that a derived window can override these states.
void OpeningDocumentWindow::refreshState()
{
    const bool open = m_doc.isOpen();
    const bool audited = m_doc.isAudited();
    const bool editable = open && !audited;
    m_btOK->setEnabled(open && !audited);
    m_btNotOK->setEnabled(open && audited);
    m_date->setEnabled(editable && !CurrentLogin().LockDocDate);
    SetBlueColumnsReadOnly(m_grid, !editable);
    m_zdr->setText(open ? m_doc.header.text(0, u"ZDR") : QString());
    m_shr->setText(open ? m_doc.header.text(0, u"SHR") : QString());
    stateRefreshed();
}

void OpeningDocumentWindow::reloadGrid(int row, const QString &field)
{
    ShowLinesInGrid(m_grid, m_model, m_doc.isOpen() ? m_doc.lines.snapshot() : m_emptyLines, row, field);
}

void OpeningDocumentWindow::showLine(int row)
{
    ShowLineInGrid(m_model, m_doc.lines, row);
}

void OpeningDocumentWindow::focusLine(int row, const QString &field)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // An empty or unknown field gives column -1, which is raised to 0, the first column.
    m_grid->setCurrentIndex(m_model->index(row, std::max(m_model->columnOf(field), 0)));
    m_grid->setFocus();
}

void OpeningDocumentWindow::setFooterText(const QString &field, const QString &text)
{
    // A field without a column is ignored, so a caller may set footers without checking which
    // columns the window has.
    const int c = m_model->columnOf(field);
    if (c < 0)
        return;
    m_model->updateColumn(c, [&](GridColumn &g) { g.footer = GridFooterCell{GridFooterCell::Text, text}; });
    emit m_model->footerChanged();
}

// ---- Lines ----

int OpeningDocumentWindow::currentLine() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_model->sourceRow(i.row()) : -1;
}

bool OpeningDocumentWindow::setLineValue(int row, const QString &field, const QVariant &value)
{
    if (!isEditable() || row < 0 || row >= m_doc.lines.rowCount())
        return false;
    // lineValueTyped may add or remove lines, and then the grid has to be reloaded as a whole.
    // With equal counts each line is shown again, not just the typed one, since one value may
    // change others. This also happens after a refusal, which brings the stored value back into
    // the cell.
    const int before = m_doc.lines.rowCount();
    const bool ok = lineValueTyped(row, field, value);
    if (m_doc.lines.rowCount() != before || m_doc.lines.rowCount() != m_model->rowSet().rowCount())
        reloadGrid(row, field);
    else
        for (int r = 0; r < m_doc.lines.rowCount(); ++r)
            showLine(r);
    refreshFooters();
    return ok;
}

bool OpeningDocumentWindow::lineValueTyped(int row, const QString &field, const QVariant &value)
{
    m_doc.lines.setValue(row, field, value);
    return true;
}

bool OpeningDocumentWindow::lineAppended(int)
{
    return true;
}

void OpeningDocumentWindow::removeLine(int row)
{
    m_doc.lines.removeRow(row);
}

bool OpeningDocumentWindow::deleteCurrentLine()
{
    const int row = currentLine();
    if (!isEditable() || row < 0)
        return false;
    removeLine(row);
    // The cursor stays at the same position, or moves to the new last line. With three lines and
    // row 2 removed, min(2, 1) gives 1; after the only line goes it gives -1, no row.
    reloadGrid(std::min(row, m_doc.lines.rowCount() - 1));
    refreshFooters();
    return true;
}

bool OpeningDocumentWindow::hasUnsavedWork() const
{
    if (!m_doc.isOpen() || m_doc.isAudited())
        return false;
    // A new document's header already carries values set while loading, such as the date from
    // numberExit, so pending header changes count only for a stored one.
    if (m_doc.header.hasPendingChanges() && !m_doc.isNew)
        return true;
    // Values are compared, not edits, so a cell changed and then changed back is no unsaved work.
    const RowSet now = m_doc.lines.snapshot();
    if (now.rowCount() != m_startedLines.rowCount())
        return true;
    for (int r = 0; r < now.rowCount(); ++r)
        if (now.row(r) != m_startedLines.row(r))
            return true;
    return false;
}

// ---- Actions ----

void OpeningDocumentWindow::takeHeaderBoxes()
{
    if (!m_doc.isOpen())
        return;
    // The date of an audited document is fixed; only its remark is still taken over.
    if (!m_doc.isAudited())
        m_doc.header.setValue(0, u"RQ", QDateTime(m_date->date(), QTime(0, 0)));
    const QString memo = m_memo->toPlainText();
    // Writing only a real difference keeps an unchanged remark from becoming a pending change. An
    // emptied remark is stored as null.
    if (memo != m_doc.header.text(0, u"BZ"))
        m_doc.header.setValue(0, u"BZ", memo.isEmpty() ? QVariant() : QVariant(memo));
}

void OpeningDocumentWindow::rememberNumber()
{
    if (!m_doc.isOpen() || m_doc.isNew || m_numbers->findText(m_doc.number) >= 0)
        return;
    m_syncing = true;
    // Adding an item can change the text of the box, for instance when the list was empty, so the
    // shown text is saved and put back under m_syncing.
    const QString shown = m_numbers->currentText();
    m_numbers->addItem(m_doc.number);
    m_numbers->setEditText(shown);
    m_syncing = false;
}

bool OpeningDocumentWindow::saveDocument()
{
    if (!m_doc.isOpen())
        return false;
    takeHeaderBoxes();
    if (m_doc.isAudited()) {
        // The remark of an audited document stays editable and is saved alone.
        if (!SaveAuditedColumns(*m_db, m_kind.headerTable(), m_doc.number,
                                {{QStringLiteral("BZ"), m_doc.header.value(0, u"BZ")}}))
            return false;
        // The remark is stored now, so it must not remain a pending change.
        m_doc.header.acceptChanges();
        return true;
    }
    CheckFailure failure;
    const bool ok = m_service->save(m_doc, SaveMode::Normal, &failure);
    rememberNumber();
    reloadGrid(failure.row);
    // Only a successful save moves the starting point; after a failed one the lines still count as
    // unsaved work.
    if (ok)
        m_startedLines = m_doc.lines.snapshot();
    else if (failure.row >= 0)
        focusLine(failure.row, QString());
    refreshFooters();
    refreshState();
    return ok;
}

// The button's enabled state is the gate for the hot key too, so a derived window that disables
// btOK blocks both ways. The header boxes are taken first so that beforeAudit and the audit see
// the current date and remark.
bool OpeningDocumentWindow::auditDocument()
{
    if (!m_doc.isOpen() || !m_btOK->isEnabled())
        return false;
    takeHeaderBoxes();
    if (!beforeAudit())
        return false;
    const bool ok = m_service->post(m_doc, PostAction::Audit);
    rememberNumber();
    m_startedLines = m_doc.lines.snapshot();
    reloadGrid();
    refreshFooters();
    refreshState();
    return ok;
}

// Typing into lines is refused while the document is audited, so m_startedLines stays valid and
// needs no new snapshot.
bool OpeningDocumentWindow::cancelAudit()
{
    if (!m_doc.isOpen() || !m_btNotOK->isEnabled())
        return false;
    const bool ok = m_service->post(m_doc, PostAction::Cancel);
    reloadGrid();
    refreshState();
    return ok;
}

bool OpeningDocumentWindow::deleteDocument()
{
    if (!m_doc.isOpen() || !m_service->remove(m_doc))
        return false;
    m_syncing = true;
    m_numbers->clearEditText();
    m_syncing = false;
    closeDocument();
    return true;
}

bool OpeningDocumentWindow::exportDocument()
{
    if (!m_doc.isOpen() || IsDocRightDenied(m_kind.rights(), QStringLiteral("Export")))
        return false;
    takeHeaderBoxes();
    // An editable document is saved first, and a failed save stops the export, so that the sheet
    // matches stored data. The lines of an audited one cannot be typed into and need no save.
    if (!m_doc.isAudited()) {
        CheckFailure failure;
        if (!m_service->save(m_doc, SaveMode::Quiet, &failure))
            return false;
        rememberNumber();
        m_startedLines = m_doc.lines.snapshot();
        reloadGrid();
    }
    return ExportToExcel(m_grid, CurrentLogin().CompanyName + m_kind.title, QStringLiteral("黑体"), 18);
}

// ---- Keys and closing ----

bool OpeningDocumentWindow::runHotKeyAction(int action)
{
    // Checked before isEditable so that the number box can be reached with no document open or
    // with an audited one. A false result lets the key go on to its normal handling.
    if (action == 101) {
        m_numbers->setFocus();
        return true;
    }
    if (!isEditable())
        return false;
    switch (action) {
    case 102:
        if (!m_date->isEnabled())
            return false;
        m_date->setFocus();
        return true;
    case 352:
        m_memo->setFocus();
        return true;
    case 361:
        focusLine(std::max(currentLine(), 0), firstEntryColumn());
        return true;
    case 501:
        return m_btOK->isEnabled() && auditDocument();
    case 801:
        return deleteCurrentLine();
    default:
        return false;
    }
}

bool OpeningDocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The combo box and its line edit may both report the loss of focus; m_armed makes the second
    // call do nothing. False lets Qt finish its own focus handling.
    if ((watched == m_numbers || watched == m_numbers->lineEdit()) && event->type() == QEvent::FocusOut) {
        numberExit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Hot keys are tried before the grid and number box keys below, so one defined on Down or
    // Enter wins. An action that is refused falls through to them.
    HotKeyAction() = FindHotKeyAction(QKeyCombination(key->modifiers(), Qt::Key(key->key())), m_hotKeys);
    if (HotKeyAction() > 0 && runHotKeyAction(HotKeyAction()))
        return true;
    const bool inGrid = watched == m_grid || watched == m_grid->viewport();
    if (inGrid) {
        // Insert and Ctrl+Delete do nothing; moving below the last line appends one.
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
            return true;
        if (key->key() == Qt::Key_Down && isEditable() && m_model->rowCount() > 0
            && m_grid->currentIndex().row() == m_model->rowCount() - 1) {
            // Down on the last line appends one: with five lines and the cursor on row 4, the new
            // line is row 5. If lineAppended refuses, the line is taken out again and the key is
            // swallowed. The column is read before the reload, which may move the cursor.
            const int r = m_doc.lines.appendRow();
            if (!lineAppended(r)) {
                m_doc.lines.removeRow(r);
                return true;
            }
            const int column = std::max(m_grid->currentIndex().column(), 0);
            reloadGrid(r);
            m_grid->setCurrentIndex(m_model->index(r, column));
            return true;
        }
        return false;
    }
    if ((watched == m_numbers || watched == m_numbers->lineEdit())
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Enter is swallowed even when nothing is armed, so it never reaches the line edit.
        numberExit();
        return true;
    }
    return false;
}

// The exit button arrives here as well, since it calls close().
void OpeningDocumentWindow::closeEvent(QCloseEvent *event)
{
    if (hasUnsavedWork() && ShowMessageBox(QStringLiteral("数据还没有保存，您确信要退出吗？"), kPromptCaption, mb::Question) != IdYes) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace meddesk
