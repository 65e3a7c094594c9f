// Resolving document, report and GSP print formats for users with their own or the global
// formats, and the chooser's loading, saving and refusal.

#include "PrintTestSupport.h"

#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "services/PrintFormatResolver.h"
#include "services/ServiceError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Pairs with the BM_YG row 001 that SetUp inserts. Choice "1" means own formats and "2" global
// ones, so this one user takes the custom path for documents and reports and the global path for
// GSP records.
const PrintUser kCustomUser{QStringLiteral("001"), false};  // PrintFormatDJ "1", GSP "2"
const PrintUser kGlobalUser{QStringLiteral("002"), false};  // everything "2"
// SetUp of this fixture inserts no BM_YG row for 000. The tests expect the global choice for this
// user from the flag, not from a stored choice.
const PrintUser kAdmin{QStringLiteral("000"), true};

// Ages or refreshes a file so that the comparison with AddDate can be tested without waiting. The
// ASSERTs return from this helper only: a failure is recorded, but the calling test runs on.
void SetFileTime(const QString &path, const QDateTime &when)
{
    // Qt sets file times only through an open file. ReadWrite does not truncate, so the bytes
    // written before the call survive it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Starts each test from two document kinds in GG_PZ and two employees with different choices, in
// tables emptied beforehand. Tests then change row 1 (XSD), the files on disk or the local
// settings, and resolve again to see which source wins.
class PrintResolverTest : public PrintAccountSet {
protected:
    void SetUp() override
    {
        PrintAccountSet::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only. Without this
        // check the statements below would run against a database that may not have been opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Clears the three registries so that the fixed IDs and short names inserted here and in
        // the tests cannot collide with rows already there.
        for (const char *t : {"GG_PZ", "GG_BB", "GSP_BB"})
            db().execute(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Row 1 carries rows 6, copies 2 and preview T, the values the tests expect back whenever
        // no local setting overrides them. FileData stays unset, so at first there is no global
        // format to extract.
        db().execute(QStringLiteral("insert into GG_PZ (ID, ShortName, FullName, Attribute, FileName, Preview, AllRows, AllCopies) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {1, QStringLiteral("XSD"), QStringLiteral("销售出库单"), QString(), QStringLiteral("销售出库单.mpf"),
                      QStringLiteral("T"), 6, 2});
        // Row 2 leaves AllRows and AllCopies null, which is how the chooser's handling of empty
        // registry values gets exercised.
        db().execute(QStringLiteral("insert into GG_PZ (ID, ShortName, FullName, Attribute, FileName, Preview) "
                                    "values (?, ?, ?, ?, ?, ?)"),
                     {2, QStringLiteral("RKD"), QStringLiteral("采购入库单"), QString(), QStringLiteral("采购入库单.mpf"),
                      QStringLiteral("F")});
        db().execute(QStringLiteral("insert into BM_YG (BM, MC, PrintFormatDJ, PrintFormatBB, PrintFormatGSP) values (?, ?, ?, ?, ?)"),
                     {QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")});
        db().execute(QStringLiteral("insert into BM_YG (BM, MC, PrintFormatDJ, PrintFormatBB, PrintFormatGSP) values (?, ?, ?, ?, ?)"),
                     {QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")});
    }

    const PrintRegistry &dj() { return PrintRegistryOf(QStringLiteral("DJ")); }

    // Writes the bytes and their date together, because an extracted copy is judged stale by
    // comparing its file time with AddDate. Changing FileData alone would leave an existing newer
    // copy in use.
    void storeGlobal(const QByteArray &bytes, const QDateTime &when)
    {
        db().execute(QStringLiteral("update GG_PZ set FileData = ?, AddDate = ? where ID = 1"), {bytes, when});
    }
};

} // namespace

TEST_P(PrintResolverTest, CustomChoiceTakesTheSettingsThenTheCustomThenTheDeliveredFolder)
{
    // Nothing set on this computer: the registry's name, found in the delivered folder, which
    // is laid out from the program's own formats.
    ResolvedPrintFormat r = DocPrintFormatFile(db(), QStringLiteral("XSD"), kCustomUser);
    // The path is built from the full name, not the short name XSD: formats lie in a subfolder
    // named after the document.
    const QString delivered = DeliveredFolder(dj(), QStringLiteral("销售出库单")) + QStringLiteral("销售出库单.mpf");
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.file, delivered);
    // Compares against the copy in the Qt resources, which proves that the resolved file has the
    // delivered contents and is not merely present at the right path.
    EXPECT_EQ(ReadFile(delivered), ReadFile(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售出库单.mpf")));
    EXPECT_TRUE(r.preview);
    EXPECT_EQ(r.rows, 6);
    EXPECT_EQ(r.copies, 2);
    EXPECT_TRUE(delivered.startsWith(ProgramFolder() + QStringLiteral("PrintFormatDJ/销售出库单/")));

    // A custom file of the same name comes first.
    const QString custom = CustomFolder(dj(), QStringLiteral("销售出库单"));
    // The custom folder has to be created before a file can be written there; the ASSERT stops the
    // test here if that fails.
    ASSERT_TRUE(QDir().mkpath(custom));
    WriteFile(custom + QStringLiteral("销售出库单.mpf"), "custom");
    EXPECT_EQ(DocPrintFormatFile(db(), QStringLiteral("XSD"), kCustomUser).file, custom + QStringLiteral("销售出库单.mpf"));
    EXPECT_TRUE(custom.startsWith(ProgramFolder() + QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/")));

    // The user's own settings on this computer win; a file that is nowhere resolves nothing.
    PrintFormatIni().writeString(QStringLiteral("XSD"), QStringLiteral("FileName"), QStringLiteral("我的.mpf"));
    PrintFormatIni().writeString(QStringLiteral("XSD"), QStringLiteral("Preview"), QStringLiteral("F"));
    PrintFormatIni().writeString(QStringLiteral("XSD"), QStringLiteral("AllRows"), QStringLiteral("9"));
    PrintFormatIni().writeString(QStringLiteral("XSD"), QStringLiteral("AllCopies"), QStringLiteral("3"));
    r = DocPrintFormatFile(db(), QStringLiteral("XSD"), kCustomUser);
    // The custom folder holds 销售出库单.mpf and the delivered folder has its format too, yet nothing
    // resolves. A name chosen in the local settings gets no fallback, unlike a registry name that
    // cannot be found.
    EXPECT_TRUE(r.file.isEmpty());
    WriteFile(custom + QStringLiteral("我的.mpf"), "mine");
    r = DocPrintFormatFile(db(), QStringLiteral("XSD"), kCustomUser);
    EXPECT_EQ(r.file, custom + QStringLiteral("我的.mpf"));
    EXPECT_FALSE(r.preview);
    // The settings hold text, "9" and "3", and the resolver returns numbers that replace the
    // registry's 6 and 2.
    EXPECT_EQ(r.rows, 9);
    EXPECT_EQ(r.copies, 3);

    // A registry name the program does not deliver by that name: the kind's own delivered format.
    PrintFormatIni().eraseSection(QStringLiteral("XSD"));
    // With the settings section erased and this file gone, neither a local choice nor a custom
    // file can hide the delivered fallback tested next.
    QFile::remove(custom + QStringLiteral("销售出库单.mpf"));
    db().execute(QStringLiteral("update GG_PZ set FileName = ? where ID = 1"), {QStringLiteral("销售出库单1.frf")});
    // 销售出库单1.frf exists in neither folder, so the lookup falls back to 销售出库单.mpf, the delivered
    // format named after the document itself.
    EXPECT_EQ(DocPrintFormatFile(db(), QStringLiteral("XSD"), kCustomUser).file, delivered);

    // An unknown kind has no row.
    EXPECT_FALSE(DocPrintFormatFile(db(), QStringLiteral("NOSUCH"), kCustomUser).found);
}

TEST_P(PrintResolverTest, GlobalChoiceExtractsReusesAndReplacesAStaleCopy)
{
    // Nothing stored yet: the delivered format, when the program delivers one, else nothing.
    ResolvedPrintFormat r = DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.file, DeliveredFolder(dj(), QStringLiteral("销售出库单")) + QStringLiteral("销售出库单.mpf"));
    EXPECT_TRUE(r.preview);
    db().execute(QStringLiteral("insert into GG_PZ (ID, ShortName, FullName, FileName) values (?, ?, ?, ?)"),
                 {3, QStringLiteral("XTD"), QStringLiteral("销售退货单"), QStringLiteral("销售退货单.mpf")});
    // No delivered format exists for this kind. "found" tells that the registry has a row, and an
    // empty "file" that no format could be resolved; callers have to look at both.
    r = DocPrintFormatFile(db(), QStringLiteral("XTD"), kGlobalUser);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.file.isEmpty());

    // An hour in the past, so that a copy with the current time counts as newer than AddDate and
    // one set back further counts as older.
    const QDateTime stored = QDateTime::currentDateTime().addSecs(-3600);
    storeGlobal("version one", stored);
    r = DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser);
    // The extracted name is the full name followed by 打印格式, not the registry's FileName: 销售出库单
    // becomes 销售出库单打印格式.mpf.
    const QString global = GlobalFolder(dj()) + QStringLiteral("销售出库单打印格式.mpf");
    EXPECT_EQ(r.file, global);
    EXPECT_EQ(ReadFile(global), "version one");

    // Resolved again without a change of AddDate: the extracted file is used as it is.
    WriteFile(global, "local copy");
    // Makes the copy clearly newer than AddDate. Its bytes differ from the stored ones, so reading
    // "local copy" back afterwards proves that nothing was extracted over it.
    SetFileTime(global, QDateTime::currentDateTime());
    EXPECT_EQ(DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser).file, global);
    EXPECT_EQ(ReadFile(global), "local copy");

    // A copy older than AddDate is replaced.
    SetFileTime(global, stored.addSecs(-600));
    // The copy is now ten minutes older than AddDate, so the same call that left it alone before
    // must overwrite "local copy" with the stored bytes.
    EXPECT_EQ(DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser).file, global);
    EXPECT_EQ(ReadFile(global), "version one");

    // The attribute is part of the extracted file's name.
    db().execute(QStringLiteral("update GG_PZ set Attribute = ? where ID = 1"), {QStringLiteral("(零售)")});
    // With (零售) the name becomes 销售出库单打印格式(零售).mpf, a different file from the one extracted above,
    // so variants of a document do not overwrite each other.
    EXPECT_EQ(DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser).file,
              GlobalFolder(dj()) + QStringLiteral("销售出库单打印格式(零售).mpf"));
}

TEST_P(PrintResolverTest, AdministratorAlwaysUsesAndStoresTheGlobalFormat)
{
    // The administrator's choice is "2" whatever: nothing stored yet, the delivered format.
    EXPECT_EQ(DocPrintFormatFile(db(), QStringLiteral("XSD"), kAdmin).file,
              DeliveredFolder(dj(), QStringLiteral("销售出库单")) + QStringLiteral("销售出库单.mpf"));

    // For the administrator the chooser is filled from the GG_PZ row. Rows and copies come back as
    // text, "6" and "2", since they are edited as text and may hold something that is not a number
    // until saved.
    PrintFormatSettings s = LoadPrintFormatSettings(db(), QStringLiteral("DJ"), QStringLiteral("XSD"), kAdmin);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.fileName, QStringLiteral("销售出库单.mpf"));
    EXPECT_TRUE(s.preview);
    EXPECT_TRUE(s.hasRows);
    EXPECT_TRUE(s.hasCopies);
    EXPECT_EQ(s.rows, QStringLiteral("6"));
    EXPECT_EQ(s.copies, QStringLiteral("2"));

    const QString custom = CustomFolder(dj(), QStringLiteral("销售出库单"));
    ASSERT_TRUE(QDir().mkpath(custom));
    // The chooser passes a file name, not contents. Saving looks the bare name up in the custom
    // folder and stores the bytes it finds there in FileData, so the file must exist before the
    // save.
    WriteFile(custom + QStringLiteral("我的格式.mpf"), "version two");
    s.fileName = QStringLiteral("我的格式.mpf");
    s.preview = false;
    s.rows = QStringLiteral("8");
    s.copies = QStringLiteral("x"); // not a number: left as it was
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    SavePrintFormatSettings(db(), s);

    const RowSet row = db().select(QStringLiteral("select FileName, Preview, AllRows, AllCopies, AddDate, FileData from GG_PZ where ID = 1"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, u"FileName"), QStringLiteral("我的格式.mpf"));
    EXPECT_EQ(row.text(0, u"Preview"), QStringLiteral("F"));
    EXPECT_EQ(row.integer(0, u"AllRows"), 8);
    // Still the 2 from SetUp: the invalid "x" is skipped on its own, while the valid rows value 8
    // from the same save is stored.
    EXPECT_EQ(row.integer(0, u"AllCopies"), 2);
    EXPECT_EQ(row.value(0, u"FileData").toByteArray(), QByteArray("version two"));
    const QDateTime added = DateTimeFromVariant(row.value(0, u"AddDate"));
    // AddDate must lie between five seconds before the save and five seconds after this check, so
    // a stored time rounded to whole seconds still passes.
    EXPECT_GE(added, before);
    EXPECT_LE(added, QDateTime::currentDateTime().addSecs(5));
    EXPECT_FALSE(PrintFormatIni().sectionExists(QStringLiteral("XSD"))) << "the administrator's choice is not local";

    // The administrator and every user with the global choice now print with it.
    EXPECT_EQ(ReadFile(DocPrintFormatFile(db(), QStringLiteral("XSD"), kAdmin).file), "version two");
    // The global user gets the administrator's preview and rows as well as the file: F and 8 now
    // come from the registry row, replacing T and 6.
    ResolvedPrintFormat r = DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser);
    EXPECT_EQ(ReadFile(r.file), "version two");
    EXPECT_FALSE(r.preview);
    EXPECT_EQ(r.rows, 8);

    // A later store is taken at the next print on a computer holding the earlier copy.
    SetFileTime(r.file, QDateTime::currentDateTime().addSecs(-3600));
    // The copy was set back an hour first, because both saves happen within moments and the
    // extracted file could otherwise look as new as the next AddDate. "s" still holds this file
    // name, so saving it again picks up the new bytes.
    WriteFile(custom + QStringLiteral("我的格式.mpf"), "version three");
    SavePrintFormatSettings(db(), s);
    EXPECT_EQ(ReadFile(DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser).file), "version three");

    // A name whose file does not exist keeps the stored file and date.
    s.fileName = QStringLiteral("没有的.mpf");
    // The name is stored although no such file exists, and FileData keeps "version three". A
    // missing local file therefore cannot wipe the format that global users print with.
    SavePrintFormatSettings(db(), s);
    const RowSet kept = db().select(QStringLiteral("select FileName, FileData from GG_PZ where ID = 1"));
    EXPECT_EQ(kept.text(0, u"FileName"), QStringLiteral("没有的.mpf"));
    EXPECT_EQ(kept.value(0, u"FileData").toByteArray(), QByteArray("version three"));
}

TEST_P(PrintResolverTest, AUsersChoiceGoesToTheSettingsFileOnly)
{
    // RKD offers a rows setting but no copies setting. Null AllRows does not hide the rows
    // setting: hasRows depends on the kind, not on the stored value.
    PrintFormatSettings s = LoadPrintFormatSettings(db(), QStringLiteral("DJ"), QStringLiteral("RKD"), kCustomUser);
    EXPECT_EQ(s.fileName, QStringLiteral("采购入库单.mpf"));
    EXPECT_FALSE(s.preview);
    EXPECT_TRUE(s.hasRows);
    EXPECT_FALSE(s.hasCopies);
    EXPECT_EQ(s.copies, QStringLiteral("1")) << "an empty registry copies value counts as 1";
    s.fileName = QStringLiteral("/home/me/入库.mpf");
    s.preview = true;
    s.rows = QStringLiteral("12");
    // Set on purpose although hasCopies is false for this kind; the save has to ignore it, as the
    // missing AllCopies entry shows below.
    s.copies = QStringLiteral("5");
    SavePrintFormatSettings(db(), s);

    IniFile &ini = PrintFormatIni();
    // A chosen file outside the custom folder is kept with its full path, unlike the bare names
    // used elsewhere.
    EXPECT_EQ(ini.readString(QStringLiteral("RKD"), QStringLiteral("FileName")), QStringLiteral("/home/me/入库.mpf"));
    EXPECT_EQ(ini.readString(QStringLiteral("RKD"), QStringLiteral("Preview")), QStringLiteral("T"));
    EXPECT_EQ(ini.readString(QStringLiteral("RKD"), QStringLiteral("AllRows")), QStringLiteral("12"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("RKD"), QStringLiteral("AllCopies")));
    // Reads the registry row back to show that a save by an ordinary user leaves the shared
    // values, including the null AllRows, as SetUp wrote them.
    const RowSet row = db().select(QStringLiteral("select FileName, Preview, AllRows from GG_PZ where ID = 2"));
    EXPECT_EQ(row.text(0, u"FileName"), QStringLiteral("采购入库单.mpf"));
    EXPECT_EQ(row.text(0, u"Preview"), QStringLiteral("F"));
    EXPECT_TRUE(row.value(0, u"AllRows").isNull());

    // Loaded again, the chooser shows what was kept.
    const PrintFormatSettings again = LoadPrintFormatSettings(db(), QStringLiteral("DJ"), QStringLiteral("RKD"), kCustomUser);
    EXPECT_EQ(again.fileName, QStringLiteral("/home/me/入库.mpf"));
    EXPECT_TRUE(again.preview);
    EXPECT_EQ(again.rows, QStringLiteral("12"));
    // An absolute path is returned as it stands, while a bare name is placed in the custom folder
    // of the document. Neither file is created here, so the path is worked out without the file
    // having to exist.
    EXPECT_EQ(PrintFormatDesignPath(again), QStringLiteral("/home/me/入库.mpf"));
    s.fileName = QStringLiteral("入库.mpf");
    EXPECT_EQ(PrintFormatDesignPath(s), CustomFolder(dj(), QStringLiteral("采购入库单")) + QStringLiteral("入库.mpf"));
}

TEST_P(PrintResolverTest, UsersOnGlobalFormatsCannotOpenTheChooser)
{
    // Returns the text to show when the chooser is refused and an empty string when it may open.
    // The text names the employee setting that causes the refusal, which differs by registry.
    EXPECT_EQ(PrintFormatSetupRefusal(db(), QStringLiteral("DJ"), kGlobalUser),
              QStringLiteral("您在[基础资料->员工资料->单据打印格式]中设置的是使用[全局打印格式]。\n\n"
                             "您无权进行[打印格式设置(即自定义格式)]操作！"));
    // The decision is taken per registry: user 001 may open the chooser for DJ and BB with choice
    // "1" but not for GSP with choice "2".
    EXPECT_TRUE(PrintFormatSetupRefusal(db(), QStringLiteral("DJ"), kCustomUser).isEmpty());
    EXPECT_TRUE(PrintFormatSetupRefusal(db(), QStringLiteral("BB"), kCustomUser).isEmpty());
    EXPECT_TRUE(PrintFormatSetupRefusal(db(), QStringLiteral("GSP"), kCustomUser).contains(QStringLiteral("[基础资料->员工资料->GSP报表打印格式]")));
    EXPECT_TRUE(PrintFormatSetupRefusal(db(), QStringLiteral("BB"), kGlobalUser).contains(QStringLiteral("业务报表打印格式")));
    // The administrator is let in despite always using global formats, because saving there is
    // what changes the global format.
    EXPECT_TRUE(PrintFormatSetupRefusal(db(), QStringLiteral("DJ"), kAdmin).isEmpty());
}

TEST_P(PrintResolverTest, NamesFromTheDatabaseNeverLeaveTheirFolders)
{
    // A registry file name with a path: only its bare name is looked for, in the kind's folders.
    db().execute(QStringLiteral("update GG_PZ set FileName = ? where ID = 1"), {QStringLiteral("..\\..\\..\\evil.mpf")});
    // From the custom folder, three levels up is the program folder, so following the stored path
    // would land on exactly this file. Its contents "outside" would give that away.
    WriteFile(ProgramFolder() + QStringLiteral("evil.mpf"), "outside");
    WriteFile(RegistryFolder(dj()) + QStringLiteral("evil.mpf"), "outside");
    EXPECT_EQ(DocPrintFormatFile(db(), QStringLiteral("XSD"), kCustomUser).file,
              DeliveredFolder(dj(), QStringLiteral("销售出库单")) + QStringLiteral("销售出库单.mpf"))
        << "not found in the kind's folders: the kind's delivered format";
    const QString custom = CustomFolder(dj(), QStringLiteral("销售出库单"));
    ASSERT_TRUE(QDir().mkpath(custom));
    // Now the bare name evil.mpf does exist in the custom folder, so it is used: the path is
    // dropped from the name, but the name is not rejected.
    WriteFile(custom + QStringLiteral("evil.mpf"), "inside");
    EXPECT_EQ(ReadFile(DocPrintFormatFile(db(), QStringLiteral("XSD"), kCustomUser).file), "inside");

    // A full name and attribute with path parts: the extracted file stays in the global folder.
    db().execute(QStringLiteral("update GG_PZ set FullName = ?, Attribute = ?, FileName = ? where ID = 1"),
                 {QStringLiteral("../../逃逸"), QStringLiteral("/../x"), QStringLiteral("a.mpf")});
    // The joined name is ../../逃逸打印格式/../x.mpf. What follows the last separator is x.mpf, which is
    // why that is the file expected in the global folder.
    storeGlobal("global", QDateTime::currentDateTime().addSecs(-60));
    const QString file = DocPrintFormatFile(db(), QStringLiteral("XSD"), kGlobalUser).file;
    ASSERT_FALSE(file.isEmpty());
    // Compares absolute folder paths, so a trailing separator on the folder name makes no
    // difference.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(GlobalFolder(dj())).absolutePath());
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("x.mpf"));

    // Both slash kinds cut the path on any platform, ".." leaves nothing, characters such as ":",
    // "*" and "?" are removed (a:b*c?.mpf gives abc.mpf), and outer spaces are trimmed.
    const struct {
        const char *in;
        const char *out;
    } names[] = {{"a.frf", "a.frf"}, {"C:\\格式\\单据.frf", "单据.frf"}, {"../../etc/passwd", "passwd"},
                 {"..", ""},         {"a:b*c?.mpf", "abc.mpf"},          {" 空格 ", "空格"}};
    for (const auto &n : names)
        EXPECT_EQ(BareFileName(QString::fromUtf8(n.in)), QString::fromUtf8(n.out)) << n.in;
}

TEST_P(PrintResolverTest, ReportAndGspRecordsResolveTheSameWay)
{
    db().execute(QStringLiteral("insert into GG_BB (ID, ShortName, FullName, FileName, Preview) values (?, ?, ?, ?, ?)"),
                 {1, QStringLiteral("CG001"), QStringLiteral("采购订货汇总表"), QStringLiteral("采购订货汇总表1.frf"),
                  QStringLiteral("T")});
    // FileData and AddDate are filled at once, so the first resolve for this record extracts a
    // copy instead of looking for a delivered format.
    db().execute(QStringLiteral("insert into GSP_BB (ID, ShortName, FullName, FileName, Preview, FileData, AddDate) "
                                "values (?, ?, ?, ?, ?, ?, ?)"),
                 {201, QStringLiteral("QXCGJL"), QStringLiteral("器械采购记录"), QStringLiteral("器械采购记录1.frf"),
                  QStringLiteral("F"), QByteArray("gsp format"), QDateTime::currentDateTime().addSecs(-60)});

    const PrintRegistry &bb = PrintRegistryOf(QStringLiteral("BB"));
    const QString custom = CustomFolder(bb, QStringLiteral("采购订货汇总表"));
    ASSERT_TRUE(QDir().mkpath(custom));
    WriteFile(custom + QStringLiteral("采购订货汇总表1.frf"), "report");
    ResolvedPrintFormat r = ReportPrintFormatFile(db(), QStringLiteral("CG001"), kCustomUser);
    EXPECT_EQ(r.file, custom + QStringLiteral("采购订货汇总表1.frf"));
    EXPECT_TRUE(r.preview);
    // The GG_BB row supplies no rows per page, which is returned as 0.
    EXPECT_EQ(r.rows, 0);

    // User 001 keeps GSP records on global formats: named after the record with "打印格式.frf".
    r = GspPrintFormatFile(db(), QStringLiteral("QXCGJL"), kCustomUser);
    // The record's FileName is 器械采购记录1.frf, but the extracted file is named after the full name,
    // so the trailing 1 does not appear.
    EXPECT_EQ(r.file, GlobalFolder(PrintRegistryOf(QStringLiteral("GSP"))) + QStringLiteral("器械采购记录打印格式.frf"));
    EXPECT_EQ(ReadFile(r.file), "gsp format");
    EXPECT_TRUE(r.file.startsWith(ProgramFolder() + QStringLiteral("PrintFormatGSP/全局打印格式/")));

    const PrintFormatSettings s = LoadPrintFormatSettings(db(), QStringLiteral("BB"), QStringLiteral("CG001"), kCustomUser);
    // Reports have neither rows nor copies in the chooser, even for a user who may set custom
    // formats.
    EXPECT_FALSE(s.hasRows);
    EXPECT_FALSE(s.hasCopies);
}

// The TEST_P cases above run through this line, once for each value in kBothKinds, and KindName
// supplies the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Kinds, PrintResolverTest, kBothKinds, KindName);

TEST(PrintFormatKinds, RowsAndCopiesSettingsByWholeKind)
{
    for (const char *k : {"DHD", "RKD", "SHD", "YSD", "THD", "DBD", "XTD", "XTD_POS", "XSD", "XSD_POS"})
        EXPECT_TRUE(HasRowsSetting(QString::fromLatin1(k))) << k;
    // HD is part of DHD, SD is part of XSD, and XSD_ is the start of XSD_POS. They catch a lookup
    // that searches for a piece of text instead of comparing whole kinds.
    for (const char *k : {"SKD", "SD", "HD", "XSD_", ""})
        EXPECT_FALSE(HasRowsSetting(QString::fromLatin1(k))) << k;
    EXPECT_TRUE(HasCopiesSetting(QStringLiteral("XSD_POS")));
    EXPECT_FALSE(HasCopiesSetting(QStringLiteral("RKD")));
    // An unknown registry code throws instead of returning some default, so a mistyped code cannot
    // quietly read another registry's table.
    EXPECT_THROW(PrintRegistryOf(QStringLiteral("XX")), ServiceError);
}

TEST(PrintFormatKinds, DeliveredFormatsAreLaidOutIntoTheProgramFolder)
{
    TempProgramFolder folder;
    const PrintRegistry &dj = PrintRegistryOf(QStringLiteral("DJ"));
    const QString sales = DeliveredFolder(dj, QStringLiteral("销售出库单"));
    // Asking for the folder must not lay anything out by itself; this makes sure that the files
    // checked below come from the install call.
    EXPECT_FALSE(QFileInfo::exists(sales + QStringLiteral("销售出库单.mpf")));
    InstallDeliveredPrintFormats();
    for (const QString &file : {sales + QStringLiteral("销售出库单.mpf"), sales + QStringLiteral("销售小票.kqf"),
                                DeliveredFolder(dj, QStringLiteral("采购入库单")) + QStringLiteral("采购入库单.mpf")}) {
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        // Files copied out of Qt resources are read-only by default, so being present is not
        // enough: a format the user cannot write could not be changed in place.
        EXPECT_TRUE(QFileInfo(file).isWritable()) << file.toStdString();
    }
    // A delivered file the user changed is not laid out again.
    WriteFile(sales + QStringLiteral("销售出库单.mpf"), "changed");
    // The second install finds the file present and leaves it. Overwriting here would lose a
    // user's changes each time the formats are laid out.
    InstallDeliveredPrintFormats();
    EXPECT_EQ(ReadFile(sales + QStringLiteral("销售出库单.mpf")), "changed");
    // This direct lookup returns an empty string for an undelivered name; falling back to the
    // document's own format is done by the resolver.
    EXPECT_TRUE(DeliveredFormatFile(dj, QStringLiteral("销售出库单"), QStringLiteral("没有.mpf")).isEmpty());
}
