/*
 * Serves Qt views with the cells, headers and footers of a table whose rows lie in a RowSet,
 * either the model's own or one that another object keeps. A grid row leads through m_order to a
 * RowSet row and a grid column through m_rowSetColumn to a RowSet column; value() joins the two,
 * and display, editing and sums build on it. Sorting and filtering change m_order and leave the
 * RowSet alone. The filter, the pending changes and the held text use RowSet row numbers, so a
 * sort does not disturb them. The steps that change m_order run between Qt's begin and end
 * signals, because rowCount() is the size of m_order.
 */
#include "ui/kit/GridModel.h"

#include "base/DateText.h"
#include "services/DecimalFormats.h"

#include <QBrush>

#include <algorithm>

namespace meddesk {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // After a reset the same RowSet row number may mean another row, so the held text goes. Made
    // in the constructor, this connection runs ahead of slots connected later, and a view that
    // reads the cells again no longer meets the old text.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_held = HeldText{}; });
}

// The model holds one text at a time; a new one replaces the last. A row hidden by the filter is
// not in m_order, so the call then does nothing.
void GridModel::holdText(int sourceRow, int column, const QString &text)
{
    const int row = static_cast<int>(m_order.indexOf(sourceRow));
    if (row < 0 || column < 0 || column >= columnCount())
        return;
    m_held = HeldText{sourceRow, column, text, value(row, column)};
    emit dataChanged(index(row, column), index(row, column));
}

// Nothing has to clear the text when the cell changes: it counts only while the cell's value
// equals the one remembered in `under`. The initial column -1 matches no valid index.
std::optional<QString> GridModel::heldText(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() != m_held.column || sourceRow(index.row()) != m_held.sourceRow
        || value(index.row(), index.column()) != m_held.under)
        return std::nullopt;
    return m_held.text;
}

QString GridModel::titleText(const QString &caption)
{
    QString t = caption;
    t.replace(u'|', u'\n');
    return t;
}

// Puts the shown rows back in RowSet order, which undoes a sort, and keeps the filter. It sends no
// signals; callers bracket it with a reset or with row signals.
void GridModel::resetOrder()
{
    m_order.clear();
    m_order.reserve(rows().rowCount());
    for (int i = 0; i < rows().rowCount(); ++i)
        if (!m_filter || m_filter->contains(i))
            m_order.append(i);
}

// No list shows every row, while an empty list shows none. The order of the given numbers does not
// count: {5, 2} over ten rows gives m_order [2, 5].
void GridModel::setRowFilter(std::optional<QList<int>> sourceRows)
{
    beginResetModel();
    if (sourceRows)
        m_filter = QSet<int>(sourceRows->begin(), sourceRows->end());
    else
        m_filter.reset();
    resetOrder();
    // resetOrder() has just undone the sort, so it is applied again to the rows that are left.
    if (m_sortColumn >= 0 && isStored(m_sortColumn))
        m_order = SortedRowOrder(rows(), rowSetColumn(m_sortColumn), m_sortDescending, m_order);
    endResetModel();
    emit footerChanged();
}

int GridModel::rowSetColumn(int column) const
{
    return m_rowSetColumn.value(column, -1);
}

void GridModel::setRowSet(RowSet rows)
{
    beginResetModel();
    // The view pointer must go before the columns are mapped: rows() prefers it to m_rows, and the
    // columns would otherwise be looked up in the old owner's rows.
    m_view = nullptr;
    m_rows = std::move(rows);
    m_filter.reset();
    m_fetch = nullptr;
    m_total = -1;
    m_exhausted = true;
    if (m_autoColumns) {
        m_columns.clear();
        for (const RowSetColumn &c : m_rows.columns()) {
            GridColumn g;
            g.field = c.name;
            g.caption = c.name;
            m_columns.append(g);
        }
    }
    mapColumns();
    resetOrder();
    m_sortColumn = -1;
    clearPending();
    endResetModel();
    emit footerChanged();
}

// Unlike setRowSet(), this builds no columns from the RowSet; the columns the model already has
// are mapped to the owner's fields.
void GridModel::setRowView(const RowSet *rows)
{
    beginResetModel();
    m_view = rows;
    m_rows = RowSet();
    m_fetch = nullptr;
    m_total = -1;
    m_exhausted = true;
    showRowsAgain();
    endResetModel();
    emit footerChanged();
}

void GridModel::rowsReset()
{
    beginResetModel();
    showRowsAgain();
    endResetModel();
    emit footerChanged();
}

void GridModel::rowsUpdated()
{
    // With a sort or a filter the changed rows can belong anywhere in the grid, so inserting or
    // removing at the end would not describe the change.
    if (m_filter || m_sortColumn >= 0) {
        rowsReset();
        return;
    }
    // The owner's RowSet has already changed, while m_order still has the old count. With 5 rows
    // shown and 7 present, rows 5 to 6 are announced as inserted before resetOrder() makes
    // rowCount() say 7.
    const int now = rows().rowCount();
    const int shown = static_cast<int>(m_order.size());
    if (now > shown) {
        beginInsertRows({}, shown, now - 1);
        resetOrder();
        endInsertRows();
    } else if (now < shown) {
        beginRemoveRows({}, now, shown - 1);
        resetOrder();
        endRemoveRows();
    }
    rowsChanged();
}

void GridModel::showRowsAgain()
{
    m_filter.reset();
    mapColumns();
    resetOrder();
    m_sortColumn = -1;
    clearPending();
}

void GridModel::rowChanged(int sourceRow)
{
    // In an unsorted, unfiltered grid the RowSet row stands at its own number, which saves the
    // search through m_order. A row the filter hides is not found, and then only the footer is
    // signalled.
    int shown = sourceRow;
    if (shown < 0 || shown >= m_order.size() || m_order[shown] != sourceRow)
        shown = static_cast<int>(m_order.indexOf(sourceRow));
    if (shown >= 0 && columnCount() > 0)
        emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
    emit footerChanged();
}

void GridModel::rowsChanged()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit footerChanged();
}

void GridModel::setColumns(QList<GridColumn> columns)
{
    beginResetModel();
    m_autoColumns = false;
    m_columns = std::move(columns);
    mapColumns();
    m_sortColumn = -1;
    endResetModel();
    emit footerChanged();
}

// The callback may change captions, formats and the like. It should leave `field` alone, since
// m_rowSetColumn is not rebuilt here and would still point to the former RowSet column.
void GridModel::updateColumn(int i, const std::function<void(GridColumn &)> &change)
{
    if (i < 0 || i >= m_columns.size())
        return;
    change(m_columns[i]);
    emit headerDataChanged(Qt::Horizontal, i, i);
    if (rows().rowCount() > 0)
        emit dataChanged(index(0, i), index(rowCount() - 1, i));
    emit footerChanged();
}

void GridModel::noteColumnWidth(int i, int width)
{
    if (i >= 0 && i < m_columns.size() && width > 0) {
        m_columns[i].width = width;
        m_columns[i].widthFixed = true;
    }
}

int GridModel::columnOf(const QString &field) const
{
    // Columns without a field are skipped; otherwise an empty name would find the first calculated
    // column. Of columns with the same field the first one wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (!m_columns[i].field.isEmpty() && m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridModel::addColumn(const GridColumn &column, FieldType type)
{
    const int at = static_cast<int>(m_columns.size());
    beginInsertColumns({}, at, at);
    // From here on the columns count as declared, so a later setRowSet() does not replace them
    // with the RowSet's own.
    m_autoColumns = false;
    int source = rows().indexOf(column.field);
    // `type` matters only when the field is missing from the model's own rows. A view's rows are
    // not extended: the column then stays unbound, shows nothing and cannot be edited.
    if (source < 0 && !m_view && !column.field.isEmpty() && !column.calculate)
        source = m_rows.addColumn(column.field, type);
    m_columns.append(column);
    m_rowSetColumn.append(column.calculate ? -1 : source);
    endInsertColumns();
    return at;
}

// A kind set on the column wins over the RowSet's type. A calculated column without a kind counts
// as Text, so its numbers are neither right-aligned nor formatted as decimals unless it declares
// one.
ColumnKind GridModel::kindOf(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return ColumnKind::Text;
    if (m_columns[column].kind)
        return *m_columns[column].kind;
    const int source = rowSetColumn(column);
    return source < 0 ? ColumnKind::Text : ColumnKindOf(rows().columns()[source].type);
}

bool GridModel::isStored(int column) const
{
    return rowSetColumn(column) >= 0;
}

QVariant GridModel::value(int row, int column) const
{
    const int r = sourceRow(row);
    // A view's owner may have removed rows before it tells the model (rowsReset).
    if (r < 0 || r >= rows().rowCount() || column < 0 || column >= m_columns.size())
        return {};
    if (m_columns[column].calculate)
        return m_columns[column].calculate(rows(), r);
    const int source = rowSetColumn(column);
    return source < 0 || source >= rows().columnCount() ? QVariant() : rows().value(r, source);
}

QString GridModel::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    if (v.isNull())
        return {};
    const GridColumn &c = m_columns[column];
    switch (kindOf(column)) {
    case ColumnKind::Decimal: {
        bool ok = false;
        const Decimal d = Decimal::fromVariant(v, &ok);
        if (!ok)
            return v.toString();
        // The shown places come from `decimals` first, then from the display format; with neither,
        // the number is written as it is.
        if (c.decimals)
            return DecimalFormats::formatValue(d, *c.decimals);
        if (!c.displayFormat.isEmpty())
            return DecimalFormats::formatValue(d, DecimalFormats::decimalsOfFormat(c.displayFormat));
        return d.toString();
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QDateTime dt = DateTimeFromVariant(v);
        if (!dt.isValid())
            return v.toString();
        // A date-time at exactly 00:00 shows its date alone, and so does one at 14:30 when the
        // column's format is YYYY-MM-DD.
        if (kindOf(column) == ColumnKind::Date || c.displayFormat.compare(u"YYYY-MM-DD", Qt::CaseInsensitive) == 0
            || dt.time() == QTime(0, 0))
            return DateText(dt.date());
        return DateTimeText(dt);
    }
    case ColumnKind::Time:
        return v.metaType().id() == QMetaType::QTime ? TimeText(v.toTime()) : v.toString();
    case ColumnKind::Binary:
        return {};
    case ColumnKind::Integer:
    case ColumnKind::Text:
        break;
    }
    // A Decimal can turn up in a column of another kind, for example from a calculation. It is not
    // a Qt type, so it is written out through its own toString().
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

void GridModel::setRowStyle(std::function<GridRowStyle(const RowSet &, int)> style)
{
    m_rowStyle = std::move(style);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void GridModel::setCellStyle(std::function<GridRowStyle(const RowSet &, int, int)> style)
{
    m_cellStyle = std::move(style);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void GridModel::setEditFilter(std::function<bool(int, int, const QVariant &)> filter)
{
    m_editFilter = std::move(filter);
}

void GridModel::sortBy(int column, bool descending)
{
    if (column < 0 || column >= m_columns.size() || !isStored(column))
        return;
    // Set before the fetch branch, because appendSlice() reads the sort column and direction from
    // these members.
    m_sortColumn = column;
    m_sortDescending = descending;
    if (m_fetch) {
        // The source orders; the loaded rows start again from the first slice.
        beginResetModel();
        m_rows = RowSet();
        m_order.clear();
        m_exhausted = false;
        clearPending();
        appendSlice(true);
        endResetModel();
        emit footerChanged();
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Views keep selections and the current cell as persistent indexes. Their RowSet rows must be
    // noted while m_order still has the old order.
    const QModelIndexList before = persistentIndexList();
    QList<int> sources;
    sources.reserve(before.size());
    for (const QModelIndex &i : before)
        sources.append(sourceRow(i.row()));
    m_order = SortedRowOrder(rows(), rowSetColumn(column), descending, m_order);
    // Turns the new order round, from RowSet row to grid row. If [0, 1, 2] becomes [1, 2, 0], an
    // index at grid row 0 stood on RowSet row 0 and moves to grid row 2, so it stays on the same
    // record.
    QHash<int, int> rowOf;
    rowOf.reserve(m_order.size());
    for (int i = 0; i < m_order.size(); ++i)
        rowOf.insert(m_order[i], i);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(index(rowOf.value(sources[i], 0), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::setFetcher(Fetcher fetch, int total, int chunk)
{
    beginResetModel();
    m_fetch = std::move(fetch);
    m_total = total;
    // At least 1, because appendSlice() sees the end by a slice shorter than the chunk. With a
    // chunk of 0 an empty slice would not be shorter, and the end would never be noticed.
    m_chunk = qMax(1, chunk);
    m_exhausted = false;
    m_view = nullptr;
    m_rows = RowSet();
    m_order.clear();
    m_sortColumn = -1;
    clearPending();
    appendSlice(true);
    endResetModel();
    emit footerChanged();
}

// Loading ends with a short slice or when the known total is reached. With chunk 200 and total 400
// two full slices are enough; with an unknown total a third call at offset 400 returns nothing and
// sets m_exhausted.
bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_fetch || m_exhausted)
        return false;
    return m_total < 0 || rows().rowCount() < m_total;
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    appendSlice(false);
    // Sums and counts cover the loaded rows only, so each slice changes them.
    emit footerChanged();
}

// Must run after m_view, m_rows and m_columns have their new contents, as it looks up each field
// in the current rows(). It keeps one entry per grid column.
void GridModel::mapColumns()
{
    m_rowSetColumn.clear();
    for (const GridColumn &c : m_columns)
        m_rowSetColumn.append(c.calculate || c.field.isEmpty() ? -1 : rows().indexOf(c.field));
}

void GridModel::appendSlice(bool insideReset)
{
    // Read before the columns may be rebuilt below. An empty field name means no sort has been
    // chosen.
    const QString orderField = m_sortColumn >= 0 ? m_columns[m_sortColumn].field : QString();
    const RowSet slice = m_fetch(rows().rowCount(), m_chunk, orderField, m_sortDescending);
    if (slice.rowCount() < m_chunk)
        m_exhausted = true;
    if (rows().columnCount() == 0) {
        // The first slice brings the columns; it always comes inside a reset.
        m_rows = RowSet(slice.columns());
        if (m_autoColumns) {
            m_columns.clear();
            for (const RowSetColumn &c : rows().columns()) {
                GridColumn g;
                g.field = c.name;
                g.caption = c.name;
                m_columns.append(g);
            }
        }
        mapColumns();
    }
    // An empty first slice has still set up the columns above. Leaving here also avoids announcing
    // an insertion whose last row lies before its first, which Qt does not allow.
    if (slice.isEmpty())
        return;
    const int first = rowCount();
    if (!insideReset)
        beginInsertRows({}, first, first + slice.rowCount() - 1);
    for (int r = 0; r < slice.rowCount(); ++r) {
        // The count before appending is the number the new RowSet row will get, so this line must
        // come before appendRow().
        m_order.append(rows().rowCount());
        m_rows.appendRow(slice.row(r));
    }
    if (!insideReset)
        endInsertRows();
}

QList<int> GridModel::modifiedRows() const
{
    QList<int> rows(m_modified.begin(), m_modified.end());
    for (int r : m_inserted)
        if (!m_modified.contains(r))
            rows.append(r);
    // QSet has no fixed order; callers get the row numbers ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rows inserted earlier count as existing ones from here on: editing one puts it in m_modified,
// and removing it puts it in m_deleted.
void GridModel::clearPending()
{
    m_modified.clear();
    m_inserted.clear();
    m_deleted.clear();
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridFooterCell &f = m_columns[column].footer;
    switch (f.kind) {
    case GridFooterCell::None:
        return {};
    case GridFooterCell::Text:
        return f.text;
    case GridFooterCell::Count:
        return QString::number(rowCount());
    // Adds up grid rows, so rows hidden by the filter are left out, and value() lets calculated
    // columns be summed too. The sum is worked out anew at each call.
    case GridFooterCell::Sum: {
        Decimal sum;
        for (int r = 0; r < rowCount(); ++r)
            sum += Decimal::fromVariant(value(r, column));
        return footerNumber(column, sum);
    }
    }
    return {};
}

QString GridModel::footerNumber(int column, const Decimal &value) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[column];
    // Follows the same order as displayText(), but falls back to the default number of places
    // where a cell would show the number as it is.
    const int places = c.decimals ? *c.decimals
                                  : (c.displayFormat.isEmpty() ? DecimalFormats::kDefaultDecimals
                                                               : DecimalFormats::decimalsOfFormat(c.displayFormat));
    return DecimalFormats::formatValue(value, places);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const GridColumn &c = m_columns[index.column()];
    // Display and edit roles both give the held text, so the editor opens with what was typed and
    // not with the stored value.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        if (m_held.column == index.column())
            if (const std::optional<QString> held = heldText(index))
                return *held;
    switch (role) {
    case Qt::DisplayRole:
        return c.checkBox ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole: {
        const QVariant v = value(index.row(), index.column());
        if (v.isNull())
            return QString();
        // The editor gets the number's own text, not the one cut to the shown places, so opening
        // and closing it does not depend on `decimals`.
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>().toString();
        const ColumnKind k = kindOf(index.column());
        if (k == ColumnKind::Date || k == ColumnKind::DateTime)
            return displayText(index.row(), index.column());
        return v;
    }
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        // Only an exact "T" is ticked; null, "F" and any other text are not.
        return value(index.row(), index.column()).toString() == u"T" ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const ColumnKind k = kindOf(index.column());
        const Qt::Alignment a = (k == ColumnKind::Decimal || k == ColumnKind::Integer) ? Qt::AlignRight : Qt::AlignLeft;
        return int(a | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (!m_rowStyle && !m_cellStyle)
            return {};
        const int r = sourceRow(index.row());
        if (r < 0 || r >= rows().rowCount())
            return {};
        // The cell style replaces the row style entirely: a colour it leaves unset is not looked
        // up in the row's style.
        const GridRowStyle s = m_cellStyle ? m_cellStyle(rows(), r, index.column()) : m_rowStyle(rows(), r);
        const QColor &colour = role == Qt::BackgroundRole ? s.background : s.foreground;
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    default:
        return {};
    }
}

// Blank input succeeds and gives null, which is how a typed cell is emptied. On failure `ok` is
// false and the result is null.
QVariant GridModel::convertTyped(int column, const QVariant &value, bool *ok) const
{
    *ok = true;
    if (value.isNull() || (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return {};
    const GridColumn &c = m_columns[column];
    switch (kindOf(column)) {
    case ColumnKind::Decimal: {
        Decimal d = Decimal::fromVariant(value, ok);
        if (!*ok)
            return {};
        // Rounds what is stored; `decimals` affects only what is shown.
        if (c.storeDecimals)
            d = d.rounded(*c.storeDecimals);
        return QVariant::fromValue(d);
    }
    case ColumnKind::Integer: {
        // The whole trimmed text must be an integer: " 42 " gives 42, while "12.5" is refused.
        const qlonglong i = value.toString().trimmed().toLongLong(ok);
        return *ok ? QVariant(i) : QVariant();
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate)
            return DateTimeFromVariant(value);
        const QDateTime dt = ParseDateTime(value.toString().trimmed());
        *ok = dt.isValid();
        return *ok ? QVariant(dt) : QVariant();
    }
    default:
        return value;
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int column = index.column();
    const GridColumn &c = m_columns[column];
    // Cleared before the edit filter runs, so a text the filter itself holds through holdText() is
    // still there afterwards.
    m_held = HeldText{};
    QVariant stored;
    if (role == Qt::CheckStateRole && c.checkBox) {
        stored = value.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
    } else if (role == Qt::EditRole) {
        bool ok = false;
        stored = c.checkBox ? value : convertTyped(column, value, &ok);
        // A check box value skips the conversion and leaves `ok` false, hence the test for
        // checkBox first.
        if (!c.checkBox && !ok) {
            if (m_refusedText)
                m_refusedText(index.row(), column, value.toString());
            return false;
        }
    } else {
        return false;
    }
    if (m_editFilter && !m_editFilter(index.row(), column, stored))
        return false;
    // The filter has already had the value and could pass it to the owner. The model writes
    // nothing to a view and returns false even when the filter accepted; the owner signals the
    // change.
    if (m_view)
        return false;
    const int r = sourceRow(index.row());
    m_rows.setValue(r, rowSetColumn(column), stored);
    // An inserted row is pending as a whole, so it is not listed as modified as well.
    if (!m_inserted.contains(r))
        m_modified.insert(r);
    // The whole row is signalled because calculated cells and row colours may depend on the
    // changed value.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit footerChanged();
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Numbers the grid position from 1, so the numbers stay in sequence after a sort.
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return titleText(c.caption);
    case Qt::ForegroundRole:
        return c.titleColor.isValid() ? QVariant(QBrush(c.titleColor)) : QVariant();
    case Qt::TextAlignmentRole:
        return int((c.rightAlignTitle ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn &c = m_columns[index.column()];
    // A cell with no RowSet column is never editable; setData() relies on this, since it writes to
    // rowSetColumn(column) without checking for -1.
    if (m_readOnly || c.readOnly || !isStored(index.column()))
        return f;
    return f | (c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool GridModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (m_view || parent.isValid() || !m_insertAllowed || m_readOnly || count < 1 || row < 0 || row > rowCount())
        return false;
    beginInsertRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // The RowSet row goes to the end and only m_order gives it its place. Inserting at grid
        // row 1 of three unsorted rows creates RowSet row 3 and the order [0, 3, 1, 2].
        const int r = m_rows.appendRow();
        m_order.insert(row + i, r);
        m_inserted.insert(r);
        // Without this a later resetOrder() would drop the new row from a filtered grid.
        if (m_filter)
            m_filter->insert(r);
    }
    endInsertRows();
    emit footerChanged();
    return true;
}

bool GridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (m_view || parent.isValid() || m_readOnly || count < 1 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    QList<int> sources;
    for (int i = row; i < row + count; ++i)
        sources.append(m_order[i]);
    m_order.remove(row, count);
    // Highest first, so that a removal does not shift the rows still to be removed. Removing the
    // first two of the order [2, 0, 3, 1] takes out RowSet row 2, then 0; the remaining [3, 1]
    // becomes [2, 1] and then [1, 0].
    std::sort(sources.begin(), sources.end(), std::greater<int>());
    for (int r : sources) {
        // The values are copied before the row goes. A row that was inserted and not yet cleared
        // from pending leaves no deletion behind.
        if (!m_inserted.contains(r))
            m_deleted.append(rows().row(r));
        m_rows.removeRow(r);
        // Later RowSet rows move up by one.
        for (int &o : m_order)
            if (o > r)
                --o;
        // The sets are rebuilt to follow the shifted numbers: with 1 and 4 modified, removing row
        // 2 leaves 1 and 3.
        QSet<int> modified, inserted;
        for (int m : std::as_const(m_modified))
            if (m != r)
                modified.insert(m > r ? m - 1 : m);
        for (int m : std::as_const(m_inserted))
            if (m != r)
                inserted.insert(m > r ? m - 1 : m);
        m_modified = std::move(modified);
        m_inserted = std::move(inserted);
        if (m_filter) {
            QSet<int> kept;
            for (int m : std::as_const(*m_filter))
                if (m != r)
                    kept.insert(m > r ? m - 1 : m);
            m_filter = std::move(kept);
        }
    }
    endRemoveRows();
    emit footerChanged();
    return true;
}

} // namespace meddesk
