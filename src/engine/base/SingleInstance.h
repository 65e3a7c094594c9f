#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace meddesk {

// One running program per product title: a lock file in the runtime folder, held until the
// process ends. A lock left behind by a crashed process does not block a new start.
class SingleInstance {
public:
    // lockFolder empty: the user's runtime folder.
    explicit SingleInstance(const QString &productTitle, const QString &lockFolder = {});
    ~SingleInstance();
    // False when another running process holds the lock.
    bool tryAcquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace meddesk
