/*
 * Records who works where and when: it fills the computer name, address and working date of a
 * LoginContext and writes log rows from them. ReadHostInfo should run before the first
 * WriteSystemLog, which copies the computer fields as they stand.
 */
#include "context/SystemLog.h"

#include "base/DateText.h"
#include "sql/Connection.h"

#include <QNetworkInterface>
#include <QSysInfo>

namespace meddesk {

QString PickComputerIP(const QList<QHostAddress> &addresses)
{
    QString ip = QStringLiteral("0.0.0.0");
    // No break here: each match overwrites the one before, so the last one stays.
    for (const QHostAddress &a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            ip = a.toString();
    return ip;
}

void ReadHostInfo(LoginContext &ctx)
{
    ctx.ComputerName = QSysInfo::machineHostName();
    ctx.ComputerIP = PickComputerIP(QNetworkInterface::allAddresses());
}

QDateTime DatabaseNow(Connection &db)
{
    return DateTimeFromVariant(db.scalar(QStringLiteral("select ") + db.dialect().now()));
}

QDateTime ReadServerDate(Connection &db, LoginContext &ctx)
{
    const QDateTime now = DatabaseNow(db);
    // Checked before the assignment, so an unreadable clock leaves WorkingDate as it was.
    if (!now.isValid())
        throw DbError(QStringLiteral("服务器时间无效"));
    ctx.WorkingDate = now.date();
    return now;
}

void WriteSystemLog(Connection &db, const LoginContext &ctx, const QString &text)
{
    try {
        if (!db.isOpen())
            return;
        // The clock goes in as SQL text because the server must evaluate it; the five other values
        // are bound in column order.
        db.execute(QStringLiteral("insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,COMPUTER_IP) values(?,?,%1,?,?,?)")
                       .arg(db.dialect().now()),
                   {ctx.UserCode, ctx.UserDisplayName, text, ctx.ComputerName, ctx.ComputerIP});
    } catch (...) {
    }
}

void WriteSystemLog(const QString &text)
{
    if (Connection *db = AccountConnection())
        WriteSystemLog(*db, CurrentLogin(), text);
}

} // namespace meddesk
