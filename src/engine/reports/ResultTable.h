#pragma once

#include "base/RowSet.h"
#include "base/TextSlots.h"
#include "sql/Dialect.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <string>
#include <vector>

namespace meddesk {

class Connection;
class Cursor;
struct ReportTotals;

// Turns values a statement reads into result cells, the shared fast path of the reports'
// reading: a figure straight from the read number or text into a Decimal (held inside its
// QVariant), an integer as long long, a text trimmed, a null as an empty cell. A date-time read as
// text (Dialect::dateTimeAsRead) becomes on the server kind the QDateTime its driver would have
// made, each distinct text parsed once; on the file kind it stays the stored text.
class ResultCellReader {
public:
    explicit ResultCellReader(DBKind kind) : m_server(kind == DBKind::Server) {}
    QVariant cell(const QVariant &read, FieldType type);
    // The same cell of a cursor's column; where the cursor reads straight from the database's own
    // interface (the file kind, a whole cursor on the server) with no QVariant of the driver in
    // between. A text or date-time met before in the column (departments, warehouses, units,
    // dates) is that earlier cell again: each distinct one is made once.
    QVariant cell(const Cursor &c, int column, FieldType type);
    // A text column's value as read, blanks kept (a key of an order), null as a null cell; each
    // distinct text made once as above.
    QVariant readText(const Cursor &c, int column);

private:
    // One column's texts as they were read through a cursor, with the cell each became.
    struct Texts {
        FieldType type = FieldType::Binary;
        TextSlots seen;            // each distinct text while they come back often enough
        std::vector<QVariant> cells; // by slot of `seen`
        int last = -1;             // the slot of the previous row's text
        std::string lastText;      // the previous text when it was not kept
        QVariant lastCell;
        qsizetype reads = 0, found = 0;
        bool keeping = true;
    };
    QVariant dateTime(const QString &text);
    QVariant textCell(std::vector<Texts> &byColumn, int column, QByteArrayView bytes, FieldType type);
    bool m_server;
    QHash<QString, QVariant> m_dates;
    std::vector<Texts> m_cells;    // by column: texts and date-times read as cells
    std::vector<Texts> m_readTexts; // by column: texts read as they stand
};

// The order an "order by" over text values gives on an account set's database, taken in memory:
// texts by code point (the byte order of their UTF-8, which both kinds sort by), nulls first on the
// file kind and last on the server kind; ties keep their order. `keys` holds `width` values per
// row; the result lists the rows in order.
QList<int> StatementOrder(const QVariantList &keys, int width, DBKind kind);
// The same order for rows whose keys come in groups of distinct values, each compared once: group
// g holds its distinct values, `widths[g]` keys to a value, and each row names one value of every
// group (`rowSlots`: per row the slot of each group's value, group after group).
QList<int> StatementOrderOfSlots(const QList<QVariantList> &groups, const QList<int> &widths, const std::vector<int> &rowSlots,
                                 DBKind kind);
// Whether a server database sorts texts by byte (its collation "C" or "POSIX"), so that
// StatementOrder gives its order; the file kind always does.
bool SortsByCodePoint(Connection &db);

// The in-memory result of a summary: a RowSet whose rows are found by their key columns, so that
// several statements can set, add to or subtract from one row; ordered by the key with empty
// cells before any value.
class ResultTable {
public:
    ResultTable() = default;
    ResultTable(QList<RowSetColumn> columns, QStringList keyColumns);

    const RowSet &rows() const { return m_rows; }
    RowSet &rows() { return m_rows; }
    int rowCount() const { return m_rows.rowCount(); }
    const QStringList &keyColumns() const { return m_keys; }
    void clear();

    // The row whose key columns hold `key` (texts compared as shown), appended when there is none.
    int findOrAppend(const QVariantList &key);
    // The row whose key columns hold `key`, or -1.
    int find(const QVariantList &key) const;
    // Adds or subtracts an exact amount; a null cell counts as 0.
    void add(int row, int column, const Decimal &amount);
    void subtract(int row, int column, const Decimal &amount) { add(row, column, -amount); }

    // Drops the rows the predicate refuses (the key index follows).
    void keepRows(const std::function<bool(const RowSet &rows, int row)> &keep);

    // Sums every decimal column but the key; with `totals.keepZeros` false a figure of 0 shows
    // empty. Then appends the total row: the label in the label column when it is shown, else in
    // the fallback column; each of its figures set only when its sum is not 0, whatever
    // `keepZeros` says. The row, or -1.
    int appendTotals(const ReportTotals &totals, bool labelColumnShown);

    // Orders the rows by the key columns, empty cells first, then by text (numbers by value).
    void sortByKey();
    // Writes 1, 2, ... into `rankColumn` in the order of `valueColumn`, largest first.
    void rank(const QString &valueColumn, const QString &rankColumn);
    // Orders the rows by one column, empty cells first; ties keep their order.
    void orderBy(const QString &column);
    // A ranking of the report windows: the rows ordered by `sortColumn` and then the value column
    // (empty cells first), walked from the last with a counter of every row visited, each row whose
    // sort column holds 1 given the counter in `rankColumn` (largest value rank 1); then ordered by
    // rank, empty first, so the total row (sort 0, no rank) stands first. Without a value column
    // the rows are ordered by the sort column and the key and the ranks stay as they are.
    void applyRanking(const QString &valueColumn, const QString &rankColumn, const QString &sortColumn);

    // The number of GBK bytes a text takes in a fixed-size column.
    static int gbkSize(const QString &text);

private:
    QString keyOf(const QVariantList &key) const;
    QString keyOfRow(int row) const;
    void reindex();
    void reorder(const QList<int> &order);

    RowSet m_rows;
    QStringList m_keys;
    QList<int> m_keyIndex;
    QHash<QString, int> m_index;
};

} // namespace meddesk
