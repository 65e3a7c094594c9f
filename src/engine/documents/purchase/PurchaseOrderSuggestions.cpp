/*
 * Builds order proposals in three ways: from demand over a period, from recent sales, and from
 * stock limits. Each sums quantities per device in SQL, narrowed by device and department filters,
 * then fills rows of an EmptySuggestions set with the device's BM_SP data and a proposed quantity
 * DHSL. The filters are pieces of SQL that travel with their parameters, and both must be appended
 * in the same order. Nothing is stored; the proposals exist only in the returned row set.
 */
#include "documents/purchase/PurchaseOrderSuggestions.h"

#include "context/Rights.h"
#include "services/Defaults.h"
#include "sql/Connection.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace meddesk {

namespace {

// The goods columns every proposal row takes from BM_SP.
const char *const kGoodsColumns[] = {"XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW"};

// A condition to append to a where clause, with the values for its ? marks in the order they stand
// in the text. Adding one part without the other shifts every later parameter.
struct Filter {
    QString sql;
    QVariantList params;
};

// The device filter as an existence test on BM_SP for the goods code expression `code`.
Filter goodsFilter(const LoginContext &login, const SuggestionFilter &f, const QString &code)
{
    Filter r;
    // An existence test cannot multiply the document lines, so the sums over them stay right. A
    // null QY_FLAG counts as in use. Only the column expression is put into the text; the values
    // are bound.
    r.sql = QStringLiteral(" and exists (select 1 from BM_SP G where G.BM = %1 and coalesce(G.QY_FLAG, 'T') = 'T'").arg(code);
    // Empty and "%" both mean no category condition. Otherwise the code is a prefix: "01" also
    // takes in "0102".
    if (!f.category.isEmpty() && f.category != u"%") {
        r.sql += QStringLiteral(" and G.LB like ?");
        r.params << f.category + QStringLiteral("%");
    }
    if (login.LimitGoodsToSupplier) {
        r.sql += QStringLiteral(" and G.GHSBM = ?");
        r.params << f.supplier;
    }
    // Closes the exists( opened above, so any further device condition has to be added before this
    // line.
    r.sql += QStringLiteral(")");
    return r;
}

// The department filter on `field` (from the fixed callers).
Filter deptFilter(const LoginContext &login, const SuggestionFilter &f, const QString &field)
{
    Filter r;
    if (!f.dept.isEmpty() && f.dept != u"%") {
        r.sql = QStringLiteral(" and %1 like ?").arg(field);
        r.params << f.dept + QStringLiteral("%");
    } else {
        // Without a chosen department the user's own scope applies instead of no limit. This
        // branch adds no parameters, so the scope text has to be complete in itself.
        r.sql = DeptScopeSql(login, field, QStringLiteral("and"));
    }
    return r;
}

Decimal floorOf(const Decimal &v)
{
    // Cutting the decimals of a negative value moves it up, so 1 is taken off again: -2.3 becomes
    // -2, which is above -2.3, and ends as -3. A whole number stays as it is.
    Decimal t = v.truncated(0);
    if (t > v)
        t -= Decimal(1);
    return t;
}

Decimal pow10(int d)
{
    Decimal p(1);
    for (int i = 0; i < d; ++i)
        p *= Decimal(10);
    return p;
}

// The goods row's texts and prices into a proposal row.
void fillFromGoods(RowSet &out, int row, const RowSet &goods, int g)
{
    out.setValue(row, u"SPBM", goods.value(g, u"BM"));
    out.setValue(row, u"SPMC", goods.value(g, u"MC"));
    for (const char *c : kGoodsColumns)
        out.setValue(row, QString::fromLatin1(c), goods.value(g, QString::fromLatin1(c)));
    out.setValue(row, u"YXQX", goods.value(g, u"YXQX"));
    out.setValue(row, u"MJSL", QVariant::fromValue(goods.decimal(g, u"MJSL")));
    out.setValue(row, u"PFJ", QVariant::fromValue(goods.decimal(g, u"PFJ")));
    out.setValue(row, u"LSJ", QVariant::fromValue(goods.decimal(g, u"LSJ")));
    out.setValue(row, u"RT", QVariant::fromValue(goods.decimal(g, u"RT")));
    out.setValue(row, u"CB", goods.value(g, u"CB_FLAG"));
    // The proposed price DHDJ is GZJ when that is above 0, otherwise JJ.
    const Decimal gzj = goods.decimal(g, u"GZJ");
    out.setValue(row, u"DHDJ", QVariant::fromValue(gzj > Decimal(0) ? gzj : goods.decimal(g, u"JJ")));
}

// Stops before the from clause, which each caller appends with its own condition. fillFromGoods
// reads its columns by name, so a column dropped here is missing in all three proposals.
const QString kGoodsSelect = QStringLiteral(
    "select G.BM, G.MC, G.XHGG, G.CLMC, G.SCCJ, G.ZCZH, G.YXQX, G.JLDW, G.MJSL, G.PFJ, G.LSJ, G.RT, G.CB_FLAG, "
    "G.GZJ, G.JJ, G.MIN_KC, G.MAX_KC");

// Sums of `expr` by line SPBM into `sums`, with the filters appended.
void sumByGoods(Connection &db, QString sql, QVariantList params, const Filter &goods, const Filter &dept,
                QMap<QString, Decimal> &sums)
{
    // The caller's statement must already hold a where clause, call the line table M and name its
    // sum S. Its own parameters come first, then those of the device filter, then those of the
    // department filter, as in the text.
    sql += goods.sql + dept.sql + QStringLiteral(" group by M.SPBM");
    params << goods.params << dept.params;
    const RowSet rows = db.select(sql, params);
    for (int r = 0; r < rows.rowCount(); ++r)
        sums[rows.text(r, u"SPBM")] += rows.decimal(r, u"S");
}

} // namespace

Decimal RoundHalfUp(const Decimal &value, int decimals)
{
    const Decimal p = pow10(std::max(decimals, 0));
    // With 2 decimals 2.345 becomes 234.5, then 235, then 2.35. Because of the floor, negative
    // halves also go up: -2.5 with 0 decimals gives -2. A negative number of decimals is treated
    // as 0.
    return floorOf(value * p + Decimal::fromString(u"0.5")) / p;
}

QDate DatabaseToday(Connection &db)
{
    const QVariant now = db.scalar(QStringLiteral("select ") + NowSql(db));
    // The first ten characters hold the date both for a text such as "2024-03-05 10:20:30" and for
    // a date-time value, which Qt writes in ISO form. Any other form falls back to the variant's
    // own conversion.
    const QDate d = QDate::fromString(now.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : now.toDate();
}

RowSet EmptySuggestions(SuggestionKind kind)
{
    // The order of the appends below is the column order of the proposal. The Sales kind adds no
    // columns of its own.
    QList<RowSetColumn> c = {{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SPMC"), FieldType::Text},
                             {QStringLiteral("XHGG"), FieldType::Text}, {QStringLiteral("CLMC"), FieldType::Text},
                             {QStringLiteral("SCCJ"), FieldType::Text}, {QStringLiteral("ZCZH"), FieldType::Text},
                             {QStringLiteral("YXQX"), FieldType::Integer}, {QStringLiteral("MJSL"), FieldType::Number},
                             {QStringLiteral("JLDW"), FieldType::Text}};
    if (kind == SuggestionKind::Model)
        for (const char *n : {"XSDHSL", "XSCKSL", "SJKCSL", "CGDHSL"})
            c.append({QString::fromLatin1(n), FieldType::Number});
    if (kind == SuggestionKind::StockLimits)
        for (const char *n : {"MAXSL", "MINSL", "KCSL"})
            c.append({QString::fromLatin1(n), FieldType::Number});
    for (const char *n : {"DHSL", "DHDJ", "PFJ", "LSJ", "RT"})
        c.append({QString::fromLatin1(n), FieldType::Number});
    c.append({QStringLiteral("CB"), FieldType::Text});
    return RowSet(c);
}

RowSet SuggestByModel(Connection &db, const LoginContext &login, const SuggestionFilter &filter, const QDate &from,
                      const QDate &to, const QString &factorText)
{
    bool ok = false;
    Decimal factor = Decimal::fromString(factorText.trimmed(), &ok);
    if (!ok)
        factor = Decimal(0);
    const QVariantList period{QDateTime(from, QTime(0, 0, 0)), QDateTime(to, QTime(23, 59, 59))};
    // One device filter serves all four sums, since each statement calls its line table M. The
    // department filter is built per sum because stock keeps BMBM on its own rows and the
    // documents keep it in the header.
    const Filter goods = goodsFilter(login, filter, QStringLiteral("M.SPBM"));

    QMap<QString, Decimal> ordered, sold, stock, transit;
    sumByGoods(db,
               QStringLiteral("select M.SPBM, sum(M.SL) as S from XDD_ZB Z join XDD_MX M on M.ID = Z.ID "
                              "where Z.SH = 'T' and Z.RQ between ? and ?"),
               period, goods, deptFilter(login, filter, QStringLiteral("Z.BMBM")), ordered);
    sumByGoods(db,
               QStringLiteral("select M.SPBM, sum(M.SL) as S from XSD_ZB Z join XSD_MX M on M.ID = Z.ID "
                              "where Z.SH = 'T' and Z.RQ between ? and ?"),
               period, goods, deptFilter(login, filter, QStringLiteral("Z.BMBM")), sold);
    // "where 1 = 1" is there because the appended filters begin with "and".
    sumByGoods(db, QStringLiteral("select M.SPBM, sum(M.KCSL) as S from KC_KCDTB M where 1 = 1"), {}, goods,
               deptFilter(login, filter, QStringLiteral("M.BMBM")), stock);
    // Open orders have no date condition: whatever is still to arrive reduces the proposal,
    // however old the order is.
    sumByGoods(db,
               QStringLiteral("select M.SPBM, sum(M.WDSL) as S from DHD_ZB Z join DHD_MX M on M.ID = Z.ID "
                              "where Z.SH = 'T' and coalesce(Z.ZZ, 'F') = 'F'"),
               {}, goods, deptFilter(login, filter, QStringLiteral("Z.BMBM")), transit);

    // A device found in only one of the four sums must still be looked at, so the codes of all
    // maps are merged without duplicates. The merged list is no longer in order and is sorted
    // afterwards.
    QStringList codes;
    for (const auto *m : {&ordered, &sold, &stock, &transit})
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            if (!codes.contains(it.key()))
                codes << it.key();
    std::sort(codes.begin(), codes.end());

    RowSet out = EmptySuggestions(SuggestionKind::Model);
    for (const QString &code : codes) {
        // Only the demand is rounded, before stock and open orders are taken off. Ordered 10, sold
        // 5 and factor 1.5 give 22.5, rounded to 23 with 0 decimals; stock 8 and 4 on order leave
        // a DHSL of 11.
        const Decimal demand = RoundHalfUp((ordered.value(code) + sold.value(code)) * factor, login.QtyDecimals);
        const Decimal dhsl = demand - stock.value(code) - transit.value(code);
        if (dhsl <= Decimal(0))
            continue;
        // Read only for codes that pass the quantity test, which saves a query for each device
        // left out.
        const RowSet g = db.select(kGoodsSelect + QStringLiteral(" from BM_SP G where G.BM = ?"), {code});
        const int r = out.appendRow();
        out.setValue(r, u"SPBM", code);
        if (!g.isEmpty())
            fillFromGoods(out, r, g, 0);
        out.setValue(r, u"XSDHSL", QVariant::fromValue(ordered.value(code)));
        out.setValue(r, u"XSCKSL", QVariant::fromValue(sold.value(code)));
        out.setValue(r, u"SJKCSL", QVariant::fromValue(stock.value(code)));
        out.setValue(r, u"CGDHSL", QVariant::fromValue(transit.value(code)));
        out.setValue(r, u"DHSL", QVariant::fromValue(dhsl));
    }
    return out;
}

RowSet SuggestBySales(Connection &db, const LoginContext &login, const SuggestionFilter &filter, QString &daysText)
{
    bool ok = false;
    int days = daysText.trimmed().toInt(&ok);
    // A negative number is replaced by 30 just like a text that is no number. The caller's text
    // changes too, so it agrees with the period used.
    if (!ok || days < 0) {
        daysText = QStringLiteral("30");
        days = 30;
    }
    const QDate today = DatabaseToday(db);
    const Filter goods = goodsFilter(login, filter, QStringLiteral("M.SPBM"));
    const Filter dept = deptFilter(login, filter, QStringLiteral("Z.BMBM"));
    // A line with a null CB is counted; only 'N' is left out.
    QString sql = QStringLiteral("select M.SPBM, sum(M.SL) as S from XSD_ZB Z join XSD_MX M on M.ID = Z.ID "
                                 "where Z.SH = 'T' and coalesce(M.CB, '') <> 'N' and Z.RQ between ? and ?");
    QVariantList params{QDateTime(today.addDays(-days), QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))};
    QMap<QString, Decimal> sold;
    sumByGoods(db, sql, params, goods, dept, sold);

    // The device list is read without conditions because the filter already worked on the sales: a
    // device that fails it has no entry in the map and is skipped below. The list gives the rows
    // their code order.
    const RowSet g = db.select(kGoodsSelect + QStringLiteral(" from BM_SP G order by G.BM"));
    RowSet out = EmptySuggestions(SuggestionKind::Sales);
    for (int i = 0; i < g.rowCount(); ++i) {
        const auto it = sold.constFind(g.text(i, u"BM"));
        if (it == sold.cend())
            continue;
        const int r = out.appendRow();
        fillFromGoods(out, r, g, i);
        out.setValue(r, u"DHSL", QVariant::fromValue(it.value()));
    }
    return out;
}

RowSet SuggestByStockLimits(Connection &db, const LoginContext &login, const SuggestionFilter &filter)
{
    const Filter dept = deptFilter(login, filter, QStringLiteral("K.BMBM"));
    QVariantList params = dept.params;
    // Stock is summed for all devices of the department; the device conditions are applied to the
    // BM_SP query below. They cannot narrow this one, since a device without stock rows has to be
    // found as well.
    QString sql = QStringLiteral("select K.SPBM, sum(K.KCSL) as S from KC_KCDTB K where 1 = 1") + dept.sql +
                  QStringLiteral(" group by K.SPBM");
    const RowSet stockRows = db.select(sql, params);
    QHash<QString, Decimal> stock;
    for (int r = 0; r < stockRows.rowCount(); ++r)
        stock.insert(stockRows.text(r, u"SPBM"), stockRows.decimal(r, u"S"));

    QString goodsSql = kGoodsSelect + QStringLiteral(" from BM_SP G where coalesce(G.QY_FLAG, 'T') = 'T' and G.MAX_KC > 0");
    QVariantList goodsParams;
    if (!filter.category.isEmpty() && filter.category != u"%") {
        goodsSql += QStringLiteral(" and G.LB like ?");
        goodsParams << filter.category + QStringLiteral("%");
    }
    if (login.LimitGoodsToSupplier) {
        goodsSql += QStringLiteral(" and G.GHSBM = ?");
        goodsParams << filter.supplier;
    }
    const RowSet g = db.select(goodsSql + QStringLiteral(" order by G.BM"), goodsParams);
    RowSet out = EmptySuggestions(SuggestionKind::StockLimits);
    for (int i = 0; i < g.rowCount(); ++i) {
        const auto it = stock.constFind(g.text(i, u"BM"));
        // Having no stock row differs from having a stock of 0. With MIN_KC 0, a device without a
        // row is proposed, while one whose rows sum to 0 is not.
        const bool hasStock = it != stock.cend();
        const Decimal kcsl = hasStock ? it.value() : Decimal(0);
        const Decimal minKc = g.decimal(i, u"MIN_KC");
        const Decimal maxKc = g.decimal(i, u"MAX_KC");
        // Stock equal to MIN_KC is enough. With MIN_KC 10 and MAX_KC 50, a stock of 10 is skipped,
        // 9 gives a DHSL of 41, and no stock row gives 50.
        if (hasStock && !(minKc > kcsl))
            continue;
        const int r = out.appendRow();
        fillFromGoods(out, r, g, i);
        out.setValue(r, u"KCSL", QVariant::fromValue(kcsl));
        out.setValue(r, u"DHSL", QVariant::fromValue(maxKc - kcsl));
        out.setValue(r, u"MINSL", QVariant::fromValue(minKc));
        out.setValue(r, u"MAXSL", QVariant::fromValue(maxKc));
    }
    return out;
}

RowSet SuggestionCategories(Connection &db)
{
    // A category whose QY_FLAG is null counts as in use, as devices do in the filters above.
    return db.select(QStringLiteral("select BM, MC, CC from BM_SPLB where coalesce(QY_FLAG, 'T') = 'T' order by BM"));
}

} // namespace meddesk
