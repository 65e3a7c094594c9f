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

// A shared read's side connections read the moment it began, with its settings, though another
// connection commits meanwhile; without one each read sees what is committed when it starts.
TEST_P(SideReadsTest, ASharedReadsSidesReadItsMomentWithItsSettings)
{
    std::unique_ptr<Connection> other = m_fresh->connectAgain();
    const bool server = GetParam() == DBKind::Server;
    struct Case {
        const char *name;
        bool shared;
        bool withinTransaction;
    };
    const Case cases[] = {{"shared", true, false}, {"plain", false, false}, {"shared within a transaction", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("delete from T where K >= 40"));
        std::optional<Transaction> outer;
        if (c.withinTransaction) {
            outer.emplace(db());
            db().execute(QStringLiteral("insert into T(K, V) values (99, 'own')"));
        }
        std::optional<SharedRead> read;
        if (c.shared)
            read.emplace(db(), QStringList{QStringLiteral("work_mem = '77MB'"), QStringLiteral("jit = off")});
        // The shared read's moment is taken: what the other connection commits now is after it.
        if (!c.withinTransaction)
            other->execute(QStringLiteral("insert into T(K, V) values (50, 'late')"));
        QList<SideRead> reads;
        for (int i = 0; i < 4; ++i)
            reads << SideRead{server ? QStringLiteral("select count(*), current_setting('work_mem'), current_setting('jit') from T")
                                     : QStringLiteral("select count(*), '', '' from T"),
                              {}, {}};
        QStringList seen;
        ReadSideBySide(db(), reads, 4, [&](int, const SideRows &rows) {
            seen << QStringLiteral("%1 %2 %3").arg(rows.value(0).value(0).toInt()).arg(rows.value(0).value(1).toString(),
                                                                                   rows.value(0).value(2).toString());
        });
        const QString settings = !server ? QStringLiteral("  ")
                                 : c.shared ? QStringLiteral(" 77MB off")
                                            : u' ' + other->scalar(QStringLiteral("select current_setting('work_mem') || ' ' || "
                                                                                  "current_setting('jit')")).toString();
        // Shared on the server: the 40 rows of its moment. The file kind's reads, and plain ones,
        // see the late row; within a transaction the reads see its own row.
        const int rowsSeen = c.withinTransaction ? 41 : c.shared && server ? 40 : 41;
        EXPECT_EQ(seen, QStringList(4, QString::number(rowsSeen) + settings));
        read.reset();
        outer.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SideReadsTest, kBothKinds, KindName);

} // namespace
