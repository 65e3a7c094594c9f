#include "base/Decimal.h"

#include <QDebug>

#include <array>
#include <iterator>
#include <charconv>
#include <cmath>
#include <limits>

namespace meddesk {

namespace {

using i128 = Int128;
constexpr i128 kMax = (static_cast<i128>(1) << 126);

i128 pow10(int n)
{
    static const auto table = [] {
        std::array<i128, 39> t{};
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    if (n < 0 || n >= static_cast<int>(table.size()))
        throw DecimalOverflow("decimal scale out of range");
    return table[static_cast<size_t>(n)];
}

i128 absOf(i128 v) { return v < 0 ? -v : v; }

bool fits64(i128 v)
{
    return v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

i128 checkedMul(i128 a, i128 b)
{
    if (a == 0 || b == 0)
        return 0;
    // Two factors of 64 bits give less than 2^126 = kMax: no division needed to tell.
    if (fits64(a) && fits64(b))
        return a * b;
    if (absOf(a) > kMax / absOf(b))
        throw DecimalOverflow("decimal overflow");
    return a * b;
}

i128 checkedAdd(i128 a, i128 b)
{
    const i128 r = a + b;
    if (absOf(r) > kMax)
        throw DecimalOverflow("decimal overflow");
    return r;
}

// a / b rounded half away from zero.
i128 divRound(i128 a, i128 b)
{
    i128 q = a / b;
    const i128 r = a % b;
    if (r != 0 && absOf(r) * 2 >= absOf(b))
        q += ((a < 0) != (b < 0)) ? -1 : 1;
    return q;
}

} // namespace

Decimal Decimal::make(Int128 m, int s)
{
    if (s > MaxScale) {
        m = divRound(m, pow10(s - MaxScale));
        s = MaxScale;
    }
    if (s > 0 && fits64(m)) {
        // Trailing zeros in 64-bit arithmetic, far cheaper than 128-bit division.
        qint64 v = static_cast<qint64>(m);
        while (s > 0 && v % 10 == 0) {
            v /= 10;
            --s;
        }
        m = v;
    } else {
        while (s > 0 && m % 10 == 0) {
            m /= 10;
            --s;
        }
    }
    if (m == 0)
        s = 0;
    if (absOf(m) > kMax)
        throw DecimalOverflow("decimal overflow");
    return Decimal(m, s, true);
}

Decimal Decimal::fromParts(Int128 mantissa, int scale)
{
    if (scale < 0)
        return make(checkedMul(mantissa, pow10(-scale)), 0);
    return make(mantissa, scale);
}

Decimal Decimal::fromString(QStringView text, bool *ok)
{
    auto fail = [ok] {
        if (ok)
            *ok = false;
        return Decimal();
    };
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return fail();
    qsizetype i = 0;
    bool negative = false;
    if (t[i] == u'+' || t[i] == u'-') {
        negative = t[i] == u'-';
        ++i;
    }
    i128 m = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    int dropped = 0; // digits beyond what fits, before the point they scale up
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point)
                return fail();
            point = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9')
            break;
        ++digits;
        if (absOf(m) < kMax / 100) {
            m = m * 10 + (c.unicode() - '0');
            if (point)
                ++scale;
        } else if (!point) {
            ++dropped;
        }
    }
    if (digits == 0)
        return fail();
    int exponent = 0;
    if (i < t.size()) {
        if (t[i] != u'e' && t[i] != u'E')
            return fail();
        ++i;
        bool expOk = false;
        exponent = t.mid(i).toInt(&expOk);
        if (!expOk)
            return fail();
        i = t.size();
    }
    if (negative)
        m = -m;
    if (ok)
        *ok = true;
    // value = m × 10^shift; wide enough for any exponent the text may hold
    const long long shift = static_cast<long long>(exponent) + dropped - scale;
    try {
        if (shift >= 0)
            return make(checkedMul(m, pow10(static_cast<int>(qMin(shift, 39LL)))), 0);
        if (-shift > 38)
            return make(0, 0);
        return make(m, static_cast<int>(-shift));
    } catch (const DecimalOverflow &) {
        return fail();
    }
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value) || value == 0)
        return Decimal();
    // Below 10^15 the fewest decimals whose value reads back as the same double are found by
    // trying each scale in turn: m / 10^s is the double nearest to the decimal m × 10^-s (m and
    // 10^s are exact doubles and the division rounds once), and with at most 15 digits no other
    // decimal of as few digits reads back as that double.
    static constexpr double kPowers[MaxScale + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                                     1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    constexpr double kLimit = 1e15;
    const double magnitude = std::fabs(value);
    for (int s = 0; s <= MaxScale && magnitude < kLimit; ++s) {
        const double scaled = magnitude * kPowers[s];
        if (scaled >= kLimit)
            break;
        const double m = std::nearbyint(scaled);
        if (m / kPowers[s] == magnitude) {
            const auto digits = static_cast<qint64>(m);
            return Decimal(value < 0 ? -digits : digits, s, true);
        }
    }
    // The shortest digits that read back as the same double, written on the stack.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    char16_t text[32];
    const auto n = static_cast<qsizetype>(written.ptr - digits);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = static_cast<char16_t>(digits[i]);
    return fromString(QStringView(text, n));
}

Decimal Decimal::fromVariant(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return Decimal();
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return Decimal(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromParts(static_cast<i128>(value.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0);
    default:
        break;
    }
    const QString text = value.toString();
    if (text.trimmed().isEmpty())
        return Decimal();
    return fromString(text, ok);
}

namespace {

// The general text form of m × 10^-s written from the last digit backwards, ending just before
// `end`: at least one digit before the point and s after it. A mantissa within 64 bits is
// divided as one (the 128-bit division is a call per digit). Returns the first character.
template <typename Char>
Char *WriteText(i128 m, int s, Char *end)
{
    Char *at = end;
    int count = 0;
    auto digits = [&](auto v) {
        while (v > 0 || count <= s) {
            if (s > 0 && count == s)
                *--at = Char('.');
            *--at = static_cast<Char>('0' + static_cast<int>(v % 10));
            v /= 10;
            ++count;
        }
    };
    const i128 v = absOf(m);
    if (v <= static_cast<i128>(std::numeric_limits<quint64>::max()))
        digits(static_cast<quint64>(v));
    else
        digits(v);
    if (m < 0)
        *--at = Char('-');
    return at;
}

} // namespace

QString Decimal::toString() const
{
    char16_t text[kTextSize];
    const char16_t *first = WriteText<char16_t>(m_, s_, text + kTextSize);
    return QString(reinterpret_cast<const QChar *>(first), text + kTextSize - first);
}

QByteArrayView Decimal::toLatin1(char (&buffer)[kTextSize]) const
{
    const char *first = WriteText<char>(m_, s_, buffer + kTextSize);
    return QByteArrayView(first, buffer + kTextSize - first);
}

QString Decimal::toFixed(int decimals) const
{
    const Decimal r = rounded(decimals);
    QString text = r.toString();
    if (decimals <= 0)
        return text;
    qsizetype dot = text.indexOf(u'.');
    if (dot < 0) {
        text += u'.';
        dot = text.size() - 1;
    }
    const qsizetype have = text.size() - dot - 1;
    if (have < decimals)
        text += QString(decimals - have, u'0');
    return text;
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

long long Decimal::toLongLong() const
{
    return static_cast<long long>(m_ / pow10(s_));
}

int Decimal::integerDigits() const
{
    const i128 v = absOf(m_);
    int n = 0;
    if (v <= static_cast<i128>(std::numeric_limits<quint64>::max())) {
        // Within 64 bits (the scale is at most MaxScale): divided as one.
        for (quint64 whole = static_cast<quint64>(v) / static_cast<quint64>(pow10(s_)); whole > 0; whole /= 10)
            ++n;
        return n;
    }
    for (i128 whole = v / pow10(s_); whole > 0; whole /= 10)
        ++n;
    return n;
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (s_ <= decimals)
        return *this;
    return make(divRound(m_, pow10(s_ - decimals)), decimals);
}

Decimal Decimal::truncated(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (s_ <= decimals)
        return *this;
    return make(m_ / pow10(s_ - decimals), decimals);
}

Decimal Decimal::operator-() const
{
    return Decimal(-m_, s_, true);
}

Decimal Decimal::operator+(const Decimal &o) const
{
    const int s = std::max(s_, o.s_);
    return make(checkedAdd(checkedMul(m_, pow10(s - s_)), checkedMul(o.m_, pow10(s - o.s_))), s);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal &o) const
{
    return make(checkedMul(m_, o.m_), s_ + o.s_);
}

Decimal Decimal::operator/(const Decimal &o) const
{
    if (o.m_ == 0)
        throw std::domain_error("division by zero");
    if (m_ == 0)
        return Decimal();
    // (m_ / 10^s_) / (o.m_ / 10^o.s_) = m_ × 10^(o.s_ - s_) / o.m_, with t extra places.
    for (int t = MaxScale + 1; t >= 0; --t) {
        const int shift = t + o.s_ - s_;
        try {
            i128 num = m_;
            i128 den = o.m_;
            if (shift >= 0)
                num = checkedMul(num, pow10(shift));
            else
                den = checkedMul(den, pow10(-shift));
            return make(divRound(num, den), t);
        } catch (const DecimalOverflow &) {
            continue;
        }
    }
    throw DecimalOverflow("decimal overflow");
}

std::strong_ordering Decimal::operator<=>(const Decimal &o) const
{
    const Decimal d = *this - o;
    if (d.m_ < 0)
        return std::strong_ordering::less;
    if (d.m_ > 0)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

QDebug operator<<(QDebug dbg, const Decimal &d)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "Decimal(" << d.toString() << ')';
    return dbg;
}

} // namespace meddesk
