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
    m_columns.append({name, type});
    for (auto &r : m_rows)
        r.append(QVariant());
    return columnCount() - 1;
}

QVariant RowSet::value(int row, QStringView name) const
{
    return m_rows[row][requireColumn(name)];
}

void RowSet::setValue(int row, QStringView name, const QVariant &value)
{
    m_rows[row][requireColumn(name)] = value;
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

int RowSet::appendRow()
{
    QList<QVariant> r;
    r.resize(columnCount());
    m_rows.append(std::move(r));
    return rowCount() - 1;
}

int RowSet::appendRow(const QList<QVariant> &values)
{
    QList<QVariant> r = values;
    r.resize(columnCount());
    m_rows.append(std::move(r));
    return rowCount() - 1;
}

int RowSet::appendRow(QList<QVariant> &&values)
{
    values.resize(columnCount());
    m_rows.append(std::move(values));
    return rowCount() - 1;
}

void RowSet::reorderRows(const QList<int> &order)
{
    QList<QList<QVariant>> moved;
    moved.reserve(m_rows.size());
    for (int from : order)
        moved.append(std::move(m_rows[from]));
    m_rows = std::move(moved);
}

} // namespace meddesk
