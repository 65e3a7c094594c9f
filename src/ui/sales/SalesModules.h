#pragma once

namespace meddesk {

// The sales documents' kinds, windows and openers.
void RegisterSalesModules();

} // namespace meddesk
