/*
 * Refills a cost adjustment's lines from the stock rows of one warehouse that have value left but
 * no quantity, and returns the sum of that value.
 */
#include "documents/inventory/CostAdjustment.h"

#include "base/Rounding.h"
#include "sql/Connection.h"

namespace meddesk {

Decimal ExtractCostDifferences(Connection &db, DocumentRows &lines, const QString &number, const QString &stockDept,
                               const QString &warehouse)
{
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        lines.removeRow(r);
    Decimal total;
    // The old lines are already gone here, so an empty warehouse leaves an empty document with a
    // zero total.
    if (warehouse.isEmpty())
        return total;
    const RowSet rows = db.select(
        QStringLiteral("select K.SPBM, S.MC as SPMC, S.XHGG, S.CLMC, S.SCCJ, S.ZCZH, S.JLDW, K.SCPH, K.SCRQ, K.YXQZ, "
                       "K.MJPH, K.PSID, K.JGBM, K.KCJE from KC_KCDTB K join BM_SP S on S.BM = K.SPBM "
                       "where K.BMBM = ? and K.CKBM = ? and K.KCSL = 0 and K.KCJE <> 0 order by S.LB, K.SPBM, K.SCPH"),
        {stockDept.isNull() ? QStringLiteral("") : stockDept, warehouse});
    for (int s = 0; s < rows.rowCount(); ++s) {
        const int r = lines.appendRow();
        lines.setValue(r, u"ID", number);
        lines.setValue(r, u"XH", static_cast<long long>(s + 1));
        for (const RowSetColumn &c : rows.columns()) {
            // KCJE is not copied under its own name; it goes into JE below. Other columns are
            // copied only where the lines have them.
            if (c.name.compare(u"KCJE", Qt::CaseInsensitive) == 0)
                continue;
            if (lines.hasColumn(c.name))
                lines.setValue(r, c.name, rows.value(s, c.name));
        }
        const Decimal value = rows.decimal(s, u"KCJE");
        lines.setValue(r, u"JE", QVariant::fromValue(value));
        // Amounts may be negative, so rows of 3.20 and -1.20 total 2.
        total += value;
    }
    return CheckRange(QStringLiteral("总金额"), total);
}

} // namespace meddesk
