#include "services/StoredNumbers.h"

#include "base/Messages.h"
#include "base/Rounding.h"

#include <limits>
#include <stdexcept>

namespace meddesk {

namespace {

// The digits of m > 0, an integer's trailing zeros not counted.
template <typename Int>
int digitsOf(Int m, bool integer)
{
    while (integer && m % 10 == 0)
        m /= 10;
    int n = 0;
    for (; m > 0; m /= 10)
        ++n;
    return n;
}

int significantDigits(const Decimal &value)
{
    const Int128 m = value.mantissa() < 0 ? -value.mantissa() : value.mantissa();
    if (m == 0)
        return 0;
    // The canonical form has no trailing zeros after the point; an integer's do not count.
    // Within 64 bits the digits are counted by 64-bit division (the 128-bit one is a call).
    if (m <= static_cast<Int128>(std::numeric_limits<quint64>::max()))
        return digitsOf(static_cast<quint64>(m), value.scale() == 0);
    return digitsOf(m, value.scale() == 0);
}

} // namespace

std::optional<Decimal> StoredNumber(const ColumnDef &column, const Decimal &value)
{
    const int scale = std::max(0, column.scale);
    const Decimal r = value.rounded(scale);
    const int precision = column.width > 0 ? column.width : 18;
    if (r.integerDigits() > precision - scale || significantDigits(r) > kStoredSignificantDigits)
        return std::nullopt;
    return r;
}

QString StoredRangeMessage(const ColumnDef &column, const Decimal &value)
{
    return formatMessage(kRangeMessage, {column.caption.isEmpty() ? column.name : column.caption,
                                         value.rounded(std::max(0, column.scale)).toString()});
}

namespace {

// StoredValue of a value that is not null for a column known to be numeric.
QVariant StoredOfNumberColumn(const ColumnDef &column, const QVariant &value)
{
    bool ok = false;
    const Decimal d = Decimal::fromVariant(value, &ok);
    if (!ok)
        return value;
    const std::optional<Decimal> stored = StoredNumber(column, d);
    if (!stored)
        throw NumberRangeError(StoredRangeMessage(column, d));
    return QVariant::fromValue(*stored);
}

} // namespace

QVariant StoredValue(const ColumnDef *column, const QVariant &value)
{
    if (!column || !value.isValid() || value.isNull() || column->fieldType() != FieldType::Number)
        return value;
    return StoredOfNumberColumn(*column, value);
}

QString StoredExpression(const Dialect &dialect, const QString &table, const QString &column, const QString &expr)
{
    const TableDef *def = Catalogue::builtIn().table(table);
    const ColumnDef *c = def ? def->column(column) : nullptr;
    if (!c || c->type != u"numeric")
        throw std::invalid_argument("not a numeric column of the catalogue: " + (table + u'.' + column).toStdString());
    return dialect.rounded(expr, c->scale);
}

QString StoredChange(const Dialect &dialect, const QString &table, const QString &column, QChar sign)
{
    return column + QStringLiteral(" = ")
           + StoredExpression(dialect, table, column, QStringLiteral("coalesce(%1, 0) %2 ?").arg(column, sign));
}

StoredRow::StoredRow(const QString &table, const QStringList &columns)
{
    // Only the numeric columns change a value: the others are kept as none, their type found once.
    const TableDef *def = Catalogue::builtIn().table(table);
    m_columns.reserve(columns.size());
    for (const QString &c : columns) {
        const ColumnDef *column = def ? def->column(c) : nullptr;
        m_columns.append(column && column->fieldType() == FieldType::Number ? column : nullptr);
    }
}

QVariant StoredRow::value(int index, const QVariant &value) const
{
    const ColumnDef *column = index >= 0 && index < m_columns.size() ? m_columns[index] : nullptr;
    if (!column || !value.isValid() || value.isNull())
        return value;
    return StoredOfNumberColumn(*column, value);
}

QVariantList StoredRow::values(const QVariantList &values) const
{
    QVariantList out;
    out.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        out.append(value(i, values[i]));
    return out;
}

} // namespace meddesk
