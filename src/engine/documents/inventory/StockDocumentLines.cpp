/*
 * Fills lines of a single-warehouse stock document from the stock table. One path starts from a
 * line that already names a device and gives it a batch and unit cost, either the first in order
 * or one typed by the user. The other starts from the stock rows and turns each selected row into
 * a line with quantity and amount. Both copy batch columns through the same helper, and the place
 * passed in decides department, warehouse and whether negative stock is allowed.
 */
#include "documents/inventory/StockDocumentLines.h"

#include "base/Rounding.h"
#include "documents/StockBatches.h"
#include "services/LikeText.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

// Keeps a null department or warehouse from being bound as SQL NULL, which would match no row.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The batch columns a line takes from a stock row (or empties without one).
void takeRowBatch(DocumentRows &lines, int row, const RowSet &stock, int s, bool withBatch)
{
    for (const QString &c : StockBatchColumns()) {
        // Skipping SCPH leaves the batch the user typed in place, even when no stock row was found
        // and the other columns are emptied.
        if (c == u"SCPH" && !withBatch)
            continue;
        SetBatchValueIfPresent(lines, row, c, s < 0 ? QVariant() : stock.value(s, c));
    }
}

// Returns the row's CBJJ unless it is zero or there is no row. Then JJ is used, except under
// WithNegativeStock while negative stock is not allowed, where the result stays zero.
Decimal costOf(Connection &db, const RowSet &stock, int s, const QString &device, const StockLinePlace &place,
               CostFallback fallback)
{
    const Decimal cost = s < 0 ? Decimal() : stock.decimal(s, u"CBJJ");
    if (!cost.isZero() || (fallback == CostFallback::WithNegativeStock && !place.allowNegative))
        return cost;
    return GoodsFieldValue(db, QStringLiteral("JJ"), device);
}

const QString kStockRowColumns = QStringLiteral("SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, KCSL, CBJJ");

} // namespace

Decimal WarehouseStockOf(Connection &db, const StockLinePlace &place, const QString &device)
{
    QVariantList params{nonNull(place.stockDept), nonNull(place.warehouse), device};
    // The scan conditions follow the three fixed ones in the SQL, so their values must also come
    // after the first three in params.
    const QString sql = QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ?")
                        + StockScanWhere(place.scan, params)
                        + (place.allowNegative ? QString() : QStringLiteral(" and KCSL > 0"));
    return Decimal::fromVariant(db.scalar(sql, params));
}

// Runs one stock query per device. Since it returns early when negative stock is allowed, the sums
// tested here contain only rows above zero.
void KeepDevicesInStock(Connection &db, const StockLinePlace &place, RowSet &devices)
{
    if (place.allowNegative)
        return;
    RowSet kept(devices.columns());
    for (int r = 0; r < devices.rowCount(); ++r)
        if (WarehouseStockOf(db, place, devices.text(r, u"BM")).sign() > 0)
            kept.appendRow(devices.row(r));
    devices = kept;
}

void TakeFirstBatch(Connection &db, DocumentRows &lines, int row, const StockLinePlace &place, CostFallback fallback)
{
    const QString device = lines.text(row, u"SPBM");
    QVariantList params{nonNull(place.stockDept), nonNull(place.warehouse), device};
    // Kept as a statement of its own, because StockScanWhere is given params and the order in
    // which the arguments of one call are evaluated is not fixed.
    const QString scan = StockScanWhere(place.scan, params);
    // The multi-argument arg replaces all markers in one pass, so a percent sign inside an
    // inserted text is not taken for a marker.
    const RowSet stock = db.select(QStringLiteral("select %1 from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ?%3 "
                                                  "and KCSL > 0 order by %2")
                                           .arg(kStockRowColumns, place.batchOrder.isEmpty() ? kBatchOrder : place.batchOrder, scan)
                                       + db.dialect().limit(1),
                                   params);
    const int s = stock.isEmpty() ? -1 : 0;
    takeRowBatch(lines, row, stock, s, true);
    lines.setValue(row, u"DJ", QVariant::fromValue(costOf(db, stock, s, device, place, fallback)));
}

bool SetTypedBatch(Connection &db, DocumentRows &lines, int row, const QString &batch, const StockLinePlace &place,
                   CostFallback fallback)
{
    if (row < 0 || row >= lines.rowCount() || BatchLineText(lines, row, u"CB") != u"A")
        return false;
    const QString device = lines.text(row, u"SPBM");
    lines.setValue(row, u"SCPH", batch);
    // KCSL is neither limited nor summed: a batch with no stock left still gives its dates and
    // cost, and the lowest PSID decides between several rows.
    const RowSet stock = db.select(QStringLiteral("select %1 from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ? "
                                                  "and SCPH = ? order by PSID")
                                       .arg(kStockRowColumns),
                                   {nonNull(place.stockDept), nonNull(place.warehouse), device, batch});
    const int s = stock.isEmpty() ? -1 : 0;
    takeRowBatch(lines, row, stock, s, false);
    lines.setValue(row, u"DJ", QVariant::fromValue(costOf(db, stock, s, device, place, fallback)));
    return true;
}

RowSet FindLossReasons(Connection &db, const QString &text)
{
    const Dialect &d = db.dialect();
    // Three placeholders take three values: the exact BM, then the pattern once for MC and once
    // for JP, whose condition comes from the dialect.
    return db.select(QStringLiteral("select BM, MC from BM_BSYY where BM = ? or MC like ? escape '!' or %1 escape '!' "
                                    "order by BM")
                         .arg(d.likeInsensitive(QStringLiteral("JP"))),
                     {text, ContainsPattern(text), ContainsPattern(text)});
}

int AddExpiredStockLines(Connection &db, DocumentRows &lines, int row, const StockLinePlace &place)
{
    StockRowSelection selection;
    selection.expiredOnly = true;
    selection.reason = QStringLiteral("过期");
    return AddStockRowLines(db, lines, row, place, selection);
}

int AddStockRowLines(Connection &db, DocumentRows &lines, int row, const StockLinePlace &place,
                     const StockRowSelection &selection)
{
    const Dialect &d = db.dialect();
    QString sql = QStringLiteral("select K.SPBM, S.MC as SPMC, S.XHGG, S.CLMC, S.SCCJ, S.ZCZH, S.YXQX, S.JLDW, S.MJSL, "
                                 "S.CB_FLAG, S.JJ, K.SCPH, K.SCRQ, K.YXQZ, K.MJPH, K.MJRQ, K.MJXQ, K.PSID, K.JGBM, K.KCSL, "
                                 "K.CBJJ from KC_KCDTB K join BM_SP S on S.BM = K.SPBM "
                                 "where K.BMBM = ? and K.CKBM = ? and K.KCSL > 0");
    QVariantList params = {nonNull(place.stockDept), nonNull(place.warehouse)};
    // Both sides are turned into date text by the dialect, and the comparison is strict, so stock
    // that expires today is not taken. Rows without an expiry date are left out.
    if (selection.expiredOnly)
        sql += QStringLiteral(" and K.YXQZ is not null and %1 < %2").arg(d.dateText(QStringLiteral("K.YXQZ")), d.dateText(d.now()));
    const QString prefix = selection.categoryPrefix;
    if (!prefix.isEmpty() && prefix != u"%") {
        // Comparing the leading characters avoids wildcards: the prefix 01 takes 01 and 0102 but
        // not 10.
        sql += QStringLiteral(" and substr(S.LB, 1, %1) = ?").arg(prefix.size());
        params << prefix;
    }
    sql += QStringLiteral(" order by K.SPBM, K.SCPH");
    const RowSet stock = db.select(sql, params);
    const bool fallBack = selection.fallback == CostFallback::Always || place.allowNegative;
    for (int s = 0; s < stock.rowCount(); ++s) {
        int r = row;
        // The given line is used only while it has no device. The first stock row fills it, so the
        // following rows find it occupied and are appended.
        if (r < 0 || r >= lines.rowCount() || !lines.text(r, u"SPBM").isEmpty()) {
            r = lines.appendRow();
            QString id;
            // An appended line takes the document's ID from the first line that has one; the new
            // line is part of the scan but still empty. It stays empty when no line has an ID.
            for (int i = 0; i < lines.rowCount() && id.isEmpty(); ++i)
                id = lines.text(i, u"ID");
            lines.setValue(r, u"ID", id);
            lines.setValue(r, u"XH", static_cast<long long>(lines.rowCount()));
        }
        for (const char *c : {"SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW", "MJSL"})
            SetBatchValueIfPresent(lines, r, QString::fromLatin1(c), stock.value(s, QString::fromLatin1(c)));
        takeRowBatch(lines, r, stock, s, true);
        lines.setValue(r, u"CB", stock.value(s, u"CB_FLAG"));
        const Decimal quantity = stock.decimal(s, u"KCSL");
        // Unlike costOf, this also replaces a negative CBJJ, and it reads JJ from the joined row
        // instead of querying for each line.
        const Decimal cost =
            stock.decimal(s, u"CBJJ").sign() > 0 || !fallBack ? stock.decimal(s, u"CBJJ") : stock.decimal(s, u"JJ");
        lines.setValue(r, u"SL", QVariant::fromValue(quantity));
        lines.setValue(r, u"DJ", QVariant::fromValue(cost));
        // The amount is rounded to two decimals before its range is checked: 3 units at 1.25 give
        // 3.75.
        lines.setValue(r, u"JE", QVariant::fromValue(CheckRange(QStringLiteral("金额"), (quantity * cost).rounded(2))));
        if (!selection.reason.isEmpty())
            SetBatchValueIfPresent(lines, r, QStringLiteral("BSYY"), selection.reason);
    }
    return stock.rowCount();
}

} // namespace meddesk
