/*
 * Turns a band-based print format plus header and line data into pages of positioned items with
 * their text filled in. LayOutPrint works in two passes: the first stacks bands on page drafts and
 * records the lines they refer to, the second expands the texts through Expander. The split is
 * needed because the page count and a page's last line are known once paging is finished.
 * BuildTableFormat produces a format for a plain row set, whose cells go through the same
 * expansion.
 */
#include "services/PrintLayout.h"

#include "base/DateText.h"
#include "services/GridLayout.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace meddesk {

namespace {

// Slack for comparing heights in doubles: y is a running sum of band heights, so rounding could
// otherwise push a band that fits exactly onto the next page.
constexpr double kEpsilon = 1e-6;

// One band placed on a page, with the lines its sums and line variables read.
struct Placement {
    const PrintBand *band = nullptr;
    double y = 0;           // from the top of the printable area
    int row = -1;           // the current line (-1: none)
    int pageFirst = -1, pageLast = -1;
    // Inclusive line range that GROUPSUM adds up; at -1 to -1 the sum has no lines and comes out
    // as zero.
    int groupFirst = -1, groupLast = -1;
};

struct PageDraft {
    QList<Placement> bands;
    int firstRow = -1;
    int lastRow = -1;
};

QString unquote(QString s)
{
    s = s.trimmed();
    if (s.startsWith(u'"'))
        s.remove(0, 1);
    if (s.endsWith(u'"'))
        s.chop(1);
    return s.trimmed();
}

// Answers the names of one print run. It keeps a reference to the PrintData, which must outlive
// it, and takes the clock once so DATE and TIME agree on all pages.
class Expander {
public:
    Expander(const PrintData &d, int rowsPerPage, int pageCount)
        : m_data(d), m_rowsPerPage(rowsPerPage), m_pageCount(pageCount),
          m_now(QDateTime::currentDateTime())
    {
    }

    QString expand(const PrintElement &e, const Placement &p, int page)
    {
        return ExpandBrackets(e.text, [&](const QString &name) -> std::optional<QString> {
            return value(name, e.decimals, p, page);
        });
    }

private:
    bool hidden(const QString &column) const
    {
        return m_data.hideCost && IsCostColumn(column, m_data.extraCostColumns);
    }

    QString fieldOf(const RowSet &rows, int row, const QString &column, int decimals) const
    {
        if (hidden(column) || row < 0 || row >= rows.rowCount())
            return {};
        return PrintValueText(rows.value(row, column), decimals);
    }

    // Adds a line column over first to last, both inclusive. Text before the first dot is dropped,
    // so SUM(QTY) and SUM(SQL_MX."QTY") read the same column. A hidden or unknown column gives
    // empty text, not 0.
    QString sum(const QString &arg, int first, int last, int decimals) const
    {
        QString column = unquote(arg);
        const qsizetype dot = column.indexOf(u'.');
        if (dot >= 0)
            column = unquote(column.mid(dot + 1));
        if (hidden(column) || !m_data.lines.hasColumn(column))
            return {};
        Decimal total;
        for (int r = std::max(first, 0); r <= last && r < m_data.lines.rowCount(); ++r)
            total += m_data.lines.decimal(r, column);
        return PrintValueText(QVariant::fromValue(total), decimals);
    }

    // Returns nullopt just for a blank name, so "[ ]" is printed as written; other names without
    // an answer give an empty string.
    std::optional<QString> value(const QString &rawName, int decimals, const Placement &p, int page)
    {
        const QString name = rawName.trimmed();
        if (name.isEmpty())
            return std::nullopt;
        const QString upper = name.toUpper();
        if (upper == u"PAGE#")
            return QString::number(page + 1);
        if (upper == u"PAGES#" || upper == u"TOTALPAGES#")
            return QString::number(m_pageCount);
        if (upper == u"LINE#")
            return p.row >= 0 ? QString::number(p.row + 1) : QString();
        if (upper == u"LINES#")
            return QString::number(m_data.lines.rowCount());
        if (upper == u"ALLROWS")
            return QString::number(m_rowsPerPage);
        if (upper == u"DATE")
            return DateText(m_now.date());
        if (upper == u"TIME")
            return TimeText(m_now.time());

        // The aggregates are matched before the dot is looked for; otherwise SUM(SQL_MX.QTY) would
        // be split into the prefix SUM(SQL_MX and a column. The pattern is anchored at both ends,
        // so SUM(QTY)*2 is no aggregate and goes on to the later steps.
        static const QRegularExpression aggregate(QStringLiteral("^(SUM|PAGESUM|GROUPSUM)\\s*\\((.*)\\)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = aggregate.match(name);
        if (m.hasMatch()) {
            const QString fn = m.captured(1).toUpper();
            if (fn == u"SUM")
                return sum(m.captured(2), 0, m_data.lines.rowCount() - 1, decimals);
            if (fn == u"PAGESUM")
                return sum(m.captured(2), p.pageFirst, p.band && p.band->kind == BandKind::PageFooter ? p.pageLast : p.row,
                           decimals);
            return sum(m.captured(2), p.groupFirst, p.groupLast, decimals);
        }

        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0) {
            const QString prefix = name.left(dot).trimmed();
            const QString column = unquote(name.mid(dot + 1));
            // A header column that does not exist falls through to the variable source below,
            // which may still know it, whereas an unknown line column ends in empty text right
            // away.
            if (prefix.compare(m_data.headerName, Qt::CaseInsensitive) == 0 && m_data.header.hasColumn(column))
                return fieldOf(m_data.header, 0, column, decimals);
            if (prefix.compare(m_data.linesName, Qt::CaseInsensitive) == 0) {
                if (m_data.lines.hasColumn(column))
                    return fieldOf(m_data.lines, p.row, column, decimals);
                return QString();
            }
        }
        if (!m_data.variable)
            return QString();
        QString answer = m_data.variable(name, p.row);
        if (answer == kNoAnswer)
            return QString();
        // The source returns text, so applying the element's places means parsing it back: "3.5"
        // with 2 decimals becomes "3.50", while text that is no number stays as it is.
        if (decimals >= 0) {
            bool ok = false;
            const Decimal d = Decimal::fromString(answer, &ok);
            if (ok)
                answer = d.toFixed(decimals);
        }
        return answer;
    }

    const PrintData &m_data;
    int m_rowsPerPage;
    int m_pageCount;
    QDateTime m_now;
};

// Keys are the printed text of the value, so null and an empty string fall into the same group. If
// the column does not exist, the lines form one group.
QString groupKey(const RowSet &lines, int row, const QString &field)
{
    return lines.hasColumn(field) ? PrintValueText(lines.value(row, field)) : QString();
}

} // namespace

QString PrintValueText(const QVariant &value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        return decimals >= 0 ? d.toFixed(decimals) : d.toString();
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const Decimal d = Decimal::fromDouble(value.toDouble());
        return decimals >= 0 ? d.toFixed(decimals) : d.toString();
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return decimals >= 0 ? Decimal(value.toLongLong()).toFixed(decimals) : QString::number(value.toLongLong());
    case QMetaType::QDate:
        return DateText(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? DateText(dt.date()) : DateTimeText(dt);
    }
    case QMetaType::QByteArray:
        return {};
    default:
        break;
    }
    return value.toString();
}

// A name runs to the first closing bracket, so brackets do not nest: in "a[b[c]d" the name is b[c.
// An opening bracket without a closing one prints with the rest of the text unchanged.
QString ExpandBrackets(const QString &text, const std::function<std::optional<QString>(const QString &)> &answer)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        const std::optional<QString> v = answer(name);
        if (v)
            out += *v;
        else
            out += QStringView(text).mid(open, close - open + 1);
        // Search on after the value: a value holding brackets is printed as it is.
        i = close + 1;
    }
    return out;
}

QString PrintLayout::pageText(int page) const
{
    QStringList texts;
    if (page < 0 || page >= pages.size())
        return {};
    for (const PrintItem &item : pages[page].items)
        if ((item.kind == ElementKind::Text || item.kind == ElementKind::Barcode) && !item.text.isEmpty())
            texts << item.text;
    return texts.join(u'\n');
}

PrintLayout LayOutPrint(const PrintFormat &format, const PrintData &data, int rowsPerPage)
{
    const int perPage = rowsPerPage > 0 ? rowsPerPage : format.rowsPerPage;
    const double available = format.contentHeight();
    const PrintBand *title = format.band(BandKind::Title);
    const PrintBand *pageHeader = format.band(BandKind::PageHeader);
    const PrintBand *columnHeader = format.band(BandKind::ColumnHeader);
    const PrintBand *groupHeader = format.band(BandKind::GroupHeader);
    const PrintBand *detail = format.band(BandKind::Detail);
    const PrintBand *groupFooter = format.band(BandKind::GroupFooter);
    const PrintBand *pageFooter = format.band(BandKind::PageFooter);
    const PrintBand *summary = format.band(BandKind::Summary);
    const double footerHeight = pageFooter ? pageFooter->height : 0;
    // The group header's field wins over the footer's when both bands exist, even if it is empty,
    // and an empty field turns grouping off.
    const QString groupField = groupHeader ? groupHeader->groupField : (groupFooter ? groupFooter->groupField : QString());
    const int rowCount = detail ? data.lines.rowCount() : 0;

    QList<PageDraft> pages;
    double y = 0;
    double headersEnd = 0;
    int rowsOnPage = 0;
    int groupFirst = -1;

    // Puts a band at the current height of the last page and moves y down by its height, so the
    // calls must come in printing order. The page range is left open until paging ends.
    auto place = [&](const PrintBand *band, int row, int gFirst, int gLast) {
        Placement p;
        p.band = band;
        p.y = y;
        p.row = row;
        p.groupFirst = gFirst;
        p.groupLast = gLast;
        pages.last().bands.append(p);
        y += band->height;
    };
    // Opens a page and repeats its header bands. Fields in them show nextRow, the line about to be
    // printed; past the end it is cut to the last line, and with no lines that gives -1.
    auto startPage = [&](int nextRow) {
        pages.append(PageDraft());
        y = 0;
        rowsOnPage = 0;
        const int row = nextRow < rowCount ? nextRow : rowCount - 1;
        if (pages.size() == 1 && title)
            place(title, row, -1, -1);
        if (pageHeader)
            place(pageHeader, row, -1, -1);
        if (columnHeader && detail)
            place(columnHeader, row, -1, -1);
        headersEnd = y;
    };
    // The page footer's height is set aside beforehand because the footer is added after paging.
    auto fits = [&](double h) { return y + h <= available - footerHeight + kEpsilon; };
    // Starts a new page when the height does not fit, unless the page holds nothing but its
    // headers (a band taller than an empty page overflows rather than paging for ever).
    auto ensure = [&](double h, int nextRow) {
        if (!fits(h) && y > headersEnd + kEpsilon)
            startPage(nextRow);
    };

    // Opening the first page outside the loop gives a print without lines one page with its title
    // and headers.
    startPage(0);
    for (int r = 0; r < rowCount; ++r) {
        const bool grouped = !groupField.isEmpty();
        // A group is a run of neighbouring lines with equal keys, so keys A, A, B, A make three
        // groups; the lines have to arrive sorted for one group per key.
        const bool newGroup = grouped && (r == 0 || groupKey(data.lines, r, groupField) != groupKey(data.lines, r - 1, groupField));
        // The finished group's footer goes out before the page check for the new line, and reads
        // line r - 1 as its current line.
        if (newGroup && r > 0 && groupFooter) {
            ensure(groupFooter->height, r);
            place(groupFooter, r - 1, groupFirst, r - 1);
        }
        // The group header and its first line are measured together to keep them on one page. With
        // 8 mm left, a 5 mm header and a 6 mm line need 11 mm, so both move on.
        const double need = detail->height + (newGroup && groupHeader ? groupHeader->height : 0);
        if ((perPage > 0 && rowsOnPage >= perPage) || (!fits(need) && y > headersEnd + kEpsilon))
            startPage(r);
        if (newGroup) {
            groupFirst = r;
            if (groupHeader) {
                // The header needs the sum of lines not yet reached, so the end of the group is
                // searched ahead; the detail bands pass r as the end and thus give a running sum.
                int last = r;
                while (last + 1 < rowCount && groupKey(data.lines, last + 1, groupField) == groupKey(data.lines, r, groupField))
                    ++last;
                place(groupHeader, r, r, last);
            }
        }
        if (pages.last().firstRow < 0)
            pages.last().firstRow = r;
        pages.last().lastRow = r;
        place(detail, r, groupFirst, r);
        ++rowsOnPage;
    }
    // The loop closes a group when the next one begins, which leaves the last group to be closed
    // here.
    if (!groupField.isEmpty() && rowCount > 0 && groupFooter) {
        ensure(groupFooter->height, rowCount);
        place(groupFooter, rowCount - 1, groupFirst, rowCount - 1);
    }
    if (summary) {
        ensure(summary->height, rowCount);
        place(summary, rowCount - 1, 0, rowCount - 1);
    }

    // Page rows: the lines printed on each page; bands before the first line of a page read
    // the lines of the page as far as printed.
    for (PageDraft &page : pages) {
        for (Placement &p : page.bands) {
            p.pageFirst = page.firstRow;
            p.pageLast = page.lastRow;
        }
        if (pageFooter) {
            Placement p;
            p.band = pageFooter;
            p.y = available - footerHeight;
            p.row = page.lastRow >= 0 ? page.lastRow : rowCount - 1;
            p.pageFirst = page.firstRow;
            p.pageLast = page.lastRow;
            page.bands.append(p);
        }
    }

    PrintLayout layout;
    layout.pageWidth = format.pageWidth;
    layout.pageHeight = format.pageHeight;
    layout.landscape = format.landscape;
    Expander expander(data, perPage, static_cast<int>(pages.size()));
    for (int n = 0; n < pages.size(); ++n) {
        PrintPage page;
        for (const Placement &p : std::as_const(pages[n].bands)) {
            for (const PrintElement &e : p.band->elements) {
                PrintItem item;
                item.kind = e.kind;
                item.rect = QRectF(format.marginLeft + e.x, format.marginTop + p.y + e.y, e.w, e.h);
                item.fontFamily = e.font.family.isEmpty() ? format.fontFamily : e.font.family;
                item.fontSize = e.font.size > 0 ? e.font.size : format.fontSize;
                item.bold = e.font.bold;
                item.italic = e.font.italic;
                item.underline = e.font.underline;
                item.align = e.align;
                item.valign = e.valign;
                item.wrap = e.wrap;
                item.shrink = e.shrink;
                item.frame = e.frame;
                item.lineWidth = e.lineWidth;
                item.fill = e.fill;
                item.barcodeType = e.barcodeType;
                item.showText = e.showText;
                item.imageFile = e.imageFile;
                item.imageData = e.imageData;
                if (e.kind == ElementKind::Text || e.kind == ElementKind::Barcode)
                    item.text = expander.expand(e, p, n);
                page.items.append(item);
            }
        }
        layout.pages.append(page);
    }
    return layout;
}

// ---- Quick table print ---------------------------------------------------------------------

namespace {

// Estimates width in half-width units: ASCII counts 1 and other characters 2, so "AB单价" gives 6. A
// low surrogate counts 0 because its high half has already added 2 for the pair.
int displayWidth(const QString &s)
{
    int w = 0;
    for (const QChar c : s)
        w += c.unicode() < 0x80 ? 1 : (c.isLowSurrogate() ? 0 : 2);
    return w;
}

HAlign alignOf(int code)
{
    return code == 0 ? HAlign::Left : (code == 1 ? HAlign::Center : HAlign::Right);
}

} // namespace

// Page size and orientation must be settled before contentWidth() is read, since the column widths
// are shares of it.
PrintFormat BuildTableFormat(const PrintTableSpec &spec, const RowSet &rows)
{
    PrintFormat f;
    f.name = spec.title;
    if (spec.a3) {
        f.pageWidth = 297;
        f.pageHeight = 420;
    }
    if (spec.landscape) {
        std::swap(f.pageWidth, f.pageHeight);
        f.landscape = true;
    }
    f.fontSize = 9;
    f.rowsPerPage = std::max(spec.rowsPerPage, 0);

    QList<PrintTableColumn> columns = spec.columns;
    if (columns.isEmpty())
        for (const RowSetColumn &c : rows.columns())
            if (c.type != FieldType::Binary)
                columns.append(PrintTableColumn{c.name, c.name, 0, -1});

    // Share the free width by the widest of caption and the first rows' values.
    const double total = f.contentWidth();
    double fixed = 0;
    double weights = 0;
    QList<double> weight;
    for (const PrintTableColumn &c : std::as_const(columns)) {
        int w = displayWidth(c.caption.isEmpty() ? c.field : c.caption);
        // At most 200 rows are measured, which bounds the work for long tables; wider values
        // further down do not affect the widths.
        const int sample = std::min(rows.rowCount(), 200);
        for (int r = 0; r < sample; ++r)
            if (rows.hasColumn(c.field))
                w = std::max(w, displayWidth(PrintValueText(rows.value(r, c.field), c.decimals)));
        // The clamp keeps a narrow column readable and stops one long text from taking nearly the
        // whole width. The weight is stored for fixed-width columns too, so that weight[i] below
        // lines up with columns[i].
        w = std::clamp(w, 4, 40);
        weight.append(w);
        if (c.width > 0)
            fixed += c.width;
        else
            weights += w;
    }
    const double free = std::max(total - fixed, 0.0);

    if (!spec.title.isEmpty()) {
        PrintBand b;
        b.kind = BandKind::Title;
        b.height = 12;
        PrintElement e;
        e.x = 0;
        e.y = 1;
        e.w = total;
        e.h = 10;
        e.text = spec.title;
        e.font.size = 14;
        e.font.bold = true;
        e.align = alignOf(spec.titleAlign);
        b.elements.append(e);
        f.bands.append(b);
    }
    if (!spec.pageHeader.isEmpty()) {
        PrintBand b;
        b.kind = BandKind::PageHeader;
        b.height = 7;
        PrintElement e;
        e.w = total;
        e.h = 7;
        e.text = spec.pageHeader;
        e.align = alignOf(spec.headerAlign);
        b.elements.append(e);
        f.bands.append(b);
    }
    PrintBand head;
    head.kind = BandKind::ColumnHeader;
    head.height = 7;
    PrintBand detail;
    detail.kind = BandKind::Detail;
    detail.height = 6;
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const PrintTableColumn &c = columns[i];
        // With 160 mm free and weights 4 and 12, the columns get 40 and 120 mm.
        const double w = c.width > 0 ? c.width : (weights > 0 ? free * weight[i] / weights : 0);
        PrintElement caption;
        caption.x = x;
        caption.w = w;
        caption.h = head.height;
        caption.text = c.caption.isEmpty() ? c.field : c.caption;
        caption.font.bold = true;
        caption.align = HAlign::Center;
        caption.frame = QStringLiteral("LTRB");
        // A caption or value wider than its column wraps and shrinks rather than being cut.
        caption.wrap = true;
        caption.shrink = true;
        head.elements.append(caption);

        PrintElement cell;
        cell.x = x;
        cell.w = w;
        cell.h = detail.height;
        // The cell holds a bracketed reference, not a value; LayOutPrint fills it per line, and
        // SQL_MX must match the linesName of the PrintData.
        cell.text = QStringLiteral("[SQL_MX.\"%1\"]").arg(c.field);
        cell.frame = QStringLiteral("LTRB");
        cell.shrink = true;
        cell.decimals = c.decimals;
        const int idx = rows.indexOf(c.field);
        const FieldType t = idx >= 0 ? rows.columns()[idx].type : FieldType::Text;
        // A field missing from the rows counts as text. Numbers do not wrap, so a long one shrinks
        // instead of being broken over two lines.
        cell.align = (t == FieldType::Number || t == FieldType::Integer) ? HAlign::Right : HAlign::Left;
        cell.wrap = cell.align == HAlign::Left;
        detail.elements.append(cell);
        x += w;
    }
    f.bands.append(head);
    f.bands.append(detail);

    PrintBand foot;
    foot.kind = BandKind::PageFooter;
    foot.height = 8;
    PrintElement e;
    e.y = 1;
    e.w = total;
    e.h = 7;
    e.align = HAlign::Center;
    e.text = spec.pageFooter.isEmpty() ? QStringLiteral("第[PAGE#]页") : spec.pageFooter + QStringLiteral("    第[PAGE#]页");
    foot.elements.append(e);
    f.bands.append(foot);
    return f;
}

} // namespace meddesk
