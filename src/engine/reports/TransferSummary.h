#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;
struct ReportEnv;

// The side of a transfer the user's department scope limits.
enum class TransferSide { Sending, Receiving };

// The transfer-out summary and the transfer-in summary: one report, two settings.
struct TransferSummarySetting {
    QString formName;    // "TFormKc106"
    QString caption;     // "调出器械汇总表"
    QString menuItem;    // "KC_DCHZB"
    QString printCode;   // "KC106"
    TransferSide scopeSide = TransferSide::Sending;
};
const TransferSummarySetting &TransferOutSummary();
const TransferSummarySetting &TransferInSummary();

struct TransferSummaryRequest {
    QDate from;
    QDate to;
    QString category = QStringLiteral("%");
    QString sendDept = QStringLiteral("%");
    QString sendWarehouse = QStringLiteral("%");
    QString receiveDept = QStringLiteral("%");
    QString receiveWarehouse = QStringLiteral("%");
};

// Per device (every costing method, SEE_ALL_SP, the category) the audited transfer lines of the
// range, accepted or not: DBSL, DBJE, DBCB, DBCE, a sum of 0 left empty; the totals row (SPMC
// "合  计") last. The dates are bare: a transfer timed later on the to date stays out. A chosen
// department takes it and those below it, its warehouse only with it; the setting's side at
// "全部" takes the user's department scope, the other side at "全部" anything.
RowSet RunTransferSummary(Connection &db, const ReportEnv &env, const TransferSummarySetting &setting,
                          const TransferSummaryRequest &request);

} // namespace meddesk
