#pragma once

#include "sql/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace meddesk {

// Backup, restore and compaction of the open account set.
//
// The file kind backs up with an online snapshot (VACUUM INTO) while other connections may go on
// reading; a restore copies the backup beside the database, checks the copy and renames it over
// the database in one step, so the old database stays whole until its replacement is complete.
// The server kind runs pg_dump/pg_restore (custom format) as separate programs with argument
// lists; the password reaches them through a private temporary password file, never through the
// command line. Every backup is logged in GG_LOG_BF.

class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kBackupDoneText = QStringLiteral("数据备份成功！");
inline const QString kBackupFailedText = QStringLiteral("数据备份失败！");
inline const QString kRestoreDoneText = QStringLiteral("数据恢复成功！");
inline const QString kRestoreFailedText = QStringLiteral("数据恢复失败！");
inline const QString kReasonText = QStringLiteral("原因：");
// Refusals of a backup file; the tool's own words, when there are any, follow on a line of their own.
inline const QString kNotABackupText = QStringLiteral("备件文件不是有效的备份文件，不能恢复！");
inline const QString kDamagedBackupText = QStringLiteral("备件文件已损坏或不完整，不能恢复！");
inline const QString kNotAnAccountSetBackupText = QStringLiteral("备件文件不是帐套的备份！");
inline const QString kServerRestoreFailedText = QStringLiteral("数据库服务器恢复备件文件时出错，当前数据库未作改变。");

// The program's backup folder (program folder + "backup"), created when missing.
QString DefaultBackupFolder();
// ZTName + "(" + yyyymmdd + ").bak", the name cut to a bare file name ("帐套" when nothing is
// left), so the default name always stays inside the folder it is put into.
QString BackupFileName(const QString &ztName, const QDate &workDate);

// Writes a backup of `db` to `path` (a file of that name is replaced only once the new backup is
// complete) and appends its GG_LOG_BF row. Throws BackupError (the reason) or DbError; a failed
// backup writes no log row.
void BackupDatabase(Connection &db, const QString &path, const QString &computerName, const QString &userCode);

// The rename that puts a checked copy in place of the database (replaced in tests to simulate a
// failure after the copy). Returns false with the reason in `error` when it fails.
using ReplaceFileFn = std::function<bool(const QString &from, const QString &to, QString &error)>;

struct RestoreOptions {
    ReplaceFileFn replaceFile; // default: an atomic rename over the target
};

// Restores `db` from a backup file. The file kind checks the copy (PRAGMA integrity_check, an
// account set whose SoftVersion is not newer than this program's) before it replaces the
// database; the server kind refuses while other sessions use the database, checks the backup's
// SoftVersion and restores in one transaction. `db` is open again afterwards, on the restored
// database or, after a failure, on the old one. Throws BackupError or DbError.
void RestoreDatabase(Connection &db, const QString &backupFile, const RestoreOptions &options = {});

// Compaction: VACUUM on the file kind, VACUUM (ANALYZE) on the server kind.
void CompactDatabase(Connection &db);

// Deletes the given GG_LOG_BF rows (by BF_FILE) and their files; a file is deleted only when it
// lies inside one of `allowedFolders`. Returns the number of files deleted.
int DeleteBackupLogs(Connection &db, const QStringList &files, const QStringList &allowedFolders);

// The server programs (pg_dump, pg_restore) as found on this computer; BackupError when missing.
QString ServerToolPath(const QString &tool);

} // namespace meddesk
