#include "services/Allocation.h"

#include "services/LineArithmetic.h"

namespace meddesk {

namespace {
const QStringList kCopied = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("KM1BM"), QStringLiteral("KM2BM"),
                             QStringLiteral("KM3BM"), QStringLiteral("KMBM"), QStringLiteral("KMQC")};
}

SettlementAllocation::SettlementAllocation(QString kind, const RowSet &methods, RowSet &lines, RowSet &header,
                                           QString defaultMethod)
    : m_kind(std::move(kind)), m_methods(methods), m_lines(lines), m_header(header),
      m_defaultMethod(std::move(defaultMethod))
{
    for (int r = 0; r < m_methods.rowCount(); ++r)
        if (m_methods.integer(r, u"LX") == 9 && !m_methods.value(r, u"LX").isNull()) {
            m_multiMethod = m_methods.text(r, u"BM");
            break;
        }
}

void SettlementAllocation::open()
{
    m_readOnly = m_header.flag(0, u"SH");
    m_savedLines = m_lines;
    m_savedXJS = m_header.value(0, u"XJS");
    m_savedEJS = m_header.value(0, u"EJS");
    m_savedWJS = m_header.value(0, u"WJS");
    m_current = 0;
    if (m_readOnly)
        return;
    if (m_lines.isEmpty()) {
        createLines();
        QString method = m_header.text(0, u"JSFSBM");
        if (!m_multiMethod.isEmpty() && method == m_multiMethod)
            method = m_defaultMethod;
        m_current = qMax(0, lineOfMethod(method));
    }
    recalc();
}

void SettlementAllocation::createLines()
{
    const QString id = m_header.text(0, u"ID");
    int xh = 0;
    for (int r = 0; r < m_methods.rowCount(); ++r) {
        if (!m_methods.value(r, u"LX").isNull() && m_methods.integer(r, u"LX") == 9)
            continue;
        const int l = m_lines.appendRow();
        m_lines.setValue(l, u"ID", id);
        m_lines.setValue(l, u"XH", ++xh);
        for (const QString &c : kCopied)
            if (m_lines.hasColumn(c) && m_methods.hasColumn(c))
                m_lines.setValue(l, c, m_methods.value(r, c));
        if (m_kind == u"XTD" && m_lines.hasColumn(u"LX"))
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

bool SettlementAllocation::setAmount(int line, const QString &text)
{
    if (m_readOnly)
        return false;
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
    const Decimal sum = total();
    m_header.setValue(0, u"XJS", QVariant::fromValue(sum));
    m_header.setValue(0, u"EJS", QVariant::fromValue(sum));
    m_header.setValue(0, u"WJS", QVariant::fromValue(m_header.decimal(0, u"YJS") - sum));
}

void SettlementAllocation::confirm()
{
    if (m_readOnly)
        return;
    for (int l = m_lines.rowCount() - 1; l >= 0; --l)
        if (m_lines.decimal(l, u"JSJE") == Decimal())
            m_lines.removeRow(l);
    for (int l = 0; l < m_lines.rowCount(); ++l)
        m_lines.setValue(l, u"XH", l + 1);
    recalc();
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
    m_lines = m_savedLines;
    m_header.setValue(0, u"XJS", m_savedXJS);
    m_header.setValue(0, u"EJS", m_savedEJS);
    m_header.setValue(0, u"WJS", m_savedWJS);
}

} // namespace meddesk
