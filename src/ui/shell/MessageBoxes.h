#pragma once

namespace meddesk {

// Shows the engine's messages and questions in modal message boxes owned by the active window.
void InstallMessageBoxes();

// Lets Qt's own dialogs (file, print, print preview, the standard buttons) speak Chinese: makes
// the Chinese locale the default and loads qtbase_zh_CN from Qt's translations folder. False
// when the translations are not installed.
bool InstallQtTranslations();

} // namespace meddesk
