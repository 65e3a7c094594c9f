#include "accounts/Backup.h"

#include "accounts/Upgrade.h"
#include "base/DateText.h"
#include "base/ProgramFolder.h"
#include "context/AccountOptions.h"
#include "master/DeviceCounts.h"
#include "master/DeviceSearch.h"
#include "services/PrintFormatResolver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <system_error>

namespace meddesk {

namespace {

QString partName(const QString &path, const QString &suffix)
{
    return path + suffix;
}

void removeIfExists(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw BackupError(QStringLiteral("无法删除文件[%1]！").arg(QDir::toNativeSeparators(path)));
}

bool atomicReplace(const QString &from, const QString &to, QString &error)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec) {
        error = QString::fromLocal8Bit(ec.message().c_str());
        return false;
    }
    return true;
}

// A password file readable by its owner only, for the server programs (PGPASSFILE).
class PasswordFile {
public:
    explicit PasswordFile(const ConnectionParams &p)
    {
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/meddesk-pgpass-XXXXXX"));
        if (!m_file.open())
            throw BackupError(QStringLiteral("无法建立临时密码文件！"));
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto esc = [](QString s) { return s.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:")); };
        const QString line = QStringLiteral("*:*:*:") + esc(p.user) + u':' + esc(p.password) + u'\n';
        m_file.write(line.toUtf8());
        m_file.flush();
    }
    QString path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file;
};

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs a server program with an argument list (no shell); the connection's password reaches it
// only through the password file.
ToolResult runServerTool(const QString &tool, const ConnectionParams &p, QStringList args, const QString &appName = {})
{
    const QString program = ServerToolPath(tool);
    std::unique_ptr<PasswordFile> pass;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!appName.isEmpty())
        env.insert(QStringLiteral("PGAPPNAME"), appName);
    if (!p.password.isEmpty()) {
        pass = std::make_unique<PasswordFile>(p);
        env.insert(QStringLiteral("PGPASSFILE"), pass->path());
    }
    args.prepend(QStringLiteral("--no-password"));
    if (!p.host.isEmpty())
        args << QStringLiteral("--host=") + p.host;
    args << QStringLiteral("--port=") + QString::number(p.port);
    if (!p.user.isEmpty())
        args << QStringLiteral("--username=") + p.user;

    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.start(program, args);
    ToolResult r;
    if (!proc.waitForStarted()) {
        r.err = proc.errorString();
        return r;
    }
    proc.closeWriteChannel();
    proc.waitForFinished(-1);
    r.out = proc.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(proc.readAllStandardError()).trimmed();
    r.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    if (r.exitCode != 0 && r.err.isEmpty())
        r.err = proc.errorString();
    return r;
}

void refuseNewerStamp(const QString &stamp)
{
    if (IsNewerVersionStamp(stamp))
        throw BackupError(QStringLiteral("备件文件的版本[%1]高于本程序的版本[%2]，不能恢复！").arg(stamp, kSoftVersion));
}

// A refusal of the backup file: the sentence first, the tool's or driver's own words after it.
[[noreturn]] void refuseBackup(const QString &sentence, const QString &detail)
{
    throw BackupError(detail.isEmpty() ? sentence : sentence + u'\n' + detail);
}

// The SoftVersion kept in a server backup, read from its options table's data. The whole file is
// read first (its table of contents, then every data block to nowhere), so a truncated or
// damaged backup is refused before the database is touched.
QString serverBackupStamp(const ConnectionParams &p, const QString &file)
{
    ConnectionParams local = p;
    const ToolResult list = runServerTool(QStringLiteral("pg_restore"), local,
                                          {QStringLiteral("--list"), QStringLiteral("--file=-"), file});
    if (list.exitCode != 0) {
        // A file that begins as the server's archives do is one cut short or damaged.
        QFile f(file);
        const bool archive = f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
        refuseBackup(archive ? kDamagedBackupText : kNotABackupText, list.err);
    }
    const ToolResult whole = runServerTool(QStringLiteral("pg_restore"), local,
                                           {QStringLiteral("--file=") + QProcess::nullDevice(), file});
    if (whole.exitCode != 0)
        refuseBackup(kDamagedBackupText, whole.err);
    const ToolResult data =
        runServerTool(QStringLiteral("pg_restore"), local,
                      {QStringLiteral("--data-only"), QStringLiteral("--table=gg_xtbl"), QStringLiteral("--file=-"), file});
    if (data.exitCode != 0)
        refuseBackup(kDamagedBackupText, data.err);
    const QStringList lines = QString::fromUtf8(data.out).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!line.startsWith(QStringLiteral("COPY ")))
            continue;
        const qsizetype open = line.indexOf(u'(');
        const qsizetype close = line.indexOf(u')', open);
        if (open < 0 || close < 0)
            break;
        QStringList cols = line.mid(open + 1, close - open - 1).split(u',');
        int at = -1;
        for (int c = 0; c < cols.size(); ++c)
            if (cols[c].trimmed().remove(u'"').compare(QStringLiteral("SoftVersion"), Qt::CaseInsensitive) == 0)
                at = c;
        if (at < 0 || i + 1 >= lines.size() || lines[i + 1] == QStringLiteral("\\."))
            return QString();
        const QStringList fields = lines[i + 1].split(u'\t');
        return at < fields.size() && fields[at] != QStringLiteral("\\N") ? fields[at] : QString();
    }
    throw BackupError(kNotAnAccountSetBackupText);
}

void restoreFile(Connection &db, const QString &backupFile, const RestoreOptions &options)
{
    const ConnectionParams params = db.params();
    const QString target = params.file;
    if (const QString problem = FileDatabaseProblem(backupFile); !problem.isEmpty())
        refuseBackup(kNotABackupText, problem);
    const QString copy = partName(target, QStringLiteral(".restoring"));
    removeIfExists(copy);
    if (!QFile::copy(backupFile, copy))
        throw BackupError(QStringLiteral("无法复制备件文件到[%1]！").arg(QDir::toNativeSeparators(copy)));

    auto dropCopy = [&] {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
    };

    // The copy is checked, not the source: it is what replaces the database.
    try {
        Connection check(QStringLiteral("restore-check-") + QUuid::createUuid().toString(QUuid::Id128));
        ConnectionParams cp;
        cp.kind = DBKind::File;
        cp.file = copy;
        check.open(cp);
        const QString ok = check.scalar(QStringLiteral("pragma integrity_check")).toString();
        if (ok.compare(QStringLiteral("ok"), Qt::CaseInsensitive) != 0)
            refuseBackup(kDamagedBackupText, ok);
        // A cut file reads its missing tail as zeros, which the integrity check does not always
        // notice (the tail of a long schema text, say): a whole file is whole pages.
        const qint64 pageSize = check.scalar(QStringLiteral("pragma page_size")).toLongLong();
        if (pageSize > 0 && QFileInfo(copy).size() % pageSize != 0)
            refuseBackup(kDamagedBackupText, QStringLiteral("文件长度不完整"));
        if (!check.tableExists(QStringLiteral("GG_XTBL")))
            throw BackupError(kNotAnAccountSetBackupText);
        refuseNewerStamp(ReadVersionStamp(check));
        check.close();
    } catch (const DbError &e) {
        dropCopy();
        refuseBackup(kDamagedBackupText, e.message());
    } catch (...) {
        dropCopy();
        throw;
    }
    if (QFileInfo::exists(copy + QStringLiteral("-wal"))) {
        dropCopy();
        throw BackupError(QStringLiteral("无法检查备件文件！"));
    }

    db.close();
    // A journal left after our own connection closed means another connection still uses the
    // database: replacing the file under it would corrupt both.
    if (QFileInfo::exists(target + QStringLiteral("-wal"))) {
        dropCopy();
        db.open(params);
        throw BackupError(QStringLiteral("数据库[%1]正被其他程序使用，请关闭后再恢复！").arg(QDir::toNativeSeparators(target)));
    }
    QString error;
    const ReplaceFileFn replace = options.replaceFile ? options.replaceFile : ReplaceFileFn(atomicReplace);
    if (!replace(copy, target, error)) {
        dropCopy();
        db.open(params);
        throw BackupError(QStringLiteral("无法替换数据库文件：") + error);
    }
    QFile::remove(target + QStringLiteral("-shm"));
    db.open(params);
}

// Ends the server sessions of `application` and waits (a few seconds at most) until they are gone.
void endSessions(Connection &db, const QString &application)
{
    const QString others = QStringLiteral("from pg_stat_activity where application_name = ? and pid <> pg_backend_pid()");
    db.execute(QStringLiteral("select pg_terminate_backend(pid) ") + others, {application});
    for (int i = 0; i < 100 && db.exists(QStringLiteral("select 1 ") + others, {application}); ++i)
        QThread::msleep(50);
}

void restoreServer(Connection &db, const QString &backupFile)
{
    const ConnectionParams params = db.params();
    // Only clients count: the server's own workers (an autovacuum of a table) also show the
    // database's name while they run.
    const int others = db.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = ? and "
                                                "pid <> pg_backend_pid() and backend_type = 'client backend'"),
                                 {params.database})
                           .toInt();
    if (others > 0)
        throw BackupError(QStringLiteral("数据库[%1]正在被其他客户端使用，请让其他客户端全部退出后再恢复！").arg(params.database));
    refuseNewerStamp(serverBackupStamp(params, backupFile));

    db.close();
    // The restore's own session carries a name of its own, so that after a failure it can be
    // ended at once rather than count as another client on the next attempt.
    const QString session = QStringLiteral("meddesk-restore-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const ToolResult r = runServerTool(QStringLiteral("pg_restore"), params,
                                       {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                        QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                                        QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                        QStringLiteral("--dbname=") + params.database, backupFile},
                                       session);
    db.open(params);
    endSessions(db, session);
    if (r.exitCode != 0)
        refuseBackup(kServerRestoreFailedText, r.err);
    // The restored tables come without statistics: plan the next statements on real figures.
    db.execute(QStringLiteral("analyze"));
}

} // namespace

QString ServerToolPath(const QString &tool)
{
    QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        const QDir lib(QStringLiteral("/usr/lib/postgresql"));
        const QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString &v : versions) {
            const QString candidate = lib.filePath(v + QStringLiteral("/bin/") + tool);
            if (QFileInfo(candidate).isExecutable())
                return candidate;
        }
        throw BackupError(QStringLiteral("找不到程序[%1]！").arg(tool));
    }
    return path;
}

QString DefaultBackupFolder()
{
    const QString folder = ProgramPath(kBackupFolderName);
    QDir().mkpath(folder);
    return folder;
}

QString BackupFileName(const QString &ztName, const QDate &workDate)
{
    QString name = BareFileName(ztName);
    if (name.isEmpty())
        name = QStringLiteral("帐套");
    return name + u'(' + workDate.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(").bak");
}

void BackupDatabase(Connection &db, const QString &path, const QString &computerName, const QString &userCode)
{
    const QString part = partName(path, QStringLiteral(".part"));
    removeIfExists(part);
    if (db.kind() == DBKind::File) {
        try {
            db.execute(QStringLiteral("vacuum into ?"), {part});
        } catch (...) {
            QFile::remove(part);
            throw;
        }
    } else {
        const ConnectionParams &p = db.params();
        const ToolResult r = runServerTool(QStringLiteral("pg_dump"), p,
                                           {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part,
                                            QStringLiteral("--dbname=") + p.database});
        if (r.exitCode != 0) {
            QFile::remove(part);
            throw BackupError(r.err);
        }
    }
    QString error;
    if (!atomicReplace(part, path, error)) {
        QFile::remove(part);
        throw BackupError(error);
    }
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // A log row is unique by time and file: a second backup of the same file within the same
    // second takes over the row.
    const QString file = QDir::toNativeSeparators(path);
    if (db.execute(QStringLiteral("update GG_LOG_BF set JQH = ?, CZY = ? where BF_TIME = ? and BF_FILE = ?"),
                   {computerName.left(30), userCode.left(10), now, file}) == 0)
        db.execute(QStringLiteral("insert into GG_LOG_BF (XZ, BF_TIME, BF_FILE, JQH, CZY) values ('F', ?, ?, ?, ?)"),
                   {now, file, computerName.left(30), userCode.left(10)});
}

void RestoreDatabase(Connection &db, const QString &backupFile, const RestoreOptions &options)
{
    if (!QFileInfo(backupFile).isFile())
        throw BackupError(QStringLiteral("备件文件[%1]不存在！").arg(backupFile));
    if (db.kind() == DBKind::File)
        restoreFile(db, backupFile, options);
    else
        restoreServer(db, backupFile);
    // The backup's device counts may be from before their triggers, or have none; its index of
    // the device search may lack, or be of rowids the backup's copy renumbered.
    try {
        RebuildDeviceCounts(db);
    } catch (const DbError &e) {
        throw BackupError(QStringLiteral("数据已恢复，但器械计数未能重建，请升级账套：") + e.message());
    }
    RebuildDeviceSearch(db);
}

void CompactDatabase(Connection &db)
{
    if (db.kind() == DBKind::File) {
        db.execute(QStringLiteral("vacuum"));
        RebuildDeviceSearch(db); // the vacuum may renumber the devices' rowids
    } else
        db.execute(QStringLiteral("vacuum (analyze)"));
}

int DeleteBackupLogs(Connection &db, const QStringList &files, const QStringList &allowedFolders)
{
    QStringList roots;
    for (const QString &f : allowedFolders) {
        const QString c = QFileInfo(f).canonicalFilePath();
        if (!c.isEmpty())
            roots << c + u'/';
    }
    int deleted = 0;
    for (const QString &file : files) {
        db.execute(QStringLiteral("delete from GG_LOG_BF where BF_FILE = ?"), {file});
        const QFileInfo info(QDir::fromNativeSeparators(file));
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || !info.isFile())
            continue;
        bool inside = false;
        for (const QString &root : roots)
            inside = inside || canonical.startsWith(root);
        if (inside && QFile::remove(canonical))
            ++deleted;
    }
    return deleted;
}

} // namespace meddesk
