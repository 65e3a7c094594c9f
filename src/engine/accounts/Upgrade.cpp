/*
 * Brings an account set's database up to the program's catalogue. RunUpgrade drives it: it reads
 * the old stamp, sends the script lines, adds and widens tables and columns, repairs some stored
 * values, lays out the navigator pages and writes the new stamp last. The old stamp has to be read
 * first, since it later decides whether the warehouse steps run. The comparison works table by
 * table, each in its own transaction, and keeps in-memory pictures of the schema and of the
 * GG_TB_ZB/GG_TB_MX rows that must match what was committed. Many failures are only counted,
 * listed or passed over; one that reaches RunUpgrade's own handlers ends the run without a new
 * stamp.
 */
#include "accounts/Upgrade.h"

#include "base/ProgramFolder.h"
#include "gsp/Approvals.h"
#include "master/DeviceCounts.h"
#include "master/DeviceSearch.h"
#include "sql/Connection.h"
#include "sql/Schema.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace meddesk {

// ---- Version stamps --------------------------------------------------------------------------

QString ReadVersionStamp(Connection &db)
{
    try {
        // Two different results stand for "no usable stamp": a GG_XTBL without rows gives an empty
        // text, while a select that fails, for instance because the column does not exist yet,
        // gives kOldestVersionStamp.
        const RowSet rs = db.select(QStringLiteral("select SoftVersion from GG_XTBL") + db.dialect().limit(1));
        return rs.isEmpty() ? QString() : rs.text(0, u"SoftVersion");
    } catch (const DbError &) {
        return kOldestVersionStamp;
    }
}

// The order is that of the characters, not of the numbers in them: "10" counts as before "9"
// because '1' sorts before '9'. Stamps therefore need number parts of equal width to compare by
// version. An empty stamp is before every non-empty limit.
bool IsStampBefore(const QString &stamp, const QString &limit)
{
    return QString::compare(stamp, limit, Qt::CaseSensitive) < 0;
}

// Replaces a stamp only when it is null, empty or begins with "Ver"; any other text in SoftVersion
// stays as it is, and the next run reads it again as the old stamp.
int WriteVersionStamp(Connection &db)
{
    return db.execute(QStringLiteral("update GG_XTBL set SoftVersion=? where SoftVersion is null or SoftVersion='' "
                                     "or substr(SoftVersion,1,3)='Ver'"),
                      {kSoftVersion});
}

// ---- Scripts ---------------------------------------------------------------------------------

QStringList SplitScriptText(const QString &text)
{
    // Accepts both line endings: "a\r\nb\n" gives "a", "b" and a last empty line, which
    // RunUpgradeScript passes over. Only one '\r' is taken off each line.
    QStringList lines = text.split(u'\n');
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

// The scripts run in the order of this list, which is the order of their file names, so a new
// script's name decides what it runs after. A resource that cannot be opened is left out without a
// report.
QList<UpgradeScript> BuiltInUpgradeScripts()
{
    QList<UpgradeScript> out;
    const QDir dir(QStringLiteral(":/upgrade"));
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out.append({name, SplitScriptText(QString::fromUtf8(f.readAll()))});
    }
    return out;
}

// One line is one complete statement, so a statement cannot be spread over several lines. The
// target is the caller's variable: a script ending under "[ZT]" leaves the next one starting there
// too, until a "[DB]" line switches back. A failing line raises the failed count and the following
// lines still run.
void RunUpgradeScript(const QStringList &lines, Connection &db, Connection *zt, ScriptTarget &target,
                      ScriptRunStats *stats)
{
    ScriptRunStats local;
    ScriptRunStats &s = stats ? *stats : local;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line == u"[ZT]") {
            target = ScriptTarget::SystemDatabase;
            continue;
        }
        if (line == u"[DB]") {
            target = ScriptTarget::AccountSet;
            continue;
        }
        if (line.isEmpty() || line.startsWith(u"//"))
            continue;
        Connection *to = &db;
        if (target == ScriptTarget::SystemDatabase) {
            // Without an open system database its statements are counted as skipped and not as
            // sent. They must not fall through to the account set, which is the default receiver.
            if (!zt || !zt->isOpen()) {
                ++s.skipped;
                continue;
            }
            to = zt;
        }
        // Counted before the attempt, so the failed statements are part of the sent ones: ten sent
        // with three failed means seven went through.
        ++s.sent;
        try {
            to->execute(line);
        } catch (const DbError &) {
            ++s.failed;
        }
    }
}

// ---- The catalogue comparison ----------------------------------------------------------------

namespace {

QString flag(bool b)
{
    return b ? QStringLiteral("T") : QStringLiteral("F");
}

struct ActualColumn {
    QString type;  // "varchar", "text" or another type name
    int width = 0; // varchar length, 0 when unknown
};
using ActualTable = QHash<QString, ActualColumn>; // upper-case column name → column

// The tables of the database with their columns (upper-case names).
QHash<QString, ActualTable> readActualSchema(Connection &db, const Catalogue &catalogue)
{
    QHash<QString, ActualTable> out;
    if (db.kind() == DBKind::File) {
        const RowSet tables = db.select(QStringLiteral("select name from sqlite_master where type='table'"));
        QSet<QString> present;
        for (int r = 0; r < tables.rowCount(); ++r)
            present.insert(tables.text(r, u"name").toUpper());
        // For the file kind only names are recorded. The empty type left in each ActualColumn
        // makes narrowerThan answer false, so these columns are checked for presence but not for
        // width.
        for (const TableDef &t : catalogue.tables()) {
            const QString key = t.name.toUpper();
            if (!present.contains(key) || out.contains(key))
                continue;
            ActualTable &cols = out[key];
            for (const QString &c : db.columnNames(t.name))
                cols.insert(c.toUpper(), ActualColumn{});
        }
        return out;
    }
    const RowSet tables = db.select(QStringLiteral("select table_name from information_schema.tables "
                                                   "where table_schema=current_schema() and table_type='BASE TABLE'"));
    for (int r = 0; r < tables.rowCount(); ++r)
        out.insert(tables.text(r, u"table_name").toUpper(), ActualTable{});
    const RowSet cols = db.select(QStringLiteral("select table_name, column_name, data_type, character_maximum_length "
                                                 "from information_schema.columns where table_schema=current_schema()"));
    for (int r = 0; r < cols.rowCount(); ++r) {
        // information_schema.columns also lists the columns of views; those find no entry among
        // the base tables collected above and are dropped here.
        const auto it = out.find(cols.text(r, u"table_name").toUpper());
        if (it == out.end())
            continue;
        ActualColumn c;
        const QString type = cols.text(r, u"data_type");
        // The server's long type name is turned into the catalogue's word, because narrowerThan
        // compares type names as text and would otherwise find no varchar to widen.
        c.type = type == u"character varying" ? QStringLiteral("varchar") : type;
        c.width = static_cast<int>(cols.integer(r, u"character_maximum_length"));
        it->insert(cols.text(r, u"column_name").toUpper(), c);
    }
    return out;
}

struct CopyColumn {
    int xh = 0;
    QString lx;
    int kd = 0;
};
// What the catalogue copy holds for one table. The used numbers and the highest one are kept
// beside the columns so that a new row can be given a free XH without another query.
struct CopyTable {
    QHash<QString, CopyColumn> columns; // upper-case name
    QSet<int> usedXh;
    int maxXh = 0;
};

// True when a column of type `lx`/`kd` is narrower than the catalogue column: a shorter
// varchar, or a varchar where the catalogue keeps unlimited text.
bool narrowerThan(const QString &lx, int kd, const ColumnDef &c)
{
    // Against a catalogue varchar(50), a varchar(20) is narrower, while a varchar(80) or a varchar
    // of unknown width 0 is not. Against a catalogue text any varchar is narrower. Types other
    // than varchar are never reported, so numeric columns are not altered by the comparison.
    const QString cat = c.type.toLower();
    const QString have = lx.toLower();
    if (have != u"varchar")
        return false;
    if (cat == u"text")
        return true;
    return cat == u"varchar" && kd > 0 && kd < c.width;
}

// The default clause is appended word for word, so the catalogue must hold a complete piece of SQL
// there. The exceptions are an empty clause, which becomes "null", and the mark "@@datetime", for
// which the text is built here. An identity column gets neither; its remaining statements come
// from GetExtraSQL.
QString addColumnSql(const TableDef &t, const ColumnDef &c, const Dialect &d)
{
    QString sql = QStringLiteral("alter table ") + t.name + QStringLiteral(" add ") + d.quoteName(c.name) + u' '
                  + d.columnType(c.type, c.width, c.scale);
    if (c.type == u"identity")
        return sql;
    if (c.defaultClause.isEmpty())
        return sql + QStringLiteral(" null");
    if (c.defaultClause == u"@@datetime")
        // The file kind adds no column with a changing default to a table that has rows.
        return d.isServer() ? sql + QStringLiteral(" default ") + d.now() : sql + QStringLiteral(" null");
    return sql + u' ' + c.defaultClause;
}

// One above the highest number in use, padded to five digits: "00007" and "00041" give "00042",
// and an empty set gives "00001". Gaps are not filled, and an ID that is not a number counts as 0.
QString nextId(const QSet<QString> &ids)
{
    int max = 0;
    for (const QString &id : ids)
        max = qMax(max, id.toInt());
    return QStringLiteral("%1").arg(max + 1, 5, 10, QLatin1Char('0'));
}

} // namespace

// A table whose statements fail is rolled back, listed in failures and passed over, so the result
// counts only committed changes to the tables and the copy. Errors from reading the schema or the
// copy are not tied to one table and go to the caller.
CatalogueChanges AlignWithCatalogue(Connection &db, const Catalogue &catalogue, QStringList *failures)
{
    CatalogueChanges changes;
    const Dialect &d = db.dialect();
    // The views read the tables being aligned: dropped first, made again at the end.
    for (const QString &sql : DropViewStatements()) {
        try {
            db.execute(sql);
        } catch (const DbError &) {
        }
    }
    QHash<QString, ActualTable> actual = readActualSchema(db, catalogue);
    QHash<QString, QSet<QString>> addedNullable; // key columns added as nullable, by table

    // Tables and columns the database lacks; text columns the catalogue makes wider.
    auto alignTable = [&](const TableDef &t, CatalogueChanges &local) -> bool {
        const QString key = t.name.toUpper();
        if (!actual.contains(key)) {
            // A missing table that is not in use is not made, and the false result tells the
            // caller to write no copy rows for it either. Nothing has been executed at this point,
            // so leaving the transaction uncommitted loses nothing.
            if (!t.isUse)
                return false;
            db.execute(GetSQL(t, db.kind()));
            for (const QString &extra : GetExtraSQL(t, db.kind()))
                db.execute(extra);
            local.tablesCreated << t.name;
            ActualTable &have = actual[key];
            // The picture of the schema is filled from the catalogue instead of being read again,
            // so it is right only if the transaction commits; the failed handler reads it afresh
            // when it does not.
            for (const ColumnDef &c : t.columns)
                have.insert(c.name.toUpper(), ActualColumn{c.type.toLower(), c.width});
            return true;
        }
        ActualTable &have = actual[key];
        for (const ColumnDef &c : t.columns) {
            const QString ckey = c.name.toUpper();
            const auto it = have.constFind(ckey);
            if (it == have.constEnd()) {
                db.execute(addColumnSql(t, c, d));
                // GetExtraSQL returns the statements for the whole table. The ones for this column
                // are picked by the text "_<column>_IDENTITY" inside them, so that naming pattern
                // must stay the same there and here.
                if (c.type == u"identity")
                    for (const QString &extra : GetExtraSQL(t, db.kind()))
                        if (extra.contains(u'_' + c.name + QStringLiteral("_IDENTITY")))
                            db.execute(extra);
                local.columnsAdded << t.name + u'.' + c.name;
                // The catalogue says not null, but the column joins a table that may already have
                // rows. It is remembered so that alignCopy writes AllowNull as "T" in the new copy
                // row.
                if (!c.allowNull)
                    addedNullable[key].insert(ckey);
                have.insert(ckey, ActualColumn{c.type.toLower(), c.width});
            } else if (d.isServer() && narrowerThan(it->type, it->width, c)) {
                db.execute(QStringLiteral("alter table %1 alter column %2 type %3")
                               .arg(t.name, d.quoteName(c.name), d.columnType(c.type, c.width, c.scale)));
                local.columnsWidened << t.name + u'.' + c.name;
                have[ckey] = ActualColumn{c.type.toLower(), c.width};
            }
        }
        return true;
    };

    QSet<QString> copyTables; // upper-case
    QSet<QString> copyIds;
    QHash<QString, CopyTable> copyColumns; // upper-case table
    // Also run after a failed table: a rollback removes rows these sets already list, and without
    // a fresh read they would be taken as present and not written.
    auto readCopy = [&] {
        copyTables.clear();
        copyIds.clear();
        copyColumns.clear();
        const RowSet zb = db.select(QStringLiteral("select ID, TableName from GG_TB_ZB"));
        for (int r = 0; r < zb.rowCount(); ++r) {
            copyTables.insert(zb.text(r, u"TableName").toUpper());
            copyIds.insert(zb.text(r, u"ID"));
        }
        const RowSet mx = db.select(QStringLiteral("select TableName, XH, MC, LX, KD from GG_TB_MX"));
        for (int r = 0; r < mx.rowCount(); ++r) {
            CopyTable &ct = copyColumns[mx.text(r, u"TableName").toUpper()];
            const int xh = static_cast<int>(mx.integer(r, u"XH"));
            ct.columns.insert(mx.text(r, u"MC").toUpper(),
                              CopyColumn{xh, mx.text(r, u"LX"), static_cast<int>(mx.integer(r, u"KD"))});
            ct.usedXh.insert(xh);
            ct.maxXh = qMax(ct.maxXh, xh);
        }
    };

    // The rows of the copy GG_TB_ZB/GG_TB_MX, describing what the database now holds.
    auto alignCopy = [&](const TableDef &t, CatalogueChanges &local) {
        const QString key = t.name.toUpper();
        if (!copyTables.contains(key)) {
            // The catalogue's own ID is kept while it is free. If another copy row already has it,
            // a new number is taken, so that two tables do not share one.
            QString id = t.id;
            if (id.isEmpty() || copyIds.contains(id))
                id = nextId(copyIds);
            db.execute(QStringLiteral("insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,"
                                      "UpDownFlag,BillName) values(?,?,?,?,?,?,?,?)"),
                       {id, t.name, t.displayName, t.isType, flag(t.isExecute), flag(t.isEnd), t.upDownFlag, t.billName});
            copyTables.insert(key);
            copyIds.insert(id);
            ++local.copyRowsAdded;
        }
        CopyTable &ct = copyColumns[key];
        const ActualTable &have = actual[key];
        const QSet<QString> nullable = addedNullable.value(key);
        for (const ColumnDef &c : t.columns) {
            const QString ckey = c.name.toUpper();
            const auto it = ct.columns.find(ckey);
            if (it == ct.columns.end()) {
                // The catalogue's number is used if it is positive and free, otherwise the next
                // after the highest. With 7 wanted but taken and 12 the highest, the row gets 13.
                // XH must be distinct within a table, since the update further down finds its row
                // by TableName and XH.
                int xh = c.xh;
                if (xh <= 0 || ct.usedXh.contains(xh))
                    xh = ct.maxXh + 1;
                db.execute(QStringLiteral("insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) "
                                          "values(?,?,?,?,?,?,?,?,?)"),
                           {t.name, xh, c.name, c.type, c.width, c.scale, flag(c.allowNull || nullable.contains(ckey)),
                            c.defaultClause, c.caption});
                ct.columns.insert(ckey, CopyColumn{xh, c.type, c.width});
                ct.usedXh.insert(xh);
                ct.maxXh = qMax(ct.maxXh, xh);
                ++local.copyRowsAdded;
                continue;
            }
            if (!narrowerThan(it->lx, it->kd, c))
                continue;
            // The file kind keeps no widths: its copy simply follows the catalogue.
            const ActualColumn real = have.value(ckey);
            // On the server a column that is still narrower than the catalogue keeps its old copy
            // row, so that this update does not announce a width the database does not have yet.
            if (d.isServer() && narrowerThan(real.type, real.width, c))
                continue;
            db.execute(QStringLiteral("update GG_TB_MX set LX=?, KD=?, XSW=? where TableName=? and XH=?"),
                       {c.type, c.width, c.scale, t.name, it->xh});
            it->lx = c.type;
            it->kd = c.width;
            ++local.copyRowsChanged;
        }
    };

    // Called only after the commit. Adding to the totals earlier would report changes that a
    // rollback then takes back.
    auto merge = [&](const CatalogueChanges &local) {
        changes.tablesCreated << local.tablesCreated;
        changes.columnsAdded << local.columnsAdded;
        changes.columnsWidened << local.columnsWidened;
        changes.copyRowsAdded += local.copyRowsAdded;
        changes.copyRowsChanged += local.copyRowsChanged;
    };
    // The handlers call this after the try block has been left, when its Transaction has already
    // been destroyed, so the schema read here no longer contains the abandoned changes.
    auto failed = [&](const TableDef &t, const DbError &e) {
        if (failures)
            *failures << t.name + QStringLiteral("：") + e.message();
        // The rolled-back changes are read again as the database holds them.
        actual = readActualSchema(db, catalogue);
    };

    // The copy's own tables come first, so that the copy can be read.
    QList<const TableDef *> copyDefs;
    for (const char *name : {"GG_TB_ZB", "GG_TB_MX"})
        if (const TableDef *t = catalogue.table(QString::fromLatin1(name)))
            copyDefs << t;
    for (const TableDef *t : copyDefs) {
        try {
            CatalogueChanges local;
            Transaction tx(db);
            alignTable(*t, local);
            tx.commit();
            merge(local);
        } catch (const DbError &e) {
            failed(*t, e);
        }
    }
    readCopy(); // a failure here ends the comparison

    for (const TableDef &t : catalogue.tables()) {
        // Compares addresses, not names: it relies on catalogue.table() pointing into the same
        // list that catalogue.tables() returns. The copy's own tables were aligned above, so only
        // their rows are still to be written.
        const bool isCopyTable = copyDefs.contains(&t);
        try {
            CatalogueChanges local;
            Transaction tx(db);
            if (!isCopyTable && !alignTable(t, local))
                continue;
            alignCopy(t, local);
            tx.commit();
            merge(local);
        } catch (const DbError &e) {
            failed(t, e);
            readCopy();
        }
    }

    // The fixed indexes and storage settings of a new account set, where a table lacks them, in
    // place of those they replaced.
    for (const QString &sql : RetiredIndexStatements() + TableStorageStatements(db.kind())) {
        try {
            db.execute(sql);
        } catch (const DbError &) {
        }
    }
    for (QString sql : FixedIndexStatements(db.kind())) {
        // Makes the step repeatable, but only for statements with exactly this lower-case
        // beginning. An index that exists under the same name is kept as it is, even if the
        // statement now names other columns.
        sql.replace(QStringLiteral("create index "), QStringLiteral("create index if not exists "));
        try {
            db.execute(sql);
        } catch (const DbError &) {
        }
    }
    // The views come after the tables, since they may name columns that were only just added. One
    // that cannot be made does not keep the others from being made.
    for (const QString &sql : FixedViewStatements(db.kind())) {
        try {
            db.execute(sql);
        } catch (const DbError &) {
        }
    }
    // The kept device counts and the index of the device search, with their triggers, made or
    // made again from the devices there are.
    try {
        RebuildDeviceCounts(db);
    } catch (const DbError &e) {
        if (failures)
            *failures << QStringLiteral("BM_SP_TJ：") + e.message();
    }
    // Unlike the counts above, a DbError here is not caught in this function; RunUpgrade would
    // then end with that error and write no stamp.
    RebuildDeviceSearch(db);
    // The planner learns the new indexes' statistics over the existing rows.
    try {
        db.execute(QStringLiteral("analyze"));
    } catch (const DbError &) {
    }
    return changes;
}

// The same comparison for the system database's TB_ZB and TB_MX, but between catalogue and rows
// only: no real table is looked at or altered, and tables not in use get rows too, with IsUse "F".
// Everything is one transaction, so one failure leaves both tables as they were. The result counts
// inserted and widened rows together.
int AlignMasterCatalogue(Connection &zt, const Catalogue &catalogue)
{
    int added = 0;
    Transaction tx(zt);
    QSet<QString> tables, ids;
    const RowSet zb = zt.select(QStringLiteral("select ID, TableName from TB_ZB"));
    for (int r = 0; r < zb.rowCount(); ++r) {
        tables.insert(zb.text(r, u"TableName").toUpper());
        ids.insert(zb.text(r, u"ID"));
    }
    QHash<QString, CopyTable> columns;
    const RowSet mx = zt.select(QStringLiteral("select TableName, XH, MC, LX, KD from TB_MX"));
    for (int r = 0; r < mx.rowCount(); ++r) {
        CopyTable &ct = columns[mx.text(r, u"TableName").toUpper()];
        const int xh = static_cast<int>(mx.integer(r, u"XH"));
        ct.columns.insert(mx.text(r, u"MC").toUpper(), CopyColumn{xh, mx.text(r, u"LX"), static_cast<int>(mx.integer(r, u"KD"))});
        ct.usedXh.insert(xh);
        ct.maxXh = qMax(ct.maxXh, xh);
    }
    for (const TableDef &t : catalogue.tables()) {
        const QString key = t.name.toUpper();
        if (!tables.contains(key)) {
            QString id = t.id;
            if (id.isEmpty() || ids.contains(id))
                id = nextId(ids);
            zt.execute(QStringLiteral("insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,"
                                      "BillName) values(?,?,?,?,?,?,?,?,?)"),
                       {id, t.name, t.displayName, t.isType, flag(t.isUse), flag(t.isExecute), flag(t.isEnd),
                        t.upDownFlag, t.billName});
            tables.insert(key);
            // The new ID joins the set at once; otherwise the next table needing a number would be
            // given the same one by nextId.
            ids.insert(id);
            ++added;
        }
        CopyTable &ct = columns[key];
        for (const ColumnDef &c : t.columns) {
            const QString ckey = c.name.toUpper();
            const auto it = ct.columns.find(ckey);
            if (it == ct.columns.end()) {
                int xh = c.xh;
                if (xh <= 0 || ct.usedXh.contains(xh))
                    xh = ct.maxXh + 1;
                zt.execute(QStringLiteral("insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) "
                                          "values(?,?,?,?,?,?,?,?,?)"),
                           {t.name, xh, c.name, c.type, c.width, c.scale, flag(c.allowNull), c.defaultClause, c.caption});
                ct.columns.insert(ckey, CopyColumn{xh, c.type, c.width});
                ct.usedXh.insert(xh);
                ct.maxXh = qMax(ct.maxXh, xh);
                ++added;
            } else if (narrowerThan(it->lx, it->kd, c)) {
                zt.execute(QStringLiteral("update TB_MX set LX=?, KD=?, XSW=? where TableName=? and XH=?"),
                           {c.type, c.width, c.scale, t.name, it->xh});
                it->lx = c.type;
                it->kd = c.width;
                ++added;
            }
        }
    }
    tx.commit();
    return added;
}

// ---- Coded steps -----------------------------------------------------------------------------

void CompleteDecimalRanges(Connection &db)
{
    // Gives each FW a closing comma: "a,b" becomes "a,b,", and an empty text becomes ",". Rows
    // that already end in one are passed over, so another run changes nothing. It is one
    // transaction, and a failure is swallowed with the rows left as they were.
    try {
        const RowSet rs = db.select(QStringLiteral("select XM, FW from GG_TB_XS"));
        Transaction tx(db);
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString fw = rs.text(r, u"FW");
            if (fw.endsWith(u','))
                continue;
            db.execute(QStringLiteral("update GG_TB_XS set FW=? where XM=?"), {fw + u',', rs.value(r, u"XM")});
        }
        tx.commit();
    } catch (const DbError &) {
    }
}

// Rounds binary numbers in the file kind to their column's scale; on the server it does nothing.
// With scale 2, a stored 0.30000000000000004 becomes 0.3, while 0.3 is left alone. Each table is
// its own transaction, so a failure in a later table keeps the earlier ones rounded. The result
// adds up what the updates report.
int RoundStoredNumbersToGrid(Connection &db, const Catalogue &catalogue)
{
    if (db.kind() != DBKind::File)
        return 0;
    int changed = 0;
    for (const TableDef &t : catalogue.tables()) {
        if (!db.tableExists(t.name))
            continue;
        QSet<QString> held;
        for (const QString &c : db.columnNames(t.name))
            held.insert(c.toUpper());
        QStringList sets, off;
        for (const ColumnDef &c : t.columns) {
            if (c.type != u"numeric" || !held.contains(c.name.toUpper()))
                continue;
            // Only binary numbers: a text or an integer is left as it is.
            const QString name = db.dialect().quoteName(c.name);
            const QString offGrid = QStringLiteral("(typeof(%1) = 'real' and %1 <> round(%1, %2))").arg(name).arg(c.scale);
            // One update handles all the numeric columns of a table. The where clause picks rows
            // with at least one value off the grid, and the case keeps the other columns of such a
            // row at their present value.
            sets << QStringLiteral("%1 = case when %2 then round(%1, %3) else %1 end").arg(name, offGrid).arg(c.scale);
            off << offGrid;
        }
        if (sets.isEmpty())
            continue;
        Transaction tx(db);
        changed += db.execute(QStringLiteral("update %1 set %2 where %3")
                                  .arg(db.dialect().quoteName(t.name), sets.join(QStringLiteral(", ")),
                                       off.join(QStringLiteral(" or "))));
        tx.commit();
    }
    return changed;
}

// Adds the codes SHD and YSD to the RANGE list of the shared keys where they are missing: "AB,"
// becomes "AB,SHD,YSD,", and "AB,SHD," only gains "YSD,". Codes are appended directly, so the
// stored list is expected to end in a comma. Only changed rows are written.
void ShareHotKeysWithReceiving(Connection &db)
{
    const QString range = db.dialect().quoteName(QStringLiteral("RANGE"));
    QStringList keys;
    for (int xh : kSharedHotKeys)
        keys << QString::number(xh);
    const RowSet rs = db.select(QStringLiteral("select XH, %1 from GG_KEY_HOT where XH in (%2)").arg(range, keys.join(u',')));
    Transaction tx(db);
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString value = rs.text(r, u"RANGE");
        const QString before = value;
        if (!value.contains(QStringLiteral("SHD,")))
            value += QStringLiteral("SHD,");
        if (!value.contains(QStringLiteral("YSD,")))
            value += QStringLiteral("YSD,");
        if (value != before)
            db.execute(QStringLiteral("update GG_KEY_HOT set %1=? where XH=?").arg(range), {value, rs.value(r, u"XH")});
    }
    tx.commit();
}

// The old key is part of the condition, so a row set to another key is not touched and a second
// run finds nothing to change. The sign compared is the dash "–", not a plain hyphen, and must
// match the stored text exactly.
void MoveReduceHotKey(Connection &db)
{
    try {
        db.execute(QStringLiteral("update GG_KEY_HOT set CTRL='T', KEY_LIST=? where ITEM=? and KEY_LIST=?"),
                   {QStringLiteral("CTRL+–"), QStringLiteral("输入焦点定位：调减"), QStringLiteral("–")});
    } catch (const DbError &) {
    }
}

bool LayOutNavigatorPages(const QString &folder)
{
    const QString root = QStringLiteral(":/navigator");
    bool ok = true;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Drops the root and the slash after it: ":/navigator/a/b" becomes "a/b", so the
        // subfolders are repeated under the target folder.
        const QString relative = source.mid(root.size() + 1);
        const QString target = QDir(folder).filePath(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to write over an existing file, so the old page goes first, made
        // writable beforehand because a read-only file cannot be removed on Windows.
        if (QFileInfo::exists(target)) {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(target);
        }
        if (!QFile::copy(source, target)) {
            ok = false;
            continue;
        }
        // A file copied out of the resources comes out read-only; the owner gets write permission
        // back so that the page can be changed or replaced later.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return ok;
}

// ---- The whole run ---------------------------------------------------------------------------

QStringList UpgradeMarkSteps(const QString &mark)
{
    // Describes in words what the mark makes RunUpgrade do, without doing it. The condition here
    // must stay in step with the one before MoveReduceHotKey, and a step added there needs its
    // text in this list.
    if (mark.trimmed() == kWarehouseStepsMark)
        return {QStringLiteral("%1之前版本的升级步骤：热键“输入焦点定位：调减”由“–”改为“CTRL+–”").arg(kStampWarehouseSplit)};
    return {};
}

// ok means that the run reached its end, not that everything succeeded: failed script lines and
// alignFailures do not clear it, so a caller has to look at those as well. On an early return the
// error is set and whatever earlier steps committed stays in the database.
UpgradeResult RunUpgrade(Connection &db, Connection *zt, const UpgradeOptions &options)
{
    UpgradeResult result;
    result.oldStamp = ReadVersionStamp(db);

    const QList<UpgradeScript> scripts = options.scripts ? *options.scripts : BuiltInUpgradeScripts();
    ScriptTarget target = ScriptTarget::AccountSet;
    for (const UpgradeScript &s : scripts)
        RunUpgradeScript(s.lines, db, zt, target, &result.scripts);

    const Catalogue &catalogue = options.catalogue ? *options.catalogue : Catalogue::builtIn();
    if (zt && zt->isOpen()) {
        // The system database's catalogue is brought along where possible; a failure there does
        // not hold up the account set.
        try {
            AlignMasterCatalogue(*zt, catalogue);
        } catch (const DbError &) {
        }
    }
    try {
        result.changes = AlignWithCatalogue(db, catalogue, &result.alignFailures);
    } catch (const DbError &e) {
        result.error = e.message();
        return result;
    }

    CompleteDecimalRanges(db);
    try {
        result.numbersRounded = RoundStoredNumbersToGrid(db, catalogue);
        NormaliseStoredExpiries(db);
        ShareHotKeysWithReceiving(db);
    } catch (const DbError &e) {
        result.error = e.message();
        return result;
    }
    // Either the caller's mark or an old stamp below the limit is enough. The mark lets the steps
    // run on a set whose stamp is already newer.
    if (options.mark.trimmed() == kWarehouseStepsMark || IsStampBefore(result.oldStamp, kStampWarehouseSplit)) {
        result.ranWarehouseSteps = true;
        MoveReduceHotKey(db);
    }

    LayOutNavigatorPages(options.navigatorFolder.isEmpty() ? ProgramPath(QStringLiteral("Navigator"))
                                                           : options.navigatorFolder);
    // Last on purpose of order: each error return above leaves the old stamp in place, so the next
    // run still sees the set as not upgraded and takes the stamp-dependent steps again.
    try {
        WriteVersionStamp(db);
    } catch (const DbError &e) {
        result.error = e.message();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace meddesk
