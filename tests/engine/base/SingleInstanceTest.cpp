/*
 * Checks the lock that lets one copy of a program run per title, using a real second process as
 * the holder. startHolder launches this same test binary with two environment variables that give
 * it the title and the lock folder, then waits for its word that the lock is held. After that the
 * test tries to take the lock itself, once while the holder lives and once after it was killed.
 */
#include "base/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace meddesk;

namespace {

// Starts this test program in its lock-holding role and waits until it holds the lock.
std::unique_ptr<QProcess> startHolder(const QString &title, const QString &dir)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MEDDESK_TEST_HOLD_LOCK"), title);
    env.insert(QStringLiteral("MEDDESK_TEST_LOCK_DIR"), dir);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(p->waitForStarted(10000));
    EXPECT_TRUE(p->waitForReadyRead(10000));
    // The printed word is the signal that the lock is held. Without this wait the test could take
    // the lock before the child does.
    EXPECT_EQ(p->readAll().trimmed(), QByteArray("locked"));
    return p;
}

} // namespace

TEST(SingleInstance, SecondStartIsRefusedWhileTheFirstRuns)
{
    QTemporaryDir dir;
    // The slash and the Chinese characters check that a title which cannot serve as a file name
    // unchanged still works.
    const QString title = QStringLiteral("MedDesk 医疗器械/测试");
    auto holder = startHolder(title, dir.path());
    SingleInstance second(title, dir.path());
    EXPECT_FALSE(second.tryAcquire());
    // Another product title is another program.
    SingleInstance other(QStringLiteral("其他"), dir.path());
    EXPECT_TRUE(other.tryAcquire());
    holder->kill();
    // Waits for the child to end before the temporary folder is removed.
    holder->waitForFinished();
}

TEST(SingleInstance, LockLeftByACrashDoesNotBlock)
{
    QTemporaryDir dir;
    const QString title = QStringLiteral("MedDesk 崩溃");
    auto holder = startHolder(title, dir.path());
    ::kill(static_cast<pid_t>(holder->processId()), SIGKILL); // no chance to remove its lock
    // Also reaps the child. Until then a killed process keeps its process id and would still look
    // alive to a check by id.
    holder->waitForFinished();
    SingleInstance next(title, dir.path());
    // Proves that the crash really left a lock file behind, so that the next check is about a
    // stale lock and not a missing one.
    EXPECT_TRUE(QFile::exists(next.lockPath()));
    EXPECT_TRUE(next.tryAcquire());
}
