/*
 * Reads the database for the purchase order window: lines to copy into a new order, and the
 * figures shown for one device. Every function binds its values to the ? marks of a fixed
 * statement, writes nothing and keeps no state, so the calls need no order. The sales period
 * counts back from DatabaseToday, not from the workstation's clock.
 */
#include "documents/purchase/PurchaseOrderLines.h"

#include "documents/purchase/PurchaseOrderSuggestions.h"
#include "services/Defaults.h"
#include "sql/Connection.h"
#include "sql/Dialect.h"

namespace meddesk {

RowSet OrderReferenceLines(Connection &db, const QString &orderNumber)
{
    // WDSL is filled from the ordered SL, not from the source line's own WDSL, so a copy starts
    // with its full quantity. The left join keeps a line whose device has no BM_SP row, with PFJ
    // and LSJ null.
    return db.select(QStringLiteral("select M.SPBM, M.SPMC, M.XHGG, M.CLMC, M.SCCJ, M.ZCZH, M.YXQX, M.JLDW, M.MJSL, "
                                    "M.SL, M.JS, M.SS, M.SL as WDSL, M.YJ, M.YJ_HS, M.ZK, M.DJ, M.DJ_HS, M.JE, M.RT, "
                                    "M.SE, M.HJ, M.CB, G.PFJ, G.LSJ from DHD_MX M left join BM_SP G on G.BM = M.SPBM "
                                    "where M.ID = ? order by M.XH"),
                     {orderNumber});
}

RowSet ReplenishmentLines(Connection &db, const QString &replenishmentNumber)
{
    // Summing per device before the join turns lines of 3 and 4 for one device into one row with
    // SL 7. The inner join drops a device without a BM_SP row.
    return db.select(QStringLiteral("select G.BM, G.MC, G.XHGG, G.CLMC, G.SCCJ, G.ZCZH, G.YXQX, G.JLDW, G.MJSL, "
                                    "G.CB_FLAG, G.PFJ, G.LSJ, G.RT, G.GZJ, G.JJ, B.SL from BM_SP G join "
                                    "(select SPBM, sum(SL) as SL from BHD_MX where ID = ? group by SPBM) B "
                                    "on B.SPBM = G.BM order by G.LB, G.BM"),
                     {replenishmentNumber});
}

RowSet PurchaseRecords(Connection &db, const QString &goodsCode)
{
    // ID settles the order of stock-ins with the same RQ, so the ten rows kept do not vary between
    // them.
    return db.select(QStringLiteral("select Z.RQ, M.SL, M.DJ, M.JE, M.SE, M.HJ, Z.DWMC, Z.JBRMC, Z.ID, Z.BZ "
                                    "from RKD_ZB Z join RKD_MX M on M.ID = Z.ID where M.SPBM = ? "
                                    "order by Z.RQ desc, Z.ID desc ") +
                         db.dialect().limit(10),
                     {goodsCode});
}

Decimal DeviceStock(Connection &db, const QString &goodsCode, const QString &stockDept)
{
    QString sql = QStringLiteral("select sum(KCSL) from KC_KCDTB where SPBM = ?");
    QVariantList params{goodsCode};
    if (!stockDept.isEmpty()) {
        sql += QStringLiteral(" and BMBM = ?");
        params << stockDept;
    }
    return Decimal::fromVariant(db.scalar(sql, params));
}

std::optional<Decimal> DeviceRecentSales(Connection &db, const QString &goodsCode, const QString &stockDept,
                                         const QString &daysText)
{
    bool ok = false;
    const int days = daysText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QDate today = DatabaseToday(db);
    QString sql = QStringLiteral("select sum(M.SL) from XSD_ZB Z join XSD_MX M on M.ID = Z.ID where M.SPBM = ? "
                                 "and Z.RQ between ? and ?");
    // With 7 days and today the 10th, the period runs from the 3rd at 00:00:00 to the 10th at
    // 23:59:59, so today's sales count in full.
    QVariantList params{goodsCode, QDateTime(today.addDays(-days), QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))};
    if (!stockDept.isEmpty()) {
        sql += QStringLiteral(" and Z.BMBM = ?");
        params << stockDept;
    }
    return Decimal::fromVariant(db.scalar(sql, params));
}

} // namespace meddesk
