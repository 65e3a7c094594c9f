#pragma once

namespace meddesk {

// Registers the sales windows: the sales outbound "销售出库单" with its main-menu item and the
// document opener.
void RegisterSalesModules();

} // namespace meddesk
