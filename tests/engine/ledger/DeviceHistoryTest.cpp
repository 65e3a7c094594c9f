/*
 * Seeds purchase, sales and stock rows directly in the tables and checks what the device history
 * queries return for them. The fixture writes document headers and lines with simple amounts,
 * builds a query for the first half of 2026 and reduces a result to its document IDs, so that one
 * comparison covers selection, order and the closing total row. The same data is read under
 * different logins to show how department scope narrows the rows. The last two tests cover the
 * spread of stock over departments and warehouses and the device search by code or other columns.
 */
#include "context/LoginContext.h"
#include "master/DeviceHistory.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Holds two logins: admin has only a name, while clerk also carries a department scope, written as
// a quoted SQL-style list.
class DeviceHistoryTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        admin.UserLoginName = QStringLiteral("admin");
        clerk.UserLoginName = QStringLiteral("clerk");
        clerk.UserQX_BM = QStringLiteral("'01'");
    }
    // Inserts one document header. The table name is spliced into the statement because a
    // placeholder can't stand for it; the values are bound. Pass "T" in sh for an audited document
    // and "F" for one still waiting.
    void header(const char *table, const char *id, const char *rq, const char *dept, const char *partner, const char *sh)
    {
        db().execute(QStringLiteral("insert into %1 (ID, RQ, BMBM, BMMC, DWMC, SH, JBRMC) values (?, ?, ?, ?, ?, ?, '张三')")
                         .arg(QString::fromLatin1(table)),
                     {QString::fromLatin1(id), QString::fromLatin1(rq), QString::fromLatin1(dept),
                      QStringLiteral("部门") + QString::fromLatin1(dept), QString::fromUtf8(partner), QString::fromLatin1(sh)});
    }
    // Inserts the single line of a document, with XH fixed at 1. The price is 2 and SE is 1, so a
    // quantity of 10 gives JE 20 and HJ 21, and SE totals count the lines. A null batch is stored
    // as SQL NULL.
    void line(const char *table, const char *id, const char *device, const char *batch, int sl, const char *store = "01")
    {
        db().execute(QStringLiteral("insert into %1 (ID, XH, SPBM, SCPH, SL, DJ, JE, SE, HJ, CKBM) values (?, 1, ?, ?, ?, 2, ?, 1, ?, ?)")
                         .arg(QString::fromLatin1(table)),
                     {QString::fromLatin1(id), QString::fromLatin1(device),
                      batch ? QVariant(QString::fromLatin1(batch)) : QVariant(), sl, sl * 2, sl * 2 + 1,
                      QString::fromLatin1(store)});
    }
    // Leaves batch, department, store and the rest at their defaults; tests narrow the copy they
    // get.
    DeviceHistoryQuery query(const char *device)
    {
        DeviceHistoryQuery q;
        q.device = QString::fromLatin1(device);
        q.from = QDate(2026, 1, 1);
        q.to = QDate(2026, 6, 30);
        return q;
    }
    // Keeps the row order and includes the total row, so expected lists must end with
    // kHistoryTotalId.
    QStringList ids(const RowSet &rows)
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"ID");
        return out;
    }
    LoginContext admin, clerk;
};

// RK1, RK2 and RK5 qualify; RK3 is unaudited and RK4 is for another device. Quantities 10 + 5 + 1
// give 16, JE is twice that, 32, SE is 3 for three lines, and HJ is 35.
TEST_P(DeviceHistoryTest, PurchaseHistoryListsAuditedLinesNewestFirstWithTotals)
{
    header("RKD_ZB", "RK1", "2026-03-01 00:00:00", "01", "甲供货商", "T");
    line("RKD_MX", "RK1", "SP1", "B2026A", 10);
    header("RKD_ZB", "RK2", "2026-06-30 00:00:00", "02", "乙供货商", "T");
    line("RKD_MX", "RK2", "SP1", "C01", 5, "02");
    header("RKD_ZB", "RK3", "2026-04-01 00:00:00", "01", "甲供货商", "F"); // waits for audit
    line("RKD_MX", "RK3", "SP1", "B2026B", 7);
    header("RKD_ZB", "RK4", "2026-04-02 00:00:00", "01", "甲供货商", "T");
    line("RKD_MX", "RK4", "SP2", "B1", 3);
    header("RKD_ZB", "RK5", "2026-05-01 00:00:00", "0101", "丙供货商", "T");
    line("RKD_MX", "RK5", "SP1", nullptr, 1);

    RowSet rows = PurchaseHistory(db(), admin, query("SP1"));
    EXPECT_EQ(ids(rows), (QStringList{QStringLiteral("RK2"), QStringLiteral("RK5"), QStringLiteral("RK1"), kHistoryTotalId}));
    // The total is the last row, after the documents.
    const int t = rows.rowCount() - 1;
    EXPECT_EQ(rows.decimal(t, u"SL"), Decimal(16));
    EXPECT_EQ(rows.decimal(t, u"JE"), Decimal(32));
    EXPECT_EQ(rows.decimal(t, u"SE"), Decimal(3));
    EXPECT_EQ(rows.decimal(t, u"HJ"), Decimal(35));
    EXPECT_EQ(rows.text(0, u"DWMC"), QStringLiteral("乙供货商"));

    DeviceHistoryQuery q = query("SP1");
    // The batch filter is a pattern: B2026A matches, C01 doesn't, and neither does RK5 with its
    // NULL batch.
    q.batch = QStringLiteral("B2026%");
    EXPECT_EQ(ids(PurchaseHistory(db(), admin, q)), (QStringList{QStringLiteral("RK1"), kHistoryTotalId}));
    q = query("SP1");
    q.dept = QStringLiteral("01"); // departments beginning with the code
    EXPECT_EQ(ids(PurchaseHistory(db(), admin, q)), (QStringList{QStringLiteral("RK5"), QStringLiteral("RK1"), kHistoryTotalId}));
    q = query("SP1");
    // The store is a column of the line, not of the header; only RK2's line was written with store
    // 02.
    q.store = QStringLiteral("02");
    EXPECT_EQ(ids(PurchaseHistory(db(), admin, q)), (QStringList{QStringLiteral("RK2"), kHistoryTotalId}));
    // The user's department scope applies to "%".
    EXPECT_EQ(ids(PurchaseHistory(db(), clerk, query("SP1"))), (QStringList{QStringLiteral("RK1"), kHistoryTotalId}));
    // This login has no department scope and sees no documents. The admin login has none either
    // yet sees them all, so the user name makes the difference. RK5 in department 0101 was also
    // missing for clerk: the scope matches whole codes, unlike the prefix filter above.
    LoginContext none;
    none.UserLoginName = QStringLiteral("nobody");
    EXPECT_EQ(ids(PurchaseHistory(db(), none, query("SP1"))), QStringList{kHistoryTotalId});
    // A device never received: only the total row, with zero sums.
    rows = PurchaseHistory(db(), admin, query("SP9"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.decimal(0, u"SL"), Decimal(0));

    // Read again because the previous query replaced the rows.
    rows = PurchaseHistory(db(), admin, query("SP1"));
    // The filter returns row indexes, not rows. A partner text drops the total row as well, while
    // an empty text keeps every row including the total.
    EXPECT_EQ(FilterHistoryByPartner(rows, QStringLiteral("乙")), QList<int>{0});
    EXPECT_EQ(FilterHistoryByPartner(rows, QString()).size(), rows.rowCount());
}

// The query ends on 30 June. A sale at 15:00 that day counts and one at midnight on 1 July
// doesn't, so the upper bound is the start of the following day, exclusive.
TEST_P(DeviceHistoryTest, SalesHistoryRunsToTheEndOfTheToDate)
{
    header("XSD_ZB", "XS1", "2026-06-30 15:00:00", "01", "客户甲", "T");
    line("XSD_MX", "XS1", "SP1", "B1", 2);
    header("XSD_ZB", "XS2", "2026-07-01 00:00:00", "01", "客户乙", "T");
    line("XSD_MX", "XS2", "SP1", "B1", 2);
    EXPECT_EQ(ids(SalesHistory(db(), admin, query("SP1"))), (QStringList{QStringLiteral("XS1"), kHistoryTotalId}));
}

// Batches of one warehouse are added up: 5 + 3 gives 8 for warehouse 01. The negative quantity in
// warehouse 02 must stay visible as its own row.
TEST_P(DeviceHistoryTest, StockSpreadPerDepartmentAndWarehouse)
{
    // The stock rows below carry no department name, so the expected 一部 can only come from this
    // table.
    db().execute(QStringLiteral("insert into BM_BM (BM, MC, QY_FLAG) values ('01', '一部', 'T'), ('02', '二部', 'T')"));
    // Each row gives department, warehouse code, warehouse name, batch and quantity; the quantity
    // is turned into a number when bound.
    const char *rows[][5] = {
        {"01", "01", "一号库", "B1", "5"}, {"01", "01", "一号库", "B2", "3"}, {"01", "02", "二号库", "B1", "-1"},
        {"02", "03", "三号库", "B1", "4"},
    };
    for (const auto &r : rows)
        db().execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL) "
                                    "values (?, ?, ?, 'SP1', ?, '', '', '', ?)"),
                     {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromUtf8(r[2]),
                      QString::fromLatin1(r[3]), QString::fromLatin1(r[4]).toInt()});
    RowSet spread = StockSpread(db(), admin, QStringLiteral("SP1"), QStringLiteral("01"));
    ASSERT_EQ(spread.rowCount(), 2);
    EXPECT_EQ(spread.text(0, u"BMMC"), QStringLiteral("一部"));
    EXPECT_EQ(spread.decimal(0, u"KCSL"), Decimal(8));
    EXPECT_EQ(spread.decimal(1, u"KCSL"), Decimal(-1));
    // Across all departments there are three department and warehouse pairs. The clerk's scope
    // leaves the two of department 01, until the SEE_ALL_KC right lifts that limit.
    EXPECT_EQ(StockSpread(db(), admin, QStringLiteral("SP1"), QStringLiteral("%")).rowCount(), 3);
    EXPECT_EQ(StockSpread(db(), clerk, QStringLiteral("SP1"), QStringLiteral("%")).rowCount(), 2);
    LoginContext seesAll = clerk;
    seesAll.UserQX_QT = QStringLiteral("'SEE_ALL_KC'");
    EXPECT_EQ(StockSpread(db(), seesAll, QStringLiteral("SP1"), QStringLiteral("%")).rowCount(), 3);
}

// With the flag false only the device code is matched; with it true, 6901 is found through TM and
// "sy" through JP, regardless of case. As a wildcard "Y%" would also match SYQ, so the single hit
// shows that the percent sign is escaped.
TEST_P(DeviceHistoryTest, FindingTheDeviceOfTheCodeBox)
{
    db().execute(QStringLiteral("insert into BM_SP (BM, MC, TM, JP, LB) values ('SP1', '注射器', '6901', 'ZSQ', '01'), "
                                "('SP2', '输液器', '6902', 'SYQ', '01'), ('SP3', '输液%', '6903', 'SY%', '02')"));
    EXPECT_EQ(FindSpreadDevices(db(), QStringLiteral("SP2"), false).rowCount(), 1);
    EXPECT_EQ(FindSpreadDevices(db(), QStringLiteral("6901"), false).rowCount(), 0);
    EXPECT_EQ(FindSpreadDevices(db(), QStringLiteral("6901"), true).text(0, u"BM"), QStringLiteral("SP1"));
    EXPECT_EQ(FindSpreadDevices(db(), QStringLiteral("sy"), true).rowCount(), 2);
    EXPECT_EQ(FindSpreadDevices(db(), QStringLiteral("Y%"), true).rowCount(), 1); // typed "%" matches itself
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceHistoryTest, kBothKinds, KindName);
