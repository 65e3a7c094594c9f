// Opening account balances applied in memory.
#include "ServicesTestSupport.h"

#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/OpeningBalances.h"
#include "sql/Connection.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Adds nothing to AccountSetTest. The separate name gives this suite its own tests and its own
// instantiation over kBothKinds.
class OpeningBalancesTest : public AccountSetTest {};

// The routine fills the rows this query returns, so every column checked below must be selected
// here, NC and YE included. The Z prefix keeps the list to the accounts the test inserts, and the
// row counts below depend on that. Ordering by BM puts ZK1 in row 0.
const QString kAccountSql = QStringLiteral(
    "select ID, BM, MC, CC, FX, FL, FZ_DW, FZ_BM, FZ_YG, NC_JF, NC_DF, LJ_JF, LJ_DF, NC, YE from BM_KM "
    "where BM like 'Z%' order by BM");

void addOpening(Connection &db, const QString &id, const QString &date, const QString &sh)
{
    db.execute(QStringLiteral("insert into QCKMD_ZB (ID, RQ, SH) values (?, ?, ?)"), {id, date, sh});
}

// Writes one opening line whose code and name are derived from kmid, so "K2,W01" gets the code
// "ZK2,W01". LJ_JF and LJ_DF are fixed at 1 and 2, so the sums on an account show how many lines
// reached it. An empty dwbm is stored as null.
void addLine(Connection &db, const QString &id, int xh, const QString &kmid, const QString &fl, const QString &fx,
             const char *ncJf, const char *ncDf, const char *yeJf, const char *yeDf, const QString &dwbm = {})
{
    db.execute(QStringLiteral("insert into QCKMD_MX (ID, XH, KMID, KMBM, KMMC, FL, FX, DWBM, NC_JF, NC_DF, LJ_JF, "
                              "LJ_DF, YE_JF, YE_DF) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 2, ?, ?)"),
               {id, xh, kmid, QStringLiteral("Z") + kmid, QStringLiteral("科目") + kmid, fl, fx,
                dwbm.isEmpty() ? QVariant() : QVariant(dwbm), QString::fromLatin1(ncJf), QString::fromLatin1(ncDf),
                QString::fromLatin1(yeJf), QString::fromLatin1(yeDf)});
}

// Gives -1 for an id that is not in the rows, so callers must check the result before using it as
// a row index.
int rowOfId(const RowSet &rows, const QString &id)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, u"ID") == id)
            return r;
    return -1;
}

} // namespace

// The audited opening lines of the year reach the account rows in memory: sums added, the
// balance on the line's side set when not zero (the last such line wins), category lines
// skipped, an account missing from the list appended with its auxiliary flags; other years and
// unaudited documents do not count and nothing is written back.
TEST_P(OpeningBalancesTest, OpeningBalancesApplyTheAuditedLinesOfTheYear)
{
    // CC is the level that drives the indent checked below: two blanks for K1 at level 1 and four
    // for K2 at level 2.
    db().execute(QStringLiteral("insert into BM_KM (ID, BM, MC, CC, FX, FL, NC_JF, NC_DF, LJ_JF, LJ_DF) values "
                                "('K1', 'ZK1', '现金', 1, '借', '1', 0, 0, 0, 0), "
                                "('K2', 'ZK2', '应付', 2, '贷', 'K1', 0, 0, 0, 0)"));
    addOpening(db(), QStringLiteral("QC1"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("T"));
    addLine(db(), QStringLiteral("QC1"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "100", "30", "90", "10");
    addLine(db(), QStringLiteral("QC1"), 3, QStringLiteral("K2"), QStringLiteral("K1"), QStringLiteral("贷"), "10", "50", "0", "25");
    // K2,W01 has no row in BM_KM, so this line can only show up as an appended row.
    addLine(db(), QStringLiteral("QC1"), 4, QStringLiteral("K2,W01"), QStringLiteral("K2"), QStringLiteral("贷"), "0", "8", "0", "8",
            QStringLiteral("W01"));
    // The category line, marked by FL "*". If it were applied, K9 would be appended and the row
    // count would be 4 instead of 3.
    addLine(db(), QStringLiteral("QC1"), 5, QStringLiteral("K9"), QStringLiteral("*"), QStringLiteral("借"), "1000", "0", "1000", "0");
    addOpening(db(), QStringLiteral("QC4"), QStringLiteral("2024-06-30 00:00:00"), QStringLiteral("T"));
    // Debit and credit are equal here, so the line adds 5 to both sums of K1 but brings a zero
    // balance.
    addLine(db(), QStringLiteral("QC4"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "5", "5", "0", "0");
    // Lies in the last second of 2024, so only SH "F" keeps it out. If it counted, K1 would show
    // 112 in NC_JF instead of 105.
    addOpening(db(), QStringLiteral("QC2"), QStringLiteral("2024-12-31 23:59:59"), QStringLiteral("F"));
    addLine(db(), QStringLiteral("QC2"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "7", "0", "7", "0");
    // Audited, but one second before the year begins, which tests the lower date limit.
    addOpening(db(), QStringLiteral("QC3"), QStringLiteral("2023-12-31 23:59:59"), QStringLiteral("T"));
    addLine(db(), QStringLiteral("QC3"), 1, QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("借"), "9", "0", "9", "0");

    const RowSet rows = OpenOpeningBalances(db(), kAccountSql, {}, QStringLiteral("fc"), 2024);
    ASSERT_EQ(rows.rowCount(), 3);
    const int k1 = rowOfId(rows, QStringLiteral("K1"));
    const int k2 = rowOfId(rows, QStringLiteral("K2"));
    const int aux = rowOfId(rows, QStringLiteral("K2,W01"));
    ASSERT_GE(k1, 0);
    ASSERT_GE(k2, 0);
    ASSERT_GE(aux, 0);
    EXPECT_EQ(rows.text(k1, u"MC"), QStringLiteral("  现金"));
    EXPECT_EQ(rows.text(k2, u"MC"), QStringLiteral("    应付"));
    EXPECT_EQ(rows.decimal(k1, u"NC_JF"), Dec("105"));
    EXPECT_EQ(rows.decimal(k1, u"NC_DF"), Dec("35"));
    // Two lines applied, each with 1 and 2, give 2 and 4.
    EXPECT_EQ(rows.decimal(k1, u"LJ_JF"), Dec("2"));
    EXPECT_EQ(rows.decimal(k1, u"LJ_DF"), Dec("4"));
    EXPECT_EQ(rows.decimal(k1, u"NC"), Dec("70"));   // the second line's zero balance leaves it
    // 90 minus 10 from the first line. The later line has 0 on both sides and does not reset it.
    EXPECT_EQ(rows.decimal(k1, u"YE"), Dec("80"));
    EXPECT_EQ(rows.decimal(k2, u"NC"), Dec("40"));   // credit side: credit minus debit
    EXPECT_EQ(rows.decimal(k2, u"YE"), Dec("25"));
    EXPECT_EQ(rows.text(aux, u"BM"), QStringLiteral("ZK2,W01"));
    // T because the line carries a DWBM. FZ_BM stays F because addLine sets nothing for it.
    EXPECT_EQ(rows.text(aux, u"FZ_DW"), QStringLiteral("T"));
    EXPECT_EQ(rows.text(aux, u"FZ_BM"), QStringLiteral("F"));
    EXPECT_EQ(rows.decimal(aux, u"NC"), Dec("8"));

    // With no fourth argument and year 0 the query result comes back as it is: two rows, names
    // without indent and no opening sums.
    const RowSet plain = OpenOpeningBalances(db(), kAccountSql, {}, QString(), 0);
    ASSERT_EQ(plain.rowCount(), 2);
    EXPECT_EQ(plain.text(0, u"MC"), QStringLiteral("现金"));
    EXPECT_EQ(plain.decimal(0, u"NC_JF"), Dec("0"));
    // Read from the table itself, because the sums of 105 above may exist only in the row set.
    EXPECT_EQ(db().scalar(QStringLiteral("select NC_JF from BM_KM where ID = 'K1'")).value<Decimal>(), Dec("0"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpeningBalancesTest, kBothKinds, KindName);
