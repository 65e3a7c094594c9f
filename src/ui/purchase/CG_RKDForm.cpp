/*
 * Runs the purchase stock-in window on top of DocumentWindow: a declaration passed to the base
 * constructor fixes columns, header boxes and reference sources, and the overrides add supplier,
 * price, warehouse and payment behaviour. Applying a supplier fills the header and sets the scope
 * that goods are tested against; goods then get a warehouse and a price, and the line totals lead
 * into the payment amounts. The m_busy flag keeps box handlers quiet while code sets values, and
 * m_appliedSupplier and m_appliedMethod hold what was last applied, so leaving an unchanged box
 * does nothing. Loading a document resets this state first, because the later steps read it.
 */
#include "ui/purchase/CG_RKDForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/purchase/AcceptanceKind.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "documents/purchase/StockInAudit.h"
#include "documents/purchase/StockInEntry.h"
#include "master/CodeLookups.h"
#include "master/Devices.h"
#include "services/Defaults.h"
#include "services/GspChecks.h"
#include "services/ListRoutines.h"
#include "services/PriceLookups.h"
#include "services/SettlementMethods.h"
#include "services/TextLookups.h"
#include "sql/Connection.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/purchase/PurchaseWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace meddesk {

namespace {

// The position in this list is the value kept in PJLX, both in the header and in the ini file: 0
// is 收据, 1 is 普通发票, 2 is 增值税发票. Reordering the entries would change the meaning of stored
// documents.
const QStringList kInvoiceTypes = {QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")};

// Names the price column that leads a line's recalculation. The login decides it, and an empty
// setting falls back to DJ; every place that writes or recalculates a line price goes through here
// so that they agree on the column.
QString trackField()
{
    const QString f = CurrentLogin().JJTrackField;
    return f.isEmpty() ? QStringLiteral("DJ") : f;
}

// A list of fixed values for a header box (the code is the value).
RowSet FixedChoices(const QStringList &values)
{
    RowSet rows(QList<RowSetColumn>{{QStringLiteral("BM")}, {QStringLiteral("MC")}});
    // The rows carry a value in BM alone; MC is present as a column but stays unset.
    for (const QString &v : values) {
        const int r = rows.appendRow();
        rows.setValue(r, u"BM", v);
    }
    return rows;
}

// Evaluated in the constructor's initializer list, before the window's own members exist. For that
// reason the choice lambdas take the window as a parameter instead of capturing it. The login is
// read here once, so the adjustment right and the tracking column in the declaration stay as they
// were when the window was created.
DocumentWindowDeclaration StockInWindowDeclaration()
{
    const LoginContext &login = CurrentLogin();
    DocumentWindowDeclaration d;
    d.kind = PurchaseStockInKind();
    d.objectName = QStringLiteral("TFormCG_RKD");
    d.caption = QStringLiteral("采购入库单");
    d.lineKind = LineKind::Purchase;
    d.offerNewGoods = true;
    using F = GridFooterCell;
    d.columns = {
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("XHGG"), QStringLiteral("型号规格"), 90},
        {QStringLiteral("CLMC"), QStringLiteral("材料名称"), 70},
        {QStringLiteral("SCCJ"), QStringLiteral("生产厂家"), 100},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80, true},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80, true},
        {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80, true},
        {QStringLiteral("MJRQ"), QStringLiteral("灭菌日期"), 80, true},
        {QStringLiteral("MJXQ"), QStringLiteral("灭菌效期"), 80, true},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 90, true, true},
        {QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 90, true},
        {QStringLiteral("MJSL"), QStringLiteral("每件数量"), 60},
        {QStringLiteral("JS"), QStringLiteral("件数"), 50, true, false, F::Sum},
        {QStringLiteral("SS"), QStringLiteral("散数"), 50, true, false, F::Sum},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, F::Sum},
        {QStringLiteral("YJ"), QStringLiteral("原价"), 60, true},
        {QStringLiteral("YJ_HS"), QStringLiteral("含税原价"), 60, true},
        {QStringLiteral("ZK"), QStringLiteral("折扣%"), 50, true},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 60, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, F::Sum},
        {QStringLiteral("RT"), QStringLiteral("税率%"), 50, true},
        {QStringLiteral("SE"), QStringLiteral("税额"), 60, true, false, F::Sum},
        {QStringLiteral("HJ"), QStringLiteral("价税合计"), 70, true, false, F::Sum},
        {QStringLiteral("ZKJE"), QStringLiteral("折扣金额"), 60, false, false, F::Sum},
        {QStringLiteral("PFJ"), QStringLiteral("批发价"), 60, true},
        {QStringLiteral("LSJ"), QStringLiteral("零售价"), 60, true},
        {QStringLiteral("CKBM"), QStringLiteral("仓库编码"), 60, true, true},
        {QStringLiteral("CKMC"), QStringLiteral("仓库名称"), 80},
        {QStringLiteral("HWBH"), QStringLiteral("货位编号"), 60, true},
        {QStringLiteral("CCTJ"), QStringLiteral("储存条件"), 70},
        {QStringLiteral("YSTJ"), QStringLiteral("运输条件"), 70},
        {QStringLiteral("WD"), QStringLiteral("温度"), 50, true},
        {QStringLiteral("SD"), QStringLiteral("湿度"), 50, true},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 120, true},
    };
    // Asked silently, since this merely shapes the window. When the right is denied, the TJE box
    // below becomes read-only and loses its focus action, so the hot key cannot lead into it.
    const bool noAdjust = IsRightDenied(login, QStringLiteral("JETJ"), RightNotice::Silent);
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        {QStringLiteral("DWDZ"), QStringLiteral("地址："), {}, DocumentAction::None},
        {QStringLiteral("DWDH"), QStringLiteral("联系电话："), {}, DocumentAction::None},
        {QStringLiteral("BMBM"), QStringLiteral("部门："), QStringLiteral("DBLookupComboboxEh_BM"), DocumentAction::FocusDepartment},
        {QStringLiteral("JBRBM"), QStringLiteral("入库人："), QStringLiteral("DBLookupComboboxEh_JBR"), DocumentAction::FocusPerson},
        {QStringLiteral("JSFSBM"), QStringLiteral("结算方式："), QStringLiteral("DBLookupComboboxEh_JSFS"), DocumentAction::FocusSettlementMethod},
        {QStringLiteral("FKQX"), QStringLiteral("付款期限："), {}, DocumentAction::FocusPaymentTerm},
        {QStringLiteral("PJHM"), QStringLiteral("发票号码："), {}, DocumentAction::FocusInvoiceNumber},
        {QStringLiteral("YT"), QStringLiteral("用途："), {}, DocumentAction::None},
        {QStringLiteral("ZDZK"), QStringLiteral("整单折扣："), {}, DocumentAction::None},
        {QStringLiteral("ZHJ"), QStringLiteral("合计："), {}, DocumentAction::None, true},
        {QStringLiteral("TJE"), QStringLiteral("调减："), {}, noAdjust ? DocumentAction::None : DocumentAction::FocusAdjustment, noAdjust},
        {QStringLiteral("YJS"), QStringLiteral("应结算："), {}, DocumentAction::None, true},
        {QStringLiteral("XJS"), QStringLiteral("本次现付："), {}, DocumentAction::FocusPaidNow},
        {QStringLiteral("WJS"), QStringLiteral("未结算："), {}, DocumentAction::None, true},
        {QStringLiteral("ID_DHD"), QStringLiteral("订单号："), {}, DocumentAction::None, true},
    };
    // The lists are attached by column name after the table is built. A column renamed in the
    // table but not here would lose its list without any error.
    for (DocumentHeaderField &f : d.headerFields) {
        if (f.column == u"BMBM") {
            // The departments in the user's scope; the base names the department.
            f.choices = [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false); };
        } else if (f.column == u"JBRBM") {
            // The department's stock keepers.
            f.choices = [](DocumentWindow &w) {
                // The department is taken from the header when the lambda runs, so the list
                // follows the department the document has at that moment.
                return OpenEmployeeList(w.connection(), CurrentLogin(), w.document().header.text(0, u"BMBM"),
                                        QStringLiteral("库管岗"), false);
            };
            f.nameColumn = QStringLiteral("JBRMC");
        } else if (f.column == u"JSFSBM") {
            f.choices = [](DocumentWindow &w) {
                return DocumentSettlementChoices(w.connection());
            };
            f.nameColumn = QStringLiteral("JSFSMC");
        } else if (f.column == u"FKQX") {
            f.choices = [](DocumentWindow &) { return FixedChoices({QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"),
                                                                   QStringLiteral("270"), QStringLiteral("360")}); };
        } else if (f.column == u"YT") {
            f.choices = [](DocumentWindow &) { return FixedChoices({QStringLiteral("销售"), QStringLiteral("加工")}); };
        }
    }
    d.totals = PurchaseLineTotals();
    d.barcodeBox = true;
    d.settlementHistory = true;
    d.voucherView = true;
    d.goodsPickerNeeds = {{QStringLiteral("DWBM"), QStringLiteral("供货商")}, {QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.goodsPriceColumn = QStringLiteral("JJ");
    d.linePriceColumn = trackField();
    d.printAmountColumn = QStringLiteral("YJS");
    d.importButton = true;
    // The table names are what referenceChosen compares to tell the three sources apart, so they
    // have to match the names used there.
    d.references = {
        {QStringLiteral("采购订货单(&D)"), QStringLiteral("采购订货单"), QStringLiteral("DHD_ZB"), 4, QStringLiteral("WDSL")},
        {QStringLiteral("采购验收单(&D)"), QStringLiteral("采购验收单"), QStringLiteral("YSD_ZB"), 4, QStringLiteral("HGSL")},
        {QStringLiteral("采购入库单(&R)"), QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), 0, QStringLiteral("SL")},
    };
    d.amountAllocation = true;
    return d;
}

QString numberText(const Decimal &d)
{
    return d.toString();
}

} // namespace

TFormCG_RKD::TFormCG_RKD(QWidget *parent) : DocumentWindow(StockInWindowDeclaration(), parent)
{
    // The order matters: buildExtras creates the invoice type and last-price boxes that
    // readChoices then sets.
    buildExtras();
    readGspSettings();
    readChoices();
}

TFormCG_RKD::~TFormCG_RKD() = default;

// Adds the payment panel and connects the header boxes to their handlers. Each header box is
// looked up by column and skipped when it is absent, so a missing box loses its behaviour without
// stopping the window.
void TFormCG_RKD::buildExtras()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PaymentPanel"));
    panel->setProperty("Tag", 222);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_btTS = new QPushButton(QStringLiteral("供货商..."), panel);
    m_btTS->setObjectName(QStringLiteral("btTS"));
    m_btTS->setProperty("Tag", 9);
    row->addWidget(m_btTS);
    connect(m_btTS, &QPushButton::clicked, this, [this] { pickSupplier(); });
    m_invoiceType = AddInvoiceTypeBox(panel, row, QStringLiteral("发票类型："), kInvoiceTypes);
    // Without the m_busy test, setting the box while a document loads would write straight back
    // into its header. An index of -1, meaning no selection, is stored as 0.
    connect(m_invoiceType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_busy && document().isOpen() && !document().isAudited())
            setHeaderValue(QStringLiteral("PJLX"), QString::number(std::max(index, 0)));
    });
    m_lastPrice = AddLastPriceBox(panel, row);
    // Connected to clicked and not to toggled, so readChoices can set the box without touching a
    // document. Going through applySupplier means that ticking reprices the lines, while unticking
    // leaves the prices as they are; both refill department, person and payment term from the
    // supplier.
    connect(m_lastPrice, &QCheckBox::clicked, this, [this] {
        if (document().isOpen() && !document().isAudited() && !document().header.text(0, u"DWBM").isEmpty())
            applySupplier(document().header.text(0, u"DWBM"), SupplierSource::Reapply);
    });
    m_balances = new QLabel(panel);
    m_balances->setObjectName(QStringLiteral("Label_Balances"));
    row->addWidget(m_balances, 1);
    // Index 2 makes the panel the third item of the window's main layout.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, panel);

    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // editingFinished also fires when the box merely loses focus. Comparing with the
            // applied code keeps that from refilling the header and overwriting a department or
            // person chosen by hand.
            if (!m_busy && document().isOpen() && !document().isAudited() && e->text().trimmed() != m_appliedSupplier)
                applySupplier(e->text().trimmed(), SupplierSource::Typed);
        });
    // textEdited is emitted for typing but not for setText, so amounts that code puts into this
    // box do not clear the settlement lines again.
    if (QLineEdit *e = headerEdit(QStringLiteral("XJS")))
        connect(e, &QLineEdit::textEdited, this, [this] { paidNowEdited(); });
    if (QLineEdit *e = headerEdit(QStringLiteral("TJE"))) {
        connect(e, &QLineEdit::textEdited, this, [this] { recomputePayment(); });
        // Without the right to adjust, the box is out of the tab order as well as read-only.
        if (e->isReadOnly())
            e->setFocusPolicy(Qt::NoFocus);
    }
    if (QLineEdit *e = headerEdit(QStringLiteral("ZDZK"))) {
        connect(e, &QLineEdit::editingFinished, this, [this] { discountEdited(); });
        // Hot key 406 sets the box from its own question: the lines follow as when typed.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (HotKeyAction() != 406)
                return;
            // Cleared before the lines are changed, so that a later change of the text is not
            // taken for the same hot key.
            HotKeyAction() = 0;
            discountEdited();
        });
    }
    if (QLineEdit *e = headerEdit(QStringLiteral("JSFSBM")))
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // Only a changed method rebuilds the settlement lines (leaving the box keeps their amounts).
            if (!m_busy && document().isOpen() && !document().isAudited() && headerCode(QStringLiteral("JSFSBM")) != m_appliedMethod)
                applySettlementMethod(headerCode(QStringLiteral("JSFSBM")));
        });
    ShowPersonNameOnLeave(*this, m_busy);
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        const QString field = lineModel()->column(column).field;
        const int row = currentLine();
        if (field == u"PSID")
            chooseLineSerials();
        else if (field == u"CKBM" && row >= 0 && document().isOpen() && !document().isAudited()) {
            // CheckRequired returns true when the value is missing, so true means stop. The
            // warehouse can be chosen only after the line has goods.
            if (CheckRequired(document().lines.text(row, u"SPBM"), QStringLiteral("器械编码")))
                return;
            // The button brings no typed text, so an empty code is passed and the chosen one comes
            // back in v. It has to be stored here; on the typed path lineValueAccepted returns it
            // through its own value argument instead.
            QVariant v;
            if (m_warehouses.choose(row, QString(), v)) {
                document().lines.setValue(row, u"CKBM", v);
                showLine(row);
            }
        }
    });
}

// Read once when the window is created and kept in m_gsp, from where afterLoad copies the values
// into each document. A changed ini file therefore takes effect in the next window. Missing keys
// give false, or "0" for the days, which are kept as text.
void TFormCG_RKD::readGspSettings()
{
    IniFile &ini = DefaultIni();
    m_gsp = {
        {kGenerateDHDState, ini.readBool(QStringLiteral("GSP"), QStringLiteral("GenerateDHD"), false)},
        {kGenerateSHDState, ini.readBool(QStringLiteral("GSP"), QStringLiteral("GenerateSHD"), false)},
        {kGenerateYSDState, ini.readBool(QStringLiteral("GSP"), QStringLiteral("GenerateYSD"), false)},
        {kGenerateDHDDaysState, ini.readString(QStringLiteral("GSP"), QStringLiteral("GenerateDHD_Days"), QStringLiteral("0"))},
    };
}

void TFormCG_RKD::readChoices()
{
    IniFile &ini = DefaultIni();
    // The ini value may be out of range: with three invoice types 0 to 2 are valid, so 3 or -1
    // becomes 0.
    int index = ini.readInteger(QStringLiteral("RKD"), QStringLiteral("PJLX"), 0);
    if (index < 0 || index >= kInvoiceTypes.size())
        index = 0;
    // Keeps the index handler from writing the remembered type into the header.
    m_busy = true;
    m_invoiceType->setCurrentIndex(index);
    m_lastPrice->setChecked(ini.readBool(QStringLiteral("RKD"), QStringLiteral("DJ"), false));
    m_busy = false;
}

// Stores under the same section and keys that readChoices reads, so both have to change together.
void TFormCG_RKD::writeChoices()
{
    IniFile &ini = DefaultIni();
    ini.writeInteger(QStringLiteral("RKD"), QStringLiteral("PJLX"), std::max(m_invoiceType->currentIndex(), 0));
    ini.writeBool(QStringLiteral("RKD"), QStringLiteral("DJ"), m_lastPrice->isChecked());
}

void TFormCG_RKD::setLastPriceBox(bool on)
{
    m_lastPrice->setChecked(on);
    // setChecked does not emit clicked, so the signal is sent by hand to make the lines follow as
    // they do after a real click.
    emit m_lastPrice->clicked(on);
}

// Puts the window into the state of the document just loaded. A new document gets its defaults by
// the normal apply steps. An existing one has only its supplier row read again, because applying
// the supplier would replace the stored department, person and payment term.
void TFormCG_RKD::afterLoad(LoadResult result)
{
    Document &doc = document();
    // Belongs to a single document: with the GSP check on, goods can be entered again only after
    // this document has taken an acceptance.
    m_acceptance = false;
    m_appliedSupplier.clear();
    m_scope.clear();
    m_supplier = RowSet();
    m_warehouses.forget();
    // The settings travel in the document's state, so they are put in again for each load.
    for (auto it = m_gsp.cbegin(); it != m_gsp.cend(); ++it)
        doc.state.insert(it.key(), it.value());
    doc.state.insert(kTypedPricesState, false);
    if (result == LoadResult::New) {
        setHeaderValue(QStringLiteral("PJLX"), QString::number(std::max(m_invoiceType->currentIndex(), 0)));
        applySettlementMethod(doc.header.text(0, u"JSFSBM"));
        // With no default supplier set, the empty code makes applySupplier return at once and the
        // supplier fields stay untouched.
        applySupplier(CurrentLogin().DefaultSupplier, SupplierSource::Default);
    } else {
        bool ok = false;
        // Text that is not a number, or is outside the list, shows as the first type; the stored
        // header value is not changed, since m_busy is set while the box moves.
        int index = doc.header.text(0, u"PJLX").toInt(&ok);
        if (!ok || index < 0 || index >= kInvoiceTypes.size())
            index = 0;
        m_busy = true;
        m_invoiceType->setCurrentIndex(index);
        m_busy = false;
        m_appliedSupplier = doc.header.text(0, u"DWBM");
        reloadSupplierRow();
    }
    // For a loaded document this records the stored method as applied. Otherwise leaving the box
    // for the first time would rebuild the settlement lines and lose their saved amounts.
    m_appliedMethod = doc.header.text(0, u"JSFSBM");
    hideCostBoxes();
    m_warehouses.showColumns();
}

// Reads the supplier's row again without writing to the header, for use after loading, posting or
// taking a reference. With no supplier, or a code that finds no row, the scope becomes empty and
// the balances disappear.
void TFormCG_RKD::reloadSupplierRow()
{
    const QString code = document().header.text(0, u"DWBM");
    m_supplier = code.isEmpty() ? RowSet()
                                : PartnerRow(connection(), code);
    m_scope = m_supplier.isEmpty() ? QString() : m_supplier.text(0, u"JYFW");
    showBalances();
}

void TFormCG_RKD::showBalances()
{
    QStringList parts;
    if (!m_supplier.isEmpty()) {
        const std::pair<const char16_t *, const char16_t *> shown[] = {
            {u"YUFYE", u"预付余额"}, {u"YINFYE", u"应付余额"}, {u"YINSYE", u"应收余额"}};
        for (const auto &[column, caption] : shown) {
            // Zero balances are left out, negative ones are shown. With a prepaid balance of 500,
            // a payable of 0 and a receivable of 20, the label has two parts, prepaid and
            // receivable.
            const Decimal v = m_supplier.decimal(0, QStringView(column));
            if (!v.isZero())
                parts << QString::fromUtf16(caption) + QStringLiteral("：") + numberText(v);
        }
    }
    m_balances->setText(parts.join(QStringLiteral("  ")));
}

// Has to run again after each step that can put amounts back into the boxes, which is why loading,
// posting and recomputePayment all end up here. It does nothing unless the login hides costs.
void TFormCG_RKD::hideCostBoxes()
{
    if (!CurrentLogin().HideCost)
        return;
    for (const char *column : {"ZHJ", "YJS", "XJS"})
        if (QLineEdit *e = headerEdit(QString::fromLatin1(column))) {
            // Unbound: the box neither shows nor takes the amount.
            e->clear();
            e->setReadOnly(true);
        }
}

bool TFormCG_RKD::pickSupplier()
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited() || isReviewMode())
        return false;
    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        e->setFocus();
    QString code;
    QString name;
    // A cancelled choice or an empty code leaves the document as it was. Choosing the supplier
    // already applied is not filtered out, so it refills the header from the partner's row.
    if (!ChoosePartner(QStringLiteral("GHS"), code, name) || code.isEmpty())
        return false;
    return applySupplier(code, SupplierSource::Picked);
}

// The single way a supplier enters the header, whether typed, picked, defaulted or reapplied. It
// returns true once the supplier has been taken; when none is taken, the fields filled below keep
// their values.
bool TFormCG_RKD::applySupplier(const QString &code, SupplierSource source)
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited() || isReviewMode() || code.isEmpty())
        return false;
    Connection &db = connection();
    const LoginContext &login = CurrentLogin();
    // Copied before m_appliedSupplier changes, so restore can put the earlier code back. With no
    // earlier supplier it writes null instead of an empty text.
    const QString previous = m_appliedSupplier;
    auto restore = [&] {
        m_busy = true;
        setHeaderValue(QStringLiteral("DWBM"), previous.isEmpty() ? QVariant() : QVariant(previous));
        m_busy = false;
    };
    // The document's own date goes ahead of the working date, which is used only when the header
    // has no valid RQ.
    const QDate date = doc.header.dateTime(0, u"RQ").isValid() ? doc.header.dateTime(0, u"RQ").date() : login.WorkingDate;
    const RowSet partner = TakeStockInSupplier(db, code, source == SupplierSource::Default, source == SupplierSource::Typed,
                                               date, login.GspCheckEnabled, restore, headerEdit(QStringLiteral("DWBM")));
    if (partner.isEmpty())
        return false;
    // The code comes from the row found and not from the argument, so the header and
    // m_appliedSupplier hold the partner's own code even if the typed text differed from it.
    const QString bm = partner.text(0, u"BM");
    // Covers the whole block of header writes, so that no box handler reacts to a supplier that is
    // only half filled in.
    m_busy = true;
    m_supplier = partner;
    m_scope = partner.text(0, u"JYFW");
    m_appliedSupplier = bm;
    setHeaderValue(QStringLiteral("DWBM"), bm);
    setHeaderValue(QStringLiteral("DWMC"), partner.value(0, u"MC"));
    setHeaderValue(QStringLiteral("DWDZ"), partner.value(0, u"DZ"));
    // Both numbers share one box. Trimming drops the joining space when one of them is empty.
    setHeaderValue(QStringLiteral("DWDH"), (partner.text(0, u"DH") + QStringLiteral(" ") + partner.text(0, u"SJ")).trimmed());
    // The supplier's own department and person come first; the logged-in user's stand in for
    // whichever of the two is empty.
    const QString dept = partner.text(0, u"LLBM").isEmpty() ? login.UserDept : partner.text(0, u"LLBM");
    applyDepartment(dept);
    const QString person = partner.text(0, u"LLR").isEmpty() ? login.UserCode : partner.text(0, u"LLR");
    setHeaderValue(QStringLiteral("JBRBM"), person);
    const QVariant personName = EmployeeName(db, person);
    setHeaderValue(QStringLiteral("JBRMC"), personName.isValid() ? personName : QVariant());
    // Each application sets the payment term back to 30, replacing a term entered before.
    setHeaderValue(QStringLiteral("FKQX"), 30LL);
    m_busy = false;
    showBalances();
    // Runs last because the price lookup receives the header, which must already name the new
    // supplier.
    if (m_lastPrice->isChecked())
        repriceLines();
    return true;
}

// Prices the lines that have goods and then redraws the grid and totals once, not per line. When
// no line has goods, neither is refreshed.
void TFormCG_RKD::repriceLines()
{
    Document &doc = document();
    bool any = false;
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        if (doc.lines.text(r, u"SPBM").isEmpty())
            continue;
        priceLine(r);
        any = true;
    }
    if (any) {
        reloadLines();
        refreshTotals();
    }
}

// The price of a filled line: the last price of the supplier, else the chain; the tracking field
// leads the recalculation of the line.
void TFormCG_RKD::priceLine(int row)
{
    Document &doc = document();
    Connection &db = connection();
    // The last price writes its price columns into the line itself.
    bool fromLast = false;
    const Decimal price =
        StockInLinePrice(db, CurrentLogin(), doc.header.rows(), doc.lines.line(row), m_lastPrice->isChecked(), &fromLast);
    if (!fromLast) {
        // A discount of 100 means full price, so a header without a document discount gives 100.
        // It is set ahead of the price so that the recalculation below works with the right
        // discount.
        doc.lines.setValue(row, u"ZK", doc.header.value(0, u"ZDZK").isNull() ? QVariant::fromValue(Decimal(100))
                                                                              : doc.header.value(0, u"ZDZK"));
        doc.lines.setValue(row, trackField(), QVariant::fromValue(price));
    }
    // After a last price the price columns are already in the line, so SL leads and the amounts
    // follow from them. Otherwise the tracking column just written leads.
    recalcLineField(row, fromLast ? QStringLiteral("SL") : trackField());
    showLine(row);
}

bool TFormCG_RKD::goodsMayBeEntered()
{
    const Document &doc = document();
    // With the GSP check on, goods may not be entered freely: m_acceptance has to be set first,
    // which referenceChosen does when an audited acceptance is taken.
    if (CurrentLogin().GspCheckEnabled && !m_acceptance) {
        ShowMessageBox(kGspAcceptFirstText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // CheckRequired is true for a missing value, hence the negations. The department is not
    // checked until the supplier is there.
    return !CheckRequired(doc.header.text(0, u"DWBM"), QStringLiteral("供货商"))
           && !CheckRequired(doc.header.text(0, u"BMBM"), QStringLiteral("部门"));
}

bool TFormCG_RKD::beforeGoodsLookup(int)
{
    // Refused before any lookup, so neither the choice list nor the add-goods question comes first.
    return goodsMayBeEntered();
}

void TFormCG_RKD::afterPosted(PostAction, bool ok)
{
    // Comes before the test of ok, so the cost boxes are cleared after a failed action too.
    hideCostBoxes();
    if (!ok)
        return;
    // The audit state decides the warehouse columns; the supplier's balances moved.
    m_warehouses.showColumns();
    reloadSupplierRow();
}

bool TFormCG_RKD::acceptGoods(int, const RowSet &goods)
{
    // The order matters: m_scope is filled from the supplier's row, so the goods are compared with
    // it only after the supplier is known to be present.
    return goodsMayBeEntered() && !PurchaseGoodsRefused(connection(), goods, m_scope);
}

void TFormCG_RKD::afterGoodsFilled(int row, const RowSet &goods)
{
    Document &doc = document();
    const LoginContext &login = CurrentLogin();
    DocumentRows &lines = doc.lines;
    // A row may be filled again with other goods, and the batch, dates and original prices of the
    // earlier ones must not carry over.
    for (const char *c : {"SCPH", "SCRQ", "YXQZ", "YJ", "YJ_HS"})
        lines.setValue(row, QString::fromLatin1(c), QVariant());
    // A new line starts with one loose unit.
    lines.setValue(row, u"SS", QVariant::fromValue(Decimal(1)));
    lines.setValue(row, u"PFJ", goods.value(0, u"PFJ"));
    lines.setValue(row, u"LSJ", goods.value(0, u"LSJ"));
    const Decimal rate = goods.decimal(0, u"RT");
    // The login's default rate steps in only for goods without a rate: with goods at 0 and a
    // default of 13 the line gets 13, while goods at 6 leave the line's RT alone.
    if (rate.isZero() && login.DefaultTaxRate > Decimal())
        lines.setValue(row, u"RT", QVariant::fromValue(login.DefaultTaxRate));
    // Assigned before pricing, so the line handed to StockInLinePrice already has its warehouse.
    m_warehouses.assign(row);
    bool fromLast = false;
    const Decimal price =
        StockInLinePrice(connection(), login, doc.header.rows(), lines.line(row), m_lastPrice->isChecked(), &fromLast);
    if (!fromLast) {
        lines.setValue(row, u"ZK", doc.header.value(0, u"ZDZK").isNull() ? QVariant::fromValue(Decimal(100))
                                                                          : doc.header.value(0, u"ZDZK"));
        lines.setValue(row, trackField(), QVariant::fromValue(price));
    }
}

void TFormCG_RKD::departmentChanged()
{
    // The warehouses are adjusted before the reload, so the grid shows the result.
    m_warehouses.departmentChanged();
    reloadLines();
}

// Decides whether a typed cell value is taken; false refuses it. The value is passed by reference,
// so the warehouse branch can replace the typed text with the chosen code. Field names are
// compared in upper case, whatever case the caller uses.
bool TFormCG_RKD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    Document &doc = document();
    const QString f = field.toUpper();
    if (f == u"DJ" || f == u"YJ") {
        if (AboveAgreementPrice(connection(), doc.header.text(0, u"DWBM"), doc.lines.text(row, u"SPBM"),
                                Decimal::fromVariant(value))) {
            ShowMessageBox(kAboveAgreementText, kPromptCaptionColon, mb::Warning);
            return false;
        }
    } else if (f == u"SCPH") {
        // A batch number is accepted only on a line whose CB is "A"; elsewhere it is refused
        // without a message.
        return doc.lines.text(row, u"CB") == u"A";
    } else if (f == u"PFJ" || f == u"LSJ" || f == u"WD" || f == u"SD") {
        // Marks that a price or a climate value was typed by hand; afterLoad sets the mark back to
        // false.
        doc.state.insert(kTypedPricesState, true);
    } else if (f == u"HWBH") {
        // The position is sent to the device's master data as soon as the cell is accepted, not
        // when the document is posted. A failure is swallowed, so the line still takes the value.
        try {
            SetDeviceShelfPosition(connection(), doc.lines.text(row, u"SPBM"), value.toString());
        } catch (const std::exception &) {
            // The shelf position of the device stays as it was.
        }
    } else if (f == u"CKBM") {
        return m_warehouses.choose(row, value.toString().trimmed(), value);
    }
    return true;
}

// Works out each line's discount amount and their sum, then the payment, which depends on the
// fresh totals.
void TFormCG_RKD::totalsRefreshed()
{
    Document &doc = document();
    Decimal zzk;
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        // The discount is the amount at the original price less the actual amount: YJ 10, SL 5 and
        // JE 45 give 50 - 45 = 5. With ZK at 100, or a result of zero or less, the cell becomes
        // null and adds nothing to the sum.
        Decimal zkje = CheckRange(QStringLiteral("折扣金额"), doc.lines.decimal(r, u"YJ") * doc.lines.decimal(r, u"SL"))
                       - doc.lines.decimal(r, u"JE");
        const bool none = doc.lines.decimal(r, u"ZK") == Decimal(100) || !(zkje > Decimal());
        const QVariant v = none ? QVariant() : QVariant::fromValue(zkje);
        // Writing only a changed value leaves the other rows untouched on each refresh.
        if (doc.lines.value(r, u"ZKJE") != v)
            doc.lines.setValue(r, u"ZKJE", v);
        if (!none)
            zzk += zkje;
    }
    setHeaderValue(QStringLiteral("ZZK"), QVariant::fromValue(CheckRange(QStringLiteral("总折扣"), zzk)));
    recomputePayment();
}

void TFormCG_RKD::recomputePayment()
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited())
        return;
    // The amounts are computed inside the header rows; the loop then passes them through
    // setHeaderValue so that the boxes show them too.
    ApplyStockInPayment(doc.header);
    for (const char *c : {"YJS", "WJS", "EJS"})
        setHeaderValue(QString::fromLatin1(c), doc.header.value(0, QString::fromLatin1(c)));
    // Must follow the loop, which has just written YJS.
    hideCostBoxes();
}

void TFormCG_RKD::paidNowEdited()
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited())
        return;
    DocumentRows &js = doc.settlement;
    // A newly typed payment discards the earlier allocation. With 30 and 70 on two settlement
    // lines, typing 120 leaves 120 on the first and null on the second, and the PH values go as
    // well.
    for (int r = 0; r < js.rowCount(); ++r) {
        js.setValue(r, u"JSJE", QVariant());
        js.setValue(r, u"PH", QVariant());
    }
    if (js.rowCount() > 0)
        js.setValue(0, u"JSJE", QVariant::fromValue(doc.header.decimal(0, u"XJS")));
    recomputePayment();
}

void TFormCG_RKD::discountEdited()
{
    Document &doc = document();
    if (m_busy || !doc.isOpen() || doc.isAudited())
        return;
    const QVariant zdzk = doc.header.value(0, u"ZDZK");
    // Only lines with goods and a different ZK are written. For a document discount of 90 and
    // lines at 100, 90 and blank, just the first changes. The totals are refreshed once
    // afterwards.
    for (int r = 0; r < doc.lines.rowCount(); ++r)
        if (!doc.lines.text(r, u"SPBM").isEmpty() && doc.lines.value(r, u"ZK") != zdzk)
            setLineValue(r, QStringLiteral("ZK"), zdzk);
    refreshTotals();
}

// Makes the settlement lines match the method: one line for a simple method, or one for each other
// method when it is combined. Existing lines and their amounts are dropped, so callers have to
// avoid calling it for an unchanged method if the allocation is to survive.
void TFormCG_RKD::applySettlementMethod(const QString &code)
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited())
        return;
    Connection &db = connection();
    const RowSet methods = DocumentSettlementMethods(db);
    // Stays -1 for an unknown or empty code; then the method name is cleared, the old lines are
    // removed and no new ones are added.
    int chosen = -1;
    for (int r = 0; r < methods.rowCount(); ++r)
        if (methods.text(r, u"BM") == code)
            chosen = r;
    m_appliedMethod = code;
    setHeaderValue(QStringLiteral("JSFSMC"), chosen >= 0 ? methods.value(chosen, u"MC") : QVariant());
    DocumentRows &js = doc.settlement;
    while (js.rowCount() > 0)
        js.removeRow(js.rowCount() - 1);
    if (chosen < 0)
        return;
    auto add = [&](int m) {
        const int r = js.appendRow();
        js.setValue(r, u"ID", doc.number);
        // XH counts from 1, because the new row is already included in rowCount.
        js.setValue(r, u"XH", static_cast<long long>(js.rowCount()));
        // Copies only the columns that both tables have, so differing layouts are tolerated.
        for (const char *c : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
            if (js.hasColumn(QString::fromLatin1(c)) && methods.hasColumn(QString::fromLatin1(c)))
                js.setValue(r, QString::fromLatin1(c), methods.value(m, QString::fromLatin1(c)));
    };
    const bool combined = methods.integer(chosen, u"LX") == 9;
    // The allocation button is in the tab order only for a combined method.
    if (auto *assign = findChild<QPushButton *>(QStringLiteral("btAssignJE")))
        assign->setFocusPolicy(combined ? Qt::StrongFocus : Qt::ClickFocus);
    if (combined) {
        for (int m = 0; m < methods.rowCount(); ++m)
            if (m != chosen)
                add(m);
    } else {
        add(chosen);
    }
    // The whole payment goes on the chosen method's line. A combined method has no line of its
    // own: choosing C among A, B and C adds A and B, so the target stays 0 and A takes the amount.
    int target = 0;
    for (int r = 0; r < js.rowCount(); ++r)
        if (js.text(r, u"BM") == code)
            target = r;
    if (js.rowCount() > 0)
        js.setValue(target, u"JSJE", QVariant::fromValue(doc.header.decimal(0, u"XJS")));
}

bool TFormCG_RKD::ownHotKeyAction(DocumentAction action)
{
    switch (action) {
    case DocumentAction::PickPartner:
        // The result is ignored, so the key counts as handled even when the choice was cancelled.
        pickSupplier();
        return true;
    case DocumentAction::FocusInvoiceType:
        m_invoiceType->setFocus();
        return true;
    default:
        return false;
    }
}

// Completes the imported rows, from firstNew on, with data of the device. Values that came with
// the import win, and just the gaps are filled. Rows without a code, or whose code finds no
// device, are left as imported.
void TFormCG_RKD::afterImport(int firstNew)
{
    Document &doc = document();
    Connection &db = connection();
    const LoginContext &login = CurrentLogin();
    DocumentRows &lines = doc.lines;
    for (int r = firstNew; r < lines.rowCount(); ++r) {
        const QString code = lines.text(r, u"SPBM");
        if (code.isEmpty())
            continue;
        const RowSet goods = DeviceRow(db, code);
        if (goods.isEmpty())
            continue;
        {
            // Holds back recalculation while the columns are filled one after another. The
            // enclosing braces end the pause before the recalcLineField calls below, which need it
            // lifted.
            RecalcGuard::Pause recalc(lineGuards().recalc);
            const std::pair<const char *, const char *> fill[] = {
                {"SPMC", "MC"}, {"XHGG", "XHGG"}, {"CLMC", "CLMC"}, {"SCCJ", "SCCJ"}, {"ZCZH", "ZCZH"}, {"CCTJ", "CCTJ"},
                {"YSTJ", "YSTJ"}, {"YXQX", "YXQX"}, {"JLDW", "JLDW"}, {"MJSL", "MJSL"}, {"CB", "CB_FLAG"}};
            for (const auto &[line, device] : fill) {
                const QString l = QString::fromLatin1(line);
                if (lines.value(r, l).isNull() || lines.text(r, l).isEmpty())
                    lines.setValue(r, l, goods.value(0, QString::fromLatin1(device)));
            }
            if (lines.text(r, u"CKBM").isEmpty())
                m_warehouses.assign(r);
        }
        // Whichever side of the quantity is missing follows from the other: SL 25 with no packs
        // lets SL lead, while JS 2 with SL 0 lets SS lead. When both are given, the imported
        // figures stay.
        const Decimal sl = lines.decimal(r, u"SL");
        const Decimal packs = lines.decimal(r, u"JS") + lines.decimal(r, u"SS");
        if (sl > Decimal() && packs.isZero())
            recalcLineField(r, QStringLiteral("SL"));
        else if (sl.isZero() && packs > Decimal())
            recalcLineField(r, QStringLiteral("SS"));
        // Without an imported price, GZJ is tried first and JJ next. Discount and tax rate are
        // completed before the price is written, because the recalculation that follows uses the
        // line as it then stands.
        if (lines.decimal(r, trackField()).isZero()) {
            Decimal p = goods.decimal(0, u"GZJ");
            if (p.isZero())
                p = goods.decimal(0, u"JJ");
            if (lines.decimal(r, u"ZK").isZero())
                lines.setValue(r, u"ZK", doc.header.value(0, u"ZDZK"));
            if (lines.decimal(r, u"RT").isZero() && login.DefaultTaxRate > Decimal())
                lines.setValue(r, u"RT", QVariant::fromValue(login.DefaultTaxRate));
            lines.setValue(r, trackField(), QVariant::fromValue(p));
            recalcLineField(r, trackField());
        }
        // Imported amounts are kept where possible. Only a missing JE recalculates the line; if
        // just HJ is missing it is the sum, for example JE 100 and SE 13 give 113.
        if (lines.value(r, u"JE").isNull())
            recalcLineField(r, trackField());
        else if (lines.value(r, u"HJ").isNull())
            lines.setValue(r, u"HJ", QVariant::fromValue(CheckRange(QStringLiteral("价税合计"),
                                                                    lines.decimal(r, u"JE") + lines.decimal(r, u"SE"))));
    }
}

// Takes lines over from another document. ID_DHD is settled first: an order gives its own number,
// an acceptance the order behind it, and a stock-in none. The base then brings in the lines, and
// the rows that are new get device data, quantities and a warehouse.
void TFormCG_RKD::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    Document &doc = document();
    if (reference.table == u"DHD_ZB")
        setHeaderValue(QStringLiteral("ID_DHD"), sourceNumber.isEmpty() ? QVariant() : QVariant(sourceNumber));
    else if (reference.table == u"RKD_ZB")
        setHeaderValue(QStringLiteral("ID_DHD"), QVariant());
    if (sourceNumber.isEmpty())
        return;
    if (reference.table == u"YSD_ZB") {
        // Only an audited acceptance is taken; the stock-in then advances the order it came from.
        if (!IsAcceptanceAudited(connection(), sourceNumber)) {
            ShowMessageBox(QStringLiteral("该单据还没有审核通过，不能引用！"), kPromptCaptionColon, mb::Warning);
            return;
        }
        const QString order = AcceptanceSourceOrder(connection(), sourceNumber);
        setHeaderValue(QStringLiteral("ID_DHD"), order.isEmpty() ? QVariant() : QVariant(order));
        // Opens goodsMayBeEntered for this document, and is set before the base brings in the
        // lines.
        m_acceptance = true;
    }
    const int before = doc.lines.rowCount();
    // Remembers which rows already had goods, so that a blank row filled by the reference still
    // counts as new. Counting from the old end would miss it. This relies on existing rows keeping
    // their positions.
    QSet<int> filled;
    for (int r = 0; r < before; ++r)
        if (!doc.lines.text(r, u"SPBM").isEmpty())
            filled.insert(r);
    DocumentWindow::referenceChosen(reference, sourceNumber);
    Connection &db = connection();
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        if (filled.contains(r) || doc.lines.text(r, u"SPBM").isEmpty())
            continue;
        const RowSet goods = DeviceRow(db, doc.lines.text(r, u"SPBM"));
        if (!goods.isEmpty()) {
            // Paused so that the writes do not each recalculate the line. Unlike an import, the
            // device's current values replace what the source document brought.
            RecalcGuard::Pause recalc(lineGuards().recalc);
            for (const char *c : {"MJSL", "PFJ", "LSJ"})
                doc.lines.setValue(r, QString::fromLatin1(c), goods.value(0, QString::fromLatin1(c)));
            // Storage and transport conditions are taken from the device for orders only; lines
            // from an acceptance or a stock-in keep their own.
            if (reference.table == u"DHD_ZB")
                for (const char *c : {"CCTJ", "YSTJ"})
                    doc.lines.setValue(r, QString::fromLatin1(c), goods.value(0, QString::fromLatin1(c)));
        }
        recalcLineField(r, QStringLiteral("SL"));
        // Saved before the warehouse is cleared, since a stock-in source may need it again as the
        // last resort.
        const QString sourceWarehouse = doc.lines.text(r, u"CKBM");
        const QString sourceWarehouseName = doc.lines.text(r, u"CKMC");
        doc.lines.setValue(r, u"CKBM", QVariant());
        Warehouse w = defaultWarehouse();
        // The search goes from the window's default warehouse to the department's default for the
        // line's storage condition, so CCTJ must be filled by now. A failed lookup counts as none
        // found. A stock-in source then falls back to its own warehouse; other sources leave the
        // line without one.
        if (w.code.isEmpty() && !stockDept().isEmpty()) {
            try {
                w = DefaultWarehouse(db, stockDept(), doc.lines.text(r, u"CCTJ"));
            } catch (const std::exception &) {
                w = {};
            }
        }
        if (w.code.isEmpty() && reference.table == u"RKD_ZB")
            w = {sourceWarehouse, sourceWarehouseName};
        doc.lines.setValue(r, u"CKBM", w.code.isEmpty() ? QVariant() : QVariant(w.code));
        doc.lines.setValue(r, u"CKMC", w.code.isEmpty() ? QVariant() : QVariant(w.name));
    }
    // The reference may have changed the supplier. Recording it as applied keeps the next leave of
    // the box from refilling department, person and term over the values taken from the source.
    m_appliedSupplier = doc.header.text(0, u"DWBM");
    reloadSupplierRow();
    reloadLines(0);
    refreshTotals();
}

bool TFormCG_RKD::barcodeShortCode(const QString &text)
{
    // A text that is the code of a settlement method switches the method and is reported as used;
    // for anything else false is returned and nothing changes.
    if (!IsDocumentSettlementMethod(connection(), text))
        return false;
    setHeaderValue(QStringLiteral("JSFSBM"), text);
    applySettlementMethod(text);
    return true;
}

bool TFormCG_RKD::printAllowed()
{
    // CheckCompanyInfo returning true stands for a refusal, hence the negation. The company data
    // is read anew for each print.
    return !CheckCompanyInfo(ReadCompanyInfo(connection()));
}

} // namespace meddesk
