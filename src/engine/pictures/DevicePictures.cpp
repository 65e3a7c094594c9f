/*
 * Finds, stores and removes the numbered pictures of a device, kept either as data in SP_PIC or as
 * files whose names SP_PIC holds. The free functions turn device codes and kept names into paths;
 * DevicePictures uses them and holds one record per slot, filled by reload. Reading methods rely
 * on these records, while storing and removing change the database first and the record
 * afterwards. For a picture kept as a file, AdoptPictureFile comes first and its result is what
 * storeFileName expects.
 */
#include "pictures/DevicePictures.h"

#include "base/ProgramFolder.h"
#include "services/LineArithmetic.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace meddesk {

// Makes a text usable as a file name by dropping control characters and those with a meaning in
// paths: "A/01:B" becomes "A01B". A rest made only of dots, such as "..", would name a folder, so
// it gives an empty text, as does an empty input.
QString PictureNamePart(const QString &text)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) || forbidden.contains(c))
            continue;
        out += c;
    }
    out = out.trimmed();
    bool dotsOnly = true;
    for (const QChar c : out)
        dotsOnly = dotsOnly && c == u'.';
    return dotsOnly ? QString() : out;
}

QString PictureFolder()
{
    return ProgramPath(QStringLiteral("Picture/"));
}

// Device "A/01" and slot 2 give "A01-2.JPG".
QString DefaultPictureFileName(const QString &device, int slot)
{
    return PictureNamePart(device) + u'-' + QString::number(slot) + QStringLiteral(".JPG");
}

// Reverses KeptPictureName in three cases: no name means the default file of the slot, a name with
// a separator is used as a full path, and a bare name is looked up in the Picture folder. An empty
// result means the name had no usable characters.
QString PictureFilePath(const QString &keptName, const QString &device, int slot)
{
    if (keptName.isEmpty())
        return PictureFolder() + DefaultPictureFileName(device, slot);
    if (keptName.contains(u'/') || keptName.contains(u'\\'))
        return QDir::fromNativeSeparators(keptName);
    const QString bare = PictureNamePart(keptName);
    return bare.isEmpty() ? QString() : PictureFolder() + bare;
}

// A server database keeps the bare name, which PictureFilePath resolves against the local Picture
// folder; other kinds keep the absolute path.
QString KeptPictureName(DBKind kind, const QString &path)
{
    const QFileInfo info(path);
    return kind == DBKind::Server ? info.fileName() : info.absoluteFilePath();
}

// Copies a file into the Picture folder only for a server database, since a bare name would not
// lead back to a file elsewhere. Returns the name to store, or an empty text when the copy fails.
QString AdoptPictureFile(DBKind kind, const QString &path, const QString &device, int slot)
{
    QString file = QFileInfo(path).absoluteFilePath();
    if (kind == DBKind::Server && !IsInPictureFolder(file)) {
        const QString copy = PictureFolder() + DefaultPictureFileName(device, slot);
        QDir().mkpath(PictureFolder());
        // QFile::copy does not overwrite, so an earlier picture of the slot has to go first.
        QFile::remove(copy);
        if (!QFile::copy(file, copy))
            return {};
        file = copy;
    }
    return KeptPictureName(kind, file);
}

// Canonical paths are compared, so links and ".." do not matter. Files in subfolders do not count
// as inside.
bool IsInPictureFolder(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).canonicalPath() == QDir(PictureFolder()).canonicalPath();
}

QString AccessoryFolder(const QString &device)
{
    return ProgramPath(QStringLiteral("Accessory/S") + PictureNamePart(device));
}

Decimal DevicePicturesStock(Connection &db, const QString &dept, const QString &device)
{
    const QVariant total =
        db.scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where BMBM = ? and SPBM = ?"), {dept, device});
    // A sum over no rows is null, which counts as zero stock.
    return total.isNull() ? Decimal() : Decimal::fromVariant(total);
}

QString DevicePicturesCaption(bool withDept, const Decimal &stock, int qtyDecimals)
{
    QString caption = QStringLiteral("器械图片(例)");
    if (withDept) {
        caption += QStringLiteral(" - 库存数量:");
        caption += stock.isZero() ? QStringLiteral("无") : FormatNumber(12, qtyDecimals, false, stock);
    }
    return caption;
}

// Any storage value other than kPictureAsFile falls back to the database, so later code has just
// two cases to tell apart.
DevicePictures::DevicePictures(Connection &db, const QString &device, int storage)
    : m_db(db), m_device(device), m_storage(storage == kPictureAsFile ? kPictureAsFile : kPictureInDatabase)
{
    reload();
}

void DevicePictures::reload()
{
    m_slots = {};
    // Asks only whether PIC is filled, so the picture data itself is not loaded until picture()
    // needs it.
    const RowSet rows = m_db.select(
        QStringLiteral("select XH, case when PIC is null then 0 else 1 end, FileName from SP_PIC where SPBM = ?"),
        {m_device});
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int slot = rows.value(r, 0).toInt();
        if (slot < 1 || slot > kDevicePictureSlots)
            continue;
        Slot &s = m_slots[slot - 1];
        s.row = true;
        s.hasData = rows.value(r, 1).toInt() != 0;
        s.fileName = rows.value(r, 2).toString();
    }
}

// Slots count from 1, the array from 0. Null for a number out of range is what lets the public
// methods accept any slot.
const DevicePictures::Slot *DevicePictures::slotAt(int slot) const
{
    return slot >= 1 && slot <= kDevicePictureSlots ? &m_slots[slot - 1] : nullptr;
}

bool DevicePictures::hasRow(int slot) const
{
    const Slot *s = slotAt(slot);
    return s && s->row;
}

QString DevicePictures::filePath(int slot) const
{
    const Slot *s = slotAt(slot);
    return s ? PictureFilePath(s->fileName, m_device, slot) : QString();
}

// Needs a row in both modes, because filePath gives a default path even for a slot without one. In
// file mode the disk is checked on each call.
bool DevicePictures::hasPicture(int slot) const
{
    const Slot *s = slotAt(slot);
    if (!s || !s->row)
        return false;
    if (m_storage == kPictureInDatabase)
        return s->hasData;
    const QString path = filePath(slot);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QByteArray DevicePictures::picture(int slot) const
{
    if (!hasPicture(slot))
        return {};
    if (m_storage == kPictureInDatabase)
        return m_db.scalar(QStringLiteral("select PIC from SP_PIC where SPBM = ? and XH = ?"), {m_device, slot})
            .toByteArray();
    QFile file(filePath(slot));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The updates in storeData and storeFileName would change nothing without a row; both call this
// inside their transaction, so the insert and update take effect together.
void DevicePictures::ensureRow(int slot)
{
    if (!m_db.exists(QStringLiteral("select 1 from SP_PIC where SPBM = ? and XH = ?"), {m_device, slot}))
        m_db.execute(QStringLiteral("insert into SP_PIC(SPBM, XH) values(?, ?)"), {m_device, slot});
}

void DevicePictures::storeData(int slot, const QByteArray &jpeg)
{
    if (!slotAt(slot))
        return;
    Transaction tx(m_db);
    ensureRow(slot);
    m_db.execute(QStringLiteral("update SP_PIC set PIC = ? where SPBM = ? and XH = ?"), {jpeg, m_device, slot});
    tx.commit();
    // The record changes only after the commit, so it does not run ahead of the database. A null
    // array counts as no picture.
    Slot &s = m_slots[slot - 1];
    s.row = true;
    s.hasData = !jpeg.isNull();
}

void DevicePictures::storeFileName(int slot, const QString &keptName)
{
    if (!slotAt(slot))
        return;
    Transaction tx(m_db);
    ensureRow(slot);
    m_db.execute(QStringLiteral("update SP_PIC set FileName = ? where SPBM = ? and XH = ?"),
                 {keptName, m_device, slot});
    tx.commit();
    Slot &s = m_slots[slot - 1];
    s.row = true;
    s.fileName = keptName;
}

bool DevicePictures::remove(int slot)
{
    if (!hasPicture(slot))
        return false;
    // The path must be worked out before the record is cleared, because it depends on the kept
    // file name. Files outside the Picture folder belong to the user and stay on disk.
    const QString path = m_storage == kPictureAsFile ? filePath(slot) : QString();
    m_db.execute(QStringLiteral("delete from SP_PIC where SPBM = ? and XH = ?"), {m_device, slot});
    m_slots[slot - 1] = {};
    // The row goes first, so a failed delete never leaves a row whose file is gone.
    if (!path.isEmpty() && IsInPictureFolder(path))
        QFile::remove(path);
    return true;
}

} // namespace meddesk
