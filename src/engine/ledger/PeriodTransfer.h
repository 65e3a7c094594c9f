#pragma once

#include "context/LoginContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// The period-end transfer of profit and loss ("月末结转损益"): per account type one audited voucher
// (DJLX "JZ", marker "8") bringing the month's net movement of the type's first-level accounts to
// zero against "本年利润", then the accounting period one month on; and its undo.

inline const QString kTransferQuestion = QStringLiteral("您确信要结转本期损益吗?");
inline const QString kUndoTransferQuestion = QStringLiteral("您确信要取消上期结转损益吗?");
inline const QString kTransferOkText = QStringLiteral("结转损益成功！");
inline const QString kTransferFailedText = QStringLiteral("结转损益失败！");
inline const QString kUndoTransferOkText = QStringLiteral("取消上期损益结转成功！");
inline const QString kUndoTransferFailedText = QStringLiteral("取消上期损益结转失败！");
// Another computer moved the period since it was shown: nothing is written.
inline const QString kPeriodMovedText = QStringLiteral("会计期间已被其他用户改变，请重新打开后再操作！");

// The account types in their order; the first two are closed on the debit side.
const QStringList &ProfitAndLossTypes();

// The transferred period as SSNY: the year directly followed by the month without zero fill.
QString PeriodText(int year, int month);
// The last day of an accounting month.
QDate PeriodLastDay(int year, int month);
// "结转" + month + "月份损益".
QString TransferSummary(int month);

// Both first take the stored period into the login: when another computer moved it, the user is
// told and nothing is asked or written, so the window shows the new period first.
// BitBtn1Click: the JZSY right, the word and the summary, the question; then in one transaction
// the period row moves on from the period the login shows (a conditional update: when another
// computer moved it meanwhile nothing is written and the user is told) and the vouchers are
// written. A December transfer keeps the start month it replaces. The login's period follows.
bool TransferPeriod(Connection &db, LoginContext &login, const QString &word, const QString &summary);
// BitBtn2Click: the right and the question; then in one transaction the period row moves back
// from the period shown (conditionally, as above), restoring the start month a December transfer
// kept, and the transfer vouchers of the previous period are deleted.
bool UndoPeriodTransfer(Connection &db, LoginContext &login);

} // namespace meddesk
