/*
 * Exports small tables to .xlsx files in temporary folders with ExportDataSet and reads them back
 * through ReadXlsx, so the checks concern what the file really holds. The in-memory tests wrap a
 * RowSet in a RowSetExportSource; the database test exports a query through a QueryExportSource.
 * In the sheets read here the title is row 1, the captions are row 2 and data starts at row 3, so
 * source row i, counted from 0, is sheet row i + 3 unless a row order is given.
 */
#include "accounts/AccountSets.h"
#include "services/SpreadsheetExport.h"
#include "support/TestSupport.h"
#include "XlsxReadBack.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

RowSet sampleRows()
{
    // The order of these fields matters: the tests pick them by index, and sampleColumns describes
    // them in the same order.
    RowSet rs({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}, {QStringLiteral("DJ"), FieldType::Number},
               {QStringLiteral("SL"), FieldType::Integer}, {QStringLiteral("RQ"), FieldType::DateTime},
               {QStringLiteral("ZDRQ"), FieldType::DateTime}});
    // RQ gets a QDateTime but ZDRQ a text; both must reach the sheet as date serials, since the
    // first test converts both cells with SerialText.
    rs.appendRow({QStringLiteral("0012"), QStringLiteral("医用口罩"), QVariant::fromValue(Decimal::fromString(u"12.3456")), 5,
                  QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15)), QStringLiteral("2026-03-06 09:00:00")});
    // Only the code and the price have values here, which gives the blank cells that the first
    // test looks for in row 4.
    rs.appendRow({QStringLiteral("0100"), QVariant(), QVariant::fromValue(Decimal::fromString(u"-0.5")), QVariant(), QVariant(),
                  QVariant()});
    return rs;
}

QList<ExportColumn> sampleColumns()
{
    // The flag on the date columns decides whether the time is shown: false is expected as
    // yyyy-mm-dd, true as yyyy-mm-dd hh:mm:ss.
    return {{QStringLiteral("编码"), ColumnKind::Text},
            {QStringLiteral("名称"), ColumnKind::Text},
            {QStringLiteral("单价"), ColumnKind::Decimal},
            {QStringLiteral("数量"), ColumnKind::Integer},
            {QStringLiteral("日期"), ColumnKind::DateTime, false},
            {QStringLiteral("制单时间"), ColumnKind::DateTime, true}};
}

} // namespace

TEST(SpreadsheetExport, TitleCaptionsValuesAndFormats)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("器械.xlsx"));
    const RowSet rows = sampleRows();
    // The second column (名称) is left out: no gap in the sheet's columns.
    QList<ExportColumn> cols = sampleColumns();
    cols.removeAt(1);
    // Field indexes and columns pair up by position, so leaving out field 1 here must go with the
    // removeAt(1) above; otherwise the captions and kinds would shift against the values.
    RowSetExportSource source(rows, {0, 2, 3, 4, 5}, cols);
    ExportDataSet(file, {QStringLiteral("器械资料"), QStringLiteral("黑体"), 18}, source);

    const XlsxSheet sheet = ReadXlsx(file);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("器械资料"));
    EXPECT_EQ(sheet.merges, QStringList{QStringLiteral("A1:E1")});
    EXPECT_EQ((QStringList{sheet.text(2, 1), sheet.text(2, 2), sheet.text(2, 3), sheet.text(2, 4), sheet.text(2, 5)}),
              (QStringList{"编码", "单价", "数量", "日期", "制单时间"}));
    // A position without a cell also reads as empty, so this holds whether the sixth column is
    // absent or blank.
    EXPECT_TRUE(sheet.cell(2, 6).value.isEmpty());

    // Codes stay text with their leading zeros; numbers are numbers in their formats.
    EXPECT_EQ(sheet.text(3, 1), QStringLiteral("0012"));
    // ReadXlsx sets "n" for a cell that has a value but no type attribute; any of the text types
    // is accepted here.
    EXPECT_NE(sheet.cell(3, 1).type, QStringLiteral("n"));
    EXPECT_EQ(sheet.cell(3, 1).numFormat, QStringLiteral("@"));
    EXPECT_DOUBLE_EQ(sheet.text(3, 2).toDouble(), 12.3456);
    EXPECT_EQ(sheet.cell(3, 2).numFormat, QStringLiteral("0.00"));
    EXPECT_EQ(sheet.text(3, 3), QStringLiteral("5"));
    EXPECT_EQ(sheet.cell(3, 3).numFormat, QStringLiteral("0_ "));
    // The number format hides the time, but the stored serial must still carry 14:30:15.
    EXPECT_EQ(SerialText(sheet.text(3, 4)), QStringLiteral("2026-03-05 14:30:15"));
    EXPECT_EQ(sheet.cell(3, 4).numFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(SerialText(sheet.text(3, 5)), QStringLiteral("2026-03-06 09:00:00"));
    EXPECT_EQ(sheet.cell(3, 5).numFormat, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("0100"));
    EXPECT_DOUBLE_EQ(sheet.text(4, 2).toDouble(), -0.5);
    // Empty values are bordered blanks.
    EXPECT_TRUE(sheet.cells.contains({4, 3}));
    // An empty value alone would also fit a missing cell, so the contains check before it is what
    // proves that the blank was written.
    EXPECT_TRUE(sheet.cell(4, 3).value.isEmpty());
    for (int r = 2; r <= 4; ++r)
        for (int c = 1; c <= 5; ++c)
            EXPECT_TRUE(sheet.cell(r, c).bordered) << r << ',' << c;
    EXPECT_FALSE(sheet.cell(1, 1).bordered);
    // Title, captions and two data rows make 4; a higher number would mean that cells were written
    // below the data.
    EXPECT_EQ(sheet.maxRow, 4);
    // Columns are as wide as their content: the date-time column wider than the quantity.
    EXPECT_GT(sheet.columnWidths.value(5), sheet.columnWidths.value(3));
}

TEST(SpreadsheetExport, EmptyRowsGiveTitleAndBorderedCaptionsOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empty.xlsx"));
    RowSet rows = sampleRows();
    rows.clearRows();
    RowSetExportSource source(rows, {0, 1}, sampleColumns().mid(0, 2));
    ExportDataSet(file, {QStringLiteral("空表")}, source);
    const XlsxSheet sheet = ReadXlsx(file);
    ASSERT_TRUE(sheet.ok);
    // Row 1 is the title and row 2 the captions; no cell may follow them.
    EXPECT_EQ(sheet.maxRow, 2);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("空表"));
    EXPECT_TRUE(sheet.cell(2, 1).bordered);
    EXPECT_TRUE(sheet.cell(2, 2).bordered);
}

TEST(SpreadsheetExport, RowOrderAndFailures)
{
    QTemporaryDir dir;
    const RowSet rows = sampleRows();
    // The last argument lists source rows in output order: {1, 0} puts source row 1, code 0100,
    // into sheet row 3 and source row 0 into sheet row 4.
    RowSetExportSource reversed(rows, {0}, sampleColumns().mid(0, 1), {1, 0});
    const QString file = dir.filePath(QStringLiteral("order.xlsx"));
    ExportDataSet(file, {QStringLiteral("t")}, reversed);
    const XlsxSheet sheet = ReadXlsx(file);
    EXPECT_EQ(sheet.text(3, 1), QStringLiteral("0100"));
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("0012"));
    EXPECT_TRUE(sheet.merges.isEmpty()); // one column: nothing to merge

    // A file that cannot be written fails with the writer's message and leaves nothing.
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
    RowSetExportSource again(rows, {0}, sampleColumns().mid(0, 1));
    try {
        ExportDataSet(bad, {QStringLiteral("t")}, again);
        // FAIL() leaves the test body at once, so the check for a leftover file runs only after an
        // ExportError was caught. An exception of another type would pass this handler and fail
        // the test.
        FAIL() << "no error";
    } catch (const ExportError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(bad));
}

class SpreadsheetExportDbTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        fresh = std::make_unique<FreshDatabase>(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // built account set.
        ASSERT_TRUE(BuildAccountSet(fresh->db(), Catalogue::builtIn(), false, 0));
    }
    // Held by the fixture so that the database lives as long as the test; googletest makes a new
    // fixture for each test and kind.
    std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(SpreadsheetExportDbTest, StreamsTheRowsOfAQuery)
{
    Connection &db = fresh->db();
    auto insert = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, LSJ, YXQX) values(?, ?, ?, ?)"));
    // Codes are padded to five digits so that the text order of BM is also the number order;
    // unpadded, "10" would come before "9". Item i therefore lands in sheet row i + 2, and item
    // 500, with price 500.25 and YXQX 5000, in row 502.
    for (int i = 1; i <= 500; ++i)
        insert.exec({QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("器械%1").arg(i),
                     QVariant::fromValue(Decimal::fromString(QStringLiteral("%1.25").arg(i))), i * 10});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sp.xlsx"));
    // No index list here: the columns follow the select list by position, so both must change
    // together.
    QueryExportSource source(db.run(QStringLiteral("select BM, MC, LSJ, YXQX from BM_SP order by BM")),
                             {{QStringLiteral("编码"), ColumnKind::Text},
                              {QStringLiteral("名称"), ColumnKind::Text},
                              {QStringLiteral("零售价"), ColumnKind::Decimal},
                              {QStringLiteral("有效期"), ColumnKind::Integer}});
    ExportDataSet(file, {QStringLiteral("器械资料")}, source);
    const XlsxSheet sheet = ReadXlsx(file);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.maxRow, 502);
    EXPECT_EQ(sheet.text(502, 1), QStringLiteral("00500"));
    EXPECT_EQ(sheet.text(502, 2), QStringLiteral("器械500"));
    EXPECT_DOUBLE_EQ(sheet.text(502, 3).toDouble(), 500.25);
    EXPECT_EQ(sheet.text(502, 4), QStringLiteral("5000"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpreadsheetExportDbTest, kBothKinds, KindName);
