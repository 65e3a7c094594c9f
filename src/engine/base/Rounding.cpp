#include "base/Rounding.h"

#include "base/Messages.h"

#include <limits>

namespace meddesk {

bool IsWithinRange(const Decimal &value)
{
    const QString text = value.toString();
    const bool point = text.contains(u'.');
    return point ? text.size() <= 12 : text.size() <= 10;
}

Decimal RoundChecked(int decimals, const QString &caption, const Decimal &value)
{
    const Decimal r = value.rounded(decimals);
    if (IsWithinRange(r))
        return r;
    if (!caption.isEmpty())
        showInformation(formatMessage(kRangeMessage, {caption, r.toString()}));
    return Decimal();
}

Decimal CheckRange(const QString &caption, const Decimal &value)
{
    return RoundChecked(2, caption, value);
}

bool FitsNumericColumn(const Decimal &value, int precision, int scale)
{
    try {
        return value.rounded(scale).integerDigits() <= precision - scale;
    } catch (const DecimalOverflow &) {
        return false;
    }
}

bool FitsIntColumn(long long value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

} // namespace meddesk
