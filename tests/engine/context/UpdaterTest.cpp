/*
 * Exercises the updater script kept in the program folder: when it is written or replaced, which
 * settings it is given, and what it does when run. Each test works in a TempProgramFolder of its
 * own. In the tests of the settings and of the script, source keys go into DefaultIni and
 * WriteUpdateSettings derives the Update1 and Update2 sections from them. The last test then
 * starts the script as a real process and looks at what reaches the desktop's opener.
 */
#include "base/ProgramFolder.h"
#include "context/Updater.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as empty, so "the opener was not called and left no file"
// compares equal to an expected output of "".
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setDate(const QString &path, const QDate &date)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime));
}

} // namespace

TEST(Updater, WrittenOutWhenMissingOrOlderThanTheCutOffDay)
{
    TempProgramFolder folder;
    const QString path = UpdaterPath();
    EXPECT_EQ(QFileInfo(path).absolutePath() + u'/', ProgramFolder());

    ASSERT_TRUE(EnsureUpdaterFile(path));
    const QByteArray shipped = readFile(path);
    EXPECT_TRUE(shipped.startsWith("#!/bin/sh"));
    EXPECT_TRUE(QFileInfo(path).isExecutable());

    // The cut-off falls between two neighbouring days: a file dated 2005-07-31 is replaced, one
    // dated 2005-08-01 stays.
    struct Case {
        QDate date;
        bool replaced;
    } cases[] = {{QDate(2005, 7, 31), true}, {QDate(1999, 1, 1), true}, {QDate(2005, 8, 1), false}, {QDate(2024, 5, 5), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // The round before may have left the shipped script here, so the local text is written
        // again. The date is set after it, because writing renews the modification time.
        writeFile(path, "local updater");
        setDate(path, c.date);
        ASSERT_TRUE(EnsureUpdaterFile(path));
        EXPECT_EQ(readFile(path), c.replaced ? shipped : QByteArray("local updater"));
    }

    // A folder that cannot be written: the failure is reported, nothing is thrown.
    EXPECT_FALSE(EnsureUpdaterFile(ProgramPath(QStringLiteral("no/such/folder/AutoUpdate"))));
    EXPECT_FALSE(StartUpdater(ProgramPath(QStringLiteral("no/such/folder/AutoUpdate"))));
}

TEST(Updater, SettingsCarryTheDownloadAddressAndThePath)
{
    TempProgramFolder folder;
    IniFile &ini = DefaultIni();
    ini.writeString(QStringLiteral("Public"), QStringLiteral("UpdateURL"), QStringLiteral("https://updates.example/meddesk"));
    ini.writeString(QStringLiteral("Update2"), QStringLiteral("Path"), QStringLiteral("/opt/meddesk"));
    ini.writeString(QStringLiteral("Update1"), QStringLiteral("Path"), QStringLiteral("old"));
    WriteUpdateSettings(ini);
    EXPECT_EQ(ini.readString(QStringLiteral("Update1"), QStringLiteral("URL")), QStringLiteral("https://updates.example/meddesk"));
    EXPECT_EQ(ini.readString(QStringLiteral("Update2"), QStringLiteral("URL")), QStringLiteral("https://updates.example/meddesk"));
    EXPECT_EQ(ini.readString(QStringLiteral("Update1"), QStringLiteral("Path")), QStringLiteral("/opt/meddesk"));

    ini.deleteKey(QStringLiteral("Update2"), QStringLiteral("Path"));
    WriteUpdateSettings(ini);
    // The fallback "unset" tells a key written with an empty value from a key that is missing; the
    // stale "/opt/meddesk" must not survive either.
    EXPECT_EQ(ini.readString(QStringLiteral("Update1"), QStringLiteral("Path"), QStringLiteral("unset")), QString());
}

// The written updater only hands the configured http(s) address to the desktop's opener.
TEST(Updater, OpensOnlyTheConfiguredWebAddress)
{
    TempProgramFolder folder;
    ASSERT_TRUE(EnsureUpdaterFile(UpdaterPath()));
    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened.txt"));
    // Takes the opener's place and logs each argument on a line of its own, so an address split at
    // a blank or comma would show as extra lines.
    writeFile(bin.filePath(QStringLiteral("xdg-open")), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$OPENED\"\n");
    QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    struct Case {
        const char *url;
        QByteArray opened;
    } cases[] = {
        {"https://updates.example/meddesk?v=18", "https://updates.example/meddesk?v=18\n"},
        {"http://updates.example/a,b", "http://updates.example/a,b\n"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"https://x.example/`touch /tmp/x`", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        // The opener appends, so the address of the round before has to go first.
        QFile::remove(opened);
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("UpdateURL"), QString::fromUtf8(c.url));
        WriteUpdateSettings(DefaultIni());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The temporary folder stands first in PATH, so its xdg-open is found before one in
        // /usr/bin.
        env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("OPENED"), opened);
        p.setProcessEnvironment(env);
        p.start(UpdaterPath(), {});
        ASSERT_TRUE(p.waitForFinished(30000));
        // A refused address also ends with code 0; the refusal shows in the empty output alone.
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(readFile(opened), c.opened);
    }
}
