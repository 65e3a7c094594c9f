#pragma once

#include "base/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace meddesk {

// Column kinds of in-memory tables and row files.
enum class FieldType : char {
    Text = 'S',
    Number = 'N',   // exact decimal, held as Decimal
    Integer = 'I',
    DateTime = 'D', // held as QDateTime (or text as read from SQLite)
    Binary = 'B',
};

struct RowSetColumn {
    QString name;
    FieldType type = FieldType::Text;
};

// An in-memory table: named, typed columns and rows of QVariant. Column names are found without
// regard to case, because PostgreSQL reports them in lower case. The cells of every row stand in
// one array, a row's cells side by side at its slot; rows are ordered and dropped by their slots,
// so no cell moves (a table of 100,000 rows is a few blocks, not a heap block per row).
class RowSet {
public:
    RowSet() = default;
    explicit RowSet(QList<RowSetColumn> columns);

    const QList<RowSetColumn> &columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return static_cast<int>(m_slots.size()); }
    bool isEmpty() const { return m_slots.isEmpty(); }
    int indexOf(QStringView name) const;
    bool hasColumn(QStringView name) const { return indexOf(name) >= 0; }
    int addColumn(const QString &name, FieldType type);

    const QVariant &value(int row, int column) const { return m_cells.at(cellAt(row, column)); }
    QVariant value(int row, QStringView name) const;
    void setValue(int row, int column, const QVariant &value) { m_cells[cellAt(row, column)] = value; }
    void setValue(int row, int column, QVariant &&value) { m_cells[cellAt(row, column)] = std::move(value); }
    void setValue(int row, QStringView name, const QVariant &value);

    QString text(int row, QStringView name) const;
    Decimal decimal(int row, QStringView name) const;
    long long integer(int row, QStringView name) const;
    QDateTime dateTime(int row, QStringView name) const;
    bool flag(int row, QStringView name) const { return text(row, name) == u"T"; }

    // Room for `rows` rows in all, taken at once rather than as the rows come.
    void reserveRows(qsizetype rows);
    int appendRow();                          // a row of nulls
    int appendRow(const QList<QVariant> &values);
    int appendRow(QList<QVariant> &&values);   // takes the cells without copying them
    void removeRow(int row);
    void clearRows();
    // A copy of the row's cells.
    QList<QVariant> row(int r) const;
    // Row i takes the row that stood at order[i]: whole rows move, no cell is copied. `order`
    // holds every row once.
    void reorderRows(const QList<int> &order);

private:
    int requireColumn(QStringView name) const;
    qsizetype cellAt(int row, int column) const
    {
        Q_ASSERT(column >= 0 && column < columnCount());
        return static_cast<qsizetype>(m_slots.at(row)) * m_columns.size() + column;
    }
    // Moves the live rows' cells together in row order (after a new column or many removals).
    void compact(qsizetype width);
    QList<RowSetColumn> m_columns;
    QList<QVariant> m_cells; // by slot, columnCount() cells each
    QList<int> m_slots;      // row -> slot
    int m_dead = 0;          // slots no row uses
};

} // namespace meddesk
