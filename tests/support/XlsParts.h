/*
 * Builds a workbook in memory in two steps. xlsWorkbook() turns rows of variants into a stream of
 * little-endian records, and compoundFile() wraps that stream in 512-byte sectors with a header, a
 * sector table and a directory. A caller passes the result of the first to the second. The byte
 * helpers share no state and return fresh arrays. Sizes, rows and columns are narrowed by casts,
 * so the input has to fit the 16-bit fields.
 */
#pragma once

// Excel 97-2003 workbooks made byte by byte for the spreadsheet readers: a BIFF8 workbook stream
// of one sheet of text and number cells, in a compound file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtEndian>

#include <algorithm>

namespace meddesk::test {

// A BIFF8 workbook in a compound file: one sheet of text and number cells.
inline QByteArray biffRecord(quint16 type, const QByteArray &body)
{
    QByteArray r;
    r.resize(4);
    qToLittleEndian<quint16>(type, r.data());
    // The length counts the body only, without these four header bytes.
    qToLittleEndian<quint16>(static_cast<quint16>(body.size()), r.data() + 2);
    return r + body;
}

inline QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// The count is in UTF-16 units and takes one byte when shortLength is set, so such a text has to
// stay within 255 units. "AB" in the short form gives 02 01 41 00 42 00.
inline QByteArray unicodeString(const QString &s, bool shortLength)
{
    QByteArray b = shortLength ? QByteArray(1, static_cast<char>(s.size())) : le16(static_cast<quint16>(s.size()));
    b += char(1); // UTF-16LE characters
    for (QChar ch : s)
        b += le16(ch.unicode());
    return b;
}

inline QByteArray bof(quint16 kind)
{
    return biffRecord(0x0809, le16(0x0600) + le16(kind) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(0x0006));
}

inline QByteArray xlsWorkbook(const QString &sheetName, const QList<QVariantList> &cells)
{
    // Distinct texts in order of first use. Text cells store an index into this list, so cells a,
    // b, a give the list a, b and the indexes 0, 1, 0.
    QStringList strings;
    for (const QVariantList &row : cells)
        for (const QVariant &v : row)
            if (v.typeId() == QMetaType::QString && !strings.contains(v.toString()))
                strings << v.toString();
    QByteArray sst = le32(static_cast<quint32>(strings.size())) + le32(static_cast<quint32>(strings.size()));
    for (const QString &s : strings)
        sst += unicodeString(s, false);
    QByteArray xf;
    // Both kinds of cell record below refer to format 15, the last one, which is the only one with
    // a different third field.
    for (int i = 0; i < 16; ++i)
        xf += biffRecord(0x00E0, le16(0) + le16(0) + le16(i < 15 ? 0xFFF5 : 0x0001) + le16(0x20) + le16(0) + le32(0)
                                     + le32(0) + le16(0x20C0));
    QByteArray font = biffRecord(0x0031, le16(200) + le16(0) + le16(0x7FFF) + le16(400) + le16(0) + QByteArray(1, 0)
                                             + QByteArray(1, 0) + QByteArray(1, 0) + QByteArray(1, 0)
                                             + unicodeString(QStringLiteral("Arial"), true));
    QByteArray fonts;
    for (int i = 0; i < 5; ++i)
        fonts += font;
    QByteArray globalsHead = bof(0x0005) + biffRecord(0x0042, le16(1200)) + biffRecord(0x0022, le16(0)) + fonts + xf;
    const QByteArray nameRec = unicodeString(sheetName, true);
    // The sheet's offset is stored in a record that comes before the sheet, so that record's size
    // is worked out ahead and has to match how it is built below. For "Sheet1" the name takes 1 +
    // 1 + 12 bytes and the record 24.
    const int boundSheetSize = 4 + 4 + 2 + static_cast<int>(nameRec.size());
    const QByteArray tail = biffRecord(0x00FC, sst) + biffRecord(0x000A, {});
    const quint32 sheetOffset = static_cast<quint32>(globalsHead.size() + boundSheetSize + tail.size());
    const QByteArray globals = globalsHead + biffRecord(0x0085, le32(sheetOffset) + le16(0) + nameRec) + tail;

    int maxCols = 0;
    for (const QVariantList &row : cells)
        maxCols = std::max(maxCols, static_cast<int>(row.size()));
    QByteArray sheet = bof(0x0010)
        + biffRecord(0x0200, le32(0) + le32(static_cast<quint32>(cells.size())) + le16(0) + le16(static_cast<quint16>(maxCols)) + le16(0));
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c) {
            const QVariant &v = cells[r][c];
            if (v.typeId() == QMetaType::QString) {
                sheet += biffRecord(0x00FD, le16(static_cast<quint16>(r)) + le16(static_cast<quint16>(c)) + le16(15)
                                                + le32(static_cast<quint32>(strings.indexOf(v.toString()))));
            } else {
                // Whatever is not a QString lands here, and a variant that has no number becomes
                // 0.
                QByteArray d(8, '\0');
                qToLittleEndian<double>(v.toDouble(), d.data());
                sheet += biffRecord(0x0203, le16(static_cast<quint16>(r)) + le16(static_cast<quint16>(c)) + le16(15) + d);
            }
        }
    sheet += biffRecord(0x000A, {});
    QByteArray stream = globals + sheet;
    // Shorter streams would belong in the mini stream, which compoundFile() does not write.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    return stream;
}

// The compound file around one "Workbook" stream of at least 4096 bytes.
inline QByteArray compoundFile(const QByteArray &stream)
{
    // Sectors: the FAT sectors first (as many as the file needs, up to the header's 109), then
    // the directory, then the stream.
    const int sectors = static_cast<int>((stream.size() + 511) / 512);
    // A table sector holds 128 entries, and the table covers itself, one directory sector and the
    // stream. 8 stream sectors need 10 entries, so one table sector; 127 need 129, so two.
    int fatSectors = 1;
    while (fatSectors * 128 < fatSectors + 1 + sectors)
        ++fatSectors;
    const quint32 dirSector = static_cast<quint32>(fatSectors);
    const quint32 firstStream = dirSector + 1;
    QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0') + le16(0x003E) + le16(0x0003)
        + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0') + le32(0) + le32(static_cast<quint32>(fatSectors))
        + le32(dirSector) + le32(0) + le32(4096) + le32(0xFFFFFFFE) + le32(0) + le32(0xFFFFFFFE) + le32(0);
    for (int i = 0; i < 109; ++i)
        header += le32(i < fatSectors ? static_cast<quint32>(i) : 0xFFFFFFFF);
    QByteArray fat;
    for (int i = 0; i < fatSectors; ++i)
        fat += le32(0xFFFFFFFD);
    fat += le32(0xFFFFFFFE);
    // Each stream sector points to the next and the last ends the chain. With one table sector and
    // 8 stream sectors the entries are 3 to 9, then the end mark.
    for (int i = 0; i < sectors; ++i)
        fat += le32(i + 1 < sectors ? firstStream + static_cast<quint32>(i) + 1 : 0xFFFFFFFE);
    while (fat.size() < fatSectors * 512)
        fat += le32(0xFFFFFFFF);
    // Makes one 128-byte entry. The name with its terminator has to fit 64 bytes, and the stored
    // length counts the terminator: "Workbook" gives 18.
    const auto entry = [](const QString &name, quint8 type, quint32 start, quint32 size, quint32 child) {
        QByteArray e;
        for (QChar ch : name)
            e += le16(ch.unicode());
        e += le16(0);
        e.append(QByteArray(64 - e.size(), '\0'));
        e += le16(static_cast<quint16>((name.size() + 1) * 2));
        e += char(type);
        e += char(1); // black
        e += le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + le32(child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        e += le32(start) + le32(size) + le32(0);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0, 1)
        + entry(QStringLiteral("Workbook"), 2, firstStream, static_cast<quint32>(stream.size()), 0xFFFFFFFF);
    while (dir.size() < 512)
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0xFFFFFFFF).left(128);
    dir = dir.left(512);
    QByteArray body = stream;
    body.append(QByteArray(sectors * 512 - body.size(), '\0'));
    return header + fat + dir + body;
}

} // namespace meddesk::test
