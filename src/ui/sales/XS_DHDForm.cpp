/*
 * Puts the sales order on the shared document window, leaving customer, sales kind and pricing
 * rules to a SalesCustomerPart, to which the hooks forward. buildExtras() creates that part, the
 * grid of past sales and the replenishment button, so it has to run before the code that uses
 * them. A new line gets its flags, tax rate, discount and stock and is then priced by the
 * customer's terms. A change of line or customer reloads the past sales, and m_busy keeps header
 * values written by the program from being handled as new input. An audited order can open a
 * replenishment note.
 */
#include "ui/sales/XS_DHDForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/purchase/PurchaseOrderKind.h"
#include "documents/purchase/PurchaseOrderLines.h"
#include "documents/purchase/ReceivingKind.h"
#include "documents/sales/SalesOrderKind.h"
#include "master/CodeLookups.h"
#include "services/GspChecks.h"
#include "services/LineArithmetic.h"
#include "services/PriceLookups.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/purchase/PurchaseWindowParts.h"
#include "ui/sales/SalesWindowParts.h"
#include "ui/sales/XS_BHDForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Choices are read and written under this one name, or the remembered ones would not be found
// again.
const QString kSection = QStringLiteral("XDD");

DocumentWindowDeclaration OrderDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind = SalesOrderKind();
    d.objectName = QStringLiteral("TFormXS_DHD");
    d.caption = QStringLiteral("销售订货单");
    d.lineKind = LineKind::Sales;
    d.columns = SalesLineColumns({"XH", "SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW", "SL", "[YJ]", "[YJ_HS]",
                                  "ZK", "DJ", "[DJ_HS]", "JE", "[RT]", "[SE]", "[HJ]", "[ZP]", "[DZ]", "JS", "SS",
                                  "KCSL"});
    d.headerFields = SalesPartyFields();
    d.headerFields << QList<DocumentHeaderField>{
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式："), QStringLiteral("DBLookupComboboxEh_JSFS"),
         DocumentAction::FocusSettlementMethod, false,
         [](DocumentWindow &w) { return OrderSettlementChoices(w.connection()); }, QStringLiteral("JSFSMC")},
        {QStringLiteral("YJS"), QStringLiteral("预收："), {}, DocumentAction::FocusAdvance},
        {QStringLiteral("ZHJ"), QStringLiteral("总 合 计："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.totals = PurchaseLineTotals();
    d.settlementHistory = true;
    d.voucherView = true;
    d.approvalCentre = true;
    d.reviewInMdi = true;
    d.exportTitlePartner = true;
    d.goodsPickerNeeds = {{QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.goodsPickerInStock = true;
    d.goodsPriceColumn = QStringLiteral("LSJ");
    d.printAmountColumn = QStringLiteral("ZHJ");
    d.importButton = true;
    // referenceChosen() goes by the table name XDD_ZB, so the two must agree. The source is itself
    // a sales order: its lines can start another one.
    DocumentReference orders{QStringLiteral("销售订货单(&D)"), QStringLiteral("销售订货单"), QStringLiteral("XDD_ZB"), 0};
    orders.listColumns = SalesReferenceColumns();
    d.references = {orders};
    return d;
}

} // namespace

TFormXS_DHD::TFormXS_DHD(QWidget *parent) : DocumentWindow(OrderDeclaration(), parent)
{
    buildExtras();
    readChoices();
}

TFormXS_DHD::~TFormXS_DHD() = default;

TFormXS_DHD *TFormXS_DHD::CreateForCheck(QWidget *owner, const QString &number)
{
    // With an owner and an MDI host present the window gets no parent; otherwise it becomes a
    // child of the owner, if there is one.
    auto *w = new TFormXS_DHD(owner && CurrentMdiHost() ? nullptr : owner);
    w->openForReview(number);
    // The buttons of the open order: replenishment, settlement history.
    w->m_btGenerate->hide();
    if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btJSLC")))
        b->hide();
    return w;
}

// ---- Building ---------------------------------------------------------------------------------

void TFormXS_DHD::buildExtras()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SalesPanel"));
    panel->setProperty("Tag", 222);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_customer = new SalesCustomerPart(*this, QStringLiteral("XDD"), panel, row);
    row->addStretch();
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    if (main)
        main->insertWidget(2, panel);

    // The history of the current device for the customer.
    m_records = new GridModel(this);
    const QList<GridColumn> rc = {ListColumn("RQ", "日期", 80, QStringLiteral("YYYY/MM/DD")), ListColumn("SL", "数量", 60),
                                  ListColumn("DJ", "单价", 60),     ListColumn("JE", "金额", 70),
                                  ListColumn("JBRMC", "业务员", 70), ListColumn("ID", "单号", 110),
                                  ListColumn("BZ", "备注", 120)};
    m_records->setColumns(rc);
    m_records->setReadOnly(true);
    m_recordGrid = new QTableView(this);
    m_recordGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_recordGrid->setProperty("Tag", 111);
    m_recordGrid->setToolTip(QStringLiteral("销售记录"));
    m_recordGrid->setModel(m_records);
    m_recordGrid->setMaximumHeight(140);
    if (main)
        main->insertWidget(main->count() - 1, m_recordGrid);
    // The refresh waits for the next pass of the event loop, when the change of row is complete.
    // With the window as context, a pending call is dropped if the window goes first.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { refreshRecords(); }); });
    connect(this, &DocumentWindow::documentClosed, this, [this] { refreshRecords(); });

    // The bottom buttons: "生成补货单(&B)" before the audit buttons.
    m_btGenerate = new QPushButton(QStringLiteral("生成补货单(&B)"), this);
    m_btGenerate->setObjectName(QStringLiteral("btGenerate"));
    m_btGenerate->setProperty("Tag", 1);
    if (auto *ok = findChild<QPushButton *>(QStringLiteral("btOK")))
        if (ok->parentWidget() && ok->parentWidget()->layout()) {
            // indexOf() is -1 in a layout that does not hold the OK button, so the walk stops at
            // the one that does. The new button takes its index and pushes it on: OK at 3 moves to
            // 4.
            for (QLayout *l : ok->parentWidget()->layout()->findChildren<QLayout *>())
                if (auto *box = qobject_cast<QBoxLayout *>(l); box && box->indexOf(ok) >= 0) {
                    box->insertWidget(box->indexOf(ok), m_btGenerate);
                    break;
                }
        }
    connect(m_btGenerate, &QPushButton::clicked, this, [this] { generateReplenishment(); });

    if (QLineEdit *e = headerEdit(QStringLiteral("YJS"))) {
        // textEdited comes only from typing, not from setText(), so m_typedAdvance stays empty for
        // amounts the program shows.
        connect(e, &QLineEdit::textEdited, this, [this](const QString &t) { m_typedAdvance = t; });
        connect(e, &QLineEdit::editingFinished, this, [this] {
            const QString typed = m_typedAdvance.trimmed();
            // Emptied before the check: a message box that takes the focus can send
            // editingFinished again, which then finds nothing to check.
            m_typedAdvance.clear();
            if (!typed.isEmpty() && isEditable())
                CheckBcdText(2, typed, QStringLiteral("预收"));
        });
    }
}

QString TFormXS_DHD::salesKind() const { return m_customer->salesKind(); }
const SalesTerms &TFormXS_DHD::terms() const { return m_customer->terms(); }

void TFormXS_DHD::readChoices()
{
    m_customer->readChoices(kSection);
}

void TFormXS_DHD::writeChoices()
{
    m_customer->writeChoices(kSection);
}

// ---- Loading and the customer -----------------------------------------------------------------

void TFormXS_DHD::afterLoad(LoadResult result)
{
    Document &doc = document();
    // Only a new document gets its settlement line built here; on a stored one that would write
    // over the line it was saved with.
    if (result == LoadResult::New) {
        doc.header.setValue(0, u"ZDR", CurrentLogin().UserDisplayName);
        doc.header.setValue(0, u"SH", QStringLiteral("F"));
        settlementChosen();
    }
    m_customer->loaded(result);
    refreshRecords();
}

CustomerRuleResult TFormXS_DHD::applyCustomer(const QString &code, bool typed)
{
    const CustomerRuleResult result = m_customer->applyCustomer(code, typed);
    refreshRecords();
    return result;
}

bool TFormXS_DHD::headerTextTyped(const QString &column, const QString &text)
{
    const bool taken = m_customer->headerTextTyped(column, text);
    if (taken)
        refreshRecords();
    return taken;
}

void TFormXS_DHD::headerValueChanged(const QString &column)
{
    // The order of the tests counts: while m_busy is set the customer part is not asked either,
    // and a column it takes needs nothing more here.
    if (m_busy || !isEditable() || m_customer->headerValueChanged(column))
        return;
    Document &doc = document();
    if (column.compare(u"JSFSBM", Qt::CaseInsensitive) == 0) {
        settlementChosen();
    } else if (column.compare(u"YJS", Qt::CaseInsensitive) == 0) {
        // The prepayment's settlement line follows YJS.
        if (doc.settlement.rowCount() > 0)
            doc.settlement.setValue(0, u"JSJE", QVariant::fromValue(doc.header.decimal(0, u"YJS")));
    }
}

// Brings the method's name and the settlement line into step with the chosen code. An empty code
// leaves both as they are.
void TFormXS_DHD::settlementChosen()
{
    Document &doc = document();
    const QString code = doc.header.text(0, u"JSFSBM").trimmed();
    if (code.isEmpty())
        return;
    const RowSet m = OrderSettlementMethod(connection(), code);
    // Setting a header value can report the change back to headerValueChanged(); the flag makes
    // that return at once instead of starting this handling again.
    m_busy = true;
    if (m.isEmpty()) {
        // Only a method of the list is taken.
        setHeaderValue(QStringLiteral("JSFSBM"), QVariant());
        setHeaderValue(QStringLiteral("JSFSMC"), QVariant());
    } else {
        setHeaderValue(QStringLiteral("JSFSMC"), m.value(0, u"MC"));
        // The line starts with the advance entered so far, so YJS 500 gives JSJE 500; later
        // changes of YJS go through headerValueChanged().
        WriteMethodLine(doc.settlement, doc.number, m, QStringLiteral("JSJE"), doc.header.decimal(0, u"YJS"));
    }
    m_busy = false;
}

// ---- Lines ------------------------------------------------------------------------------------

bool TFormXS_DHD::beforeGoodsLookup(int)
{
    // CheckRequired() answers true when the department is missing, so this branch refuses the
    // lookup and puts the cursor where it is to be entered.
    if (CheckRequired(document().header.text(0, u"BMBM").trimmed(), QStringLiteral("部门"))) {
        if (QLineEdit *e = headerEdit(QStringLiteral("BMBM")))
            e->setFocus();
        return false;
    }
    return true;
}

bool TFormXS_DHD::acceptGoods(int, const RowSet &goods)
{
    // The check answers true for goods outside the scope of the customer's terms, hence the
    // negation.
    return !CheckSalesScope(goods.text(0, u"JYFL"), m_customer->terms().scope());
}

QString TFormXS_DHD::priceNewLine(int row, const RowSet &goods)
{
    Document &doc = document();
    DocumentRows &lines = doc.lines;
    const LoginContext &login = CurrentLogin();
    lines.setValue(row, u"ZP", goods.text(0, u"ZP_FLAG") == u"T" ? QStringLiteral("T") : QStringLiteral("F"));
    lines.setValue(row, u"DZ", goods.text(0, u"DZ_FLAG") == u"T" ? QStringLiteral("T") : QStringLiteral("F"));
    lines.setValue(row, u"SS", QVariant::fromValue(Decimal(1)));
    // The default rate only fills a gap: goods at 0 with a default of 13 get 13, while goods at 9
    // are not touched here.
    if (goods.decimal(0, u"RT").isZero() && login.DefaultTaxRate > Decimal(0))
        lines.setValue(row, u"RT", QVariant::fromValue(login.DefaultTaxRate));
    // Reads the DZ just written, so it must follow it. With a customer discount of 90 a line
    // marked T gets 90, the others 100, the full price.
    lines.setValue(row, u"ZK", QVariant::fromValue(lines.text(row, u"DZ") == u"T" ? m_customer->terms().discount() : Decimal(100)));
    // The stock sum shown, kept with the retail price for the replenishment.
    const Decimal stock = DeviceStock(connection(), goods.text(0, u"BM"), stockDept());
    lines.setValue(row, u"KCSL", QVariant::fromValue(stock));
    KeepReplenishmentFigures(lines, row, stock, goods.decimal(0, u"LSJ"));
    // Last, so that the terms find the flags, tax rate and discount already in the line.
    m_customer->terms().priceLine(doc.header, lines, row, false);
    return {};
}

bool TFormXS_DHD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    const DocumentRows &lines = document().lines;
    if (field.compare(u"ZK", Qt::CaseInsensitive) == 0)
        return !WarnIf(lines.text(row, u"DZ") != u"T", QStringLiteral("该器械不允许打折！"));
    if (field.compare(u"DJ", Qt::CaseInsensitive) != 0 && field.compare(u"YJ", Qt::CaseInsensitive) != 0)
        return true;
    // An agreed price above 0 is the floor for both DJ and YJ: at 80, a typed 79.50 is refused and
    // 80 passes. At 0 there is no floor.
    const Decimal agreed = AgreementPrice(connection(), document().header.text(0, u"DWBM"), lines.text(row, u"SPBM"));
    return !WarnIf(agreed > Decimal(0) && Decimal::fromVariant(value) < agreed,
                   QStringLiteral("该价格低于协议价，你无权修改！"));
}

void TFormXS_DHD::typedTextRefused(int, const QString &field, const QString &text)
{
    QString caption = field;
    for (const DocumentColumn &c : declaration().columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            caption = c.caption;
    // The answer is not used: the text is already refused, and the call serves for its message
    // under the column's caption.
    CheckBcdText(CurrentLogin().PriceDecimals, text, caption);
}

void TFormXS_DHD::afterImport(int)
{
    CompleteImportedLines(connection(), CurrentLogin(), document().lines, false);
    refreshTotals(TotalsMode::Bulk);
    linesChanged();
}

int TFormXS_DHD::targetLine()
{
    DocumentRows &lines = document().lines;
    const int current = currentLine();
    // A line without a goods code counts as free. For three source lines with the cursor on a free
    // one, the first goes there and the other two are appended.
    if (current >= 0 && current < lines.rowCount() && lines.text(current, u"SPBM").isEmpty())
        return current;
    return appendLine();
}

void TFormXS_DHD::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty() || reference.table != u"XDD_ZB")
        return;
    DocumentRows &lines = document().lines;
    const RowSet source = SalesOrderReferenceLines(connection(), sourceNumber);
    {
        // Holds back the recalculation while whole lines are copied, so a half-filled line does
        // not change values just set. The block ends the pause before the grid and the totals are
        // refreshed.
        RecalcGuard::Pause pause(lineGuards().recalc);
        for (int s = 0; s < source.rowCount(); ++s) {
            const int row = targetLine();
            // No line could be had: what has been copied stays and the rest is left out.
            if (row < 0)
                break;
            for (const RowSetColumn &c : source.columns())
                if (lines.hasColumn(c.name))
                    lines.setValue(row, c.name, source.value(s, c.name));
            // The stock as it is now.
            const Decimal stock = DeviceStock(connection(), source.text(s, u"SPBM"), stockDept());
            // Set after the copy, because the source may carry stock figures of its own under
            // these names.
            lines.setValue(row, u"KCSL", QVariant::fromValue(stock));
            lines.setValue(row, u"KYSL", QVariant::fromValue(stock));
        }
    }
    reloadLines(0);
    refreshTotals(TotalsMode::Bulk);
}

void TFormXS_DHD::refreshRecords()
{
    const Document &doc = document();
    const int row = currentLine();
    // The bounds are tested because the delayed call may come after the document was closed or its
    // lines changed.
    const QString code = doc.isOpen() && row >= 0 && row < doc.lines.rowCount() ? doc.lines.text(row, u"SPBM") : QString();
    const QString customer = doc.isOpen() ? doc.header.text(0, u"DWBM") : QString();
    m_records->setRowSet(SalesOrderRecords(connection(), customer, code));
}

// ---- State, hot keys, dialogs -----------------------------------------------------------------

void TFormXS_DHD::docStateRefreshed()
{
    // The same condition generateReplenishment() tests. The null checks here cover a refresh that
    // comes before buildExtras() has made the two objects.
    if (m_btGenerate)
        m_btGenerate->setEnabled(document().isOpen() && document().isAudited());
    if (m_customer)
        m_customer->stateRefreshed();
}

bool TFormXS_DHD::ownHotKeyAction(DocumentAction action)
{
    return m_customer->hotKey(action);
}

void TFormXS_DHD::afterPosted(PostAction, bool ok)
{
    if (ok && document().isOpen()) {
        // WJS changed inside the posting: show the stored order.
        m_busy = true;
        // A copy, since loading changes the document this number is read from.
        const QString number = document().number;
        openNumber(number);
        m_busy = false;
    }
    headerPanel().showColumn(QStringLiteral("SHR"));
    m_customer->showBalances();
}

bool TFormXS_DHD::generateReplenishment()
{
    const Document &doc = document();
    if (!doc.isOpen() || !doc.isAudited())
        return false;
    // An existing note is opened by its number with no order, so no lines are copied again.
    // Otherwise the order alone is passed, and the dialog takes a new number and copies the
    // order's lines.
    const QString existing = ReplenishmentOfOrder(connection(), doc.number);
    TFormXS_BHD::ShowForDJ(this, existing, existing.isEmpty() ? doc.number : QString());
    // True means the dialog was shown, not that a note was saved.
    return true;
}


} // namespace meddesk
