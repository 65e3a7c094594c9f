#pragma once

#include "base/Decimal.h"
#include "barcodes/BarcodeRules.h"
#include "base/RowSet.h"
#include "documents/DocumentRows.h"

#include <QString>

namespace meddesk {

class Connection;

// Where the lines of a stock document of one warehouse take their stock from.
struct StockLinePlace {
    QString stockDept;           // KC_KCDTB.BMBM (StockDeptOf the header department)
    QString warehouse;           // the header CKBM
    bool allowNegative = false;  // GG_XTBL.ALLOW_FKC
    // A scanned barcode's conditions on the rows (batch, serial, supervision code).
    StockScanConditions scan = {};
    // The order of the first batch; empty: earliest expiry first (kBatchOrder). The assembly's
    // components go by SCPH.
    QString batchOrder = {};
};

// When a line's unit cost falls back to the device's purchase price JJ: a stock row's CBJJ of 0
// (or no row) always, or only while negative stock is allowed (the loss report).
enum class CostFallback { Always, WithNegativeStock };

// The device's stock in the warehouse: the sum of KCSL over its rows (those the scan conditions
// name), only rows above 0 unless negative stock is allowed.
Decimal WarehouseStockOf(Connection &db, const StockLinePlace &place, const QString &device);

// The devices of a typed lookup an outgoing stock document may take: without negative stock only
// those holding stock in the warehouse.
void KeepDevicesInStock(Connection &db, const StockLinePlace &place, RowSet &devices);

// A line just filled with a device takes the first of its stock rows (KCSL above 0, under the
// scan conditions) in batch order: SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM (all empty without a row) and DJ = the
// row's CBJJ, or JJ as the fallback says. Columns the lines lack are left out.
void TakeFirstBatch(Connection &db, DocumentRows &lines, int row, const StockLinePlace &place, CostFallback fallback);

// A batch typed into a line: only a batch-costed line (CB "A") takes it (false otherwise, the
// text dropped). The first stock row of the device and batch in the warehouse (by PSID) gives
// the dates, MJPH, PSID, JGBM (empty without one) and DJ = its CBJJ, or JJ as the fallback says.
bool SetTypedBatch(Connection &db, DocumentRows &lines, int row, const QString &batch, const StockLinePlace &place,
                   CostFallback fallback);

// The loss reasons (BM_BSYY: BM, MC) a typed text names: BM equal to it, or MC or JP containing
// it, by BM.
RowSet FindLossReasons(Connection &db, const QString &text);

// "提取已过期器械": the stock rows of the warehouse with KCSL above 0 whose YXQZ lies before the
// database server's today, joined to their device, by SPBM, SCPH. Each fills the line `row` when
// it holds no device, else an appended one: the device's columns, the row's batch columns,
// SL = KCSL, CB = CB_FLAG, DJ = CBJJ when above 0 else the device's JJ, JE = SL × DJ and
// BSYY "过期". Returns the number of rows taken.
int AddExpiredStockLines(Connection &db, DocumentRows &lines, int row, const StockLinePlace &place);

// Which stock rows of the warehouse become lines, as AddExpiredStockLines takes them.
struct StockRowSelection {
    bool expiredOnly = false;  // YXQZ before the database server's today
    // Devices whose category LB begins with it, matched literally ("%" or empty: every device).
    QString categoryPrefix = {};
    // When a row's cost of 0 falls back to the device's JJ.
    CostFallback fallback = CostFallback::Always;
    QString reason = {};       // BSYY of each line, where the lines have it
};
// The stock rows of the warehouse with KCSL above 0 under `selection`, as lines: the whole stock
// of a transfer ("全部调拨(&V)"), the expired stock of a loss report.
int AddStockRowLines(Connection &db, DocumentRows &lines, int row, const StockLinePlace &place,
                     const StockRowSelection &selection);

} // namespace meddesk
