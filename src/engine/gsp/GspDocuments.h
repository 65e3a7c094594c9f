#pragma once

#include "base/RowSet.h"

#include <QByteArray>
#include <QString>

class QTemporaryDir;

namespace meddesk {

class Connection;
struct LoginContext;

// The GSP paperwork kept in the account set (GSP_DOC): files stored byte for byte, listed, deleted
// and written out for reading into a private folder under the program folder's Document folder.

// The name a file is stored and written out under: the bare file name (no folders, drive letter
// or characters a file name cannot hold); "document" when nothing is left or only dots.
QString StoredDocumentName(const QString &name);
// Content the system refuses to hand to the desktop: programs and scripts by their first bytes
// (ELF, "#!", "MZ") or their name (.desktop, .sh, .exe, .bat, .cmd, .js, .jar, .AppImage).
bool IsExecutableDocument(const QString &name, const QByteArray &content);
inline const QString kExecutableDocumentText = QStringLiteral("该文档是可执行文件，不能打开！");

// ID, DocName, Author, CreateTime by ID; a filter keeps rows whose name or author contains it.
RowSet ListGspDocuments(Connection &db, const QString &filter = {});
// Stores the file at `path` with the user's display name and the local time; a file that cannot
// be read is a ServiceError ("读取文件失败！") and stores nothing. The new row's ID.
long long AddGspDocument(Connection &db, const LoginContext &ctx, const QString &path);
bool DeleteGspDocument(Connection &db, long long id);
// The stored bytes; null when the row has none.
QByteArray GspDocumentContent(Connection &db, long long id);
// Writes the document into `dir` (a fresh private folder) under its stored name, owner-only and
// without execute bits, and gives the file's path; empty when the row holds no content.
// Executable content is a ServiceError (kExecutableDocumentText) and nothing is written.
QString WriteGspDocument(Connection &db, long long id, const QTemporaryDir &dir);
// The folder the private folders are made in: Document under the program folder.
QString GspDocumentFolder();

} // namespace meddesk
