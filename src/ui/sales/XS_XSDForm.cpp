/*
 * Runs the sales outbound window: a declaration table describes columns, header boxes and
 * reference sources to the base DocumentWindow, and the overrides supply the sales behaviour.
 * Customer matters go to m_customer, line rules to the SalesLines object reached through sales(),
 * and payment to m_checkout, which works directly on the document's header and settlement rows. A
 * line edit passes through lineValueAccepted, beforeTotals (gifts and bundle) and totalsRefreshed
 * (checkout), so the due amount noted before the totals must still be there afterwards. m_busy
 * silences the change handlers while the code itself writes header values, and the committed
 * amounts hold the last accepted cash and reduction.
 */
#include "ui/sales/XS_XSDForm.h"

#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/sales/InvoiceFile.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/sales/Sms.h"
#include "master/CodeLookups.h"
#include "services/Defaults.h"
#include "services/GspChecks.h"
#include "services/ListRoutines.h"
#include "services/PrintVariables.h"
#include "services/SettlementMethods.h"
#include "services/TextLookups.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/DocumentReviewPanel.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/inventory/KC_CLDForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/sales/CX_CQWFKJLForm.h"
#include "ui/sales/CX_XFJLForm.h"
#include "ui/sales/XS_BHDForm.h"
#include "ui/sales/SendSMS_OptionForm.h"
#include "ui/sales/SalesWindowParts.h"
#include "ui/sales/XS_QDYHForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QUrl>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace meddesk {

namespace {

// Section of the default ini file that readChoices and writeChoices share, the customer part
// included; a different name in either one would lose the remembered choices.
const QString kSection = QStringLiteral("XSD");
// Compared with the header's LX to tell the serial dialog whether the sale is a retail one.
const QString kRetail = QStringLiteral("零售");
// The price columns a user without SJTZ may not change.
const QString kPriceColumns = QStringLiteral("YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,ZP,DZ");
// Builds the description the base constructor needs before any member of this class exists, which
// is why it is a free function. The review flag affects only the document kind; columns, boxes and
// references are the same in both modes.
DocumentWindowDeclaration OutboundDeclaration(bool review)
{
    DocumentWindowDeclaration d;
    d.kind = SalesOutboundKind(review);
    d.objectName = QStringLiteral("TFormXS_XSD");
    d.caption = QStringLiteral("销售出库单");
    d.lineKind = LineKind::Sales;
    using F = GridFooterCell;
    // One row of the column table. The trailing flags default to false, so a row stops at its last
    // true flag: SL with true, false, true is editable, has no button and is summed in the footer,
    // while YJ_HS needs all four to reach hidden.
    struct C {
        const char *field, *caption;
        int width;
        bool edit, button = false, sum = false, hidden = false;
    };
    const C columns[] = {
        {"XH", "序号", 40, false},
        {"SPBM", "器械编码", 90, true, true},
        {"SPMC", "器械名称", 120, false},
        {"XHGG", "规格型号", 90, false},
        {"CLMC", "材料名称", 70, false},
        {"SCCJ", "生产企业", 100, false},
        {"ZCZH", "注册证号", 100, false},
        {"SCPH", "生产批号", 80, true, true},
        {"SCRQ", "生产日期", 80, false},
        {"YXQZ", "有效期至", 80, false},
        {"JLDW", "单位", 40, false},
        {"SL", "数量", 60, true, false, true},
        {"YJ", "原价", 60, true},
        {"YJ_HS", "含税原价", 60, true, false, false, true},
        {"ZK", "折扣(%)", 50, true},
        {"DJ", "单价", 60, true},
        {"DJ_HS", "含税单价", 60, true, false, false, true},
        {"JE", "金额", 70, true, false, true},
        {"RT", "税率(%)", 50, true, false, false, true},
        {"SE", "税额", 60, true, false, true, true},
        {"HJ", "价税合计", 70, true, false, true, true},
        {"ZP", "赠品", 40, true, false, false, true},
        {"DZ", "打折", 40, true, false, false, true},
        {"ZKJE", "折扣额", 60, false, false, true, true},
        {"CBJJ", "成本均价", 60, false, false, false, true},
        {"XSCB", "销售成本", 70, false, false, true, true},
        {"XSML", "销售毛利", 70, false, false, true, true},
        {"MJPH", "灭菌批号", 80, false},
        {"MJRQ", "灭菌日期", 80, false, false, false, true},
        {"MJXQ", "灭菌效期", 80, false, false, false, true},
        {"PSID", "产品序列号", 90, false, true},
        {"JGBM", "电子监管码", 90, false},
        {"CKBM", "仓库编码", 60, false, true},
        {"CKMC", "仓库名称", 80, false, false, false, true},
        {"HWBH", "货位编号", 60, false},
        {"KCSL", "库存数量", 60, false},
        {"CCTJ", "存储条件", 70, false},
        {"YSTJ", "运输条件", 70, false},
        {"WD", "温度", 40, false},
        {"SD", "湿度", 40, false},
        {"JS", "整件数", 50, false, false, true},
        {"SS", "散装数", 50, false, false, true},
        {"BZQK", "包装情况", 60, false},
        {"ZLZK", "质量状况", 60, false},
        {"FHJL", "复核结论", 60, false},
        {"FHRQ", "复核日期", 80, false},
        {"FHR2", "复核人二", 60, false},
        {"BZ", "备注", 100, true},
    };
    // Field names are plain ASCII and go through Latin-1; the captions are Chinese and must be
    // read as UTF-8 or they would show as garbage.
    for (const C &c : columns)
        d.columns.append({QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width, c.edit, c.button,
                          c.sum ? F::Sum : F::None, c.hidden});
    // A code box may name the column that takes the chosen entry's name, as JBRBM does with JBRMC
    // and JSFSBM with JSFSMC. The settlement methods come from a callback that receives the
    // window, because no connection is at hand while this table is being built.
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("客  户："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        {QStringLiteral("BMBM"), QStringLiteral("部  门："), {}, DocumentAction::FocusDepartment, false,
         UserDepartmentChoices},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        {QStringLiteral("JBRBM"), QStringLiteral("业务员："), {}, DocumentAction::FocusPerson, false,
         DepartmentEmployeeChoices(QStringLiteral("销售岗")),
         QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("SKQX"), QStringLiteral("收款期限："), QStringLiteral("DBComboBox_QX"),
         DocumentAction::FocusPaymentTerm2, false, PaymentTermChoices},
        {QStringLiteral("PJHM"), QStringLiteral("票据号码："), {}, DocumentAction::FocusInvoiceNumber},
        {QStringLiteral("DWDZ"), QStringLiteral("地  址："), {}},
        {QStringLiteral("DWDH"), QStringLiteral("联系电话："), {}},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式："), {}, DocumentAction::FocusSettlementMethod, false,
         [](DocumentWindow &w) { return DocumentSettlementMethods(w.connection(), SettlementSide::Sales); }, QStringLiteral("JSFSMC")},
        {QStringLiteral("JSFSMC"), QStringLiteral("方式名称："), {}, DocumentAction::None, true},
        {QStringLiteral("YJS"), QStringLiteral("应收："), {}, DocumentAction::None, true},
        {QStringLiteral("XJS"), QStringLiteral("本次现收："), {}, DocumentAction::FocusReceivedNow},
        {QStringLiteral("TJE"), QStringLiteral("调减："), {}, DocumentAction::FocusAdjustment},
        {QStringLiteral("ZHJ"), QStringLiteral("总 合 计："), {}, DocumentAction::None, true},
        {QStringLiteral("SK"), QStringLiteral("收款："), {}, DocumentAction::FocusCashReceived},
        {QStringLiteral("ZL"), QStringLiteral("找零："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("复核人："), {}, DocumentAction::None, true},
    };
    // The boxes the totals routine writes.
    for (const char *c : {"ZSL", "ZJS", "ZSS", "ZJE", "ZSE", "ZHJ", "ZZK", "ZCB", "ZML", "YJS", "WJS", "EJS"})
        d.totals.append({QString(), QString::fromLatin1(c), QString()});
    d.barcodeBox = true;
    d.settlementHistory = true;
    d.voucherView = true;
    d.approvalCentre = true;
    // The same department requirement is enforced by beforeGoodsLookup, since the stock offered
    // and the line's cost both depend on it.
    d.goodsPickerNeeds = {{QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.goodsPickerInStock = true;
    d.goodsPriceColumn = QStringLiteral("LSJ");
    d.takeBatchesOnQuantity = true;
    d.printAmountColumn = QStringLiteral("YJS");
    d.printDoneAfterPreview = true;
    d.scanTakesStockRow = true;
    d.importButton = true;
    d.amountAllocation = true;
    d.settlementSide = SettlementSide::Sales;
    // The reference menu: sales orders and outbounds spread over the stock, stock-ins and
    // transfers taken with their batches.
    const QList<std::pair<QString, QString>> documents = {
        {QStringLiteral("ID"), QStringLiteral("单据编号")}, {QStringLiteral("RQ"), QStringLiteral("单据日期")},
        {QStringLiteral("BMMC"), QStringLiteral("部门")},   {QStringLiteral("DWMC"), QStringLiteral("客户")},
        {QStringLiteral("ZSL"), QStringLiteral("总数量")},  {QStringLiteral("ZJE"), QStringLiteral("总金额")},
        {QStringLiteral("ZSE"), QStringLiteral("总税额")},  {QStringLiteral("ZHJ"), QStringLiteral("总合计")},
        {QStringLiteral("JBRMC"), QStringLiteral("经办人")}, {QStringLiteral("ZDR"), QStringLiteral("制单人")},
        {QStringLiteral("SHR"), QStringLiteral("审核人")},  {QStringLiteral("BZ"), QStringLiteral("备注")}};
    // Transfers get their own list because they have an outgoing and an incoming department and
    // warehouse, and no customer.
    const QList<std::pair<QString, QString>> transfers = {
        {QStringLiteral("ID"), QStringLiteral("单据编号")},     {QStringLiteral("RQ"), QStringLiteral("单据日期")},
        {QStringLiteral("DCBMMC"), QStringLiteral("调出部门")}, {QStringLiteral("DCCKMC"), QStringLiteral("调出仓库")},
        {QStringLiteral("DRBMMC"), QStringLiteral("调入部门")}, {QStringLiteral("DRCKMC"), QStringLiteral("调入仓库")},
        {QStringLiteral("ZSL"), QStringLiteral("总数量")},      {QStringLiteral("ZJE"), QStringLiteral("总金额")},
        {QStringLiteral("JBRMC"), QStringLiteral("经办人")},    {QStringLiteral("ZDR"), QStringLiteral("制单人")},
        {QStringLiteral("SHR"), QStringLiteral("审核人")},      {QStringLiteral("BZ"), QStringLiteral("备注")}};
    // The table name in each entry is what referenceChosen compares with
    // SalesLines::sourceHeaderTable. An entry whose table matches none of the four sources there
    // could be picked but would copy nothing. The last two entries carry two extra values that the
    // order and outbound entries leave at their defaults.
    d.references = {
        {QStringLiteral("销售订货单(&D)"), QStringLiteral("销售订货单"), QStringLiteral("XDD_ZB"), 0, QStringLiteral("SL"),
         documents},
        {QStringLiteral("销售出库单(&C)"), QStringLiteral("销售出库单"), QStringLiteral("XSD_ZB"), 0, QStringLiteral("SL"),
         documents},
        {QStringLiteral("采购入库单(&R)"), QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), 0, QStringLiteral("SL"),
         documents, true, QStringLiteral("客户")},
        {QStringLiteral("库存调拨单(&D)"), QStringLiteral("调拨单"), QStringLiteral("DBD_ZB"), 0, QStringLiteral("SL"),
         transfers, true, QStringLiteral("客户")},
    };
    return d;
}

} // namespace

// The order in the body matters: buildExtras creates the boxes and the customer part, which
// readChoices and applyRights then use without testing for null. The checkout is handed the
// document's own header and settlement rows, so what it changes is changed in the document.
TFormXS_XSD::TFormXS_XSD(QWidget *parent, bool review)
    : DocumentWindow(OutboundDeclaration(review), parent),
      m_methods(DocumentSettlementMethods(connection(), SettlementSide::Sales)),
      m_checkout(document().header, document().settlement, m_methods)
{
    buildExtras();
    if (review)
        m_reviewPanel = new DocumentReviewPanel(*this);
    readChoices();
    applyRights();
}

TFormXS_XSD::~TFormXS_XSD() = default;

// Returns a window without a parent, so the caller must see to its release; CreateForCheck hands
// it to showReviewModally. The document is opened before the panel is refreshed, so the panel
// reads the loaded number and not an empty document.
TFormXS_XSD *TFormXS_XSD::createForReview(const QString &number)
{
    auto *w = new TFormXS_XSD(nullptr, true);
    w->openForReview(number, QStringLiteral("复核 ( 单号: "));
    if (w->m_reviewPanel) {
        w->m_reviewPanel->panel()->show();
        w->m_reviewPanel->refresh();
    }
    // A viewer: no customer picker or price box; printing goes through btDYPZ.
    w->m_lastPrice->hide();
    if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btTS")))
        b->hide();
    return w;
}

// The owner argument is ignored: the review window is created without a parent.
void TFormXS_XSD::CreateForCheck(QWidget *, const QString &number)
{
    showReviewModally(createForReview(number));
}

// ---- Building ---------------------------------------------------------------------------------

void TFormXS_XSD::buildExtras()
{
    // Creates the sales strip and connects its controls. It runs once, from the constructor, after
    // the base has built the header, the grid and the tool bar that are looked up here.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SalesPanel"));
    panel->setProperty("Tag", 222);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_customer = new SalesCustomerPart(*this, QStringLiteral("XSD"), panel, row);
    // The line rules are given the customer part's terms, so m_customer has to exist first.
    m_sales = std::make_unique<SalesLines>(connection(), CurrentLogin(), m_customer->terms());
    // Every line the customer rule prices again runs its gift promotion.
    m_customer->linePriced = [this](DocumentRows &lines, int r) {
        // Going through sales() rather than m_sales makes the promotion run with the current stock
        // department and last-price choice, even when a customer change triggers it.
        sales().applyGiftPromotion(document().header, lines, r);
    };
    m_invoiceType = AddInvoiceTypeBox(panel, row, QStringLiteral("票据类型："), ReceiptKinds());
    // Only a change made by the user reaches the header: loading sets the box under m_busy, and a
    // read-only document must stay untouched. A box without a selection reports index -1, which is
    // stored as 0.
    connect(m_invoiceType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_busy && isEditable())
            setHeaderValue(QStringLiteral("PJLX"), QString::number(std::max(index, 0)));
    });
    m_lastPrice = m_customer->addLastPriceBox(panel, row);
    m_invoiceButton = new QPushButton(QStringLiteral("导出发票数据[&O]"), panel);
    m_invoiceButton->setObjectName(QStringLiteral("btFP"));
    row->addWidget(m_invoiceButton);
    connect(m_invoiceButton, &QPushButton::clicked, this, &TFormXS_XSD::btInvoiceClick);
    row->addStretch();
    // The strip enters the window's vertical layout at index 2, pushing whatever stood there and
    // below one place down.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, panel);

    m_customer->addPurchaseHistoryButton();

    // After the allocation the header's cash and reduction are what the boxes hold.
    if (auto *assign = findChild<QPushButton *>(QStringLiteral("btAssignJE")))
        connect(assign, &QPushButton::clicked, this, [this] {
            // headerTextTyped writes the committed amounts back before it handles a typed one.
            // Without this update, the next entry in the cash or reduction box would first restore
            // the amount from before the allocation.
            if (!document().isOpen())
                return;
            m_committedCash = document().header.decimal(0, u"SK");
            m_committedReduction = document().header.decimal(0, u"TJE");
            showCheckout();
        });
    // The counter's split of the current line and the department's replenishment list.
    if (auto *tools = findChild<QWidget *>(QStringLiteral("ToolPanel")))
        if (auto *toolRow = qobject_cast<QHBoxLayout *>(tools->layout()))
            for (const auto &[name, caption] : {std::pair{"tbCL", "拆零[&C]"}, std::pair{"tbBH", "补货[&H]"}}) {
                // The button is taken out of the row and put back before the last two items. With
                // 10 other items tbCL goes in at index 8; the row then has 11, so tbBH goes in at
                // 9, directly after it. The max keeps the index from going negative in a very
                // short row.
                QToolButton *b = AddBarButton(tools, toolRow, QString::fromLatin1(name), QString::fromUtf8(caption));
                toolRow->removeWidget(b);
                toolRow->insertWidget(std::max(toolRow->count() - 2, 0), b);
                b->setProperty("Tag", 0);
                // Worked out here and captured by value, because the name belongs to the loop's
                // temporary list and is gone by the time the button is clicked.
                const bool split = QLatin1String(name) == QLatin1String("tbCL");
                connect(b, &QToolButton::clicked, this, [this, split] { split ? tbCLClick() : tbBHClick(); });
            }
    // The name follows the typed code when the box is left. A code that finds no employee clears
    // JBRMC, so an old name never stands beside a new code.
    if (QLineEdit *e = headerEdit(QStringLiteral("JBRBM")))
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (m_busy || !isEditable())
                return;
            const QVariant name = EmployeeName(connection(), headerCode(QStringLiteral("JBRBM")));
            setHeaderValue(QStringLiteral("JBRMC"), name.isValid() ? name : QVariant());
        });
    // The grid reports only the column's position, which is turned into its field name so that the
    // order of columns may change. Buttons of columns not named here, such as SPBM, are left alone
    // by this handler.
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        const QString field = lineModel()->column(column).field;
        if (field == u"SCPH")
            chooseLineBatch();
        else if (field == u"PSID")
            chooseLineSerials();
        else if (field == u"CKBM")
            chooseLineWarehouse();
    });
}

// Narrows the window to the user's rights, asking silently so that opening it raises no message.
// It is called once, from the constructor, so a right changed later shows only in a new window.
void TFormXS_XSD::applyRights()
{
    const LoginContext &login = CurrentLogin();
    // Without SJTZ prices stay as the rules give them.
    if (IsRightDenied(login, QStringLiteral("SJTZ"), RightNotice::Silent, &connection())) {
        // The last-price box goes together with the columns, since it too influences the price a
        // line receives.
        m_lastPrice->hide();
        SetColumnsReadOnly(grid(), kPriceColumns, true, QColor(Qt::black));
    }
    // The reduction only with JETJ.
    if (QLineEdit *e = headerEdit(QStringLiteral("TJE"));
        e && IsRightDenied(login, QStringLiteral("JETJ"), RightNotice::Silent, &connection())) {
        // Read-only alone would still let the cursor in; without a focus policy neither Tab nor a
        // click reaches the box.
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background: lightgray"));
    }
    // With negative stock allowed the batch columns are typed too.
    if (login.AllowNegativeStock)
        SetColumnsReadOnly(grid(), QStringLiteral("SCRQ,YXQZ,MJPH,MJRQ,MJXQ,PSID,JGBM,CKBM"), false, QColor(Qt::blue));
}

// ---- Remembered choices -----------------------------------------------------------------------

void TFormXS_XSD::readChoices()
{
    // A stored index is accepted only within the present list of receipt kinds; a negative one, or
    // one equal to the list's size, falls back to the first kind.
    IniFile &ini = DefaultIni();
    int index = ini.readInteger(kSection, QStringLiteral("PJLX"), 0);
    if (index < 0 || index >= ReceiptKinds().size())
        index = 0;
    // Without the flag, setting the box would run its change handler and could write PJLX into the
    // document.
    m_busy = true;
    m_invoiceType->setCurrentIndex(index);
    m_busy = false;
    m_customer->readChoices(kSection);
}

void TFormXS_XSD::writeChoices()
{
    IniFile &ini = DefaultIni();
    // An empty selection, index -1, is saved as 0, so the next read finds a valid index.
    ini.writeInteger(kSection, QStringLiteral("PJLX"), std::max(m_invoiceType->currentIndex(), 0));
    m_customer->writeChoices(kSection);
}

// ---- Loading and the customer -----------------------------------------------------------------

void TFormXS_XSD::afterLoad(LoadResult result)
{
    // A new document receives its defaults here, while a loaded one only has its stored values
    // shown. Both paths end by recording the amounts the checkout handlers compare with later.
    Document &doc = document();
    const LoginContext &login = CurrentLogin();
    if (result == LoadResult::New) {
        // While the flag is set headerValueChanged returns at once, so writing the default
        // settlement method does not already start the checkout; that happens once, further down.
        m_busy = true;
        DocumentRows &h = doc.header;
        h.setValue(0, u"ZDR", login.UserDisplayName);
        h.setValue(0, u"ZDZK", QVariant::fromValue(Decimal(100)));
        // A method already in the header wins over the login's default.
        if (h.text(0, u"JSFSBM").isEmpty() && !login.DefaultJSFS.isEmpty())
            h.setValue(0, u"JSFSBM", login.DefaultJSFS);
        h.setValue(0, u"SH", QStringLiteral("F"));
        h.setValue(0, u"PJLX", QString::number(std::max(m_invoiceType->currentIndex(), 0)));
        if (const QString method = h.text(0, u"JSFSBM"); !method.isEmpty()) {
            // The header keeps both code and name, so the name is looked up from the code. If the
            // code is not among the methods, JSFSMC is not written.
            const RowSet methods = DocumentSettlementMethods(connection(), SettlementSide::Sales);
            for (int m = 0; m < methods.rowCount(); ++m)
                if (methods.text(m, u"BM") == method)
                    h.setValue(0, u"JSFSMC", methods.value(m, u"MC"));
        }
        m_busy = false;
        m_customer->loaded(result);
        // Settlement rows that already exist are kept; only an empty settlement is started from
        // the header's method. The last argument is false here and true when the user changes the
        // method in headerValueChanged.
        if (doc.settlement.rowCount() == 0)
            m_checkout.chooseMethod(doc.header.text(0, u"JSFSBM"), false);
        showCheckout();
    } else {
        bool ok = false;
        // A stored PJLX that is no number, is negative or lies beyond the list shows the first
        // kind. Because m_busy is set around the box, the header keeps its stored value.
        const int pjlx = doc.header.text(0, u"PJLX").toInt(&ok);
        m_busy = true;
        m_invoiceType->setCurrentIndex(ok && pjlx >= 0 && pjlx < ReceiptKinds().size() ? pjlx : 0);
        m_busy = false;
        m_customer->loaded(result);
    }
    // The warehouse columns depend on two things: a department without a default warehouse, or an
    // audited document. departmentChanged repeats the same test, so both places must change
    // together.
    ShowWarehouseColumns(grid(), defaultWarehouse().code.isEmpty() || doc.isAudited());
    // Read last, because the customer part and the checkout above may have changed the header.
    // Values taken earlier would make the next totals look like a changed sale.
    m_committedCash = doc.header.decimal(0, u"SK");
    m_committedReduction = doc.header.decimal(0, u"TJE");
    m_dueBefore = doc.header.decimal(0, u"YJS");
    if (m_reviewPanel)
        m_reviewPanel->refresh();
}

QString TFormXS_XSD::salesKind() const { return m_customer->salesKind(); }
const SalesTerms &TFormXS_XSD::terms() const { return m_customer->terms(); }

CustomerRuleResult TFormXS_XSD::applyCustomer(const QString &code, bool typed)
{
    return m_customer->applyCustomer(code, typed);
}

void TFormXS_XSD::showCheckout()
{
    // The checkout writes straight into the header rows, which does not by itself update the
    // boxes; these are the columns shown again after it has run. A further column changed by the
    // checkout must be added here.
    for (const char *c : {"JSFSBM", "JSFSMC", "YJS", "SK", "ZL", "XJS", "TJE", "ZHJ"})
        headerPanel().showColumn(QString::fromLatin1(c));
}

void TFormXS_XSD::totalsRefreshed()
{
    // A new total (a line changed) is a new due amount: the tendered cash starts again.
    Document &doc = document();
    // m_dueBefore was noted by beforeTotals before the totals were rewritten. If the due amount is
    // the same, for instance after editing a remark, the cash already typed is kept.
    if (m_busy || !isEditable() || doc.header.decimal(0, u"YJS") == m_dueBefore)
        return;
    // The checkout is given the header with its earlier due amount: if YJS went from 100 to 130,
    // it is put back to 100 before dueChanged runs. What the checkout leaves in YJS becomes the
    // new reference value.
    doc.header.setValue(0, u"YJS", QVariant::fromValue(m_dueBefore));
    m_checkout.dueChanged();
    m_dueBefore = doc.header.decimal(0, u"YJS");
    showCheckout();
}

bool TFormXS_XSD::barcodeShortCode(const QString &text)
{
    // A settlement method's code chooses that method for the checkout.
    return TakeSettlementMethodCode(*this, text);
}

// Handles leaving the cash or reduction box; other columns go to the customer part.
bool TFormXS_XSD::headerTextTyped(const QString &column, const QString &text)
{
    Document &doc = document();
    if (column.compare(u"SK", Qt::CaseInsensitive) == 0 || column.compare(u"TJE", Qt::CaseInsensitive) == 0) {
        // The box stored each keystroke; the amount typed counts when the box is left.
        const bool cash = column.compare(u"SK", Qt::CaseInsensitive) == 0;
        // The header is returned to the last accepted amount before the text is judged. With 0
        // committed and 200 typed, SK already holds 200 from the keystrokes, is set back to 0, and
        // typeTendered then works from 0 with the text 200. The flag keeps this write from being
        // taken for a user's change.
        m_busy = true;
        doc.header.setValue(0, column, QVariant::fromValue(cash ? m_committedCash : m_committedReduction));
        m_busy = false;
        const bool ok = cash ? m_checkout.typeTendered(text, CurrentLogin().PriceDecimals)
                             : m_checkout.typeReduction(text, CurrentLogin().PriceDecimals);
        // Both amounts are read again whichever box was typed in, since the checkout may adjust
        // the other one. The due amount is renewed as well, otherwise the next totals could
        // mistake this entry for a changed sale and restart the cash.
        m_committedCash = doc.header.decimal(0, u"SK");
        m_committedReduction = doc.header.decimal(0, u"TJE");
        m_dueBefore = doc.header.decimal(0, u"YJS");
        showCheckout();
        if (!ok)
            if (QLineEdit *e = headerEdit(column))
                e->setFocus();
        // A refused amount also counts as handled: the focus has gone back to the box, and the
        // customer part must not see the text.
        return true;
    }
    return m_customer->headerTextTyped(column, text);
}

void TFormXS_XSD::headerValueChanged(const QString &column)
{
    // The order of the tests matters: the customer part is asked only when the change comes from
    // the user on an editable document, and a column it takes is not looked at again here.
    if (m_busy || !isEditable() || m_customer->headerValueChanged(column))
        return;
    if (column.compare(u"JSFSBM", Qt::CaseInsensitive) == 0) {
        m_checkout.chooseMethod(document().header.text(0, u"JSFSBM"), true);
        m_committedCash = document().header.decimal(0, u"SK");
        showCheckout();
    }
}

void TFormXS_XSD::departmentChanged()
{
    Document &doc = document();
    // An unknown department code clears the name instead of leaving the previous department's.
    const QVariant name = DepartmentName(connection(), doc.header.text(0, u"BMBM"));
    setHeaderValue(QStringLiteral("BMMC"), name.isValid() ? name : QVariant());
    ShowWarehouseColumns(grid(), defaultWarehouse().code.isEmpty() || doc.isAudited());
    // Every line takes the warehouse of the new stock department.
    RowSet lines = doc.lines.snapshot();
    // The assignment works on a copy of the lines. Only warehouse cells that differ are then
    // written back, so lines already in the right warehouse are not touched.
    AssignLineWarehouses(connection(), lines, stockDept(), defaultWarehouse());
    for (int r = 0; r < lines.rowCount(); ++r)
        for (const char16_t *c : {u"CKBM", u"CKMC"})
            if (doc.lines.value(r, QStringView(c)) != lines.value(r, QStringView(c)))
                doc.lines.setValue(r, QStringView(c), lines.value(r, QStringView(c)));
    linesChanged();
}

// ---- Lines ------------------------------------------------------------------------------------

SalesLines &TFormXS_XSD::sales()
{
    // The department and the last-price box can change at any moment, so both are handed over on
    // each call instead of being kept in step by events. Code using m_sales directly works with
    // the values of the last call; beforeTotals does so right after calling sales().
    m_sales->setStockDept(stockDept(), defaultWarehouse());
    m_sales->setLastPrice(m_lastPrice->isChecked());
    return *m_sales;
}

// Tests that a line exists and has a goods code. A row outside the list, such as -1 with no
// current line, fails silently; a line without a code is reported and its code cell gets the
// focus.
bool TFormXS_XSD::lineHasGoods(int row)
{
    const DocumentRows &lines = document().lines;
    if (row < 0 || row >= lines.rowCount())
        return false;
    if (CheckRequired(lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码"))) {
        lineEditor().focusLine(row, QStringLiteral("SPBM"));
        return false;
    }
    return true;
}

bool TFormXS_XSD::beforeGoodsLookup(int)
{
    // CheckRequired answers true when the value is missing, so this branch is the refusal. Without
    // a department there is no stock from which fillLine could take a batch and a cost.
    if (CheckRequired(document().header.text(0, u"BMBM").trimmed(), QStringLiteral("部门"))) {
        headerPanel().focusColumn(QStringLiteral("BMBM"));
        return false;
    }
    return true;
}

void TFormXS_XSD::adjustGoodsMatch(int mode, GoodsTextMatch &match)
{
    // The match is replaced as a whole; only its stock scan flag is carried over into the new one.
    match = sales().goodsMatch(mode, match.stockScan);
}

bool TFormXS_XSD::acceptGoods(int, const RowSet &goods)
{
    return m_sales->inCustomerScope(goods);
}

QString TFormXS_XSD::priceNewLine(int row, const RowSet &goods)
{
    Document &doc = document();
    // DZ and ZP get their defaults before fillLine prices the line, and only when empty, so a
    // value already set survives. DZ is tested for first because the lines may lack that column.
    if (doc.lines.hasColumn(u"DZ") && doc.lines.text(row, u"DZ").isEmpty())
        doc.lines.setValue(row, u"DZ", QStringLiteral("T"));
    if (doc.lines.text(row, u"ZP").isEmpty())
        doc.lines.setValue(row, u"ZP", QStringLiteral("F"));
    // The goods' stock in the stock department (narrowed to a scan's batch or serial), its first
    // batch, the cost and the price; the line is priced whole.
    sales().fillLine(doc.header, doc.lines, row, goods, lineEditor().stockScan());
    return {};
}

// Decides what becomes of a typed cell. For a batch or a warehouse this method writes the line
// itself, so it returns false even on success, and the base does not store the raw text on top.
bool TFormXS_XSD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    Document &doc = document();
    const QString f = field.toUpper();
    if (f == u"SCPH") {
        // The totals follow only when the batch was really taken; any other outcome leaves them as
        // they were.
        if (sales().takeTypedBatch(doc.lines, row, DocumentCellText(value)) == TypedBatch::Taken)
            refreshTotals(TotalsMode::Line, row);
        return false;
    }
    if (f == u"CKBM") {
        if (!lineHasGoods(row))
            return false;
        // A code that finds no warehouse opens the choice list instead of failing. Cancelling it,
        // or coming back without a code, leaves the line as it was.
        Warehouse w = sales().warehouseOfCode(DocumentCellText(value).trimmed());
        if (w.code.isEmpty() && !ChooseWarehouse(stockDept(), w.code, w.name))
            return false;
        if (!w.code.isEmpty())
            takeLineWarehouse(row, w);
        return false;
    }
    // A pack count is usable only with an MJSL above zero; at 0 the typed JS is refused before the
    // line rules see it.
    if (f == u"JS" && !(doc.lines.decimal(row, u"MJSL") > Decimal()))
        return false;
    return sales().valueAccepted(doc.header, doc.lines, row, f, value);
}

// Shared by the typed code and the choice list, so both have the same effect on the line.
void TFormXS_XSD::takeLineWarehouse(int row, const Warehouse &warehouse)
{
    DocumentRows &lines = document().lines;
    lines.setValue(row, u"CKBM", warehouse.code);
    lines.setValue(row, u"CKMC", warehouse.name);
    // The line rules remember this warehouse as the last one used. The cost is read again only now
    // that the line carries the new code, because the same goods may cost differently elsewhere.
    m_sales->setLastWarehouse(warehouse);
    sales().rereadCost(lines, row);
    showLine(row);
    // Bulk mode makes beforeTotals skip the gift promotion and the bundle, so a change of
    // warehouse alone does not run them.
    refreshTotals(TotalsMode::Bulk);
}

void TFormXS_XSD::chooseLineWarehouse()
{
    const int row = currentLine();
    if (!isEditable() || !lineHasGoods(row))
        return;
    Warehouse w;
    if (ChooseWarehouse(stockDept(), w.code, w.name) && !w.code.isEmpty())
        takeLineWarehouse(row, w);
}

void TFormXS_XSD::beforeTotals(TotalsMode mode, int row)
{
    // Noted in every mode, before the totals overwrite YJS; totalsRefreshed needs the old amount
    // to see whether it changed.
    m_dueBefore = document().header.decimal(0, u"YJS");
    // After a line field changed: the line's gift promotion, then its bundle.
    if (mode != TotalsMode::Line || row < 0 || row >= document().lines.rowCount())
        return;
    Document &doc = document();
    // The promotion returns the row at which to go on, and the bundle must use that one: gift
    // lines put in or taken out can move the edited line away from its old index.
    const int at = sales().applyGiftPromotion(doc.header, doc.lines, row);
    m_sales->applyBundle(doc.header, doc.lines, at);
}

void TFormXS_XSD::beforeLineDeleted(int row)
{
    // Gift lines go before their line does, while the row still identifies it. The grid is then
    // reloaded at the row returned, since several lines may have disappeared.
    const int at = sales().removeGiftLines(document().lines, row);
    reloadLines(at);
}

void TFormXS_XSD::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty())
        return;
    using Source = SalesLines::Source;
    std::optional<Source> source;
    // not used
    for (Source s : {Source::SalesOrder, Source::SalesOutbound, Source::StockIn, Source::Transfer})
        if (SalesLines::sourceHeaderTable(s) == reference.table)
            source = s;
    // A reference table that matches no known source ends here without changing the document.
    if (!source)
        return;
    Document &doc = document();
    QList<int> written;
    {
        // Recalculation is paused while the source's lines are written, so the totals are not
        // worked out for each cell. The inner block ends the pause before the single bulk refresh
        // below.
        RecalcGuard::Pause recalc(lineGuards().recalc);
        written = sales().copySource(doc.header, doc.lines, currentLine(), *source, sourceNumber);
    }
    // The first line becomes current if anything was copied; -1 stands for no particular line when
    // the source gave nothing.
    reloadLines(written.isEmpty() ? -1 : 0);
    refreshTotals(TotalsMode::Bulk);
}

void TFormXS_XSD::afterImport(int firstNew)
{
    {
        // Imported lines are completed from firstNew on; earlier lines are not part of the call's
        // range. The pause ends with the block, before the totals run.
        RecalcGuard::Pause recalc(lineGuards().recalc);
        sales().completeImportedLines(document().lines, firstNew);
    }
    // Line mode, unlike the bulk refresh after a reference, also runs the promotion and the
    // bundle, but for the current line only.
    refreshTotals(TotalsMode::Line, currentLine());
}

void TFormXS_XSD::adjustBatchSettings(int, BatchTakingSettings &settings)
{
    // Automatic batch taking thus follows the same department and warehouse as lines filled by
    // hand.
    settings = sales().batchSettings();
}

bool TFormXS_XSD::chooseLineBatch()
{
    DocumentRows &lines = document().lines;
    const int row = currentLine();
    // A batch can be chosen only on a line whose CB is A; other lines return false and no dialog
    // opens.
    if (!isEditable() || !lineHasGoods(row) || lines.text(row, u"CB") != u"A")
        return false;
    TChoiceSCPH choice;
    if (ChooseBatch(choice, stockDept(), lines.text(row, u"SPBM"), DateText(headerPanel().dateBox()->date()),
                    QStringLiteral("XSD"))) {
        // Twelve cells and the cost change together. The guard lives until the end of this block,
        // so the totals are worked out once, from a line that is complete.
        RecalcGuard::Pause recalc(lineGuards().recalc);
        const std::pair<const char16_t *, QString> values[] = {
            {u"SCPH", choice.SCPH}, {u"SCRQ", choice.SCRQ}, {u"YXQZ", choice.YXQZ}, {u"MJPH", choice.MJPH},
            {u"MJRQ", choice.MJRQ}, {u"MJXQ", choice.MJXQ}, {u"PSID", choice.PSID}, {u"JGBM", choice.JGBM},
            {u"CKBM", choice.CKBM}, {u"CKMC", choice.CKMC}, {u"GHSBM", choice.DWBM}, {u"GHSMC", choice.DWMC}};
        for (const auto &[column, text] : values) {
            // The dialog returns text throughout. A date column needs a real date value, and an
            // empty text becomes null there instead of an unreadable date; other columns take the
            // text as it is.
            const int index = lines.indexOf(QStringView(column));
            if (lines.columns()[index].type == FieldType::DateTime)
                lines.setValue(row, index, text.isEmpty() ? QVariant() : QVariant(ParseDateTime(text)));
            else
                lines.setValue(row, index, text);
        }
        // The cost belongs to the chosen batch and is written apart from the others because it is
        // a decimal and not a text.
        lines.setValue(row, u"CBJJ", QVariant::fromValue(choice.CBJJ));
        showLine(row);
    }
    // This also runs after a cancelled choice, and true is returned then too: the result says that
    // the dialog was offered, not that a batch was taken.
    refreshTotals(TotalsMode::Line, row);
    return true;
}

bool TFormXS_XSD::chooseLineSerials()
{
    DocumentRows &lines = document().lines;
    const int row = currentLine();
    if (!isEditable() || !lineHasGoods(row))
        return false;
    // The dialog works on a copy of the lines, so nothing it does reaches the document until
    // takeSerials writes the accepted rows.
    TFormInputPSID2 dialog(this, connection(), document().header.text(0, u"LX") == kRetail, stockDept(), QString(),
                           lines.snapshot(), row);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    {
        RecalcGuard::Pause recalc(lineGuards().recalc);
        sales().takeSerials(lines, row, dialog.chosenRows());
    }
    // All lines are reloaded, not just this one, because several chosen serials can affect more
    // than the current row.
    reloadLines(row);
    refreshTotals(TotalsMode::Line, row);
    return true;
}

void TFormXS_XSD::typedTextRefused(int, const QString &field, const QString &text)
{
    // A typed text that is no number names the column and the text; the cell keeps its value.
    QString caption = field;
    for (const DocumentColumn &c : declaration().columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            caption = c.caption;
    CheckBcdText(CurrentLogin().PriceDecimals, text, caption);
}

void TFormXS_XSD::afterLineAppended(int row)
{
    ReviewLineDefaults(document().lines, row);
}

// ---- State, hot keys, dialogs ----------------------------------------------------------------

void TFormXS_XSD::docStateRefreshed()
{
    // The export needs an audited document; btInvoiceClick tests the same condition again before
    // it writes anything.
    if (m_invoiceButton)
        m_invoiceButton->setEnabled(document().isOpen() && document().isAudited());
    if (m_customer)
        m_customer->stateRefreshed();
    if (m_invoiceType)
        m_invoiceType->setEnabled(isEditable());
}

bool TFormXS_XSD::hotKeyAllowed(DocumentAction action)
{
    // The whole discount changes prices, so it needs the same SJTZ right that applyRights demands
    // for the price columns. Other actions are not restricted here.
    if (action == DocumentAction::WholeDiscount)
        return !IsRightDenied(CurrentLogin(), QStringLiteral("SJTZ"), RightNotice::Silent, &connection());
    return true;
}

bool TFormXS_XSD::ownHotKeyAction(DocumentAction action)
{
    // In review mode, or once the document can no longer be edited, none of these keys is taken,
    // the customer part's included.
    if (isReviewMode() || !isEditable())
        return false;
    switch (action) {
    case DocumentAction::FocusInvoiceType:
        m_invoiceType->setFocus();
        return true;
    case DocumentAction::ManagerDiscount:
        signOffPrices();
        return true;
    default:
        return m_customer->hotKey(action);
    }
}

void TFormXS_XSD::tbCLClick()
{
    Document &doc = document();
    if (!doc.isOpen() || !isEditable())
        return;
    if (!CheckChosen(doc.header.text(0, u"BMBM"), QStringLiteral("部门"))) {
        if (QLineEdit *e = headerEdit(QStringLiteral("BMBM")))
            e->setFocus();
        return;
    }
    // This row is offered to the split and may be used again afterwards. If it is empty or holds
    // the returned pack code, the loose units replace its goods; if it holds P1 while pack P2 was
    // split, they go onto an appended line.
    int row = currentLine();
    auto split = TFormKC_CLD_POS::CreateForLine(this, doc.header, doc.lines, row);
    split->exec();
    // The results are copied before reset destroys the dialog that holds them.
    const QString pack = split->ResultPackCode;
    const QString unit = split->ResultUnitCode;
    const QString batch = split->ResultUnitBatch;
    split.reset();
    // An empty pack code means that nothing was split, so the lines stay as they are.
    if (pack.isEmpty())
        return;
    // The loose units go onto the split line (or an empty one), else onto a new line.
    if (row < 0 || row >= doc.lines.rowCount()
        || (!doc.lines.text(row, u"SPBM").isEmpty() && doc.lines.text(row, u"SPBM") != pack))
        row = appendLine();
    // The line is filled with one loose unit. A negative result from either step ends the method
    // before a batch is set on a line that was not filled.
    if (row < 0 || fillGoodsLine(row, unit, 1) < 0)
        return;
    // The batch is set only if fillGoodsLine did not already pick it, which spares a second round
    // of line rules.
    if (!batch.isEmpty() && doc.lines.text(row, u"SCPH") != batch)
        setLineValue(row, QStringLiteral("SCPH"), batch);
    // The cursor moves only if the grid already has the focus, and the column count is checked
    // first so that index 10 exists.
    if (grid()->hasFocus() && lineModel()->columnCount() > 10)
        grid()->setCurrentIndex(lineModel()->index(row, 10));
}

void TFormXS_XSD::tbBHClick()
{
    TFormXS_BHD::ShowRemembered(this);
}

void TFormXS_XSD::btInvoiceClick()
{
    // The invoice program's file of the audited sale; a failure is only logged.
    const Document &doc = document();
    if (!doc.isOpen() || !doc.isAudited())
        return;
    const QString folder = ProgramPath(QStringLiteral("Invoice"));
    // An empty result means that no file was written, and the folder is then not opened. Header
    // and lines are passed as snapshots, so the export cannot change the open document.
    if (!WriteInvoiceFile(connection(), CurrentLogin(), doc.header.snapshot(), doc.lines.snapshot(), folder).isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The sign-off dialog is given only the document's number, so unsaved edits have to be stored
// first; a failed save ends the attempt.
void TFormXS_XSD::signOffPrices()
{
    // The manager signs on the saved document; the window shows it as stored afterwards.
    if (!quietSave() || document().isAudited())
        return;
    // Copied because openNumber below replaces the open document from which it comes.
    const QString number = document().number;
    {
        // The inner block destroys the dialog before the document is loaded again.
        std::unique_ptr<TFormXS_QDYH> dialog(TFormXS_QDYH::CreateForDJ(this, connection(), number, stockDept()));
        dialog->exec();
    }
    // Loading again brings in what the sign-off stored; otherwise a later save from this window
    // would write the old prices back.
    openNumber(number);
    refreshTotals(TotalsMode::Bulk);
}

void TFormXS_XSD::afterPosted(PostAction action, bool ok)
{
    // The auditor box and the customer's balances are refreshed after any posting action, failed
    // ones included; only the message below needs a successful audit.
    headerPanel().showColumn(QStringLiteral("SHR"));
    m_customer->showBalances();
    // The customer hears of a committed sale; nothing here touches the audit.
    if (action != PostAction::Audit || !ok)
        return;
    CustomerMessages &messages = RunCustomerMessages();
    // The callback captures nothing, because the messages object is obtained by reference and may
    // outlive this window. The dialog therefore takes whichever window is active as its parent.
    messages.showSettingsDialog = [] {
        TFormSendSMS_Option dialog(QApplication::activeWindow());
        dialog.exec();
    };
    SendSaleMessage(connection(), CurrentLogin(), document().header.snapshot(), messages);
}

void TFormXS_XSD::showSettlementHistory()
{
    TFormCX_JSLC dialog(this, connection(), document().header.snapshot(), QStringLiteral("XSD"));
    dialog.exec();
}

void TFormXS_XSD::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, connection(), voucherNumber);
    dialog.exec();
}

// ---- Printing ---------------------------------------------------------------------------------

bool TFormXS_XSD::printAllowed()
{
    // CheckCompanyInfo answers true when something is wrong, hence the negation: printing is
    // allowed only when it has no objection.
    return !CheckCompanyInfo(ReadCompanyInfo(connection()));
}

// Has to run before printVariable, which reads m_printRows for AllRows and for the page subtotal.
void TFormXS_XSD::preparePrint(ResolvedPrintFormat &format)
{
    // Seven rows per page unless the format's registry row says otherwise.
    m_printRows = format.rows > 0 ? format.rows : 7;
    // Written back so that the format and the print variables count the same rows: a format with 0
    // rows prints 7 and AllRows gives 7, while one with 12 keeps 12.
    format.rows = m_printRows;
}

// Answers the variables this document adds to a print format. Names are compared without regard to
// case.
QString TFormXS_XSD::printVariable(const QString &name, int line)
{
    const Document &doc = document();
    if (name.compare(u"AllRows", Qt::CaseInsensitive) == 0)
        return QString::number(m_printRows);
    if (name.compare(u"CurrentXJ", Qt::CaseInsensitive) == 0)
        return PageSubtotal(doc.lines.rows(), QStringLiteral("HJ"), m_printRows, std::max(line, 0)).toString();
    if (name.compare(u"GHSMC", Qt::CaseInsensitive) == 0)
        return LineStockSupplierName(connection(), stockDept(), doc.lines.rows(), line);
    // The text after the five characters of the prefix is a settlement code: JSFS#01 gives the
    // JSJE of the first settlement row whose BM is 01. A method not used in this sale prints as
    // zero, so the form has no gap. The code itself is compared exactly.
    if (name.startsWith(u"JSFS#", Qt::CaseInsensitive)) {
        const QString code = name.mid(5);
        for (int r = 0; r < doc.settlement.rowCount(); ++r)
            if (doc.settlement.text(r, u"BM") == code)
                return doc.settlement.decimal(r, u"JSJE").toString();
        return Decimal().toString();
    }
    // Tells the caller that the name is not one of this window's, which differs from a known
    // variable with an empty value.
    return kNoAnswer;
}

} // namespace meddesk
