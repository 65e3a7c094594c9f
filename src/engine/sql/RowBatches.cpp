/*
 * Splits a number of rows into batches whose widths are powers of two, so that a multi-row
 * statement takes only a few distinct texts, and writes values as PostgreSQL array text.
 * BatchWidthFor yields a width that can serve as ForEachBatch's maxWidth, and Repeated joins one
 * SQL piece for that many rows.
 */
#include "sql/RowBatches.h"

#include <QStringList>

#include <algorithm>

namespace meddesk {

namespace {

int PowerOfTwoAtMost(int n)
{
    int width = 1;
    while (width * 2 <= n)
        width *= 2;
    return width;
}

} // namespace

int BatchWidthFor(int valuesPerRow)
{
    // A row with more values than the limit still gets width 1; the inner max keeps zero values
    // from dividing by zero.
    return PowerOfTwoAtMost(std::clamp(kMaxValuesPerStatement / std::max(1, valuesPerRow), 1, kMaxRowsPerStatement));
}

void ForEachBatch(int count, const std::function<void(int first, int width)> &run, int maxWidth)
{
    const int widest = PowerOfTwoAtMost(std::clamp(maxWidth, 1, kMaxRowsPerStatement));
    int first = 0;
    for (; count - first >= widest; first += widest)
        run(first, widest);
    // Fewer than widest rows remain, so each smaller width runs at most once: with widest 8, 13
    // rows go as 8 from 0, 4 from 8 and 1 from 12.
    for (int width = widest / 2; width > 0; width /= 2)
        if (count - first >= width) {
            run(first, width);
            first += width;
        }
}

QString Repeated(const QString &one, int times)
{
    return QStringList(times, one).join(QStringLiteral(", "));
}

QString ServerArrayType(const QString &lx)
{
    const QString t = lx.toLower();
    if (t == u"varchar" || t == u"text")
        return QStringLiteral("text[]");
    if (t == u"numeric")
        return QStringLiteral("numeric[]");
    if (t == u"int" || t == u"integer" || t == u"identity")
        return QStringLiteral("integer[]");
    if (t == u"datetime")
        return QStringLiteral("timestamp[]");
    // An unlisted type gives an empty text, not an error.
    return {};
}

QString ServerArrayText(const QVariantList &values)
{
    QString out;
    out.reserve(values.size() * 8 + 2);
    out += u'{';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += u',';
        const QVariant &v = values[i];
        // Null as a bound value is null: a null text too, as the drivers bind it.
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull())) {
            out += QStringLiteral("NULL");
            continue;
        }
        // Every element quoted: an empty text, a text "NULL" and blanks stay what they are.
        out += u'"';
        // Within quotes only the quote and the backslash need escaping: a\b is written as "a\\b".
        for (const QChar ch : v.toString()) {
            if (ch == u'"' || ch == u'\\')
                out += u'\\';
            out += ch;
        }
        out += u'"';
    }
    out += u'}';
    return out;
}

} // namespace meddesk
