#pragma once

#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "services/SignOff.h"

#include <QString>

namespace meddesk {

class Connection;

// The device rejection report: one row of GSP_QXJSBGD with three sign-offs in a fixed order,
// after the department is chosen.
using RejectionStep = SignSlot;
const SignOffDef &RejectionSignOff();
const RejectionStep &RejectionStepOf(int step); // 1..3

inline const QString kRejectionCaption = QStringLiteral("器械拒收报告单");
inline const QString kNoDeviceText = QStringLiteral("无符合条件的器械！");
inline const QString kWithdrawSignatureQuestion = QStringLiteral("您已签过字了。您是要打算取消签字吗?");

// The report's sign-off (services/SignOff.h) over RejectionSignOff().
inline SignDecision DecideSignStep(const RowSet &report, int step, const QString &userName)
{
    return DecideSignStep(RejectionSignOff(), report, step, userName);
}
inline void PutSignature(RowSet &report, int step, const QString &signerName, const QDate &date)
{
    PutSignature(RejectionSignOff(), report, step, signerName, date);
}
inline void WithdrawSignature(RowSet &report, int step) { WithdrawSignature(RejectionSignOff(), report, step); }
inline bool StepOpenFor(const RowSet &report, int step, const QString &userName)
{
    return StepOpenFor(RejectionSignOff(), report, step, userName);
}

// The report of `id`, or a new row (ID 0) with BMBM = UserDept and RQ1 = WorkingDate.
RowSet LoadRejectionReport(Connection &db, const LoginContext &login, long long id);
// Devices matching the text: BM equal; typed also TM equal or JP/MC containing it.
RowSet FindReportDevices(Connection &db, const QString &text, bool typed);
// The report takes the device row `row` of `devices`: names, PZWH, GJQY = GHSMC, JLDW, SL = 1.
void SetReportDevice(RowSet &report, const RowSet &devices, int row);

// The save's checks in order, each with its warning: "部门" chosen, "器械编码" and "器械名称"
// filled, "数量" not zero. False with the failing column (BMBM, SPBM, SPMC, SL).
bool CheckRejectionReport(const RowSet &report, QString *failedColumn = nullptr);
// CZY = UserDisplayName, then insert or update in one transaction; a new row gets its ID.
// Throws DbError on failure (the row in memory stays as it was).
void SaveRejectionReport(Connection &db, const LoginContext &login, RowSet &report);

} // namespace meddesk
