/*
 * Keeps the payment amounts of a one-row header and its settlement lines in step while a method is
 * chosen, an amount typed or the total reduced. Typed input is checked first, then stored, and
 * tenderedChanged() derives the dependent amounts from the header. A new due amount goes through
 * dueChanged(), which drops the tendered amount first. Header, settlement lines and method list
 * are held by reference and must outlive the object.
 */
#include "documents/sales/RetailCheckout.h"

#include "base/MessageRoutines.h"
#include "documents/DocumentRows.h"
#include "services/LineArithmetic.h"

namespace meddesk {

RetailCheckout::RetailCheckout(DocumentRows &header, DocumentRows &settlement, const RowSet &methods)
    : m_header(header), m_settlement(settlement), m_methods(methods)
{
}

int RetailCheckout::methodKind(const QString &code) const
{
    for (int m = 0; m < m_methods.rowCount(); ++m)
        if (m_methods.text(m, u"BM") == code)
            return static_cast<int>(m_methods.integer(m, u"LX"));
    // Since -1 is not 0, an unknown code falls under the limits of the methods that are not cash.
    return -1;
}

int RetailCheckout::currentKind() const
{
    return m_header.rowCount() == 1 ? methodKind(m_header.text(0, u"JSFSBM")) : -1;
}

void RetailCheckout::setAmount(QStringView column, const Decimal &value)
{
    // A null column is written even for zero, so it ends as 0 rather than null; an equal amount
    // causes no write.
    if (m_header.value(0, column).isNull() || m_header.decimal(0, column) != value)
        m_header.setValue(0, column, QVariant::fromValue(value));
}

void RetailCheckout::chooseMethod(const QString &code, bool byUser)
{
    if (m_header.rowCount() != 1)
        return;
    if (byUser) {
        if (code.isEmpty() || m_header.text(0, u"SH") == u"T")
            return;
        for (int m = 0; m < m_methods.rowCount(); ++m)
            if (m_methods.text(m, u"BM") == code)
                m_header.setValue(0, u"JSFSMC", m_methods.value(m, u"MC"));
    }
    // Removal runs from the end so that the indexes still to come stay valid.
    for (int r = m_settlement.rowCount() - 1; r >= 0; --r)
        m_settlement.removeRow(r);
    const int kind = methodKind(code);
    for (int m = 0; m < m_methods.rowCount(); ++m) {
        // With methods of kinds 0, 1 and 9, choosing the last makes two lines; an unknown code
        // makes none.
        const bool take = kind == 9 ? m_methods.integer(m, u"LX") != 9 : m_methods.text(m, u"BM") == code;
        if (!take)
            continue;
        const int r = m_settlement.appendRow();
        m_settlement.setValue(r, u"ID", m_header.value(0, u"ID"));
        m_settlement.setValue(r, u"XH", static_cast<long long>(m_settlement.rowCount()));
        for (const char16_t *c : {u"BM", u"MC", u"LX", u"KM1BM", u"KM2BM", u"KM3BM", u"KMBM", u"KMQC"})
            if (m_settlement.hasColumn(QStringView(c)) && m_methods.hasColumn(QStringView(c)))
                m_settlement.setValue(r, QStringView(c), m_methods.value(m, QStringView(c)));
    }
    // The loader stops here, so the stored amounts of the document stay untouched.
    if (!byUser)
        return;
    Decimal sk = m_header.decimal(0, u"SK");
    const Decimal yjs = m_header.decimal(0, u"YJS");
    // With 80 due and 100 tendered, SK becomes 80; cash keeps 100 and gives 20 change.
    if (kind != 0 && sk > yjs)
        sk = yjs;
    setAmount(u"SK", sk);
    // Called even when SK kept its value, because the new first settlement line has no amounts
    // yet.
    tenderedChanged();
}

void RetailCheckout::dueChanged()
{
    if (m_header.rowCount() != 1 || m_header.text(0, u"SH") == u"T")
        return;
    const Decimal due = m_header.decimal(0, u"ZHJ") - m_header.decimal(0, u"TJE");
    // A null YJS passes on, so the amounts are also set for a due amount of zero.
    if (!m_header.value(0, u"YJS").isNull() && due == m_header.decimal(0, u"YJS"))
        return;
    setAmount(u"YJS", due);
    if (!m_header.decimal(0, u"SK").isZero()) {
        setAmount(u"SK", Decimal());
        tenderedChanged();
    } else {
        setAmount(u"XJS", Decimal());
        setAmount(u"EJS", Decimal());
        setAmount(u"WJS", due);
        setAmount(u"ZL", Decimal());
    }
}

bool RetailCheckout::typeTendered(const QString &text, int decimals)
{
    const int kind = currentKind();
    if (kind == 9) {
        ShowMessageBox(kCombinedTenderText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    Decimal value;
    // A true result means the text was refused, so value counts only after false.
    if (ParseBcdText(decimals, text.trimmed(), QStringLiteral("收款"), value))
        return false;
    if (kind != 0 && value > m_header.decimal(0, u"YJS")) {
        ShowMessageBox(kTenderAboveDueText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    setAmount(u"SK", value);
    tenderedChanged();
    return true;
}

bool RetailCheckout::typeReduction(const QString &text, int decimals)
{
    Decimal value;
    if (ParseBcdText(decimals, text.trimmed(), QStringLiteral("调减"), value))
        return false;
    if (value > m_header.decimal(0, u"ZHJ")) {
        ShowMessageBox(kReductionAboveTotalText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // TJE is stored first because dueChanged() reads it back from the header.
    setAmount(u"TJE", value);
    dueChanged();
    return true;
}

void RetailCheckout::tenderedChanged()
{
    if (m_header.rowCount() != 1 || m_locked)
        return;
    const Decimal sk = m_header.decimal(0, u"SK");
    const Decimal yjs = m_header.decimal(0, u"YJS");
    Decimal change = sk - yjs;
    if (change.sign() < 0)
        change = Decimal();
    // With 80 due, 100 tendered gives XJS and EJS 80, ZL 20, WJS 0; 50 tendered gives XJS and EJS
    // 50, WJS 30, ZL 0.
    if (sk.sign() > 0 && change.sign() > 0) {
        setAmount(u"XJS", yjs);
        setAmount(u"EJS", yjs);
        setAmount(u"ZL", change);
        setAmount(u"WJS", Decimal());
    } else {
        setAmount(u"XJS", sk);
        setAmount(u"EJS", sk);
        setAmount(u"WJS", yjs - sk);
        setAmount(u"ZL", Decimal());
    }
    // Clears every line, so amounts of an earlier allocation do not remain beside the first line,
    // which then takes the whole tender.
    for (int r = m_settlement.rowCount() - 1; r >= 0; --r)
        for (const char16_t *c : {u"PH", u"SK", u"ZL", u"JSJE"})
            if (!m_settlement.value(r, QStringView(c)).isNull())
                m_settlement.setValue(r, QStringView(c), QVariant());
    if (m_settlement.rowCount() > 0) {
        m_settlement.setValue(0, u"SK", QVariant::fromValue(sk));
        m_settlement.setValue(0, u"ZL", QVariant::fromValue(change));
        m_settlement.setValue(0, u"JSJE", QVariant::fromValue(sk - change));
    }
}

} // namespace meddesk
