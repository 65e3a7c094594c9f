#pragma once

#include "ui/kit/DocumentWindow.h"

#include <QList>

namespace meddesk {

// The header totals the purchasing documents keep from their lines: quantity, packs, loose
// units, amount, tax and the total with tax.
QList<DocumentTotal> PurchaseLineTotals();

} // namespace meddesk
