#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

// The line journals listed straight from their statements: purchases TFormCX_LSZ_CG (stock-ins
// and, negated, purchase returns), sales TFormCX_LSZ_XS (outbounds and, negated, sales returns)
// and sales orders TFormCX_LSZ_XD.
QList<ReportDefinition> JournalReports();

} // namespace meddesk
