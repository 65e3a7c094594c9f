/*
 * Moves whole tables between the database and files of three kinds, and deletes rows in bulk. On
 * export, ReadTableRows fetches the catalogue's columns as typed values and the writer for the
 * format stores them. On import, ReadExchangeFile loads the file into a RowSet, sourceColumn pairs
 * its columns with the table's, and the values are checked and inserted in one transaction. Sheet
 * and dBASE files give back plain text, so typedValue has to understand what valueText writes,
 * while values from a .dat file go straight to columnValue. A file or value that cannot be used is
 * reported as an ExchangeError.
 */
#include "accounts/TableExchange.h"

#include "base/DateText.h"
#include "base/Messages.h"
#include "base/Rounding.h"
#include "base/RowFile.h"
#include "services/LineImport.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iconv.h>
#include <shapefil.h>
#include <xlsxwriter.h>

#include <memory>

namespace meddesk {

namespace {

bool isTextType(FieldType t) { return t == FieldType::Text; }

// Converts between UTF-8 and GBK text (GB18030, the superset, so no character is lost).
QByteArray convert(const QByteArray &in, const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw ExchangeError(QStringLiteral("无法转换文字编码！"));
    // Four output bytes for each input byte cover the longest character of either encoding, with
    // 16 to spare: 10 bytes in give room for 56.
    QByteArray out(in.size() * 4 + 16, '\0');
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char *dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            // An unconvertible byte: replaced and skipped.
            if (dstLeft == 0)
                break;
            *dst++ = '?';
            --dstLeft;
            ++src;
            --srcLeft;
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - static_cast<qsizetype>(dstLeft));
    return out;
}

QByteArray toGbk(const QString &s) { return convert(s.toUtf8(), "GB18030", "UTF-8"); }
QString fromGbk(const char *s) { return QString::fromUtf8(convert(QByteArray(s), "UTF-8", "GB18030")); }

// The text form of a value as the sheet and dBASE files keep it.
QString valueText(const QVariant &v, FieldType type)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (type) {
    case FieldType::Number:
        return Decimal::fromVariant(v).toString();
    case FieldType::DateTime: {
        const QDateTime dt = DateTimeFromVariant(v);
        // A value that does not parse as a date goes out as it is stored rather than being lost.
        return dt.isValid() ? DateTimeText(dt) : v.toString();
    }
    // Base64 carries the bytes as plain ASCII; typedValue decodes it again on import.
    case FieldType::Binary:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

// A value of the file shown in a message: cut short.
QString shownText(const QString &text)
{
    return text.size() > 30 ? text.left(30) + QStringLiteral("…") : text;
}

QString rangeMessage(const ColumnDef &col, const QString &text)
{
    return formatMessage(kRangeMessage, {col.name, shownText(text)});
}

// A value read from a sheet or dBASE file, typed for its column; an empty text is null except in
// a text column that allows no null.
QVariant typedValue(const QString &text, const ColumnDef &col)
{
    const FieldType type = col.fieldType();
    if (text.isEmpty())
        return isTextType(type) && !col.allowNull ? QVariant(QStringLiteral("")) : QVariant();
    switch (type) {
    case FieldType::Number: {
        bool ok = false;
        const Decimal d = Decimal::fromString(text.trimmed(), &ok);
        if (!ok)
            throw ExchangeError(QStringLiteral("[%1]的值[%2]不是数字！").arg(col.name, shownText(text)));
        return QVariant::fromValue(d);
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong i = text.trimmed().toLongLong(&ok);
        if (ok)
            return QVariant(i);
        // A whole number may be written as 12.0, which toLongLong refuses. It is then read as a
        // decimal and rounded, so 12.0 gives 12 and 3.6 gives 4.
        const Decimal d = Decimal::fromString(text.trimmed(), &ok);
        if (!ok)
            throw ExchangeError(QStringLiteral("[%1]的值[%2]不是整数！").arg(col.name, shownText(text)));
        // Checked before the conversion: a qlonglong ends at 9223372036854775807, which has 19
        // digits, so a number of up to 18 digits fits.
        if (d.integerDigits() > 18)
            throw ExchangeError(rangeMessage(col, text));
        return QVariant(d.rounded(0).toLongLong());
    }
    case FieldType::DateTime: {
        const QDateTime dt = ParseDateTime(text.trimmed());
        if (!dt.isValid())
            throw ExchangeError(QStringLiteral("[%1]的值[%2]不是日期！").arg(col.name, shownText(text)));
        return QVariant(dt);
    }
    case FieldType::Binary:
        return QVariant(QByteArray::fromBase64(text.toLatin1()));
    default:
        return QVariant(text);
    }
}

// A value on its way into its column, from any file kind: a number rounded to the column's
// decimals and refused past its digits, a whole number past an int, a text longer than its
// varchar width (the catalogue's, which SQLite does not enforce). Messages show `text`, the value
// as the file wrote it, when given.
QVariant columnValue(const QVariant &v, const ColumnDef &col, const QString &text = {})
{
    if (v.isNull() || !v.isValid())
        return v;
    switch (col.fieldType()) {
    case FieldType::Number: {
        bool ok = false;
        const Decimal d = Decimal::fromVariant(v, &ok);
        if (!ok)
            throw ExchangeError(QStringLiteral("[%1]的值[%2]不是数字！").arg(col.name, shownText(v.toString())));
        const int precision = col.width > 0 ? col.width : 18;
        if (!FitsNumericColumn(d, precision, col.scale))
            throw ExchangeError(rangeMessage(col, text.isEmpty() ? d.toString() : text));
        // Surplus decimals are rounded, not refused: with a scale of 2, 1.234 is stored as 1.23.
        return QVariant::fromValue(d.rounded(col.scale));
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong i = v.toLongLong(&ok);
        if (!ok)
            throw ExchangeError(QStringLiteral("[%1]的值[%2]不是整数！").arg(col.name, shownText(v.toString())));
        if (!FitsIntColumn(i))
            throw ExchangeError(rangeMessage(col, text.isEmpty() ? QString::number(i) : text));
        return QVariant(i);
    }
    case FieldType::Text: {
        if (col.type.compare(u"varchar", Qt::CaseInsensitive) != 0 || col.width <= 0)
            return v;
        const QString value = v.toString();
        // Counted in code points, because a character outside the basic plane takes two QChars and
        // would otherwise count twice.
        if (value.toUcs4().size() > col.width)
            throw ExchangeError(QStringLiteral("[%1]的值[%2]超出了该栏目的宽度(%3个字符)！")
                                    .arg(col.name, shownText(value))
                                    .arg(col.width));
        return v;
    }
    default:
        return v;
    }
}

// Counts the digits from the first non-zero one on, ignoring sign and point: "-0.00120" has 3 and
// "1200" has 4. The sheet writer uses the count to choose between a numeric cell and a text cell.
int significantDigits(const QString &decimalText)
{
    int n = 0;
    bool leading = true;
    for (const QChar c : decimalText) {
        if (!c.isDigit())
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++n;
    }
    return n;
}

struct WorkbookCloser {
    void operator()(lxw_workbook *wb) const
    {
        if (wb)
            workbook_close(wb);
    }
};

// Writes the column names in row 0 and the data from row 1 on. Column c of the rows must be column
// c of the table, as ReadTableRows arranges it, since name and type are looked up by the same
// position.
void writeXlsx(const QString &path, const TableDef &table, const RowSet &rows)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *raw = workbook_new(file.constData());
    if (!raw)
        throw ExchangeError(QStringLiteral("打开Excel失败！"));
    lxw_worksheet *ws = workbook_add_worksheet(raw, "Sheet1");
    if (!ws) {
        workbook_close(raw);
        throw ExchangeError(QStringLiteral("打开Excel失败！"));
    }
    auto check = [&](lxw_error err) {
        if (err != LXW_NO_ERROR)
            throw ExchangeError(QString::fromUtf8(lxw_strerror(err)));
    };
    const int n = rows.columnCount();
    for (int c = 0; c < n; ++c)
        check(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), table.columns[c].name.toUtf8().constData(), nullptr));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const lxw_row_t row = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < n; ++c) {
            const lxw_col_t col = static_cast<lxw_col_t>(c);
            const FieldType type = table.columns[c].fieldType();
            const QVariant v = rows.value(r, c);
            if (v.isNull() || !v.isValid())
                continue;
            const QString text = valueText(v, type);
            // A sheet keeps numbers as doubles, which are sure to preserve only 15 significant
            // decimal digits. A longer one such as 1234567890123456 is therefore written as text,
            // and typedValue parses it back digit for digit.
            if ((type == FieldType::Number || type == FieldType::Integer) && significantDigits(text) <= 15) {
                check(worksheet_write_number(ws, row, col, text.toDouble(), nullptr));
            } else if (!text.isEmpty()) {
                check(worksheet_write_string(ws, row, col, text.left(32767).toUtf8().constData(), nullptr));
            }
        }
    }
    // The workbook is assembled and saved on closing, so a disk error may first show here.
    const lxw_error err = workbook_close(raw);
    if (err != LXW_NO_ERROR)
        throw ExchangeError(QString::fromUtf8(lxw_strerror(err)));
}

// A dBASE field name has room for ten characters, so COMPUTER_NAME becomes COMPUTER_N. On import
// sourceColumn cuts the name the same way to find it again.
QString dbfFieldName(const QString &column) { return column.left(10).toUpper(); }

void writeDbf(const QString &path, const TableDef &table, const RowSet &rows)
{
    const QByteArray file = QFile::encodeName(path);
    DBFHandle h = DBFCreateEx(file.constData(), "LDID/77"); // code page 936 (GBK)
    if (!h)
        throw ExchangeError(QStringLiteral("无法建立文件[%1]！").arg(QDir::toNativeSeparators(path)));
    // Remembers both the table column and the dBASE field, because skipped binary columns make the
    // two numberings drift apart: with a binary column at position 1, column 2 becomes field 1.
    struct Field {
        int column;
        int field;
        FieldType type;
        int width;
        int decimals;
    };
    QList<Field> fields;
    try {
        for (int c = 0; c < table.columns.size(); ++c) {
            const ColumnDef &col = table.columns[c];
            const FieldType type = col.fieldType();
            DBFFieldType ft = FTString;
            int width = 0;
            int decimals = 0;
            switch (type) {
            case FieldType::Binary:
                // Goes on with the next column of the loop, not just out of the switch, so binary
                // data has no field in the file and an import finds no source for it.
                continue;
            case FieldType::Number:
                ft = FTDouble;
                // Two places more than the precision, for the sign and the point: numeric(10,2)
                // gets 12, just enough for -12345678.90.
                width = qBound(4, (col.width > 0 ? col.width : 18) + 2, 40);
                decimals = col.scale;
                break;
            case FieldType::Integer:
                ft = FTInteger;
                // Eleven characters hold the longest int, -2147483648.
                width = 11;
                break;
            case FieldType::DateTime:
                width = 19;
                break;
            default:
                // Two bytes for each character, the GBK size of a Chinese one, limited to 254 in
                // all: varchar(20) gets 40 and varchar(200) gets 254.
                width = qBound(1, col.width > 0 ? col.width * 2 : 254, 254);
                break;
            }
            const int index = DBFAddField(h, dbfFieldName(col.name).toLatin1().constData(), ft, width, decimals);
            if (index < 0)
                throw ExchangeError(QStringLiteral("无法建立字段[%1]！").arg(col.name));
            fields.append({c, index, type, width, decimals});
        }
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (const Field &f : fields) {
                const QVariant v = rows.value(r, f.column);
                int ok = 1;
                if (v.isNull() || !v.isValid()) {
                    ok = DBFWriteNULLAttribute(h, r, f.field);
                } else if (f.type == FieldType::Number) {
                    // The digits go into the record as text, because DBFWriteDoubleAttribute would
                    // pass them through a double and could change the last ones. The text is
                    // padded on the left to fill the field, and one that is too long is refused
                    // below rather than cut.
                    const QByteArray text = Decimal::fromVariant(v).toFixed(f.decimals).rightJustified(f.width, ' ').toLatin1();
                    if (text.size() > f.width)
                        throw ExchangeError(QStringLiteral("[%1]的值超出dBASE字段的宽度！").arg(table.columns[f.column].name));
                    ok = DBFWriteAttributeDirectly(h, r, f.field, const_cast<char *>(text.constData()));
                } else if (f.type == FieldType::Integer) {
                    ok = DBFWriteIntegerAttribute(h, r, f.field, static_cast<int>(v.toLongLong()));
                } else {
                    const QByteArray text = toGbk(valueText(v, f.type));
                    if (text.size() > f.width)
                        throw ExchangeError(QStringLiteral("[%1]的值超出dBASE字段的宽度！").arg(table.columns[f.column].name));
                    ok = DBFWriteStringAttribute(h, r, f.field, text.constData());
                }
                if (!ok)
                    throw ExchangeError(QStringLiteral("写入文件[%1]失败！").arg(QDir::toNativeSeparators(path)));
            }
        }
    } catch (...) {
        DBFClose(h);
        throw;
    }
    DBFClose(h);
}

// Returns the fields as text whatever their dBASE type; typedValue gives them the type of the
// table column later.
RowSet readDbf(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    DBFHandle h = DBFOpen(file.constData(), "rb");
    if (!h)
        throw ExchangeError(QStringLiteral("无法打开文件[%1]！").arg(QDir::toNativeSeparators(path)));
    RowSet out;
    const int nf = DBFGetFieldCount(h);
    for (int f = 0; f < nf; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(h, f, name, &width, &decimals);
        out.addColumn(QString::fromLatin1(name), FieldType::Text);
    }
    const int nr = DBFGetRecordCount(h);
    for (int r = 0; r < nr; ++r) {
        // A deleted record stays in a dBASE file, only marked, until the file is packed. Passing
        // over it means that the row number in the result can fall behind r.
        if (DBFIsRecordDeleted(h, r))
            continue;
        const int row = out.appendRow();
        for (int f = 0; f < nf; ++f) {
            if (DBFIsAttributeNULL(h, r, f))
                continue;
            // The pointer leads into a buffer that shapelib reuses for the next read, so the text
            // is converted to a QString at once.
            const char *s = DBFReadStringAttribute(h, r, f);
            out.setValue(row, f, s ? fromGbk(s).trimmed() : QString());
        }
    }
    DBFClose(h);
    return out;
}

RowSet readXlsx(const QString &path)
{
    Sheet sheet;
    try {
        sheet = ReadXlsxSheet(path);
    } catch (const std::runtime_error &e) {
        throw ExchangeError(QString::fromUtf8(e.what()));
    }
    // The table import copies every column it has by name: no cell may stand in for a value the
    // file does not hold.
    if (!sheet.unreadable.isEmpty())
        throw ExchangeError(sheet.unreadable.first());
    RowSet out;
    for (const QString &c : sheet.captions)
        out.addColumn(c, FieldType::Text);
    for (const QStringList &cells : sheet.rows) {
        const int row = out.appendRow();
        // A row may have fewer cells than there are captions, and cells beyond the captions are
        // ignored. Empty cells stay unset, which the import turns into null or an empty text
        // according to the column.
        for (int c = 0; c < out.columnCount() && c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                out.setValue(row, c, cells[c]);
    }
    return out;
}

// The position of a file column for a table column: same name, or for a dBASE file the name
// cut to ten characters.
int sourceColumn(const RowSet &source, const ColumnDef &col, ExchangeFormat format)
{
    int at = source.indexOf(col.name);
    if (at < 0 && format == ExchangeFormat::Dbf)
        at = source.indexOf(dbfFieldName(col.name));
    return at;
}

} // namespace

QString ExchangeExtension(ExchangeFormat format)
{
    switch (format) {
    case ExchangeFormat::Dbf:
        return QStringLiteral(".dbf");
    case ExchangeFormat::Xlsx:
        return QStringLiteral(".xlsx");
    case ExchangeFormat::Dat:
        break;
    }
    return QStringLiteral(".dat");
}

QString ExchangeFilePath(const QString &folder, const QString &table, ExchangeFormat format)
{
    return QDir(folder).filePath(table + ExchangeExtension(format));
}

// Selects the columns by name in catalogue order, so that a position in the result is also a
// position in table.columns, on which the writers rely. The values are converted to the
// catalogue's types, so the writers do not depend on the form in which the database returned them.
RowSet ReadTableRows(Connection &db, const TableDef &table)
{
    QStringList names;
    QList<RowSetColumn> columns;
    for (const ColumnDef &c : table.columns) {
        names << db.dialect().quoteName(c.name);
        columns.append({c.name, c.fieldType()});
    }
    const RowSet found = db.select(QStringLiteral("select ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table.name);
    RowSet out(columns);
    for (int r = 0; r < found.rowCount(); ++r) {
        const int row = out.appendRow();
        for (int c = 0; c < columns.size(); ++c) {
            QVariant v = found.value(r, c);
            if (!v.isNull() && v.isValid()) {
                switch (columns[c].type) {
                case FieldType::Number:
                    v = QVariant::fromValue(Decimal::fromVariant(v));
                    break;
                case FieldType::DateTime: {
                    const QDateTime dt = DateTimeFromVariant(v);
                    if (dt.isValid())
                        v = dt;
                    break;
                }
                case FieldType::Integer:
                    v = v.toLongLong();
                    break;
                default:
                    break;
                }
            }
            out.setValue(row, c, v);
        }
    }
    return out;
}

// Replaces the file named after the table. When writing fails, what was written is deleted, so
// that a later ImportTable does not pick up half a table.
void ExportTable(Connection &db, const TableDef &table, const QString &folder, ExchangeFormat format)
{
    const QString path = ExchangeFilePath(folder, table.name, format);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw ExchangeError(QStringLiteral("无法删除文件[%1]！").arg(QDir::toNativeSeparators(path)));
    const RowSet rows = ReadTableRows(db, table);
    try {
        switch (format) {
        case ExchangeFormat::Dat:
            WriteRowFile(path, table.name, rows);
            break;
        case ExchangeFormat::Xlsx:
            writeXlsx(path, table, rows);
            break;
        case ExchangeFormat::Dbf:
            writeDbf(path, table, rows);
            break;
        }
    } catch (const RowFileError &e) {
        QFile::remove(path);
        throw ExchangeError(QString::fromUtf8(e.what()));
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

RowSet ReadExchangeFile(const QString &path, ExchangeFormat format)
{
    switch (format) {
    case ExchangeFormat::Dat:
        try {
            return ReadRowFile(path).rows;
        } catch (const RowFileError &e) {
            throw ExchangeError(QString::fromUtf8(e.what()));
        }
    case ExchangeFormat::Xlsx:
        return readXlsx(path);
    case ExchangeFormat::Dbf:
        break;
    }
    return readDbf(path);
}

// Returns false, before touching the table, when the folder holds no file for it. The file is read
// completely before the transaction opens, so an unreadable one throws while the table still has
// its rows.
bool ImportTable(Connection &db, const TableDef &table, const QString &folder, ExchangeFormat format, ImportMode mode)
{
    const QString path = ExchangeFilePath(folder, table.name, format);
    if (!QFileInfo(path).isFile())
        return false;
    const RowSet source = ReadExchangeFile(path, format);

    // These three lists run in parallel: entry i gives the position in the file, the table column
    // and its quoted name. A table column that the file lacks is left out of the insert, so the
    // database fills in its default.
    QList<int> from;
    QList<const ColumnDef *> targets;
    QStringList names;
    bool hasIdentity = false;
    for (const ColumnDef &c : table.columns) {
        const int at = sourceColumn(source, c, format);
        if (at < 0)
            continue;
        from << at;
        targets << &c;
        names << db.dialect().quoteName(c.name);
        hasIdentity = hasIdentity || c.type == u"identity";
    }

    // The delete of Replace mode and the inserts are committed together at the end, so a bad value
    // midway does not commit an emptied table.
    Transaction tx(db);
    if (mode == ImportMode::Replace)
        db.execute(QStringLiteral("delete from ") + table.name);
    if (!targets.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < targets.size(); ++i)
            marks << QStringLiteral("?");
        Connection::Prepared insert = db.prepare(QStringLiteral("insert into ") + table.name + QStringLiteral(" (") +
                                                 names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                                                 marks.join(QStringLiteral(", ")) + u')');
        for (int r = 0; r < source.rowCount(); ++r) {
            QVariantList values;
            for (qsizetype i = 0; i < targets.size(); ++i) {
                const QVariant v = source.value(r, from[i]);
                const ColumnDef &col = *targets[i];
                if (format == ExchangeFormat::Dat) {
                    // An empty text of the file is an empty text, never null.
                    const bool emptyText = v.isValid() && v.typeId() == QMetaType::QString && v.toString().isNull();
                    // A null for a text column that allows none becomes an empty text, matching
                    // what typedValue does for the other formats.
                    const bool nullInNotNull = !v.isValid() && !col.allowNull && isTextType(col.fieldType());
                    values << (emptyText || nullInNotNull ? QVariant(QStringLiteral("")) : columnValue(v, col));
                } else {
                    // Text from a sheet or dBASE file is first typed, then checked against the
                    // column. The trimmed original goes along for the range messages, so the user
                    // sees the value as the file has it.
                    const QString text = v.isNull() ? QString() : v.toString();
                    values << columnValue(typedValue(text, col), col, text.trimmed());
                }
            }
            insert.exec(values);
        }
    }
    // Inserting explicit identity values does not advance the PostgreSQL sequence, so later
    // inserts could be given numbers already in use. With false as its last argument, setval makes
    // the given number the next one handed out: a highest value of 41 gives 42, and an empty table
    // gives 1.
    if (hasIdentity && db.kind() == DBKind::Server) {
        for (const ColumnDef *c : targets) {
            if (c->type != u"identity")
                continue;
            // PostgreSQL folds unquoted names to lower case, but pg_get_serial_sequence compares
            // the column name as it is given.
            const QString t = table.name.toLower();
            const QString col = c->name.toLower();
            db.select(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) from %2")
                          .arg(db.dialect().quoteName(c->name), table.name),
                      {t, col});
        }
    }
    tx.commit();
    return true;
}

// Empties the tables in list order under one transaction, so an error at one of them leaves none
// of the deletes committed.
void ClearTables(Connection &db, const QStringList &tables)
{
    Transaction tx(db);
    for (const QString &t : tables)
        db.execute(QStringLiteral("delete from ") + t);
    tx.commit();
}

// Deletes the BM_YP rows with QY_FLAG 'F' whose code is not found in a usage table, along with
// their side-table rows, and returns how many codes went. Usage tables are those of the catalogue
// that have a YPBM column and a name containing _MX, plus KC_KCDTB.
int DeleteUnusedOldDevices(Connection &db, const Catalogue &catalogue)
{
    if (!db.tableExists(QStringLiteral("BM_YP")))
        return 0;
    QStringList users;
    for (const TableDef &t : catalogue.tables()) {
        if (!t.column(u"YPBM"))
            continue;
        // A table listed in the catalogue may be absent from this database, and querying it below
        // would fail.
        if (t.name.contains(QStringLiteral("_MX"), Qt::CaseInsensitive) || t.name.compare(QStringLiteral("KC_KCDTB"), Qt::CaseInsensitive) == 0)
            if (db.tableExists(t.name))
                users << t.name;
    }
    const QStringList sideTables = {QStringLiteral("YP_PRICE"), QStringLiteral("YP_TMDY"), QStringLiteral("YP_JQDY"),
                                    QStringLiteral("YP_HWBH"),  QStringLiteral("YP_PIC"),  QStringLiteral("YP_BZ")};
    const RowSet devices = db.select(QStringLiteral("select BM from BM_YP where QY_FLAG = 'F'"));
    int deleted = 0;
    Transaction tx(db);
    for (int r = 0; r < devices.rowCount(); ++r) {
        const QString code = devices.text(r, u"BM");
        bool used = false;
        for (const QString &t : users) {
            // One matching row is enough to keep the device, so the query asks for one and the
            // loop stops at the first table that holds the code.
            if (db.exists(QStringLiteral("select 1 from ") + t + QStringLiteral(" where YPBM = ?") + db.dialect().limit(1), {code})) {
                used = true;
                break;
            }
        }
        if (used)
            continue;
        db.execute(QStringLiteral("delete from BM_YP where BM = ?"), {code});
        // Both the table and its YPBM column are looked up first, so a database without one of
        // them does not abort the whole deletion.
        for (const QString &side : sideTables)
            if (db.tableExists(side) && db.columnNames(side).contains(QStringLiteral("YPBM"), Qt::CaseInsensitive))
                db.execute(QStringLiteral("delete from ") + side + QStringLiteral(" where YPBM = ?"), {code});
        ++deleted;
    }
    tx.commit();
    return deleted;
}

} // namespace meddesk
