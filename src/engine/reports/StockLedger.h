#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "reports/StockMoves.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace meddesk {

class Connection;
struct LoginContext;
struct ReportEnv;

// What opens the stock ledger for one device: the typed call of the stock summary, the stock
// detail by batch and the stock analysis.
struct LedgerRequest {
    QString goods;                              // BM_SP.BM; empty: nothing to run
    QString batch;                              // empty or "全部": every batch
    QString dept = QStringLiteral("%");         // "%": the user's scope
    QString warehouse = QStringLiteral("%");
    QDate from;                                 // used when `withDates`
    QDate to;
    bool withDates = false;                     // the stock analysis hands its own dates every time
};

// One stock movement as the ledger shows it; an empty figure is a field left empty.
struct LedgerMove {
    int sort = 0;
    QDateTime rq;
    QString lx, id, zy, scph, jbrmc;
    std::optional<Decimal> rksl, rkdj, rkje, cksl, ckdj, ckje;
};

// A ledger row with its running balance; `hidden` rows lie before the from date.
struct LedgerRow : LedgerMove {
    std::optional<Decimal> jcsl, cbjj, jcje;
    bool hidden = false;
};

struct LedgerResult {
    QList<LedgerRow> rows;      // in order RQ, SORT, ID, SCPH; the totals row (SORT 99) last
    Decimal closingQuantity;
    Decimal closingValue;
};

inline constexpr int kLedgerTotalsSort = 99;
inline const QString kLedgerTotalsCaption = QStringLiteral("合  计");
inline const QString kLedgerAllBatches = QStringLiteral("全部");
inline const QString kCrossYearMessage = QStringLiteral("日期范围不能跨年度！");
inline constexpr int kLedgerSummaryBytes = 98;

// The ledger of a run's movements: ordered by RQ, SORT, ID, SCPH; the running quantity and value
// over every row (an empty figure counts as 0), each shown only when not 0, the average cost
// V / Q while Q is above 0.0001 by adding one half at the last price decimal and cutting; the
// totals row with the sums above 0, their prices, the closing figures; rows before `from`
// hidden but counted.
LedgerResult ComputeLedger(QList<LedgerMove> moves, const QDate &from, const QDate &to, int priceDecimals);

// The columns the ledger reads from the movement view, in order.
inline const QStringList kLedgerViewColumns = {
    QStringLiteral("SORT"), QStringLiteral("ID"),   QStringLiteral("RQ"),   QStringLiteral("SCPH"), QStringLiteral("JBRMC"),
    QStringLiteral("ZY"),   QStringLiteral("MC"),   QStringLiteral("RKSL"), QStringLiteral("RKDJ"), QStringLiteral("RKJE"),
    QStringLiteral("CKSL"), QStringLiteral("CKDJ"), QStringLiteral("CKJE")};
// The movement of one row of the view (kLedgerViewColumns) of its source: the caption, the date
// alone where the source says so, the summary with its suffix cut to the field.
LedgerMove StockMoveOf(const StockMoveSource &source, const QVariantList &row);

// The ledger's run: the opening test (an audited opening-stock document in the to date's year
// starts the rows on 1 January of that year and refuses a from date in another year with
// kCrossYearMessage; without one the rows start in 1899), then the device's rows of the movement
// view in one statement, conditioned on the place, the batch and the scope.
LedgerResult RunStockLedger(Connection &db, const ReportEnv &env, const LedgerRequest &request, int priceDecimals);
// The date the run's rows start from.
QDate LedgerBaseStart(Connection &db, const QDate &from, const QDate &to);

// The ledger rows as the window's table: SORT, RQ, LX, ID, ZY, SCPH, RKSL, RKDJ, RKJE, CKSL,
// CKDJ, CKJE, JCSL, CBJJ, JCJE, JBRMC, hidden rows included.
RowSet LedgerRowSet(const LedgerResult &result);

// The batch list of a device: the distinct batches of its lines of the opening stock, purchase
// stock-in and return, transfer, overage, stocktake, sales return and outbound; none for a
// moving-average device (CB_FLAG "M").
QStringList LedgerBatches(Connection &db, const QString &goods);
// The device's costing method BM_SP.CB_FLAG ("M", "A", ...), empty when unknown.
QString GoodsCostMethod(Connection &db, const QString &goods);

// What the last run of the ledger leaves for its repair tools.
struct LedgerRunState {
    bool ran = false;
    QString dept = QStringLiteral("%");
    QString warehouse = QStringLiteral("%");
    QString warehouseName;
    QString goods;
    QString batch;              // empty: every batch
    Decimal closingQuantity;
    Decimal closingValue;
};

// "更新库存": the refusal of writing the last run's closing figures into the stock row, or
// empty: a chosen department and warehouse, a batch for a device costed by batch (the run's own
// device), and figures that belong to exactly one stock row (none yet, or one of that department
// itself with nothing below it).
QString UpdateStockRefusal(Connection &db, const LedgerRunState &state);
inline const QString kUpdateStockQuestion =
    QStringLiteral("您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?");
// Writes KCSL and KCJE of that row (created when missing) through the stock posting, in one
// transaction; refuses again as above with a ServiceError.
void UpdateStockFromLedger(Connection &db, const LedgerRunState &state, int priceDecimals);

// "重摊成本": the kinds it applies to, as the text of its refusal.
inline const QString kRecostKinds = QStringLiteral("销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单");
QString RecostKindRefusal(const QString &caption);
// The refusal of a booked document (voucher number), or empty.
QString RecostBookedRefusal(Connection &db, const QString &caption, const QString &id);
// The new unit cost on the lines of the row's document (of the device, and of the batch when the
// row has one), the difference on the header and on the sending stock row (through the stock
// posting); one transaction, rolled back whole on any error. The receiving side of a transfer
// entered at its own JE and stays as it is. Returns the total difference D.
Decimal RecostLedgerRow(Connection &db, const QString &caption, const QString &id, const QString &goods,
                        const QString &batch, const Decimal &cost, int priceDecimals);
inline const QString kRecostDone = QStringLiteral("重新分摊成本成功！");
inline const QString kRecostFailed = QStringLiteral("重新分摊成本失败！");

} // namespace meddesk
