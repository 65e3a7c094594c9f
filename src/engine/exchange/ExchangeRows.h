#pragma once

#include "base/RowSet.h"
#include "sql/Catalogue.h"

#include <QSet>
#include <QString>
#include <QVariantList>

namespace meddesk {

class Connection;

// The name a table goes by in the exchange's lists and logs: a document's own name, else the
// table's description, else its name.
QString ExchangeCaption(const TableDef &table);

// The rows of a catalogued table as a source holds them: the catalogue's columns the source
// has, narrowed by `where` (fixed text with "?" marks) and ordered by `order` (fixed text).
RowSet ReadSourceRows(Connection &from, const TableDef &table, const QString &where = QString(),
                      const QVariantList &params = {}, const QString &order = QString());

// The select ReadSourceRows runs, its column list found once: for a read repeated with other
// values (the lines of each received document).
QString SourceRowsSql(Connection &from, const TableDef &table, const QString &where = QString(),
                      const QString &order = QString());

// Appends rows to a catalogued table, column by same-named column, each value in its stored
// form. With `skipHeld` a row whose key the table holds already is left out ("on conflict do
// nothing"). Returns the rows added.
int InsertRows(Connection &to, const TableDef &table, const RowSet &rows, bool skipHeld = false);
// Rows first .. first + count - 1 of `rows` whose key the table does not hold yet, several to a
// statement ("on conflict do nothing"); returns the `returned` column's values of those added.
QSet<QString> InsertNewRows(Connection &to, const TableDef &table, const RowSet &rows, int first, int count,
                            const QString &returned);
// The same as InsertRows for one row of `rows`; true when it was added.
bool InsertRow(Connection &to, const TableDef &table, const RowSet &rows, int row, bool skipHeld = false);

// The tables whose tick (GG_TB_ZB.IsExecute) stands in the account set's table list.
QSet<QString> TickedExchangeTables(Connection &db);
// Writes one table's tick through to GG_TB_ZB.
void SetExchangeTick(Connection &db, const QString &table, bool ticked);

} // namespace meddesk
