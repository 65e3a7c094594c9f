#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;

// The selection of the three order-suggestion dialogs.
struct SuggestionFilter {
    QString supplier;                         // the order's supplier (with LimitGoodsToSupplier)
    QString dept = QStringLiteral("%");       // "%": the user's department scope
    QString category = QStringLiteral("%");   // "%": every category
};

// An empty proposal with the common columns, and the dialog's own (XSDHSL ... for the model,
// MAXSL, MINSL, KCSL for the stock limits) between JLDW and DHSL.
enum class SuggestionKind { Model, Sales, StockLimits };
RowSet EmptySuggestions(SuggestionKind kind);

// (XSDHSL + XSCKSL) × factor, rounded half up to QtyDecimals, less the stock SJKCSL and the open
// quantity CGDHSL of audited, unterminated orders; rows not above 0 are left out. A factor text
// that is not a number counts as 0. Ordered by device code.
RowSet SuggestByModel(Connection &db, const LoginContext &login, const SuggestionFilter &filter, const QDate &from,
                      const QDate &to, const QString &factorText);
// The audited sales of costed lines of the last N days (N = 0: today), unreduced. Every proposal
// is in device-code order. `daysText`
// that is not a whole number becomes "30" (written back).
RowSet SuggestBySales(Connection &db, const LoginContext &login, const SuggestionFilter &filter, QString &daysText);
// Devices with MAX_KC above 0 whose stock is below MIN_KC or that have no stock row, refilled
// to MAX_KC.
RowSet SuggestByStockLimits(Connection &db, const LoginContext &login, const SuggestionFilter &filter);

// The device categories of the dialogs' category box: BM, MC, CC of the categories in use, by BM.
RowSet SuggestionCategories(Connection &db);

// R = the whole part of (value × 10^d + 0.5) / 10^d.
Decimal RoundHalfUp(const Decimal &value, int decimals);

// The database's current date.
QDate DatabaseToday(Connection &db);

} // namespace meddesk
