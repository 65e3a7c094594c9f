/*
 * Runs the sales return window, both for entering a return and for its acceptance review. A
 * declaration gives DocumentWindow the columns, header fields and references, and the overrides
 * below add the return's own rules when a document loads, a header value changes, a line is filled
 * or a source outbound is taken over. Customer matters go to m_customer, and the filling of new
 * lines goes to the object behind sales(). m_busy marks header and box changes made by the
 * program, so they do not run the rules meant for the user's input. The constructor must build the
 * extra controls before it reads the saved choices or applies rights.
 */
#include "ui/sales/XS_THDForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/purchase/PurchaseReturn.h"
#include "documents/sales/SalesOrderKind.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/sales/SalesReturnKind.h"
#include "master/CodeLookups.h"
#include "services/Defaults.h"
#include "services/LineArithmetic.h"
#include "services/PrintVariables.h"
#include "services/SettlementMethods.h"
#include "services/SourceDocuments.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentReviewPanel.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/sales/CX_XFJLForm.h"
#include "ui/sales/SalesWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace meddesk {

namespace {

// Section of the ini file for this window's remembered choices; readChoices and writeChoices must
// use the same one.
const QString kSection = QStringLiteral("XTD");
// The columns applyRights locks for a user without the right SJTZ.
const QString kPriceColumns = QStringLiteral("YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,ZP,DZ");

// The acceptance columns of the review: packaging, quality, conclusion, the acceptance date and
// the second acceptor signing for no particular post.
DocumentReviewColumns AcceptanceColumns()
{
    // The review panel and the line defaults in afterLineAppended both work from this set.
    // referenceChosen clears the same five columns by name, so a column added here has to be added
    // there too.
    DocumentReviewColumns c;
    c.conclusions = {{QStringLiteral("BZQK"), QStringLiteral("包装情况：")},
                     {QStringLiteral("ZLZK"), QStringLiteral("质量状况：")},
                     {QStringLiteral("YSJL"), QStringLiteral("验收结论：")}};
    c.dateColumn = QStringLiteral("YSRQ");
    c.conclusionColumn = QStringLiteral("YSJL");
    c.signerColumn = QStringLiteral("YSR2");
    c.signerCaption = QStringLiteral("验收人二：");
    c.post = QString();
    return c;
}

DocumentWindowDeclaration ReturnDeclaration(bool review)
{
    DocumentWindowDeclaration d;
    d.kind = SalesReturnKind(review);
    d.objectName = QStringLiteral("TFormXS_THD");
    d.caption = QStringLiteral("销售退货单");
    d.lineKind = LineKind::Sales;
    d.columns = SalesLineColumns({"XH",     "SPBM",   "SPMC",   "XHGG",   "CLMC",   "SCCJ",   "ZCZH",   "SCPH",
                                  "SCRQ",   "YXQZ",   "JLDW",   "SL",     "YJ",     "[YJ_HS]", "ZK",    "DJ",
                                  "[DJ_HS]", "JE",    "[RT]",   "[SE]",   "[HJ]",   "[ZP]",   "[DZ]",   "[ZKJE]",
                                  "[CBJJ]", "[XSCB]", "[XSML]", "MJPH",   "[MJRQ]", "[MJXQ]", "PSID",   "[JGBM]",
                                  "[CKBM]", "[CKMC]", "CCTJ",   "YSTJ",   "JS",     "SS",     "BZQK",   "ZLZK",
                                  "YSJL"});
    d.headerFields = SalesPartyFields();
    d.headerFields << QList<DocumentHeaderField>{
        {QStringLiteral("FKQX"), QStringLiteral("付款期限："), QStringLiteral("DBComboBox_QX"),
         DocumentAction::FocusPaymentTerm, false, PaymentTermChoices},
        {QStringLiteral("PJHM"), QStringLiteral("票据号码："), {}, DocumentAction::FocusInvoiceNumber},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式："), {}, DocumentAction::FocusSettlementMethod, false,
         [](DocumentWindow &w) { return DocumentSettlementChoices(w.connection(), SettlementSide::Sales); }, QStringLiteral("JSFSMC")},
        {QStringLiteral("JSFSMC"), QStringLiteral("方式名称："), {}, DocumentAction::None, true},
        {QStringLiteral("ZHJ"), QStringLiteral("总 合 计："), {}, DocumentAction::None, true},
        {QStringLiteral("TJE"), QStringLiteral("调减："), {}, DocumentAction::FocusAdjustment},
        {QStringLiteral("YJS"), QStringLiteral("应付："), {}, DocumentAction::None, true},
        {QStringLiteral("XJS"), QStringLiteral("本次现付："), {}, DocumentAction::FocusPaidNow},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("验收人："), {}, DocumentAction::None, true},
    };
    for (const char *c : {"ZSL", "ZJS", "ZSS", "ZJE", "ZSE", "ZHJ", "ZZK", "ZCB", "ZML", "YJS", "WJS", "EJS"})
        d.totals.append({QString(), QString::fromLatin1(c), QString()});
    // The outbound's totals: costs, margins, discounts and the money part.
    d.barcodeBox = true;
    d.settlementHistory = true;
    d.voucherView = true;
    d.approvalCentre = true;
    d.amountAllocation = true;
    d.settlementSide = SettlementSide::Sales;
    // The goods picker depends on the department; beforeGoodsLookup enforces the same condition
    // for a lookup from a line.
    d.goodsPickerNeeds = {{QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.goodsPriceColumn = QStringLiteral("LSJ");
    d.printAmountColumn = QStringLiteral("YJS");
    d.printTitle = QStringLiteral("销售退货单");
    // The outbound is the one document a return can be taken from; referenceChosen does the
    // copying.
    DocumentReference outbounds{QStringLiteral("销售出库单(&X)"), QStringLiteral("销售出库单"), QStringLiteral("XSD_ZB"), 0};
    outbounds.listColumns = SalesReferenceColumns();
    d.references = {outbounds};
    return d;
}

} // namespace

TFormXS_THD::TFormXS_THD(QWidget *parent, bool review) : DocumentWindow(ReturnDeclaration(review), parent)
{
    // Creates m_customer, m_invoiceType and m_lastPrice, which readChoices and applyRights use
    // without testing for null, so it has to come first.
    buildExtras();
    if (review)
        m_reviewPanel = new DocumentReviewPanel(*this, AcceptanceColumns());
    readChoices();
    applyRights();
}

// Defaulted in this file because SalesLines is a complete type here, as the deletion of m_sales
// requires.
TFormXS_THD::~TFormXS_THD() = default;

TFormXS_THD *TFormXS_THD::createForReview(const QString &number)
{
    // The window is created without a parent, so whoever receives it has to take care of its
    // lifetime.
    auto *w = new TFormXS_THD(nullptr, true);
    w->openForReview(number, QStringLiteral("验收 ( 单号: "));
    if (w->m_reviewPanel) {
        w->m_reviewPanel->panel()->show();
        // Refreshed after openForReview, so that the panel shows the lines of the loaded return.
        w->m_reviewPanel->refresh();
    }
    w->m_lastPrice->hide();
    // Acceptance does not deal with prices or money, so the last-price box and these two buttons
    // are hidden. A button that was not created is simply skipped.
    for (const char *name : {"btTS", "btAssignJE"})
        if (auto *b = w->findChild<QPushButton *>(QString::fromLatin1(name)))
            b->hide();
    return w;
}

void TFormXS_THD::CreateForCheck(QWidget *, const QString &number)
{
    showReviewModally(createForReview(number));
}

// ---- Building ---------------------------------------------------------------------------------

void TFormXS_THD::buildExtras()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SalesPanel"));
    panel->setProperty("Tag", 222);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_customer = new SalesCustomerPart(*this, QStringLiteral("XTD"), panel, row);
    m_invoiceType = AddInvoiceTypeBox(panel, row, QStringLiteral("票据类型："), ReceiptKinds());
    // Only a choice by the user on an editable return goes into the header. Without the m_busy
    // test, showing a loaded document's type would write it straight back. A box without a
    // selection has index -1, which is stored as 0.
    connect(m_invoiceType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_busy && isEditable())
            setHeaderValue(QStringLiteral("PJLX"), QString::number(std::max(index, 0)));
    });
    m_lastPrice = m_customer->addLastPriceBox(panel, row);
    row->addStretch();
    // Position 2 is the third place in the window's vertical layout, counted from 0.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, panel);

    m_customer->addPurchaseHistoryButton();

    // Batch and serial number have their own choosers, while the warehouse is handled here and
    // only on an editable return. It needs a current line that already has a device code;
    // CheckRequired returns true when the code is empty.
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        const QString field = lineModel()->column(column).field;
        if (field == u"SCPH")
            chooseLineBatch();
        else if (field == u"PSID")
            chooseLineSerials();
        else if (field == u"CKBM" && isEditable()) {
            const int r = currentLine();
            if (r < 0 || CheckRequired(document().lines.text(r, u"SPBM").trimmed(), QStringLiteral("器械编码")))
                return;
            Warehouse w;
            if (ChooseWarehouse(stockDept(), w.code, w.name) && !w.code.isEmpty()) {
                // The code and name are written directly into the line, so showLine is needed to
                // bring them into the grid.
                document().lines.setValue(r, u"CKBM", w.code);
                document().lines.setValue(r, u"CKMC", w.name);
                // Remembered so that sales() can hand this warehouse on for the lines that follow.
                m_lastWarehouse = w;
                showLine(r);
            }
        }
    });
}

void TFormXS_THD::applyRights()
{
    const LoginContext &login = CurrentLogin();
    // Without SJTZ prices stay as the rules give them, and no typed price is taken.
    if (IsRightDenied(login, QStringLiteral("SJTZ"), RightNotice::Silent, &connection())) {
        // Locking the columns stops typing in the grid only; this flag also lets lineValueAccepted
        // refuse a price that arrives through the barcode box.
        m_fixedPrices = true;
        m_lastPrice->hide();
        SetColumnsReadOnly(grid(), kPriceColumns, true, QColor(Qt::black));
    }
    // The adjustment box has a right of its own, JETJ. It is locked separately, so a user may hold
    // one right without the other.
    if (QLineEdit *e = headerEdit(QStringLiteral("TJE"));
        e && IsRightDenied(login, QStringLiteral("JETJ"), RightNotice::Silent, &connection())) {
        e->setReadOnly(true);
        // Read-only alone would still let Tab or a click stop in the box.
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background: lightgray"));
    }
}

const SalesTerms &TFormXS_THD::terms() const { return m_customer->terms(); }

void TFormXS_THD::readChoices()
{
    IniFile &ini = DefaultIni();
    int index = ini.readInteger(kSection, QStringLiteral("PJLX"), 0);
    // A value in the ini file that is negative or past the end of the receipt kinds falls back to
    // the first kind.
    if (index < 0 || index >= ReceiptKinds().size())
        index = 0;
    // The box changes here without the user, so m_busy keeps the choice from being written into
    // the header.
    m_busy = true;
    m_invoiceType->setCurrentIndex(index);
    m_busy = false;
    m_customer->readChoices(kSection);
}

void TFormXS_THD::writeChoices()
{
    IniFile &ini = DefaultIni();
    ini.writeInteger(kSection, QStringLiteral("PJLX"), std::max(m_invoiceType->currentIndex(), 0));
    m_customer->writeChoices(kSection);
}

// ---- Loading and the customer -----------------------------------------------------------------

void TFormXS_THD::afterLoad(LoadResult result)
{
    Document &doc = document();
    const LoginContext &login = CurrentLogin();
    // Both values belong to the document shown before. A warehouse left over could reach the new
    // lines, and a method left over could make applySettlementMethod take the new document's
    // method as already applied.
    m_lastWarehouse = Warehouse();
    m_appliedMethod.clear();
    if (result == LoadResult::New) {
        m_busy = true;
        DocumentRows &h = doc.header;
        h.setValue(0, u"ZDR", login.UserDisplayName);
        h.setValue(0, u"SH", QStringLiteral("F"));
        // A new return starts with the type now in the box, which is the last one chosen or read
        // from the ini file.
        h.setValue(0, u"PJLX", QString::number(std::max(m_invoiceType->currentIndex(), 0)));
        m_busy = false;
        // Builds the settlement lines for a method the new header already carries; with an empty
        // method it does nothing.
        applySettlementMethod();
    } else {
        bool ok = false;
        const int pjlx = doc.header.text(0, u"PJLX").toInt(&ok);
        m_busy = true;
        // The box follows the stored type. Text that is no number, or a number outside the receipt
        // kinds, selects index 0 while the header keeps its value.
        m_invoiceType->setCurrentIndex(ok && pjlx >= 0 && pjlx < ReceiptKinds().size() ? pjlx : 0);
        m_busy = false;
        // The stored method counts as applied, so choosing it again does not rebuild the
        // settlement lines and lose their amounts.
        m_appliedMethod = doc.header.text(0, u"JSFSBM");
        // An unaudited return without settlement lines gets them for its stored method. The amount
        // passed is zero, and JSJE of the first line is then emptied so that no 0 stands there as
        // if entered.
        if (doc.settlement.rowCount() == 0 && !doc.isAudited()) {
            const Decimal none;
            RebuildSettlementLines(doc.settlement, doc.number, DocumentSettlementMethods(connection(), SettlementSide::Sales),
                                   m_appliedMethod, none);
            if (doc.settlement.rowCount() > 0)
                doc.settlement.setValue(0, u"JSJE", QVariant());
        }
    }
    m_customer->loaded(result);
    // The warehouse columns depend on two cases: the department has no default warehouse, or the
    // return is audited.
    ShowWarehouseColumns(grid(), defaultWarehouse().code.isEmpty() || doc.isAudited());
    if (m_reviewPanel)
        m_reviewPanel->refresh();
}

CustomerRuleResult TFormXS_THD::applyCustomer(const QString &code, bool typed)
{
    return m_customer->applyCustomer(code, typed);
}

bool TFormXS_THD::headerTextTyped(const QString &column, const QString &text)
{
    return m_customer->headerTextTyped(column, text);
}

void TFormXS_THD::headerValueChanged(const QString &column)
{
    // The customer part sees the change first, and true from it means the column is dealt with.
    // While m_busy is set, or when the return cannot be edited, nothing is derived from the
    // change.
    if (m_busy || !isEditable() || m_customer->headerValueChanged(column))
        return;
    if (column.compare(u"JSFSBM", Qt::CaseInsensitive) == 0) {
        applySettlementMethod();
    } else if (column.compare(u"XJS", Qt::CaseInsensitive) == 0 || column.compare(u"TJE", Qt::CaseInsensitive) == 0) {
        // Both the amount paid now and the adjustment lead here, because either one changes the
        // totals.
        refundChanged();
    }
}

void TFormXS_THD::applySettlementMethod()
{
    Document &doc = document();
    const QString code = doc.header.text(0, u"JSFSBM").trimmed();
    // Rebuilding replaces the settlement lines, so an empty code or the method already applied
    // leaves them alone.
    if (code.isEmpty() || code == m_appliedMethod)
        return;
    const RowSet methods = DocumentSettlementMethods(connection(), SettlementSide::Sales);
    bool combined = false;
    if (!RebuildSettlementLines(doc.settlement, doc.number, methods, code, doc.header.decimal(0, u"XJS"), &combined))
        return;
    // Set only after a successful rebuild; after a failed one the same code can be tried again.
    m_appliedMethod = code;
    // The method's name is filled in by the program, so m_busy keeps headerValueChanged from
    // acting on it.
    m_busy = true;
    for (int r = 0; r < methods.rowCount(); ++r)
        if (methods.text(r, u"BM") == code)
            setHeaderValue(QStringLiteral("JSFSMC"), methods.value(r, u"MC"));
    m_busy = false;
    // The button for allocating amounts takes the keyboard focus only with a combined method.
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btAssignJE")))
        b->setFocusPolicy(combined ? Qt::StrongFocus : Qt::NoFocus);
}

bool TFormXS_THD::barcodeShortCode(const QString &text)
{
    // A settlement method's code chooses that method.
    if (!TakeSettlementMethodCode(*this, text))
        return false;
    // If the header change has already applied the method, its code equals m_appliedMethod and
    // this call does nothing.
    applySettlementMethod();
    return true;
}

void TFormXS_THD::refundChanged()
{
    Document &doc = document();
    // The settlement lines get the new amount before the totals are refreshed, so that the totals
    // do not rest on the old one.
    PutRefundIntoSettlement(doc.settlement, doc.header.decimal(0, u"XJS"));
    refreshTotals(TotalsMode::Bulk);
}

void TFormXS_THD::departmentChanged()
{
    Document &doc = document();
    // The name is looked up again from the code; a code without a department empties the name
    // instead of leaving the old one.
    const QVariant name = DepartmentName(connection(), doc.header.text(0, u"BMBM"));
    setHeaderValue(QStringLiteral("BMMC"), name.isValid() ? name : QVariant());
    // The last warehouse was chosen under the old department and must not be offered for lines
    // under the new one.
    m_lastWarehouse = Warehouse();
    ShowWarehouseColumns(grid(), defaultWarehouse().code.isEmpty() || doc.isAudited());
    // The assignment works on a copy, and only cells that differ are written back. If one of three
    // lines gets another warehouse, the other two are not touched.
    RowSet lines = doc.lines.snapshot();
    AssignLineWarehouses(connection(), lines, stockDept(), defaultWarehouse());
    for (int r = 0; r < lines.rowCount(); ++r)
        for (const char16_t *c : {u"CKBM", u"CKMC"})
            if (doc.lines.value(r, QStringView(c)) != lines.value(r, QStringView(c)))
                doc.lines.setValue(r, QStringView(c), lines.value(r, QStringView(c)));
    linesChanged();
}

// ---- Lines ------------------------------------------------------------------------------------

bool TFormXS_THD::beforeGoodsLookup(int)
{
    // CheckRequired returns true for an empty department; the cursor then goes to the department
    // box and false cancels the lookup.
    if (CheckRequired(document().header.text(0, u"BMBM").trimmed(), QStringLiteral("部门"))) {
        if (QLineEdit *e = headerEdit(QStringLiteral("BMBM")))
            e->setFocus();
        return false;
    }
    return true;
}

QString TFormXS_THD::priceNewLine(int row, const RowSet &goods)
{
    // fillReturnLine writes into the document's line itself, so the returned text is always empty.
    sales().fillReturnLine(document().header, document().lines, row, goods);
    return {};
}

SalesLines &TFormXS_THD::sales()
{
    // Created at first use, since it needs the terms of m_customer, which does not exist before
    // buildExtras.
    if (!m_sales)
        m_sales = std::make_unique<SalesLines>(connection(), CurrentLogin(), m_customer->terms());
    // Department, warehouses and the last-price box can change between two lines, so they are set
    // on each call. Code that used m_sales directly would work with the values of the previous
    // call.
    m_sales->setStockDept(stockDept(), defaultWarehouse());
    m_sales->setLastWarehouse(m_lastWarehouse);
    m_sales->setLastPrice(m_lastPrice->isChecked());
    return *m_sales;
}

bool TFormXS_THD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    // False does not always mean a refusal: the batch and the warehouse chooser write the line
    // themselves and return false so that the typed text is not stored over their result.
    DocumentRows &lines = document().lines;
    // A decimal number in the barcode box is no price while prices are fixed.
    if (m_fixedPrices && field.compare(u"DJ", Qt::CaseInsensitive) == 0)
        return false;
    // A discount is taken only where DZ of the line is T; WarnIf returns true when it has shown
    // the warning.
    if (field.compare(u"ZK", Qt::CaseInsensitive) == 0)
        return !WarnIf(lines.text(row, u"DZ") != u"T", QStringLiteral("该器械不允许打折！"));
    if (field.compare(u"SCPH", Qt::CaseInsensitive) == 0) {
        // A typed batch only on batch-costed lines, with its first stock row's data and cost.
        if (CheckRequired(lines.text(row, u"SPBM"), QStringLiteral("器械编码")))
            return false;
        SetReturnBatch(connection(), lines, row, value.toString().trimmed(), stockDept(), LineSettingsOf(CurrentLogin()),
                       QStringLiteral("CBJJ"));
        showLine(row);
        // The batch brings its cost with it, so the totals are refreshed together with the line.
        refreshTotals(TotalsMode::Bulk);
        return false;
    }
    if (field.compare(u"CKMC", Qt::CaseInsensitive) == 0 || field.compare(u"CKBM", Qt::CaseInsensitive) == 0) {
        // In either warehouse column the typed text is looked up as a code within the stock
        // department. An empty or unknown code opens the chooser, and cancelling it leaves the
        // line as it was.
        const QString code = value.toString().trimmed();
        const RowSet found = code.isEmpty() ? RowSet() : DepartmentWarehouse(connection(), stockDept(), code);
        const QVariant name = found.isEmpty() ? QVariant() : found.value(0, u"MC");
        if (found.isEmpty()) {
            Warehouse w;
            if (!ChooseWarehouse(stockDept(), w.code, w.name) || w.code.isEmpty())
                return false;
            lines.setValue(row, u"CKBM", w.code);
            lines.setValue(row, u"CKMC", w.name);
            m_lastWarehouse = w;
            showLine(row);
            return false;
        }
        lines.setValue(row, u"CKMC", name);
        m_lastWarehouse = {code, name.toString()};
    }
    return true;
}

void TFormXS_THD::typedTextRefused(int, const QString &field, const QString &text)
{
    // The message names the column by its caption; a field that is not declared keeps its field
    // name.
    QString caption = field;
    for (const DocumentColumn &c : declaration().columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            caption = c.caption;
    CheckBcdText(CurrentLogin().PriceDecimals, text, caption);
}

void TFormXS_THD::afterLineAppended(int row)
{
    // Without strict GSP working every new line counts as accepted.
    if (!CurrentLogin().GspCheckEnabled)
        ReviewLineDefaults(document().lines, row, AcceptanceColumns());
}

void TFormXS_THD::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    Document &doc = document();
    // Without a source number, on a return that cannot be edited, or when the source has no
    // header, nothing is copied.
    if (sourceNumber.isEmpty() || !isEditable())
        return;
    const RowSet head = SourceDocumentHeader(connection(), reference.table, sourceNumber);
    if (head.isEmpty())
        return;
    // m_busy lets the four values go in as one set, without the customer rules running on a
    // half-copied header.
    m_busy = true;
    for (const char *c : {"DWBM", "DWMC", "JBRBM", "JBRMC"})
        setHeaderValue(QString::fromLatin1(c), head.value(0, QString::fromLatin1(c)));
    m_busy = false;
    // Called with m_busy cleared, so that the department's own rules can run, such as the
    // reassignment of warehouses.
    applyDepartment(head.text(0, u"BMBM"));
    // JBRBM and JBRMC are written a second time so that the outbound's values stand whatever the
    // change of department did to them.
    m_busy = true;
    setHeaderValue(QStringLiteral("JBRBM"), head.value(0, u"JBRBM"));
    setHeaderValue(QStringLiteral("JBRMC"), head.value(0, u"JBRMC"));
    m_busy = false;
    // A customer who is no longer active ends the copying here: the header values already set
    // remain, but no lines are taken over.
    if (ActivePartnerRow(connection(), head.text(0, u"DWBM")).isEmpty()) {
        ShowMessageBox(QStringLiteral("参考单据中的客户不存在！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    m_customer->loaded(LoadResult::Existing);
    // Notes which lines had a device before the copy, to tell them from the new ones later. With
    // two filled lines and an empty third, a copy that ends with five lines resets the acceptance
    // of lines three to five only.
    QList<bool> filled;
    for (int r = 0; r < doc.lines.rowCount(); ++r)
        filled << !doc.lines.text(r, u"SPBM").isEmpty();
    // Every line with its batch, warehouse, prices and cost CBJJ, so the goods come back at the
    // cost the sale took out; the acceptance starts anew.
    DocumentWindow::referenceChosen(reference, sourceNumber);
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        if (r < filled.size() && filled[r])
            continue;
        // The outbound's acceptance does not hold for the returned goods. The columns are emptied
        // before afterLineAppended, because clearing them later would wipe the defaults it sets.
        for (const char16_t *c : {u"BZQK", u"ZLZK", u"YSJL", u"YSR2", u"YSRQ"})
            doc.lines.setValue(r, QStringView(c), QVariant());
        afterLineAppended(r);
    }
    refreshTotals(TotalsMode::Bulk);
    linesChanged();
}

// ---- State, hot keys, dialogs -----------------------------------------------------------------

void TFormXS_THD::docStateRefreshed()
{
    // The controls are tested because a refresh may come before buildExtras has made them; the
    // review panel exists in review only.
    if (m_customer)
        m_customer->stateRefreshed();
    if (m_invoiceType)
        m_invoiceType->setEnabled(isEditable());
    if (m_reviewPanel)
        m_reviewPanel->refresh();
}

bool TFormXS_THD::hotKeyAllowed(DocumentAction action)
{
    // A discount on the whole document changes prices, so its hot key needs the same right SJTZ as
    // the price columns.
    if (action == DocumentAction::WholeDiscount)
        return !IsRightDenied(CurrentLogin(), QStringLiteral("SJTZ"), RightNotice::Silent, &connection());
    return true;
}

bool TFormXS_THD::ownHotKeyAction(DocumentAction action)
{
    // On a return that cannot be edited the box is disabled, so the key is passed to the customer
    // part instead.
    if (action == DocumentAction::FocusInvoiceType && isEditable()) {
        m_invoiceType->setFocus();
        return true;
    }
    return m_customer->hotKey(action);
}

void TFormXS_THD::afterPosted(PostAction, bool)
{
    // Neither the action nor its success is looked at: the SHR box and the customer's balances are
    // shown anew after each attempt.
    headerPanel().showColumn(QStringLiteral("SHR"));
    m_customer->showBalances();
}


} // namespace meddesk
