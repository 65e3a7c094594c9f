#pragma once

#include "base/Decimal.h"

#include <QString>

#include <optional>

namespace meddesk {

class Connection;

// The four balance columns of a partner's BM_WLDW row that documents move.
enum class BalanceColumn {
    YINSYE, // receivable
    YUSYE,  // received in advance
    YINFYE, // payable
    YUFYE,  // paid in advance
};

QString BalanceColumnName(BalanceColumn column);
std::optional<BalanceColumn> BalanceColumnFromName(QStringView name);

struct PartnerBalances {
    Decimal yinsye;
    Decimal yusye;
    Decimal yinfye;
    Decimal yufye;
    Decimal wlye;
};

// The net balance: receivable − received in advance − payable + paid in advance.
Decimal WLYE(const Decimal &yinsye, const Decimal &yusye, const Decimal &yinfye, const Decimal &yufye);
Decimal WLYE(const PartnerBalances &balances);
// The same formula as an SQL expression over the columns of BM_WLDW (empty values count as 0),
// for statements that recompute the net balance themselves.
QString WLYESql();

// The balances of a partner's row; nullopt when there is no such partner.
std::optional<PartnerBalances> ReadPartnerBalances(Connection &db, const QString &partnerCode);

// Text of the refusal when the partner's row is missing ("%s" is the partner code).
inline const QString kPartnerMissingMessage = QStringLiteral("往来单位[%s]不存在，无法更新其往来余额！");

// Raises (add) or lowers (not add) one balance of a partner by an amount and recomputes WLYE, in
// one statement, so two computers posting to one partner at once never lose a change. Runs in
// the caller's transaction (or its own when there is none). An amount of 0 changes nothing.
// A missing partner row throws ServiceError and spoils the caller's transaction, so an audit never
// commits without its balance change. Returns the partner's balances after the change.
std::optional<PartnerBalances> UpdatePartnerBalance(Connection &db, const QString &partnerCode, BalanceColumn column,
                                                    bool add, const Decimal &amount);
// The same change without reading the balances back (the postings of an audit); true when
// something changed.
bool ChangePartnerBalance(Connection &db, const QString &partnerCode, BalanceColumn column, bool add,
                          const Decimal &amount);

// One column of a partner's row moved by an amount: the four balances above or the member's
// spending, card and points columns (LJXF, CARD_CZ, CARD_XF, CARD_YE, LJJF, DXJF, SYJF).
struct PartnerColumnChange {
    QString column;
    Decimal change; // added; negative to lower
};
// Moves several columns of a partner's row in one relative statement with WLYE recomputed in
// it, so two computers posting to one partner at once never lose a change. A column outside the
// fixed list throws ServiceError. False when the partner has no row (nothing changes and the
// caller's transaction stays usable) or when every change is 0.
bool ChangePartnerColumns(Connection &db, const QString &partnerCode, const QList<PartnerColumnChange> &changes);

} // namespace meddesk
