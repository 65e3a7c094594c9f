/*
 * Moves print-format files between disk and the registry tables. The registry kind picks the
 * table, and its documents flag picks the wider column set, so loading and saving must agree on
 * both. Saving resolves each row's file name to a path and reads the bytes there; a single row can
 * also be stored, emptied or read back by its ID.
 */
#include "accounts/FormatRegistry.h"

#include "services/PrintFormat.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace meddesk {

namespace {

// The table names come from the fixed registry list, never from the user.
QString tableOf(const PrintRegistry &r)
{
    return PrintRegistryOf(r.kind).table;
}

QByteArray readFormatFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatFileError(QStringLiteral("文件[%1]不能读取：%2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

QVariant blobValue(const QByteArray &bytes)
{
    return QVariant(bytes);
}

} // namespace

RowSet LoadFormatRegistry(Connection &db, const PrintRegistry &r)
{
    const QString table = tableOf(r);
    if (r.documents)
        return db.select(QStringLiteral("select ID,ShortName,FullName,Attribute,FileName,AllCopies,AllRows,Preview,AddDate "
                                        "from %1 where IsPrint=? order by ID")
                             .arg(table),
                         {QStringLiteral("T")});
    return db.select(QStringLiteral("select ID,ShortName,FullName,FileName,Preview,AddDate from %1 order by ID").arg(table));
}

QString FormatFilePath(const PrintRegistry &r, const QString &fullName, const QString &fileName)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return {};
    // A name with any separator counts as a path of its own and gets no custom folder: "forms\a.x"
    // becomes "forms/a.x", while plain "a.x" is put behind the folder.
    if (name.contains(u'\\') || name.contains(u'/'))
        return QString(name).replace(u'\\', u'/');
    return CustomFolder(r, fullName) + name;
}

FormatEditorKind EditorKindFor(const PrintRegistry &r, const QString &path)
{
    if (r.documents && !IsPrintFormatFile(path))
        return FormatEditorKind::ReceiptFormat;
    return FormatEditorKind::PrintFormat;
}

int SaveFormatRegistry(Connection &db, const PrintRegistry &r, const RowSet &rows, const QDateTime &now)
{
    const QString table = tableOf(r);
    const QString settings = r.documents ? QStringLiteral("FileName=?,Preview=?,AllCopies=?,AllRows=?")
                                         : QStringLiteral("FileName=?,Preview=?");
    int stored = 0;
    Transaction tx(db);
    for (int row = 0; row < rows.rowCount(); ++row) {
        // The values are bound by position, so they must be added in the order of the question
        // marks: the settings, then FileData and AddDate if the file exists, and ID last.
        QVariantList params{rows.value(row, u"FileName"), rows.value(row, u"Preview")};
        if (r.documents)
            params << rows.value(row, u"AllCopies") << rows.value(row, u"AllRows");
        const QString path = FormatFilePath(r, rows.text(row, u"FullName"), rows.text(row, u"FileName"));
        QString sql = QStringLiteral("update %1 set %2").arg(table, settings);
        // Leaving FileData and AddDate out of the statement is what keeps the stored copy when the
        // path is empty, missing or a folder.
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            sql += QStringLiteral(",FileData=?,AddDate=?");
            params << blobValue(readFormatFile(path)) << now;
            ++stored;
        }
        params << rows.value(row, u"ID");
        db.execute(sql + QStringLiteral(" where ID=?"), params);
    }
    tx.commit();
    return stored;
}

void StoreFormatFile(Connection &db, const PrintRegistry &r, int id, const QString &path, const QDateTime &now)
{
    // Reading comes before the update, so a file that cannot be opened throws while the row is
    // still untouched.
    const QByteArray bytes = readFormatFile(path);
    db.execute(QStringLiteral("update %1 set FileName=?,FileData=?,AddDate=? where ID=?").arg(tableOf(r)),
               {path, blobValue(bytes), now, id});
}

void RemoveFormatFile(Connection &db, const PrintRegistry &r, int id)
{
    db.execute(QStringLiteral("update %1 set FileName=?,FileData=null,AddDate=null where ID=?").arg(tableOf(r)),
               {QString(), id});
}

QByteArray StoredFormatFile(Connection &db, const PrintRegistry &r, int id)
{
    // A null FileData converts to an empty array, so a row without a file looks the same as one
    // holding a file of zero length.
    return db.scalar(QStringLiteral("select FileData from %1 where ID=?").arg(tableOf(r)), {id}).toByteArray();
}

} // namespace meddesk
