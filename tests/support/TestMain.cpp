/*
 * Acts either as a child process that holds a lock or as the GoogleTest runner, depending on an
 * environment variable.
 */
#include "base/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    // Child-process role of the single-instance tests: hold a lock until killed.
    const QByteArray holder = qgetenv("MEDDESK_TEST_HOLD_LOCK");
    if (!holder.isEmpty()) {
        QCoreApplication app(argc, argv);
        meddesk::SingleInstance lock(QString::fromUtf8(holder), qEnvironmentVariable("MEDDESK_TEST_LOCK_DIR"));
        std::printf(lock.tryAcquire() ? "locked\n" : "busy\n");
        // Piped output is buffered, so without the flush a parent would not see the answer during
        // the sleep.
        std::fflush(stdout);
        QThread::sleep(120);
        return 0;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
