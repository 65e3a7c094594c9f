#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"
#include "documents/inventory/StockDocumentLines.h"

#include <QString>

namespace meddesk {

class Connection;

// The stocktake PDD "盘点单": per line the book quantity ZMSL, the counted SPSL and their
// difference SL = SPSL − ZMSL at the unit cost DJ (JE = DJ × SL); FLAG "T" selects a line. The
// audit posts every line's signed difference onto its stock row of the header warehouse, whatever
// its CB; the rows take the line's SCRQ and YXQZ, never its sterilisation dates. The quiet saves
// (audit, print, export) drop the unselected lines and need a batch on every "A" line.
DocumentKind StocktakeKind();

// The window state the audit reads: true when the book quantities are to be verified
// (CheckBox_Veryfy).
inline const QString kStocktakeVerifyState = QStringLiteral("VerifyBook");
inline const QString kStocktakeNoLinesText = QStringLiteral("还没有填写盘点器械明细呢！");
inline const QString kDropUnselectedQuestion = QStringLiteral("未选中的行将被删除，是否继续？");
inline const QString kRegenerateQuestion = QStringLiteral("您确信要重新生成该盘点单明细吗?");
inline const QString kNothingDiffersText =
    QStringLiteral("盘点准备表中所有器械的实盘数量与帐面数量相同，恭喜你，盘点顺利完成！");
inline const QString kSaveStocktakeFirstText = QStringLiteral("该先保存盘点单！");

// The refusal of a verified audit whose stock row now holds `quantity` instead of the line's ZMSL.
QString BookQuantityChangedMessage(const Decimal &quantity);

// ---- Line arithmetic ----------------------------------------------------------------------------

// A counted quantity was typed: FLAG "T", SL = SPSL − ZMSL, JE = DJ × SL.
void StocktakeCountTyped(DocumentRows &lines, int row);
// A unit cost was typed: JE = DJ × SL (a typed JE stands as typed).
void StocktakeCostTyped(DocumentRows &lines, int row);
// The difference quantity and amount of the selected lines (FLAG "T").
struct StocktakeTotals {
    Decimal quantity, amount;
};
StocktakeTotals SelectedTotals(const DocumentRows &lines);
// "全选" / "全撤".
void SelectAllLines(DocumentRows &lines, bool selected);
// A line fill from the stock row `stockRow` of `stock` (StocktakeStockRows): the batch given (empty
// when none), the row's dates and codes, ZMSL = KCSL, SPSL = KCSL with SL empty (SL = SPSL when
// the row holds nothing), DJ = CBJJ, JE = DJ × SL and KCJE. A null `stock` empties them, DJ 0.
void FillCountFromStockRow(DocumentRows &lines, int row, const RowSet *stock, int stockRow, const QString &batch);

// The device's stock rows (KCSL ≠ 0) in the place's warehouse, earliest expiry first; narrowed to
// a batch when `batch` is not null.
RowSet StocktakeStockRows(Connection &db, const StockLinePlace &place, const QString &device,
                          const QString &batch = QString());

// The row of `rows` (StocktakeStockRows) a chosen batch names by its sterilisation batch, serial
// and supervision code, each only where given; the first row when none matches, -1 without rows.
int MatchingStockRow(const RowSet &rows, const QString &mjph, const QString &psid, const QString &jgbm);

// A storage location typed into a line, written into the device's BM_SP.HWBH at once (outside
// any document's transaction). Throws on failure.
void WriteDeviceLocation(Connection &db, const QString &device, const QString &location);

// ---- Generation ---------------------------------------------------------------------------------

// From the preparation table PDD_FB of the place's warehouse: the lines (all removed first) of
// every device whose counted total differs from its book total; an "A" device's difference on
// its latest-expiring batch, an "M" device's count on its first row without batch data, one line
// for a device without stock. Returns the number of devices that differed.
int GenerateFromPreparation(Connection &db, const StockLinePlace &place, const QString &number, DocumentRows &lines);

// The book-stock filters of "盘点方式二".
struct BookStockFilter {
    QString category = QStringLiteral("%"); // BM_SPLB code prefix, "%" for every category
    QString location;                       // BM_SP.HWBH prefix, empty for any
    bool withNegative = false;              // "含负库存器械": rows at zero and below too
};
// From the book stock: one unselected line per stock row of the place's warehouse, counted at
// the book quantity, by category, device, expiry and batch. Returns the number of lines.
int GenerateFromBookStock(Connection &db, const StockLinePlace &place, const BookStockFilter &filter,
                          const QString &number, DocumentRows &lines);

// ---- Missed goods -------------------------------------------------------------------------------

// The devices with stock rows in the warehouse and no preparation row there, with their summed
// KCSL (zero rows too): BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW, KCSL, HWBH by LB, BM.
RowSet MissedAgainstPreparation(Connection &db, const QString &stockDept, const QString &warehouse,
                                const QString &category, const QString &location);
// The stock rows of the warehouse the saved lines of stocktake `number` do not cover by SPBM and
// SCPH: BM, MC, XHGG, CLMC, SCCJ, ZCZH, SCPH, SCRQ, YXQZ, JLDW, KCSL, CBJJ, KCJE, HWBH by LB, BM.
RowSet MissedAgainstDocument(Connection &db, const QString &number, const QString &stockDept,
                             const QString &warehouse, const QString &category, const QString &location);

// ---- The preparation table ----------------------------------------------------------------------

// The rows of PDD_FB of a warehouse by XH, with every catalogue column.
RowSet PreparationRows(Connection &db, const QString &warehouse);
// An empty row set of PDD_FB's columns.
RowSet EmptyPreparationRows();
// Replaces the warehouse's rows in one transaction: rows without device code dropped, XH = 1, 2,
// ... in order, CKBM the warehouse. `rows` is renumbered as written.
void SavePreparationRows(Connection &db, const QString &warehouse, RowSet &rows);
// A device row (BM_SP) into a preparation row: SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, YXQX, JLDW,
// HWBH and CB = CB_FLAG.
void FillPreparationRow(RowSet &rows, int row, const RowSet &device);
// A scanned device: 1 more on its row when it has one; otherwise into the empty last row or a new
// one with SPSL 1. Returns the row.
int ScanIntoPreparation(RowSet &rows, const RowSet &device);
// The quantity box after a scan: SPSL − remembered + typed; false (nothing changed) when the
// result is no valid quantity.
bool CorrectLastScan(RowSet &rows, int row, const Decimal &remembered, const Decimal &typed);

// A stocktake terminal's file read whole: the rows it gives, or where it stopped.
struct TerminalRead {
    RowSet rows;           // PDD_FB rows in file order, XH 1, 2, ...
    QString unknownBarcode; // set when a barcode matches no device: the rows are not to be used
    bool complete() const { return unknownBarcode.isNull(); }
};
// "该条码(…)无符合条件的器械与之对应！".
QString UnknownBarcodeMessage(const QString &barcode);
// Reads the sheet "Sheet1" of an .xls workbook (heading row first): column 1 the barcode (matched
// with TM of any device, active or not, the first by BM), column 2 the quantity (empty, 0 or no
// number counts 1). Rows with an empty barcode are skipped; rows are never merged. Throws
// std::runtime_error with the reason for a file that cannot be read.
TerminalRead ReadTerminalFile(Connection &db, const QString &path);

} // namespace meddesk
