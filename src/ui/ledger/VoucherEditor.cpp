/*
 * Edits one accounting voucher at a time: header boxes on top, debit and credit lines in a grid,
 * and buttons for audit and paging. A number put into the number box arms a load, and Edit_IDExit
 * carries it out when the box is left or Enter is pressed. The document m_doc holds the truth; the
 * grid shows a copy of its lines, so each change goes to the document first and is then copied
 * back. Editing needs an open voucher that is not audited, and the methods that change lines test
 * this themselves. The flag m_syncing mutes the box handlers while the code itself fills the
 * boxes.
 */
#include "ui/ledger/VoucherEditor.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/DocumentRows.h"
#include "services/LineArithmetic.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintVariables.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/LinesInGrid.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/shell/HotKeyDefForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kCloseQuestion = QStringLiteral("数据还没有保存，您确信要退出吗？");

// Builds a row set without rows but with the typed columns of JZPZ_MX, so the grid keeps its
// fields while no voucher is open. A table missing from the catalogue gives a set without columns.
RowSet emptyLinesOf()
{
    const TableDef *def = Catalogue::builtIn().table(QStringLiteral("JZPZ_MX"));
    QList<RowSetColumn> columns;
    if (def)
        for (const ColumnDef &c : def->columns)
            columns.append({c.name, c.fieldType()});
    return RowSet(columns);
}

} // namespace

// QVariant converts a Decimal to text only if a converter is registered for that type, so a
// Decimal is unpacked and converted by its own method.
QString TypedCellText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

// One match replaces the typed text by its MC, several open the chooser, and none leaves the text
// as typed, so a new summary can be entered freely. False comes back just when the chooser is
// cancelled.
bool LookUpSummary(Connection &db, const QString &text, QString &chosen)
{
    chosen = text;
    const RowSet found = FindSummaries(db, text);
    if (found.rowCount() == 1) {
        chosen = found.text(0, u"MC");
    } else if (found.rowCount() > 1) {
        QString code;
        if (!ChooseCode(QStringLiteral("BM_ZY"), QStringLiteral("摘要"), text, code, chosen))
            return false;
    }
    return true;
}

// The order matters: the service needs the connection, the document takes its kind from the
// service, and build() puts m_emptyLines into the grid. The layout and the state can be applied
// only once the widgets exist.
VoucherPane::VoucherPane(VoucherEditor editor, QWidget *parent, Connection *db)
    : QWidget(parent), m_editor(editor), m_db(db ? db : AccountConnection())
{
    // The service below is built on a reference to the connection, so a null one has to stop the
    // construction here.
    if (!m_db)
        throw std::runtime_error("no account set is open");
    m_service = std::make_unique<VoucherService>(*m_db, editor, CurrentLogin());
    m_doc.kind = &m_service->kind();
    m_emptyLines = emptyLinesOf();
    build();
    m_hotKeys = OpenHotKeys(*m_db, QStringLiteral("JZPZ"));
    ApplyGridLayout(m_grid, m_service->kind().gridLayout);
    m_date->setDate(CurrentLogin().WorkingDate);
    refreshState();
}

VoucherPane::~VoucherPane() = default;

QToolButton *VoucherPane::toolButton(const char *name, const QString &text)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

void VoucherPane::build()
{
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout();
    auto tool = [&](const char *name, const QString &text, auto slot) {
        QToolButton *b = toolButton(name, text);
        tools->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
    };
    tool("tbSave", QStringLiteral("保存[&S]"), [this] { saveVoucher(); });
    tool("tbADD", QStringLiteral("新增[&A]"), [this] { newVoucher(); });
    tool("tbDelete", QStringLiteral("删除[&D]"), [this] { deleteVoucher(); });
    tool("tbDC", QStringLiteral("导出[&O]"), [this] { exportVoucher(); });
    tool("tbPrint", QStringLiteral("打印[&P]"), [this] { printVoucher(); });
    tool("tbHotKey", QStringLiteral("热键[&H]"), [this] { DefineHotKeys(this, QStringLiteral("JZPZ"), &m_hotKeys); });
    tool("tbExit", QStringLiteral("退出[&E]"), [this] { emit closeRequested(); });
    tools->addStretch();
    main->addLayout(tools);

    auto *header = new QGridLayout();
    m_pzz = new QComboBox(this);
    m_pzz->setObjectName(QStringLiteral("DBComboBox_PZZ"));
    m_pzz->setEditable(true);
    m_pzz->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    // Adding items to an empty combo box selects the first, which would show 记 with no voucher
    // open.
    m_pzz->setCurrentText(QString());
    m_fjs = new QLineEdit(this);
    m_fjs->setObjectName(QStringLiteral("DBEdit_FJS"));
    m_editId = new QLineEdit(this);
    m_editId->setObjectName(QStringLiteral("Edit_ID"));
    m_editId->setMaxLength(30);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    header->addWidget(new QLabel(QStringLiteral("凭证字："), this), 0, 0);
    header->addWidget(m_pzz, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("附件数量(张)："), this), 0, 2);
    header->addWidget(m_fjs, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("凭证编号："), this), 1, 0);
    header->addWidget(m_editId, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("日期："), this), 1, 2);
    header->addWidget(m_date, 1, 3);
    main->addLayout(header);

    // An edited number no longer belongs to the voucher on show, so that one is closed at once,
    // and the new number is loaded later by Edit_IDExit. The remembered summary goes too, so it
    // does not carry over to another voucher.
    connect(m_editId, &QLineEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        closeVoucher();
        m_armed = true;
        m_summary.clear();
    });
    // The header follows the box at once, but a text equal to the stored one is not written again.
    connect(m_pzz, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_syncing && m_doc.isOpen() && !m_doc.isAudited() && m_doc.header.text(0, u"PZZ") != t)
            m_doc.header.setValue(0, u"PZZ", t);
    });
    connect(m_fjs, &QLineEdit::editingFinished, this, [this] {
        if (m_syncing || !m_doc.isOpen() || m_doc.isAudited())
            return;
        // The text is parsed into a copy, so a refused entry leaves the header untouched.
        RowSet one = m_doc.header.snapshot();
        if (SetIntegerText(one, 0, QStringLiteral("FJS"), m_fjs->text().trimmed(), QStringLiteral("附件数量")))
            m_doc.header.setValue(0, u"FJS", one.value(0, u"FJS"));
        // The box is rewritten from the header in both cases: with 3 stored and an entry refused,
        // it shows 3 again.
        m_syncing = true;
        m_fjs->setText(m_doc.header.text(0, u"FJS"));
        m_syncing = false;
    });

    m_model = new GridModel(this);
    auto column = [](const char *field, const QString &caption, int width, bool editable) {
        GridColumn g;
        g.field = QString::fromLatin1(field);
        g.caption = caption;
        g.width = width;
        g.readOnly = !editable;
        // Blue titles mark the editable columns; refreshState locks and unlocks them through
        // SetBlueColumnsReadOnly.
        if (editable)
            g.titleColor = QColor(Qt::blue);
        return g;
    };
    GridColumn zy = column("ZY", QStringLiteral("摘要"), m_editor == VoucherEditor::View ? 160 : 220, true);
    zy.editButton = true;
    zy.footer = GridFooterCell{GridFooterCell::Text, QStringLiteral("合  计")};
    GridColumn kmbm = column("KMBM", QStringLiteral("科目编码"), 100, true);
    kmbm.editButton = true;
    GridColumn jf = column("JFJE", QStringLiteral("借方金额"), 100, true);
    GridColumn df = column("DFJE", QStringLiteral("贷方金额"), 100, true);
    for (GridColumn *g : {&jf, &df}) {
        g->displayFormat = QStringLiteral("0.00");
        g->decimals = 2;
        g->footer = GridFooterCell{GridFooterCell::Text, QString()};
    }
    m_model->setColumns({zy, kmbm, column("KMQC", QStringLiteral("科目全称"), 240, false), jf, df});
    m_model->setClientDataSet(true);
    // Typed values go to the document through setLineValue, which copies the line back to the grid
    // where needed. The filter itself returns false in each case, whether or not the value was
    // taken.
    m_model->setEditFilter([this](int row, int c, const QVariant &value) {
        const QString field = m_model->column(c).field;
        if (!field.isEmpty())
            setLineValue(m_model->sourceRow(row), field, value);
        return false;
    });
    m_model->setRowSet(m_emptyLines);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    if (m_editor == VoucherEditor::View)
        m_grid->setToolTip(QStringLiteral("双击 => 选择科目"));
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    main->addWidget(m_grid, 1);
    connect(m_grid, &DataGrid::editButtonClicked, this, [this](int row, int c) {
        const int r = m_model->sourceRow(row);
        if (m_model->column(c).field == u"ZY")
            pickSummary(r);
        else if (m_model->column(c).field == u"KMBM")
            pickAccount(r);
    });
    // A double click opens the account picker whichever column it hits.
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { pickAccount(m_model->sourceRow(index.row())); });

    auto *bottom = new QHBoxLayout();
    m_zdr = new QLabel(this);
    m_zdr->setObjectName(QStringLiteral("DBEdit_ZDR"));
    m_shr = new QLabel(this);
    m_shr->setObjectName(QStringLiteral("DBEdit_SHR"));
    bottom->addWidget(new QLabel(QStringLiteral("制单人："), this));
    bottom->addWidget(m_zdr);
    bottom->addWidget(new QLabel(QStringLiteral("审核人："), this));
    bottom->addWidget(m_shr);
    bottom->addStretch();
    auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_btBalance = button("btBalance", QStringLiteral("自动找平(&B)"), [this] { balance(); });
    m_btOK = button("btOK", QStringLiteral("审核通过(&T)"), [this] { auditVoucher(); });
    m_btNotOK = button("btNotOK", QStringLiteral("取消审核(&Q)"), [this] { cancelAudit(); });
    button("btPrior", QStringLiteral("前翻(Ctrl+↑)"), [this] { priorVoucher(); });
    button("btNext", QStringLiteral("后翻(Ctrl+↓)"), [this] { nextVoucher(); });
    main->addLayout(bottom);

    // Must stay at the end: findChildren reaches the widgets that exist now, and one created later
    // would miss the voucher keys handled in eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
}

// ---- Loading ----

void VoucherPane::closeVoucher()
{
    // A fresh Document has lost its kind, so it is set again. The number box is left alone,
    // because this also runs while the user types in it, and the date stays because a new voucher
    // takes it over.
    m_doc = Document{};
    m_doc.kind = &m_service->kind();
    m_model->setRowSet(m_emptyLines);
    m_syncing = true;
    m_pzz->setCurrentText(QString());
    m_fjs->clear();
    m_syncing = false;
    m_zdr->clear();
    m_shr->clear();
    refreshTotals();
    refreshState();
}

void VoucherPane::Edit_IDExit()
{
    // Only a changed number or openNumber arms the load. Leaving the box after Enter has loaded
    // the voucher therefore does nothing more.
    if (!m_armed)
        return;
    // Cleared before the load, so that a loss of focus during it does not start a second one.
    m_armed = false;
    const QString number = m_editId->text().trimmed();
    const LoadResult result = m_service->load(number, m_doc);
    if (result == LoadResult::Closed) {
        // Nothing was opened: the document is reset, and a number that was entered is removed with
        // the handler muted, as clearing it would arm another load.
        m_doc = Document{};
        m_doc.kind = &m_service->kind();
        if (!number.isEmpty()) {
            m_syncing = true;
            m_editId->clear();
            m_syncing = false;
        }
        refreshState();
        return;
    }
    // A new voucher keeps the date the box shows.
    if (result == LoadResult::New)
        m_doc.header.setValue(0, u"RQ", QDateTime(m_date->date(), QTime(0, 0)));
    showVoucher();
}

void VoucherPane::openNumber(const QString &number)
{
    m_editId->setText(number);
    // Setting a text equal to the old one sends no textChanged, so the load is armed here as well;
    // this lets the same number be loaded again.
    m_armed = true;
    Edit_IDExit();
}

void VoucherPane::showVoucher()
{
    m_syncing = true;
    m_pzz->setCurrentText(m_doc.header.text(0, u"PZZ"));
    m_fjs->setText(m_doc.header.text(0, u"FJS"));
    const QDateTime rq = m_doc.header.dateTime(0, u"RQ");
    // A voucher without a valid date leaves the date box as it was.
    if (rq.isValid())
        m_date->setDate(rq.date());
    m_syncing = false;
    m_zdr->setText(m_doc.header.text(0, u"ZDR"));
    m_shr->setText(m_doc.header.text(0, u"SHR"));
    reloadGrid(0, QStringLiteral("ZY"));
    refreshTotals();
    refreshState();
}

void VoucherPane::reloadGrid(int row, const QString &field)
{
    // The grid gets a snapshot, so later changes to the document do not show until this method or
    // syncModelRow runs.
    ShowLinesInGrid(m_grid, m_model, m_doc.isOpen() ? m_doc.lines.snapshot() : m_emptyLines, row, field);
}

void VoucherPane::syncModelRow(int row)
{
    ShowLineInGrid(m_model, m_doc.lines, row);
}

void VoucherPane::refreshTotals()
{
    const VoucherTotals t = m_doc.isOpen() ? SumVoucherLines(m_doc.lines) : VoucherTotals{};
    const std::pair<const char *, Decimal> sums[] = {{"JFJE", t.debit}, {"DFJE", t.credit}};
    for (const auto &[field, sum] : sums) {
        const int c = m_model->columnOf(QString::fromLatin1(field));
        // A closed voucher gets empty footers instead of zeros.
        const QString text = m_doc.isOpen() ? FormatNumber(12, 2, false, sum) : QString();
        m_model->updateColumn(c, [&](GridColumn &g) { g.footer.text = text; });
    }
    emit m_model->footerChanged();
}

// The two audit buttons exclude each other: OK needs an open voucher that is not audited, NotOK an
// open audited one. auditVoucher and cancelAudit go by these button states, so this must run after
// each change of the document's state.
void VoucherPane::refreshState()
{
    const bool open = m_doc.isOpen();
    const bool audited = m_doc.isAudited();
    const bool editable = open && !audited;
    m_btOK->setEnabled(open && !audited);
    m_btNotOK->setEnabled(open && audited);
    m_pzz->setEnabled(editable);
    m_fjs->setEnabled(editable);
    m_date->setEnabled(editable);
    SetBlueColumnsReadOnly(m_grid, !editable);
}

// ---- Lines ----

int VoucherPane::currentLine() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_model->sourceRow(i.row()) : -1;
}

void VoucherPane::focusLine(int row, const QString &field)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A field without a column falls back to column 0.
    m_grid->setCurrentIndex(m_model->index(row, std::max(m_model->columnOf(field), 0)));
    m_grid->setFocus();
}

int VoucherPane::appendLine()
{
    if (!m_doc.isOpen() || m_doc.isAudited())
        return -1;
    const int r = m_doc.lines.appendRow();
    m_doc.lines.setValue(r, u"ID", m_doc.number);
    // Line numbers count from 1: the third line has r = 2 and gets XH 3.
    m_doc.lines.setValue(r, u"XH", static_cast<long long>(r + 1));
    // The summary last entered or picked is carried into the next line.
    if (!m_summary.isEmpty())
        m_doc.lines.setValue(r, u"ZY", m_summary);
    reloadGrid(r, QStringLiteral("ZY"));
    return r;
}

bool VoucherPane::deleteCurrentLine()
{
    if (!m_doc.isOpen() || m_doc.isAudited())
        return false;
    const int r = currentLine();
    if (r < 0 || r >= m_doc.lines.rowCount())
        return false;
    m_doc.lines.removeRow(r);
    // The same position stays current, or the new last line if the end was removed: of 5 lines,
    // deleting r = 4 goes to 3 and deleting r = 1 stays at 1. Removing the sole line gives -1.
    reloadGrid(std::min(r, m_doc.lines.rowCount() - 1));
    refreshTotals();
    return true;
}

// The way in for typed cells. Empty summaries and account codes are refused with the line
// unchanged, and a column other than the four handled here returns false.
bool VoucherPane::setLineValue(int row, const QString &field, const QVariant &value)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || row < 0 || row >= m_doc.lines.rowCount())
        return false;
    const QString text = TypedCellText(value).trimmed();
    if (field == u"ZY") {
        if (text.isEmpty())
            return false;
        QString chosen;
        if (!LookUpSummary(*m_db, text, chosen))
            return false;
        m_doc.lines.setValue(row, u"ZY", chosen);
        m_summary = chosen;
        syncModelRow(row);
        return true;
    }
    if (field == u"KMBM") {
        if (text.isEmpty())
            return false;
        const RowSet found = AccountsByCode(*m_db, text);
        // The code must lead to exactly one account; with none or several the picker decides.
        if (found.rowCount() != 1)
            return pickAccount(row);
        // ID lists the path separated by commas, so a value such as a,b becomes a path of two
        // entries.
        fillFromAccount(row, found.text(0, u"ID").split(u','), found.text(0, u"QC"),
                        VoucherAuxKind(found, 0, m_editor));
        return true;
    }
    if (field == u"JFJE" || field == u"DFJE") {
        // The amount is parsed into a copy and reaches the document only if accepted. After a
        // refusal the row is shown again, which puts the stored amount back in the cell.
        RowSet one = m_doc.lines.snapshot();
        if (!SetBcdText(one, row, field, 2, text, field == u"JFJE" ? QStringLiteral("借方金额") : QStringLiteral("贷方金额"))) {
            syncModelRow(row);
            return false;
        }
        m_doc.lines.setValue(row, field, one.value(row, field));
        syncModelRow(row);
        refreshTotals();
        return true;
    }
    return false;
}

// Shared by the typed code and the account picker. An auxiliary kind with a column of its own asks
// for an item, starting from what the line holds; if that choice is cancelled, the account is
// still filled in, without an item.
void VoucherPane::fillFromAccount(int row, const QStringList &path, const QString &fullName, const QString &auxKind)
{
    std::optional<AuxItem> item;
    const QString column = AuxItemColumn(auxKind);
    if (!column.isEmpty()) {
        QString code;
        QString name;
        if (ChooseAuxItem(auxKind, m_doc.lines.text(row, column), code, name) && !code.isEmpty())
            item = AuxItem{code, name};
    }
    FillVoucherAccount(m_doc.lines, row, path, fullName, auxKind, item, m_editor);
    syncModelRow(row);
}

bool VoucherPane::pickSummary(int row)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || row < 0 || row >= m_doc.lines.rowCount())
        return false;
    QString code;
    QString name;
    if (!ChooseCode(QStringLiteral("BM_ZY"), QStringLiteral("摘要"), QString(), code, name))
        return false;
    m_doc.lines.setValue(row, u"ZY", name);
    // Remembered as for a typed summary, so lines appended later start with it.
    m_summary = name;
    syncModelRow(row);
    return true;
}

bool VoucherPane::pickAccount(int row)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || row < 0 || row >= m_doc.lines.rowCount())
        return false;
    QStringList path;
    QString fullName;
    QString auxKind;
    // An empty path is treated like a cancelled picker, so the line keeps its account.
    if (!ChooseAccountPath(QStringLiteral("1"), path, fullName, auxKind) || path.isEmpty())
        return false;
    fillFromAccount(row, path, fullName, auxKind);
    return true;
}

void VoucherPane::balance()
{
    if (!m_doc.isOpen() || m_doc.isAudited())
        return;
    const int r = BalanceVoucherLines(m_doc.lines, m_doc.number);
    // A negative row means there is no line to show, and the grid is left alone.
    if (r < 0)
        return;
    reloadGrid(r, QStringLiteral("KMBM"));
    refreshTotals();
}

// ---- Voucher actions ----

void VoucherPane::newVoucher()
{
    const QString number = m_service->newNumber();
    if (!number.isEmpty())
        openNumber(number);
}

// The date box has no handler that writes to the header, so save and audit must call this first
// for a changed date to reach the document. Values equal to the stored ones are not written again.
bool VoucherPane::gatherHeader()
{
    if (!m_doc.isOpen())
        return false;
    const QDateTime rq(m_date->date(), QTime(0, 0));
    if (m_doc.header.dateTime(0, u"RQ") != rq)
        m_doc.header.setValue(0, u"RQ", rq);
    if (m_doc.header.text(0, u"PZZ") != m_pzz->currentText())
        m_doc.header.setValue(0, u"PZZ", m_pzz->currentText());
    return true;
}

bool VoucherPane::saveVoucher(SaveMode mode)
{
    if (!gatherHeader() || m_doc.isAudited())
        return false;
    CheckFailure failure;
    const bool ok = m_service->save(m_doc, mode, &failure);
    // The grid is reloaded before the focus is set, since a reload after it would move the current
    // cell away from the failing one.
    reloadGrid(failure.row);
    refreshTotals();
    if (!ok) {
        // A failure with a row points to a cell of that line. One without a row concerns the
        // header, where PZZ has a box to go to.
        if (failure.row >= 0)
            focusLine(failure.row, failure.column);
        else if (failure.column == u"PZZ")
            m_pzz->setFocus();
    }
    return ok;
}

bool VoucherPane::auditVoucher()
{
    if (!m_doc.isOpen() || !m_btOK->isEnabled())
        return false;
    gatherHeader();
    const bool ok = m_service->audit(m_doc);
    // Shown again whether or not the audit went through, so the boxes, lines and buttons match the
    // document as the service left it.
    showVoucher();
    return ok;
}

bool VoucherPane::cancelAudit()
{
    if (!m_doc.isOpen() || !m_btNotOK->isEnabled())
        return false;
    const bool ok = m_service->cancel(m_doc);
    showVoucher();
    return ok;
}

bool VoucherPane::deleteVoucher()
{
    if (!m_doc.isOpen() || !m_service->remove(m_doc))
        return false;
    // Clearing the number is muted, so its handler neither closes the voucher nor arms a load; the
    // two steps below do the closing and disarming explicitly.
    m_syncing = true;
    m_editId->clear();
    m_syncing = false;
    m_armed = false;
    closeVoucher();
    return true;
}

bool VoucherPane::exportVoucher()
{
    if (!m_doc.isOpen() || IsDocRightDenied(QStringLiteral("JZPZ"), QStringLiteral("Export")))
        return false;
    // A voucher still open to editing is saved first, and a failed save stops the export, so what
    // goes out matches what is stored. An audited one goes out directly.
    if (!m_doc.isAudited() && !saveVoucher(SaveMode::Quiet))
        return false;
    return ExportToExcel(m_grid, CurrentLogin().CompanyName + kVoucherCaption, QStringLiteral("黑体"), 18);
}

bool VoucherPane::printVoucher()
{
    if (!m_doc.isOpen() || IsDocRightDenied(QStringLiteral("JZPZ"), QStringLiteral("Print")))
        return false;
    if (!m_doc.isAudited() && !saveVoucher(SaveMode::Quiet))
        return false;
    const LoginContext &login = CurrentLogin();
    const ResolvedPrintFormat format = DocPrintFormatFile(*m_db, QStringLiteral("JZPZ"), PrintUserFromLogin(login));
    // Copies are prepared for printing, so the document itself stays as it is; the total is taken
    // from the document's own lines.
    RowSet header = m_doc.header.snapshot();
    RowSet lines = m_doc.lines.snapshot();
    VoucherPrintRows(header, lines);
    if (!PrintDocument(this, *m_db, format, header, lines, QStringLiteral("记帐凭证"), SumVoucherLines(m_doc.lines).credit,
                       PrintContextFromLogin(login)))
        return false;
    // With a preview no message about finished printing appears.
    if (!format.preview)
        ShowMessageBox(QStringLiteral("打印完成！"), kPromptCaptionColon, mb::Information);
    return true;
}

void VoucherPane::priorVoucher()
{
    // The search starts from the number in the box, so it works without an open voucher too. An
    // empty result means no neighbour, and the present voucher stays.
    const QString n = m_service->documents().adjacentNumber(m_editId->text().trimmed(), DocDirection::Prior);
    if (!n.isEmpty())
        openNumber(n);
}

void VoucherPane::nextVoucher()
{
    const QString n = m_service->documents().adjacentNumber(m_editId->text().trimmed(), DocDirection::Next);
    if (!n.isEmpty())
        openNumber(n);
}

bool VoucherPane::runHotKeyAction(int action)
{
    // The number box, the print setup and paging work without an open voucher, so they are handled
    // before the test below.
    switch (action) {
    case 1:
    case 101:
        m_editId->setFocus();
        return true;
    case 421:
        ShowPrintFormatSetup(this, *m_db, QStringLiteral("DJ"), QStringLiteral("JZPZ"), PrintUserFromLogin(CurrentLogin()));
        return true;
    case 701:
        priorVoucher();
        return true;
    case 702:
        nextVoucher();
        return true;
    default:
        break;
    }
    if (!m_doc.isOpen() || m_doc.isAudited())
        return false;
    switch (action) {
    case 2:
    case 102:
        m_date->setFocus();
        return true;
    case 3:
        m_pzz->setFocus();
        return true;
    case 4:
        m_fjs->setFocus();
        return true;
    case 361:
        focusLine(std::max(currentLine(), 0), QStringLiteral("ZY"));
        return true;
    case 411:
        focusLine(std::max(currentLine(), 0), QStringLiteral("ZY"));
        // The line is read again after focusLine: with no current cell it has become row 0, and
        // with no lines it is still -1, which pickSummary refuses.
        return pickSummary(currentLine());
    case 412:
        focusLine(std::max(currentLine(), 0), QStringLiteral("KMBM"));
        return pickAccount(currentLine());
    case 501:
        return m_btOK->isEnabled() && auditVoucher();
    case 502:
        return m_btNotOK->isEnabled() && cancelAudit();
    case 801:
        return deleteCurrentLine();
    default:
        return false;
    }
}

void VoucherPane::applyTemplate(const QString &code, const QString &name)
{
    if (!m_doc.isOpen())
        newVoucher();
    // Tested again because newVoucher opens nothing when it gets no number.
    if (!m_doc.isOpen() || m_doc.isAudited())
        return;
    m_summary = TemplateSummary(*m_db, code);
    const RowSet lines = TemplateLines(*m_db, code);
    if (lines.isEmpty())
        return;
    // The user is asked only once the template has proved to have lines; any answer but yes leaves
    // the voucher's lines unchanged.
    if (ShowMessageBox(QStringLiteral("您确信要使用[") + name + QStringLiteral("]模板吗?"), kPromptCaptionColon,
                       mb::QuestionYesDefault)
        != IdYes)
        return;
    ApplyTemplate(m_doc.lines, lines, m_summary, m_doc.number);
    reloadGrid(0, QStringLiteral("ZY"));
    refreshTotals();
}

bool VoucherPane::mayClose()
{
    // The question comes up only for an open, unaudited voucher with pending changes; otherwise
    // the pane may close at once.
    return !(m_doc.isOpen() && !m_doc.isAudited() && m_doc.hasPendingChanges())
           || ShowMessageBox(kCloseQuestion, kPromptCaption, mb::Question) == IdYes;
}

// Sees the keys of the child widgets before they do. Paging with Ctrl comes first, then Enter in
// the number box, then the defined hot keys, and last the grid's own rules, so a hot key that was
// carried out takes precedence over those rules.
bool VoucherPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editId && event->type() == QEvent::FocusOut) {
        Edit_IDExit();
        // False lets the box go on with its own handling of the lost focus.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & Qt::ControlModifier) {
        if (key->key() == Qt::Key_Up) {
            priorVoucher();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            nextVoucher();
            return true;
        }
    }
    if (watched == m_editId && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        Edit_IDExit();
        return true;
    }
    const int action = FindHotKeyAction(QKeyCombination(key->modifiers(), Qt::Key(key->key())), m_hotKeys);
    // An action that was not carried out falls through, so the key keeps its usual effect.
    if (action > 0 && runHotKeyAction(action))
        return true;
    const bool inGrid = watched == m_grid || watched == m_grid->viewport();
    if (inGrid && key->key() == Qt::Key_Down && m_doc.isOpen() && !m_doc.isAudited()) {
        const int r = currentLine();
        // Down appends a line only from the last one, and only if that has an account: with 3
        // lines r must be 2. A last line without an account keeps further empty lines from piling
        // up.
        if (r >= 0 && r == m_doc.lines.rowCount() - 1 && !m_doc.lines.text(r, u"KMBM").isEmpty()) {
            appendLine();
            return true;
        }
    }
    if (inGrid && m_doc.isOpen() && !m_doc.isAudited() && key->key() == Qt::Key_Tab) {
        // Leaving an empty summary or account cell opens its picker.
        const QModelIndex i = m_grid->currentIndex();
        const int r = m_model->sourceRow(i.row());
        // Without a current cell the field is empty, so neither test below matches and no line is
        // read.
        const QString field = i.isValid() ? m_model->column(i.column()).field : QString();
        if (field == u"ZY" && m_doc.lines.text(r, u"ZY").isEmpty())
            pickSummary(r);
        else if (field == u"KMBM" && m_doc.lines.text(r, u"KMBM").isEmpty())
            pickAccount(r);
    }
    // Tab is passed on even after a picker was shown, so the grid still handles the key.
    return QWidget::eventFilter(watched, event);
}

} // namespace meddesk
