/*
 * Keeps each user's column settings and frozen-column count in GG_TB_GS and GG_TB_LS, merges them
 * with a grid's designed columns, and works out sorted row orders. ResolveGridLayout touches no
 * database: a caller loads the rows and the count first and passes them in. Stored rows are tied
 * to columns by index alone, so changing the order of the designed columns moves old settings onto
 * other columns. Sorting is separate from all this and returns row indexes, leaving the RowSet as
 * it was.
 */
#include "services/GridLayout.h"

#include "base/DateText.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace meddesk {

bool IsCostColumn(const QString &field, const QString &extraCostColumns)
{
    // Returns before an empty name could be searched for as "[]".
    if (field.isEmpty())
        return false;
    // The brackets force a whole-name match: "XSML" is looked up as "[XSML]", while a bare "JJ"
    // would also be found inside "CBJJ".
    const QString item = u'[' + field + u']';
    return (kCostColumns + extraCostColumns).contains(item, Qt::CaseInsensitive);
}

QList<GridLayoutRow> LoadGridLayout(Connection &db, const QString &userCode, const QString &gridKey)
{
    const RowSet rs = db.select(QStringLiteral("select XH, DisplayName_Old, DisplayName_New, DisplayWidth, AllowDisplay "
                                               "from GG_TB_GS where CZYBM = ? and BBName = ? order by XH"),
                                {userCode, gridKey});
    QList<GridLayoutRow> rows;
    rows.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r) {
        GridLayoutRow row;
        row.xh = static_cast<int>(rs.integer(r, u"XH"));
        row.displayNameOld = rs.text(r, u"DisplayName_Old");
        row.displayNameNew = rs.text(r, u"DisplayName_New");
        row.displayWidth = static_cast<int>(rs.integer(r, u"DisplayWidth"));
        // Only the exact text "T" shows the column; other text hides it.
        row.allowDisplay = rs.text(r, u"AllowDisplay") == u"T";
        rows.append(row);
    }
    return rows;
}

std::optional<int> LoadFrozenColumns(Connection &db, const QString &userCode, const QString &gridKey)
{
    const RowSet rs = db.select(QStringLiteral("select LS from GG_TB_LS where CZYBM = ? and BBName = ?"), {userCode, gridKey});
    // No row and a stored 0 stay distinct here, though ResolveGridLayout leaves frozenColumns
    // unset for both.
    if (rs.isEmpty())
        return std::nullopt;
    return static_cast<int>(rs.integer(0, u"LS"));
}

void SaveGridLayout(Connection &db, const QString &userCode, const QString &gridKey, const QList<GridLayoutRow> &rows,
                    std::optional<int> frozenColumns)
{
    // The delete and the inserts belong to one transaction, because a failure between them would
    // otherwise cost the user the old layout.
    Transaction tx(db);
    db.execute(QStringLiteral("delete from GG_TB_GS where CZYBM = ? and BBName = ?"), {userCode, gridKey});
    if (!rows.isEmpty()) {
        auto insert = db.prepare(QStringLiteral("insert into GG_TB_GS(CZYBM, BBName, XH, DisplayName_Old, DisplayName_New, "
                                                "DisplayWidth, AllowDisplay) values(?, ?, ?, ?, ?, ?, ?)"));
        for (const GridLayoutRow &r : rows)
            insert.exec({userCode, gridKey, r.xh, r.displayNameOld, r.displayNameNew, r.displayWidth,
                         r.allowDisplay ? QStringLiteral("T") : QStringLiteral("F")});
    }
    // Tests presence, not value: a count of 0 is stored, while no count leaves the GG_TB_LS row
    // untouched.
    if (frozenColumns) {
        db.execute(QStringLiteral("delete from GG_TB_LS where CZYBM = ? and BBName = ?"), {userCode, gridKey});
        db.execute(QStringLiteral("insert into GG_TB_LS(CZYBM, BBName, LS) values(?, ?, ?)"), {userCode, gridKey, *frozenColumns});
    }
    tx.commit();
}

ColumnKind ColumnKindOf(FieldType type)
{
    // Date and Time never result from a FieldType; they come only from the catalogue type below.
    switch (type) {
    case FieldType::Number:
        return ColumnKind::Decimal;
    case FieldType::Integer:
        return ColumnKind::Integer;
    case FieldType::DateTime:
        return ColumnKind::DateTime;
    case FieldType::Binary:
        return ColumnKind::Binary;
    case FieldType::Text:
        break;
    }
    return ColumnKind::Text;
}

ColumnKind ColumnKindOfCatalogueType(const QString &lx)
{
    const QString t = lx.trimmed().toLower();
    // Prefixes are compared because a type may carry a size, as in "numeric(18,2)".
    if (t.startsWith(u"numeric") || t.startsWith(u"decimal") || t.startsWith(u"float") || t.startsWith(u"money"))
        return ColumnKind::Decimal;
    if (t.startsWith(u"int") || t == u"identity" || t == u"smallint" || t == u"bigint")
        return ColumnKind::Integer;
    if (t.startsWith(u"datetime"))
        return ColumnKind::DateTime;
    if (t == u"date")
        return ColumnKind::Date;
    if (t == u"time")
        return ColumnKind::Time;
    if (t == u"image")
        return ColumnKind::Binary;
    return ColumnKind::Text;
}

ResolvedGridLayout ResolveGridLayout(const QList<GridColumnDesign> &columns, const DecimalFormats &decimals,
                                     bool withGridKey, const QList<GridLayoutRow> &layout,
                                     std::optional<int> storedFrozenColumns, bool hideCost,
                                     const QString &extraCostColumns)
{
    ResolvedGridLayout out;
    const int count = static_cast<int>(columns.size());
    // With 8 columns a stored 3 is taken; 0, -1 and 8 leave the result unset. This happens with or
    // without a grid key.
    if (storedFrozenColumns && *storedFrozenColumns > 0 && *storedFrozenColumns < count)
        out.frozenColumns = *storedFrozenColumns;
    // Holds pointers into `layout`, which has to stay unchanged while they are used. When an index
    // occurs twice the first row wins, and without a grid key the map stays empty.
    QHash<int, const GridLayoutRow *> byIndex;
    if (withGridKey)
        for (const GridLayoutRow &r : layout)
            if (!byIndex.contains(r.xh))
                byIndex.insert(r.xh, &r);
    out.columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        const GridColumnDesign &c = columns[i];
        GridColumnOutcome o;
        o.visible = c.visible;
        if (c.kind == ColumnKind::Decimal) {
            o.decimals = decimals.displayDecimals(c.field);
            o.displayFormat = DecimalFormats::formatFor(*o.decimals);
            o.rightAlignTitle = true;
        } else if (c.kind == ColumnKind::Date) {
            o.displayFormat = QStringLiteral("YYYY-MM-DD");
        }
        // A stored row replaces the designed visibility and sets the width even when it is 0; only
        // the caption needs a non-empty value to count.
        if (const GridLayoutRow *row = byIndex.value(i, nullptr)) {
            o.width = row->displayWidth;
            o.visible = row->allowDisplay;
            if (!row->displayNameNew.isEmpty())
                o.caption = row->displayNameNew;
        }
        // Comes after the user's row so that a stored "show" cannot bring a cost column back. It
        // only hides, never shows.
        if (hideCost && IsCostColumn(c.field, extraCostColumns))
            o.visible = false;
        out.columns.append(o);
    }
    return out;
}

namespace {

int compareValues(const QVariant &a, const QVariant &b, FieldType type)
{
    // Null and the empty string count as the same empty value, so two of them tie and one alone
    // sorts before a real value.
    const bool an = a.isNull() || (a.metaType().id() == QMetaType::QString && a.toString().isEmpty());
    const bool bn = b.isNull() || (b.metaType().id() == QMetaType::QString && b.toString().isEmpty());
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Number: {
        const auto c = Decimal::fromVariant(a) <=> Decimal::fromVariant(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Integer: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::DateTime: {
        const QDateTime x = DateTimeFromVariant(a), y = DateTimeFromVariant(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // SortedRowOrder handles Text itself, so from there this serves Binary, whose non-empty values
    // tie and keep their order.
    default:
        return 0;
    }
}

} // namespace

QList<int> SortedRowOrder(const RowSet &rowSet, int column, bool descending, QList<int> rows)
{
    if (column < 0 || column >= rowSet.columnCount())
        return rows;
    const FieldType type = rowSet.columns()[column].type;
    // Descending flips the test instead of reversing the finished list, so ties keep their
    // incoming order both ways. Rows 4, 1, 7 with values 5, 9, 5 become 4, 7, 1 ascending and 1,
    // 4, 7 descending; empty values then come last.
    auto ordered = [descending](int c) { return descending ? c > 0 : c < 0; };
    if (type == FieldType::Text) {
        // Chinese collation (pinyin order), through precomputed sort keys.
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        // Each key travels with its row index, since the sort moves the pairs and the indexes are
        // copied back afterwards.
        QList<std::pair<int, QCollatorSortKey>> keyed;
        keyed.reserve(rows.size());
        for (int r : rows)
            keyed.append({r, collator.sortKey(rowSet.value(r, column).toString())});
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &x, const auto &y) { return ordered(x.second.compare(y.second)); });
        for (qsizetype i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].first;
        return rows;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int x, int y) { return ordered(compareValues(rowSet.value(x, column), rowSet.value(y, column), type)); });
    return rows;
}

} // namespace meddesk
