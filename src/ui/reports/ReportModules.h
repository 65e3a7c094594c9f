#pragma once

namespace meddesk {

// The report windows and the approval centre in the main menu.
void RegisterReportModules();

} // namespace meddesk
