#pragma once

#include <QDate>
#include <QString>

namespace meddesk {

class IniFile;

// The updater hand-off. The program carries a small updater (resources/updater) and writes it
// into its data folder as "AutoUpdate". Started with no arguments, the updater reads the
// download address from Update1/URL of Default.ini and opens it in the desktop's browser; it
// downloads and runs nothing.

inline const QString kUpdaterFileName = QStringLiteral("AutoUpdate");
// An updater file dated before this day is an old one and is written out again.
inline const QDate kUpdaterCurrentSince = QDate(2005, 8, 1);

QString UpdaterPath();

// Writes the updater from the resources when the file is missing or its date (the file's
// modification time, in local time) is earlier than 2005-08-01; leaves it alone otherwise.
// False when writing failed.
bool EnsureUpdaterFile(const QString &path);

// Update1/URL and Update2/URL receive the download address (the installation's setting
// Public/UpdateURL); Update1/Path receives Update2/Path.
void WriteUpdateSettings(IniFile &ini);

// Starts the updater (no arguments, no shell); false when it could not start.
bool StartUpdater(const QString &path);

// The whole hand-off: write the updater when needed, write the update settings, start it.
bool HandOffToUpdater();

} // namespace meddesk
