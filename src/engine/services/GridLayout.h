#pragma once

#include "base/RowSet.h"
#include "services/DecimalFormats.h"

#include <QList>
#include <QString>

#include <optional>

namespace meddesk {

class Connection;

// The cost columns hidden from users without the right SEE_CB; windows add their own bracketed
// field names (for example "[DJ][JE]").
inline const QString kCostColumns = QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML][XSMLL]");

// True when "[" + field + "]" occurs in the cost list followed by the extra list (names
// compared without regard to case).
bool IsCostColumn(const QString &field, const QString &extraCostColumns = {});

// One GG_TB_GS row: a user's setting of one column of one grid.
struct GridLayoutRow {
    int xh = 0;                 // the column's index in the grid, from 0
    QString displayNameOld;     // the designed caption
    QString displayNameNew;     // the user's caption; empty keeps the designed one
    int displayWidth = 0;
    bool allowDisplay = true;

    bool operator==(const GridLayoutRow &) const = default;
};

// The user's rows of a grid key, in XH order.
QList<GridLayoutRow> LoadGridLayout(Connection &db, const QString &userCode, const QString &gridKey);
// LS of the user's GG_TB_LS row of the grid key, or none without a row.
std::optional<int> LoadFrozenColumns(Connection &db, const QString &userCode, const QString &gridKey);
// Replaces the user's rows of the grid key (and, when given, the frozen-column count) in one
// transaction; an empty list removes them.
void SaveGridLayout(Connection &db, const QString &userCode, const QString &gridKey, const QList<GridLayoutRow> &rows,
                    std::optional<int> frozenColumns);

// What a column holds, as far as showing, sorting and exporting it is concerned.
enum class ColumnKind { Text, Decimal, Integer, Date, DateTime, Time, Binary };
ColumnKind ColumnKindOf(FieldType type);
// From a catalogue type (varchar, numeric, int, datetime, text, image, identity).
ColumnKind ColumnKindOfCatalogueType(const QString &lx);

// A grid column as designed, before the user's layout is applied.
struct GridColumnDesign {
    QString field;
    ColumnKind kind = ColumnKind::Text;
    bool calculated = false;   // not bound to a stored field
    QString caption;
    int width = 0;
    bool visible = true;
};

// A grid column once decimals, the user's layout and the cost hiding are applied.
struct GridColumnOutcome {
    QString displayFormat;           // "0.00", "0.000", "YYYY-MM-DD", or empty
    std::optional<int> decimals;     // places of a decimal column
    bool rightAlignTitle = false;
    std::optional<QString> caption;  // the user's caption, when one is stored
    std::optional<int> width;        // the stored width, when there is a row
    bool visible = true;
};

struct ResolvedGridLayout {
    std::optional<int> frozenColumns;  // set only when the stored count is above 0 and below the column count
    QList<GridColumnOutcome> columns;
};

// Applies decimals, the stored layout rows (used only with a grid key) and the cost hiding.
ResolvedGridLayout ResolveGridLayout(const QList<GridColumnDesign> &columns, const DecimalFormats &decimals,
                                     bool withGridKey, const QList<GridLayoutRow> &layout,
                                     std::optional<int> storedFrozenColumns, bool hideCost,
                                     const QString &extraCostColumns);

// The order of `rows` (indexes into `rowSet`) sorted by one column: numbers, dates and integers
// by value, texts in Chinese collation order, empty values first; stable. Descending reverses.
QList<int> SortedRowOrder(const RowSet &rowSet, int column, bool descending, QList<int> rows);

} // namespace meddesk
