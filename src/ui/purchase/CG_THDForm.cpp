/*
 * Runs the purchase return, in which devices go back to a supplier out of the stock department's
 * batches, and also serves as a viewer for reviewing one return. A load goes through afterLoad;
 * after that, entered devices pass acceptGoods and afterGoodsFilled, typed cells pass
 * lineValueAccepted, and changed lines end in totalsRefreshed, which recomputes the money. The
 * window keeps the supplier row, the settlement method last applied, the last whole-document
 * discount and the last warehouse used, so that it can tell real changes from repeated events.
 * m_busy marks the program's own header writes.
 */
#include "ui/purchase/CG_THDForm.h"

#include "barcodes/BarcodeRules.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/purchase/PurchaseReturn.h"
#include "documents/purchase/ReturnStock.h"
#include "documents/purchase/StockInEntry.h"
#include "master/CodeLookups.h"
#include "services/Defaults.h"
#include "services/ListRoutines.h"
#include "services/PriceLookups.h"
#include "services/SettlementMethods.h"
#include "services/TextLookups.h"
#include "services/SourceDocuments.h"
#include "sql/Connection.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentReviewPanel.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/SignForm.h"
#include "ui/purchase/PurchaseWindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The review flag reaches only the document kind; columns, header fields and references are the
// same for entry and review.
DocumentWindowDeclaration ReturnDeclaration(bool review)
{
    DocumentWindowDeclaration d;
    d.kind = PurchaseReturnKind(review);
    d.objectName = QStringLiteral("TFormCG_THD");
    d.caption = QStringLiteral("采购退货单");
    d.lineKind = LineKind::Purchase;
    using F = GridFooterCell;
    // SPBM, SCPH, PSID and CKBM carry the second flag. The last three are the fields the grid's
    // button handler in buildExtras answers.
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("CLMC"), QStringLiteral("材料名称"), 70},
        {QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 100},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true, true},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, F::Sum},
        {QStringLiteral("YJ"), QStringLiteral("原价"), 60, true},
        {QStringLiteral("YJ_HS"), QStringLiteral("含税原价"), 60, true},
        {QStringLiteral("ZK"), QStringLiteral("折扣(%)"), 50, true},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 60, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, F::Sum},
        {QStringLiteral("RT"), QStringLiteral("税率(%)"), 50, true},
        {QStringLiteral("SE"), QStringLiteral("税额"), 60, true, false, F::Sum},
        {QStringLiteral("HJ"), QStringLiteral("价税合计"), 70, true, false, F::Sum},
        {QStringLiteral("ZKJE"), QStringLiteral("折扣额"), 60, false, false, F::Sum},
        {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80},
        {QStringLiteral("MJRQ"), QStringLiteral("灭菌日期"), 80},
        {QStringLiteral("MJXQ"), QStringLiteral("灭菌效期"), 80},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 90, false, true},
        {QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 90},
        {QStringLiteral("CKBM"), QStringLiteral("仓库编码"), 60, false, true},
        {QStringLiteral("CKMC"), QStringLiteral("仓库名称"), 80},
        {QStringLiteral("CCTJ"), QStringLiteral("存储条件"), 70},
        {QStringLiteral("YSTJ"), QStringLiteral("运输条件"), 70},
        {QStringLiteral("JS"), QStringLiteral("整件数"), 50, true, false, F::Sum},
        {QStringLiteral("SS"), QStringLiteral("散装数"), 50, true, false, F::Sum},
        {QStringLiteral("BZQK"), QStringLiteral("包装情况"), 60},
        {QStringLiteral("ZLZK"), QStringLiteral("质量状况"), 60},
        {QStringLiteral("FHJL"), QStringLiteral("复核结论"), 60},
        {QStringLiteral("FHRQ"), QStringLiteral("复核日期"), 80},
        {QStringLiteral("FHR2"), QStringLiteral("复核人二"), 60},
    };
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        {QStringLiteral("BMBM"), QStringLiteral("部门："), {}, DocumentAction::FocusDepartment, false, UserDepartmentChoices},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        // The department's stock keepers.
        {QStringLiteral("JBRBM"), QStringLiteral("退货人："), {}, DocumentAction::FocusPerson, false,
         DepartmentEmployeeChoices(QStringLiteral("库管岗")), QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("SKQX"), QStringLiteral("收款期限："), {}, DocumentAction::FocusPaymentTerm2, false, PaymentTermChoices},
        {QStringLiteral("PJHM"), QStringLiteral("票据号码："), {}, DocumentAction::FocusInvoiceNumber},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式："), {}, DocumentAction::FocusSettlementMethod, false,
         [](DocumentWindow &w) { return DocumentSettlementMethods(w.connection()); }, QStringLiteral("JSFSMC")},
        {QStringLiteral("JSFSMC"), QStringLiteral("方式名称："), {}, DocumentAction::None, true},
        {QStringLiteral("ZHJ"), QStringLiteral("总 合 计："), {}, DocumentAction::None, true},
        {QStringLiteral("YJS"), QStringLiteral("应收："), {}, DocumentAction::None, true},
        {QStringLiteral("XJS"), QStringLiteral("本次现收："), {}, DocumentAction::FocusReceivedNow},
        {QStringLiteral("TJE"), QStringLiteral("调减："), {}, DocumentAction::FocusAdjustment},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("复核人："), {}, DocumentAction::None, true},
    };
    d.barcodeBox = true;
    d.settlementHistory = true;
    d.voucherView = true;
    d.approvalCentre = true;
    // A return needs the department before the supplier, because the stock to choose from is
    // looked up by department.
    d.goodsPickerNeeds = {{QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.goodsPickerInStock = true;
    d.goodsPriceColumn = QStringLiteral("JJ");
    d.linePriceColumn = QStringLiteral("DJ");
    d.printAmountColumn = QStringLiteral("YJS");
    // The reference list offers stock-in heads from RKD_ZB; referenceChosen then reads the lines
    // of the chosen number from RKD_MX.
    d.references = {{QStringLiteral("采购入库单(&R)"), QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), 0,
                     QStringLiteral("SL")}};
    d.amountAllocation = true;
    return d;
}

} // namespace

// buildExtras comes first because readChoices sets the invoice type box it creates. m_reviewPanel
// stays null outside a review, so other methods test it before use.
TFormCG_THD::TFormCG_THD(QWidget *parent, bool review) : DocumentWindow(ReturnDeclaration(review), parent)
{
    buildExtras();
    if (review)
        m_reviewPanel = new DocumentReviewPanel(*this);
    readChoices();
    // With negative stock allowed the batch columns are typed too (blue: locked again once audited).
    if (CurrentLogin().AllowNegativeStock)
        SetColumnsReadOnly(grid(), QStringLiteral("SCRQ,YXQZ,MJPH,MJRQ,MJXQ,PSID,JGBM,CKBM"), false, QColor(Qt::blue));
}

TFormCG_THD::~TFormCG_THD() = default;

// Creates a window without a parent, loads the document and then takes away the entry controls.
// The caller gets the pointer and has to see to its lifetime; CreateForCheck passes it on to
// showReviewModally.
TFormCG_THD *TFormCG_THD::createForReview(const QString &number)
{
    auto *w = new TFormCG_THD(nullptr, true);
    w->openForReview(number, QStringLiteral("复核 ( 单号: "));
    if (w->m_reviewPanel)
        w->m_reviewPanel->panel()->show();
    // A viewer: no supplier picker, price box or allocation; printing goes through btDYPZ.
    w->m_lastPrice->hide();
    // The buttons are found by object name, so renaming btTS in buildExtras would leave it visible
    // here without any error.
    for (const char *name : {"btTS", "btAssignJE"})
        if (auto *b = w->findChild<QPushButton *>(QString::fromLatin1(name)))
            b->hide();
    // Refreshed after the load and the hiding, so that the panel reflects the opened document.
    if (w->m_reviewPanel)
        w->m_reviewPanel->refresh();
    return w;
}

void TFormCG_THD::CreateForCheck(QWidget *, const QString &number)
{
    showReviewModally(createForReview(number));
}

// The base gets the key first, since its hot key is what changes ZDZK. Afterwards the header value
// is compared with m_zdzk: a change from 100 to 95 gives each line with a device a ZK of 95.
bool TFormCG_THD::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = DocumentWindow::eventFilter(watched, event);
    // The whole-document discount (hot key 406) reaches every line.
    const Document &doc = document();
    if (event->type() == QEvent::KeyPress && doc.isOpen() && !doc.isAudited() && !isReviewMode()
        && doc.header.decimal(0, u"ZDZK") != m_zdzk) {
        // m_zdzk is updated before the lines are touched, so a key event arriving meanwhile finds
        // no difference and does not apply the discount a second time.
        m_zdzk = doc.header.decimal(0, u"ZDZK");
        applyWholeDiscount(m_zdzk);
    }
    return handled;
}

// Builds the extra header row and connects the boxes. The handlers test the document when they
// run, because the same window shows open, audited and reviewed documents in turn.
void TFormCG_THD::buildExtras()
{
    const LoginContext &login = CurrentLogin();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ReturnPanel"));
    panel->setProperty("Tag", 222);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto *btTS = new QPushButton(QStringLiteral("供货商..."), panel);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setProperty("Tag", 9);
    row->addWidget(btTS);
    connect(btTS, &QPushButton::clicked, this, [this] {
        if (!document().isOpen() || document().isAudited() || isReviewMode())
            return;
        QString code, name;
        if (ChoosePartner(QStringLiteral("GHS"), code, name) && !code.isEmpty())
            applySupplier(code, SupplierSource::Picked);
    });
    m_balances = AddPartnerBalanceBoxes(panel, row,
                                        {{QStringLiteral("YUFYE"), QStringLiteral("预付余额")},
                                         {QStringLiteral("YINFYE"), QStringLiteral("应付余额")},
                                         {QStringLiteral("YINSYE"), QStringLiteral("应收余额")}});
    m_invoiceType = AddInvoiceTypeBox(panel, row, QStringLiteral("票据类型："), ReceiptKinds());
    connect(m_invoiceType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // max turns the index -1 of an empty selection into 0, so PJLX never gets a negative
        // number.
        if (!m_busy && document().isOpen() && !document().isAudited())
            setHeaderValue(QStringLiteral("PJLX"), QString::number(std::max(index, 0)));
    });
    m_lastPrice = AddLastPriceBox(panel, row);
    // clicked fires for the user's action, not for setChecked in code. Applying the header's
    // supplier again leads to repriceFromSupplier, which reprices when the box is ticked and
    // leaves the prices alone when it is not.
    connect(m_lastPrice, &QCheckBox::clicked, this, [this] {
        if (document().isOpen() && !document().isAudited() && !isReviewMode())
            applySupplier(document().header.text(0, u"DWBM"), SupplierSource::Program);
    });
    row->addStretch();
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, panel);

    // The text is compared with the supplier row in memory, so leaving an unchanged box does no
    // lookup. An empty m_supplier counts as changed.
    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!m_busy && document().isOpen() && !document().isAudited() && !isReviewMode()
                && (m_supplier.isEmpty() || e->text().trimmed() != m_supplier.text(0, u"BM")))
                applySupplier(e->text().trimmed(), SupplierSource::Typed);
        });
    // textEdited fires for typing but not for setText, so the values showMoney writes cannot call
    // moneyEdited again.
    for (const char16_t *c : {u"XJS", u"TJE"})
        if (QLineEdit *e = headerEdit(QStringView(c).toString()))
            connect(e, &QLineEdit::textEdited, this, [this] { moneyEdited(); });
    if (QLineEdit *e = headerEdit(QStringLiteral("JSFSBM")))
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // Only a changed method rebuilds the settlement lines (their amounts and numbers stay).
            if (!m_busy && document().isOpen() && !document().isAudited() && headerCode(QStringLiteral("JSFSBM")) != m_appliedMethod)
                applySettlementMethod(headerCode(QStringLiteral("JSFSBM")));
        });
    ShowPersonNameOnLeave(*this, m_busy);
    // The reduction only with the right JETJ.
    if (QLineEdit *e = headerEdit(QStringLiteral("TJE")); e && IsRightDenied(login, QStringLiteral("JETJ"), RightNotice::Silent)) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background: lightgray"));
    }
    // Without SEE_CB the money boxes show nothing.
    if (login.HideCost)
        for (const char16_t *c : {u"ZHJ", u"YJS", u"XJS"})
            if (QLineEdit *e = headerEdit(QStringView(c).toString()))
                e->setEchoMode(QLineEdit::NoEcho);
    // The column index is turned into a field name through the model, so the handler does not
    // depend on column positions. The batch and serial methods test the document state themselves;
    // the warehouse branch has to do it here.
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        const QString field = lineModel()->column(column).field;
        if (field == u"SCPH")
            chooseLineBatch();
        else if (field == u"PSID")
            chooseLineSerials();
        else if (field == u"CKBM" && document().isOpen() && !document().isAudited() && !isReviewMode()) {
            const int r = currentLine();
            if (r < 0 || CheckRequired(document().lines.text(r, u"SPBM").trimmed(), QStringLiteral("器械编码")))
                return;
            Warehouse w;
            // The picker lists warehouses of the stock department. A cancelled choice leaves the
            // line's warehouse as it was.
            if (ChooseWarehouse(stockDept(), w.code, w.name) && !w.code.isEmpty()) {
                document().lines.setValue(r, u"CKBM", w.code);
                document().lines.setValue(r, u"CKMC", w.name);
                noteWarehouse(r);
                showLine(r);
            }
        }
    });
    // A new number means another document. Emptying m_supplier and the balances keeps the previous
    // supplier from being taken for the current one until afterLoad fills them again.
    connect(numberBox(), &QLineEdit::textChanged, this, [this] {
        m_supplier = RowSet();
        for (QLineEdit *b : m_balances)
            b->clear();
    });
}

// Called on each way a line gets its content: a device, a split quantity, a copied reference line
// or a chosen serial.
void TFormCG_THD::reviewDefaults(int row)
{
    ReviewLineDefaults(document().lines, row);
}

// ---- Loading, supplier, department ---------------------------------------------------------

void TFormCG_THD::afterLoad(LoadResult result)
{
    // A new document receives its defaults through the same methods as user entry; a stored one is
    // only shown, so its supplier, prices and settlement lines stay as saved.
    Document &doc = document();
    m_busy = true;
    // With the stored method remembered, leaving the method box unchanged does not rebuild the
    // saved settlement lines.
    m_appliedMethod = doc.header.text(0, u"JSFSBM");
    m_lastWarehouse = Warehouse();
    if (result == LoadResult::New) {
        // Cleared so that a method standing in the new header counts as not yet applied.
        m_appliedMethod.clear();
        // The whole-document discount is a percentage: 100 leaves prices as they are. It must be
        // set before the supplier, because repricing copies it into the lines.
        doc.header.setValue(0, u"ZDZK", QVariant::fromValue(Decimal(100)));
        m_invoiceType->setCurrentIndex(std::max(m_invoiceType->currentIndex(), 0));
        const QString supplier = CurrentLogin().DefaultSupplier;
        // applySupplier sets and clears m_busy itself and leaves it false, so the flag is dropped
        // here and raised again after both calls.
        m_busy = false;
        if (!supplier.isEmpty())
            applySupplier(supplier, SupplierSource::Program);
        if (doc.header.text(0, u"JSFSBM").size() > 0)
            applySettlementMethod(doc.header.text(0, u"JSFSBM"));
        m_busy = true;
    } else {
        bool ok = false;
        // An empty, non-numeric or out-of-range PJLX shows the first kind instead of an invalid
        // index.
        const int pjlx = doc.header.text(0, u"PJLX").toInt(&ok);
        m_invoiceType->setCurrentIndex(ok && pjlx >= 0 && pjlx < ReceiptKinds().size() ? pjlx : 0);
        // Only the row is read. applySupplier would overwrite the stored term, department and
        // person.
        m_supplier = PartnerRow(connection(), doc.header.text(0, u"DWBM"));
    }
    m_busy = false;
    // Taken over after loading; otherwise the next key press would see the difference from the
    // previous document and discount all lines anew.
    m_zdzk = doc.header.decimal(0, u"ZDZK");
    // The warehouse columns depend on whether a default warehouse exists; an audited document is
    // treated as having none, whatever the setting.
    const bool noDefault = defaultWarehouse().code.isEmpty() || doc.isAudited();
    ShowWarehouseColumns(grid(), noDefault);
    showBalances();
    if (m_reviewPanel)
        m_reviewPanel->refresh();
}

// Finds the supplier, fills the header from it, then refreshes balances and prices. Several
// matches open a list, and cancelling that list keeps the old supplier. A typed text without a
// match warns and goes on with an empty supplier, so code, name and term are cleared and the
// result is false.
bool TFormCG_THD::applySupplier(const QString &text, SupplierSource source)
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited())
        return false;
    const LoginContext &login = CurrentLogin();
    RowSet found = FindPurchaseSuppliers(connection(), text, source == SupplierSource::Typed);
    // Picked and program-set codes fail quietly here, before anything in the header changes; the
    // warning is meant for typed text.
    if (found.isEmpty() && source != SupplierSource::Typed)
        return false;
    if (found.isEmpty()) {
        ShowMessageBox(QStringLiteral("无符合条件的供货商！"), kPromptCaptionColon, mb::Warning);
        if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
            e->setFocus();
    } else if (found.rowCount() > 1) {
        int row = 0;
        if (!PickPartnerFromList(connection(), found, row)) {
            if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
                e->setFocus();
            return false;
        }
        // Cut down to the chosen row, because all later reads, here and through m_supplier, use
        // row 0.
        RowSet one(found.columns());
        one.appendRow(found.row(row));
        found = one;
    }
    m_supplier = found;
    m_busy = true;
    const bool has = !found.isEmpty();
    setHeaderValue(QStringLiteral("DWBM"), has ? found.value(0, u"BM") : QVariant());
    setHeaderValue(QStringLiteral("DWMC"), has ? found.value(0, u"MC") : QVariant());
    setHeaderValue(QStringLiteral("SKQX"), has ? found.value(0, u"XYTS") : QVariant());
    // The supplier's own department and person win; where they are empty, or no supplier was
    // found, the user's are taken.
    const QString dept = has && !found.text(0, u"LLBM").isEmpty() ? found.text(0, u"LLBM") : login.UserDept;
    const QString person = has && !found.text(0, u"LLR").isEmpty() ? found.text(0, u"LLR") : login.UserCode;
    m_busy = false;
    // Skipped when the department stays the same, since departmentChanged assigns the warehouses
    // of all lines anew and would undo choices made by hand.
    if (dept != doc.header.text(0, u"BMBM"))
        applyDepartment(dept);
    m_busy = true;
    // Written after the department, because changing the department can empty the person.
    setHeaderValue(QStringLiteral("JBRBM"), person);
    const QVariant name = EmployeeName(connection(), person);
    setHeaderValue(QStringLiteral("JBRMC"), name.isValid() ? name : QVariant());
    m_busy = false;
    showBalances();
    repriceFromSupplier();
    return has;
}

// With the last-price box ticked, gives each line with a device the price last paid, or the
// device's JJ when there is none above zero. Prices and discounts typed on those lines are
// replaced, so an unticked box returns at once.
void TFormCG_THD::repriceFromSupplier()
{
    Document &doc = document();
    if (!m_lastPrice->isChecked() || doc.lines.rowCount() == 0)
        return;
    const LoginContext &login = CurrentLogin();
    const LineSettings settings = LineSettingsOf(login);
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        const QString device = doc.lines.text(r, u"SPBM");
        if (device.isEmpty())
            continue;
        LineRef line = doc.lines.line(r);
        Decimal price = LastPurchasePrice(connection(), doc.header.rows(), 0, line, login);
        if (!(price > Decimal()))
            price = GoodsFieldValue(connection(), QStringLiteral("JJ"), device);
        // Discount and price are both on the line before RecalcPrices runs, as it derives the
        // other amounts from them. The totals follow once, after the loop.
        line.setValue(u"ZK", QVariant::fromValue(doc.header.decimal(0, u"ZDZK")));
        line.setValue(settings.jjTrackField, QVariant::fromValue(price));
        RecalcPrices(QStringLiteral("JJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), settings);
    }
    reloadLines();
    refreshTotals();
}

void TFormCG_THD::departmentChanged()
{
    Document &doc = document();
    // A warehouse remembered from the old department must not be proposed for lines of the new
    // one.
    m_lastWarehouse = Warehouse();
    const QVariant name = DepartmentName(connection(), doc.header.text(0, u"BMBM"));
    setHeaderValue(QStringLiteral("BMMC"), name.isValid() ? name : QVariant());
    ShowWarehouseColumns(grid(), defaultWarehouse().code.isEmpty() || doc.isAudited());
    // Every line takes the warehouse of the new stock department.
    RowSet lines = doc.lines.snapshot();
    // The assignment works on a copy, so the comparison below can write back just the rows whose
    // warehouse really differs.
    AssignLineWarehouses(connection(), lines, stockDept(), defaultWarehouse());
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (doc.lines.value(r, u"CKBM") == lines.value(r, u"CKBM") && doc.lines.value(r, u"CKMC") == lines.value(r, u"CKMC"))
            continue;
        for (const char16_t *c : {u"CKBM", u"CKMC"})
            doc.lines.setValue(r, QStringView(c), lines.value(r, QStringView(c)));
        noteWarehouse(r);
    }
    reloadLines();
}

// ---- Money ----------------------------------------------------------------------------------

void TFormCG_THD::applySettlementMethod(const QString &code)
{
    // Rebuilds the settlement lines for the method with the amount received now. When the rebuild
    // reports false, m_appliedMethod keeps its old value, so leaving the box tries the method
    // again.
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited())
        return;
    const RowSet methods = DocumentSettlementMethods(connection());
    bool combined = false;
    if (!RebuildSettlementLines(doc.settlement, doc.number, methods, code, doc.header.decimal(0, u"XJS"), &combined))
        return;
    m_appliedMethod = code;
    // The name comes from the same list the lines were built from; a code missing there leaves
    // JSFSMC as it is.
    for (int r = 0; r < methods.rowCount(); ++r)
        if (methods.text(r, u"BM") == code)
            setHeaderValue(QStringLiteral("JSFSMC"), methods.value(r, u"MC"));
    // The allocation button can take the focus only with a combined method, where an amount has to
    // be divided over several lines.
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btAssignJE")))
        b->setFocusPolicy(combined ? Qt::StrongFocus : Qt::NoFocus);
}

// The refund goes into the settlement lines first, then the header money is recomputed, and the
// boxes are refreshed last so that they show the new figures.
void TFormCG_THD::moneyEdited()
{
    Document &doc = document();
    if (m_busy || !doc.isOpen() || doc.isAudited())
        return;
    PutRefundIntoSettlement(doc.settlement, doc.header.decimal(0, u"XJS"));
    RecalcReturnMoney(doc.header);
    showMoney();
}

void TFormCG_THD::showMoney()
{
    m_busy = true;
    // XJS and TJE are left out on purpose: they are the boxes being typed in, and writing them
    // back would disturb the entry. Each value comes from the header itself, so this changes the
    // display, not the amounts.
    for (const char16_t *c : {u"ZSL", u"ZJS", u"ZSS", u"ZJE", u"ZSE", u"ZHJ", u"ZZK", u"YJS", u"WJS", u"EJS"})
        setHeaderValue(QStringView(c).toString(), document().header.value(0, QStringView(c)));
    m_busy = false;
}

// Recomputes from the lines first, because showMoney merely copies what the header holds.
void TFormCG_THD::totalsRefreshed()
{
    Document &doc = document();
    RecalcReturnTotals(doc.header, doc.lines);
    // The lines' ZKJE as recomputed.
    lineModel()->rowsChanged();
    showMoney();
}

void TFormCG_THD::showBalances()
{
    const QString code = document().isOpen() ? document().header.text(0, u"DWBM") : QString();
    ShowPartnerBalances(connection(), code, m_balances);
}

// ---- Lines ------------------------------------------------------------------------------------

// Only what the stock department holds can go back, unless negative stock is allowed or the
// device is not costed.
bool TFormCG_THD::canReturn(const RowSet &goods, int row)
{
    if (CurrentLogin().AllowNegativeStock || goods.text(row, u"CB_FLAG") == u"N")
        return true;
    // Anything above zero passes; the quantity wanted is not compared here but when SL is entered
    // on a batch-costed line.
    return ReturnableQuantity(connection(), stockDept(), goods.text(row, u"BM")) > Decimal();
}

// beforeGoodsLookup ignores its row, so -1 will do. It runs first because without a department
// there is no stock to ask about.
bool TFormCG_THD::acceptGoods(int, const RowSet &goods)
{
    if (!beforeGoodsLookup(-1))
        return false;
    if (canReturn(goods, 0))
        return true;
    ShowMessageBox(kNoGoodsText, kPromptCaptionColon, mb::Warning);
    return false;
}

// Goes backwards because a removal shifts the rows behind it: with row 2 of four removed, the old
// row 3 becomes row 2 and has been tested already.
void TFormCG_THD::filterGoodsMatches(int, RowSet &found)
{
    // The choice list offers only devices that can go back.
    for (int r = found.rowCount() - 1; r >= 0; --r)
        if (!canReturn(found, r))
            found.removeRow(r);
}

bool TFormCG_THD::beforeGoodsLookup(int)
{
    return !CheckRequired(document().header.text(0, u"BMBM").trimmed(), QStringLiteral("部门"));
}

// Completes a line in a fixed order: batch and serial, warehouse, tax rate, then the price. Each
// step reads what the earlier ones wrote, and RecalcPrices closes it.
void TFormCG_THD::afterGoodsFilled(int row, const RowSet &goods)
{
    Document &doc = document();
    DocumentRows &lines = doc.lines;
    const LoginContext &login = CurrentLogin();
    const QString device = goods.text(0, u"BM");
    // A scan names its batch and serial (a rule's parts, or a whole serial or supervision code);
    // otherwise the first batch in stock, earliest expiry first.
    QString scannedBatch, scannedSerial;
    if (QLineEdit *scan = barcodeBox(); scan && !scan->text().trimmed().isEmpty()) {
        const QString text = scan->text().trimmed();
        const BarcodeReading reading = ReadBarcodeInput(connection(), text);
        // A code read by a rule contributes only the parts it contains. Other text is searched in
        // stock and counts only when the hit is this same device, so text left in the box from
        // another device has no effect.
        if (reading.kind == BarcodeInput::RuleCode) {
            if (reading.parts.hasBatch)
                scannedBatch = reading.parts.batch.trimmed();
            if (reading.parts.hasSerial)
                scannedSerial = reading.parts.serial.trimmed();
        } else if (const auto hit = FindStockRowByScan(connection(), text); hit && hit->SPBM == device) {
            scannedBatch = hit->SCPH;
            scannedSerial = hit->PSID;
        }
    }
    const RowSet stock = ReturnStockRows(connection(), stockDept(), device, scannedBatch, scannedSerial);
    // Batch, dates, serial and warehouse come from one stock row together or are all cleared, so
    // the line cannot mix data of two batches or keep that of an earlier device.
    for (const char16_t *c : {u"SCPH", u"SCRQ", u"YXQZ", u"MJPH", u"MJRQ", u"MJXQ", u"PSID", u"JGBM", u"CKBM", u"CKMC"})
        lines.setValue(row, QStringView(c), stock.isEmpty() ? QVariant() : stock.value(0, QStringView(c)));
    // A scanned batch not in stock still goes on the line as read.
    if (stock.isEmpty()) {
        if (!scannedBatch.isEmpty())
            lines.setValue(row, u"SCPH", scannedBatch);
        if (!scannedSerial.isEmpty())
            lines.setValue(row, u"PSID", scannedSerial);
    }
    const Decimal cost = stock.isEmpty() ? Decimal() : stock.decimal(0, u"CBJJ");
    // A line without a warehouse from its stock row tries three sources in turn: the window's
    // default, the department's warehouse for the device's storage condition, and the one used
    // last. If all are empty, the fields become null.
    if (lines.text(row, u"CKBM").isEmpty()) {
        Warehouse w = defaultWarehouse();
        if (w.code.isEmpty())
            w = DefaultWarehouse(connection(), stockDept(), goods.text(0, u"CCTJ"));
        if (w.code.isEmpty())
            w = m_lastWarehouse;
        lines.setValue(row, u"CKBM", w.code.isEmpty() ? QVariant() : QVariant(w.code));
        lines.setValue(row, u"CKMC", w.name.isEmpty() ? QVariant() : QVariant(w.name));
    }
    // Noted once the warehouse is settled, so the next line can fall back on it.
    noteWarehouse(row);
    lines.setValue(row, u"SS", QVariant::fromValue(Decimal(1)));
    Decimal rt = goods.decimal(0, u"RT");
    // The login's rate replaces a zero rate only: with a default of 13, a device at 0 gets 13 and
    // one at 6 keeps 6.
    if (rt.isZero() && login.DefaultTaxRate > Decimal())
        rt = login.DefaultTaxRate;
    lines.setValue(row, u"RT", QVariant::fromValue(rt));
    lines.setValue(row, u"YJ", QVariant());
    lines.setValue(row, u"YJ_HS", QVariant());
    reviewDefaults(row);
    const LineSettings settings = LineSettingsOf(login);
    LineRef line = lines.line(row);
    // Stays zero when the box is not ticked, which sends the line to the price chain below.
    Decimal last;
    if (m_lastPrice->isChecked())
        last = LastPurchasePrice(connection(), doc.header.rows(), 0, line, login);
    // The first usable price wins: last price, GZJ, JJ, then the stock cost. With GZJ 0, JJ 0 and
    // a cost of 8.2, DJ becomes 8.2; the others go into the column named by jjTrackField. With a
    // last price, ZK is not set from the header.
    if (last > Decimal()) {
        line.setValue(settings.jjTrackField, QVariant::fromValue(last));
    } else {
        line.setValue(u"ZK", QVariant::fromValue(doc.header.decimal(0, u"ZDZK")));
        Decimal price = goods.decimal(0, u"GZJ");
        if (price.isZero())
            price = goods.decimal(0, u"JJ");
        if (price.isZero())
            line.setValue(u"DJ", QVariant::fromValue(cost));
        else
            line.setValue(settings.jjTrackField, QVariant::fromValue(price));
    }
    RecalcPrices(QStringLiteral("JJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), settings);
}

// False does not always mean refused: quantities of batch-costed lines, warehouses and batches are
// written here directly, and false keeps the caller from storing the raw value over them. Other
// fields pass with true.
bool TFormCG_THD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    Document &doc = document();
    const LoginContext &login = CurrentLogin();
    if (field.compare(u"SL", Qt::CaseInsensitive) == 0 && doc.lines.text(row, u"CB") == u"A") {
        const BatchTakingSettings s =
            ReturnBatchTaking(stockDept(), defaultWarehouse(), LineSettingsOf(login), login.QtyDecimals);
        // The value may arrive as a Decimal or as typed text; both are brought to text for
        // TakeStockBatches.
        QString text = value.metaType() == QMetaType::fromType<Decimal>() ? value.value<Decimal>().toString() : value.toString();
        CheckFailure failure;
        QList<int> touched;
        if (TakeStockBatches(connection(), doc.lines, row, text, s, &touched, &failure)) {
            // Taking batches can leave lines without review data. An empty FHJL marks them, so
            // conclusions already entered on other lines are kept.
            for (int r = 0; r < doc.lines.rowCount(); ++r)
                if (doc.lines.text(r, u"FHJL").isEmpty() && !doc.lines.text(r, u"SPBM").isEmpty())
                    reviewDefaults(r);
            for (int r : touched)
                noteWarehouse(r);
            reloadLines(row);
            refreshTotals();
        }
        return false;
    }
    if (field.compare(u"CKBM", Qt::CaseInsensitive) == 0) {
        // A typed warehouse of the stock department; an unknown code opens the picker.
        if (CheckRequired(doc.lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码")))
            return false;
        QString code = value.toString().trimmed();
        QString name;
        // An emptied code skips the lookup and clears code and name together. A code without a
        // named warehouse in this department opens the picker, which fills both variables;
        // cancelling it keeps the line unchanged.
        if (!code.isEmpty()) {
            const RowSet found = DepartmentWarehouse(connection(), stockDept(), code);
            if (!found.isEmpty() && !found.value(0, u"MC").isNull())
                name = found.text(0, u"MC");
            else if (!ChooseWarehouse(stockDept(), code, name) || code.isEmpty())
                return false;
        }
        doc.lines.setValue(row, u"CKBM", code.isEmpty() ? QVariant() : QVariant(code));
        doc.lines.setValue(row, u"CKMC", name.isEmpty() ? QVariant() : QVariant(name));
        noteWarehouse(row);
        showLine(row);
        return false;
    }
    if (field.compare(u"SCPH", Qt::CaseInsensitive) == 0) {
        if (CheckRequired(doc.lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码")))
            return false;
        // The other batch data and prices are set along with the number, so the line and the
        // totals are shown anew only after a success.
        if (SetReturnBatch(connection(), doc.lines, row, value.toString().trimmed(), stockDept(), LineSettingsOf(login))) {
            noteWarehouse(row);
            showLine(row);
            refreshTotals();
        }
        return false;
    }
    return true;
}

// Adds the lines of a stock-in to the return. Quantities and prices are copied as they stand
// there, without repricing, and the header's supplier is not changed.
void TFormCG_THD::referenceChosen(const DocumentReference &, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty())
        return;
    Document &doc = document();
    const RowSet source = SourceDocumentLines(connection(), QStringLiteral("RKD_MX"), sourceNumber);
    static const char16_t *const copied[] = {
        u"SPBM", u"SPMC", u"XHGG", u"CLMC", u"SCCJ", u"ZCZH", u"CKBM", u"CKMC", u"CCTJ", u"YSTJ", u"SCPH", u"SCRQ",
        u"YXQX", u"YXQZ", u"MJPH", u"MJRQ", u"MJXQ", u"PSID", u"JGBM", u"JLDW", u"MJSL", u"SL",   u"JS",   u"SS",
        u"YJ",   u"YJ_HS", u"DJ_HS", u"ZK", u"DJ",   u"JE",   u"RT",   u"SE",   u"HJ",   u"CB"};
    for (int s = 0; s < source.rowCount(); ++s) {
        int row = currentLine();
        // An empty current line is filled first; otherwise a line is appended. From one empty
        // line, a source of two lines fills row 0 and appends row 1.
        if (row < 0 || row >= doc.lines.rowCount() || !doc.lines.text(row, u"SPBM").isEmpty()) {
            row = doc.lines.appendRow();
            doc.lines.setValue(row, u"ID", doc.number);
            // The row is already appended when it is counted, so the number starts at 1: the third
            // line gets XH 3.
            doc.lines.setValue(row, u"XH", static_cast<long long>(doc.lines.rowCount()));
        }
        // Columns the source does not have are skipped, so the line keeps what it held there
        // instead of becoming null.
        for (const char16_t *c : copied)
            if (source.hasColumn(QStringView(c)))
                doc.lines.setValue(row, QStringView(c), source.value(s, QStringView(c)));
        reviewDefaults(row);
        noteWarehouse(row);
        reloadLines(row);
    }
    reloadLines(0);
    refreshTotals();
}

// False hands the key back to the base. The supplier key clicks btTS, so it takes the same path
// and the same checks as the mouse.
bool TFormCG_THD::ownHotKeyAction(DocumentAction action)
{
    Document &doc = document();
    if (isReviewMode() || !doc.isOpen() || doc.isAudited())
        return false;
    switch (action) {
    case DocumentAction::FocusInvoiceType:
        m_invoiceType->setFocus();
        return true;
    case DocumentAction::PickPartner:
        if (auto *b = findChild<QPushButton *>(QStringLiteral("btTS")))
            b->click();
        return true;
    default:
        return false;
    }
}

// Replaces discounts typed on single lines as well. Lines without a device are left alone, and the
// totals are refreshed once after the loop.
void TFormCG_THD::applyWholeDiscount(const Decimal &zdzk)
{
    Document &doc = document();
    for (int r = 0; r < doc.lines.rowCount(); ++r)
        if (!doc.lines.text(r, u"SPBM").isEmpty())
            setLineValue(r, QStringLiteral("ZK"), QVariant::fromValue(zdzk));
    refreshTotals();
}

// Remembers the latest warehouse seen on a line for the next line without one. Empty fields never
// erase it; afterLoad and departmentChanged do the resetting. A row outside the lines is ignored.
void TFormCG_THD::noteWarehouse(int row)
{
    const DocumentRows &lines = document().lines;
    if (row < 0 || row >= lines.rowCount())
        return;
    if (!lines.text(row, u"CKBM").isEmpty())
        m_lastWarehouse.code = lines.text(row, u"CKBM");
    if (!lines.text(row, u"CKMC").isEmpty())
        m_lastWarehouse.name = lines.text(row, u"CKMC");
}

QString TFormCG_THD::lineStockWarehouse(int) const
{
    // A return takes from every warehouse of the stock department; the line follows its batch.
    return {};
}

// The current line of an editable return when it holds a device (else "器械编码" is asked for).
int TFormCG_THD::choiceLine()
{
    const Document &doc = document();
    const int r = currentLine();
    if (!doc.isOpen() || doc.isAudited() || isReviewMode() || r < 0 || r >= doc.lines.rowCount())
        return -1;
    if (doc.lines.text(r, u"SPBM").trimmed().isEmpty()) {
        // Called with an empty text just to bring up the standard message; the cursor then goes to
        // the device code cell of that line.
        CheckRequired(QString(), QStringLiteral("器械编码"));
        grid()->setCurrentIndex(lineModel()->index(r, lineModel()->columnOf(QStringLiteral("SPBM"))));
        return -1;
    }
    return r;
}

bool TFormCG_THD::chooseLineBatch()
{
    Document &doc = document();
    const int r = choiceLine();
    if (r < 0)
        return false;
    // Only a batch-costed line has batches to choose.
    if (doc.lines.text(r, u"CB") != u"A")
        return false;
    // The warehouse is noted even after a cancelled dialog, which merely reads the line's present
    // one again. The batch chosen can lie in a different warehouse than before.
    const bool chosen = DocumentWindow::chooseLineBatch();
    noteWarehouse(r);
    return chosen;
}

// False means there was no line to work on; a cancelled dialog or an empty choice still counts as
// handled and returns true.
bool TFormCG_THD::chooseLineSerials()
{
    Document &doc = document();
    const int r = choiceLine();
    if (r < 0)
        return false;
    RowSet chosen;
    {
        // The dialog gets a copy of all lines plus the current row, and so cannot change the
        // document itself. The inner block ends its life before the lines are written.
        TFormInputPSID2 dialog(this, connection(), false, stockDept(), QString(), doc.lines.snapshot(), r);
        if (dialog.exec() != QDialog::Accepted)
            return true;
        chosen = dialog.chosenRows();
    }
    // The state is tested again because the document was out of this method's hands while the
    // dialog was open.
    if (chosen.isEmpty() || doc.isAudited())
        return true;
    QList<int> touched;
    ApplyReturnSerials(doc.lines, r, chosen, LineSettingsOf(CurrentLogin()), &touched);
    // The serials may be spread over several lines, so review defaults and warehouse are brought
    // up to date for each one that was touched.
    for (int t : touched) {
        reviewDefaults(t);
        noteWarehouse(t);
    }
    reloadLines(r);
    refreshTotals();
    return true;
}

void TFormCG_THD::afterPosted(PostAction, bool)
{
    // The reviewer the audit wrote shows at once.
    if (QLineEdit *reviewer = headerEdit(QStringLiteral("SHR")))
        reviewer->setText(document().header.text(0, u"SHR"));
    // Posting can change what is owed between the two sides, so the balances are read again.
    showBalances();
}

// ---- Choices, dialogs -----------------------------------------------------------------------

void TFormCG_THD::readChoices()
{
    // The stored index can be out of range after an edit of the settings file, hence the fall back
    // to 0. m_busy keeps this remembered choice from being written into the header of an open
    // document.
    int index = DefaultIni().readInteger(QStringLiteral("THD"), QStringLiteral("PJLX"), 0);
    if (index < 0 || index >= ReceiptKinds().size())
        index = 0;
    m_busy = true;
    m_invoiceType->setCurrentIndex(index);
    m_busy = false;
}

// Stores the position in the list, not the text, so the order of ReceiptKinds must stay stable for
// remembered choices to keep their meaning.
void TFormCG_THD::writeChoices()
{
    DefaultIni().writeInteger(QStringLiteral("THD"), QStringLiteral("PJLX"), std::max(m_invoiceType->currentIndex(), 0));
}

// The dialog works on a copy of the header and runs modally, so it ends before this method
// returns.
void TFormCG_THD::showSettlementHistory()
{
    TFormCX_JSLC dialog(this, connection(), document().header.snapshot(), QStringLiteral("THD"));
    dialog.exec();
}

void TFormCG_THD::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, connection(), voucherNumber);
    dialog.exec();
}

} // namespace meddesk
