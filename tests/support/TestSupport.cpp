/*
 * Supplies databases, program folders and message capture that are set up in constructors and
 * undone in destructors. A server database gets its address from PostgresServer() and a unique
 * name, and is dropped once the fixture's own connection is closed. AccountSetTest combines a
 * program folder with such a database and fills it.
 */
#include "support/TestSupport.h"

#include "base/ProgramFolder.h"
#include "accounts/AccountSets.h"

#include <QUuid>

namespace meddesk::test {

std::optional<ConnectionParams> PostgresServer()
{
    const QString spec = qEnvironmentVariable("MEDDESK_TEST_PG");
    if (spec.isEmpty())
        return std::nullopt;
    ConnectionParams p;
    p.kind = DBKind::Server;
    ParseServerName(spec, p.host, p.port);
    p.database = QStringLiteral("postgres");
    p.user = QStringLiteral("postgres");
    p.timeoutSeconds = 10;
    return p;
}

QString UniqueDatabaseName(const QString &prefix)
{
    // Sixteen of the UUID's 32 hex digits, without dashes, give a name such as mdt_ followed by 16
    // characters.
    return prefix + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

FreshDatabase::FreshDatabase(DBKind kind) : m_kind(kind)
{
    m_db = std::make_unique<Connection>(QStringLiteral("test"));
    if (kind == DBKind::File) {
        m_params.kind = DBKind::File;
        m_params.file = m_dir.filePath(QStringLiteral("test.db"));
    } else {
        const auto server = PostgresServer();
        if (!server)
            throw std::runtime_error("no PostgreSQL test server");
        m_serverName = UniqueDatabaseName();
        CreateServerDatabase(*server, m_serverName, false);
        m_params = *server;
        m_params.database = m_serverName;
    }
    m_db->open(m_params);
}

FreshDatabase::~FreshDatabase()
{
    // The connection closes first because PostgreSQL refuses a plain drop while sessions remain.
    m_db.reset();
    if (!m_serverName.isEmpty()) {
        // An exception leaving a destructor would end the whole test run.
        try {
            DropServerDatabase(*PostgresServer(), m_serverName);
        } catch (...) {
        }
    }
}

std::unique_ptr<Connection> FreshDatabase::connectAgain() const
{
    auto c = std::make_unique<Connection>(QStringLiteral("test2"));
    c->open(m_params);
    return c;
}

MessageRecorder::MessageRecorder()
{
    // The handler captures this, and the former one is kept for the destructor, so nested
    // recorders must end in reverse order.
    m_previous = setMessageHandler([this](MessageKind, const QString &, const QString &text) { texts << text; });
}

MessageRecorder::~MessageRecorder()
{
    setMessageHandler(std::move(m_previous));
}

std::string KindName(const ::testing::TestParamInfo<DBKind> &info)
{
    return info.param == DBKind::File ? "File" : "Server";
}

TempProgramFolder::TempProgramFolder()
{
    OpenProgramFolder(m_dir.path());
}

TempProgramFolder::~TempProgramFolder()
{
    CloseProgramFolder();
}

void AccountSetTest::SetUp()
{
    MEDDESK_REQUIRE_KIND(GetParam());
    m_folder = std::make_unique<TempProgramFolder>();
    m_fresh = std::make_unique<FreshDatabase>(GetParam());
    ASSERT_TRUE(BuildAccountSet(m_fresh->db(), Catalogue::builtIn(), demo(), 0));
}

} // namespace meddesk::test
