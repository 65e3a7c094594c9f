#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/StockPosting.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;
struct ReportEnv;

// The figures and key of a stock row as the adjustment dialog edits them.
struct StockRowValues {
    StockKey key;
    Decimal kcsl, cbjj, kcje;
    QDate yxqz;            // written only when valid (the device has a shelf life)
};

// The rows of KC_KCDTB the adjustment opens on: department, warehouse and device, and each of
// the batch, sterilisation batch, serial number and supervision code only when not empty.
RowSet AdjustmentRows(Connection &db, const StockKey &key);
// BM_SP.YXQX of the device, 0 when empty or not a number.
int GoodsShelfLife(Connection &db, const QString &goods);
// KCJE = CBJJ × KCSL by CheckRange ("库存金额").
Decimal AdjustmentValue(const Decimal &quantity, const Decimal &cost);

inline const QString kStockRowExists = QStringLiteral("库存记录已存在");
// Writes one stock row's new figures and key in one transaction, keyed by its original key and
// read locked first: refused without KCTZ or SEE_CB, when the row is gone, and when a changed
// key meets another row (kStockRowExists). The old and new values go into the system log.
void SaveStockAdjustment(Connection &db, const LoginContext &login, const StockKey &original,
                         const StockRowValues &values);

// The batch detail of one device: its stock rows with the department's name, within a department
// (that one alone) or the user's scope ("%"), and a warehouse ("%" for all), every quantity.
RowSet BatchDetailRows(Connection &db, const ReportEnv &env, const QString &dept, const QString &warehouse,
                       const QString &goods);

} // namespace meddesk
