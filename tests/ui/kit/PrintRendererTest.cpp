// The print renderer: a sample document printed to PDF with the delivered format, the
// document print entry for formats and receipts, barcodes and pictures, the quick table print.

#include "PrintUiSupport.h"

#include "base/IniFile.h"
#include "services/LineArithmetic.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintVariables.h"
#include "services/Receipt.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/shell/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QDir>
#include <QDirIterator>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Going through text keeps fractions such as 84.5 or 0.3333 free of the binary rounding a double
// literal would bring in. The parse result is not checked here, so s has to be a well-formed
// number in Latin-1.
Decimal D(const char *s)
{
    return Decimal::fromString(QString::fromLatin1(s));
}

// One amount for each sample line, in order; the expected figures in the PDF test are derived from
// these. The first six add up to 934.5 and the last two to 300, together 1234.5, so changing a
// value or the order means changing the expected subtotals and the amount in words too.
const char *const kAmounts[] = {"100", "200", "150", "84.5", "310", "90", "180", "120"};

// A single header row whose figures agree with each other: ZHJ 1244.5 less TJE 10 is YJS 1234.5,
// which is also the sum of kAmounts.
RowSet SampleHeader()
{
    RowSet h({{QStringLiteral("ID"), FieldType::Text},    {QStringLiteral("RQ"), FieldType::DateTime},
              {QStringLiteral("DWBM"), FieldType::Text},  {QStringLiteral("DWMC"), FieldType::Text},
              {QStringLiteral("DWDZ"), FieldType::Text},  {QStringLiteral("DWDH"), FieldType::Text},
              {QStringLiteral("JBRMC"), FieldType::Text}, {QStringLiteral("BMMC"), FieldType::Text},
              {QStringLiteral("ZHJ"), FieldType::Number}, {QStringLiteral("ZDR"), FieldType::Text},
              {QStringLiteral("SHR"), FieldType::Text},   {QStringLiteral("JSFSMC"), FieldType::Text},
              {QStringLiteral("TJE"), FieldType::Number}, {QStringLiteral("YJS"), FieldType::Number}});
    // Values are matched to the fields by position, so a field added above needs its value at the
    // same place here.
    h.appendRow({QStringLiteral("XS20240506-001"), QDateTime(QDate(2024, 5, 6), QTime(0, 0)), QStringLiteral("K01"),
                 QStringLiteral("第一人民医院"), QStringLiteral("人民路1号"), QStringLiteral("0571-88886666"),
                 QStringLiteral("王小明"), QStringLiteral("销售一部"), QVariant::fromValue(D("1244.5")),
                 QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("现金"), QVariant::fromValue(D("10")),
                 QVariant::fromValue(D("1234.5"))});
    return h;
}

// Eight lines built so that the expected text can be worked out: quantity 2, half of the amount as
// the price, and a running number in the code, specification and batch. Two of the tests print
// them at six rows a page or as a receipt.
RowSet SampleLines()
{
    RowSet l({{QStringLiteral("SPBM"), FieldType::Text},  {QStringLiteral("SPMC"), FieldType::Text},
              {QStringLiteral("XHGG"), FieldType::Text},  {QStringLiteral("SCCJ"), FieldType::Text},
              {QStringLiteral("SCPH"), FieldType::Text},  {QStringLiteral("YXQX"), FieldType::Integer},
              {QStringLiteral("YXQZ"), FieldType::DateTime}, {QStringLiteral("JLDW"), FieldType::Text},
              {QStringLiteral("SL"), FieldType::Number},   {QStringLiteral("DJ"), FieldType::Number},
              {QStringLiteral("HJ"), FieldType::Number},   {QStringLiteral("CBJJ"), FieldType::Number}});
    // The loop below runs over this list and indexes kAmounts with the same i, so the list must
    // not grow longer than kAmounts.
    const QStringList names = {QStringLiteral("注射器"), QStringLiteral("输液器"), QStringLiteral("采血针"),
                               QStringLiteral("医用口罩"), QStringLiteral("体温计"), QStringLiteral("血压计"),
                               QStringLiteral("纱布块"), QStringLiteral("棉签")};
    for (int i = 0; i < names.size(); ++i) {
        // The amount is the starting value and the price is derived from it, so price times
        // quantity always gives the amount: 84.5 becomes a price of 42.25 at quantity 2.
        const Decimal hj = D(kAmounts[i]);
        // The code is padded to three digits, SP001 to SP008. The cost is 9.87 on every line, a
        // figure that appears nowhere else in the sample, so finding it in the output can only
        // mean that a cost was printed.
        l.appendRow({QStringLiteral("SP%1").arg(i + 1, 3, 10, QLatin1Char('0')), names[i], QStringLiteral("%1号").arg(i + 1),
                     QStringLiteral("康达医疗"), QStringLiteral("B2024%1").arg(i + 1), 730,
                     QDateTime(QDate(2026, 5, 1), QTime(0, 0)), QStringLiteral("支"), QVariant::fromValue(Decimal(2)),
                     QVariant::fromValue(hj / Decimal(2)), QVariant::fromValue(hj), QVariant::fromValue(D("9.87"))});
    }
    return l;
}

// Takes out the blanks and line breaks that pdftotext puts between pieces of text, so that a
// search does not depend on how cells are spaced or wrapped. Only these two characters go.
// Neighbouring cells run together, which the tests use to check that two values stand side by
// side.
QString Squeezed(QString s)
{
    s.remove(u' ');
    s.remove(u'\n');
    return s;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. Most tests follow the same
// path: RowSets go into a PrintData, LayOutPrint combines it with a PrintFormat, and a
// PrintRenderer turns the layout into a PDF, an image or a preview. The results are checked on
// text read back from the PDF, on the layout itself or on painted pixels. Tests that need a
// database create their own PrintAccountSet, so rows changed in one do not reach another through
// it.
class PrintRendererTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name before the others, and a failure here keeps all the
    // tests from running. A machine without the tool therefore gives one clear message instead of
    // several empty texts.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is needed to read the printed PDF back");
    }

    // Goes the whole way from the format lookup in the database to the text of the finished PDF.
    // Eight lines at six rows a page give two pages, and the page count, the subtotals and the
    // number of repeated headers below all rest on that.
    void sampleDocumentPdfHoldsHeaderLinesAndCapitals()
    {
        PrintAccountSet set;
        Connection &db = set.db();
        // The short name set here is expected in front of the document title, as 康泰医疗销售出库单 in the
        // checks below.
        db.execute(QStringLiteral("update GG_XTBL set DWJC = ?"), {QStringLiteral("康泰医疗")});
        // The table is emptied first so that the row inserted next is the only format the lookup
        // can find.
        db.execute(QStringLiteral("delete from GG_PZ"));
        // AllRows is 6 and has to come back as resolved.rows. FileName holds a bare name without a
        // folder, so finding the file is left to the lookup.
        db.execute(QStringLiteral("insert into GG_PZ (ID, ShortName, FullName, FileName, Preview, AllRows, AllCopies) "
                                  "values (?, ?, ?, ?, ?, ?, ?)"),
                   {1, QStringLiteral("XSD"), QStringLiteral("销售出库单"), QStringLiteral("销售出库单.mpf"),
                    QStringLiteral("F"), 6, 1});
        // The employee code 001 is the one passed later in PrintUser and in the PrintContext, so
        // the lookup is made for a user that exists in the account set.
        db.execute(QStringLiteral("insert into BM_YG (BM, MC, PrintFormatDJ) values (?, ?, ?)"),
                   {QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("1")});

        // A new account set prints with the delivered format, without any set-up.
        const ResolvedPrintFormat resolved = DocPrintFormatFile(db, QStringLiteral("XSD"), PrintUser{QStringLiteral("001"), false});
        QVERIFY2(!resolved.file.isEmpty(), "the delivered format was not found");
        QCOMPARE(resolved.rows, 6);

        const RowSet header = SampleHeader();
        const RowSet lines = SampleLines();
        PrintContext ctx;
        ctx.userCode = QStringLiteral("001");
        // The amount due is read from the header's YJS, 1234.5, and not summed from the lines; it
        // is the figure expected in words further down.
        DocumentVariables variables(db, header, lines, header.decimal(0, u"YJS"), QStringLiteral("销售出库单"), ctx);
        PrintData data;
        data.header = header;
        data.lines = lines;
        // Costs are switched off although the lines carry one, which is what the check for the
        // missing 9.87 relies on.
        data.hideCost = true;
        data.variable = variables.source();
        // The result is an optional that is empty when the file cannot be loaded, so it has to be
        // checked before it is used.
        std::optional<PrintRenderer> renderer = RenderPrintFile(resolved.file, data, resolved.rows);
        QVERIFY(renderer);
        // Six of the eight lines fit on the first page and two are left for the second.
        QCOMPARE(renderer->pageCount(), 2);

        const QString pdf = set.path(QStringLiteral("销售出库单.pdf"));
        QString error;
        QVERIFY2(renderer->writePdf(pdf, &error), qPrintable(error));
        const QString text = PdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        // All checks from here on search the squeezed text, so an expected string must not contain
        // a blank itself.
        const QString flat = Squeezed(text);

        for (const char *field : {"康泰医疗销售出库单", "第一人民医院", "XS20240506-001", "2024-05-06", "人民路1号",
                                  "0571-88886666", "王小明", "销售一部", "张三", "现金"})
            QVERIFY2(flat.contains(QString::fromUtf8(field)), field);
        for (int r = 0; r < lines.rowCount(); ++r) {
            const QString code = lines.text(r, u"SPBM");
            QVERIFY2(flat.contains(code), qPrintable(code));
            // Name and specification are searched for as one string, such as 注射器1号. The check
            // fails if another cell comes between them, even when both are printed.
            QVERIFY2(flat.contains(lines.text(r, u"SPMC") + lines.text(r, u"XHGG")), qPrintable(lines.text(r, u"SPMC")));
            QVERIFY2(flat.contains(lines.text(r, u"SCPH")), qPrintable(lines.text(r, u"SCPH")));
            // Amounts are expected with two decimals, so 84.5 has to appear as 84.50. The message
            // on failure takes the source figure from kAmounts, which has the same index as the
            // line.
            QVERIFY2(flat.contains(lines.decimal(r, u"HJ").toFixed(2)), kAmounts[r]);
        }
        // The total of the lines, the reduction and what is due, in figures and in words.
        for (const char *text : {"合计：", "1244.50", "调减：10.00", "应收金额（大写）：壹仟贰佰叁拾肆元伍角整", "1234.50"})
            QVERIFY2(flat.contains(QString::fromUtf8(text)), text);
        // Page subtotals, page numbers, and no cost column.
        QVERIFY(flat.contains(QStringLiteral("934.50")));
        // The second page's subtotal covers only its own two lines, 180 and 120; a running total
        // would show 1234.50 there instead.
        QVERIFY(flat.contains(QStringLiteral("300.00")));
        QVERIFY(flat.contains(QStringLiteral("第1页/共2页")));
        QVERIFY(flat.contains(QStringLiteral("第2页/共2页")));
        // Each sample line has the cost 9.87, so a single printed cost cell would be enough to
        // fail here.
        QVERIFY(!flat.contains(QStringLiteral("9.87")));
        // The header prints on each page, the title and the total once.
        QCOMPARE(flat.count(QStringLiteral("第一人民医院")), 2);
        QCOMPARE(flat.count(QStringLiteral("康泰医疗销售出库单")), 1);
        QCOMPARE(flat.count(QStringLiteral("壹仟贰佰叁拾肆元伍角整")), 1);
    }

    // Every delivered format shows long but real values whole: dates and amounts at their width,
    // long names and numbers shrunk or wrapped within their boxes.
    void deliveredFormatsShowWholeValues()
    {
        PrintAccountSet set;
        Connection &db = set.db();
        // Nineteen wide characters, used both as the partner in the header and as the maker on the
        // line, so the name meets narrow and wide boxes in the formats.
        const QString longName = QStringLiteral("华北康宁集团医用高分子制品股份有限公司");
        RowSet header({{QStringLiteral("ID"), FieldType::Text},    {QStringLiteral("RQ"), FieldType::DateTime},
                       {QStringLiteral("DWMC"), FieldType::Text},  {QStringLiteral("BMMC"), FieldType::Text},
                       {QStringLiteral("JBRMC"), FieldType::Text}, {QStringLiteral("JSFSMC"), FieldType::Text},
                       {QStringLiteral("PJHM"), FieldType::Text},  {QStringLiteral("ID_DHD"), FieldType::Text},
                       {QStringLiteral("ZSL"), FieldType::Number}, {QStringLiteral("ZHJ"), FieldType::Number},
                       {QStringLiteral("ZJE"), FieldType::Number}, {QStringLiteral("BZ"), FieldType::Text}});
        // The values are long on purpose but of a realistic kind: a seven-digit amount with
        // decimals, a two-digit month and day, and document numbers with a date and a counter.
        header.appendRow({QStringLiteral("RK20311130-0001"), QDateTime(QDate(2031, 11, 30), QTime(0, 0)), longName,
                          QStringLiteral("采购一部"), QStringLiteral("欧阳明月"), QStringLiteral("银行转帐"),
                          QStringLiteral("No.44031234567890"), QStringLiteral("DH20311129-0001"),
                          QVariant::fromValue(D("123456.5")), QVariant::fromValue(D("1234567.89")),
                          QVariant::fromValue(D("1234567.89")), QStringLiteral("按合同分两批到货")});
        // One set of fields serves all the delivered formats, so it holds quantities, prices and
        // texts that any single format may use only in part.
        RowSet lines({{QStringLiteral("SPBM"), FieldType::Text},   {QStringLiteral("SPMC"), FieldType::Text},
                      {QStringLiteral("XHGG"), FieldType::Text},   {QStringLiteral("SCCJ"), FieldType::Text},
                      {QStringLiteral("ZCZH"), FieldType::Text},   {QStringLiteral("SCPH"), FieldType::Text},
                      {QStringLiteral("YXQZ"), FieldType::DateTime}, {QStringLiteral("DHRQ"), FieldType::DateTime},
                      {QStringLiteral("JLDW"), FieldType::Text},   {QStringLiteral("SL"), FieldType::Number},
                      {QStringLiteral("HGSL"), FieldType::Number}, {QStringLiteral("DJ"), FieldType::Number},
                      {QStringLiteral("DJ_HS"), FieldType::Number}, {QStringLiteral("JE"), FieldType::Number},
                      {QStringLiteral("HJ"), FieldType::Number},   {QStringLiteral("LSJ"), FieldType::Number},
                      {QStringLiteral("CKMC"), FieldType::Text},   {QStringLiteral("SPTM"), FieldType::Text}});
        lines.appendRow({QStringLiteral("QX-2031-000123"), QStringLiteral("一次性使用无菌注射器带针"),
                         QStringLiteral("5ml 0.7×32TWLB"), longName, QStringLiteral("国械注准20153151234"),
                         QStringLiteral("20240315A01-B"), QDateTime(QDate(2031, 11, 30), QTime(0, 0)),
                         QDateTime(QDate(2031, 11, 28), QTime(0, 0)), QStringLiteral("支"),
                         QVariant::fromValue(D("12345.5")), QVariant::fromValue(D("12345.5")),
                         QVariant::fromValue(D("9876.54")), QVariant::fromValue(D("9876.54")),
                         QVariant::fromValue(D("1234567.89")), QVariant::fromValue(D("1234567.89")),
                         QVariant::fromValue(D("9876.54")), QStringLiteral("一号库"), QStringLiteral("6901234567892")});
        PrintContext ctx;
        DocumentVariables variables(db, header, lines, D("1234567.89"), QStringLiteral("采购入库单"), ctx);
        PrintData data;
        data.header = header;
        data.lines = lines;
        data.variable = variables.source();

        // The formats are collected from the compiled-in resources, subfolders included, so a
        // newly delivered format is tested without being named here.
        QStringList formats;
        for (QDirIterator it(QStringLiteral(":/printformats"), {QStringLiteral("*.mpf")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            formats << it.next();
        // An empty list would let the loop below pass without checking anything, so a minimum
        // number of formats is required first.
        QVERIFY(formats.size() >= 9);
        // Cut texts are collected over all formats and pages before the check, so that one failing
        // run names every file and text concerned.
        QStringList cut;
        for (const QString &file : std::as_const(formats)) {
            const PrintRenderer renderer(LayOutPrint(PrintFormat::load(file), data));
            for (int page = 0; page < renderer.pageCount(); ++page)
                for (const QString &text : renderer.cutTexts(page))
                    cut << QFileInfo(file).fileName() + QStringLiteral(": ") + text;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));

        // The stock-in page, rendered, holds the expiry date whole; without shrinking, the long
        // maker's name would not fit its column.
        const QString stockIn = QStringLiteral(":/printformats/PrintFormatDJ/采购入库单/采购入库单.mpf");
        // Loaded as a variable and not as a constant, because its elements are changed further
        // down for the counter-check.
        PrintFormat format = PrintFormat::load(stockIn);
        const PrintRenderer renderer(LayOutPrint(format, data));
        QVERIFY(!renderer.pageImage(0, 150).isNull());
        QVERIFY(renderer.layout().pageText(0).contains(QStringLiteral("2031-11-30")));
        QVERIFY(renderer.cutTexts(0).isEmpty());
        // The counter-check: with shrinking off in every element, the same data must report the
        // long name as cut. This proves that cutTexts does notice an overflow and that the empty
        // lists above mean something.
        for (PrintBand &band : format.bands)
            for (PrintElement &e : band.elements)
                e.shrink = false;
        QVERIFY(PrintRenderer(LayOutPrint(format, data)).cutTexts(0).contains(longName));
    }

    // Every delivered document format that prints a quantity, a price and an amount on a line
    // prints a price and an amount that belong together: the price times the quantity gives the
    // amount as printed, whether both are before tax or both with tax; the total under the lines
    // is the sum of the printed amounts.
    void deliveredFormatsMultiplyOut()
    {
        // The amounts are produced by RecalcSalesLine, the program's own line arithmetic, and then
        // read back from the layout as printed. A format that pairs a price before tax with an
        // amount including tax is caught because its product no longer matches.
        PrintAccountSet set;
        LineSettings settings;
        // Four decimals are needed for prices such as 12.3457 and 0.3333; rounded to two, they
        // would no longer be the prices typed in the table below.
        settings.priceDecimals = 4;
        RowSet lines({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SPMC"), FieldType::Text},
                      {QStringLiteral("JLDW"), FieldType::Text}, {QStringLiteral("SL"), FieldType::Number},
                      {QStringLiteral("RT"), FieldType::Number}, {QStringLiteral("YJ"), FieldType::Number},
                      {QStringLiteral("YJ_HS"), FieldType::Number}, {QStringLiteral("ZK"), FieldType::Number},
                      {QStringLiteral("DJ"), FieldType::Number}, {QStringLiteral("DJ_HS"), FieldType::Number},
                      {QStringLiteral("JE"), FieldType::Number}, {QStringLiteral("SE"), FieldType::Number},
                      {QStringLiteral("HJ"), FieldType::Number}});
        // Price before tax typed, the tax rate of the line: 3000 × 0.45 at 13 % is 1525.50 with tax.
        const char *const typed[][3] = {{"3000", "0.45", "13"}, {"7", "12.3457", "13"}, {"2.5", "100", "0"},
                                        {"12", "0.3333", "17"}, {"1", "9999.99", "13"}, {"40", "1.05", "3"},
                                        {"6", "28", "13"}};
        // Each entry is quantity, price before tax and tax rate in percent. The three have to be
        // set before the recalculation, which is told that DJ is the field just changed and
        // derives the other figures from it.
        for (const auto &t : typed) {
            const int r = lines.appendRow();
            lines.setValue(r, u"SPBM", QStringLiteral("SP%1").arg(r + 1));
            lines.setValue(r, u"SPMC", QStringLiteral("器械%1").arg(r + 1));
            lines.setValue(r, u"SL", QVariant::fromValue(D(t[0])));
            lines.setValue(r, u"DJ", QVariant::fromValue(D(t[1])));
            lines.setValue(r, u"RT", QVariant::fromValue(D(t[2])));
            // A fresh guard for each line, so no state is carried over from the recalculation of
            // the line before.
            RecalcGuard guard;
            RecalcSalesLine(QStringLiteral("DJ"), lines, r, guard, settings);
        }
        // Checks the input before any format is judged: 3000 × 0.45 is 1350.00, and 13 % on top
        // gives 1525.50. If this fails, the arithmetic is at fault and not a format.
        QCOMPARE(lines.decimal(0, u"HJ").toFixed(2), QStringLiteral("1525.50"));
        // The header totals are summed from the calculated lines, so a format may print its totals
        // from the header or add up the lines and still has to reach the same figure.
        Decimal zsl, zje, zhj;
        for (int r = 0; r < lines.rowCount(); ++r) {
            zsl += lines.decimal(r, u"SL");
            zje += lines.decimal(r, u"JE");
            zhj += lines.decimal(r, u"HJ");
        }
        RowSet header({{QStringLiteral("ID"), FieldType::Text},   {QStringLiteral("DWMC"), FieldType::Text},
                       {QStringLiteral("ZSL"), FieldType::Number}, {QStringLiteral("ZJE"), FieldType::Number},
                       {QStringLiteral("ZSE"), FieldType::Number}, {QStringLiteral("ZHJ"), FieldType::Number},
                       {QStringLiteral("TJE"), FieldType::Number}, {QStringLiteral("YJS"), FieldType::Number}});
        // The tax total is the difference of the two sums, and the reduction is zero, so the
        // amount due equals the total with tax.
        header.appendRow({QStringLiteral("D0001"), QStringLiteral("第一人民医院"), QVariant::fromValue(zsl),
                          QVariant::fromValue(zje), QVariant::fromValue(zhj - zje), QVariant::fromValue(zhj),
                          QVariant::fromValue(Decimal()), QVariant::fromValue(zhj)});
        DocumentVariables variables(set.db(), header, lines, zhj, QStringLiteral("单据"), PrintContext());
        PrintData data;
        data.header = header;
        data.lines = lines;
        data.variable = variables.source();

        // Gives the field name only if the element's text is a single line placeholder and nothing
        // else: [SQL_MX.DJ] and [SQL_MX."DJ"] both give DJ. Text with anything before or after the
        // brackets gives an empty string, which matches none of the lists below.
        const auto fieldOf = [](const QString &text) {
            static const QRegularExpression re(QStringLiteral("^\\[SQL_MX\\.\"?([A-Z_]+)\"?\\]$"));
            const QRegularExpressionMatch m = re.match(text.trimmed());
            return m.hasMatch() ? m.captured(1) : QString();
        };
        const QStringList prices = {QStringLiteral("DJ"), QStringLiteral("DJ_HS"), QStringLiteral("YJ"),
                                    QStringLiteral("YJ_HS")};
        const QStringList amounts = {QStringLiteral("JE"), QStringLiteral("HJ")};
        QStringList checked, wrong;
        for (QDirIterator it(QStringLiteral(":/printformats/PrintFormatDJ"), {QStringLiteral("*.mpf")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            const QString name = QFileInfo(file).completeBaseName();
            const PrintFormat format = PrintFormat::load(file);
            // These point into the elements of format, which is constant and lives until the end
            // of this round of the loop. If a detail band holds several fields of one group, the
            // last one found is used.
            const PrintElement *qty = nullptr, *price = nullptr, *amount = nullptr;
            for (const PrintBand &band : format.bands) {
                if (band.kind != BandKind::Detail)
                    continue;
                for (const PrintElement &e : band.elements) {
                    const QString f = fieldOf(e.text);
                    if (f == u"SL")
                        qty = &e;
                    else if (prices.contains(f))
                        price = &e;
                    else if (amounts.contains(f))
                        amount = &e;
                }
            }
            // A format without all three columns has nothing to multiply and is skipped without a
            // message. The names collected in checked make sure at the end that the important
            // formats were not skipped this way.
            if (!qty || !price || !amount)
                continue;
            checked << name;
            const PrintRenderer renderer(LayOutPrint(format, data));
            QVERIFY(!renderer.pageImage(0, 72).isNull());
            // The cells of one printed line: the three boxes of the detail band at one height.
            const auto at = [&](const PrintItem &item, const PrintElement *e) {
                return qAbs(item.rect.left() - format.marginLeft - e->x) < 0.01 && qAbs(item.rect.width() - e->w) < 0.01;
            };
            int printedLines = 0;
            Decimal printedTotal;
            for (const PrintPage &page : renderer.layout().pages) {
                // Cells are grouped into lines by the top edge of their boxes. The map is new for
                // each page, because lines on different pages can have the same height position
                // and would otherwise overwrite each other.
                QMap<double, QStringList> rows;
                for (const PrintItem &item : page.items)
                    for (const auto *e : {qty, price, amount})
                        if (item.kind == ElementKind::Text && at(item, e) && qAbs(item.rect.height() - e->h) < 0.01) {
                            QStringList &cells = rows[item.rect.top()];
                            // Three places in the fixed order quantity, price, amount, whichever
                            // cell is met first. A cell that is never found stays an empty string.
                            cells.resize(3);
                            cells[e == qty ? 0 : e == price ? 1 : 2] = item.text;
                        }
                for (const QStringList &cells : std::as_const(rows)) {
                    bool okQ = false, okP = false, okA = false;
                    const Decimal q = Decimal::fromString(cells[0], &okQ), p = Decimal::fromString(cells[1], &okP),
                                  a = Decimal::fromString(cells[2], &okA);
                    // Texts from other bands, such as column captions, may sit in boxes of the
                    // same place and size. A row counts as a printed line only when all three
                    // cells are read as numbers.
                    if (!okQ || !okP || !okA)
                        continue;
                    ++printedLines;
                    printedTotal += a;
                    // The product is rounded to cents before the comparison, since an exact match
                    // cannot be asked for: 12 × 0.3333 is 3.9996, which belongs to a printed
                    // amount of 4.00.
                    if ((p * q).rounded(2) != a)
                        wrong << QStringLiteral("%1: %2 × %3 printed as %4").arg(name, cells[0], cells[1], cells[2]);
                }
            }
            // Guards the matching itself: if boxes were not recognised or lines were lost between
            // pages, fewer rows than lines would be counted and the products checked would prove
            // little.
            QVERIFY2(printedLines == lines.rowCount(), qPrintable(name));
            QString all;
            for (int page = 0; page < renderer.pageCount(); ++page)
                all += renderer.layout().pageText(page);
            // The total is added up from the amounts as printed, so it follows the column the
            // format chose, before tax or with tax. A format that prints one column and totals the
            // other fails here.
            QVERIFY2(all.contains(printedTotal.toFixed(2)), qPrintable(name + QStringLiteral(": no total ") +
                                                                         printedTotal.toFixed(2)));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
        // These document types must have been among the formats checked, so a changed placeholder
        // that makes fieldOf miss a column cannot quietly drop one of them from the test.
        for (const char *name : {"销售出库单", "采购入库单", "采购退货单", "采购订货单", "采购收货单"})
            QVERIFY2(checked.contains(QString::fromUtf8(name)), name);
    }

    // The delivered receipt multiplies out the same way: each body line's quantity times its
    // price gives the amount it prints.
    void deliveredReceiptMultipliesOut()
    {
        PrintAccountSet set;
        RowSet lines({{QStringLiteral("SPMC"), FieldType::Text}, {QStringLiteral("SL"), FieldType::Number},
                      {QStringLiteral("RT"), FieldType::Number}, {QStringLiteral("DJ"), FieldType::Number},
                      {QStringLiteral("DJ_HS"), FieldType::Number}, {QStringLiteral("JE"), FieldType::Number},
                      {QStringLiteral("SE"), FieldType::Number}, {QStringLiteral("HJ"), FieldType::Number}});
        LineSettings settings;
        settings.priceDecimals = 4;
        lines.appendRow();
        lines.setValue(0, u"SPMC", QStringLiteral("口罩"));
        lines.setValue(0, u"SL", QVariant::fromValue(D("3000")));
        lines.setValue(0, u"DJ", QVariant::fromValue(D("0.45")));
        lines.setValue(0, u"RT", QVariant::fromValue(D("13")));
        RecalcGuard guard;
        RecalcSalesLine(QStringLiteral("DJ"), lines, 0, guard, settings);
        PrintContext ctx;
        // The receipt has to show four decimals as well. The price with tax is 0.45 × 1.13 =
        // 0.5085, and 3000 times that is 1525.50; shown as 0.51 it would give 1530.00.
        ctx.priceDecimals = 4;
        const ReceiptFormat receipt =
            ReceiptFormat::load(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售小票.kqf"));
        // Matches an expanded line of the form "3000 x 0.5085 = 1525.50" and captures the three
        // figures. Lines of another form are passed over.
        static const QRegularExpression product(QStringLiteral("^\\s*(\\S+)\\s+x\\s+(\\S+)\\s+=\\s+(\\S+)\\s*$"));
        bool found = false;
        for (const QString &t : receipt.data) {
            // The format's body lines are templates, expanded here one at a time for row 0. The
            // header is an empty RowSet, as only values of the line matter for this check.
            const QString printed = ExpandReceiptLine(set.db(), RowSet(), lines, 0, t, ctx);
            const QRegularExpressionMatch m = product.match(printed);
            if (!m.hasMatch())
                continue;
            found = true;
            const Decimal q = Decimal::fromString(m.captured(1)), p = Decimal::fromString(m.captured(2));
            QCOMPARE((p * q).rounded(2).toFixed(2), Decimal::fromString(m.captured(3)).toFixed(2));
            // Consistency alone is not enough, as 1350.00 before tax would multiply out too; the
            // receipt must show the amount with tax.
            QCOMPARE(m.captured(3), QStringLiteral("1525.50"));
        }
        // Without this check a format with no matching line would pass, because the loop would
        // have compared nothing.
        QVERIFY(found);
    }

    // Covers the ways a format file can fail to load: a syntax error, bytes that are not text, and
    // a missing file. In each case the call reports failure and the user is told the reason.
    // SaidLog records the messages so that they can be compared.
    void malformedFormatGivesAMessageNotACrash()
    {
        PrintAccountSet set;
        const QString bad = set.path(QStringLiteral("坏格式.mpf"));
        WriteBytes(bad, "MEDDESK-PRINTFORMAT 1\nband detail height=5\ntext x=0 y=0 w=10 h=5 \"[SQL_MX.SPMC]\n");
        SaidLog said;
        ResolvedPrintFormat f;
        f.file = bad;
        QVERIFY(!PrintDocument(nullptr, set.db(), f, SampleHeader(), SampleLines(), QStringLiteral("销售出库单"),
                               D("1234.5"), PrintContext()));
        // Exactly one message is expected; a second one from an outer level reporting the same
        // error would fail here.
        QCOMPARE(said.texts.size(), 1);
        QCOMPARE(said.texts[0], QStringLiteral("打印格式文件(坏格式.mpf)有错误：第3行：引号没有结束。"));
        QCOMPARE(said.captions[0], QStringLiteral("提示："));

        // Bytes that are no text at all, and a missing file.
        WriteBytes(bad, QByteArray("\x00\xFF\xFE\x01", 4));
        QVERIFY(!RenderPrintFile(bad, PrintData()));
        QVERIFY(said.texts.last().contains(QStringLiteral("不是 UTF-8 文本")));
        QVERIFY(!RenderPrintFile(set.path(QStringLiteral("没有.mpf")), PrintData()));
        QVERIFY(said.texts.last().contains(QStringLiteral("不存在")));

        // Without a file nothing happens and nothing is said.
        const int before = said.texts.size();
        QVERIFY(!PrintDocument(nullptr, set.db(), ResolvedPrintFormat(), SampleHeader(), SampleLines(), QString(), D("1"),
                               PrintContext()));
        QCOMPARE(said.texts.size(), before);
    }

    // PrintDocument is the entry used for .mpf formats above as well; given a .kqf file it sends
    // bytes to the receipt device instead of laying out pages.
    void receiptFormatsPrintOncePerCopy()
    {
        PrintAccountSet set;
        const QString device = set.path(QStringLiteral("receipt-printer"));
        // The port LPT1 is pointed at a plain file in the set's folder, so what would go to the
        // printer can be read back byte for byte.
        DefaultIni().writeString(QStringLiteral("Receipt"), QStringLiteral("LPT1"), device);
        const QString kqf = set.path(QStringLiteral("小票.kqf"));
        WriteBytes(kqf, ReadBytes(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售小票.kqf")));
        ResolvedPrintFormat f;
        f.file = kqf;
        f.copies = 2;
        PrintContext ctx;
        ctx.userDisplayName = QStringLiteral("张三");
        SaidLog said;
        QVERIFY(PrintDocument(nullptr, set.db(), f, SampleHeader(), SampleLines(), QStringLiteral("销售出库单"), D("1234.5"), ctx));
        QVERIFY(said.texts.isEmpty());
        // The expected bytes of one copy are built from the same rows, format and context as the
        // call above; a difference in any of them would break the comparison.
        const QByteArray one =
            ReceiptBytes(set.db(), SampleHeader(), SampleLines(), ReceiptFormat::load(kqf), ctx);
        // Two copies must be the same bytes twice with nothing in between, which also shows that
        // the second copy is appended and does not replace the first.
        QCOMPARE(ReadBytes(device), one + one);
        // The comparison above would also hold for two equally empty outputs, so one product name
        // with its specification is looked for in the printer's own encoding.
        QVERIFY(one.contains(ToPrinterBytes(QStringLiteral("注射器1号"))));
    }

    // Paints one page with two readable barcodes, one that cannot be encoded and a picture, and
    // then counts pixels by colour in each area. The thresholds are well below what is expected,
    // so small changes in drawing do not matter.
    void barcodesAndPicturesPaint()
    {
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer writes into png, which holds the encoded picture once save is done. Base64
        // then brings it onto a single line, as an element takes up one line of the format text.
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        const QByteArray text = "MEDDESK-PRINTFORMAT 1\npage width=100 height=60 margins=0\n"
                                "band title height=60\n"
                                "barcode x=5 y=5 w=60 h=20 type=code128 \"[SQL_ZB.ID]\"\n"
                                "barcode x=70 y=5 w=20 h=20 type=qrcode \"器械追溯[SQL_ZB.ID]\"\n"
                                "barcode x=5 y=30 w=40 h=20 type=ean13 \"ABC\"\n"
                                "image x=70 y=30 w=20 h=20 data=" +
                                png.toBase64() + "\n";
        PrintData data;
        data.header = SampleHeader();
        const PrintRenderer renderer(LayOutPrint(PrintFormat::parse(text), data));
        const QImage page = renderer.pageImage(0, 150);
        // 100 mm at 150 dots per inch is 100 × 150 / 25.4 = 590.55, rounded to 591 pixels.
        QCOMPARE(page.width(), qRound(100 * 150 / 25.4));
        // The area is given in millimetres and converted to pixels at about 5.9 per millimetre.
        // QRect's right and bottom are one less than left plus width or top plus height, so the
        // last millimetre on those two sides is not counted.
        const auto count = [&page](const QRect &mm, auto test) {
            const double k = 150 / 25.4;
            int n = 0;
            for (int y = int(mm.top() * k); y < int(mm.bottom() * k); ++y)
                for (int x = int(mm.left() * k); x < int(mm.right() * k); ++x)
                    if (test(QColor(page.pixel(x, y))))
                        ++n;
            return n;
        };
        const auto dark = [](const QColor &c) { return c.lightness() < 80; };
        const auto reddish = [](const QColor &c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
        QVERIFY(count(QRect(5, 5, 60, 20), dark) > 500);     // bars
        QVERIFY(count(QRect(70, 5, 20, 20), dark) > 500);    // QR modules
        // EAN-13 takes digits only, so ABC must lead to a red message in the box. Thin letters
        // cover few pixels, hence the low limit.
        QVERIFY(count(QRect(5, 30, 40, 20), reddish) > 10);  // the message of data EAN-13 cannot hold
        // The area lies 2 mm inside the picture's box and holds about 88 × 89 pixels. Painted at
        // its own size, the picture would give 16 red pixels at most, so passing 1000 proves that
        // it was scaled.
        QVERIFY(count(QRect(72, 32, 16, 16), reddish) > 1000); // the picture, scaled up
    }

    // With Qt's translations loaded its own dialogs speak Chinese; the preview opens at page width.
    void qtDialogsSpeakChineseAndThePreviewFitsTheWidth()
    {
        // The translations must be in place before the message box is built, because its standard
        // buttons get their texts when they are created.
        QVERIFY2(InstallQtTranslations(), "Qt's translations (qt6-translations-l10n) are not installed");
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("问题"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));

        PrintData data;
        const PrintFormat format = PrintFormat::parse("MEDDESK-PRINTFORMAT 1\npage size=A4\nband title height=10\n"
                                                      "text x=0 y=0 w=100 h=8 \"预览\"\n");
        const PrintRenderer renderer(LayOutPrint(format, data));
        bool seen = false;
        // Starts with a mode other than the expected one, so the comparison at the end fails if
        // the handler never reached the preview.
        QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
        bool fitChecked = false;
        QString fitText;
        // The preview is modal and its call returns only when it is closed, so the handler is
        // queued beforehand and runs in the dialog's own event loop. It may capture the locals by
        // reference because they outlive that call.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                zoom = view->zoomMode();
            // Qt gives the toolbar action this object name itself. Finding it by name does not
            // depend on the language, while its text is what the test wants to see translated.
            if (auto *fit = dialog->findChild<QAction *>(QStringLiteral("fitWidthAction"))) {
                fitChecked = fit->isChecked();
                fitText = fit->text();
            }
            // Closing the dialog lets the preview call return, so everything has to be read from
            // it before this.
            dialog->reject();
        });
        renderer.preview(nullptr, QStringLiteral("采购入库单"));
        QCOMPARE(zoom, QPrintPreviewWidget::FitToWidth);
        QVERIFY(fitChecked);
        QCOMPARE(fitText, QStringLiteral("适应宽度"));
        QVERIFY(seen);
    }

    // Checks the orientation twice, since image and PDF are produced by separate calls: the
    // picture must be wider than high, and the PDF must state a landscape A4 page size.
    void landscapeAndPortraitPages()
    {
        PrintData data;
        const PrintFormat landscape =
            PrintFormat::parse("MEDDESK-PRINTFORMAT 1\npage size=A4 orientation=landscape\nband title height=10\n");
        // A low resolution is enough here, as only the proportion of width to height is looked at.
        const QImage l = PrintRenderer(LayOutPrint(landscape, data)).pageImage(0, 30);
        QVERIFY(l.width() > l.height());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("l.pdf"));
        QVERIFY(PrintRenderer(LayOutPrint(landscape, data)).writePdf(pdf));
        QVERIFY(ReadBytes(pdf).startsWith("%PDF"));
        // 297 × 210 mm is 841.89 × 595.28 points.
        QProcess info;
        // pdfinfo belongs to poppler-utils like pdftotext. If it cannot be started,
        // waitForFinished returns false and the test fails at the next line.
        info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // The pattern accepts 841 or 842 points, with or without decimals, so a page size rounded
        // to whole points passes too. Width comes first, so a portrait page of 595 x 842 does not
        // match.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)?"))), qPrintable(out));
    }

    // Prints a grid through the quick table print and checks that a hidden column stays out of the
    // column list as well as the PDF. With 25 rows at 20 a page there are two pages.
    void tablePrintOfAGridLeavesHiddenColumnsOut()
    {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("器械编码"), QStringLiteral("成本均价"), QStringLiteral("器械名称")});
        // The hidden column's values all begin with 7.7, a string found neither in the codes nor
        // in the names, so one search at the end covers the whole column.
        for (int i = 1; i <= 25; ++i)
            model.appendRow({new QStandardItem(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'))),
                             new QStandardItem(QStringLiteral("7.7%1").arg(i)), new QStandardItem(QStringLiteral("器械%1").arg(i))});
        QTableView view;
        view.setModel(&model);
        // Has to come before GridRows, which takes the columns from the view as it stands at that
        // moment.
        view.setColumnHidden(1, true);

        PrintTableSpec spec;
        spec.title = QStringLiteral("器械资料一览");
        spec.pageHeader = QStringLiteral("打印人：张三");
        spec.pageFooter = QStringLiteral("康泰医疗");
        spec.rowsPerPage = 20;
        // Fills spec.columns from the visible columns and returns the matching rows, so the
        // specification is complete only after this call.
        const RowSet rows = GridRows(view, &spec.columns);
        QCOMPARE(spec.columns.size(), 2);
        // Index 1 now stands for the model's third column; the columns are numbered without a gap
        // for the hidden one.
        QCOMPARE(spec.columns[1].caption, QStringLiteral("器械名称"));
        QCOMPARE(rows.rowCount(), 25);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
        QString error;
        QVERIFY2(PrintTableToPdf(pdf, spec, rows, &error), qPrintable(error));
        const QString flat = Squeezed(PdfText(pdf));
        QCOMPARE(flat.count(QStringLiteral("器械资料一览")), 1);
        // The page header and the column captions are expected once on each of the two pages, the
        // title only on the first.
        QCOMPARE(flat.count(QStringLiteral("打印人：张三")), 2);
        // With the blanks removed, the footer text and the page number form one string, which
        // shows that they are printed next to each other.
        QVERIFY(flat.contains(QStringLiteral("康泰医疗第1页")));
        QVERIFY(flat.contains(QStringLiteral("康泰医疗第2页")));
        QCOMPARE(flat.count(QStringLiteral("器械编码")), 2);
        // The last row has to be there, which shows that the five rows left over after the first
        // twenty went on to the second page.
        QVERIFY(flat.contains(QStringLiteral("B025")));
        QVERIFY(flat.contains(QStringLiteral("器械25")));
        QVERIFY(!flat.contains(QStringLiteral("成本均价")));
        QVERIFY(!flat.contains(QStringLiteral("7.7")));
    }
};

// Supplies main with an application object and runs the slots. The class with Q_OBJECT is defined
// in a .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(PrintRendererTest)
#include "PrintRendererTest.moc"
