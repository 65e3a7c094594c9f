// Receipt formats: padding by display width, the line expander, the ESC/POS byte stream and
// the printer port, and the format file itself.

#include "PrintTestSupport.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "services/Receipt.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

Decimal D(const char *s)
{
    return Decimal::fromString(QString::fromLatin1(s));
}

// "器械一" in the Chinese code page.
const QByteArray kDeviceNameBytes("\xC6\xF7\xD0\xB5\xD2\xBB");

// Holds one counter sale of two lines. The first device has a shelf row and stock, the second has
// neither, so both the direct lookups and their fallbacks can be tested by choosing the row.
class ReceiptTest : public PrintAccountSet {
protected:
    void SetUp() override
    {
        PrintAccountSet::SetUp();
        // Skips and fatal failures in the base SetUp do not stop this override by themselves, and
        // db() must not be used after them.
        if (IsSkipped() || HasFatalFailure())
            return;
        Connection &c = db();
        c.execute(QStringLiteral("insert into BM_DWLB (BM, MC) values (?, ?)"), {QStringLiteral("02"), QStringLiteral("零售客户")});
        c.execute(QStringLiteral("insert into BM_WLDW (BM, MC, WLYE, LB, LJJF, SYJF) values (?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("K01"), QStringLiteral("王五"), D("300").toSqlValue(), QStringLiteral("02"),
                   D("120").toSqlValue(), D("80.5").toSqlValue()});
        // HWBH on the device itself is the fallback location. A-01 must not show up in the output,
        // because S01 also has a shelf row, and that one wins.
        c.execute(QStringLiteral("insert into BM_SP (BM, MC, HWBH) values (?, ?, ?)"),
                  {QStringLiteral("S01"), QStringLiteral("器械一"), QStringLiteral("A-01")});
        c.execute(QStringLiteral("insert into BM_SP (BM, MC, HWBH) values (?, ?, ?)"),
                  {QStringLiteral("S02"), QStringLiteral("器械二"), QStringLiteral("B-02")});
        c.execute(QStringLiteral("insert into SP_HWBH (BMBM, CKBM, SPBM, HWBH) values (?, ?, ?, ?)"),
                  {QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("S01"), QStringLiteral("架3-2")});
        c.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, SPBM, SCPH, KCSL) values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("S01"), QStringLiteral("B1"), D("12").toSqlValue()});

        // There is no YHE column, so [yhe] tests a known variable whose field is missing from the
        // document.
        header = RowSet({{QStringLiteral("ID"), FieldType::Text},   {QStringLiteral("DWBM"), FieldType::Text},
                         {QStringLiteral("DWMC"), FieldType::Text}, {QStringLiteral("BMBM"), FieldType::Text},
                         {QStringLiteral("CKBM"), FieldType::Text}, {QStringLiteral("RQ"), FieldType::DateTime},
                         {QStringLiteral("ZHJ"), FieldType::Number}, {QStringLiteral("WJS"), FieldType::Number},
                         {QStringLiteral("SK"), FieldType::Number},  {QStringLiteral("ZL"), FieldType::Number},
                         {QStringLiteral("ZZK"), FieldType::Number}, {QStringLiteral("TJE"), FieldType::Number}});
        header.appendRow({QStringLiteral("XS-7"), QStringLiteral("K01"), QStringLiteral("王五"), QStringLiteral("01"),
                          QStringLiteral("0101"), QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0)),
                          QVariant::fromValue(D("36")), QVariant::fromValue(D("100")), QVariant::fromValue(D("50")),
                          QVariant::fromValue(D("14")), QVariant::fromValue(D("1.5")), QVariant::fromValue(D("0.5"))});
        lines = RowSet({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SPMC"), FieldType::Text},
                        {QStringLiteral("XHGG"), FieldType::Text}, {QStringLiteral("CKBM"), FieldType::Text},
                        {QStringLiteral("SL"), FieldType::Number},  {QStringLiteral("DJ"), FieldType::Number},
                        {QStringLiteral("HJ"), FieldType::Number},  {QStringLiteral("YXQZ"), FieldType::DateTime}});
        lines.appendRow({QStringLiteral("S01"), QStringLiteral("器械一"), QStringLiteral("5ml"), QStringLiteral("0101"),
                         QVariant::fromValue(D("2")), QVariant::fromValue(D("12.5")), QVariant::fromValue(D("25")),
                         QDateTime(QDate(2026, 1, 31), QTime(0, 0))});
        lines.appendRow({QStringLiteral("S02"), QStringLiteral("器械二"), QString(), QStringLiteral("0101"),
                         QVariant::fromValue(D("1")), QVariant::fromValue(D("11")), QVariant::fromValue(D("11")), QVariant()});
        ctx.userCode = QStringLiteral("001");
        ctx.userDisplayName = QStringLiteral("张三");
        ctx.computerName = QStringLiteral("POS1");
        // No decimals for quantities and two for prices and amounts: 2 prints as "2" and 12.5 as
        // "12.50".
        ctx.qtyDecimals = 0;
        ctx.priceDecimals = 2;
    }

    // row picks the line that the line variables read; header variables give the same answer for
    // any row.
    QString expand(const QString &line, int row = 0)
    {
        return ExpandReceiptLine(db(), header, lines, row, line, ctx);
    }

    RowSet header;
    RowSet lines;
    PrintContext ctx;
};

} // namespace

TEST(ReceiptPadding, PadsAndCutsByDisplayWidthAtCharacterBoundaries)
{
    // A Chinese character takes two columns, so 器械一 is 6 wide and needs 4 spaces to fill 10. "L"
    // keeps the start of a text that is too long and "R" keeps its end. Where a cut would split a
    // character, the whole character goes and a space takes its place: width 5 with "L" leaves 4
    // columns of text and 1 space. A width of zero or less returns the text unchanged.
    const struct {
        const char *text;
        int width;
        const char *alignment;
        const char *out;
    } cases[] = {
        {"器械一", 10, "L", "器械一    "},
        {"器械一", 0, "L", "器械一"},
        {"器械一", -3, "R", "器械一"},
        {"2", 8, "R", "       2"},
        {"", 8, "R", "        "},
        {"abcdef", 3, "L", "abc"},
        {"abcdef", 3, "R", "def"},
        {"器械一", 5, "L", "器械 "},   // the third character would be split
        {"器械一", 5, "R", " 械一"},
        {"a器", 2, "L", "a "},
        {"器a", 2, "R", " a"},
    };
    for (const auto &c : cases) {
        const QString out = PadToWidth(QString::fromUtf8(c.text), c.width, QString::fromLatin1(c.alignment));
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.text << " " << c.width << c.alignment;
        // Widths of zero or less do not pad or cut, so an exact width can be expected only above
        // zero.
        if (c.width > 0) {
            EXPECT_EQ(DisplayWidth(out), c.width) << c.text;
        }
    }
    // Both directions are checked against fixed bytes; a round trip alone would also pass with a
    // wrong but consistent encoding.
    EXPECT_EQ(ToPrinterBytes(QStringLiteral("器械一")), kDeviceNameBytes);
    EXPECT_EQ(FromChineseCodePage(kDeviceNameBytes), QStringLiteral("器械一"));
}

TEST_P(ReceiptTest, LinesExpandTheirVariables)
{
    // Spaces inside the separators are ignored, and a name may occur more than once in a line.
    // Without a width a value is printed at its own length, so [zhj,6][sk] joins " 36.00" and
    // "50.00" with no gap. [zk_add_tj] is ZZK 1.5 + TJE 0.5 = 2.00, and [qz_prior] is WLYE 300 -
    // WJS 100 = 200. Balances, points and stock do not take the two price decimals: 80.5 stays
    // 80.5.
    const struct {
        const char *line;
        int row;
        const char *out;
    } cases[] = {
        {"[spmc,10]x", 0, "器械一    x"},
        {"[sl,8]", 0, "       2"},
        {"[ sl , 4 ]|[dj,8]|[hj]", 0, "   2|   12.50|25.00"},
        {"[pmgg]", 0, "器械一5ml"},
        {"[yxqz]/[yxqz]", 0, "2026-01-31/2026-01-31"},
        {"[id] [dwmc] [rq]", 0, "XS-7 王五 2024-05-06 09:30:00"},
        {"[czybm][czymc][jqh]", 0, "001张三POS1"},
        {"[zhj,6][sk][zl][wjs]", 0, " 36.0050.0014.00100.00"},
        {"[zk_add_tj]", 0, "2.00"},
        {"[tje][yhe]", 0, "0.50"},       // YHE is not on this document: empty
        {"[hwbh]|[hwbh]", 0, "架3-2|架3-2"},
        {"[hwbh]", 1, "B-02"},           // no shelf row: the device's own
        {"[kcsl]|[kcsl]", 0, "12|12"},
        {"[kcsl]", 1, "0"},
        {"[qz_all] [qz_prior] [dwlb] [ljjf] [syjf]", 0, "300 200 零售客户 120 80.5"},
        {"[abc]", 0, "[abc]"},           // not a receipt variable: kept as written
        {"总[zhj", 0, "总[zhj"},          // no closing separator: the rest unchanged
        {"a]b[spbm]", 0, "a]bS01"},
        {"[spbm,x]", 0, "S01"},          // a width that is not a number prints unpadded
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand(QString::fromUtf8(c.line), c.row), QString::fromUtf8(c.out)) << c.line;

    // A zero quantity prints as blanks, yet the 8 columns are still filled so that whatever
    // follows stays aligned. Stock differs: [kcsl] prints its zero.
    lines.setValue(0, u"SL", QVariant::fromValue(Decimal()));
    EXPECT_EQ(expand(QStringLiteral("[sl,8]")), QStringLiteral("        "));
}

// Text put in for a variable is not scanned again. If it were, the [dwmc] inside the partner's
// name would be expanded once more, and each pass would bring in another one.
TEST_P(ReceiptTest, AValueHoldingSeparatorsIsPrintedAsItIs)
{
    header.setValue(0, u"DWMC", QStringLiteral("A[dwmc]B"));
    EXPECT_EQ(expand(QStringLiteral("客户:[dwmc]/[dwbm]")), QStringLiteral("客户:A[dwmc]B/K01"));
}

// Once other separators are set, square brackets are plain text, so [czybm] stays as written while
// {czybm} is filled in.
TEST_P(ReceiptTest, SeparatorsComeFromTheSettings)
{
    ctx.separatorLeft = QStringLiteral("{");
    ctx.separatorRight = QStringLiteral("}");
    EXPECT_EQ(expand(QStringLiteral("{czybm}-{czymc} [czybm]")), QStringLiteral("001-张三 [czybm]"));
}

// The stream runs in a fixed order: Chinese mode on, blank lines, title, data, footer, blank
// lines, cut, drawer, Chinese mode off. Each text line ends in CR LF.
TEST_P(ReceiptTest, TheByteStreamOfAReceipt)
{
    ReceiptFormat f;
    f.blankBefore = QStringLiteral("0");
    f.blankAfter = QStringLiteral("1");
    f.cutPaper = true;
    f.title = {QStringLiteral("No.[id]")};
    // The data block is repeated as a whole for each document line, so the output goes name,
    // quantity, name, quantity and not both names first.
    f.data = {QStringLiteral("[spmc,8]"), QStringLiteral("[sl,3]")};
    f.footer = {QStringLiteral("[zhj,7]")};
    // A blankBefore of "0" gives one CR LF and a blankAfter of "1" gives two. The name fills 6 of
    // its 8 columns, which leaves two spaces, and "36.00" gets two in front to reach 7.
    const QByteArray expected = QByteArray("\x1C\x26") + "\r\n" + "No.XS-7\r\n" + kDeviceNameBytes + "  \r\n" + "  2\r\n" +
                                ToPrinterBytes(QStringLiteral("器械二")) + "  \r\n" + "  1\r\n" + "  36.00\r\n" + "\r\n\r\n" +
                                "\x1B\x69" + "\x1C\x2E";
    EXPECT_EQ(ReceiptBytes(db(), header, lines, f, ctx), expected);

    // Feeds: the value + 1 blank lines, none for a negative value, one for an unreadable one.
    const QByteArray bare = QByteArray("\x1C\x26");
    // With no text and no cut left, the stream holds just the mode switches and the feeds, so the
    // feeds can be counted exactly.
    f.title.clear();
    f.data.clear();
    f.footer.clear();
    f.cutPaper = false;
    // "2" gives 2 + 1 = 3 line ends. "-1" and "-5" give none, and "x" and the empty text give one
    // each, the same as "0".
    const struct {
        const char *before;
        const char *after;
        QByteArray bytes;
    } feeds[] = {
        {"2", "0", bare + "\r\n\r\n\r\n" + "\r\n" + "\x1C\x2E"},
        {"-1", "-5", bare + "\x1C\x2E"},
        {"x", "", bare + "\r\n" + "\r\n" + "\x1C\x2E"},
    };
    for (const auto &c : feeds) {
        f.blankBefore = QString::fromLatin1(c.before);
        f.blankAfter = QString::fromLatin1(c.after);
        EXPECT_EQ(ReceiptBytes(db(), header, lines, f, ctx), c.bytes) << c.before << "/" << c.after;
    }

    // The cash drawer opens before Chinese mode is left.
    f.openDrawer = true;
    // The length 7 is needed because the drawer command contains a zero byte, at which a plain C
    // string would end after three bytes.
    EXPECT_TRUE(ReceiptBytes(db(), header, lines, f, ctx).endsWith(QByteArray("\x1B\x70\x00\x19\xFA\x1C\x2E", 7)));
}

// The format names a port, and the Receipt section of the settings maps that name to a device. An
// ordinary file stands in for the device here, so the bytes sent can be read back.
TEST_P(ReceiptTest, PrintsToThePortTheSettingsName)
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("lp0"));
    DefaultIni().writeString(QStringLiteral("Receipt"), QStringLiteral("LPT1"), device);
    // The path starts with ":/", so the format is read from the program's Qt resources and not
    // from disk.
    ReceiptFormat f = ReceiptFormat::load(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售小票.kqf"));
    EXPECT_EQ(f.port, QStringLiteral("LPT1"));
    EXPECT_TRUE(f.cutPaper);

    SaidLog said;
    ASSERT_TRUE(PrintReceipt(db(), header, lines, f, ctx, DefaultIni()));
    EXPECT_TRUE(said.said.isEmpty());
    const QByteArray printed = ReadFile(device);
    // The port must receive the stream unaltered: a write in text mode could change the line ends,
    // and stopping at a zero byte would lose the end of the drawer command.
    EXPECT_EQ(printed, ReceiptBytes(db(), header, lines, f, ctx));
    EXPECT_TRUE(printed.startsWith("\x1C\x26\r\n" + ToPrinterBytes(QStringLiteral("      王五")) + "\r\n"));
    EXPECT_TRUE(printed.contains(kDeviceNameBytes + "5ml\r\n"));
    EXPECT_TRUE(printed.contains(ToPrinterBytes(QStringLiteral("合计:       36.00\r\n"))));
    // 17 bytes: four line ends (8), the cut (2), the drawer (5) and leaving Chinese mode (2). The
    // explicit length again carries the zero byte.
    EXPECT_TRUE(printed.endsWith(QByteArray("\r\n\r\n\r\n\r\n\x1B\x69\x1B\x70\x00\x19\xFA\x1C\x2E", 17)));
}

// The port in a format file is a name to be looked up, not something to open. A full path, a
// relative path, a port without a setting and a drive-relative name are all refused with the same
// message.
TEST_P(ReceiptTest, APortIsNeverAPath)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("stolen"));
    ReceiptFormat f;
    f.title = {QStringLiteral("x")};
    for (const QString &port : {target, QStringLiteral("..\\..\\x"), QStringLiteral("COM9"), QStringLiteral("C:x")}) {
        // A new log for each port keeps the count at one message per attempt, and it ends before
        // the next one takes over the handler.
        SaidLog said;
        f.port = port;
        EXPECT_FALSE(PrintReceipt(db(), header, lines, f, ctx, DefaultIni())) << port.toStdString();
        ASSERT_EQ(said.said.size(), 1);
        EXPECT_EQ(said.said[0].text, QStringLiteral("打印失败！原因：未能打开") + port + QStringLiteral("端口！"));
        EXPECT_EQ(said.said[0].caption, QStringLiteral("提示"));
    }
    // The refusal has to come before anything is opened for writing, or the file would exist by
    // now.
    EXPECT_FALSE(QFileInfo::exists(target));

    // A configured port whose device cannot be opened sends nothing.
    DefaultIni().writeString(QStringLiteral("Receipt"), QStringLiteral("LPT2"), dir.filePath(QStringLiteral("no/such/dir/lp")));
    SaidLog said;
    // LPT2 is known to the settings this time, but its directory does not exist, so the open
    // itself fails. The message names the port and not the device path behind it.
    f.port = QStringLiteral("LPT2");
    EXPECT_FALSE(PrintReceipt(db(), header, lines, f, ctx, DefaultIni()));
    ASSERT_EQ(said.said.size(), 1);
    EXPECT_EQ(said.said[0].text, QStringLiteral("打印失败！原因：未能打开LPT2端口！"));

    // The print queue: the format's printer only when such a queue is installed.
    f.port = kDriverPort;
    f.printer = QStringLiteral("../../etc/passwd");
    // The last argument is the list of installed queues. A printer name that is not in it is
    // dropped: the target is still the print queue, but with an empty queue name.
    ReceiptTarget t = ResolveReceiptTarget(f, DefaultIni(), {QStringLiteral("pos58")});
    EXPECT_TRUE(t.queue);
    EXPECT_TRUE(t.queueName.isEmpty());
    f.printer = QStringLiteral("pos58");
    EXPECT_EQ(ResolveReceiptTarget(f, DefaultIni(), {QStringLiteral("pos58")}).queueName, QStringLiteral("pos58"));
    // With no printer in the format, the Queue setting is used, here with pos80 among the
    // installed queues.
    f.printer.clear();
    DefaultIni().writeString(QStringLiteral("Receipt"), QStringLiteral("Queue"), QStringLiteral("pos80"));
    EXPECT_EQ(ResolveReceiptTarget(f, DefaultIni(), {QStringLiteral("pos58"), QStringLiteral("pos80")}).queueName,
              QStringLiteral("pos80"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReceiptTest, kBothKinds, KindName);

// Starts from a hand-written file in the Chinese code page, then saves and loads it again to show
// which settings survive.
TEST(ReceiptFormatFile, ReadsTheChineseCodePageAndWritesWhatTheEditorKeeps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("旧格式.kqf"));
    // The text holds the awkward cases on purpose: a feed that is not a number, a quoted title
    // with outer spaces, a second equals sign inside a value, and a Count larger than the lines
    // that follow.
    const QString text = QStringLiteral("[Public]\r\nXPPort=驱动\r\nXPPrinter=POS-58\r\nKH_BT=2\r\nKH_BW=x\r\nQZ_Auto=1\r\n"
                                        "[Title]\r\nCount=2\r\nT0=\"  欢迎光临 \"\r\nT1=[dwmc]\r\n"
                                        "[Data]\r\nCount=1\r\nD0=[spmc,10][sl,6]\r\n"
                                        "[Footer]\r\nCount=3\r\nF0=合计=[zhj]\r\n");
    WriteFile(path, ToPrinterBytes(text));
    ReceiptFormat f = ReceiptFormat::load(path);
    EXPECT_EQ(f.port, kDriverPort);
    EXPECT_EQ(f.printer, QStringLiteral("POS-58"));
    EXPECT_EQ(f.blankBefore, QStringLiteral("2"));
    // Loading keeps the feed as raw text; an unreadable number is dealt with when the bytes are
    // built.
    EXPECT_EQ(f.blankAfter, QStringLiteral("x"));
    EXPECT_TRUE(f.cutPaper);
    EXPECT_FALSE(f.openDrawer);
    // The quotes protect the outer spaces and are not part of the text. Losing those spaces would
    // shift a title that was centred by hand.
    EXPECT_EQ(f.title, QStringList({QStringLiteral("  欢迎光临 "), QStringLiteral("[dwmc]")}));
    EXPECT_EQ(f.data, QStringList({QStringLiteral("[spmc,10][sl,6]")}));
    // Count decides the length of the list, so the missing F1 and F2 become empty lines. Only the
    // first equals sign separates key and value, which keeps the one after 合计.
    EXPECT_EQ(f.footer, QStringList({QStringLiteral("合计=[zhj]"), QString(), QString()}));

    const QString saved = dir.filePath(QStringLiteral("新格式.kqf"));
    f.save(saved);
    const ReceiptFormat again = ReceiptFormat::load(saved);
    EXPECT_EQ(again.port, kDriverPort);
    EXPECT_TRUE(again.printer.isEmpty()) << "the editor does not keep a hand-written printer";
    // The spaces around the title and the two empty footer lines must survive the save, or a
    // format would change each time it is edited.
    EXPECT_EQ(again.title, f.title);
    EXPECT_EQ(again.data, f.data);
    EXPECT_EQ(again.footer, f.footer);
    EXPECT_EQ(again.blankBefore, QStringLiteral("2"));
    EXPECT_TRUE(again.cutPaper);

    // Defaults of an empty file.
    const ReceiptFormat empty = ReceiptFormat::parse(QByteArray());
    EXPECT_EQ(empty.port, QStringLiteral("LPT1"));
    EXPECT_EQ(empty.blankBefore, QStringLiteral("0"));
    EXPECT_TRUE(empty.title.isEmpty());
    EXPECT_THROW(ReceiptFormat::load(dir.filePath(QStringLiteral("none.kqf"))), ServiceError);
}
