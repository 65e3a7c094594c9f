#pragma once

namespace meddesk {

// Registers the windows of every subsystem with the main menu (ModuleRegistry.h). Called once
// at start-up, before the main window is created; calling it again changes nothing.
void RegisterModules();

} // namespace meddesk
