#pragma once

#include "base/Decimal.h"
#include "base/LineRef.h"
#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// The settings the line routines read; the login context fills them from GG_TB_XS, Default.ini
// and GG_XTBL.
struct LineSettings {
    int priceDecimals = 2;        // YJ, YJ_HS, DJ, DJ_HS
    int qtyDecimals = 2;          // quantities derived from packages
    int salesAmountDecimals = 2;  // JE and HJ of sales lines (Public/JD)
    QString jjTrackField = QStringLiteral("DJ"); // the purchase price field that leads RecalcPrices
    QString sjTrackField = QStringLiteral("DJ"); // the sales one
    // Stock lines that carry packages (JS, SS by MJSL): SL and the packages follow each other.
    bool stockPackages = false;
};

// The settings of the logged-in user (tracking fields "DJ" when empty).
LineSettings LineSettingsOf(const LoginContext &login);

// Keeps one edit from recalculating itself through the changes it writes. A routine runs only
// while its guard is enabled and disables it for as long as it works; a window disables it
// (Pause) while it fills a line field by field and lets it run for the one field that should
// lead the recalculation.
class RecalcGuard {
public:
    bool enabled() const { return m_enabled; }

    class Pause {
    public:
        explicit Pause(RecalcGuard &guard) : m_guard(guard), m_was(guard.m_enabled) { guard.m_enabled = false; }
        ~Pause() { m_guard.m_enabled = m_was; }
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        RecalcGuard &m_guard;
        bool m_was;
    };

private:
    bool m_enabled = true;
};

// The guards of one line table: the price recalculation, the package arithmetic and the
// shelf-life dates.
struct LineGuards {
    RecalcGuard recalc;
    RecalcGuard packages;
    RecalcGuard shelfLife;
};

// The line routines work in place on one line: a row of a document's own lines
// (DocumentRows::line) or of a work table (LineRef(rows, row)).

// Price and amount recalculation of a purchase line after `field` was edited (YJ, DJ, YJ_HS,
// DJ_HS, ZK, RT, HJ, SL_DH, JE, SE or any other). Missing columns read as 0 and are not written.
void RecalcPurchaseLine(const QString &field, LineRef line, RecalcGuard &guard, const LineSettings &settings);
// The same for a sales line: RT keeps the prices with tax, amounts use the sales decimals and a
// gift line (ZP) has no amounts.
void RecalcSalesLine(const QString &field, LineRef line, RecalcGuard &guard, const LineSettings &settings);

// After a price, agreement price or discount was placed on a line from outside: trackKind "JJ"
// follows the purchase tracking field, "SJ" the sales one, anything else ("ZK", "ZK_XS")
// recomputes DJ from YJ and ZK. Mode 1 first sets ZK to the discount and, when taxRate is above 0,
// RT to the tax rate. "SJ" and "ZK_XS" give the sales amounts, every other kind the purchase ones.
void RecalcPrices(const QString &trackKind, LineRef line, int mode, const Decimal &taxRate, const Decimal &discount,
                  const LineSettings &settings);

// Keeps SL = JS × MJSL + SS after SL, JS or SS was edited.
void UpdatePackages(const QString &field, LineRef line, RecalcGuard &guard, const LineSettings &settings);

// Fills the missing one of production date SCRQ and expiry YXQZ from the other and the shelf
// life YXQX after one of them was edited; a filled date is never overwritten.
void UpdateShelfLife(LineRef line, const QString &field, RecalcGuard &guard);

// Stock: the lines of the stock documents (loss, overage, requisition): JE = DJ × SL to two
// decimals after SL or DJ, a typed JE kept as typed.
enum class LineKind { Purchase, Sales, Stock };

// What follows the edit of one line field, in the order the field events run: the package
// arithmetic for SL, JS and SS (then the amounts of the new quantity), the shelf-life dates for
// SCRQ and YXQZ, and the price and amount recalculation for the price, tax, discount, amount and
// gift fields. Other fields change nothing. A document window forwards every edited field here.
void LineFieldEdited(LineKind kind, const QString &field, LineRef line, LineGuards &guards, const LineSettings &settings);

// The same routines on row `row` of a work table.
inline void RecalcPurchaseLine(const QString &field, RowSet &lines, int row, RecalcGuard &guard,
                               const LineSettings &settings)
{
    RecalcPurchaseLine(field, LineRef(lines, row), guard, settings);
}
inline void RecalcSalesLine(const QString &field, RowSet &lines, int row, RecalcGuard &guard,
                            const LineSettings &settings)
{
    RecalcSalesLine(field, LineRef(lines, row), guard, settings);
}
inline void RecalcPrices(const QString &trackKind, RowSet &lines, int row, int mode, const Decimal &taxRate,
                         const Decimal &discount, const LineSettings &settings)
{
    RecalcPrices(trackKind, LineRef(lines, row), mode, taxRate, discount, settings);
}
inline void UpdatePackages(const QString &field, RowSet &lines, int row, RecalcGuard &guard,
                           const LineSettings &settings)
{
    UpdatePackages(field, LineRef(lines, row), guard, settings);
}
inline void UpdateShelfLife(RowSet &lines, int row, const QString &field, RecalcGuard &guard)
{
    UpdateShelfLife(LineRef(lines, row), field, guard);
}
inline void LineFieldEdited(LineKind kind, const QString &field, RowSet &lines, int row, LineGuards &guards,
                            const LineSettings &settings)
{
    LineFieldEdited(kind, field, LineRef(lines, row), guards, settings);
}

// ---- Numeric cell input ----------------------------------------------------------------------

inline const QString kNotNumberMessage = QStringLiteral("[%s]的值[%s]不是合法的数字！");
inline const QString kIntegerPartMessage = QStringLiteral("对于[%s]的值[%s],其整数部分超出允许范围！");
inline const QString kFractionMessage = QStringLiteral("对于[%s]的值[%s],其小数部分超出允许范围！");
inline const QString kNotIntegerMessage = QStringLiteral("[%s]的值[%s]不是合法的整数！");

// The checks of a typed decimal for a field of `decimals` places: a number, at most 12 − decimals
// characters before the point and `decimals` after it. True when the text is wrong, after the
// message (caption "提示"). An empty text is right.
bool CheckBcdText(int decimals, const QString &text, const QString &caption);
// CheckBcdText that also hands back the number (0 for an empty text).
bool ParseBcdText(int decimals, const QString &text, const QString &caption, Decimal &value);
// Stores a typed decimal into a line cell: null for an empty text, the number when the checks
// pass; a wrong text leaves the cell as it was. The caption defaults to the column name.
// Returns true when the cell took the text.
bool SetBcdText(RowSet &rows, int row, const QString &column, int decimals, const QString &text,
                const QString &caption = {});
// The same for an integer cell: a whole number of at most 10 characters that fits an integer column.
bool SetIntegerText(RowSet &rows, int row, const QString &column, const QString &text, const QString &caption = {});
// The integer of a text; 0 for an empty or non-integer text.
int ToIntOrZero(const QString &text);

// ---- Quick entry of the barcode box ----------------------------------------------------------

// A text of at most two characters that is a code (BM) of the list, found without regard to case;
// *foundRow is its row.
bool LocateShortCode(const QString &text, const RowSet &list, int *foundRow = nullptr);
// "+" followed by a number of at most 12 characters: the quantity of the current line.
bool IsSignedText(const QString &text, Decimal *quantity = nullptr);
// A number of at most 12 characters with a decimal point: the price DJ of the current line.
bool IsDecimalText(const QString &text, Decimal *price = nullptr);

// ---- Number routines -------------------------------------------------------------------------

// A non-empty text that reads as a number.
bool IsNumber(const QString &text);
// The value with `decimals` places (no leading blanks); the empty text for 0 unless forced.
QString FormatNumber(int width, int decimals, bool force, const Decimal &value);

struct PackageSplit {
    Decimal packages;
    Decimal loose;
};
// Whole packages and loose units of a line's SL by the device's MJSL in BM_SP.
PackageSplit SplitPackages(Connection &db, const RowSet &lines, int row);
PackageSplit SplitPackages(const Decimal &quantity, const Decimal &unitsPerPackage);

// The amount in Chinese capital numerals ("壹佰元整", "负伍元伍角整"). Amounts of more than
// fifteen digits of fen are refused with ServiceError.
QString AmountInCapitals(const Decimal &value);

} // namespace meddesk
