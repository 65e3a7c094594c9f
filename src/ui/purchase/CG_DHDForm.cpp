/*
 * Builds the purchase order window on DocumentWindow: a declaration describes its columns, header,
 * references and totals, and the class adds supplier entry, pricing, an extra control row and a
 * device panel. Lines come from the device picker, another order, a replenishment, suggestions or
 * an import; where several fields are copied at once, recalculation is paused and then resumed
 * before a price is worked out. Controls that mirror the document are refreshed while m_ownSync is
 * set, and their handlers test it so that a refresh is not taken for user input. An audited order
 * accepts only the termination mark and the remark.
 */
#include "ui/purchase/CG_DHDForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/purchase/PurchaseOrderKind.h"
#include "documents/purchase/PurchaseOrderLines.h"
#include "documents/purchase/StockInEntry.h"
#include "master/CodeLookups.h"
#include "services/GspChecks.h"
#include "services/ListRoutines.h"
#include "services/PartnerBalance.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/purchase/CG_DHD_ReferForms.h"
#include "ui/purchase/PurchaseWindowParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("DHD");

RowSet OrderDepartmentChoices(DocumentWindow &w)
{
    RowSet rows = OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false);
    // The box takes the plain name.
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, u"MC", rows.value(r, u"MZ"));
    return rows;
}

// Field names are read as Latin-1 and must stay plain ASCII; captions go through UTF-8 because
// they hold Chinese text.
QList<std::pair<QString, QString>> Columns(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<std::pair<QString, QString>> out;
    for (const auto &[field, caption] : list)
        out.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
    return out;
}

QList<std::pair<QString, QString>> OrderListColumns()
{
    return Columns({{"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"}, {"DWMC", "供货商"}, {"ZSL", "总数量"},
                    {"ZJE", "总金额"}, {"ZSE", "总税额"}, {"ZHJ", "总合计"}, {"JBRMC", "经办人"}, {"DHDD", "到货地点"},
                    {"LXR", "联系人"}, {"LXDH", "联系电话"}, {"HTH", "合同号"}, {"ZDR", "制单人"}, {"SHR", "审核人"},
                    {"BZ", "备注"}});
}

// Leaves out the supplier, tax and contract columns of the order list; the reference that uses it
// also has byPartner off.
QList<std::pair<QString, QString>> ReplenishmentListColumns()
{
    return Columns({{"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"}, {"ZSL", "总数量"}, {"ZJE", "总金额"},
                    {"JBRMC", "经办人"}, {"ZDR", "制单人"}, {"SHR", "审核人"}, {"BZ", "备注"}});
}

// The result feeds the base class constructor, so it is complete before any member of TFormCG_DHD
// exists. The choice functions therefore receive the window as an argument when they are called
// instead of capturing it here.
DocumentWindowDeclaration OrderDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind = PurchaseOrderKind();
    d.objectName = QStringLiteral("TFormCG_DHD");
    d.lineKind = LineKind::Purchase;
    const auto sum = GridFooterCell::Sum;
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("CLMC"), QStringLiteral("材料名称"), 80},
        {QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 110},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, sum},
        {QStringLiteral("YJ"), QStringLiteral("原价"), 60, true, false, GridFooterCell::None, true},
        {QStringLiteral("YJ_HS"), QStringLiteral("含税原价"), 60, true, false, GridFooterCell::None, true},
        {QStringLiteral("ZK"), QStringLiteral("折扣(%)"), 50, true, false, GridFooterCell::None, true},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 60, true, false, GridFooterCell::None, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, sum},
        {QStringLiteral("RT"), QStringLiteral("税率(%)"), 50, true, false, GridFooterCell::None, true},
        {QStringLiteral("SE"), QStringLiteral("税额"), 60, true, false, sum, true},
        {QStringLiteral("HJ"), QStringLiteral("价税合计"), 70, true, false, sum, true},
        {QStringLiteral("JS"), QStringLiteral("整件数"), 50, true, false, sum},
        {QStringLiteral("SS"), QStringLiteral("散装数"), 50, true, false, sum},
        {QStringLiteral("YDSL"), QStringLiteral("已到货数量"), 70, false, false, sum},
        {QStringLiteral("WDSL"), QStringLiteral("未到货数量"), 70, false, false, sum},
        {QStringLiteral("PFJ"), QStringLiteral("批发价"), 60},
        {QStringLiteral("LSJ"), QStringLiteral("零售价"), 60},
    };
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        {QStringLiteral("DWDZ"), QStringLiteral("地址："), {}, DocumentAction::None},
        {QStringLiteral("DWDH"), QStringLiteral("联系电话："), {}, DocumentAction::None},
        {QStringLiteral("LXR"), QStringLiteral("联系人："), {}, DocumentAction::None},
        {QStringLiteral("DHDD"), QStringLiteral("到货地点："), {}, DocumentAction::None},
        {QStringLiteral("HTH"), QStringLiteral("合同编号："), {}, DocumentAction::None},
        {QStringLiteral("BMBM"), QStringLiteral("部门："), QStringLiteral("DBLookupComboboxEh_BM"), DocumentAction::FocusDepartment},
        {QStringLiteral("JBRBM"), QStringLiteral("采购人："), QStringLiteral("DBLookupComboboxEh_JBR"), DocumentAction::FocusPerson},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式："), QStringLiteral("DBLookupComboboxEh_JSFS"), DocumentAction::None},
        {QStringLiteral("YJS"), QStringLiteral("预付："), {}, DocumentAction::FocusPrepayment},
    };
    // The lookup lists of the department (sections included, within the user's scope), the
    // purchasers of the department and the prepayment's settlement methods.
    for (DocumentHeaderField &f : d.headerFields) {
        if (f.column == u"BMBM") {
            f.choices = &OrderDepartmentChoices;
            // The header stores the code in the field's own column and the matching name in
            // nameColumn, so both have to be set together, as enterSupplier and settlementChosen
            // do for theirs.
            f.nameColumn = QStringLiteral("BMMC");
        } else if (f.column == u"JBRBM") {
            // The department is read from the document at the time of the call, so the purchasers
            // offered follow the department then entered.
            f.choices = [](DocumentWindow &w) {
                return OrderPurchaserChoices(w.connection(), CurrentLogin(), w.document().header.text(0, u"BMBM"));
            };
            f.nameColumn = QStringLiteral("JBRMC");
        } else if (f.column == u"JSFSBM") {
            f.choices = [](DocumentWindow &w) { return OrderSettlementChoices(w.connection()); };
            f.nameColumn = QStringLiteral("JSFSMC");
        }
    }
    d.totals = PurchaseLineTotals();
    d.settlementHistory = true;
    d.voucherView = true;
    d.approvalCentre = true;
    // The order matters: beforeGoodsLookup walks this list and stops at the first empty column, so
    // the supplier is asked for before the department.
    d.goodsPickerNeeds = {{QStringLiteral("DWBM"), QStringLiteral("供货商")}, {QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.printAmountColumn = QStringLiteral("ZHJ");
    d.importButton = true;
    d.memoAfterAudit = true;
    // referenceChosen recognises an order by the table name DHD_ZB given here and treats every
    // other table as a replenishment. A further reference needs its own branch there.
    DocumentReference orders{QStringLiteral("采购订货单(&D)"), QStringLiteral("采购订货单"), QStringLiteral("DHD_ZB"), 0};
    orders.listColumns = OrderListColumns();
    DocumentReference replenishments{QStringLiteral("销售补货单(&B)"), QStringLiteral("销售补货单"), QStringLiteral("BHD_ZB"), 0};
    replenishments.listColumns = ReplenishmentListColumns();
    replenishments.byPartner = false;
    d.references = {orders, replenishments};
    d.goodsPickerSupplier = true;
    d.offerNewGoods = true;
    d.pictureWithStock = false;
    return d;
}

// Shows a quantity with the decimals of the login; with QtyDecimals at 2, a stock of 3 reads 3.00.
QString qtyText(const Decimal &v)
{
    return v.toFixed(CurrentLogin().QtyDecimals);
}

} // namespace

// The order is fixed: readChoices writes into widgets made by buildOwnParts, and ticking
// m_allDepts there can already run DBEdit_SPBMChange, which needs the whole device panel.
// syncOwnControls then sets the enabled states.
TFormCG_DHD::TFormCG_DHD(QWidget *parent, Connection *db) : DocumentWindow(OrderDeclaration(), parent, db)
{
    buildOwnParts();
    readChoices();
    syncOwnControls();
}

TFormCG_DHD::~TFormCG_DHD() = default;

// Opens the order for review and hides the parts that serve editing. The window belongs to owner
// as a Qt child. The last syncOwnControls runs once review mode is on, so that the date and
// termination controls are disabled.
TFormCG_DHD *TFormCG_DHD::CreateForCheck(QWidget *owner, const QString &number)
{
    auto *w = new TFormCG_DHD(owner);
    w->openForReview(number);
    w->m_devicePanel->hide();
    w->m_lastPrice->hide();
    w->m_allDepts->hide();
    w->m_btTS->hide();
    w->syncOwnControls();
    return w;
}

// Runs once, from the constructor, and extends widgets the base class has already made. Those are
// found by object name, and an extension whose button or panel is not found is left out.
void TFormCG_DHD::buildOwnParts()
{
    // The own tool buttons of the line tool bar, before "退出[&E]".
    if (auto *tools = findChild<QWidget *>(QStringLiteral("ToolPanel"))) {
        m_lineTools = tools;
        auto *row = qobject_cast<QHBoxLayout *>(tools->layout());
        auto *smart = new QToolButton(tools);
        smart->setObjectName(QStringLiteral("tbZNDH"));
        smart->setText(QStringLiteral("智能订货"));
        auto *menu = new QMenu(smart);
        menu->setObjectName(QStringLiteral("PopupMenu2"));
        const std::pair<const char *, const char *> items[] = {
            {"MenuItem_Model", "根据数学模型生成订单(&A)"},
            {"MenuItem_Sales", "根据期间销售数量生成订单(&B)"},
            {"MenuItem_Stocks", "根据最高与最低库存设置生成订单(&C)"}};
        for (int i = 0; i < 3; ++i) {
            QAction *a = menu->addAction(QString::fromUtf8(items[i].second));
            a->setObjectName(QString::fromLatin1(items[i].first));
            // The index is captured by value and becomes the argument of suggestLines: 0 for the
            // model, 1 for sales, 2 for stock limits. Reordering the items means changing the
            // choice there too.
            connect(a, &QAction::triggered, this, [this, i] { suggestLines(i); });
        }
        smart->setMenu(menu);
        smart->setPopupMode(QToolButton::InstantPopup);
        // Counts two places back from the end, so with nine items the button goes to index 7. The
        // clamp keeps the index at 0 when the bar holds fewer than two.
        if (row)
            row->insertWidget(std::max(0, row->count() - 2), smart);
        // The save button stores "整单终止" and the remark alone on an audited order.
        if (auto *save = tools->findChild<QToolButton *>(QStringLiteral("tbSave"))) {
            // Drops the handler the base window attached; otherwise one click would run the base
            // save as well as saveOrder.
            save->disconnect();
            connect(save, &QToolButton::clicked, this, [this] { saveOrder(); });
        }
    }
    // The export title carries the supplier's name.
    if (auto *dc = findChild<QToolButton *>(QStringLiteral("tbDC"))) {
        dc->disconnect();
        connect(dc, &QToolButton::clicked, this, [this] { exportOrder(); });
    }

    // The extra rows are inserted by position, so this relies on the base window having a
    // QVBoxLayout as its layout.
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    auto *extra = new QWidget(this);
    extra->setObjectName(QStringLiteral("OrderPanel"));
    extra->setProperty("Tag", 222);
    auto *er = new QHBoxLayout(extra);
    er->setContentsMargins(0, 0, 0, 0);
    m_btTS = new QPushButton(QStringLiteral("供货商..."), extra);
    m_btTS->setObjectName(QStringLiteral("btTS"));
    m_btTS->setProperty("Tag", 9);
    connect(m_btTS, &QPushButton::clicked, this, [this] { pickSupplier(); });
    er->addWidget(m_btTS);
    er->addWidget(new QLabel(QStringLiteral("交货日期："), extra));
    m_deliveryDate = new QDateEdit(extra);
    m_deliveryDate->setObjectName(QStringLiteral("DateTimePicker_JH"));
    m_deliveryDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_deliveryDate->setCalendarPopup(true);
    // Falls back to today when the login has no working date. The proposal is 30 days later, so 1
    // March gives 31 March; afterLoad hands the date shown here to a new order.
    const QDate working = CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate();
    m_deliveryDate->setDate(working.addDays(30));
    // Connected after the first setDate, so the proposal itself writes nothing. Without the
    // m_ownSync test, merely showing an order would write its delivery date back into the header.
    // The time part is stored as midnight.
    connect(m_deliveryDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_ownSync && document().isOpen() && !document().isAudited())
            setHeaderValue(QStringLiteral("JHRQ"), QDateTime(d, QTime(0, 0)));
    });
    er->addWidget(m_deliveryDate);
    m_terminated = new QCheckBox(QStringLiteral("整单终止"), extra);
    m_terminated->setObjectName(QStringLiteral("DBCheckBox_Terminated"));
    // Unlike the delivery date there is no test for an audited order, because the termination mark
    // may still change then and saveOrder stores it separately.
    connect(m_terminated, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_ownSync && document().isOpen())
            document().header.setValue(0, u"ZZ", on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    er->addWidget(m_terminated);
    const char *balanceNames[] = {"Edit_YUFYE", "Edit_YINFYE", "Edit_YINSYE"};
    const char *balanceCaptions[] = {"预付余额：", "应付余额：", "应收余额："};
    for (int i = 0; i < 3; ++i) {
        er->addWidget(new QLabel(QString::fromUtf8(balanceCaptions[i]), extra));
        m_balances[i] = new QLineEdit(extra);
        m_balances[i]->setObjectName(QString::fromLatin1(balanceNames[i]));
        m_balances[i]->setReadOnly(true);
        er->addWidget(m_balances[i]);
    }
    m_lastPrice = AddLastPriceBox(extra, er);
    // Uses clicked, not toggled: restoring the remembered tick in readChoices must not reprice
    // lines, only a click by the user may.
    connect(m_lastPrice, &QCheckBox::clicked, this, [this] { repriceLines(); });
    er->addStretch();
    main->insertWidget(2, extra);

    // The device panel: purchase records, stock and recent sales of the current line's device.
    m_devicePanel = new QWidget(this);
    m_devicePanel->setObjectName(QStringLiteral("DevicePanel"));
    m_devicePanel->setProperty("Tag", 111);
    auto *dp = new QHBoxLayout(m_devicePanel);
    dp->setContentsMargins(0, 0, 0, 0);
    m_records = new GridModel(this);
    QList<GridColumn> rc;
    const std::pair<const char *, const char *> recordColumns[] = {
        {"RQ", "日期"}, {"SL", "数量"}, {"DJ", "单价"}, {"JE", "金额"}, {"DWMC", "供货商"},
        {"JBRMC", "经办人"}, {"ID", "单号"}, {"BZ", "备注"}};
    // For a login with HideCost the price and amount columns are never created, so the purchase
    // records carry no cost on screen.
    for (const auto &[f, c] : recordColumns) {
        if (CurrentLogin().HideCost && (qstrcmp(f, "DJ") == 0 || qstrcmp(f, "JE") == 0))
            continue;
        GridColumn g;
        g.field = QString::fromLatin1(f);
        g.caption = QString::fromUtf8(c);
        g.readOnly = true;
        if (g.field == u"RQ")
            g.displayFormat = QStringLiteral("YYYY/MM/DD");
        rc.append(g);
    }
    m_records->setColumns(rc);
    m_records->setReadOnly(true);
    m_recordGrid = new QTableView(m_devicePanel);
    m_recordGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_recordGrid->setToolTip(QStringLiteral("采购记录"));
    m_recordGrid->setModel(m_records);
    m_recordGrid->setMaximumHeight(140);
    dp->addWidget(m_recordGrid, 3);
    auto *figures = new QVBoxLayout();
    auto *f1 = new QHBoxLayout();
    f1->addWidget(new QLabel(QStringLiteral("当前库存数量："), m_devicePanel));
    m_stockQty = new QLineEdit(m_devicePanel);
    m_stockQty->setObjectName(QStringLiteral("Edit_KCSL"));
    m_stockQty->setReadOnly(true);
    f1->addWidget(m_stockQty);
    figures->addLayout(f1);
    auto *f2 = new QHBoxLayout();
    f2->addWidget(new QLabel(QStringLiteral("近"), m_devicePanel));
    m_days = new QLineEdit(m_devicePanel);
    m_days->setObjectName(QStringLiteral("Edit_Days"));
    m_days->setMaximumWidth(50);
    f2->addWidget(m_days);
    f2->addWidget(new QLabel(QStringLiteral("天销售数量："), m_devicePanel));
    m_salesQty = new QLineEdit(m_devicePanel);
    m_salesQty->setObjectName(QStringLiteral("Edit_XSSL"));
    m_salesQty->setReadOnly(true);
    f2->addWidget(m_salesQty);
    figures->addLayout(f2);
    m_allDepts = new QCheckBox(QStringLiteral("不分部门显示库存数量与销售数量"), m_devicePanel);
    m_allDepts->setObjectName(QStringLiteral("CheckBox_KCSL"));
    figures->addWidget(m_allDepts);
    dp->addLayout(figures, 2);
    // Goes in before the last item of the window's layout, which thereby stays at the bottom.
    main->insertWidget(main->count() - 1, m_devicePanel);
    connect(m_allDepts, &QCheckBox::toggled, this, [this] { DBEdit_SPBMChange(); });
    connect(m_days, &QLineEdit::editingFinished, this, [this] { DBEdit_SPBMChange(); });
    // The selection model belongs to the model currently set on the grid. Setting another model
    // gives the grid a new selection model, and this connection would have to be made again.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { DBEdit_SPBMChange(); });

    // Supplier entry from the code box; settlement method and prepayment keep the settlement line.
    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // editingFinished also fires when the box is left without typing. The modified flag
            // limits the lookup to typed text, and it is cleared before enterSupplier because
            // messages and focus changes in there can fire the signal again.
            if (!m_ownSync && e->isModified() && document().isOpen() && !document().isAudited()) {
                e->setModified(false);
                enterSupplier(e->text().trimmed(), true);
            }
        });
    ShowPersonNameOnLeave(*this, m_ownSync);
    if (QLineEdit *e = headerEdit(QStringLiteral("JSFSBM")))
        connect(e, &QLineEdit::editingFinished, this, [this] { settlementChosen(); });
    // textEdited reports typing only, so values set by code do not pass through prepaymentChanged.
    if (QLineEdit *e = headerEdit(QStringLiteral("YJS")))
        connect(e, &QLineEdit::textEdited, this, [this] { prepaymentChanged(); });

    connect(this, &DocumentWindow::documentLoaded, this, [this] { syncOwnControls(); });
    // Another number closes the device panel's records.
    connect(this, &DocumentWindow::documentClosed, this, [this] { DBEdit_SPBMChange(); });
}

// Section and keys must match writeChoices. The key DJ holds the tick for the last purchase price
// and KCSL the one for all departments; the sales period falls back to 30 days when nothing is
// stored.
void TFormCG_DHD::readChoices()
{
    IniFile &ini = DefaultIni();
    m_rememberedDHDD = ini.readString(kSection, QStringLiteral("DHDD"));
    m_rememberedLXR = ini.readString(kSection, QStringLiteral("LXR"));
    m_rememberedLXDH = ini.readString(kSection, QStringLiteral("LXDH"));
    m_days->setText(ini.readString(kSection, QStringLiteral("Days1"), QStringLiteral("30")));
    m_lastPrice->setChecked(ini.readBool(kSection, QStringLiteral("DJ"), false));
    m_allDepts->setChecked(ini.readBool(kSection, QStringLiteral("KCSL"), false));
}

// The three header texts come from the members that saveOrder renews, not from the document on
// screen, so an unsaved order does not change what is remembered.
void TFormCG_DHD::writeChoices()
{
    IniFile &ini = DefaultIni();
    ini.writeString(kSection, QStringLiteral("DHDD"), m_rememberedDHDD);
    ini.writeString(kSection, QStringLiteral("LXR"), m_rememberedLXR);
    ini.writeString(kSection, QStringLiteral("LXDH"), m_rememberedLXDH);
    ini.writeString(kSection, QStringLiteral("Days1"), m_days->text());
    ini.writeBool(kSection, QStringLiteral("DJ"), m_lastPrice->isChecked());
    ini.writeBool(kSection, QStringLiteral("KCSL"), m_allDepts->isChecked());
}

// Brings the controls in line with the document: open or closed, audited, under review. Call it
// after anything that changes one of these states. m_ownSync is set around the setters because
// they fire the same signals as the user's input.
void TFormCG_DHD::syncOwnControls()
{
    m_ownSync = true;
    const Document &doc = document();
    const bool open = doc.isOpen();
    const bool audited = doc.isAudited();
    m_terminated->setChecked(open && doc.header.text(0, u"ZZ") == u"T");
    // Stays enabled on an audited order, where termination can still be stored; the date and the
    // supplier button below do not.
    m_terminated->setEnabled(open && !isReviewMode());
    m_deliveryDate->setEnabled(open && !audited && !isReviewMode());
    m_btTS->setEnabled(open && !audited && !isReviewMode());
    // An order without a delivery date leaves the control at the date it showed before.
    if (open && doc.header.dateTime(0, u"JHRQ").isValid())
        m_deliveryDate->setDate(doc.header.dateTime(0, u"JHRQ").date());
    for (const char *name : {"tbZNDH", "tbCK", "tbImport"})
        if (auto *b = findChild<QToolButton *>(QString::fromLatin1(name)))
            b->setEnabled(open && !audited);
    m_ownSync = false;
    // Runs after the flag is released; the balance boxes are read-only and have no handlers to
    // hold back.
    showBalances();
}

// Only a new order receives defaults; for an existing one the stored values stand and just the
// controls follow.
void TFormCG_DHD::afterLoad(LoadResult result)
{
    // The business scope belongs to the supplier last entered; enterSupplier sets it again for the
    // next one.
    m_supplierScope.clear();
    if (result == LoadResult::New) {
        setHeaderValue(QStringLiteral("DHDD"), m_rememberedDHDD);
        setHeaderValue(QStringLiteral("LXR"), m_rememberedLXR);
        setHeaderValue(QStringLiteral("LXDH"), m_rememberedLXDH);
        setHeaderValue(QStringLiteral("ZZ"), QStringLiteral("F"));
        setHeaderValue(QStringLiteral("JHRQ"), QDateTime(m_deliveryDate->date(), QTime(0, 0)));
        // Comes after the remembered texts on purpose: enterSupplier overwrites the contact LXR
        // with the supplier's own, while DHDD and LXDH keep the remembered values. An unknown
        // default code is skipped without a message.
        const QString supplier = CurrentLogin().DefaultSupplier.trimmed();
        if (!supplier.isEmpty())
            enterSupplier(supplier, false);
    }
    syncOwnControls();
}

// No supplier leaves the boxes blank, while a supplier with a zero balance shows 0.00, so the two
// cases can be told apart.
void TFormCG_DHD::showBalances()
{
    const Document &doc = document();
    std::optional<PartnerBalances> b;
    if (doc.isOpen() && !doc.header.text(0, u"DWBM").isEmpty())
        b = ReadPartnerBalances(connection(), doc.header.text(0, u"DWBM"));
    const Decimal values[] = {b ? b->yufye : Decimal(), b ? b->yinfye : Decimal(), b ? b->yinsye : Decimal()};
    for (int i = 0; i < 3; ++i)
        m_balances[i]->setText(b ? values[i].toFixed(2) : QString());
}

// Makes text the supplier of the order. All checks come before the first header write, so a false
// return leaves the previous supplier in place. With typed set, the text goes through the partner
// lookup with its message; otherwise it must be the code of an active partner and a miss is
// silent.
bool TFormCG_DHD::enterSupplier(const QString &text, bool typed)
{
    if (text.isEmpty() || !document().isOpen() || document().isAudited())
        return false;
    Connection &db = connection();
    const LoginContext &login = CurrentLogin();
    RowSet partner;
    if (typed) {
        if (LookupPartnerByText(db, text, partner, true, true, QStringLiteral("无符合条件的供货商！")) != TextLookup::Found
            || partner.isEmpty()) {
            if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
                e->setFocus();
            return false;
        }
    } else {
        partner = ActivePartnerRow(db, text);
        if (partner.isEmpty())
            return false;
    }
    const QString bm = partner.text(0, u"BM");
    // A true result means refused. The qualification is judged on the date of the order, not on
    // today's.
    if (CheckSupplierQualification(db, bm, static_cast<int>(partner.integer(0, u"DWLX")),
                                   document().header.dateTime(0, u"RQ").date(), login.GspCheckEnabled))
        return false;
    // Kept for acceptGoods, which checks each later device against this supplier's scope.
    m_supplierScope = partner.text(0, u"JYFW");
    setHeaderValue(QStringLiteral("DWBM"), bm);
    setHeaderValue(QStringLiteral("DWMC"), partner.value(0, u"MC"));
    setHeaderValue(QStringLiteral("DWDZ"), partner.value(0, u"DZ"));
    setHeaderValue(QStringLiteral("DWDH"), (partner.text(0, u"DH") + QStringLiteral(" ") + partner.text(0, u"SJ")).trimmed());
    setHeaderValue(QStringLiteral("LXR"), partner.value(0, u"LXR"));
    // The supplier's own department and purchaser take precedence, the logged-in user's fill the
    // gaps. The department goes first because the choice of purchasers is read by BMBM.
    const QString dept = partner.text(0, u"LLBM").isEmpty() ? login.UserDept : partner.text(0, u"LLBM");
    applyDepartment(dept);
    const QString person = partner.text(0, u"LLR").isEmpty() ? login.UserCode : partner.text(0, u"LLR");
    setHeaderValue(QStringLiteral("JBRBM"), person);
    const QVariant personName = EmployeeName(db, person);
    setHeaderValue(QStringLiteral("JBRMC"), personName.isValid() ? personName : QVariant());
    showBalances();
    // Has to follow the header writes, since both the last purchase price and the agreement price
    // are looked up for the supplier in the header.
    repriceLines();
    return true;
}

// A picked code takes the same path as a typed one, so the qualification check and the defaults
// apply to it as well. Cancelling or an empty code returns false and changes nothing.
bool TFormCG_DHD::pickSupplier()
{
    const Document &doc = document();
    if (!doc.isOpen() || doc.isAudited() || isReviewMode())
        return false;
    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        e->setFocus();
    QString code;
    QString name;
    if (!ChoosePartner(QStringLiteral("GHS"), code, name) || code.trimmed().isEmpty())
        return false;
    return enterSupplier(code.trimmed(), true);
}

// True tells the caller that the key is used up, even if the user then cancels the picker; false
// leaves the action to the normal handling.
bool TFormCG_DHD::ownHotKeyAction(DocumentAction action)
{
    if (action != DocumentAction::PickPartner || isReviewMode() || !document().isOpen() || document().isAudited())
        return false;
    pickSupplier();
    return true;
}

// Joins the company name, the caption and, after a hyphen, the supplier's name. The title of the
// document kind steps in when the declaration has no caption.
QString TFormCG_DHD::exportTitle() const
{
    const QString caption = declaration().caption.isEmpty() ? kind().title : declaration().caption;
    return CurrentLogin().CompanyName + caption + QStringLiteral("-") + document().header.text(0, u"DWMC");
}

bool TFormCG_DHD::exportOrder()
{
    Document &doc = document();
    if (!doc.isOpen() || IsDocRightDenied(kind().rights(), QStringLiteral("Export")))
        return false;
    // An order still open for editing is saved first, so the sheet matches what is stored. The
    // lines are reloaded whether or not that worked, with the row of the failure passed along, and
    // a failed save stops the export.
    if (!doc.isAudited()) {
        CheckFailure failure;
        const bool ok = service().save(doc, SaveMode::Quiet, &failure);
        reloadLines(failure.row);
        if (!ok)
            return false;
    }
    return ExportToExcel(grid(), exportTitle(), QStringLiteral("黑体"), 18);
}

void TFormCG_DHD::showSettlementHistory()
{
    TFormCX_JSLC dialog(this, connection(), document().header.snapshot(), QStringLiteral("DHD"));
    dialog.exec();
}

void TFormCG_DHD::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, connection(), voucherNumber);
    dialog.exec();
}

// Two ways to save. An audited order goes through SaveAuditedOrder with the termination mark and
// remark alone; any other is saved as a whole by the base class. False can also mean that there
// was nothing to save.
bool TFormCG_DHD::saveOrder()
{
    Document &doc = document();
    if (doc.isOpen() && doc.isAudited() && !isReviewMode()) {
        // With neither field changed there is nothing to write, so the database is not touched.
        if (!doc.header.isChanged(0, doc.header.indexOf(u"ZZ")) && !doc.header.isChanged(0, doc.header.indexOf(u"BZ")))
            return false;
        if (!SaveAuditedOrder(connection(), doc.number, doc.header.text(0, u"ZZ") == u"T", doc.header.text(0, u"BZ")))
            return false;
        // Only after the write succeeded: from here the stored values count as the unchanged
        // state, and a second click finds no change.
        doc.header.acceptChanges();
        return true;
    }
    if (!saveDocument())
        return false;
    // Taken over only from a successful save; afterLoad fills the next new order with them.
    m_rememberedDHDD = doc.header.text(0, u"DHDD");
    m_rememberedLXR = doc.header.text(0, u"LXR");
    m_rememberedLXDH = doc.header.text(0, u"LXDH");
    return true;
}

void TFormCG_DHD::afterPosted(PostAction, bool ok)
{
    if (!ok || !document().isOpen())
        return;
    // WJS and the supplier's balances changed inside the posting: show the stored order.
    const QString number = document().number;
    // Works on a copy of the number, because opening it reloads the very document it was read
    // from. A failed posting has returned before this, leaving the screen as it was.
    openNumber(number);
    refreshDocState();
    syncOwnControls();
}

// Turns the chosen settlement method into the order's settlement line, with the prepayment as its
// amount: YJS 500 gives JSJE 500.
void TFormCG_DHD::settlementChosen()
{
    Document &doc = document();
    if (m_ownSync || !doc.isOpen() || doc.isAudited())
        return;
    const QString code = doc.header.text(0, u"JSFSBM").trimmed();
    if (code.isEmpty())
        return;
    const RowSet m = OrderSettlementMethod(connection(), code);
    if (m.isEmpty()) {
        // Only a method of the list is taken.
        setHeaderValue(QStringLiteral("JSFSBM"), QVariant());
        setHeaderValue(QStringLiteral("JSFSMC"), QVariant());
        return;
    }
    setHeaderValue(QStringLiteral("JSFSMC"), m.value(0, u"MC"));
    WriteMethodLine(doc.settlement, doc.number, m, QStringLiteral("JSJE"), doc.header.decimal(0, u"YJS"));
}

// Only adjusts a settlement line that exists. If the amount is typed before the method,
// settlementChosen later writes the line with that amount, so either order of entry ends at the
// same figure.
void TFormCG_DHD::prepaymentChanged()
{
    Document &doc = document();
    if (doc.isOpen() && !doc.isAudited() && doc.settlement.rowCount() > 0)
        doc.settlement.setValue(0, u"JSJE", QVariant::fromValue(doc.header.decimal(0, u"YJS")));
}

bool TFormCG_DHD::beforeGoodsLookup(int)
{
    // A typed device needs the supplier, then the department, as the picker does.
    for (const auto &[column, caption] : declaration().goodsPickerNeeds) {
        // CheckRequired returns true when the value is missing. The focus then moves to that field
        // and the lookup is dropped.
        if (CheckRequired(document().header.text(0, column).trimmed(), caption)) {
            if (QLineEdit *e = headerEdit(column))
                e->setFocus();
            return false;
        }
    }
    return true;
}

bool TFormCG_DHD::acceptGoods(int, const RowSet &goods)
{
    return !PurchaseGoodsRefused(connection(), goods, m_supplierScope);
}

// Sets the discount to 100 percent first, so the price is taken in full, then writes it to the
// column the login tracks, DJ by default, and lets recalcLineField derive the rest from there.
// With no tracked field and a price of 12.5 the line gets ZK 100 and DJ 12.5.
void TFormCG_DHD::priceFromGoods(int row, const Decimal &price)
{
    DocumentRows &lines = document().lines;
    lines.setValue(row, u"ZK", QVariant::fromValue(Decimal(100)));
    const QString track = CurrentLogin().JJTrackField.isEmpty() ? QStringLiteral("DJ") : CurrentLogin().JJTrackField;
    lines.setValue(row, track, QVariant::fromValue(price));
    recalcLineField(row, track);
}

// Tries the last purchase price for one line, which is handed to LastPurchasePrice together with
// the header. Returns false for a price of zero or less, the sign for callers to go on to their
// next source; otherwise the line is recalculated from its quantity.
bool TFormCG_DHD::lastSupplierPrice(int row)
{
    Document &doc = document();
    const Decimal price = LastPurchasePrice(connection(), doc.header.rows(), 0, doc.lines.line(row), CurrentLogin(),
                                            LastPriceFill::AboveZero);
    if (!(price > Decimal(0)))
        return false;
    recalcLineField(row, QStringLiteral("SL"));
    return true;
}

// Applies the supplier's prices to all lines, but only while the last-price box is ticked and the
// order can be edited. Called after a change of supplier and on a click on the box.
void TFormCG_DHD::repriceLines()
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited() || isReviewMode() || !m_lastPrice->isChecked())
        return;
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        // A blank line is passed over without a query, and a line that found its last price is
        // already done. The others take the agreement price, or the device's JJ when that is zero.
        const QString code = doc.lines.text(r, u"SPBM");
        if (code.isEmpty() || lastSupplierPrice(r))
            continue;
        Decimal price = AgreementPrice(connection(), doc.header.text(0, u"DWBM"), code);
        if (price.isZero())
            price = GoodsFieldValue(connection(), QStringLiteral("JJ"), code);
        priceFromGoods(r, price);
    }
    reloadLines();
    refreshTotals();
}

// Completes a line after a device was put on it: clears what belonged to the former device,
// settles the tax rate, then finds a price.
void TFormCG_DHD::afterGoodsFilled(int row, const RowSet &goods)
{
    DocumentRows &lines = document().lines;
    const LoginContext &login = CurrentLogin();
    {
        // The pause covers this block only. It must end before the pricing below, which depends on
        // recalculation.
        RecalcGuard::Pause pause(lineGuards().recalc);
        lines.setValue(row, u"YDSL", QVariant());
        lines.setValue(row, u"YJ", QVariant());
        lines.setValue(row, u"YJ_HS", QVariant());
        // The default rate fills in only for a device without one: RT 0 with a default of 13 gives
        // 13, while a device rate of 9 stays 9.
        if (login.DefaultTaxRate > Decimal(0) && goods.decimal(0, u"RT").isZero())
            lines.setValue(row, u"RT", QVariant::fromValue(login.DefaultTaxRate));
    }
    if (m_lastPrice->isChecked() && lastSupplierPrice(row)) {
        lines.setValue(row, u"WDSL", QVariant::fromValue(lines.decimal(row, u"SL") - lines.decimal(row, u"YDSL")));
        showLine(row);
        return;
    }
    // The first source that is not zero wins: agreement price, then GZJ, then JJ. With 0, 0 and
    // 8.5 the line is priced at 8.5.
    Decimal price = AgreementPrice(connection(), document().header.text(0, u"DWBM"), goods.text(0, u"BM"));
    if (price.isZero())
        price = goods.decimal(0, u"GZJ");
    if (price.isZero())
        price = goods.decimal(0, u"JJ");
    priceFromGoods(row, price);
    lines.setValue(row, u"WDSL", QVariant::fromValue(lines.decimal(row, u"SL") - lines.decimal(row, u"YDSL")));
    showLine(row);
}

bool TFormCG_DHD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    if (field != u"YJ" && field != u"DJ")
        return true;
    const Decimal typed = Decimal::fromVariant(value);
    const Decimal agreed = AgreementPrice(connection(), document().header.text(0, u"DWBM"),
                                          document().lines.text(row, u"SPBM"));
    return !WarnIf(agreed > Decimal(0) && agreed < typed, QStringLiteral("该价格高于协议价，你无权修改！"));
}

void TFormCG_DHD::totalsRefreshed()
{
    // The open quantity follows the ordered one.
    DocumentRows &lines = document().lines;
    for (int r = 0; r < lines.rowCount(); ++r) {
        // With 10 ordered and 4 arrived the line shows 6. An empty WDSL is tested separately
        // because it would compare equal to a difference of 0 and stay blank. Writing only on a
        // difference spares redrawing lines that already fit.
        const Decimal wdsl = lines.decimal(r, u"SL") - lines.decimal(r, u"YDSL");
        if (lines.decimal(r, u"WDSL") != wdsl || lines.value(r, u"WDSL").isNull()) {
            lines.setValue(r, u"WDSL", QVariant::fromValue(wdsl));
            showLine(r);
        }
    }
}

// Returns the line the next device goes to: the current one if it has no device code, otherwise a
// new one at the end. Callers must fill SPBM before calling again, or they get the same line back.
int TFormCG_DHD::targetLine()
{
    DocumentRows &lines = document().lines;
    const int current = currentLine();
    if (current >= 0 && current < lines.rowCount() && lines.text(current, u"SPBM").isEmpty())
        return current;
    const int row = lines.appendRow();
    lines.setValue(row, u"ID", document().number);
    // The row is already appended when it is counted, so a fourth line gets number 4.
    lines.setValue(row, u"XH", static_cast<long long>(lines.rowCount()));
    reloadLines(row);
    return row;
}

// Copies a chosen source document into the order. Lines are added to those already there; nothing
// is replaced except a blank current line.
void TFormCG_DHD::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty())
        return;
    DocumentRows &lines = document().lines;
    const LoginContext &login = CurrentLogin();
    if (reference.table == u"DHD_ZB") {
        const RowSet source = OrderReferenceLines(connection(), sourceNumber);
        // Lasts for the whole copy, so quantities, prices and amounts arrive as the source order
        // has them instead of being worked out again after each field.
        RecalcGuard::Pause pause(lineGuards().recalc);
        for (int s = 0; s < source.rowCount(); ++s) {
            const int row = targetLine();
            for (const RowSetColumn &c : source.columns())
                lines.setValue(row, c.name, source.value(s, c.name));
            // What arrived belongs to the source order; the copy starts with nothing received.
            lines.setValue(row, u"YDSL", QVariant());
        }
    } else {
        const RowSet source = ReplenishmentLines(connection(), sourceNumber);
        // A replenishment is first brought into the shape of a suggestion list, so that
        // takeSuggestions can price it and apply the tax rate by the same rules.
        RowSet proposal = EmptySuggestions(SuggestionKind::Sales);
        for (int s = 0; s < source.rowCount(); ++s) {
            const int r = proposal.appendRow();
            proposal.setValue(r, u"SPBM", source.value(s, u"BM"));
            proposal.setValue(r, u"SPMC", source.value(s, u"MC"));
            for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW", "MJSL", "PFJ", "LSJ", "RT"})
                proposal.setValue(r, QString::fromLatin1(c), source.value(s, QString::fromLatin1(c)));
            proposal.setValue(r, u"CB", source.value(s, u"CB_FLAG"));
            proposal.setValue(r, u"DHSL", source.value(s, u"SL"));
            // GZJ counts only above zero: GZJ 0 and JJ 6 propose 6, GZJ 5 and JJ 6 propose 5.
            const Decimal gzj = source.decimal(s, u"GZJ");
            proposal.setValue(r, u"DHDJ", QVariant::fromValue(gzj > Decimal(0) ? gzj : source.decimal(s, u"JJ")));
        }
        takeSuggestions(proposal);
        (void)login;
        // takeSuggestions has already reloaded the lines and refreshed the totals, so the steps
        // below are for the order branch only.
        return;
    }
    reloadLines(0);
    refreshTotals();
}

// Adds one order line per suggestion, used for the suggestion dialogs and for replenishments. The
// rows must carry the proposed quantity in DHSL and the proposed price in DHDJ.
void TFormCG_DHD::takeSuggestions(const RowSet &rows)
{
    DocumentRows &lines = document().lines;
    const LoginContext &login = CurrentLogin();
    for (int s = 0; s < rows.rowCount(); ++s) {
        const int row = targetLine();
        {
            RecalcGuard::Pause pause(lineGuards().recalc);
            for (const char *c : {"SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW", "MJSL", "CB", "PFJ", "LSJ"})
                lines.setValue(row, QString::fromLatin1(c), rows.value(s, QString::fromLatin1(c)));
            // Nothing has arrived on a new line, so the open quantity equals the ordered one: a
            // proposal of 20 sets both to 20.
            lines.setValue(row, u"SL", rows.value(s, u"DHSL"));
            lines.setValue(row, u"WDSL", rows.value(s, u"DHSL"));
            lines.setValue(row, u"YDSL", QVariant());
            Decimal rt = rows.decimal(s, u"RT");
            if (rt.isZero() && login.DefaultTaxRate > Decimal(0))
                rt = login.DefaultTaxRate;
            lines.setValue(row, u"RT", QVariant::fromValue(rt));
        }
        // Runs after the pause has ended, with quantity, MJSL and tax rate in place. The price
        // follows last, so that the amounts come from a line that is otherwise complete.
        recalcLineField(row, QStringLiteral("SL"));
        priceFromGoods(row, rows.decimal(s, u"DHDJ"));
    }
    reloadLines(0);
    refreshTotals();
}

// Opens the suggestion dialog for which and takes over its rows. The department is required
// because the dialogs work on stockDept(). Returns false if the order cannot be edited, the dialog
// is cancelled or it gives no rows.
bool TFormCG_DHD::suggestLines(int which)
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited() || isReviewMode())
        return false;
    if (CheckRequired(doc.header.text(0, u"BMBM").trimmed(), QStringLiteral("部门"))) {
        if (QLineEdit *e = headerEdit(QStringLiteral("BMBM")))
            e->setFocus();
        return false;
    }
    const QString supplier = doc.header.text(0, u"DWBM");
    std::unique_ptr<CG_DHD_ReferForm> dialog;
    if (which == 0)
        dialog = std::make_unique<TFormCG_DHD_ReferMX>(this, supplier, stockDept(), &connection());
    else if (which == 1)
        dialog = std::make_unique<TFormCG_DHD_ReferXS>(this, supplier, stockDept(), &connection());
    else
        dialog = std::make_unique<TFormCG_DHD_ReferKC>(this, supplier, stockDept(), &connection());
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The rows are copied out before the dialog is destroyed; takeSuggestions then runs without
    // it.
    const RowSet rows = dialog->result();
    dialog.reset();
    if (rows.isEmpty())
        return false;
    takeSuggestions(rows);
    return true;
}

// Completes imported lines, which may carry only part of their fields. Values given in the import
// are kept where they are present, and gaps are filled from the device record or by calculation.
// Lines without a device code are skipped.
void TFormCG_DHD::afterImport(int)
{
    DocumentRows &lines = document().lines;
    const LoginContext &login = CurrentLogin();
    const QString track = login.JJTrackField.isEmpty() ? QStringLiteral("DJ") : login.JJTrackField;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString code = lines.text(r, u"SPBM").trimmed();
        if (code.isEmpty())
            continue;
        // An unknown code gives an empty row; the line then keeps its imported texts, and a
        // missing price stays at zero.
        const RowSet g = DeviceRow(connection(), code);
        {
            RecalcGuard::Pause pause(lineGuards().recalc);
            if (!g.isEmpty()) {
                const std::pair<const char *, const char *> fill[] = {
                    {"SPMC", "MC"}, {"XHGG", "XHGG"}, {"CLMC", "CLMC"}, {"SCCJ", "SCCJ"}, {"ZCZH", "ZCZH"},
                    {"YXQX", "YXQX"}, {"JLDW", "JLDW"}, {"MJSL", "MJSL"}, {"CB", "CB_FLAG"}};
                for (const auto &[to, from] : fill)
                    if (lines.value(r, QString::fromLatin1(to)).isNull() || lines.text(r, QString::fromLatin1(to)).isEmpty())
                        lines.setValue(r, QString::fromLatin1(to), g.value(0, QString::fromLatin1(from)));
            }
        }
        // The sum only tells whether any pack figure was given. SL 25 with JS and SS empty is
        // recalculated from SL; JS 2 and SS 5 without SL are recalculated from SS. If both sides
        // are filled, neither is touched.
        const Decimal packs = lines.decimal(r, u"JS") + lines.decimal(r, u"SS");
        if (lines.decimal(r, u"SL") > Decimal(0) && packs.isZero())
            recalcLineField(r, QStringLiteral("SL"));
        else if (lines.decimal(r, u"SL").isZero() && packs > Decimal(0))
            recalcLineField(r, QStringLiteral("SS"));
        // Looks up a price only if the import gave none in the tracked column: GZJ first, then JJ.
        // The tax rate is settled before priceFromGoods because the recalculation works with it.
        if (lines.decimal(r, track).isZero()) {
            Decimal price = g.isEmpty() ? Decimal() : g.decimal(0, u"GZJ");
            if (price.isZero() && !g.isEmpty())
                price = g.decimal(0, u"JJ");
            if (lines.decimal(r, u"RT").isZero() && login.DefaultTaxRate > Decimal(0))
                lines.setValue(r, u"RT", QVariant::fromValue(login.DefaultTaxRate));
            priceFromGoods(r, price);
        }
        // An amount without a total is completed by adding the tax, so JE 100 and SE 13 give HJ
        // 113, passed through CheckRange. A line without an amount is worked out again from its
        // tracked price.
        if (!lines.decimal(r, u"JE").isZero() && lines.decimal(r, u"HJ").isZero())
            lines.setValue(r, u"HJ", QVariant::fromValue(CheckRange(QStringLiteral("价税合计"),
                                                                    lines.decimal(r, u"JE") + lines.decimal(r, u"SE"))));
        else if (lines.decimal(r, u"JE").isZero())
            priceFromGoods(r, lines.decimal(r, track));
        lines.setValue(r, u"WDSL", QVariant::fromValue(lines.decimal(r, u"SL") - lines.decimal(r, u"YDSL")));
    }
}

// Refreshes the device panel for the current line; called on a change of line, of the day count or
// of the department box, and when the document closes.
void TFormCG_DHD::DBEdit_SPBMChange()
{
    const int row = currentLine();
    const Document &doc = document();
    // The row is checked against the document before it is read, as the grid's current line may be
    // absent or beyond the lines. A closed document gives an empty code, which clears the panel.
    const QString code = doc.isOpen() && row >= 0 && row < doc.lines.rowCount() ? doc.lines.text(row, u"SPBM") : QString();
    if (code.isEmpty()) {
        m_records->setRowSet(RowSet());
        m_stockQty->clear();
        m_salesQty->clear();
        return;
    }
    // An empty department stands for all of them. It narrows the stock and sales figures only; the
    // purchase records are read by device code alone.
    const QString dept = m_allDepts->isChecked() ? QString() : stockDept();
    m_records->setRowSet(PurchaseRecords(connection(), code));
    m_stockQty->setText(qtyText(DeviceStock(connection(), code, dept)));
    // The day count is passed on as typed. Without a result the box stays blank, so it cannot be
    // mistaken for sales of zero.
    const std::optional<Decimal> sold = DeviceRecentSales(connection(), code, dept, m_days->text());
    m_salesQty->setText(sold ? qtyText(*sold) : QString());
}

} // namespace meddesk
