#pragma once

namespace meddesk {

// Registers the system windows with the main menu: the system log (FZ_LOG), the three
// print-format registries (XT_DJGS, XT_BBGS, GSP_Printformat) and the mini analyser (FZ_FXQ);
// installs the navigator as the main window's start page.
void RegisterSystemModules();

} // namespace meddesk
