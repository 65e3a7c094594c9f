/*
 * Builds the read-only queries behind a device's history and stock views. The purchase and sales
 * histories share one query over a header table and its lines table, differing in the table names
 * and in how the end date is bounded; the sums are added up here and appended as a last row. The
 * partner filter then works on the loaded rows without asking the database again. Department
 * limits come from the caller's choice or, failing that, from the user's scope.
 */
#include "master/DeviceHistory.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/LikeText.h"
#include "sql/Connection.h"

#include <QDateTime>

namespace meddesk {

namespace {

RowSet history(Connection &db, const LoginContext &ctx, const DeviceHistoryQuery &q, const QString &header,
               const QString &lines, bool wholeDays)
{
    // The table names come from the two fixed callers.
    QString sql = QStringLiteral("select Z.RQ, Z.ID, Z.BMMC, Z.DWMC, M.SL, M.DJ, M.JE, M.SE, M.HJ, Z.JBRMC, Z.BZ from ")
                  + header + QStringLiteral(" Z join ") + lines
                  + QStringLiteral(" M on M.ID = Z.ID where Z.SH = 'T' and M.SPBM = ? and coalesce(M.SCPH, '') like ?"
                                   " and Z.RQ between ? and ?");
    // With wholeDays the upper bound is midnight at the start of the to date, so a range ending on
    // the 3rd stops at the 3rd 00:00:00, otherwise at 23:59:59.
    const QTime endOfDay = wholeDays ? QTime(0, 0, 0) : QTime(23, 59, 59);
    QVariantList params = {q.device, q.batch.isEmpty() ? QStringLiteral("%") : q.batch,
                           QDateTime(q.from, QTime(0, 0, 0)), QDateTime(q.to, endOfDay)};
    // A chosen department also takes in the codes below it: "01" compares the first two characters
    // and so finds "0102". The user's scope is added just when no department was chosen.
    if (q.dept != u"%" && !q.dept.isEmpty()) {
        sql += QStringLiteral(" and substr(Z.BMBM, 1, %1) = ?").arg(q.dept.size());
        params << q.dept;
    } else {
        sql += DeptScopeSql(ctx, QStringLiteral("Z.BMBM"), QStringLiteral("and"));
    }
    if (q.store != u"%" && !q.store.isEmpty()) {
        sql += QStringLiteral(" and M.CKBM = ?");
        params << q.store;
    }
    sql += QStringLiteral(" order by Z.RQ desc, Z.ID desc");
    RowSet rows = db.select(sql, params);
    Decimal sl, je, se, hj;
    for (int r = 0; r < rows.rowCount(); ++r) {
        sl += rows.decimal(r, u"SL");
        je += rows.decimal(r, u"JE");
        se += rows.decimal(r, u"SE");
        hj += rows.decimal(r, u"HJ");
    }
    // Appended after the summing loop, so the total never counts itself.
    const int t = rows.appendRow();
    rows.setValue(t, u"ID", kHistoryTotalId);
    rows.setValue(t, u"SL", QVariant::fromValue(sl));
    rows.setValue(t, u"JE", QVariant::fromValue(je));
    rows.setValue(t, u"SE", QVariant::fromValue(se));
    rows.setValue(t, u"HJ", QVariant::fromValue(hj));
    return rows;
}

} // namespace

RowSet PurchaseHistory(Connection &db, const LoginContext &ctx, const DeviceHistoryQuery &query)
{
    return history(db, ctx, query, QStringLiteral("RKD_ZB"), QStringLiteral("RKD_MX"), true);
}

RowSet SalesHistory(Connection &db, const LoginContext &ctx, const DeviceHistoryQuery &query)
{
    return history(db, ctx, query, QStringLiteral("XSD_ZB"), QStringLiteral("XSD_MX"), false);
}

// Gives row numbers into the unchanged rows. The total row gets no DWMC, so a text that isn't
// empty leaves it out.
QList<int> FilterHistoryByPartner(const RowSet &rows, const QString &text)
{
    QList<int> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (text.isEmpty() || rows.text(r, u"DWMC").contains(text))
            out << r;
    return out;
}

RowSet StockSpread(Connection &db, const LoginContext &ctx, const QString &device, const QString &dept)
{
    QString sql = QStringLiteral("select K.BMBM, B.MC as BMMC, K.CKBM, K.CKMC, sum(K.KCSL) as KCSL from KC_KCDTB K"
                                 " left join BM_BM B on B.BM = K.BMBM where K.SPBM = ?");
    QVariantList params = {device};
    if (dept != u"%" && !dept.isEmpty()) {
        sql += QStringLiteral(" and K.BMBM = ?");
        // The right is asked for silently because lacking it is no error here: it just narrows the
        // list.
        params << dept;
    } else if (IsRightDenied(ctx, QStringLiteral("SEE_ALL_KC"), RightNotice::Silent)) {
        sql += DeptScopeSql(ctx, QStringLiteral("K.BMBM"), QStringLiteral("and"));
    }
    sql += QStringLiteral(" group by K.BMBM, B.MC, K.CKBM, K.CKMC order by K.BMBM, K.CKBM");
    return db.select(sql, params);
}

RowSet FindSpreadDevices(Connection &db, const QString &text, bool typed)
{
    QString sql = QStringLiteral("select BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW from BM_SP where BM = ?");
    QVariantList params = {text};
    if (typed) {
        sql += QStringLiteral(" or TM = ? or ") + db.dialect().likeInsensitive(QStringLiteral("JP"));
        params << text << ContainsPattern(text);
        // The escape clause belongs to the like before it, so it must follow directly, before the
        // order by.
        sql += kLikeEscapeClause;
    }
    sql += QStringLiteral(" order by LB, BM");
    return db.select(sql, params);
}

} // namespace meddesk
