/*
 * Sends tables out to .dat, .xlsx and .dbf files and back, and checks that rows survive the trip,
 * that bad input is refused and that a refused import changes nothing. SetUp seeds three tables;
 * ExportTable or a hand-made file then puts a file into m_dir under the name ImportTable looks
 * for, so folder, table and format are the only link between writing and reading. Hand-made sheets
 * go from Cell through StockSheet and MadeWorkbook to WriteZipParts. RowTexts turns a table into
 * lines that two states can be compared by.
 */
#include "accounts/TableExchange.h"

#include "accounts/AccountSets.h"
#include "base/RowFile.h"
#include "support/TestSupport.h"
#include "support/XlsxParts.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Throws on an unknown name, so that a misspelt table ends the test with a message instead of a
// null dereference. The result refers into the built-in catalogue and is not a copy.
const TableDef &Table(const QString &name)
{
    const TableDef *t = Catalogue::builtIn().table(name);
    if (!t)
        throw std::runtime_error("table missing from the catalogue");
    return *t;
}

// The table's rows as sorted texts; with `blankIsNull` an empty text counts as null (sheets and
// dBASE files do not tell them apart).
QStringList RowTexts(Connection &db, const QString &table, bool blankIsNull)
{
    const RowSet rs = ReadTableRows(db, Table(table));
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList f;
        for (int c = 0; c < rs.columnCount(); ++c) {
            const QVariant v = rs.value(r, c);
            QString text;
            // Null is tested first because a null variant can still carry a type. Decimal needs
            // its own branch, and dates get a fixed format that leaves out fractions of a second.
            if (v.isNull() || !v.isValid())
                text = QStringLiteral("<null>");
            else if (v.metaType() == QMetaType::fromType<Decimal>())
                text = v.value<Decimal>().toString();
            else if (v.typeId() == QMetaType::QDateTime)
                text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            else
                text = v.toString();
            if (blankIsNull && text.isEmpty())
                text = QStringLiteral("<null>");
            f << text;
        }
        rows << f.join(u'|');
    }
    // Sorting takes the reading order out of the comparison. Repeated rows stay in the list, so a
    // row imported twice still shows as a difference.
    rows.sort();
    return rows;
}

// The last four values are variants so that a caller can pass QVariant() for null. Three other
// columns get blank texts, which the .dat round trip has to keep apart from null.
void AddStock(Connection &db, const QString &dept, const QString &code, const QString &batch, const QVariant &qty,
              const QVariant &amount, const QVariant &expiry, const QVariant &note)
{
    db.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, KCJE, CBJJ, YXQZ, BZ, ZT) "
                              "values (?, '01', ?, ?, '', '', '', '主仓库', ?, ?, 12.3456, ?, ?, 0)"),
               {dept, code, batch, qty, amount, expiry, note});
}

// Gives each test three tables with known rows and an empty folder of its own. The tests count on
// exactly these rows, for example three in BM_BM, so adding one here changes their expected
// numbers.
class TableExchangeTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the statements below would run on an account set that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        db().execute(QStringLiteral("delete from BM_BM"));
        db().execute(QStringLiteral("delete from KC_KCDTB"));
        db().execute(QStringLiteral("delete from GG_LOG"));
        for (const char *who : {"张三", "李四"})
            db().execute(QStringLiteral("insert into GG_LOG (BM, MC, LOGIN_TIME) values ('001', ?, ?)"),
                         {QString::fromUtf8(who), QDateTime(QDate(2026, 12, 1), QTime(9, 30))});
        // These texts hold characters that a file format could mistake for its own: Chinese
        // quotation marks, a single quote (doubled for SQL) and a real tab, which C++ puts in
        // place of the escape.
        db().execute(QStringLiteral("insert into BM_BM (BM, MC, FL, CC, DZ) values ('01', '业务部', '*', 1, '北京市“朝阳”区')"));
        db().execute(QStringLiteral("insert into BM_BM (BM, MC, FL, CC) values ('0101', '门店''一', '01', 2)"));
        db().execute(QStringLiteral("insert into BM_BM (BM, MC, FL, CC) values ('02', 'tab\there', '*', 1)"));
        AddStock(db(), QStringLiteral("01"), QStringLiteral("SP001"), QStringLiteral("B1"), QVariant::fromValue(Decimal::fromString(u"10.5")),
                 QVariant::fromValue(Decimal::fromString(u"1234.5678")), QDateTime(QDate(2027, 6, 30), QTime(0, 0)), QStringLiteral("一次性注射器"));
        // An amount of 17 significant digits that both kinds keep alike: a sheet holds it as text.
        AddStock(db(), QStringLiteral("01"), QStringLiteral("SP002"), QStringLiteral("B2"), QVariant::fromValue(Decimal::fromString(u"-3")),
                 QVariant::fromValue(Decimal::fromString(u"9999999999999.9375")), QVariant(), QVariant());
        AddStock(db(), QStringLiteral("0101"), QStringLiteral("SP001"), QStringLiteral("B1"), QVariant::fromValue(Decimal::fromString(u"0.0001")),
                 QVariant::fromValue(Decimal::fromString(u"0")), QDateTime(QDate(2026, 1, 1), QTime(13, 45, 7)), QStringLiteral("医用口罩"));
    }
    QTemporaryDir m_dir;
};

// The target is built anew for each format, so rows left by one format cannot hide a loss in the
// next. It has the same database kind as the source; moves between kinds are not covered.
TEST_P(TableExchangeTest, ExportedTablesImportIntoAFreshAccountSetWithTheSameRows)
{
    const QStringList tables = {QStringLiteral("BM_BM"), QStringLiteral("KC_KCDTB"), QStringLiteral("GG_LOG")};
    // Only .dat is held to keeping blank and null apart. For the other two, RowTexts folds blanks
    // into nulls on both sides before comparing.
    const struct {
        ExchangeFormat format;
        bool blankIsNull;
    } cases[] = {{ExchangeFormat::Dat, false}, {ExchangeFormat::Xlsx, true}, {ExchangeFormat::Dbf, true}};

    for (const auto &c : cases) {
        SCOPED_TRACE(ExchangeExtension(c.format).toStdString());
        for (const QString &t : tables)
            ExportTable(db(), Table(t), m_dir.path(), c.format);

        FreshDatabase target(GetParam());
        BuildAccountSet(target.db(), Catalogue::builtIn(), false, 0);
        // Replace into the fresh set, then append a second time into an emptied copy of the first.
        for (const QString &t : tables) {
            EXPECT_TRUE(ImportTable(target.db(), Table(t), m_dir.path(), c.format, ImportMode::Replace));
            EXPECT_EQ(RowTexts(target.db(), t, c.blankIsNull), RowTexts(db(), t, c.blankIsNull)) << t.toStdString();
        }
        // Numbering of an identity column goes on after the imported rows.
        target.db().execute(QStringLiteral("insert into GG_LOG (BM, MC) values ('002', '王五')"));
        // Two imported rows and the new one. Had the counter stayed behind the imported numbers,
        // the insert would have failed or repeated an ID, giving 2.
        EXPECT_EQ(target.db().scalar(QStringLiteral("select count(distinct ID) from GG_LOG")).toInt(), 3);
        target.db().execute(QStringLiteral("delete from KC_KCDTB where SPBM = 'SP002'"));
        target.db().execute(QStringLiteral("delete from KC_KCDTB where SPBM = 'SP001' and BMBM = '01'"));
        // BM_BM still holds the same keys here, so this import succeeds only if the old rows go
        // before the new ones come in.
        EXPECT_TRUE(ImportTable(target.db(), Table(QStringLiteral("BM_BM")), m_dir.path(), c.format, ImportMode::Replace));
        // One stock row, that of 0101, is left after the two deletes. It has to go before the
        // append, or it would meet its own copy from the file.
        ClearTables(target.db(), {QStringLiteral("KC_KCDTB")});
        EXPECT_TRUE(ImportTable(target.db(), Table(QStringLiteral("KC_KCDTB")), m_dir.path(), c.format, ImportMode::Append));
        EXPECT_EQ(RowTexts(target.db(), QStringLiteral("KC_KCDTB"), c.blankIsNull), RowTexts(db(), QStringLiteral("KC_KCDTB"), c.blankIsNull));
    }
}

// Columns are matched by name without regard to case: bm has to find BM, and NOSUCH has to be
// dropped without an error.
TEST_P(TableExchangeTest, ImportCopiesOnlyTheColumnsTheTableHas)
{
    RowSet rows({{QStringLiteral("bm"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}, {QStringLiteral("NOSUCH"), FieldType::Text}});
    rows.appendRow({QStringLiteral("09"), QStringLiteral("新部门"), QStringLiteral("ignored")});
    WriteRowFile(ExchangeFilePath(m_dir.path(), QStringLiteral("BM_BM"), ExchangeFormat::Dat), QStringLiteral("BM_BM"), rows);
    ASSERT_TRUE(ImportTable(db(), Table(QStringLiteral("BM_BM")), m_dir.path(), ExchangeFormat::Dat, ImportMode::Append));
    const RowSet found = db().select(QStringLiteral("select MC, QY_FLAG from BM_BM where BM = '09'"));
    ASSERT_EQ(found.rowCount(), 1);
    EXPECT_EQ(found.text(0, u"MC"), QStringLiteral("新部门"));
    EXPECT_EQ(found.text(0, u"QY_FLAG"), QStringLiteral("T")); // missing columns keep their defaults
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 4);
}

// A replace import that fails on its third row leaves the table as it was; a missing file
// leaves it untouched too.
TEST_P(TableExchangeTest, FailedOrMissingReplaceImportLeavesTheTableUnchanged)
{
    // Taken with blankIsNull off, so that even a null coming back as a blank counts as a change.
    const QStringList bmBefore = RowTexts(db(), QStringLiteral("BM_BM"), false);
    const QStringList stockBefore = RowTexts(db(), QStringLiteral("KC_KCDTB"), false);

    // .dat: row 3 repeats the key of row 1.
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}});
    rows.appendRow({QStringLiteral("A1"), QStringLiteral("一")});
    rows.appendRow({QStringLiteral("A2"), QStringLiteral("二")});
    rows.appendRow({QStringLiteral("A1"), QStringLiteral("重复")});
    WriteRowFile(ExchangeFilePath(m_dir.path(), QStringLiteral("BM_BM"), ExchangeFormat::Dat), QStringLiteral("BM_BM"), rows);
    // The first two rows are good, so the import has to undo work already done when the third
    // fails. The exception type is left open, because the database itself may report the repeated
    // key.
    EXPECT_ANY_THROW(ImportTable(db(), Table(QStringLiteral("BM_BM")), m_dir.path(), ExchangeFormat::Dat, ImportMode::Replace));
    EXPECT_EQ(RowTexts(db(), QStringLiteral("BM_BM"), false), bmBefore);

    // .xlsx: row 3 has a quantity that is no number.
    const QByteArray path = QFile::encodeName(ExchangeFilePath(m_dir.path(), QStringLiteral("KC_KCDTB"), ExchangeFormat::Xlsx));
    lxw_workbook *wb = workbook_new(path.constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    const char *captions[] = {"BMBM", "CKBM", "SPBM", "SCPH", "KCSL"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), captions[c], nullptr);
    const char *values[3][5] = {{"09", "01", "X1", "P", "1"}, {"09", "01", "X2", "P", "2"}, {"09", "01", "X3", "P", "三"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(ws, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), values[r][c], nullptr);
    // Closing writes the file and frees the workbook, so the import has to come after this call
    // and wb and ws must not be used any more.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    EXPECT_THROW(ImportTable(db(), Table(QStringLiteral("KC_KCDTB")), m_dir.path(), ExchangeFormat::Xlsx, ImportMode::Replace),
                 ExchangeError);
    EXPECT_EQ(RowTexts(db(), QStringLiteral("KC_KCDTB"), false), stockBefore);

    // No .dbf file at all: nothing is deleted.
    EXPECT_FALSE(ImportTable(db(), Table(QStringLiteral("KC_KCDTB")), m_dir.path(), ExchangeFormat::Dbf, ImportMode::Replace));
    EXPECT_EQ(RowTexts(db(), QStringLiteral("KC_KCDTB"), false), stockBefore);
}

// The rest of a cell element after its reference: a text, or attributes and content as given.
QByteArray InlineText(const QByteArray &text)
{
    // Starts inside the opening tag, which Cell leaves unclosed, so any other rest must bring its
    // own closing bracket. The text is not escaped: an ampersand or angle bracket in it would
    // break the XML.
    return " t=\"inlineStr\"><is><t>" + text + "</t></is>";
}

// The position gives the sheet column: BMBM is A and YXQZ is D. StockSheet fills the first three
// by number and one expected message names cell D3, so the order cannot change alone.
const QList<QByteArray> kStockColumns = {"BMBM", "SPBM", "KCSL", "YXQZ", "ZT", "SCPH", "CKMC"};

QByteArray Cell(int column, int row, const QByteArray &rest)
{
    return "<c r=\"" + QByteArray(1, char('A' + column)) + QByteArray::number(row) + "\"" + rest + "</c>";
}

// A stock sheet of two rows: G1 good, G2 with the cell `rest` in `column`.
QByteArray StockSheet(const QByteArray &column, const QByteArray &rest)
{
    // The column must be in kStockColumns, as indexOf gives -1 otherwise and the reference becomes
    // @3. Row 2 is the same good row in every case, so a refusal points to the cell under test in
    // row 3.
    QByteArray xml = "<row r=\"1\">";
    for (int c = 0; c < kStockColumns.size(); ++c)
        xml += Cell(c, 1, InlineText(kStockColumns[c]));
    xml += "</row><row r=\"2\">" + Cell(0, 2, InlineText("09")) + Cell(1, 2, InlineText("G1")) + Cell(2, 2, "><v>1.5</v>")
           + "</row><row r=\"3\">" + Cell(0, 3, InlineText("09")) + Cell(1, 3, InlineText("G2"))
           + Cell(static_cast<int>(kStockColumns.indexOf(column)), 3, rest) + "</row>";
    return xml;
}

// Values no column of the table can take: a replace import refuses the file with the value's
// message and the table keeps every row it had, on both kinds and from every file kind.
TEST_P(TableExchangeTest, ValuesPastTheirColumnAreRefusedAndTheTableIsUnchanged)
{
    const QStringList before = RowTexts(db(), QStringLiteral("KC_KCDTB"), false);
    const QString xlsx = ExchangeFilePath(m_dir.path(), QStringLiteral("KC_KCDTB"), ExchangeFormat::Xlsx);
    const QString longText = QString(51, u'批');
    // Checks the message and then the rows after each refusal, so a case that spoils the table is
    // named by its trace. An exception of another type is not caught here and fails the test.
    auto expectRefused = [&](ExchangeFormat format, const QString &message) {
        try {
            ImportTable(db(), Table(QStringLiteral("KC_KCDTB")), m_dir.path(), format, ImportMode::Replace);
            ADD_FAILURE() << "imported";
        } catch (const ExchangeError &e) {
            EXPECT_EQ(e.message().toStdString(), message.toStdString());
        }
        EXPECT_EQ(RowTexts(db(), QStringLiteral("KC_KCDTB"), false), before);
    };
    // Two refusals are told apart: inf and nan are no numbers, while 1e30 is one but out of range.
    // A number cell of 1E+300 counts as no number too. Text cells are quoted as written, number
    // cells after conversion, so 1E+15 appears as 1e+15.
    const struct {
        const char *name;
        QByteArray column;
        QByteArray value;
        QString message;
    } sheetCases[] = {
        {"infinity", "KCSL", InlineText("inf"), QStringLiteral("[KCSL]的值[inf]不是数字！")},
        {"not a number", "KCSL", InlineText("nan"), QStringLiteral("[KCSL]的值[nan]不是数字！")},
        {"number cell 1E+300", "KCSL", "><v>1E+300</v>", QStringLiteral("[KCSL]的值[1e+300]不是数字！")},
        {"exponent past the column", "KCSL", InlineText("1e30"), QStringLiteral("[KCSL]的值[1e30]超出允许范围！")},
        {"30 digits", "KCSL", InlineText("123456789012345678901234567890"),
         QStringLiteral("[KCSL]的值[123456789012345678901234567890]超出允许范围！")},
        {"number cell past the column", "KCSL", "><v>1E+15</v>", QStringLiteral("[KCSL]的值[1e+15]超出允许范围！")},
        {"int past its range", "ZT", InlineText("99999999999"), QStringLiteral("[ZT]的值[99999999999]超出允许范围！")},
        {"int as an exponent", "ZT", InlineText("1e30"), QStringLiteral("[ZT]的值[1e30]超出允许范围！")},
        {"text past its width", "SCPH", InlineText(longText.toUtf8()),
         QStringLiteral("[SCPH]的值[%1…]超出了该栏目的宽度(50个字符)！").arg(longText.left(30))},
        {"formula without its result", "YXQZ", "><f>TODAY()</f>",
         QStringLiteral("单元格[D3]是公式，但文件中没有它的计算结果，请在Excel中打开并保存该文件后再导入")},
        {"no date", "YXQZ", InlineText("2027-02-30"), QStringLiteral("[YXQZ]的值[2027-02-30]不是日期！")},
    };
    for (const auto &c : sheetCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteZipParts(xlsx, MadeWorkbook(StockSheet(c.column, c.value))));
        expectRefused(ExchangeFormat::Xlsx, c.message);
    }

    // A .dat file brings typed values instead of text. 1 shifted by 40 is 1099511627776, past a
    // 32-bit integer; the shift starts from a qlonglong because an int has too few bits for it.
    const struct {
        const char *name;
        const char *column;
        FieldType type;
        QVariant value;
        QString message;
    } rowFileCases[] = {
        {"number past the column", "KCSL", FieldType::Number, QVariant::fromValue(Decimal::fromString(u"1e20")),
         QStringLiteral("[KCSL]的值[100000000000000000000]超出允许范围！")},
        {"int past its range", "ZT", FieldType::Integer, QVariant(qlonglong(1) << 40),
         QStringLiteral("[ZT]的值[1099511627776]超出允许范围！")},
        {"text past its width", "SCPH", FieldType::Text, QVariant(QString(51, u'x')),
         QStringLiteral("[SCPH]的值[xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…]超出了该栏目的宽度(50个字符)！")},
    };
    for (const auto &c : rowFileCases) {
        SCOPED_TRACE(c.name);
        RowSet rows({{QStringLiteral("BMBM"), FieldType::Text}, {QStringLiteral("SPBM"), FieldType::Text},
                     {QString::fromLatin1(c.column), c.type}});
        rows.appendRow({QStringLiteral("09"), QStringLiteral("G1"), QVariant()});
        rows.appendRow({QStringLiteral("09"), QStringLiteral("G2"), c.value});
        WriteRowFile(ExchangeFilePath(m_dir.path(), QStringLiteral("KC_KCDTB"), ExchangeFormat::Dat), QStringLiteral("KC_KCDTB"), rows);
        expectRefused(ExchangeFormat::Dat, c.message);
    }
}

// What a sheet holds within the columns arrives as it was: date cells as dates on either base,
// a text as wide as its column, numbers at the column's last digit.
TEST_P(TableExchangeTest, SheetValuesWithinTheirColumnsArriveUnchanged)
{
    const QString xlsx = ExchangeFilePath(m_dir.path(), QStringLiteral("KC_KCDTB"), ExchangeFormat::Xlsx);
    // Exactly the width of CKMC in characters but 300 bytes in UTF-8, so a width counted in bytes
    // would refuse it.
    const QString wide = QString(100, u'库');
    // Serial 46568 is 2027-06-30 on the 1900 base. The 1904 base starts 1462 days later, hence
    // 45106 for the same day, and .5 adds twelve hours. The s attribute picks the cell style that
    // tells a date from a plain number. 2.00005 lies midway between two four-decimal values and
    // goes up.
    const struct {
        const char *name;
        QByteArray column;
        QByteArray value;
        bool base1904;
        QString stored; // the G2 row's value as text
    } cases[] = {
        {"date serial", "YXQZ", " s=\"1\"><v>46568</v>", false, QStringLiteral("2027-06-30 00:00:00")},
        {"date serial on the 1904 base", "YXQZ", " s=\"1\"><v>45106</v>", true, QStringLiteral("2027-06-30 00:00:00")},
        {"date and time", "YXQZ", " s=\"2\"><v>46568.5</v>", false, QStringLiteral("2027-06-30 12:00:00")},
        {"Chinese text as wide as its column", "CKMC", InlineText(wide.toUtf8()), false, wide},
        {"number with the column's decimals", "KCSL", InlineText("-9999999.9999"), false, QStringLiteral("-9999999.9999")},
        {"number rounded to the column's decimals", "KCSL", InlineText("2.00005"), false, QStringLiteral("2.0001")},
        {"largest int", "ZT", InlineText("2147483647"), false, QStringLiteral("2147483647")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteZipParts(xlsx, MadeWorkbook(StockSheet(c.column, c.value), c.base1904)));
        // Replace drops the two rows of the case before, which is why the count below is 2 each
        // time.
        ASSERT_TRUE(ImportTable(db(), Table(QStringLiteral("KC_KCDTB")), m_dir.path(), ExchangeFormat::Xlsx, ImportMode::Replace));
        const RowSet rows = ReadTableRows(db(), Table(QStringLiteral("KC_KCDTB")));
        ASSERT_EQ(rows.rowCount(), 2);
        const int r = rows.text(0, u"SPBM") == u"G2" ? 0 : 1;
        const QVariant v = rows.value(r, QString::fromLatin1(c.column));
        if (v.typeId() == QMetaType::QDateTime)
            EXPECT_EQ(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), c.stored);
        else if (v.metaType() == QMetaType::fromType<Decimal>())
            EXPECT_EQ(v.value<Decimal>().toString(), c.stored);
        else
            EXPECT_EQ(v.toString(), c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TableExchangeTest, kBothKinds, KindName);

} // namespace
