#pragma once

// Workbooks made part by part, for cells the spreadsheet writer never makes (formulas without
// their result, dates on the 1904 base, broken references): the XML parts zipped with libzip.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <utility>

namespace meddesk::test {

using ZipParts = QList<std::pair<QString, QByteArray>>;

// The styles of a made workbook, by index: 0 general, 1 date (built-in 14), 2 date and time,
// 3 time of day (built-in 21), 4 "0.00", 5 a Chinese date with a locale.
inline const QByteArray kMadeStyles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd\ hh:mm:ss"/><numFmt numFmtId="165" formatCode="0.00"/>
<numFmt numFmtId="166" formatCode="[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164"/><xf numFmtId="21"/>
<xf numFmtId="165"/><xf numFmtId="166"/></cellXfs>
</styleSheet>)";

// The parts of a one-sheet workbook whose sheet holds `sheetData` (the rows' XML).
inline ZipParts MadeWorkbook(const QByteArray &sheetData, bool base1904 = false, const QStringList &shared = {},
                             const QByteArray &sheetName = "Sheet1")
{
    ZipParts parts;
    parts.append({QStringLiteral("[Content_Types].xml"),
                  R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"});
    parts.append({QStringLiteral("xl/workbook.xml"),
                  QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                             R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)")
                      + (base1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets><sheet name=\"" + sheetName
                      + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)"});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                  R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"});
    parts.append({QStringLiteral("xl/styles.xml"), kMadeStyles});
    if (!shared.isEmpty()) {
        QByteArray sst = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
        for (const QString &s : shared)
            sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>"});
    }
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                  R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                      + sheetData + "</sheetData></worksheet>"});
    return parts;
}

// Zips the parts into `path` (replacing it); false when libzip refuses.
inline bool WriteZipParts(const QString &path, const ZipParts &parts)
{
    QFile::remove(path);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto &[name, data] : parts) {
        zip_source_t *src = zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    if (zip_close(z) == 0)
        return true;
    zip_discard(z);
    return false;
}

} // namespace meddesk::test
