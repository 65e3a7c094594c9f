/*
 * Builds the window in which a partner's open documents are settled. Choosing a partner, a
 * department or the on-behalf box leads to listOpenDocuments(), which replaces the lines; amounts
 * then flow from the lines through applyTotals() to the header, or from an amount typed in the
 * header to its counterpart. An advance document, marked by BJ = T, has no lines and carries just
 * its header amount, so many steps branch on advance(). m_busy is raised while the code itself
 * changes values, and the handlers then stay still; m_shown tells whether loading has ended.
 */
#include "ui/kit/SettlementWindow.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/purchase/PurchaseOrderKind.h"
#include "documents/settlement/OpenAmounts.h"
#include "documents/settlement/SettlementKind.h"
#include "master/CodeLookups.h"
#include "services/FailureReason.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "services/PartnerBalance.h"
#include "services/TextLookups.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QItemSelectionModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kPersonPost = QStringLiteral("结算岗");

QVariant money(const Decimal &d)
{
    return QVariant::fromValue(d);
}

DocumentWindowDeclaration SettlementDeclaration(const DocumentKind &kind, const SettlementWindowNames &names)
{
    const SettlementKind &s = *kind.settlement;
    DocumentWindowDeclaration d;
    d.kind = kind;
    d.objectName = names.windowClass;
    d.caption = s.title;
    d.columns = SettledLineColumns(s.lineAmountCaption);
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("往来单位："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
    };
    d.headerFields += SettlementDepartmentPersonFields();
    d.headerFields += SettlementMethodFields();
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("ZJE"), s.amountCaption + QStringLiteral("："), names.amountBox,
         static_cast<DocumentAction>(s.amountHotKey)},
        {QStringLiteral("TJE"), s.reductionCaption + QStringLiteral("："), {}, DocumentAction::FocusAdjustment},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.settlementHistory = true;
    d.voucherView = true;
    d.printAmountColumn = QStringLiteral("ZJE");
    d.memoAfterAudit = true;
    d.lineFocusColumn = QStringLiteral("XJS");
    d.footerTextColumn = QStringLiteral("DJID");
    d.footerText = QStringLiteral("合 计");
    return d;
}

} // namespace

QList<DocumentColumn> SettledLineColumns(const QString &amountCaption)
{
    using F = GridFooterCell;
    return {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 80},
        {QStringLiteral("DJID"), QStringLiteral("单据编号"), 110},
        {QStringLiteral("ZY"), QStringLiteral("摘要"), 180},
        {QStringLiteral("YJS"), QStringLiteral("应结算金额"), 90},
        {QStringLiteral("EJS"), QStringLiteral("已结算金额"), 90},
        {QStringLiteral("WJS"), QStringLiteral("未结算金额"), 90},
        {QStringLiteral("XJS"), amountCaption, 90, true, false, F::Sum},
        {QStringLiteral("JBRMC"), QStringLiteral("经办人"), 60},
        {QStringLiteral("ZDR"), QStringLiteral("制单人"), 60},
        {QStringLiteral("SHR"), QStringLiteral("审核人"), 60},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 150},
    };
}

QList<DocumentHeaderField> SettlementDepartmentPersonFields()
{
    return {
        {QStringLiteral("BMBM"), QStringLiteral("部门："), {}, DocumentAction::FocusDepartment, false,
         [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false); }},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        {QStringLiteral("JBRBM"), QStringLiteral("经办人："), {}, DocumentAction::FocusPerson, false,
         [](DocumentWindow &w) {
             return OpenEmployeeList(w.connection(), CurrentLogin(), w.document().header.text(0, u"BMBM"), kPersonPost,
                                     false);
         },
         QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
    };
}

// Fills partner, department and person in the header from one partner row. The row's own LLBM and
// LLR come first, and the login's department and user stand in for an empty one: LLBM 03 with no
// LLR gives department 03 and the login's user. An empty row set blanks the partner but still sets
// the login's department and person.
void ApplyPartnerRow(DocumentWindow &w, const RowSet &partner)
{
    const LoginContext &login = CurrentLogin();
    const bool has = !partner.isEmpty();
    w.setHeaderValue(QStringLiteral("DWBM"), has ? partner.value(0, u"BM") : QVariant());
    w.setHeaderValue(QStringLiteral("DWMC"), has ? partner.value(0, u"MC") : QVariant());
    const QString dept = has && !partner.text(0, u"LLBM").isEmpty() ? partner.text(0, u"LLBM") : login.UserDept;
    const QString person = has && !partner.text(0, u"LLR").isEmpty() ? partner.text(0, u"LLR") : login.UserCode;
    w.applyDepartment(dept);
    w.setHeaderValue(QStringLiteral("JBRBM"), person.isEmpty() ? QVariant() : QVariant(person));
    const QVariant personName =
        person.isEmpty() ? QVariant() : PersonName(w.connection(), person, login.UserCode, login.UserDisplayName);
    w.setHeaderValue(QStringLiteral("JBRMC"), personName.isValid() ? personName : QVariant());
    w.refreshHeaderChoices();
}

QList<DocumentHeaderField> SettlementMethodFields()
{
    return {
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式："), {}, DocumentAction::FocusSettlementMethod, false,
         [](DocumentWindow &w) { return OrderSettlementChoices(w.connection()); }, QStringLiteral("JSFSMC")},
        {QStringLiteral("JSFSMC"), QStringLiteral("方式名称："), {}, DocumentAction::None, true},
    };
}

// The order matters: buildExtras() creates the boxes that readChoices() and showOwnState() use,
// and the right JETJ must be known before showOwnState() locks the reduction. The right is read
// once per window.
SettlementWindow::SettlementWindow(const DocumentKind &kind, const SettlementWindowNames &names, QWidget *parent)
    : DocumentWindow(SettlementDeclaration(kind, names), parent), m_kind(kind.settlement)
{
    m_hideOnBehalfAudited = names.hideOnBehalfWhenAudited;
    m_reductionRight = !IsRightDenied(CurrentLogin(), QStringLiteral("JETJ"), RightNotice::Silent);
    buildExtras(names);
    readChoices();
    showOwnState();
}

SettlementWindow::~SettlementWindow() = default;

void SettlementWindow::buildExtras(const SettlementWindowNames &names)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SettlementPanel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_btTS = new QPushButton(QStringLiteral("往来单位..."), panel);
    m_btTS->setObjectName(QStringLiteral("btTS"));
    m_btTS->setProperty("Tag", 9);
    row->addWidget(m_btTS);
    connect(m_btTS, &QPushButton::clicked, this, [this] { pickPartner(); });
    const char *names4[4] = {"stYUSYE", "stYUFYE", "stYINSYE", "stYINFYE"};
    const char *hints[4] = {"预收余额", "预付余额", "应收余额", "应付余额"};
    for (int i = 0; i < 4; ++i) {
        m_balance[i] = new QLineEdit(panel);
        m_balance[i]->setObjectName(QString::fromLatin1(names4[i]));
        m_balance[i]->setReadOnly(true);
        m_balance[i]->setFocusPolicy(Qt::NoFocus);
        m_balance[i]->setToolTip(QString::fromUtf8(hints[i]));
        row->addWidget(m_balance[i]);
    }
    m_advanceBox = new QCheckBox(m_kind->advanceBoxText, panel);
    m_advanceBox->setObjectName(QStringLiteral("CheckBox1"));
    row->addWidget(m_advanceBox);
    // clicked comes from the user alone, not from setChecked(), so setting a box by code does not
    // run its handler.
    connect(m_advanceBox, &QCheckBox::clicked, this, [this] { advanceClicked(); });
    m_onBehalfBox = new QCheckBox(m_kind->onBehalfBoxText, panel);
    m_onBehalfBox->setObjectName(QStringLiteral("CheckBox2"));
    row->addWidget(m_onBehalfBox);
    connect(m_onBehalfBox, &QCheckBox::clicked, this, [this] { onBehalfClicked(); });
    row->addWidget(new QLabel(m_kind->totalCaption + QStringLiteral("："), panel));
    m_total = new QLabel(panel);
    m_total->setObjectName(names.totalText);
    m_total->setMinimumWidth(90);
    row->addWidget(m_total);
    row->addStretch();
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, panel);

    // DBNavigator1 moves in the lines and deletes the current one; lines arise only from the listing.
    m_lineGrid = grid();
    QToolBar *nav = AddGridNavigator(this, m_lineGrid, {}, [this] {
        if (isEditable())
            deleteCurrentLine();
    });
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->addWidget(nav);
    nav->installEventFilter(this);
    if (m_lineGrid && m_lineGrid->selectionModel())
        connect(m_lineGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &now, const QModelIndex &before) {
                    // Moves within one row, and moves caused by code under m_busy, do not count as
                    // the user moving in the lines.
                    if (!m_busy && now.row() != before.row())
                        m_linesAtStart = false;
                });

    // tbAuto and tbRefresh join the tool panel before tbExit.
    if (auto *tools = findChild<QWidget *>(QStringLiteral("ToolPanel"))) {
        auto *box = qobject_cast<QHBoxLayout *>(tools->layout());
        QToolButton *exit = tools->findChild<QToolButton *>(QStringLiteral("tbExit"));
        m_tbAuto = AddBarButton(tools, box, QStringLiteral("tbAuto"), QStringLiteral("自动分配[&K]"));
        m_tbRefresh = AddBarButton(tools, box, QStringLiteral("tbRefresh"), QStringLiteral("刷新[&R]"));
        if (box && exit) {
            // Both buttons go in at the same index, the later one pushing the earlier to the
            // right: with tbExit at 5, the order ends as tbAuto 5, tbRefresh 6, tbExit 7.
            const int at = box->indexOf(exit);
            box->insertWidget(at, m_tbRefresh);
            box->insertWidget(at, m_tbAuto);
        }
        connect(m_tbAuto, &QToolButton::clicked, this, [this] { autoAllocate(); });
        connect(m_tbRefresh, &QToolButton::clicked, this, [this] {
            if (isEditable() && !advance())
                listOpenDocuments();
        });
        // On an audited document the save button writes the remark alone.
        if (auto *save = tools->findChild<QToolButton *>(QStringLiteral("tbSave"))) {
            // disconnect() drops every connection of the button's signals; otherwise a handler
            // already attached would run beside saveSettlement() on the same click.
            save->disconnect();
            connect(save, &QToolButton::clicked, this, [this] { saveSettlement(); });
        }
    }

    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // editingFinished also comes when the box merely loses the focus. Comparing with
            // m_appliedPartner keeps that from listing the documents anew and discarding amounts
            // already entered in the lines.
            if (!m_busy && isEditable() && e->text().trimmed() != m_appliedPartner)
                applyPartner(e->text().trimmed(), PartnerSource::Typed);
        });
    if (QLineEdit *e = headerEdit(QStringLiteral("JSFSBM")))
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!m_busy && isEditable())
                applyMethod();
        });
    // textEdited comes from typing alone, so amounts written by the code do not call these two
    // handlers back.
    if (QLineEdit *e = headerEdit(QStringLiteral("ZJE")))
        connect(e, &QLineEdit::textEdited, this, [this] { amountEdited(); });
    if (QLineEdit *e = headerEdit(QStringLiteral("TJE")))
        connect(e, &QLineEdit::textEdited, this, [this] { reductionEdited(); });
    connect(this, &DocumentWindow::documentClosed, this, [this] {
        // Clearing m_shown lets the next document keep its stored amounts while it loads, and
        // clearing m_appliedPartner lets the same partner code be applied again.
        m_shown = false;
        m_appliedPartner.clear();
        for (QLineEdit *b : m_balance)
            b->clear();
        m_total->clear();
        showOwnState();
    });
    // The boxes built here take the window's keys too.
    for (QWidget *w : panel->findChildren<QWidget *>())
        w->installEventFilter(this);
    m_tbAuto->installEventFilter(this);
    m_tbRefresh->installEventFilter(this);
}

bool SettlementWindow::advance() const
{
    return document().isOpen() && document().header.text(0, u"BJ") == u"T";
}

// ---- Loading ----------------------------------------------------------------------------------

void SettlementWindow::afterLoad(LoadResult result)
{
    // The advance box and BJ are matched in opposite directions: a new document takes BJ from the
    // box, a stored one sets the box. m_shown is raised only near the end, so totals refreshed
    // during a first load still keep the stored amounts.
    Document &doc = document();
    m_busy = true;
    if (result == LoadResult::New) {
        // A new document takes the advance box as it stands.
        doc.header.setValue(0, u"BJ", m_advanceBox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
        applyMethod();
    } else {
        const QSignalBlocker blocker(m_advanceBox);
        m_advanceBox->setChecked(doc.header.text(0, u"BJ") == u"T");
    }
    doc.state.insert(kOnBehalfState, m_onBehalfBox->isChecked());
    m_appliedPartner = doc.header.text(0, u"DWBM");
    m_busy = false;
    m_shown = true;
    m_linesAtStart = true;
    showBalances();
    showTotal();
    showOwnState();
}

// The boxes are emptied first, so a closed document, an empty partner or a read without a result
// leaves no balance of an earlier partner on view.
void SettlementWindow::showBalances()
{
    for (QLineEdit *b : m_balance)
        b->clear();
    const Document &doc = document();
    if (!doc.isOpen() || doc.header.text(0, u"DWBM").isEmpty())
        return;
    const std::optional<PartnerBalances> b = ReadPartnerBalances(connection(), doc.header.text(0, u"DWBM"));
    if (!b)
        return;
    // The order must match the box names and hints in buildExtras(): index 2 is yinsye both there
    // and here.
    const Decimal values[4] = {b->yusye, b->yufye, b->yinsye, b->yinfye};
    for (int i = 0; i < 4; ++i)
        m_balance[i]->setText(FormatNumber(0, 2, false, values[i]));
}

void SettlementWindow::showTotal()
{
    const Document &doc = document();
    m_total->setText(doc.isOpen() ? FormatNumber(0, 2, false, SumSettlementLines(*m_kind, doc.lines).total())
                                  : QString());
}

// Sets the window's own controls from the document's state; the constructor calls it too, before a
// document is shown. An editable advance document, for example, leaves the partner button on,
// turns off tbAuto and tbRefresh, which work on lines, and locks TJE.
void SettlementWindow::showOwnState()
{
    const Document &doc = document();
    const bool editable = isEditable();
    m_advanceBox->setEnabled(editable);
    m_onBehalfBox->setVisible(!(m_hideOnBehalfAudited && doc.isAudited()));
    m_btTS->setEnabled(editable);
    m_tbAuto->setEnabled(editable && !advance());
    m_tbRefresh->setEnabled(editable && !advance());
    // The reduction only with the right JETJ, never on an advance document.
    if (QLineEdit *e = headerEdit(QStringLiteral("TJE"))) {
        const bool locked = !m_reductionRight || advance();
        e->setReadOnly(locked);
        e->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
        e->setStyleSheet(locked ? QStringLiteral("background: lightgray") : QString());
    }
}

// ---- Partner, department, method -------------------------------------------------------------

void SettlementWindow::pickPartner()
{
    if (!isEditable())
        return;
    QString code, name;
    if (ChoosePartner(m_kind->partnerKind, code, name) && !code.isEmpty())
        applyPartner(code, PartnerSource::Picked);
    else
        listOpenDocuments();
}

// Applies a partner and returns whether a row for it was found. A picked code must exist: without
// a row the header's partner stays and its documents are listed anew. Typed text goes through a
// lookup instead; empty or unmatched text blanks the partner, and when the lookup of a typed text
// gives anything but Found, the focus returns to the code box.
bool SettlementWindow::applyPartner(const QString &text, PartnerSource source)
{
    Document &doc = document();
    if (!isEditable())
        return false;
    RowSet partner;
    QLineEdit *codeBox = headerEdit(QStringLiteral("DWBM"));
    if (source == PartnerSource::Picked) {
        partner = PartnerRow(connection(), text);
        if (partner.isEmpty()) {
            listOpenDocuments();
            return false;
        }
    } else if (!text.isEmpty()) {
        const TextLookup found = LookupPartnerByText(connection(), text, partner);
        if (found == TextLookup::NotFound)
            partner = RowSet();
        if (found != TextLookup::Found && codeBox)
            codeBox->setFocus();
    }
    const bool has = !partner.isEmpty();
    // ApplyPartnerRow() sets the department too. With m_busy raised, departmentChanged() lists
    // nothing, so the documents are read once, below, after the header fields are in place.
    m_busy = true;
    ApplyPartnerRow(*this, partner);
    // The header's code is kept, not the typed text: if a typed name is resolved to code 0012, the
    // next editingFinished compares 0012 with 0012 and does nothing.
    m_appliedPartner = doc.header.text(0, u"DWBM");
    m_busy = false;
    showBalances();
    listOpenDocuments();
    return has;
}

void SettlementWindow::departmentChanged()
{
    if (!m_busy)
        listOpenDocuments();
}

// Completes the settlement method from its code. An empty or unknown code blanks both code and
// name; a known one gets its name filled in and its settlement line written with the current ZJE,
// in the column the kind names as methodAmount.
void SettlementWindow::applyMethod()
{
    Document &doc = document();
    const QString code = doc.header.text(0, u"JSFSBM").trimmed();
    const RowSet m = code.isEmpty() ? RowSet() : OrderSettlementMethod(connection(), code);
    if (m.isEmpty()) {
        setHeaderValue(QStringLiteral("JSFSBM"), QVariant());
        setHeaderValue(QStringLiteral("JSFSMC"), QVariant());
        return;
    }
    setHeaderValue(QStringLiteral("JSFSMC"), m.value(0, u"MC"));
    WriteMethodLine(doc.settlement, doc.number, m, m_kind->methodAmount, doc.header.decimal(0, u"ZJE"));
}

// ---- Lines and amounts ------------------------------------------------------------------------

void SettlementWindow::listOpenDocuments()
{
    // Replaces all lines with the partner's open documents. An advance document, or one without a
    // partner or department, ends up with no lines. Amounts entered in the earlier lines go with
    // them.
    Document &doc = document();
    if (!isEditable())
        return;
    m_busy = true;
    DocumentRows &lines = doc.lines;
    // Removal runs from the last row down so that the indexes still to come stay valid; with three
    // rows, 2, 1 and 0 are removed in turn.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        lines.removeRow(r);
    const DocumentRows &h = doc.header;
    if (!advance() && !h.text(0, u"DWBM").isEmpty() && !h.text(0, u"BMBM").isEmpty()) {
        OpenItemQuery query;
        query.partner = h.text(0, u"DWBM");
        query.department = h.text(0, u"BMBM");
        query.onBehalf = m_onBehalfBox->isChecked();
        query.date = h.dateTime(0, u"RQ").date();
        try {
            const RowSet found = ListOpenDocuments(connection(), *m_kind, query);
            for (int f = 0; f < found.rowCount(); ++f) {
                const int r = lines.appendRow();
                lines.setValue(r, u"ID", doc.number);
                lines.setValue(r, u"XH", static_cast<long long>(r + 1));
                for (int c = 0; c < found.columnCount(); ++c)
                    lines.setValue(r, found.columns()[c].name, found.value(f, c));
            }
        } catch (const std::exception &e) {
            // A failure is reported and the method goes on: the totals below are computed from the
            // lines as they stand, none if the query itself threw.
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    // The header's totals follow the new lines, so no earlier allocation is saved with them.
    if (!advance())
        applyTotals(false);
    m_busy = false;
    // If reloading moves the current row, the selection handler clears m_linesAtStart, for m_busy
    // is already down. The flag is therefore set after it.
    reloadLines(0);
    m_linesAtStart = true;
    showTotal();
}

// Carries the line sums to the header and the settlement line. Advance documents are left out
// because they have no lines: a sum of 0 would replace the amount typed in the header.
void SettlementWindow::applyTotals(bool keepAmounts)
{
    Document &doc = document();
    if (!doc.isOpen() || advance())
        return;
    ApplySettlementTotals(*m_kind, SumSettlementLines(*m_kind, doc.lines), doc.header, &doc.settlement, keepAmounts);
    for (const QString &c : {QStringLiteral("ZJE"), QStringLiteral("TJE")})
        setHeaderValue(c, doc.header.value(0, c));
}

void SettlementWindow::totalsRefreshed()
{
    // A stored document being shown keeps its amounts; afterwards the lines lead them.
    applyTotals(!m_shown);
    showTotal();
}

// Spreads the header's ZJE over the lines. The totals come after the spread because applyTotals()
// reads the lines; reversed, the sums of the former allocation would replace ZJE before it was
// used.
bool SettlementWindow::autoAllocate()
{
    Document &doc = document();
    if (!isEditable() || advance())
        return false;
    m_busy = true;
    AllocateAmount(doc.lines, doc.header.decimal(0, u"ZJE"));
    applyTotals(false);
    m_busy = false;
    reloadLines();
    showTotal();
    return true;
}

// Follows typing in the amount box. The amount is read from the header, so the typed text must
// have been stored there before this runs. With lines, the reduction takes up the difference:
// lines totalling 1000.00 and a typed 950.00 give TJE 50.00. TJE stays as it is without the right
// JETJ or when the total is zero or negative.
void SettlementWindow::amountEdited()
{
    Document &doc = document();
    if (m_busy || !isEditable())
        return;
    m_busy = true;
    const Decimal zje = doc.header.decimal(0, u"ZJE");
    if (doc.settlement.rowCount() > 0)
        doc.settlement.setValue(0, m_kind->methodAmount, money(zje));
    if (advance()) {
        // An advance being entered has nothing settled against it, so EJS is blank and the whole
        // amount stands in WJS: 500.00 typed gives WJS 500.00.
        setHeaderValue(QStringLiteral("EJS"), QVariant());
        setHeaderValue(QStringLiteral("WJS"), money(zje));
    } else {
        const Decimal total = SumSettlementLines(*m_kind, doc.lines).total();
        if (total > Decimal() && m_reductionRight)
            setHeaderValue(QStringLiteral("TJE"), money(total - zje));
    }
    m_busy = false;
}

// The mirror of amountEdited(): the line total stays fixed and ZJE gives way, so a total of
// 1000.00 with a reduction of 50.00 gives 950.00. The settlement line, if there is one, takes the
// same amount.
void SettlementWindow::reductionEdited()
{
    Document &doc = document();
    if (m_busy || !isEditable() || advance())
        return;
    m_busy = true;
    const Decimal zje = SumSettlementLines(*m_kind, doc.lines).total() - doc.header.decimal(0, u"TJE");
    setHeaderValue(QStringLiteral("ZJE"), money(zje));
    if (doc.settlement.rowCount() > 0)
        doc.settlement.setValue(0, m_kind->methodAmount, money(zje));
    m_busy = false;
}

// Switches the document between advance and settlement. BJ is set before listOpenDocuments() is
// called, because advance() reads it: ticked, the call empties the lines; unticked, it lists them
// and recomputes the totals. Ticking also blanks the reduction and copies ZJE into WJS, and ZY is
// overwritten with the kind's text for the new state.
void SettlementWindow::advanceClicked()
{
    Document &doc = document();
    if (m_busy || !isEditable()) {
        showOwnState();
        return;
    }
    const bool ticked = m_advanceBox->isChecked();
    m_busy = true;
    setHeaderValue(QStringLiteral("BJ"), ticked ? QStringLiteral("T") : QStringLiteral("F"));
    setHeaderValue(QStringLiteral("EJS"), QVariant());
    if (ticked) {
        setHeaderValue(QStringLiteral("TJE"), QVariant());
        setHeaderValue(QStringLiteral("WJS"), doc.header.value(0, u"ZJE"));
    } else {
        setHeaderValue(QStringLiteral("WJS"), QVariant());
    }
    setHeaderValue(QStringLiteral("ZY"), ticked ? m_kind->advanceZy : m_kind->settlingZy);
    m_busy = false;
    showOwnState();
    listOpenDocuments();
}

void SettlementWindow::onBehalfClicked()
{
    Document &doc = document();
    if (doc.isOpen())
        doc.state.insert(kOnBehalfState, m_onBehalfBox->isChecked());
    if (isEditable())
        listOpenDocuments();
}

// Passes over a read-only box, such as a locked TJE. What is written back is the header's value,
// not the text of the box.
void SettlementWindow::checkTypedAmount(QLineEdit *box, const QString &column, const QString &caption)
{
    if (!box || box->isReadOnly() || !isEditable())
        return;
    if (CheckBcdText(4, box->text().trimmed(), caption))
        setHeaderValue(column, document().header.value(0, column));
}

bool SettlementWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The two amounts are checked when their box is left or confirmed; Qt has separate codes for
    // the main and the keypad Enter key. The cast to QKeyEvent is reached only after the type
    // test.
    const bool leaving = event->type() == QEvent::FocusOut
                         || (event->type() == QEvent::KeyPress
                             && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                                 || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
    if (leaving) {
        if (watched == headerEdit(QStringLiteral("ZJE")))
            checkTypedAmount(static_cast<QLineEdit *>(watched), QStringLiteral("ZJE"), m_kind->amountCaption);
        else if (watched == headerEdit(QStringLiteral("TJE")))
            checkTypedAmount(static_cast<QLineEdit *>(watched), QStringLiteral("TJE"), m_kind->reductionCaption);
    }
    return DocumentWindow::eventFilter(watched, event);
}

// ---- Save, audit, dialogs ---------------------------------------------------------------------

bool SettlementWindow::saveSettlement()
{
    // An unaudited document goes through the ordinary save. For an audited one, true means that a
    // changed remark was written; an unchanged remark returns false without touching the database.
    Document &doc = document();
    if (!doc.isOpen())
        return false;
    if (!doc.isAudited())
        return saveDocument();
    // The remark of an audited document stays editable.
    if (!doc.header.isChanged(0, doc.header.indexOf(u"BZ")))
        return false;
    if (!SaveAuditedRemark(connection(), *m_kind, doc.number, doc.header.text(0, u"BZ")))
        return false;
    // Marks the remark as unchanged, so a second click without further editing writes nothing. A
    // failed save returns earlier and leaves the change to be tried again.
    doc.header.acceptChanges();
    return true;
}

void SettlementWindow::afterPosted(PostAction action, bool ok)
{
    if (!ok || !document().isOpen())
        return;
    // The settled documents and the partner's balances changed inside the posting: the stored
    // document is shown again, and after a cancel the amounts now open are listed anew.
    const bool relist = action == PostAction::Cancel && !advance();
    // relist is worked out before this call, since opening the number loads anew the document that
    // advance() looks at.
    openNumber(document().number);
    if (relist)
        listOpenDocuments();
}

bool SettlementWindow::hotKeyAllowed(DocumentAction action)
{
    // 801 leaves the lines alone while they stand at their beginning.
    if (action == DocumentAction::DeleteLine && m_linesAtStart)
        return false;
    return DocumentWindow::hotKeyAllowed(action);
}

bool SettlementWindow::ownHotKeyAction(DocumentAction action)
{
    if (action == DocumentAction::PickPartner && isEditable()) {
        // Taking the focus first makes another box still being edited finish, so its
        // editingFinished handler runs before the choice opens.
        if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
            e->setFocus();
        pickPartner();
        return true;
    }
    return false;
}

// Section and key come from the kind, the same pair writeChoices() uses; without an entry the box
// starts unticked. setChecked() emits no clicked, so nothing is listed here.
void SettlementWindow::readChoices()
{
    m_onBehalfBox->setChecked(DefaultIni().readBool(m_kind->iniSection, m_kind->iniKey, false));
}

void SettlementWindow::writeChoices()
{
    DefaultIni().writeBool(m_kind->iniSection, m_kind->iniKey, m_onBehalfBox->isChecked());
}

void SettlementWindow::showSettlementHistory()
{
    // Only an advance document is used by others.
    if (!advance())
        return;
    TFormCX_JSLC dialog(this, connection(), document().header.snapshot(), m_kind->kind);
    dialog.exec();
}

void SettlementWindow::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, connection(), voucherNumber);
    dialog.exec();
}

} // namespace meddesk
