#pragma once

namespace meddesk {

// The receiving and acceptance windows in the main menu and the document opener.
void RegisterReceivingModules();

} // namespace meddesk
