#pragma once

#include "base/RowSet.h"
#include "context/LoginContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;

// The system log viewer's queries over GG_LOG.

// The rows logged from the start of `from` to the end of `to` (" 00:00:00" to " 23:59:59"),
// newest first.
RowSet LoadSystemLog(Connection &db, const QDate &from, const QDate &to);

// The field box of the filter, in the order the window offers it.
enum class LogFilterField { All = 0, Code, Name, Content, ComputerName, ComputerIP };
// "全部", "员工编码", "员工名称", "操作内容", "计算机名称", "计算机IP".
QStringList LogFilterCaptions();

// The listed rows a filter keeps, in their order; nullopt (no filter) for an empty text. The
// employee code matches when it begins with the text, every other field when it contains it;
// "全部" matches either way. Letter case counts, as in the listing's own filter.
std::optional<QList<int>> FilterSystemLog(const RowSet &rows, LogFilterField field, const QString &text);

// Deletes every row of the log when the user holds the log window's menu right (FZ_LOG); false,
// deleting nothing, when he does not.
bool EmptySystemLog(Connection &db, const LoginContext &ctx);

} // namespace meddesk
