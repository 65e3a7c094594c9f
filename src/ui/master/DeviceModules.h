#pragma once

namespace meddesk {

// Registers the device and device-category windows with their main-menu items.
void RegisterDeviceModules();

} // namespace meddesk
