#pragma once

#include "context/LoginContext.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace meddesk {

class Connection;

// The texts of the system log rows.
inline const QString kLogEnter = QStringLiteral("进入系统(后台)");
inline const QString kLogExit = QStringLiteral("退出系统(后台)");

// Sets ComputerName (the host name) and ComputerIP (the last IPv4 address of this computer's
// network interfaces that is not a loopback address, "0.0.0.0" when there is none).
void ReadHostInfo(LoginContext &ctx = CurrentLogin());
// The address ReadHostInfo keeps from a list: the last usable one.
QString PickComputerIP(const QList<QHostAddress> &addresses);

// The database's clock (invalid when it reads as no date). Throws DbError when the query fails.
QDateTime DatabaseNow(Connection &db);
// The server's clock; its date part becomes WorkingDate. Throws DbError when the query fails.
QDateTime ReadServerDate(Connection &db, LoginContext &ctx = CurrentLogin());

// Appends a GG_LOG row (user code and name, the server's clock, the text, computer name and
// address) when the connection is open. Never raises: no log row is no failure.
void WriteSystemLog(Connection &db, const LoginContext &ctx, const QString &text);
// On the account connection and the current login context.
void WriteSystemLog(const QString &text);

} // namespace meddesk
