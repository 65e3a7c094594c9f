/*
 * Checks how a gift scheme turns the sales lines of one device into a gift line, and how that line
 * is kept up to date. The scheme tests work on a RowSet in memory: they call ApplyGiftScheme,
 * change a quantity and call it again on the same rows, because updating and removing a gift line
 * only show on a repeated call. The last test reads a scheme through its device from an account
 * set, once for each kind in kBothKinds.
 */
#include "pricing/GiftPromotions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

RowSet SalesLines()
{
    return RowSet({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SL"), FieldType::Number},
                   {QStringLiteral("HJ"), FieldType::Number}, {QStringLiteral("JE"), FieldType::Number},
                   {QStringLiteral("SE"), FieldType::Number}, {QStringLiteral("ZP"), FieldType::Text},
                   {QStringLiteral("SSSP"), FieldType::Text}});
}

// The values are positional, so they must follow the column order of SalesLines. The same amount
// goes into HJ and JE, with SE at 0.
void AddLine(RowSet &lines, const char *device, int quantity, int amount)
{
    lines.appendRow({QString::fromLatin1(device), QVariant::fromValue(Decimal(quantity)),
                     QVariant::fromValue(Decimal(amount)), QVariant::fromValue(Decimal(amount)),
                     QVariant::fromValue(Decimal()), QStringLiteral("F"), QString()});
}

// Naming a device in other makes that device the gift, with zpsl units for each time the threshold
// is reached. With the defaults the gift is a line of the sold device itself.
GiftScheme Scheme(int mzsl, int mzje, int zssl, int zsje, const char *other = "", int zpsl = 0)
{
    GiftScheme s;
    s.BM = QStringLiteral("01");
    s.inUse = true;
    s.MZSL = mzsl, s.MZJE = mzje, s.ZSSL = zssl, s.ZSJE = zsje, s.ZPSL = zpsl;
    s.ZPBM = QString::fromLatin1(other);
    return s;
}

} // namespace

TEST(GiftScheme, FreeQuantityFollowsTheThresholdsReached)
{
    RowSet lines = SalesLines();
    AddLine(lines, "A", 15, 150);
    AddLine(lines, "B", 30, 300);
    AddLine(lines, "A", 10, 100);
    const GiftScheme scheme = Scheme(10, 0, 1, 0);
    // The lines of A are added up across the line of B: 15 + 10 = 25 reaches the threshold of 10
    // twice. B's 30 units do not count.
    GiftResult r = ApplyGiftScheme(lines, QStringLiteral("A"), scheme, 2);
    ASSERT_EQ(r.effect, GiftEffect::SameDevice);
    EXPECT_EQ(r.multiplier, 2); // 25 units
    EXPECT_EQ(lines.rowCount(), 4);
    EXPECT_EQ(lines.decimal(r.giftRow, u"SL"), Decimal(2));
    EXPECT_EQ(lines.decimal(r.giftRow, u"HJ"), Decimal());
    // Recalculating again updates the same gift line; 9 units remove it.
    lines.setValue(0, u"SL", QVariant::fromValue(Decimal(25)));
    r = ApplyGiftScheme(lines, QStringLiteral("A"), scheme, 2);
    EXPECT_EQ(lines.rowCount(), 4);
    EXPECT_EQ(lines.decimal(r.giftRow, u"SL"), Decimal(3));
    // 4 + 5 = 9 is below 10. The gift line still holds 3 at this point, and counting it would give
    // 12, so the result also shows that gift units do not earn further gifts.
    lines.setValue(0, u"SL", QVariant::fromValue(Decimal(4)));
    lines.setValue(2, u"SL", QVariant::fromValue(Decimal(5)));
    EXPECT_EQ(ApplyGiftScheme(lines, QStringLiteral("A"), scheme, 2).effect, GiftEffect::Removed);
    EXPECT_EQ(lines.rowCount(), 3);
}

TEST(GiftScheme, AmountTriggerGivesARebateLine)
{
    RowSet lines = SalesLines();
    AddLine(lines, "A", 5, 1000);
    AddLine(lines, "A", 1, 250);
    // 1000 + 250 = 1250 reaches 500 twice, so the rebate is 2 × 20 = 40, entered as a negative
    // amount. ZSSL is 0, so the line has no quantity.
    const GiftResult r = ApplyGiftScheme(lines, QStringLiteral("A"), Scheme(0, 500, 0, 20), 2);
    ASSERT_EQ(r.effect, GiftEffect::SameDevice);
    EXPECT_EQ(lines.decimal(r.giftRow, u"HJ"), Decimal(-40));
    EXPECT_EQ(lines.decimal(r.giftRow, u"JE"), Decimal(-40));
    EXPECT_EQ(lines.decimal(r.giftRow, u"SL"), Decimal());
}

TEST(GiftScheme, AnotherDeviceIsGivenAndTakenBack)
{
    RowSet lines = SalesLines();
    AddLine(lines, "A", 7, 70);
    int filled = 0;
    // The counter tells whether a second calculation creates the gift line again or finds the
    // existing one.
    auto fill = [&](RowSet &l, int row) {
        ++filled;
        l.setValue(row, u"HJ", QVariant::fromValue(Decimal()));
    };
    const GiftScheme scheme = Scheme(3, 0, 0, 0, "G", 2);
    // 7 units reach 3 twice, and 2 × ZPSL 2 = 4 units of G. SSSP on the gift line names the device
    // that earned it.
    GiftResult r = ApplyGiftScheme(lines, QStringLiteral("A"), scheme, 2, fill);
    ASSERT_EQ(r.effect, GiftEffect::OtherDevice);
    EXPECT_EQ(lines.text(r.giftRow, u"SPBM"), QStringLiteral("G"));
    EXPECT_EQ(lines.text(r.giftRow, u"SSSP"), QStringLiteral("A"));
    EXPECT_EQ(lines.decimal(r.giftRow, u"SL"), Decimal(4));
    r = ApplyGiftScheme(lines, QStringLiteral("A"), scheme, 2, fill);
    EXPECT_EQ(filled, 1); // found again, not created twice
    lines.setValue(0, u"SL", QVariant::fromValue(Decimal(2)));
    EXPECT_EQ(ApplyGiftScheme(lines, QStringLiteral("A"), scheme, 2, fill).effect, GiftEffect::Removed);
    EXPECT_EQ(lines.rowCount(), 1);
    // A scheme out of use or without thresholds changes nothing.
    GiftScheme off = scheme;
    off.inUse = false;
    EXPECT_EQ(ApplyGiftScheme(lines, QStringLiteral("A"), off, 2).effect, GiftEffect::None);
    EXPECT_EQ(ApplyGiftScheme(lines, QStringLiteral("A"), Scheme(0, 0, 1, 0), 2).effect, GiftEffect::None);
}

class GiftSchemeStore : public AccountSetTest {};

// The link is BM_SP.ZPCX, which holds the BM of the scheme. A device with null there gives an
// empty optional, not a scheme with zero thresholds.
TEST_P(GiftSchemeStore, TheDevicesSchemeIsRead)
{
    db().execute(QStringLiteral("insert into BM_ZPCX(BM, MC, MZSL, MZJE, ZSSL, ZSJE, ZPBM, ZPSL, QY_FLAG) "
                                "values('01','满十赠一',10,0,1,0,'',0,'T')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, ZPCX) values('A','甲','01'),('B','乙',null)"));
    const auto scheme = GiftSchemeOfDevice(db(), QStringLiteral("A"));
    ASSERT_TRUE(scheme.has_value());
    EXPECT_TRUE(scheme->inUse);
    EXPECT_EQ(scheme->MZSL, Decimal(10));
    EXPECT_EQ(scheme->ZSSL, Decimal(1));
    EXPECT_FALSE(GiftSchemeOfDevice(db(), QStringLiteral("B")).has_value());
}

// A TEST_P suite runs no test until it is instantiated; this runs it once for each kind.
INSTANTIATE_TEST_SUITE_P(Kinds, GiftSchemeStore, kBothKinds, KindName);
