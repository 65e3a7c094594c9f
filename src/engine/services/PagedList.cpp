/*
 * Builds and runs the selects behind paged lists, and turns a search item and text into SQL
 * conditions with bound parameters. A SqlCondition carries its text and values together;
 * conditions are bracketed, joined with "and" and handed to the list functions, which add the
 * where clause. OpenPagedList pages by key comparison and FetchListRows by offset, while
 * PageInfoFor turns counts into the pager's label and button states. The field tables of partners
 * and goods feed the item lists, the column lookup and the filters alike, so these stay in step.
 */
#include "services/PagedList.h"

#include "sql/Connection.h"

#include <QRegularExpression>

#include <stdexcept>

namespace meddesk {

// Needed before joining a condition that contains "or": without brackets, "a or b" joined with "c"
// would read as a or (b and c). An empty condition stays empty, as "()" is not valid SQL. The kept
// count goes along because brackets do not change which rows match.
SqlCondition SqlCondition::bracketed() const
{
    if (isEmpty())
        return *this;
    SqlCondition out{u'(' + text.trimmed() + u')', params, keptCount};
    out.searchText = searchText;
    return out;
}

// The parameters are joined in the same order as the texts, which positional "?" markers require.
// No brackets are added here. When both sides hold text the kept count is dropped, since the
// joined condition may match fewer rows than the one it was made for.
SqlCondition SqlCondition::operator&&(const SqlCondition &other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    return {text.trimmed() + QStringLiteral(" and ") + other.text.trimmed(), params + other.params};
}

// Also takes a condition written to follow others: "and X = 1" loses its leading "and", in any
// letter case. An empty one gives no where clause at all.
QString JoinCondition(const QString &condition)
{
    QString c = condition.trimmed();
    if (c.isEmpty())
        return {};
    if (c.left(3).compare(QStringLiteral("and"), Qt::CaseInsensitive) == 0)
        c = c.mid(3);
    return QStringLiteral(" where ") + c;
}

// Names cannot be bound as parameters, so they are checked before they enter SQL text. "BM_SP"
// passes; "a.b" or a leading digit throws. The result refers to the argument itself and must not
// outlive it.
const QString &RequirePlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("not a plain SQL name: " + name.toStdString());
    return name;
}

// With paging forced and a limit of 100, stored sizes 0 and 500 both become 100, and 50 stays 50.
// Otherwise the stored size holds, where 0 makes OpenListPage read the whole list.
int EffectivePageSize(int storedPageSize, bool forcePaging, int limit)
{
    if (!forcePaging || limit <= 0)
        return qMax(0, storedPageSize);
    if (storedPageSize <= 0 || storedPageSize > limit)
        return limit;
    return storedPageSize;
}

namespace {

QString whereOf(const SqlCondition &c)
{
    return c.isEmpty() ? QString() : QStringLiteral(" where ") + c.bracketed().text;
}

} // namespace

RowSet OpenPagedList(Connection &db, const QString &table, const QString &keyColumn, int pageSize, int page,
                     const SqlCondition &condition, const QString &columnList, int &recordCount, int &pageCount)
{
    RowSet rows = OpenListPage(db, table, keyColumn, pageSize, page, condition, columnList);
    // An empty page sets both counts to 0 without a count query. When rows are found without
    // paging, neither count is written and the caller's values remain.
    if (rows.isEmpty()) {
        recordCount = 0;
        pageCount = 0;
    } else if (pageSize > 0) {
        recordCount = CountListRows(db, table, condition);
        // Rounds up: 101 rows at 50 per page give (101 + 49) / 50 = 3.
        pageCount = (recordCount + pageSize - 1) / pageSize;
    }
    return rows;
}

RowSet OpenListPage(Connection &db, const QString &table, const QString &keyColumn, int pageSize, int page,
                    const SqlCondition &condition, const QString &columnList)
{
    RequirePlainName(table);
    RequirePlainName(keyColumn);
    const Dialect &d = db.dialect();
    // Order and comparison both use the database's own text order, so that the key index serves
    // them and a page never skips or repeats a row.
    const QString key = d.quoteName(keyColumn);
    RowSet rows;
    if (pageSize > 0) {
        SqlCondition where = condition.bracketed();
        // Page 3 at 20 rows finds the largest of the first 40 keys and reads on above it. The key
        // must be unique: rows sharing the value at a page border would be left out. Past the last
        // page nothing lies above the maximum, so the result is empty.
        if (page > 1) {
            // The key must be above the largest key of the rows on the earlier pages.
            const QString before = QStringLiteral("select %1 as ID from %2%3 order by %4%5")
                                       .arg(key, table, whereOf(condition), key, d.limit(pageSize * (page - 1)));
            // The condition stands twice in the statement, outside and in the inner select, so its
            // parameters are bound twice, the outer ones first.
            SqlCondition after{QStringLiteral("%1 > (select max(X.ID) from (%2) X)").arg(key, before),
                               condition.params};
            where = where && after;
        }
        rows = db.select(QStringLiteral("select %1 from %2%3 order by %4%5")
                             .arg(columnList, table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where.text,
                                  key, d.limit(pageSize)),
                         where.params);
    } else {
        rows = db.select(QStringLiteral("select %1 from %2%3 order by %4").arg(columnList, table, whereOf(condition), key),
                         condition.params);
    }
    return rows;
}

int CountListRows(Connection &db, const QString &table, const SqlCondition &condition)
{
    RequirePlainName(table);
    // The kept statement runs without parameters, so it must contain no "?".
    if (!condition.keptCount.isEmpty())
        return db.scalar(condition.keptCount).toInt();
    return CountListRowsFrom(db, table, condition);
}

// The source goes into the statement as given, without the plain-name check of CountListRows, so
// it has to be fixed program text.
int CountListRowsFrom(Connection &db, const QString &source, const SqlCondition &condition)
{
    return db.scalar(QStringLiteral("select count(*) from %1%2").arg(source, whereOf(condition)), condition.params).toInt();
}

PageInfo PageInfoFor(int recordCount, int pageCount, int currentPage, int pageSize)
{
    PageInfo info;
    if (pageSize <= 0)
        return info;
    info.labelVisible = true;
    info.labelText = QStringLiteral("第%1页 共%2页 记录总数：%3").arg(currentPage).arg(pageCount).arg(recordCount);
    // With a single page the label shows, but the buttons keep their default state.
    if (pageCount <= 1)
        return info;
    if (currentPage <= 1) {
        info.nextEnabled = info.lastEnabled = true;
        return info;
    }
    info.firstEnabled = info.priorEnabled = true;
    info.nextEnabled = info.lastEnabled = currentPage < pageCount;
    return info;
}

namespace {

struct FilterField {
    QString item;
    QString column;
};

QList<FilterField> partnerFields(PartnerListKind kind)
{
    QList<FilterField> f{{QStringLiteral("编码"), QStringLiteral("BM")}, {QStringLiteral("名称"), QStringLiteral("MC")},
                         {QStringLiteral("地址"), QStringLiteral("DZ")}, {QStringLiteral("电话"), QStringLiteral("DH")},
                         {QStringLiteral("手机"), QStringLiteral("SJ")}, {QStringLiteral("传真"), QStringLiteral("CZ")},
                         {QStringLiteral("简拼"), QStringLiteral("JP")}};
    if (kind == PartnerListKind::Members) {
        f.append({QStringLiteral("卡号"), QStringLiteral("CARD")});
        f.append({QStringLiteral("状态"), QStringLiteral("STATE")});
    } else if (kind == PartnerListKind::Customers) {
        f.append({QStringLiteral("生日"), QStringLiteral("SR")});
    }
    return f;
}

const QList<FilterField> &goodsFields()
{
    static const QList<FilterField> f{
        {QStringLiteral("编码"), QStringLiteral("BM")},     {QStringLiteral("条码"), QStringLiteral("TM")},
        {QStringLiteral("名称"), QStringLiteral("MC")},     {QStringLiteral("简拼"), QStringLiteral("JP")},
        {QStringLiteral("型号规格"), QStringLiteral("XHGG")}, {QStringLiteral("材料名称"), QStringLiteral("CLMC")},
        {QStringLiteral("生产厂家"), QStringLiteral("SCCJ")}, {QStringLiteral("注册证号"), QStringLiteral("ZCZH")},
        {QStringLiteral("货位编号"), QStringLiteral("HWBH")}};
    return f;
}

QStringList itemsOf(const QList<FilterField> &fields)
{
    QStringList items{kFilterAll};
    for (const FilterField &f : fields)
        items << f.item;
    return items;
}

// An unknown item gives an empty name, for which filterSql returns no condition, leaving the list
// unfiltered.
QString columnOf(const QList<FilterField> &fields, const QString &item)
{
    for (const FilterField &f : fields)
        if (f.item == item)
            return f.column;
    return {};
}

// The search text as a literal "contains" pattern: like's own wildcards and the escape
// character are escaped.
QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The text 5% becomes %5\%%, where only the outer signs are wildcards.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return u'%' + escaped + u'%';
}

// `trigramColumns`: the columns the server's trigram index serves (see DeviceSearch.h).
SqlCondition filterSql(const QList<FilterField> &fields, const QString &item, const QString &text, const QString &alias,
                       const QStringList &trigramColumns = {})
{
    if (text.isEmpty())
        return {};
    QStringList columns;
    if (item == kFilterAll) {
        for (const FilterField &f : fields)
            columns << f.column;
    } else {
        const QString c = columnOf(fields, item);
        if (c.isEmpty())
            return {};
        columns << c;
    }
    const QString pattern = containsPattern(text);
    const QString prefix = alias.isEmpty() ? QString() : RequirePlainName(alias) + u'.';
    SqlCondition out;
    QStringList parts;
    // Capitals on both sides match regardless of case; a text without case is matched as it is,
    // which spares the database a copy of every value it reads.
    const QString form = IsCaseFreeText(text) ? QStringLiteral("%1%2 like ? escape '\\'")
                                        : QStringLiteral("upper(%1%2) like upper(?) escape '\\'");
    // A text of fewer than three characters has no trigram: a plan the server kept from a longer
    // text would read the whole trigram index for it, so such a column is matched as an
    // expression the index does not serve (the same values: a null stays null).
    const bool noTrigram = text.toUcs4().size() < 3 && IsCaseFreeText(text);
    // Each column has its own "?", so the pattern is appended once per column. The result is an
    // "or" chain without brackets; callers bracket it before joining.
    for (const QString &c : columns) {
        parts << form.arg(prefix, noTrigram && trigramColumns.contains(c) ? c + QStringLiteral(" || ''") : c);
        out.params << pattern;
    }
    out.text = parts.join(QStringLiteral(" or "));
    return out;
}

} // namespace

// Tells filterSql whether upper() can be left out. It looks at whole code points, so a Han
// character stored as a surrogate pair counts as one. "阿司匹林 100" qualifies and "Vc" does not;
// other scripts answer false, which only costs the upper(). An empty text gives true.
bool IsCaseFreeText(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        const bool ascii = c >= 0x20 && c < 0x7f && !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
        // The fullwidth letters, ff21 to ff3a and ff41 to ff5a, fall between these ranges because
        // they have capital and small forms.
        const bool punctuation = (c >= 0x3000 && c <= 0x303f) || (c >= 0xff01 && c <= 0xff20) || (c >= 0xff3b && c <= 0xff40)
                                 || (c >= 0xff5b && c <= 0xff65);
        if (!ascii && !punctuation && QChar::script(c) != QChar::Script_Han)
            return false;
    }
    return true;
}

QStringList PartnerFilterItems(PartnerListKind kind)
{
    return itemsOf(partnerFields(kind));
}

QStringList GoodsFilterItems()
{
    return itemsOf(goodsFields());
}

QString PartnerFilterColumn(const QString &item, PartnerListKind kind)
{
    return columnOf(partnerFields(kind), item);
}

QString GoodsFilterColumn(const QString &item)
{
    return columnOf(goodsFields(), item);
}

QStringList GoodsFilterColumns()
{
    QStringList columns;
    for (const FilterField &f : goodsFields())
        columns << f.column;
    return columns;
}

SqlCondition PartnerFilterSql(const QString &item, const QString &text, const QString &alias, PartnerListKind kind)
{
    return filterSql(partnerFields(kind), item, text, alias);
}

SqlCondition GoodsFilterSql(const QString &item, const QString &text, const QString &alias)
{
    return filterSql(goodsFields(), item, text, alias, {QStringLiteral("MC")});
}

RowSet OpenPartnersByKind(Connection &db, const QString &item, const QString &text, int partnerKind)
{
    // The DWLX test stands first, so its value is bound before the search patterns. Bracketing the
    // filter keeps its "or" chain from bypassing that test.
    SqlCondition where{QStringLiteral("DWLX = ?"), {partnerKind}};
    where = where && PartnerFilterSql(item, text, {}, PartnerListKind::Plain).bracketed();
    return db.select(QStringLiteral("select * from BM_WLDW where %1 order by %2").arg(where.text, QStringLiteral("BM")),
                     where.params);
}

RowSet OpenGoodsList(Connection &db, const QString &item, const QString &text, bool maySeeAllGoods)
{
    SqlCondition where = GoodsFilterSql(item, text).bracketed();
    // A null BJ is tested apart, as null <> '*' is not true in SQL. The text brings its own
    // brackets because && adds none.
    if (!maySeeAllGoods)
        where = where && SqlCondition{QStringLiteral("(BJ is null or BJ <> '*')"), {}};
    const Dialect &d = db.dialect();
    return db.select(QStringLiteral("select * from BM_SP%1 order by %2%3")
                         .arg(JoinCondition(where.text), QStringLiteral("BM"), d.limit(kGoodsListRows)),
                     where.params);
}

// Searches rows already read and returns their indexes. Goods columns absent from the set are
// skipped; if none is left, a non-empty text matches no row, while an empty text matches every
// row.
QList<int> FilterGoodsRows(const RowSet &rows, const QString &item, const QString &text)
{
    QList<int> out;
    QList<int> columns;
    if (!text.isEmpty()) {
        if (item == kFilterAll) {
            for (const FilterField &f : goodsFields())
                if (const int c = rows.indexOf(f.column); c >= 0)
                    columns << c;
        } else if (const int c = rows.indexOf(GoodsFilterColumn(item)); c >= 0) {
            columns << c;
        }
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool match = text.isEmpty();
        for (int c : columns) {
            const QVariant &v = rows.value(r, c);
            // QVariant's toString has no built-in conversion for a custom type such as Decimal, so
            // Decimal's own is used.
            const QString s = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toString() : v.toString();
            if (s.contains(text, Qt::CaseInsensitive)) {
                match = true;
                break;
            }
        }
        if (match)
            out << r;
    }
    return out;
}

RowSet FetchListRows(Connection &db, const QString &table, const QString &columnList, const SqlCondition &condition,
                     const QString &orderColumn, bool descending, const QString &keyColumn, int offset, int limit)
{
    return FetchListRowsFrom(db, RequirePlainName(table), columnList, condition, orderColumn, descending, keyColumn,
                             offset, limit);
}

// The key column ends the order so that rows equal in orderColumn keep a fixed sequence; without
// it, pages read at different offsets could repeat or miss rows. `descending` turns orderColumn
// around, and the key only when it is the sole order column.
RowSet FetchListRowsFrom(Connection &db, const QString &source, const QString &columnList, const SqlCondition &condition,
                         const QString &orderColumn, bool descending, const QString &keyColumn, int offset, int limit)
{
    const QString &table = source;
    RequirePlainName(keyColumn);
    const Dialect &d = db.dialect();
    QString order = d.quoteName(keyColumn);
    if (!orderColumn.isEmpty() && orderColumn.compare(keyColumn, Qt::CaseInsensitive) != 0)
        order = d.quoteName(RequirePlainName(orderColumn)) + (descending ? QStringLiteral(" desc, ") : QStringLiteral(", ")) + order;
    else if (descending)
        order += QStringLiteral(" desc");
    return db.select(QStringLiteral("select %1 from %2%3 order by %4%5 offset %6")
                         .arg(columnList, table, whereOf(condition), order, d.limit(qMax(0, limit)))
                         .arg(qMax(0, offset)),
                     condition.params);
}

} // namespace meddesk
