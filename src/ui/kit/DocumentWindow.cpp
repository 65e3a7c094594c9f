/*
 * Runs a document window from loading by number through editing, saving and auditing to printing
 * and review. m_doc holds the open document: the service loads and stores it, and the header,
 * line, source and batch parts work on it through the window. A number goes from the box through
 * Edit_IDExit to showLoaded, which shows the document and then takes the snapshots in m_started
 * that hasUnsavedWork compares with. m_armed says whether the box still holds a number to act on.
 * refreshDocState must follow a change of state, since the audit methods take their permission
 * from the buttons it sets.
 */
#include "ui/kit/DocumentWindow.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/SettlementMethods.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintVariables.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/kit/AssignJE1Form.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentHotKeyMap.h"
#include "ui/kit/DocumentLineBatches.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/DocumentLineSources.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/SaveAsExcel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

QPushButton *pushButton(QWidget *parent, QLayout *layout, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setProperty("Tag", 0);
    layout->addWidget(b);
    return b;
}

// The lines of a closed document: the line table's columns, no rows.
DocumentRows emptyLines(const DocumentKind &kind)
{
    QList<RowSetColumn> columns;
    if (const TableDef *def = Catalogue::builtIn().table(kind.linesTable()))
        for (const ColumnDef &c : def->columns)
            columns.append({c.name, c.fieldType()});
    return DocumentRows(RowSet(columns));
}

// The number box takes numbers as long as the header table's ID column.
int numberWidth(const DocumentKind &kind)
{
    // A missing table, a missing ID column or a width of zero all lead to the fallback of 16.
    if (const TableDef *def = Catalogue::builtIn().table(kind.headerTable()))
        if (const ColumnDef *id = def->column(u"ID"); id && id->width > 0)
            return id->width;
    return 16;
}

// Compares by position and ignores column names, so it suits two snapshots of the same table. A
// differing count settles it before rows are compared, which also keeps b.row(r) in range.
bool sameRows(const RowSet &a, const RowSet &b)
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r)
        if (a.row(r) != b.row(r))
            return false;
    return true;
}

} // namespace

DocumentWindow::DocumentWindow(DocumentWindowDeclaration declaration, QWidget *parent, Connection *db)
    : QWidget(parent), m_decl(std::move(declaration)), m_db(db ? db : AccountConnection())
{
    // This check comes before the service is made, because *m_db is dereferenced from there on.
    if (!m_db)
        throw std::logic_error("document window without an account connection");
    if (m_decl.caption.isEmpty())
        m_decl.caption = m_decl.kind.title;
    m_service = std::make_unique<DocumentService>(*m_db, m_decl.kind, CurrentLogin());
    setObjectName(m_decl.objectName.isEmpty() ? QStringLiteral("TForm") + m_decl.kind.kind : m_decl.objectName);
    m_baseCaption = m_decl.caption;
    setWindowTitle(m_baseCaption);
    // The document points into m_decl, so the declaration has to stay in place as long as the
    // window lives. Each replacement of m_doc by an empty one must set this pointer again.
    m_doc.kind = &m_decl.kind;
    m_doc.lines = emptyLines(m_decl.kind);
    m_header = std::make_unique<DocumentHeaderPanel>(*this, static_cast<DocumentHeaderHooks &>(*this));
    m_lines = std::make_unique<DocumentLineEditor>(*this, static_cast<LineEditorHooks &>(*this));
    m_sources = std::make_unique<DocumentLineSources>(*this, static_cast<LineSourceHooks &>(*this));
    m_batches = std::make_unique<DocumentLineBatches>(*this, static_cast<LineBatchHooks &>(*this));
    m_hotKeyMap = std::make_unique<DocumentHotKeyMap>(*this, static_cast<HotKeyHooks &>(*this));
    // The order matters: buildWindow asks the parts above for their widgets, and closeDocument
    // then clears those widgets and sets the button states, so neither can move up.
    buildWindow();
    reloadHotKeys();
    closeDocument();
    try {
        ApplyGridLayout(grid(), m_decl.kind.gridLayout, m_decl.kind.costColumns);
    } catch (const std::exception &) {
        // The designed layout stays.
    }
    refreshDocState();
}

DocumentWindow::~DocumentWindow()
{
    // A box that loses the focus while the window is torn down must not reach the document.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // Connections can also have a part as their receiver, as the buttons made by
    // DocumentLineSources do. Clearing only the window's own connections would leave those active
    // during the teardown.
    for (QObject *part : {static_cast<QObject *>(m_header.get()), static_cast<QObject *>(m_lines.get()),
                          static_cast<QObject *>(m_sources.get()), static_cast<QObject *>(m_batches.get()),
                          static_cast<QObject *>(m_hotKeyMap.get())})
        for (QObject *child : findChildren<QObject *>())
            disconnect(child, nullptr, part, nullptr);
    // The grid outlives the document it shows.
    lineModel()->setRowView(nullptr);
}

// ---- Building ---------------------------------------------------------------------------------

void DocumentWindow::buildWindow()
{
    auto *main = new QVBoxLayout(this);

    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    m_toolPanel->setProperty("Tag", 111);
    buildToolBar(m_toolPanel);
    main->addWidget(m_toolPanel);

    m_editId = new QLineEdit(this);
    m_editId->setObjectName(QStringLiteral("Edit_ID"));
    m_editId->setMaxLength(numberWidth(m_decl.kind));
    // Each change of the text closes a document without unsaved work and arms the box, so the next
    // loss of focus loads the number. Code that only wants to display a number has to block this
    // signal, as showNumber does, or clear m_armed afterwards.
    connect(m_editId, &QLineEdit::textChanged, this, [this] {
        // Typed work stays until the loader has asked whether to leave it.
        if (!hasUnsavedWork())
            closeDocument();
        m_armed = true;
        m_editId->setProperty("Tag", 1);
    });
    QWidget *numberBox = m_editId;
    if (m_decl.numberList) {
        m_numberList = new QComboBox(this);
        m_numberList->setObjectName(QStringLiteral("ComboBox1"));
        m_numberList->setEditable(true);
        m_numberList->setInsertPolicy(QComboBox::NoInsert);
        {
            // Attaching the edit and filling the list can change its text. Unblocked, that would
            // call closeDocument while the grid and the buttons do not exist yet.
            const QSignalBlocker blocker(m_editId);
            m_numberList->setLineEdit(m_editId);
            // If the stored numbers cannot be read, the list stays empty and a number can still be
            // typed.
            try {
                m_numberList->addItems(StoredDocumentNumbers(*m_db, m_decl.kind));
            } catch (const std::exception &) {
            }
            m_editId->clear();
        }
        // Choosing the number already shown changes no text and so would not arm the box; it is
        // armed here so that the choice always loads.
        connect(m_numberList, &QComboBox::activated, this, [this] {
            m_armed = true;
            Edit_IDExit();
        });
        numberBox = m_numberList;
    }
    main->addWidget(m_header->build(this, numberBox));

    main->addWidget(m_lines->buildGrid(this), 1);

    auto *bottom = new QHBoxLayout();
    m_lines->buildBarcodeRow(this, bottom);
    bottom->addWidget(new QLabel(QStringLiteral("备注："), this));
    bottom->addWidget(m_header->buildMemo(this), 2);
    buildButtons(bottom);
    main->addLayout(bottom);

    // Comes last because it reaches only the widgets that exist now. A widget added to the window
    // later needs its own call to have its keys handled.
    installKeyFilter(this);
}

void DocumentWindow::buildToolBar(QWidget *panel)
{
    auto *tools = new QHBoxLayout(panel);
    tools->setContentsMargins(0, 0, 0, 0);
    connect(AddBarButton(panel, tools, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            [this] { saveDocument(); });
    connect(AddBarButton(panel, tools, QStringLiteral("tbADD"), QStringLiteral("新增[&A]")), &QToolButton::clicked, this,
            [this] { newDocument(); });
    connect(AddBarButton(panel, tools, QStringLiteral("tbDelete"), QStringLiteral("删除[&D]")), &QToolButton::clicked,
            this, [this] { deleteDocument(); });
    connect(AddBarButton(panel, tools, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            [this] { exportDocument(); });
    connect(AddBarButton(panel, tools, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked,
            this, [this] { printDocument(); });
    if (m_decl.columnSettings)
        connect(AddBarButton(panel, tools, QStringLiteral("tbSZBL"), QStringLiteral("表栏[&B]")), &QToolButton::clicked,
                this, [this] { ShowColumnSettings(grid(), m_decl.kind.gridLayout, m_decl.kind.costColumns); });
    connect(AddBarButton(panel, tools, QStringLiteral("tbHotKey"), QStringLiteral("热键[&H]")), &QToolButton::clicked,
            this, [this] { m_hotKeyMap->define(); });
    m_sources->buildTools(panel, tools);
    connect(AddBarButton(panel, tools, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);
    tools->addStretch();
}

void DocumentWindow::buildButtons(QLayout *row)
{
    m_btOK = pushButton(this, row, QStringLiteral("btOK"), QStringLiteral("审核通过(&T)"));
    m_btNotOK = pushButton(this, row, QStringLiteral("btNotOK"), QStringLiteral("取消审核(&Q)"));
    connect(m_btOK, &QPushButton::clicked, this, [this] { auditDocument(); });
    connect(m_btNotOK, &QPushButton::clicked, this, [this] { cancelAudit(); });
    if (m_decl.amountAllocation) {
        m_btAssignJE = pushButton(this, row, QStringLiteral("btAssignJE"), QStringLiteral("结算金额分配(&F)"));
        connect(m_btAssignJE, &QPushButton::clicked, this, [this] { assignAmounts(); });
    }
    if (m_decl.settlementHistory) {
        m_btJSLC = pushButton(this, row, QStringLiteral("btJSLC"), QStringLiteral("结算历程(&H)"));
        connect(m_btJSLC, &QPushButton::clicked, this, [this] {
            if (m_doc.isOpen())
                showSettlementHistory();
        });
    }
    if (m_decl.voucherView) {
        m_btDYPZ = pushButton(this, row, QStringLiteral("btDYPZ"), QStringLiteral("调阅凭证(&L)"));
        connect(m_btDYPZ, &QPushButton::clicked, this, [this] {
            // With voucherViewAlways the button stays enabled in every state, so the click itself
            // turns away a closed document, and an unaudited one outside the review.
            if (!m_doc.isOpen() || (m_decl.voucherViewAlways && !m_doc.isAudited() && !m_review))
                return;
            // In the review the same button prints the document instead of showing its voucher.
            if (m_review) {
                printDocument();
                return;
            }
            showVoucher(m_doc.header.text(0, u"PZH"));
        });
    }
    // The review window has no tool bar: its own exit.
    m_btExit = pushButton(this, row, QStringLiteral("btExit"), QStringLiteral("退出(&E)"));
    connect(m_btExit, &QPushButton::clicked, this, &QWidget::close);
    // Hidden until openForReview shows it in place of the tool bar's exit.
    m_btExit->hide();
}

// Calling this again for the same widgets is harmless: Qt keeps one installation of a filter per
// object and moves it to the front.
void DocumentWindow::installKeyFilter(QWidget *root)
{
    root->installEventFilter(this);
    for (QWidget *w : root->findChildren<QWidget *>())
        w->installEventFilter(this);
}

// ---- The parts as the concrete windows and the tests reach them --------------------------------

DataGrid *DocumentWindow::grid() const { return m_lines->grid(); }
GridModel *DocumentWindow::lineModel() const { return m_lines->model(); }
QLineEdit *DocumentWindow::barcodeBox() const { return m_lines->barcodeBox(); }
QLineEdit *DocumentWindow::headerEdit(const QString &column) const { return m_header->edit(column); }
QString DocumentWindow::headerCode(const QString &column) const
{
    const QLineEdit *e = m_header->edit(column);
    // A column without an edit gives an empty code, the same answer as for a box left empty.
    return e ? DocumentHeaderPanel::code(e) : QString();
}
QDateTimeEdit *DocumentWindow::headerDateTime(const QString &column) const { return m_header->dateTimeBox(column); }
void DocumentWindow::refreshHeaderChoices() { m_header->refreshChoices(); }
void DocumentWindow::setHeaderValue(const QString &column, const QVariant &value) { m_header->setValue(column, value); }
void DocumentWindow::applyDepartment(const QString &code) { m_header->applyDepartment(code); }
const QString &DocumentWindow::stockDept() const { return m_header->stockDept(); }
const Warehouse &DocumentWindow::defaultWarehouse() const { return m_header->defaultWarehouse(); }
void DocumentWindow::focusHeaderColumn(const QString &column) { m_header->focusColumn(column); }

bool DocumentWindow::setLineValue(int row, const QString &field, const QVariant &value)
{
    return m_lines->setLineValue(row, field, value);
}
int DocumentWindow::appendLine() { return m_lines->appendLine(); }
bool DocumentWindow::deleteCurrentLine() { return m_lines->deleteCurrentLine(); }
int DocumentWindow::currentLine() const { return m_lines->currentLine(); }
int DocumentWindow::fillGoodsLine(int row, const QString &goodsCode, int mode)
{
    return m_lines->fillGoodsLine(row, goodsCode, mode);
}
int DocumentWindow::fillGoodsFromText(int row, const QString &text, int mode)
{
    return m_lines->fillGoodsFromText(row, text, mode);
}
bool DocumentWindow::pickGoods() { return m_lines->pickGoods(); }
void DocumentWindow::barcodeEntered() { m_lines->barcodeEntered(); }
void DocumentWindow::refreshTotals(TotalsMode mode, int row) { m_lines->refreshTotals(mode, row); }
void DocumentWindow::linesChanged() { m_lines->showLines(); }
void DocumentWindow::recalcLineField(int row, const QString &field) { m_lines->recalcLine(row, field); }
void DocumentWindow::showLine(int row) { m_lines->showLine(row); }
void DocumentWindow::reloadLines(int row) { m_lines->reload(row); }
LineGuards &DocumentWindow::lineGuards() { return m_lines->guards(); }

bool DocumentWindow::importLines() { return m_sources->importLines(); }
bool DocumentWindow::referTo(int referenceIndex) { return m_sources->referTo(referenceIndex); }
void DocumentWindow::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    // The second half of referTo: an empty number, meaning nothing was chosen, is ignored there.
    m_sources->copySourceLines(reference, sourceNumber);
}

void DocumentWindow::showSettlementHistory()
{
    TFormCX_JSLC dialog(this, *m_db, m_doc.header.snapshot(), m_decl.kind.kind);
    dialog.exec();
}

void DocumentWindow::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, *m_db, voucherNumber);
    dialog.exec();
}

bool DocumentWindow::takeBatches(int row, const QString &quantityText) { return m_batches->takeBatches(row, quantityText); }
bool DocumentWindow::chooseLineBatch() { return m_batches->chooseBatch(); }
bool DocumentWindow::chooseLineSerials() { return m_batches->chooseSerials(); }
bool DocumentWindow::showStockDistribution() { return m_batches->showStockDistribution(); }
QString DocumentWindow::lineStockWarehouse(int row) const { return m_batches->defaultStockWarehouse(row); }

QString DocumentWindow::priceNewLine(int row, const RowSet &goods)
{
    DocumentRows &lines = m_doc.lines;
    // The returned name tells the caller which column holds the price; it is empty when the lines
    // have no such column. If the goods row lacks goodsPriceColumn, the name is still returned but
    // the line's price stays as it was.
    if (!lines.hasColumn(m_decl.linePriceColumn))
        return {};
    if (goods.hasColumn(m_decl.goodsPriceColumn))
        lines.setValue(row, m_decl.linePriceColumn,
                       QVariant::fromValue(Decimal::fromVariant(goods.value(0, m_decl.goodsPriceColumn))));
    return m_decl.linePriceColumn;
}

bool DocumentWindow::runHotKeyAction(DocumentAction action) { return m_hotKeyMap->run(action); }

bool DocumentWindow::hotKeyAllowed(DocumentAction action)
{
    // An empty list means no restriction, so a window that declares nothing allows all actions.
    return m_decl.hotKeyActions.isEmpty() || m_decl.hotKeyActions.contains(static_cast<int>(action));
}
const HotKeyList &DocumentWindow::hotKeys() const { return m_hotKeyMap->keys(); }
void DocumentWindow::reloadHotKeys() { m_hotKeyMap->reload(); }

// ---- Loading ----------------------------------------------------------------------------------

void DocumentWindow::closeDocument()
{
    // Read before m_doc is replaced, so documentClosed is emitted only if something was open, and
    // only after parts and buttons show the empty state. The number box is left alone because this
    // also runs from its textChanged handler, while the user is typing.
    const bool wasOpen = m_doc.isOpen();
    m_doc = Document{};
    m_doc.kind = &m_decl.kind;
    m_doc.lines = emptyLines(m_decl.kind);
    m_header->clear();
    m_lines->clear();
    refreshDocState();
    if (wasOpen)
        emit documentClosed();
}

void DocumentWindow::Edit_IDExit()
{
    // Leaving the box without having changed it does nothing, so moving the focus around does not
    // reload the document.
    if (!m_armed)
        return;
    // Disarmed before anything else: a question box opened below takes the focus from the number
    // box, and that second call must end at the test above.
    m_armed = false;
    m_editId->setProperty("Tag", 0);
    const QString number = m_editId->text().trimmed();
    if (hasUnsavedWork()) {
        // With 105 open and edited, typing 106 and then 105 again keeps the document as it is.
        // With 106 left in the box the question is asked, and a refusal puts 105 back.
        if (number == m_doc.number)
            return;
        if (!mayLeaveDocument()) {
            showNumber(m_doc.number);
            return;
        }
    }
    if (m_doc.isOpen())
        closeDocument();
    const LoadResult result = m_service->load(number, m_doc);
    if (result == LoadResult::Closed) {
        if (!number.isEmpty()) {
            // Clearing the text raises textChanged, which arms the box again. The flag is
            // therefore dropped after the call, not before it.
            m_editId->setText(QString());
            m_armed = false;
        }
        // Whatever the failed load left in m_doc is replaced by an empty document, so that no part
        // goes on showing it.
        m_doc = Document{};
        m_doc.kind = &m_decl.kind;
        m_doc.lines = emptyLines(m_decl.kind);
        m_lines->clear();
        refreshDocState();
        return;
    }
    showLoaded(result);
}

bool DocumentWindow::hasUnsavedWork() const
{
    // These tests are cheap and settle most calls; the tables are compared only if the document
    // reports pending changes.
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review || !m_doc.hasPendingChanges())
        return false;
    // What the load itself set (a new document's defaults, recalculated totals) is no work.
    return !sameRows(m_doc.header.snapshot(), m_started.header) || !sameRows(m_doc.lines.snapshot(), m_started.lines)
           || !sameRows(m_doc.settlement.snapshot(), m_started.settlement);
}

bool DocumentWindow::mayLeaveDocument()
{
    // The question appears only if there is work to lose; otherwise leaving is allowed at once.
    return !hasUnsavedWork() || ShowMessageBox(kCloseQuestionText, kPromptCaption, mb::Question) == IdYes;
}

void DocumentWindow::showLoaded(LoadResult result)
{
    // The stock department is worked out first, before the header and lines are shown. The later
    // steps keep their order too: afterLoad may still change the document, and the buttons are set
    // after it.
    m_header->computeStockDept(m_doc.header.text(0, kind().lineLeg().deptColumn));
    showDocument();
    if (result == LoadResult::New) {
        m_header->setWorkingDate();
        m_lines->focusLine(0, QStringLiteral("SPBM"));
    } else if (m_doc.lines.rowCount() > 0) {
        refreshTotals();
    }
    afterLoad(result);
    refreshHeaderChoices();
    refreshDocState();
    // Taken after afterLoad, so values set there do not count as the user's work. A step that
    // changes the document after this point would make a fresh document look edited.
    m_started = {m_doc.header.snapshot(), m_doc.lines.snapshot(), m_doc.settlement.snapshot()};
    m_toldChange = DocumentChange::None;
    emit documentLoaded();
}

void DocumentWindow::openNumber(const QString &number)
{
    m_editId->setText(number);
    // Setting the text that is already there raises no textChanged, so the box is armed by hand.
    // This is what lets checkStoredDocument reload the number that is open.
    m_armed = true;
    Edit_IDExit();
}

void DocumentWindow::openLatestNumber()
{
    // Takes the last entry as the latest, which relies on the order in which the numbers were
    // listed; rememberNumber keeps to it by adding at the end.
    if (m_numberList && m_numberList->count() > 0)
        openNumber(m_numberList->itemText(m_numberList->count() - 1));
}

void DocumentWindow::rememberNumber()
{
    // A document still marked isNew has no stored number yet, so it is not listed. This makes the
    // call harmless after a save that failed.
    if (!m_numberList || !m_doc.isOpen() || m_doc.isNew || m_numberList->findText(m_doc.number) >= 0)
        return;
    // Adding an item to an empty editable list selects it and writes it into the box, so the shown
    // text is kept and put back. The blocker keeps that from closing the document.
    const QSignalBlocker blocker(m_editId);
    const QString shown = m_editId->text();
    m_numberList->addItem(m_doc.number);
    m_editId->setText(shown);
}

void DocumentWindow::showDocument()
{
    m_header->show();
    m_lines->reload(0);
}

void DocumentWindow::refreshDocState()
{
    const LoginContext &login = CurrentLogin();
    const bool open = m_doc.isOpen();
    const bool audited = m_doc.isAudited();
    const bool editable = isEditable();
    // These states are more than display: auditDocument, cancelAudit, canAudit and canCancelAudit
    // read them back as the permission to act.
    m_btOK->setEnabled(open && !audited);
    m_btNotOK->setEnabled(open && audited);
    if (m_btJSLC)
        m_btJSLC->setEnabled(open && audited);
    if (m_btDYPZ)
        m_btDYPZ->setEnabled(m_decl.voucherViewAlways || (open && (audited || m_review)));
    // Here the audit can be given only in the review window. An audited document can still have
    // its audit cancelled from the normal window.
    if (m_decl.approvalCentre && login.GspCheckEnabled && !m_review) {
        m_btOK->setEnabled(false);
        if (!audited)
            m_btNotOK->setEnabled(false);
    }
    // The second argument is for the memo: where memoAfterAudit is declared it stays open after
    // the audit, but not in the review.
    m_header->setEditable(editable, open && !m_review && m_decl.memoAfterAudit);
    m_lines->setEditable(editable);
    docStateRefreshed();
}

// ---- Document actions -------------------------------------------------------------------------

void DocumentWindow::newDocument()
{
    // A new document under the next number, never whatever another computer stored under it.
    if (!mayLeaveDocument())
        return;
    closeDocument();
    // Drops a number that was typed but not yet loaded. Otherwise leaving the box later would load
    // it over the new document.
    m_armed = false;
    if (m_service->loadNew(m_doc) != LoadResult::New) {
        m_doc = Document{};
        m_doc.kind = &m_decl.kind;
        m_doc.lines = emptyLines(m_decl.kind);
        showNumber(QString());
        refreshDocState();
        return;
    }
    showNumber(m_doc.number);
    showLoaded(LoadResult::New);
}

void DocumentWindow::showNumber(const QString &number)
{
    // The box shows the open document's number: no reload, nothing closed.
    const QSignalBlocker blocker(m_editId);
    // m_armed is left as it was; only the signal is held back.
    m_editId->setText(number);
    m_editId->setProperty("Tag", 0);
}

bool DocumentWindow::saveDocument()
{
    if (!m_doc.isOpen() || m_doc.isAudited())
        return false;
    CheckFailure failure;
    const bool ok = m_service->save(m_doc, SaveMode::Normal, &failure);
    rememberNumber();
    // failure.row names the line a check stopped at, and the reload puts the cursor there. At -1
    // the cursor stays where it was.
    m_lines->reload(failure.row);
    // A number another computer took meanwhile was replaced by the next one.
    if (m_doc.isOpen() && m_editId->text() != m_doc.number)
        showNumber(m_doc.number);
    if (!ok) {
        // A failure without a line but with a column belongs to the header; one with a line goes
        // to the grid.
        if (failure.row < 0 && !failure.column.isEmpty())
            focusHeaderColumn(failure.column);
        else if (failure.row >= 0)
            m_lines->focusLine(failure.row, QString());
    }
    refreshDocState();
    return ok;
}

bool DocumentWindow::quietSave()
{
    // An audited document counts as saved, so it can be printed and exported without being written
    // again.
    if (m_doc.isAudited())
        return true;
    CheckFailure failure;
    const bool ok = m_service->save(m_doc, SaveMode::Quiet, &failure);
    rememberNumber();
    m_lines->reload(failure.row);
    if (m_doc.isOpen() && m_editId->text() != m_doc.number)
        showNumber(m_doc.number);
    if (!ok && failure.row < 0 && !failure.column.isEmpty())
        focusHeaderColumn(failure.column);
    return ok;
}

bool DocumentWindow::canAudit() const { return m_btOK->isEnabled(); }
bool DocumentWindow::canCancelAudit() const { return m_btNotOK->isEnabled(); }

bool DocumentWindow::auditDocument()
{
    // The button's state is tested here as well, so a call that does not come from the button
    // follows the same rules.
    if (!m_doc.isOpen() || !m_btOK->isEnabled())
        return false;
    const bool ok = m_service->post(m_doc, PostAction::Audit);
    rememberNumber();
    // The lines are shown again whether or not the audit succeeded, and afterPosted comes last so
    // that it finds buttons and lines already up to date.
    m_lines->reload();
    refreshDocState();
    afterPosted(PostAction::Audit, ok);
    return ok;
}

bool DocumentWindow::cancelAudit()
{
    if (!m_doc.isOpen() || !m_btNotOK->isEnabled())
        return false;
    const bool ok = m_service->post(m_doc, PostAction::Cancel);
    m_lines->reload();
    refreshDocState();
    afterPosted(PostAction::Cancel, ok);
    return ok;
}

bool DocumentWindow::deleteDocument()
{
    if (!m_doc.isOpen())
        return false;
    if (!m_service->remove(m_doc))
        return false;
    // Clearing the box raises textChanged and arms it. The flag is dropped so that leaving the
    // empty box does not start a load.
    m_editId->setText(QString());
    m_armed = false;
    return true;
}

bool DocumentWindow::printDocument()
{
    if (!m_doc.isOpen() || IsDocRightDenied(m_decl.kind.rights(), QStringLiteral("Print")))
        return false;
    if (!printAllowed())
        return false;
    // The document is saved before the output, and a failed save stops the printing.
    // exportDocument does the same.
    if (!quietSave())
        return false;
    const LoginContext &login = CurrentLogin();
    const ResolvedPrintFormat format = DocPrintFormatFile(*m_db, m_decl.kind.kind, PrintUserFromLogin(login));
    // preparePrint works on a copy of the resolved format; it is skipped if no file was found or
    // the file is a receipt format.
    ResolvedPrintFormat prepared = format;
    if (!prepared.file.isEmpty() && !IsReceiptFormatFile(prepared.file))
        preparePrint(prepared);
    const Decimal amount =
        m_decl.printAmountColumn.isEmpty() ? Decimal() : m_doc.header.decimal(0, m_decl.printAmountColumn);
    const QString title = m_decl.printTitle.isEmpty() ? m_decl.kind.title : m_decl.printTitle;
    // The window's own variables first, then the document variables.
    const auto own = [this](const QString &name, int line) { return printVariable(name, line); };
    bool printed = false;
    // The return value says whether the call succeeded, while printed says whether anything was
    // printed. A preview that is merely closed thus still counts as success for the caller.
    if (!PrintDocument(this, *m_db, prepared, m_doc.header.rows(), m_doc.lines.rows(), title, amount,
                       PrintContextFromLogin(login), own, &printed))
        return false;
    // A preview closed without printing printed nothing and says nothing.
    if (printed && (!prepared.preview || m_decl.printDoneAfterPreview))
        ShowMessageBox(kPrintDoneText, kPromptCaptionColon, mb::Information);
    return true;
}

bool DocumentWindow::exportDocument()
{
    if (!m_doc.isOpen() || IsDocRightDenied(m_decl.kind.rights(), QStringLiteral("Export")))
        return false;
    if (!quietSave())
        return false;
    QString title = CurrentLogin().CompanyName + m_baseCaption;
    if (m_decl.exportTitlePartner)
        title += QStringLiteral("-") + m_doc.header.text(0, u"DWMC");
    return ExportToExcel(grid(), title, QStringLiteral("黑体"), 18);
}

void DocumentWindow::priorDocument()
{
    // The search starts from the number in the box, which need not belong to an open document. At
    // the end of the sequence the answer is empty and the window stays as it is.
    const QString number = m_service->adjacentNumber(m_editId->text().trimmed(), DocDirection::Prior);
    if (!number.isEmpty())
        openNumber(number);
}

void DocumentWindow::nextDocument()
{
    const QString number = m_service->adjacentNumber(m_editId->text().trimmed(), DocDirection::Next);
    if (!number.isEmpty())
        openNumber(number);
}

void DocumentWindow::openForReview(const QString &number, const QString &word)
{
    // Set before the number is loaded, because refreshDocState, hasUnsavedWork and the key
    // handling all depend on it.
    m_review = true;
    if (m_decl.reviewInMdi) {
        // A window that already has a frame is not framed twice, and it is placed and given a tab
        // only if the frame was made.
        if (CurrentMdiHost() && !MdiFrameOf(this) && AddMdiFrame(this)) {
            PlaceMdiChild(this, QStringLiteral("F"), QStringLiteral("H"));
            AddMdiTab(this);
        }
    } else {
        // A normal window centred on the main window, not an MDI child.
        setWindowFlag(Qt::Window, true);
        if (const MdiHost *host = CurrentMdiHost(); host && host->frame)
            move(host->frame->geometry().center() - rect().center());
    }
    openNumber(number);
    m_baseCaption = m_decl.caption;
    // Only the closing bracket is added here, so word has to bring the opening one along with the
    // text before the number.
    setWindowTitle(m_baseCaption + word + number + QStringLiteral(" )"));
    // A read-only viewer: no tool panel, locked header and grid; the audit buttons stay.
    m_toolPanel->hide();
    m_btExit->show();
    m_editId->setReadOnly(true);
    lineModel()->setReadOnly(true);
    if (m_decl.reviewInMdi) {
        if (m_btDYPZ)
            m_btDYPZ->hide();
        LockTaggedParts(this);
    } else if (m_btDYPZ) {
        m_btDYPZ->setText(QStringLiteral("打印凭证(&D)"));
    }
    // Runs once more after the locking, so that the audit buttons end up in the state the document
    // calls for.
    refreshDocState();
}

bool DocumentWindow::assignAmounts()
{
    if (!m_doc.isOpen() || m_review || !m_decl.kind.hasSettlement || !m_doc.header.hasColumn(u"JSFSBM"))
        return false;
    // Only a combined method (LX 9) spreads its amount over several methods.
    const QVariant lx = SettlementMethodType(*m_db, m_doc.header.text(0, u"JSFSBM"));
    if (!lx.isValid() || Decimal::fromVariant(lx) != Decimal(9))
        return false;
    const RowSet methods = DocumentSettlementMethods(*m_db, m_decl.settlementSide);
    // The dialog edits these copies of the settlement lines and the header, so cancelling it
    // leaves the document untouched.
    RowSet lines = m_doc.settlement.snapshot();
    RowSet header = m_doc.header.snapshot();
    bool accepted = false;
    {
        // Where cash gives change (the sales outbound) the tendered view of the allocation.
        std::unique_ptr<TFormAssignJE1> dialog =
            m_decl.kind.kind == u"XSD" ? std::make_unique<TFormAssignJE2>(this, methods, lines, header)
                                        : std::make_unique<TFormAssignJE1>(this, m_decl.kind.kind, methods, lines, header);
        accepted = dialog->exec() == QDialog::Accepted;
    }
    // The audit state is looked at again because events were still handled while the dialog was
    // open.
    if (!accepted || m_doc.isAudited())
        return false;
    // The dialog's lines replace the settlement lines; the header takes its amounts.
    DocumentRows &target = m_doc.settlement;
    // Surplus lines are removed from the end, then the rest are overwritten by position. With 4
    // stored and 2 returned, rows 3 and 2 go and rows 0 and 1 are rewritten; with 2 stored and 3
    // returned, one line is appended.
    while (target.rowCount() > lines.rowCount())
        target.removeRow(target.rowCount() - 1);
    for (int r = 0; r < lines.rowCount(); ++r) {
        const int row = r < target.rowCount() ? r : target.appendRow();
        for (int c = 0; c < lines.columnCount(); ++c) {
            const int t = target.indexOf(lines.columns()[c].name);
            if (t >= 0 && target.value(row, t) != lines.value(r, c))
                target.setValue(row, t, lines.value(r, c));
        }
        // The document's number is set on each line, new or kept, whatever the dialog left in ID.
        target.setValue(row, u"ID", m_doc.number);
    }
    for (int c = 0; c < header.columnCount(); ++c) {
        const int t = m_doc.header.indexOf(header.columns()[c].name);
        // Only amounts that differ are written, and they go through the header panel instead of
        // straight into m_doc.
        if (t >= 0 && m_doc.header.value(0, t) != header.value(0, c))
            setHeaderValue(header.columns()[c].name, header.value(0, c));
    }
    if (m_btOK->isEnabled())
        m_btOK->setFocus();
    return true;
}

// ---- Keys and closing -------------------------------------------------------------------------

bool DocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    // With a number list the edit sits inside the combo box, so the loss of focus is watched on
    // both. A second call finds the box disarmed and returns; false lets the widget finish its own
    // handling.
    if ((watched == m_editId || (m_numberList && watched == m_numberList)) && event->type() == QEvent::FocusOut) {
        Edit_IDExit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (m_review && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    HotKeyAction() = 0;
    DataGrid *lineGrid = grid();
    // The order of these tests decides who gets a key: the grid's editing key first, then hot
    // keys, choice lists, the grid's other keys and last Enter as Tab. Returning true ends the key
    // here; false leaves it to the widget.
    if ((watched == lineGrid || watched == lineGrid->viewport()) && m_lines->editKey(key))
        return false;
    // A review in its own top-level window takes no hot keys, while one shown as an MDI child
    // does.
    if (!m_review || m_decl.reviewInMdi) {
        const DocumentAction action = m_hotKeyMap->actionOf(key);
        if (action != DocumentAction::None) {
            runHotKeyAction(action);
            return true;
        }
    }
    if (m_header->openChoiceList(watched, key->key()))
        return true;
    if (watched == lineGrid || watched == lineGrid->viewport())
        return m_lines->gridKey(key);
    QPlainTextEdit *memo = m_header->memo();
    // The barcode box and the memo keep their keys, so Enter there does not move to the next
    // field. The parent test covers the memo's inner widgets, such as its viewport.
    if (watched == barcodeBox() || qobject_cast<QPlainTextEdit *>(watched) || watched->parent() == memo)
        return false;
    // isAncestorOf is false for the window itself and for widgets of another top-level window, so
    // Enter moves on only between this window's own fields.
    if (qobject_cast<QWidget *>(watched) && isAncestorOf(static_cast<QWidget *>(watched)))
        return EnterAsTab(this, key, 0);
    return false;
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    // Any pending change raises the question here; the comparison with m_started is not made.
    if (m_doc.isOpen() && !m_doc.isAudited() && m_doc.hasPendingChanges()
        && ShowMessageBox(kCloseQuestionText, kPromptCaption, mb::Question) != IdYes) {
        event->ignore();
        return;
    }
    writeChoices();
    event->accept();
    // Emitted only after the close is accepted. If the user stays, the loop in showReviewModally
    // goes on waiting.
    if (m_review)
        emit reviewClosed();
}

// The check is put off to the next turn of the event loop, because it may reload the document or
// open a message box, which should not happen inside the activation event.
void DocumentWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The window's own top level became active again (a dialog or another window closed).
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, [this] { checkStoredDocument(); });
}

void DocumentWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // As an MDI child the window becomes active with its frame.
    if (m_watchingFrame)
        return;
    // The flag is set only once a frame is found, so a window shown before it was framed tries
    // again at the next show. After that, repeated shows add no second connection.
    if (QMdiSubWindow *frame = MdiFrameOf(this)) {
        m_watchingFrame = true;
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Reacts only to the step from inactive to active; other state changes, such as
            // maximizing an active window, do not start a check.
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                QTimer::singleShot(0, this, [this] { checkStoredDocument(); });
        });
    }
}

void DocumentWindow::checkStoredDocument()
{
    // A review is not checked, nor is a new document, which has no stored form to compare with.
    if (m_review || !m_doc.isOpen() || m_doc.isNew || !isVisible())
        return;
    // An MDI child behind another looks when its own frame becomes active.
    if (QMdiSubWindow *frame = MdiFrameOf(this); frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame)
        return;
    DocumentChange change = DocumentChange::None;
    try {
        change = m_service->storedChange(m_doc);
    } catch (const std::exception &) {
        return; // the next save or audit says what is wrong
    }
    if (change == DocumentChange::None)
        return;
    if (!hasUnsavedWork()) {
        // Nothing typed is lost: the document is shown as it is stored now.
        if (change == DocumentChange::Removed) {
            closeDocument();
            m_editId->setText(QString());
            m_armed = false;
            return;
        }
        // Held as a separate value, because openNumber takes its argument by reference and m_doc
        // is emptied on the way to the reload.
        const QString number = m_doc.number;
        openNumber(number);
        return;
    }
    // Each kind of change is told once, or the warning would return at every activation, including
    // the one its own box causes on closing. An audit followed by a removal gives two warnings;
    // showLoaded resets this for the next document.
    if (m_toldChange == change)
        return;
    m_toldChange = change;
    ShowMessageBox(change == DocumentChange::Removed ? kRemovedElsewhereText : kAuditedElsewhereText, kPromptCaptionColon,
                   mb::Warning);
}

// Takes over the window and deletes it at the end, so the caller must not use the pointer
// afterwards. The window has to have gone through openForReview first: without m_review, closing
// it emits no reviewClosed and the loop would not end.
void DocumentWindow::showReviewModally(DocumentWindow *window)
{
    // Set before show, because Qt applies a change of modality to a visible window only after it
    // has been hidden and shown again.
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(window, &DocumentWindow::reviewClosed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
    delete window;
}

} // namespace meddesk
