#pragma once

#include "context/LoginContext.h"
#include "documents/DocumentKind.h"

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;

// The transfer "调拨单" (DBD): the lines leave the sending department's warehouse at their batch
// cost DBCB ("调出仓库当前行器械") and, unless the receiving side confirms them first
// (ConfirmTransfer), enter the receiving one at JE ("调入仓库当前行器械"). Without confirmation
// the audit also marks the transfer received and accepted. A cancel is refused while the
// transfer is accepted or received (with confirmation on), or booked; it reverses the receiving
// side exactly when the transfer is accepted, and requires the flags it was shown.
DocumentKind TransferKind();
// The kind's totals: the line's cost amount DBCB (its batch cost CBJJ, else its price, by the
// quantity, to `priceDecimals`) and the difference DBCE to its amount JE; the header's six
// totals ZSL, ZJS, ZSS, ZJE, ZCB, ZCE.
void TransferTotals(DocumentRows &header, DocumentRows &lines, int priceDecimals);

// The receiving side's commands on a transfer: the receipt (调入收货, flag QR) and the acceptance
// (调入验收, flag YS), which alone posts the receiving warehouse at JE ("调入仓库当前行药品").
enum class TransferStep { Receipt, Acceptance };
// "确认收货", "取消收货", "确认验收", "取消验收".
QString TransferStepWord(TransferStep step, bool undo);
// Runs the command in one transaction on the stored flags: the flag moves by a conditional
// update first (a transfer changed meanwhile throws kChangedMeanwhileText and nothing is posted);
// a receipt is not cancelled while accepted. The person is the user, the date the working date.
// Throws ServiceError (StockError for negative stock) with the reason.
void RunTransferStep(Connection &db, const LoginContext &login, const QString &number, TransferStep step, bool undo);

// The audited transfers a receiving side's list shows: those received (or accepted) when `done`,
// else those awaiting it (the acceptance lists only received ones); received into departments
// under the code `dept` ("%" or empty: the user's scope), dated from `from` 00:00:00 to `to`
// 23:59:59, by date and number. The columns of the list: RQ, ID, the four department and
// warehouse names, ZSL, ZJE, QR, QRR, QRRQ, YS, YSR, YSRQ, BZ.
struct TransferListQuery {
    QString dept;
    QDate from, to;
    bool done = false;
};
RowSet ListTransfersFor(Connection &db, const LoginContext &login, TransferStep step, const TransferListQuery &query);
// The cost a transfer line takes when repriced at "成本价": CBJJ of the first stock row of the
// device and batch in the sending warehouse (by serial number), 0 when there is none.
Decimal TransferBatchCost(Connection &db, const QString &stockDept, const QString &warehouse, const QString &device,
                          const QString &batch);
// A device's columns as a transfer line names them (SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, YXQX, JLDW,
// MJSL and its costing method as CB), for a source line that lacks them; empty when unknown.
RowSet TransferLineDevice(Connection &db, const QString &device);
// A transfer's lines in their order.
RowSet TransferLines(Connection &db, const QString &number);

} // namespace meddesk
