/*
 * Paints laid-out pages onto a printer, a PDF or an image, and runs the printing of a whole
 * document. Layouts are in millimetres; paintPage turns them into device dots from the resolution
 * of the device it paints on, so preview, paper and PDF share one drawing path. RenderPrintFile
 * reads a format file, lays it out on the data and wraps the result in a PrintRenderer.
 * PrintDocument chooses between the receipt printer and this renderer, and then between preview
 * and direct printing. A QPrinter must go through preparePrinter before print.
 */
#include "ui/kit/PrintRenderer.h"

#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "services/PrintFormat.h"
#include "services/Receipt.h"
#include "sql/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace meddesk {

namespace {

const QString kFailureCaption = QStringLiteral("提示：");

// The horizontal resolution serves both axes: 300 dpi gives 300 / 25.4 = 11.81 dots per
// millimetre.
double dotsPerMm(const QPainter &p)
{
    return p.device()->logicalDpiX() / 25.4;
}

// Gives the page size upright and expresses a wide page through the orientation: 297 x 210 becomes
// size 210 x 297, Landscape. Margins are zero because paintPage measures from the paper's corner.
// ExactMatch keeps an odd size as it is instead of taking a standard size near it.
QPageLayout pageLayoutOf(const PrintLayout &layout)
{
    const double w = std::min(layout.pageWidth, layout.pageHeight);
    const double h = std::max(layout.pageWidth, layout.pageHeight);
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const QPageLayout::Orientation o =
        layout.pageWidth > layout.pageHeight ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, o, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The format's families (a comma-separated list, the first that has a character draws it),
// then the program's print fonts. These draw every character with the glyph its own code
// point maps to, so the text of a PDF can be searched and copied as printed; the Noto CJK
// fonts, last, share glyphs with the radicals and substitute digits after Latin letters,
// which a PDF's text then loses.
QStringList printFamilies(const QString &family)
{
    QStringList families;
    for (const QString &f : family.split(u',', Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            families << f.trimmed();
    // The fallbacks are added after the format's own families and not twice: "DejaVu Sans" alone
    // becomes DejaVu Sans, Droid Sans Fallback, Noto Sans CJK SC.
    for (const QString &f : {QStringLiteral("DejaVu Sans"), QStringLiteral("Droid Sans Fallback"), QStringLiteral("Noto Sans CJK SC")})
        if (!families.contains(f))
            families << f;
    return families;
}

QFont fontOf(const PrintItem &item, double scale = 1)
{
    QFont f;
    f.setFamilies(printFamilies(item.fontFamily));
    // Qt refuses point sizes of zero or less, so 1 is the floor.
    f.setPointSizeF(std::max(item.fontSize * scale, 1.0));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    f.setUnderline(item.underline);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Whether the text takes no more room than the box at the font, laid out with the flags.
bool textFits(const QFont &font, const QRectF &box, int flags, const QString &text, QPaintDevice *device)
{
    // Measuring with the device's own metrics matters, because the same point size takes a
    // different number of dots at another resolution. The slack of 1% of the line height absorbs
    // rounding, so a text that just fills its box isn't shrunk or reported as cut.
    const QFontMetricsF metrics(font, device);
    const QRectF need = metrics.boundingRect(QRectF(QPointF(0, 0), box.size()), flags, text);
    const double slack = 0.01 * metrics.height();
    return need.width() <= box.width() + slack && need.height() <= box.height() + slack;
}

// The font a text is drawn with: the item's own, or with shrink the largest size down to
// kSmallestShrunk points at which it fits its box (wrapped when the item wraps).
constexpr double kSmallestShrunk = 3.0;
QFont fittedFont(const PrintItem &item, const QRectF &box, int flags, QPaintDevice *device)
{
    QFont font = fontOf(item);
    if (!item.shrink || textFits(font, box, flags, item.text, device))
        return font;
    // Halves the range between a size taken as fitting and one known to be too large. From 10
    // points the range is 3 to 10 and the first try is 6.5; eight halvings bring the gap of 7
    // below 0.05. low ends as the largest size that passed, or as 3 if none did, in which case the
    // text may still overflow.
    double low = kSmallestShrunk, high = font.pointSizeF();
    for (int i = 0; i < 12 && high - low > 0.05; ++i) {
        const double mid = (low + high) / 2;
        font.setPointSizeF(mid);
        if (textFits(font, box, flags, item.text, device))
            low = mid;
        else
            high = mid;
    }
    font.setPointSizeF(low);
    return font;
}

Qt::Alignment alignmentOf(const PrintItem &item)
{
    Qt::Alignment a;
    switch (item.align) {
    case HAlign::Left:
        a |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        a |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        a |= Qt::AlignRight;
        break;
    }
    switch (item.valign) {
    case VAlign::Top:
        a |= Qt::AlignTop;
        break;
    case VAlign::Middle:
        a |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        a |= Qt::AlignBottom;
        break;
    }
    return a;
}

// The text's room inside its box: framed texts keep clear of the frame.
QRectF textBox(const PrintItem &item, const QRectF &rect, double dotsPerMm)
{
    // Keeps 0.6 mm free at the left and right edges, about 7 dots at 300 dpi; top and bottom
    // aren't moved.
    const double pad = item.frame.isEmpty() ? 0 : 0.6 * dotsPerMm;
    return rect.adjusted(pad, 0, -pad, 0);
}

int textFlags(const PrintItem &item)
{
    int flags = static_cast<int>(alignmentOf(item));
    if (item.wrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QPen penOf(double widthMm, double dpmm)
{
    QPen pen(Qt::black);
    // Stops thin lines from fading out on coarse devices: 0.1 mm at 96 dpi is 0.38 dots and is
    // raised to 0.5.
    pen.setWidthF(std::max(widthMm * dpmm, 0.5));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

int symbologyOf(const QString &type)
{
    if (type == u"code39")
        return BARCODE_CODE39;
    if (type == u"ean13")
        return BARCODE_EANX;
    if (type == u"qrcode")
        return BARCODE_QRCODE;
    if (type == u"datamatrix")
        return BARCODE_DATAMATRIX;
    if (type == u"pdf417")
        return BARCODE_PDF417;
    if (type == u"gs1-128")
        return BARCODE_GS1_128;
    // An empty or unlisted type is drawn as Code 128. The comparisons above are case-sensitive.
    return BARCODE_CODE128;
}

// Encodes the text with Zint into a list of vector shapes and paints these scaled into the box, so
// the bars stay sharp at any resolution. The symbol owns the vector and its strings, and the
// unique_ptr frees them when the method ends.
void paintBarcode(QPainter &p, const PrintItem &item, const QRectF &rect)
{
    if (item.text.isEmpty())
        return;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return;
    symbol->symbology = symbologyOf(item.barcodeType);
    // A GS1-128 symbol takes its element string with the AIs in parentheses: "(01)...(10)...".
    symbol->input_mode = symbol->symbology == BARCODE_GS1_128 ? (GS1_MODE | GS1PARENS_MODE) : UNICODE_MODE;
    symbol->show_hrt = item.showText ? 1 : 0;
    const QByteArray data = item.text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                                     static_cast<int>(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and the symbol is still drawn. An error prints Zint's
    // message in red in place of the barcode, so a bad value is noticed on the page. The size
    // check also protects the divisions below from zero.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        p.save();
        p.setPen(Qt::red);
        p.setFont(fontOf(item, 0.8));
        p.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("条码错误：") + QString::fromUtf8(symbol->errtxt));
        p.restore();
        return;
    }
    const zint_vector *v = symbol->vector;
    // One factor for both directions keeps the proportions, and the rest of the box is split
    // evenly. A 200 x 100 vector in a 400 x 300 box gets min(2, 3) = 2, becomes 400 x 200 and
    // starts 50 below the top.
    const double scale = std::min(rect.width() / v->width, rect.height() / v->height);
    const double ox = rect.left() + (rect.width() - v->width * scale) / 2;
    const double oy = rect.top() + (rect.height() - v->height * scale) / 2;
    p.save();
    p.setPen(Qt::NoPen);
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next) {
        p.setBrush(r->colour == 8 ? Qt::white : Qt::black);
        p.drawRect(QRectF(ox + r->x * scale, oy + r->y * scale, r->width * scale, r->height * scale));
    }
    // Circles are painted in list order, so a white one laid over a black one leaves a ring.
    for (const zint_vector_circle *c = v->circles; c; c = c->next) {
        p.setBrush(c->colour ? Qt::white : Qt::black);
        const double d = c->diameter * scale;
        p.drawEllipse(QPointF(ox + c->x * scale, oy + c->y * scale), d / 2, d / 2);
    }
    p.setBrush(Qt::black);
    for (const zint_vector_hexagon *h = v->hexagons; h; h = h->next) {
        const double d = h->diameter * scale;
        p.drawEllipse(QPointF(ox + h->x * scale, oy + h->y * scale), d / 2, d / 2);
    }
    p.setPen(Qt::black);
    for (const zint_vector_string *s = v->strings; s; s = s->next) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        QFont f;
        f.setFamilies(printFamilies(item.fontFamily));
        // The size is already in device dots, hence pixels; a point size would be scaled by the
        // resolution once more.
        f.setPixelSize(std::max(1, static_cast<int>(s->fsize * scale)));
        p.setFont(f);
        const double w = std::max<double>(s->width, v->width) * scale;
        const double x = ox + s->x * scale;
        const double y = oy + s->y * scale;
        // The box reaches a fifth of the font size below y: with a size of 10 and y at 100 it
        // spans 90 to 102. x is the middle of the text unless halign is 1 (left edge) or 2 (right
        // edge), for which the box is moved. TextDontClip lets a string wider than the box print
        // in full.
        QRectF box(x - w / 2, y - s->fsize * scale, w, s->fsize * scale * 1.2);
        Qt::Alignment a = Qt::AlignHCenter | Qt::AlignBottom;
        if (s->halign == 1) {
            box.moveLeft(x);
            a = Qt::AlignLeft | Qt::AlignBottom;
        } else if (s->halign == 2) {
            box.moveRight(x);
            a = Qt::AlignRight | Qt::AlignBottom;
        }
        p.drawText(box, a | Qt::TextDontClip, text);
    }
    p.restore();
}

} // namespace

PrintRenderer::PrintRenderer(PrintLayout layout, QString imageFolder)
    : m_layout(std::move(layout)), m_imageFolder(std::move(imageFolder))
{
}

// Pages count from 0, and a number out of range paints nothing. Items are painted in list order,
// so later ones cover earlier ones. The outer save and restore give the painter back with the
// caller's pen, brush and hints.
void PrintRenderer::paintPage(QPainter &p, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const double k = dotsPerMm(p);
    auto toDots = [k](const QRectF &mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PrintItem &item : m_layout.pages[page].items) {
        const QRectF rect = toDots(item.rect);
        switch (item.kind) {
        case ElementKind::Text: {
            if (!item.frame.isEmpty()) {
                p.setPen(penOf(item.lineWidth, k));
                if (item.frame.contains(u'L'))
                    p.drawLine(rect.topLeft(), rect.bottomLeft());
                if (item.frame.contains(u'T'))
                    p.drawLine(rect.topLeft(), rect.topRight());
                if (item.frame.contains(u'R'))
                    p.drawLine(rect.topRight(), rect.bottomRight());
                if (item.frame.contains(u'B'))
                    p.drawLine(rect.bottomLeft(), rect.bottomRight());
            }
            if (item.text.isEmpty())
                break;
            p.setPen(Qt::black);
            const QRectF inner = textBox(item, rect, k);
            const int flags = textFlags(item);
            p.setFont(fittedFont(item, inner, flags, p.device()));
            // The clip is the full box, not the padded one, and cuts off what even the smallest
            // shrunk font can't fit. The inner save and restore end it here, or the items after
            // this one would be clipped too.
            p.save();
            p.setClipRect(rect);
            p.drawText(inner, flags, item.text);
            p.restore();
            break;
        }
        case ElementKind::Line:
            p.setPen(penOf(item.lineWidth, k));
            // The line is the diagonal of its rectangle: height 0 gives a horizontal line, width 0
            // a vertical one.
            p.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case ElementKind::Box:
            p.setPen(item.lineWidth > 0 ? penOf(item.lineWidth, k) : QPen(Qt::NoPen));
            p.setBrush(item.fill.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor(item.fill)));
            p.drawRect(rect);
            // Resets the fill so that it doesn't carry over to shapes painted later.
            p.setBrush(Qt::NoBrush);
            break;
        case ElementKind::Image: {
            // Embedded data wins over a file name. For a file, the directory part is dropped and
            // the name is looked up in the image folder, so "pics/logo.png" is read as logo.png
            // there. An image that can't be loaded leaves its place empty.
            QImage image;
            if (!item.imageData.isEmpty())
                image.loadFromData(item.imageData);
            else if (!m_imageFolder.isEmpty() && !item.imageFile.isEmpty())
                image.load(QDir(m_imageFolder).filePath(QFileInfo(item.imageFile).fileName()));
            if (image.isNull())
                break;
            const QSizeF fitted = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            const QRectF target(rect.left() + (rect.width() - fitted.width()) / 2,
                                rect.top() + (rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
            p.drawImage(target, image);
            break;
        }
        case ElementKind::Barcode:
            paintBarcode(p, item, rect);
            break;
        }
    }
    p.restore();
}

// Lists the texts that would be cut off on a page at the given resolution. It goes through the
// same textBox, textFlags and fittedFont steps as paintPage; a change to how text is placed there
// must be made here too, or the two will disagree.
QStringList PrintRenderer::cutTexts(int page, double dpi) const
{
    QStringList cut;
    if (page < 0 || page >= pageCount())
        return cut;
    // Nothing is painted on this single pixel; it exists to give the font metrics a device with
    // the wanted resolution. Qt takes dots per metre, so 300 dpi becomes 300 / 0.0254 = 11811.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    const double k = dpi / 25.4;
    for (const PrintItem &item : m_layout.pages[page].items) {
        if (item.kind != ElementKind::Text || item.text.isEmpty())
            continue;
        const QRectF rect(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k, item.rect.height() * k);
        const QRectF inner = textBox(item, rect, k);
        const int flags = textFlags(item);
        if (!textFits(fittedFont(item, inner, flags, &device), inner, flags, item.text, &device))
            cut << item.text;
    }
    return cut;
}

void PrintRenderer::preparePrinter(QPrinter &printer) const
{
    // Full-page mode puts the origin at the paper's edge instead of at the printable area, as
    // paintPage expects.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(m_layout));
}

// Both ends are included. The painter starts on an open first page, so newPage comes between pages
// only; calling it for the first one would put out a blank sheet.
void PrintRenderer::paintPages(QPainter &painter, QPagedPaintDevice &device, int from, int to) const
{
    for (int n = from; n <= to; ++n) {
        if (n > from)
            device.newPage();
        paintPage(painter, n);
    }
}

void PrintRenderer::print(QPrinter &printer) const
{
    // Leaves before the painter begins, so an empty layout starts no print job.
    if (pageCount() == 0)
        return;
    int from = 0;
    int to = pageCount() - 1;
    // The printer's range counts from 1, with 0 for not set. Pages 2 to 3 become indexes 1 to 2; 4
    // to 9 of a five-page document is clamped to 3 to 4. The lower bound for the second clamp is
    // from, so at least one page is printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage() - 1, 0, to);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : to, from, to);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    paintPages(painter, printer, from, to);
    painter.end();
}

bool PrintRenderer::writePdf(const QString &path, QString *error) const
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    // Page size and resolution have to be set before the painter begins, since the first page is
    // opened then.
    writer.setPageLayout(pageLayoutOf(m_layout));
    writer.setTitle(QFileInfo(path).completeBaseName());
    writer.setCreator(QStringLiteral("MedDesk"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("PDF 文件(%1)写不进去。").arg(path);
        return false;
    }
    // With no pages the range is 0 to 0 and paintPage draws nothing, so the file holds one blank
    // page.
    paintPages(painter, writer, 0, std::max(pageCount() - 1, 0));
    painter.end();
    return true;
}

QImage PrintRenderer::pageImage(int page, double dpi) const
{
    const double k = dpi / 25.4;
    // A4 at 96 dpi comes to 794 x 1123 pixels. At least one pixel each way keeps the image valid
    // for a painter to open.
    QImage image(QSize(std::max(1, qRound(m_layout.pageWidth * k)), std::max(1, qRound(m_layout.pageHeight * k))),
                 QImage::Format_RGB32);
    // Must be set before the painter is created: paintPage reads its scale, and Qt its font sizes,
    // from the image's resolution.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds undefined pixels, and paintPage doesn't paint a background.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
    painter.end();
    return image;
}

bool PrintRenderer::preview(QWidget *parent, const QString &title) const
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : title + QStringLiteral(" - 打印预览"));
    // The dialog asks for the pages both to show them and to print them, so both go through
    // print(), which applies a page range chosen in the dialog. Capturing this is sound because
    // the dialog ends before the method returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { print(*p); });
    // The page opens at its full width (through the dialog's own button, so it shows checked).
    if (auto *fit = dialog.findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fit->trigger();
    else if (auto *view = dialog.findChild<QPrintPreviewWidget *>())
        view->fitToWidth();
    // The dialog accepts once its print action printed the pages.
    return dialog.exec() == QDialog::Accepted;
}

// Gives no value when the format can't be read or laid out; the user has then already seen the
// reason, so callers needn't report it again. Images named in the format are looked for in the
// format file's own folder.
std::optional<PrintRenderer> RenderPrintFile(const QString &path, const PrintData &data, int rowsPerPage)
{
    try {
        const PrintFormat format = PrintFormat::load(path);
        return PrintRenderer(LayOutPrint(format, data, rowsPerPage), QFileInfo(path).absolutePath());
    } catch (const PrintFormatError &e) {
        showMessage(MessageKind::Warning, e.message(), kFailureCaption);
    }
    return std::nullopt;
}

// The return value and *printed answer different questions. False means there was no format or
// something failed. True with *printed false means a preview was closed without printing. printed
// may be null, and it is set to false up front so that early returns leave it so.
bool PrintDocument(QWidget *parent, Connection &db, const ResolvedPrintFormat &format, const RowSet &header,
                   const RowSet &lines, const QString &title, const Decimal &total, const PrintContext &ctx,
                   const std::function<QString(const QString &name, int line)> &own, bool *printed)
{
    if (printed)
        *printed = false;
    if (format.file.isEmpty())
        return false;
    // A copy count of 0 or less still prints once.
    const int copies = std::max(format.copies, 1);
    if (IsReceiptFormatFile(format.file)) {
        ReceiptFormat receipt;
        try {
            receipt = ReceiptFormat::load(format.file);
        } catch (const ServiceError &e) {
            showMessage(MessageKind::Warning, e.message(), kFailureCaption);
            return false;
        }
        // Copies are sent one after another, and the first failure stops the loop. If the second
        // of three fails, one receipt is already out, yet the result is false and *printed stays
        // false.
        for (int i = 0; i < copies; ++i)
            if (!PrintReceipt(db, header, lines, receipt, ctx, DefaultIni()))
                return false;
        if (printed)
            *printed = true;
        return true;
    }

    DocumentVariables variables(db, header, lines, total, title, ctx);
    PrintData data;
    data.header = header;
    data.lines = lines;
    data.hideCost = !ctx.maySeeCost;
    data.extraCostColumns = kPrintExtraCostColumns;
    data.variable = variables.source();
    // The caller's function is asked first for every variable; kNoAnswer from it passes the
    // question on to the document's own variables. An empty answer different from kNoAnswer counts
    // as an answer.
    if (own)
        data.variable = [own, document = variables.source()](const QString &name, int line) {
            const QString answer = own(name, line);
            return answer == kNoAnswer ? document(name, line) : answer;
        };
    std::optional<PrintRenderer> renderer = RenderPrintFile(format.file, data, format.rows);
    if (!renderer)
        return false;
    if (format.preview) {
        const bool done = renderer->preview(parent, title);
        if (printed)
            *printed = done;
        return true;
    }
    // print() returns nothing, so a computer without a printer is caught here, where the user can
    // be told.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        showMessage(MessageKind::Warning, QStringLiteral("打印失败！原因：没有安装打印机。"), kFailureCaption);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    renderer->preparePrinter(printer);
    printer.setCopyCount(copies);
    printer.setDocName(title);
    renderer->print(printer);
    if (printed)
        *printed = true;
    return true;
}

} // namespace meddesk
