/*
 * Moves rows between the database and RowSets that use the catalogue's columns. A read builds its
 * select from the columns of the RowSet it is given and appends the result to it; an insert walks
 * the catalogue's columns and takes those the RowSet has. Both pass numbers through Decimal. A
 * table absent from the catalogue raises CatalogueError when its columns are looked up.
 */
#include "assets/AssetRows.h"

#include "base/Decimal.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <QStringList>

namespace meddesk {

namespace {

const TableDef &tableOf(const QString &table)
{
    const TableDef *t = Catalogue::builtIn().table(table);
    if (!t)
        throw CatalogueError(("missing catalogue table " + table).toStdString());
    return *t;
}

} // namespace

RowSet CatalogueRows(const QString &table)
{
    QList<RowSetColumn> columns;
    for (const ColumnDef &c : tableOf(table).columns)
        columns.append({c.name, c.fieldType()});
    return RowSet(columns);
}

void ReadCatalogueRows(Connection &db, const QString &table, RowSet &rows, const QString &where,
                       const QVariantList &params, const QString &order)
{
    QStringList names;
    for (const RowSetColumn &c : rows.columns())
        names << c.name;
    QString sql = QStringLiteral("select %1 from %2").arg(names.join(QStringLiteral(", ")), table);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    AppendCatalogueRows(rows, db.select(sql, params));
}

void AppendCatalogueRows(RowSet &rows, const RowSet &read)
{
    const int columns = rows.columnCount();
    for (int r = 0; r < read.rowCount(); ++r) {
        const int to = rows.appendRow();
        for (int c = 0; c < columns; ++c) {
            QVariant v = read.value(r, c);
            // The target column's type decides, not the type the select returned; null stays null
            // instead of becoming a number.
            if (!v.isNull() && rows.columns()[c].type == FieldType::Number)
                v = QVariant::fromValue(Decimal::fromVariant(v));
            rows.setValue(to, c, v);
        }
    }
}

void InsertCatalogueRow(Connection &db, const QString &table, const RowSet &rows, int row)
{
    const TableDef &t = tableOf(table);
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const ColumnDef &c : t.columns) {
        const int at = rows.indexOf(c.name);
        // A column the RowSet lacks is left out of the statement, so the database fills in its
        // default or null.
        if (at < 0)
            continue;
        names << c.name;
        marks << QStringLiteral("?");
        QVariant v = rows.value(row, at);
        if (!v.isNull() && c.fieldType() == FieldType::Number)
            v = QVariant::fromValue(Decimal::fromVariant(v).rounded(c.scale));
        // A plain date goes in as midnight of that day, the same form GenerateDepreciation binds
        // when it compares InDate.
        if (v.metaType() == QMetaType::fromType<QDate>())
            v = QDateTime(v.toDate(), QTime(0, 0));
        values << v;
    }
    db.execute(QStringLiteral("insert into %1(%2) values(%3)")
                   .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               values);
}

} // namespace meddesk
