/*
 * Checks the tab-separated text format that carries a table's rows: a MDROWS line, the table name,
 * the typed columns, then one line per row. Rows are written to and read from memory buffers,
 * first to show that values, nulls and awkward text survive the round trip, then to show that
 * damaged input raises RowFileError with a reason the user can read.
 */
#include "base/RowFile.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace meddesk;

TEST(RowFile, RoundTripKeepsTypesNullsAndAwkwardText)
{
    // One column for each of five field types, so that each conversion is used.
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("JE"), FieldType::Number},
                 {QStringLiteral("XH"), FieldType::Integer}, {QStringLiteral("RQ"), FieldType::DateTime},
                 {QStringLiteral("PIC"), FieldType::Binary}});
    // The text holds the format's own special characters: a leading # that would mark a comment, a
    // tab between fields, a backslash and a line break. All of them must come back unchanged.
    rows.appendRow({QStringLiteral("#01\ttab\\back\nline"), QVariant::fromValue(Decimal::fromString(u"12345678901.2345")),
                    qlonglong(7), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), QByteArray("\x00\xff", 2)});
    rows.appendRow({QString(), QVariant(), QVariant(), QVariant(), QVariant()});
    // This text is spelled like the null marker, so the writer has to escape its backslash.
    rows.appendRow({QStringLiteral("\\N"), QVariant::fromValue(Decimal(-1)), qlonglong(0), QVariant(), QByteArray()});

    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    WriteRowFile(buf, QStringLiteral("GG_TEST"), rows);
    // Writing leaves the position at the end, so reading has to start again from the beginning.
    buf.seek(0);
    const RowFileData back = ReadRowFile(buf);

    EXPECT_EQ(back.table, QStringLiteral("GG_TEST"));
    ASSERT_EQ(back.rows.rowCount(), 3);
    ASSERT_EQ(back.rows.columnCount(), 5);
    EXPECT_EQ(back.rows.columns()[1].type, FieldType::Number);
    EXPECT_EQ(back.rows.text(0, u"BM"), QStringLiteral("#01\ttab\\back\nline"));
    EXPECT_EQ(back.rows.decimal(0, u"JE").toString(), QStringLiteral("12345678901.2345"));
    EXPECT_EQ(back.rows.integer(0, u"XH"), 7);
    EXPECT_EQ(back.rows.dateTime(0, u"RQ"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // The length is given because the first byte is zero and would otherwise end the literal.
    EXPECT_EQ(back.rows.value(0, u"PIC").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(back.rows.text(1, u"BM"), QString());          // empty text stays text
    EXPECT_TRUE(back.rows.value(1, u"JE").isNull());           // \N is null
    EXPECT_EQ(back.rows.text(2, u"BM"), QStringLiteral("\\N")); // a text that looks like null is not
}

TEST(RowFile, RefusesDamagedFilesWithTheLine)
{
    const char *bad[] = {
        "NOTROWS\t1\n",
        "MDROWS\t1\nTABLE\tT\nCOLUMNS\tA:S\tB:I\nx\n",        // too few fields
        "MDROWS\t1\nTABLE\tT\nCOLUMNS\tA:S\tB:I\nx\ty\n",     // not an integer
        "MDROWS\t1\nTABLE\tT\nCOLUMNS\tA:Q\n",                // unknown type
        "MDROWS\t1\nTABLE\tT\nCOLUMNS\tA:S\na\\qb\n",         // unknown escape
        "MDROWS\t1\nTABLE\tT\n",                              // no columns
    };
    for (const char *text : bad) {
        // The buffer works on this array by pointer, so the array has to outlive it.
        QByteArray data(text);
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        EXPECT_THROW(ReadRowFile(buf), RowFileError) << text;
    }
}

// What the user reads after "导入数据失败！原因：".
TEST(RowFile, RefusalsSayWhatIsWrongInTheSystemsWords)
{
    const struct {
        const char *text, *reason;
    } cases[] = {
        {"NOTROWS\t1\n", "不是行数据文件（缺少文件头MDROWS）"},
        {"MDROWS\t1\nTABLE\tT\nCOLUMNS\tA:S\tB:I\nx\n", "第4行应有2个字段，实有1个"},
        {"MDROWS\t1\nTABLE\tT\nCOLUMNS\tA:S\tB:I\nx\ty\n", "第4行整数格式不正确"},
        {"MDROWS\t1\nTABLE\tT\nCOLUMNS\tA:N\n1.2.3\n", "第4行数值格式不正确"},
        {"MDROWS\t1\nTABLE\tT\n", "行数据文件在列定义之前就结束了"},
    };
    for (const auto &c : cases) {
        QByteArray data(c.text);
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        // Caught by hand because EXPECT_THROW checks the type only, and the wording matters here.
        try {
            ReadRowFile(buf);
            // Reached only when the damaged text was accepted.
            ADD_FAILURE() << c.text;
        } catch (const RowFileError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.reason)) << c.text;
        }
    }
    try {
        ReadRowFile(QStringLiteral("/nonexistent/T.dat"));
        ADD_FAILURE();
    } catch (const RowFileError &e) {
        // Only the start is compared, as the path and the system's reason may follow.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("无法打开文件["))) << e.what();
    }
}

TEST(RowFile, CommentsAndBlankLinesAroundTheHeaderAreSkipped)
{
    // Comments stand before the header and between the columns and the first row, and a blank line
    // follows MDROWS; none of them may count as a row.
    QByteArray data("# seed rows\nMDROWS\t1\n\nTABLE\tGG_QX\nCOLUMNS\tZJF:S\tMC:S\n# a comment\nSEE_CB\t查看成本\n");
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    const RowFileData d = ReadRowFile(buf);
    ASSERT_EQ(d.rows.rowCount(), 1);
    EXPECT_EQ(d.rows.text(0, u"MC"), QStringLiteral("查看成本"));
}
