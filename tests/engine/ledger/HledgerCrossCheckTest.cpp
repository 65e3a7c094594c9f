// The trial balance against hledger: a seeded year of balanced vouchers over a three-level chart
// with item sub-accounts, unaudited and transfer vouchers among them, exported as a journal; for
// several ranges every row's opening, period debit, period credit and closing, and the total row,
// equal hledger's first-level balances over the same dates, signs turned by direction.
#include "HledgerJournal.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "ledger/BalanceBasis.h"
#include "ledger/Vouchers.h"
#include "sql/Transaction.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// One posting path with the balance direction of its account, 借 for debit or 贷 for credit. The
// codes run from the first level down, joined by colons.
struct ChartAccount {
    const char *path; // KM1BM:KM2BM:KM3BM
    const char *direction;
};

// The posting paths of the fixture; "1122:1122C01" is an item sub-account (account + partner).
const ChartAccount kPaths[] = {
    {"1001", "借"},           {"1002:100201", "借"},     {"1002:100202:10020201", "借"}, {"1122:1122C01", "借"},
    {"1122:1122C02", "借"},   {"1405", "借"},            {"2202:2202S01", "贷"},         {"2221:222101", "贷"},
    {"3101", "贷"},           {"4101", "借"},            {"5101", "贷"},                 {"5401:540101:54010101", "借"},
};

// hledger's first-level balances of a query: account → amount (debit positive).
QHash<QString, Decimal> HledgerBalances(const QString &journal, const QStringList &query)
{
    QProcess p;
    // Depth 1 rolls sub-accounts up into their first-level account, the level at which the trial
    // balance is compared. The caller's date and tag filters follow these fixed arguments.
    QStringList args{QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("--depth"),
                     QStringLiteral("1"), QStringLiteral("-O"), QStringLiteral("csv")};
    p.start(QStringLiteral("hledger"), args + query);
    p.waitForFinished(60000);
    QHash<QString, Decimal> out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The first CSV line is the column heading.
    for (const QString &line : lines.mid(1)) {
        // A plain split is enough as long as neither account names nor amounts contain a comma;
        // the quotes are stripped afterwards.
        QStringList cells = line.split(u',');
        if (cells.size() < 2)
            continue;
        for (QString &c : cells)
            c.remove(u'"');
        // The total is left out so that the map holds accounts only.
        if (cells[0] == u"total")
            continue;
        bool ok = false;
        // hledger omits accounts with a zero balance by default. Callers read the map with
        // value(), which yields a zero Decimal for a missing code.
        out.insert(cells[0], Decimal::fromString(cells[1], &ok));
        EXPECT_TRUE(ok) << line.toStdString();
    }
    return out;
}

// Set-up seeds the books and exports them once per test; the test then puts the same questions to
// the trial balance and to hledger. Both database kinds get identical vouchers because the random
// seed is fixed.
class HledgerCrossCheckTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // On a developer's machine a missing hledger only skips the test. On CI it fails, so the
        // cross-check can't drop out unnoticed.
        if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "hledger is missing";
            GTEST_SKIP() << "hledger is missing";
        }
        Connection &d = db();
        // All seeding shares one transaction, committed before the journal is written.
        Transaction tx(d);
        // Clears the existing chart except for rows with FL '*', so that the accounts compared are
        // those of kPaths.
        d.execute(QStringLiteral("delete from BM_KM where FL <> '*'"));
        QHash<QString, QString> firstLevel;
        // Paths sharing a first level, such as the two under 1002, collapse into one entry; the
        // twelve paths give ten accounts. The last direction inserted wins, so paths with the same
        // first level must agree on it.
        for (const ChartAccount &a : kPaths)
            firstLevel.insert(QString::fromLatin1(a.path).section(u':', 0, 0), QString::fromUtf8(a.direction));
        for (auto it = firstLevel.cbegin(); it != firstLevel.cend(); ++it)
            d.execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, QY_FLAG) values(?, ?, ?, ?, ?, 0, 'T')"),
                      {it.key(), it.key(), QStringLiteral("科目") + it.key(), it.key().left(1), it.value()});
        // Balances at enabling of some first-level accounts; the lines of an item count nowhere here.
        d.execute(QStringLiteral("insert into QCKMD_ZB(ID, RQ, SH) values('Q1', ?, 'T'), ('Q0', ?, 'F')"),
                  {QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2026, 1, 1), QTime())});
        // Accounts 1122 and 3101 carry both sides, so their openings must be netted: 300 less 20
        // is 280 debit, and 600.50 less 10 is 590.50 credit. The 777 on 1405 belongs to the
        // unaudited Q0 and must not show up in the openings.
        d.execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FL, FX, YE_JF, YE_DF) values"
                                 "('Q1', '1001', '1001', '1', '借', 1200.50, 0), ('Q1', '1122', '1122', '1', '借', 300, 20),"
                                 "('Q1', '2202', '2202', '2', '贷', 0, 900), ('Q1', '3101', '3101', '3', '贷', 10, 600.50),"
                                 "('Q0', '1405', '1405', '1', '借', 777, 0)"));

        // The C++ standard fixes the output of mt19937 for a given seed, and reducing it with a
        // modulo avoids the library-dependent results of the standard distributions. A failure can
        // therefore be repeated on any platform.
        std::mt19937 random(20260327);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        constexpr int kPathCount = static_cast<int>(std::size(kPaths));
        for (int v = 0; v < 300; ++v) {
            MachineVoucher m;
            m.pzh = QStringLiteral("V%1").arg(v, 4, 10, QChar(u'0'));
            // A few in the neighbouring years, which the year's ranges never see.
            const int year = v % 97 == 5 ? 2025 : v % 89 == 7 ? 2027 : 2026;
            // An offset of 0 to 364 days keeps the date inside its year, as none of 2025, 2026 and
            // 2027 is a leap year.
            m.rq = QDate(year, 1, 1).addDays(pick(365));
            // About one voucher in ten is left unaudited, and about one in fifteen is given type
            // JZ, so both sorts occur among the ordinary ones.
            m.sh = pick(10) == 0 ? QStringLiteral("F") : QStringLiteral("T");
            m.djlx = pick(15) == 0 ? QStringLiteral("JZ") : QStringLiteral("SG");
            const int count = 2 + pick(3);
            qint64 debit = 0, credit = 0;
            for (int i = 0; i < count; ++i) {
                const QStringList path = QString::fromLatin1(kPaths[pick(kPathCount)].path).split(u':');
                VoucherLine l;
                l.zy = QStringLiteral("摘要");
                // value() returns an empty string past the end of the path, so a one-level account
                // leaves the lower levels empty. The posting code is the deepest level:
                // 1122:1122C01 posts to 1122C01.
                l.km1bm = path.value(0);
                l.km2bm = path.value(1);
                l.km3bm = path.value(2);
                l.kmbm = path.last();
                // Amounts are kept in whole cents, from 0.01 to 5000.00, so that the balancing
                // line comes out exact.
                qint64 cents = 1 + pick(500000);
                const bool last = i == count - 1;
                bool isDebit = pick(2) == 0;
                // The last line closes the gap between the sides. With 300 cents debit and 500
                // credit the difference is -200, so the line becomes a debit of 200.
                if (last) {
                    cents = debit - credit;
                    isDebit = cents < 0;
                    cents = cents < 0 ? -cents : cents;
                }
                // The cents are padded to two digits, so 1205 becomes 12.05 and not 12.5.
                const Decimal amount =
                    Decimal::fromString(QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0')));
                (isDebit ? debit : credit) += cents;
                // Happens when the earlier lines already balance; a zero line would add nothing.
                if (cents == 0)
                    continue;
                if (isDebit)
                    l.jfje = amount;
                else
                    l.dfje = amount;
                m.lines << l;
            }
            if (m.lines.isEmpty())
                continue;
            // Every seventh voucher is then moved to 23:30 on its own date, so a range ending that
            // day must take in the whole day to include it.
            WriteVoucher(d, m);
            // Some late on their day.
            if (v % 7 == 0)
                d.execute(QStringLiteral("update JZPZ_ZB set RQ = ? where PZH = ?"), {QDateTime(m.rq, QTime(23, 30)), m.pzh});
        }
        tx.commit();
        ASSERT_TRUE(m_dir.isValid());
        m_journal = m_dir.filePath(QStringLiteral("books.journal"));
        ASSERT_TRUE(WriteHledgerJournal(d, 2026, m_journal));
    }

    // The directory and the journal in it are deleted with this object, so it has to be a member
    // that lives through every hledger run of the test.
    QTemporaryDir m_dir;
    QString m_journal;
};

TEST_P(HledgerCrossCheckTest, TrialBalanceEqualsHledger)
{
    // The ranges cover the start of the year, a single month, several months, a start in
    // mid-month, the last month and a single day.
    const std::pair<QDate, QDate> ranges[] = {
        {QDate(2026, 1, 1), QDate(2026, 1, 31)}, {QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {QDate(2026, 1, 1), QDate(2026, 6, 30)}, {QDate(2026, 7, 15), QDate(2026, 12, 31)},
        {QDate(2026, 12, 1), QDate(2026, 12, 31)}, {QDate(2026, 5, 9), QDate(2026, 5, 9)},
    };
    auto day = [](const QDate &d) { return d.toString(u"yyyy-MM-dd"); };
    for (const auto &[from, to] : ranges) {
        SCOPED_TRACE(day(from).toStdString() + " .. " + day(to).toStdString());
        // hledger's end date is exclusive while the trial balance includes its last day, hence the
        // extra day: a range to 31 December ends at 1 January 2027.
        const QString ys = day(QDate(from.year(), 1, 1)), begin = day(from), end = day(to.addDays(1));
        // The opening comes from two queries. This one takes the year's postings that carry the
        // side tag and are dated before the range.
        const QHash<QString, Decimal> before =
            HledgerBalances(m_journal, {QStringLiteral("-b"), ys, QStringLiteral("-e"), begin, QStringLiteral("tag:side")});
        // Postings without the side tag hold the balances at enabling. The query runs to the end
        // of the range because an exclusive end at 1 January would drop entries dated that day.
        const QHash<QString, Decimal> enabling =
            HledgerBalances(m_journal, {QStringLiteral("-b"), ys, QStringLiteral("-e"), end, QStringLiteral("not:tag:side")});
        const QHash<QString, Decimal> debit =
            HledgerBalances(m_journal, {QStringLiteral("-b"), begin, QStringLiteral("-e"), end, QStringLiteral("tag:side=J")});
        // Credits are negative in hledger, so these amounts are negated before they are compared
        // with the credit column.
        const QHash<QString, Decimal> credit =
            HledgerBalances(m_journal, {QStringLiteral("-b"), begin, QStringLiteral("-e"), end, QStringLiteral("tag:side=D")});
        const QHash<QString, Decimal> closing =
            HledgerBalances(m_journal, {QStringLiteral("-b"), ys, QStringLiteral("-e"), end});

        const RowSet rows = TrialBalanceRows(db(), {from, to});
        // One row is the total, so at least one account row must come before it.
        ASSERT_GT(rows.rowCount(), 1);
        ASSERT_EQ(rows.text(rows.rowCount() - 1, u"KMBM"), kTrialTotalCode);
        Decimal totals[6];
        const char16_t *columns[6] = {u"QCJFYE", u"QCDFYE", u"BQJFJE", u"BQDFJE", u"QMJFYE", u"QMDFYE"};
        for (int r = 0; r + 1 < rows.rowCount(); ++r) {
            const QString code = rows.text(r, u"KMBM");
            SCOPED_TRACE(code.toStdString());
            const bool debitSide = rows.text(r, u"FX") == u"借";
            const Decimal open = before.value(code) + enabling.value(code);
            const Decimal close = closing.value(code);
            // The account's direction chooses the column, not the sign of the balance. A credit
            // account at -590.50 in hledger expects 590.50 in the credit column and zero in the
            // debit one, while a debit account that is overdrawn by 50 expects -50 in its debit
            // column.
            const Decimal expected[6] = {debitSide ? open : Decimal(),    debitSide ? Decimal() : -open,
                                         debit.value(code),               -credit.value(code),
                                         debitSide ? close : Decimal(),   debitSide ? Decimal() : -close};
            for (int c = 0; c < 6; ++c) {
                EXPECT_EQ(rows.decimal(r, columns[c]), expected[c]) << QStringView(columns[c]).toString().toStdString();
                // Sums the program's own rows, to be held against its total row after the loop.
                totals[c] += rows.decimal(r, columns[c]);
            }
            // Checks the queries against each other: opening, debits and the negative credits must
            // add up to the closing, so no posting is lost or counted twice between them.
            EXPECT_EQ(open + debit.value(code) + credit.value(code), close);
        }
        // Every account hledger knows has its row.
        for (const QHash<QString, Decimal> *h : {&closing, &debit, &credit})
            for (auto it = h->cbegin(); it != h->cend(); ++it) {
                // The loop above only visits accounts the trial balance lists. This one goes the
                // other way and catches an account with a balance or movement that has no row; a
                // zero amount may be missing.
                bool found = false;
                for (int r = 0; r + 1 < rows.rowCount() && !found; ++r)
                    found = rows.text(r, u"KMBM") == it.key();
                EXPECT_TRUE(found || it.value().isZero()) << it.key().toStdString();
            }
        const int total = rows.rowCount() - 1;
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(rows.decimal(total, columns[c]), totals[c]) << QStringView(columns[c]).toString().toStdString();
        // The books balance: both period columns equal hledger's absolute movements.
        Decimal hDebit, hCredit;
        for (const Decimal &d : debit)
            hDebit += d;
        // Subtracting the negative credits gives a positive total.
        for (const Decimal &d : credit)
            hCredit -= d;
        EXPECT_EQ(rows.decimal(total, u"BQJFJE"), hDebit);
        EXPECT_EQ(rows.decimal(total, u"BQDFJE"), hCredit);
        // Holds because each voucher was closed by its balancing line. Only the movements are
        // required to balance here, as the seeded openings add up to 1510.50 debit and 1520.50
        // credit.
        EXPECT_EQ(hDebit, hCredit);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HledgerCrossCheckTest, kBothKinds, KindName);

} // namespace
