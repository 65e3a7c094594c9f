/*
 * Reads the GG_TB_XS rows into an ordered list and answers from it how many decimals a field
 * shows. The lookup stops at the first hit, so the XM order kept by load decides when a field is
 * listed twice.
 */
#include "services/DecimalFormats.h"

#include "sql/Connection.h"

namespace meddesk {

DecimalFormats DecimalFormats::load(Connection &db)
{
    DecimalFormats formats;
    const RowSet rows = db.select(QStringLiteral("select XSW, FW from GG_TB_XS order by XM"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, u"XSW").isNull())
            continue;
        formats.add(static_cast<int>(rows.integer(r, u"XSW")), rows.text(r, u"FW"));
    }
    return formats;
}

void DecimalFormats::add(int xsw, const QString &fw)
{
    // Upper case here pairs with the upper case in decimalsOf; the match depends on both.
    m_entries.append({qBound(0, xsw, Decimal::MaxScale), fw.toUpper()});
}

std::optional<int> DecimalFormats::decimalsOf(const QString &field) const
{
    if (field.isEmpty())
        return std::nullopt;
    // The enclosing commas prevent partial hits: DJ is found in ",DJ,SL," but not in ",CBDJ,".
    const QString item = u',' + field.toUpper() + u',';
    for (const Entry &e : m_entries)
        if (e.fw.contains(item))
            return e.xsw;
    return std::nullopt;
}

QString DecimalFormats::displayFormat(const QString &field) const
{
    const auto d = decimalsOf(field);
    return d ? formatFor(*d) : QStringLiteral("0.00");
}

QString DecimalFormats::formatFor(int decimals)
{
    return QStringLiteral("0.") + QString(qMax(0, decimals), u'0');
}

int DecimalFormats::decimalsOfFormat(const QString &format)
{
    const qsizetype dot = format.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    // Counting ends at the first other character, so "0.0#" gives 2 and "0." gives 0.
    for (qsizetype i = dot + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
        ++n;
    return n;
}

QString DecimalFormats::formatValue(const Decimal &value, int decimals)
{
    return value.toFixed(qMax(0, decimals));
}

} // namespace meddesk
