#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentRows.h"

#include <QList>
#include <QString>

namespace meddesk {

class Connection;

// One price pair of a price-adjustment line: the level's name and its new and old columns
// ("批发价", PFJ, PFJ_OLD), with the caption of the generated price ("批发价", "参考售价一", ...).
struct AdjustedPriceColumn {
    QString name;
    QString column;
    QString oldColumn;
    QString roundCaption;
};
// The seven pairs in their fixed order: wholesale, retail, selling prices one to five.
const QList<AdjustedPriceColumn> &AdjustedPriceColumns();

// A price-adjustment line filled from its device (a BM_SP row): the device's columns, JJ and both
// price columns of every pair from the device's current prices.
void FillPriceAdjustmentLine(DocumentRows &lines, int row, const RowSet &device);

// "提取": the active devices that may be discounted (DZ_FLAG "T"), of the category and its
// subcategories (LB beginning with the code; "%" every category), by LB, BM.
RowSet DiscountableDevices(Connection &db, const QString &category);

// "执行": the percentage text must be a decimal ("[caption]不是合法的小数！" after the required-
// field message for an empty one); then the pair's new price of every line, last to first, is
// JJ × (percentage / 100 + 1) rounded to the price decimals (half away from zero; a value out of
// range becomes 0 after its message). False when the text was refused.
bool GenerateAdjustedPrices(DocumentRows &lines, const AdjustedPriceColumn &pair, const QString &percentText,
                            const QString &caption, int priceDecimals);

} // namespace meddesk
