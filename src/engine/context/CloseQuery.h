#pragma once

#include "sql/Dialect.h"

#include <QHostAddress>
#include <QList>
#include <QString>

namespace meddesk {

class Connection;

// The question asked before the main window closes.
enum class CloseQuestion {
    None,   // no backup right: the window closes at once
    Backup, // "退出时备份数据吗(是-备份；否-不备份；取消-不退出)?" Yes / No / Cancel, No the default
    Exit,   // "您确认要退出系统吗?" Yes / No, Yes the default
};

enum class CloseDecision {
    Close,
    BackupThenClose, // run the backup dialog, then close whatever happens there
    Stay,
};

inline const QString kBackupOnExitText = QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?");
inline const QString kConfirmExitText = QStringLiteral("您确认要退出系统吗?");
inline const QString kCloseCaption = QStringLiteral("提示");

// The question by the backup right, the database kind and whether the server runs here.
CloseQuestion DecideCloseQuestion(bool backupAllowed, DBKind kind, bool serverOnThisComputer);
// What an answer (IdYes, IdNo, IdCancel) to the question means.
CloseDecision DecideClose(CloseQuestion question, int answer);
// The box flags of the question.
int CloseQuestionFlags(CloseQuestion question);

// True when `address` is one of this computer's addresses (loopback included).
bool IsLocalAddress(const QString &address, const QList<QHostAddress> &ownAddresses);
// Asks the server of a server-kind connection for the address it serves on: no address (a
// local socket) or one of this computer's means the server runs here. Any error means it does
// not.
bool IsServerOnThisComputer(Connection &db);

// The close query: decides the question, asks it through the prompt handler and returns the
// decision. `db` may be null or closed (then the server counts as foreign).
CloseDecision RunCloseQuery(bool backupAllowed, Connection *db);

} // namespace meddesk
