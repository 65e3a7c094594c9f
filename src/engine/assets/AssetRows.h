#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariantList>

namespace meddesk {

class Connection;

// Rows of the asset tables in the catalogue's column order and spelling. The table names come
// from the asset engine's fixed list; only values travel as parameters.

// An empty RowSet with the catalogued columns of the table.
RowSet CatalogueRows(const QString &table);
// Appends the table's rows matching `where` (empty: all) in `order` to `rows`, which holds
// columns of the table (from CatalogueRows).
void ReadCatalogueRows(Connection &db, const QString &table, RowSet &rows, const QString &where,
                       const QVariantList &params, const QString &order = {});
// Appends the rows of `read` (the same columns in the same order, as a select returned them)
// to `rows`, numbers as Decimal.
void AppendCatalogueRows(RowSet &rows, const RowSet &read);
// Inserts one row of `rows` (catalogued columns) into the table; numbers are rounded to the
// column's scale.
void InsertCatalogueRow(Connection &db, const QString &table, const RowSet &rows, int row);

} // namespace meddesk
