/*
 * Checks how a stored server name is turned into the address to connect to, with a fake HTTP
 * server playing the lookup service. The fixture writes the fake server's address into the ini
 * settings, ResolveServerAddress reads it from there, and the test then compares the recorded
 * requests and the rewritten server text. Failures are covered as well: bad replies, an error
 * status, a closed port and a missing setting. The last test exercises the underlying HTTP fetch
 * by itself.
 */
#include "base/ProgramFolder.h"
#include "engine/context/FakeHttpServer.h"
#include "context/ServerLookup.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class ServerLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is deliberate input: the expected targets begin with a single slash,
        // so the lookup has to join the two parts without doubling it.
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("LookupHost"), http.base() + u'/');
    }
    TempProgramFolder folder;
    FakeHttpServer http;
};

} // namespace

TEST_F(ServerLookup, OnlyAHostOrAddressReplyBecomesTheServerWithTheOriginalPort)
{
    struct Case {
        const char *server;     // as stored in GG_ZT
        QByteArray reply;       // the service's answer
        bool asked;             // the service is asked at all
        const char *target;     // the request sent
        bool notConnected;      // ResolveServerAddress's answer
        const char *serverAfter;
    } cases[] = {
        // Names without ".org"/".top" are only trimmed and lower-cased.
        {"  DB.Example.COM,5433 ", "10.0.0.9", false, "", false, "db.example.com,5433"},
        {" MyCo.ORG,6543 ", "10.1.2.3", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", false, "10.1.2.3,6543"},
        {"shop.top", "db7.example.net", true, "/Api/Erp/GetServerDynIP?compCode=shop.top", false, "db7.example.net"},
        {"shop.top", "  fe80::1  ", true, "/Api/Erp/GetServerDynIP?compCode=shop.top", false, "fe80::1"},
        {"MyCo.org,6543", "null", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", true, "myco.org"},
        // A reply that is no host name or address never becomes the server.
        {"myco.org,6543", "", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", true, "myco.org"},
        {"myco.org", "evil.example:5432", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", true, "myco.org"},
        {"myco.org", "host.example/x", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", true, "myco.org"},
        {"myco.org", "a b", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", true, "myco.org"},
        {"myco.org", "<html>error</html>", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", true, "myco.org"},
        {"myco.org", "-bad-.example", true, "/Api/Erp/GetServerDynIP?compCode=myco.org", true, "myco.org"},
        // The query value is encoded, so it cannot add parameters of its own.
        {"a&b=1 c.org", "10.0.0.1", true, "/Api/Erp/GetServerDynIP?compCode=a%26b%3D1%20c.org", false, "10.0.0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        // Requests pile up in the shared fake server, so without clearing them the count and index
        // 0 would refer to an earlier case.
        http.requests.clear();
        http.respond = [&](const FakeHttpServer::Request &) { return FakeHttpServer::ok(c.reply); };
        QString server = QString::fromUtf8(c.server);
        // The argument is changed in place, and a true result means not connected.
        EXPECT_EQ(ResolveServerAddress(server), c.notConnected);
        EXPECT_EQ(server, QString::fromUtf8(c.serverAfter));
        // This must be an ASSERT, because the lines below index the first request.
        ASSERT_EQ(http.requests.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(http.requests[0].method, "GET");
            EXPECT_EQ(http.requests[0].target, QByteArray(c.target));
            EXPECT_EQ(http.requests[0].headers.value("user-agent"), kLookupUserAgent.toUtf8());
        }
    }
}

TEST_F(ServerLookup, FailedOrUnconfiguredServiceLeavesTheAccountSetUnconnected)
{
    // An error status.
    http.respond = [](const FakeHttpServer::Request &) { return FakeHttpServer::status(500, "10.0.0.1"); };
    QString server = QStringLiteral("myco.org,6543");
    EXPECT_TRUE(ResolveServerAddress(server));
    EXPECT_EQ(server, QStringLiteral("myco.org"));

    // Nobody listening.
    QTcpServer closed;
    // Port 0 lets the system choose a free port; closing the socket again leaves a port number on
    // which nothing answers.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    // Replaces the address that SetUp stored, so the lookup no longer goes to the fake server.
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("LookupHost"),
                             QStringLiteral("http://127.0.0.1:%1").arg(port));
    server = QStringLiteral("myco.org,6543");
    EXPECT_TRUE(ResolveServerAddress(server));

    // No lookup host configured: no request at all.
    http.requests.clear();
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("LookupHost"), QString());
    EXPECT_EQ(LookupBaseAddress(), QString());
    server = QStringLiteral("myco.org");
    EXPECT_TRUE(ResolveServerAddress(server));
    EXPECT_TRUE(http.requests.isEmpty());
}

TEST_F(ServerLookup, HttpGetFollowsRedirectsDecodesUtf8AndRefusesOtherSchemes)
{
    // The redirect gives only a path, so the client has to resolve it against the address it first
    // asked.
    http.respond = [](const FakeHttpServer::Request &r) {
        if (r.target == "/start")
            return FakeHttpServer::redirect("/final");
        return FakeHttpServer::ok(QStringLiteral("帐套服务器").toUtf8());
    };
    EXPECT_EQ(HttpGetText(http.base() + QStringLiteral("/start")), QStringLiteral("帐套服务器"));
    // Two recorded requests prove that the redirect was followed; the check must stop the test on
    // failure because index 1 is read next.
    ASSERT_EQ(http.requests.size(), 2);
    EXPECT_EQ(http.requests[1].target, "/final");

    http.requests.clear();
    EXPECT_EQ(HttpGetText(QStringLiteral("file:///etc/hostname")), QString());
    // The port is the one the fake server listens on, so the empty result comes from the scheme
    // and not from an unreachable port.
    EXPECT_EQ(HttpGetText(QStringLiteral("ftp://127.0.0.1:%1/x").arg(http.port())), QString());
    EXPECT_EQ(HttpGetText(QStringLiteral("not an address")), QString());
    EXPECT_TRUE(http.requests.isEmpty());
}
