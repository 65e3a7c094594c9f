#pragma once

#include "base/Decimal.h"
#include "sql/Dialect.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace meddesk {

class Connection;

// Pictures are JPEG data kept either in a blob column (storage 0, the default) or as files
// whose name the row keeps (storage 1), by Public/FS.
inline constexpr int kPictureInDatabase = 0;
inline constexpr int kPictureAsFile = 1;
inline constexpr int kDevicePictureSlots = 5;

// A text made safe as part of a file name: path separators, drive colons, wildcards, quotes,
// angle brackets, pipes and control characters are dropped, and a name of dots only is empty.
QString PictureNamePart(const QString &text);
// The folder pictures are kept in: "Picture" in the program folder, with a trailing slash.
QString PictureFolder();
// The default file of a device's picture slot: code + "-" + slot + ".JPG" (e.g. "0101-2.JPG").
QString DefaultPictureFileName(const QString &device, int slot);
// The file a kept name stands for: a name with a folder is used as it is, a bare name lies in
// the picture folder; an empty name is the slot's default file.
QString PictureFilePath(const QString &keptName, const QString &device, int slot);
// The name a row keeps for a picture file: the bare name on the server kind (each computer
// looks for it in its own picture folder), the full path on the file kind.
QString KeptPictureName(DBKind kind, const QString &path);
// The kept name of a picture file chosen for a device's slot. The server kind keeps only the
// bare name, which each computer looks for in its picture folder, so a file from elsewhere is
// first copied there under the slot's own name (replacing that file). Empty when the copy failed.
QString AdoptPictureFile(DBKind kind, const QString &path, const QString &device, int slot);
// True when `path` lies directly in the picture folder.
bool IsInPictureFolder(const QString &path);
// The accessory folder of a device: "Accessory/S" + code in the program folder (not created).
QString AccessoryFolder(const QString &device);

// The device's total stock (KCSL of KC_KCDTB) in one department.
Decimal DevicePicturesStock(Connection &db, const QString &dept, const QString &device);
// The caption of the device pictures window: "器械图片(例)", with a department
// " - 库存数量:" and the stock formatted with the quantity decimals, or "无" for none.
QString DevicePicturesCaption(bool withDept, const Decimal &stock, int qtyDecimals);

// The picture slots 1 to 5 of one device in SP_PIC (key SPBM, XH). Each write goes to the
// database at once; a slot without a row gets one with its first stored picture.
class DevicePictures {
public:
    DevicePictures(Connection &db, const QString &device, int storage);

    void reload();
    const QString &device() const { return m_device; }
    int storage() const { return m_storage; }

    bool hasRow(int slot) const;
    // In the database: PIC is not null; as files: the slot's file exists.
    bool hasPicture(int slot) const;
    // The slot's file (as files); empty for a slot out of range.
    QString filePath(int slot) const;
    // The picture's bytes from PIC or from its file; empty when there is none.
    QByteArray picture(int slot) const;

    // Stores JPEG data in PIC.
    void storeData(int slot, const QByteArray &jpeg);
    // Keeps a file's name in FileName (the name as KeptPictureName gives it).
    void storeFileName(int slot, const QString &keptName);
    // Deletes the slot's row; as files, also its file when that lies in the picture folder (a
    // file chosen elsewhere was only referenced and stays). False when the slot had no picture.
    bool remove(int slot);

private:
    struct Slot {
        bool row = false;
        bool hasData = false;
        QString fileName;
    };
    const Slot *slotAt(int slot) const;
    void ensureRow(int slot);

    Connection &m_db;
    QString m_device;
    int m_storage;
    std::array<Slot, kDevicePictureSlots> m_slots;
};

} // namespace meddesk
