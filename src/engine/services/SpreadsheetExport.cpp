/*
 * Streams a titled table of rows into an xlsx workbook through libxlsxwriter. ExportDataSet asks
 * an ExportSource for its columns once, then alternates next() and value(), so a source moves
 * forward only and serves one export. The sheet is written strictly from top to bottom, while the
 * widest text of each column is tracked and applied after the last row. A writer error becomes an
 * ExportError, which ends the export.
 */
#include "services/SpreadsheetExport.h"

#include "base/DateText.h"
#include "base/Decimal.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <memory>
#include <vector>

namespace meddesk {

// The rows are held by reference, so the RowSet must outlive this source. The index list needs an
// entry for each exported column, since value() looks positions up in it.
RowSetExportSource::RowSetExportSource(const RowSet &rows, QList<int> columnIndexes, QList<ExportColumn> columns,
                                       QList<int> rowOrder)
    : m_rows(rows), m_indexes(std::move(columnIndexes)), m_columns(std::move(columns)), m_order(std::move(rowOrder))
{
    m_useOrder = !m_order.isEmpty();
}

bool RowSetExportSource::next()
{
    // The position starts at -1, so the first call lands on row 0 and value() is valid only after
    // next() has returned true.
    ++m_pos;
    return m_pos < (m_useOrder ? m_order.size() : m_rows.rowCount());
}

QVariant RowSetExportSource::value(int column) const
{
    // With an order of {4, 0} the first row handed out is row 4 of the RowSet and the second is
    // row 0.
    const int row = m_useOrder ? m_order[m_pos] : m_pos;
    return m_rows.value(row, m_indexes[column]);
}

// The query must have been executed already: QSqlQuery::next() returns false on an inactive one,
// and the export would then hold only title and captions.
QueryExportSource::QueryExportSource(QSqlQuery query, QList<ExportColumn> columns)
    : m_query(std::move(query)), m_columns(std::move(columns))
{
}

QString ExportNumberFormat(const ExportColumn &column)
{
    switch (column.kind) {
    case ColumnKind::Date:
        return QStringLiteral("yyyy-mm-dd");
    case ColumnKind::DateTime:
        return column.showTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("yyyy-mm-dd");
    case ColumnKind::Time:
        return QStringLiteral("hh:mm:ss");
    case ColumnKind::Decimal:
        return QStringLiteral("0.00");
    case ColumnKind::Integer:
        // The "_ " part leaves a gap as wide as a space after the number, which ExportDataSet
        // allows for by adding one to the width.
        return QStringLiteral("0_ ");
    case ColumnKind::Text:
    case ColumnKind::Binary:
        break;
    }
    return QStringLiteral("@");
}

namespace {

// Runs only when an export is abandoned by an exception: it releases the workbook without
// assembling the file. On success workbook_close takes over this duty.
struct WorkbookDeleter {
    void operator()(lxw_workbook *wb) const { lxw_workbook_free(wb); }
};

// Display width of a text in spreadsheet character units: wide (CJK) characters count two.
int textWidth(const QString &text)
{
    // Counts UTF-16 units, so "药品A" gives 5, and a character stored as a surrogate pair gives 4.
    int w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

void check(lxw_error err)
{
    if (err != LXW_NO_ERROR)
        throw ExportError(QString::fromUtf8(lxw_strerror(err)));
}

lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The seconds field is a double, so milliseconds survive as a fraction: 30 s and 250 ms become
    // 30.25.
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// The largest text a cell holds.
constexpr int kMaxCellText = 32767;

} // namespace

void ExportDataSet(const QString &fileName, const ExportTitle &title, ExportSource &source)
{
    const QList<ExportColumn> columns = source.columns();
    const int n = static_cast<int>(columns.size());

    const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(fileName));
    lxw_workbook_options options{};
    // In this mode a row is flushed to a temporary file as soon as a later row begins, which keeps
    // memory flat on long exports. Cells must therefore be written in ascending row order, and a
    // finished row cannot be changed.
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookDeleter> wb(workbook_new_opt(path.constData(), &options));
    if (!wb)
        throw ExportError(kOpenWorkbookFailed);
    lxw_worksheet *ws = workbook_add_worksheet(wb.get(), nullptr);
    if (!ws)
        throw ExportError(kOpenWorkbookFailed);

    // Row 1: the title, merged over the columns and centred, in the title font.
    lxw_format *titleFormat = workbook_add_format(wb.get());
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_BOTTOM);
    const QByteArray fontName = title.fontName.toUtf8();
    if (!fontName.isEmpty())
        format_set_font_name(titleFormat, fontName.constData());
    // A size of 0 or less keeps the writer's default font size and row height. Otherwise the
    // height follows the font: 16 points give a row of 24.
    if (title.fontSize > 0) {
        format_set_font_size(titleFormat, title.fontSize);
        check(worksheet_set_row(ws, 0, title.fontSize * 1.5, nullptr));
    }
    // The writer rejects a longer string with an error, and check would then abort the whole
    // export, so text is cut here and in the data cells.
    const QByteArray titleText = title.text.left(kMaxCellText).toUtf8();
    // The library refuses to merge a single cell, so with one column (or none) the title is
    // written plainly into the first cell.
    if (n > 1)
        check(worksheet_merge_range(ws, 0, 0, 0, static_cast<lxw_col_t>(n - 1), titleText.constData(), titleFormat));
    else
        check(worksheet_write_string(ws, 0, 0, titleText.constData(), titleFormat));

    // Row 2: the captions.
    lxw_format *captionFormat = workbook_add_format(wb.get());
    format_set_border(captionFormat, LXW_BORDER_THIN);
    std::vector<int> widths(static_cast<size_t>(n), 0);
    for (int c = 0; c < n; ++c) {
        const QByteArray caption = columns[c].caption.toUtf8();
        check(worksheet_write_string(ws, 1, static_cast<lxw_col_t>(c), caption.constData(), captionFormat));
        widths[static_cast<size_t>(c)] = textWidth(columns[c].caption);
    }

    // The data rows, each column in its number format.
    std::vector<lxw_format *> formats(static_cast<size_t>(n), nullptr);
    // One format per column is made up front and shared by all its cells; the workbook owns the
    // formats and frees them.
    for (int c = 0; c < n; ++c) {
        formats[static_cast<size_t>(c)] = workbook_add_format(wb.get());
        format_set_num_format(formats[static_cast<size_t>(c)], ExportNumberFormat(columns[c]).toUtf8().constData());
        format_set_border(formats[static_cast<size_t>(c)], LXW_BORDER_THIN);
    }
    // Rows count from 0 here, so this is the third row of the sheet, below title and captions.
    lxw_row_t row = 2;
    while (source.next()) {
        for (int c = 0; c < n; ++c) {
            const lxw_col_t col = static_cast<lxw_col_t>(c);
            const QVariant v = source.value(c);
            const ExportColumn &column = columns[c];
            const QString text = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toString() : v.toString();
            // A formatted blank keeps the cell's border, and skipping the rest leaves the column
            // width untouched.
            if (v.isNull() || text.isEmpty()) {
                check(worksheet_write_blank(ws, row, col, formats[static_cast<size_t>(c)]));
                continue;
            }
            int width = textWidth(text);
            switch (column.kind) {
            case ColumnKind::Decimal: {
                bool ok = false;
                const Decimal d = Decimal::fromVariant(v, &ok);
                if (ok) {
                    check(worksheet_write_number(ws, row, col, d.toDouble(), formats[static_cast<size_t>(c)]));
                    // Measured as the cell shows it, with two decimals: 1234.5 appears as 1234.50
                    // and needs 7 characters, not 6.
                    width = textWidth(d.toFixed(2));
                } else {
                    // A value that does not convert is kept as text instead of being dropped; the
                    // integer and date cases do the same.
                    check(worksheet_write_string(ws, row, col, text.left(kMaxCellText).toUtf8().constData(), formats[static_cast<size_t>(c)]));
                }
                break;
            }
            case ColumnKind::Integer: {
                bool ok = false;
                const qlonglong i = v.toLongLong(&ok);
                if (ok)
                    check(worksheet_write_number(ws, row, col, static_cast<double>(i), formats[static_cast<size_t>(c)]));
                else
                    check(worksheet_write_string(ws, row, col, text.left(kMaxCellText).toUtf8().constData(), formats[static_cast<size_t>(c)]));
                width += 1;
                break;
            }
            case ColumnKind::Date:
            case ColumnKind::DateTime:
            case ColumnKind::Time: {
                // A date column keeps any time part in the cell value; only the number format
                // hides it.
                QDateTime dt = DateTimeFromVariant(v);
                if (column.kind == ColumnKind::Time && !dt.isValid()) {
                    const QTime t = v.metaType().id() == QMetaType::QTime ? v.toTime() : QTime::fromString(text, kTimeFormat);
                    // The day is a mere carrier that makes the QDateTime valid; it is cleared
                    // again before the cell is written.
                    if (t.isValid())
                        dt = QDateTime(QDate(1899, 12, 31), t);
                }
                if (!dt.isValid()) {
                    check(worksheet_write_string(ws, row, col, text.left(kMaxCellText).toUtf8().constData(), formats[static_cast<size_t>(c)]));
                    break;
                }
                lxw_datetime x = toLxw(dt);
                // With a zero date the writer stores only the fraction of a day, so 12:00:00
                // becomes 0.5. A full date-time in a time column loses its date here as well.
                if (column.kind == ColumnKind::Time)
                    x.year = x.month = x.day = 0;
                check(worksheet_write_datetime(ws, row, col, &x, formats[static_cast<size_t>(c)]));
                // The format has the length of the displayed value, for example 10 for
                // "yyyy-mm-dd", whatever the source text looked like.
                width = static_cast<int>(ExportNumberFormat(column).size());
                break;
            }
            case ColumnKind::Binary:
                check(worksheet_write_blank(ws, row, col, formats[static_cast<size_t>(c)]));
                width = 0;
                break;
            case ColumnKind::Text:
                check(worksheet_write_string(ws, row, col, text.left(kMaxCellText).toUtf8().constData(), formats[static_cast<size_t>(c)]));
                break;
            }
            // The final column width is this maximum plus 2, held between 4 and 100: a date column
            // of 10 becomes 12, and a text of 300 characters stops at 100.
            if (width > widths[static_cast<size_t>(c)])
                widths[static_cast<size_t>(c)] = width;
        }
        ++row;
    }

    // Every column as wide as its widest caption or value.
    for (int c = 0; c < n; ++c)
        check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                   qBound(4, widths[static_cast<size_t>(c)] + 2, 100), nullptr));

    // The xlsx file is put together in this call, so a full disk or locked file may show up only
    // now. workbook_close frees the workbook even when it fails, so ownership is released first to
    // avoid a second free.
    const lxw_error err = workbook_close(wb.release());
    if (err != LXW_NO_ERROR)
        throw ExportError(QString::fromUtf8(lxw_strerror(err)));
}

} // namespace meddesk
