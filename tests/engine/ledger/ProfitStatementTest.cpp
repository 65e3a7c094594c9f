// The profit statement over the seeded definition: account rows by voucher placement (in the
// period, earlier in the year, transfer vouchers, a net movement against the direction) with the
// opening accumulation in the year column, zeros empty, the "=" rows cumulative.
#include "ledger/BalanceBasis.h"
#include "ledger/LedgerReports.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "engine/ledger/LedgerTestSupport.h"
#include "reports/ReportQuery.h"
#include "reports/ResultTable.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class ProfitStatementTest : public AccountSetTest {};

TEST_P(ProfitStatementTest, RowsFollowVoucherPlacementAndSubtotalsAccumulate)
{
    db().execute(QStringLiteral("delete from BM_KM"));
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, QY_FLAG) values"
                                "('5101', '5101', '产品销售收入', '5', '贷', 0, 'T'), ('5401', '5401', '产品销售成本', '5', '借', 0, 'T'),"
                                "('5501', '5501', '产品销售费用', '5', '借', 0, 'T'), ('5102', '5102', '其它业务收入', '5', '贷', 0, 'T')"));
    db().execute(QStringLiteral("insert into QCKMD_ZB(ID, RQ, SH) values('Q1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime())});
    db().execute(QStringLiteral("insert into QCKMD_MX(ID, KMID, KMBM, FL, FX, LJ_DF) values('Q1', '5101', '5101', '5', '贷', 500)"));
    PostTestVoucher(db(), "P1", QDate(2026, 3, 2), {{"5101", 0, 1000}});         // in the period
    PostTestVoucher(db(), "P2", QDate(2026, 2, 2), {{"5101", 0, 200}});          // earlier in the year
    PostTestVoucher(db(), "P3", QDate(2026, 3, 31), {{"5101", 1200, 0}}, "JZ");  // a transfer: left out
    PostTestVoucher(db(), "P4", QDate(2026, 3, 5), {{"5401", 600, 0}});
    PostTestVoucher(db(), "P5", QDate(2026, 3, 6), {{"5501", 50, 0}});
    PostTestVoucher(db(), "P6", QDate(2026, 3, 7), {{"5102", 30, 0}});           // against the direction
    PostTestVoucher(db(), "P7", QDate(2026, 4, 1), {{"5101", 0, 9}});            // after the period
    const RowSet rows = ProfitStatementRows(db(), {QDate(2026, 3, 1), QDate(2026, 3, 31)});
    ASSERT_EQ(rows.rowCount(), 16);
    // ID → BQ, LJ (kEmpty: empty).
    constexpr int kEmpty = -999999;
    const struct {
        int id, bq, lj;
    } cases[] = {
        {1, 1000, 1700}, {2, 600, 600},          {3, 50, 50},   {4, kEmpty, kEmpty}, {5, 350, 1050},
        {6, -30, -30},   {7, kEmpty, kEmpty},    {10, 320, 1020}, {14, 320, 1020},   {15, kEmpty, kEmpty},
        {16, 320, 1020},
    };
    for (const auto &c : cases) {
        const int r = c.id - 1;
        ASSERT_EQ(rows.integer(r, u"ID"), c.id);
        for (const auto &[column, value] : {std::pair{u"BQ", c.bq}, std::pair{u"LJ", c.lj}}) {
            if (value == kEmpty) {
                EXPECT_TRUE(rows.value(r, column).isNull()) << c.id;
                continue;
            }
            EXPECT_EQ(rows.decimal(r, column), Decimal(value)) << c.id;
        }
    }
    EXPECT_EQ(rows.text(15, u"XM"), QStringLiteral("五、净利润"));

    // The report frame's run shows the same rows in ID order.
    ResultTable table = MakeResultTable(ProfitStatementReport());
    ReportEnv env;
    env.db = &db();
    ReportRequest request;
    request.from = QDate(2026, 3, 1);
    request.to = QDate(2026, 3, 31);
    RunReport(ProfitStatementReport(), env, request, table);
    ASSERT_EQ(table.rowCount(), 16);
    EXPECT_EQ(table.rows().decimal(15, u"LJ"), Decimal(1020));
    EXPECT_EQ(table.rows().text(0, u"XM"), QStringLiteral("一、产品销售收入"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProfitStatementTest, kBothKinds, KindName);

} // namespace
