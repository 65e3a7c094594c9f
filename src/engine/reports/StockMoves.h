#pragma once

#include "services/PagedList.h"
#include "sql/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

// Where a movement's department and warehouse are read.
enum class StockMovePlace {
    LineWarehouse,    // Z.BMBM, M.CKBM
    HeaderWarehouse,  // Z.BMBM, Z.CKBM
    TransferIn,       // Z.DRBMBM, Z.DRCKBM
    TransferOut,      // Z.DCBMBM, Z.DCCKBM
};

// How a movement's figures enter the ledger.
enum class StockMoveSign {
    Incoming,   // RKSL, RKDJ, RKJE
    Outgoing,   // CKSL, CKDJ, CKJE
    BySign,     // a positive quantity comes in, any other goes out with both figures negated
    ValueOut,   // CKJE alone: value taken off the stock, no quantity, no price
};

// One kind of audited document line that moves stock, as the stock ledger, the stock analysis
// and the movement by kind read it.
struct StockMoveSource {
    int sort = 0;               // the ledger's SORT: increases 1..7, decreases 8..16
    QString caption;            // the document opener's caption ("采购入库单")
    QString prefix;             // "RKD": RKD_ZB Z with RKD_MX M
    bool headerOnly = false;    // the moved device is the header's own (split, assembly)
    StockMovePlace place = StockMovePlace::LineWarehouse;
    StockMoveSign sign = StockMoveSign::Incoming;
    QString quantity;           // columns of the moving row (M, or Z when header-only); empty: none
    QString price;
    QString amount;
    QString nameColumn;         // the header column the summary's suffix names
    QString suffixBefore;       // "-" or "-从["
    QString suffixAfter;        // "" or "]调入"
    bool acceptedOnly = false;  // transfers in: only once accepted (Z.YS = 'T')
    bool dateOnly = false;      // the row's date without its time of day (sales outbound, return)
    bool hasHandler = true;     // Z.JBRMC exists

    QString headerTable() const { return prefix + QStringLiteral("_ZB"); }
    QString lineTable() const { return headerOnly ? QString() : prefix + QStringLiteral("_MX"); }
    QString rowAlias() const { return headerOnly ? QStringLiteral("Z") : QStringLiteral("M"); }
    QString deptColumn() const;
    QString warehouseColumn() const;
    QString goodsColumn() const { return rowAlias() + QStringLiteral(".SPBM"); }
    QString batchColumn() const { return rowAlias() + QStringLiteral(".SCPH"); }
};

// The sixteen sources in SORT order.
const QList<StockMoveSource> &StockMoveSources();

// The movement view every account set has: one row per audited line (or header) of every source,
// with SORT, LX, ID, RQ (as stored), SPBM, SCPH, BMBM and CKBM (the source's place), JBRMC, ZY, MC
// (the summary suffix's name) and the signed figures RKSL, RKDJ, RKJE, CKSL, CKDJ, CKJE; a transfer
// in only once accepted. Generated from the sources, one text per kind.
// A source's signed figures RKSL, RKDJ, RKJE, CKSL, CKDJ, CKJE over its own columns (Z. or M.),
// as the view gives them; an empty figure a null of the kind's number type.
QStringList StockMoveFigures(const StockMoveSource &s, DBKind kind);
// The kind's empty figure: a plain null, on the server typed, so that arms of a union agree.
QString StockMoveNoFigure(DBKind kind);
// The condition that makes a by-sign source's row an increase ("M.SL>0"); empty for any other.
QString StockMoveGain(const StockMoveSource &s);
// A source's tables and fixed conditions: "RKD_ZB Z,RKD_MX M where Z.ID=M.ID and Z.SH='T'" (and
// "Z.YS='T'" for a transfer in); further conditions follow with " and ".
QString StockMoveTables(const StockMoveSource &s);

// An index a read of the sources by date range takes, whole from its index: per header table RQ,
// SH, ID and the place (and, header-only, the moved device and figures) it reads; per line table
// ID, SPBM, the figures and a line warehouse.
struct StockMoveIndex {
    QString table;
    QStringList columns;
};
QList<StockMoveIndex> StockMoveIndexes();

inline const QString kStockMovesView = QStringLiteral("V_STOCK_MOVES");
QString StockMovesViewSql(DBKind kind);

} // namespace meddesk
