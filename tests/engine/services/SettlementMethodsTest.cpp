// The settlement methods a goods document's header offers, on both kinds: in use (an empty QY_FLAG
// counts), of type 0, 1 or 9 on the purchasing side and of any type on the sales side, by code; the
// type of any method; the options' list of methods in use.
#include "services/SettlementMethods.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class SettlementMethodsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("delete from BM_JSFS"));
        db().execute(QStringLiteral(
            "insert into BM_JSFS(BM, MC, LX, KMBM, QY_FLAG) values('04', '组合', 9, null, 'T'), ('01', '现金', 0, '1001', 'T'), "
            "('02', '银行', 1, '1002', null), ('03', '票据', 2, null, 'T'), ('05', '停用', 0, null, 'F')"));
    }
};

TEST_P(SettlementMethodsTest, DocumentMethodsAreInUseOfTheirTypesByCode)
{
    const QStringList offered{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("04")};
    const RowSet methods = DocumentSettlementMethods(db());
    EXPECT_EQ(ColumnTexts(methods), offered);
    EXPECT_EQ(methods.text(0, u"KMBM"), QStringLiteral("1001")); // whole rows: the accounts come along
    const RowSet choices = DocumentSettlementChoices(db());
    EXPECT_EQ(ColumnTexts(choices), offered);
    EXPECT_EQ(choices.columnCount(), 2);

    const struct {
        const char *code;
        bool offered;
        QVariant type;
    } cases[] = {
        {"01", true, 0}, {"02", true, 1}, {"04", true, 9}, {"03", false, 2}, {"05", false, 0}, {"99", false, QVariant()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsDocumentSettlementMethod(db(), QString::fromLatin1(c.code)), c.offered) << c.code;
        const QVariant type = SettlementMethodType(db(), QString::fromLatin1(c.code));
        EXPECT_EQ(type.isValid(), c.type.isValid()) << c.code;
        if (c.type.isValid()) {
            EXPECT_EQ(type.toInt(), c.type.toInt()) << c.code;
        }
    }
}

TEST_P(SettlementMethodsTest, SalesMethodsAreEveryMethodInUseByCode)
{
    // The sales side takes type 2 (and any other) as well; a method out of use stays out.
    const QStringList offered{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")};
    EXPECT_EQ(ColumnTexts(DocumentSettlementMethods(db(), SettlementSide::Sales)), offered);
    EXPECT_EQ(ColumnTexts(DocumentSettlementChoices(db(), SettlementSide::Sales)), offered);
    const struct {
        const char *code;
        bool offered;
    } cases[] = {{"01", true}, {"03", true}, {"04", true}, {"05", false}, {"99", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsDocumentSettlementMethod(db(), QString::fromLatin1(c.code), SettlementSide::Sales), c.offered)
            << c.code;
}

TEST_P(SettlementMethodsTest, OptionsListTheMethodsMarkedInUse)
{
    EXPECT_EQ(ColumnTexts(SettlementMethodsInUse(db())), (QStringList{QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("04")}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettlementMethodsTest, kBothKinds, KindName);

} // namespace
