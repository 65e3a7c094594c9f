#include "documents/StockBatches.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

struct StockRow {
    const char *spbm;
    const char *scph;
    const char *kcsl;
    const char *cbjj;
    const char *yxqz = nullptr; // nullptr: no expiry date
    const char *psid = "";
    const char *ckbm = "01";
};

struct Taken {
    const char *scph;
    const char *sl;
    const char *dj;
    const char *psid = "";
};

struct TakeCase {
    const char *name;
    const char *lineBatch;      // the line's SCPH before the take
    const char *quantity;
    std::vector<Taken> lines;   // the current line, then the appended ones
    const char *cb = "A";
    const char *linePsid = "";
};

// Device A in warehouse 01 of department 01: a March batch of 5 at 2.00, a May batch of 4 at
// 3.00, an undated batch of 1 at 1.50 under device U; rows of other warehouses, of no stock and
// of other devices must never be taken.
const std::vector<StockRow> kStock = {
    {"A", "MAY", "4", "3", "2027-05-31"},
    {"A", "MAR", "5", "2", "2027-03-31"},
    {"A", "OLD", "0", "9", "2026-01-31"},
    {"A", "MAR", "50", "8", "2027-03-31", "", "02"},
    {"B", "MAR", "50", "8", "2027-03-31"},
    {"U", "D2", "2", "4", "2027-01-31"},
    {"U", "ND", "1", "1.5", nullptr},
    {"S", "S1", "1", "5", "2027-01-31", "SN2"},
    {"S", "S1", "1", "6", "2027-01-31", "SN1"},
    {"S", "S0", "2", "7", "2027-01-31", "SN3"},
    {"S", "S0", "3", "7", "2027-01-31", "SN4"},
};

const std::vector<TakeCase> kCases = {
    // 7 over a March row of 5 and a May row of 4: 5 from March, 2 from May, each at its cost.
    {"EarliestExpiryFirst", "", "7", {{"MAR", "5", "2"}, {"MAY", "2", "3"}}},
    // 12 against 9 in stock: what is left goes at the purchase price with the line's own batch.
    {"ShortfallAtPurchasePrice", "KEEP", "12", {{"MAR", "5", "2"}, {"MAY", "4", "3"}, {"KEEP", "3", "9.5"}}},
    // The line's own batch covers the quantity: only that batch is taken.
    {"OwnBatchCovers", "MAY", "3", {{"MAY", "3", "3"}}},
    // The line's own batch is too small: every batch in expiry order.
    {"OwnBatchTooSmall", "MAY", "6", {{"MAR", "5", "2"}, {"MAY", "1", "3"}}},
    {"ExactlyOneRow", "", "5", {{"MAR", "5", "2"}}},
    {"NotBatchCostedJustTakesQuantity", "", "7", {{"", "7", "0"}}, "M"},
    {"ZeroTakesQuantity", "", "0", {{"", "0", "0"}}},
};

const std::vector<TakeCase> kUndatedCases = {
    // A row without expiry date comes before every dated row on both kinds.
    {"UndatedFirst", "", "2", {{"ND", "1", "1.5"}, {"D2", "1", "4"}}},
};

const std::vector<TakeCase> kSerialCases = {
    // Same expiry: batch, then the larger quantity, then serial number.
    {"BatchThenQuantityThenSerial", "", "7",
     {{"S0", "3", "7", "SN4"}, {"S0", "2", "7", "SN3"}, {"S1", "1", "6", "SN1"}, {"S1", "1", "5", "SN2"}}},
    // A serial the line names restricts to it.
    {"OwnSerial", "S1", "1", {{"S1", "1", "5", "SN2"}}, "A", "SN2"},
};

class StockBatchesTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        for (const StockRow &s : kStock)
            db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, PSID, KCSL, KCJE, CBJJ, YXQZ, SCRQ) "
                                        "values('01', ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                         {QString::fromUtf8(s.ckbm), QString::fromUtf8(s.spbm), QString::fromUtf8(s.scph),
                          QString::fromUtf8(s.psid), DecV(s.kcsl), DecV(s.cbjj),
                          s.yxqz ? QVariant(QDateTime(QDate::fromString(QString::fromLatin1(s.yxqz), Qt::ISODate),
                                                      QTime(0, 0)))
                                 : QVariant(),
                          QVariant(QDateTime(QDate(2025, 1, 1), QTime(0, 0)))});
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ) values('A', '器械A', 9.5)"));
    }

    static DocumentRows OneLine(const char *spbm, const TakeCase &c)
    {
        RowSet rs({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("XH"), FieldType::Integer},
                   {QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SPMC"), FieldType::Text},
                   {QStringLiteral("CB"), FieldType::Text}, {QStringLiteral("SCPH"), FieldType::Text},
                   {QStringLiteral("SCRQ"), FieldType::DateTime}, {QStringLiteral("YXQZ"), FieldType::DateTime},
                   {QStringLiteral("MJPH"), FieldType::Text}, {QStringLiteral("PSID"), FieldType::Text},
                   {QStringLiteral("JGBM"), FieldType::Text}, {QStringLiteral("SL"), FieldType::Number},
                   {QStringLiteral("DJ"), FieldType::Number}});
        rs.appendRow();
        rs.setValue(0, u"ID", QStringLiteral("BS1"));
        rs.setValue(0, u"XH", 1LL);
        rs.setValue(0, u"SPBM", QString::fromUtf8(spbm));
        rs.setValue(0, u"SPMC", QStringLiteral("器械"));
        rs.setValue(0, u"CB", QString::fromUtf8(c.cb));
        rs.setValue(0, u"SCPH", QString::fromUtf8(c.lineBatch));
        rs.setValue(0, u"PSID", QString::fromUtf8(c.linePsid));
        return DocumentRows(rs);
    }

    void RunCases(const char *spbm, const std::vector<TakeCase> &cases)
    {
        const BatchTakingSettings settings{QStringLiteral("01"), QStringLiteral("01"), 2};
        for (const TakeCase &c : cases) {
            SCOPED_TRACE(c.name);
            DocumentRows lines = OneLine(spbm, c);
            QList<int> touched;
            ASSERT_TRUE(TakeStockBatches(db(), lines, 0, QString::fromUtf8(c.quantity), settings, &touched));
            ASSERT_EQ(lines.rowCount(), static_cast<int>(c.lines.size()));
            ASSERT_EQ(touched.size(), lines.rowCount());
            for (int r = 0; r < lines.rowCount(); ++r) {
                const Taken &t = c.lines[r];
                EXPECT_EQ(touched[r], r);
                EXPECT_EQ(lines.text(r, u"SCPH"), QString::fromUtf8(t.scph)) << r;
                EXPECT_EQ(lines.decimal(r, u"SL"), Dec(t.sl)) << r;
                EXPECT_EQ(lines.decimal(r, u"DJ"), Dec(t.dj)) << r;
                EXPECT_EQ(lines.text(r, u"PSID"), QString::fromUtf8(t.psid)) << r;
                // Every split line is a copy of the line: same document, goods and name.
                EXPECT_EQ(lines.text(r, u"ID"), QStringLiteral("BS1"));
                EXPECT_EQ(lines.text(r, u"SPMC"), QStringLiteral("器械"));
                EXPECT_EQ(lines.integer(r, u"XH"), r + 1);
            }
        }
    }
};

TEST_P(StockBatchesTest, QuantitySpreadOverBatches)
{
    RunCases("A", kCases);
    RunCases("U", kUndatedCases);
    RunCases("S", kSerialCases);
}

TEST_P(StockBatchesTest, SplitLinesCarryTheirRowsDates)
{
    DocumentRows lines = OneLine("A", kCases[0]);
    ASSERT_TRUE(TakeStockBatches(db(), lines, 0, QStringLiteral("7"), {QStringLiteral("01"), QStringLiteral("01"), 2}));
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.dateTime(0, u"YXQZ").date(), QDate(2027, 3, 31));
    EXPECT_EQ(lines.dateTime(1, u"YXQZ").date(), QDate(2027, 5, 31));
    EXPECT_EQ(lines.dateTime(1, u"SCRQ").date(), QDate(2025, 1, 1));
    EXPECT_EQ(lines.status(1), DocumentRows::Status::Inserted);
}

TEST_P(StockBatchesTest, RefusedInputChangesNothing)
{
    MessageRecorder said;
    const BatchTakingSettings settings{QStringLiteral("01"), QStringLiteral("01"), 2};
    TakeCase c{"", "", "1", {}};
    {
        DocumentRows lines = OneLine("", c);
        CheckFailure failure;
        EXPECT_FALSE(TakeStockBatches(db(), lines, 0, QStringLiteral("3"), settings, nullptr, &failure));
        EXPECT_EQ(failure.column, QStringLiteral("SPBM"));
        EXPECT_EQ(said.texts.value(0), QStringLiteral("请先填写[器械编码]！"));
        EXPECT_EQ(lines.rowCount(), 1);
    }
    said.clear();
    {
        DocumentRows lines = OneLine("A", c);
        CheckFailure failure;
        EXPECT_FALSE(TakeStockBatches(db(), lines, 0, QStringLiteral("abc"), settings, nullptr, &failure));
        EXPECT_EQ(failure.column, QStringLiteral("SL"));
        EXPECT_EQ(said.texts.size(), 1);
        EXPECT_TRUE(lines.value(0, u"SL").isNull());
        EXPECT_FALSE(lines.hasPendingChanges());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockBatchesTest, kBothKinds, KindName);

} // namespace
