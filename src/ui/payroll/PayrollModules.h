#pragma once

namespace meddesk {

// The payroll sheet behind the main-menu item FZ_GZ.
void RegisterPayrollModules();

} // namespace meddesk
