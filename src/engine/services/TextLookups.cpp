#include "services/TextLookups.h"

#include "services/LikeText.h"
#include "sql/Connection.h"

namespace meddesk {

RowSet FindGoodsByText(Connection &db, const QString &text, const GoodsTextMatch &match)
{
    QStringList alternatives{QStringLiteral("BM = ?"), QStringLiteral("JP like ?") + kLikeEscapeClause};
    QVariantList params{text, ContainsPattern(text)};
    if (match.barcode) {
        alternatives.prepend(QStringLiteral("TM = ?"));
        params.prepend(text);
    }
    if (match.name) {
        alternatives << QStringLiteral("MC like ?") + kLikeEscapeClause;
        params << ContainsPattern(text);
    }
    QString sql = QStringLiteral("select * from BM_SP where (") + alternatives.join(QStringLiteral(" or ")) + u')';
    if (match.activeOnly)
        sql += QStringLiteral(" and QY_FLAG = 'T'");
    sql += QStringLiteral(" order by LB, BM");
    return db.select(sql, params);
}

RowSet FindPartnersByText(Connection &db, const QString &text, bool activeOnly, bool phones)
{
    QStringList alternatives{QStringLiteral("BM = ?"), QStringLiteral("JP like ?") + kLikeEscapeClause};
    QVariantList params{text, ContainsPattern(text)};
    if (phones) {
        alternatives << QStringLiteral("DH like ?") + kLikeEscapeClause << QStringLiteral("SJ like ?") + kLikeEscapeClause;
        params << ContainsPattern(text) << ContainsPattern(text);
    }
    QString sql = QStringLiteral("select * from BM_WLDW where (") + alternatives.join(QStringLiteral(" or ")) + u')';
    if (activeOnly)
        sql += QStringLiteral(" and QY_FLAG = 'T'");
    sql += QStringLiteral(" order by BM");
    return db.select(sql, params);
}

RowSet PartnerRow(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select * from BM_WLDW where BM = ?"), {code});
}

} // namespace meddesk
