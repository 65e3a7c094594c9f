/*
 * Installs the bundled updater script, prepares its INI settings and starts it as a separate
 * process. HandOffToUpdater runs these steps in that order, because the started script reads the
 * address written just before.
 */
#include "context/Updater.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace meddesk {

QString UpdaterPath()
{
    return ProgramPath(kUpdaterFileName);
}

bool EnsureUpdaterFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && info.lastModified().toLocalTime().date() >= kUpdaterCurrentSince)
        return true;
    QFile resource(QStringLiteral(":/updater/AutoUpdate.sh"));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(resource.readAll()) < 0 || !out.commit())
        return false;
    // The execute bits are needed because StartUpdater refuses a file that is not executable.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

void WriteUpdateSettings(IniFile &ini)
{
    // A missing setting reads as the default and is still written to both sections, replacing what
    // they held.
    const QString url = ini.readString(QStringLiteral("Public"), QStringLiteral("UpdateURL"));
    ini.writeString(QStringLiteral("Update1"), QStringLiteral("URL"), url);
    ini.writeString(QStringLiteral("Update2"), QStringLiteral("URL"), url);
    ini.writeString(QStringLiteral("Update1"), QStringLiteral("Path"),
                    ini.readString(QStringLiteral("Update2"), QStringLiteral("Path")));
}

bool StartUpdater(const QString &path)
{
    if (!QFileInfo(path).isExecutable())
        return false;
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

bool HandOffToUpdater()
{
    try {
        const QString path = UpdaterPath();
        // The result is not tested: if an old file could not be replaced, it is still started, and
        // StartUpdater decides whether the file at that path can run.
        EnsureUpdaterFile(path);
        WriteUpdateSettings(DefaultIni());
        return StartUpdater(path);
    } catch (...) {
        return false;
    }
}

} // namespace meddesk
