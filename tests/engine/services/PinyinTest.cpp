#include "accounts/AccountSets.h"
#include "services/Pinyin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QString gbkChar(unsigned char lead, unsigned char trail)
{
    QByteArray b;
    b.append(static_cast<char>(lead));
    b.append(static_cast<char>(trail));
    return FromGbk(b);
}

} // namespace

TEST(PinyinInitialOf, FollowsTheCodeRangesAndTheLetterTable)
{
    struct Case {
        unsigned char lead, trail;
        char expected;
    };
    const Case cases[] = {
        {0xB0, 0xA1, 'A'}, {0xB0, 0xC4, 'A'}, {0xB0, 0xC5, 'B'}, {0xB2, 0xC0, 'B'}, {0xB2, 0xC1, 'C'},
        {0xB2, 0xCE, 'S'}, // the one code out of pinyin order
        {0xB2, 0xCD, 'C'}, {0xB2, 0xCF, 'C'}, {0xC5, 0xB6, 'O'}, {0xC5, 0xBD, 'O'}, {0xC5, 0xBE, 'P'},
        {0xD4, 0xD0, 'Y'}, {0xD4, 0xD1, 'Z'}, {0xD7, 0xF9, 'Z'}, {0xD7, 0xFE, 'Z'},
        // A lead byte wholly inside one range gives that range's initial for any trail byte.
        {0xB1, 0x40, 'B'}, {0xBA, 0xFF, 'H'}, {0xD6, 0x50, 'Z'},
        // Under a lead byte holding a boundary, a trail byte outside A1..FE gives nothing.
        {0xB2, 0x40, 0}, {0xB0, 0xFF, 0}, {0xD4, 0xA0, 0},
        // Level 2: the letter table, its three blanks, and nothing outside A1..FE.
        {0xD8, 0xA1, 'C'}, {0xD8, 0xFE, 'G'}, {0xF7, 0xA1, 'A'}, {0xF7, 0xFE, 'Z'},
        {0xE2, 0xBB, ' '}, {0xEC, 0xEA, ' '}, {0xF2, 0xAE, ' '}, {0xE2, 0xBA, 'D'}, {0xE2, 0xBC, 'C'},
        {0xD8, 0xA0, 0}, {0xF7, 0xFF, 0},
        // Other lead bytes only through GG_HZ, which is not given here.
        {0xA3, 0xA8, 0}, {0xF8, 0xA1, 0}, {0x81, 0x40, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PinyinInitialOf(c.lead, c.trail), c.expected)
            << std::hex << int(c.lead) << int(c.trail);
}

TEST(PinyinInitials, WalksTheTextInTheChineseCodePage)
{
    // The three characters coded D1AA, D1B9 and BCC6 after two Latin letters.
    const QString name = QStringLiteral("ab") + gbkChar(0xD1, 0xAA) + gbkChar(0xD1, 0xB9) + gbkChar(0xBC, 0xC6);
    EXPECT_EQ(name, QStringLiteral("ab血压计"));
    EXPECT_EQ(PinyinInitials(name), QStringLiteral("abXYJ"));

    const struct {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"医用外科口罩", u"YYWKKZ"},
        {u"一次性使用无菌注射器 5ml", u"YCXSYWJZSQ 5ml"},   // digits, blanks and letters stay
        {u"Ⅱ类", u"L"},                                     // a sign of the symbol rows has no initial
        {u"（大号）", u"DH"},                                // full-width brackets neither
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected)) << QString::fromUtf16(c.text).toStdString();
}

TEST(PinyinInitials, ByteWalkKeepsALoneTrailingByteAndReplacesWhatGbkCannotHold)
{
    EXPECT_EQ(PinyinInitialsOfBytes(QByteArray("AB\xB0", 3)), QByteArray("AB\xB0", 3));
    EXPECT_EQ(PinyinInitialsOfBytes(QByteArray("\xB0\xA1\xD7", 3)), QByteArray("A\xD7", 2));
    // An extended-page character (lead 80..9F) is skipped whole when GG_HZ does not know it.
    EXPECT_EQ(PinyinInitialsOfBytes(QByteArray("\x81\x40Z", 3)), QByteArray("Z"));
    // A character outside the code page is written as "?" by the conversion, and "?" is kept.
    EXPECT_EQ(PinyinInitials(QStringLiteral("a\U0001F600b")), QStringLiteral("a?b"));
}

TEST(PinyinInitials, TheExtendedPageComesFromTheHzTable)
{
    const QString rare = gbkChar(0x81, 0x40);    // 丂, lead byte below A0
    const QString symbol = gbkChar(0xA3, 0xA8);  // （, lead byte A0..AF
    ASSERT_EQ(rare.size(), 1);
    HzTable hz;
    hz.add(rare, QStringLiteral("Kao"));   // the first character of SZM is the initial
    hz.add(symbol, QString());            // an empty SZM gives nothing
    EXPECT_EQ(PinyinInitials(rare + symbol + QStringLiteral("医"), hz.lookup()), QStringLiteral("KY"));
    EXPECT_EQ(PinyinInitialOf(0x81, 0x40, hz.lookup()), 'K');
    // Level-1 and level-2 characters never consult the table.
    hz.add(QStringLiteral("医"), QStringLiteral("Q"));
    EXPECT_EQ(PinyinInitials(QStringLiteral("医"), hz.lookup()), QStringLiteral("Y"));
}

class PinyinDbTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        fresh = std::make_unique<FreshDatabase>(GetParam());
        ASSERT_TRUE(BuildAccountSet(fresh->db(), Catalogue::builtIn(), false, 0));
    }
    std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(PinyinDbTest, ReadsGgHzOfTheAccountSet)
{
    Connection &db = fresh->db();
    const QString rare = gbkChar(0x81, 0x40);
    db.execute(QStringLiteral("delete from GG_HZ"));
    db.execute(QStringLiteral("insert into GG_HZ(HZ, SZM) values(?, ?)"), {rare, QStringLiteral("K")});
    EXPECT_EQ(PinyinInitials(db, rare + QStringLiteral("型") + gbkChar(0x81, 0x41)), QStringLiteral("KX"));
    EXPECT_EQ(HzTable::load(db).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PinyinDbTest, kBothKinds, KindName);
