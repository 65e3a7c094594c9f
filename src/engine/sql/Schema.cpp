#include "sql/Schema.h"

#include "base/RowFile.h"
#include "base/ProgramFolder.h"
#include "master/DeviceCounts.h"
#include "master/DeviceSearch.h"
#include "reports/StockMoves.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace meddesk {

QString GetSQL(const TableDef &table, DBKind kind, bool plain)
{
    const Dialect &d = Dialect::forKind(kind);
    QString sql = QStringLiteral("create table ") + table.name + u'(';
    QStringList keys;
    for (const ColumnDef &c : table.columns) {
        const bool identity = c.type == u"identity" && !plain;
        sql += d.quoteName(c.name) + u' '
               + d.columnType(c.type == u"identity" && plain ? QStringLiteral("int") : c.type, c.width, c.scale);
        if (plain) {
            sql += c.allowNull ? QStringLiteral(" null,") : QStringLiteral(" not null,");
            if (!c.allowNull)
                keys << d.quoteName(c.name);
            continue;
        }
        if (c.allowNull) {
            if (identity && kind == DBKind::Server)
                ; // an identity column is never null
            else if (c.defaultClause.isEmpty())
                sql += QStringLiteral(" null");
            else if (c.defaultClause == u"@@datetime")
                sql += QStringLiteral(" default ") + (kind == DBKind::File ? u'(' + d.now() + u')' : d.now());
            else
                sql += u' ' + c.defaultClause;
            sql += u',';
        } else {
            if (!c.defaultClause.isEmpty() && c.defaultClause != u"@@datetime" && !identity)
                sql += u' ' + c.defaultClause;
            if (!(identity && kind == DBKind::File))
                sql += QStringLiteral(" not null");
            sql += u',';
            keys << d.quoteName(c.name);
        }
    }
    sql += QStringLiteral("constraint ") + table.name + QStringLiteral("_INDEX primary key(") + keys.join(u',')
           + QStringLiteral("))");
    return sql;
}

QStringList GetExtraSQL(const TableDef &table, DBKind kind)
{
    QStringList out;
    if (kind != DBKind::File)
        return out;
    const QStringList keys = table.keyColumns();
    for (const ColumnDef &c : table.columns) {
        if (c.type != u"identity")
            continue;
        // A single integer key is the row id itself and numbers itself.
        if (keys.size() == 1 && keys.first().compare(c.name, Qt::CaseInsensitive) == 0)
            continue;
        out << QStringLiteral("create trigger %1_%2_IDENTITY after insert on %1 when new.%2 is null begin "
                              "update %1 set %2=(select coalesce(max(%2),0)+1 from %1) where rowid=new.rowid; end")
                   .arg(table.name, c.name);
    }
    return out;
}

QStringList FixedIndexStatements(DBKind kind)
{
    static const char *const defs[][3] = {
        {"INDEX_BM_YP_JP", "BM_YP", "JP"},         {"INDEX_BM_SP_JP", "BM_SP", "JP"},
        {"INDEX_BM_SP_HH", "BM_SP", "HH"},         {"INDEX_BM_YP_TM", "BM_YP", "TM"},
        {"INDEX_BM_SP_TM", "BM_SP", "TM"},         {"INDEX_BM_CP_TM", "BM_CP", "TM"},
        {"INDEX_XSD_ZB_ZDR", "XSD_ZB", "ZDR"},     {"INDEX_XTD_ZB_ZDR", "XTD_ZB", "ZDR"},
        {"INDEX_GG_QX_ZJF", "GG_QX", "ZJF"},       {"INDEX_XSD_ZB_DWBM", "XSD_ZB", "DWBM"},
        {"INDEX_KCDTB_JGBM", "KC_KCDTB", "JGBM"},  {"INDEX_KCDTB_PSID", "KC_KCDTB", "PSID"},
        // The temperature and humidity register lists a period of many readings in time order.
        {"INDEX_GSP_WSDJLB_RecordTime", "GSP_WSDJLB", "RecordTime"},
        {"INDEX_XTD_ZB_DWBM", "XTD_ZB", "DWBM"},   {"INDEX_QCWLD_MX_DWBM", "QCWLD_MX", "DWBM"},
        {"INDEX_JZPZ_ZB_PZH", "JZPZ_ZB", "PZH"},
        // The sales windows look up a device's adjusted price at every line.
        {"INDEX_TJD_MX_SPBM", "TJD_MX", "SPBM"},
        // The receipt and the payment list a partner's open documents of every settled kind.
        {"INDEX_DHD_ZB_DWBM", "DHD_ZB", "DWBM"},   {"INDEX_THD_ZB_DWBM", "THD_ZB", "DWBM"},
        {"INDEX_RKD_ZB_DWBM", "RKD_ZB", "DWBM"},   {"INDEX_XDD_ZB_DWBM", "XDD_ZB", "DWBM"},
        {"INDEX_SKD_ZB_DWBM", "SKD_ZB", "DWBM"},   {"INDEX_FKD_ZB_DWBM", "FKD_ZB", "DWBM"},
        {"INDEX_SRD_ZB_DWBM", "SRD_ZB", "DWBM"},   {"INDEX_ZCD_ZB_DWBM", "ZCD_ZB", "DWBM"},
        // The data-change request log and its approval list a period of requests in date order.
        {"INDEX_GSP_SJXGJL_RQ", "GSP_SJXGJL", "RQ"},
        // The ledgers and statements read the audited vouchers of a date range by account level,
        // and the year's audited opening account document.
        {"INDEX_JZPZ_ZB_SH_RQ", "JZPZ_ZB", "SH, RQ"},
        {"INDEX_JZPZ_MX_KM1BM", "JZPZ_MX", "KM1BM"}, {"INDEX_JZPZ_MX_KM2BM", "JZPZ_MX", "KM2BM"},
        {"INDEX_JZPZ_MX_KM3BM", "JZPZ_MX", "KM3BM"},
        {"INDEX_QCKMD_ZB_SH_RQ", "QCKMD_ZB", "SH, RQ"},
        // The goods lookup tests every abbreviation for the typed text: it scans this narrow
        // index for the codes instead of the device rows.
        {"INDEX_BM_SP_JP_BM", "BM_SP", "JP, BM"},
    };
    QStringList out;
    for (const auto &d : defs)
        out << QStringLiteral("create index %1 on %2(%3)")
                   .arg(QLatin1String(d[0]), QLatin1String(d[1]), QLatin1String(d[2]));
    // The voucher generation selects the unbooked documents of a kind up to a date.
    for (const char *kind : {"DHD", "RKD", "THD", "XDD", "XSD", "XTD", "WXD", "DBD", "BSD", "BYD", "LLD", "PDD", "TZD",
                             "ASS", "SKD", "FKD", "HXD", "CZD", "SRD", "ZCD", "ZZD", "FSD", "TXD", "GBD", "GFD", "KBD",
                             "KFD"})
        out << QStringLiteral("create index %1_ZB_UNBOOKED on %1_ZB(RQ) where PZH is null").arg(QLatin1String(kind));
    out << ReportIndexStatements(Catalogue::builtIn());
    // The file kind's purchase and sales summaries by document sum each document's lines from
    // these indexes alone, in the order of the document key (the server hashes the lines).
    if (kind == DBKind::File) {
        const QStringList sums{QStringLiteral("ID"), QStringLiteral("SPBM"), QStringLiteral("JE"), QStringLiteral("SE"),
                               QStringLiteral("HJ")};
        for (const char *lines : {"RKD_MX", "THD_MX", "XSD_MX", "XTD_MX"}) {
            const QStringList columns = lines[0] == 'X' ? sums + QStringList{QStringLiteral("XSCB"), QStringLiteral("XSML")} : sums;
            if (const TableDef *t = Catalogue::builtIn().table(QString::fromLatin1(lines));
                t && std::all_of(columns.begin(), columns.end(), [&](const QString &c) { return t->column(c); }))
                out << QStringLiteral("create index IX_%1_SUMS on %1(%2)").arg(t->name, columns.join(QStringLiteral(", ")));
        }
    }
    // The server reads the devices in use of a category from this index (the whole list's
    // count is kept: DeviceCounts.h); the file kind's planner would take it for the list's page
    // and sort every device in use.
    if (kind == DBKind::Server)
        out << QStringLiteral("create index IX_BM_SP_QY_FLAG_BJ on BM_SP(QY_FLAG, BJ)");
    return out;
}

QStringList ReportIndexStatements(const Catalogue &catalogue)
{
    QStringList out;
    // An index on columns the table has; `where` a partial index's condition (fixed text).
    auto index = [&](const TableDef &t, const QStringList &columns, const QString &suffix = {}, const QString &where = {}) {
        for (const QString &c : columns)
            if (!t.column(c))
                return;
        out << QStringLiteral("create index IX_%1_%2%3 on %1(%4)%5")
                   .arg(t.name, QStringList(columns).join(u'_'), suffix, columns.join(QStringLiteral(", ")),
                        where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
    };
    for (const TableDef &t : catalogue.tables()) {
        const QString name = t.name.toUpper();
        const bool header = name.endsWith(u"_ZB") && t.column(u"RQ") && t.column(u"SH") &&
                            catalogue.table(t.name.chopped(3) + QStringLiteral("_MX"));
        if (header && !name.startsWith(u"QC")) {
            // The report date ranges, the partner's documents, the approval centre's waiting ones.
            index(t, {QStringLiteral("RQ")});
            index(t, {QStringLiteral("DWBM"), QStringLiteral("RQ")});
            index(t, {QStringLiteral("RQ")}, QStringLiteral("_F"), QStringLiteral("SH = 'F'"));
            // Transfers by sending and by receiving side.
            index(t, {QStringLiteral("DCBMBM"), QStringLiteral("RQ")});
            index(t, {QStringLiteral("DRBMBM"), QStringLiteral("RQ")});
        }
        if (name.endsWith(u"_MX") && t.column(u"SPBM") && t.column(u"ID")) {
            index(t, {QStringLiteral("SPBM"), QStringLiteral("ID")});
            index(t, {QStringLiteral("SPBM"), QStringLiteral("SCPH")});
            index(t, {QStringLiteral("JGBM")});
            index(t, {QStringLiteral("PSID")});
        }
        if (name.endsWith(u"_JS") && catalogue.table(t.name.chopped(3) + QStringLiteral("_ZB")))
            index(t, {QStringLiteral("ID")});
    }
    auto table = [&](const char *n) { return catalogue.table(QString::fromLatin1(n)); };
    if (const TableDef *t = table("KC_KCDTB")) {
        // A warehouse's rows by device come from the key itself (BMBM, CKBM, SPBM lead it). A
        // device's rows by department, and a batch's there: the stop-sale flag a created row
        // takes from its batch finds the batch's rows without reading the device's others.
        index(*t, {QStringLiteral("SPBM"), QStringLiteral("BMBM"), QStringLiteral("SCPH")});
        // By expiry over every row: an index on a condition over KCSL would be written again at
        // every change of a row's quantity (and keep the server from updating the row in place).
        index(*t, {QStringLiteral("YXQZ")});
    }
    for (const char *opening : {"QCKCD_ZB", "QCWLD_ZB"})
        if (const TableDef *t = table(opening))
            index(*t, {QStringLiteral("SH"), QStringLiteral("RQ")});
    if (const TableDef *t = table("BM_SP")) {
        index(*t, {QStringLiteral("LB")});
        index(*t, {QStringLiteral("GHSBM")});
    }
    if (const TableDef *t = table("BM_WLDW"))
        index(*t, {QStringLiteral("DWLX"), QStringLiteral("BM")});
    // The outbound review register selects lines by their review date; the equipment and
    // instrument records by their card.
    if (const TableDef *t = table("XSD_MX"))
        index(*t, {QStringLiteral("FHRQ")});
    for (const char *records : {"GSP_SBSYJL", "GSP_SBJXWHJL"})
        if (const TableDef *t = table(records))
            index(*t, {QStringLiteral("SBID")});
    if (const TableDef *t = table("GSP_JLQJJDJL"))
        index(*t, {QStringLiteral("QJID")});
    if (const TableDef *t = table("GG_CXTJ"))
        index(*t, {QStringLiteral("CZYBM"), QStringLiteral("BB")});
    if (const TableDef *t = table("GG_TB_GS"))
        index(*t, {QStringLiteral("CZYBM"), QStringLiteral("BBName")});
    // The line journals count a period's lines with their device and its category: the lines of
    // each document and the device's category read from these indexes, never from the wide rows.
    for (const char *lines : {"RKD_MX", "THD_MX", "XSD_MX", "XTD_MX", "XDD_MX"})
        if (const TableDef *t = table(lines))
            index(*t, {QStringLiteral("ID"), QStringLiteral("SPBM")});
    if (const TableDef *t = table("BM_SP"))
        index(*t, {QStringLiteral("BM"), QStringLiteral("LB")});
    // The receipts and payments reports read the audited documents of a period with their
    // department and the sum of their settlement lines from these indexes alone.
    for (const char *kind : {"XDD", "XSD", "THD", "SKD", "SRD", "DHD", "RKD", "XTD", "FKD", "ZCD", "FSD"}) {
        if (const TableDef *t = table((QByteArray(kind) + "_ZB").constData()))
            index(*t, {QStringLiteral("RQ"), QStringLiteral("SH"), QStringLiteral("BMBM"), QStringLiteral("ID")});
        if (const TableDef *t = table((QByteArray(kind) + "_JS").constData()))
            index(*t, {QStringLiteral("ID"), QStringLiteral("JSJE")});
    }
    // The outbound review register counts and sorts a period's lines from narrow indexes alone:
    // the lines by review date with their document, number and device; each line's header by
    // number with its audit, date, department and partner; the marked devices' codes.
    if (const TableDef *t = table("XSD_MX"))
        index(*t, {QStringLiteral("FHRQ"), QStringLiteral("ID"), QStringLiteral("XH"), QStringLiteral("SPBM")});
    if (const TableDef *t = table("XSD_ZB"))
        index(*t, {QStringLiteral("ID"), QStringLiteral("SH"), QStringLiteral("RQ"), QStringLiteral("BMBM"), QStringLiteral("DWBM")});
    if (const TableDef *t = table("BM_SP"))
        index(*t, {QStringLiteral("BJ"), QStringLiteral("BM")});
    // The stock analysis and the movement by kind read each source's headers by date and their
    // lines by document, both from these indexes alone.
    for (const StockMoveIndex &i : StockMoveIndexes())
        if (const TableDef *t = catalogue.table(i.table);
            t && std::all_of(i.columns.begin(), i.columns.end(), [&](const QString &c) { return t->column(c); }))
            out << QStringLiteral("create index IX_%1_MOVES on %1(%2)").arg(t->name, i.columns.join(QStringLiteral(", ")));
    // They find each device by its code in capitals.
    if (table("BM_SP"))
        out << QStringLiteral("create index IX_BM_SP_UPPER_BM on BM_SP(upper(BM))");
    return out;
}

QStringList RetiredIndexStatements()
{
    return {QStringLiteral("drop index if exists IX_KC_KCDTB_YXQZ_KC"),
            QStringLiteral("drop index if exists IX_KC_KCDTB_BMBM_CKBM_SPBM"),
            QStringLiteral("drop index if exists IX_KC_KCDTB_SPBM_BMBM")};
}

QStringList TableStorageStatements(DBKind kind)
{
    // Postings change the stock rows' figures all day: with room on its page a row's new version
    // stays there and none of the table's indexes is written (the file kind changes rows in place).
    if (kind != DBKind::Server)
        return {};
    return {QStringLiteral("alter table KC_KCDTB set (fillfactor = 85)")};
}

QStringList FixedViewStatements(DBKind kind)
{
    return {StockMovesViewSql(kind)};
}

QStringList DropViewStatements()
{
    return {QStringLiteral("drop view if exists ") + kStockMovesView};
}

QStringList ExtraColumnTables()
{
    return {QStringLiteral("DHD_MX"), QStringLiteral("RKD_MX"), QStringLiteral("THD_MX"), QStringLiteral("XDD_MX"),
            QStringLiteral("XSD_MX"), QStringLiteral("XTD_MX"), QStringLiteral("BHD_MX"), QStringLiteral("SFD_MX"),
            QStringLiteral("BSD_MX"), QStringLiteral("BYD_MX"), QStringLiteral("DBD_MX"), QStringLiteral("PDD_MX"),
            QStringLiteral("PDD_FB"), QStringLiteral("QCKCD_MX"), QStringLiteral("KC_KCDTB")};
}

namespace {

void runIgnoringError(Connection &db, const QString &sql)
{
    try {
        db.execute(sql);
    } catch (const DbError &) {
    }
}

} // namespace

bool CreateTable(Connection &db, const Catalogue &catalogue, int cmMax, const ContinueQuestion &ask)
{
    for (const QString &sql : DropViewStatements())
        runIgnoringError(db, sql);
    for (const TableDef &t : catalogue.tables()) {
        if (!t.isUse)
            continue;
        runIgnoringError(db, QStringLiteral("drop table if exists ") + t.name);
        try {
            Transaction tx(db);
            db.execute(GetSQL(t, db.kind()));
            for (const QString &extra : GetExtraSQL(t, db.kind()))
                db.execute(extra);
            tx.commit();
        } catch (const DbError &e) {
            const QString msg = QStringLiteral("创建系统表") + t.name + QStringLiteral("失败！原因：") + e.message()
                                + QStringLiteral("继续吗？");
            if (!ask || !ask(msg))
                return false;
        }
    }
    const Catalogue &cat = catalogue;
    for (const QString &sql : TableStorageStatements(db.kind()))
        runIgnoringError(db, sql);
    for (const QString &sql : FixedIndexStatements(db.kind())) {
        // Only tables the catalogue knows get their index; any error is ignored.
        const QString table = sql.section(u' ', 4).section(u'(', 0, 0);
        if (cat.table(table))
            runIgnoringError(db, sql);
    }
    for (const QString &sql : FixedViewStatements(db.kind()))
        runIgnoringError(db, sql);
    if (cat.table(QStringLiteral("BM_SP"))) {
        RebuildDeviceCounts(db);
        RebuildDeviceSearch(db);
    }
    if (cmMax > 0) {
        for (const QString &t : ExtraColumnTables()) {
            if (!cat.table(t))
                continue;
            runIgnoringError(db, QStringLiteral("alter table %1 add CMFB varchar(200) null").arg(t));
            for (int n = 1; n <= cmMax; ++n)
                runIgnoringError(db, QStringLiteral("alter table %1 add C%2 integer null").arg(t).arg(n));
        }
    }
    return true;
}

QStringList SeedFolders(bool demo)
{
    QStringList folders;
    // An installation may ship its own seed files in ShareDATA; they come first.
    if (IsProgramFolderOpen()) {
        if (demo)
            folders << ProgramPath(QStringLiteral("ShareDATA/demo"));
        folders << ProgramPath(QStringLiteral("ShareDATA"));
    }
    if (demo)
        folders << QStringLiteral(":/seed/demo");
    folders << QStringLiteral(":/seed/formal");
    return folders;
}

namespace {

QString findSeedFile(const QStringList &folders, const QString &table)
{
    for (const QString &f : folders) {
        const QString path = f + u'/' + table + QStringLiteral(".dat");
        if (QFile::exists(path))
            return path;
    }
    return {};
}

void loadSeed(Connection &db, const TableDef &table, const QString &path)
{
    const RowFileData data = ReadRowFile(path);
    const QStringList tableColumns = db.columnNames(table.name);
    QList<int> from;
    QStringList names, marks;
    for (int i = 0; i < data.rows.columnCount(); ++i) {
        const QString &name = data.rows.columns()[i].name;
        if (!tableColumns.contains(name, Qt::CaseInsensitive))
            continue; // a column the table lacks is dropped
        from << i;
        names << db.dialect().quoteName(name);
        marks << QStringLiteral("?");
    }
    if (names.isEmpty())
        return;
    Transaction tx(db);
    auto insert = db.prepare(QStringLiteral("insert into %1(%2) values(%3)")
                                 .arg(table.name, names.join(u','), marks.join(u',')));
    for (int r = 0; r < data.rows.rowCount(); ++r) {
        QVariantList p;
        p.reserve(from.size());
        for (int i : from)
            p << data.rows.value(r, i);
        insert.exec(p);
    }
    tx.commit();
}

} // namespace

bool InputData(Connection &db, const Catalogue &catalogue, bool demo, const ContinueQuestion &ask,
               const QStringList &seedFolders)
{
    const QStringList folders = seedFolders.isEmpty() ? SeedFolders(demo) : seedFolders;
    const QStringList skip = kFormalSkipTables.split(u',');
    for (const TableDef &t : catalogue.tables()) {
        if (!t.isUse)
            continue;
        if (t.name.compare(u"GG_TB_ZB", Qt::CaseInsensitive) == 0 || t.name.compare(u"GG_TB_MX", Qt::CaseInsensitive) == 0)
            continue;
        if (!demo && skip.contains(t.name, Qt::CaseInsensitive))
            continue;
        const QString path = findSeedFile(folders, t.name);
        if (path.isEmpty())
            continue;
        try {
            loadSeed(db, t, path);
        } catch (const std::exception &e) {
            const QString reason = dynamic_cast<const DbError *>(&e) ? static_cast<const DbError &>(e).message()
                                                                     : QString::fromUtf8(e.what());
            const QString msg = QStringLiteral("导入") + t.name + QStringLiteral("失败！原因：") + reason
                                + QStringLiteral("。继续吗？");
            if (!ask || !ask(msg))
                return false;
        }
    }
    CopyCatalogue(db, catalogue);
    return true;
}

void CopyCatalogue(Connection &db, const Catalogue &catalogue)
{
    Transaction tx(db);
    db.execute(QStringLiteral("delete from GG_TB_MX"));
    db.execute(QStringLiteral("delete from GG_TB_ZB"));
    catalogue.store(db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"), false);
    tx.commit();
}

void AnalyzeTables(Connection &db, const QStringList &tables)
{
    if (db.kind() != DBKind::Server)
        return;
    const Catalogue &catalogue = Catalogue::builtIn();
    for (const QString &t : tables)
        if (const TableDef *def = catalogue.table(t))
            db.execute(QStringLiteral("analyze ") + db.dialect().quoteName(def->name));
}

} // namespace meddesk
