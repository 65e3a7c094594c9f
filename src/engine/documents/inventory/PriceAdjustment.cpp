/*
 * Prepares the lines of a price adjustment and recalculates their new prices. A shared table of
 * column pairs ties each price level to a new and an old column; filling a line walks that table
 * and writes the device's current price to both. Generation then overwrites the new column of one
 * pair, working from the JJ stored in the line, so lines must be filled before prices are
 * generated.
 */
#include "documents/inventory/PriceAdjustment.h"

#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "services/LikeText.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"

namespace meddesk {

const QList<AdjustedPriceColumn> &AdjustedPriceColumns()
{
    // The three arrays are parallel: index 2 gives 售价一, P1, P1_OLD and the caption 参考售价一, so an
    // entry must be added at the same position in each and the loop bound raised.
    static const QList<AdjustedPriceColumn> pairs = [] {
        QList<AdjustedPriceColumn> out;
        const char *const captions[] = {"批发价", "零售价", "参考售价一", "参考售价二", "参考售价三", "参考售价四", "参考售价五"};
        const char *const names[] = {"批发价", "零售价", "售价一", "售价二", "售价三", "售价四", "售价五"};
        const char *const columns[] = {"PFJ", "LSJ", "P1", "P2", "P3", "P4", "P5"};
        for (int i = 0; i < 7; ++i)
            out.append({QString::fromUtf8(names[i]), QString::fromLatin1(columns[i]),
                        QString::fromLatin1(columns[i]) + QStringLiteral("_OLD"), QString::fromUtf8(captions[i])});
        return out;
    }();
    return pairs;
}

void FillPriceAdjustmentLine(DocumentRows &lines, int row, const RowSet &device)
{
    if (device.isEmpty() || row < 0 || row >= lines.rowCount())
        return;
    lines.setValue(row, u"SPBM", device.value(0, u"BM"));
    lines.setValue(row, u"SPMC", device.value(0, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW"})
        if (device.hasColumn(QString::fromLatin1(c)))
            lines.setValue(row, QString::fromLatin1(c), device.value(0, QString::fromLatin1(c)));
    lines.setValue(row, u"JJ", QVariant::fromValue(device.decimal(0, u"JJ")));
    // Old and new start equal, so a level that is not changed afterwards shows no difference.
    for (const AdjustedPriceColumn &p : AdjustedPriceColumns()) {
        const QVariant price = QVariant::fromValue(device.decimal(0, p.column));
        lines.setValue(row, p.oldColumn, price);
        lines.setValue(row, p.column, price);
    }
}

RowSet DiscountableDevices(Connection &db, const QString &category)
{
    const bool all = category.isEmpty() || category == kAllCode;
    return db.select(QStringLiteral("select * from BM_SP where QY_FLAG = 'T' and DZ_FLAG = 'T'%1 order by LB, BM")
                         .arg(all ? QString() : QStringLiteral(" and LB like ? escape '!'")),
                     all ? QVariantList{} : QVariantList{PrefixPattern(category)});
}

bool GenerateAdjustedPrices(DocumentRows &lines, const AdjustedPriceColumn &pair, const QString &percentText,
                            const QString &caption, int priceDecimals)
{
    const QString text = percentText.trimmed();
    // CheckRequired returns true when the text is refused, the reverse of CheckDecimal.
    if (CheckRequired(text, caption))
        return false;
    Decimal percent;
    if (!CheckDecimal(text, caption, percent))
        return false;
    // 15 gives 1.15, so a JJ of 20 becomes 23; -10 gives 0.9 and lowers it to 18.
    const Decimal factor = percent / Decimal(100) + Decimal(1);
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        if (lines.text(r, u"SPBM").isEmpty())
            continue;
        const Decimal price = RoundChecked(priceDecimals, pair.roundCaption, lines.decimal(r, u"JJ") * factor);
        lines.setValue(r, pair.column, QVariant::fromValue(price));
    }
    return true;
}

} // namespace meddesk
