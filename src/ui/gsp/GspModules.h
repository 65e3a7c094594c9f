#pragma once

namespace meddesk {

// The GSP register lists in the main menu, each declaration checked against the table catalogue
// first (a register that does not fit stays out of the menu).
void RegisterGspModules();

} // namespace meddesk
