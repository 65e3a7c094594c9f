/*
 * Tests the path from an xlsx file to rows in a RowSet, with workbooks built on the spot instead
 * of stored samples. The helpers produce sheet XML, the fixture zips it into a temporary file,
 * ReadXlsxSheet turns that into captions and rows, and ImportSheetRows appends those rows to a
 * target through the columns resolved from the captions. Two tests compare single cells with the
 * exact message or value they must give, one does the same for bad cell and row references, and
 * the last feeds randomly damaged workbooks through the whole path. Refusals are expected as
 * std::runtime_error, so an exception of another type fails the running test.
 */
#include "services/LineImport.h"

#include "support/XlsxParts.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <random>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The first row of every made sheet: 编码 | 数量 | 有效期至 | 序号.
const QByteArray kCaptionRow = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>编码</t></is></c>)"
                               R"(<c r="B1" t="inlineStr"><is><t>数量</t></is></c>)"
                               R"(<c r="C1" t="inlineStr"><is><t>有效期至</t></is></c>)"
                               R"(<c r="D1" t="inlineStr"><is><t>序号</t></is></c></row>)";

// Puts the text between the tags without XML escaping, so a caller must pass content that is
// already valid there. The reference is not checked either, which lets a case place a cell
// wherever it needs.
QByteArray Text(const char *ref, const QByteArray &text)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The value goes into the cell exactly as given, so cases can write what a spreadsheet would not,
// such as INF. The style is an index into the workbook's cell formats; the date cases below depend
// on it, since the same serial with style 0 has no date format to mark it.
QByteArray Number(const char *ref, const QByteArray &value, int style = 0)
{
    return QByteArray("<c r=\"") + ref + "\" s=\"" + QByteArray::number(style) + "\"><v>" + value + "</v></c>";
}

class LineImportTest : public ::testing::Test {
protected:
    // Each call takes a new file name from the counter, so the workbooks of one test do not
    // overwrite each other. The write is checked with EXPECT because ASSERT needs a function that
    // returns void.
    QString write(const QByteArray &sheetData, bool base1904 = false)
    {
        const QString path = m_dir.filePath(QStringLiteral("w%1.xlsx").arg(++m_files));
        EXPECT_TRUE(WriteZipParts(path, MadeWorkbook(sheetData, base1904)));
        return path;
    }

    // A target that already holds one line, as a document window's lines do.
    static RowSet Target()
    {
        // One field of each type the cases exercise. Imported values are looked up by these names,
        // so they must agree with the field names in Columns.
        RowSet target({{QStringLiteral("SPBM"), FieldType::Text},
                       {QStringLiteral("SL"), FieldType::Number},
                       {QStringLiteral("YXQZ"), FieldType::DateTime},
                       {QStringLiteral("XH"), FieldType::Integer}});
        // This row stays at index 0, so the first imported row is found at index 1. Its
        // recognisable values A000 and 7 show whether an import disturbed what was there.
        target.appendRow({QStringLiteral("A000"), QVariant::fromValue(Decimal(7)), QVariant(), 1});
        return target;
    }

    // Resolved against the sheet that was just read, because the columns depend on its captions.
    // The first entry carries two different captions, 器械编码 and 编码, and only the second appears in
    // the caption row.
    static QList<ResolvedColumn> Columns(const Sheet &sheet)
    {
        return ResolveImportMapping({{1, QStringLiteral("SPBM"), QStringLiteral("器械编码"), QStringLiteral("编码"), true},
                                     {2, QStringLiteral("SL"), QStringLiteral("数量"), QStringLiteral("数量"), true},
                                     {3, QStringLiteral("YXQZ"), QStringLiteral("有效期至"), QStringLiteral("有效期至"), true},
                                     {4, QStringLiteral("XH"), QStringLiteral("序号"), QStringLiteral("序号"), true}},
                                    sheet);
    }

    // Removed with all its workbooks when the fixture is destroyed, and each test gets a fixture
    // of its own.
    QTemporaryDir m_dir;
    int m_files = 0;
};

// A good row first, then the bad cell in row 3: the import stops there with the cell's message,
// the good row stays and nothing of the bad one reaches the target.
TEST_F(LineImportTest, BadCellsAreRefusedWithTheirMessageAndNothingOfTheirRow)
{
    // The number cases mark out a column of 14 integer digits and 4 decimals. -123456789012345 has
    // 15 integer digits and is refused; 99999999999999.99995 has only 14, but rounding to 4
    // decimals carries it to 100000000000000, so the range must hold after rounding too.
    const struct {
        const char *name;
        QByteArray cells; // cells B3.. of row 3 after A3
        // Text cells are quoted as typed, while number cells are quoted as parsed: 1E+300 comes
        // back as 1e+300 and INF as inf. Overlong text is cut, so 50 nines appear as 40 followed
        // by an ellipsis.
        QString message;
    } cases[] = {
        {"infinity text", Text("B3", "inf"), QStringLiteral("'inf'不是有效的数值")},
        {"not-a-number text", Text("B3", "nan"), QStringLiteral("'nan'不是有效的数值")},
        {"number cell 1E+300", Number("B3", "1E+300"), QStringLiteral("'1e+300'不是有效的数值")},
        {"number cell inf", Number("B3", "INF"), QStringLiteral("'inf'不是有效的数值")},
        {"exponent text past the column", Text("B3", "1e30"), QStringLiteral("[数量]的值[1e30]超出允许范围！")},
        {"30-digit text", Text("B3", "123456789012345678901234567890"),
         QStringLiteral("[数量]的值[123456789012345678901234567890]超出允许范围！")},
        {"50-digit text", Text("B3", QByteArray(50, '9')), QStringLiteral("'%1…'不是有效的数值").arg(QString(40, u'9'))},
        {"number cell past the column", Number("B3", "1E+20"), QStringLiteral("[数量]的值[1e+20]超出允许范围！")},
        {"15 integer digits", Text("B3", "-123456789012345"), QStringLiteral("[数量]的值[-123456789012345]超出允许范围！")},
        {"rounds past the column", Text("B3", "99999999999999.99995"),
         QStringLiteral("[数量]的值[99999999999999.99995]超出允许范围！")},
        {"text after the digits", Text("B3", "12abc"), QStringLiteral("'12abc'不是有效的数值")},
        {"grouped digits", Text("B3", "1,000"), QStringLiteral("'1,000'不是有效的数值")},
        {"formula without its result", "<c r=\"B3\"><f>A3*2</f></c>",
         QStringLiteral("单元格[B3]是公式，但文件中没有它的计算结果，请在Excel中打开并保存该文件后再导入")},
        {"formula with an empty result", "<c r=\"C3\" s=\"1\"><f>TODAY()</f><v></v></c>",
         QStringLiteral("单元格[C3]是公式，但文件中没有它的计算结果，请在Excel中打开并保存该文件后再导入")},
        {"integer past an int", Text("D3", "99999999999"), QStringLiteral("[序号]的值[99999999999]超出允许范围！")},
        {"integer with a fraction", Number("D3", "2.5"), QStringLiteral("'2.5'不是有效的整数")},
        {"no date", Text("C3", "2027-13-45"), QStringLiteral("'2027-13-45'不是有效的日期")},
    };
    for (const auto &c : cases) {
        // Names the case in each failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        const Sheet sheet = ReadXlsxSheet(write(kCaptionRow + "<row r=\"2\">" + Text("A2", "A001") + Number("B2", "2") + "</row>"
                                                + "<row r=\"3\">" + Text("A3", "A002") + c.cells + "</row>"));
        // The caption row is not counted, so sheet rows 2 and 3 are indexes 0 and 1 here.
        ASSERT_EQ(sheet.rows.size(), 2);
        RowSet target = Target();
        // Starts at a value that is no row index, so an import that never sets it cannot pass the
        // check for 1 below.
        int stopped = -1;
        try {
            // The import has to throw for every case. Reaching the next line records a failure
            // without ending the test, so the remaining cases still run.
            ImportSheetRows(sheet, Columns(sheet), target, 0, {}, &stopped);
            ADD_FAILURE() << "imported";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), c.message.toStdString());
        }
        // Index 1 is the bad row, counted from 0 among the data rows and not by its sheet number
        // 3.
        EXPECT_EQ(stopped, 1);
        // One existing row plus the good one. A third row would mean that part of the refused row
        // was added, and the asserts on row 1 need this count to hold.
        ASSERT_EQ(target.rowCount(), 2);
        EXPECT_EQ(target.text(0, u"SPBM"), QStringLiteral("A000"));
        EXPECT_EQ(target.decimal(0, u"SL"), Decimal(7));
        EXPECT_EQ(target.text(1, u"SPBM"), QStringLiteral("A001"));
        EXPECT_EQ(target.decimal(1, u"SL"), Decimal(2));
    }
}

TEST_F(LineImportTest, NumbersKeepTheirValueAndDateCellsReadAsDates)
{
    // Serials count days, and the fraction is the time of day: 46568.75 is 2027-06-30 at 18:00.
    // The 1904 base starts 1462 days later, so 45106 there is the same day as 46568 on the 1900
    // base. Serial 59 is 1900-02-28, the last day before the 29 February that the 1900 system
    // counts although that year had none; later serials are shifted by it.
    const struct {
        const char *name;
        QByteArray cell; // the one cell of row 2
        // Passed on to the workbook, since a serial alone does not tell which base it counts from.
        bool base1904;
        const char *field;
        // The type held here also selects the comparison at the end of the loop.
        QVariant expected;
    } cases[] = {
        {"date serial", Number("C2", "46568", 1), false, "YXQZ", QDateTime(QDate(2027, 6, 30), QTime(0, 0))},
        {"date serial on the 1904 base", Number("C2", "45106", 1), true, "YXQZ", QDateTime(QDate(2027, 6, 30), QTime(0, 0))},
        {"date and time", Number("C2", "46568.75", 2), false, "YXQZ", QDateTime(QDate(2027, 6, 30), QTime(18, 0))},
        {"Chinese date format", Number("C2", "45292", 5), false, "YXQZ", QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
        {"before the 1900 leap day", Number("C2", "59", 1), false, "YXQZ", QDateTime(QDate(1900, 2, 28), QTime(0, 0))},
        {"ISO date cell", "<c r=\"C2\" t=\"d\"><v>2027-06-30T00:00:00</v></c>", false, "YXQZ",
         QDateTime(QDate(2027, 6, 30), QTime(0, 0))},
        {"date typed as text", Text("C2", "2027-06-30"), false, "YXQZ", QDateTime(QDate(2027, 6, 30), QTime(0, 0))},
        {"formatted number", Number("B2", "1234567890.1234", 4), false, "SL",
         QVariant::fromValue(Decimal::fromString(u"1234567890.1234"))},
        {"14 integer digits as text", Text("B2", "12345678901234.5678"), false, "SL",
         QVariant::fromValue(Decimal::fromString(u"12345678901234.5678"))},
        {"blanks around", Text("B2", "  2.5 "), false, "SL", QVariant::fromValue(Decimal::fromString(u"2.5"))},
        {"exponent within the column", Text("B2", "1.5e3"), false, "SL", QVariant::fromValue(Decimal(1500))},
        {"formula with its result", "<c r=\"B2\"><f>1+1</f><v>2</v></c>", false, "SL", QVariant::fromValue(Decimal(2))},
        {"number in a text column", Number("A2", "12"), false, "SPBM", QStringLiteral("12")},
        {"date serial in a text column", Number("A2", "46568", 1), false, "SPBM", QStringLiteral("2027-06-30")},
        {"largest int", Text("D2", "2147483647"), false, "XH", 2147483647LL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only one cell is filled, so the other three columns of the row are blank and must not
        // stop the import.
        const Sheet sheet = ReadXlsxSheet(write(kCaptionRow + "<row r=\"2\">" + c.cell + "</row>", c.base1904));
        ASSERT_EQ(sheet.rows.size(), 1);
        RowSet target = Target();
        ImportSheetRows(sheet, Columns(sheet), target, 0, {});
        ASSERT_EQ(target.rowCount(), 2);
        const QVariant got = target.value(1, QString::fromLatin1(c.field));
        // Decimals and date-times are compared as such. Everything else is compared as text, so
        // the width of the stored integer does not matter: 2147483647 matches as int or as long
        // long.
        if (c.expected.metaType() == QMetaType::fromType<Decimal>())
            EXPECT_EQ(got.value<Decimal>(), c.expected.value<Decimal>());
        else if (c.expected.typeId() == QMetaType::QDateTime)
            EXPECT_EQ(got.toDateTime(), c.expected.toDateTime());
        else
            EXPECT_EQ(got.toString(), c.expected.toString());
    }
}

// References the reader cannot place are refused by name before any row is sized from them.
// Seven letters, a lower-case or letterless reference and a far row number each crashed the
// reader or sized rows from the unchecked number before.
TEST_F(LineImportTest, WorkbooksWithBadReferencesAreRefused)
{
    QByteArray wideRow = "<row r=\"2\">";
    // The bound is inclusive, which gives 16385 cells. XFD is column 24*676 + 6*26 + 4 = 16384, so
    // the last cell without a reference falls one column past it.
    for (int c = 0; c <= 16384; ++c)
        wideRow += "<c><v>1</v></c>";
    wideRow += "</row>";
    // Row numbers are tried on both sides of what an int can hold: 99999999 fits but exceeds
    // 1048576, and 99999999999 does not fit. Both must give the same kind of message, quoting the
    // number as written.
    const struct {
        const char *name;
        QByteArray rows; // after the caption row
        QString message;
    } cases[] = {
        {"seven letters", "<row r=\"2\">" + Number("ABCDEFG2", "1") + "</row>", QStringLiteral("单元格[ABCDEFG2]超出了工作表的最后一列[XFD]")},
        {"lower case", "<row r=\"2\">" + Number("b2", "1") + "</row>", QStringLiteral("单元格引用[b2]无效")},
        {"past XFD", "<row r=\"2\">" + Number("XFE2", "1") + "</row>", QStringLiteral("单元格[XFE2]超出了工作表的最后一列[XFD]")},
        {"four letters", "<row r=\"2\">" + Number("AAAA2", "1") + "</row>", QStringLiteral("单元格[AAAA2]超出了工作表的最后一列[XFD]")},
        {"past the last row", "<row r=\"2\">" + Number("A1048577", "1") + "</row>", QStringLiteral("单元格[A1048577]超出了工作表的最后一行[1048576]")},
        {"row 0", "<row r=\"2\">" + Number("A0", "1") + "</row>", QStringLiteral("单元格引用[A0]无效")},
        {"leading zero", "<row r=\"2\">" + Number("A02", "1") + "</row>", QStringLiteral("单元格引用[A02]无效")},
        {"no letters", "<row r=\"2\">" + Number("12", "1") + "</row>", QStringLiteral("单元格引用[12]无效")},
        {"no row", "<row r=\"2\">" + Number("B", "1") + "</row>", QStringLiteral("单元格引用[B]无效")},
        {"wide letters", "<row r=\"2\">" + Number("Ｂ2", "1") + "</row>", QStringLiteral("单元格引用[Ｂ2]无效")},
        {"empty", "<row r=\"2\">" + Number("", "1") + "</row>", QStringLiteral("单元格引用[]无效")},
        {"row number 0", "<row r=\"0\"><c><v>1</v></c></row>", QStringLiteral("行号[0]无效")},
        {"negative row number", "<row r=\"-3\"><c><v>1</v></c></row>", QStringLiteral("行号[-3]无效")},
        {"row number past the last", "<row r=\"99999999999\"><c><v>1</v></c></row>", QStringLiteral("行号[99999999999]无效")},
        {"row number far past the last", "<row r=\"99999999\"><c><v>1</v></c></row>", QStringLiteral("行号[99999999]无效")},
        {"cells without references past XFD", wideRow, QStringLiteral("第2行的单元格超出了工作表的最后一列[XFD]")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(kCaptionRow + c.rows);
        try {
            ReadXlsxSheet(path);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), c.message.toStdString());
        }
    }
    // XFD itself is a column; cells right of the last caption take no part.
    const Sheet sheet = ReadXlsxSheet(write(kCaptionRow + "<row r=\"2\">" + Number("XFD2", "1") + Text("A2", "A1") + "</row>"));
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_EQ(sheet.rows[0], QStringList({QStringLiteral("A1"), QString(), QString(), QString()}));
}

// Mutations of good workbooks, in their cells, their XML and their bytes: the reader either reads
// a sheet whose rows are as wide as its captions or refuses it with a message; nothing else
// escapes, and what it reads goes through the import the same way.
TEST_F(LineImportTest, MutatedWorkbooksAreReadOrRefused)
{
    // The three cover different layouts: full references with a shared string and a formula, no
    // references at all, and rows and cells out of order. The third also holds 1E+300 and nan,
    // values the import refuses even when the sheet itself can be read.
    const QList<QByteArray> seeds = {
        "<row r=\"2\">" + Text("A2", "A001") + Number("B2", "2.5") + Number("C2", "46568", 1) + Number("D2", "3") + "</row>"
            + "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c><c r=\"B3\"><f>B2*2</f><v>5</v></c><c r=\"C3\" s=\"2\"><v>46568.5</v></c></row>",
        "<row><c><v>1</v></c><c t=\"b\"><v>1</v></c><c s=\"3\"><v>0.25</v></c></row><row><c t=\"s\"><v>1</v></c></row>",
        "<row r=\"3\">" + Number("D3", "1E+300") + Text("B3", "nan") + "</row><row r=\"2\">" + Number("A2", "-0") + "</row>",
    };
    // What replaces an attribute's value or an element's text.
    const QStringList values = {
        QStringLiteral("ZZZZZZZ2"), QStringLiteral("b2"), QStringLiteral("XFE2"), QStringLiteral("XFD2"), QStringLiteral("A1048577"),
        QStringLiteral("XFD1048576"), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("99999999999"), QString(),
        QStringLiteral("1E+300"), QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e-400"), QStringLiteral("46568"),
        QStringLiteral("2147483648"), QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("str"), QStringLiteral("e"),
        QStringLiteral("b"), QStringLiteral("inlineStr"), QStringLiteral("一"), QStringLiteral("A1"), QStringLiteral("2"),
        QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("1.5e3")};
    // Group 1 is the part that gets replaced, which leaves the quotes or angle brackets around it
    // in place. The content pattern also matches the empty gap between two adjacent tags, so stray
    // text can land between elements.
    static const QRegularExpression attribute(QStringLiteral("=\"([^\"]*)\""));
    static const QRegularExpression content(QStringLiteral(">([^<]*)<"));
    // Global matches do not overlap and run from the left, so an intact row is taken whole,
    // together with its cells.
    static const QRegularExpression element(QStringLiteral("<c[ >].*?</c>|<row[ >].*?</row>|<f>.*?</f>"));
    // The fixed seed makes a rerun of the same build repeat the same mutations, so a failing run
    // number can be reproduced.
    std::mt19937 random(26);
    // Returns an index from 0 to n - 1, or 0 when n is not positive, which avoids a modulo by
    // zero.
    auto pick = [&](qsizetype n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Without a match it returns a default match whose hasMatch is false, so callers check that
    // before using its positions.
    auto pickMatch = [&](const QString &text, const QRegularExpression &re) {
        QList<QRegularExpressionMatch> all;
        for (auto it = re.globalMatch(text); it.hasNext();)
            all << it.next();
        return all.isEmpty() ? QRegularExpressionMatch() : all[pick(all.size())];
    };

    const int runs = 400;
    // Counts workbooks that were read, including those whose import was then refused. More than
    // 100 of the 400 must get this far, or the test would mostly exercise the reader's refusals.
    int read = 0;
    for (int run = 0; run < runs; ++run) {
        // Mutations work on characters, not UTF-8 bytes, so the Chinese captions are not split in
        // the middle of a character.
        QString sheetData = QString::fromUtf8(kCaptionRow + seeds[run % seeds.size()]);
        // One to three mutations are stacked, each working on the result of the one before.
        for (int m = 1 + pick(3); m > 0; --m) {
            switch (pick(6)) {
            case 0:
            case 1: {
                const auto hit = pickMatch(sheetData, pick(2) ? attribute : content);
                if (hit.hasMatch())
                    sheetData.replace(hit.capturedStart(1), hit.capturedLength(1), values[pick(values.size())]);
                break;
            }
            case 2: {
                const auto hit = pickMatch(sheetData, element);
                // Both matches are taken before the insertion, so their positions still fit the
                // text. The copy keeps its references, which can produce duplicate row or cell
                // numbers.
                const auto there = pickMatch(sheetData, element);
                if (hit.hasMatch() && there.hasMatch())
                    sheetData.insert(there.capturedEnd(), hit.captured());
                break;
            }
            case 3: {
                const auto hit = pickMatch(sheetData, element);
                if (hit.hasMatch())
                    sheetData.remove(hit.capturedStart(), hit.capturedLength());
                break;
            }
            case 4: sheetData.remove(pick(sheetData.size()), 1 + pick(8)); break;
            // The string holds 15 characters, mostly XML syntax and the edges of digit and letter
            // ranges. The count passed to pick must follow any change to it.
            default: sheetData[pick(sheetData.size())] = QChar(u" <>/=\"09AZaz-.e"[pick(15)]); break;
            }
        }
        // Every fifth run uses the 1904 base. The two strings cover the indexes 0 and 1 that the
        // seeds' t="s" cells refer to; a mutated index may point past them.
        ZipParts parts = MadeWorkbook(sheetData.toUtf8(), run % 5 == 0, {QStringLiteral("甲"), QStringLiteral("乙")});
        const QString path = m_dir.filePath(QStringLiteral("fuzz%1.xlsx").arg(run));
        ASSERT_TRUE(WriteZipParts(path, parts));
        if (run % 10 == 9) { // the zip itself damaged
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray data = f.readAll();
            for (int m = 1 + pick(4); m > 0; --m)
                data[pick(data.size())] = static_cast<char>(pick(256));
            // Reading left the position at the end, so without the seek the damaged bytes would be
            // appended instead of replacing the original. The file closes at the end of this
            // block, before the reader opens it.
            f.seek(0);
            f.write(data);
        }
        SCOPED_TRACE(run);
        try {
            const Sheet sheet = ReadXlsxSheet(path);
            for (const QStringList &row : sheet.rows)
                ASSERT_EQ(row.size(), sheet.captions.size());
            RowSet target = Target();
            // The inner try keeps a refused import apart from a refused file. Resolving the
            // columns is inside it too, since a mutation may have changed or removed a caption.
            try {
                ImportSheetRows(sheet, Columns(sheet), target, 0, {});
            } catch (const std::runtime_error &e) {
                EXPECT_STRNE(e.what(), "");
            }
            ++read;
        } catch (const std::runtime_error &e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
    // Enough of the mutated workbooks stay readable to reach the import too.
    EXPECT_GT(read, runs / 4);
}

} // namespace
