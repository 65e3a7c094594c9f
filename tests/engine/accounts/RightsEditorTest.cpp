#include "accounts/RightsEditor.h"
#include "context/Rights.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class RightsEditing : public AccountSetTest {
protected:
    void employee(const QString &bm, const QString &qxz = {})
    {
        db().execute(QStringLiteral("insert into BM_YG(BM, ID, MC, BMBM, QY_FLAG, QXZ, QX_CD, QX_DJ, QX_BM, QX_QT) "
                                    "values(?,?,?,?,'T',?,'','','','')"),
                     {bm, bm, QStringLiteral("员工") + bm, QStringLiteral("01"), qxz});
    }
    void group(const QString &bm)
    {
        db().execute(QStringLiteral("insert into BM_QXZ(BM, MC, QY_FLAG) values(?,?,'T')"), {bm, QStringLiteral("组") + bm});
    }
    QString column(const QString &table, const QString &col, const QString &bm)
    {
        return db().scalar(QStringLiteral("select %1 from %2 where BM=?").arg(col, table), {bm}).toString();
    }
};

TEST(RightText, ItemsAreQuotedAndJoinedWithoutBlanksAndNoItemsGiveTheEmptyText)
{
    struct Case {
        QStringList items;
        QString text;
    };
    const QList<Case> cases = {
        {{}, QString()},
        {{QStringLiteral("SEE_CB")}, QStringLiteral("'SEE_CB'")},
        {{QStringLiteral("RKD6"), QStringLiteral("XSD1")}, QStringLiteral("'RKD6','XSD1'")},
        {{QStringLiteral("O'K")}, QStringLiteral("'O''K'")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(JoinRightItems(c.items), c.text) << c.items.join(u'|').toStdString();
        EXPECT_EQ(RightItems(JoinRightItems(c.items)), c.items);
    }
    // The quotes keep one item from matching inside another.
    EXPECT_FALSE(RightTextHolds(QStringLiteral("'CG_RKD1'"), QStringLiteral("RKD1")));
    EXPECT_TRUE(RightTextHolds(QStringLiteral("'CG_RKD1','RKD1'"), QStringLiteral("RKD1")));
}

TEST_P(RightsEditing, TheDocumentListFollowsTheCatalogueCopyThenTheNineFixedKinds)
{
    const QList<DocumentRightRow> rows = DocumentRightRows(db());
    const RowSet billRows =
        db().select(QStringLiteral("select TableName, BillName from GG_TB_ZB where BillName<>'' order by ID"));
    ASSERT_GT(billRows.rowCount(), 0);
    ASSERT_EQ(rows.size(), billRows.rowCount() + 9);
    for (int r = 0; r < billRows.rowCount(); ++r) {
        EXPECT_EQ(rows[r].DJLX, billRows.text(r, u"TableName").left(3));
        EXPECT_EQ(rows[r].DJMC, billRows.text(r, u"BillName"));
    }
    EXPECT_EQ(rows[billRows.rowCount()].DJLX, u"QCKCD");
    EXPECT_EQ(rows.last().DJLX, u"JTTZD");
    EXPECT_EQ(rows.last().DJMC, u"器械解除停售通知单");
}

TEST_P(RightsEditing, DocumentTicksRoundTripThroughTheSavedTextAndRepeatedKindsTickTogether)
{
    // Two rows of one kind (as two catalogue rows beginning with the same three characters give).
    const QList<DocumentRightRow> rows = {{QStringLiteral("RKD"), QStringLiteral("采购入库单")},
                                          {QStringLiteral("XSD"), QStringLiteral("销售出库单")},
                                          {QStringLiteral("RKD"), QStringLiteral("入库单二")}};
    DocumentTicks ticks(3);
    ticks[0][5] = true; // audit of RKD
    ticks[1][0] = true;
    ticks[1][6] = true;
    const QString text = DocumentRightsText(rows, ticks);
    EXPECT_EQ(text, u"'RKD6','XSD1','XSD7'");
    employee(QStringLiteral("001"));
    SaveRights(db(), {RightsSubjectKind::Employee, QStringLiteral("001")}, {{}, text, {}, {}});
    const DocumentTicks back = DocumentTicksOf(rows, column(QStringLiteral("BM_YG"), QStringLiteral("QX_DJ"), QStringLiteral("001")));
    EXPECT_TRUE(back[0][5]);
    EXPECT_TRUE(back[2][5]);
    EXPECT_TRUE(back[1][0] && back[1][6]);
    EXPECT_FALSE(back[1][1]);

    // The saved text is what the engine's document-right test reads.
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("001");
    ctx.UserCode = QStringLiteral("001");
    ctx.UserQX_DJ = text;
    MessageRecorder messages;
    EXPECT_FALSE(IsDocRightDenied(ctx, QStringLiteral("RKD"), QStringLiteral("OK")));
    EXPECT_TRUE(IsDocRightDenied(ctx, QStringLiteral("RKD"), QStringLiteral("See")));
}

TEST_P(RightsEditing, AnEmptyChoiceSavesTheEmptyTextAndTheChosenGroup)
{
    employee(QStringLiteral("001"));
    group(QStringLiteral("01"));
    const RightsSubject subject{RightsSubjectKind::Employee, QStringLiteral("001")};
    SaveRights(db(), subject, {JoinRightItems({QStringLiteral("XT_QX")}), {}, {}, JoinRightItems({})}, QStringLiteral("01"));
    for (const char *col : {"QX_DJ", "QX_BM", "QX_QT"}) {
        EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_YG where BM='001' and %1=''").arg(QLatin1String(col))))
            << col;
    }
    QString qxz;
    const RightTexts loaded = LoadRights(db(), subject, &qxz);
    EXPECT_EQ(loaded.QX_CD, u"'XT_QX'");
    EXPECT_EQ(qxz, u"01");
    // No group chosen stores an empty QXZ.
    SaveRights(db(), subject, loaded, QString());
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_YG where BM='001' and QXZ=''")));
}

TEST_P(RightsEditing, PushingAGroupGivesItsSavedTextsToItsMembersOnly)
{
    group(QStringLiteral("01"));
    group(QStringLiteral("02"));
    employee(QStringLiteral("001"), QStringLiteral("01"));
    employee(QStringLiteral("002"), QStringLiteral("01"));
    employee(QStringLiteral("003"), QStringLiteral("02"));
    const RightTexts texts{QStringLiteral("'XT_QX'"), QStringLiteral("'RKD6'"), QStringLiteral("'01'"),
                           QStringLiteral("'SEE_CB'")};
    SaveRights(db(), {RightsSubjectKind::Group, QStringLiteral("01")}, texts);
    EXPECT_EQ(PushGroupRights(db(), QStringLiteral("01")), 2);
    for (const char *bm : {"001", "002"})
        EXPECT_EQ(LoadRights(db(), {RightsSubjectKind::Employee, QLatin1String(bm)}), texts) << bm;
    EXPECT_EQ(LoadRights(db(), {RightsSubjectKind::Employee, QStringLiteral("003")}), RightTexts{});
    EXPECT_EQ(PushGroupRights(db(), QStringLiteral("99")), 0);
}

TEST_P(RightsEditing, ClosingTheEditorRereadsTheSignedInUsersTextsAndCostFlag)
{
    employee(QStringLiteral("001"));
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("001");
    ctx.UserCode = QStringLiteral("001");
    ctx.HideCost = true;
    SaveRights(db(), {RightsSubjectKind::Employee, QStringLiteral("001")},
               {QStringLiteral("'XT_QX'"), {}, {}, QStringLiteral("'SEE_CB'")});
    RefreshUserRights(db(), ctx);
    EXPECT_EQ(ctx.UserQX_CD, u"'XT_QX'");
    EXPECT_FALSE(ctx.HideCost);
    EXPECT_TRUE(ctx.LockDocDate);
}

TEST_P(RightsEditing, GroupListSavesInOneGoAndRefusesAnEmptyCode)
{
    group(QStringLiteral("01"));
    group(QStringLiteral("02"));
    EXPECT_EQ(NextGroupCode(db(), QStringLiteral("02")), u"03");
    const QStringList original = {QStringLiteral("01"), QStringLiteral("02")};
    EXPECT_EQ(SaveGroups(db(), {{QStringLiteral("01"), QStringLiteral("甲"), true}, {QString(), QStringLiteral("乙"), true}},
                         original),
              1);
    EXPECT_EQ(AllGroups(db()).size(), 2); // nothing saved
    EXPECT_EQ(SaveGroups(db(), {{QStringLiteral("01"), QStringLiteral("甲"), false}, {QStringLiteral("03"), QStringLiteral("丙"), true}},
                         original),
              -1);
    const QList<PermissionGroup> all = AllGroups(db());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].MC, u"甲");
    EXPECT_FALSE(all[0].inUse);
    EXPECT_EQ(all[1].BM, u"03");
    ASSERT_EQ(GroupsInUse(db()).size(), 1);
    EXPECT_EQ(GroupsInUse(db())[0].BM, u"03");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RightsEditing, kBothKinds, KindName);

} // namespace
