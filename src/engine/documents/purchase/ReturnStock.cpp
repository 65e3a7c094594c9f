/*
 * Reads what a department can return of a device from KC_KCDTB, as one total or as the single
 * stock rows. Both count only rows with KCSL above 0.
 */
#include "documents/purchase/ReturnStock.h"

#include "sql/Connection.h"

namespace meddesk {

// Rows of 5, 3 and -2 give 8; no rows give 0 through coalesce.
Decimal ReturnableQuantity(Connection &db, const QString &dept, const QString &device)
{
    return Decimal::fromVariant(
        db.scalar(QStringLiteral("select coalesce(sum(KCSL), 0) from KC_KCDTB where BMBM = ? and SPBM = ? and KCSL > 0"),
                  {dept, device}));
}

RowSet ReturnStockRows(Connection &db, const QString &dept, const QString &device, const QString &batch,
                       const QString &serial)
{
    QString sql = QStringLiteral("select SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, CKBM, CKMC, CBJJ from KC_KCDTB "
                                 "where BMBM = ? and SPBM = ? and KCSL > 0");
    QVariantList params{dept, device};
    if (!batch.isEmpty()) {
        sql += QStringLiteral(" and SCPH = ?");
        params << batch;
    }
    if (!serial.isEmpty()) {
        sql += QStringLiteral(" and PSID = ?");
        params << serial;
    }
    // Rows without an expiry come first, then the earliest expiry. The case expression fixes the
    // place of nulls, which databases otherwise sort differently.
    sql += QStringLiteral(" order by case when YXQZ is null then 0 else 1 end, YXQZ, SCPH, KCSL desc, PSID");
    return db.select(sql, params);
}

} // namespace meddesk
