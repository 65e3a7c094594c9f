#pragma once

#include "base/RowSet.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace meddesk {

class Connection;

// The mini analyser: the administrator runs SQL statements on the open account set; any user
// who may open it evaluates arithmetic expressions. Expressions are evaluated here, never sent
// to the database.

inline const QString kConsoleNotAdministrator = QStringLiteral("您不是[系统管理员]，不能执行此项操作！");
inline const QString kConsoleBadCommand = QStringLiteral("命令有误！");
inline const QString kConsoleNoRows = QStringLiteral("无符合条件的数据！");

enum class ConsoleTextKind { Empty, Select, Command, Expression };
// Trimmed and lower-cased, a text beginning with "select" is a select, with "update", "delete",
// "insert", "alter" or "drop" a command; anything else is an expression.
ConsoleTextKind ClassifyConsoleText(const QString &text);
// Statements run only for the login name "admin" (any letter case).
bool MayRunStatements(const QString &loginName);
// Expressions holding a semicolon or one of the words select, from, into, exec, update, delete,
// insert, alter or drop (any letter case) are refused.
bool IsRefusedExpression(const QString &text);

// Evaluates an expression: decimal numbers, + - * / with the usual precedence, unary signs,
// parentheses, and the clock functions now() and getdate() (the time `clock` gives). The value
// as text, or nullopt when the text is not such an expression (or divides by zero).
std::optional<QString> EvaluateExpression(const QString &text, const std::function<QDateTime()> &clock);

// The text log of a select's rows: a ruler of "-" as long as the heading, the heading (each
// column's name padded with blanks to the column's width plus one), the ruler, one line per
// row padded the same way (a longer value is written in full), a closing ruler as long as the
// last row line and "本次查询耗时" + seconds + "秒,共" + rows + "条记录".
QString FormatSelectLog(const RowSet &rows, qint64 seconds);
// The width a column's values are padded to: its type's display width, at least its name's.
int ConsoleColumnWidth(const RowSetColumn &column);

// What one run of the execute button did.
struct ConsoleRun {
    QString message;           // the box shown, empty when none
    QString log;               // the text appended to the results log, empty when none
    std::optional<RowSet> rows;  // a select's rows (shown in the grid)
};

// Runs the text as the execute button does: statements for the administrator only; an error
// of any kind is "命令有误！". `clock` is the evaluator's now().
ConsoleRun RunConsoleText(Connection &db, const QString &text, const QString &loginName,
                          const std::function<QDateTime()> &clock);

} // namespace meddesk
