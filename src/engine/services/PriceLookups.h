#pragma once

#include "base/Decimal.h"
#include "base/LineRef.h"
#include "base/RowSet.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct LoginContext;

// One selling-price level of a device and the BM_SP column that holds it.
struct PriceLevel {
    QString name;
    QString column;
};

// The price levels in their fixed order; the cost level "成本价" (CBJJ) first when asked for.
QList<PriceLevel> PriceLevels(bool withCost);
// "批发价,零售价,售价一,...", with "成本价," in front when asked for.
QString PriceNames(bool withCost);
// The column of a named level; for an unknown name the default column when given, else PFJ for
// the kind word "批发" and LSJ otherwise.
QString PriceFieldOf(const QString &priceName, const QString &kindWord, const QString &defaultColumn = {});

// The price and quantity columns of BM_SP a window may read by name.
const QStringList &GoodsValueColumns();
// One numeric column of BM_SP for the device; 0 when the device does not exist. Throws
// std::invalid_argument for a column outside GoodsValueColumns().
Decimal GoodsFieldValue(Connection &db, const QString &column, const QString &deviceCode);

// The line columns the last-price lookups copy, and the columns a tracker may name.
const QStringList &LastPriceColumns();

// The latest audited purchase stock-in line of the header's partner (DWBM) and the line's device
// (SPBM): its YJ, YJ_HS, ZK, DJ, DJ_HS and RT are copied into the line (those columns the line
// has) and the value of the tracked column (JJTrackField) is returned. None: 0, nothing changed.
// The line is written in place (a document's own line: DocumentRows::line); with AboveZero only
// when the tracked price is above 0.
enum class LastPriceFill { Found, AboveZero };
Decimal LastPurchasePrice(Connection &db, const RowSet &header, int headerRow, LineRef line, const LoginContext &ctx,
                          LastPriceFill fill = LastPriceFill::Found);
// The same over the audited sales outbounds, returning the SJTrackField column.
Decimal LastSalesPrice(Connection &db, const RowSet &header, int headerRow, LineRef line, const LoginContext &ctx,
                       LastPriceFill fill = LastPriceFill::Found);
inline Decimal LastPurchasePrice(Connection &db, const RowSet &header, int headerRow, RowSet &lines, int row,
                                 const LoginContext &ctx)
{
    return LastPurchasePrice(db, header, headerRow, LineRef(lines, row), ctx);
}
inline Decimal LastSalesPrice(Connection &db, const RowSet &header, int headerRow, RowSet &lines, int row,
                              const LoginContext &ctx)
{
    return LastSalesPrice(db, header, headerRow, LineRef(lines, row), ctx);
}

// LastSalesPrice for every line of a document: the customer's audited outbound lines are read once,
// newest first, and each line takes those of its device's latest one.
class LastSalesPrices {
public:
    static LastSalesPrices read(Connection &db, const QString &customer, const LoginContext &ctx);
    // As LastSalesPrice on one line.
    Decimal apply(LineRef line) const;

private:
    RowSet m_rows;
    QHash<QString, int> m_latest; // device -> its newest row
};

// The price column on the latest audited price-adjustment line of the device whose period
// (SSSJ1..SSSJ2) holds the date and whose department begins with the given code or is "%".
// 0 when none. The column must be a price level column (PFJ, LSJ, P1..P5).
Decimal AdjustedPrice(Connection &db, const QString &deptCode, const QString &deviceCode, const QString &priceColumn,
                      const QDate &date);

// The partner's agreed price of the device (SP_Price.Price); 0 when none.
Decimal AgreementPrice(Connection &db, const QString &partnerCode, const QString &deviceCode);

// The built-in payment kinds.
QString PaymentKindCodes();
QString PaymentKindName(const QString &code);

// "yymmdd" as a date text "yyyy-MM-dd" (year 2000 + yy, day 00 the month's last day); empty
// when it is no date.
QString YYMMDDToDateText(const QString &text);

} // namespace meddesk
