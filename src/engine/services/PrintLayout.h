#pragma once

#include "base/RowSet.h"
#include "services/PrintFormat.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

namespace meddesk {

// The answer of a variable source that does not know a variable.
inline const QString kNoAnswer = QStringLiteral("empty");

// What a print reads: the header (its first row), the lines (one detail band each, in this
// order) and a source for every other variable. Bracketed names in the format's texts are
// answered in this order:
//   PAGE#, PAGES#, LINE# (line number from 1), LINES# (number of lines), ALLROWS (rows per
//   page), DATE, TIME; SUM(x), PAGESUM(x) (lines of the page so far; in the page footer the
//   page's subtotal), GROUPSUM(x) over a line column x;
//   <header>.x and <lines>.x (x with or without double quotes) from the data;
//   anything else from `variable`, which answers kNoAnswer for what it does not know (printed
//   empty).
struct PrintData {
    QString headerName = QStringLiteral("SQL_ZB");
    QString linesName = QStringLiteral("SQL_MX");
    RowSet header;
    RowSet lines;
    // Cost columns print empty (the user lacks the right to see cost).
    bool hideCost = false;
    QString extraCostColumns;
    std::function<QString(const QString &name, int line)> variable;
};

// One thing to paint, placed in millimetres from the paper's top-left corner, its text
// already filled in.
struct PrintItem {
    ElementKind kind = ElementKind::Text;
    QRectF rect;            // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;
    QString fontFamily;
    double fontSize = 10;
    bool bold = false, italic = false, underline = false;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    bool shrink = false;
    QString frame;
    double lineWidth = 0.2;
    QString fill;
    QString barcodeType;
    bool showText = true;
    QString imageFile;
    QByteArray imageData;
};

struct PrintPage {
    QList<PrintItem> items;
};

struct PrintLayout {
    double pageWidth = 210, pageHeight = 297;
    bool landscape = false;
    QList<PrintPage> pages;

    // The texts of a page in painting order, one per line (for checks and searches).
    QString pageText(int page) const;
};

// Places the bands of the format page by page and fills in every text. rowsPerPage above 0
// replaces the format's own. Throws PrintFormatError for a format that cannot be laid out.
PrintLayout LayOutPrint(const PrintFormat &format, const PrintData &data, int rowsPerPage = 0);

// Fills the bracketed names of one text; `answer` gets the name without brackets and returns
// the value, or nullopt to keep the text as written.
QString ExpandBrackets(const QString &text, const std::function<std::optional<QString>(const QString &)> &answer);

// A value as a print shows it: numbers in the general form or with `decimals` places,
// date-times as "yyyy-MM-dd" (and the time when it is not midnight).
QString PrintValueText(const QVariant &value, int decimals = -1);

// ---- Quick table print ---------------------------------------------------------------------

struct PrintTableColumn {
    QString field;
    QString caption;        // empty: the field name
    double width = 0;       // millimetres; 0 shares the free width by the column's content
    int decimals = -1;
};

// The title, page header and footer of a quick table print; alignments 0 left, 1 centred,
// any other value right. The footer is the text followed by four blanks and "第[PAGE#]页",
// or "第[PAGE#]页" alone.
struct PrintTableSpec {
    QString title;
    QString pageHeader;
    QString pageFooter;
    int headerAlign = 0;
    int titleAlign = 1;
    bool landscape = false;
    bool a3 = false;                 // A3 paper instead of A4
    int rowsPerPage = 0;
    QList<PrintTableColumn> columns; // empty: every column of the rows
};

// A format that prints the rows as a plain table with a caption row; the rows are the lines
// (SQL_MX) of the print.
PrintFormat BuildTableFormat(const PrintTableSpec &spec, const RowSet &rows);

} // namespace meddesk
