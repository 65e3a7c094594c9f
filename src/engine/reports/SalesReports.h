#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

class ResultTable;
struct ReportEnv;
struct ReportRequest;

// The sales-order summary and detail TFormXS001/TFormXS002, the sales summary with cost and margin
// TFormXS101 (returns offset with their cost and margin, the margin rate, the rankings) and the
// sales detail by device TFormXS102.
QList<ReportDefinition> SalesReports();

// TFormXS102's stock column: each listed device's stock in the stock department of the chosen
// department (equality), or within the user's scope for "全部"; devices neither sold nor returned
// stay out.
void FillStockColumn(const ReportEnv &env, const ReportRequest &request, ResultTable &table);

} // namespace meddesk
