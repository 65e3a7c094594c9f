#include "sql/SideReads.h"
#include "sql/Transaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class SideReadsTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        MEDDESK_REQUIRE_KIND(GetParam());
        m_fresh.emplace(GetParam());
        db().execute(QStringLiteral("create table T(K integer, V varchar(10))"));
        for (int k = 0; k < 40; ++k)
            db().execute(QStringLiteral("insert into T(K, V) values (?, ?)"), {k, QStringLiteral("v%1").arg(k)});
    }
    Connection &db() { return m_fresh->db(); }

    // One read per tenth of the keys from `first` on, each ordered by key.
    static QList<SideRead> tenths(int first = 0)
    {
        QList<SideRead> reads;
        for (int from = first; from < 40; from += 10)
            reads << SideRead{QStringLiteral("select K, V from T where K >= ? and K < ? order by K"), {from, from + 10}, {}};
        return reads;
    }

    // Every row the reads hand back, "index:K=V", in the order they come.
    QStringList readAll(const QList<SideRead> &reads, int width, const QList<int> &start = {})
    {
        QStringList seen;
        ReadSideBySide(
            db(), reads, width,
            [&](int index, const SideRows &rows) {
                for (const QVariantList &row : rows)
                    seen << QStringLiteral("%1:%2=%3").arg(index).arg(row.value(0).toInt()).arg(row.value(1).toString());
            },
            start);
        return seen;
    }

    std::optional<FreshDatabase> m_fresh;
};

TEST_P(SideReadsTest, RowsComeInTheReadsOrderAtEveryWidth)
{
    QStringList expected;
    for (int k = 0; k < 40; ++k)
        expected << QStringLiteral("%1:%2=v%2").arg(k / 10).arg(k);
    for (const int width : {1, 2, 4, 8}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(readAll(tenths(), width), expected);
        // Started last first, handed back in their own order all the same.
        EXPECT_EQ(readAll(tenths(), width, {3, 1, 2, 0}), expected);
    }
    EXPECT_TRUE(readAll({}, 4).isEmpty());
}

TEST_P(SideReadsTest, WithinATransactionTheReadsSeeItsChanges)
{
    Transaction tx(db());
    db().execute(QStringLiteral("delete from T where K < 35"));
    EXPECT_EQ(readAll(tenths(30), 4), QStringList({"0:35=v35", "0:36=v36", "0:37=v37", "0:38=v38", "0:39=v39"}));
}

TEST_P(SideReadsTest, AFailedReadIsThrownAndTheConnectionGoesOn)
{
    QList<SideRead> reads = tenths();
    reads.insert(2, SideRead{QStringLiteral("select K from NO_SUCH_TABLE"), {}, {}});
    for (const int width : {1, 3}) {
        SCOPED_TRACE(width);
        QList<int> taken;
        EXPECT_THROW(ReadSideBySide(db(), reads, width, [&](int index, const SideRows &) { taken << index; }), DbError);
        // The reads before the failed one were handed over; none after it.
        EXPECT_EQ(taken, QList<int>({0, 1}));
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T")).toInt(), 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SideReadsTest, kBothKinds, KindName);

} // namespace
