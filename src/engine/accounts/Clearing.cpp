/*
 * Offers the tables that may be cleared and empties the chosen ones. The offered list doubles as
 * the allow-list of the clearing, so a table name reaches the SQL text only after it was found
 * there.
 */
#include "accounts/Clearing.h"

#include "accounts/TableExchange.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QSet>

namespace meddesk {

namespace {
const QStringList kNeverCleared = {QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"), QStringLiteral("GG_XTBL")};
}

RowSet ClearingTableList(Connection &db)
{
    // The null test is needed because in SQL null <> '5' is not true, so rows without a type would
    // drop out.
    RowSet all = db.select(QStringLiteral("select TableName, DisplayName, IsType, ID from GG_TB_ZB "
                                          "where IsType is null or IsType <> '5' order by IsType, ID"));
    RowSet out(all.columns());
    for (int r = 0; r < all.rowCount(); ++r)
        if (!kNeverCleared.contains(all.text(r, u"TableName"), Qt::CaseInsensitive))
            out.appendRow(all.row(r));
    return out;
}

bool AccountSetEnabled(Connection &db)
{
    return db.exists(QStringLiteral("select 1 from GG_XTBL where QYBJ = 'T'"));
}

void ClearAccountTables(Connection &db, const QStringList &tables, const std::function<void(int)> &progress)
{
    if (AccountSetEnabled(db))
        throw ExchangeError(kClearEnabledText);
    const RowSet list = ClearingTableList(db);
    QSet<QString> allowed;
    for (int r = 0; r < list.rowCount(); ++r)
        allowed.insert(list.text(r, u"TableName").toUpper());
    for (const QString &t : tables)
        if (!allowed.contains(t.toUpper()))
            throw ExchangeError(QStringLiteral("[%1]不是可以清理的数据表！").arg(t));
    Transaction tx(db);
    int done = 0;
    for (const QString &t : tables) {
        // A catalogue name without a table in this database is skipped but still counted, so the
        // progress ends at tables.size().
        if (db.tableExists(t))
            db.execute(QStringLiteral("delete from ") + t);
        if (progress)
            progress(++done);
    }
    tx.commit();
}

} // namespace meddesk
