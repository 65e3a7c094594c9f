// The period-end transfer: one voucher per account type with lines, numbered in type order, every
// profit-and-loss account netting to 0 for the month and 本年利润 moving by their net; the
// December start month kept and restored by the undo; two computers closing one month at once
// give one transfer.
#include "ledger/PeriodTransfer.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "engine/ledger/LedgerTestSupport.h"
#include "base/MessageRoutines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class PeriodTransferTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("delete from BM_KM"));
        db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, LX, QY_FLAG) values"
                                    "('6001', '6001', '主营业务收入', '5', '贷', 0, '营业收入', 'T'),"
                                    "('6401', '6401', '主营业务成本', '5', '借', 0, '营业成本及税金', 'T'),"
                                    "('6601', '6601', '销售费用', '5', '借', 0, '期间费用', 'T'),"
                                    "('4103', '4103', '本年利润', '3', '贷', 0, '', 'T')"));
        db().execute(QStringLiteral("delete from GG_KM"));
        db().execute(QStringLiteral("insert into GG_KM(ID, KMMC, KMBM) values(1, '本年利润', '4103')"));
        db().execute(QStringLiteral("update GG_XTBL set QYBJ = 'T', QYND = 2026, QYYF = 5, DQYF = 3"));
        m_login.PeriodYear = 2026;
        m_login.PeriodMonth = 3;
        m_login.StartMonth = 5;
        m_login.ZTEnabled = true;
        PostTestVoucher(db(), "R1", QDate(2026, 3, 3), {{"6001", 0, 1000}});
        PostTestVoucher(db(), "R2", QDate(2026, 3, 31), {{"6001", 100, 0}});
        PostTestVoucher(db(), "R3", QDate(2026, 3, 9), {{"6001", 0, 999}}, "SG", "F");
        PostTestVoucher(db(), "R4", QDate(2026, 3, 31), {{"6001", 5, 0}}, "JZ");
        PostTestVoucher(db(), "C1", QDate(2026, 3, 10), {{"6401", 400, 0}});
        PostTestVoucher(db(), "E1", QDate(2026, 3, 12), {{"6601", 10, 60}});
        PostTestVoucher(db(), "A1", QDate(2026, 4, 1), {{"6001", 0, 77}});
    }

    // Debit − credit of an account's audited lines in March 2026.
    Decimal MarchNet(const char *km)
    {
        const RowSet rs = db().select(QStringLiteral("select sum(M.JFJE) as JF, sum(M.DFJE) as DF from JZPZ_MX M join JZPZ_ZB Z "
                                                     "on Z.ID = M.ID where Z.SH = 'T' and M.KM1BM = ? and Z.RQ >= ? and Z.RQ < ?"),
                                      {QString::fromLatin1(km), QDateTime(QDate(2026, 3, 1), QTime()),
                                       QDateTime(QDate(2026, 4, 1), QTime())});
        return rs.decimal(0, u"JF") - rs.decimal(0, u"DF");
    }
    QVariantList Period()
    {
        const RowSet rs = db().select(QStringLiteral("select QYND, QYYF, DQYF from GG_XTBL"));
        return {rs.integer(0, u"QYND"), rs.integer(0, u"QYYF"), rs.integer(0, u"DQYF")};
    }

    LoginContext m_login = AdminLogin();
};

TEST_P(PeriodTransferTest, TransferClosesEveryProfitAndLossAccountIntoTheYearsProfit)
{
    MessageRecorder messages;
    ScriptedPrompts yes({IdYes});
    const Decimal profitBefore = MarchNet("4103");
    ASSERT_TRUE(TransferPeriod(db(), m_login, QStringLiteral("记"), TransferSummary(3)));
    EXPECT_EQ(yes.asked.value(0).text, kTransferQuestion);
    // Revenue 1000 − 100 (the unaudited voucher and the earlier transfer left out: the latter's
    // debit 5 stays), cost 400, an expense credited more than debited; all net to 0.
    EXPECT_EQ(MarchNet("6001"), Decimal(5));
    EXPECT_EQ(MarchNet("6401"), Decimal());
    EXPECT_EQ(MarchNet("6601"), Decimal());
    EXPECT_EQ(MarchNet("4103") - profitBefore, Decimal(-(900 - 400 + 50)));
    const RowSet vouchers = db().select(QStringLiteral("select PZH, ZY, SSNY, PZZ from JZPZ_ZB where DJLX = 'JZ' and SSNY is not null "
                                                       "order by PZH"));
    ASSERT_EQ(vouchers.rowCount(), 3);
    EXPECT_TRUE(vouchers.text(0, u"PZH").endsWith(QStringLiteral("800001")));
    EXPECT_TRUE(vouchers.text(1, u"PZH").endsWith(QStringLiteral("800002")));
    EXPECT_EQ(vouchers.text(0, u"ZY"), QStringLiteral("结转3月份损益-营业收入"));
    EXPECT_EQ(vouchers.text(2, u"ZY"), QStringLiteral("结转3月份损益-期间费用"));
    EXPECT_EQ(vouchers.text(0, u"SSNY"), QStringLiteral("20263"));
    const RowSet expense = db().select(QStringLiteral("select KMBM, JFJE, DFJE from JZPZ_MX where ID = ? order by XH"),
                                       {vouchers.text(2, u"PZH")});
    ASSERT_EQ(expense.rowCount(), 2);
    EXPECT_EQ(expense.decimal(0, u"DFJE"), Decimal(-50));
    EXPECT_EQ(expense.text(1, u"KMBM"), QStringLiteral("4103"));
    EXPECT_EQ(expense.decimal(1, u"JFJE"), Decimal(-50));
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 4LL}));
    EXPECT_EQ(m_login.PeriodMonth, 4);
    EXPECT_TRUE(messages.texts.contains(kTransferOkText));

    // The undo removes the March vouchers and moves back.
    ScriptedPrompts again({IdYes});
    ASSERT_TRUE(UndoPeriodTransfer(db(), m_login));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_ZB where SSNY = '20263'")).toInt(), 0);
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 3LL}));
    EXPECT_EQ(MarchNet("6401"), Decimal(400));
}

TEST_P(PeriodTransferTest, DecemberKeepsTheStartMonthAndTheUndoRestoresIt)
{
    db().execute(QStringLiteral("update GG_XTBL set DQYF = 12"));
    m_login.PeriodMonth = 12;
    ScriptedPrompts yes({IdYes, IdYes});
    MessageRecorder messages;
    ASSERT_TRUE(TransferPeriod(db(), m_login, QStringLiteral("记"), TransferSummary(12)));
    EXPECT_EQ(Period(), (QVariantList{2027LL, 1LL, 1LL}));
    EXPECT_EQ(m_login.PeriodYear, 2027);
    ASSERT_TRUE(UndoPeriodTransfer(db(), m_login));
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 12LL}));
    EXPECT_EQ(m_login.StartMonth, 5);
    // The period shown moved on another computer: nothing is written and the user is told.
    db().execute(QStringLiteral("update GG_XTBL set DQYF = 11"));
    ScriptedPrompts once({IdYes});
    messages.clear();
    EXPECT_FALSE(TransferPeriod(db(), m_login, QStringLiteral("记"), TransferSummary(12)));
    EXPECT_TRUE(messages.texts.contains(kTransferFailedText + QStringLiteral("原因：") + kPeriodMovedText))
        << messages.texts.join(u'|').toStdString();
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 11LL}));
}

TEST_P(PeriodTransferTest, TwoComputersClosingOneMonthGiveOneTransfer)
{
    if (GetParam() != DBKind::Server)
        GTEST_SKIP() << "two computers at once: the server kind";
    std::mutex mutex;
    const PromptHandler previousPrompt = setPromptHandler([](const QString &, const QString &, int) { return IdYes; });
    const MessageHandler previous = setMessageHandler([&](MessageKind, const QString &, const QString &) {});
    std::latch start(2);
    std::atomic<int> ok = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            std::unique_ptr<Connection> conn = fresh().connectAgain();
            LoginContext login = m_login;
            start.arrive_and_wait();
            if (TransferPeriod(*conn, login, QStringLiteral("记"), TransferSummary(3)))
                ++ok;
        });
    for (std::thread &t : threads)
        t.join();
    setMessageHandler(previous);
    setPromptHandler(previousPrompt);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 4LL}));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_ZB where SSNY = '20263'")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PeriodTransferTest, kBothKinds, KindName);

} // namespace
