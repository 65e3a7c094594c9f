#pragma once

namespace meddesk {

// Registers the purchase return "采购退货单" with its main-menu item and the document opener.
void RegisterPurchaseReturnModules();

} // namespace meddesk
