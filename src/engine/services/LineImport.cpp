#include "services/LineImport.h"

#include "base/DateText.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <freexl.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>
#include <stdexcept>

namespace meddesk {

namespace {

const QString kSheetName = QStringLiteral("Sheet1");

[[noreturn]] void fail(const QString &reason)
{
    throw std::runtime_error(reason.toStdString());
}

QByteArray zipEntry(zip_t *z, const char *name, bool required)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name, 0, &st) != 0) {
        if (required)
            fail(QStringLiteral("工作簿缺少[%1]").arg(QString::fromUtf8(name)));
        return {};
    }
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        fail(QStringLiteral("无法读取[%1]").arg(QString::fromUtf8(name)));
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
        fail(QStringLiteral("无法读取[%1]").arg(QString::fromUtf8(name)));
    return data;
}

int columnIndexOfRef(QStringView ref)
{
    int col = 0;
    for (QChar ch : ref) {
        if (ch < u'A' || ch > u'Z')
            break;
        col = col * 26 + (ch.unicode() - u'A' + 1);
    }
    return col - 1;
}

QString numberText(double v)
{
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

Sheet sheetFromGrid(const QList<QStringList> &grid)
{
    Sheet sheet;
    if (grid.isEmpty())
        return sheet;
    sheet.captions = grid.first();
    while (!sheet.captions.isEmpty() && sheet.captions.last().isEmpty())
        sheet.captions.removeLast();
    for (int r = 1; r < grid.size(); ++r) {
        QStringList row = grid[r];
        bool empty = true;
        for (const QString &v : row)
            if (!v.isEmpty())
                empty = false;
        if (empty)
            break; // data ends at the first empty row
        while (row.size() < sheet.captions.size())
            row << QString();
        sheet.rows << row;
    }
    return sheet;
}

} // namespace

Sheet ReadXlsxSheet(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        fail(QStringLiteral("文件不是有效的Excel工作簿"));
    struct Closer {
        zip_t *z;
        ~Closer() { zip_discard(z); }
    } closer{z};

    // The first sheet of the workbook and its part.
    QString firstName, firstRid;
    {
        QXmlStreamReader xml(zipEntry(z, "xl/workbook.xml", true));
        while (!xml.atEnd() && firstName.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                firstName = xml.attributes().value(QStringLiteral("name")).toString();
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id")
                        firstRid = a.value().toString();
            }
        }
        if (xml.hasError())
            fail(xml.errorString());
    }
    if (firstName != kSheetName)
        fail(QStringLiteral("第1个工作表的表名不是[Sheet1]"));
    QString target = QStringLiteral("worksheets/sheet1.xml");
    {
        QXmlStreamReader xml(zipEntry(z, "xl/_rels/workbook.xml.rels", false));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QStringLiteral("Id")) == firstRid)
                target = xml.attributes().value(QStringLiteral("Target")).toString();
    }
    if (target.startsWith(u'/'))
        target = target.mid(1);
    else
        target = QStringLiteral("xl/") + target;

    QStringList shared;
    {
        QXmlStreamReader xml(zipEntry(z, "xl/sharedStrings.xml", false));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (t == QXmlStreamReader::StartElement && xml.name() == u"t" && inSi) {
                current += xml.readElementText();
            } else if (t == QXmlStreamReader::StartElement && xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else if (t == QXmlStreamReader::EndElement && xml.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }

    QList<QStringList> grid;
    QXmlStreamReader xml(zipEntry(z, target.toUtf8().constData(), true));
    int rowIndex = -1;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
            rowIndex = ok ? r - 1 : rowIndex + 1;
            while (grid.size() <= rowIndex)
                grid << QStringList();
        } else if (xml.name() == u"c" && rowIndex >= 0) {
            const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
            const QString type = xml.attributes().value(QStringLiteral("t")).toString();
            QString value;
            while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"c") && !xml.atEnd()) {
                if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
                    value += xml.readElementText();
            }
            if (type == u"s") {
                const int i = value.toInt();
                value = (i >= 0 && i < shared.size()) ? shared[i] : QString();
            } else if (type == u"b") {
                value = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type.isEmpty() || type == u"n") {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok)
                    value = numberText(d);
            }
            QStringList &row = grid[rowIndex];
            const int col = ref.isEmpty() ? static_cast<int>(row.size()) : columnIndexOfRef(ref);
            while (row.size() <= col)
                row << QString();
            row[col] = value;
        }
    }
    if (xml.hasError())
        fail(xml.errorString());
    return sheetFromGrid(grid);
}

Sheet ReadXlsSheet(const QString &path)
{
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        fail(QStringLiteral("文件不是有效的Excel工作簿(错误%1)").arg(rc));
    }
    struct Closer {
        const void *h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) != FREEXL_OK || !name)
        fail(QStringLiteral("工作簿中没有工作表"));
    if (QString::fromUtf8(name) != kSheetName)
        fail(QStringLiteral("第1个工作表的表名不是[Sheet1]"));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        fail(QStringLiteral("无法读取工作表[Sheet1]"));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        fail(QStringLiteral("无法读取工作表[Sheet1]"));
    QList<QStringList> grid;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            QString v;
            if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
                switch (cell.type) {
                case FREEXL_CELL_INT: v = QString::number(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: v = numberText(cell.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: v = QString::fromUtf8(cell.value.text_value); break;
                default: break;
                }
            }
            row << v;
        }
        grid << row;
    }
    return sheetFromGrid(grid);
}

Sheet ReadFirstSheet(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return ReadXlsxSheet(path);
    if (suffix == u"xls")
        return ReadXlsSheet(path);
    fail(QStringLiteral("只能导入.xls或.xlsx文件"));
}

QList<ImportMapping> LoadImportMapping(Connection &db, const QString &key)
{
    const RowSet rows =
        db.select(QStringLiteral("select XH, ZD, ZDMC, BL, XZ from GG_IMPORT where BBName = ? order by XH"), {key});
    QList<ImportMapping> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append({static_cast<int>(rows.integer(r, u"XH")), rows.text(r, u"ZD"), rows.text(r, u"ZDMC"),
                    rows.text(r, u"BL"), rows.flag(r, u"XZ")});
    return out;
}

void SaveImportMapping(Connection &db, const QString &key, const QList<ImportMapping> &rows)
{
    Transaction tx(db);
    db.execute(QStringLiteral("delete from GG_IMPORT where BBName = ?"), {key});
    auto insert = db.prepare(QStringLiteral("insert into GG_IMPORT (BBName, XH, ZD, ZDMC, BL, XZ) values (?, ?, ?, ?, ?, ?)"));
    for (const ImportMapping &m : rows)
        insert.exec({key, m.xh, m.zd, m.zdmc, m.bl, m.xz ? QStringLiteral("T") : QStringLiteral("F")});
    tx.commit();
}

QList<ResolvedColumn> ResolveImportMapping(const QList<ImportMapping> &rows, const Sheet &sheet)
{
    QList<ResolvedColumn> out;
    for (const ImportMapping &m : rows) {
        if (!m.xz || m.bl.isEmpty())
            continue;
        const int col = sheet.columnOf(m.bl);
        if (col < 0)
            fail(QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"));
        bool replaced = false;
        for (ResolvedColumn &c : out)
            if (c.sheetColumn == col) {
                c.field = m.zd;
                replaced = true;
            }
        if (!replaced)
            out.append({col, m.zd});
    }
    return out;
}

void SetImportedValue(RowSet &target, int row, const QString &field, const QString &value)
{
    const int c = target.indexOf(field);
    if (c < 0)
        fail(QStringLiteral("[%1]不是可导入的栏目").arg(field));
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        target.setValue(row, c, QVariant());
        return;
    }
    switch (target.columns()[c].type) {
    case FieldType::Number: {
        bool ok = false;
        v.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("'%1'不是有效的数值").arg(v));
        target.setValue(row, c, QVariant::fromValue(Decimal::fromString(v)));
        break;
    }
    case FieldType::Integer: {
        bool ok = false;
        const long long n = v.toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("'%1'不是有效的整数").arg(v));
        target.setValue(row, c, n);
        break;
    }
    case FieldType::DateTime: {
        const QDateTime dt = ParseDateTime(v);
        if (!dt.isValid())
            fail(QStringLiteral("'%1'不是有效的日期").arg(v));
        target.setValue(row, c, dt);
        break;
    }
    default: target.setValue(row, c, value); break;
    }
}

int ImportSheetRows(const Sheet &sheet, const QList<ResolvedColumn> &columns, RowSet &target, int firstRow,
                    const FieldSetter &setField, int *stoppedAt)
{
    const FieldSetter set = setField ? setField : FieldSetter(SetImportedValue);
    for (int r = qMax(0, firstRow); r < sheet.rows.size(); ++r) {
        const int t = target.appendRow();
        try {
            for (const ResolvedColumn &c : columns)
                set(target, t, c.field, sheet.rows[r].value(c.sheetColumn));
        } catch (...) {
            target.removeRow(t);
            if (stoppedAt)
                *stoppedAt = r;
            throw;
        }
    }
    return static_cast<int>(sheet.rows.size());
}

} // namespace meddesk
