#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

namespace meddesk {

// Rows go to the database several to a statement: full statements of the widest width, the rest
// in powers of two, so that a few statement texts (each prepared once) serve any number of rows.
inline constexpr int kMaxRowsPerStatement = 64;
// Bound values per statement, well within both kinds' limits (SQLite 32,766, PostgreSQL 65,535).
inline constexpr int kMaxValuesPerStatement = 4096;

// The widest power of two, at most kMaxRowsPerStatement, whose rows of `valuesPerRow` values stay
// within kMaxValuesPerStatement (at least 1).
int BatchWidthFor(int valuesPerRow);

// Calls `run` for consecutive stretches of `count` rows, `maxWidth` (rounded down to a power of
// two) rows at most, the rest in falling powers of two.
void ForEachBatch(int count, const std::function<void(int first, int width)> &run,
                  int maxWidth = kMaxRowsPerStatement);

// `one` `times` over, joined by ", ".
QString Repeated(const QString &one, int times);

// The server kind takes many rows in one statement as one array per column, unnested: a
// statement text serves any number of rows and the server reads each array at once rather than
// a value expression per cell. Rows per statement:
inline constexpr int kMaxRowsPerArray = 1024;
// The array type a column of catalogue type `lx` travels in ("text[]", "numeric[]", ...): no
// length or scale, so that the column's own type checks each value as a value list would; empty
// for a type that cannot travel so (binary).
QString ServerArrayType(const QString &lx);
// Values in their bound form (Dialect::bindValue) as the text of a server array, nulls as NULL.
QString ServerArrayText(const QVariantList &values);

} // namespace meddesk
