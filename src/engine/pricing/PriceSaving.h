#pragma once

#include "base/RowSet.h"
#include "services/PagedList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace meddesk {

class Connection;

// ---- The price manager's list ---------------------------------------------------------------

// The columns of a price-manager row written back to BM_SP (the material name, the eight
// prices and the two flags), keyed by BM.
const QStringList &PriceListColumns();
// Writes the changed rows of an open price list (RowSet rows) in one transaction. A row whose
// device no longer exists fails the whole save.
void SavePriceList(Connection &db, const RowSet &rows, const QList<int> &changedRows);

// ---- Agreement prices (SP_Price) ------------------------------------------------------------

enum class AgreementSide {
    Supplier, // DWLX 1, new rows take the device's JJ
    Customer, // DWLX 2, new rows take the device's LSJ
};
int AgreementPartnerKind(AgreementSide side);
// The condition of the partner tree of a side: the partners of its kind.
SqlCondition AgreementPartnerCondition(AgreementSide side);

// The SP_Price rows of a partner by SPBM, with the originals of DWBM and SPBM kept so that a
// save updates the row that was read.
RowSet OpenAgreementPrices(Connection &db, const QString &partner);
// An empty row set of the agreement columns (what a closed list shows).
RowSet EmptyAgreementPrices();

// Fills an agreement row from a device row (BM_SP): code, name, model, material, manufacturer,
// unit, the default price of the side, the day and the partner.
void FillAgreementRow(RowSet &rows, int row, const RowSet &device, int deviceRow, const QString &partner,
                      AgreementSide side, const QDate &day);

// The first row, in the order given, without a device code; -1 when every row has one.
int FirstRowWithoutDevice(const RowSet &rows, const QList<int> &order);

// Writes the pending rows of a partner's list in one transaction: deletions, then changes, then
// inserts. A device listed twice for one partner fails on the table's key and nothing is kept.
// Afterwards the caller refreshes the originals (or reopens the list).
void SaveAgreementPrices(Connection &db, const RowSet &rows, const QList<int> &changedRows,
                         const QList<QList<QVariant>> &deletedRows);

} // namespace meddesk
