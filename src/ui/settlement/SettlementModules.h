#pragma once

namespace meddesk {

// Registers the receipt "收款单" and the payment "付款单" with their main-menu items and the
// document opener.
void RegisterSettlementModules();

} // namespace meddesk
