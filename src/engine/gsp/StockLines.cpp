#include "gsp/StockLines.h"

#include "services/LikeText.h"
#include "services/PagedList.h"
#include "sql/Connection.h"

namespace meddesk {

bool StockLineDays(bool ticked, const QString &text, std::optional<int> &days)
{
    days.reset();
    if (!ticked)
        return true;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    days = value;
    return true;
}

RowSet StockBatchLines(Connection &db, const QString &dept, const StockLineConditions &c, const QDate &today)
{
    SqlCondition where{QStringLiteral("K.BMBM = ? and K.KCSL > 0"), {dept}};
    if (!c.device.isEmpty())
        where = where && SqlCondition{QStringLiteral("S.BM = ?"), {c.device}};
    if (!c.category.isEmpty() && c.category != u"%")
        where = where && SqlCondition{QStringLiteral("S.LB like ?") + kLikeEscapeClause, {PrefixPattern(c.category)}};
    if (c.keyVarieties)
        where = where && SqlCondition{QStringLiteral("exists (select 1 from GSP_ZDYHPZ Z where Z.SPBM = S.BM and Z.BMBM = ?)"),
                                      {dept}};
    if (c.splitParts)
        where = where && SqlCondition{QStringLiteral("exists (select 1 from SP_SPLIT P where P.SPLIT_SPBM = S.BM)"), {}};
    // Whole days: the expiry day lies between today and today + n, both days whole.
    if (c.expiryDays)
        where = where && SqlCondition{QStringLiteral("K.YXQZ >= ? and K.YXQZ < ?"),
                                      {QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(*c.expiryDays + 1), QTime(0, 0))}};
    // More than n whole days in stock: the stock-in day lies before today - n.
    if (c.stockDays)
        where = where && SqlCondition{QStringLiteral("K.RKRQ < ?"), {QDateTime(today.addDays(-*c.stockDays), QTime(0, 0))}};
    if (c.skipMarked)
        where = where && SqlCondition{QStringLiteral("coalesce(S.BJ, '') <> '*'"), {}};
    return db.select(QStringLiteral("select S.BM as SPBM, S.MC as SPMC, S.XHGG, S.CLMC, S.ZCZH, S.SCCJ, S.JLDW, K.SCPH, "
                                    "K.SCRQ, K.RKRQ, K.YXQZ, K.DWMC as GHQY, K.KCSL from BM_SP S join KC_KCDTB K on "
                                    "S.BM = K.SPBM")
                         + JoinCondition(where.text) + QStringLiteral(" order by S.LB, S.BM, ")
                         + db.dialect().nullsFirst(QStringLiteral("K.YXQZ")) + QStringLiteral(", ")
                         + db.dialect().nullsFirst(QStringLiteral("K.SCPH")),
                     where.params);
}

int FillStockLines(RowSet &lines, int current, const RowSet &stock, const QList<std::pair<QString, QVariant>> &defaults)
{
    int first = -1;
    for (int s = 0; s < stock.rowCount(); ++s) {
        int row = current;
        if (row < 0 || row >= lines.rowCount() || !lines.text(row, u"SPBM").isEmpty()) {
            lines.appendRow();
            row = lines.rowCount() - 1;
            if (lines.hasColumn(u"XH"))
                lines.setValue(row, u"XH", lines.rowCount());
        }
        for (const RowSetColumn &c : lines.columns())
            if (c.name != u"XH" && c.name != u"ID" && stock.hasColumn(c.name))
                lines.setValue(row, c.name, stock.value(s, c.name));
        for (const auto &[column, value] : defaults)
            lines.setValue(row, column, value);
        if (first < 0)
            first = row;
        current = row;
    }
    return first;
}

RowSet FindStockLineDevices(Connection &db, const QString &dept, const QString &text)
{
    return db.select(QStringLiteral("select S.*, (select sum(K.KCSL) from KC_KCDTB K where K.SPBM = S.BM and K.BMBM = ?) "
                                    "as KCSL from BM_SP S where S.QY_FLAG = 'T' and (S.TM = ? or S.BM = ? or ") +
                         db.dialect().likeInsensitive(QStringLiteral("S.JP")) + kLikeEscapeClause + QStringLiteral(") order by S.LB, S.BM"),
                     {dept, text, text, ContainsPattern(text)});
}

} // namespace meddesk
