#pragma once

#include "base/RowSet.h"
#include "services/PrintFormatResolver.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace meddesk {

class Connection;

// The global print formats of the three registries (GG_PZ documents, GG_BB business reports,
// GSP_BB GSP records): each row points to a format file, and the file itself is stored in the
// row's FileData for every user who prints with the global formats. The rows come with the
// account set; these routines never add or delete rows.

// A format file that exists and cannot be read.
class FormatFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows the registry's window lists, in ID order, without the stored files: ID, ShortName,
// FullName, FileName, Preview, AddDate; documents also Attribute, AllCopies and AllRows, and
// only their rows that take a print format (IsPrint "T").
RowSet LoadFormatRegistry(Connection &db, const PrintRegistry &r);

// The file a row names: a name without a folder lies in the row's custom folder
// (<registry folder>/自定义打印格式/<FullName>/); empty for an empty name.
QString FormatFilePath(const PrintRegistry &r, const QString &fullName, const QString &fileName);

// Which editor opens a format file: the program's print-format editor, or (documents only) the
// receipt-format editor for every name that is not a print format.
enum class FormatEditorKind { PrintFormat, ReceiptFormat };
FormatEditorKind EditorKindFor(const PrintRegistry &r, const QString &path);

// Writes the listed rows back (FileName, Preview; documents also AllCopies and AllRows) and, for
// every row whose file exists, loads the file into FileData and sets AddDate to `now`; rows whose
// file does not exist keep their stored file and date. One transaction: a file that cannot be
// read (FormatFileError) or a database error (DbError) leaves every row as it was. Returns the
// number of files stored.
int SaveFormatRegistry(Connection &db, const PrintRegistry &r, const RowSet &rows, const QDateTime &now);

// Points one row to `path` and stores that file in it (register or replace). Throws
// FormatFileError when the file cannot be read, DbError when the row cannot be written.
void StoreFormatFile(Connection &db, const PrintRegistry &r, int id, const QString &path, const QDateTime &now);
// Takes the row's format away: no file name, no stored file, no date.
void RemoveFormatFile(Connection &db, const PrintRegistry &r, int id);

// The file stored in a row; empty when there is none.
QByteArray StoredFormatFile(Connection &db, const PrintRegistry &r, int id);

} // namespace meddesk
