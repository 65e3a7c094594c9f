#pragma once

#include "base/RowSet.h"
#include "services/GridLayout.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace meddesk {

// What the footer cell of a column shows.
struct GridFooterCell {
    enum Kind { None, Sum, Count, Text };
    Kind kind = None;
    QString text;   // the text of a Text cell
};

// One column of a data grid: the field it shows and how.
struct GridColumn {
    QString field;                 // the RowSet column; empty for a calculated column
    QString caption;               // the designed title; "|" splits a two-line title
    int width = 80;
    // The width came from the user's stored layout or sizing and is shown as it is; a declared
    // width is the least the grid shows, widened to the cells' contents.
    bool widthFixed = false;
    bool visible = true;
    bool readOnly = false;
    QColor titleColor;             // blue titles mark the columns a document lets the user edit
    int tag = 0;                   // 1: left out of the column settings; a date-time with tag 0
                                   // exports its date only
    std::optional<ColumnKind> kind;           // taken from the RowSet column when not set
    QString displayFormat;                    // "0.00", "0.", "YYYY-MM-DD", ...
    std::optional<int> decimals;              // shown places of a decimal column
    std::optional<int> storeDecimals;         // typed values are rounded to these places
    bool rightAlignTitle = false;
    bool checkBox = false;         // a "T"/"F" field shown as a tick box
    bool editButton = false;       // an ellipsis button in the cell
    bool editButtonAlways = false; // shown on every row, not only the current cell
    std::function<QVariant(const RowSet &rows, int row)> calculate; // calculated columns
    GridFooterCell footer;
    QStringList pickList;          // the cell is edited in a drop-down list of these texts
};

// Colours of one row.
struct GridRowStyle {
    QColor background;
    QColor foreground;
};

// The generic table model of every grid: the columns a window declares over the rows of a
// RowSet. Rows can be sorted (the model keeps a row order and leaves the RowSet as it is), edited
// (the changed rows are remembered until the caller saves them) and fetched in slices from a
// source, so that a long list never loads at once.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    // The rows; without declared columns every RowSet column becomes one.
    void setRowSet(RowSet rows);
    // Shows rows another object owns (a document's lines) without copying them. The model only
    // reads them: a typed value reaches the owner through the edit filter, rows are neither
    // inserted nor removed here, and the owner says what it changed (rowChanged, rowsReset).
    void setRowView(const RowSet *rows);
    bool isView() const { return m_view != nullptr; }
    const RowSet &rowSet() const { return rows(); }
    // The rows to write; a view's rows are written by their owner only.
    RowSet &rowSet() { return m_view ? const_cast<RowSet &>(*m_view) : m_rows; }

    // What changed in the rows, for the view to show: one RowSet row, every row's values, or
    // rows added or removed (the sort is dropped as by setRowSet).
    void rowChanged(int sourceRow);
    void rowsChanged();
    void rowsReset();
    // The rows as they are now without a reset: rows added at or dropped from the end, every
    // value shown again; the current cell and an open cell editor stay (a sorted or filtered
    // model is reset).
    void rowsUpdated();
    // The footer cells are summed again (footerChanged).
    void footersChanged() { emit footerChanged(); }
    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int i) const { return m_columns[i]; }
    // Changes a column's settings; the view follows through headerDataChanged.
    void updateColumn(int i, const std::function<void(GridColumn &)> &change);
    // Records a width the user dragged, without telling the view again.
    void noteColumnWidth(int i, int width);
    int columnOf(const QString &field) const;    // by field name without regard to case; -1
    int addColumn(const GridColumn &column, FieldType type);  // adds a RowSet column too
    ColumnKind kindOf(int column) const;
    bool isStored(int column) const;             // bound to a RowSet column, not calculated

    // The RowSet row shown at a grid row.
    int sourceRow(int row) const { return m_order.value(row, -1); }
    const QList<int> &rowOrder() const { return m_order; }
    // Value of a grid cell as stored (null for none).
    QVariant value(int row, int column) const;
    // The text a cell shows.
    QString displayText(int row, int column) const;

    // Whole-grid settings.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // An in-memory client dataset keeps its stored places when decimals are applied.
    void setClientDataSet(bool client) { m_clientDataSet = client; }
    bool isClientDataSet() const { return m_clientDataSet; }
    void setRowStyle(std::function<GridRowStyle(const RowSet &rows, int sourceRow)> style);
    // The same for single cells (a column of the model); where set, it takes the place of the row's.
    void setCellStyle(std::function<GridRowStyle(const RowSet &rows, int sourceRow, int column)> style);
    // Asked before a cell takes a typed value; false refuses it.
    void setEditFilter(std::function<bool(int row, int column, const QVariant &value)> filter);
    // Called with a typed text the column's type cannot take (no number, no date); the cell
    // keeps its value.
    void setRefusedText(std::function<void(int row, int column, const QString &text)> refused)
    {
        m_refusedText = std::move(refused);
    }
    void setInsertAllowed(bool allowed) { m_insertAllowed = allowed; }
    // A typed text the rows refused (a code that found no goods yet): the cell of RowSet row
    // `sourceRow` shows it and offers it to its editor until the cell's value changes, a value is
    // typed or the rows are reset.
    void holdText(int sourceRow, int column, const QString &text);
    std::optional<QString> heldText(const QModelIndex &index) const;

    // Shows only the given RowSet rows (filtering the open list in memory); none: every row.
    void setRowFilter(std::optional<QList<int>> sourceRows);
    bool isFiltered() const { return m_filter.has_value(); }

    // Sorting by one column (descending when asked): in memory, or through the fetcher.
    void sortBy(int column, bool descending);
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }

    // Fetching in slices: `fetch(offset, limit, orderField, descending)` returns the next rows;
    // `total` is the number of rows the source holds (-1 when unknown).
    using Fetcher = std::function<RowSet(int offset, int limit, const QString &orderField, bool descending)>;
    void setFetcher(Fetcher fetch, int total, int chunk = 200);
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    int totalRows() const { return m_total; }

    // Pending changes.
    bool isModified() const { return !m_modified.isEmpty() || !m_inserted.isEmpty() || !m_deleted.isEmpty(); }
    QList<int> modifiedRows() const;         // RowSet rows changed or inserted
    const QList<QList<QVariant>> &deletedRows() const { return m_deleted; }
    void clearPending();

    // Footer cells.
    QString footerText(int column) const;
    // A number as the column's footer shows its sum: with the column's decimals.
    QString footerNumber(int column, const Decimal &value) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // The title text as shown: "|" of a two-line title becomes a line break.
    static QString titleText(const QString &caption);

signals:
    void footerChanged();

private:
    const RowSet &rows() const { return m_view ? *m_view : m_rows; }
    int rowSetColumn(int column) const;
    void mapColumns();
    // Appends a slice from the fetcher; inside a reset no row signals are sent.
    void appendSlice(bool insideReset);
    QVariant convertTyped(int column, const QVariant &value, bool *ok) const;
    void resetOrder();
    // Columns mapped and rows ordered anew, unsorted and unfiltered, nothing pending.
    void showRowsAgain();

    RowSet m_rows;
    const RowSet *m_view = nullptr;   // the rows shown when they belong to another object
    QList<GridColumn> m_columns;
    QList<int> m_rowSetColumn;     // per grid column; -1 when calculated
    QList<int> m_order;
    std::optional<QSet<int>> m_filter;
    bool m_readOnly = false;
    bool m_clientDataSet = false;
    bool m_insertAllowed = true;
    bool m_autoColumns = true;
    std::function<GridRowStyle(const RowSet &, int)> m_rowStyle;
    std::function<GridRowStyle(const RowSet &, int, int)> m_cellStyle;
    std::function<bool(int, int, const QVariant &)> m_editFilter;
    std::function<void(int, int, const QString &)> m_refusedText;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    Fetcher m_fetch;
    int m_total = -1;
    int m_chunk = 200;
    bool m_exhausted = true;
    QSet<int> m_modified;
    QSet<int> m_inserted;
    QList<QList<QVariant>> m_deleted;
    struct HeldText {
        int sourceRow = -1;
        int column = -1;
        QString text;
        QVariant under; // the cell's value when the text was held
    } m_held;
};

} // namespace meddesk
