#pragma once

namespace meddesk {

// Enter in the boxes of the program's own dialogs moves on like Tab: a line, list, date or number box
// that leaves Enter unused (its own Enter action, such as a search, still runs) hands the focus
// to the next control instead of pressing the dialog's default button, so a dialog is confirmed
// on its button, not by an Enter typed at the end of a box. Boxes whose "Tag" is 8 and grid cell
// editors keep their Enter, and so does a dialog that answers Enter itself and says so by the
// property kOwnEnterProperty. Enter on a button that leaves it unused presses that button. Installed
// once on the application.
void InstallDialogEnterKeys();

inline constexpr const char *kOwnEnterProperty = "meddeskOwnEnter";

} // namespace meddesk
