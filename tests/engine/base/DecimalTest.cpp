/*
 * Pins down the exact decimal type and the rounding rules built on it: parsing and writing text,
 * arithmetic up to its overflow limit, conversion from doubles and variants, and the range check
 * that reports through messages. Most tests run tables of text through the D helper and compare
 * either the values or the written text. The conversion from double is also compared, over a large
 * generated set, with the standard library's shortest digits.
 */
#include "base/Decimal.h"
#include "base/Rounding.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

using meddesk::Decimal;

namespace {

// Builds a value from text so that no binary double comes between the literal and the test. A
// parse failure is reported with the text, but the test goes on with the value returned.
Decimal D(const char *s)
{
    bool ok = false;
    Decimal d = Decimal::fromString(QString::fromLatin1(s), &ok);
    EXPECT_TRUE(ok) << s;
    return d;
}

} // namespace

TEST(Decimal, ParsesAndWritesTheGeneralForm)
{
    // The written form drops trailing zeros, a plus sign and the minus of zero. An exponent far
    // below the scale, as in 1.5e-2147483648, parses successfully as 0.
    struct Case { const char *in; const char *out; } cases[] = {
        {"0", "0"}, {"-0", "0"}, {"12", "12"}, {"+3.250", "3.25"}, {"-0.5", "-0.5"}, {".5", "0.5"},
        {"1e-5", "0.00001"}, {"1.2E3", "1200"}, {"  7.10 ", "7.1"}, {"12345678901234567890", "12345678901234567890"},
        {"1.5e-2147483648", "0"}, {"0.05", "0.05"}, {"-0.0000000000000001", "-0.0000000000000001"},
        {"18446744073709551615", "18446744073709551615"}, {"18446744073709551616", "18446744073709551616"},
        {"-18446744073709551617.25", "-18446744073709551617.25"},
        {"1234567890123456789012.345678901234567", "1234567890123456789012.345678901234567"},
        // Trailing zeros dropped at and beyond a mantissa of 64 bits.
        {"92233720368547758.00", "92233720368547758"}, {"-922337203685477580.8", "-922337203685477580.8"},
        {"-922337203685477580.80", "-922337203685477580.8"}, {"9223372036854775807.000", "9223372036854775807"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(D(c.in).toString().toStdString(), c.out) << c.in;
    // A mantissa written at its scale, zeros before it included.
    EXPECT_EQ(Decimal::fromParts(-5, 3).toString(), QStringLiteral("-0.005"));

    // Values too large to hold are refused just like malformed text. The extreme exponents also
    // exercise the exponent arithmetic near the limits of a 32-bit integer.
    for (const char *bad : {"", "abc", "1.2.3", "-", "1e", "12x", "inf", "nan", "1e300", "1.5e2147483647",
                            "99999999999999999999999999999999999999999e2147483647"}) {
        // Starts as true so that the check below proves the parser cleared it.
        bool ok = true;
        EXPECT_TRUE(Decimal::fromString(QString::fromLatin1(bad), &ok).isZero());
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(Decimal, ArithmeticIsExact)
{
    // In binary doubles 0.1 + 0.2 differs from 0.3; here the sum must be equal.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ(D("1.17") * D("90"), D("105.3"));
    EXPECT_EQ(D("315.9") - D("270"), D("45.9"));
    // Ten-digit amount times ten-digit quantity.
    EXPECT_EQ((D("9999999999") * D("9999999999")).toString(), QStringLiteral("99999999980000000001"));
    // Factors at and beyond 64 bits of mantissa.
    EXPECT_EQ((D("9223372036854775807") * D("9223372036854775807")).toString(),
              QStringLiteral("85070591730234615847396907784232501249"));
    EXPECT_EQ((D("-922337203685477580.8") * D("0.0000000001")).toString(), QStringLiteral("-92233720.36854775808"));
    EXPECT_EQ((D("18446744073709551616") * D("0.5")).toString(), QStringLiteral("9223372036854775808"));
    // The product is about 8.5e38, ten times the largest one accepted above, and must throw
    // instead of wrapping round.
    EXPECT_THROW(D("92233720368547758070") * D("9223372036854775807"), meddesk::DecimalOverflow);
    // A quotient such as 1/3 has no finite decimal form, so division is compared after rounding.
    EXPECT_EQ((D("1") / D("3")).rounded(4), D("0.3333"));
    EXPECT_EQ((D("105.3") / D("1.17")).rounded(2), D("90"));
    EXPECT_EQ((D("-2") / D("3")).rounded(2), D("-0.67"));
    EXPECT_THROW(D("1") / Decimal(), std::domain_error);
    EXPECT_LT(D("-1.5"), D("-1.25"));
    EXPECT_GT(D("2.0001"), D("2"));
    // Equality goes by value, so the number of places written does not matter.
    EXPECT_EQ(D("2.50"), D("2.5"));
}

TEST(Decimal, RoundsHalfAwayFromZero)
{
    // Ties such as 2.675 and 1.005 are exact here. As doubles they lie slightly below the tie and
    // would round down.
    struct Case { const char *in; int places; const char *out; } cases[] = {
        {"2.675", 2, "2.68"}, {"1.005", 2, "1.01"}, {"-2.3456", 2, "-2.35"}, {"2.3456", 2, "2.35"},
        {"-0.5", 0, "-1"},    {"0.5", 0, "1"},      {"2.4999", 0, "2"},      {"1.6", 0, "2"},
        {"0.125", 2, "0.13"}, {"-0.125", 2, "-0.13"}, {"7", 2, "7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(D(c.in).rounded(c.places).toString(), QString::fromLatin1(c.out)) << c.in << " @" << c.places;
    // Truncation cuts towards zero, so -2.679 becomes -2 and not -3.
    EXPECT_EQ(D("2.679").truncated(2), D("2.67"));
    EXPECT_EQ(D("-2.679").truncated(0), D("-2"));
    // Unlike toString, toFixed pads with zeros to the places asked for.
    EXPECT_EQ(D("2.5").toFixed(2), QStringLiteral("2.50"));
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(D("-0.004").toFixed(2), QStringLiteral("0.00"));
}

TEST(Rounding, HalfToEvenWhenAsked)
{
    // Only an exact tie goes to the even neighbour: 0.125 lies between 0.12 and 0.13 and gives
    // 0.12, while 0.1251 is past the tie and gives 0.13.
    struct Case { const char *in; int places; const char *out; } cases[] = {
        {"0.125", 2, "0.12"}, {"0.135", 2, "0.14"}, {"-0.125", 2, "-0.12"}, {"-0.135", 2, "-0.14"},
        {"0.1251", 2, "0.13"}, {"2.5", 0, "2"},     {"3.5", 0, "4"},        {"-2.5", 0, "-2"},
        {"2.674", 2, "2.67"}, {"7", 2, "7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(D(c.in), c.places).toString(), QString::fromLatin1(c.out)) << c.in << " @" << c.places;
}

TEST(Rounding, AddingOneHalfAndCuttingIsAsymmetricForNegatives)
{
    // The rule adds 0.005 and cuts to two places whatever the sign: -12.5 becomes -12.495 and then
    // -12.49, and -0.006 becomes -0.001 and then 0. Replacing it with ordinary rounding would
    // change such negative amounts.
    struct Case { const char *in; const char *out; } cases[] = {
        {"33.3333", "33.33"}, {"33.335", "33.34"}, {"-12.5", "-12.49"}, {"-12.506", "-12.5"},
        {"-0.004", "0"},      {"-0.006", "0"},     {"-0.016", "-0.01"}, {"100", "100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundAddingHalf(D(c.in), 2).toString(), QString::fromLatin1(c.out)) << c.in;
    // Without a second argument the rule works to two places.
    EXPECT_EQ(RoundAddingHalf(D("1") / D("3") * 100), D("33.33"));
}

TEST(Decimal, ReadsBackWhatDatabasesDeliver)
{
    EXPECT_EQ(Decimal::fromDouble(2.35), D("2.35"));
    // The double sum is 0.30000000000000004, and rounding to four places removes the tail.
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2).rounded(4), D("0.3"));
    // The shortest digits of the double, as Qt's shortest text gives them, at every magnitude.
    for (const double v : {0.1 + 0.2, -37.019999999999996, 1e-5, 1.5e-12, 123456789012.25, -0.0, 1e15, 9.87654321e19, 5e-324})
        EXPECT_EQ(Decimal::fromDouble(v), Decimal::fromString(QString::number(v, 'g', QLocale::FloatingPointShortest))) << v;
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral("12345678901234.5678"))), D("12345678901234.5678"));
    EXPECT_EQ(Decimal::fromVariant(QVariant(qlonglong(42))), Decimal(42));
    // An invalid variant, which stands for a missing value, reads as zero.
    EXPECT_TRUE(Decimal::fromVariant(QVariant()).isZero());
    EXPECT_EQ(Decimal::fromVariant(QVariant::fromValue(D("1.5"))), D("1.5"));
}

TEST(Decimal, ReadsEveryDoubleBackAsItsShortestDigits)
{
    // Doubles made from decimals of 1 to 17 digits at every scale, their neighbours, and doubles
    // of every magnitude: each reads back as the digits the standard library's shortest form
    // gives and writes the same text as ASCII as toString does.
    std::mt19937_64 random(20260305);
    // The generator above has a fixed seed, so a failing value turns up again on the next run.
    QList<double> values;
    for (int digits = 1; digits <= 17; ++digits)
        for (int scale = 0; scale <= Decimal::MaxScale + 2; ++scale)
            for (int i = 0; i < 40; ++i) {
                // The remainder runs from 0 to 10^digits - 1; adding 1 keeps zero out of the set.
                const quint64 mantissa = random() % static_cast<quint64>(std::pow(10.0, digits)) + 1;
                // Parsing text such as 123e-4 gives the double nearest to that decimal, which
                // dividing by a power of ten would not guarantee.
                const double v = QByteArray::number(mantissa).append("e-").append(QByteArray::number(scale)).toDouble();
                // The adjacent doubles differ in the last bit only and usually need many more
                // digits than v itself.
                for (const double w : {v, -v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)})
                    values << w;
            }
    for (int i = 0; i < 20000; ++i) {
        double v;
        const quint64 bits = random();
        std::memcpy(&v, &bits, sizeof v);
        // Random bits can also form NaN, infinities and magnitudes beyond what Decimal holds, so
        // those are left out.
        if (std::isfinite(v) && std::fabs(v) < 1e30)
            values << v;
    }
    for (const double v : std::as_const(values)) {
        const Decimal d = Decimal::fromDouble(v);
        char digits[32];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double. It adds no terminator, so the length comes from the returned pointer.
        const auto written = std::to_chars(digits, digits + sizeof digits, v);
        // Asserts here so that the first mismatch ends the test instead of repeating for thousands
        // of values.
        ASSERT_EQ(d, Decimal::fromString(QString::fromLatin1(digits, written.ptr - digits))) << v;
        char text[Decimal::kTextSize];
        ASSERT_EQ(QString::fromLatin1(d.toLatin1(text)), d.toString()) << v;
    }
}

TEST(Rounding, RangeRuleAndMessage)
{
    meddesk::test::MessageRecorder said;
    EXPECT_EQ(meddesk::CheckRange(QStringLiteral("金额"), D("2.3456")), D("2.35"));
    EXPECT_EQ(meddesk::CheckRange(QStringLiteral("金额"), D("-2.3456")), D("-2.35"));
    // The first argument sets the places to keep, whereas CheckRange keeps two.
    EXPECT_EQ(meddesk::RoundChecked(3, QStringLiteral("单价"), D("2.6755")), D("2.676"));
    EXPECT_TRUE(said.texts.isEmpty());

    // Eleven digits before the point: out of range, message, 0.
    EXPECT_TRUE(meddesk::CheckRange(QStringLiteral("金额"), D("12345678901")).isZero());
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_EQ(said.texts[0], QStringLiteral("[金额]的值[12345678901]超出允许范围！"));

    // Ten digits pass; 12 characters with a point pass, 13 do not; the minus sign counts.
    EXPECT_EQ(meddesk::CheckRange(QStringLiteral("x"), D("1234567890")), D("1234567890"));
    EXPECT_EQ(meddesk::CheckRange(QStringLiteral("x"), D("123456789.12")), D("123456789.12"));
    EXPECT_TRUE(meddesk::CheckRange(QStringLiteral("x"), D("1234567890.12")).isZero());
    EXPECT_TRUE(meddesk::CheckRange(QStringLiteral("x"), D("-1234567890")).isZero());
    // One message from the eleven-digit value and two from the refused values just above.
    EXPECT_EQ(said.texts.size(), 3);

    // An empty caption makes the check silent.
    said.clear();
    // The value is still replaced by 0; only the message is left out.
    EXPECT_TRUE(meddesk::RoundChecked(2, QString(), D("99999999999")).isZero());
    EXPECT_TRUE(said.texts.isEmpty());
}
