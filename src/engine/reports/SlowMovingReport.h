#pragma once

#include "reports/ReportQuery.h"

namespace meddesk {

// The slow-moving devices TFormXS105: every device with a positive stock in scope whose audited
// sales of the period pass the threshold (a device without sales counts as sold 0 for "<" and
// "<=", and for "=" with 0), ordered by category and code.
QList<ReportDefinition> SlowMovingReports();
ReportStatement SlowMovingStatement(const ReportEnv &env, const ReportRequest &request);

} // namespace meddesk
