#include "services/StoredNumbers.h"

#include "base/Messages.h"
#include "base/Rounding.h"

#include <stdexcept>

namespace meddesk {

namespace {

int significantDigits(const Decimal &value)
{
    Int128 m = value.mantissa() < 0 ? -value.mantissa() : value.mantissa();
    if (m == 0)
        return 0;
    // The canonical form has no trailing zeros after the point; an integer's do not count.
    while (value.scale() == 0 && m % 10 == 0)
        m /= 10;
    int n = 0;
    for (; m > 0; m /= 10)
        ++n;
    return n;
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

QVariant StoredValue(const ColumnDef *column, const QVariant &value)
{
    if (!column || !value.isValid() || value.isNull() || column->fieldType() != FieldType::Number)
        return value;
    bool ok = false;
    const Decimal d = Decimal::fromVariant(value, &ok);
    if (!ok)
        return value;
    const std::optional<Decimal> stored = StoredNumber(*column, d);
    if (!stored)
        throw NumberRangeError(StoredRangeMessage(*column, d));
    return QVariant::fromValue(*stored);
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
    const TableDef *def = Catalogue::builtIn().table(table);
    m_columns.reserve(columns.size());
    for (const QString &c : columns)
        m_columns.append(def ? def->column(c) : nullptr);
}

QVariant StoredRow::value(int index, const QVariant &value) const
{
    return StoredValue(index >= 0 && index < m_columns.size() ? m_columns[index] : nullptr, value);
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
