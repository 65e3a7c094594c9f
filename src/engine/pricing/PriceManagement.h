#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct LoginContext;

// The eight prices of a device in list order: 进价, 批发价, 零售价, 售价一 … 售价五.
struct ManagedPrice {
    QString caption;
    QString column;
};
const QList<ManagedPrice> &ManagedPrices();
// Index 0 "JJ", 1 "PFJ", 2 "LSJ", n above 2 "P" + (n − 2); empty outside 0..7.
QString ManagedPriceColumn(int index);

// A price condition of the list: the chosen price compared with a typed value.
enum class PriceCompare { Equal, Greater, Less };
struct PriceCondition {
    int priceIndex = 2;
    PriceCompare compare = PriceCompare::Equal;
    QString value; // ignored unless a number
};

// The devices in use whose category begins with `category` ("%" for all), under the conditions,
// ordered by LB, BM; users denied SEE_ALL_SP see only rows whose BJ is not "*".
RowSet OpenPriceList(Connection &db, const LoginContext &ctx, const QString &category,
                     const QList<PriceCondition> &conditions);

// The percentage boxes of the seven targets (批发价 … 售价五), as typed; empty boxes are skipped.
struct PriceAdjustment {
    int baseIndex = 0;
    QStringList percentages; // seven texts in target order
};
// Applies the percentages to every row, last to first; the base is read again for each target,
// so a base that is itself a target feeds the targets after it. A result out of range becomes 0
// after the range message. Returns the warning for a percentage that is not a number (nothing
// changed then), empty on success.
QString AdjustPrices(RowSet &rows, const PriceAdjustment &adjustment, int priceDecimals);

} // namespace meddesk
