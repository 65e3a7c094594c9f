#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

// The purchase-order summary TFormCG001 and detail TFormCG002 over the audited orders.
QList<ReportDefinition> PurchaseOrderReports();

} // namespace meddesk
