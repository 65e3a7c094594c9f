#pragma once

#include <QString>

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

} // namespace meddesk
