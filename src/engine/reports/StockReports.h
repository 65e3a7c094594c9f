#pragma once

#include "reports/ReportQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

struct LoginContext;

// The stock-state types of the stock summary and the stock detail, in box order; the summary
// tests a device's sum, the detail each stock row.
QStringList StockTypeItems();
inline constexpr int kDefaultStockType = 1;   // "不显示库存数量为零器械"
inline constexpr int kStoppedStockType = 6;   // "仅显示禁售药品"

// The four stock windows as report definitions: TFormKc001 (summary), TFormKc002 (near-expiry),
// TFormKc003 (stock levels), TFormKc008 (detail by batch). Their runs read the request's
// department, warehouse, category, stock type and alarm choices.
QList<ReportDefinition> StockReports();

// The runs, each filling the table in the order its window lists.
void RunStockSummary(const ReportEnv &env, const ReportRequest &request, ResultTable &table);
void RunStockDetail(const ReportEnv &env, const ReportRequest &request, ResultTable &table);
// Near-expiry (alarmMode 0) or expired (1) stock rows; `days` an integer: 0 to that many days,
// otherwise 0 to the device's own warning period. The column TS holds the days from the list's
// date to the expiry.
void RunNearExpiry(const ReportEnv &env, const ReportRequest &request, ResultTable &table);
// Devices in use below their minimum (alarmMode 0) or above their maximum (1) stock, with CY.
void RunStockLevels(const ReportEnv &env, const ReportRequest &request, ResultTable &table);

// The totals a summary's footers and print variables show: they stay with the run.
struct StockTotals {
    int count = 0;
    Decimal quantity;
    Decimal value;
    Decimal wholesale;
    Decimal retail;
};
StockTotals SumStockRows(const RowSet &rows);

// The font colour of a row by the days from the list's date to its expiry: only for devices with
// a shelf life; red when expired (where the window colours expired rows), lime below 60 days,
// green below 90, blue below 180.
enum class ExpiryShade { None, Red, Lime, Green, Blue };
ExpiryShade ExpiryShadeOf(long long shelfLife, std::optional<int> daysLeft, bool redWhenExpired);
// Days from `listDate` to an expiry cell (a date-time or its text); none when empty.
std::optional<int> DaysToExpiry(const QVariant &expiry, const QDate &listDate);

// Deletes the empty stock rows (quantity and value 0) within the user's department scope (the
// administrator's reach every department), keeping rows stopped from sale (ZT 1), and writes a
// GG_LOG row, in one transaction. The number deleted.
int DeleteEmptyStockRows(Connection &db, const LoginContext &login);

// The label's GS1 element string: (01) the barcode, (10) the batch, (17) the expiry as YYMMDD.
// A barcode of 8, 12 or 13 digits is widened to the 14 digits of a GTIN.
QString StockLabelElementString(const QString &barcode, const QString &batch, const QVariant &expiry);
// A label variable of the detail's current row: "qxtm", or SQL_MX."F" / KC_KCDTB."F" (prefix
// without regard to case) the row's field F as text; nothing for any other name.
std::optional<QString> StockLabelVariable(const RowSet &rows, int row, const QString &name);

} // namespace meddesk
