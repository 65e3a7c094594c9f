#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

// The trial balance "科目试算平衡表" (TFormZW_KMSSPHB, menu item ZW_KMSSPHB, print format ZW202) on
// the report frame: its run is TrialBalanceRows of the window's range.
const ReportDefinition &TrialBalanceReport();
// The profit statement "利润表" (TFormZW_LRB, ZW_LRB, print format ZW301): ProfitStatementRows of
// the window's range over the definition GG_LRB.
const ReportDefinition &ProfitStatementReport();

} // namespace meddesk
