#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

// The purchase summary TFormCG101 and detail TFormCG102: audited stock-ins merged with purchase
// returns by their key, the net figures worked out per row.
QList<ReportDefinition> PurchaseReports();

} // namespace meddesk
