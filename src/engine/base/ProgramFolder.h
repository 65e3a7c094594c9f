#pragma once

#include "base/IniFile.h"

#include <QString>

#include <optional>

namespace meddesk {

// The program's data folder: $MEDDESK_HOME when set, else the user's application-data folder.
// It holds Default.ini, PrintFormat.ini, data/ (the system database and file account sets),
// backups, pictures, invoices, print formats and navigator pages.
QString DefaultProgramFolder();

// Takes the folder (creating it and its subfolders) and opens the two settings files; the first
// start (no Default.ini yet) also writes the first settings and the login picture logo.bmp.
// Called once at start-up; tests call it again with a folder of their own.
void OpenProgramFolder(const QString &folder);
// Frees the settings objects; nothing may read a setting after it.
void CloseProgramFolder();
bool IsProgramFolderOpen();

// The folder with a trailing slash.
QString ProgramFolder();
// A path inside the program folder, e.g. ProgramPath("data/zt.db").
QString ProgramPath(const QString &relative);

IniFile &DefaultIni();
IniFile &PrintFormatIni();

// The subfolders laid out at first start.
QStringList ProgramSubfolders();
// The one backup folder beside the program: backups, table exports and exchange files.
inline const QString kBackupFolderName = QStringLiteral("backup");

// "Ver" + yy + "." + mmdd: the version stamp this program writes into an account set.
inline const QString kSoftVersion = QStringLiteral("Ver18.0312");

// Branding 1 or 2 from Public/SoftType; any other value has no title and ends the program.
std::optional<QString> ProductTitle();

} // namespace meddesk
