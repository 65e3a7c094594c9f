#pragma once

#include "base/RowSet.h"
#include "ledger/BalanceBasis.h"

#include <QString>

#include <optional>

namespace meddesk {

class Connection;

// The general ledger (one row per voucher date) and the detail ledger (one row per voucher line)
// of one account over a range.
enum class LedgerKind { General, Detail };

inline const QString kChooseAccountText = QStringLiteral("请选择科目！");
inline const QString kLedgerOpeningText = QStringLiteral("期初余额");
inline const QString kLedgerPeriodText = QStringLiteral("本期发生额及本期余额");
inline const QString kLedgerCumulativeText = QStringLiteral("累计发生额及期未余额");

struct LedgerAccount {
    QString code;      // BM of the account
    int level = 0;     // CC
    QString direction; // FX
    QString fullName;  // QC
};
// The BM_KM row of a code; nullopt when the chart has none.
std::optional<LedgerAccount> ReadLedgerAccount(Connection &db, const QString &code);
// The auxiliary item kind of an account by its flags: "YG" before "BM" before "DW"; empty without
// one (or without the account).
QString LedgerAuxKind(Connection &db, const QString &code);

// The ledger's rows: RQ, PZH, ZY, JFJE, DFJE, FX, YE, DJMC, DJID (PZH, DJMC and DJID filled by the
// detail ledger only). The opening row "期初余额" (the general ledger leaves the opposite side's
// year-start balance out), the period's rows in date (and voucher) order, each with the running
// balance on the account's side ("平" and an empty YE at 0, amounts of 0 empty), then the period's
// row and the cumulative row. With an item, only its voucher lines and its opening line count.
// The caller checks the year rule.
RowSet LedgerRows(Connection &db, LedgerKind kind, const LedgerAccount &account, const BalanceRange &range,
                  const std::optional<AuxFilter> &item = std::nullopt);

} // namespace meddesk
