/*
 * Fills and rewrites the lines of a sales document from device masters, stock rows, gift schemes,
 * bundles, other documents and imported sheets. A line mostly takes its device columns first, then
 * batch, warehouse and cost from stock, then the tax rate, and last its prices, since the later
 * steps read what the earlier ones wrote. setStockDept() has to run before the methods that read
 * stock, because their queries filter by that department. The login settings steer negative stock,
 * rounding and the default tax rate throughout.
 */
#include "documents/sales/SalesLines.h"

#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "documents/DocumentRows.h"
#include "documents/sales/SalesTerms.h"
#include "kits/DeviceKits.h"
#include "master/CodeLookups.h"
#include "pricing/GiftPromotions.h"
#include "services/LineArithmetic.h"
#include "services/PriceLookups.h"
#include "services/SourceDocuments.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

// The master columns a line takes from its device under the same name.
const QStringList kDeviceColumns = {
    QStringLiteral("XHGG"), QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
    QStringLiteral("CCTJ"), QStringLiteral("YSTJ"), QStringLiteral("YXQX"), QStringLiteral("JLDW"),
    QStringLiteral("MJSL"), QStringLiteral("HWBH"), QStringLiteral("ZPCX"),
};

// The order of the first stock row of a device; the gift and component lines take the smaller
// quantity first.
const QString kSmallerFirstOrder =
    QStringLiteral("case when YXQZ is null then 0 else 1 end, YXQZ, SCPH, KCSL, PSID");

// Skips columns the line set does not have, so callers can name columns that only some documents
// carry, and skips equal values so that an unchanged field is not written again.
void put(DocumentRows &lines, int row, QStringView column, const QVariant &value)
{
    if (lines.hasColumn(column) && lines.value(row, column) != value)
        lines.setValue(row, column, value);
}

// An empty or null flag becomes "F", so the line holds a definite value for later tests against
// "T".
QVariant flagOf(const RowSet &goods, int row, QStringView column)
{
    const QString f = goods.text(row, column);
    return f.isEmpty() ? QStringLiteral("F") : f;
}

bool isGift(const DocumentRows &lines, int row)
{
    return lines.text(row, u"ZP") == u"T";
}

// A null QString can reach the database as SQL NULL, for which "=" is never true; an empty string
// is compared like other text.
QString nonNull(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

SalesLines::SalesLines(Connection &db, const LoginContext &login, SalesTerms &terms)
    : m_db(db), m_login(login), m_terms(terms)
{
}

void SalesLines::setStockDept(const QString &stockDept, const Warehouse &deptWarehouse)
{
    m_stockDept = nonNull(stockDept);
    m_deptWarehouse = deptWarehouse;
}

GoodsTextMatch SalesLines::goodsMatch(int mode, const StockScanConditions &scan) const
{
    GoodsTextMatch m;
    m.codeOnly = mode == 1 || mode == 4;
    m.stockDept = m_stockDept;
    m.stockScan = scan;
    m.negativeStock = m_login.AllowNegativeStock;
    return m;
}

// Refuses with a message only when both the goods' JYFL and the customer's scope are filled and
// the kind is not found in the scope text. A kind "B" passes the scope "A,B"; an empty kind or
// scope passes at once.
bool SalesLines::inCustomerScope(const RowSet &goods, int row) const
{
    const QString kind = goods.hasColumn(u"JYFL") ? goods.text(row, u"JYFL") : QString();
    const QString scope = m_terms.scope();
    if (kind.isEmpty() || scope.isEmpty() || scope.contains(kind))
        return true;
    ShowMessageBox(kOutOfScopeText, kPromptCaptionColon, mb::Warning);
    return false;
}

// Where negative stock is allowed, a line may have no stock row and so a cost of zero; the
// device's JJ then takes its place. A cost of 0 with JJ 12.5 gives 12.5, but stays 0 when negative
// stock is not allowed.
Decimal SalesLines::costOf(const Decimal &cost, const QString &device) const
{
    if (!cost.isZero() || !m_login.AllowNegativeStock)
        return cost;
    return GoodsFieldValue(m_db, QStringLiteral("JJ"), device);
}

RowSet SalesLines::firstStockRow(const QString &device, const StockScanConditions &scan, bool ascending) const
{
    // Department and device must stand first in the list to match the first two placeholders,
    // because StockScanWhere() receives the same list for its own conditions.
    QVariantList params{m_stockDept, device};
    QString sql = QStringLiteral("select * from KC_KCDTB where BMBM = ? and SPBM = ? and KCSL > 0")
                  + StockScanWhere(scan, params);
    // Gift and bundle lines ask for the smaller-first order, ordinary lines for kBatchOrder; only
    // the first row of that order is read.
    sql += QStringLiteral(" order by ") + (ascending ? kSmallerFirstOrder : kBatchOrder);
    return m_db.select(sql + m_db.dialect().limit(1), params);
}

// An empty row set means that there is no stock to take. SPBM and CCTJ must already be on the
// line, as the cost and the warehouse fallback are looked up by them.
void SalesLines::takeStockRow(DocumentRows &lines, int row, const RowSet &stock)
{
    const QString device = lines.text(row, u"SPBM");
    // A stock row brings its own warehouse, which goes before the department's, since the batch
    // lies there.
    if (!stock.isEmpty()) {
        for (const QString &c : StockBatchColumns())
            put(lines, row, c, stock.value(0, c));
        put(lines, row, u"CKBM", stock.value(0, u"CKBM"));
        put(lines, row, u"CKMC", stock.value(0, u"CKMC"));
        put(lines, row, u"GHSBM", stock.value(0, u"DWBM"));
        put(lines, row, u"GHSMC", stock.value(0, u"DWMC"));
    } else {
        // Without stock the department's warehouse comes first, then the default one for the
        // line's CCTJ, then m_lastWarehouse. Batch columns are not cleared on this path; a caller
        // that reuses a line does that itself.
        Warehouse w = m_deptWarehouse;
        if (w.code.isEmpty())
            w = DefaultWarehouse(m_db, m_stockDept, lines.text(row, u"CCTJ"));
        if (w.code.isEmpty())
            w = m_lastWarehouse;
        put(lines, row, u"CKBM", w.code);
        put(lines, row, u"CKMC", w.name);
    }
    // No stock row counts as cost zero, which lets costOf() fall back to the device's JJ.
    put(lines, row, u"CBJJ", QVariant::fromValue(costOf(stock.isEmpty() ? Decimal() : stock.decimal(0, u"CBJJ"), device)));
}

void SalesLines::setTaxRate(DocumentRows &lines, int row, const RowSet &goods) const
{
    const QVariant rt = goods.value(0, u"RT");
    // A missing or zero rate is replaced only by a default above zero: with default 13, goods at 0
    // get 13 and goods at 9 keep 9; with default 0, goods at 0 stay at 0.
    if ((rt.isNull() || goods.decimal(0, u"RT").isZero()) && m_login.DefaultTaxRate > Decimal())
        put(lines, row, u"RT", QVariant::fromValue(m_login.DefaultTaxRate));
    else
        put(lines, row, u"RT", QVariant::fromValue(goods.decimal(0, u"RT")));
}

void SalesLines::putDevice(DocumentRows &lines, int row, const RowSet &goods) const
{
    put(lines, row, u"SPBM", goods.text(0, u"BM"));
    put(lines, row, u"SPMC", goods.value(0, u"MC"));
    for (const QString &c : kDeviceColumns)
        if (goods.hasColumn(c))
            put(lines, row, c, goods.value(0, c));
    put(lines, row, u"KB", flagOf(goods, 0, u"KB_FLAG"));
    put(lines, row, u"ZP", flagOf(goods, 0, u"ZP_FLAG"));
    put(lines, row, u"DZ", flagOf(goods, 0, u"DZ_FLAG"));
    // CB is copied as stored, not turned into "F" when empty, because it is compared with "A" and
    // is no T/F flag.
    put(lines, row, u"CB", goods.value(0, u"CB_FLAG"));
}

void SalesLines::fillReturnLine(const DocumentRows &header, DocumentRows &lines, int row, const RowSet &goods)
{
    if (goods.isEmpty() || row < 0 || row >= lines.rowCount())
        return;
    putDevice(lines, row, goods);
    // The line may have held another device before, and its batch and dates would otherwise stay,
    // as the empty stock row below does not overwrite them.
    for (const char16_t *c : {u"SCPH", u"SCRQ", u"YXQZ"})
        put(lines, row, QStringView(c), QVariant());
    // The empty row set leads straight to the warehouse fallback; the cost it writes is replaced
    // by the next step.
    takeStockRow(lines, row, RowSet());
    // Without stock figures the goods come back at their purchase price.
    put(lines, row, u"CBJJ", QVariant::fromValue(goods.hasColumn(u"JJ") ? goods.decimal(0, u"JJ")
                                                                        : GoodsFieldValue(m_db, QStringLiteral("JJ"),
                                                                                          goods.text(0, u"BM"))));
    setTaxRate(lines, row, goods);
    // Both YJ fields are emptied so that no price of an earlier device is on the line when
    // priceLine() runs, and the quantity is set to one before it for the same call.
    put(lines, row, u"YJ", QVariant());
    put(lines, row, u"YJ_HS", QVariant());
    put(lines, row, u"SL", QVariant::fromValue(Decimal(1)));
    put(lines, row, u"SS", QVariant::fromValue(Decimal(1)));
    m_terms.priceLine(header, lines, row, m_lastPrice);
}

void SalesLines::fillLine(const DocumentRows &header, DocumentRows &lines, int row, const RowSet &goods,
                          const StockScanConditions &scan)
{
    if (goods.isEmpty() || row < 0 || row >= lines.rowCount())
        return;
    const QString device = goods.text(0, u"BM");
    putDevice(lines, row, goods);

    // The stock sum of the device in the stock department under the same conditions.
    QString sql = QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM = ? and SPBM = ?");
    QVariantList params{m_stockDept, device};
    // Stock rows of 5 and -2 show as 3 when negative stock is allowed and as 5 when it is not.
    if (!m_login.AllowNegativeStock)
        sql += QStringLiteral(" and KCSL > 0");
    sql += StockScanWhere(scan, params);
    const QVariant sum = m_db.scalar(sql, params);
    // SUM over no rows is null in SQL, so a device without stock shows 0.
    put(lines, row, u"KCSL", QVariant::fromValue(sum.isNull() ? Decimal() : Decimal::fromVariant(sum)));

    // Uses the same scan conditions as the sum above but always asks for stock above zero, so a
    // device with only negative rows gets the fallback warehouse and cost.
    takeStockRow(lines, row, firstStockRow(device, scan, false));
    setTaxRate(lines, row, goods);
    put(lines, row, u"YJ", QVariant());
    put(lines, row, u"YJ_HS", QVariant());
    put(lines, row, u"SL", QVariant::fromValue(Decimal(1)));
    put(lines, row, u"SS", QVariant::fromValue(Decimal(1)));
    m_terms.priceLine(header, lines, row, m_lastPrice);
}

BatchTakingSettings SalesLines::batchSettings() const
{
    BatchTakingSettings s;
    s.stockDept = m_stockDept;
    s.qtyDecimals = m_login.QtyDecimals;
    s.anyWarehouse = true;
    s.restWarehouse = m_deptWarehouse;
    s.salesPricing = LineSettingsOf(m_login);
    s.negativeStockCost = m_login.AllowNegativeStock;
    return s;
}

// Dropped means that there is no row, no device, or a device whose CB is not "A"; Refused follows
// a message. In both cases the line is unchanged. A batch that stock does not know is still Taken,
// with its number kept and the other batch columns emptied.
TypedBatch SalesLines::takeTypedBatch(DocumentRows &lines, int row, const QString &text)
{
    if (row < 0 || row >= lines.rowCount())
        return TypedBatch::Dropped;
    const QString device = lines.text(row, u"SPBM");
    if (CheckRequired(device.trimmed(), QStringLiteral("器械编码")) || lines.text(row, u"CB") != u"A")
        return TypedBatch::Dropped;
    // There is no test for stock above zero here, so a used-up batch is still found with its dates
    // and cost. Among several rows of the batch the one with the smallest KCSL wins.
    const RowSet stock = m_db.select(
        QStringLiteral("select * from KC_KCDTB where BMBM = ? and SPBM = ? and SCPH = ? order by KCSL, PSID")
            + m_db.dialect().limit(1),
        {m_stockDept, device, nonNull(text)});
    if (!stock.isEmpty() && stock.integer(0, u"ZT") == 1) {
        ShowMessageBox(kStoppedBatchText, kPromptCaptionColon, mb::Warning);
        return TypedBatch::Refused;
    }
    // Expiry counts only for a device with YXQX above zero and a batch with a date. The comparison
    // is strict: a batch that expires on the working day itself is still taken.
    if (!stock.isEmpty() && lines.integer(row, u"YXQX") > 0 && !stock.value(0, u"YXQZ").isNull()
        && stock.dateTime(0, u"YXQZ").date() < m_login.WorkingDate) {
        ShowMessageBox(kExpiredBatchText, kPromptCaptionColon, mb::Warning);
        return TypedBatch::Refused;
    }
    // The typed number is written by itself and left out of the loop, because for an unknown batch
    // the loop empties every column it visits.
    put(lines, row, u"SCPH", text);
    for (const QString &c : StockBatchColumns())
        if (c != u"SCPH")
            put(lines, row, c, stock.isEmpty() ? QVariant() : stock.value(0, c));
    put(lines, row, u"CBJJ", QVariant::fromValue(costOf(stock.isEmpty() ? Decimal() : stock.decimal(0, u"CBJJ"), device)));
    // An unknown batch has no warehouse of its own, so the line keeps the one it had.
    if (!stock.isEmpty()) {
        put(lines, row, u"CKBM", stock.value(0, u"CKBM"));
        put(lines, row, u"CKMC", stock.value(0, u"CKMC"));
        put(lines, row, u"GHSBM", stock.value(0, u"DWBM"));
        put(lines, row, u"GHSMC", stock.value(0, u"DWMC"));
    }
    return TypedBatch::Taken;
}

// Looks the cost up by department, warehouse, device and batch as they now stand on the line, so
// it belongs after a change of one of these.
bool SalesLines::rereadCost(DocumentRows &lines, int row)
{
    if (row < 0 || row >= lines.rowCount())
        return false;
    const QString device = lines.text(row, u"SPBM");
    const QVariant cost = m_db.scalar(
        QStringLiteral("select CBJJ from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ? and SCPH = ?")
            + m_db.dialect().limit(1),
        {m_stockDept, nonNull(lines.text(row, u"CKBM")), device, nonNull(lines.text(row, u"SCPH"))});
    // An invalid result is taken as no matching row and the line keeps its cost; a null cost in a
    // found row counts as zero and can still fall back to JJ.
    if (!cost.isValid())
        return false;
    put(lines, row, u"CBJJ", QVariant::fromValue(costOf(cost.isNull() ? Decimal() : Decimal::fromVariant(cost), device)));
    return true;
}

// Finds only warehouses of the stock department with QY_FLAG 'T'; for any other code the result
// has an empty code and name.
Warehouse SalesLines::warehouseOfCode(const QString &code) const
{
    const RowSet rs = m_db.select(QStringLiteral("select BM, MC from BM_CK where BMBM = ? and BM = ? and QY_FLAG = 'T'"),
                                  {m_stockDept, nonNull(code)});
    return rs.isEmpty() ? Warehouse{} : Warehouse{rs.text(0, u"BM"), rs.text(0, u"MC")};
}

// Checks a value before it is written to the line, without changing anything. Fields other than
// DJ, YJ and ZK are accepted as they are.
bool SalesLines::valueAccepted(const DocumentRows &header, const DocumentRows &lines, int row, const QString &field,
                               const QVariant &value) const
{
    if (row < 0 || row >= lines.rowCount())
        return false;
    const QString f = field.toUpper();
    if (f == u"DJ" || f == u"YJ") {
        const Decimal agreed = AgreementPrice(m_db, header.text(0, u"DWBM"), lines.text(row, u"SPBM"));
        // An agreed price of zero sets no limit, and an emptied field passes. With 50 agreed,
        // 49.99 is refused and 50 is accepted.
        if (agreed > Decimal() && !value.isNull() && Decimal::fromVariant(value) < agreed) {
            ShowMessageBox(kBelowAgreementText, kPromptCaption, mb::Warning);
            return false;
        }
    } else if (f == u"ZK") {
        // The line's DZ decides alone, so on a line without it any typed ZK is refused, even 100.
        if (lines.text(row, u"DZ") != u"T") {
            ShowMessageBox(kNoDiscountText, kPromptCaptionColon, mb::Warning);
            return false;
        }
    }
    return true;
}

QList<int> SalesLines::takeSerials(DocumentRows &lines, int row, const RowSet &chosen)
{
    QList<int> written;
    if (row < 0 || row >= lines.rowCount())
        return written;
    // Copied before the first serial is written, so that each further line starts from the
    // original values and not from those of the first serial.
    const QList<QVariant> original = lines.rows().row(row);
    const LineSettings settings = LineSettingsOf(m_login);
    for (int s = 0; s < chosen.rowCount(); ++s) {
        // The first serial uses the existing line and the others get new ones: three serials on
        // row 4 give row 4 and two added lines, whose indexes are returned in that order.
        const int r = written.isEmpty() ? row : AppendBatchLineCopy(lines, original);
        written.append(r);
        for (const QString &c : StockBatchColumns())
            if (chosen.hasColumn(c))
                put(lines, r, c, chosen.value(s, c));
        for (const char16_t *c : {u"CKBM", u"CKMC"})
            if (chosen.hasColumn(QStringView(c)))
                put(lines, r, QStringView(c), chosen.value(s, QStringView(c)));
        // Each line stands for a single piece, so the quantity is one loose piece and no full
        // package, whatever the original line held.
        put(lines, r, u"SL", QVariant::fromValue(Decimal(1)));
        put(lines, r, u"JS", QVariant::fromValue(Decimal()));
        put(lines, r, u"SS", QVariant::fromValue(Decimal(1)));
        // A serial without a cost leaves the one copied from the original line in place.
        if (chosen.hasColumn(u"CBJJ") && !chosen.decimal(s, u"CBJJ").isZero())
            put(lines, r, u"CBJJ", QVariant::fromValue(chosen.decimal(s, u"CBJJ")));
        LineRef line = lines.line(r);
        // The copied amounts belong to the original quantity, so they are worked out again now
        // that SL is 1.
        RecalcPrices(QStringLiteral("SJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), settings);
    }
    return written;
}

// ---- Gift promotions and bundles ---------------------------------------------------------------

int SalesLines::removeGiftLines(DocumentRows &lines, int row)
{
    if (row < 0 || row >= lines.rowCount())
        return row;
    const QString device = lines.text(row, u"SPBM");
    if (device.isEmpty() || isGift(lines, row) || lines.text(row, u"ZPCX").isEmpty())
        return row;
    // Runs from the end so that a removal does not disturb the indexes still to visit. The line
    // itself moves up when a gift above it goes: row 5 with gifts at 2 and 7 becomes row 4, so
    // callers must go on with the returned index.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (r != row && isGift(lines, r) && lines.text(r, u"SPBM") == device) {
            lines.removeRow(r);
            if (r < row)
                --row;
        }
    return row;
}

int SalesLines::appendDeviceLine(DocumentRows &lines, const RowSet &goods, const QString &belongsTo)
{
    const int r = lines.appendRow();
    put(lines, r, u"ID", lines.rowCount() > 1 ? lines.value(0, u"ID") : QVariant());
    put(lines, r, u"XH", static_cast<long long>(lines.rowCount()));
    put(lines, r, u"SPBM", goods.value(0, u"BM"));
    put(lines, r, u"SPMC", goods.value(0, u"MC"));
    for (const char16_t *c : {u"XHGG", u"CLMC", u"SCCJ", u"ZCZH", u"YXQX", u"JLDW", u"MJSL", u"HWBH", u"CCTJ", u"YSTJ"})
        if (goods.hasColumn(QStringView(c)))
            put(lines, r, QStringView(c), goods.value(0, QStringView(c)));
    put(lines, r, u"CB", goods.value(0, u"CB_FLAG"));
    // SSSP names the device this line belongs to. The gift and bundle methods find their line by
    // it on the next call, which is why they update it instead of adding a second one.
    put(lines, r, u"SSSP", belongsTo);
    // Comes after the device columns because takeStockRow() reads SPBM and CCTJ from the line.
    // Quantity and price are left to the caller.
    takeStockRow(lines, r, firstStockRow(goods.text(0, u"BM"), {}, true));
    setTaxRate(lines, r, goods);
    return r;
}

int SalesLines::applyGiftPromotion(const DocumentRows &header, DocumentRows &lines, int row)
{
    if (row < 0 || row >= lines.rowCount())
        return row;
    const QString device = lines.text(row, u"SPBM");
    const QString code = lines.text(row, u"ZPCX");
    if (device.isEmpty() || code.isEmpty() || isGift(lines, row))
        return row;
    std::optional<GiftScheme> scheme = LoadGiftScheme(m_db, code);
    // A scheme not in use is treated like a missing one: both thresholds become zero, neither test
    // holds, and the gift lines are removed. Past that return a scheme is present, which the code
    // below relies on.
    if (scheme && !scheme->inUse)
        scheme.reset();
    const Decimal mzsl = scheme ? scheme->MZSL : Decimal();
    const Decimal mzje = scheme ? scheme->MZJE : Decimal();

    Decimal quantity, amount;
    // One sale can be split over several lines by batch, so all lines of the device count
    // together. Gift lines are left out, or a gift would help to reach the next step.
    for (int r = 0; r < lines.rowCount(); ++r)
        if (!isGift(lines, r) && lines.text(r, u"SPBM") == device) {
            quantity += lines.decimal(r, u"SL");
            amount += lines.decimal(r, u"HJ");
        }
    // A threshold of zero switches its test off, which also keeps the division below from having a
    // zero divisor.
    const bool byQuantity = mzsl.sign() > 0 && quantity >= mzsl;
    const bool byAmount = mzje.sign() > 0 && amount >= mzje;
    if (!byQuantity && !byAmount)
        return removeGiftLines(lines, row);
    // Only full steps count: 25 pieces at MZSL 10 give 2. When both thresholds are reached, the
    // quantity decides.
    const Decimal steps = (byQuantity ? quantity / mzsl : amount / mzje).truncated(0);
    const int qtyDecimals = m_login.QtyDecimals;

    // This branch gives more of the same device or takes money off; ZSSL goes before ZSJE when
    // both are set.
    if (scheme->ZSSL.sign() > 0 || scheme->ZSJE.sign() > 0) {
        int gift = -1;
        for (int r = 0; r < lines.rowCount() && gift < 0; ++r)
            if (isGift(lines, r) && lines.text(r, u"SPBM") == device)
                gift = r;
        if (gift < 0) {
            // The gift starts as a copy of the sold line and is marked by ZP. A gift line found
            // above is reused, and its values are set rather than added to, so a repeated call
            // gives the same result.
            gift = AppendBatchLineCopy(lines, lines.rows().row(row));
            put(lines, gift, u"ZP", QStringLiteral("T"));
        }
        if (scheme->ZSSL.sign() > 0) {
            // With ZSSL 1 and 2 steps the gift line has quantity 2, and its amounts are zero.
            put(lines, gift, u"SL", QVariant::fromValue(RoundChecked(qtyDecimals, QString(), scheme->ZSSL * steps)));
            for (const char16_t *c : {u"JE", u"SE", u"HJ"})
                put(lines, gift, QStringView(c), QVariant::fromValue(Decimal()));
        } else {
            // The rebate is a line without quantity and with a negative amount: ZSJE 5 and 2 steps
            // give JE and HJ of -10 and SE of 0.
            const Decimal rebate = -RoundChecked(m_login.SalesAmountDecimals, QString(), scheme->ZSJE * steps);
            put(lines, gift, u"SL", QVariant::fromValue(Decimal()));
            put(lines, gift, u"JE", QVariant::fromValue(rebate));
            put(lines, gift, u"SE", QVariant::fromValue(Decimal()));
            put(lines, gift, u"HJ", QVariant::fromValue(rebate));
        }
        return row;
    }
    if (scheme->ZPBM.isEmpty())
        return row;
    const RowSet giftGoods = DeviceRow(m_db, scheme->ZPBM);
    if (giftGoods.isEmpty())
        return row;
    int gift = -1;
    // A gift of another device is recognised by SSSP, since its own SPBM differs from the sold
    // one.
    for (int r = 0; r < lines.rowCount() && gift < 0; ++r)
        if (isGift(lines, r) && lines.text(r, u"SSSP") == device)
            gift = r;
    const LineSettings settings = LineSettingsOf(m_login);
    if (gift < 0) {
        gift = appendDeviceLine(lines, giftGoods, device);
        put(lines, gift, u"ZP", QStringLiteral("T"));
        put(lines, gift, u"DZ", QStringLiteral("F"));
        // ZK 100 leaves the price whole, and DZ "F" makes valueAccepted() refuse a typed discount
        // on the gift.
        put(lines, gift, u"ZK", QVariant::fromValue(Decimal(100)));
        // The price goes into the field that RecalcPrices() starts from with "SJ", so it must be
        // there before the call.
        put(lines, gift, settings.sjTrackField,
            QVariant::fromValue(GoodsFieldValue(m_db, m_terms.priceField(), scheme->ZPBM)));
        LineRef line = lines.line(gift);
        RecalcPrices(QStringLiteral("SJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), settings);
    }
    // Runs for new and existing gift lines alike: 2 steps at ZPSL 3 give 6, and a later change of
    // the sold quantity replaces that number.
    put(lines, gift, u"SL", QVariant::fromValue(RoundChecked(qtyDecimals, QString(), steps * scheme->ZPSL)));
    // A gift line carries no amount.
    RecalcGuard guard;
    RecalcSalesLine(QStringLiteral("SL"), lines.line(gift), guard, settings);
    (void)header;
    return row;
}

void SalesLines::applyBundle(const DocumentRows &header, DocumentRows &lines, int row)
{
    if (row < 0 || row >= lines.rowCount() || lines.text(row, u"KB") != u"T")
        return;
    const QString device = lines.text(row, u"SPBM");
    const RowSet parts = OpenBundle(m_db, device);
    if (parts.isEmpty())
        return;
    // The quantities of all lines of the bundle are added up, so a bundle split over lines still
    // gives one total for its parts.
    Decimal quantity;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.text(r, u"SPBM") == device)
            quantity += lines.decimal(r, u"SL");
    for (int p = 0; p < parts.rowCount(); ++p) {
        const QString part = parts.text(p, u"KBBM");
        const RowSet goods = DeviceRow(m_db, part);
        // A part whose device is not found is skipped, and the other parts are still handled.
        if (goods.isEmpty())
            continue;
        int line = -1;
        // Both codes must match, because the same device may also stand in the document as a line
        // of its own or as part of another bundle.
        for (int r = 0; r < lines.rowCount() && line < 0; ++r)
            if (lines.text(r, u"SSSP") == device && lines.text(r, u"SPBM") == part)
                line = r;
        if (line < 0) {
            line = appendDeviceLine(lines, goods, device);
            put(lines, line, u"ZP", flagOf(goods, 0, u"ZP_FLAG"));
            put(lines, line, u"DZ", flagOf(goods, 0, u"DZ_FLAG"));
        }
        setTaxRate(lines, line, goods);
        // The part may have been priced on an earlier call, so YJ and YJ_HS are emptied before it
        // is priced again.
        put(lines, line, u"YJ", QVariant());
        put(lines, line, u"YJ_HS", QVariant());
        // Three bundles with KBSL 2 give 6. The quantity is written before priceLine() so that the
        // pricing finds the new one on the line.
        put(lines, line, u"SL",
            QVariant::fromValue(RoundChecked(m_login.QtyDecimals, QString(), quantity * parts.decimal(p, u"KBSL"))));
        m_terms.priceLine(header, lines, line, m_lastPrice);
    }
}

// ---- Lines from another document and from a spreadsheet ----------------------------------------

QString SalesLines::sourceHeaderTable(Source source)
{
    // Each name must end in a two-letter suffix, as copySource() cuts two letters and adds "MX" to
    // get the table of the lines.
    switch (source) {
    case Source::SalesOrder:
        return QStringLiteral("XDD_ZB");
    case Source::SalesOutbound:
        return QStringLiteral("XSD_ZB");
    case Source::StockIn:
        return QStringLiteral("RKD_ZB");
    case Source::Transfer:
        return QStringLiteral("DBD_ZB");
    }
    return {};
}

int SalesLines::targetLine(DocumentRows &lines, int &current)
{
    // The current line is used once, and only while it has no device. Setting current to -1 makes
    // every later call append, so a second source line cannot overwrite the first.
    if (current >= 0 && current < lines.rowCount() && lines.text(current, u"SPBM").isEmpty()) {
        const int r = current;
        current = -1;
        return r;
    }
    current = -1;
    const int r = lines.appendRow();
    put(lines, r, u"ID", lines.rowCount() > 1 ? lines.value(0, u"ID") : QVariant());
    put(lines, r, u"XH", static_cast<long long>(lines.rowCount()));
    return r;
}

// Puts each source line on one or more lines according to the stock at hand, keeping the prices of
// the source document. The index of each line used is added to written.
void SalesLines::copySpread(DocumentRows &lines, int &current, const RowSet &source, QList<int> &written)
{
    const LineSettings settings = LineSettingsOf(m_login);
    for (int s = 0; s < source.rowCount(); ++s) {
        const QString device = source.text(s, u"SPBM");
        const bool batched = source.text(s, u"CB") == u"A";
        const RowSet goods = DeviceRow(m_db, device);
        const RowSet stock = m_db.select(
            QStringLiteral("select * from KC_KCDTB where BMBM = ? and SPBM = ? and KCSL > 0 order by ") + kSmallerFirstOrder,
            {m_stockDept, device});
        Decimal left = source.decimal(s, u"SL");
        int at = 0;
        // The body runs at least once, so a source line without stock or with quantity zero still
        // gives a line.
        do {
            const int r = targetLine(lines, current);
            written.append(r);
            put(lines, r, u"SPBM", device);
            for (const char16_t *c : {u"SPMC", u"XHGG", u"CLMC", u"SCCJ", u"ZCZH", u"YXQX", u"JLDW"})
                put(lines, r, QStringView(c), source.value(s, QStringView(c)));
            for (const char16_t *c : {u"CCTJ", u"YSTJ", u"HWBH", u"MJSL"})
                if (goods.hasColumn(QStringView(c)))
                    put(lines, r, QStringView(c), goods.value(0, QStringView(c)));
            // For a batched device, 10 wanted from rows of 4, 3 and 8 give lines of 4, 3 and 3.
            // With rows of only 4 and 3, the last 3 go on a line without a stock row. A device
            // that is not batched puts the whole quantity on its first stock row.
            Decimal part = left;
            RowSet row;
            if (at < stock.rowCount()) {
                // takeStockRow() reads row 0, so the chosen stock row is handed over in a row set
                // of its own; left empty, it selects the warehouse fallback.
                row = RowSet(stock.columns());
                row.appendRow(stock.row(at));
                const Decimal held = stock.decimal(at, u"KCSL");
                if (batched && held <= left)
                    part = held;
                ++at;
            }
            put(lines, r, u"SL", QVariant::fromValue(part));
            takeStockRow(lines, r, row);
            // Prices, discount and tax rate come from the source document, not from the price
            // rule, so goods are sold as they were ordered or sold before.
            for (const char16_t *c : {u"YJ", u"YJ_HS", u"ZK", u"RT", u"DJ", u"DJ_HS", u"CB", u"ZP", u"DZ"})
                put(lines, r, QStringView(c), source.value(s, QStringView(c)));
            RecalcGuard guard;
            // The packages follow the new quantity first, then the amounts are worked out from it
            // under the same guard.
            UpdatePackages(QStringLiteral("SL"), lines.line(r), guard, settings);
            RecalcSalesLine(QStringLiteral("SL"), lines.line(r), guard, settings);
            // Rounded to the quantity decimals, so that a remainder too small to be a quantity
            // does not open another line.
            left = RoundChecked(m_login.QtyDecimals, QString(), left - part);
        } while (left.sign() > 0);
    }
}

QList<int> SalesLines::copySource(const DocumentRows &header, DocumentRows &lines, int current, Source source,
                                  const QString &number)
{
    QList<int> written;
    const QString headerTable = sourceHeaderTable(source);
    // "RKD_ZB" loses its last two letters and becomes "RKD_MX".
    const QString linesTable = headerTable.left(headerTable.size() - 2) + QStringLiteral("MX");
    const RowSet sourceLines = SourceDocumentLines(m_db, linesTable, number);
    // Orders and outbounds are spread over stock at their own prices. The lines of a stock-in or
    // transfer below already name their batch, so they are copied one to one and priced anew.
    if (source == Source::SalesOrder || source == Source::SalesOutbound) {
        copySpread(lines, current, sourceLines, written);
        return written;
    }
    const RowSet head = SourceDocumentHeader(m_db, headerTable, number);
    const LineSettings settings = LineSettingsOf(m_login);
    const bool stockIn = source == Source::StockIn;
    for (int s = 0; s < sourceLines.rowCount(); ++s) {
        const QString device = sourceLines.text(s, u"SPBM");
        const RowSet goods = DeviceRow(m_db, device);
        const int r = targetLine(lines, current);
        written.append(r);
        put(lines, r, u"SPBM", device);
        for (const char16_t *c : {u"SPMC", u"XHGG", u"CLMC", u"SCCJ", u"ZCZH", u"YXQX", u"JLDW", u"MJSL"})
            put(lines, r, QStringView(c), sourceLines.value(s, QStringView(c)));
        for (const QString &c : StockBatchColumns())
            put(lines, r, c, sourceLines.value(s, c));
        // Storage, transport and shelf from the stock-in line; a transfer's from the goods.
        for (const char16_t *c : {u"CCTJ", u"YSTJ", u"HWBH"}) {
            const RowSet &from = stockIn ? sourceLines : goods;
            const int at = stockIn ? s : 0;
            if (from.hasColumn(QStringView(c)) && !from.isEmpty())
                put(lines, r, QStringView(c), from.value(at, QStringView(c)));
        }
        // A stock-in line names its own warehouse, and DWBM and DWMC come from its header. A
        // transfer has its warehouse in the header as DRCKBM, and both GHS fields are emptied,
        // since the used line may have held some.
        if (stockIn) {
            put(lines, r, u"CKBM", sourceLines.value(s, u"CKBM"));
            put(lines, r, u"CKMC", sourceLines.value(s, u"CKMC"));
            put(lines, r, u"GHSBM", head.value(0, u"DWBM"));
            put(lines, r, u"GHSMC", head.value(0, u"DWMC"));
        } else {
            put(lines, r, u"CKBM", head.value(0, u"DRCKBM"));
            put(lines, r, u"CKMC", head.value(0, u"DRCKMC"));
            put(lines, r, u"GHSBM", QVariant());
            put(lines, r, u"GHSMC", QVariant());
        }
        if (!goods.isEmpty()) {
            put(lines, r, u"ZP", flagOf(goods, 0, u"ZP_FLAG"));
            put(lines, r, u"DZ", flagOf(goods, 0, u"DZ_FLAG"));
            put(lines, r, u"CB", goods.value(0, u"CB_FLAG"));
            setTaxRate(lines, r, goods);
        }
        // The price as the sales price rule gives it, the line's DZ as the goods has it.
        const QVariant dz = lines.value(r, u"DZ");
        // salesPrice() gets the lines writable, so DZ was read before the call and is put back
        // after it.
        const Decimal price = m_terms.salesPrice(header, lines, r);
        put(lines, r, u"DZ", dz);
        const bool discountable = !goods.isEmpty() && goods.text(0, u"DZ_FLAG") == u"T";
        // The discount of the terms applies only to goods with DZ_FLAG "T"; other or unknown goods
        // get 100, the full price.
        put(lines, r, u"ZK", QVariant::fromValue(discountable ? m_terms.discount() : Decimal(100)));
        put(lines, r, settings.sjTrackField, QVariant::fromValue(price));
        put(lines, r, u"SL", sourceLines.value(s, u"SL"));
        // The price in the source line is what the goods were brought in at, so it becomes the
        // cost of the sale.
        put(lines, r, u"CBJJ", QVariant::fromValue(sourceLines.decimal(s, u"DJ")));
        RecalcGuard guard;
        // JS and SS follow the copied SL before the price calculation, which comes last because it
        // uses the quantity, rate and discount set above.
        UpdatePackages(QStringLiteral("SL"), lines.line(r), guard, settings);
        LineRef line = lines.line(r);
        RecalcPrices(QStringLiteral("SJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), settings);
    }
    return written;
}

// Fills the gaps of lines read from a sheet, from firstNew to the end; a negative start counts as
// 0. Lines without a device are passed over.
void SalesLines::completeImportedLines(DocumentRows &lines, int firstNew)
{
    const LineSettings settings = LineSettingsOf(m_login);
    for (int r = std::max(firstNew, 0); r < lines.rowCount(); ++r) {
        const QString device = lines.text(r, u"SPBM");
        if (device.isEmpty())
            continue;
        const RowSet goods = DeviceRow(m_db, device);
        // The cost is the stock row's CBJJ if one is found below, else the device's JJ, else zero.
        Decimal cost;
        if (!goods.isEmpty()) {
            cost = goods.decimal(0, u"JJ");
            if (lines.text(r, u"SPMC").isEmpty())
                put(lines, r, u"SPMC", goods.value(0, u"MC"));
            // Only empty columns are filled, so what the sheet gives goes before the master data.
            for (const char16_t *c : {u"XHGG", u"CLMC", u"SCCJ", u"ZCZH", u"CCTJ", u"YSTJ", u"YXQX", u"JLDW", u"HWBH", u"MJSL"})
                if (lines.value(r, QStringView(c)).isNull() || lines.text(r, QStringView(c)).isEmpty())
                    put(lines, r, QStringView(c), goods.value(0, QStringView(c)));
            if (lines.text(r, u"CB").isEmpty())
                put(lines, r, u"CB", goods.value(0, u"CB_FLAG"));
        }
        RecalcGuard guard;
        // Only a missing side is worked out: quantity 10 without packages sets JS and SS, while
        // packages without a quantity set SL. When the sheet gives both, neither is changed.
        const Decimal packages = lines.decimal(r, u"JS") + lines.decimal(r, u"SS");
        if (lines.decimal(r, u"SL").sign() > 0 && packages.isZero())
            UpdatePackages(QStringLiteral("SL"), lines.line(r), guard, settings);
        else if (lines.decimal(r, u"SL").isZero() && packages.sign() > 0)
            UpdatePackages(QStringLiteral("SS"), lines.line(r), guard, settings);
        // A given amount is kept and only a missing total is added: JE 100 and SE 13 give HJ 113.
        // Without JE the prices are worked out starting from "JJ", with the default tax rate and
        // the discount of the terms.
        if (!lines.decimal(r, u"JE").isZero() && lines.decimal(r, u"HJ").isZero()) {
            put(lines, r, u"HJ",
                QVariant::fromValue(CheckRange(QStringLiteral("价税合计"), lines.decimal(r, u"JE") + lines.decimal(r, u"SE"))));
        } else if (lines.decimal(r, u"JE").isZero()) {
            LineRef line = lines.line(r);
            RecalcPrices(QStringLiteral("JJ"), line, 1, m_login.DefaultTaxRate, m_terms.discount(), settings);
        }
        // The first stock row of the device, narrowed by the batch values the sheet gives.
        QString sql = QStringLiteral("select * from KC_KCDTB where BMBM = ? and SPBM = ?");
        QVariantList params{m_stockDept, device};
        for (const char16_t *c : {u"SCPH", u"PSID", u"JGBM"})
            if (const QString v = lines.text(r, QStringView(c)); !v.isEmpty()) {
                // The column name comes from the fixed list above and goes into the text; the
                // sheet's value is bound as a parameter. A sheet that gives SCPH alone adds one
                // condition, and one that gives none leaves department and device.
                sql += QStringLiteral(" and %1 = ?").arg(QString::fromUtf16(c));
                params << v;
            }
        const RowSet stock = m_db.select(sql + m_db.dialect().limit(1), params);
        if (!stock.isEmpty()) {
            cost = stock.decimal(0, u"CBJJ");
            // The batch columns then all come from one stock row, so number, dates and cost belong
            // together.
            for (const QString &c : StockBatchColumns())
                put(lines, r, c, stock.value(0, c));
            put(lines, r, u"GHSBM", stock.value(0, u"DWBM"));
            put(lines, r, u"GHSMC", stock.value(0, u"DWMC"));
        }
        put(lines, r, u"CBJJ", QVariant::fromValue(cost));
        // Unlike in takeStockRow(), the department's warehouse goes before that of the stock row,
        // which is used last. The lookup by CCTJ relies on the master columns filled in above.
        Warehouse w = m_deptWarehouse;
        if (w.code.isEmpty())
            w = DefaultWarehouse(m_db, m_stockDept, lines.text(r, u"CCTJ"));
        if (w.code.isEmpty() && !stock.isEmpty())
            w = {stock.text(0, u"CKBM"), stock.text(0, u"CKMC")};
        put(lines, r, u"CKBM", w.code);
        put(lines, r, u"CKMC", w.name);
    }
}

} // namespace meddesk
