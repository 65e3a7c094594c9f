#include "barcodes/BarcodeRules.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

class BarcodeRulesTest : public AccountSetTest {
protected:
    void addRule(const char *bm, int cd, std::initializer_list<int> positions, const char *inUse = "T")
    {
        QVariantList values{QString::fromLatin1(bm), cd};
        for (int p : positions)
            values << p;
        values << QString::fromLatin1(inUse);
        db().execute(QStringLiteral("insert into SP_TMGZ(BM, CD, CPDM1, CPDM2, SCRQ1, SCRQ2, YXQZ1, YXQZ2, SCPH1, "
                                    "SCPH2, PSID1, PSID2, QY_FLAG) values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     values);
    }
};

// Real-looking scans through the rules in use.
TEST_P(BarcodeRulesTest, ScansAreSplitByTheRuleOfTheirLength)
{
    //          code     prod    expiry  batch   serial
    addRule("001", 26, {3, 16, 0, 0, 19, 24, 0, 0, 0, 0});
    addRule("002", 34, {3, 16, 19, 24, 27, 32, 0, 0, 0, 0});
    addRule("003", 20, {0, 0, 1, 6, 7, 12, 13, 20, 0, 0});
    addRule("004", 30, {1, 14, 15, 20, 21, 26, 27, 40, 0, 0}); // batch beyond the end: skipped
    addRule("005", 34, {1, 10, 0, 0, 0, 0, 0, 0, 0, 0});       // same length as 002, later BM
    addRule("006", 16, {1, 16, 0, 0, 0, 0, 0, 0, 0, 0}, "F");  // out of use

    struct Case {
        const char *scan;
        BarcodeInput kind;
        const char *code, *produced, *expires, *batch;
    } cases[] = {
        {"0106901234567890172602281", BarcodeInput::PlainCode, "", "", "", ""}, // 25 characters: no rule
        {"01069012345678901726022810", BarcodeInput::RuleCode, "06901234567890", "", "2026-02-28", ""},
        {"0106901234567890112501001726020010", BarcodeInput::RuleCode, "06901234567890", "2025-01-31", "2026-02-28", ""},
        {"25020025134020AB1234", BarcodeInput::RuleCode, "", "2025-02-28", "", "20AB1234"},
        {"06901234567890", BarcodeInput::PlainCode, "", "", "", ""},     // 14 without a rule
        {"6901234567892", BarcodeInput::PlainCode, "", "", "", ""},      // EAN-13 never consults rules
        {"1234567890123456", BarcodeInput::PlainCode, "", "", "", ""},   // the only rule is out of use
    };
    for (const auto &c : cases) {
        const BarcodeReading r = ReadBarcodeInput(db(), QString::fromLatin1(c.scan));
        SCOPED_TRACE(c.scan);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.parts.productCode, QString::fromLatin1(c.code));
        EXPECT_EQ(r.parts.productionDate, QString::fromLatin1(c.produced));
        EXPECT_EQ(r.parts.expiryDate, QString::fromLatin1(c.expires));
        EXPECT_EQ(r.parts.batch, QString::fromLatin1(c.batch));
    }
    // 2026-02-29 does not exist: the expiry part is present but gives no date.
    const BarcodeReading leap = ReadBarcodeInput(db(), QStringLiteral("0106901234567890112501001726022910"));
    EXPECT_TRUE(leap.parts.hasExpiryDate);
    EXPECT_TRUE(leap.parts.expiryDate.isEmpty());
    // A rule without a product code leaves the device alone.
    const BarcodeReading noCode = ReadBarcodeInput(db(), QStringLiteral("25020025134020AB1234"));
    EXPECT_FALSE(noCode.parts.hasProductCode);
    EXPECT_EQ(noCode.rule.BM, QStringLiteral("003"));
    // The part beyond the text's end is skipped, the others taken.
    const BarcodeReading shortBatch = ReadBarcodeInput(db(), QStringLiteral("069012345678902401012901010000"));
    EXPECT_EQ(shortBatch.rule.BM, QStringLiteral("004"));
    EXPECT_FALSE(shortBatch.parts.hasBatch);
    EXPECT_EQ(shortBatch.parts.expiryDate, QStringLiteral("2029-01-01"));
}

TEST(BarcodeParts, DatesAndEndsBeforeStarts)
{
    BarcodeRule rule;
    rule.SCRQ1 = 1, rule.SCRQ2 = 6, rule.YXQZ1 = 7, rule.YXQZ2 = 12, rule.SCPH1 = 14, rule.SCPH2 = 13;
    const BarcodeParts p = ParseBarcode(rule, QStringLiteral("250200251340XYZ"));
    EXPECT_EQ(p.productionDate, QStringLiteral("2025-02-28"));
    EXPECT_TRUE(p.hasExpiryDate);
    EXPECT_TRUE(p.expiryDate.isEmpty()); // month 13
    EXPECT_TRUE(p.hasBatch);
    EXPECT_TRUE(p.batch.isEmpty());
}

TEST_P(BarcodeRulesTest, QuantityPriceAndSettlementComeBeforeLookups)
{
    auto methods = [](const QString &t) { return t == QLatin1String("01") || t == QLatin1String("2"); };
    struct Case {
        const char *input;
        bool pricesEditable;
        BarcodeInput kind;
    } cases[] = {
        {"", true, BarcodeInput::Empty},
        {"+3", true, BarcodeInput::Quantity},
        {"12.50", true, BarcodeInput::Price},
        {"12.50", false, BarcodeInput::PlainCode},
        {"01", true, BarcodeInput::SettlementMethod},
        {"2", true, BarcodeInput::SettlementMethod},
        {"03", true, BarcodeInput::PlainCode},
        {"zjs", true, BarcodeInput::PlainCode},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadBarcodeInput(db(), QString::fromLatin1(c.input), methods, c.pricesEditable).kind, c.kind)
            << c.input;
    // Without settlement methods a two-character code is a device code.
    EXPECT_EQ(ReadBarcodeInput(db(), QStringLiteral("01")).kind, BarcodeInput::PlainCode);
    EXPECT_EQ(ReadBarcodeInput(db(), QStringLiteral("+3")).number, QStringLiteral("3"));
}

TEST_P(BarcodeRulesTest, OutgoingScansFindTheirStockRowBySerialOrSupervisionCode)
{
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, PSID, JGBM, KCSL) values"
                                "('01','0101','A','P1','SN-1','',0),"
                                "('01','0101','B','P2','SN-1','',2),"
                                "('01','0101','C','P3','','81234567890123456789',1)"));
    const auto serial = FindStockRowByScan(db(), QStringLiteral("SN-1"));
    ASSERT_TRUE(serial.has_value());
    EXPECT_EQ(serial->SPBM, QStringLiteral("B")); // the row still in stock
    const auto code = FindStockRowByScan(db(), QStringLiteral("81234567890123456789"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->SCPH, QStringLiteral("P3"));
    EXPECT_FALSE(FindStockRowByScan(db(), QStringLiteral("SN-%")).has_value());
}

// The document window's barcode box reads the whole rule row; an empty QY_FLAG counts as in use.
TEST_P(BarcodeRulesTest, RuleRowOfALengthIsTheFirstInUse)
{
    addRule("03", 20, {1, 6, 0, 0, 0, 0, 0, 0, 0, 0}, "F");
    addRule("02", 20, {1, 8, 0, 0, 0, 0, 9, 14, 0, 0});
    addRule("04", 22, {1, 4, 0, 0, 0, 0, 0, 0, 0, 0});
    db().execute(QStringLiteral("update SP_TMGZ set QY_FLAG = null where BM = '04'"));
    const struct {
        int length;
        const char *bm; // nullptr: no rule
    } cases[] = {{20, "02"}, {22, "04"}, {21, nullptr}};
    for (const auto &c : cases) {
        const RowSet row = BarcodeRuleRow(db(), c.length);
        ASSERT_EQ(row.rowCount(), c.bm ? 1 : 0) << c.length;
        if (c.bm) {
            EXPECT_EQ(row.text(0, u"BM"), QString::fromLatin1(c.bm));
            EXPECT_EQ(row.integer(0, u"CD"), c.length);
        }
    }
    EXPECT_EQ(BarcodeRuleRow(db(), 20).integer(0, u"SCPH2"), 14);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BarcodeRulesTest, kBothKinds, KindName);

// The rule window's save: the check order, then deletions, changes (a typed-over code included)
// and inserts in one transaction; a rule taken out of use stays stored but is no longer listed.
TEST_P(BarcodeRulesTest, RuleEditsAreCheckedAndSavedTogether)
{
    addRule("001", 26, {3, 16, 0, 0, 19, 24, 0, 0, 0, 0});
    addRule("002", 30, {1, 14, 0, 0, 0, 0, 0, 0, 0, 0});
    RowSet rows = OpenBarcodeRules(db());
    ASSERT_EQ(rows.rowCount(), 2);
    const int added = rows.appendRow();
    int failed = -1;
    EXPECT_EQ(CheckBarcodeRuleRows(rows, {0, 1, added}, &failed), QStringLiteral("当前行的[序号]还没有填呢！"));
    EXPECT_EQ(failed, added);
    rows.setValue(added, u"BM", QStringLiteral("003"));
    EXPECT_EQ(CheckBarcodeRuleRows(rows, {0, 1, added}), QStringLiteral("当前行的[条码长度]还没有填呢！"));
    rows.setValue(added, u"CD", 20);
    rows.setValue(added, u"QY_FLAG", QStringLiteral("T"));
    EXPECT_EQ(CheckBarcodeRuleRows(rows, {0, 1, added}), QString());

    rows.setValue(0, u"BM", QStringLiteral("010"));     // typed over
    rows.setValue(0, u"QY_FLAG", QStringLiteral("F"));  // taken out of use
    SaveBarcodeRules(db(), rows, {0, added}, {QStringLiteral("002")});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from SP_TMGZ")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select CD from SP_TMGZ where BM = '010'")).toInt(), 26);
    const RowSet listed = OpenBarcodeRules(db());
    ASSERT_EQ(listed.rowCount(), 1);
    EXPECT_EQ(listed.text(0, u"BM"), QStringLiteral("003"));
    EXPECT_FALSE(FindBarcodeRule(db(), 26).has_value());

    // A duplicate number fails on the key and leaves everything as it was.
    RowSet again = OpenBarcodeRules(db());
    const int dup = again.appendRow();
    again.setValue(dup, u"BM", QStringLiteral("010"));
    again.setValue(dup, u"CD", 40);
    again.setValue(0, u"SM", QStringLiteral("改过"));
    EXPECT_THROW(SaveBarcodeRules(db(), again, {0, dup}, {}), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("select coalesce(SM, '') from SP_TMGZ where BM = '003'")).toString(), QString());
}
