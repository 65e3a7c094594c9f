#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

// The trial balance "科目试算平衡表" (TFormZW_KMSSPHB, menu item ZW_KMSSPHB, print format ZW202) on
// the report frame: its run is TrialBalanceRows of the window's range.
const ReportDefinition &TrialBalanceReport();

} // namespace meddesk
