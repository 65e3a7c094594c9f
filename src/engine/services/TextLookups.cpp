/*
 * Turns a typed text into queries on BM_SP and BM_WLDW and returns the rows found. The SQL is
 * assembled from fixed pieces chosen by the options, while the typed text travels as bound
 * parameters. Placeholders are positional, so each piece added to the SQL needs its parameters
 * added at the matching place in the list.
 */
#include "services/TextLookups.h"

#include "services/LikeText.h"
#include "sql/Connection.h"

namespace meddesk {

RowSet FindGoodsByText(Connection &db, const QString &text, const GoodsTextMatch &match)
{
    // Each alternative selects codes through its own index (the abbreviation and the name scan
    // only the narrow index or column they test), so the wide device rows are read only for the
    // codes found; BM is the key, so the union matches exactly what the alternatives joined by
    // "or" match.
    QStringList alternatives{QStringLiteral("select BM from BM_SP where BM = ?")};
    QVariantList params{text};
    if (!match.codeOnly) {
        alternatives << QStringLiteral("select BM from BM_SP where ") + db.dialect().likeInsensitive(QStringLiteral("JP")) +
                            kLikeEscapeClause;
        params << ContainsPattern(text);
        if (match.barcode) {
            // Select and parameter both go to the front, which keeps the two lists in step.
            alternatives.prepend(QStringLiteral("select BM from BM_SP where TM = ?"));
            params.prepend(text);
        }
        if (match.name) {
            alternatives << QStringLiteral("select BM from BM_SP where MC like ?") + kLikeEscapeClause;
            params << ContainsPattern(text);
        }
    }
    QString select = QStringLiteral("select *");
    QString stockSum;
    QVariantList stockParams;
    if (match.stockDept) {
        stockSum = QStringLiteral("(select sum(KCSL) from KC_KCDTB k where k.BMBM = ? and k.SPBM = g.BM");
        stockParams << (match.stockDept->isNull() ? QStringLiteral("") : *match.stockDept);
        if (!match.negativeStock)
            stockSum += QStringLiteral(" and k.KCSL > 0");
        // Called after the department has been added, because the scan conditions stand behind
        // "BMBM = ?" in the subquery.
        stockSum += StockScanWhere(match.stockScan, stockParams, QStringLiteral("k."));
        stockSum += u')';
        // A device without matching stock rows has a null sum, which coalesce turns into 0.
        select = QStringLiteral("select g.*, coalesce(%1, 0) as SL").arg(stockSum);
    }
    // A code found by several alternatives still yields one row, because "in" ignores repeats;
    // "union all" spares the removal of duplicates.
    QString sql = select + QStringLiteral(" from BM_SP g where g.BM in (") +
                  alternatives.join(QStringLiteral(" union all ")) + u')';
    if (match.activeOnly)
        sql += QStringLiteral(" and QY_FLAG = 'T'");
    // The stock sum stands in the select list, ahead of the code search, so its parameters come
    // first.
    QVariantList all = stockParams + params;
    // The sum is repeated because a where clause cannot portably use the alias SL, and its
    // parameters are then bound a second time. For department D and text X with the other options
    // at their defaults, the list is D, X, X, the pattern of X, D.
    if (match.stockDept && !match.negativeStock) {
        sql += QStringLiteral(" and (coalesce(%1, 0) > 0 or g.CB_FLAG = 'N')").arg(stockSum);
        all += stockParams;
    }
    sql += QStringLiteral(" order by LB, BM");
    return db.select(sql, all);
}

RowSet FindPartnersByText(Connection &db, const QString &text, bool activeOnly, bool phones)
{
    QStringList alternatives{QStringLiteral("BM = ?"), db.dialect().likeInsensitive(QStringLiteral("JP")) + kLikeEscapeClause};
    QVariantList params{text, ContainsPattern(text)};
    if (phones) {
        alternatives << QStringLiteral("DH like ?") + kLikeEscapeClause << QStringLiteral("SJ like ?") + kLikeEscapeClause;
        params << ContainsPattern(text) << ContainsPattern(text);
    }
    // The parentheses make the QY_FLAG test apply to every alternative, since "and" binds tighter
    // than "or".
    QString sql = QStringLiteral("select * from BM_WLDW where (") + alternatives.join(QStringLiteral(" or ")) + u')';
    if (activeOnly)
        sql += QStringLiteral(" and QY_FLAG = 'T'");
    sql += QStringLiteral(" order by BM");
    return db.select(sql, params);
}

// QY_FLAG is not tested, so a partner no longer in use is still found; an unknown code gives no
// rows.
RowSet PartnerRow(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select * from BM_WLDW where BM = ?"), {code});
}

} // namespace meddesk
