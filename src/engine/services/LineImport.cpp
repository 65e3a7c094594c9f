/*
 * Turns the worksheet "Sheet1" of an .xlsx or .xls workbook into a Sheet of texts and carries its
 * rows into a RowSet by way of a stored column mapping. Both readers only collect a sparse
 * SheetCells; sheetFromCells then applies the same rules for captions, width and end of data to
 * either format. ResolveImportMapping turns captions into column indices of one particular Sheet,
 * so ImportSheetRows must be given that same Sheet. Errors leave as std::runtime_error through
 * fail(), and the local Closer structs release the file handles on the way out.
 */
#include "services/LineImport.h"

#include "base/DateText.h"
#include "base/Messages.h"
#include "base/Rounding.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <freexl.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QXmlStreamReader>

#include <cmath>
#include <stdexcept>

namespace meddesk {

namespace {

const QString kSheetName = QStringLiteral("Sheet1");
// Every number column of the catalogue is numeric(18,4).
constexpr int kNumberPrecision = 18;
// Four of the 18 digits stand after the point, which leaves 14 before it.
constexpr int kNumberScale = 4;

// The text goes into the exception as UTF-8, so whoever shows what() has to decode it as UTF-8.
[[noreturn]] void fail(const QString &reason)
{
    throw std::runtime_error(reason.toStdString());
}

// The largest part of a workbook read into memory.
constexpr qsizetype kMaxPartSize = qsizetype(256) << 20;
// The last column (XFD) and row of a worksheet.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

[[noreturn]] void failDamaged(const QString &part, const QXmlStreamReader &xml)
{
    fail(QStringLiteral("工作簿的[%1]已损坏(第%2行：%3)").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
}

// A text of the file shown in a message: cut short, since a damaged file may hold anything.
QString shown(QStringView text)
{
    return text.size() > 40 ? text.left(40).toString() + QStringLiteral("…") : text.toString();
}

// Gives an empty array for an absent optional part. An XML reader over empty data ends at once, so
// the callers' loops find nothing and their defaults stand.
QByteArray zipEntry(zip_t *z, const char *name, bool required)
{
    const zip_int64_t index = zip_name_locate(z, name, 0);
    if (index < 0) {
        if (required)
            fail(QStringLiteral("工作簿缺少[%1]").arg(QString::fromUtf8(name)));
        return {};
    }
    zip_file_t *f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f)
        fail(QStringLiteral("无法读取[%1]").arg(QString::fromUtf8(name)));
    // Declared only after the null check, so zip_fclose always gets an open entry, also when the
    // loop below throws.
    struct Closer {
        zip_file_t *f;
        ~Closer() { zip_fclose(f); }
    } closer{f};
    // Read to the end rather than trusting the size the directory claims.
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0)
            fail(QStringLiteral("无法读取[%1]").arg(QString::fromUtf8(name)));
        if (n == 0)
            break;
        // Tested before the append, so the buffer never grows past the limit; a part of exactly
        // that size still passes.
        if (data.size() + n > kMaxPartSize)
            fail(QStringLiteral("工作簿的[%1]过大，无法读取").arg(QString::fromUtf8(name)));
        data.append(buffer, static_cast<qsizetype>(n));
    }
    return data;
}

struct CellAddress {
    int row = 0;    // from 0
    int column = 0; // from 0
};

// "B12" → row 11, column 1: one to three capital letters up to XFD, then a row number from 1 to
// 1048576 without leading zeros, nothing else.
CellAddress parseCellRef(QStringView ref)
{
    qsizetype i = 0;
    // Lower-case ASCII letters are taken into the letter part too, so that "b12" is refused by the
    // capital check below.
    while (i < ref.size() && ref[i].unicode() < 128 && ref[i].isLetter())
        ++i;
    const QStringView letters = ref.left(i);
    const QStringView digits = ref.mid(i);
    // The limit of seven digits admits 1048576 and keeps toInt below from overflowing.
    bool digitsOk = !digits.isEmpty() && digits.size() <= 7 && digits[0] != u'0';
    for (const QChar ch : digits)
        digitsOk = digitsOk && ch >= u'0' && ch <= u'9';
    bool upper = !letters.isEmpty();
    for (const QChar ch : letters)
        upper = upper && ch >= u'A' && ch <= u'Z';
    if (!upper || !digitsOk)
        fail(QStringLiteral("单元格引用[%1]无效").arg(shown(ref)));
    // Checked before the sum below, which would overflow an int for a long run of letters.
    if (letters.size() > 3)
        fail(QStringLiteral("单元格[%1]超出了工作表的最后一列[XFD]").arg(shown(ref)));
    // Base 26 with digits 1 to 26 and no zero: "AB" gives 1 * 26 + 2 = 28, which is column 27
    // counted from 0. "XFD" gives 16384, just inside the limit.
    int column = 0;
    for (const QChar ch : letters)
        column = column * 26 + (ch.unicode() - u'A' + 1);
    if (column > kMaxColumns)
        fail(QStringLiteral("单元格[%1]超出了工作表的最后一列[XFD]").arg(shown(ref)));
    const int row = digits.toInt();
    if (row > kMaxRows)
        fail(QStringLiteral("单元格[%1]超出了工作表的最后一行[1048576]").arg(shown(ref)));
    return {row - 1, column - 1};
}

// The reverse of parseCellRef. As the letters have no zero, 1 is taken off before each division:
// column 27 starts at c = 28, gives "B", goes on with c = 1, gives "A" and ends as "AB".
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// Whole values are written without point or exponent, so 12.0 becomes "12", which an Integer
// column can convert. The 1e15 bound also keeps the cast in range. Other values get 15 significant
// digits, which hides binary noise: 0.30000000000000004 becomes "0.3".
QString numberText(double v)
{
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

// What a number format shows: a plain number, a date (with or without its time) or a time of day.
enum class NumberKind { Plain, Date, Time };

NumberKind builtInKind(int id)
{
    // The time ids come first because most of them also lie inside the date ranges tested below;
    // 22, a date with its time, is left to those ranges.
    switch (id) {
    case 18: case 19: case 20: case 21: case 32: case 33: case 34: case 35: case 45: case 46: case 47:
    case 55: case 56:
        return NumberKind::Time;
    default:
        break;
    }
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return NumberKind::Date;
    return NumberKind::Plain;
}

// The kind of a format code: its year, day, month, hour and second codes outside quoted texts,
// escaped characters and bracketed colours or locales.
NumberKind formatKind(QStringView code)
{
    // The letter m may mean month or minute, so it is noted apart and decides only when no other
    // code was found.
    bool date = false, month = false, time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i].toLower();
        if (ch == u'"') {
            while (++i < code.size() && code[i] != u'"') {
            }
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            // The character after one of these is literal, padding or fill, so the d in "\d" must
            // not count as a day.
            ++i;
        } else if (ch == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            // Without a closing bracket the length -1 takes the rest of the code, and the scan
            // ends there.
            const QString inner = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toString().toLower();
            // Only a bracket holding one repeated letter counts: "[hh]" is elapsed time, "[red]"
            // and "[$-409]" are not.
            if (!inner.isEmpty() && (inner.count(inner[0]) == inner.size()) && QStringLiteral("hms").contains(inner[0]))
                time = true; // elapsed [h], [mm], [ss]
            i = close < 0 ? code.size() : close;
        } else if (ch == u'y' || ch == u'd') {
            date = true;
        } else if (ch == u'm') {
            month = true;
        } else if (ch == u'h' || ch == u's') {
            time = true;
        }
    }
    // Date outranks time, so "yyyy-mm-dd hh:mm" is a Date. "mm:ss" is a Time because of its s, and
    // "mmm" alone is a Date.
    if (date)
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    return month ? NumberKind::Date : NumberKind::Plain;
}

// The number formats of the cell styles (cellXfs) of styles.xml, by style index.
QList<NumberKind> styleKinds(const QByteArray &stylesXml)
{
    // Looked up while the same pass is still running, which works because the format puts numFmts
    // ahead of cellXfs.
    QHash<int, NumberKind> custom;
    QList<NumberKind> kinds;
    QXmlStreamReader xml(stylesXml);
    // cellStyleXfs holds xf elements as well; counting those would shift the indices that the
    // cells' s attribute refers to.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement && xml.name() == u"numFmt") {
            custom.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                          formatKind(xml.attributes().value(QStringLiteral("formatCode"))));
        } else if (t == QXmlStreamReader::StartElement && xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (t == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellXfs = false;
        } else if (t == QXmlStreamReader::StartElement && xml.name() == u"xf" && inCellXfs) {
            const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
            // A format defined in the file wins over the built-in meaning of the same id.
            kinds << custom.value(id, builtInKind(id));
        }
    }
    return kinds;
}

// The text of a date serial number (days since the workbook's base, the fraction the time);
// empty when the serial is no date.
QString serialText(double serial, bool base1904, NumberKind kind)
{
    // Also turns away NaN and keeps the cast to whole days in range; the last day of the year 9999
    // is serial 2958465 in the 1900 system.
    if (!std::isfinite(serial) || serial < 0 || serial >= 3e6)
        return {};
    qint64 days = static_cast<qint64>(std::floor(serial));
    qint64 seconds = std::llround((serial - std::floor(serial)) * 86400.0);
    // Rounding may reach a full day: a fraction of 0.999999 rounds to 86400 seconds, which QTime
    // cannot hold, so it moves on to the next midnight.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // The 1900 system counts a 29 February 1900, so the base shifts by a day around serial 60: 59
    // is 1899-12-31 plus 59 days, 1900-02-28, and 61 is 1899-12-30 plus 61 days, 1900-03-01. In
    // the 1904 system serial 0 is 1904-01-01 and no shift is needed.
    QDate date;
    if (base1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days == 60)
        return {}; // 29 February 1900, a day the 1900 base counts that never was
    else
        date = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    if (!date.isValid() || date.year() > 9999)
        return {};
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    // The day is left out only for a time format with a serial below one day: 0.5 gives 12:00:00.
    if (kind == NumberKind::Time && days == 0)
        return TimeText(time);
    return seconds == 0 ? DateText(date) : DateTimeText(QDateTime(date, time));
}

// A sheet as read: each row's cells (column from 0, text) in the order the file has them, and the
// cells that could not be read.
struct SheetCells {
    // Keyed by worksheet row from 0, so the captions are row 0. A row without an entry counts as
    // empty, and of two entries for one column the later wins.
    QMap<int, QList<std::pair<int, QString>>> rows;
    // Keyed by worksheet row and column, unlike Sheet::unreadable, which counts data rows. The
    // order by row, then column, is what the lowerBound search in sheetFromCells relies on.
    QMap<std::pair<int, int>, QString> unreadable;
};

// The most cells a sheet may hand on (captions × data rows).
constexpr qint64 kMaxSheetCells = qint64(16) << 20;

// Row 1 gives the captions (up to the last one not empty), the rows below are the data down to
// the first empty row; a cell right of the last caption takes no part.
Sheet sheetFromCells(const SheetCells &read)
{
    Sheet sheet;
    // Without a caption's text neither the width nor the mapping can be settled, so an unreadable
    // cell in row 1 ends the import, whatever its column.
    for (auto it = read.unreadable.constBegin(); it != read.unreadable.constEnd(); ++it)
        if (it.key().first == 0)
            fail(it.value());
    const QList<std::pair<int, QString>> first = read.rows.value(0);
    // Empty captions between filled ones keep their place: "A", "", "C" gives width 3, so caption
    // indices stay equal to worksheet columns.
    int width = 0;
    for (const auto &[column, text] : first)
        if (!text.isEmpty())
            width = qMax(width, column + 1);
    for (int c = 0; c < width; ++c)
        sheet.captions << QString();
    for (const auto &[column, text] : first)
        if (column < width)
            sheet.captions[column] = text;
    // Past the last stored row value(r) is an empty list, so the loop ends without a row count.
    for (int r = 1;; ++r) {
        const QList<std::pair<int, QString>> cells = read.rows.value(r);
        // The first problem at or after this row; it belongs to the row only if its key says so.
        const auto problems = read.unreadable.lowerBound({r, 0});
        const bool hasProblem = problems != read.unreadable.constEnd() && problems.key().first == r;
        // A row whose only content is a formula without a result must not pass for the end of the
        // data, or the rows below it would be dropped silently.
        bool empty = !hasProblem;
        for (const auto &cell : cells)
            empty = empty && cell.second.isEmpty();
        if (empty)
            break; // data ends at the first empty row
        // Each row is filled out to the full width, so a small file with a far-off caption could
        // use a great deal of memory. With a caption in column XFD the limit leaves 1024 data
        // rows.
        if (qint64(r) * width > kMaxSheetCells)
            fail(QStringLiteral("工作表的数据过多，无法导入"));
        QStringList row;
        row.reserve(width);
        for (int c = 0; c < width; ++c)
            row << QString();
        for (const auto &[column, text] : cells)
            if (column < width)
                row[column] = text;
        // Must run before the row is appended: until then sheet.rows.size() is this row's data
        // index, so worksheet row 1 is stored as data row 0.
        for (auto it = problems; it != read.unreadable.constEnd() && it.key().first == r; ++it)
            if (it.key().second < width)
                sheet.unreadable.insert({static_cast<int>(sheet.rows.size()), it.key().second}, it.value());
        sheet.rows << row;
    }
    return sheet;
}

} // namespace

// The row is a data row counted from 0, the same index as in rows, not a worksheet row.
QString Sheet::unreadableCell(int row, int column) const
{
    return unreadable.value({row, column});
}

// The parts are read in the order they depend on each other: the workbook names the sheet's
// relationship id, the relationships give its part, and the shared strings and styles must be at
// hand before cells can be turned into text.
Sheet ReadXlsxSheet(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        fail(QStringLiteral("文件不是有效的Excel工作簿"));
    struct Closer {
        zip_t *z;
        ~Closer() { zip_discard(z); }
    } closer{z};

    // The first sheet of the workbook, its part and the base of its date serial numbers.
    QString firstName, firstRid;
    bool base1904 = false;
    {
        QXmlStreamReader xml(zipEntry(z, "xl/workbook.xml", true));
        // Stops at the first named sheet. The date base is known by then, since workbookPr stands
        // before the sheets in the format.
        while (!xml.atEnd() && firstName.isEmpty()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const auto v = xml.attributes().value(QStringLiteral("date1904"));
                base1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (xml.name() == u"sheet") {
                firstName = xml.attributes().value(QStringLiteral("name")).toString();
                // name() leaves out the namespace prefix, so r:id is found under whatever prefix
                // the file uses, while sheetId does not match.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id")
                        firstRid = a.value().toString();
            }
        }
        if (xml.hasError())
            failDamaged(QStringLiteral("xl/workbook.xml"), xml);
    }
    if (firstName != kSheetName)
        fail(QStringLiteral("第1个工作表的表名不是[Sheet1]"));
    // Stands when the relationships part is absent or has no entry for the id.
    QString target = QStringLiteral("worksheets/sheet1.xml");
    {
        QXmlStreamReader xml(zipEntry(z, "xl/_rels/workbook.xml.rels", false));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QStringLiteral("Id")) == firstRid)
                target = xml.attributes().value(QStringLiteral("Target")).toString();
    }
    // A target with a leading slash counts from the root of the package, any other from xl/. Zip
    // entry names have no leading slash, hence the cut.
    if (target.startsWith(u'/'))
        target = target.mid(1);
    else
        target = QStringLiteral("xl/") + target;

    // Cells refer to these texts by position, so an empty si is appended as well. The runs of a
    // formatted text are joined: "ab" and "c" become "abc".
    QStringList shared;
    {
        QXmlStreamReader xml(zipEntry(z, "xl/sharedStrings.xml", false));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (t == QXmlStreamReader::StartElement && xml.name() == u"t" && inSi) {
                current += xml.readElementText();
            } else if (t == QXmlStreamReader::StartElement && xml.name() == u"rPh") {
                // Phonetic hints carry t elements of their own, which would otherwise be added to
                // the text.
                xml.skipCurrentElement();
            } else if (t == QXmlStreamReader::EndElement && xml.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    const QList<NumberKind> styles = styleKinds(zipEntry(z, "xl/styles.xml", false));

    SheetCells read;
    QXmlStreamReader xml(zipEntry(z, target.toUtf8().constData(), true));
    // Cells met before any row element are passed over while this is -1.
    int rowIndex = -1;
    int lastColumn = -1;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QStringLiteral("r"));
            if (r.isNull()) {
                // A row without a number follows the one before it: after row 5 comes row 6. This
                // path skips the range check below, so the limit is tested again after the branch.
                ++rowIndex;
            } else {
                bool ok = false;
                const int n = r.toInt(&ok);
                if (!ok || n < 1 || n > kMaxRows)
                    fail(QStringLiteral("行号[%1]无效").arg(shown(r)));
                rowIndex = n - 1;
            }
            if (rowIndex >= kMaxRows)
                fail(QStringLiteral("工作表的行数超出了最后一行[1048576]"));
            lastColumn = -1;
        } else if (xml.name() == u"c" && rowIndex >= 0) {
            const auto ref = xml.attributes().value(QStringLiteral("r"));
            const QString type = xml.attributes().value(QStringLiteral("t")).toString();
            const int style = xml.attributes().value(QStringLiteral("s")).toInt();
            // A cell without a reference stands right of the previous one. A given reference
            // decides both row and column, even against the enclosing row element.
            CellAddress at{rowIndex, lastColumn + 1};
            if (!ref.isNull())
                at = parseCellRef(ref);
            else if (at.column >= kMaxColumns)
                fail(QStringLiteral("第%1行的单元格超出了工作表的最后一列[XFD]").arg(rowIndex + 1));
            lastColumn = at.column;
            QString value;
            bool formula = false;
            // Gathers the cell's text up to its end tag: v holds a stored value or result, t the
            // text of an inline string. Formula source is skipped so that it cannot pass for a
            // value.
            while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"c") && !xml.atEnd()) {
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"f") {
                    formula = true;
                    xml.skipCurrentElement();
                } else if (xml.name() == u"rPh") {
                    xml.skipCurrentElement();
                } else if (xml.name() == u"v" || xml.name() == u"t") {
                    value += xml.readElementText();
                }
            }
            // A result of type str may rightly be an empty text; for the other types an empty
            // value means that no result was saved. Such a cell goes only into unreadable, not
            // into rows.
            if (formula && value.isEmpty() && type != u"str") {
                read.unreadable.insert({at.row, at.column},
                                       QStringLiteral("单元格[%1]是公式，但文件中没有它的计算结果，"
                                                      "请在Excel中打开并保存该文件后再导入")
                                           .arg(cellName(at.row, at.column)));
                continue;
            }
            if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                // An index that does not parse or lies outside the list gives an empty text.
                value = (ok && i >= 0 && i < shared.size()) ? shared[i] : QString();
            } else if (type == u"b") {
                value = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == u"d") {
                const QDateTime dt = ParseDateTime(value.trimmed());
                // A text that does not parse as a date is kept as it stands.
                if (dt.isValid())
                    value = dt.time() == QTime(0, 0) ? DateText(dt.date()) : DateTimeText(dt);
            } else if (type.isEmpty() || type == u"n") {
                bool ok = false;
                const double d = value.toDouble(&ok);
                // Cells without a usable style index count as plain numbers. With a date style
                // 45000 becomes 2023-03-15 in the 1900 system.
                const NumberKind kind = style >= 0 && style < styles.size() ? styles[style] : NumberKind::Plain;
                const QString date = ok && kind != NumberKind::Plain ? serialText(d, base1904, kind) : QString();
                if (!date.isEmpty())
                    value = date;
                else if (ok)
                    value = numberText(d);
            }
            read.rows[at.row].append({at.column, value});
        }
    }
    // The loop ends on an error just as it does at the end of the document, so without this test a
    // truncated sheet would be imported as a shorter one.
    if (xml.hasError())
        failDamaged(target, xml);
    return sheetFromCells(read);
}

Sheet ReadXlsSheet(const QString &path)
{
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        // The library may hand out a handle even when opening fails, and the Closer does not exist
        // yet at this point.
        if (handle)
            freexl_close(handle);
        fail(QStringLiteral("文件不是有效的Excel工作簿(错误%1)").arg(rc));
    }
    struct Closer {
        const void *h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    // The sheet named "Sheet1", wherever it stands among the sheets.
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        fail(QStringLiteral("工作簿中没有工作表"));
    int index = -1;
    // The first sheet of that name is taken. The 0xFFFF bound keeps the index within the unsigned
    // short the library takes.
    for (unsigned int i = 0; i < sheets && i < 0xFFFF && index < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
            && QString::fromUtf8(name) == kSheetName)
            index = static_cast<int>(i);
    }
    if (index < 0)
        fail(QStringLiteral("工作簿中没有名为[Sheet1]的工作表"));
    // Dimensions and cell values are those of the active worksheet, so the selection has to come
    // before both.
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        fail(QStringLiteral("无法读取工作表[Sheet1]"));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        fail(QStringLiteral("无法读取工作表[Sheet1]"));
    SheetCells read;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            QString v;
            if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
                // FreeXL delivers dates and times as finished text, so unlike in the .xlsx reader
                // no serial number is converted here.
                switch (cell.type) {
                case FREEXL_CELL_INT: v = QString::number(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: v = numberText(cell.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: v = QString::fromUtf8(cell.value.text_value); break;
                default: break;
                }
            }
            // Blank cells need no entry, since sheetFromCells treats a missing cell and an empty
            // one alike.
            if (!v.isEmpty())
                read.rows[static_cast<int>(r)].append({c, v});
        }
    }
    return sheetFromCells(read);
}

Sheet ReadFirstSheet(const QString &path)
{
    // The extension alone picks the reader, in upper or lower case; the content is not examined to
    // choose one.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return ReadXlsxSheet(path);
    if (suffix == u"xls")
        return ReadXlsSheet(path);
    fail(QStringLiteral("只能导入.xls或.xlsx文件"));
}

QList<ImportMapping> LoadImportMapping(Connection &db, const QString &key)
{
    // The order by XH matters beyond display: ResolveImportMapping lets a later row win over an
    // earlier one.
    const RowSet rows =
        db.select(QStringLiteral("select XH, ZD, ZDMC, BL, XZ from GG_IMPORT where BBName = ? order by XH"), {key});
    QList<ImportMapping> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append({static_cast<int>(rows.integer(r, u"XH")), rows.text(r, u"ZD"), rows.text(r, u"ZDMC"),
                    rows.text(r, u"BL"), rows.flag(r, u"XZ")});
    return out;
}

void SaveImportMapping(Connection &db, const QString &key, const QList<ImportMapping> &rows)
{
    // Opened before the delete and committed after the last insert, so a failing insert does not
    // cost the key its old rows. An empty list simply clears the key.
    Transaction tx(db);
    db.execute(QStringLiteral("delete from GG_IMPORT where BBName = ?"), {key});
    auto insert = db.prepare(QStringLiteral("insert into GG_IMPORT (BBName, XH, ZD, ZDMC, BL, XZ) values (?, ?, ?, ?, ?, ?)"));
    for (const ImportMapping &m : rows)
        insert.exec({key, m.xh, m.zd, m.zdmc, m.bl, m.xz ? QStringLiteral("T") : QStringLiteral("F")});
    tx.commit();
}

QList<ResolvedColumn> ResolveImportMapping(const QList<ImportMapping> &rows, const Sheet &sheet)
{
    QList<ResolvedColumn> out;
    for (const ImportMapping &m : rows) {
        // Skipped before the look-up, so a row not taking part may name a caption the sheet lacks.
        // An empty bl must not reach columnOf either, as it could match an empty caption.
        if (!m.xz || m.bl.isEmpty())
            continue;
        // An exact match; if two columns share a caption, the first is found.
        const int col = sheet.columnOf(m.bl);
        if (col < 0)
            fail(QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"));
        bool replaced = false;
        // Keeps one entry per sheet column: if "A" is mapped to f1 and later to f2, a single entry
        // for f2 remains, in the place of the first.
        for (ResolvedColumn &c : out)
            if (c.sheetColumn == col) {
                c.field = m.zd;
                c.caption = m.zdmc;
                replaced = true;
            }
        if (!replaced)
            out.append({col, m.zd, m.zdmc});
    }
    return out;
}

void SetImportedValue(RowSet &target, int row, const ResolvedColumn &column, const QString &value)
{
    const QString &field = column.field;
    const int c = target.indexOf(field);
    if (c < 0)
        fail(QStringLiteral("[%1]不是可导入的栏目").arg(field));
    const QString caption = column.caption.isEmpty() ? field : column.caption;
    const QString v = value.trimmed();
    // A blank cell clears the field to null for each column type, before any conversion could
    // refuse it.
    if (v.isEmpty()) {
        target.setValue(row, c, QVariant());
        return;
    }
    switch (target.columns()[c].type) {
    case FieldType::Number: {
        bool ok = false;
        const Decimal d = Decimal::fromString(v, &ok);
        if (!ok)
            fail(QStringLiteral("'%1'不是有效的数值").arg(shown(v)));
        if (!FitsNumericColumn(d, kNumberPrecision, kNumberScale))
            fail(formatMessage(kRangeMessage, {caption, shown(v)}));
        target.setValue(row, c, QVariant::fromValue(d));
        break;
    }
    case FieldType::Integer: {
        bool ok = false;
        // Read as 64 bits first, so that 3000000000 is reported as out of range and not as
        // something that is no integer.
        const long long n = v.toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("'%1'不是有效的整数").arg(shown(v)));
        if (!FitsIntColumn(n))
            fail(formatMessage(kRangeMessage, {caption, shown(v)}));
        target.setValue(row, c, n);
        break;
    }
    case FieldType::DateTime: {
        const QDateTime dt = ParseDateTime(v);
        if (!dt.isValid())
            fail(QStringLiteral("'%1'不是有效的日期").arg(shown(v)));
        target.setValue(row, c, dt);
        break;
    }
    // Other types get the text as read, with its surrounding spaces; the trimmed copy serves only
    // the tests and conversions above.
    default: target.setValue(row, c, value); break;
    }
}

int ImportSheetRows(const Sheet &sheet, const QList<ResolvedColumn> &columns, RowSet &target, int firstRow,
                    const FieldSetter &setField, int *stoppedAt)
{
    // An empty setField would throw when called, so the default setter takes its place.
    const FieldSetter set = setField ? setField : FieldSetter(SetImportedValue);
    for (int r = qMax(0, firstRow); r < sheet.rows.size(); ++r) {
        // Appended first because the setter writes into an existing row; t is the index in the
        // target, which may already hold rows and so differ from r.
        const int t = target.appendRow();
        try {
            for (const ResolvedColumn &c : columns) {
                // Asked only for mapped columns, so a formula without a result elsewhere in the
                // row does not stop the import.
                const QString unreadable = sheet.unreadableCell(r, c.sheetColumn);
                if (!unreadable.isEmpty())
                    fail(unreadable);
                set(target, t, c, sheet.rows[r].value(c.sheetColumn));
            }
        } catch (...) {
            // Takes away just the half-filled row. With *stoppedAt as the next firstRow the import
            // goes on from the failing row without repeating the rows already taken.
            target.removeRow(t);
            if (stoppedAt)
                *stoppedAt = r;
            throw;
        }
    }
    return static_cast<int>(sheet.rows.size());
}

} // namespace meddesk
