/*
 * Checks how UpdatePartnerBalance moves one of the four partial balances of a partner in BM_WLDW
 * and rewrites the net WLYE with it. Most tests add a partner, change it inside a Transaction and
 * read the row back through ReadPartnerBalances. They cover the arithmetic, the zero amount, and a
 * missing partner that spoils the whole transaction. The last two tests use several connections at
 * once, one per thread, to show that changes to the same row are queued and none is lost.
 */
#include "services/PartnerBalance.h"
#include "services/ServiceError.h"
#include "sql/Transaction.h"
#include "ServicesTestSupport.h"
#include "accounts/AccountSets.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// All balances start at 0 instead of null, so the expected values can be counted up from zero.
void AddPartner(Connection &db, const QString &code)
{
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                              "values(?, ?, 1, 0, 0, 0, 0, 0)"),
               {code, QStringLiteral("单位") + code});
}

// A missing partner is recorded as a failure and zeros are returned, so the caller can go on.
// ASSERT_TRUE is no option here, because it needs a function returning void.
PartnerBalances Balances(Connection &db, const QString &code)
{
    const auto b = ReadPartnerBalances(db, code);
    EXPECT_TRUE(b.has_value()) << code.toStdString();
    return b.value_or(PartnerBalances{});
}

} // namespace

class ServicesPartnerBalance : public AccountSetTest {};

TEST_P(ServicesPartnerBalance, ChangesOneBalanceAndRecomputesTheNet)
{
    AddPartner(db(), QStringLiteral("G01"));
    // The five expected values are the state after the step, not its change: each step builds on
    // the ones before, so their order matters.
    struct Step {
        const char *column;
        bool add;
        const char *amount;
        const char *yinsye, *yusye, *yinfye, *yufye, *wlye;
    };
    // The net is YINSYE - YUSYE - YINFYE + YUFYE. After the fifth step that is 25.5 - 0.1 - 59.75
    // + 100 = 65.65.
    const Step steps[] = {
        {"YINFYE", true, "100", "0", "0", "100", "0", "-100"},   // stock-in raises the payable
        {"YUFYE", true, "100", "0", "0", "100", "100", "0"},     // prepayment
        {"YINSYE", true, "25.5", "25.5", "0", "100", "100", "25.5"},
        {"YUSYE", true, "0.1", "25.5", "0.1", "100", "100", "25.4"},
        {"YINFYE", false, "40.25", "25.5", "0.1", "59.75", "100", "65.65"}, // a cancelled audit
        {"yinsye", true, "0.00004", "25.5", "0.1", "59.75", "100", "65.65"}, // below the four decimals kept
    };
    for (const Step &s : steps) {
        // The name is matched without regard to case, as the last step's "yinsye" shows. An
        // unknown name gives no value, so the result must be checked before it is dereferenced.
        const auto column = BalanceColumnFromName(QString::fromLatin1(s.column));
        ASSERT_TRUE(column.has_value()) << s.column;
        Transaction tx(db());
        UpdatePartnerBalance(db(), QStringLiteral("G01"), *column, s.add, Dec(s.amount));
        tx.commit();
        const PartnerBalances b = Balances(db(), QStringLiteral("G01"));
        EXPECT_EQ(b.yinsye, Dec(s.yinsye)) << s.column << " " << s.amount;
        EXPECT_EQ(b.yusye, Dec(s.yusye)) << s.column << " " << s.amount;
        EXPECT_EQ(b.yinfye, Dec(s.yinfye)) << s.column << " " << s.amount;
        EXPECT_EQ(b.yufye, Dec(s.yufye)) << s.column << " " << s.amount;
        EXPECT_EQ(b.wlye, Dec(s.wlye)) << s.column << " " << s.amount;
        // Recomputes the net from the parts just read, so the stored value is checked against the
        // formula as well as against the table.
        EXPECT_EQ(b.wlye, WLYE(b));
    }
    EXPECT_FALSE(BalanceColumnFromName(u"WLYE").has_value()) << "the net is never moved by itself";

    // Ten changes of 0.1 add up to exactly 1 on both kinds.
    AddPartner(db(), QStringLiteral("G02"));
    // Runs without a surrounding Transaction. Binary floating point would not reach exactly 1
    // here.
    for (int i = 0; i < 10; ++i)
        UpdatePartnerBalance(db(), QStringLiteral("G02"), BalanceColumn::YINSYE, true, Dec("0.1"));
    EXPECT_EQ(Balances(db(), QStringLiteral("G02")).yinsye, Dec("1"));
    EXPECT_EQ(Balances(db(), QStringLiteral("G02")).wlye, Dec("1"));
}

TEST_P(ServicesPartnerBalance, ZeroAmountLeavesTheRowUntouched)
{
    AddPartner(db(), QStringLiteral("G01"));
    // A net balance that does not match its parts shows whether the routine wrote it.
    db().execute(QStringLiteral("update BM_WLDW set YINSYE = 10, WLYE = 3 where BM = 'G01'"));
    // A zero amount returns no balances. Had the net been recomputed, WLYE would now be 10 instead
    // of 3.
    EXPECT_FALSE(UpdatePartnerBalance(db(), QStringLiteral("G01"), BalanceColumn::YINSYE, true, Decimal()).has_value());
    EXPECT_EQ(Balances(db(), QStringLiteral("G01")).wlye, Dec("3"));
    // With nothing to change, a missing partner is no failure either.
    EXPECT_NO_THROW(UpdatePartnerBalance(db(), QStringLiteral("NONE"), BalanceColumn::YINSYE, true, Decimal()));
}

TEST_P(ServicesPartnerBalance, MissingPartnerFailsTheWholeAudit)
{
    AddPartner(db(), QStringLiteral("G01"));
    {
        // The inner block ends the transaction before the balances are read. Being uncommitted, it
        // takes back both the BZ mark and the 100 already posted to G01.
        Transaction audit(db());
        db().execute(QStringLiteral("update BM_WLDW set BZ = 'audited' where BM = 'G01'"));
        UpdatePartnerBalance(db(), QStringLiteral("G01"), BalanceColumn::YINFYE, true, Dec("100"));
        try {
            UpdatePartnerBalance(db(), QStringLiteral("G99"), BalanceColumn::YINFYE, true, Dec("50"));
            // Reached only if the call did not throw; without it the test would pass silently in
            // that case.
            ADD_FAILURE() << "a missing partner must not pass";
        } catch (const ServiceError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("往来单位[G99]不存在，无法更新其往来余额！"));
        }
        // Even a caller that swallows the error cannot commit the audit without its balance.
        EXPECT_ANY_THROW(audit.commit());
    }
    const PartnerBalances b = Balances(db(), QStringLiteral("G01"));
    EXPECT_EQ(b.yinfye, Decimal());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_WLDW where BZ = 'audited'")).toInt(), 0);
}

// Two computers post to one partner at the same time, each in its own transactions: every change
// arrives, and the net balance matches the parts.
TEST_P(ServicesPartnerBalance, ConcurrentChangesGiveTheirSum)
{
    // 20 rounds of 1.25 and 2.5 give 25 + 50 = 75 on YINSYE, and 20 of 0.75 give 15 on YUSYE, so
    // the net is 60. A lost update would leave a smaller sum.
    AddPartner(db(), QStringLiteral("G01"));
    constexpr int kRounds = 20;
    std::atomic<int> failures{0};
    // Each thread opens its own connection under its own name and commits every round separately,
    // so the three can interleave between rounds.
    auto post = [&](const QString &name, BalanceColumn column, const char *amount) {
        try {
            Connection c(name);
            c.open(fresh().params());
            for (int i = 0; i < kRounds; ++i) {
                Transaction tx(c);
                UpdatePartnerBalance(c, QStringLiteral("G01"), column, true, Dec(amount));
                tx.commit();
            }
        } catch (...) {
            // An exception leaving a std::thread would end the whole program, so it is counted
            // here and checked after the joins.
            ++failures;
        }
    };
    std::thread one([&] { post(QStringLiteral("pc1"), BalanceColumn::YINSYE, "1.25"); });
    std::thread two([&] { post(QStringLiteral("pc2"), BalanceColumn::YINSYE, "2.5"); });
    std::thread three([&] { post(QStringLiteral("pc3"), BalanceColumn::YUSYE, "0.75"); });
    one.join();
    two.join();
    three.join();
    EXPECT_EQ(failures.load(), 0);
    const PartnerBalances b = Balances(db(), QStringLiteral("G01"));
    EXPECT_EQ(b.yinsye, Dec("75"));
    EXPECT_EQ(b.yusye, Dec("15"));
    EXPECT_EQ(b.wlye, Dec("60"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServicesPartnerBalance, kBothKinds, KindName);

// The server kind: one audit holds the partner's row while a second one changes it; the second
// waits for the first instead of overwriting it, and both changes are kept.
TEST(ServicesPartnerBalanceServer, SecondChangeWaitsForTheFirstAndKeepsBoth)
{
    MEDDESK_REQUIRE_KIND(DBKind::Server);
    FreshDatabase fresh(DBKind::Server);
    ASSERT_TRUE(BuildAccountSet(fresh.db(), Catalogue::builtIn(), false, 0));
    Connection &a = fresh.db();
    AddPartner(a, QStringLiteral("K01"));

    // Held in an optional so that the transaction can be committed and destroyed in mid-test,
    // before this connection reads the result.
    std::optional<Transaction> auditA;
    auditA.emplace(a);
    UpdatePartnerBalance(a, QStringLiteral("K01"), BalanceColumn::YINSYE, true, Dec("100"));

    std::atomic<bool> bDone{false};
    std::optional<PartnerBalances> seenByB;
    std::thread computerB([&] {
        Connection b(QStringLiteral("computerB"));
        b.open(fresh.params());
        Transaction auditB(b);
        // Blocks until auditA commits. The returned balances must then include the first change:
        // 100 + 50 = 150, not 50.
        seenByB = UpdatePartnerBalance(b, QStringLiteral("K01"), BalanceColumn::YINSYE, true, Dec("50"));
        auditB.commit();
        bDone = true;
    });
    // A third connection watches: the activity view stays fixed for the length of a transaction.
    const auto watcher = fresh.connectAgain();
    bool waiting = false;
    // Polls up to 3000 times with 10 ms between tries, at least 30 seconds before giving up. It
    // stops early once a lock wait is seen or the second change has finished without waiting.
    for (int i = 0; i < 3000 && !waiting && !bDone; ++i) {
        waiting = watcher->scalar(QStringLiteral("select count(*) from pg_stat_activity "
                                                 "where datname = current_database() and wait_event_type = 'Lock'"))
                      .toInt()
                  > 0;
        if (!waiting)
            QThread::msleep(10);
    }
    // Must not be an ASSERT: returning here would destroy a thread that is still joinable, which
    // terminates the program.
    EXPECT_TRUE(waiting) << "the second change did not wait for the first";
    // The commit has to come before the join. The second thread waits for this row, so joining
    // first would block both for good.
    auditA->commit();
    auditA.reset();
    computerB.join();

    ASSERT_TRUE(seenByB.has_value());
    EXPECT_EQ(seenByB->yinsye, Dec("150"));
    const PartnerBalances b = Balances(a, QStringLiteral("K01"));
    EXPECT_EQ(b.yinsye, Dec("150"));
    EXPECT_EQ(b.wlye, Dec("150"));
}
