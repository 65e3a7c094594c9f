/*
 * Keeps the location of the program's data folder and its two open settings files in one
 * process-wide object. OpenProgramFolder fills that object; the path and settings accessors read
 * it and throw std::logic_error when what they need has not been set. Callers therefore choose a
 * path, for instance with DefaultProgramFolder, open it, and only then ask for paths, settings or
 * the title.
 */
#include "base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>
#include <stdexcept>

namespace meddesk {

namespace {

struct Folder {
    QString path;
    std::unique_ptr<IniFile> defaultIni;
    std::unique_ptr<IniFile> printFormatIni;
};

Folder &folder()
{
    static Folder f;
    return f;
}

} // namespace

QString DefaultProgramFolder()
{
    const QString env = qEnvironmentVariable("MEDDESK_HOME");
    // An empty variable counts as unset. A relative one is made absolute against the working
    // directory at the time of the call.
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/MedDesk");
}

QStringList ProgramSubfolders()
{
    return {QStringLiteral("data"),           kBackupFolderName,
            QStringLiteral("Picture"),        QStringLiteral("Document"),
            QStringLiteral("Invoice"),        QStringLiteral("PrintFormatDJ"),
            QStringLiteral("PrintFormatBB"),  QStringLiteral("PrintFormatGSP"),
            QStringLiteral("Navigator"),      QStringLiteral("ShareDATA")};
}

void OpenProgramFolder(const QString &path)
{
    Folder &f = folder();
    QDir dir(path);
    if (!dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error(("cannot create the program folder " + path).toStdString());
    for (const QString &sub : ProgramSubfolders())
        dir.mkpath(sub);
    // ProgramPath and the lines below join names by plain concatenation, so they rely on this
    // trailing slash.
    f.path = dir.absolutePath() + u'/';
    // Checked before the first settings are written, since a Default.ini on disk is the only sign
    // of an earlier start.
    const bool firstStart = !QFile::exists(f.path + QStringLiteral("Default.ini"));
    // On a repeated open the assignment destroys the previous object, so references from
    // DefaultIni() or PrintFormatIni() must not be kept across this call.
    f.defaultIni = std::make_unique<IniFile>(f.path + QStringLiteral("Default.ini"));
    f.printFormatIni = std::make_unique<IniFile>(f.path + QStringLiteral("PrintFormat.ini"));
    if (firstStart) {
        const QString pub = QStringLiteral("Public");
        f.defaultIni->writeInteger(pub, QStringLiteral("SoftType"), 2);
        f.defaultIni->writeInteger(pub, QStringLiteral("JD"), 2);
        f.defaultIni->writeInteger(pub, QStringLiteral("CM_MAX"), 0);
        f.defaultIni->writeInteger(pub, QStringLiteral("FS"), 0);
        // The login picture; a user who removes it gets the login's missing-logo text.
        const QString logo = f.path + QStringLiteral("logo.bmp");
        // A logo.bmp already in the folder is kept. Files copied out of Qt resources come out
        // read-only, so the permissions are widened to let the owner change it.
        if (!QFile::exists(logo) && QFile::copy(QStringLiteral(":/logo/logo.bmp"), logo))
            QFile::setPermissions(logo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther);
    }
    if (!QFile::exists(f.printFormatIni->path())) {
        QFile empty(f.printFormatIni->path());
        if (empty.open(QIODevice::WriteOnly))
            empty.close();
    }
}

void CloseProgramFolder()
{
    // The path stays set, so ProgramFolder() keeps working after closing while the settings
    // accessors throw.
    folder().defaultIni.reset();
    folder().printFormatIni.reset();
}

bool IsProgramFolderOpen()
{
    return folder().defaultIni != nullptr;
}

QString ProgramFolder()
{
    if (folder().path.isEmpty())
        throw std::logic_error("the program folder is not open");
    return folder().path;
}

QString ProgramPath(const QString &relative)
{
    return ProgramFolder() + relative;
}

IniFile &DefaultIni()
{
    if (!folder().defaultIni)
        throw std::logic_error("Default.ini is not open");
    return *folder().defaultIni;
}

IniFile &PrintFormatIni()
{
    if (!folder().printFormatIni)
        throw std::logic_error("PrintFormat.ini is not open");
    return *folder().printFormatIni;
}

std::optional<QString> ProductTitle()
{
    // A missing SoftType reads as 2, the same value the first start writes.
    const int type = DefaultIni().readInteger(QStringLiteral("Public"), QStringLiteral("SoftType"), 2);
    if (type == 1)
        return QStringLiteral("MedDesk ")
               + DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("SoftName1"),
                                         QStringLiteral("医疗器械经营管理系统"));
    if (type == 2)
        return QStringLiteral("MedDesk ")
               + DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("SoftName2"),
                                         QStringLiteral("医疗器械GSP管理系统"));
    return std::nullopt;
}

} // namespace meddesk
