#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

class ResultTable;
struct ReportEnv;
struct ReportRequest;

// The sales receipts by settlement method TFormXS109: one column "J" + code per method in use of
// a type below 9, made when the window opens, and "其他" for a line whose method has none; takings
// of the audited outbounds less the refunds of the audited returns, per handler, maker, auditor or
// department (by name), rows by their total, empty first.
QList<ReportDefinition> SalesReceiptReports();

// The method columns of the account set and the row total over them.
void PrepareMethodColumns(Connection &db, ReportDefinition &def);
// The run: every settlement line into its row and method column.
void FillReceiptsByMethod(const ReportEnv &env, const ReportRequest &request, ResultTable &table);

} // namespace meddesk
