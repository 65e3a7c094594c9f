#pragma once

#include "reports/ReportQuery.h"

#include <QDate>

namespace meddesk {

// Where the commission rates TCL_SL (per unit), TCL_JE (percent of the amount) and TCL_LR
// (percent of the margin) come from: `[Public] TC` of Default.ini, 0 the handler's employee row,
// anything else the line's device (only devices with a rate above 0 count).
enum class CommissionRates { Employees, Goods };
CommissionRates CommissionRatesSetting();

// The employee commission TFormXS107: per handler of the audited sales outbounds less the sales
// returns of the period (gift lines never count), quantity, amount, margin and the three
// commissions with their sum TC_HJ, ranked by that sum in IsMC, the total row "合  计" first.
// A user without SEE_ALL_TC sees only the documents handled by the user.
void FillCommission(const ReportEnv &env, const ReportRequest &request, ResultTable &table, CommissionRates rates);
QList<ReportDefinition> CommissionReports();

// The analysis TFormCX_TCFX of one employee: every counted line of the period within the
// department (the last run's department box) with its rates and commissions, sales then returns
// (negated) by date and number, the total row "合  计" first.
struct CommissionAnalysisRequest {
    QString dept = QStringLiteral("%");
    QDate from;
    QDate to;
    QString employee;
};
ResultTable CommissionAnalysis(const ReportEnv &env, const CommissionAnalysisRequest &request, CommissionRates rates);
// The analysis' columns, in order.
const QList<ReportColumn> &CommissionAnalysisColumns();

} // namespace meddesk
