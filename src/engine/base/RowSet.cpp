/*
 * Stores table cells in one flat array and reaches them through a list that maps each row to its
 * slot. Appending adds a slot at the end, while removal and reordering work on the list; slots
 * left unused are squeezed out later by compact(). Access by name resolves the column first,
 * throwing std::out_of_range when it is absent, and then uses the same cells as access by index.
 */
#include "base/RowSet.h"

#include "base/DateText.h"

#include <stdexcept>

namespace meddesk {

RowSet::RowSet(QList<RowSetColumn> columns) : m_columns(std::move(columns)) {}

int RowSet::indexOf(QStringView name) const
{
    // Callers nearly always spell the name as stored; the case-blind pass is the fallback.
    // The length and first letter sort out nearly every other column without a full compare.
    const qsizetype size = name.size();
    for (int i = 0; i < columnCount(); ++i) {
        const QString &column = m_columns[i].name;
        if (column.size() == size && (size == 0 || column.front() == name.front()) && column == name)
            return i;
    }
    // Reached only without an exact match, so among names that differ just in case the exact
    // spelling wins.
    for (int i = 0; i < columnCount(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowSet::requireColumn(QStringView name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw std::out_of_range(("no column " + name.toString()).toStdString());
    return i;
}

int RowSet::addColumn(const QString &name, FieldType type)
{
    const qsizetype width = m_columns.size();
    // The column list grows first because compact() takes the new width from it; the old width is
    // passed in to find the existing cells.
    m_columns.append({name, type});
    compact(width);
    return columnCount() - 1;
}

void RowSet::compact(qsizetype width)
{
    const qsizetype newWidth = m_columns.size();
    QList<QVariant> cells;
    cells.reserve(m_slots.size() * newWidth);
    for (int r = 0; r < rowCount(); ++r) {
        // With width 2, new width 3 and slots [2, 0], row 0 takes cells 4 and 5 plus a null, row 1
        // takes cells 0 and 1 plus a null, and the slots become [0, 1].
        const qsizetype from = static_cast<qsizetype>(m_slots[r]) * width;
        for (qsizetype c = 0; c < newWidth; ++c)
            cells.append(c < width ? std::move(m_cells[from + c]) : QVariant());
        m_slots[r] = r;
    }
    m_cells = std::move(cells);
    m_dead = 0;
}

QVariant RowSet::value(int row, QStringView name) const
{
    return value(row, requireColumn(name));
}

void RowSet::setValue(int row, QStringView name, const QVariant &value)
{
    setValue(row, requireColumn(name), value);
}

QString RowSet::text(int row, QStringView name) const
{
    const QVariant v = value(row, name);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

Decimal RowSet::decimal(int row, QStringView name) const
{
    return Decimal::fromVariant(value(row, name));
}

long long RowSet::integer(int row, QStringView name) const
{
    const QVariant v = value(row, name);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toLongLong();
    return v.toLongLong();
}

QDateTime RowSet::dateTime(int row, QStringView name) const
{
    return DateTimeFromVariant(value(row, name));
}

void RowSet::reserveRows(qsizetype rows)
{
    if (rows <= rowCount())
        return;
    m_slots.reserve(rows);
    m_cells.reserve(m_cells.size() + static_cast<qsizetype>(rows - rowCount()) * m_columns.size());
}

int RowSet::appendRow()
{
    // The slot comes from the array's length, not the row count, which falls after removals: 12
    // cells in 3 columns give slot 4 even with two rows left. qMax avoids dividing by zero in a
    // table without columns.
    m_slots.append(static_cast<int>(m_cells.size() / qMax<qsizetype>(m_columns.size(), 1)));
    m_cells.resize(m_cells.size() + m_columns.size());
    return rowCount() - 1;
}

int RowSet::appendRow(const QList<QVariant> &values)
{
    const int row = appendRow();
    // A short list leaves the remaining cells null, and values beyond the last column are ignored.
    const qsizetype at = cellAt(row, 0), n = qMin(values.size(), m_columns.size());
    for (qsizetype c = 0; c < n; ++c)
        m_cells[at + c] = values[c];
    return row;
}

int RowSet::appendRow(QList<QVariant> &&values)
{
    const int row = appendRow();
    const qsizetype at = cellAt(row, 0), n = qMin(values.size(), m_columns.size());
    for (qsizetype c = 0; c < n; ++c)
        m_cells[at + c] = std::move(values[c]);
    return row;
}

void RowSet::removeRow(int row)
{
    const qsizetype at = static_cast<qsizetype>(m_slots.at(row)) * m_columns.size();
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        m_cells[at + c] = QVariant();
    m_slots.removeAt(row);
    // Compacting waits until unused slots outnumber live ones, which spreads its cost: 100 rows
    // compact on the 65th removal, 1,000 on the 501st.
    if (++m_dead > 64 && m_dead > m_slots.size())
        compact(m_columns.size());
}

void RowSet::clearRows()
{
    m_cells.clear();
    m_slots.clear();
    m_dead = 0;
}

QList<QVariant> RowSet::row(int r) const
{
    const qsizetype at = static_cast<qsizetype>(m_slots.at(r)) * m_columns.size();
    return QList<QVariant>(m_cells.cbegin() + at, m_cells.cbegin() + at + m_columns.size());
}

// With slots [0, 2, 5] the order [2, 0, 1] gives [5, 0, 2]. m_dead is not touched, so an order
// that left a row out would leave its slot uncounted.
void RowSet::reorderRows(const QList<int> &order)
{
    QList<int> moved;
    moved.reserve(order.size());
    for (int from : order)
        moved.append(m_slots.at(from));
    m_slots = std::move(moved);
}

} // namespace meddesk
