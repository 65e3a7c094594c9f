/*
 * Supplies the database-backed print tests with a per-test account set, a message recorder and
 * byte-level file helpers. SetUp makes the folder first, then the database, and fills it from the
 * built-in catalogue without demo data; TearDown releases them in reverse order. SaidLog takes
 * over the message handler for its own lifetime and hands the previous one back.
 */
#pragma once

// A fresh account set of the kind under test in a temporary program folder, for the print
// tests.

#include "accounts/AccountSets.h"
#include "base/Messages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QString>

#include <memory>

namespace meddesk::test {

class PrintAccountSet : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        folder = std::make_unique<TempProgramFolder>();
        fresh = std::make_unique<FreshDatabase>(GetParam());
        ASSERT_TRUE(BuildAccountSet(fresh->db(), Catalogue::builtIn(), /*demo*/ false, 0));
    }
    void TearDown() override
    {
        fresh.reset();
        folder.reset();
    }
    Connection &db() { return fresh->db(); }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<FreshDatabase> fresh;
};

// What the engine said, with kinds and captions.
class SaidLog {
public:
    struct Said {
        MessageKind kind;
        QString caption;
        QString text;
    };
    // The handler captures this, so the log must stay at the address where it was built, and
    // nested logs must end innermost first.
    SaidLog()
    {
        m_previous = setMessageHandler([this](MessageKind kind, const QString &caption, const QString &text) {
            said.append({kind, caption, text});
        });
    }
    ~SaidLog() { setMessageHandler(std::move(m_previous)); }
    QList<Said> said;

private:
    MessageHandler m_previous;
};

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT returns from WriteFile alone; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace meddesk::test
