// What windows read of the options row and its neighbours, on both kinds: the enabling of the
// account set, the company's data for printing, the ways a price may be tracked and the
// database's clock.
#include "accounts/OptionsSave.h"
#include "context/SystemLog.h"
#include "services/GspChecks.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class OptionsRowTest : public AccountSetTest {};

TEST_P(OptionsRowTest, EnablingAndCompanyDataFollowTheRow)
{
    const struct {
        const char *qybj;
        QVariant year;
        QVariant month;
        bool enabled;
    } cases[] = {
        {"T", 2026, 3, true},
        {"F", 2025, 12, false},
        {nullptr, 2024, 1, false},
    };
    for (const auto &c : cases) {
        db().execute(QStringLiteral("update GG_XTBL set QYBJ = ?, QYND = ?, QYYF = ?"),
                     {c.qybj ? QVariant(QString::fromLatin1(c.qybj)) : QVariant(), c.year, c.month});
        const AccountSetEnabling e = ReadAccountSetEnabling(db());
        EXPECT_EQ(e.enabled, c.enabled) << c.qybj;
        EXPECT_EQ(e.year, c.year.toString()) << c.qybj;
        EXPECT_EQ(e.month, c.month.toString()) << c.qybj;
    }

    db().execute(QStringLiteral("update GG_XTBL set DWMC = '康达医疗', DWJC = '康达', DZ = '杭州', DH = '0571-1'"));
    const CompanyInfo company = ReadCompanyInfo(db());
    EXPECT_EQ(company.name, QStringLiteral("康达医疗"));
    EXPECT_EQ(company.shortName, QStringLiteral("康达"));
    EXPECT_EQ(company.address, QStringLiteral("杭州"));
    EXPECT_EQ(company.phone, QStringLiteral("0571-1"));

    db().execute(QStringLiteral("delete from GG_XTBL"));
    EXPECT_FALSE(ReadAccountSetEnabling(db()).enabled);
    EXPECT_TRUE(ReadCompanyInfo(db()).name.isEmpty());
}

TEST_P(OptionsRowTest, TrackingWaysAndClock)
{
    const RowSet ways = PriceTrackingWays(db());
    QStringList fields;
    for (int r = 0; r < ways.rowCount(); ++r)
        fields << ways.text(r, u"ZD");
    EXPECT_TRUE(fields.contains(QStringLiteral("DJ_HS"))) << fields.join(u',').toStdString();
    EXPECT_TRUE(ways.hasColumn(u"SM"));

    const QDateTime now = DatabaseNow(db());
    ASSERT_TRUE(now.isValid());
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 120);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OptionsRowTest, kBothKinds, KindName);

} // namespace
