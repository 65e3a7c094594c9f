#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct LoginContext;

inline const QString kAllCode = QStringLiteral("%");
inline const QString kAllName = QStringLiteral("全部");

// BM, MC of the employees in use; with LimitEmployeeByDept and a department, those whose BMBM
// begins with it; with LimitEmployeeByPost and a comma list of posts, those holding any; by BMBM,
// BM. With `all` the row "%"/"全部" comes first and the list is in BM order.
RowSet OpenEmployeeList(Connection &db, const LoginContext &ctx, const QString &dept, const QString &posts, bool all);
// BM, MC, CC, FL, LX, XZ, MZ of the departments in use, MC indented by four blanks per level;
// without sections when asked, limited to the user's departments when asked. An empty UserDept
// of the context becomes the first department.
RowSet OpenDepartmentList(Connection &db, LoginContext &ctx, bool withoutSections, bool userScope, bool all);
// BM, MC of the department's warehouses in use; none: one row department + "01", "默认仓库".
RowSet OpenWarehouseList(Connection &db, const QString &dept, bool all);
// Indents MC by `width` blanks per CC, and puts "%"/"全部" first with `all`.
void IndentByLevel(RowSet &rows, bool all, int width = 4);

// The period shortcuts.
QStringList PeriodItems();
struct Period {
    QDate from;
    QDate to;
};
// The dates of a period text at the working date; any other text: nullopt-like invalid dates.
bool ApplyPeriod(const QString &period, const QDate &working, Period &out);

// Small lookups; the table and column names are the caller's fixed texts (plain names only).
QString LookupName(Connection &db, const QString &table, const QString &code);
QVariant LookupValue(Connection &db, const QString &table, const QString &column, const QString &keyColumn,
                     const QVariant &keyValue);
bool RecordExists(Connection &db, const QString &table, const QString &column, const QVariant &value);
// Warns "该编码已存在!" and returns true when a row with the code exists.
bool CodeExists(Connection &db, const QString &table, const QString &code);
// KMBM of the first GG_KM row whose KMMC ends with the text.
QString AccountCodeByName(Connection &db, const QString &text);
// The non-empty distinct values of a fixed column of a table, in their order.
QStringList DistinctItems(Connection &db, const QString &table, const QString &column, bool all);

// File routines.
enum class FileTimeKind { Created = 0, Written = 1, Accessed = 2 };
// The file's time at two-second precision; an invalid date-time when the file does not exist.
QDateTime GetFileTime(const QString &path, FileTimeKind kind);
bool CopyFileIfMissing(const QString &source, const QString &target);
inline QString ReplaceAll(QString text, const QString &from, const QString &to) { return text.replace(from, to); }

} // namespace meddesk
