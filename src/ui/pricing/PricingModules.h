#pragma once

namespace meddesk {

// The price-management, agreement-price and gift-promotion windows of the main menu.
void RegisterPricingModules();

} // namespace meddesk
