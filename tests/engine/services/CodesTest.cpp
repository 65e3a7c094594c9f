/*
 * Checks code numbering, the in-use test before a deletion, the regeneration of abbreviations and
 * the barcode check. The plain text increment needs no database; the other tests run through
 * CodesTest, once for each kind in kBothKinds, on an account set built anew in SetUp. They insert
 * rows by direct SQL, call the service, then compare the returned value, the recorded messages or
 * the stored columns. In these tests NextCode reserves nothing: asking twice under one parent
 * gives the same code until a row is stored.
 */
#include "accounts/AccountSets.h"
#include "base/ProgramFolder.h"
#include "services/Codes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

TEST(IncrementCodeText, ZeroFillsAndGrows)
{
    // An empty result means the text is not made of digits alone, which also rules out a leading
    // blank or minus sign that number parsers often accept. Width is kept until a carry needs
    // another digit: 0099 gives 0100, but 99 gives 100. The 20-digit case is too large for a
    // signed 64-bit integer, so the increment has to work on the text.
    const std::pair<const char *, const char *> cases[] = {
        {"0099", "0100"}, {"99", "100"}, {"001", "002"}, {"9", "10"}, {"0", "1"}, {"000999", "001000"},
        {"12345678901234567890", "12345678901234567891"}, {"A12", ""}, {"1A", ""}, {"", ""}, {" 1", ""}, {"-1", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(IncrementCodeText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

class CodesTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        fresh = std::make_unique<FreshDatabase>(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so a failed build does not
        // show up as misleading errors in the code checks.
        ASSERT_TRUE(BuildAccountSet(db(), Catalogue::builtIn(), false, 0));
    }
    // Usable only after SetUp has assigned fresh.
    Connection &db() { return fresh->db(); }
    // Adds category bm below parent fl, where "*" is the parent of the top level. The name is
    // derived from the code; both arguments must be Latin-1 text.
    void category(const char *bm, const char *fl)
    {
        db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, QY_FLAG) values(?, ?, ?, 'T')"),
                     {QString::fromLatin1(bm), QStringLiteral("类别") + QString::fromLatin1(bm), QString::fromLatin1(fl)});
    }
    std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(CodesTest, NextCodeInAnEmptyTable)
{
    // With no code below the parent yet, the result is the parent followed by the starting text:
    // 01 and 001 give 01001.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("01"), QStringLiteral("001"), QStringLiteral("fl"), QStringLiteral("BM_SPLB")),
              QStringLiteral("01001"));
    // The top-level marker "*" is not put in front of the code.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("*"), QStringLiteral("001"), QStringLiteral("fl"), QStringLiteral("BM_SPLB")),
              QStringLiteral("001"));
    EXPECT_EQ(NextCode(db(), {}, QString(), QStringLiteral("0001"), QString(), QStringLiteral("BM_SPLB")), QStringLiteral("0001"));
}

TEST_P(CodesTest, NextCodeIncrementsTheLargestCodeOfTheParent)
{
    // Parent 01 holds 0101 and 0199, so the largest code must be picked, not the first one or the
    // row count. Without the parent, 99 becomes 100, which gives 01100.
    category("01", "*");
    category("0101", "01");
    category("0199", "01");
    category("02", "*");
    category("0201", "02");
    // The part after the parent grows rather than wrapping.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("fl"), QStringLiteral("BM_SPLB")),
              QStringLiteral("01100"));
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("fl"), QStringLiteral("BM_SPLB")),
              QStringLiteral("0202"));
    // Top level: the codes under "*" do not begin with "*", so the whole code is incremented.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("*"), QStringLiteral("01"), QStringLiteral("fl"), QStringLiteral("BM_SPLB")),
              QStringLiteral("03"));
    // A given code that sorts after the largest one, or is longer, is the base.
    EXPECT_EQ(NextCode(db(), QStringLiteral("0250"), QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("fl"),
                       QStringLiteral("BM_SPLB")),
              QStringLiteral("0251"));
    // As text 020001 sorts before the stored 0201, so its greater length is what makes it the
    // base.
    EXPECT_EQ(NextCode(db(), QStringLiteral("020001"), QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("fl"),
                       QStringLiteral("BM_SPLB")),
              QStringLiteral("020002"));
    // 0200 is as long as 0201 and sorts before it, so the stored code stays the base and the
    // result is 0202.
    EXPECT_EQ(NextCode(db(), QStringLiteral("0200"), QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("fl"),
                       QStringLiteral("BM_SPLB")),
              QStringLiteral("0202"));
}

TEST_P(CodesTest, NextCodeIsEmptyWhenTakenOrNotANumber)
{
    // The successor of 0199 is 01100. Since that code exists, the answer is empty; NextCode does
    // not go on to try 01101.
    category("0199", "01");
    category("01100", "09"); // taken under another parent: the check covers the whole table
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("fl"), QStringLiteral("BM_SPLB")),
              QString());
    // A12 has no numeric successor. The caller gets an empty text, not the starting code 0501.
    category("A12", "05");
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("fl"), QStringLiteral("BM_SPLB")),
              QString());
    // Without a parent column the rows are not narrowed to one parent, so A12 stands in the way
    // here too, although it is filed under 05.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("*"), QStringLiteral("01"), QString(), QStringLiteral("BM_SPLB")), QString());
}

TEST_P(CodesTest, NextCodeParentKindsByNumberAndPrefix)
{
    // LX is bound as a number, while the parent is passed to NextCode as text and also serves as
    // the first digit of the code.
    for (const auto &[bm, lx] : {std::pair{"101", 1}, {"102", 1}, {"201", 2}, {"2099", 2}})
        db().execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL) values(?, 'x', ?, '*')"), {QString::fromLatin1(bm), lx});
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("lx"), QStringLiteral("BM_DWLB")),
              QStringLiteral("103"));
    // As text 2099 sorts before 201, so the longer code has to win: 099 after the parent 2 becomes
    // 100, giving 2100. The upper-case column name must work like the lower-case one above.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("2"), QStringLiteral("01"), QStringLiteral("LX"), QStringLiteral("BM_DWLB")),
              QStringLiteral("2100"));
    // No row has kind 3, so the code starts at 3 followed by 01.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("3"), QStringLiteral("01"), QStringLiteral("lx"), QStringLiteral("BM_DWLB")),
              QStringLiteral("301"));

    // 0101002 is filed under the deeper category 010101 and must still count for 0101; 0102001
    // must not.
    for (const auto &[bm, lb] : {std::pair{"0101001", "0101"}, {"0101002", "010101"}, {"0102001", "0102"}})
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, LB) values(?, 'x', ?)"), {QString::fromLatin1(bm), QString::fromLatin1(lb)});
    // "lb": every device whose category begins with the parent value counts.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("0101"), QStringLiteral("001"), QStringLiteral("lb"), QStringLiteral("BM_SP")),
              QStringLiteral("0101003"));
    // The percent sign is taken literally. As a wildcard it would match all three categories and
    // continue from 0102001; as plain text it matches none, so numbering starts afresh.
    EXPECT_EQ(NextCode(db(), {}, QStringLiteral("01%"), QStringLiteral("001"), QStringLiteral("lb"), QStringLiteral("BM_SP")),
              QStringLiteral("01%001"));
}

TEST_P(CodesTest, CodeInUseIsRefusedWithTheTablesDisplayName)
{
    // Two categories, of which only 101 is referred to by a BM_WLDW row.
    db().execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL) values('101', '供应商', 1, '*')"));
    db().execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL) values('102', '其他', 1, '*')"));
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, LB, DWLX) values('0001', '甲公司', '101', 1)"));
    MessageRecorder messages;
    // True means the code is in use and the deletion must not go ahead.
    EXPECT_TRUE(CheckCodeInUse(db(), QStringLiteral("LB"), QStringLiteral("101"), QStringLiteral("往来单位类别")));
    // The first bracket holds the name passed by the caller, the second the display name of the
    // table that uses the code. Comparing the whole list also proves that just one message was
    // shown.
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("该[往来单位类别]在[往来单位]中已使用，不能删除！")});
    messages.clear();
    EXPECT_FALSE(CheckCodeInUse(db(), QStringLiteral("LB"), QStringLiteral("102"), QStringLiteral("往来单位类别")));
    // 10 is only the beginning of the stored 101; the whole value has to match.
    EXPECT_FALSE(CheckCodeInUse(db(), QStringLiteral("LB"), QStringLiteral("10"), QStringLiteral("往来单位类别")));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_P(CodesTest, RegeneratedAbbreviationsReachTheDatabase)
{
    // The first row has an outdated abbreviation and the second already has the right one, so the
    // expected count of 1 covers changed rows only.
    db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, JP) values('01', '医用耗材', '*', 'old')"));
    db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, JP) values('02', '血压计', '*', 'XYJ')"));
    RowSet rows = db().select(QStringLiteral("select BM, MC, JP from BM_SPLB order by BM"));
    EXPECT_EQ(RegenerateAbbreviations(db(), QStringLiteral("BM_SPLB"), QStringLiteral("BM"), QStringLiteral("MC"),
                                      QStringLiteral("JP"), rows),
              1);
    EXPECT_EQ(rows.text(0, u"JP"), QStringLiteral("YYHC"));
    // Read again from the database, because the check on rows would pass even if only the copy in
    // memory had changed.
    EXPECT_EQ(db().scalar(QStringLiteral("select JP from BM_SPLB where BM = '01'")).toString(), QStringLiteral("YYHC"));
}

TEST_P(CodesTest, BarcodeCheckAsksAboutOtherDevicesAndFillsFromTheLibrary)
{
    TempProgramFolder folder;
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM) values('0001', '体温计', '6901234567892')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM) values('0002', '口罩', '123456789012')"));

    // The library: a file of its own with a CodeBar table named like the device columns.
    const QString library = BarcodeLibraryPath(QStringLiteral("codes"));
    EXPECT_EQ(library, ProgramPath(QStringLiteral("data/codes.db")));
    {
        // The enclosing block closes this connection before CheckBarcode reads the same file.
        Connection lib(QStringLiteral("lib"));
        ConnectionParams params;
        params.file = library;
        lib.open(params);
        // EXTRA has no counterpart in the device record and BM is missing here, so the filling
        // must cope with columns that exist on one side only.
        lib.execute(QStringLiteral("create table CodeBar(TM varchar(50) primary key, MC varchar(100), XHGG varchar(100), EXTRA varchar(10))"));
        lib.execute(QStringLiteral("insert into CodeBar values('6901234567892', '电子体温计', 'MT-101', 'x')"));
        lib.execute(QStringLiteral("insert into CodeBar values('123456789012', '短码', 'S', 'x')"));
    }
    RowSet device = db().select(QStringLiteral("select BM, MC, TM, XHGG from BM_SP where BM = '0002'"));
    QStringList asked;
    // Both answers note the question, so the tests can check its wording and how often it was put.
    const auto no = [&](const QString &q) { asked << q; return false; };
    const auto yes = [&](const QString &q) { asked << q; return true; };

    // Another device carries the barcode: No rejects it.
    EXPECT_TRUE(CheckBarcode(db(), device, 0, QStringLiteral("BM_SP"), QStringLiteral("6901234567892"), no, library));
    // The question names the other device and its code, 0001, not the record being edited.
    EXPECT_EQ(asked, QStringList{QStringLiteral("该条码已被[体温计(0001)]使用，您确信输入正确吗?")});
    EXPECT_EQ(device.text(0, u"MC"), QStringLiteral("口罩"));
    // Yes goes on to the library, whose row fills the record's columns of the same names.
    EXPECT_TRUE(CheckBarcode(db(), device, 0, QStringLiteral("BM_SP"), QStringLiteral("6901234567892"), yes, library));
    EXPECT_EQ(device.text(0, u"MC"), QStringLiteral("电子体温计"));
    EXPECT_EQ(device.text(0, u"XHGG"), QStringLiteral("MT-101"));
    EXPECT_EQ(device.text(0, u"TM"), QStringLiteral("6901234567892"));
    // The library has no BM column, so the record keeps its own code.
    EXPECT_EQ(device.text(0, u"BM"), QStringLiteral("0002"));

    // A barcode that is not 13 long is the caller's to store, even when the library has it.
    asked.clear();
    device = db().select(QStringLiteral("select BM, MC, TM, XHGG from BM_SP where BM = '0001'"));
    EXPECT_FALSE(CheckBarcode(db(), device, 0, QStringLiteral("BM_SP"), QStringLiteral("123456789012"), yes, library));
    EXPECT_EQ(asked.size(), 1); // 0002 carries it
    EXPECT_EQ(device.text(0, u"MC"), QStringLiteral("体温计"));
    // Not in the library, or no library at all: stored by the caller.
    EXPECT_FALSE(CheckBarcode(db(), device, 0, QStringLiteral("BM_SP"), QStringLiteral("6900000000001"), no, library));
    // The library above filled a record from this same barcode, so only the absent file makes the
    // result false.
    EXPECT_FALSE(CheckBarcode(db(), device, 0, QStringLiteral("BM_SP"), QStringLiteral("6901234567892"), yes,
                              ProgramPath(QStringLiteral("data/missing.db"))));
    EXPECT_EQ(device.text(0, u"MC"), QStringLiteral("体温计"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CodesTest, kBothKinds, KindName);
