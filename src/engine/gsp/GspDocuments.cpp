/*
 * Keeps files as rows of GSP_DOC and turns them back into files on disk. Adding reads the whole
 * file into memory before the transaction starts; writing out loads the row, cleans its name,
 * tests the content and only then touches the disk. Names pass through StoredDocumentName in both
 * directions. Failures the user should hear about are thrown as ServiceError.
 */
#include "gsp/GspDocuments.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/LikeText.h"
#include "services/PrintFormatResolver.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace meddesk {

QString StoredDocumentName(const QString &name)
{
    QString s = name.trimmed();
    // A drive letter without a separator ("C:evil.doc") names a file on that drive.
    if (s.size() >= 2 && s[1] == u':' && s[0].isLetter())
        s = s.mid(2);
    s = BareFileName(s);
    // Windows drops trailing dots and spaces from file names. Cutting them here, "report.doc. ."
    // becomes "report.doc", also lets the suffix test see the real ending.
    while (s.endsWith(u'.') || s.endsWith(u' '))
        s.chop(1);
    // Starts true, so an empty name, for which the loop does not run, becomes "document" too.
    bool dotsOnly = true;
    for (const QChar c : std::as_const(s))
        dotsOnly = dotsOnly && c == u'.';
    return dotsOnly ? QStringLiteral("document") : s;
}

bool IsExecutableDocument(const QString &name, const QByteArray &content)
{
    // The first bytes are tested regardless of the name, so a program called "list.txt" is still
    // recognised. The ELF literal is split because E would otherwise be read as a further hex
    // digit of \x7f.
    if (content.startsWith("\x7f" "ELF") || content.startsWith("#!") || content.startsWith("MZ"))
        return true;
    static const QStringList suffixes{QStringLiteral(".desktop"), QStringLiteral(".sh"),  QStringLiteral(".exe"),
                                      QStringLiteral(".bat"),     QStringLiteral(".cmd"), QStringLiteral(".js"),
                                      QStringLiteral(".jar"),     QStringLiteral(".appimage")};
    // The suffixes are in lower case, so the name has to be lowered before comparing: "Run.EXE"
    // matches ".exe".
    const QString lower = name.trimmed().toLower();
    for (const QString &s : suffixes)
        if (lower.endsWith(s))
            return true;
    return false;
}

RowSet ListGspDocuments(Connection &db, const QString &filter)
{
    // Content is left out so that listing does not load the stored files.
    QString sql = QStringLiteral("select ID, DocName, Author, CreateTime from GSP_DOC");
    QVariantList params;
    if (!filter.isEmpty()) {
        // An escape clause belongs to a single LIKE, so each of the two needs its own, and the
        // pattern is bound twice. Without a filter there is no where clause, which keeps rows with
        // a null name or author in the list.
        sql += QStringLiteral(" where DocName like ?") + kLikeEscapeClause + QStringLiteral(" or Author like ?")
               + kLikeEscapeClause;
        params << ContainsPattern(filter) << ContainsPattern(filter);
    }
    return db.select(sql + QStringLiteral(" order by ID"), params);
}

long long AddGspDocument(Connection &db, const LoginContext &ctx, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ServiceError(QStringLiteral("读取文件失败！原因：") + file.errorString());
    const QByteArray content = file.readAll();
    // readAll returns whatever it got and does not report an error itself. Without this test a
    // half-read file would be stored as if complete.
    if (file.error() != QFileDevice::NoError)
        throw ServiceError(QStringLiteral("读取文件失败！原因：") + file.errorString());
    const QDateTime now = QDateTime::currentDateTime();
    // The time is cut to whole seconds: 14:03:27.518 is stored as 14:03:27.
    const QVariantList values{StoredDocumentName(QFileInfo(path).fileName()), ctx.UserDisplayName,
                              QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())),
                              content};
    const QString insert = QStringLiteral("insert into GSP_DOC(DocName, Author, CreateTime, Content) values(?, ?, ?, ?)");
    Transaction tx(db);
    long long id = 0;
    // The server hands back the new ID from the insert itself. Otherwise last_insert_rowid() is
    // asked, which is kept per connection and so must follow the insert directly on the same one.
    if (db.kind() == DBKind::Server) {
        id = db.select(insert + QStringLiteral(" returning ID"), values).integer(0, u"ID");
    } else {
        db.execute(insert, values);
        id = db.scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
    }
    tx.commit();
    return id;
}

bool DeleteGspDocument(Connection &db, long long id)
{
    Transaction tx(db);
    const int n = db.execute(QStringLiteral("delete from GSP_DOC where ID = ?"), {id});
    tx.commit();
    // False means there was no row with that ID.
    return n > 0;
}

QByteArray GspDocumentContent(Connection &db, long long id)
{
    const QVariant v = db.scalar(QStringLiteral("select Content from GSP_DOC where ID = ?"), {id});
    // A missing row and a null Content give the same null result.
    return v.isNull() || !v.isValid() ? QByteArray() : v.toByteArray();
}

QString GspDocumentFolder()
{
    const QString folder = ProgramPath(QStringLiteral("Document"));
    QDir().mkpath(folder);
    return folder;
}

QString WriteGspDocument(Connection &db, long long id, const QTemporaryDir &dir)
{
    const RowSet row = db.select(QStringLiteral("select DocName, Content from GSP_DOC where ID = ?"), {id});
    if (row.isEmpty() || row.value(0, u"Content").isNull())
        return {};
    // The name is cleaned again on the way out, so the file lands directly in the given folder
    // whatever the row holds.
    const QString name = StoredDocumentName(row.text(0, u"DocName"));
    const QByteArray content = row.value(0, u"Content").toByteArray();
    if (IsExecutableDocument(name, content))
        throw ServiceError(kExecutableDocumentText);
    if (!dir.isValid())
        throw ServiceError(QStringLiteral("无法创建文档目录！"));
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    // A short write counts as a failure, just like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        // The reason is taken before close(), which clears the error text; the partial file is
        // then removed.
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        throw ServiceError(QStringLiteral("写入文件失败！原因：") + reason);
    }
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace meddesk
