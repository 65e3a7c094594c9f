/*
 * ReadXlsx copies the needed entries out of the zip archive, parses shared strings and styles into
 * lists, and then walks the worksheet, whose cells refer to those lists by index; that is why the
 * worksheet comes last. Failure is reported through XlsxSheet::ok and not by an exception, so
 * callers check ok before they rely on the cells. Dates come back as plain serial numbers, which
 * SerialText turns into readable text.
 */
#pragma once

// Reads back what an .xlsx export wrote (first worksheet): cell values with their number
// formats, merged ranges and borders, through libzip and QXmlStreamReader.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <utility>

namespace meddesk::test {

struct XlsxCell {
    QString value;       // the text as stored: a number's digits, a string's text
    QString type;        // "n" number, "s"/"inlineStr"/"str" text, "" blank
    QString numFormat;   // the cell's number format code ("General" when none)
    bool bordered = false;
};

struct XlsxSheet {
    bool ok = false;
    // Holds an entry for each cell element in the worksheet, blank ones included, so contains()
    // tells a written blank from a cell that is not there.
    QMap<std::pair<int, int>, XlsxCell> cells;   // (row, column) from 1
    QStringList merges;                          // "A1:C1"
    QMap<int, double> columnWidths;              // column from 1
    int maxRow = 0;

    // Returns a copy, and a default XlsxCell for a position without an entry: empty value, type
    // and format, no border.
    const XlsxCell cell(int row, int column) const { return cells.value({row, column}); }
    QString text(int row, int column) const { return cell(row, column).value; }
};

// Returns the unpacked bytes of one entry, or an empty array when it is missing or cannot be read;
// callers can't tell these from an entry of length zero.
inline QByteArray ReadZipEntry(zip_t *z, const char *name)
{
    zip_stat_t st;
    // The size found here is that of the unpacked data and sets the length of the buffer below.
    if (zip_stat(z, name, 0, &st) != 0)
        return {};
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return {};
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    // Closed before the result is checked, so that a failed read releases the entry too.
    zip_fclose(f);
    if (n < 0)
        return {};
    // Cuts off the zero filling if fewer bytes were read than announced.
    data.resize(static_cast<qsizetype>(n));
    return data;
}

// "B12" → (12, 2)
inline std::pair<int, int> CellRef(const QString &ref)
{
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters count from A = 1 in base 26: "B" gives 2 and "AA" gives 1 * 26 + 1 = 27. An
        // empty reference ends as (0, 0).
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt(), col};
}

inline XlsxSheet ReadXlsx(const QString &path)
{
    XlsxSheet sheet;
    int err = 0;
    zip_t *z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z)
        return sheet;
    // The three arrays own their bytes, so the archive can be closed before any parsing starts.
    const QByteArray sheetXml = ReadZipEntry(z, "xl/worksheets/sheet1.xml");
    const QByteArray stringsXml = ReadZipEntry(z, "xl/sharedStrings.xml");
    const QByteArray stylesXml = ReadZipEntry(z, "xl/styles.xml");
    zip_close(z);
    // Only the worksheet is required. Without shared strings or styles the loops below end at once
    // and leave their lists empty.
    if (sheetXml.isEmpty())
        return sheet;

    QStringList shared;
    {
        QXmlStreamReader x(stringsXml);
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                // Appends because a string with mixed formatting is split into several t elements
                // within one si.
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }

    // Number formats and borders of each cell style index.
    QHash<int, QString> formatCodes{{0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
                                    {14, QStringLiteral("m/d/yyyy")}, {49, QStringLiteral("@")}};
    // One pass is enough because the parts of styles.xml have a fixed order: number formats and
    // borders come before cellXfs, so both tables are filled when the xf entries look them up.
    QList<QString> styleFormats;
    QList<bool> styleBorders;
    QList<bool> borderHasLine;
    {
        QXmlStreamReader x(stylesXml);
        // The same element names occur elsewhere in the styles, such as xf in cellStyleXfs;
        // counting those would shift the indexes that cells use.
        bool inXfs = false, inBorders = false, inBorder = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt")
                    formatCodes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(), x.attributes().value(QLatin1String("formatCode")).toString());
                else if (x.name() == u"cellXfs")
                    inXfs = true;
                else if (x.name() == u"borders")
                    inBorders = true;
                else if (inBorders && x.name() == u"border") {
                    inBorder = true;
                    // Each border gets its place in the list even without lines, because borderId
                    // counts them all. A side element with a style attribute then turns the entry
                    // to true.
                    borderHasLine << false;
                } else if (inBorder && !x.attributes().value(QLatin1String("style")).isEmpty())
                    borderHasLine.back() = true;
                else if (inXfs && x.name() == u"xf") {
                    styleFormats << formatCodes.value(x.attributes().value(QLatin1String("numFmtId")).toInt(), QStringLiteral("General"));
                    const int b = x.attributes().value(QLatin1String("borderId")).toInt();
                    styleBorders << (b < borderHasLine.size() && borderHasLine[b]);
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"cellXfs")
                    inXfs = false;
                else if (x.name() == u"borders")
                    inBorders = false;
                else if (x.name() == u"border")
                    inBorder = false;
            }
        }
    }

    QXmlStreamReader x(sheetXml);
    std::pair<int, int> at{0, 0};
    XlsxCell cell;
    bool inCell = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"c") {
                inCell = true;
                at = CellRef(x.attributes().value(QLatin1String("r")).toString());
                // Starts afresh so that nothing of the previous cell carries over into a blank
                // one.
                cell = XlsxCell();
                cell.type = x.attributes().value(QLatin1String("t")).toString();
                // A cell without an s attribute gives 0 and so takes the first style.
                const int s = x.attributes().value(QLatin1String("s")).toInt();
                cell.numFormat = s < styleFormats.size() ? styleFormats[s] : QStringLiteral("General");
                cell.bordered = s < styleBorders.size() && styleBorders[s];
            } else if (inCell && x.name() == u"v") {
                cell.value = x.readElementText();
                // A missing type attribute means a number in this format; it is filled in only
                // when there is a value, so blanks keep an empty type.
                if (cell.type.isEmpty())
                    cell.type = QStringLiteral("n");
                // For type "s" the stored value is an index into the shared strings; an index out
                // of range gives an empty text.
                if (cell.type == u"s")
                    cell.value = shared.value(cell.value.toInt());
            } else if (inCell && x.name() == u"t") {
                // Inline strings keep their text in t elements inside the cell, possibly in
                // several pieces.
                cell.value += x.readElementText();
            } else if (x.name() == u"mergeCell") {
                sheet.merges << x.attributes().value(QLatin1String("ref")).toString();
            } else if (x.name() == u"col") {
                const int min = x.attributes().value(QLatin1String("min")).toInt();
                const int max = x.attributes().value(QLatin1String("max")).toInt();
                // One col element can cover a range: min 2 and max 4 set the same width for
                // columns 2, 3 and 4.
                for (int c = min; c <= max; ++c)
                    sheet.columnWidths.insert(c, x.attributes().value(QLatin1String("width")).toDouble());
            }
        } else if (x.isEndElement() && x.name() == u"c") {
            sheet.cells.insert(at, cell);
            sheet.maxRow = qMax(sheet.maxRow, at.first);
            inCell = false;
        }
    }
    // Reflects the worksheet XML alone; parse errors in strings or styles show up as empty texts
    // or default formats instead.
    sheet.ok = !x.hasError();
    return sheet;
}

// An Excel date serial as "yyyy-MM-dd hh:mm:ss".
inline QString SerialText(const QString &serial)
{
    const double v = serial.toDouble();
    // A time of day is seldom exact as a fraction of a day: 14:30:15 is 52215 / 86400. Rounding to
    // whole seconds keeps it from slipping to 14:30:14.
    const qint64 secs = qRound64(v * 86400.0);
    // Excel counts a 29 February 1900 that never existed, so this start day fits its serials from
    // 1 March 1900 on: 61 days after it is 1900-03-01, as in Excel.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addSecs(secs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace meddesk::test
