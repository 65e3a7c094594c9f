/*
 * Builds and runs the SQL that carries rows of a catalogued table between databases whose columns
 * may differ. Reading selects the catalogue's columns that the source also has; writing inserts
 * those that the rows contain, so a column missing on the way drops out of the statement. Bulk
 * inserts share one batching helper, and callers choose through its tail and callback whether they
 * get a count or the added keys. The last two functions read and write the exchange ticks in
 * GG_TB_ZB.
 */
#include "exchange/ExchangeRows.h"

#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/RowBatches.h"

#include <algorithm>
#include <functional>

namespace meddesk {

QString ExchangeCaption(const TableDef &t)
{
    if (!t.billName.isEmpty())
        return t.billName;
    return t.displayName.isEmpty() ? t.name : t.displayName;
}

QString SourceRowsSql(Connection &from, const TableDef &table, const QString &where, const QString &order)
{
    // Names are matched without regard to case, since databases may report them differently, while
    // the select uses the catalogue's spelling and column order.
    const QStringList present = from.columnNames(table.name);
    QStringList names;
    for (const ColumnDef &c : table.columns)
        if (present.contains(c.name, Qt::CaseInsensitive))
            names << from.dialect().quoteName(c.name);
    // With no shared column there is nothing to select. The empty text says so, and a caller
    // running the statement itself must test for it, as ReadSourceRows does by answering with an
    // empty RowSet.
    if (names.isEmpty())
        return QString();
    QString sql = QStringLiteral("select %1 from %2").arg(names.join(QStringLiteral(", ")), table.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return sql;
}

RowSet ReadSourceRows(Connection &from, const TableDef &table, const QString &where, const QVariantList &params,
                      const QString &order)
{
    const QString sql = SourceRowsSql(from, table, where, order);
    return sql.isEmpty() ? RowSet() : from.select(sql, params);
}

namespace {

// The i-th entry of defs, the i-th entry of at and the i-th "?" in sql belong together. The
// pointers refer to the table's own columns, so the TableDef must outlive the plan.
struct InsertPlan {
    QString sql;
    QList<const ColumnDef *> defs;
    QList<int> at; // the rows' column of each def
};

InsertPlan plan(Connection &to, const TableDef &table, const RowSet &rows, bool skipHeld)
{
    InsertPlan p;
    QStringList names, marks;
    for (const ColumnDef &c : table.columns) {
        const int at = rows.indexOf(c.name);
        if (at < 0)
            continue;
        names << to.dialect().quoteName(c.name);
        marks << QStringLiteral("?");
        p.defs << &c;
        p.at << at;
    }
    p.sql = QStringLiteral("insert into %1(%2) values(%3)%4")
                .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                     skipHeld ? QStringLiteral(" on conflict do nothing") : QString());
    return p;
}

QVariantList values(const InsertPlan &p, const RowSet &rows, int row)
{
    QVariantList v;
    v.reserve(p.defs.size());
    // Values follow the order of the plan's marks, and each is converted by the target column's
    // definition.
    for (int i = 0; i < p.defs.size(); ++i)
        v << StoredValue(p.defs[i], rows.value(row, p.at[i]));
    return v;
}

} // namespace

namespace {

// Rows first .. first + count - 1 several to a statement, as the shared batches cut them; `each`
// runs each statement with its values.
void insertBatches(Connection &to, const TableDef &table, const RowSet &rows, int first, int count, const QString &tail,
                   const std::function<void(const QString &sql, const QVariantList &values)> &each)
{
    // The plan is made without its conflict clause because tail supplies the ending; the clause
    // would otherwise stand before the further rows.
    const InsertPlan p = plan(to, table, rows, false);
    if (p.defs.isEmpty() || count <= 0)
        return;
    // Keeps the column list and drops the single row of marks: "insert into T(A, B) values(?, ?)"
    // becomes "insert into T(A, B)".
    const QString head = p.sql.left(p.sql.indexOf(QStringLiteral(" values(")));
    const QString one = QStringLiteral("(") + QStringList(p.defs.size(), QStringLiteral("?")).join(u',') + u')';
    // Each row adds one mark per column and databases limit the marks in a statement, so the batch
    // width is derived from the number of columns.
    ForEachBatch(
        count,
        [&](int from, int width) {
            QVariantList v;
            v.reserve(width * p.defs.size());
            // The batch start counts from the beginning of the range, not of the RowSet: with
            // first 100, from 50 and width 25, rows 150 to 174 are read.
            for (int r = first + from; r < first + from + width; ++r)
                v += values(p, rows, r);
            each(head + QStringLiteral(" values") + Repeated(one, width) + tail, v);
        },
        BatchWidthFor(static_cast<int>(p.defs.size())));
}

} // namespace

int InsertRows(Connection &to, const TableDef &table, const RowSet &rows, bool skipHeld)
{
    int added = 0;
    // Adding up the affected rows of each statement leaves out those skipped on conflict.
    insertBatches(to, table, rows, 0, rows.rowCount(), skipHeld ? QStringLiteral(" on conflict do nothing") : QString(),
                  [&](const QString &sql, const QVariantList &v) { added += to.execute(sql, v); });
    return added;
}

QSet<QString> InsertNewRows(Connection &to, const TableDef &table, const RowSet &rows, int first, int count,
                            const QString &returned)
{
    QSet<QString> added;
    // "returning" yields only rows really inserted, so a row skipped on conflict does not appear
    // in the result. This is why the statement runs through select.
    const QString tail = QStringLiteral(" on conflict do nothing returning ") + to.dialect().quoteName(returned);
    insertBatches(to, table, rows, first, count, tail, [&](const QString &sql, const QVariantList &v) {
        const RowSet got = to.select(sql, v);
        for (int r = 0; r < got.rowCount(); ++r)
            added.insert(got.value(r, 0).toString());
    });
    return added;
}

bool InsertRow(Connection &to, const TableDef &table, const RowSet &rows, int row, bool skipHeld)
{
    const InsertPlan p = plan(to, table, rows, skipHeld);
    // An insert without columns is not valid SQL, so rows that share no column with the table give
    // false.
    return !p.defs.isEmpty() && to.execute(p.sql, values(p, rows, row)) > 0;
}

QSet<QString> TickedExchangeTables(Connection &db)
{
    QSet<QString> out;
    const RowSet rows = db.select(QStringLiteral("select TableName from GG_TB_ZB where IsExecute = 'T'"));
    for (int r = 0; r < rows.rowCount(); ++r)
        out.insert(rows.text(r, u"TableName"));
    return out;
}

void SetExchangeTick(Connection &db, const QString &table, bool ticked)
{
    // This only updates: a table without a row in GG_TB_ZB gets none, and its tick is not kept.
    db.execute(QStringLiteral("update GG_TB_ZB set IsExecute = ? where TableName = ?"),
               {ticked ? QStringLiteral("T") : QStringLiteral("F"), table});
}

} // namespace meddesk
