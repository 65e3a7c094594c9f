#pragma once

namespace meddesk {

// The purchase order window on its menu item and for the document opener.
void RegisterPurchaseOrderModules();

} // namespace meddesk
