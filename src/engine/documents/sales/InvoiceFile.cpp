/*
 * Builds the text of a tax-invoice import file from the rows of a sales outbound and saves it in a
 * folder. WriteInvoiceFile drives the rest: it settles the file name, prepares the folder, reads
 * the customer and company rows, and only then has the records built and written. InvoiceFileBytes
 * and InvoiceFileName work from their arguments alone and touch neither database nor disk. An
 * unusable name, folder or file ends in a log warning and an empty path.
 */
#include "documents/sales/InvoiceFile.h"

#include "base/Decimal.h"
#include "context/LoginContext.h"
#include "services/Pinyin.h"
#include "services/PrintFormatResolver.h"
#include "sql/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

namespace meddesk {

namespace {

const QString kSeparator = QStringLiteral("~~");

QString clean(const QString &value)
{
    QString out = value;
    out.remove(u'\r');
    out.remove(u'\n');
    // Even a single "~" goes, because "A~" before the separator would read as "A~~~" and leave the
    // field border unclear.
    out.remove(u'~');
    return out;
}

// Reads row 0; without a row or the column the field is empty but still holds its place in the
// record.
QString text(const RowSet &rows, QStringView column)
{
    return rows.isEmpty() || !rows.hasColumn(column) ? QString() : clean(rows.text(0, column));
}

// A number field: the stored value's plain text, empty for none.
QString number(const RowSet &rows, int row, QStringView column)
{
    // A missing column and a null give an empty field, while a stored zero is written as a number.
    if (!rows.hasColumn(column) || rows.value(row, column).isNull())
        return {};
    return Decimal::fromVariant(rows.value(row, column)).toString();
}

// The space stays when both parts are empty, so such a field holds one space.
QString joined(const RowSet &rows, QStringView a, QStringView b)
{
    return text(rows, a) + u' ' + text(rows, b);
}

} // namespace

QByteArray InvoiceFileBytes(const RowSet &header, const RowSet &lines, const RowSet &customer, const RowSet &company)
{
    QStringList records{QStringLiteral("SJJK0101~~销售单据传入")};
    const QDateTime date = header.isEmpty() ? QDateTime() : header.dateTime(0, u"RQ");
    // Fields are known by position, so the empty one must stay or those after it would shift.
    records << QStringList{text(header, u"ID"),
                           QString::number(lines.rowCount()),
                           text(header, u"DWMC"),
                           text(customer, u"NSBH"),
                           joined(customer, u"DZ", u"DH"),
                           joined(customer, u"KHYH", u"YHZH"),
                           text(header, u"BZ"),
                           text(header, u"SHR"),
                           text(header, u"ZDR"),
                           QString(),
                           date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString(),
                           joined(company, u"KHYH", u"YHZH")}
                   .join(kSeparator);
    for (int r = 0; r < lines.rowCount(); ++r) {
        auto t = [&](QStringView c) { return lines.hasColumn(c) ? clean(lines.text(r, c)) : QString(); };
        // Thirteen fields with the fixed ones in place, joined by twelve separators even when
        // values are empty.
        records << QStringList{t(u"SPMC"),
                               t(u"JLDW"),
                               t(u"XHGG"),
                               number(lines, r, u"SL"),
                               number(lines, r, u"JE"),
                               number(lines, r, u"RT"),
                               QStringLiteral("4002"),
                               number(lines, r, u"ZKJE"),
                               number(lines, r, u"SE"),
                               QStringLiteral("0"),
                               number(lines, r, u"ZK"),
                               number(lines, r, u"DJ"),
                               QStringLiteral("0")}
                       .join(kSeparator);
    }
    QByteArray out;
    for (const QString &record : std::as_const(records))
        out += ToGbk(record) + "\r\n";
    return out;
}

QString InvoiceFileName(const QString &customerName, const QString &todayKey)
{
    QString name;
    // "A/B" becomes "A_B" here, before BareFileName() sees it, so the part before the slash stays
    // in the name.
    for (const QChar c : customerName)
        name += (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c)) ? u'_' : c;
    name = BareFileName(name);
    // The leading dot test also catches "." and "..", which are folders.
    if (name.isEmpty() || name.startsWith(u'.'))
        return {};
    return name + todayKey + QStringLiteral(".txt");
}

QString WriteInvoiceFile(Connection &db, const LoginContext &login, const RowSet &header, const RowSet &lines,
                         const QString &folder)
{
    const QString name = InvoiceFileName(header.isEmpty() ? QString() : header.text(0, u"DWMC"), TodayKey(login));
    if (name.isEmpty()) {
        qWarning("invoice file: the customer name gives no file name");
        return {};
    }
    const QDir dir(folder);
    // mkpath(".") creates the folder itself with its missing parents and succeeds when it already
    // exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        qWarning("invoice file: the folder cannot be created");
        return {};
    }
    const QString path = dir.absoluteFilePath(name);
    // The name stays inside the folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir.absolutePath()).absoluteFilePath()) {
        qWarning("invoice file: the name leaves the folder");
        return {};
    }
    const RowSet customer = db.select(QStringLiteral("select NSBH, DZ, DH, KHYH, YHZH from BM_WLDW where BM = ?"),
                                      {header.isEmpty() ? QString() : header.text(0, u"DWBM")});
    const RowSet company = db.select(QStringLiteral("select KHYH, YHZH from GG_XTBL"));
    QSaveFile file(path);
    // The chain stops at the first failure; without commit() QSaveFile drops its temporary file
    // and an earlier file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(InvoiceFileBytes(header, lines, customer, company)) < 0
        || !file.commit()) {
        qWarning("invoice file: %s", qPrintable(file.errorString()));
        return {};
    }
    return path;
}

} // namespace meddesk
