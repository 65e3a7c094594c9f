/*
 * Checks how the rights lists of a LoginContext turn into decisions, refusal messages and SQL
 * conditions. The lists are strings of quoted items, and a right is held when a whole item
 * matches, except for the administrator, whose login name alone is enough. A MessageRecorder
 * catches the texts that a refusal shows, so the tests check both the answer and what the user
 * reads. Most tests build their own context; one swaps the process-wide login and puts it back.
 * The last test also needs a database, because there the name of the missing right comes from a
 * table.
 */
#include "engine/context/ContextFixture.h"
#include "context/Rights.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The login name is an ordinary one, so the lists alone decide; a list left out is empty and
// grants nothing.
LoginContext user(const QString &qt = {}, const QString &dj = {}, const QString &bm = {})
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("zhang");
    ctx.UserCode = QStringLiteral("E01");
    ctx.UserQX_QT = qt;
    ctx.UserQX_DJ = dj;
    ctx.UserQX_BM = bm;
    return ctx;
}

} // namespace

TEST(Rights, OtherRightsAreWholeQuotedItems)
{
    // Quotes inside an item are doubled as in SQL, so 'O''Brien' holds the code O'Brien.
    const LoginContext ctx = user(QStringLiteral("'SEE_CB','SEE_ALL_DJ','O''Brien'"));
    struct Case {
        const char *code;
        bool denied;
    } cases[] = {
        {"SEE_CB", false}, {"SEE_ALL_DJ", false}, {"O'Brien", false},
        // The closing quote is part of the item: a prefix or an extension is not held.
        {"SEE", true},     {"SEE_C", true},       {"SEE_CB2", true},   {"see_cb", true}, {"ALL", true},
    };
    // Silent must suppress the text even for the five refused codes, so the recorder stays empty
    // over the whole loop.
    MessageRecorder messages;
    for (const Case &c : cases)
        EXPECT_EQ(IsRightDenied(ctx, QString::fromLatin1(c.code), RightNotice::Silent), c.denied) << c.code;
    EXPECT_TRUE(messages.texts.isEmpty());

    // The administrator, in any letter case, holds every right without a message.
    for (const char *name : {"admin", "ADMIN", "Admin"}) {
        // The lists stay empty here, so the login name is the only thing that can grant the right.
        // The empty scope text means no restriction, whereas an ordinary user with an empty list
        // gets a condition that matches no row.
        LoginContext admin;
        admin.UserLoginName = QString::fromLatin1(name);
        EXPECT_FALSE(IsRightDenied(admin, QStringLiteral("SEE_CB"), RightNotice::Warn)) << name;
        EXPECT_FALSE(IsDocRightDenied(admin, QStringLiteral("RKD"), QStringLiteral("OK"))) << name;
        EXPECT_EQ(DeptScopeSql(admin, QStringLiteral("Z.BMBM"), QStringLiteral("and")), QString()) << name;
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(Rights, DocumentRightsByKindAndActionDigit)
{
    // An item is the document kind followed by an action digit. The cases show 1 for See, 2 for
    // Add, 5 for Print, 6 for OK and 7 for Not OK, so RKD_ZB with Print is looked up as RKD5 and
    // found.
    const LoginContext ctx = user({}, QStringLiteral("'RKD1','RKD5','XSD6','JZPZ7','QCKCD2'"));
    struct Case {
        const char *kind;
        const char *action;
        bool denied;
        const char *message;
    } cases[] = {
        {"RKD", "See", false, nullptr},
        {"RKD", "Print", false, nullptr},
        {"RKD_ZB", "Print", false, nullptr}, // the part before the underscore counts
        {"XSD", "OK", false, nullptr},
        {"JZPZ", "Not OK", false, nullptr},
        {"QCKCD", "Add", false, nullptr},
        {"RKD", "Add", true, "对不起，您没有该单据的[新增权]！\n\n请在[系统维护->权限设置->单据]中设置！"},
        {"RKD", "Delete", true, "对不起，您没有该单据的[删除权]！\n\n请在[系统维护->权限设置->单据]中设置！"},
        {"RKD", "Export", true, "对不起，您没有该单据的[导出权]！\n\n请在[系统维护->权限设置->单据]中设置！"},
        {"XSD", "Not OK", true, "对不起，您没有该单据的[反审权(取消审核权)]！\n\n请在[系统维护->权限设置->单据]中设置！"},
        {"JZPZ", "OK", true, "对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"},
        {"XS", "OK", true, "对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"},
        {"RK", "See", true, "对不起，您没有该单据的[查看权]！\n\n请在[系统维护->权限设置->单据]中设置！"},
        {"RKD", "Print5", true, "权限错误！"},
        {"RKD", "see", true, "权限错误！"},
    };
    // XS with OK is refused although XSD6 is held, because a kind must match in full. Print5 and
    // see are not known actions, since the action is compared exactly, and they give the general
    // error text instead of naming a right.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.action);
        // A new recorder for each case keeps earlier texts out; comparing with a one-item list
        // also proves that a refusal speaks just once.
        MessageRecorder messages;
        EXPECT_EQ(IsDocRightDenied(ctx, QString::fromLatin1(c.kind), QString::fromLatin1(c.action)), c.denied);
        if (c.message)
            EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(messages.texts.isEmpty());
    }
}

TEST(Rights, DepartmentScopeIsRebuiltFromTheQuotedList)
{
    struct Case {
        const char *list;
        const char *conj;
        const char *sql;
    } cases[] = {
        {"'01','0102'", "and", " and Z.BMBM in ('01','0102')"},
        {"'01'", "where", " where Z.BMBM in ('01')"},
        {"'O''K'", "and", " and Z.BMBM in ('O''K')"},
        {"", "and", " and 1=2 "},
        // A damaged list never reaches the statement.
        {"'01') or 1=1 --", "and", " and 1=2 "},
        {"'01',", "and", " and 1=2 "},
        {"01", "where", " where 1=2 "},
    };
    // An empty or malformed list gives 1=2, which is false for every row, so the user sees nothing
    // rather than everything. The conjunction is the caller's, because the text is appended to a
    // statement that may or may not have a where already.
    for (const Case &c : cases)
        EXPECT_EQ(DeptScopeSql(user({}, {}, QString::fromUtf8(c.list)), QStringLiteral("Z.BMBM"), QString::fromLatin1(c.conj)),
                  QString::fromUtf8(c.sql))
            << c.list;
}

TEST(Rights, MenuRightsAndTheProcessWideContext)
{
    LoginContext ctx = user();
    ctx.UserQX_CD = QStringLiteral("'XT_Backup','CG_RKD'");
    EXPECT_TRUE(HasMenuRight(ctx, QStringLiteral("XT_Backup")));
    EXPECT_FALSE(HasMenuRight(ctx, QStringLiteral("XT")));
    // XT_Restore is not in the list, so only the changed login name can make the next check pass.
    ctx.UserLoginName = QStringLiteral("Admin");
    EXPECT_TRUE(HasMenuRight(ctx, QStringLiteral("XT_Restore")));

    // Services call the short forms; they read the login context of the process.
    const LoginContext saved = CurrentLogin();
    // The stored context is shared by the whole process, so it is copied first and restored at the
    // end; otherwise later tests would run with this user's rights.
    CurrentLogin() = user({}, QStringLiteral("'RKD6'"));
    MessageRecorder messages;
    EXPECT_FALSE(IsDocRightDenied(QStringLiteral("RKD"), QStringLiteral("OK")));
    EXPECT_TRUE(IsDocRightDenied(QStringLiteral("RKD"), QStringLiteral("Not OK")));
    EXPECT_EQ(messages.texts.size(), 1);
    CurrentLogin() = saved;
}

class RightNamesTest : public ::testing::TestWithParam<DBKind> {};

TEST_P(RightNamesTest, DenialNamesTheRightFromGG_QX)
{
    MEDDESK_REQUIRE_KIND(GetParam());
    FreshDatabase fresh(GetParam());
    CreateCatalogueTables(fresh.db(), {"GG_QX"});
    fresh.db().execute(QStringLiteral("insert into GG_QX(BM,MC,ZJF) values('01','查看成本价','SEE_CB')"));
    // The user holds a different right, so SEE_CB is refused and its name has to be fetched: ZJF
    // is matched with the code and MC is the text shown.
    const LoginContext ctx = user(QStringLiteral("'SEE_ALL_KC'"));
    MessageRecorder messages;
    EXPECT_TRUE(IsRightDenied(ctx, QStringLiteral("SEE_CB"), RightNotice::Warn, &fresh.db()));
    // A code without a row still denies; the name between the brackets is empty.
    EXPECT_TRUE(IsRightDenied(ctx, QStringLiteral("NO_SUCH"), RightNotice::Warn, &fresh.db()));
    EXPECT_FALSE(IsRightDenied(ctx, QStringLiteral("SEE_ALL_KC"), RightNotice::Warn, &fresh.db()));
    // Three checks leave two texts, since the held right SEE_ALL_KC says nothing.
    EXPECT_EQ(messages.texts,
              (QStringList{QStringLiteral("对不起，您没有[查看成本价]！\n\n请在[系统维护->权限设置->其它]中设置！"),
                           QStringLiteral("对不起，您没有[]！\n\n请在[系统维护->权限设置->其它]中设置！")}));

    // The name is read every time, so a renamed right shows its current name.
    fresh.db().execute(QStringLiteral("update GG_QX set MC='成本' where ZJF='SEE_CB'"));
    messages.clear();
    EXPECT_TRUE(IsRightDenied(ctx, QStringLiteral("SEE_CB"), RightNotice::Warn, &fresh.db()));
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("对不起，您没有[成本]！\n\n请在[系统维护->权限设置->其它]中设置！")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, RightNamesTest, kBothKinds, KindName);
