#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace meddesk {

class Connection;

// One row of SP_TMGZ: where the parts of a composite barcode of length CD lie. Positions count
// from 1 and include both ends; a part with a start or end of 0 is absent.
struct BarcodeRule {
    QString BM;
    int CD = 0;
    int CPDM1 = 0, CPDM2 = 0;
    int SCRQ1 = 0, SCRQ2 = 0;
    int YXQZ1 = 0, YXQZ2 = 0;
    int SCPH1 = 0, SCPH2 = 0;
    int PSID1 = 0, PSID2 = 0;
};

// Scans of this length or longer go through the rules.
inline constexpr int kRuleBarcodeLength = 14;

// The first rule in use for a barcode length, by BM.
std::optional<BarcodeRule> FindBarcodeRule(Connection &db, int length);
// The whole SP_TMGZ row of the first rule for a length whose QY_FLAG is "T" or empty, by BM;
// empty when none (the barcode box of the document window).
RowSet BarcodeRuleRow(Connection &db, int length);

// The parts found in a scanned text. A part is "present" when the rule has it and the text
// reaches its end position; a present date part that is no valid yymmdd date gives an empty date.
struct BarcodeParts {
    bool hasProductCode = false;
    QString productCode;
    bool hasProductionDate = false;
    QString productionDate; // yyyy-MM-dd or empty
    bool hasExpiryDate = false;
    QString expiryDate;
    bool hasBatch = false;
    QString batch;
    bool hasSerial = false;
    QString serial;
};
BarcodeParts ParseBarcode(const BarcodeRule &rule, const QString &text);

// What a text entered in a goods document's barcode box stands for, tried in this order.
enum class BarcodeInput {
    Empty,            // Enter in an empty box: the focus moves on
    Quantity,         // "+3": the current line's quantity
    Price,            // "12.50": the current line's price
    SettlementMethod, // a settlement-method code of at most two characters
    PlainCode,        // a device barcode, code or pinyin initials
    RuleCode,         // 14 characters or more with a rule in use for its length
};
struct BarcodeReading {
    BarcodeInput kind = BarcodeInput::Empty;
    QString text;          // trimmed input
    QString number;        // the quantity or price text
    BarcodeRule rule;      // RuleCode only
    BarcodeParts parts;    // RuleCode only
};
// `isSettlementMethod` is null in documents without a settlement method. `pricesEditable` is
// false where the price column is locked (a decimal text then falls through to the lookups).
BarcodeReading ReadBarcodeInput(Connection &db, const QString &input,
                                const std::function<bool(const QString &)> &isSettlementMethod = {},
                                bool pricesEditable = true);

// The stock row an outgoing document finds for a whole scanned text: the first KC_KCDTB row
// whose serial number or supervision code equals it, rows still in stock first; with
// `stockDept` only rows of that stock department. Each of the two codes is looked up by its index.
struct ScannedStockRow {
    QString SPBM, SCPH, PSID, JGBM;
};
std::optional<ScannedStockRow> FindStockRowByScan(Connection &db, const QString &text,
                                                  const std::optional<QString> &stockDept = std::nullopt);

// What a scan asks of the stock rows an outgoing document takes: the rule's batch and serial,
// or the batch, serial and supervision code of the row a whole scanned text found. Empty texts
// ask nothing.
struct StockScanConditions {
    QString batch, serial, supervisionCode;
    bool isEmpty() const { return batch.isEmpty() && serial.isEmpty() && supervisionCode.isEmpty(); }
};
// The conditions as " and <alias>SCPH = ?" and so on for KC_KCDTB rows, their values appended
// to `params`.
QString StockScanWhere(const StockScanConditions &scan, QVariantList &params, const QString &alias = {});

} // namespace meddesk

namespace meddesk {

// ---- Editing the rules ------------------------------------------------------------------------

// The columns of SP_TMGZ in the window's order.
const QStringList &BarcodeRuleColumns();
// The key as read, kept beside each row so a save finds a row whose code was typed over.
inline const QString kRuleStoredKey = QStringLiteral("_BM");

// The rules in use, by BM, with the stored key.
RowSet OpenBarcodeRules(Connection &db);
// The save check, rows in the given order: an empty 条码长度, then an empty 序号 (which wins),
// as "当前行的[…]还没有填呢！". Empty when every row is complete; `failedRow` names the row.
QString CheckBarcodeRuleRows(const RowSet &rows, const QList<int> &order, int *failedRow = nullptr);
// Writes the deleted keys, changed and inserted rows in one transaction; throws DbError.
void SaveBarcodeRules(Connection &db, RowSet &rows, const QList<int> &changedRows, const QStringList &deletedKeys);

} // namespace meddesk
