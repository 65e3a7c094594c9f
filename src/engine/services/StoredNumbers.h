#pragma once

#include "base/Decimal.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Dialect.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace meddesk {

// What a numeric(p,s) column stores, the same on both kinds: the value rounded half away from
// zero to s decimals, with at most p − s digits before the point and at most 15 significant
// digits (what a SQLite REAL keeps exactly). Every engine write of a number goes through here, so
// neither kind cuts or keeps what the other would not.
inline constexpr int kStoredSignificantDigits = 15;

// A number a column cannot store; the text is the caption's range message.
class NumberRangeError : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// The stored form of a value for a numeric column; nothing when it is out of range.
std::optional<Decimal> StoredNumber(const ColumnDef &column, const Decimal &value);
// "[caption]的值[value]超出允许范围！" with the column's caption (its name when it has none).
QString StoredRangeMessage(const ColumnDef &column, const Decimal &value);

// The value to bind for a column: a number (Decimal, integer, double or numeric text) of a numeric
// column in its stored form, NumberRangeError when out of range; null, other values and other
// columns (or no column) unchanged.
QVariant StoredValue(const ColumnDef *column, const QVariant &value);

// A number expression for a numeric column of the built-in catalogue on the column's grid
// (Dialect::rounded at its scale): the right side of every relative change "X = X + ?" and the
// side of a test against a stored number. Table and column come from the caller's fixed lists.
QString StoredExpression(const Dialect &dialect, const QString &table, const QString &column, const QString &expr);
// "X = X + ?" (or "- ?", `sign`) of such a column, a null X counting as 0, on the column's grid.
QString StoredChange(const Dialect &dialect, const QString &table, const QString &column, QChar sign);

// The stored values of one row of a catalogued table, by column name; the columns are looked up
// once. A table or column the built-in catalogue does not know passes its values unchanged.
class StoredRow {
public:
    explicit StoredRow(const QString &table, const QStringList &columns);
    // The values in the order of the columns given.
    QVariantList values(const QVariantList &values) const;
    QVariant value(int index, const QVariant &value) const;

private:
    QList<const ColumnDef *> m_columns; // null for a column that is not numeric
};

} // namespace meddesk
