/*
 * Answers which settlement methods of BM_JSFS may be used; the goods-document queries share one
 * condition, so the offered list and the check of a code agree.
 */
#include "services/SettlementMethods.h"

#include "sql/Connection.h"

namespace meddesk {

namespace {

// Ends inside the where clause, so callers can append either a further "and" or an "order by"; a
// null QY_FLAG counts as in use.
QString methodsOf(SettlementSide side)
{
    return side == SettlementSide::Sales
               ? QStringLiteral("from BM_JSFS where coalesce(QY_FLAG, 'T') = 'T'")
               : QStringLiteral("from BM_JSFS where coalesce(QY_FLAG, 'T') = 'T' and LX in (0, 1, 9)");
}

} // namespace

RowSet DocumentSettlementMethods(Connection &db, SettlementSide side)
{
    return db.select(QStringLiteral("select * ") + methodsOf(side) + QStringLiteral(" order by BM"));
}

RowSet DocumentSettlementChoices(Connection &db, SettlementSide side)
{
    return db.select(QStringLiteral("select BM, MC ") + methodsOf(side) + QStringLiteral(" order by BM"));
}

bool IsDocumentSettlementMethod(Connection &db, const QString &code, SettlementSide side)
{
    return db.exists(QStringLiteral("select 1 ") + methodsOf(side) + QStringLiteral(" and BM = ?"), {code});
}

QVariant SettlementMethodType(Connection &db, const QString &code)
{
    return db.scalar(QStringLiteral("select LX from BM_JSFS where BM = ?"), {code});
}

RowSet SettlementMethodsInUse(Connection &db)
{
    // Stricter than methodsOf: a null QY_FLAG does not pass here.
    return db.select(QStringLiteral("select BM, MC from BM_JSFS where QY_FLAG = 'T' order by ")
                     + db.dialect().codeOrder(QStringLiteral("BM")));
}

} // namespace meddesk
