/*
 * Holds the parts the sales documents share: the line columns, the party fields and
 * SalesCustomerPart, which keeps customer, sales kind, prices and balances in step. Input from the
 * picker, a typed code, the kind box or the last-price box ends in applyCustomer, which lets
 * m_terms change the header and lines and then redraws through showCustomer. The window calls in
 * through loaded, headerTextTyped, headerValueChanged, stateRefreshed and hotKey. m_busy marks
 * changes made by the code itself, so they are not taken for the user's; m_salesKind remembers the
 * kind for the next new document.
 */
#include "ui/sales/SalesWindowParts.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/sales/SalesOrderKind.h"
#include "services/LineArithmetic.h"
#include "services/SettlementMethods.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/BarButtons.h"
#include "ui/sales/CX_CQWFKJLForm.h"
#include "ui/sales/CX_XFJLForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace meddesk {

namespace {

const QString kWholesale = QStringLiteral("批发");
const QString kRetail = QStringLiteral("零售");

// The flags are positional: edit, button, sum. SL with true, false, true can be edited, has no
// button and gets a footer sum.
struct SalesColumn {
    const char *field, *caption;
    int width;
    bool edit, button = false, sum = false;
};

// This is a lookup table: its order does not set the order of a grid, which follows the list given
// to SalesLineColumns.
const SalesColumn kSalesColumns[] = {
    {"XH", "序号", 40, false},
    {"SPBM", "器械编码", 90, true, true},
    {"SPMC", "器械名称", 120, false},
    {"XHGG", "规格型号", 90, false},
    {"CLMC", "材料名称", 70, false},
    {"SCCJ", "生产企业", 100, false},
    {"ZCZH", "注册证号", 100, false},
    {"SCPH", "生产批号", 80, true, true},
    {"SCRQ", "生产日期", 80, true},
    {"YXQZ", "有效期至", 80, true},
    {"JLDW", "单位", 40, false},
    {"SL", "数量", 60, true, false, true},
    {"YJ", "原价", 60, true},
    {"YJ_HS", "含税原价", 60, true},
    {"ZK", "折扣(%)", 50, true},
    {"DJ", "单价", 60, true},
    {"DJ_HS", "含税单价", 60, true},
    {"JE", "金额", 70, true, false, true},
    {"RT", "税率(%)", 50, true},
    {"SE", "税额", 60, true, false, true},
    {"HJ", "价税合计", 70, true, false, true},
    {"ZP", "赠品", 40, false},
    {"DZ", "打折", 40, false},
    {"ZKJE", "折扣额", 60, false, false, true},
    {"CBJJ", "成本均价", 60, false},
    {"XSCB", "销售成本", 70, false, false, true},
    {"XSML", "销售毛利", 70, false, false, true},
    {"MJPH", "灭菌批号", 80, true},
    {"MJRQ", "灭菌日期", 80, true},
    {"MJXQ", "灭菌效期", 80, true},
    {"PSID", "产品序列号", 90, true, true},
    {"JGBM", "电子监管码", 90, true},
    {"CKBM", "仓库编码", 60, true, true},
    {"CKMC", "仓库名称", 80, false},
    {"CCTJ", "存储条件", 70, false},
    {"YSTJ", "运输条件", 70, false},
    {"JS", "整件数", 50, true, false, true},
    {"SS", "散装数", 50, true, false, true},
    {"KCSL", "库存数量", 60, false},
    {"BZQK", "包装情况", 60, false},
    {"ZLZK", "质量状况", 60, false},
    {"YSJL", "验收结论", 60, false},
    {"BZ", "备注", 120, true},
};

} // namespace

// A name in brackets makes a hidden column: "[CBJJ]" has 6 characters, so mid(1, 4) leaves "CBJJ".
// Names are matched exactly, case included, and one that is not in the table adds no column.
QList<DocumentColumn> SalesLineColumns(const QStringList &fields)
{
    QList<DocumentColumn> out;
    for (const QString &f : fields) {
        const bool hidden = f.startsWith(u'[');
        const QString field = hidden ? f.mid(1, f.size() - 2) : f;
        for (const SalesColumn &c : kSalesColumns)
            if (field == QLatin1String(c.field))
                out.append({field, QString::fromUtf8(c.caption), c.width, c.edit, c.button,
                            c.sum ? GridFooterCell::Sum : GridFooterCell::None, hidden});
    }
    return out;
}

QList<DocumentHeaderField> SalesPartyFields()
{
    return {
        {QStringLiteral("DWBM"), QStringLiteral("客  户："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        {QStringLiteral("BMBM"), QStringLiteral("部  门："), {}, DocumentAction::FocusDepartment, false,
         UserDepartmentChoices, QStringLiteral("BMMC")},
        {QStringLiteral("JBRBM"), QStringLiteral("业务员："), {}, DocumentAction::FocusPerson, false,
         DepartmentEmployeeChoices(QStringLiteral("销售岗")), QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
    };
}

QList<std::pair<QString, QString>> SalesReferenceColumns()
{
    QList<std::pair<QString, QString>> out;
    const std::pair<const char *, const char *> columns[] = {
        {"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"},   {"DWMC", "客户"},   {"ZSL", "总数量"},
        {"ZJE", "总金额"},   {"ZSE", "总税额"},   {"ZHJ", "总合计"}, {"JBRMC", "经办人"}, {"ZDR", "制单人"},
        {"SHR", "审核人"},   {"BZ", "备注"}};
    for (const auto &[field, caption] : columns)
        out.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
    return out;
}

SalesCustomerControls AddSalesCustomerControls(QWidget *panel, QBoxLayout *row)
{
    SalesCustomerControls c;
    c.picker = new QPushButton(QStringLiteral("客户..."), panel);
    c.picker->setObjectName(QStringLiteral("btTS"));
    c.picker->setProperty("Tag", 9);
    row->addWidget(c.picker);
    c.balances = AddPartnerBalanceBoxes(panel, row,
                                        {{QStringLiteral("YUSYE"), QStringLiteral("预收余额")},
                                         {QStringLiteral("YINSYE"), QStringLiteral("应收余额")},
                                         {QStringLiteral("YINFYE"), QStringLiteral("应付余额")}});
    row->addWidget(new QLabel(QStringLiteral("销售类型："), panel));
    c.kindBox = new QComboBox(panel);
    c.kindBox->setObjectName(QStringLiteral("DBComboBox_LX"));
    c.kindBox->setProperty("Tag", 9);
    // setKindBox relies on this order: index 0 is wholesale, index 1 retail.
    c.kindBox->addItems({kWholesale, kRetail});
    row->addWidget(c.kindBox);
    return c;
}

// The list works on a copy, so its row order may differ from the caller's; the pick is therefore
// found again by its BM. With partners K1, K2, K3 and K3 in the copy's first row afterwards, `row`
// becomes 2. Without a match it stays 0, and on a cancel the false result tells the caller to
// ignore it. The returned function holds the connection by reference.
std::function<bool(const RowSet &partners, int &row)> PickCustomerFromList(Connection &db)
{
    return [&db](const RowSet &partners, int &row) {
        RowSet shown = partners;
        int at = 0;
        const bool cancelled = PickPartnerFromList(db, shown, at);
        // The list leaves the rows on the partner it stood on.
        row = 0;
        const QString picked = shown.isEmpty() ? QString() : shown.text(0, u"BM");
        for (int r = 0; r < partners.rowCount(); ++r)
            if (partners.text(r, u"BM") == picked)
                row = r;
        return !cancelled;
    };
}

// The header is written only after the text is accepted as a sales settlement method; otherwise it
// stays as it was and the caller gets false.
bool TakeSettlementMethodCode(DocumentWindow &window, const QString &text)
{
    if (!IsDocumentSettlementMethod(window.connection(), text, SettlementSide::Sales))
        return false;
    window.setHeaderValue(QStringLiteral("JSFSBM"), text);
    return true;
}

// The part is a child of the window and goes with it. The kind of document picks the terms policy
// once, here; the sales kind starts as retail until readChoices runs.
SalesCustomerPart::SalesCustomerPart(DocumentWindow &window, const QString &kind, QWidget *panel, QBoxLayout *row)
    : QObject(&window), m_w(window), m_terms(window.connection(), CurrentLogin(), SalesTermsPolicyOf(kind)),
      m_salesKind(kRetail)
{
    const SalesCustomerControls controls = AddSalesCustomerControls(panel, row);
    m_picker = controls.picker;
    m_balances = controls.balances;
    m_kindBox = controls.kindBox;
    connect(m_picker, &QPushButton::clicked, this, [this] {
        if (!m_w.isEditable())
            return;
        QString code, name;
        if (ChoosePartner(QStringLiteral("KH"), code, name) && !code.isEmpty())
            applyCustomer(code, false);
    });
    // Three tests keep this to a real choice: m_busy filters changes made by setKindBox, a
    // document that cannot be edited is left alone, and a kind the header already has is not
    // written again.
    connect(m_kindBox, &QComboBox::currentTextChanged, this, [this](const QString &k) {
        if (!m_busy && m_w.isEditable() && m_w.document().header.text(0, u"LX") != k)
            m_w.setHeaderValue(QStringLiteral("LX"), k);
    });
    // A new number means another document, so the old customer's balances are cleared at once and
    // do not stand beside it until showBalances fills the boxes.
    connect(m_w.numberBox(), &QLineEdit::textChanged, this, [this] {
        for (QLineEdit *b : m_balances)
            b->clear();
    });
    // Without CanUsePFJ the document is retail.
    if (IsRightDenied(CurrentLogin(), QStringLiteral("CanUsePFJ"), RightNotice::Silent, &window.connection())) {
        // The flag is kept because the box is set again later: stateRefreshed would enable it and
        // readChoices would bring back a saved wholesale.
        m_retailOnly = true;
        setKindBox(kRetail);
        m_kindBox->setEnabled(false);
        m_kindBox->setProperty("Tag", 0);
    }
}

// Moves the box without the change being taken for the user's. Any text other than wholesale
// selects retail. m_busy is cleared at the end, not restored, so a caller that needs it set must
// set it again.
void SalesCustomerPart::setKindBox(const QString &kind)
{
    m_busy = true;
    m_kindBox->setCurrentIndex(kind == kWholesale ? 0 : 1);
    m_busy = false;
}

QCheckBox *SalesCustomerPart::addLastPriceBox(QWidget *panel, QBoxLayout *row)
{
    m_lastPrice = AddLastPriceBox(panel, row, kLastCustomerPriceText);
    // The signal is clicked, not toggled: setChecked in readChoices does not emit it, so restoring
    // the saved tick does not run the customer rule. A user's click runs it again for the same
    // customer, with the new price choice.
    connect(m_lastPrice, &QCheckBox::clicked, this, [this] {
        if (m_w.isEditable())
            applyCustomer(m_w.document().header.text(0, u"DWBM"), false);
    });
    return m_lastPrice;
}

bool SalesCustomerPart::lastPriceTicked() const
{
    return m_lastPrice && m_lastPrice->isChecked();
}

void SalesCustomerPart::addPurchaseHistoryButton()
{
    auto *tools = m_w.findChild<QWidget *>(QStringLiteral("ToolPanel"));
    auto *toolRow = tools ? qobject_cast<QHBoxLayout *>(tools->layout()) : nullptr;
    if (!toolRow)
        return;
    QToolButton *xf = AddBarButton(tools, toolRow, QStringLiteral("tbXF"), QStringLiteral("消费[&X]"));
    toolRow->removeWidget(xf);
    // The button is taken out of the row and put back before its last two items: with 6 items left
    // it goes in at index 4. With fewer than two the position is held at 0.
    toolRow->insertWidget(std::max(toolRow->count() - 2, 0), xf);
    connect(xf, &QToolButton::clicked, this, [this] {
        ShowCustomerPurchaseHistory(&m_w, m_w.connection(),
                                    m_w.document().isOpen() ? m_w.document().header.text(0, u"DWBM") : QString());
    });
}

// The last-price box has to be added before this call, or its saved tick is not read. A saved kind
// other than wholesale counts as retail, and a retail-only user gets retail whatever was saved.
void SalesCustomerPart::readChoices(const QString &section)
{
    IniFile &ini = DefaultIni();
    if (m_lastPrice)
        m_lastPrice->setChecked(ini.readBool(section, QStringLiteral("DJ"), false));
    const QString kind = m_retailOnly ? kRetail : ini.readString(section, QStringLiteral("LX"), kRetail);
    m_salesKind = kind == kWholesale ? kWholesale : kRetail;
    setKindBox(m_salesKind);
}

void SalesCustomerPart::writeChoices(const QString &section) const
{
    IniFile &ini = DefaultIni();
    // What is saved is the kind last chosen, not the one on screen: loading an existing document
    // moves the box but leaves m_salesKind alone.
    ini.writeString(section, QStringLiteral("LX"), m_salesKind);
    if (m_lastPrice)
        ini.writeBool(section, QStringLiteral("DJ"), m_lastPrice->isChecked());
}

// A new document gets its kind first, then the default customer's rule runs on a header that
// already has it. An existing document only has its terms read back from the header; the lines are
// not passed, so opening it does not price them again.
void SalesCustomerPart::loaded(LoadResult result)
{
    Document &doc = m_w.document();
    if (result == LoadResult::New) {
        m_busy = true;
        doc.header.setValue(0, u"LX", m_salesKind);
        m_busy = false;
        m_terms.applyDefaultCustomer(doc.header, doc.lines, lastPriceTicked(), questions());
        m_w.headerPanel().show();
        showCustomer();
        return;
    }
    m_terms.loadCustomerTerms(doc.header);
    const QString kind = doc.header.text(0, u"LX");
    if (!kind.isEmpty())
        setKindBox(kind);
    showBalances();
}

// The one way a customer is taken on an open document; `typed` tells the rule that the code came
// from the keyboard. Without edit mode nothing is touched and an empty result returns. The window
// is redrawn even after a refusal, and the cursor goes back to the customer box when the rule asks
// for it.
CustomerRuleResult SalesCustomerPart::applyCustomer(const QString &code, bool typed)
{
    Document &doc = m_w.document();
    if (!m_w.isEditable())
        return {};
    const CustomerRuleResult result =
        m_terms.applyCustomer(doc.header, doc.lines, code.trimmed(), typed, lastPriceTicked(), questions());
    showCustomer();
    if (result.focusCustomer)
        if (QLineEdit *e = m_w.headerEdit(QStringLiteral("DWBM")))
            e->setFocus();
    return result;
}

CustomerQuestions SalesCustomerPart::questions()
{
    CustomerQuestions q;
    q.pick = PickCustomerFromList(m_w.connection());
    // Asked only where the kind's policy checks overdue documents.
    q.overdue = [this](const QString &code, const QString &name) {
        return AskOverdueCustomer(&m_w, m_w.connection(), code, name);
    };
    q.linePriced = linePriced;
    return q;
}

void SalesCustomerPart::showCustomer()
{
    // The rule wrote the header row: its boxes, the stock department, the lines and the totals.
    const SalesTermsPolicy &policy = m_terms.policy();
    QStringList columns{QStringLiteral("DWBM"), QStringLiteral("DWMC")};
    // The contact and term columns are shown again only where the policy uses them.
    if (policy.copiesContact)
        columns << QStringLiteral("DWDZ") << QStringLiteral("DWDH");
    columns << QStringLiteral("BMBM") << QStringLiteral("BMMC") << QStringLiteral("JBRBM") << QStringLiteral("JBRMC");
    if (!policy.termColumn.isEmpty())
        columns << policy.termColumn;
    for (const QString &c : columns)
        m_w.headerPanel().showColumn(c);
    m_w.headerPanel().computeStockDept(m_w.document().header.text(0, u"BMBM"));
    m_w.refreshHeaderChoices();
    showBalances();
    m_w.refreshTotals(TotalsMode::Bulk);
    m_w.linesChanged();
}

// With no open document the balances are asked for with an empty code.
void SalesCustomerPart::showBalances()
{
    const QString code = m_w.document().isOpen() ? m_w.document().header.text(0, u"DWBM") : QString();
    ShowPartnerBalances(m_w.connection(), code, m_balances);
}

bool SalesCustomerPart::headerTextTyped(const QString &column, const QString &text)
{
    if (column.compare(u"DWBM", Qt::CaseInsensitive) != 0)
        return false;
    // The customer in force is read before the rule runs, because the rule may replace it and a
    // refusal needs it for the way back.
    const QString taken = m_terms.partner().isEmpty() ? QString() : m_terms.partner().text(0, u"BM");
    // Every typed code runs the rule, the customer already taken included.
    if (text.isEmpty())
        return false;
    const CustomerRuleResult result = applyCustomer(text, true);
    // A refused customer: the box shows the one the header keeps.
    if (result.outcome == CustomerOutcome::Refused || result.outcome == CustomerOutcome::Nothing) {
        // With K1 in force and K9 refused, a header that now says K9 gets K1 again, or null if
        // there was no customer. The box is redrawn even if the header was never changed, since it
        // still shows the typed text.
        if (m_w.document().header.text(0, u"DWBM") != taken)
            m_w.document().header.setValue(0, u"DWBM", taken.isEmpty() ? QVariant() : QVariant(taken));
        m_w.headerPanel().showColumn(QStringLiteral("DWBM"));
    }
    return true;
}

// True means the change was dealt with here. A new LX is remembered and the rule runs again for
// the current customer, so terms and lines follow the kind; ZDZK goes to all lines. Other columns
// are left to the caller.
bool SalesCustomerPart::headerValueChanged(const QString &column)
{
    if (m_busy || !m_w.isEditable())
        return false;
    if (column.compare(u"LX", Qt::CaseInsensitive) == 0) {
        m_salesKind = m_w.document().header.text(0, u"LX") == kWholesale ? kWholesale : kRetail;
        setKindBox(m_salesKind);
        applyCustomer(m_w.document().header.text(0, u"DWBM"), false);
        return true;
    }
    if (column.compare(u"ZDZK", Qt::CaseInsensitive) == 0) {
        applyWholeDiscount();
        return true;
    }
    return false;
}

void SalesCustomerPart::applyWholeDiscount()
{
    const Decimal zdzk = m_w.document().header.decimal(0, u"ZDZK");
    // The terms take the discount as well as the lines, so both hold the same value afterwards.
    m_terms.setDiscount(zdzk);
    ApplyWholeDiscount(m_w.document().lines, zdzk, LineSettingsOf(CurrentLogin()));
    m_w.refreshTotals(TotalsMode::Bulk);
    m_w.linesChanged();
}

void SalesCustomerPart::stateRefreshed()
{
    const bool editable = m_w.isEditable();
    // Edit mode alone does not open the kind box; a retail-only user keeps it locked.
    m_kindBox->setEnabled(editable && !m_retailOnly);
    m_picker->setEnabled(editable);
}

bool SalesCustomerPart::hotKey(DocumentAction action)
{
    if (m_w.isReviewMode() || !m_w.isEditable())
        return false;
    if (action == DocumentAction::FocusSalesKind) {
        m_kindBox->setFocus();
        return true;
    }
    if (action == DocumentAction::PickPartner) {
        // click() runs the same slot as the mouse and does nothing while the button is disabled.
        m_picker->click();
        return true;
    }
    return false;
}

} // namespace meddesk
