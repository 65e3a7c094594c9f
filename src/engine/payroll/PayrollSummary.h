#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;

// The yearly payroll summaries over the audited sheets of a year.

inline const QString kPayrollTotalText = QStringLiteral("合计");

// Per employee (HZ1): BM, MC, L1 .. L12 (net pay of months "1" .. "12") and HJ, by BM and MC; a
// zero stays empty; the last row is "合计" under MC with the column sums that are not zero.
RowSet PayrollByEmployee(Connection &db, const QString &year);
// Per month (HZ2): YF, ZJE of the audited months ordered by YF as text, then "合计" with the
// sum when it is not zero.
RowSet PayrollByMonth(Connection &db, const QString &year);

} // namespace meddesk
