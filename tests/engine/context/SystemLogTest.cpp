/*
 * Checks the system log, the question asked on closing the program, the host information and the
 * scrambling of the remembered password. The tests that need a connection run once for each
 * database kind, while the decision rules are also checked as plain functions with fixed inputs.
 * On closing, the backup right, the database kind and the server's location select a question, and
 * the button pressed then selects the decision. Prompts are answered from a script, so no user is
 * needed.
 */
#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/CloseQuery.h"
#include "engine/context/ContextFixture.h"
#include "context/RememberedPassword.h"
#include "context/SystemLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {
class SystemLogTest : public ::testing::TestWithParam<DBKind> {};
} // namespace

TEST_P(SystemLogTest, RowsCarryUserComputerAndServerClockAndFailuresAreIgnored)
{
    MEDDESK_REQUIRE_KIND(GetParam());
    FreshDatabase fresh(GetParam());
    Connection &db = fresh.db();
    CreateCatalogueTables(db, {"GG_LOG"});
    LoginContext ctx;
    ctx.UserCode = QStringLiteral("E01");
    ctx.UserDisplayName = QStringLiteral("张三");
    ctx.ComputerName = QStringLiteral("PC-07");
    ctx.ComputerIP = QStringLiteral("192.168.1.7");

    // Besides returning the server's time, this call fills WorkingDate in the context, so it has
    // to run before TodayKey is checked.
    const QDateTime before = ReadServerDate(db, ctx);
    EXPECT_EQ(ctx.WorkingDate, before.date());
    EXPECT_EQ(TodayKey(ctx), before.date().toString(QStringLiteral("yyyyMMdd")));
    // Month and day are padded with zeros, so the key has eight digits and sorts by date as text.
    EXPECT_EQ(DateKey(QDate(2026, 1, 9)), QStringLiteral("20260109"));

    WriteSystemLog(db, ctx, kLogEnter);
    WriteSystemLog(db, ctx, kLogExit);
    // Ordering by ID makes row 0 the entry and row 1 the exit; without it the row order would not
    // be guaranteed.
    const RowSet rows = db.select(QStringLiteral("select * from GG_LOG order by ID"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, u"BM"), QStringLiteral("E01"));
    EXPECT_EQ(rows.text(0, u"MC"), QStringLiteral("张三"));
    EXPECT_EQ(rows.text(0, u"CONTENT"), QStringLiteral("进入系统(后台)"));
    EXPECT_EQ(rows.text(1, u"CONTENT"), QStringLiteral("退出系统(后台)"));
    EXPECT_EQ(rows.text(0, u"COMPUTER_NAME"), QStringLiteral("PC-07"));
    EXPECT_EQ(rows.text(0, u"COMPUTER_IP"), QStringLiteral("192.168.1.7"));
    const QDateTime at = rows.dateTime(0, u"LOGIN_TIME");
    // The row is written after the first clock reading, so the difference is normally zero or
    // slightly negative. Both bounds are needed to catch a clock that is off in either direction,
    // such as a client's time in place of the server's.
    EXPECT_GE(at.secsTo(before), -5);
    EXPECT_LE(at.secsTo(before), 5);

    // A log that cannot be written is no failure: no exception, no row, no damage to the connection.
    db.execute(QStringLiteral("drop table GG_LOG"));
    EXPECT_NO_THROW(WriteSystemLog(db, ctx, kLogExit));
    EXPECT_EQ(db.scalar(QStringLiteral("select 1")).toInt(), 1);
    db.close();
    EXPECT_NO_THROW(WriteSystemLog(db, ctx, kLogExit));
    // Reading the date does report a closed connection, unlike writing the log, because its caller
    // needs the result.
    EXPECT_THROW(ReadServerDate(db, ctx), DbError);
}

TEST_P(SystemLogTest, ServerOnThisComputerDecidesTheBackupQuestion)
{
    MEDDESK_REQUIRE_KIND(GetParam());
    FreshDatabase fresh(GetParam());
    // The test server listens on 127.0.0.1: it runs here. The file kind is never "a server".
    EXPECT_EQ(IsServerOnThisComputer(fresh.db()), GetParam() == DBKind::Server);

    // The answers are handed out in order, one to each of the next three calls: Cancel stays, No
    // closes and Yes backs up first. Both kinds ask the backup question here, the file kind by its
    // nature and the server because it is local.
    ScriptedPrompts prompts({IdCancel, IdNo, IdYes});
    EXPECT_EQ(RunCloseQuery(true, &fresh.db()), CloseDecision::Stay);
    EXPECT_EQ(RunCloseQuery(true, &fresh.db()), CloseDecision::Close);
    EXPECT_EQ(RunCloseQuery(true, &fresh.db()), CloseDecision::BackupThenClose);
    ASSERT_EQ(prompts.asked.size(), 3);
    for (const ScriptedPrompts::Asked &a : prompts.asked) {
        EXPECT_EQ(a.text, QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"));
        EXPECT_EQ(a.caption, QStringLiteral("提示"));
        EXPECT_EQ(mb::buttonList(a.flags), (QList<int>{IdYes, IdNo, IdCancel}));
        EXPECT_EQ(mb::defaultButton(a.flags), IdNo);
        EXPECT_EQ(mb::icon(a.flags), mb::IconQuestion);
    }

    // Without the backup right nothing is asked.
    prompts.asked.clear();
    EXPECT_EQ(RunCloseQuery(false, &fresh.db()), CloseDecision::Close);
    EXPECT_TRUE(prompts.asked.isEmpty());

    // A closed connection cannot be asked: a server counts as foreign.
    if (GetParam() == DBKind::Server) {
        // Closing the connection turns the answer from local to foreign, so the same call now asks
        // the exit question instead of the backup one.
        fresh.db().close();
        EXPECT_FALSE(IsServerOnThisComputer(fresh.db()));
        EXPECT_EQ(RunCloseQuery(true, &fresh.db()), CloseDecision::Close); // the default Yes of the exit question
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].text, QStringLiteral("您确认要退出系统吗?"));
        EXPECT_EQ(mb::defaultButton(prompts.asked[0].flags), IdYes);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SystemLogTest, kBothKinds, KindName);

TEST(CloseQuery, QuestionAndAnswerTable)
{
    struct Case {
        bool backup;
        DBKind kind;
        bool local;
        CloseQuestion question;
    } cases[] = {
        {false, DBKind::File, false, CloseQuestion::None},     {false, DBKind::Server, true, CloseQuestion::None},
        {true, DBKind::File, false, CloseQuestion::Backup},    {true, DBKind::Server, true, CloseQuestion::Backup},
        {true, DBKind::Server, false, CloseQuestion::Exit},
    };
    // A file database gets the backup question even with local false, which is what
    // IsServerOnThisComputer reports for it. Without the backup right the other two inputs do not
    // matter.
    for (const Case &c : cases)
        EXPECT_EQ(DecideCloseQuestion(c.backup, c.kind, c.local), c.question);

    // With no question asked the answer is ignored, so even No closes. No also closes after the
    // backup question, where it only declines the backup, but it stays after the exit question.
    EXPECT_EQ(DecideClose(CloseQuestion::None, IdNo), CloseDecision::Close);
    EXPECT_EQ(DecideClose(CloseQuestion::Backup, IdYes), CloseDecision::BackupThenClose);
    EXPECT_EQ(DecideClose(CloseQuestion::Backup, IdNo), CloseDecision::Close);
    EXPECT_EQ(DecideClose(CloseQuestion::Backup, IdCancel), CloseDecision::Stay);
    EXPECT_EQ(DecideClose(CloseQuestion::Exit, IdYes), CloseDecision::Close);
    EXPECT_EQ(DecideClose(CloseQuestion::Exit, IdNo), CloseDecision::Stay);
    EXPECT_EQ(mb::defaultButton(CloseQuestionFlags(CloseQuestion::Backup)), IdNo);
    EXPECT_EQ(mb::defaultButton(CloseQuestionFlags(CloseQuestion::Exit)), IdYes);

    const QList<QHostAddress> own = {QHostAddress(QStringLiteral("192.168.1.7")), QHostAddress(QStringLiteral("10.0.0.2"))};
    EXPECT_TRUE(IsLocalAddress(QStringLiteral("127.0.0.1"), own));
    EXPECT_TRUE(IsLocalAddress(QStringLiteral("::1"), own));
    EXPECT_TRUE(IsLocalAddress(QStringLiteral("10.0.0.2"), own));
    EXPECT_TRUE(IsLocalAddress(QStringLiteral("::ffff:192.168.1.7"), own));
    EXPECT_FALSE(IsLocalAddress(QStringLiteral("10.0.0.3"), own));
    EXPECT_FALSE(IsLocalAddress(QStringLiteral("dbhost"), own));
}

TEST(HostInfo, TheLastUsableAddressIsKept)
{
    EXPECT_EQ(PickComputerIP({QHostAddress(QStringLiteral("192.168.1.7")), QHostAddress(QStringLiteral("10.0.0.2"))}),
              QStringLiteral("10.0.0.2"));
    // Loopback and IPv6 entries are passed over, so the first address wins here although it is not
    // the last in the list. If nothing usable remains, the result is 0.0.0.0.
    EXPECT_EQ(PickComputerIP({QHostAddress(QStringLiteral("192.168.1.7")), QHostAddress::LocalHost,
                              QHostAddress(QStringLiteral("fe80::1"))}),
              QStringLiteral("192.168.1.7"));
    EXPECT_EQ(PickComputerIP({QHostAddress::LocalHost}), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(PickComputerIP({}), QStringLiteral("0.0.0.0"));
    LoginContext ctx;
    ReadHostInfo(ctx);
    EXPECT_FALSE(ctx.ComputerName.isEmpty());
    EXPECT_TRUE(QHostAddress(ctx.ComputerIP).protocol() == QAbstractSocket::IPv4Protocol) << ctx.ComputerIP.toStdString();
}

TEST(RememberedPassword, LegacyScrambleRestoresEveryText)
{
    for (const QString &text : {QStringLiteral("794"), QStringLiteral("Pass word!"), QStringLiteral("密码123"), QString(),
                                QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")}) {
        const QString scrambled = ScramblePassword(text, 0);
        EXPECT_EQ(ScramblePassword(scrambled, 1), text);
        EXPECT_EQ(ScramblePassword(scrambled, 0), text); // both modes do the same
        // An empty text has no character to change and stays equal to itself, so it is left out of
        // this check.
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
    }
    // Position 1 flips the lowest bit of the first character, position 2 the next bit, ...
    EXPECT_EQ(ScramblePassword(QStringLiteral("aaa"), 0), QStringLiteral("`cb"));
}
