#pragma once

#include "base/RowSet.h"

#include <QIODevice>
#include <QString>

#include <stdexcept>

namespace meddesk {

// The typed row file: one table's rows as UTF-8 text, used for the seed rows of a new account
// set and for table export and import.
//
//     MDROWS<TAB>1
//     TABLE<TAB>GG_QX
//     COLUMNS<TAB>ZJF:S<TAB>MC:S<TAB>XH:I
//     SEE_CB<TAB>查看成本<TAB>1
//
// Types: S text, N exact decimal, I integer, D date-time ("yyyy-MM-dd hh:mm:ss" or "yyyy-MM-dd"),
// B binary in base64. A field that is exactly \N is null; inside a field \\, \t, \n and \r stand
// for a backslash, tab, line feed and carriage return, and a leading \# for "#". Lines starting
// with "#" are comments. Every row has exactly as many fields as there are columns.
// what() holds the reason in the system's words (UTF-8): "第3行数值格式不正确".
class RowFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RowFileData {
    QString table;
    RowSet rows;
};

RowFileData ReadRowFile(QIODevice &device);
RowFileData ReadRowFile(const QString &path);
void WriteRowFile(QIODevice &device, const QString &table, const RowSet &rows);
void WriteRowFile(const QString &path, const QString &table, const RowSet &rows);

} // namespace meddesk
