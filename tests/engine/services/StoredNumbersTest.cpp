#include "services/StoredNumbers.h"

#include <gtest/gtest.h>

using namespace meddesk;

namespace {

ColumnDef Numeric(int precision, int scale, const char *caption = "金额")
{
    ColumnDef c;
    c.name = QStringLiteral("JE");
    c.type = QStringLiteral("numeric");
    c.width = precision;
    c.scale = scale;
    c.caption = QString::fromUtf8(caption);
    return c;
}

} // namespace

// The bound value of a column: numbers of a numeric column in their stored form or refused with
// the caption's range message; everything else as it came.
TEST(ServicesStoredNumbers, ValuesTakeTheirColumnsStoredForm)
{
    struct Case {
        int precision, scale;
        QVariant value;
        const char *stored; // nullptr: refused
    };
    const Case cases[] = {
        {10, 2, QVariant::fromValue(Decimal::fromString(u"12345678.125")), "12345678.13"},
        {10, 2, QVariant::fromValue(Decimal::fromString(u"-0.005")), "-0.01"},
        {10, 2, QStringLiteral("1.005"), "1.01"},
        {10, 2, QVariant(123LL), "123"},
        {10, 2, QVariant::fromValue(Decimal::fromString(u"123456789")), nullptr}, // 9 digits before the point
        {10, 2, QVariant::fromValue(Decimal::fromString(u"99999999.995")), nullptr}, // rounds to 9 digits
        {18, 0, QVariant::fromValue(Decimal::fromString(u"123456789012345")), "123456789012345"},
        {18, 0, QVariant::fromValue(Decimal::fromString(u"1234567890123456")), nullptr}, // 16 significant digits
        {18, 4, QVariant::fromValue(Decimal::fromString(u"100000000000000")), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " numeric(" + std::to_string(c.precision) + ","
                     + std::to_string(c.scale) + ")");
        const ColumnDef column = Numeric(c.precision, c.scale);
        if (c.stored) {
            const QVariant v = StoredValue(&column, c.value);
            ASSERT_EQ(v.metaType(), QMetaType::fromType<Decimal>());
            EXPECT_EQ(v.value<Decimal>(), Decimal::fromString(QString::fromLatin1(c.stored)));
            continue;
        }
        try {
            StoredValue(&column, c.value);
            ADD_FAILURE() << "not refused";
        } catch (const NumberRangeError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("[金额]的值["))) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("]超出允许范围！")));
        }
    }
    // Null, a text that is no number, other columns and unknown columns pass unchanged.
    const ColumnDef numeric = Numeric(10, 2);
    EXPECT_TRUE(StoredValue(&numeric, QVariant()).isNull());
    EXPECT_EQ(StoredValue(&numeric, QStringLiteral("abc")), QVariant(QStringLiteral("abc")));
    ColumnDef text = numeric;
    text.type = QStringLiteral("varchar");
    EXPECT_EQ(StoredValue(&text, QStringLiteral("1.005")), QVariant(QStringLiteral("1.005")));
    EXPECT_EQ(StoredValue(nullptr, QStringLiteral("1.005")), QVariant(QStringLiteral("1.005")));
    // A column without a caption is named by itself.
    EXPECT_EQ(StoredRangeMessage(Numeric(10, 2, ""), Decimal::fromString(u"123456789.123")),
              QStringLiteral("[JE]的值[123456789.12]超出允许范围！"));
    // A catalogued row by name: KC_KCDTB.KCSL is numeric(18,4), CKMC text.
    const StoredRow row(QStringLiteral("KC_KCDTB"), {QStringLiteral("KCSL"), QStringLiteral("CKMC")});
    const QVariantList values = row.values({QStringLiteral("0.00005"), QStringLiteral("0.00005")});
    EXPECT_EQ(values[0].value<Decimal>(), Decimal::fromString(u"0.0001"));
    EXPECT_EQ(values[1], QVariant(QStringLiteral("0.00005")));
}
