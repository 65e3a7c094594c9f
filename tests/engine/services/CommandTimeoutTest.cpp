// The command time-out of both kinds, and writing a program resource to a file.
#include "ServicesTestSupport.h"

#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/CommandTimeout.h"
#include "services/ResourceFiles.h"
#include "sql/Connection.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class CommandTimeoutTest : public AccountSetTest {};

} // namespace

// The command time-out reaches the session on either kind; 0 means none on the server and the
// connection's own wait on the file kind; a negative figure is refused.
TEST_P(CommandTimeoutTest, CommandTimeoutReachesTheSession)
{
    ApplyCommandTimeout(db(), 30);
    EXPECT_EQ(CommandTimeoutMs(db()), 30000);
    ApplyCommandTimeout(db());
    EXPECT_EQ(CommandTimeoutMs(db()),
              db().kind() == DBKind::Server ? 0 : std::max(1, db().params().timeoutSeconds) * 1000);
    EXPECT_THROW(ApplyCommandTimeout(db(), -1), std::invalid_argument);
    // Statements still run after the change.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt() >= 0, true);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommandTimeoutTest, kBothKinds, KindName);

TEST(SaveResourceTest, WritesTheResourceAndRefusesPathsAndMissingOnes)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("AutoUpdate.sh"));
    ASSERT_TRUE(SaveResourceToFile(QStringLiteral("AutoUpdate.sh"), QStringLiteral("updater"), target));
    QFile written(target);
    QFile resource(QStringLiteral(":/updater/AutoUpdate.sh"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), resource.readAll());
    EXPECT_GT(written.size(), 0);

    const QString other = dir.filePath(QStringLiteral("x"));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("../updater/AutoUpdate.sh"), QStringLiteral("updater"), other));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("AutoUpdate.sh"), QStringLiteral("up/dater"), other));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("NoSuch.exe"), QStringLiteral("updater"), other));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(SaveResourceToFile(QStringLiteral("AutoUpdate.sh"), QStringLiteral("updater"),
                                    dir.filePath(QStringLiteral("missing/folder/x"))));
}
