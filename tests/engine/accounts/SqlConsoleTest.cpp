/*
 * Checks the SQL console in two stages. The plain tests take the text functions alone: sorting a
 * typed text into statement or expression, evaluating arithmetic, refusing suspicious expressions
 * and laying out the log of a query. The SqlConsole suite then sends whole texts through
 * RunConsoleText against a database of each kind, where the kind of text decides whether the
 * user's login name matters. A fixed clock is handed in throughout, so time results can be
 * compared as exact strings.
 */
#include "accounts/SqlConsole.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Hour, minute and second are all below ten, so the expected "08:05:09" also proves that the parts
// are padded with zeros.
const QDateTime kClock(QDate(2026, 12, 21), QTime(8, 5, 9));
QDateTime clock() { return kClock; }

TEST(SqlConsoleText, StatementsAreKnownByTheirFirstWord)
{
    struct Case {
        QString text;
        ConsoleTextKind kind;
    };
    // Leading blanks and line breaks are skipped and letter case is ignored. Text of blanks alone
    // is Empty, not an expression.
    const QList<Case> cases = {
        {QStringLiteral("   SELECT * from BM_CK"), ConsoleTextKind::Select},
        {QStringLiteral("\nUpdate BM_CK set MC='x'"), ConsoleTextKind::Command},
        {QStringLiteral("drop table X"), ConsoleTextKind::Command},
        {QStringLiteral("1+2"), ConsoleTextKind::Expression},
        {QStringLiteral("  "), ConsoleTextKind::Empty},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyConsoleText(c.text), c.kind) << c.text.toStdString();
    EXPECT_TRUE(MayRunStatements(QStringLiteral("Admin")));
    EXPECT_FALSE(MayRunStatements(QStringLiteral("zhang")));
    // The name is compared untrimmed: a trailing blank makes it another user, while a capital
    // letter does not.
    EXPECT_FALSE(MayRunStatements(QStringLiteral("admin ")));
}

TEST(SqlConsoleText, TheEvaluatorComputesExactlyAndRefusesAnythingElse)
{
    struct Case {
        QString text;
        std::optional<QString> value;
    };
    // The sum 0.1+0.2 must give "0.3", which binary doubles would miss at full precision. In the
    // signed case 2.5-4 is -1.5, the minus turns it to 1.5, and half of that is 0.75. Failures
    // yield nullopt instead of a partial result; a time cannot take part in arithmetic, so now()+1
    // fails too.
    const QList<Case> cases = {
        {QStringLiteral("1+2*3"), QStringLiteral("7")},
        {QStringLiteral("(1+2)*3"), QStringLiteral("9")},
        {QStringLiteral("0.1+0.2"), QStringLiteral("0.3")},
        {QStringLiteral("-(2.5-4) / 2"), QStringLiteral("0.75")},
        {QStringLiteral("10/4"), QStringLiteral("2.5")},
        {QStringLiteral("now()"), QStringLiteral("2026-12-21 08:05:09")},
        {QStringLiteral("GetDate( )"), QStringLiteral("2026-12-21 08:05:09")},
        {QStringLiteral("1/0"), std::nullopt},
        {QStringLiteral("1+"), std::nullopt},
        {QStringLiteral("(1"), std::nullopt},
        {QStringLiteral("now()+1"), std::nullopt},
        {QStringLiteral("user"), std::nullopt},
        {QStringLiteral("1.2.3"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EvaluateExpression(c.text, clock), c.value) << c.text.toStdString();

    // This check looks at the text alone, without evaluating it, and letter case does not help a
    // word through: "From" and "EXEC" are caught as well as "into".
    for (const char *refused : {"1;2", "count(*) From BM_CK", "EXEC x", "1 into y"})
        EXPECT_TRUE(IsRefusedExpression(QString::fromLatin1(refused))) << refused;
    EXPECT_FALSE(IsRefusedExpression(QStringLiteral("(1+2)*3")));
}

TEST(SqlConsoleText, ALongValuePushesTheFollowingColumnsRight)
{
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("N"), FieldType::Integer}});
    rows.appendRow({QStringLiteral("01"), 5});
    rows.appendRow({QString(25, u'x'), 7});
    const QStringList lines = FormatSelectLog(rows, 0).split(u'\n');
    // Seven lines are a rule, the heading, one line left unchecked here, two rows, a closing rule
    // and the summary. The assertion stops the test before the indexes below could run past the
    // end.
    ASSERT_EQ(lines.size(), 7);
    const QString heading = QStringLiteral("BM").leftJustified(21) + QStringLiteral("N").leftJustified(11);
    EXPECT_EQ(lines[0], QString(heading.size(), u'-'));
    EXPECT_EQ(lines[1], heading);
    EXPECT_EQ(lines[3], QStringLiteral("01").leftJustified(21) + QStringLiteral("5").leftJustified(11));
    // The text column is 21 places wide, but 25 characters are kept whole and followed by one
    // blank. The row therefore grows from 32 to 37 characters, and the closing rule grows with it.
    EXPECT_EQ(lines[4], QString(25, u'x') + u' ' + QStringLiteral("7").leftJustified(11));
    EXPECT_EQ(lines[5], QString(lines[4].size(), u'-'));
    EXPECT_EQ(lines[6], QStringLiteral("本次查询耗时0秒,共2条记录"));
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own to instantiate
// by database kind.
class SqlConsole : public AccountSetTest {};

TEST_P(SqlConsole, OnlyTheAdministratorRunsStatementsAndErrorsSayCommandIsWrong)
{
    // The same query runs three times: refused for a clerk, empty for the administrator, then
    // finding the row inserted in between.
    const QString select = QStringLiteral("  SELECT BM, MC FROM BM_CK WHERE BM = 'Z9'");
    EXPECT_EQ(RunConsoleText(db(), select, QStringLiteral("zhang"), clock).message, kConsoleNotAdministrator);
    EXPECT_EQ(RunConsoleText(db(), select, QStringLiteral("Admin"), clock).message, kConsoleNoRows);

    const ConsoleRun insert = RunConsoleText(
        db(), QStringLiteral("insert into BM_CK(BM,MC) values('Z9','控制台仓库')"), QStringLiteral("admin"), clock);
    EXPECT_EQ(insert.message, QStringLiteral("操作成功(耗时0秒)！"));
    // The later select still finds Z9, which shows that the refused delete never ran.
    EXPECT_EQ(RunConsoleText(db(), QStringLiteral("delete from BM_CK"), QStringLiteral("zhang"), clock).message,
              kConsoleNotAdministrator);

    const ConsoleRun found = RunConsoleText(db(), select, QStringLiteral("admin"), clock);
    // A select that finds rows leaves the message empty and answers through rows and log; an empty
    // result is reported by message instead.
    EXPECT_TRUE(found.message.isEmpty());
    ASSERT_TRUE(found.rows.has_value());
    ASSERT_EQ(found.rows->rowCount(), 1);
    EXPECT_EQ(found.rows->text(0, u"MC"), QStringLiteral("控制台仓库"));
    EXPECT_TRUE(found.log.contains(QStringLiteral("控制台仓库")));
    EXPECT_TRUE(found.log.endsWith(QStringLiteral("共1条记录")));

    // A database error comes back as the fixed message, not as an exception the caller must catch.
    EXPECT_EQ(RunConsoleText(db(), QStringLiteral("select * from NO_SUCH_TABLE"), QStringLiteral("admin"), clock).message,
              kConsoleBadCommand);
}

TEST_P(SqlConsole, ExpressionsNeverReachTheDatabase)
{
    // Any user evaluates; a text that would read a table is refused even for the administrator.
    EXPECT_EQ(RunConsoleText(db(), QStringLiteral("(1+2)*3"), QStringLiteral("zhang"), clock).log,
              QStringLiteral("(1+2)*3=9"));
    EXPECT_EQ(RunConsoleText(db(), QStringLiteral("now()"), QStringLiteral("zhang"), clock).log,
              QStringLiteral("now()=2026-12-21 08:05:09"));
    EXPECT_EQ(RunConsoleText(db(), QStringLiteral("count(*) from BM_CK"), QStringLiteral("admin"), clock).message,
              kConsoleBadCommand);
    // No table is named here, yet a function the evaluator does not know ends in the same message.
    EXPECT_EQ(RunConsoleText(db(), QStringLiteral("version()"), QStringLiteral("admin"), clock).message,
              kConsoleBadCommand);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SqlConsole, kBothKinds, KindName);

} // namespace
