/*
 * Checks how the numbered pictures of a device are stored, found again and deleted, in both modes:
 * as bytes in SP_PIC, or as a file name there that leads to a file on disk. The storage tests
 * write through one DevicePictures object and read through a new one, so what they see has come
 * back from the database or the disk. Around that, they check how names are cleaned, what name is
 * kept for a chosen file, and the stock figure in the caption.
 */
#include "base/ProgramFolder.h"
#include "pictures/DevicePictures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Makes the parent folder first, because opening a file for writing does not create one. The
// assertion leaves only this helper, so the calling test goes on after a failure.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

long long rowCount(Connection &db, const QString &device)
{
    return db.scalar(QStringLiteral("select count(*) from SP_PIC where SPBM = ?"), {device}).toLongLong();
}

} // namespace

TEST(PictureNames, PathCharactersNeverLeaveTheFolder)
{
    // Separators, the characters : * ? " < > | and the tab are removed one by one, while dots and
    // inner spaces stay: ../../etc/x becomes ....etcx. A name made only of dots and spaces ends up
    // empty.
    struct Case { const char *in, *out; } cases[] = {
        {"0101", "0101"}, {"../../etc/x", "....etcx"}, {"a\\b:c*?\"<>|d", "abcd"}, {"..", ""}, {" . ", ""},
        {"器械 01", "器械 01"}, {"a\tb", "ab"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PictureNamePart(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The device code is cleaned in the same way before the slot number is added, so 01/02 cannot
    // name a subfolder.
    EXPECT_EQ(DefaultPictureFileName(QStringLiteral("01/02"), 3), QStringLiteral("0102-3.JPG"));
    EXPECT_EQ(KeptPictureName(DBKind::Server, QStringLiteral("/x/y/p.JPG")), QStringLiteral("p.JPG"));
    EXPECT_EQ(KeptPictureName(DBKind::File, QStringLiteral("/x/y/p.JPG")), QStringLiteral("/x/y/p.JPG"));
}

// Adds nothing to the base. It gives these tests a suite of their own to instantiate at the end.
class DevicePicturesTest : public AccountSetTest {};

TEST_P(DevicePicturesTest, BlobSlotsAreStoredReadAndDeleted)
{
    const QByteArray first("\xff\xd8 first picture \xff\xd9", 20);
    const QByteArray second("\xff\xd8 second\0data\xff\xd9", 18);
    {
        DevicePictures pics(db(), QStringLiteral("0101"), kPictureInDatabase);
        for (int slot = 1; slot <= kDevicePictureSlots; ++slot)
            EXPECT_FALSE(pics.hasPicture(slot)) << slot;
        // Asking for all the slots must not create rows for them.
        EXPECT_EQ(rowCount(db(), QStringLiteral("0101")), 0);
        pics.storeData(3, first);
        pics.storeData(3, second); // the same slot again: one row, the newer picture
        pics.storeData(1, first);
    }
    // A new object, after the first has gone out of scope, so the pictures must come from the
    // database.
    DevicePictures pics(db(), QStringLiteral("0101"), kPictureInDatabase);
    EXPECT_EQ(rowCount(db(), QStringLiteral("0101")), 2);
    EXPECT_TRUE(pics.hasPicture(1));
    EXPECT_TRUE(pics.hasPicture(3));
    EXPECT_FALSE(pics.hasPicture(2));
    // This picture has a zero byte in the middle, so it would come back shortened if it were
    // handled as text.
    EXPECT_EQ(pics.picture(3), second);
    EXPECT_EQ(pics.picture(1), first);
    // Another device's slots are apart.
    EXPECT_FALSE(DevicePictures(db(), QStringLiteral("0102"), kPictureInDatabase).hasPicture(3));

    EXPECT_TRUE(pics.remove(3));
    // Removing a slot that holds nothing reports false and changes no row.
    EXPECT_FALSE(pics.remove(2));
    EXPECT_FALSE(pics.hasPicture(3));
    EXPECT_EQ(rowCount(db(), QStringLiteral("0101")), 1);
    EXPECT_TRUE(DevicePictures(db(), QStringLiteral("0101"), kPictureInDatabase).picture(3).isEmpty());
}

TEST_P(DevicePicturesTest, FileSlotsFindTheirFilesAndDeleteOnlyTheirOwn)
{
    const QByteArray bytes("\xff\xd8 picture \xff\xd9", 13);
    // A row without a file name looks for code-slot.JPG in the picture folder.
    db().execute(QStringLiteral("insert into SP_PIC(SPBM, XH) values('0101', 2)"));
    DevicePictures pics(db(), QStringLiteral("0101"), kPictureAsFile);
    EXPECT_EQ(pics.filePath(2), ProgramPath(QStringLiteral("Picture/0101-2.JPG")));
    EXPECT_FALSE(pics.hasPicture(2)); // the file is not there: empty, nothing to delete
    EXPECT_FALSE(pics.remove(2));
    writeFile(pics.filePath(2), bytes);
    // The same object now finds the file, so the disk is looked at again on each call.
    EXPECT_TRUE(pics.hasPicture(2));
    EXPECT_EQ(pics.picture(2), bytes);

    // A bare kept name lies in the picture folder; a full path stands for itself.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("chosen.jpg"));
    writeFile(outside, bytes);
    // PictureFolder() is joined to the name directly, so it has to end with a separator.
    writeFile(PictureFolder() + QStringLiteral("bare.JPG"), bytes);
    pics.storeFileName(4, QStringLiteral("bare.JPG"));
    pics.storeFileName(5, outside);
    DevicePictures again(db(), QStringLiteral("0101"), kPictureAsFile);
    EXPECT_EQ(again.filePath(4), PictureFolder() + QStringLiteral("bare.JPG"));
    EXPECT_EQ(again.filePath(5), outside);
    EXPECT_TRUE(again.hasPicture(4));
    EXPECT_TRUE(again.hasPicture(5));
    // A kept name with path tricks but no folder stays inside the picture folder.
    again.storeFileName(3, QStringLiteral("..:x.JPG"));
    // The colon is dropped and the dots stay, which leaves a plain file name inside the folder.
    EXPECT_EQ(again.filePath(3), PictureFolder() + QStringLiteral("..x.JPG"));

    // Deleting removes the row; the picture folder's own file goes, a referenced file stays.
    EXPECT_TRUE(again.remove(2));
    EXPECT_FALSE(QFile::exists(ProgramPath(QStringLiteral("Picture/0101-2.JPG"))));
    EXPECT_TRUE(again.remove(5));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from SP_PIC where SPBM = '0101' and XH in (2, 5)")));
    EXPECT_TRUE(again.hasPicture(4));
}

TEST_P(DevicePicturesTest, ChosenFilesAreFoundAgainByTheirKeptName)
{
    const QByteArray bytes("\xff\xd8 chosen \xff\xd9", 12);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("chosen.jpg"));
    writeFile(outside, bytes);
    // Returns the name to store for the slot. What is done with the file depends on the database
    // kind.
    const QString kept = AdoptPictureFile(GetParam(), outside, QStringLiteral("0101"), 2);
    if (GetParam() == DBKind::Server) {
        // Only the bare name is kept: the file is copied into the picture folder as the slot's own.
        EXPECT_EQ(kept, QStringLiteral("0101-2.JPG"));
    } else {
        EXPECT_EQ(kept, outside);
    }
    DevicePictures pics(db(), QStringLiteral("0101"), kPictureAsFile);
    pics.storeFileName(2, kept);
    // Whichever name was kept, a new object must reach the same bytes through it.
    EXPECT_EQ(DevicePictures(db(), QStringLiteral("0101"), kPictureAsFile).picture(2), bytes);
    // A file already in the picture folder is kept where it is.
    writeFile(PictureFolder() + QStringLiteral("own.JPG"), bytes);
    EXPECT_EQ(AdoptPictureFile(DBKind::Server, PictureFolder() + QStringLiteral("own.JPG"), QStringLiteral("0101"), 3),
              QStringLiteral("own.JPG"));
    // No second copy was made under the slot's own name.
    EXPECT_FALSE(QFile::exists(PictureFolder() + QStringLiteral("0101-3.JPG")));
}

TEST_P(DevicePicturesTest, CaptionShowsTheDepartmentStock)
{
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL) values"
                                "('01','0101','A','P1',2.5),('01','0101','A','P2',10),('02','0201','A','P3',7),"
                                "('01','0101','B','P1',0)"));
    // 2.5 + 10 makes 12.50 with two decimals. The 7 in department 02 is not counted.
    EXPECT_EQ(DevicePicturesCaption(true, DevicePicturesStock(db(), QStringLiteral("01"), QStringLiteral("A")), 2),
              QStringLiteral("器械图片(例) - 库存数量:12.50"));
    // A sum of zero is shown as 无, the same as having no stock rows at all in the next check.
    EXPECT_EQ(DevicePicturesCaption(true, DevicePicturesStock(db(), QStringLiteral("01"), QStringLiteral("B")), 2),
              QStringLiteral("器械图片(例) - 库存数量:无"));
    EXPECT_EQ(DevicePicturesCaption(true, DevicePicturesStock(db(), QStringLiteral("03"), QStringLiteral("A")), 0),
              QStringLiteral("器械图片(例) - 库存数量:无"));
    // With the first argument false the quantity is left out, even though 5 is passed in.
    EXPECT_EQ(DevicePicturesCaption(false, Decimal(5), 2), QStringLiteral("器械图片(例)"));
}

// Runs the storage and caption tests once for each database kind. GetParam() is how the adoption
// test tells them apart.
INSTANTIATE_TEST_SUITE_P(Kinds, DevicePicturesTest, kBothKinds, KindName);
