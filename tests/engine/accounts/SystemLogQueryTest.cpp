/*
 * Checks the system log's listing, emptying and filtering. The SystemLogQuery suite writes rows
 * straight into GG_LOG and reads them back through LoadSystemLog on each database kind. The filter
 * test needs no database: it builds a RowSet by hand and expects back the indexes of the rows to
 * keep.
 */
#include "accounts/SystemLogQuery.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Starts each test from an empty log and offers short ways to write an entry and to read a listing
// back.
class SystemLogQuery : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests compare complete listings and row counts, so entries from elsewhere would
        // upset them.
        db().execute(QStringLiteral("delete from GG_LOG"));
    }
    void log(const QString &bm, const QString &mc, const QString &time, const QString &content,
             const QString &computer = QStringLiteral("PC-01"), const QString &ip = QStringLiteral("192.168.1.9"))
    {
        db().execute(QStringLiteral("insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,COMPUTER_IP) values(?,?,?,?,?,?)"),
                     {bm, mc, time, content, computer, ip});
    }
    // Keeps the order of the listing, so comparing the result checks the sorting as well as the
    // selection.
    QStringList contents(const RowSet &rows)
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"CONTENT");
        return out;
    }
};

TEST_P(SystemLogQuery, TheRangeRunsFromTheFirstDaysStartToTheLastDaysEndNewestFirst)
{
    // Two rows lie just outside the range and two inside. An upper bound taken as the start of 21
    // December would lose "last", and one that included the following midnight would let "after"
    // in. Rows are written oldest first, so the expected order differs from the order of
    // insertion.
    log(QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("2026-12-19 23:59:59"), QStringLiteral("before"));
    log(QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("2026-12-20 00:00:00"), QStringLiteral("first"));
    log(QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("2026-12-21 23:59:30"), QStringLiteral("last"));
    log(QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("2026-12-22 00:00:00"), QStringLiteral("after"));
    const RowSet rows = LoadSystemLog(db(), QDate(2026, 12, 20), QDate(2026, 12, 21));
    EXPECT_EQ(contents(rows), (QStringList{QStringLiteral("last"), QStringLiteral("first")}));
}

TEST_P(SystemLogQuery, EmptyingRemovesEveryRowAndLaterRowsAppearAtTheNextListing)
{
    log(QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("2026-12-21 08:00:00"), QStringLiteral("old"));
    LoginContext clerk;
    clerk.UserLoginName = QStringLiteral("zhang");
    clerk.UserCode = QStringLiteral("E01");
    // This right alone does not allow emptying; the call succeeds once 'FZ_LOG' joins the list.
    clerk.UserQX_CD = QStringLiteral("'FZ_GZ'");
    EXPECT_FALSE(EmptySystemLog(db(), clerk));
    // The row is still there, so the refusal came before anything was deleted.
    EXPECT_EQ(LoadSystemLog(db(), QDate(2026, 12, 21), QDate(2026, 12, 21)).rowCount(), 1);
    clerk.UserQX_CD = QStringLiteral("'FZ_GZ','FZ_LOG'");
    EXPECT_TRUE(EmptySystemLog(db(), clerk));
    EXPECT_TRUE(LoadSystemLog(db(), QDate(2026, 12, 21), QDate(2026, 12, 21)).isEmpty());
    // Emptying removes rows, not the table: a later entry is stored and listed as usual.
    log(QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("2026-12-21 09:00:00"), QStringLiteral("new"));
    EXPECT_EQ(contents(LoadSystemLog(db(), QDate(2026, 12, 21), QDate(2026, 12, 21))), QStringList{QStringLiteral("new")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SystemLogQuery, kBothKinds, KindName);

// The filter runs on listed rows only.
TEST(SystemLogFilter, CodesMatchFromTheStartEveryOtherFieldAnywhere)
{
    RowSet rows({{QStringLiteral("BM"), FieldType::Text},
                 {QStringLiteral("MC"), FieldType::Text},
                 {QStringLiteral("CONTENT"), FieldType::Text},
                 {QStringLiteral("COMPUTER_NAME"), FieldType::Text},
                 {QStringLiteral("COMPUTER_IP"), FieldType::Text}});
    // This is row 0. Its code holds "01" but does not begin with it, and no other field contains
    // it, so a search for "01" must pass it by even across all fields.
    rows.appendRow({QStringLiteral("101"), QStringLiteral("李四"), QStringLiteral("进入系统(后台)"), QStringLiteral("PC-A"),
                    QStringLiteral("10.0.0.5")});
    rows.appendRow({QStringLiteral("01"), QStringLiteral("张三"), QStringLiteral("退出系统(后台)"), QStringLiteral("PC-B"),
                    QStringLiteral("10.0.0.7")});
    // The code 02 does not match "01", but the name and computer name do, which separates a search
    // by code from one over all fields.
    rows.appendRow({QStringLiteral("02"), QStringLiteral("员工01号"), QStringLiteral("进入系统(后台)"), QStringLiteral("PC-01"),
                    QStringLiteral("192.168.0.1")});

    struct Case {
        LogFilterField field;
        QString text;
        // Indexes into the unfiltered rows, in ascending order.
        QList<int> kept;
    };
    // Searching all fields keeps the rule for codes: "01" finds row 1 by its code and row 2 by its
    // name or computer, but not row 0 with "101". The last case matches nothing and expects an
    // empty list, which is still a value.
    const QList<Case> cases = {
        {LogFilterField::Code, QStringLiteral("01"), {1}},          // "101" does not begin with "01"
        {LogFilterField::All, QStringLiteral("01"), {1, 2}},        // a name and a computer holding "01"
        {LogFilterField::Name, QStringLiteral("张"), {1}},
        {LogFilterField::Content, QStringLiteral("退出"), {1}},
        {LogFilterField::ComputerName, QStringLiteral("PC-"), {0, 1, 2}},
        {LogFilterField::ComputerIP, QStringLiteral("10.0.0"), {0, 1}},
        {LogFilterField::All, QStringLiteral("无此内容"), {}},
    };
    for (const Case &c : cases) {
        const auto kept = FilterSystemLog(rows, c.field, c.text);
        // Stops before the dereference below if no list came back.
        ASSERT_TRUE(kept.has_value()) << c.text.toStdString();
        EXPECT_EQ(*kept, c.kept) << static_cast<int>(c.field) << " " << c.text.toStdString();
    }
    // An empty search text gives nullopt, so a caller can tell "nothing to search for" from
    // "nothing found".
    EXPECT_FALSE(FilterSystemLog(rows, LogFilterField::All, QString()).has_value());
    // One caption for each of the six fields used in the cases above.
    EXPECT_EQ(LogFilterCaptions().size(), 6);
}

} // namespace
