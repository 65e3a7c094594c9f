/*
 * Rounds decimals under several rules and tests whether results fit a text width, a numeric column
 * or a 32-bit integer. CheckRange goes through RoundChecked, which rounds first and then asks
 * IsWithinRange; the other functions stand on their own.
 */
#include "base/Rounding.h"

#include "base/Messages.h"

#include <algorithm>
#include <limits>

namespace meddesk {

bool IsWithinRange(const Decimal &value)
{
    const QString text = value.toString();
    const bool point = text.contains(u'.');
    // Counts characters, not magnitude: 1234567890 passes with 10, while -1234567890 has 11 and
    // fails.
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
        // Rounding first matters: 99.995 at scale 2 becomes 100.00, too wide for numeric(4, 2).
        return value.rounded(scale).integerDigits() <= precision - scale;
    } catch (const DecimalOverflow &) {
        return false;
    }
}

bool FitsIntColumn(long long value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

Decimal RoundAddingHalf(const Decimal &value, int decimals)
{
    decimals = std::max(decimals, 0);
    Decimal unit(1);
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    return (value * unit + Decimal::fromParts(5, 1)).truncated(0) / unit;
}

Decimal RoundHalfEven(const Decimal &value, int decimals)
{
    decimals = std::max(decimals, 0);
    if (value.scale() <= decimals)
        return value;
    Int128 unit = 1;
    for (int i = decimals; i < value.scale(); ++i)
        unit *= 10;
    const Int128 m = value.mantissa();
    Int128 q = m / unit;
    const Int128 r = m % unit; // the sign of m
    const Int128 twice = (r < 0 ? -r : r) * 2;
    // An exact half moves only an odd quotient: to two places 2.345 gives q 234 and stays 2.34,
    // while 2.355 gives q 235 and becomes 2.36.
    if (twice > unit || (twice == unit && q % 2 != 0))
        q += m < 0 ? -1 : 1;
    return Decimal::fromParts(q, decimals);
}

} // namespace meddesk
