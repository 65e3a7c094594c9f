#include "base/SingleInstance.h"

#include "base/Md5.h"

#include <QDir>
#include <QStandardPaths>

namespace meddesk {

SingleInstance::SingleInstance(const QString &productTitle, const QString &lockFolder)
{
    QString folder = lockFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    // The title may hold characters a file name cannot: name the lock by its digest.
    m_path = folder + QStringLiteral("/meddesk-") + MD5Upper(productTitle).left(16) + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // a live holder is never stale, however long it runs
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (m_lock->isLocked())
        return true;
    return m_lock->tryLock(0);
}

} // namespace meddesk
