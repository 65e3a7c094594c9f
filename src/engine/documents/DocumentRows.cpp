/*
 * Keeps a RowSet in step with a parallel list of row states, so a save can tell inserted, modified
 * and removed rows apart. Edits pass through setValue, which writes the cell and lets noteChange
 * compare it with the loaded value. Inserting, moving and cancelling rebuild the whole RowSet and
 * change the state list the same way, since row r of one must always describe row r of the other.
 * acceptChanges and cancelChanges both end with every row unchanged.
 */
#include "documents/DocumentRows.h"

#include <algorithm>

namespace meddesk {

namespace {

// Rebuilds a RowSet with the rows in a new order (RowSet itself only appends and removes).
RowSet reordered(const RowSet &rows, const QList<QList<QVariant>> &values)
{
    RowSet out(rows.columns());
    for (const QList<QVariant> &r : values)
        out.appendRow(r);
    return out;
}

QList<QList<QVariant>> allRows(const RowSet &rows)
{
    QList<QList<QVariant>> values;
    values.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r)
        values.append(rows.row(r));
    return values;
}

} // namespace

DocumentRows::DocumentRows(RowSet loaded) : m_rows(std::move(loaded))
{
    m_state.reserve(m_rows.rowCount());
    for (int r = 0; r < m_rows.rowCount(); ++r)
        m_state.append(RowState{Status::Unchanged, m_rows.row(r), {}});
}

bool DocumentRows::sameValue(const QVariant &a, const QVariant &b)
{
    // Null and invalid count as the same value, but null and an empty string do not, so clearing a
    // null text cell to "" is a change.
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    const QMetaType dec = QMetaType::fromType<Decimal>();
    // One Decimal side is enough to compare both as numbers, whatever type the other has. A value
    // that does not convert counts as different.
    if (a.metaType() == dec || b.metaType() == dec) {
        bool ok1 = false;
        bool ok2 = false;
        const Decimal x = Decimal::fromVariant(a, &ok1);
        const Decimal y = Decimal::fromVariant(b, &ok2);
        return ok1 && ok2 && x == y;
    }
    if (a.metaType() == b.metaType())
        return a == b;
    return a.toString() == b.toString();
}

// Compares with the loaded value, not the previous one: loaded 5, set to 7 marks the column; set
// back to 5 clears the mark, and the row is Unchanged again once no column is left. Inserted rows
// have no loaded values and stay Inserted.
void DocumentRows::noteChange(int row, int column)
{
    RowState &s = m_state[row];
    if (s.status == Status::Inserted)
        return;
    if (sameValue(m_rows.value(row, column), s.original.value(column)))
        s.changed.remove(column);
    else
        s.changed.insert(column);
    s.status = s.changed.isEmpty() ? Status::Unchanged : Status::Modified;
}

void DocumentRows::setValue(int row, int column, const QVariant &value)
{
    m_rows.setValue(row, column, value);
    noteChange(row, column);
}

void DocumentRows::setValue(int row, QStringView name, const QVariant &value)
{
    const int column = m_rows.indexOf(name);
    if (column < 0)
        throw std::out_of_range(("no column " + name.toString()).toStdString());
    setValue(row, column, value);
}

int DocumentRows::appendRow()
{
    const int r = m_rows.appendRow();
    m_state.append(RowState{Status::Inserted, {}, {}});
    return r;
}

int DocumentRows::insertRow(int position)
{
    // A position below 0 inserts at the top and one past the end appends; the returned position is
    // the one really used.
    position = std::clamp(position, 0, rowCount());
    QList<QList<QVariant>> values = allRows(m_rows);
    QList<QVariant> empty;
    empty.resize(columnCount());
    values.insert(position, empty);
    m_rows = reordered(m_rows, values);
    m_state.insert(position, RowState{Status::Inserted, {}, {}});
    return position;
}

int DocumentRows::appendCopy(int source)
{
    const QList<QVariant> values = m_rows.row(source);
    const int r = m_rows.appendRow(values);
    m_state.append(RowState{Status::Inserted, {}, {}});
    return r;
}

void DocumentRows::removeRow(int row)
{
    // The loaded values are kept, not the edited ones, because the row must be found in the
    // database by the key it was stored with.
    if (m_state[row].status != Status::Inserted)
        m_removed.append(m_state[row].original);
    m_rows.removeRow(row);
    m_state.removeAt(row);
}

void DocumentRows::moveRow(int from, int to)
{
    if (from == to)
        return;
    QList<QList<QVariant>> values = allRows(m_rows);
    values.move(from, to);
    m_rows = reordered(m_rows, values);
    m_state.move(from, to);
}

QVariant DocumentRows::originalValue(int row, int column) const
{
    return m_state[row].original.value(column);
}

QVariant DocumentRows::originalValue(int row, QStringView name) const
{
    const int column = m_rows.indexOf(name);
    return column < 0 ? QVariant() : originalValue(row, column);
}

bool DocumentRows::isChanged(int row, int column) const
{
    const RowState &s = m_state[row];
    return s.status == Status::Inserted || s.changed.contains(column);
}

QList<int> DocumentRows::changedColumns(int row) const
{
    QList<int> columns(m_state[row].changed.begin(), m_state[row].changed.end());
    std::sort(columns.begin(), columns.end());
    return columns;
}

bool DocumentRows::hasPendingChanges() const
{
    if (!m_removed.isEmpty())
        return true;
    for (const RowState &s : m_state)
        if (s.status != Status::Unchanged)
            return true;
    return false;
}

void DocumentRows::acceptChanges()
{
    m_removed.clear();
    for (int r = 0; r < rowCount(); ++r)
        m_state[r] = RowState{Status::Unchanged, m_rows.row(r), {}};
}

// Inserted rows vanish and the others get their loaded values back at their present positions.
// Removed rows return at the end, in the order of their removal: A, B, C without A becomes B, C,
// A.
void DocumentRows::cancelChanges()
{
    QList<QList<QVariant>> values;
    QList<RowState> states;
    for (int r = 0; r < rowCount(); ++r) {
        if (m_state[r].status == Status::Inserted)
            continue;
        values.append(m_state[r].original);
        states.append(RowState{Status::Unchanged, m_state[r].original, {}});
    }
    for (const QList<QVariant> &removed : m_removed) {
        values.append(removed);
        states.append(RowState{Status::Unchanged, removed, {}});
    }
    m_removed.clear();
    m_rows = reordered(m_rows, values);
    m_state = states;
}

} // namespace meddesk
