#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace meddesk {

class Connection;

// The balance basis the ledgers, the balance table, the trial balance and the statements share:
// date ranges within one year, the audited opening account document of the year, the audited
// vouchers by the level column of an account, and the balance on the account's own side.

inline const QString kCrossYearText = QStringLiteral("日期范围不能跨年度！");

// A report's date range: before the period = [year start, from), the period = [from, to], the
// to date's whole day included.
struct BalanceRange {
    QDate from;
    QDate to;
    int year() const { return from.year(); }
    // The bound values: year start, from, the day after `to` (as the exclusive end).
    QVariant yearStart() const;
    QVariant periodStart() const;
    QVariant periodEnd() const;
};
// False after "日期范围不能跨年度！" when the two dates lie in different years.
bool CheckBalanceRange(const BalanceRange &range);

// The level column of an account's voucher lines by its CC: KM1BM for 0, KM2BM for 1, KM3BM for
// 2 and deeper.
QString LevelColumn(int level);

// Debit minus credit for "借", else credit minus debit.
Decimal SideBalance(const QString &direction, const Decimal &debit, const Decimal &credit);
// The direction shown for a balance: the account's own, "平" for 0.
QString BalanceDirectionText(const QString &direction, const Decimal &balance);

// A sum of stored voucher or opening amounts read back: the file kind adds its numbers as binary
// doubles, so the sum is rounded to the amounts' four stored places, which makes it exact.
Decimal StoredSum(const RowSet &rows, int row, QStringView column);

struct Movement {
    Decimal debit;
    Decimal credit;
};

// An auxiliary item narrowing an account's lines: the line column (DWBM, BMBM, YGBM) and code.
struct AuxFilter {
    QString column;
    QString code;
};

enum class MovementSpan { BeforePeriod, Period, YearToDate };

// The audited voucher lines of one account (its code at its level), in a span of the range,
// optionally narrowed to an item; "JZ" transfer vouchers left out when asked; with `deepByCode`
// an account below the third level is found by KMBM (the profit statement).
Movement AccountMovement(Connection &db, const QString &code, int level, const BalanceRange &range, MovementSpan span,
                         const std::optional<AuxFilter> &item = std::nullopt, bool withoutTransfers = false,
                         bool deepByCode = false);

// The audited voucher lines of a span grouped by path: KM1BM, KM2BM, KM3BM, JF, DF.
RowSet PathMovements(Connection &db, const BalanceRange &range, MovementSpan span, bool withoutTransfers = false);

// The opening figures of an account read directly: the sums of NC_JF, NC_DF, LJ_JF, LJ_DF over the
// audited opening lines of the year whose KMBM is the code (the account code followed by an item
// code when one is chosen).
struct OpeningFigures {
    Decimal ncJf, ncDf, ljJf, ljDf;
};
OpeningFigures DirectOpeningFigures(Connection &db, int year, const QString &kmbm);

// ---- The trial balance ----

inline const QString kTrialTotalCode = QStringLiteral("99999");
inline const QString kTrialTotalName = QStringLiteral("合 计");

// The trial balance of a range: the first-level accounts with their balance at enabling (YE of
// the year's opening document) plus the vouchers from the year start before the period, the
// period's movements and the closing balance, each balance in the column of the account's
// direction; accounts with vouchers only are appended; the total row "99999" "合 计" last.
// Columns KMBM, KMMC, FX, QCJFYE, QCDFYE, BQJFJE, BQDFJE, QMJFYE, QMDFYE; the computed balances
// show 0, the period columns and the totals stay empty when 0. The caller checks the year rule.
RowSet TrialBalanceRows(Connection &db, const BalanceRange &range);

// ---- The account balance table ----

// Every account in use (categories left out) in code order: KMBM, KMMC (indented two blanks per
// level), KMFX, KMCC, then debit and credit of the year-start balance (NCYE), the movements before
// the period (QCFS: those before enabling plus the vouchers from the year start), the balance at
// the period's start (QCYE), the period's movements (BQFS), the closing balance (QMYE) and the
// year's accumulation (BNLJ); each path's sums added to every level's row, the balances on the
// account's side only, amounts of 0 empty. Rows the opening loader added have no level (KMCC null).
RowSet BalanceTableRows(Connection &db, const BalanceRange &range);
// The rows the filter shows: a level below `maxLevel` ("1" first-level only, ..., "3" all) and, for
// a node other than "%", a code beginning with the node's code; rows without a level never.
QList<int> BalanceTableShown(const RowSet &rows, int maxLevel, const QString &node);

// ---- The profit statement ----

// The profit statement of a range over its definition GG_LRB, rows in ID order (ID, XM, HC, KMBM,
// YSF, BQ, LJ): an account row's audited non-"JZ" movements at its level over the period and the
// year to date; "+" gives credit − debit (the year adding NC and LJ_DF of the opening list), any
// other operator debit − credit (adding NC and LJ_JF), added to or subtracted from the running
// results; a "=" row shows the running results; zeros empty. The caller checks the year rule.
RowSet ProfitStatementRows(Connection &db, const BalanceRange &range);

} // namespace meddesk
