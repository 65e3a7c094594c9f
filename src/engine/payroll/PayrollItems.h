#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;

// Payroll items (GZ_XM) and income-tax brackets (GZ_SL).
//
// Item columns are positional: the items are taken in XH order; the i-th earning (KCXM "F") is
// stored in GZ_MX.Fi, the j-th deduction (KCXM "T") in GZ_MX.Kj. The sheet's column names reach
// SQL only from the fixed lists below.

inline constexpr int kPayrollEarningSlots = 30;   // F1 .. F30
inline constexpr int kPayrollDeductionSlots = 20; // K1 .. K20
const QStringList &PayrollEarningColumns();
const QStringList &PayrollDeductionColumns();

inline const QString kTooManyEarningsText = QStringLiteral("应发项目最多只能有30个！");
inline const QString kTooManyDeductionsText = QStringLiteral("扣除项目最多只能有20个！");

// An amount as stored (numeric(18,4)): rounded to 4 places; null when empty.
QVariant PayrollSqlAmount(const QVariant &value);

struct PayrollItem {
    QString column; // F1.., K1..
    QString name;   // XM
    bool deduction = false;
    bool shown = true;
};

// The sheet's columns as the items define them.
struct PayrollLayout {
    QList<PayrollItem> earnings;
    QList<PayrollItem> deductions;
    // ND, YF, BM, MC, F1..Fn, YFXMHJ, K1..Km, SDS, KCXMHJ, SFGZ, FYLX.
    QStringList selectColumns() const;
    // The numeric columns: the select list without ND, YF, BM, MC and FYLX.
    QStringList amountColumns() const;
};

// The layout of the stored items; more items of a kind than its columns throw ServiceError.
PayrollLayout LoadPayrollLayout(Connection &db);
// The layout of items as edited (XH, XM, KCXM, SHOW rows); throws like LoadPayrollLayout.
PayrollLayout PayrollLayoutOf(const RowSet &items);

// ---- The item dialog ----
RowSet LoadPayrollItems(Connection &db);      // XH, XM, KCXM, SHOW by XH
void FillNewPayrollItem(RowSet &items, int row); // KCXM "F", SHOW "T"
// The first row in `order` without XH ("序号", winning) or XM ("项目名称"): its row and field;
// row -1 when every row is filled.
struct MissingItemField {
    int row = -1;
    QString field;
};
MissingItemField CheckPayrollItems(const RowSet &items, const QList<int> &order);
// Replaces the stored items by the rows, in one transaction; more items of a kind than its
// columns throw ServiceError before anything is written.
void SavePayrollItems(Connection &db, const RowSet &items);

// ---- The tax table ----
RowSet LoadTaxBrackets(Connection &db);        // JS, SX, XX, SL, SSKCS by JS
void FillNewTaxBracket(RowSet &brackets, int row); // JS = the rows there were + 1
void SaveTaxBrackets(Connection &db, const RowSet &brackets);

// One bracket: SX is its lower bound, XX its upper bound (0: open). A null bound never matches.
struct TaxBracket {
    std::optional<Decimal> sx;
    std::optional<Decimal> xx;
    Decimal sl;
    Decimal sskcs;
};
// The brackets ordered by SX, then JS: overlapping brackets answer by the first of them.
QList<TaxBracket> LoadTaxTable(Connection &db);

// The income tax of a taxable amount (GetSDS): 0 when the amount is not above 0 or the tax is
// off; else amount × SL / 100 − SSKCS of the first bracket with SX ≤ amount and (XX ≥ amount or
// XX = 0), no bracket counting as rate and deduction 0, rounded to cents half to even.
Decimal IncomeTax(const QList<TaxBracket> &table, const Decimal &amount, bool taxOn);

} // namespace meddesk
