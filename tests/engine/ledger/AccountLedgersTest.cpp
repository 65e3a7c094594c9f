// The general and detail ledgers of one account: the opening row from the opening document and
// the vouchers before the period, the period's rows with the running balance, the two total rows,
// the opposite side's year-start balance the general ledger leaves out, and an item.
#include "ledger/AccountLedgers.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "ledger/Vouchers.h"
#include "sql/Transaction.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Sets up account 1122 with an opening document and three March vouchers, so that the expected
// rows can be worked out by hand from the amounts in SetUp.
class AccountLedgersTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // Returning from the base SetUp does not end this one, so a skip or fatal failure there
        // has to be checked before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into QCKMD_ZB(ID, RQ, SH) values('Q1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime())});
        // Year start 500 debit and 30 credit, then 200 and 50 moved before enabling. The detail
        // ledger opens at 700|80, balance 620. The general ledger leaves out the opposite year
        // start of 30 and opens at 700|50, balance 650.
        db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FX, NC_JF, NC_DF, LJ_JF, LJ_DF) "
                                    "values('Q1', '1122', '1122', '借', 500, 30, 200, 50)"));
        // This sub-account's 40 is not added to the 700 of 1122 itself. It shows up as the opening
        // once the ledger is narrowed to the partner C01.
        db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FX, NC_JF) values('Q1', '1122,1122C01', '1122C01', '借', 40)"));
        Transaction tx(db());
        const std::tuple<const char *, QDate, const char *, int, int> vouchers[] = {
            {"V1", QDate(2026, 3, 5), "C01", 100, 0},
            {"V2", QDate(2026, 3, 5), "C02", 0, 20},
            {"V3", QDate(2026, 3, 9), "C01", 0, 10},
        };
        for (const auto &[pzh, rq, dw, jf, df] : vouchers) {
            MachineVoucher m;
            m.pzh = QString::fromLatin1(pzh);
            m.rq = rq;
            m.djmc = QStringLiteral("销售出库单");
            m.djid = QStringLiteral("XS") + m.pzh;
            VoucherLine l;
            l.zy = QStringLiteral("摘要") + m.pzh;
            l.km1bm = l.kmbm = QStringLiteral("1122");
            l.dwbm = QString::fromLatin1(dw);
            // A zero side is left unset, and the detail ledger then shows that side blank.
            if (jf)
                l.jfje = Decimal(jf);
            if (df)
                l.dfje = Decimal(df);
            m.lines = {l};
            WriteVoucher(db(), m);
        }
        // A voucher timed late on its day still falls in that day's row.
        db().execute(QStringLiteral("update JZPZ_ZB set RQ = ? where ID = 'V2'"), {QDateTime(QDate(2026, 3, 5), QTime(23, 30))});
        tx.commit();
    }

    // Each row as "ZY|JFJE|DFJE|FX|YE".
    static QStringList Texts(const RowSet &rows)
    {
        QStringList out;
        // Writes a null cell as empty text and not as 0, so the expected strings can tell a blank
        // amount from a zero one.
        auto n = [&](int r, const char16_t *c) {
            return rows.value(r, c).isNull() ? QString() : rows.decimal(r, c).toString();
        };
        for (int r = 0; r < rows.rowCount(); ++r)
            out << QStringList{rows.text(r, u"ZY"), n(r, u"JFJE"), n(r, u"DFJE"), rows.text(r, u"FX"), n(r, u"YE")}.join(u'|');
        return out;
    }

    const LedgerAccount m_account{QStringLiteral("1122"), 0, QStringLiteral("借"), QStringLiteral("应收账款")};
    const BalanceRange m_march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
};

TEST_P(AccountLedgersTest, GeneralLedgerByDayLeavesTheOppositeYearStartOut)
{
    // V1 and V2 share a day and give one row: 650 + 100 - 20 = 730, then V3 brings 720. The period
    // row shows the month's own difference, 100 - 30 = 70. The last row adds the opening: 700 +
    // 100 and 50 + 30.
    EXPECT_EQ(Texts(LedgerRows(db(), LedgerKind::General, m_account, m_march)),
              (QStringList{QStringLiteral("期初余额|700|50|借|650"), QStringLiteral("汇总|100|20|借|730"),
                           QStringLiteral("汇总||10|借|720"), QStringLiteral("本期发生额及本期余额|100|30|借|70"),
                           QStringLiteral("累计发生额及期未余额|800|80|借|720")}));
}

TEST_P(AccountLedgersTest, DetailLedgerByLineKeepsItAndNamesVouchersAndSources)
{
    const RowSet rows = LedgerRows(db(), LedgerKind::Detail, m_account, m_march);
    // One row per voucher line here: 620 + 100 = 720, then 700, then 690. The credit total is 80 +
    // 30 = 110, 30 more than in the general ledger.
    EXPECT_EQ(Texts(rows), (QStringList{QStringLiteral("期初余额|700|80|借|620"), QStringLiteral("摘要V1|100||借|720"),
                                        QStringLiteral("摘要V2||20|借|700"), QStringLiteral("摘要V3||10|借|690"),
                                        QStringLiteral("本期发生额及本期余额|100|30|借|70"),
                                        QStringLiteral("累计发生额及期未余额|800|110|借|690")}));
    // Row 0 is the opening row, so the first voucher line is row 1.
    EXPECT_EQ(rows.text(1, u"PZH"), QStringLiteral("V1"));
    EXPECT_EQ(rows.text(1, u"DJMC"), QStringLiteral("销售出库单"));
    EXPECT_EQ(rows.text(1, u"DJID"), QStringLiteral("XSV1"));
}

TEST_P(AccountLedgersTest, AnItemNarrowsLinesAndOpeningAndAnEmptyPeriodIsLevel)
{
    // The partner drops V2, which belongs to C02, and replaces the opening by that of 1122C01: 40
    // + 100 = 140, then 130.
    const AuxFilter partner{QStringLiteral("DWBM"), QStringLiteral("C01")};
    EXPECT_EQ(Texts(LedgerRows(db(), LedgerKind::Detail, m_account, m_march, partner)),
              (QStringList{QStringLiteral("期初余额|40||借|40"), QStringLiteral("摘要V1|100||借|140"),
                           QStringLiteral("摘要V3||10|借|130"), QStringLiteral("本期发生额及本期余额|100|10|借|90"),
                           QStringLiteral("累计发生额及期未余额|140|10|借|130")}));
    // The March vouchers move into the opening, 800|80. A period without movements keeps its total
    // row with blank amounts and the level mark 平, and the last row repeats the opening.
    const BalanceRange april{QDate(2026, 4, 1), QDate(2026, 4, 30)};
    EXPECT_EQ(Texts(LedgerRows(db(), LedgerKind::General, m_account, april)),
              (QStringList{QStringLiteral("期初余额|800|80|借|720"), QStringLiteral("本期发生额及本期余额|||平|"),
                           QStringLiteral("累计发生额及期未余额|800|80|借|720")}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AccountLedgersTest, kBothKinds, KindName);

} // namespace
