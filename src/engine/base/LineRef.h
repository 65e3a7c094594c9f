#pragma once

#include "base/RowSet.h"

namespace meddesk {

// One row of a line table, read and written in place by column name: a row of a plain RowSet
// (a work table) or of a table that records its changes (a document's own lines, through
// DocumentRows::line). The routines that recalculate or price a line take one, so no line is
// copied out and back.
class LineRef {
public:
    using Writer = void (*)(void *owner, int row, int column, const QVariant &value);

    LineRef(RowSet &rows, int row) : m_rows(&rows), m_row(row), m_owner(&rows), m_write(&writeRowSet) {}
    // Rows written through their owner.
    LineRef(const RowSet &rows, int row, void *owner, Writer write)
        : m_rows(&rows), m_row(row), m_owner(owner), m_write(write)
    {
    }

    const RowSet &rows() const { return *m_rows; }
    int row() const { return m_row; }
    const QList<RowSetColumn> &columns() const { return m_rows->columns(); }
    int indexOf(QStringView name) const { return m_rows->indexOf(name); }
    bool hasColumn(QStringView name) const { return m_rows->hasColumn(name); }

    const QVariant &value(int column) const { return m_rows->value(m_row, column); }
    QVariant value(QStringView name) const { return m_rows->value(m_row, name); }
    QString text(QStringView name) const { return m_rows->text(m_row, name); }
    Decimal decimal(QStringView name) const { return m_rows->decimal(m_row, name); }

    void setValue(int column, const QVariant &value) { m_write(m_owner, m_row, column, value); }
    // A column the table lacks is not written.
    void setValue(QStringView name, const QVariant &value)
    {
        const int c = indexOf(name);
        if (c >= 0)
            setValue(c, value);
    }

private:
    static void writeRowSet(void *owner, int row, int column, const QVariant &value)
    {
        static_cast<RowSet *>(owner)->setValue(row, column, value);
    }

    const RowSet *m_rows;
    int m_row;
    void *m_owner;
    Writer m_write;
};

} // namespace meddesk
