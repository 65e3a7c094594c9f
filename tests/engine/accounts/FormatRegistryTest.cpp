/*
 * Checks how print format files get into the registry tables, are replaced or removed, and how
 * their paths and editors are found. The fixture empties GG_PZ and GG_BB and adds three document
 * rows, so the tests can rely on row positions. Edits go through a RowSet that is loaded, changed
 * and saved as a whole, while StoreFormatFile and RemoveFormatFile act on one ID. The closing test
 * needs no database.
 */
#include "accounts/FormatRegistry.h"
#include "base/DateText.h"
#include "base/ProgramFolder.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class FormatRegistry : public AccountSetTest {
protected:
    const PrintRegistry &dj = PrintRegistryOf(QStringLiteral("DJ"));
    const PrintRegistry &bb = PrintRegistryOf(QStringLiteral("BB"));
    // Two fixed times in place of the clock: the AddDate of a row then tells which call last
    // stored its file.
    const QDateTime earlier{QDate(2026, 1, 5), QTime(9, 0, 0)};
    const QDateTime now{QDate(2026, 12, 21), QTime(10, 30, 0)};

    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Clears rows that a new account set may bring. With those below, position 0 is ID 1 and
        // position 1 is ID 3, as ID 2 is not listed.
        db().execute(QStringLiteral("delete from GG_PZ"));
        db().execute(QStringLiteral("delete from GG_BB"));
        addDoc(1, QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"), QStringLiteral("T"));
        addDoc(2, QStringLiteral("JZPZ"), QStringLiteral("记帐凭证"), QStringLiteral("F"));
        addDoc(3, QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"), QStringLiteral("T"));
    }
    void addDoc(int id, const QString &shortName, const QString &fullName, const QString &isPrint)
    {
        db().execute(QStringLiteral("insert into GG_PZ(ID,ShortName,FullName,Attribute,FileName,AllCopies,AllRows,Preview,IsPrint) "
                                    "values(?,?,?,?,?,?,?,?,?)"),
                     {id, shortName, fullName, QString(), QString(), 1, 0, QStringLiteral("F"), isPrint});
    }
    // Creates missing folders first, since QFile does not. The open is checked with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The table name cannot be a bound value and is put into the text; the ID is bound. A row
    // without a date gives an invalid QDateTime.
    QDateTime addDate(const PrintRegistry &r, int id)
    {
        return DateTimeFromVariant(
            db().scalar(QStringLiteral("select AddDate from %1 where ID=?").arg(r.table), {id}));
    }
};

TEST_P(FormatRegistry, ListsOnlyDocumentRowsThatTakeAFormatInIdOrder)
{
    const RowSet rows = LoadFormatRegistry(db(), dj);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, u"ShortName"), QStringLiteral("CG_RKD"));
    EXPECT_EQ(rows.text(1, u"ShortName"), QStringLiteral("XS_XSD"));
    // The list leaves out the stored file bytes, which StoredFormatFile reads for one row.
    EXPECT_FALSE(rows.hasColumn(u"FileData"));
}

TEST_P(FormatRegistry, SavingStoresEveryRowsFileAndKeepsThoseWhoseFileIsGone)
{
    // Row 1 names a bare file in its custom folder, row 3 a full path; row 3 was stored before
    // and its file has been moved away since.
    const QString bare = writeFile(CustomFolder(dj, QStringLiteral("采购入库单")) + QStringLiteral("rkd.mpf"), "RKD-FORMAT");
    // A decoy with the same name: if a bare name were looked up in the program folder first,
    // WRONG-FOLDER would be stored.
    writeFile(ProgramFolder() + QStringLiteral("rkd.mpf"), "WRONG-FOLDER");
    const QString full = writeFile(ProgramFolder() + QStringLiteral("elsewhere/xsd.mpf"), "XSD-OLD");
    StoreFormatFile(db(), dj, 3, full, earlier);
    QFile::remove(full);

    RowSet rows = LoadFormatRegistry(db(), dj);
    rows.setValue(0, u"FileName", QStringLiteral("rkd.mpf"));
    rows.setValue(0, u"AllCopies", 2);
    rows.setValue(0, u"Preview", QStringLiteral("T"));
    // Returns 1 because only row 1 has a file to read. Row 3 names a file that is gone, so it
    // keeps its old bytes and its earlier date.
    EXPECT_EQ(SaveFormatRegistry(db(), dj, rows, now), 1);

    EXPECT_EQ(StoredFormatFile(db(), dj, 1), QByteArray("RKD-FORMAT"));
    EXPECT_EQ(addDate(dj, 1), now);
    EXPECT_EQ(StoredFormatFile(db(), dj, 3), QByteArray("XSD-OLD"));
    EXPECT_EQ(addDate(dj, 3), earlier);
    const RowSet after = LoadFormatRegistry(db(), dj);
    EXPECT_EQ(after.integer(0, u"AllCopies"), 2);
    EXPECT_EQ(after.text(0, u"Preview"), QStringLiteral("T"));
    EXPECT_EQ(FormatFilePath(dj, QStringLiteral("采购入库单"), QStringLiteral("rkd.mpf")), bare);
}

TEST_P(FormatRegistry, AFileThatCannotBeReadLeavesEveryRowAsItWas)
{
    writeFile(CustomFolder(dj, QStringLiteral("采购入库单")) + QStringLiteral("rkd.mpf"), "RKD-FORMAT");
    const QString locked = writeFile(ProgramFolder() + QStringLiteral("locked.mpf"), "LOCKED");
    QFile::setPermissions(locked, QFileDevice::Permissions{});
    // Some users, such as root, can read a file without any permissions; the failure cannot be
    // brought about then, so the test is skipped.
    if (QFile(locked).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the file stays readable for this user";
    RowSet rows = LoadFormatRegistry(db(), dj);
    rows.setValue(0, u"FileName", QStringLiteral("rkd.mpf"));
    // The readable file stands in the first row, so a save that kept the rows written before the
    // failure would leave row 1 changed.
    rows.setValue(1, u"FileName", locked);
    EXPECT_THROW(SaveFormatRegistry(db(), dj, rows, now), FormatFileError);
    EXPECT_TRUE(StoredFormatFile(db(), dj, 1).isEmpty());
    EXPECT_TRUE(LoadFormatRegistry(db(), dj).text(0, u"FileName").isEmpty());
}

TEST_P(FormatRegistry, ReplacingAndRemovingAReportsFile)
{
    db().execute(QStringLiteral("insert into GG_BB(ID,ShortName,FullName,Preview) values(?,?,?,?)"),
                 {7, QStringLiteral("KC_KCHZ"), QStringLiteral("库存汇总表"), QStringLiteral("F")});
    const QString first = writeFile(ProgramFolder() + QStringLiteral("a.mpf"), "FIRST");
    // The length is given because the text holds a zero byte: 6 letters, the zero and 0xff make 8,
    // and without it the array would end after SECOND.
    const QString second = writeFile(ProgramFolder() + QStringLiteral("b.mpf"), QByteArray("SECOND\0\xff", 8));
    StoreFormatFile(db(), bb, 7, first, earlier);
    StoreFormatFile(db(), bb, 7, second, now);
    EXPECT_EQ(StoredFormatFile(db(), bb, 7), QByteArray("SECOND\0\xff", 8));
    EXPECT_EQ(LoadFormatRegistry(db(), bb).text(0, u"FileName"), second);
    EXPECT_EQ(addDate(bb, 7), now);
    // Has to clear the bytes, the file name and the date together, as the three checks below show.
    RemoveFormatFile(db(), bb, 7);
    EXPECT_TRUE(StoredFormatFile(db(), bb, 7).isEmpty());
    EXPECT_TRUE(LoadFormatRegistry(db(), bb).text(0, u"FileName").isEmpty());
    EXPECT_FALSE(addDate(bb, 7).isValid());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FormatRegistry, kBothKinds, KindName);

TEST(FormatRegistryEditor, ReceiptFormatsOpenTheReceiptEditorOnlyForDocuments)
{
    const PrintRegistry &dj = PrintRegistryOf(QStringLiteral("DJ"));
    const PrintRegistry &gsp = PrintRegistryOf(QStringLiteral("GSP"));
    // The extension decides only together with the registry: under DJ ".KQF" opens the receipt
    // editor, under GSP ".kqf" opens the print format editor.
    EXPECT_EQ(EditorKindFor(dj, QStringLiteral("/x/a.KQF")), FormatEditorKind::ReceiptFormat);
    EXPECT_EQ(EditorKindFor(dj, QStringLiteral("/x/a.FRF")), FormatEditorKind::PrintFormat);
    EXPECT_EQ(EditorKindFor(dj, QStringLiteral("/x/a.mpf")), FormatEditorKind::PrintFormat);
    EXPECT_EQ(EditorKindFor(gsp, QStringLiteral("/x/a.kqf")), FormatEditorKind::PrintFormat);
    // An empty file name gives an empty path and not the path of the custom folder.
    EXPECT_TRUE(FormatFilePath(gsp, QStringLiteral("养护记录"), QString()).isEmpty());
    // A path with a drive letter counts as a full path and comes back with forward slashes.
    EXPECT_EQ(FormatFilePath(gsp, QStringLiteral("养护记录"), QStringLiteral("C:\\f\\a.frf")), QStringLiteral("C:/f/a.frf"));
}

} // namespace
