/*
 * Finds the partner rows a document can use, by an exact code or by typed text, and supplies a
 * starting partner for a new document. DefaultPartner tries the active partner of the default code
 * first and falls back to FirstPartnerOrStandIn, which may insert a row into BM_WLDW, so asking
 * for a default can write to the database.
 */
#include "services/PartnerLookup.h"

#include "services/LikeText.h"
#include "sql/Connection.h"

#include <exception>

namespace meddesk {

RowSet FindActivePartners(Connection &db, const QString &text, bool typed)
{
    if (text.isEmpty())
        return {};
    if (!typed)
        return db.select(QStringLiteral("select * from BM_WLDW where QY_FLAG = 'T' and BM = ? order by BM"), {text});
    // The code must still match in full; the one pattern is bound three times, for JP, DH and SJ.
    const QString like = ContainsPattern(text);
    return db.select(QStringLiteral("select * from BM_WLDW where QY_FLAG = 'T' and (BM = ? or %2%1 or "
                                    "DH like ?%1 or SJ like ?%1) order by BM")
                         .arg(kLikeEscapeClause, db.dialect().likeInsensitive(QStringLiteral("JP"))),
                     {text, like, like, like});
}

RowSet FirstPartnerOrStandIn(Connection &db, const StandInPartner &standIn)
{
    const RowSet found = db.select(QStringLiteral("select * from BM_WLDW where DWLX = ? order by BM"), {standIn.kind});
    if (!found.isEmpty()) {
        // The query returns every partner of the kind; only the first row is copied into a set
        // with the same columns.
        RowSet first(found.columns());
        first.appendRow(found.row(0));
        return first;
    }
    try {
        db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DWLX, QY_FLAG, YUSYE, YUFYE, YINFYE, YINSYE, WLYE) "
                                  "values(?, ?, ?, ?, 'T', 0, 0, 0, 0, 0)"),
                   {standIn.code, standIn.name, standIn.pinyin, standIn.kind});
    } catch (const std::exception &) {
        // Only a failed insert is turned into an empty result; errors from the selects reach the
        // caller.
        return {};
    }
    // Read back so that the caller gets all columns of the table, as for a partner found above.
    return db.select(QStringLiteral("select * from BM_WLDW where BM = ?"), {standIn.code});
}

RowSet DefaultPartner(Connection &db, const QString &defaultCode, const StandInPartner &standIn)
{
    if (defaultCode.isEmpty())
        return {};
    const RowSet found = FindActivePartners(db, defaultCode, false);
    // A default code that is missing or belongs to an inactive partner leads to the fallback.
    return found.isEmpty() ? FirstPartnerOrStandIn(db, standIn) : found;
}

} // namespace meddesk
