// The tips of the help menu: read in ID order, saved whole or not at all, deleted at once.
#include "services/Tips.h"

#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QStringList Tips(Connection &db)
{
    const RowSet rs = ReadTips(db);
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, u"ID") + u'|' + rs.text(r, u"QUESTION") + u'|' + rs.text(r, u"ANSWER");
    return out;
}

} // namespace

class TipsTest : public AccountSetTest {};

TEST_P(TipsTest, ChangesAreSavedWholeOrNotAtAll)
{
    db().execute(QStringLiteral("delete from GG_RJYL"));
    SaveTips(db(), {{QString(), QStringLiteral("0002"), QStringLiteral("如何备份？"), QStringLiteral("数据备份")},
                    {QString(), QStringLiteral("0001"), QStringLiteral("如何登录？"), QStringLiteral("输入密码")}});
    EXPECT_EQ(Tips(db()),
              (QStringList{QStringLiteral("0001|如何登录？|输入密码"), QStringLiteral("0002|如何备份？|数据备份")}));

    // A changed number moves the row it was read with.
    SaveTips(db(), {{QStringLiteral("0001"), QStringLiteral("0009"), QStringLiteral("如何登录？"),
                     QStringLiteral("用户名和密码")}});
    EXPECT_EQ(Tips(db()), (QStringList{QStringLiteral("0002|如何备份？|数据备份"),
                                       QStringLiteral("0009|如何登录？|用户名和密码")}));

    // A second row with a number that exists spoils the whole save.
    EXPECT_THROW(SaveTips(db(), {{QStringLiteral("0002"), QStringLiteral("0002"), QStringLiteral("已改"), QString()},
                                 {QString(), QStringLiteral("0009"), QStringLiteral("重号"), QString()}}),
                 DbError);
    EXPECT_EQ(Tips(db()), (QStringList{QStringLiteral("0002|如何备份？|数据备份"),
                                       QStringLiteral("0009|如何登录？|用户名和密码")}));

    DeleteTip(db(), QStringLiteral("0002"));
    EXPECT_EQ(Tips(db()), QStringList{QStringLiteral("0009|如何登录？|用户名和密码")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, TipsTest, kBothKinds, KindName);
