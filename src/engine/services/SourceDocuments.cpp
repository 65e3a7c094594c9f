/*
 * Finds earlier documents by period or number, reads a document's header and lines, and marks a
 * source as used. A caller's table name goes into the SQL text, so requireSource or catalogueTable
 * first replaces it with a known name or throws std::invalid_argument; typed values are bound.
 * Both listings add department conditions from the login context. MarkSourceUsed sets YY, by which
 * ListSourceDocuments can leave the document out.
 */
#include "services/SourceDocuments.h"

#include "base/DateText.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/LikeText.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <stdexcept>

namespace meddesk {

const QStringList &SourceTables()
{
    static const QStringList tables = {
        QStringLiteral("DHD_ZB"), QStringLiteral("SHD_ZB"), QStringLiteral("YSD_ZB"), QStringLiteral("RKD_ZB"),
        QStringLiteral("THD_ZB"), QStringLiteral("XDD_ZB"), QStringLiteral("XSD_ZB"), QStringLiteral("XTD_ZB"),
        QStringLiteral("BHD_ZB"), QStringLiteral("DBD_ZB"), QStringLiteral("BSD_ZB"), QStringLiteral("BYD_ZB"),
        QStringLiteral("LLD_ZB"), QStringLiteral("PDD_ZB"), QStringLiteral("GSP_YHJH_ZB"),
    };
    return tables;
}

// An unknown table gives false rather than an exception.
bool HidesTotals(const QString &table)
{
    static const QStringList goods = {QStringLiteral("DHD_ZB"), QStringLiteral("SHD_ZB"), QStringLiteral("YSD_ZB"),
                                      QStringLiteral("RKD_ZB"), QStringLiteral("THD_ZB"), QStringLiteral("BSD_ZB"),
                                      QStringLiteral("BYD_ZB"), QStringLiteral("LLD_ZB"), QStringLiteral("DBD_ZB"),
                                      QStringLiteral("PDD_ZB"), QStringLiteral("BHD_ZB")};
    return goods.contains(table, Qt::CaseInsensitive);
}

QString SourceDeptColumn(const QString &table)
{
    return table.compare(u"DBD_ZB", Qt::CaseInsensitive) == 0 ? QStringLiteral("DCBMBM") : QStringLiteral("BMBM");
}

namespace {
// Returns the list's own spelling, not the caller's: "dhd_zb" gives "DHD_ZB".
QString requireSource(const QString &table)
{
    for (const QString &t : SourceTables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    throw std::invalid_argument("not a source table: " + table.toStdString());
}
} // namespace

RowSet ListSourceDocuments(Connection &db, const LoginContext &ctx, const SourceQuery &q)
{
    const QString table = requireSource(q.table);
    const QString dept = SourceDeptColumn(table);
    QString sql = QStringLiteral("select * from %1 where RQ >= ? and RQ <= ? and SH = 'T'").arg(table);
    QVariantList params{DayStartText(q.from), DayEndText(q.to)};
    // An empty code or "%" stands for no particular department, so the condition from the login
    // context applies instead.
    if (!q.dept.isEmpty() && q.dept != u"%") {
        sql += QStringLiteral(" and ") + dept + QStringLiteral(" like ?") + kLikeEscapeClause;
        params << PrefixPattern(q.dept);
    } else {
        sql += DeptScopeSql(ctx, dept, QStringLiteral("and"));
    }
    if (q.limitPartner && !q.partner.isEmpty()) {
        sql += QStringLiteral(" and DWBM = ?");
        params << q.partner;
    }
    // The optional conditions are added only where the table has the column, since naming a
    // missing one would fail the whole query.
    const QStringList columns = db.columnNames(table);
    const auto has = [&](const QString &c) { return columns.contains(c, Qt::CaseInsensitive); };
    // Null, empty and "F" all count as not yet used; MarkSourceUsed writes "T".
    if (q.unreferencedOnly && has(QStringLiteral("YY")))
        sql += QStringLiteral(" and (YY is null or YY = '' or YY = 'F')");
    // Applies on top of a department chosen above, not in place of it.
    if (has(QStringLiteral("BMMC")) && has(QStringLiteral("BMBM")))
        sql += DeptScopeSql(ctx, QStringLiteral("BMBM"), QStringLiteral("and"));
    sql += QStringLiteral(" order by RQ, ID");
    return db.select(sql, params);
}

// Searches by the beginning of the ID within the department condition; date, SH and YY play no
// part.
RowSet ListSourceByNumber(Connection &db, const LoginContext &ctx, const QString &table, const QString &typed)
{
    const QString t = requireSource(table);
    const QString sql = QStringLiteral("select * from %1 where ID like ?").arg(t) + kLikeEscapeClause
        + DeptScopeSql(ctx, SourceDeptColumn(t), QStringLiteral("and")) + QStringLiteral(" order by RQ, ID");
    return db.select(sql, {PrefixPattern(typed)});
}

// The table needs a YY column, which is not tested here; a number without a row changes nothing.
void MarkSourceUsed(Connection &db, const QString &table, const QString &id)
{
    db.execute(QStringLiteral("update %1 set YY = 'T' where ID = ?").arg(requireSource(table)), {id});
}

namespace {

// A table named by a caller: one of the catalogue's.
QString catalogueTable(const QString &table)
{
    // Not limited to SourceTables, because lines tables pass through here too.
    const TableDef *t = Catalogue::builtIn().table(table);
    if (!t)
        throw std::invalid_argument("not a catalogue table: " + table.toStdString());
    return t->name;
}

} // namespace

// An unknown number gives an empty row set, not an error.
RowSet SourceDocumentHeader(Connection &db, const QString &headerTable, const QString &number)
{
    return db.select(QStringLiteral("select * from %1 where ID = ?").arg(catalogueTable(headerTable)), {number});
}

RowSet SourceDocumentLines(Connection &db, const QString &linesTable, const QString &number)
{
    return db.select(QStringLiteral("select * from %1 where ID = ? order by XH").arg(catalogueTable(linesTable)), {number});
}

} // namespace meddesk
