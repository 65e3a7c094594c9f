#include "reports/ResultTable.h"

#include "reports/ReportDefinition.h"
#include "services/Pinyin.h"

#include <algorithm>
#include <numeric>

namespace meddesk {

namespace {

bool isEmptyCell(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString cellText(const QVariant &v)
{
    if (isEmptyCell(v))
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

// Empty before any value; decimals and integers by value, the rest as text.
int compareCells(const QVariant &a, const QVariant &b)
{
    const bool ea = isEmptyCell(a), eb = isEmptyCell(b);
    if (ea || eb)
        return ea == eb ? 0 : (ea ? -1 : 1);
    if (a.metaType() == QMetaType::fromType<Decimal>() && b.metaType() == QMetaType::fromType<Decimal>()) {
        const auto c = a.value<Decimal>() <=> b.value<Decimal>();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int) {
        const long long x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(cellText(a), cellText(b));
}

} // namespace

ResultTable::ResultTable(QList<RowSetColumn> columns, QStringList keyColumns)
    : m_rows(std::move(columns)), m_keys(std::move(keyColumns))
{
    for (const QString &k : m_keys)
        m_keyIndex << m_rows.indexOf(k);
}

void ResultTable::clear()
{
    m_rows.clearRows();
    m_index.clear();
}

QString ResultTable::keyOf(const QVariantList &key) const
{
    if (key.size() == 1)
        return cellText(key.first());
    QStringList parts;
    for (const QVariant &v : key)
        parts << cellText(v);
    return parts.join(QChar(0x1f));
}

QString ResultTable::keyOfRow(int row) const
{
    QVariantList key;
    for (int c : m_keyIndex)
        key << (c >= 0 ? m_rows.value(row, c) : QVariant());
    return keyOf(key);
}

void ResultTable::reindex()
{
    m_index.clear();
    for (int r = 0; r < m_rows.rowCount(); ++r)
        m_index.insert(keyOfRow(r), r);
}

int ResultTable::findOrAppend(const QVariantList &key)
{
    const QString k = keyOf(key);
    if (const auto it = m_index.constFind(k); it != m_index.constEnd())
        return *it;
    const int row = m_rows.appendRow();
    for (int i = 0; i < m_keyIndex.size() && i < key.size(); ++i)
        if (m_keyIndex[i] >= 0)
            m_rows.setValue(row, m_keyIndex[i], key[i]);
    m_index.insert(k, row);
    return row;
}

void ResultTable::add(int row, int column, const Decimal &amount)
{
    const QVariant &v = m_rows.value(row, column);
    const Decimal now = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                        : isEmptyCell(v)                                ? Decimal()
                                                                        : Decimal::fromVariant(v);
    m_rows.setValue(row, column, QVariant::fromValue(now + amount));
}

void ResultTable::keepRows(const std::function<bool(const RowSet &, int)> &keep)
{
    for (int r = m_rows.rowCount() - 1; r >= 0; --r)
        if (!keep(m_rows, r))
            m_rows.removeRow(r);
    reindex();
}

int ResultTable::appendTotals(const ReportTotals &totals, bool labelColumnShown)
{
    if (!totals.enabled)
        return -1;
    QList<int> figures;
    for (int c = 0; c < m_rows.columnCount(); ++c)
        if (m_rows.columns()[c].type == FieldType::Number && !m_keyIndex.contains(c))
            figures << c;
    QList<Decimal> sums(figures.size());
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        for (int i = 0; i < figures.size(); ++i) {
            const QVariant &v = m_rows.value(r, figures[i]);
            if (isEmptyCell(v))
                continue;
            const Decimal d = Decimal::fromVariant(v);
            sums[i] += d;
            if (d.isZero() && !totals.keepZeros)
                m_rows.setValue(r, figures[i], QVariant());
        }
    }
    const int row = m_rows.appendRow();
    const int label = m_rows.indexOf(labelColumnShown ? totals.labelColumn : totals.fallbackColumn);
    if (label >= 0)
        m_rows.setValue(row, label, totals.label);
    for (int i = 0; i < figures.size(); ++i)
        if (!sums[i].isZero() || totals.keepZeros)
            m_rows.setValue(row, figures[i], QVariant::fromValue(sums[i]));
    m_index.insert(keyOfRow(row), row);
    return row;
}

void ResultTable::sortByKey()
{
    QList<int> order(m_rows.rowCount());
    std::iota(order.begin(), order.end(), 0);
    // The leading text keys are compared through their texts taken once per row, the rest by value.
    QList<int> textKeys, otherKeys;
    for (int c : m_keyIndex)
        if (c >= 0)
            (m_rows.columns()[c].type == FieldType::Text && otherKeys.isEmpty() ? textKeys : otherKeys) << c;
    QList<QStringList> texts(m_rows.rowCount());
    for (int r = 0; r < m_rows.rowCount(); ++r)
        for (int c : textKeys)
            texts[r] << cellText(m_rows.value(r, c));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int i = 0; i < textKeys.size(); ++i) {
            const QString &x = texts[a][i], &y = texts[b][i];
            if (x.isEmpty() != y.isEmpty())
                return x.isEmpty();
            const int cmp = QString::compare(x, y);
            if (cmp != 0)
                return cmp < 0;
        }
        for (int c : otherKeys) {
            const int cmp = compareCells(m_rows.value(a, c), m_rows.value(b, c));
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
    RowSet sorted(m_rows.columns());
    for (int r : order)
        sorted.appendRow(m_rows.row(r));
    m_rows = std::move(sorted);
    reindex();
}

void ResultTable::rank(const QString &valueColumn, const QString &rankColumn)
{
    const int v = m_rows.indexOf(valueColumn), k = m_rows.indexOf(rankColumn);
    if (v < 0 || k < 0)
        return;
    QList<int> order(m_rows.rowCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareCells(m_rows.value(a, v), m_rows.value(b, v)) > 0; });
    for (int i = 0; i < order.size(); ++i)
        m_rows.setValue(order[i], k, i + 1);
}

int ResultTable::gbkSize(const QString &text)
{
    return static_cast<int>(ToGbk(text).size());
}

} // namespace meddesk
