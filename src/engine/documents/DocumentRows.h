#pragma once

#include "base/LineRef.h"
#include "base/RowSet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace meddesk {

// A RowSet with pending changes, like a batch-updating dataset: every row remembers the values
// it was loaded with, which columns differ from them now, and whether it was appended since the
// last save; removed rows are remembered until the changes are accepted. The save writes the
// changed columns only, so values that other documents moved in the meantime stay as they are.
class DocumentRows {
public:
    enum class Status { Unchanged, Modified, Inserted };

    DocumentRows() = default;
    // Rows as loaded: all unchanged.
    explicit DocumentRows(RowSet loaded);

    const RowSet &rows() const { return m_rows; }
    const QList<RowSetColumn> &columns() const { return m_rows.columns(); }
    int rowCount() const { return m_rows.rowCount(); }
    int columnCount() const { return m_rows.columnCount(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int indexOf(QStringView name) const { return m_rows.indexOf(name); }
    bool hasColumn(QStringView name) const { return m_rows.hasColumn(name); }

    const QVariant &value(int row, int column) const { return m_rows.value(row, column); }
    QVariant value(int row, QStringView name) const { return m_rows.value(row, name); }
    QString text(int row, QStringView name) const { return m_rows.text(row, name); }
    Decimal decimal(int row, QStringView name) const { return m_rows.decimal(row, name); }
    long long integer(int row, QStringView name) const { return m_rows.integer(row, name); }
    QDateTime dateTime(int row, QStringView name) const { return m_rows.dateTime(row, name); }
    bool flag(int row, QStringView name) const { return m_rows.flag(row, name); }

    // Writes a cell and records whether it now differs from the value the row was loaded with.
    void setValue(int row, int column, const QVariant &value);
    void setValue(int row, QStringView name, const QVariant &value);
    // The row as a line the line routines write in place; its writes are recorded as setValue's.
    LineRef line(int row) { return LineRef(m_rows, row, this, &writeLine); }

    int appendRow();                 // an inserted row of nulls
    int insertRow(int position);     // an inserted row of nulls before `position`
    int appendCopy(int source);      // an inserted copy of a row (all columns)
    void removeRow(int row);         // an inserted row is forgotten, a loaded one remembered for deletion
    void moveRow(int from, int to);

    Status status(int row) const { return m_state[row].status; }
    // The value the row was loaded with (null for an inserted row).
    QVariant originalValue(int row, QStringView name) const;
    QVariant originalValue(int row, int column) const;
    bool isChanged(int row, int column) const;
    // The columns of a loaded row that differ from their loaded values, in column order.
    QList<int> changedColumns(int row) const;
    // The loaded values of rows removed since the last save.
    const QList<QList<QVariant>> &removedRows() const { return m_removed; }

    bool hasPendingChanges() const;
    // After a successful save: the current values become the loaded ones.
    void acceptChanges();
    // Back to the values last loaded or saved.
    void cancelChanges();

    // A copy of the current values as a plain RowSet.
    RowSet snapshot() const { return m_rows; }

private:
    struct RowState {
        Status status = Status::Unchanged;
        QList<QVariant> original;
        QSet<int> changed;
    };
    static bool sameValue(const QVariant &a, const QVariant &b);
    static void writeLine(void *owner, int row, int column, const QVariant &value)
    {
        static_cast<DocumentRows *>(owner)->setValue(row, column, value);
    }
    void noteChange(int row, int column);

    RowSet m_rows;
    QList<RowState> m_state;
    QList<QList<QVariant>> m_removed;
};

} // namespace meddesk
