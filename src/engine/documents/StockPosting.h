#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "services/Defaults.h"
#include "services/ServiceError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace meddesk {

class Connection;
struct StockKey;
struct StockRowFigures;

enum class StockDirection { None, Incoming, Outgoing };
enum class PostAction { Audit, Cancel };

// "审核通过" or "取消审核": the word every audit message starts with.
QString PostActionWord(PostAction action);

inline const QString kDefaultNegativeSubject = QStringLiteral("当前行器械");

// What one posting of a document's lines needs besides the lines.
struct StockPostingSettings {
    StockDirection direction = StockDirection::Incoming;
    QString stockDept;                 // KC_KCDTB.BMBM of every row
    bool warehouseFromLine = true;     // CKBM/CKMC of the line, else the header warehouse below
    QString headerWarehouse;
    QString headerWarehouseName;
    QString valueColumn = QStringLiteral("JE"); // the line column whose value enters or leaves stock
    // Stock-in postings also write the supplier, the stock-in date and the line's remark.
    bool writeSupplier = false;
    QString supplierCode;
    QString supplierName;
    QVariant stockInDate;
    int priceDecimals = 2;
    bool allowNegative = false;        // GG_XTBL.ALLOW_FKC
    // A value-only posting (the stock cost adjustment): KCJE alone moves by the line value, KCSL
    // stays and no negative test runs. An audit line whose row holds stock again is refused.
    bool valueOnly = false;
    // The rows take the line's MJRQ and MJXQ (kinds whose lines carry no sterilisation dates
    // leave the row's as they are).
    bool writeSterileDates = true;
    // The words of the negative-stock text that name what goes below zero.
    QString negativeSubject = kDefaultNegativeSubject;
    // The action word of the negative-stock text; empty: PostActionWord ("审核通过", "取消审核").
    QString actionWord;
    // Lines whose CB is "N" are posted too (the split's unit lines, the stocktake's counts).
    bool everyLine = false;
    // SCRQ and YXQZ (and the sterilisation dates) go only into rows this posting creates; an
    // existing row keeps its own.
    bool datesOnlyIntoNewRows = false;
    // A line goes onto the first row (in key order) of its department, warehouse, device and
    // batch, whatever its MJPH, PSID and JGBM; a missing row is created with those empty (the
    // assembled goods).
    bool firstRowOfBatch = false;
    // Lines of several documents posted as one walk (the head office's receive): the line columns
    // that hold each line's department and, for a stock-in, its supplier's code and name and its
    // stock-in date, in place of stockDept and the supplier values above. Empty: those values.
    QString deptColumn;
    QString supplierCodeColumn, supplierNameColumn, stockInDateColumn;
    // A test of each line against its locked stock row before the line is applied: the line, the
    // row's key and its quantity at that point (0 for a row this posting creates). A text refuses
    // the posting with it as the reason.
    std::function<QString(int line, const StockKey &row, const Decimal &quantity)> lineTest;
    // The same with the locked row's stop-sale flag and moving average as they stand before the
    // line (a created row: 0 cost and the flag it took from its batch).
    std::function<QString(int line, const StockRowFigures &row)> rowTest;
};

// A refused posting (negative stock); the text is the reason shown after "...失败！原因：".
class StockError : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// The seven key values of a stock row, as texts (never null).
struct StockKey {
    QString bmbm, ckbm, spbm, scph, mjph, psid, jgbm;
};

// A locked stock row's figures during a posting, before the line at hand is applied.
struct StockRowFigures {
    const StockKey &key;
    Decimal kcsl;
    Decimal cbjj;
    int zt = 0;
};

// Posts every stocked line (CB other than "N") of a document to KC_KCDTB, last line first,
// inside the caller's transaction (one of its own when there is none). The rows of the touched
// devices are read once, in key order and locked (SELECT ... FOR UPDATE on the server kind; the
// file kind's write transaction is immediate), a missing row is created, the lines are applied to
// exact figures in memory (CBJJ recomputed while KCSL stays above 0) and each row is written once. A KCSL below 0 throws StockError naming the quantity before the line, unless negative
// stock is allowed. Every row is written where it was read or created: a row the database left
// as it was, or a missing row neither created nor found, refuses the posting (StockError naming
// the row) instead of letting the document pass with its stock unmoved. Range messages of the
// moving average are appended to `notices` to be shown after the transaction. Returns the number
// of lines posted.
int PostStockLines(Connection &db, const StockPostingSettings &settings, PostAction action, const RowSet &lines,
                   QStringList *notices = nullptr);

// The read of a warehouse's rows of some devices in key order, locked on the server kind, as a
// posting runs it: its values the department, the warehouse and the devices (on the server kind
// one array of them, on the file kind `width` of them, a power of two up to 200).
const QString &StockRowsReadSql(bool server, int width);

// Takes, on the server kind, the transaction's lock on the stock of each device (every
// department, warehouse and batch) in one order common to every computer: a posting takes them
// before it reads or writes any stock row, so two documents that touch the same devices in
// different warehouses (transfers each way) wait for each other instead of locking rows crosswise.
// A document whose postings run one after another takes its devices' locks once for all of them
// before the first. A lock already held is taken again at no cost; the file kind's write
// transaction is immediate and needs none.
void LockStockDevices(Connection &db, const QStringList &devices);

// The message of a refused posting: "审核通过后，当前行器械的库存数量(5)将为负数！".
QString NegativeStockMessage(PostAction action, const Decimal &quantityBefore,
                             const QString &subject = kDefaultNegativeSubject);
QString NegativeStockMessage(const QString &actionWord, const Decimal &quantityBefore, const QString &subject);

// The refusal of a value-only audit line whose stock row holds stock again.
QString StockHeldAgainMessage(const QString &device, const QString &batch);

// The refusal of a posting whose write left a stock row as it was (the database skipped the
// row): nothing of the document is posted.
QString StockRowNotWrittenMessage(const StockKey &row);
// The same for a missing row the posting could neither create nor find.
QString StockRowNotCreatedMessage(const StockKey &row);

} // namespace meddesk
