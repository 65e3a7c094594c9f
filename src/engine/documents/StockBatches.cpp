/*
 * Spreads the quantity typed into an outgoing line over the stock rows of KC_KCDTB.
 * StartBatchTaking first tests the input and settles the cases that need no batches;
 * TakeStockBatches then reads the stock, picks the rows to use and fills the current line and
 * appended copies of it, each priced as it is filled. The database is read here but not written:
 * the results stay in the document lines. The small helpers let one routine serve line tables that
 * lack some of the batch columns.
 */
#include "documents/StockBatches.h"

#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "services/LineArithmetic.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

namespace meddesk {

const QStringList &StockBatchColumns()
{
    static const QStringList c{QStringLiteral("SCPH"), QStringLiteral("SCRQ"), QStringLiteral("YXQZ"),
                               QStringLiteral("MJPH"), QStringLiteral("MJRQ"), QStringLiteral("MJXQ"),
                               QStringLiteral("PSID"), QStringLiteral("JGBM")};
    return c;
}

QString BatchLineText(const DocumentRows &lines, int row, QStringView column)
{
    return lines.hasColumn(column) ? lines.text(row, column) : QString();
}

void SetBatchValueIfPresent(DocumentRows &lines, int row, const QString &column, const QVariant &value)
{
    if (lines.hasColumn(column))
        lines.setValue(row, column, value);
}

int AppendBatchLineCopy(DocumentRows &lines, const QList<QVariant> &values)
{
    const int r = lines.appendRow();
    const int idColumn = lines.indexOf(u"ID");
    const int xhColumn = lines.indexOf(u"XH");
    // XH is left out of the copy because the new line would otherwise repeat the number of the
    // line it came from.
    for (int c = 0; c < lines.columnCount() && c < values.size(); ++c)
        if (c != xhColumn)
            lines.setValue(r, c, values[c]);
    if (idColumn >= 0 && values.size() > idColumn)
        lines.setValue(r, idColumn, values[idColumn]);
    // The count already includes the appended line, so a copy added to three lines gets XH 4.
    if (xhColumn >= 0)
        lines.setValue(r, xhColumn, static_cast<long long>(lines.rowCount()));
    return r;
}

BatchStart StartBatchTaking(DocumentRows &lines, int row, const QString &quantityText, int qtyDecimals,
                            Decimal &quantity, QList<int> *touched, CheckFailure *failure)
{
    // Cleared before any test, so a refused call hands back an empty list and not the lines of an
    // earlier one.
    if (touched)
        touched->clear();
    if (row < 0 || row >= lines.rowCount())
        return BatchStart::Refused;
    // A true result means the text was refused; `quantity` is usable only after this test.
    if (ParseBcdText(qtyDecimals, quantityText.trimmed(), QStringLiteral("数量"), quantity)) {
        if (failure)
            *failure = CheckFailure{QStringLiteral("SL"), row};
        return BatchStart::Refused;
    }
    if (CheckRequired(BatchLineText(lines, row, u"SPBM").trimmed(), QStringLiteral("器械编码"))) {
        if (failure)
            *failure = CheckFailure{QStringLiteral("SPBM"), row};
        return BatchStart::Refused;
    }
    // Zero and negative quantities have nothing to spread, so they go into SL as typed, without
    // batch or price changes.
    if (BatchLineText(lines, row, u"CB") != u"A" || quantity.sign() <= 0) {
        lines.setValue(row, u"SL", QVariant::fromValue(quantity));
        if (touched)
            touched->append(row);
        return BatchStart::Taken;
    }
    return BatchStart::Spread;
}

namespace {

// The price of a line that took a stock row (or the rest): DJ as it is, or through the tracking
// field with the line's own tax rate and discount, its packages following.
void priceTakenLine(DocumentRows &lines, int row, const Decimal &price, const BatchTakingSettings &settings)
{
    // In the sales variant the stock row's price is a cost: it goes into CBJJ, and the
    // recalculation starts from the line's own selling price. It is tested first, so `pricing` is
    // ignored when both are set.
    if (settings.salesPricing) {
        const LineSettings &pricing = *settings.salesPricing;
        LineRef line = lines.line(row);
        line.setValue(QStringLiteral("CBJJ"), QVariant::fromValue(price));
        RecalcPrices(QStringLiteral("SJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), pricing);
        RecalcGuard packages;
        UpdatePackages(QStringLiteral("SL"), line, packages, pricing);
        return;
    }
    if (!settings.pricing) {
        SetBatchValueIfPresent(lines, row, QStringLiteral("DJ"), QVariant::fromValue(price));
        return;
    }
    const LineSettings &pricing = *settings.pricing;
    LineRef line = lines.line(row);
    // The price must be in the tracking field before RecalcPrices runs, since the other prices are
    // worked out from it.
    line.setValue(pricing.jjTrackField.isEmpty() ? QStringLiteral("DJ") : pricing.jjTrackField, QVariant::fromValue(price));
    RecalcPrices(QStringLiteral("JJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), pricing);
    RecalcGuard packages;
    UpdatePackages(QStringLiteral("SL"), line, packages, pricing);
}

} // namespace

// Once the start answers Spread the result is true: stock that falls short gives a further line,
// not a failure.
bool TakeStockBatches(Connection &db, DocumentRows &lines, int row, const QString &quantityText,
                      const BatchTakingSettings &settings, QList<int> *touched, CheckFailure *failure)
{
    Decimal quantity;
    const BatchStart start = StartBatchTaking(lines, row, quantityText, settings.qtyDecimals, quantity, touched, failure);
    if (start != BatchStart::Spread)
        return start == BatchStart::Taken;
    const QString device = BatchLineText(lines, row, u"SPBM");

    QStringList taken = StockBatchColumns();
    if (settings.anyWarehouse)
        taken << QStringLiteral("CKBM") << QStringLiteral("CKMC");
    const bool sales = settings.salesPricing.has_value();
    // KCSL and CBJJ are read beside the `taken` columns but not copied under their own names; they
    // decide each line's quantity and price.
    QStringList read = QStringList{QStringLiteral("KCSL"), QStringLiteral("CBJJ")} + taken;
    if (sales)
        read << QStringLiteral("DWBM") << QStringLiteral("DWMC");
    const QString columns = read.join(QStringLiteral(", "));
    // The purchase price stands in for a cost of 0 where negative stock is allowed.
    std::optional<Decimal> purchasePrice;
    // The purchase price is looked up at the first zero cost and kept, so several such rows cost
    // one lookup.
    auto costOf = [&](const Decimal &cost) {
        if (!sales || !settings.negativeStockCost || !cost.isZero())
            return cost;
        if (!purchasePrice)
            purchasePrice = GoodsFieldValue(db, QStringLiteral("JJ"), device);
        return *purchasePrice;
    };
    // A null text is replaced by the empty one because an SQL comparison with NULL matches no row.
    const QString dept = settings.stockDept.isNull() ? QStringLiteral("") : settings.stockDept;
    const QString rowOrder = settings.order.isEmpty() ? kBatchOrder : settings.order;
    const RowSet stock =
        settings.anyWarehouse
            ? db.select(QStringLiteral("select %1 from KC_KCDTB where BMBM = ? and SPBM = ? and KCSL > 0 order by %2")
                            .arg(columns, rowOrder),
                        {dept, device})
            : db.select(QStringLiteral("select %1 from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ? "
                                       "and KCSL > 0 order by %2")
                            .arg(columns, rowOrder),
                        {dept, settings.warehouse.isNull() ? QStringLiteral("") : settings.warehouse, device});

    // The line's own batch first (even an empty one) and its other key values where it has them.
    QList<int> restricted;
    for (int s = 0; s < stock.rowCount(); ++s) {
        bool match = stock.text(s, u"SCPH") == BatchLineText(lines, row, u"SCPH");
        for (const char16_t *key : {u"MJPH", u"PSID", u"JGBM"}) {
            const QString own = BatchLineText(lines, row, QStringView(key));
            if (!own.isEmpty() && stock.text(s, QStringView(key)) != own)
                match = false;
        }
        if (match)
            restricted.append(s);
    }
    QList<int> order;
    // Only the first matching row counts, not the sum. With matching rows of 3 and 5, a quantity
    // of 3 stays within the batch, while 6 falls back to every row read, in their sorted order.
    if (!restricted.isEmpty() && stock.decimal(restricted.first(), u"KCSL") >= quantity) {
        order = restricted;
    } else {
        for (int s = 0; s < stock.rowCount(); ++s)
            order.append(s);
    }

    // Taken before the current line changes, so each copy starts from the line as the user left it
    // and not from the first row's batch.
    const QList<QVariant> original = lines.rows().row(row);
    Decimal remaining = quantity;
    bool first = true;
    // The first call hands out the current line, later ones append a copy; `touched` therefore
    // lists the current line first.
    auto nextLine = [&] {
        const int r = first ? row : AppendBatchLineCopy(lines, original);
        first = false;
        if (touched)
            touched->append(r);
        return r;
    };
    // A quantity of 10 over rows of 4, 3 and 8 gives lines of 4, 3 and 3. With rows of 4 and 3
    // alone, the loop ends with 3 remaining for the line below.
    for (int s : order) {
        const int r = nextLine();
        const Decimal inStock = stock.decimal(s, u"KCSL");
        const Decimal part = remaining < inStock ? remaining : inStock;
        lines.setValue(r, u"SL", QVariant::fromValue(part));
        for (const QString &c : taken)
            SetBatchValueIfPresent(lines, r, c, stock.value(s, c));
        if (sales) {
            SetBatchValueIfPresent(lines, r, QStringLiteral("GHSBM"), stock.value(s, u"DWBM"));
            SetBatchValueIfPresent(lines, r, QStringLiteral("GHSMC"), stock.value(s, u"DWMC"));
        }
        priceTakenLine(lines, r, costOf(stock.decimal(s, u"CBJJ")), settings);
        remaining = RoundChecked(settings.qtyDecimals, QString(), remaining - part);
        // Returning here keeps a fully covered quantity from adding a rest line of 0.
        if (remaining.sign() <= 0)
            return true;
    }

    // What the stock cannot cover is taken at the purchase price with the line's own batch.
    const int r = nextLine();
    // Without stock rows the loop never ran, so this is the current line itself and it takes the
    // whole quantity.
    lines.setValue(r, u"SL", QVariant::fromValue(remaining));
    if (settings.anyWarehouse) {
        Warehouse w = settings.restWarehouse;
        // The default is looked up by the line's CCTJ only when the caller named no warehouse for
        // the rest.
        if (w.code.isEmpty())
            w = DefaultWarehouse(db, settings.stockDept, BatchLineText(lines, r, u"CCTJ"));
        SetBatchValueIfPresent(lines, r, QStringLiteral("CKBM"), w.code);
        SetBatchValueIfPresent(lines, r, QStringLiteral("CKMC"), w.name);
    }
    // The rest is priced at 0 only with `restAtZero` set and `allowNegative` off. Sales lines
    // ignore this choice: their rest costs 0, which costOf turns into the purchase price under
    // `negativeStockCost`.
    const bool atPurchasePrice = !settings.restAtZero || settings.allowNegative;
    priceTakenLine(lines, r,
                   sales ? costOf(Decimal()) : atPurchasePrice ? GoodsFieldValue(db, QStringLiteral("JJ"), device) : Decimal(),
                   settings);
    return true;
}

} // namespace meddesk
