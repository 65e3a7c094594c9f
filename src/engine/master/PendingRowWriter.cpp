/*
 * Writes the edits of a master-data grid back to its table. The grid's RowSet carries an "OLD_"
 * copy of the key beside the live one; the copies are made when rows are read and renewed after a
 * save, and the writer uses them to find the stored row and to tell an insert from an update.
 * Table and column names pass RequirePlainName before they enter SQL text, while values are bound.
 * A separate lookup walks the table catalogue to find where a value is still used.
 */
#include "master/PendingRowWriter.h"

#include "services/PagedList.h"
#include "services/ServiceError.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

QString OriginalColumn(const QString &column)
{
    return QStringLiteral("OLD_") + column;
}

void KeepOriginals(RowSet &rows, const QStringList &columns)
{
    // A column that `rows` lacks still gets its copy, as Text and filled with nulls, so a later
    // lookup by the "OLD_" name succeeds.
    for (const QString &c : columns) {
        const int from = rows.indexOf(c);
        FieldType type = from >= 0 ? rows.columns()[from].type : FieldType::Text;
        int to = rows.indexOf(OriginalColumn(c));
        if (to < 0)
            to = rows.addColumn(OriginalColumn(c), type);
        for (int r = 0; r < rows.rowCount(); ++r)
            rows.setValue(r, to, from >= 0 ? rows.value(r, from) : QVariant());
    }
}

void RefreshOriginals(RowSet &rows, const QStringList &columns)
{
    // KeepOriginals reuses an existing copy column and overwrites its values, so running it again
    // is the whole refresh.
    KeepOriginals(rows, columns);
}

QString DeletedKey(const RowSet &rows, const QList<QVariant> &deleted, const QString &keyColumn)
{
    const int i = rows.indexOf(OriginalColumn(keyColumn));
    return i >= 0 && i < deleted.size() ? deleted[i].toString() : QString();
}

void WritePendingRows(Connection &db, const QString &table, const QString &keyColumn, const QStringList &columns,
                      const RowSet &rows, const PendingRows &pending)
{
    RequirePlainName(table);
    RequirePlainName(keyColumn);
    for (const QString &c : columns)
        RequirePlainName(c);
    // Without the copied key column every row would look inserted, so the save stops here before
    // the transaction opens.
    const int oldKey = rows.indexOf(OriginalColumn(keyColumn));
    if (oldKey < 0)
        throw std::invalid_argument("rows without their original key");

    Transaction tx(db);
    for (const QList<QVariant> &d : pending.deleted) {
        // An empty old key means the row was added and deleted between two saves: the table never
        // held it.
        const QString key = oldKey < d.size() ? d[oldKey].toString() : QString();
        if (!key.isEmpty())
            db.execute(QStringLiteral("delete from %1 where %2 = ?").arg(table, keyColumn), {key});
    }

    QStringList assignments;
    QStringList marks;
    for (const QString &c : columns) {
        assignments << c + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    // For columns BM, MC and key BM this gives "update T set BM = ?,MC = ? where BM = ?": the
    // parameters are the new values in column order, then the old key last.
    const QString update = QStringLiteral("update %1 set %2 where %3 = ?").arg(table, assignments.join(u','), keyColumn);
    const QString insert =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks.join(u','));

    // Numbers as their columns store them.
    const StoredRow stored(table, columns);
    // Changed rows first, so that a code given up by one row may be taken by an inserted one.
    QList<int> inserted;
    for (int r : pending.changed) {
        const QString key = rows.value(r, oldKey).toString();
        if (key.isEmpty()) {
            inserted << r;
            continue;
        }
        QVariantList params;
        for (int c = 0; c < columns.size(); ++c)
            params << stored.value(c, rows.value(r, columns[c]));
        params << key;
        // Zero rows touched means that nothing stored carries the old key any more; throwing here
        // skips the commit below.
        if (db.execute(update, params) == 0)
            throw ServiceError(QStringLiteral("编码[%1]的记录已被删除！").arg(key));
    }
    for (int r : inserted) {
        QVariantList params;
        for (int c = 0; c < columns.size(); ++c)
            params << stored.value(c, rows.value(r, columns[c]));
        db.execute(insert, params);
    }
    tx.commit();
}

QString TableUsingValue(Connection &db, const QString &column, const QString &value)
{
    RequirePlainName(column);
    const RowSet tables =
        db.select(QStringLiteral("select distinct TableName from GG_TB_MX where upper(MC) = upper(?) order by TableName"),
                  {column});
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString name = tables.text(t, u"TableName");
        // The name comes from catalogue data and is about to become SQL text, hence the plain-name
        // check; a catalogued table that the database does not have is passed over.
        if (!db.tableExists(RequirePlainName(name)))
            continue;
        const QString sql = QStringLiteral("select 1 from %1 where %2 = ?").arg(name, db.dialect().quoteName(column))
                            + db.dialect().limit(1);
        if (db.exists(sql, {value}))
            return db.scalar(QStringLiteral("select DisplayName from GG_TB_ZB where TableName = ?"), {name}).toString();
    }
    return {};
}

QString MissingFieldMessage(const MissingField &missing, bool withDe)
{
    return (withDe ? QStringLiteral("当前行的[") : QStringLiteral("当前行[")) + missing.caption
           + QStringLiteral("]还没有填呢！");
}

} // namespace meddesk
