/*
 * Covers the small services the engine reads its settings and dates with: ini files, the program
 * folder, date texts, pinning of the time zone and the MD5 text. The ini tests write through one
 * object and read through another or from the raw file, so that they see the disk and not a cache.
 * The date tests pair exact texts with dates in both directions and include texts that must be
 * refused.
 */
#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/Md5.h"
#include "base/ProgramFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QTemporaryDir>

using namespace meddesk;

TEST(IniFile, ChineseTextSurvivesARoundTripAndWritesGoStraightToTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    {
        // The inner block ends this object's life before the file is opened again below.
        IniFile ini(path);
        ini.writeString(QStringLiteral("Public"), QStringLiteral("SoftName2"), QStringLiteral("医疗器械管理，第二版"));
        ini.writeInteger(QStringLiteral("Public"), QStringLiteral("JD"), 3);
        ini.writeString(QStringLiteral("CX_TJ"), QStringLiteral("Last"), QStringLiteral("a,b,c"));
        // A second reader sees the write at once: nothing waits for the object to go.
        IniFile other(path);
        EXPECT_EQ(other.readString(QStringLiteral("Public"), QStringLiteral("SoftName2")),
                  QStringLiteral("医疗器械管理，第二版"));
    }
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Public"), QStringLiteral("JD"), 2), 3);
    // The default 2 comes back for a missing key, whereas JD above gives its stored 3 although the
    // same default is passed.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Public"), QStringLiteral("Missing"), 2), 2);
    EXPECT_EQ(ini.readString(QStringLiteral("CX_TJ"), QStringLiteral("Last")), QStringLiteral("a,b,c"));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("CX_TJ")));
    ini.eraseSection(QStringLiteral("CX_TJ"));
    // A new object is used so that the erasure is confirmed from the file.
    EXPECT_FALSE(IniFile(path).sectionExists(QStringLiteral("CX_TJ")));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes must decode as UTF-8 and hold the Chinese characters themselves, not escape
    // sequences.
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("医疗器械管理")));
}

// The file is written by hand without quotes. A reader that takes commas as list separators, as
// the ini format of QSettings does, would not return List as one text.
TEST(IniFile, HandEditedValuesWithCommasStayOneText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Public]\nList=1,2,3\nName=演示\n");
    f.close();
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("List")), QStringLiteral("1,2,3"));
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("Name")), QStringLiteral("演示"));
}

TEST(ProgramFolder, FirstOpenLaysOutTheFolderAndTheSettingsFiles)
{
    test::TempProgramFolder folder;
    for (const QString &sub : ProgramSubfolders())
        EXPECT_TRUE(QDir(folder.path()).exists(sub)) << sub.toStdString();
    // SoftType decides whether there is a product title: 1 gives one, and 3, written below, gives
    // none. The second check also shows that ProductTitle follows a changed setting within the
    // same run.
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("SoftType"), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(ProgramPath(QStringLiteral("Default.ini"))));
    EXPECT_TRUE(ProductTitle().has_value());
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("SoftType"), QStringLiteral("3"));
    EXPECT_FALSE(ProductTitle().has_value());
}

TEST(DateText, SystemFormsAndDayRanges)
{
    const QDate d(2026, 3, 5);
    EXPECT_EQ(DateText(d), QStringLiteral("2026-03-05"));
    EXPECT_EQ(DayStartText(d), QStringLiteral("2026-03-05 00:00:00"));
    // The day range ends at its last whole second, so both ends belong to the same day.
    EXPECT_EQ(DayEndText(d), QStringLiteral("2026-03-05 23:59:59"));
    EXPECT_EQ(DateTimeText(QDateTime(d, QTime(8, 5, 9))), QStringLiteral("2026-03-05 08:05:09"));
    EXPECT_EQ(ParseDateTime(QStringLiteral("2026-03-05")), QDateTime(d, QTime(0, 0)));
    // The ISO form with a T and milliseconds is read too, and so is a date with slashes and no
    // leading zeros below.
    EXPECT_EQ(ParseDateTime(QStringLiteral("2026-03-05T08:05:09.000")), QDateTime(d, QTime(8, 5, 9)));
    EXPECT_EQ(ParseDate(QStringLiteral("2026/3/5")), d);
    // A day-first text is refused with an invalid value rather than read with its parts swapped.
    EXPECT_FALSE(ParseDateTime(QStringLiteral("05.03.2026")).isValid());
}

TEST(DateText, StoredFormsReadAsTheGeneralParserReadsThem)
{
    // The stored forms take a short way; what it refuses goes through the general parser.
    const QDate d(2026, 3, 5);
    // The valid rows include surrounding blanks, a bare date that means midnight, and a year below
    // 1000. The refused ones have an impossible day or month, a letter O in place of a zero, a
    // letter in the seconds, or a minus sign where a digit belongs.
    const struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-03-05 08:05:09", QDateTime(d, QTime(8, 5, 9))},
        {" 2026-03-05 23:59:59 ", QDateTime(d, QTime(23, 59, 59))},
        {"2026-03-05", QDateTime(d, QTime(0, 0))},
        {"0999-12-31 00:00:00", QDateTime(QDate(999, 12, 31), QTime(0, 0))},
        {"2026-02-30 00:00:00", QDateTime()},
        {"2026-13-01", QDateTime()},
        {"2O26-03-05 08:05:09", QDateTime()},
        {"2026-03-05 08:05:0x", QDateTime()},
        {"-026-03-05 08:05:09", QDateTime()},
    };
    for (const auto &c : cases) {
        const QDateTime parsed = ParseDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.isValid(), c.expected.isValid()) << c.text;
        // For refused texts the validity check above is enough, so values are compared just for
        // the valid rows.
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed, c.expected) << c.text;
        }
    }
}

TEST(DateText, PinningTheZoneKeepsTheSystemZone)
{
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // One date in July and one in January, so that in a zone with daylight saving both offsets are
    // checked.
    const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));
    const QDateTime winter(QDate(2026, 1, 1), QTime(12, 0));
    // The offsets are taken before the zone is pinned, because they are the reference for the
    // values read afterwards.
    const int summerOffset = summer.offsetFromUtc();
    const int winterOffset = winter.offsetFromUtc();
    PinLocalTimeZone();
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zone);
    EXPECT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), summerOffset);
    EXPECT_EQ(QDateTime(QDate(2026, 1, 1), QTime(12, 0)).offsetFromUtc(), winterOffset);
    EXPECT_EQ(ParseDateTime(QStringLiteral("2026-07-01 12:00:00")).toMSecsSinceEpoch(), summer.toMSecsSinceEpoch());
}

TEST(Md5Upper, DigestsTheSystemCodePageBytes)
{
    EXPECT_EQ(MD5Upper(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(MD5Upper(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // For text outside ASCII the digest depends on the encoding, so this value fixes which bytes
    // are hashed. The ASCII cases could not show a change of encoding.
    EXPECT_EQ(MD5Upper(QStringLiteral("中文")), QStringLiteral("BCCE109775E8E1972E9F5FCDA3E12895"));
    // The second argument Q puts the digest in single quotes, and N leaves it bare.
    EXPECT_EQ(MD5Upper(QStringLiteral("admin"), QStringLiteral("Q")), QStringLiteral("'21232F297A57A5A743894A0E4A801FC3'"));
    EXPECT_EQ(MD5Upper(QStringLiteral("admin"), QStringLiteral("N")), QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
}
