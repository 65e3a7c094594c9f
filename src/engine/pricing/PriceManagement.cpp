/*
 * Lists devices with their eight prices and recalculates those prices as percentages of a chosen
 * base. An index from 0 to 7 links captions, columns, list conditions and adjustment targets.
 * AdjustPrices changes the row set only; writing the result to the database is a separate step.
 */
#include "pricing/PriceManagement.h"

#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/LikeText.h"
#include "services/LineArithmetic.h"
#include "sql/Connection.h"

namespace meddesk {

// The order has to agree with ManagedPriceColumn, since AdjustPrices reads the base through that
// function but finds its targets by position in this list.
const QList<ManagedPrice> &ManagedPrices()
{
    static const QList<ManagedPrice> prices{
        {QStringLiteral("进价"), QStringLiteral("JJ")},   {QStringLiteral("批发价"), QStringLiteral("PFJ")},
        {QStringLiteral("零售价"), QStringLiteral("LSJ")}, {QStringLiteral("售价一"), QStringLiteral("P1")},
        {QStringLiteral("售价二"), QStringLiteral("P2")},  {QStringLiteral("售价三"), QStringLiteral("P3")},
        {QStringLiteral("售价四"), QStringLiteral("P4")},  {QStringLiteral("售价五"), QStringLiteral("P5")},
    };
    return prices;
}

QString ManagedPriceColumn(int index)
{
    if (index < 0 || index > 7)
        return {};
    if (index == 0)
        return QStringLiteral("JJ");
    if (index == 1)
        return QStringLiteral("PFJ");
    if (index == 2)
        return QStringLiteral("LSJ");
    return QStringLiteral("P") + QString::number(index - 2);
}

RowSet OpenPriceList(Connection &db, const LoginContext &ctx, const QString &category,
                     const QList<PriceCondition> &conditions)
{
    QString sql = QStringLiteral("select BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW, JJ, PFJ, LSJ, P1, P2, P3, P4, P5, GZJ, "
                                 "ZP_FLAG, DZ_FLAG from BM_SP where QY_FLAG = 'T'");
    QVariantList params;
    if (category != QLatin1String("%")) {
        sql += QStringLiteral(" and LB like ? escape '!'");
        params << PrefixPattern(category);
    }
    // Conditions are joined with "and", so two on the same price form a range, such as above 10
    // and below 50.
    for (const PriceCondition &c : conditions) {
        const QString column = ManagedPriceColumn(c.priceIndex);
        if (column.isEmpty() || !IsNumber(c.value.trimmed()))
            continue;
        const char *op = c.compare == PriceCompare::Equal ? "=" : (c.compare == PriceCompare::Greater ? ">" : "<");
        sql += QStringLiteral(" and %1 %2 ?").arg(column, QString::fromLatin1(op));
        params << Decimal::fromString(c.value.trimmed()).toSqlValue();
    }
    // The null test is needed because BJ <> '*' alone would also hide the rows with no BJ.
    if (IsRightDenied(ctx, QStringLiteral("SEE_ALL_SP"), RightNotice::Silent))
        sql += QStringLiteral(" and (BJ is null or BJ <> '*')");
    sql += QStringLiteral(" order by LB, BM");
    return db.select(sql, params);
}

QString AdjustPrices(RowSet &rows, const PriceAdjustment &adjustment, int priceDecimals)
{
    const QString base = ManagedPriceColumn(adjustment.baseIndex);
    if (base.isEmpty())
        return QStringLiteral("调价失败！原因：[基准价格]无效。");
    // One filled percentage box: the index of the price to set and its parsed percentage.
    struct Target {
        int index;
        Decimal percent;
    };
    QList<Target> targets;
    // Every box is parsed before a row is touched, so a bad text in the last box leaves all prices
    // unchanged. Box i belongs to price i + 1, because price 0 (JJ) can be a base but not a
    // target.
    for (int i = 0; i < 7 && i < adjustment.percentages.size(); ++i) {
        const QString text = adjustment.percentages.at(i).trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const Decimal percent = Decimal::fromString(text, &ok);
        if (!ok)
            return QStringLiteral("调价失败！原因：[调价幅度]在转换成数值时出错。");
        targets.append({i + 1, percent});
    }
    for (int r = rows.rowCount() - 1; r >= 0; --r) {
        for (const Target &t : targets) {
            // With a base of 200, "15" gives 230 and "-10" gives 180. If PFJ is 100 and is the
            // base as well as a target at 10, it becomes 110, and LSJ at 20 is then 132, not 120.
            const Decimal value = rows.decimal(r, base) * (Decimal(1) + t.percent / Decimal(100));
            const ManagedPrice &price = ManagedPrices().at(t.index);
            rows.setValue(r, price.column, QVariant::fromValue(RoundChecked(priceDecimals, price.caption, value)));
        }
    }
    return {};
}

} // namespace meddesk
