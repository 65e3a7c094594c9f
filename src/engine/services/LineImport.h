#pragma once

#include "base/RowSet.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace meddesk {

class Connection;

// The first sheet of a workbook: captions of row 1 and the data rows below, as texts, each row as
// wide as the captions. Numbers read as their text, date cells as "yyyy-MM-dd" (with
// " hh:mm:ss" when they hold a time), times of day as "hh:mm:ss".
struct Sheet {
    QStringList captions;
    QList<QStringList> rows;
    // Cells of the data rows whose value the file does not hold (a formula saved without its
    // result), by data row and column: the message that names the cell.
    QMap<std::pair<int, int>, QString> unreadable;
    int columnOf(const QString &caption) const { return static_cast<int>(captions.indexOf(caption)); }
    // Empty when the cell was read.
    QString unreadableCell(int row, int column) const;
};

// Reads the first sheet of an .xlsx (zip of XML parts) or .xls (BIFF8) workbook; the sheet must
// be named "Sheet1" (an .xls workbook's sheet of that name is read wherever it stands). Throws std::runtime_error with the reason when the file cannot be read:
// a damaged part, a cell reference that is not one (lower-case, past column XFD or row 1048576),
// a caption cell the file holds no value for.
Sheet ReadFirstSheet(const QString &path);
Sheet ReadXlsxSheet(const QString &path);
Sheet ReadXlsSheet(const QString &path);

// One mapping row of an import key (GG_IMPORT).
struct ImportMapping {
    int xh = 0;
    QString zd;     // target field
    QString zdmc;   // target caption
    QString bl;     // sheet caption; empty when not mapped
    bool xz = false;
    bool operator==(const ImportMapping &) const = default;
};
QList<ImportMapping> LoadImportMapping(Connection &db, const QString &key);
// Replaces the key's rows in one transaction; throws on failure after the rollback.
void SaveImportMapping(Connection &db, const QString &key, const QList<ImportMapping> &rows);

// The target field of each sheet column taking part (the later row wins for a column named twice).
struct ResolvedColumn {
    int sheetColumn = -1;
    QString field;
    QString caption; // the target's caption, for messages
};
// Throws std::runtime_error("当前行的[数据源文件表栏]在[数据源文件]中不存在！") for a caption the
// sheet does not have; an empty list when no row takes part.
QList<ResolvedColumn> ResolveImportMapping(const QList<ImportMapping> &rows, const Sheet &sheet);

// Appends the sheet rows from `firstRow` on to the target through `setField` (which converts and
// checks the value as typed input does; it throws to refuse). Returns the row after the last one
// taken; on a failing row (a value refused, a cell the file holds no value for) the rows before
// it stay and the error propagates with *stoppedAt set.
using FieldSetter = std::function<void(RowSet &target, int row, const ResolvedColumn &column, const QString &value)>;
int ImportSheetRows(const Sheet &sheet, const QList<ResolvedColumn> &columns, RowSet &target, int firstRow,
                    const FieldSetter &setField, int *stoppedAt = nullptr);
// The default setter: the text converted to the target column's type (a number for Number and
// Integer columns, a date for DateTime); a value that does not convert throws "'…'不是有效的数值"
// (整数, 日期), a number past the columns of the catalogue (numeric(18,4), int) the range
// message "[caption]的值[text]超出允许范围！".
void SetImportedValue(RowSet &target, int row, const ResolvedColumn &column, const QString &value);

} // namespace meddesk
