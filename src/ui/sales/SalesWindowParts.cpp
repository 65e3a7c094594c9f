#include "ui/sales/SalesWindowParts.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/sales/SalesOrderKind.h"
#include "services/LineArithmetic.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace meddesk {

namespace {

const QString kWholesale = QStringLiteral("批发");
const QString kRetail = QStringLiteral("零售");

} // namespace

SalesCustomerPart::SalesCustomerPart(DocumentWindow &window, const QString &kind, QWidget *panel, QBoxLayout *row)
    : QObject(&window), m_w(window), m_terms(window.connection(), CurrentLogin(), SalesTermsPolicyOf(kind)),
      m_salesKind(kRetail)
{
    m_picker = new QPushButton(QStringLiteral("客户..."), panel);
    m_picker->setObjectName(QStringLiteral("btTS"));
    m_picker->setProperty("Tag", 9);
    row->addWidget(m_picker);
    connect(m_picker, &QPushButton::clicked, this, [this] {
        if (!m_w.isEditable())
            return;
        QString code, name;
        if (ChoosePartner(QStringLiteral("KH"), code, name) && !code.isEmpty())
            applyCustomer(code, false);
    });
    m_balances = AddPartnerBalanceBoxes(panel, row,
                                        {{QStringLiteral("YUSYE"), QStringLiteral("预收余额")},
                                         {QStringLiteral("YINSYE"), QStringLiteral("应收余额")},
                                         {QStringLiteral("YINFYE"), QStringLiteral("应付余额")}});
    row->addWidget(new QLabel(QStringLiteral("销售类型："), panel));
    m_kindBox = new QComboBox(panel);
    m_kindBox->setObjectName(QStringLiteral("DBComboBox_LX"));
    m_kindBox->setProperty("Tag", 9);
    m_kindBox->addItems({kWholesale, kRetail});
    row->addWidget(m_kindBox);
    connect(m_kindBox, &QComboBox::currentTextChanged, this, [this](const QString &k) {
        if (!m_busy && m_w.isEditable() && m_w.document().header.text(0, u"LX") != k)
            m_w.setHeaderValue(QStringLiteral("LX"), k);
    });
    connect(m_w.numberBox(), &QLineEdit::textChanged, this, [this] {
        for (QLineEdit *b : m_balances)
            b->clear();
    });
    // Without CanUsePFJ the document is retail.
    if (IsRightDenied(CurrentLogin(), QStringLiteral("CanUsePFJ"), RightNotice::Silent, &window.connection())) {
        m_retailOnly = true;
        setKindBox(kRetail);
        m_kindBox->setEnabled(false);
        m_kindBox->setProperty("Tag", 0);
    }
}

void SalesCustomerPart::setKindBox(const QString &kind)
{
    m_busy = true;
    m_kindBox->setCurrentIndex(kind == kWholesale ? 0 : 1);
    m_busy = false;
}

void SalesCustomerPart::readKind(const QString &section)
{
    const QString kind = m_retailOnly ? kRetail : DefaultIni().readString(section, QStringLiteral("LX"), kRetail);
    m_salesKind = kind == kWholesale ? kWholesale : kRetail;
    setKindBox(m_salesKind);
}

void SalesCustomerPart::writeKind(const QString &section) const
{
    DefaultIni().writeString(section, QStringLiteral("LX"), m_salesKind);
}

void SalesCustomerPart::loaded(LoadResult result)
{
    Document &doc = m_w.document();
    if (result == LoadResult::New) {
        m_busy = true;
        doc.header.setValue(0, u"LX", m_salesKind);
        m_busy = false;
        m_terms.applyDefaultCustomer(doc.header, doc.lines, lastPrice && lastPrice());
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

CustomerRuleResult SalesCustomerPart::applyCustomer(const QString &code, bool typed)
{
    Document &doc = m_w.document();
    if (!m_w.isEditable())
        return {};
    CustomerQuestions questions;
    questions.pick = [this](const RowSet &partners, int &row) {
        RowSet shown = partners;
        int at = 0;
        const bool cancelled = PickPartnerFromList(m_w.connection(), shown, at);
        // The list leaves the rows on the partner it stood on.
        row = 0;
        const QString picked = shown.isEmpty() ? QString() : shown.text(0, u"BM");
        for (int r = 0; r < partners.rowCount(); ++r)
            if (partners.text(r, u"BM") == picked)
                row = r;
        return !cancelled;
    };
    const CustomerRuleResult result =
        m_terms.applyCustomer(doc.header, doc.lines, code.trimmed(), typed, lastPrice && lastPrice(), questions);
    showCustomer();
    if (result.focusCustomer)
        if (QLineEdit *e = m_w.headerEdit(QStringLiteral("DWBM")))
            e->setFocus();
    return result;
}

void SalesCustomerPart::showCustomer()
{
    // The rule wrote the header row: its boxes, the stock department, the lines and the totals.
    for (const char *c : {"DWBM", "DWMC", "BMBM", "BMMC", "JBRBM", "JBRMC", "FKQX"})
        m_w.headerPanel().showColumn(QString::fromLatin1(c));
    m_w.headerPanel().computeStockDept(m_w.document().header.text(0, u"BMBM"));
    m_w.refreshHeaderChoices();
    showBalances();
    m_w.refreshTotals(TotalsMode::Bulk);
    m_w.linesChanged();
}

void SalesCustomerPart::showBalances()
{
    const QString code = m_w.document().isOpen() ? m_w.document().header.text(0, u"DWBM") : QString();
    ShowPartnerBalances(m_w.connection(), code, m_balances);
}

bool SalesCustomerPart::headerTextTyped(const QString &column, const QString &text)
{
    if (column.compare(u"DWBM", Qt::CaseInsensitive) != 0)
        return false;
    const QString taken = m_terms.partner().isEmpty() ? QString() : m_terms.partner().text(0, u"BM");
    if (text.isEmpty() || text == taken)
        return false;
    const CustomerRuleResult result = applyCustomer(text, true);
    // A refused customer: the box shows the one the header keeps.
    if (result.outcome == CustomerOutcome::Refused || result.outcome == CustomerOutcome::Nothing) {
        if (m_w.document().header.text(0, u"DWBM") != taken)
            m_w.document().header.setValue(0, u"DWBM", taken.isEmpty() ? QVariant() : QVariant(taken));
        m_w.headerPanel().showColumn(QStringLiteral("DWBM"));
    }
    return true;
}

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
    m_terms.setDiscount(zdzk);
    ApplyWholeDiscount(m_w.document().lines, zdzk, LineSettingsOf(CurrentLogin()));
    m_w.refreshTotals(TotalsMode::Bulk);
    m_w.linesChanged();
}

void SalesCustomerPart::stateRefreshed()
{
    const bool editable = m_w.isEditable();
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
        m_picker->click();
        return true;
    }
    return false;
}

} // namespace meddesk
