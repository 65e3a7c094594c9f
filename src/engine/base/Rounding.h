#pragma once

#include "base/Decimal.h"

#include <QString>

namespace meddesk {

// The range rule every computed price, quantity and amount passes: the rounded value written in
// its general text form may have at most 10 characters without a decimal point, or 12 with one
// (a minus sign counts). A value out of range becomes 0, after "[caption]的值[text]超出允许范围！"
// unless the caption is empty.
inline const QString kRangeMessage = QStringLiteral("[%s]的值[%s]超出允许范围！");

bool IsWithinRange(const Decimal &value);

// Rounds half away from zero to `decimals` places and applies the range rule.
Decimal RoundChecked(int decimals, const QString &caption, const Decimal &value);
// RoundChecked with 2 decimals: discounts, tax and purchase amounts.
Decimal CheckRange(const QString &caption, const Decimal &value);

// Keeps `decimals` places by adding one half of the last place and cutting toward zero: 33.333 → 33.33,
// -12.5 → -12.49 (asymmetric for negatives, as the margin rates of the reports are).
Decimal RoundAddingHalf(const Decimal &value, int decimals = 2);

// Rounds half to even ("banker's" rounding) to `decimals` places, without the range rule: only the
// payroll income tax rounds this way.
Decimal RoundHalfEven(const Decimal &value, int decimals);

// Whether a value fits a numeric(precision, scale) column once rounded half away from zero to
// `scale` places: at most precision − scale digits before the point.
bool FitsNumericColumn(const Decimal &value, int precision, int scale);
// Whether a whole number fits an int column (32 bits on the server kind).
bool FitsIntColumn(long long value);

} // namespace meddesk
