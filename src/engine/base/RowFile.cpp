/*
 * Turns a RowSet into tab-separated text lines and back. Writing sends a header and then each cell
 * through formatValue, which escapes text so that tabs and line breaks inside it cannot split a
 * field or a line. Reading moves through magic, table, column and row stages, splits each line at
 * tabs, then undoes the escapes and parses each field by its column's type. A broken structure or
 * an unreadable number or date ends in a RowFileError, and no partial result is returned. The path
 * overloads open the file and delegate to the device overloads.
 */
#include "base/RowFile.h"

#include "base/DateText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace meddesk {

namespace {

// Compared with the raw field before unescaping. Text that really is \N is written as \\N, so the
// two cannot be confused.
const QString kNull = QStringLiteral("\\N");

// Works on a field without knowing its column, so a leading # is escaped in every text field,
// although only one at the start of a line would read as a comment.
QString escapeField(const QString &s)
{
    QString out;
    out.reserve(s.size() + 4);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'#' && i == 0)
            out += QStringLiteral("\\#");
        else
            out += c;
    }
    return out;
}

RowFileError lineError(int line, const QString &what)
{
    return RowFileError(QStringLiteral("第%1行%2").arg(line).arg(what).toStdString());
}

QString unescapeField(QStringView s, int line)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; the loop's own increment then passes it,
        // so an escaped backslash is not read as the start of another escape.
        if (++i >= s.size())
            throw lineError(line, QStringLiteral("字段以单独的反斜杠结尾"));
        switch (s[i].unicode()) {
        case '\\': out += u'\\'; break;
        case 't': out += u'\t'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case '#': out += u'#'; break;
        default:
            throw lineError(line, QStringLiteral("含有无法识别的转义符"));
        }
    }
    return out;
}

FieldType typeFromCode(QStringView code, int line)
{
    if (code.size() == 1) {
        switch (code[0].unicode()) {
        case 'S': return FieldType::Text;
        case 'N': return FieldType::Number;
        case 'I': return FieldType::Integer;
        case 'D': return FieldType::DateTime;
        case 'B': return FieldType::Binary;
        default: break;
        }
    }
    throw lineError(line, QStringLiteral("含有无法识别的列类型"));
}

QVariant parseValue(FieldType type, const QString &text, int line)
{
    switch (type) {
    case FieldType::Text:
        return text;
    case FieldType::Number: {
        bool ok = false;
        const Decimal d = Decimal::fromString(text, &ok);
        if (!ok)
            throw lineError(line, QStringLiteral("数值格式不正确"));
        return QVariant::fromValue(d);
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!ok)
            throw lineError(line, QStringLiteral("整数格式不正确"));
        return v;
    }
    case FieldType::DateTime: {
        const QDateTime dt = ParseDateTime(text);
        if (!dt.isValid())
            throw lineError(line, QStringLiteral("日期格式不正确"));
        return dt;
    }
    case FieldType::Binary:
        return QByteArray::fromBase64(text.toLatin1());
    }
    return {};
}

QString formatValue(FieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return kNull;
    switch (type) {
    case FieldType::Number:
        return Decimal::fromVariant(v).toString();
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::DateTime:
        return DateTimeText(DateTimeFromVariant(v));
    case FieldType::Binary:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case FieldType::Text:
        break;
    }
    // A text column can hold a Decimal, which QVariant::toString cannot convert unless a converter
    // is registered, so its own text form is used.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return escapeField(v.value<Decimal>().toString());
    return escapeField(v.toString());
}

} // namespace

RowFileData ReadRowFile(QIODevice &device)
{
    RowFileData data;
    int lineNo = 0;
    int stage = 0; // 0 magic, 1 table, 2 columns, 3 rows
    while (!device.atEnd()) {
        QByteArray raw = device.readLine();
        // Comments and blank lines are counted too, so an error gives the line number an editor
        // shows.
        ++lineNo;
        if (raw.endsWith('\n'))
            raw.chop(1);
        // A carriage return inside text is written as \r, so a raw one here belongs to a CRLF line
        // end.
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'#'))
            continue;
        if (line.isEmpty() && stage < 3)
            continue;
        const QList<QStringView> fields = QStringView(line).split(u'\t');
        switch (stage) {
        case 0:
            if (fields.size() != 2 || fields[0] != u"MDROWS" || fields[1] != u"1")
                throw RowFileError(QStringLiteral("不是行数据文件（缺少文件头MDROWS）").toStdString());
            stage = 1;
            break;
        case 1:
            if (fields.size() != 2 || fields[0] != u"TABLE")
                throw lineError(lineNo, QStringLiteral("应为TABLE行"));
            data.table = fields[1].toString();
            stage = 2;
            break;
        case 2: {
            if (fields.isEmpty() || fields[0] != u"COLUMNS")
                throw lineError(lineNo, QStringLiteral("应为COLUMNS行"));
            QList<RowSetColumn> cols;
            for (qsizetype i = 1; i < fields.size(); ++i) {
                // The last colon separates the type, so a name may contain colons: a:b:S is column
                // a:b of type S. No colon gives -1 and an empty name gives 0, and both are
                // refused.
                const qsizetype colon = fields[i].lastIndexOf(u':');
                if (colon <= 0)
                    throw lineError(lineNo, QStringLiteral("列没有类型"));
                cols.append({fields[i].left(colon).toString(), typeFromCode(fields[i].mid(colon + 1), lineNo)});
            }
            data.rows = RowSet(cols);
            stage = 3;
            break;
        }
        default: {
            // In a one-column table an empty line is a row whose field is empty text, just as
            // WriteRowFile writes it; with any other column count it is only spacing.
            if (line.isEmpty() && data.rows.columnCount() != 1)
                continue;
            if (fields.size() != data.rows.columnCount())
                throw lineError(lineNo, QStringLiteral("应有%1个字段，实有%2个").arg(data.rows.columnCount()).arg(fields.size()));
            QList<QVariant> values;
            values.reserve(fields.size());
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (fields[i] == kNull)
                    values.append(QVariant());
                else
                    values.append(parseValue(data.rows.columns()[i].type, unescapeField(fields[i], lineNo), lineNo));
            }
            data.rows.appendRow(values);
        }
        }
    }
    // Ending right after COLUMNS is valid and gives a table without rows; ending sooner, as an
    // empty file does, is an error.
    if (stage < 3)
        throw RowFileError(QStringLiteral("行数据文件在列定义之前就结束了").toStdString());
    return data;
}

RowFileData ReadRowFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RowFileError(QStringLiteral("无法打开文件[%1]").arg(QDir::toNativeSeparators(path)).toStdString());
    return ReadRowFile(f);
}

void WriteRowFile(QIODevice &device, const QString &table, const RowSet &rows)
{
    QString head = QStringLiteral("MDROWS\t1\nTABLE\t") + table + QStringLiteral("\nCOLUMNS");
    // The enum's underlying character is the type code in the file, so a new FieldType also has to
    // be handled in typeFromCode, parseValue and formatValue.
    for (const auto &c : rows.columns())
        head += u'\t' + c.name + u':' + QChar(static_cast<char>(c.type));
    head += u'\n';
    device.write(head.toUtf8());
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c > 0)
                line += u'\t';
            line += formatValue(rows.columns()[c].type, rows.value(r, c));
        }
        line += u'\n';
        device.write(line.toUtf8());
    }
}

void WriteRowFile(const QString &path, const QString &table, const RowSet &rows)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // exception on the way leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw RowFileError(QStringLiteral("无法写入文件[%1]").arg(QDir::toNativeSeparators(path)).toStdString());
    WriteRowFile(f, table, rows);
    // commit() also fails after an earlier write error, which covers the write calls whose results
    // the device overload does not look at.
    if (!f.commit())
        throw RowFileError(QStringLiteral("无法写入文件[%1]").arg(QDir::toNativeSeparators(path)).toStdString());
}

} // namespace meddesk
