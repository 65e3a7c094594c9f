#pragma once

namespace meddesk {

// Shows the engine's messages and questions in modal message boxes owned by the active window.
void InstallMessageBoxes();

} // namespace meddesk
