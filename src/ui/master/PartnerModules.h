#pragma once

namespace meddesk {

// The menu items of the partner, manufacturer and employee windows.
void RegisterPartnerModules();

} // namespace meddesk
