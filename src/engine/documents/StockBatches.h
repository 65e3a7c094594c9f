#pragma once

#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "services/Defaults.h"
#include "services/LineArithmetic.h"

#include <QList>
#include <QString>

#include <optional>

namespace meddesk {

class Connection;

// Where an outgoing line takes its batches from and how the lines are priced.
struct BatchTakingSettings {
    QString stockDept;       // KC_KCDTB.BMBM
    QString warehouse;       // KC_KCDTB.CKBM (not with anyWarehouse)
    int qtyDecimals = 2;     // QtyDecimals of the remaining quantity
    // The stock rows of every warehouse of the stock department: each line takes its row's
    // warehouse (CKBM, CKMC), the uncovered rest restWarehouse (empty: the stock department's
    // default warehouse for the line's storage condition CCTJ).
    bool anyWarehouse = false;
    Warehouse restWarehouse = {};
    // Each line's price goes into the purchase tracking field and leads RecalcPrices with the
    // line's own RT and ZK, its packages following; without it DJ takes the price as it is.
    std::optional<LineSettings> pricing = {};
    // The sales variant (instead of `pricing`): the row's cost goes into CBJJ and its supplier
    // DWBM, DWMC into GHSBM, GHSMC; the line keeps its own price, recalculated "SJ" with its RT
    // and ZK, its packages following. The rest is costed 0, and with `negativeStockCost` a cost
    // of 0 (of a row or of the rest) becomes the device's purchase price JJ.
    std::optional<LineSettings> salesPricing = {};
    bool negativeStockCost = false;
    // The order of the rows; empty: kBatchOrder (the assembly's components go by SCPH).
    QString order = {};
    // The uncovered rest at 0 instead of the purchase price, which it takes only while negative
    // stock is allowed (the assembly).
    bool restAtZero = false;
    bool allowNegative = false;
};

// The order stock rows are taken in: earliest expiry first (a row without expiry before any
// dated row, on both kinds), then batch, then the larger quantity, then serial number.
inline const QString kBatchOrder =
    QStringLiteral("case when YXQZ is null then 0 else 1 end, YXQZ, SCPH, KCSL desc, PSID");

// A quantity typed into an outgoing line, spread over the device's stock rows (KCSL above 0) of
// the warehouse, or of every warehouse of the stock department, in batch order. The line's own
// batch (and its MJPH, PSID, JGBM where given) is used alone while its first row covers the
// quantity; otherwise all rows of the device. The current line takes the first row, each further
// row a copy of the line as it stood before, appended, each priced at its row's cost CBJJ; a
// quantity the rows cannot cover goes to one more copy at the device's purchase price JJ with the
// batch values the line had. Lines whose CB is not "A" and quantities of 0 or less just take the
// quantity. Returns false after the message when the text is no quantity or the line holds no
// device ("请先填写[器械编码]！"); `touched` gets the lines that took values, the current one first.
bool TakeStockBatches(Connection &db, DocumentRows &lines, int row, const QString &quantityText,
                      const BatchTakingSettings &settings, QList<int> *touched = nullptr,
                      CheckFailure *failure = nullptr);

// ---- Pieces the batch-spreading routines share -------------------------------------------------

// The batch columns a line takes from its stock row.
const QStringList &StockBatchColumns();
// A line column's text; empty when the lines have no such column.
QString BatchLineText(const DocumentRows &lines, int row, QStringView column);
void SetBatchValueIfPresent(DocumentRows &lines, int row, const QString &column, const QVariant &value);
// A copy of `values` appended as a new line (ID kept) with a provisional XH (the save renumbers).
int AppendBatchLineCopy(DocumentRows &lines, const QList<QVariant> &values);

// The start of spreading a typed quantity: the text parsed to `quantity` and the line's device
// required (Refused, after the message); a line not costed by batch (CB other than "A") or a
// quantity not above 0 takes the number as typed (Taken); otherwise the caller spreads it.
enum class BatchStart { Refused, Taken, Spread };
BatchStart StartBatchTaking(DocumentRows &lines, int row, const QString &quantityText, int qtyDecimals,
                            Decimal &quantity, QList<int> *touched, CheckFailure *failure);

} // namespace meddesk
