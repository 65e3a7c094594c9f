#pragma once

#include "sql/Catalogue.h"
#include "sql/Dialect.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace meddesk {

class Connection;

// Asked after a failed table or seed step with the system's message ("...继续吗？"):
// true goes on with the next table, false ends the creation as failed.
using ContinueQuestion = std::function<bool(const QString &message)>;

// The create-table statement of one catalogued table; not-null columns form the key
// "<table>_INDEX". `plain`: without default clauses and identity columns (plain integers), as the
// tables of an exchange file are made.
QString GetSQL(const TableDef &table, DBKind kind, bool plain = false);
// Statements that complete a table after its creation (numbering of identity columns that are
// not the table's single key on the file kind).
QStringList GetExtraSQL(const TableDef &table, DBKind kind);

// The indexes every account set of the kind gets after its tables.
QStringList FixedIndexStatements(DBKind kind = DBKind::File);
// The indexes the reports read by, over the tables of a catalogue: document headers by date, by
// partner and date and (partial) the waiting ones by date; transfers by either side; lines by
// device with document or batch, by supervision and serial code; settlement lines by document;
// stock rows; opening documents; devices by category and supplier; partners by kind; the saved
// conditions and grid layouts by user. Part of FixedIndexStatements.
QStringList ReportIndexStatements(const Catalogue &catalogue);
// The indexes an account set of an earlier version may hold that the fixed indexes replaced:
// the upgrade drops them.
QStringList RetiredIndexStatements();
// Storage settings of tables every account set of the kind gets after its tables (the server
// kind's room in each page of the stock table for a row's next version).
QStringList TableStorageStatements(DBKind kind);
// The views every account set gets after its tables and indexes, one text per kind; and the
// statements that drop them before tables are made again or altered.
QStringList FixedViewStatements(DBKind kind);
QStringList DropViewStatements();
// The tables that get CMFB and C1..Cn when Public/CM_MAX is above 0.
QStringList ExtraColumnTables();
// Tables a formal account set leaves empty even when seed rows exist.
inline const QString kFormalSkipTables =
    QStringLiteral("BM_SP,BM_CP,BM_YP,BM_SCCJ,BM_WLDW,BM_GHS,BM_DWLB,BM_GHSLB,BM_SPLB,BM_CPLB,BM_YPLB");

// Creates every table of the catalogue marked IsUse, then the fixed indexes and the extra
// columns. Returns false when a failed table was not to be gone past.
bool CreateTable(Connection &db, const Catalogue &catalogue, int cmMax, const ContinueQuestion &ask);

// The folders searched for a table's seed file, first hit wins.
QStringList SeedFolders(bool demo);

// Loads the seed rows of every IsUse table (a formal set skips the device, manufacturer, partner
// and category tables), each table in one transaction, and copies the catalogue into
// GG_TB_ZB/GG_TB_MX. Returns false when a failed table was not to be gone past; a failed
// catalogue copy throws.
bool InputData(Connection &db, const Catalogue &catalogue, bool demo, const ContinueQuestion &ask,
               const QStringList &seedFolders = {});

// Copies the catalogue into GG_TB_ZB/GG_TB_MX in one transaction.
void CopyCatalogue(Connection &db, const Catalogue &catalogue);

// Brings the planner's statistics of the catalogued `tables` up to date after a bulk load. The
// server kind only: without them its cached plans of the stock and document lookups read whole
// tables. Names the catalogue does not know are passed over.
void AnalyzeTables(Connection &db, const QStringList &tables);

} // namespace meddesk
