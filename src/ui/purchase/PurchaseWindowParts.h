#pragma once

#include "base/RowSet.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentWindow.h"

#include <QDate>
#include <QWidget>

#include <functional>

#include <QList>

namespace meddesk {

// The header totals the purchasing documents keep from their lines: quantity, packs, loose
// units, amount, tax and the total with tax.
QList<DocumentTotal> PurchaseLineTotals();

// The line columns the receiving and the acceptance show alike: the prices and amounts from the
// original price YJ to the retail price LSJ, and the sterilisation, serial and supervision
// columns MJPH to JGBM.
QList<DocumentColumn> ChainPriceColumns();
QList<DocumentColumn> ChainSterileColumns();

// Leaving the employee box JBRBM shows the employee's name in JBRMC, except while `busy` (the
// window setting the boxes itself) or when no document is open or it is audited.
void ShowPersonNameOnLeave(DocumentWindow &w, const bool &busy);

// The stock-in supplier a typed, picked or default code names, qualified for the document date:
// one row, or none taken. Where a found supplier is not taken, or a typed code names nobody (told
// so; the focus goes back to `box`), `restore` puts the previous supplier back into the box.
RowSet TakeStockInSupplier(Connection &db, const QString &code, bool byDefault, bool typed, const QDate &date,
                           bool gspCheck, const std::function<void()> &restore, QWidget *box);

// The GSP tests of a device entered into a purchasing document (a BM_SP row): the company's and
// the supplier's business scope, the expiry of its approval document and its first-time
// approval; true, the user told why, when it is refused.
bool PurchaseGoodsRefused(Connection &db, const RowSet &goods, const QString &supplierScope);

} // namespace meddesk
