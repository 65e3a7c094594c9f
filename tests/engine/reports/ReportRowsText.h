#pragma once

// Result rows as texts for the report tests: one line per row, its cells joined by "/", an
// empty cell for null and decimals as their plain text.
#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QStringList>

namespace meddesk::test {

inline QString Cell(const RowSet &rows, int r, const QString &column)
{
    const QVariant v = rows.value(r, column);
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

inline QStringList Lines(const RowSet &rows, const QStringList &columns)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (const QString &c : columns)
            cells << Cell(rows, r, c);
        out << cells.join(u'/');
    }
    return out;
}

} // namespace meddesk::test
