#pragma once

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <ostream>
#include <stdexcept>

namespace meddesk {

__extension__ typedef __int128 Int128;

// Raised when a result does not fit the decimal's range (about 1e20 with 16 decimals).
class DecimalOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// Exact fixed-point decimal number: a 128-bit integer mantissa and a decimal scale.
// Every amount, price and quantity is computed with it; rounding is half away from zero.
// Values are kept in canonical form (no trailing zeros in the fraction), so equal values
// compare and hash equal whatever scale they were made with.
class Decimal {
public:
    static constexpr int MaxScale = 16;

    constexpr Decimal() = default;
    Decimal(int v) : m_(v) {}                      // NOLINT(google-explicit-constructor)
    Decimal(long v) : m_(v) {}                     // NOLINT(google-explicit-constructor)
    Decimal(long long v) : m_(v) {}                // NOLINT(google-explicit-constructor)

    // Parses "12", "-0.5", "+3.25", "1e-5", "1.2E3"; blanks around are allowed.
    // An empty or malformed text gives 0 and sets *ok to false.
    static Decimal fromString(QStringView text, bool *ok = nullptr);
    // The shortest decimal that reads back as the same double (what SQLite stores).
    static Decimal fromDouble(double value);
    // Accepts Decimal, integers, doubles and numeric text; null or anything else is 0.
    static Decimal fromVariant(const QVariant &value, bool *ok = nullptr);
    // mantissa × 10^-scale.
    static Decimal fromParts(Int128 mantissa, int scale);

    // The general text form: no exponent, no trailing zeros ("2.5", "-0.01", "100").
    QString toString() const;
    // The same characters as ASCII, written into `buffer`; the view points into it.
    static constexpr int kTextSize = 64;
    QByteArrayView toLatin1(char (&buffer)[kTextSize]) const;
    // Rounded half away from zero and written with exactly `decimals` places.
    QString toFixed(int decimals) const;
    // Only for display scaling and charts; never feed the result back into business arithmetic.
    double toDouble() const;
    // Truncated towards zero.
    long long toLongLong() const;
    // The value for binding as an SQL parameter: its exact text.
    QVariant toSqlValue() const { return toString(); }

    Decimal rounded(int decimals) const;      // half away from zero
    Decimal truncated(int decimals = 0) const; // towards zero
    Decimal abs() const { return m_.hi < 0 ? -*this : *this; }

    int scale() const { return s_; }
    Int128 mantissa() const { return m_; }
    bool isZero() const { return m_.lo == 0 && m_.hi == 0; }
    int sign() const { return m_.hi < 0 ? -1 : (isZero() ? 0 : 1); }
    // Digits before the decimal point (0 for |x| < 1).
    int integerDigits() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const;
    // Quotient rounded half away from zero to MaxScale places; division by zero throws.
    Decimal operator/(const Decimal &o) const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }
    Decimal &operator/=(const Decimal &o) { return *this = *this / o; }

    bool operator==(const Decimal &o) const { return m_.lo == o.m_.lo && m_.hi == o.m_.hi && s_ == o.s_; }
    std::strong_ordering operator<=>(const Decimal &o) const;

private:
    // The mantissa in two 8-byte halves: a Decimal takes 24 bytes at 8-byte alignment and so
    // lives inside a QVariant (a result cell) without a heap block of its own.
    struct Mantissa {
        quint64 lo = 0;
        qint64 hi = 0;
        constexpr Mantissa() = default;
        constexpr Mantissa(Int128 v) : lo(static_cast<quint64>(v)), hi(static_cast<qint64>(v >> 64)) {} // NOLINT
        constexpr operator Int128() const { return static_cast<Int128>(hi) * (static_cast<Int128>(1) << 64) + lo; } // NOLINT
    };

    Decimal(Int128 m, int s, bool) : m_(m), s_(s) {}
    static Decimal make(Int128 m, int s);
    Mantissa m_;
    int s_ = 0;
};

QDebug operator<<(QDebug dbg, const Decimal &d);
// Test output.
inline void PrintTo(const Decimal &d, std::ostream *os) { *os << d.toString().toStdString(); }

} // namespace meddesk

Q_DECLARE_METATYPE(meddesk::Decimal)

static_assert(QVariant::Private::CanUseInternalSpace<meddesk::Decimal>, "a Decimal cell must not need a heap block");
