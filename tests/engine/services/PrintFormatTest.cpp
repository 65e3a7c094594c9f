// The print-format file: reading, writing, clear errors for malformed files, and the page
// layout with its variables, sums and page breaks.

#include "services/PrintFormat.h"
#include "services/PrintLayout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace meddesk;

namespace {

// Returns empty bytes when the resource cannot be opened. Callers assert that the result is not
// empty, because otherwise a missing resource would show up as a parse error about an empty file.
QByteArray resourceBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

const QString kDeliveredSales = QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售出库单.mpf");
const QString kDeliveredStockIn = QStringLiteral(":/printformats/PrintFormatDJ/采购入库单/采购入库单.mpf");

// Turns a parse into text that can be compared. A file that parses by mistake yields "<no error>",
// which matches no expected message and shows in the failure output; exceptions of other types
// pass through and fail the test.
QString errorOf(const QByteArray &text)
{
    try {
        PrintFormat::parse(text);
    } catch (const PrintFormatError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Builds detail lines from name and amount pairs. Cost CBJJ is a fixed 7 so that it is easy to
// recognise in the output, and CKMC is left unset for the group test to fill in.
RowSet linesWith(const QList<QPair<QString, int>> &values)
{
    RowSet rows({{QStringLiteral("SPMC"), FieldType::Text},
                 {QStringLiteral("CKMC"), FieldType::Text},
                 {QStringLiteral("HJ"), FieldType::Number},
                 {QStringLiteral("CBJJ"), FieldType::Number}});
    for (const auto &[name, amount] : values) {
        const int r = rows.appendRow();
        rows.setValue(r, u"SPMC", name);
        rows.setValue(r, u"HJ", QVariant::fromValue(Decimal(amount)));
        rows.setValue(r, u"CBJJ", QVariant::fromValue(Decimal(7)));
    }
    return rows;
}

} // namespace

TEST(PrintFormatFile, DeliveredFormatsReadAndWriteBackUnchanged)
{
    for (const QString &path : {kDeliveredSales, kDeliveredStockIn}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = resourceBytes(path);
        ASSERT_FALSE(bytes.isEmpty()) << "the delivered format is not compiled in";
        const PrintFormat f = PrintFormat::parse(bytes);
        EXPECT_TRUE(f.band(BandKind::Detail));
        EXPECT_TRUE(f.band(BandKind::Summary));
        // The text written is compared with a second write, not with the file's original bytes:
        // read, write, read, write must settle after the first write, even if the layout of the
        // source text is not kept.
        const QByteArray written = f.toText();
        const PrintFormat again = PrintFormat::parse(written);
        EXPECT_EQ(again.toText(), written);
        EXPECT_EQ(again.bands.size(), f.bands.size());
        EXPECT_EQ(again.rowsPerPage, f.rowsPerPage);
        EXPECT_DOUBLE_EQ(again.pageWidth, f.pageWidth);
    }
}

TEST(PrintFormatFile, WritingKeepsEveryElementKindAndEscapes)
{
    // After the C++ escapes are resolved, the quoted text contains the format's own escapes: a
    // backslash before the quote, a doubled backslash and a backslash with n. Parsing has to turn
    // them into a quote, one backslash and a line break.
    const QByteArray text = "MEDDESK-PRINTFORMAT 1\n"
                            "name \"样张\"\n"
                            "page size=A5 orientation=landscape margins=5\n"
                            "band title height=30\n"
                            "text x=0 y=0 w=50 h=8 align=right valign=top bold=yes size=12 wrap=yes frame=LB "
                            "decimals=2 \"引号\\\"与\\\\反斜杠\\n第二行\"\n"
                            "line x1=0 y1=9 x2=50 y2=9 width=0.5\n"
                            "box x=0 y=10 w=20 h=5 fill=#c0c0c0\n"
                            "image x=30 y=10 w=5 h=5 data=iVBORw0KGgo=\n"
                            "barcode x=0 y=16 w=40 h=10 type=qrcode showtext=no \"[SQL_ZB.ID]\"\n";
    const PrintFormat f = PrintFormat::parse(text);
    EXPECT_TRUE(f.landscape);
    // A5 is 148 by 210 mm upright; landscape swaps the sides, so the stored width and height
    // already describe the turned page.
    EXPECT_DOUBLE_EQ(f.pageWidth, 210);
    EXPECT_DOUBLE_EQ(f.pageHeight, 148);
    ASSERT_EQ(f.bands.size(), 1);
    const QList<PrintElement> &e = f.bands[0].elements;
    // Elements keep the order of the file, which the indexes below rely on: text, line, box,
    // image, barcode.
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e[0].text, QStringLiteral("引号\"与\\反斜杠\n第二行"));
    EXPECT_EQ(e[0].align, HAlign::Right);
    EXPECT_EQ(e[0].frame, QStringLiteral("LB"));
    EXPECT_EQ(e[0].decimals, 2);
    EXPECT_EQ(e[2].fill, QStringLiteral("#c0c0c0"));
    EXPECT_FALSE(e[3].imageData.isEmpty());
    EXPECT_EQ(e[4].barcodeType, QStringLiteral("qrcode"));
    EXPECT_FALSE(e[4].showText);

    // The second round goes through toText, so escaping and the encoding of image data are tested
    // in both directions.
    const PrintFormat again = PrintFormat::parse(f.toText());
    ASSERT_EQ(again.bands[0].elements.size(), 5);
    EXPECT_EQ(again.bands[0].elements[0].text, e[0].text);
    EXPECT_EQ(again.bands[0].elements[3].imageData, e[3].imageData);
    // Element 1 is the line from x1=0 to x2=50. It is stored as a start and an extent, so w is 50
    // - 0 = 50.
    EXPECT_DOUBLE_EQ(again.bands[0].elements[1].w, 50);
    EXPECT_EQ(again.toText(), f.toText());
}

// Each malformed text is paired with a fragment of the message it must produce. Faults tied to a
// line name it, while faults of the whole file, such as an empty file or bad UTF-8, carry no line
// number.
TEST(PrintFormatFile, MalformedFilesGiveClearMessages)
{
    const QByteArray head = "MEDDESK-PRINTFORMAT 1\n";
    // The height cases use the default page, whose printable height is 277 mm. A detail band of
    // 400 fails by itself, while a title of 200 and a detail of 90 each fit but together need 290,
    // so they fail as a pair.
    const struct {
        QByteArray text;
        const char *message;
    } cases[] = {
        {"", "文件是空的"},
        {"# only a comment\n", "文件是空的"},
        {"hello world\n", "这不是打印格式文件"},
        {"MEDDESK-PRINTFORMAT\n", "第1行：文件头缺少版本号"},
        {"MEDDESK-PRINTFORMAT x\n", "第1行：版本号“x”不对"},
        {"MEDDESK-PRINTFORMAT 2\n", "版本[2]比本程序能读的版本[1]新"},
        {head + "text x=0 y=0 w=1 h=1 \"a\"\n", "第2行：“text”前面还没有带区"},
        {head + "band footer height=5\n", "第2行：不认识的带区“footer”"},
        {head + "band detail\n", "第2行：“band”缺少属性“height”"},
        {head + "band detail height=5\nband detail height=5\n", "第3行：带区“detail”写了两次"},
        {head + "band detail height=5\ntext x=abc y=0 w=1 h=1 \"a\"\n", "第3行：属性“x”的值“abc”不是数字"},
        {head + "band detail height=5\ntext x=0 y=0 w=-1 h=1 \"a\"\n", "第3行：属性“w”的值“-1”超出范围"},
        {head + "band detail height=5\ntext x=0 y=0 w=1 h=1 \"a\n", "第3行：引号没有结束"},
        {head + "band detail height=5\ntext x=0 y=0 w=1 h=1 colour=red \"a\"\n", "第3行：“text”不认识属性“colour”"},
        {head + "band detail height=5\ntext x=0 y=0 w=1 h=1 x=2 \"a\"\n", "第3行：属性“x”写了两次"},
        {head + "band detail height=5\ntext x=0 y=0 w=1 h=1 hello\n", "第3行：不认识的“hello”"},
        {head + "band detail height=5\ntext x=0 y=0 w=1 h=1 \"a\" \"b\"\n", "第3行：多余的“b”"},
        {head + "band detail height=5\ntext x=0 y=0 w=1 h=1 align=middle \"a\"\n", "第3行：对齐方式“middle”"},
        {head + "band detail height=5\ntext x=0 y=0 w=1 h=1 frame=LX \"a\"\n", "第3行：边框“LX”"},
        {head + "band detail height=5\nimage x=0 y=0 w=1 h=1 file=\"../../etc/passwd\"\n", "第3行：图片文件“../../etc/passwd”只能是"},
        {head + "band detail height=5\nimage x=0 y=0 w=1 h=1\n", "第3行：图片要写 file 或 data"},
        {head + "band detail height=5\nimage x=0 y=0 w=1 h=1 data=@@@@\n", "第3行：图片数据不是 base64"},
        {head + "band detail height=5\nbarcode x=0 y=0 w=1 h=1 type=upc \"1\"\n", "第3行：不认识的条码类型“upc”"},
        {head + "band detail height=5\nbarcode x=0 y=0 w=1 h=1\n", "第3行：“barcode”缺少文字"},
        {head + "band detail height=5\nbox x=0 y=0 w=1 h=1 fill=red\n", "第3行：填充色“red”"},
        {head + "band detail height=5\ncircle x=0\n", "第3行：不认识的项目“circle”"},
        {head + "page size=A9\n", "第2行：不认识的纸张“A9”"},
        {head + "page margins=200\n", "第2行：页边距太大"},
        {head + "page size=A4\npage size=A5\n", "第3行：“page”写了两次"},
        {head + "rows many\n", "第2行：每页行数“many”不对"},
        {head + "band groupheader height=5\n", "第2行：分组带区缺少属性“field”"},
        {head + "band groupheader height=5 field=A\nband groupfooter height=5 field=B\n", "分组头和分组尾的 field 不一样"},
        {head + "band detail height=400\n", "第2行：带区“detail”高 400 毫米，超过了纸张可打印的高度 277 毫米"},
        {head + "band title height=200\nband detail height=90\n", "一页纸（可打印 277 毫米）放不下"},
        {"MEDDESK-PRINTFORMAT 1\n\xFF\xFE\n", "文件不是 UTF-8 文本"},
        {head + "=5\n", "第2行：“=”前缺少属性名"},
    };
    for (const auto &c : cases) {
        // Prints the input text with a failure, since all cases share the same check below.
        SCOPED_TRACE(c.text.toStdString());
        // Looks for a fragment, so the expected text can leave out the end of a message, such as
        // the list of allowed values.
        EXPECT_TRUE(errorOf(c.text).contains(QString::fromUtf8(c.message))) << errorOf(c.text).toStdString();
    }
}

// Stands in for a file that was only partly copied or saved. Either outcome is accepted, a format
// or a PrintFormatError with a message; another exception or a crash fails the test.
TEST(PrintFormatFile, EveryCutOfAGoodFileReadsOrFailsCleanly)
{
    const QByteArray good = resourceBytes(kDeliveredSales);
    ASSERT_FALSE(good.isEmpty());
    // Starts with the empty file and cuts by bytes, not characters, so a cut may fall inside a
    // Chinese character, a quoted text or a number.
    for (qsizetype n = 0; n <= good.size(); n += 7) {
        QByteArray cut = good.left(n);
        try {
            PrintFormat::parse(cut);
        } catch (const PrintFormatError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

TEST(PrintFormatFile, LoadNamesTheFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("无.mpf"));
    try {
        PrintFormat::load(missing);
        // Reached only if load returns normally, which would otherwise let the test pass without
        // checking a message.
        FAIL() << "a missing file loaded";
    } catch (const PrintFormatError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("不存在"))) << e.message().toStdString();
    }
    const QString bad = dir.filePath(QStringLiteral("坏.mpf"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MEDDESK-PRINTFORMAT 1\nband detail height=5\ntext x=0\n");
    // Flushes the buffered bytes; without it, load could read an empty or incomplete file while
    // this handle is still open.
    f.close();
    try {
        PrintFormat::load(bad);
        FAIL() << "a bad file loaded";
    } catch (const PrintFormatError &e) {
        // The message wraps the parser's own text and shows the bare file name, not the path of
        // the temporary folder.
        EXPECT_EQ(e.message(), QStringLiteral("打印格式文件(坏.mpf)有错误：第3行：“text”缺少属性“y”。"));
    }
}

TEST(PrintFormatFile, ExtensionPicksTheFormat)
{
    // The extension is compared without regard to case. .frf and .rmf names count as print formats
    // beside .mpf, so registry rows with such names go the same way.
    EXPECT_TRUE(IsPrintFormatFile(QStringLiteral("a.MPF")));
    EXPECT_TRUE(IsPrintFormatFile(QStringLiteral("C:/x/入库单.frf")));
    EXPECT_TRUE(IsPrintFormatFile(QStringLiteral("b.Rmf")));
    EXPECT_FALSE(IsPrintFormatFile(QStringLiteral("小票.kqf")));
    // Receipt formats are recognised separately by .kqf and .txt, and an empty name is not taken
    // for one.
    EXPECT_TRUE(IsReceiptFormatFile(QStringLiteral("小票.kqf")));
    EXPECT_TRUE(IsReceiptFormatFile(QStringLiteral("小票.txt")));
    EXPECT_FALSE(IsReceiptFormatFile(QString()));
}

// ---- Layout ------------------------------------------------------------------------------

namespace {

// The page is 100 mm with margins of 5, leaving 90 mm to print on. The title takes 10 and every
// other band 5, which keeps the page arithmetic in the tests simple. Column names appear with and
// without quotes, as both spellings must resolve.
const QByteArray kPagedFormat = "MEDDESK-PRINTFORMAT 1\n"
                                "page width=100 height=100 margins=5\n"
                                "rows 2\n"
                                "band title height=10\n"
                                "text x=0 y=0 w=90 h=10 \"标题[TITLE]\"\n"
                                "band pageheader height=5\n"
                                "text x=0 y=0 w=90 h=5 \"页头[PAGE#]/[PAGES#]\"\n"
                                "band columnheader height=5\n"
                                "text x=0 y=0 w=90 h=5 \"列头\"\n"
                                "band detail height=5\n"
                                "text x=0 y=0 w=90 h=5 \"行[LINE#]:[SQL_MX.\\\"SPMC\\\"]=[SQL_MX.HJ] 成本[SQL_MX.CBJJ]\"\n"
                                "band pagefooter height=5\n"
                                "text x=0 y=0 w=90 h=5 decimals=2 \"小计[PAGESUM(SQL_MX.\\\"HJ\\\")]\"\n"
                                "band summary height=5\n"
                                "text x=0 y=0 w=90 h=5 \"合计[SUM(HJ)] 共[LINES#]行 [SQL_ZB.\\\"ID\\\"]\"\n";

// Wraps the lines with a one-row header. The callback answers TITLE alone, so values such as
// PAGE#, LINE# and the sums in the output must come from the layout itself.
PrintData dataFor(const RowSet &lines)
{
    PrintData d;
    d.header = RowSet({{QStringLiteral("ID"), FieldType::Text}});
    d.header.appendRow({QStringLiteral("XS-001")});
    d.lines = lines;
    d.variable = [](const QString &name, int) { return name == u"TITLE" ? QStringLiteral("销售单") : kNoAnswer; };
    return d;
}

} // namespace

TEST(PrintLayoutPages, RowsPerPageBreaksPagesAndSumsEachPage)
{
    const PrintFormat f = PrintFormat::parse(kPagedFormat);
    const PrintLayout layout =
        LayOutPrint(f, dataFor(linesWith({{"甲", 1}, {"乙", 2}, {"丙", 3}, {"丁", 4}, {"戊", 5}})));
    // Five lines at two a page give pages of 2, 2 and 1.
    ASSERT_EQ(layout.pages.size(), 3);
    // The title prints on the first page only, while page header and column header repeat. PAGES#
    // is already 3 here, although the later pages come after this one.
    EXPECT_EQ(layout.pageText(0), QStringLiteral("标题销售单\n页头1/3\n列头\n行1:甲=1 成本7\n行2:乙=2 成本7\n小计3.00"));
    // LINE# runs on across pages, but PAGESUM starts again: 3 + 4 = 7, printed as 7.00 because the
    // footer text has decimals=2.
    EXPECT_EQ(layout.pageText(1), QStringLiteral("页头2/3\n列头\n行3:丙=3 成本7\n行4:丁=4 成本7\n小计7.00"));
    // The summary follows the last detail line and comes before the page footer, although the
    // format lists it after the footer. SUM covers all pages, 1 + 2 + 3 + 4 + 5 = 15, while
    // PAGESUM covers just the 5 on this page.
    EXPECT_EQ(layout.pageText(2), QStringLiteral("页头3/3\n列头\n行5:戊=5 成本7\n合计15 共5行 XS-001\n小计5.00"));

    // The page footer sits at the bottom of the printable area whatever the page holds.
    const PrintItem &footer = layout.pages[2].items.last();
    // Top margin 5 plus printable height 90 minus the footer's own 5 puts its top at 90 mm, even
    // though this page holds a single line.
    EXPECT_DOUBLE_EQ(footer.rect.top(), 5 + 90 - 5);

    // The registry's rows per page win over the format's.
    EXPECT_EQ(LayOutPrint(f, dataFor(linesWith({{"甲", 1}, {"乙", 2}, {"丙", 3}})), 3).pages.size(), 1);
}

TEST(PrintLayoutPages, PagesFillByHeightWithoutRowsPerPage)
{
    PrintFormat f = PrintFormat::parse(kPagedFormat);
    // Zero switches the row limit off, so only the height left on the page decides where it
    // breaks.
    f.rowsPerPage = 0;
    QList<QPair<QString, int>> values;
    for (int i = 0; i < 30; ++i)
        values.append({QStringLiteral("器械%1").arg(i), 1});
    const PrintLayout layout = LayOutPrint(f, dataFor(linesWith(values)));
    // 90 mm printable: first page 10 + 5 + 5 headers and a 5 mm footer leave 13 rows, later pages 15.
    ASSERT_EQ(layout.pages.size(), 3);
    EXPECT_TRUE(layout.pageText(0).contains(QStringLiteral("行13:")));
    EXPECT_FALSE(layout.pageText(0).contains(QStringLiteral("行14:")));
    EXPECT_TRUE(layout.pageText(1).contains(QStringLiteral("行28:")));
    EXPECT_TRUE(layout.pageText(2).contains(QStringLiteral("合计30")));
    // The printable area ends at 5 + 90 = 95 mm from the top. The small tolerance absorbs rounding
    // from adding up band heights as doubles.
    for (const PrintPage &page : layout.pages)
        for (const PrintItem &item : page.items)
            EXPECT_LE(item.rect.bottom(), 95.0 + 1e-9);
}

TEST(PrintLayoutPages, GroupsPrintHeadersFootersAndGroupSums)
{
    // No page or rows line is given, so the defaults apply and everything fits on one page; just
    // the grouping shapes the output.
    const PrintFormat f = PrintFormat::parse("MEDDESK-PRINTFORMAT 1\n"
                                             "band groupheader height=5 field=CKMC\n"
                                             "text x=0 y=0 w=90 h=5 \"仓库[SQL_MX.CKMC]\"\n"
                                             "band detail height=5\n"
                                             "text x=0 y=0 w=90 h=5 \"[SQL_MX.SPMC]\"\n"
                                             "band groupfooter height=5 field=CKMC\n"
                                             "text x=0 y=0 w=90 h=5 \"小计[GROUPSUM(HJ)]\"\n");
    RowSet lines = linesWith({{"甲", 1}, {"乙", 2}, {"丙", 4}});
    // linesWith leaves CKMC unset, and the first two lines share a value so that the group changes
    // once, between the second and third line.
    lines.setValue(0, u"CKMC", QStringLiteral("一库"));
    lines.setValue(1, u"CKMC", QStringLiteral("一库"));
    lines.setValue(2, u"CKMC", QStringLiteral("二库"));
    const PrintLayout layout = LayOutPrint(f, dataFor(lines));
    ASSERT_EQ(layout.pages.size(), 1);
    // The footer of 一库 prints before the header of 二库, and the sum starts again for the new group:
    // 1 + 2 = 3, then 4. The last group is closed by the end of the lines.
    EXPECT_EQ(layout.pageText(0), QStringLiteral("仓库一库\n甲\n乙\n小计3\n仓库二库\n丙\n小计4"));
}

TEST(PrintLayoutPages, CostColumnsPrintEmptyWithoutTheRight)
{
    const PrintFormat f = PrintFormat::parse(kPagedFormat);
    PrintData d = dataFor(linesWith({{"甲", 1}}));
    // The lines still contain the cost of 7; the layout has to suppress it while printing.
    d.hideCost = true;
    const QString text = LayOutPrint(f, d).pageText(0);
    // The line break right after 成本 shows that nothing was printed for the cost, while the amount
    // 1 beside it is unaffected.
    EXPECT_TRUE(text.contains(QStringLiteral("行1:甲=1 成本\n"))) << text.toStdString();

    // Sums over a cost column would reveal the same figure as the column: with one line, SUM(CBJJ)
    // would print 7. Both the bare and the prefixed column name have to be caught, and SUM(HJ)
    // must still print 1.
    const PrintFormat sums = PrintFormat::parse("MEDDESK-PRINTFORMAT 1\nband summary height=5\n"
                                                "text x=0 y=0 w=9 h=5 \"[SUM(CBJJ)]|[PAGESUM(SQL_MX.CBJJ)]|[SUM(HJ)]\"\n");
    EXPECT_EQ(LayOutPrint(sums, d).pageText(0), QStringLiteral("||1"));
}

TEST(PrintLayoutPages, BracketsAnswerOrStay)
{
    // A is answered with text that looks like another name, and B has an answer as well. If
    // inserted text were searched again, B's answer would appear in the result.
    const auto answer = [](const QString &name) -> std::optional<QString> {
        if (name == u"A")
            return QStringLiteral("[B]");
        if (name == u"B")
            return QStringLiteral("不该出现");
        return std::nullopt;
    };
    EXPECT_EQ(ExpandBrackets(QStringLiteral("x[A]y"), answer), QStringLiteral("x[B]y"));
    // A name without an answer keeps its brackets here. Printing it as empty is the layout's
    // doing, shown further down with NOSUCH.
    EXPECT_EQ(ExpandBrackets(QStringLiteral("[C]"), answer), QStringLiteral("[C]"));
    // B has an answer, but without a closing bracket it is ordinary text and stays as written.
    EXPECT_EQ(ExpandBrackets(QStringLiteral("a[B"), answer), QStringLiteral("a[B"));
    // The name between the first pair of brackets is empty and gets no answer, so the text
    // including the spare bracket stays.
    EXPECT_EQ(ExpandBrackets(QStringLiteral("[]]"), answer), QStringLiteral("[]]"));

    // A name the data source does not answer prints empty; a value is never searched again.
    const PrintFormat f = PrintFormat::parse("MEDDESK-PRINTFORMAT 1\nband title height=5\n"
                                             "text x=0 y=0 w=9 h=5 \"<[NOSUCH]>[SQL_ZB.ID]\"\n");
    PrintData d;
    d.header = RowSet({{QStringLiteral("ID"), FieldType::Text}});
    // The header value is itself a name that the layout can answer. It must print literally; a
    // second pass would turn it into the page number.
    d.header.appendRow({QStringLiteral("[PAGE#]")});
    d.variable = [](const QString &, int) { return kNoAnswer; };
    EXPECT_EQ(LayOutPrint(f, d).pageText(0), QStringLiteral("<>[PAGE#]"));
}

TEST(PrintLayoutPages, ABandTallerThanAPageDoesNotPageForever)
{
    // Printable height is 60 - 10 = 50 mm, so five details of 10 fill a page. The summary of 49
    // just fits on an empty page and on no page that already holds a detail.
    PrintFormat f = PrintFormat::parse("MEDDESK-PRINTFORMAT 1\npage width=100 height=60 margins=5\n"
                                       "band detail height=10\ntext x=0 y=0 w=9 h=5 \"[LINE#]\"\n"
                                       "band summary height=49\ntext x=0 y=0 w=9 h=5 \"end\"\n");
    QList<QPair<QString, int>> values;
    for (int i = 0; i < 6; ++i)
        values.append({QStringLiteral("x"), 1});
    const PrintLayout layout = LayOutPrint(f, dataFor(linesWith(values)));
    // Six details take two pages, 5 and 1. Page two has 40 mm left, too little for the 49 mm
    // summary, which moves to a page of its own; paging must stop there.
    ASSERT_EQ(layout.pages.size(), 3);
    EXPECT_EQ(layout.pageText(2), QStringLiteral("end"));
}

// Builds a format from a table description and lays it out with the same LayOutPrint as format
// files, so both the generated bands and the printed result are checked.
TEST(PrintTableFormat, TitleHeaderCaptionsAndPagedFooter)
{
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text},
                 {QStringLiteral("SL"), FieldType::Number}});
    for (int i = 1; i <= 5; ++i)
        rows.appendRow({QStringLiteral("0%1").arg(i), QStringLiteral("器械%1").arg(i), QVariant::fromValue(Decimal(i))});
    PrintTableSpec spec;
    spec.title = QStringLiteral("器械清单");
    spec.pageHeader = QStringLiteral("部门：一部");
    spec.pageFooter = QStringLiteral("制表人：张三");
    spec.landscape = true;
    spec.rowsPerPage = 2;
    // The final value in each column entry is the number of decimals: 2 makes the quantity 1 print
    // as 1.00, and -1 is given for the text columns.
    spec.columns = {{QStringLiteral("BM"), QStringLiteral("编码"), 0, -1},
                    {QStringLiteral("MC"), QStringLiteral("名称"), 0, -1},
                    {QStringLiteral("SL"), QStringLiteral("数量"), 0, 2}};
    const PrintFormat f = BuildTableFormat(spec, rows);
    EXPECT_TRUE(f.landscape);
    // Landscape is checked on the page size too, as the layout works from width and height.
    EXPECT_GT(f.pageWidth, f.pageHeight);
    PrintData d;
    d.lines = rows;
    const PrintLayout layout = LayOutPrint(f, d);
    // Five rows at rowsPerPage 2 need three pages.
    ASSERT_EQ(layout.pages.size(), 3);
    // Each column is a text element of its own, so captions and values appear one per line in the
    // page text. The page number is added to the given footer after four spaces.
    EXPECT_EQ(layout.pageText(0), QStringLiteral("器械清单\n部门：一部\n编码\n名称\n数量\n01\n器械1\n1.00\n02\n器械2\n2.00\n"
                                                 "制表人：张三    第1页"));
    EXPECT_TRUE(layout.pageText(2).endsWith(QStringLiteral("05\n器械5\n5.00\n制表人：张三    第3页")));
    // Title and page header are separate bands: the title is not repeated on later pages.
    EXPECT_FALSE(layout.pageText(1).contains(QStringLiteral("器械清单")));

    // Column widths share the printable width; alignments follow the codes.
    double width = 0;
    // Adds up the detail elements; the tolerance allows for widths that are fractions of the
    // printable width.
    for (const PrintElement &e : f.band(BandKind::Detail)->elements)
        width += e.w;
    EXPECT_NEAR(width, f.contentWidth(), 1e-6);
    EXPECT_EQ(f.band(BandKind::Title)->elements[0].align, HAlign::Center);
    EXPECT_EQ(f.band(BandKind::PageHeader)->elements[0].align, HAlign::Left);

    // Without a footer text the page number still prints, now alone and without the leading
    // spaces.
    spec.pageFooter.clear();
    // The earlier format left titleAlign at its default and got a centred title; code 2 moves it
    // to the right.
    spec.titleAlign = 2;
    const PrintFormat plain = BuildTableFormat(spec, rows);
    EXPECT_EQ(plain.band(BandKind::PageFooter)->elements[0].text, QStringLiteral("第[PAGE#]页"));
    EXPECT_EQ(plain.band(BandKind::Title)->elements[0].align, HAlign::Right);
}
