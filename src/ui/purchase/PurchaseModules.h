#pragma once

namespace meddesk {

// The purchasing windows in the main menu and the document opener.
void RegisterPurchaseModules();

} // namespace meddesk
