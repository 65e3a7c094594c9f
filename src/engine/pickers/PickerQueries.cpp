/*
 * Builds and runs the queries behind the picker dialogs and applies the rules for the rows they
 * return. Devices, devices in stock and partners are read a page at a time and searched in SQL,
 * while manufacturers, code tables and employees are loaded whole and then searched in memory
 * through filterRows. SQL conditions travel as SqlCondition, text and values together, so the
 * values must stay in the order of their placeholders. For batches, OpenBatchList delivers the
 * rows and TakeBatchRow checks one of them and copies it out. Apart from constant lists built on
 * first use, nothing is kept between calls.
 */
#include "pickers/PickerQueries.h"

#include "services/LikeText.h"
#include "sql/Connection.h"

#include <stdexcept>

namespace meddesk {

namespace {

// "LB like 'code%'": a category takes in all its sub-categories; the root "%" every device that
// has a category.
SqlCondition categoryCondition(const QString &column, const QString &category)
{
    // The bare "%" has to work as a wildcard here, so it is bound as it stands and without the
    // escape clause. A null column value never satisfies "like", which is why rows without a
    // category stay out even at the root.
    if (category.isEmpty() || category == u"%")
        return {column + QStringLiteral(" like ?"), {QStringLiteral("%")}};
    // The escape clause belongs with the pattern from PrefixPattern; the two have to be changed
    // together.
    return {column + QStringLiteral(" like ?") + kLikeEscapeClause, {PrefixPattern(category)}};
}

// Qualifies each column with the table alias for a select list: alias "S" with BM and TM gives
// "S.BM, S.TM".
QString prefixed(const QString &alias, const QStringList &columns)
{
    QStringList out;
    out.reserve(columns.size());
    for (const QString &c : columns)
        out << alias + u'.' + c;
    return out.join(QStringLiteral(", "));
}

// Ignores case, and an empty cell matches no text except an empty one.
bool startsWithText(const QString &value, const QString &text)
{
    return value.startsWith(text, Qt::CaseInsensitive);
}

bool containsText(const QString &value, const QString &text)
{
    return value.contains(text, Qt::CaseInsensitive);
}

// One searchable column of a list held in memory: the item is the label the user picks and also
// the key filterRows compares, the column is the field read from the row set.
struct MemoryField {
    QString item;
    QString column;
    bool prefix; // "starts with" instead of "contains"
};

// Returns the indexes of the matching rows in ascending order, so the caller can show a subset
// without copying the row set. An item that is neither kFilterAll nor in the field list matches
// nothing unless the text is empty.
QList<int> filterRows(const RowSet &rows, const QList<MemoryField> &fields, const QString &item, const QString &text)
{
    QList<int> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // An empty text counts as a match before any field is looked at, so every row is kept
        // whatever the item is.
        bool match = text.isEmpty();
        for (const MemoryField &f : fields) {
            // One matching field is enough; stopping here also keeps a later field from
            // overwriting the result with false.
            if (match)
                break;
            if (item != kFilterAll && item != f.item)
                continue;
            const QString v = rows.text(r, f.column);
            match = f.prefix ? startsWithText(v, text) : containsText(v, text);
        }
        if (match)
            out << r;
    }
    return out;
}

// Puts kFilterAll in front of the field labels. The labels come from the same list filterRows
// reads, so each choice offered is one it recognises.
QStringList itemsOf(const QList<MemoryField> &fields)
{
    QStringList items{kFilterAll};
    for (const MemoryField &f : fields)
        items << f.item;
    return items;
}

} // namespace

// ---- Device picker -------------------------------------------------------------------------

const QStringList &GoodsPickerColumns()
{
    // Both the page query and the empty list build their select from this list, so the two results
    // have the same columns in the same order.
    static const QStringList c{
        QStringLiteral("BM"),     QStringLiteral("TM"),     QStringLiteral("MC"),     QStringLiteral("XHGG"),
        QStringLiteral("CLMC"),   QStringLiteral("SCCJ"),   QStringLiteral("XKZH"),   QStringLiteral("ZCZH"),
        QStringLiteral("PZWH"),   QStringLiteral("BZWH"),   QStringLiteral("YXQX"),   QStringLiteral("JXQX"),
        QStringLiteral("JLDW"),   QStringLiteral("MJSL"),   QStringLiteral("MIN_KC"), QStringLiteral("MAX_KC"),
        QStringLiteral("RT"),     QStringLiteral("JJ"),     QStringLiteral("PFJ"),    QStringLiteral("LSJ"),
        QStringLiteral("P1"),     QStringLiteral("P2"),     QStringLiteral("P3"),     QStringLiteral("P4"),
        QStringLiteral("P5"),     QStringLiteral("GZJ"),    QStringLiteral("CB_FLAG"), QStringLiteral("ZP_FLAG"),
        QStringLiteral("DZ_FLAG"), QStringLiteral("HWBH"),  QStringLiteral("JP"),     QStringLiteral("LB"),
        QStringLiteral("QY_FLAG")};
    return c;
}

// Joins the picker's limits with "and" in a fixed order, each part bringing its own values, so
// text and values stay in step when a part is left out.
SqlCondition GoodsPickerCondition(const GoodsPickerFilter &filter)
{
    SqlCondition where = categoryCondition(QStringLiteral("LB"), filter.category);
    where = where && SqlCondition{QStringLiteral("QY_FLAG = ?"), {QStringLiteral("T")}};
    // The supplier limit needs both the switch and a supplier; with the switch on and no supplier
    // given, all suppliers are listed.
    if (filter.limitToSupplier && !filter.supplier.isEmpty())
        where = where && SqlCondition{QStringLiteral("GHSBM = ?"), {filter.supplier}};
    // The null test is needed because "null <> '*'" is not true in SQL, so devices with an empty
    // BJ would otherwise drop out of the list.
    if (!filter.maySeeAllGoods)
        where = where && SqlCondition{QStringLiteral("(BJ is null or BJ <> '*')"), {}};
    // The search may join several fields with "or"; the brackets keep that "or" from undoing the
    // category and in-use conditions before it.
    return where && GoodsFilterSql(filter.searchItem, filter.searchText).bracketed();
}

RowSet OpenGoodsPickerPage(Connection &db, const GoodsPickerFilter &filter, int pageSize, int page, int &recordCount,
                           int &pageCount)
{
    // Page numbers below 1 are raised to 1, so page 0 and page -3 both open the first page.
    return OpenPagedList(db, QStringLiteral("BM_SP"), QStringLiteral("BM"), pageSize, qMax(1, page),
                         GoodsPickerCondition(filter), GoodsPickerColumns().join(QStringLiteral(", ")), recordCount,
                         pageCount);
}

RowSet OpenEmptyGoodsList(Connection &db)
{
    // Asks for rows without a code, which selects no device but still returns a row set with all
    // the picker's columns.
    return db.select(QStringLiteral("select %1 from BM_SP where BM is null").arg(GoodsPickerColumns().join(u", ")));
}

// FL holds the code of the parent category, so one row with this FL and QY_FLAG "T" is enough for
// true; sub-categories out of use do not count.
bool HasSubCategories(Connection &db, const QString &table, const QString &code)
{
    static const QStringList tables{QStringLiteral("BM_SPLB"), QStringLiteral("BM_DWLB"), QStringLiteral("BM_DQ")};
    // The table name goes into the statement as text because SQL cannot bind it as a value. Names
    // outside the list therefore end in an exception before any query runs.
    if (!tables.contains(table))
        throw std::invalid_argument("not a levelled category table: " + table.toStdString());
    return db.exists(QStringLiteral("select 1 from %1 where FL = ? and QY_FLAG = ?").arg(table),
                     {code, QStringLiteral("T")});
}

RowSet FindTypedCode(Connection &db, const QString &table, const QString &text)
{
    static const QStringList tables{QStringLiteral("BM_SCCJ"), QStringLiteral("BM_JLDW")};
    if (!tables.contains(table))
        throw std::invalid_argument("not a lookup table: " + table.toStdString());
    // Only the manufacturer table is asked for XKZH, so callers can read that column only after a
    // lookup in BM_SCCJ.
    const QString extra = table == u"BM_SCCJ" ? QStringLiteral(", XKZH") : QString();
    const QString pattern = ContainsPattern(text);
    // The escape clause, %3, is used twice because each of the two "like" tests needs its own. The
    // values follow the placeholders: the typed text for BM, then the pattern once for MC and once
    // for JP.
    return db.select(QStringLiteral("select BM, MC%1 from %2 where BM = ? or MC like ?%3 or %4%3 order by BM")
                         .arg(extra, table, kLikeEscapeClause, db.dialect().likeInsensitive(QStringLiteral("JP"))),
                     {text, pattern, pattern});
}

// Takes no account of QY_FLAG, so devices out of use are found as well. The columns are the same
// as in FindGoodsByCode, so a row from either can be handled alike.
RowSet FindGoodsForSearch(Connection &db, const QString &text)
{
    return db.select(QStringLiteral("select BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW, LSJ from BM_SP where BM = ? or TM = ? or "
                                    "%2%1 order by LB, BM")
                         .arg(kLikeEscapeClause, db.dialect().likeInsensitive(QStringLiteral("JP"))),
                     {text, text, ContainsPattern(text)});
}

RowSet FindGoodsByCode(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW, LSJ from BM_SP where BM = ?"), {code});
}

// ---- Device-in-stock picker ----------------------------------------------------------------

namespace {

// Columns read from BM_SP under the alias S. OpenGoodsInStockPage adds the summed stock as SL
// after the last of them.
const QStringList &inStockGoodsColumns()
{
    static const QStringList c{
        QStringLiteral("BM"),   QStringLiteral("TM"),   QStringLiteral("MC"),      QStringLiteral("XHGG"),
        QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),    QStringLiteral("PZWH"),
        QStringLiteral("BZWH"), QStringLiteral("XKZH"), QStringLiteral("JLDW"),    QStringLiteral("JJ"),
        QStringLiteral("PFJ"),  QStringLiteral("LSJ"),  QStringLiteral("P1"),      QStringLiteral("P2"),
        QStringLiteral("P3"),   QStringLiteral("P4"),   QStringLiteral("P5"),      QStringLiteral("CB_FLAG"),
        QStringLiteral("ZP_FLAG"), QStringLiteral("DZ_FLAG"), QStringLiteral("HWBH"), QStringLiteral("JP")};
    return c;
}

// "from BM_SP S <join> (stock part) K on S.BM = K.SPBM where ...": the text and its values in
// the order they appear.
SqlCondition inStockFrom(const GoodsInStockFilter &f)
{
    // This condition goes inside the stock subquery, where rows are limited before they are
    // summed; the device conditions further down apply outside it.
    SqlCondition stock{QStringLiteral("BMBM = ?"), {f.dept}};
    if (!f.store.isEmpty())
        stock = stock && SqlCondition{QStringLiteral("CKBM = ?"), {f.store}};
    // Leaves out single stock rows, not device totals: rows of 5 and -2 give SL 5 here, but 3 when
    // negative stock is allowed.
    if (!f.allowNegative)
        stock = stock && SqlCondition{QStringLiteral("KCSL > 0"), {}};
    // A left join keeps devices that have no counted stock row, with a null SL. For "XDD" without
    // negative stock the sum still covers positive rows only, but devices without any stay in the
    // list.
    const bool outer = f.allowNegative || f.docKind == u"XDD";
    SqlCondition where = categoryCondition(QStringLiteral("S.LB"), f.category);
    if (!f.maySeeAllGoods)
        where = where && SqlCondition{QStringLiteral("(S.BJ is null or S.BJ <> '*')"), {}};
    where = where && GoodsFilterSql(f.searchItem, f.searchText, QStringLiteral("S")).bracketed();
    where = where && SqlCondition{QStringLiteral("S.QY_FLAG = ?"), {QStringLiteral("T")}};
    // The three parts are filled in by one arg call, so a "%" inside a condition is not taken for
    // a place marker of the statement.
    SqlCondition out;
    out.text = QStringLiteral(" from BM_SP S %1 join (select SPBM, sum(KCSL) as SL from KC_KCDTB where %2 group by SPBM) K"
                              " on S.BM = K.SPBM where %3")
                   .arg(outer ? QStringLiteral("left") : QStringLiteral("inner"), stock.text, where.text);
    // The subquery stands before the outer "where" in the text, so its values must come first;
    // swapping the two would bind the department to a device condition.
    out.params = stock.params + where.params;
    return out;
}

} // namespace

// Reads one page by key instead of by offset, using the same "from" part for the page, for the
// rows before it and for the count. A page size of 0 or less reads all rows in one query.
RowSet OpenGoodsInStockPage(Connection &db, const GoodsInStockFilter &filter, int pageSize, int page,
                            int &recordCount, int &pageCount)
{
    const Dialect &d = db.dialect();
    const SqlCondition from = inStockFrom(filter);
    const QString select = QStringLiteral("select %1, K.SL").arg(prefixed(QStringLiteral("S"), inStockGoodsColumns()));
    const QString order = QStringLiteral(" order by ") + d.codeOrder(QStringLiteral("S.BM"));
    RowSet rows;
    if (pageSize <= 0) {
        rows = db.select(select + from.text + order, from.params);
    } else {
        QString text = select + from.text;
        QVariantList params = from.params;
        if (page > 1) {
            // With 20 rows a page and page 3, this takes the first 40 codes; the page then starts
            // above the largest of them. Comparison, max and sort all go through codeOrder,
            // because a different ordering in one of them would skip or repeat devices.
            const QString before = QStringLiteral("select S.BM as ID") + from.text + order + d.limit(pageSize * (page - 1));
            // Can be added with a plain "and" because from.text ends inside its "where" clause;
            // the order and limit must follow after it.
            text += QStringLiteral(" and %1 > (select max(%2) from (%3) X)")
                        .arg(d.codeOrder(QStringLiteral("S.BM")), d.codeOrder(QStringLiteral("X.ID")), before);
            // The "from" part now occurs twice in the statement, so its values are needed a second
            // time.
            params += from.params;
        }
        rows = db.select(text + order + d.limit(pageSize), params);
    }
    // No rows means both counts are 0, and the count query is saved.
    if (rows.isEmpty()) {
        recordCount = 0;
        pageCount = 0;
    } else if (pageSize > 0) {
        recordCount = db.scalar(QStringLiteral("select count(*)") + from.text, from.params).toInt();
        // Rounds up: 45 records at 20 a page give (45 + 19) / 20 = 3 pages, and 40 records give 2.
        pageCount = (recordCount + pageSize - 1) / pageSize;
    }
    return rows;
}

QString InStockPriceField(const QString &priceField)
{
    return priceField == u"CBJJ" ? QStringLiteral("LSJ") : priceField;
}

// The brackets make each name match as a whole. "CBJJ" is turned into "LSJ" first and so gives
// "[PFJ][P1][P2][P3][P4][P5]"; an empty or unlisted name leaves the full list hidden.
QString InStockHiddenPrices(const QString &priceField)
{
    QString list = QStringLiteral("[PFJ][LSJ][P1][P2][P3][P4][P5]");
    const QString shown = InStockPriceField(priceField);
    if (!shown.isEmpty())
        list.remove(u'[' + shown + u']');
    return list;
}

// ---- Batch picker --------------------------------------------------------------------------

RowSet OpenBatchList(Connection &db, const QString &dept, const QString &store, const QString &device)
{
    const Dialect &d = db.dialect();
    SqlCondition where{QStringLiteral("K.SPBM = ? and K.BMBM = ?"), {device, dept}};
    if (!store.isEmpty())
        where = where && SqlCondition{QStringLiteral("K.CKBM = ?"), {store}};
    where = where && SqlCondition{QStringLiteral("K.KCSL > 0"), {}};
    // The left join keeps a stock row even when its device is not in BM_SP; its YXQX is null then.
    // The sort ends with quantity and PSID, so batches with equal expiry and number still come in
    // a settled order.
    return db.select(
        QStringLiteral("select K.SCPH, K.SCRQ, K.YXQZ, K.MJPH, K.MJRQ, K.MJXQ, K.PSID, K.JGBM, K.KCSL, K.CBJJ, K.ZT,"
                       " K.CKBM, K.CKMC, K.DWBM, K.DWMC, S.YXQX from KC_KCDTB K left join BM_SP S on S.BM = K.SPBM"
                       " where %1 order by %2, %3, K.KCSL, %4")
            .arg(where.text, d.nullsFirst(QStringLiteral("K.YXQZ")), d.codeOrder(QStringLiteral("K.SCPH")),
                 d.codeOrder(QStringLiteral("K.PSID"))),
        where.params);
}

// Accepts a date column as a date-time, a date or text, since the value's type depends on what the
// row set delivers.
QDate RowDate(const RowSet &rows, int row, const QString &column)
{
    const QVariant v = rows.value(row, column);
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().date();
    if (v.metaType() == QMetaType::fromType<QDate>())
        return v.toDate();
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    // The first ten characters hold the date, so a time behind it is ignored. Dashes are tried
    // first, then slashes; other text gives an invalid date.
    QDate date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(s.left(10), QStringLiteral("yyyy/MM/dd"));
    return date;
}

// The limits are checked in rising order and each excludes its own day: 0 to 59 days left is Lime,
// 60 to 89 Green, 90 to 179 Blue, and from 180 there is no colour. A batch that expires on the
// reference date is thus Lime, not Red.
ExpiryColour BatchExpiryColour(int shelfLifeDays, const QDate &expiry, const QDate &reference)
{
    if (shelfLifeDays <= 0)
        return ExpiryColour::None;
    if (!expiry.isValid() || expiry < reference)
        return ExpiryColour::Red;
    const qint64 days = reference.daysTo(expiry);
    if (days < 60)
        return ExpiryColour::Lime;
    if (days < 90)
        return ExpiryColour::Green;
    if (days < 180)
        return ExpiryColour::Blue;
    return ExpiryColour::None;
}

// Other document kinds take any batch. The stop is tested before the expiry, so a batch that is
// both gets the stopped message. An unknown expiry date does not refuse, although
// BatchExpiryColour shows it red, and the expiry day itself is still allowed.
QString BatchRefusal(const QString &docKind, int stopped, int shelfLifeDays, const QDate &expiry,
                     const QDate &reference)
{
    if (!docKind.contains(QStringLiteral("XSD")))
        return {};
    if (stopped == 1)
        return kBatchStoppedText;
    if (shelfLifeDays > 0 && expiry.isValid() && expiry < reference)
        return kBatchExpiredText;
    return {};
}

// Works on a row of the list from OpenBatchList and needs its column names. The refusal is tested
// before the batch number, so a stopped batch without a number reports Refused, not NotTaken.
BatchTake TakeBatchRow(Connection &db, const RowSet &rows, int row, const QString &device, const QString &docKind,
                       const QDate &reference, bool allowNegative, BatchChoice &out, QString &refusal)
{
    // Cleared first so that a message from an earlier call cannot remain; it is non-empty only
    // when the result is Refused.
    refusal.clear();
    if (row < 0 || row >= rows.rowCount())
        return BatchTake::NotTaken;
    const int shelfLife = static_cast<int>(rows.integer(row, u"YXQX"));
    refusal = BatchRefusal(docKind, static_cast<int>(rows.integer(row, u"ZT")), shelfLife,
                           RowDate(rows, row, QStringLiteral("YXQZ")), reference);
    if (!refusal.isEmpty())
        return BatchTake::Refused;
    if (rows.text(row, u"SCPH").isEmpty())
        return BatchTake::NotTaken;
    // Brings date columns of any accepted type to one text form; null or unreadable values become
    // an empty text.
    auto dateText = [&](const QString &c) {
        const QDate date = RowDate(rows, row, c);
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    BatchChoice c;
    c.CKBM = rows.text(row, u"CKBM");
    c.CKMC = rows.text(row, u"CKMC");
    c.DWBM = rows.text(row, u"DWBM");
    c.DWMC = rows.text(row, u"DWMC");
    c.SCPH = rows.text(row, u"SCPH");
    c.SCRQ = dateText(QStringLiteral("SCRQ"));
    c.YXQZ = dateText(QStringLiteral("YXQZ"));
    c.MJPH = rows.text(row, u"MJPH");
    c.MJRQ = dateText(QStringLiteral("MJRQ"));
    c.MJXQ = dateText(QStringLiteral("MJXQ"));
    c.PSID = rows.text(row, u"PSID");
    c.JGBM = rows.text(row, u"JGBM");
    c.CBJJ = rows.decimal(row, u"CBJJ");
    // The extra query runs only when the cost is zero and negative stock is allowed; otherwise the
    // cost of the stock row is kept, even if it is zero.
    if (allowNegative && c.CBJJ.isZero())
        c.CBJJ = Decimal::fromVariant(db.scalar(QStringLiteral("select JJ from BM_SP where BM = ?"), {device}));
    // The caller's value is replaced only here, after the last query, so on Refused and NotTaken
    // it keeps what it held before.
    out = c;
    return BatchTake::Taken;
}

// ---- Partner and manufacturer pickers ------------------------------------------------------

int PartnerKindOf(const QString &kindText)
{
    // The comparison is exact and case-sensitive, so "ghs" or an empty text gives 2.
    return kindText == u"GHS" ? 1 : 2;
}

const QStringList &PartnerPickerColumns()
{
    static const QStringList c{QStringLiteral("BM"),   QStringLiteral("MC"),   QStringLiteral("DZ"),
                               QStringLiteral("DH"),   QStringLiteral("SJ"),   QStringLiteral("CZ"),
                               QStringLiteral("EMAIL"), QStringLiteral("XYTS"), QStringLiteral("XYJE"),
                               QStringLiteral("DJRQ"), QStringLiteral("DWLX"), QStringLiteral("JP"),
                               QStringLiteral("LB"),   QStringLiteral("QY_FLAG")};
    return c;
}

RowSet OpenPartnerPickerPage(Connection &db, const PartnerPickerFilter &filter, int pageSize, int page,
                             int &recordCount, int &pageCount)
{
    // DWLX separates suppliers from customers in the one table BM_WLDW, so this condition applies
    // whatever the category or search.
    SqlCondition where{QStringLiteral("DWLX = ?"), {filter.kind}};
    where = where && categoryCondition(QStringLiteral("LB"), filter.category);
    where = where && SqlCondition{QStringLiteral("QY_FLAG = ?"), {QStringLiteral("T")}};
    where = where && PartnerFilterSql(filter.searchItem, filter.searchText, {}, PartnerListKind::Plain).bracketed();
    return OpenPagedList(db, QStringLiteral("BM_WLDW"), QStringLiteral("BM"), pageSize, qMax(1, page), where,
                         PartnerPickerColumns().join(u", "), recordCount, pageCount);
}

const QStringList &ManufacturerPickerColumns()
{
    static const QStringList c{QStringLiteral("BM"),   QStringLiteral("MC"),      QStringLiteral("DZ"),
                               QStringLiteral("DH"),   QStringLiteral("LXR"),     QStringLiteral("XKZH"),
                               QStringLiteral("WEBSITE"), QStringLiteral("EMAIL"), QStringLiteral("JP"),
                               QStringLiteral("DQ"),   QStringLiteral("QY_FLAG")};
    return c;
}

RowSet OpenManufacturerPickerRows(Connection &db, const QString &region)
{
    // Follows the same rule as categoryCondition: the root binds a bare "%", a region code binds
    // an escaped prefix. Manufacturers with a null DQ are not listed even at the root.
    const SqlCondition where = region.isEmpty() || region == u"%"
                                   ? SqlCondition{QStringLiteral("DQ like ?"), {QStringLiteral("%")}}
                                   : SqlCondition{QStringLiteral("DQ like ?") + kLikeEscapeClause, {PrefixPattern(region)}};
    return db.select(QStringLiteral("select %1 from BM_SCCJ where %2 order by %3")
                         .arg(ManufacturerPickerColumns().join(u", "), where.text,
                              db.dialect().codeOrder(QStringLiteral("BM"))),
                     where.params);
}

namespace {
// The columns named here must be in ManufacturerPickerColumns, since the search reads them from
// the loaded rows. Only the code compares from its start: "12" finds code "120" but not "312".
const QList<MemoryField> &manufacturerFields()
{
    static const QList<MemoryField> f{{QStringLiteral("编码"), QStringLiteral("BM"), true},
                                      {QStringLiteral("名称"), QStringLiteral("MC"), false},
                                      {QStringLiteral("地址"), QStringLiteral("DZ"), false},
                                      {QStringLiteral("电话"), QStringLiteral("DH"), false},
                                      {QStringLiteral("简拼"), QStringLiteral("JP"), false}};
    return f;
}
const QList<MemoryField> &codeFields()
{
    static const QList<MemoryField> f{{QStringLiteral("编码"), QStringLiteral("BM"), true},
                                      {QStringLiteral("名称"), QStringLiteral("MC"), false},
                                      {QStringLiteral("简拼"), QStringLiteral("JP"), false}};
    return f;
}
// Unlike the other two lists, the code matches anywhere here, so "12" also finds employee code
// "312".
const QList<MemoryField> &employeeFields()
{
    static const QList<MemoryField> f{{QStringLiteral("编码"), QStringLiteral("BM"), false},
                                      {QStringLiteral("名称"), QStringLiteral("MC"), false},
                                      {QStringLiteral("登录名称"), QStringLiteral("DLMC"), false}};
    return f;
}
} // namespace

QStringList ManufacturerPickerFilterItems()
{
    return itemsOf(manufacturerFields());
}

QList<int> FilterManufacturerPickerRows(const RowSet &rows, const QString &item, const QString &text)
{
    return filterRows(rows, manufacturerFields(), item, text);
}

// ---- Code, employee, warehouse, department and auxiliary-item pickers ----------------------

const QStringList &PickerCodeTables()
{
    // OpenCodeTableRows writes the table name into its statement, and this list decides which
    // names get that far. A table added here must have the columns BM, MC, JP and QY_FLAG.
    static const QStringList t{QStringLiteral("BM_JLDW"), QStringLiteral("BM_ZY"), QStringLiteral("BM_ZPCX"),
                               QStringLiteral("BM_BSYY")};
    return t;
}

bool IsPickerCodeTable(const QString &table)
{
    return PickerCodeTables().contains(table);
}

RowSet OpenCodeTableRows(Connection &db, const QString &table)
{
    if (!IsPickerCodeTable(table))
        throw std::invalid_argument("not a code table of the code picker: " + table.toStdString());
    return db.select(QStringLiteral("select BM, MC, JP, QY_FLAG from %1 order by %2")
                         .arg(table, db.dialect().codeOrder(QStringLiteral("BM"))));
}

// The keys are column names in upper case, so look-ups must use upper case too. If a name occurs
// twice, the later row wins; a table without entries gives an empty hash.
QHash<QString, int> CodeTableWidths(Connection &db, const QString &table)
{
    QHash<QString, int> widths;
    const RowSet rows = db.select(QStringLiteral("select MC, KD from GG_TB_MX where TableName = ?"), {table});
    for (int r = 0; r < rows.rowCount(); ++r)
        widths.insert(rows.text(r, u"MC").toUpper(), static_cast<int>(rows.integer(r, u"KD")));
    return widths;
}

QStringList CodeFilterItems()
{
    return itemsOf(codeFields());
}

QList<int> FilterCodeRows(const RowSet &rows, const QString &item, const QString &text)
{
    return filterRows(rows, codeFields(), item, text);
}

RowSet OpenEmployeePickerRows(Connection &db, const QString &dept, bool limitByDept)
{
    SqlCondition where{QStringLiteral("QY_FLAG = ?"), {QStringLiteral("T")}};
    // An empty department or "%" means no limit even when the switch is on. The prefix takes in
    // the departments below as well: "01" also matches BMBM "0102".
    if (limitByDept && !dept.isEmpty() && dept != u"%")
        where = where && SqlCondition{QStringLiteral("BMBM like ?") + kLikeEscapeClause, {PrefixPattern(dept)}};
    return db.select(QStringLiteral("select BM, MC, DLMC from BM_YG where %1 order by %2")
                         .arg(where.text, db.dialect().codeOrder(QStringLiteral("BM"))),
                     where.params);
}

QStringList EmployeeFilterItems()
{
    return itemsOf(employeeFields());
}

QList<int> FilterEmployeeRows(const RowSet &rows, const QString &item, const QString &text)
{
    return filterRows(rows, employeeFields(), item, text);
}

// The pointer leads into a constant list that lives until the program ends; callers may keep it
// but must not delete it.
const AuxItemKind *AuxItemKindOf(const QString &kind)
{
    static const QList<AuxItemKind> kinds{{QStringLiteral("CK"), QStringLiteral("仓库"), QStringLiteral("BM_CK")},
                                          {QStringLiteral("BM"), QStringLiteral("部门"), QStringLiteral("BM_BM")},
                                          {QStringLiteral("YG"), QStringLiteral("员工"), QStringLiteral("BM_YG")},
                                          {QStringLiteral("DW"), QStringLiteral("往来单位"), QStringLiteral("BM_WLDW")}};
    for (const AuxItemKind &k : kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// The table name is put into the statement as text, so the kind should be one handed out by
// AuxItemKindOf. Both results are emptied first and stay empty whenever false is returned.
bool LookupAuxItem(Connection &db, const AuxItemKind &kind, const QString &code, QString &foundCode,
                   QString &foundName)
{
    foundCode.clear();
    foundName.clear();
    if (code.isEmpty())
        return false;
    const RowSet rows = db.select(QStringLiteral("select BM, MC from %1 where BM = ?").arg(kind.table), {code});
    if (rows.isEmpty())
        return false;
    foundCode = rows.text(0, u"BM");
    foundName = rows.text(0, u"MC");
    return true;
}

} // namespace meddesk
