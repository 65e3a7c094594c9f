// The maintenance plan: a new plan and its counter, lines filled from stock, the checks, the
// renumbering save, audit and cancel, and the list's delete of header and lines.
#include "gsp/MaintenancePlans.h"
#include "gsp/MaintenanceRecords.h"

#include "gsp/Registers.h"
#include "gsp/StockLines.h"
#include "services/ServiceError.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

class MaintenancePlansTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(S("insert into BM_BM(BM, MC, LX, QY_FLAG, CC) values ('01', '仓储部', '', 'T', 1)"));
        db().execute(S("insert into BM_SP(BM, MC, JLDW, LB, QY_FLAG) values ('A1', '输液器', '支', '1', 'T')"));
        for (const char *batch : {"P2", "P1", "P3"})
            db().execute(S("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, YXQZ, RKRQ) values ('01', 'K1', 'A1', ?, 1, ?, ?)"),
                         {S(batch), QDateTime(QDate(2027, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
        m_admin = BuiltInAdminLogin();
    }
    int count(const char *table) { return db().scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toInt(); }
    LoginContext m_admin;
    MessageRecorder m_said;
};

TEST_P(MaintenancePlansTest, APlanIsFilledSavedRenumberedAuditedAndDeleted)
{
    const QString number = NewMaintenancePlanNumber(db(), m_admin);
    MaintenancePlan plan = LoadMaintenancePlan(db(), m_admin, number);
    EXPECT_TRUE(plan.isNew);
    EXPECT_EQ(plan.header.text(0, u"BMMC"), S("仓储部"));
    EXPECT_EQ(plan.header.text(0, u"ZDR"), m_admin.UserDisplayName);
    ASSERT_EQ(plan.lines.rowCount(), 1); // one empty line

    // The empty line is filled first, then the batches are appended in expiry and batch order.
    StockLineConditions device;
    device.device = S("A1");
    const RowSet stock = StockBatchLines(db(), S("01"), device, QDate(2026, 3, 5));
    EXPECT_EQ(AddMaintenancePlanLines(plan, 0, stock), 0);
    ASSERT_EQ(plan.lines.rowCount(), 3);
    EXPECT_EQ(plan.lines.text(0, u"SCPH"), S("P1"));
    EXPECT_EQ(plan.lines.text(2, u"SCPH"), S("P3"));
    EXPECT_EQ(plan.lines.text(1, u"JLDW"), S("支"));
    // A line holding a device is left as it is: the batches come as new lines.
    EXPECT_EQ(AddMaintenancePlanLines(plan, 0, stock), 3);
    EXPECT_EQ(plan.lines.rowCount(), 6);
    plan.lines.removeRow(1);

    SaveMaintenancePlan(db(), m_admin, plan);
    EXPECT_FALSE(plan.isNew);
    EXPECT_NE(NewMaintenancePlanNumber(db(), m_admin), number); // the counter moved
    MaintenancePlan back = LoadMaintenancePlan(db(), m_admin, number);
    ASSERT_EQ(back.lines.rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(back.lines.integer(r, u"XH"), r + 1);

    SetMaintenancePlanAudit(db(), m_admin, back, true);
    EXPECT_TRUE(LoadMaintenancePlan(db(), m_admin, number).audited());
    SetMaintenancePlanAudit(db(), m_admin, back, false);
    EXPECT_FALSE(LoadMaintenancePlan(db(), m_admin, number).audited());
    SetMaintenancePlanAudit(db(), m_admin, back, true);

    // The list deletes an audited plan with its lines.
    const RegisterDef &list = *FindRegisterDef(S("YHJH"));
    EXPECT_TRUE(DeleteRegisterEntry(db(), list, number, &m_admin));
    EXPECT_EQ(count("GSP_YHJH_ZB"), 0);
    EXPECT_EQ(count("GSP_YHJH_MX"), 0);
}

TEST_P(MaintenancePlansTest, ChecksComeInOrderAndAnUntouchedPlanSavesItsEmptyLine)
{
    const QString number = NewMaintenancePlanNumber(db(), m_admin);
    MaintenancePlan plan = LoadMaintenancePlan(db(), m_admin, number);
    plan.header.setValue(0, u"BMBM", QString());
    EXPECT_EQ(FailingMaintenancePlanCheck(plan), S("BMBM"));
    EXPECT_EQ(m_said.texts, QStringList{S("还没有填写[部门]呢！")});
    EXPECT_THROW(SaveMaintenancePlan(db(), m_admin, plan), ServiceError);
    plan.header.setValue(0, u"BMBM", S("01"));
    plan.lines.clearRows();
    m_said.clear();
    EXPECT_EQ(FailingMaintenancePlanCheck(plan), S("lines"));
    EXPECT_EQ(m_said.texts, QStringList{S("还没有填写药品明细呢！")});
    EXPECT_EQ(count("GSP_YHJH_ZB"), 0);
    EXPECT_EQ(NewMaintenancePlanNumber(db(), m_admin), number); // nothing saved, the counter stays

    MaintenancePlan untouched = LoadMaintenancePlan(db(), m_admin, number);
    SaveMaintenancePlan(db(), m_admin, untouched);
    EXPECT_EQ(count("GSP_YHJH_MX"), 1);
}

TEST_P(MaintenancePlansTest, RecordsComeFromAPlanAgainAndAgainAndTheSaveStampsEveryRow)
{
    // A marked device is never taken from stock by conditions, but is from a plan line.
    db().execute(S("update BM_SP set BJ = '*' where BM = 'A1'"));
    StockLineConditions marked;
    marked.skipMarked = true;
    EXPECT_TRUE(StockBatchLines(db(), S("01"), marked, QDate(2026, 3, 5)).isEmpty());

    const QString number = NewMaintenancePlanNumber(db(), m_admin);
    MaintenancePlan plan = LoadMaintenancePlan(db(), m_admin, number);
    StockLineConditions device;
    device.device = S("A1");
    AddMaintenancePlanLines(plan, 0, StockBatchLines(db(), S("01"), device, QDate(2026, 3, 5)));
    SaveMaintenancePlan(db(), m_admin, plan);
    // P1 lies in a second warehouse too, with nothing left: any quantity counts.
    db().execute(S("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, DWMC) values ('01', 'K2', 'A1', 'P1', 0, '乙公司')"));

    RowSet rows = LoadMaintenanceRecords(db(), 0);
    ASSERT_EQ(rows.rowCount(), 1);
    for (int use = 0; use < 2; ++use) // the same plan twice adds its rows twice
        FillStockLines(rows, 0, MaintenancePlanStock(db(), number, S("01")), MaintenanceRecordDefaults());
    ASSERT_EQ(rows.rowCount(), 8);
    EXPECT_EQ(rows.text(0, u"SCPH"), S("P1"));
    EXPECT_EQ(rows.text(1, u"GHQY"), S("乙公司"));
    EXPECT_EQ(rows.text(0, u"YH_WG"), S("合格"));
    EXPECT_EQ(rows.text(0, u"YH_ZL"), S("无异常"));
    EXPECT_EQ(rows.text(0, u"YH_CL"), S("继续销售"));
    EXPECT_EQ(count("GSP_YHJH_MX"), 3); // nothing written back to the plan

    rows.appendRow(); // a row without a device is not stored
    LoginContext clerk = m_admin;
    clerk.UserDisplayName = S("李四");
    const QDateTime day(QDate(2026, 3, 6), QTime(0, 0));
    EXPECT_EQ(SaveMaintenanceRecords(db(), clerk, rows, S("01"), S("仓储部"), day), 8);
    EXPECT_EQ(count("GSP_YHJL"), 8);
    EXPECT_EQ(db().scalar(S("select count(*) from GSP_YHJL where YHR = ? and BMBM = '01' and BMMC = ? and RQ = ?"),
                          {S("李四"), S("仓储部"), day})
                  .toInt(),
              8);

    // One row edited from the list takes the user who saves it.
    const long long id = rows.integer(0, u"ID");
    RowSet one = LoadMaintenanceRecords(db(), id);
    one.setValue(0, u"YH_CS", S("除尘"));
    SaveMaintenanceRecords(db(), m_admin, one, S("01"), S("仓储部"), day);
    EXPECT_EQ(count("GSP_YHJL"), 8);
    EXPECT_EQ(db().scalar(S("select YHR from GSP_YHJL where ID = ?"), {id}).toString(), m_admin.UserDisplayName);

    // A stored row taken out in the editor goes with the save, in its transaction.
    RowSet none = LoadMaintenanceRecords(db(), id);
    none.removeRow(0);
    EXPECT_EQ(SaveMaintenanceRecords(db(), m_admin, none, S("01"), S("仓储部"), day, {id}), 0);
    EXPECT_EQ(count("GSP_YHJL"), 7);
    one = LoadMaintenanceRecords(db(), id);
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.integer(0, u"ID"), 0); // gone: a blank row
    one.setValue(0, u"SPBM", S("A1"));
    SaveMaintenanceRecords(db(), m_admin, one, S("01"), S("仓储部"), day);
    EXPECT_EQ(count("GSP_YHJL"), 8);
    RegisterQuery q;
    q.from = q.to = day.date();
    EXPECT_EQ(ListRegister(db(), *FindRegisterDef(S("YHJL")), m_admin, q).rowCount(), 8);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, MaintenancePlansTest, kBothKinds, KindName);
