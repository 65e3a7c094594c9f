// The period-end transfer: one voucher per account type with lines, numbered in type order, every
// profit-and-loss account netting to 0 for the month and 本年利润 moving by their net; the
// December start month kept and restored by the undo; two computers closing one month at once
// give one transfer.
#include "ledger/PeriodTransfer.h"
#include "ledger/AccountPeriod.h"
#include "ledger/VoucherGeneration.h"
#include "ledger/Vouchers.h"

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

// SetUp leaves one known March both in the database and in m_login. The tests then compare three
// things that have to move together: the stored period, the login's period and the account nets of
// March.
class PeriodTransferTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function only, so it is
        // checked again here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("delete from BM_KM"));
        // Three accounts of FL '5', each with its own LX, because the transfer writes one voucher
        // per LX; 4103 has FL '3' and receives the result. Other accounts are cleared away so that
        // the expected count of three vouchers depends on these rows alone.
        db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, LX, QY_FLAG) values"
                                    "('6001', '6001', '主营业务收入', '5', '贷', 0, '营业收入', 'T'),"
                                    "('6401', '6401', '主营业务成本', '5', '借', 0, '营业成本及税金', 'T'),"
                                    "('6601', '6601', '销售费用', '5', '借', 0, '期间费用', 'T'),"
                                    "('4103', '4103', '本年利润', '3', '贷', 0, '', 'T')"));
        db().execute(QStringLiteral("delete from GG_KM"));
        db().execute(QStringLiteral("insert into GG_KM(ID, KMMC, KMBM) values(1, '本年利润', '4103')"));
        // The start month is 5 and not 1, so a year change, which sets it to 1, and the undo,
        // which brings it back, both show. The login below has to agree with this row, since a
        // transfer is refused when the login shows another month than the table.
        db().execute(QStringLiteral("update GG_XTBL set QYBJ = 'T', QYND = 2026, QYYF = 5, DQYF = 3"));
        m_login.PeriodYear = 2026;
        m_login.PeriodMonth = 3;
        m_login.StartMonth = 5;
        m_login.ZTEnabled = true;
        // Each line gives account, debit, credit. The audited March lines leave 6001 at −1000 +
        // 100 + 5 = −895, 6401 at 400 and 6601 at 10 − 60 = −50. R2 lies on the last day of March
        // and A1 on the first of April, so a wrong month bound changes a result.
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
        // The range stops before 1 April instead of ending on 31 March, so lines of the last day
        // count whatever their time of day.
        const RowSet rs = db().select(QStringLiteral("select sum(M.JFJE) as JF, sum(M.DFJE) as DF from JZPZ_MX M join JZPZ_ZB Z "
                                                     "on Z.ID = M.ID where Z.SH = 'T' and M.KM1BM = ? and Z.RQ >= ? and Z.RQ < ?"),
                                      {QString::fromLatin1(km), QDateTime(QDate(2026, 3, 1), QTime()),
                                       QDateTime(QDate(2026, 4, 1), QTime())});
        return rs.decimal(0, u"JF") - rs.decimal(0, u"DF");
    }
    // Gives year, start month and current month as stored, read afresh on each call and
    // independent of any login, so a test can check table and login separately.
    QVariantList Period()
    {
        const RowSet rs = db().select(QStringLiteral("select QYND, QYYF, DQYF from GG_XTBL"));
        return {rs.integer(0, u"QYND"), rs.integer(0, u"QYYF"), rs.integer(0, u"DQYF")};
    }

    // The transfer and its undo move the period inside the login they are given. A test that needs
    // a computer still showing the old month must copy this before the call.
    LoginContext m_login = AdminLogin();
};

TEST_P(PeriodTransferTest, TransferClosesEveryProfitAndLossAccountIntoTheYearsProfit)
{
    MessageRecorder messages;
    ScriptedPrompts yes({IdYes});
    // Taken beforehand so that only the movement of 4103 is checked, whatever it already held.
    const Decimal profitBefore = MarchNet("4103");
    ASSERT_TRUE(TransferPeriod(db(), m_login, QStringLiteral("记"), TransferSummary(3)));
    EXPECT_EQ(yes.asked.value(0).text, kTransferQuestion);
    // Revenue 1000 − 100 (the unaudited voucher and the earlier transfer left out: the latter's
    // debit 5 stays), cost 400, an expense credited more than debited; all net to 0.
    EXPECT_EQ(MarchNet("6001"), Decimal(5));
    EXPECT_EQ(MarchNet("6401"), Decimal());
    EXPECT_EQ(MarchNet("6601"), Decimal());
    // 4103 is credited 900 for revenue, debited 400 for cost and debited −50 for the expense: −900
    // + 400 − 50 = −550.
    EXPECT_EQ(MarchNet("4103") - profitBefore, Decimal(-(900 - 400 + 50)));
    // DJLX alone would not do: R4 was posted as 'JZ' too. SSNY marks the vouchers written by the
    // transfer itself.
    const RowSet vouchers = db().select(QStringLiteral("select PZH, ZY, SSNY, PZZ from JZPZ_ZB where DJLX = 'JZ' and SSNY is not null "
                                                       "order by PZH"));
    ASSERT_EQ(vouchers.rowCount(), 3);
    EXPECT_TRUE(vouchers.text(0, u"PZH").endsWith(QStringLiteral("800001")));
    EXPECT_TRUE(vouchers.text(1, u"PZH").endsWith(QStringLiteral("800002")));
    EXPECT_EQ(vouchers.text(0, u"ZY"), QStringLiteral("结转3月份损益-营业收入"));
    EXPECT_EQ(vouchers.text(2, u"ZY"), QStringLiteral("结转3月份损益-期间费用"));
    // Year and month are joined without a leading zero, so March 2026 is 20263; the counts by SSNY
    // further down rely on this form.
    EXPECT_EQ(vouchers.text(0, u"SSNY"), QStringLiteral("20263"));
    // The voucher number also serves as the ID of its lines. In XH order the expense account comes
    // first and 4103 second.
    const RowSet expense = db().select(QStringLiteral("select KMBM, JFJE, DFJE from JZPZ_MX where ID = ? order by XH"),
                                       {vouchers.text(2, u"PZH")});
    ASSERT_EQ(expense.rowCount(), 2);
    // The net of −50 keeps its side and takes a minus sign: credit −50 on 6601 and debit −50 on
    // 4103, not positive amounts on the opposite sides.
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
    // With the transfer vouchers gone, C1's debit of 400 stands open again.
    EXPECT_EQ(MarchNet("6401"), Decimal(400));
}

TEST_P(PeriodTransferTest, DecemberKeepsTheStartMonthAndTheUndoRestoresIt)
{
    // The vouchers posted in SetUp are all of March and April, so December closes without any of
    // them.
    db().execute(QStringLiteral("update GG_XTBL set DQYF = 12"));
    m_login.PeriodMonth = 12;
    // One answer for the transfer and one for the undo.
    ScriptedPrompts yes({IdYes, IdYes});
    MessageRecorder messages;
    ASSERT_TRUE(TransferPeriod(db(), m_login, QStringLiteral("记"), TransferSummary(12)));
    // Closing month 12 leads to month 1 of the next year, and the start month drops from 5 to 1.
    EXPECT_EQ(Period(), (QVariantList{2027LL, 1LL, 1LL}));
    EXPECT_EQ(m_login.PeriodYear, 2027);
    ASSERT_TRUE(UndoPeriodTransfer(db(), m_login));
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 12LL}));
    EXPECT_EQ(m_login.StartMonth, 5);
    // The period shown moved on another computer: nothing is asked or written, the user is told
    // and the login follows.
    db().execute(QStringLiteral("update GG_XTBL set DQYF = 11"));
    // The login is back at December while the table now says November. The Yes is supplied only to
    // show that it stays unused: the periods must be compared before the question is asked.
    ScriptedPrompts once({IdYes});
    messages.clear();
    EXPECT_FALSE(TransferPeriod(db(), m_login, QStringLiteral("记"), TransferSummary(12)));
    EXPECT_EQ(messages.texts, QStringList{kPeriodFollowedText.arg(2026).arg(11)});
    EXPECT_TRUE(once.asked.isEmpty());
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 11LL}));
    EXPECT_EQ(m_login.PeriodMonth, 11);
}

TEST_P(PeriodTransferTest, TwoComputersClosingOneMonthGiveOneTransfer)
{
    if (GetParam() != DBKind::Server)
        GTEST_SKIP() << "two computers at once: the server kind";
    std::mutex mutex;
    // Both threads reach these handlers, so they hold no state: every prompt is answered Yes and
    // messages are dropped.
    const PromptHandler previousPrompt = setPromptHandler([](const QString &, const QString &, int) { return IdYes; });
    const MessageHandler previous = setMessageHandler([&](MessageKind, const QString &, const QString &) {});
    // Holds each thread until both are connected, so that the two transfers really overlap.
    std::latch start(2);
    std::atomic<int> ok = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            // Each thread has its own connection and its own copy of the login; TransferPeriod
            // changes the login, and a shared one would be a data race.
            std::unique_ptr<Connection> conn = fresh().connectAgain();
            LoginContext login = m_login;
            start.arrive_and_wait();
            if (TransferPeriod(*conn, login, QStringLiteral("记"), TransferSummary(3)))
                ++ok;
        });
    // Both threads must have ended before the earlier handlers are put back and ok is read.
    for (std::thread &t : threads)
        t.join();
    setMessageHandler(previous);
    setPromptHandler(previousPrompt);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Period(), (QVariantList{2026LL, 5LL, 4LL}));
    // Three vouchers, one per LX; a second transfer getting through would add to them.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_ZB where SSNY = '20263'")).toInt(), 3);
}

TEST_P(PeriodTransferTest, AClosedPeriodTakesNoMoreVouchersFromAComputerStillShowingIt)
{
    // An audited stock-in of March waits for its voucher.
    db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, SH, ZJE, YJS, DWBM, DWMC, BMBM, BMMC, ZY) values"
                                "('R-MAR', '2026-03-05 00:00:00', 'T', 100, 100, 'G01', '供货商', '01', '业务部', '入库')"));
    // A balanced hand-made voucher of March not yet audited.
    PostTestVoucher(db(), "M1", QDate(2026, 3, 20), {{"6601", 7, 0}, {"4103", 0, 7}}, "SG", "F");
    const QDate march(2026, 3, 31);
    const Decimal revenue = MarchNet("6001"), cost = MarchNet("6401");
    auto vouchers = [&] { return db().scalar(QStringLiteral("select count(*) from JZPZ_ZB")).toInt(); };
    std::unique_ptr<Connection> other = fresh().connectAgain();
    // A copy, so that the close on the other connection leaves m_login showing March.
    LoginContext closer = m_login;
    ScriptedPrompts yes({IdYes, IdYes, IdYes, IdYes});
    MessageRecorder messages;
    const QString moved = kPeriodFollowedText.arg(2026).arg(4);
    // The %1 stays open here and is filled per case with the name of the date that was refused.
    const QString april = QStringLiteral("当前会计期间是2026年4月。\n\n[%1]应该介于2026-04-01至2026-04-30之间。");

    // The generation read its documents while March was current; the other computer closes March
    // before it writes: the period as stored inside its transaction refuses it.
    VoucherGeneration generation(db(), m_login);
    // Runs between the reading of the documents and the writing, which makes the race happen at
    // the same point every time instead of depending on threads.
    generation.beforeWrite = [&](const QString &) {
        ASSERT_TRUE(TransferPeriod(*other, closer, QStringLiteral("记"), TransferSummary(3)));
    };
    int before = 0;
    messages.clear();
    {
        before = vouchers();
        const GenerationResult refused = generation.run(march, {{QStringLiteral("RKD"), QStringLiteral("采购入库单"), true}});
        EXPECT_TRUE(refused.refused);
    }
    generation.beforeWrite = nullptr;
    // The baseline for the cases below: a refused action must leave exactly this number of
    // vouchers.
    const int afterTransfer = vouchers();
    EXPECT_GT(afterTransfer, before); // the transfer's own vouchers alone
    // Only the last two texts are compared, because the transfer run inside the hook reports to
    // the same recorder first.
    EXPECT_EQ(messages.texts.mid(messages.texts.size() - 2),
              (QStringList{moved, april.arg(kGenerationDateName)}))
        << messages.texts.join(u'|').toStdString();
    // The stock-in must stay without a voucher number, or the later generation in April would not
    // pick it up.
    EXPECT_TRUE(db().scalar(QStringLiteral("select PZH from RKD_ZB where ID = 'R-MAR'")).isNull());
    EXPECT_EQ(m_login.PeriodMonth, 4);
    const Decimal closedRevenue = MarchNet("6001"), closedCost = MarchNet("6401");
    EXPECT_EQ(closedCost, Decimal());
    EXPECT_NE(closedRevenue, revenue);
    EXPECT_NE(closedCost, cost);

    // A third computer signed in while March was current.
    struct Case {
        const char *name;
        std::function<bool(LoginContext &)> act;
        QStringList said; // after the moved notice
    };
    // Saves a balanced voucher, 6001 credit 9870 against 1001 debit 9870, so that the date is the
    // only ground for a refusal. A new document already has its first line; the second is appended
    // and needs its ID set.
    auto handMade = [&](LoginContext &login, const QString &number, const QDate &date) {
        VoucherService service(db(), VoucherEditor::Entry, login);
        Document doc;
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        doc.header.setValue(0, u"RQ", QDateTime(date, QTime(0, 0)));
        doc.lines.setValue(0, u"KMBM", QStringLiteral("6001"));
        doc.lines.setValue(0, u"ZY", QStringLiteral("补记收入"));
        doc.lines.setValue(0, u"DFJE", DecV("9870"));
        const int r = doc.lines.appendRow();
        doc.lines.setValue(r, u"ID", number);
        doc.lines.setValue(r, u"KMBM", QStringLiteral("1001"));
        doc.lines.setValue(r, u"ZY", QStringLiteral("补记收入"));
        doc.lines.setValue(r, u"JFJE", DecV("9870"));
        return service.save(doc, SaveMode::Quiet);
    };
    auto stored = [&](LoginContext &login, const char *number, PostAction action) {
        VoucherService service(db(), VoucherEditor::Entry, login);
        Document doc;
        EXPECT_EQ(service.load(QString::fromLatin1(number), doc), LoadResult::Existing);
        return action == PostAction::Audit ? service.audit(doc) : service.cancel(doc);
    };
    const QString saveFailed = kSaveFailedText + QStringLiteral("原因：");
    // Each action first gives the moved notice, then its own text. Generation shows the date
    // message bare, while save, audit and cancel put their failure wording before it. The repeated
    // transfer says nothing more, as it stops once the login has followed.
    const Case cases[] = {
        {"GenerationOfMarch",
         [&](LoginContext &l) { return !VoucherGeneration(db(), l).run(march, {{QStringLiteral("RKD"), QStringLiteral("采购入库单"), true}}).refused; },
         {april.arg(kGenerationDateName)}},
        {"HandMadeVoucherOfMarch", [&](LoginContext &l) { return handMade(l, QStringLiteral("SG-MAR"), march); },
         {saveFailed + april.arg(kVoucherDateName)}},
        {"AuditOfAMarchVoucher", [&](LoginContext &l) { return stored(l, "M1", PostAction::Audit); },
         {PostActionWord(PostAction::Audit) + QStringLiteral("失败！原因：") + april.arg(kVoucherDateName)}},
        {"CancelOfAMarchVoucher", [&](LoginContext &l) { return stored(l, "R1", PostAction::Cancel); },
         {PostActionWord(PostAction::Cancel) + QStringLiteral("失败！原因：") + april.arg(kVoucherDateName)}},
        {"TransferOfMarchAgain",
         [&](LoginContext &l) { return TransferPeriod(db(), l, QStringLiteral("记"), TransferSummary(3)); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the refused action before it has moved its login on to
        // April.
        LoginContext stale = AdminLogin();
        stale.ZTEnabled = true;
        stale.PeriodYear = 2026;
        stale.PeriodMonth = 3;
        stale.StartMonth = 5;
        messages.clear();
        EXPECT_FALSE(c.act(stale));
        EXPECT_EQ(messages.texts, QStringList{moved} + c.said) << messages.texts.join(u'|').toStdString();
        EXPECT_EQ(stale.PeriodMonth, 4);
        EXPECT_EQ(vouchers(), afterTransfer);
        EXPECT_EQ(MarchNet("6001"), closedRevenue);
        EXPECT_EQ(MarchNet("6401"), closedCost);
        // M1 still unaudited and R1 still audited: neither the audit nor the cancel left a mark.
        EXPECT_EQ(db().scalar(QStringLiteral("select SH from JZPZ_ZB where ID = 'M1'")).toString(), u"F");
        EXPECT_EQ(db().scalar(QStringLiteral("select SH from JZPZ_ZB where ID = 'R1'")).toString(), u"T");
    }
    // In the new period the same computer goes on: an April voucher is saved, and the generation
    // books the March document in April.
    messages.clear();
    // m_login followed to April when its generation was refused, so no new sign-in is needed.
    EXPECT_TRUE(handMade(m_login, QStringLiteral("SG-APR"), QDate(2026, 4, 2))) << messages.texts.join(u'|').toStdString();
    EXPECT_FALSE(VoucherGeneration(db(), m_login)
                     .run(QDate(2026, 4, 2), {{QStringLiteral("RKD"), QStringLiteral("采购入库单"), true}})
                     .refused);
    EXPECT_FALSE(db().scalar(QStringLiteral("select PZH from RKD_ZB where ID = 'R-MAR'")).isNull());
    EXPECT_EQ(MarchNet("6001"), closedRevenue);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PeriodTransferTest, kBothKinds, KindName);

} // namespace
