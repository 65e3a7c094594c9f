#pragma once

#include "services/ServiceError.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace meddesk {

// A print-format file that cannot be read: the text says which line and what is wrong.
class PrintFormatError : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// The program's own print-format file: a versioned, line-oriented UTF-8 text of bands
// (title, page header, column header, group header, detail, group footer, page footer,
// summary) holding elements (text with [variables] and fields, lines, boxes, images and
// barcodes) placed in millimetres on a page of a given size and margins. The format is
// described in resources/printformats/README.md; PrintFormat::parse is its one reader and
// toText its one writer.
//
// Documents, reports and GSP records all print through this one format, whichever
// extension the registries name (".mpf", and the older ".frf" and ".rmf"); any other
// extension names a receipt format (".kqf").

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, PageFooter, Summary };
enum class ElementKind { Text, Line, Box, Image, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct PrintFont {
    QString family;         // empty: the format's font
    double size = 0;        // points; 0: the format's size
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct PrintElement {
    ElementKind kind = ElementKind::Text;
    int line = 0;           // the line of the file it was read from
    // Position and size in millimetres from the band's top-left corner. A line runs from
    // (x, y) to (x + w, y + h).
    double x = 0, y = 0, w = 0, h = 0;
    QString text;           // text: the template; barcode: the data template
    PrintFont font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    bool shrink = false;    // text: a text too long for its box is drawn smaller until it fits
    QString frame;          // text: the sides drawn around it, any of "LTRB"
    double lineWidth = 0.2; // line, box and frame width in millimetres
    int decimals = -1;      // text: places of the numbers it shows; -1 the general form
    QString fill;           // box: "#rrggbb", empty for none
    QString barcodeType;    // barcode: code128, code39, ean13, qrcode, datamatrix, pdf417, gs1-128
    bool showText = true;   // barcode: the human-readable text under the bars
    QString imageFile;      // image: a bare file name beside the format file
    QByteArray imageData;   // image: the picture itself (base64 in the file)
};

struct PrintBand {
    BandKind kind = BandKind::Detail;
    int line = 0;
    double height = 0;      // millimetres
    QString groupField;     // group bands: the line column whose change starts a new group
    QList<PrintElement> elements;
};

struct PrintFormat {
    static constexpr int kVersion = 1;
    static inline const QByteArray kMagic = QByteArrayLiteral("MEDDESK-PRINTFORMAT");

    int version = kVersion;
    QString name;
    // The paper as it lies when printed (a landscape A4 is 297 wide).
    double pageWidth = 210, pageHeight = 297;
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString fontFamily = QStringLiteral("DejaVu Sans,Droid Sans Fallback"); // a list, first found first
    double fontSize = 10;
    int rowsPerPage = 0;    // detail rows on a page; 0 as many as fit
    QList<PrintBand> bands;

    const PrintBand *band(BandKind kind) const;
    double contentWidth() const { return pageWidth - marginLeft - marginRight; }
    double contentHeight() const { return pageHeight - marginTop - marginBottom; }

    // Reads a format; throws PrintFormatError naming the line and the fault.
    static PrintFormat parse(const QByteArray &text);
    // Reads a file; the error names the file too.
    static PrintFormat load(const QString &path);
    QByteArray toText() const;
    // Writes the file; throws PrintFormatError when it cannot.
    void save(const QString &path) const;
};

QString BandKindName(BandKind kind);

// The extensions of the program's own format: ".mpf", ".frf", ".rmf" (any letter case).
bool IsPrintFormatFile(const QString &path);
// Every other non-empty name is a receipt format.
bool IsReceiptFormatFile(const QString &path);
inline const QString kPrintFormatExtension = QStringLiteral("mpf");

} // namespace meddesk
