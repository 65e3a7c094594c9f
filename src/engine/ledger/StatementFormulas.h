#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace meddesk {

// The formulas of the balance sheet's lines (GG_ZCFZB.GS1, GS2): line numbers each preceded by
// "H", joined by "+" and "-" ("H4-H5"); a first term without a sign adds. The text is parsed into
// line numbers and signs and evaluated in memory; it never reaches SQL.

struct FormulaTerm {
    int line = 0;
    int sign = 1; // +1 or -1
};
// The terms of a formula; nullopt for any other text (a term that is not "H" and a whole number,
// a sign missing between terms, an empty term). Blanks are ignored.
std::optional<QList<FormulaTerm>> ParseStatementFormula(const QString &text);

inline const QString kBadFormulaPattern = QStringLiteral("第[%s]行[%s]的计算公式[%s]不正确！\n\n公式只能由\"H\"加行次，用\"+\"或\"-\"连接而成，例如：H4-H5");
// The first refusal among the rows of a definition (ID, KMMC1, GS1, KMMC2, GS2), naming the row,
// the line's name and the formula; empty when every formula parses.
QString CheckStatementFormulas(const RowSet &definition);

// The four line tables of one side, indexed by line number 1..size.
struct StatementLineTables {
    QList<Decimal> nc, jf, df, ye;
    explicit StatementLineTables(int size = 0);
    int size() const { return static_cast<int>(nc.size()); }
    // Stores a line's four figures; a line number outside the tables writes nothing.
    void store(int line, const Decimal &ncValue, const Decimal &jfValue, const Decimal &dfValue, const Decimal &yeValue);
};

struct StatementFigures {
    Decimal nc, jf, df, ye;
};
// The terms over the tables: a line outside them, or not yet computed, counts as 0.
StatementFigures EvaluateStatementFormula(const QList<FormulaTerm> &terms, const StatementLineTables &tables);

class Connection;

// The side of an account code: 1 for codes beginning "1" or "4", 2 for "2" or "3", 0 otherwise.
int BalanceSheetSide(const QString &code);
// Whether a line's account list (codes joined by ",") holds the code as one whole entry.
bool AccountListHolds(const QString &list, const QString &code);

// The balance sheet as of a date over its definition GG_ZCFZB, rows in ID order with NC, JF, DF, YE
// and FX of each side (NC1 ... FX1, NC2 ... FX2): the year-to-date movements of each voucher path
// to the first line of its side whose list holds the path's first non-empty matching level, the
// opening figures of the year's list to the first line holding each account (the last account's
// direction), then side 1 and side 2 in ID order: a plain line's figures and its balance by
// direction go into the line tables at its number; a formula line evaluates its terms over the
// tables and also stores its results at its own number. Zeros empty.
RowSet BalanceSheetRows(Connection &db, const QDate &asOf);

// ---- The two statements' definitions ----

// ReloadDefinition: every field of the definition whose text is "0" emptied (line numbers 0 of
// headings show empty, an account "0" names none).
void EmptyZeroTexts(RowSet &rows);

enum class StatementKind { Profit, BalanceSheet };
// The definition the dialog edits, by ID: GG_LRB (ID, KMBM, XM, HC, YSF) or GG_ZCFZB (ID, KMBM1,
// KMMC1, HC1, GS1, KMBM2, KMMC2, HC2, GS2).
RowSet LoadStatementDefinition(Connection &db, StatementKind kind);
// Writes the edited columns of every row by ID in one transaction. The balance sheet's formulas
// are checked first: a refusal throws ServiceError with the text of CheckStatementFormulas and
// writes nothing; a database failure throws DbError after the rollback.
void SaveStatementDefinition(Connection &db, StatementKind kind, const RowSet &rows);

} // namespace meddesk
