/*
 * Spreads a document's amount over settlement lines and brings the header's sums back in step
 * after an edit. open() has to come first: it takes the snapshot that cancel() puts back, and the
 * read-only state and due amount that later calls test. Edits go through setAmount() into
 * recalc(), which hands kind XSD to allocateTendered() and otherwise sums JSJE. The row sets are
 * held by reference and must outlive the object.
 */
#include "services/Allocation.h"

#include "base/MessageRoutines.h"
#include "services/LineArithmetic.h"

namespace meddesk {

inline const QString kMethodAboveDueText = QStringLiteral("当前结算方式的[收款]不能大于[应收金额]！");
inline const QString kNonCashAboveDueText = QStringLiteral("所有非现金的[结算方式]，其[实收]合计不能大于[应收金额]！");

namespace {
const QStringList kCopied = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("KM1BM"), QStringLiteral("KM2BM"),
                             QStringLiteral("KM3BM"), QStringLiteral("KMBM"), QStringLiteral("KMQC")};
}

SettlementAllocation::SettlementAllocation(QString kind, const RowSet &methods, RowSet &lines, RowSet &header,
                                           QString defaultMethod)
    : m_kind(std::move(kind)), m_methods(methods), m_lines(lines), m_header(header),
      m_defaultMethod(std::move(defaultMethod))
{
    // Only the first method with LX 9 is remembered, for open() to replace by the default;
    // createLines() leaves out every such method.
    for (int r = 0; r < m_methods.rowCount(); ++r)
        if (m_methods.integer(r, u"LX") == 9 && !m_methods.value(r, u"LX").isNull()) {
            m_multiMethod = m_methods.text(r, u"BM");
            break;
        }
}

void SettlementAllocation::open()
{
    m_readOnly = m_header.flag(0, u"SH");
    // Taken before createLines(), so cancelling a document that opened without lines leaves it
    // without lines again.
    m_savedLines = m_lines;
    m_savedXJS = m_header.value(0, u"XJS");
    m_savedEJS = m_header.value(0, u"EJS");
    m_savedWJS = m_header.value(0, u"WJS");
    m_savedSK = m_header.hasColumn(u"SK") ? m_header.value(0, u"SK") : QVariant();
    m_savedZL = m_header.hasColumn(u"ZL") ? m_header.value(0, u"ZL") : QVariant();
    m_due = m_header.decimal(0, u"YJS");
    m_current = 0;
    if (m_readOnly)
        return;
    if (m_lines.isEmpty()) {
        createLines();
        QString method = m_header.text(0, u"JSFSBM");
        if (!m_multiMethod.isEmpty() && method == m_multiMethod)
            method = m_defaultMethod;
        // lineOfMethod() gives -1 for an empty or unknown code, which becomes row 0.
        m_current = qMax(0, lineOfMethod(method));
    }
    recalc();
}

void SettlementAllocation::createLines()
{
    const QString id = m_header.text(0, u"ID");
    int xh = 0;
    for (int r = 0; r < m_methods.rowCount(); ++r) {
        // A skipped method uses up no number: methods with LX 0, 9 and 1 give two lines, with XH 1
        // and 2.
        if (!m_methods.value(r, u"LX").isNull() && m_methods.integer(r, u"LX") == 9)
            continue;
        const int l = m_lines.appendRow();
        m_lines.setValue(l, u"ID", id);
        m_lines.setValue(l, u"XH", ++xh);
        for (const QString &c : kCopied)
            if (m_lines.hasColumn(c) && m_methods.hasColumn(c))
                m_lines.setValue(l, c, m_methods.value(r, c));
        // For XSD, setAmount() and allocateTendered() read LX from the line, not the method, to
        // tell cash (0) from the rest.
        if ((m_kind == u"XTD" || m_kind == u"XSD") && m_lines.hasColumn(u"LX"))
            m_lines.setValue(l, u"LX", m_methods.value(r, u"LX"));
    }
}

int SettlementAllocation::lineOfMethod(const QString &code) const
{
    if (code.isEmpty())
        return -1;
    for (int l = 0; l < m_lines.rowCount(); ++l)
        if (m_lines.text(l, u"BM") == code)
            return l;
    return -1;
}

QString SettlementAllocation::amountColumn() const
{
    return m_kind == u"XSD" ? QStringLiteral("SK") : QStringLiteral("JSJE");
}

bool SettlementAllocation::setAmount(int line, const QString &text)
{
    if (m_readOnly)
        return false;
    if (m_kind == u"XSD") {
        Decimal value;
        // A true result of ParseBcdText means refusal; the lines are still unchanged then, so no
        // recalculation is needed.
        if (line < 0 || line >= m_lines.rowCount() || ParseBcdText(2, text.trimmed(), QStringLiteral("收款"), value))
            return false;
        if (m_lines.integer(line, u"LX") != 0 && value > m_due) {
            ShowMessageBox(kMethodAboveDueText, kPromptCaptionColon, mb::Warning);
            return false;
        }
        m_lines.setValue(line, u"SK", QVariant::fromValue(value));
        m_lines.setValue(line, u"JSJE", QVariant::fromValue(value));
        recalc();
        return true;
    }
    const bool took = SetBcdText(m_lines, line, QStringLiteral("JSJE"), 2, text, QStringLiteral("结算金额"));
    recalc();
    return took;
}

Decimal SettlementAllocation::total() const
{
    Decimal sum;
    for (int l = 0; l < m_lines.rowCount(); ++l)
        sum = sum + m_lines.decimal(l, u"JSJE");
    return sum;
}

void SettlementAllocation::recalc()
{
    if (m_kind == u"XSD") {
        allocateTendered();
        return;
    }
    const Decimal sum = total();
    m_header.setValue(0, u"XJS", QVariant::fromValue(sum));
    m_header.setValue(0, u"EJS", QVariant::fromValue(sum));
    m_header.setValue(0, u"WJS", QVariant::fromValue(m_header.decimal(0, u"YJS") - sum));
}

// With 100 due and lines of cash 80, cash 5 and card 30, 115 is tendered and the change is 15.
// From the last line up, the card gives none, the second cash line its whole 5 and the first the
// other 10, so they settle 30, nothing and 70.
void SettlementAllocation::allocateTendered()
{
    Decimal tendered;
    for (int l = 0; l < m_lines.rowCount(); ++l)
        tendered += m_lines.decimal(l, u"SK");
    // The change is given once, from the cash lines from the last upward.
    Decimal change = tendered > m_due ? tendered - m_due : Decimal();
    const Decimal totalChange = change;
    Decimal settled;
    m_nonCash = Decimal();
    for (int l = m_lines.rowCount() - 1; l >= 0; --l) {
        const Decimal sk = m_lines.decimal(l, u"SK");
        Decimal given;
        if (m_lines.integer(l, u"LX") != 0) {
            m_nonCash += sk;
        } else {
            given = change < sk ? change : sk;
            change -= given;
        }
        const Decimal part = sk - given;
        m_lines.setValue(l, u"ZL", given.isZero() ? QVariant() : QVariant::fromValue(given));
        m_lines.setValue(l, u"JSJE", part.isZero() ? QVariant() : QVariant::fromValue(part));
        settled += part;
    }
    // Change that no cash line can cover is not counted as given: with 100 due and 120 by card, ZL
    // is 0 and WJS is -20.
    const Decimal givenChange = totalChange - change;
    m_header.setValue(0, u"SK", QVariant::fromValue(tendered));
    m_header.setValue(0, u"ZL", QVariant::fromValue(givenChange));
    m_header.setValue(0, u"XJS", QVariant::fromValue(settled));
    m_header.setValue(0, u"EJS", QVariant::fromValue(settled));
    m_header.setValue(0, u"WJS", QVariant::fromValue(m_due - settled));
}

bool SettlementAllocation::confirm()
{
    if (m_readOnly)
        return true;
    const bool tendered = m_kind == u"XSD";
    if (tendered) {
        allocateTendered();
        // setAmount() tests each method alone, so two cards of 60 against 100 due are caught only
        // by this sum.
        if (m_due.sign() > 0 && m_nonCash > m_due) {
            ShowMessageBox(kNonCashAboveDueText, kPromptCaptionColon, mb::Warning);
            return false;
        }
    }
    // Goes from the last row up, so a removal does not shift rows still to be tested. XSD tests SK
    // because a cash line given back entirely as change has an empty JSJE but must stay.
    for (int l = m_lines.rowCount() - 1; l >= 0; --l)
        if (m_lines.decimal(l, tendered ? u"SK" : u"JSJE") == Decimal())
            m_lines.removeRow(l);
    for (int l = 0; l < m_lines.rowCount(); ++l)
        m_lines.setValue(l, u"XH", l + 1);
    recalc();
    return true;
}

void SettlementAllocation::reset()
{
    if (m_readOnly)
        return;
    m_lines.clearRows();
    createLines();
    m_current = qMax(0, lineOfMethod(m_header.text(0, u"JSFSBM")));
    recalc();
}

void SettlementAllocation::cancel()
{
    if (m_readOnly)
        return;
    // No recalc() follows, since it would overwrite the restored amounts. SK and ZL are put back
    // only for XSD, the kind whose allocation writes them.
    m_lines = m_savedLines;
    m_header.setValue(0, u"XJS", m_savedXJS);
    m_header.setValue(0, u"EJS", m_savedEJS);
    m_header.setValue(0, u"WJS", m_savedWJS);
    if (m_kind == u"XSD") {
        m_header.setValue(0, u"SK", m_savedSK);
        m_header.setValue(0, u"ZL", m_savedZL);
    }
}

} // namespace meddesk
