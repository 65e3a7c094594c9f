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
    for (int c = 0; c < lines.columnCount() && c < values.size(); ++c)
        if (c != xhColumn)
            lines.setValue(r, c, values[c]);
    if (idColumn >= 0 && values.size() > idColumn)
        lines.setValue(r, idColumn, values[idColumn]);
    if (xhColumn >= 0)
        lines.setValue(r, xhColumn, static_cast<long long>(lines.rowCount()));
    return r;
}

BatchStart StartBatchTaking(DocumentRows &lines, int row, const QString &quantityText, int qtyDecimals,
                            Decimal &quantity, QList<int> *touched, CheckFailure *failure)
{
    if (touched)
        touched->clear();
    if (row < 0 || row >= lines.rowCount())
        return BatchStart::Refused;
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
    if (BatchLineText(lines, row, u"CB") != u"A" || quantity.sign() <= 0) {
        lines.setValue(row, u"SL", QVariant::fromValue(quantity));
        if (touched)
            touched->append(row);
        return BatchStart::Taken;
    }
    return BatchStart::Spread;
}

bool TakeStockBatches(Connection &db, DocumentRows &lines, int row, const QString &quantityText,
                      const BatchTakingSettings &settings, QList<int> *touched, CheckFailure *failure)
{
    Decimal quantity;
    const BatchStart start = StartBatchTaking(lines, row, quantityText, settings.qtyDecimals, quantity, touched, failure);
    if (start != BatchStart::Spread)
        return start == BatchStart::Taken;
    const QString device = BatchLineText(lines, row, u"SPBM");

    QStringList columns{QStringLiteral("KCSL"), QStringLiteral("CBJJ")};
    columns << StockBatchColumns();
    const RowSet stock = db.select(QStringLiteral("select %1 from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ? "
                                                  "and KCSL > 0 order by %2")
                                       .arg(columns.join(QStringLiteral(", ")), kBatchOrder),
                                   {settings.stockDept.isNull() ? QStringLiteral("") : settings.stockDept,
                                    settings.warehouse.isNull() ? QStringLiteral("") : settings.warehouse, device});

    // The line's own batch first (even an empty one) and its other key values where it has them.
    QList<int> restricted;
    for (int s = 0; s < stock.rowCount(); ++s) {
        bool match = stock.text(s, u"SCPH") == BatchLineText(lines, row, u"SCPH");
        for (const char *key : {"MJPH", "PSID", "JGBM"}) {
            const QString column = QString::fromLatin1(key);
            const QString own = BatchLineText(lines, row, column);
            if (!own.isEmpty() && stock.text(s, column) != own)
                match = false;
        }
        if (match)
            restricted.append(s);
    }
    QList<int> order;
    if (!restricted.isEmpty() && stock.decimal(restricted.first(), u"KCSL") >= quantity) {
        order = restricted;
    } else {
        for (int s = 0; s < stock.rowCount(); ++s)
            order.append(s);
    }

    const QList<QVariant> original = lines.rows().row(row);
    Decimal remaining = quantity;
    int inHand = row;
    bool first = true;
    for (int s : order) {
        inHand = first ? row : AppendBatchLineCopy(lines, original);
        first = false;
        const Decimal inStock = stock.decimal(s, u"KCSL");
        const Decimal taken = remaining < inStock ? remaining : inStock;
        lines.setValue(inHand, u"SL", QVariant::fromValue(taken));
        SetBatchValueIfPresent(lines, inHand, QStringLiteral("DJ"), QVariant::fromValue(stock.decimal(s, u"CBJJ")));
        for (const QString &c : StockBatchColumns())
            SetBatchValueIfPresent(lines, inHand, c, stock.value(s, c));
        if (touched)
            touched->append(inHand);
        remaining = RoundChecked(settings.qtyDecimals, QString(), remaining - taken);
        if (remaining.sign() <= 0)
            return true;
    }

    // What the stock cannot cover is taken at the purchase price with the line's own batch.
    if (!first)
        inHand = AppendBatchLineCopy(lines, original);
    lines.setValue(inHand, u"SL", QVariant::fromValue(remaining));
    SetBatchValueIfPresent(lines, inHand, QStringLiteral("DJ"), QVariant::fromValue(GoodsFieldValue(db, QStringLiteral("JJ"), device)));
    if (touched)
        touched->append(inHand);
    return true;
}

} // namespace meddesk
