/*
 * Turns price level names into database columns and looks up a device's prices: its own columns,
 * the last audited purchase or sales line of a partner, price adjustments and agreed prices.
 * Column names are spliced into the SQL text, so a name that comes from a caller or the login
 * context first passes requireListed, while codes and dates are bound as parameters. The
 * single-line last-price lookups share lastPrice and copyLastPrice, which write into the caller's
 * line; LastSalesPrices serves many lines from one query kept in memory. A lookup that finds no
 * row returns 0 and does not throw. The payment kind names and the date text conversion at the end
 * use no database.
 */
#include "services/PriceLookups.h"

#include "context/LoginContext.h"
#include "services/LikeText.h"
#include "sql/Connection.h"

#include <stdexcept>

namespace meddesk {

// PriceNames joins the names in this order and AdjustedPrice takes its permitted columns from the
// list without cost, so a level added here reaches both.
QList<PriceLevel> PriceLevels(bool withCost)
{
    QList<PriceLevel> levels;
    if (withCost)
        levels.append({QStringLiteral("成本价"), QStringLiteral("CBJJ")});
    levels.append({QStringLiteral("批发价"), QStringLiteral("PFJ")});
    levels.append({QStringLiteral("零售价"), QStringLiteral("LSJ")});
    levels.append({QStringLiteral("售价一"), QStringLiteral("P1")});
    levels.append({QStringLiteral("售价二"), QStringLiteral("P2")});
    levels.append({QStringLiteral("售价三"), QStringLiteral("P3")});
    levels.append({QStringLiteral("售价四"), QStringLiteral("P4")});
    levels.append({QStringLiteral("售价五"), QStringLiteral("P5")});
    return levels;
}

QString PriceNames(bool withCost)
{
    QStringList names;
    for (const PriceLevel &l : PriceLevels(withCost))
        names << l.name;
    return names.join(u',');
}

// The search runs over the list with cost, so the cost name resolves even where a window does not
// offer it. For example 售价二 gives P2, and an unknown name with default P1 gives P1 whatever the
// kind word is.
QString PriceFieldOf(const QString &priceName, const QString &kindWord, const QString &defaultColumn)
{
    for (const PriceLevel &l : PriceLevels(true))
        if (l.name == priceName)
            return l.column;
    if (!defaultColumn.isEmpty())
        return defaultColumn;
    return kindWord == u"批发" ? QStringLiteral("PFJ") : QStringLiteral("LSJ");
}

const QStringList &GoodsValueColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList columns = {
        QStringLiteral("JJ"), QStringLiteral("CBJJ"), QStringLiteral("PFJ"), QStringLiteral("LSJ"),
        QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4"),
        QStringLiteral("P5"), QStringLiteral("MJSL"), QStringLiteral("RT"), QStringLiteral("YXQX"),
    };
    return columns;
}

namespace {

// A column name cannot be a bound parameter, so it has to match a fixed list before it enters SQL
// text. The match ignores case but returns the list's own spelling: "dj" comes back as "DJ". An
// empty name matches nothing and throws.
QString requireListed(const QStringList &list, const QString &column)
{
    for (const QString &c : list)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    throw std::invalid_argument("column not in the fixed list: " + column.toStdString());
}

// Copies the price columns of a found line into the line (under AboveZero only a price above 0);
// the tracked value.
Decimal copyLastPrice(const RowSet &found, int at, LineRef line, LastPriceFill fill = LastPriceFill::Found)
{
    const Decimal price = found.decimal(at, u"TRACKED");
    // A tracked price of zero or below is still returned, but the line keeps its own values.
    if (fill == LastPriceFill::AboveZero && !(price > Decimal()))
        return price;
    // These are the columns of LastPriceColumns; both queries that feed this function must select
    // them as well as the TRACKED alias.
    for (const QString &c : {QStringLiteral("YJ"), QStringLiteral("YJ_HS"), QStringLiteral("ZK"), QStringLiteral("DJ"),
                             QStringLiteral("DJ_HS"), QStringLiteral("RT")})
        line.setValue(c, QVariant::fromValue(found.decimal(at, c)));
    return price;
}

// Shared by the purchase and sales lookups, which differ in their table pair and tracker setting.
// The table names go into the SQL unchecked, so they must stay literals in the callers.
Decimal lastPrice(Connection &db, const QString &header, const QString &lineTable, const RowSet &head, int headerRow,
                  LineRef line, const QString &tracked, LastPriceFill fill)
{
    // An empty tracker setting falls back to DJ; a setting outside the list throws before the
    // database is asked.
    const QString trackedColumn = requireListed(LastPriceColumns(), tracked.isEmpty() ? QStringLiteral("DJ") : tracked);
    // The tracked column is selected a second time as TRACKED, so the reader needs no knowledge of
    // which column was configured. The descending order puts the newest document first, which is
    // what makes one row enough.
    const QString sql = QStringLiteral("select M.YJ, M.YJ_HS, M.ZK, M.DJ, M.DJ_HS, M.RT, M.%1 as TRACKED from %2 M "
                                       "join %3 Z on Z.ID = M.ID where Z.DWBM = ? and Z.SH = 'T' and M.SPBM = ? "
                                       "order by Z.RQ desc, Z.ID desc")
                            .arg(trackedColumn, lineTable, header)
        + db.dialect().limit(1);
    const RowSet found = db.select(sql, {head.text(headerRow, u"DWBM"), line.text(u"SPBM")});
    if (found.isEmpty())
        return Decimal();
    return copyLastPrice(found, 0, line, fill);
}

} // namespace

const QStringList &LastPriceColumns()
{
    static const QStringList columns = {QStringLiteral("YJ"), QStringLiteral("YJ_HS"), QStringLiteral("ZK"),
                                        QStringLiteral("DJ"), QStringLiteral("DJ_HS"), QStringLiteral("RT")};
    return columns;
}

Decimal GoodsFieldValue(Connection &db, const QString &column, const QString &deviceCode)
{
    const QString c = requireListed(GoodsValueColumns(), column);
    // Only the checked spelling goes into the text; the device code is bound. A result of 0 can
    // mean a missing device or a stored 0.
    const RowSet rows = db.select(QStringLiteral("select %1 as V from BM_SP where BM = ?").arg(c), {deviceCode});
    return rows.isEmpty() ? Decimal() : rows.decimal(0, u"V");
}

Decimal LastPurchasePrice(Connection &db, const RowSet &header, int headerRow, LineRef line, const LoginContext &ctx,
                          LastPriceFill fill)
{
    return lastPrice(db, QStringLiteral("RKD_ZB"), QStringLiteral("RKD_MX"), header, headerRow, line, ctx.JJTrackField,
                     fill);
}

Decimal LastSalesPrice(Connection &db, const RowSet &header, int headerRow, LineRef line, const LoginContext &ctx,
                       LastPriceFill fill)
{
    return lastPrice(db, QStringLiteral("XSD_ZB"), QStringLiteral("XSD_MX"), header, headerRow, line, ctx.SJTrackField,
                     fill);
}

// Reads the customer's audited lines for all devices without a row limit, because one result
// serves every line of a document. The filter and order match lastPrice, so both ways pick the
// same row.
LastSalesPrices LastSalesPrices::read(Connection &db, const QString &customer, const LoginContext &ctx)
{
    LastSalesPrices prices;
    const QString tracked = requireListed(LastPriceColumns(), ctx.SJTrackField.isEmpty() ? QStringLiteral("DJ") : ctx.SJTrackField);
    prices.m_rows = db.select(QStringLiteral("select M.SPBM, M.YJ, M.YJ_HS, M.ZK, M.DJ, M.DJ_HS, M.RT, M.%1 as TRACKED "
                                             "from XSD_MX M join XSD_ZB Z on Z.ID = M.ID where Z.DWBM = ? and Z.SH = 'T' "
                                             "order by Z.RQ desc, Z.ID desc")
                                  .arg(tracked),
                              {customer});
    // Walks from oldest to newest, and insert replaces an earlier entry, so the newest row wins.
    // With rows 0:A, 1:B, 2:A the map gets A=2, B=1 and then A=0.
    for (int r = prices.m_rows.rowCount() - 1; r >= 0; --r)
        prices.m_latest.insert(prices.m_rows.text(r, u"SPBM"), r);
    return prices;
}

Decimal LastSalesPrices::apply(LineRef line) const
{
    const auto found = m_latest.constFind(line.text(u"SPBM"));
    // The map holds row numbers of m_rows, so the two members belong together. A device the
    // customer has not bought gives 0 and leaves the line alone.
    return found == m_latest.constEnd() ? Decimal() : copyLastPrice(m_rows, *found, line);
}

Decimal AdjustedPrice(Connection &db, const QString &deptCode, const QString &deviceCode, const QString &priceColumn,
                      const QDate &date)
{
    // The list without cost is used on purpose here: CBJJ is refused with an exception.
    QStringList allowed;
    for (const PriceLevel &l : PriceLevels(false))
        allowed << l.column;
    const QString c = requireListed(allowed, priceColumn);
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    // The newest audited document wins; of two on the same date the later number.
    // The period holds the whole day: the date's start lies at or after SSSJ1's day, its end at or
    // before SSSJ2's day.
    const QString sql = QStringLiteral("select M.%1 as V from TJD_ZB Z join TJD_MX M on M.ID = Z.ID "
                                       "where M.SPBM = ? and %2 <= ? and %3 >= ? and Z.SH = 'T' "
                                       "and (Z.BMBM like ? escape '!' or Z.BMBM = '%') "
                                       "order by Z.RQ desc, Z.ID desc")
                            .arg(c, db.dialect().dateText(QStringLiteral("Z.SSSJ1")),
                                 db.dialect().dateText(QStringLiteral("Z.SSSJ2")))
        + db.dialect().limit(1);
    // The date is bound twice, once against each end of the period, so the order of the parameters
    // must follow the question marks.
    const RowSet rows = db.select(sql, {deviceCode, dateText, dateText, PrefixPattern(deptCode)});
    return rows.isEmpty() ? Decimal() : rows.decimal(0, u"V");
}

Decimal AgreementPrice(Connection &db, const QString &partnerCode, const QString &deviceCode)
{
    const RowSet rows =
        db.select(QStringLiteral("select Price from SP_Price where DWBM = ? and SPBM = ?"), {partnerCode, deviceCode});
    return rows.isEmpty() ? Decimal() : rows.decimal(0, u"Price");
}

QString PaymentKindCodes()
{
    return QStringLiteral("0,1,9");
}

// Spaces around the code are ignored and it is compared as a number, so " 02" names the same kind
// as "2". Text that is no number and unlisted numbers such as 3 give an empty name.
QString PaymentKindName(const QString &code)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    if (!ok)
        return {};
    switch (n) {
    case 0: return QStringLiteral("现金");
    case 1: return QStringLiteral("存款");
    case 2: return QStringLiteral("储值卡");
    case 4: return QStringLiteral("代金券");
    case 5: return QStringLiteral("支付宝支付");
    case 6: return QStringLiteral("微信支付");
    case 8: return QStringLiteral("积分兑现金");
    case 9: return QStringLiteral("多帐户");
    default: return {};
    }
}

QString YYMMDDToDateText(const QString &text)
{
    if (text.size() != 6)
        return {};
    // Without this check toInt would accept a sign, and "24+105" would read as month 1.
    for (QChar ch : text)
        if (!ch.isDigit())
            return {};
    const int y = 2000 + QStringView(text).mid(0, 2).toInt();
    const int m = QStringView(text).mid(2, 2).toInt();
    int d = QStringView(text).mid(4, 2).toInt();
    if (m < 1 || m > 12)
        return {};
    // Day 00 becomes the month's length: "240200" gives 2024-02-29. This needs the valid month
    // checked above.
    if (d == 0)
        d = QDate(y, m, 1).daysInMonth();
    // Rejects days the month does not have: "230230" gives an empty text.
    const QDate date(y, m, d);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace meddesk
