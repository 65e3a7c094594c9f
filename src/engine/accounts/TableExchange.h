#pragma once

#include "base/RowSet.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace meddesk {

// Whole-table export, import and clearing of the open account set, one file per table named
// after the table in a chosen folder:
//   .dat  the typed row file (base/RowFile.h), exact for every column type;
//   .xlsx sheet "Sheet1", the column names in row 1, one row per table row; numbers with more
//         than 15 significant digits and every date are written as text so they read back exactly;
//   .dbf  a dBASE table with GBK text (shapelib); field names are the column names cut to ten
//         characters, dates are text fields "yyyy-MM-dd hh:mm:ss", binary columns are left out.
// An import copies the columns the table has by name (other file columns are ignored) and runs
// in one transaction per table, so a failed replace leaves the table as it was. A value its
// column cannot hold is refused on both kinds by the catalogue's type: a number with more digits
// before the point than numeric(p,s) allows ("[column]的值[value]超出允许范围！"), a whole number
// past an int, a text longer than its varchar width, a sheet cell saved without its value.

enum class ExchangeFormat { Dbf = 0, Xlsx = 1, Dat = 2 };
enum class ImportMode { Append = 0, Replace = 1 };

class ExchangeError : public std::runtime_error {
public:
    explicit ExchangeError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kExportDoneText = QStringLiteral("导出成功！");
inline const QString kExportFailedText = QStringLiteral("导出失败！");
inline const QString kImportDoneText = QStringLiteral("导入成功！");
inline const QString kImportFailedText = QStringLiteral("导入失败！");
inline const QString kClearDoneText = QStringLiteral("帐套数据清理成功！");
inline const QString kClearFailedText = QStringLiteral("帐套数据清理失败！原因：");
inline const QString kClearEnabledText = QStringLiteral("该帐套已启用，不能再执行数据清理操作！");

QString ExchangeExtension(ExchangeFormat format);
QString ExchangeFilePath(const QString &folder, const QString &table, ExchangeFormat format);

// The rows of a catalogued table, in the catalogue's columns and types.
RowSet ReadTableRows(Connection &db, const TableDef &table);

// Writes the table's file (replacing one of that name). Throws ExchangeError or DbError.
void ExportTable(Connection &db, const TableDef &table, const QString &folder, ExchangeFormat format);

// Reads the table's file into the table; false (nothing changed) when there is no file.
// Throws ExchangeError or DbError; the table is then as it was.
bool ImportTable(Connection &db, const TableDef &table, const QString &folder, ExchangeFormat format, ImportMode mode);

// The rows of an exchange file as texts and values, keyed by the file's column names.
RowSet ReadExchangeFile(const QString &path, ExchangeFormat format);

// Empties the given tables (names from the catalogue) in one transaction.
void ClearTables(Connection &db, const QStringList &tables);

// Deletes the out-of-use devices of BM_YP (QY_FLAG "F") that no line table (a table whose name
// contains "_MX" and has a column YPBM) and no stock row uses, with their side rows. Returns the
// number of devices deleted.
int DeleteUnusedOldDevices(Connection &db, const Catalogue &catalogue);

} // namespace meddesk
