#include "services/SettlementMethods.h"

#include "sql/Connection.h"

namespace meddesk {

namespace {

const QString kDocumentMethods = QStringLiteral("from BM_JSFS where coalesce(QY_FLAG, 'T') = 'T' and LX in (0, 1, 9)");

} // namespace

RowSet DocumentSettlementMethods(Connection &db)
{
    return db.select(QStringLiteral("select * ") + kDocumentMethods + QStringLiteral(" order by BM"));
}

RowSet DocumentSettlementChoices(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC ") + kDocumentMethods + QStringLiteral(" order by BM"));
}

bool IsDocumentSettlementMethod(Connection &db, const QString &code)
{
    return db.exists(QStringLiteral("select 1 ") + kDocumentMethods + QStringLiteral(" and BM = ?"), {code});
}

QVariant SettlementMethodType(Connection &db, const QString &code)
{
    return db.scalar(QStringLiteral("select LX from BM_JSFS where BM = ?"), {code});
}

RowSet SettlementMethodsInUse(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC from BM_JSFS where QY_FLAG = 'T' order by ")
                     + db.dialect().codeOrder(QStringLiteral("BM")));
}

} // namespace meddesk
