/*
 * Drives the rejection report through its free functions, from a blank report to a saved and
 * reloaded one. The report is a RowSet with one row, which the functions read and change in place.
 * One test walks the sign-off steps purely in memory: DecideSignStep judges the row, and
 * PutSignature or WithdrawSignature changes it. The other finds a device, copies it into the
 * report, passes the checks and goes through the database. Both start from LoadRejectionReport
 * with id 0.
 */
#include "documents/purchase/RejectionReport.h"
#include "engine/documents/DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class RejectionReportTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be asked
        // for here before db() is used.
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both JP codes begin with SY, so that text finds two devices, while the barcode 690001
        // finds one. Only A1 carries a GHSMC, which the device test expects in the report.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JP, TM, XHGG, PZWH, GHSMC, JLDW) values "
                                    "('A1', '输液器', 'SYQ', '690001', '10ml', '械准1', '甲公司', '支'), "
                                    "('A2', '输液泵', 'SYB', '690002', '', '', '', '台')"));
        m_login = AdminLogin();
    }
    LoginContext m_login;
    MessageRecorder m_said;
};

TEST_P(RejectionReportTest, SignOffsInOrderAndOnlyTheSignerWithdraws)
{
    RowSet report = LoadRejectionReport(db(), m_login, 0);
    EXPECT_EQ(report.text(0, u"BMBM"), QStringLiteral("01"));
    const QString me = m_login.UserDisplayName;
    struct Case {
        int step;
        SignAction action;
        const char *message;
    };
    // Step 2 before step 1, an empty opinion, then a signature.
    report.setValue(0, u"YJ2", QStringLiteral("退货"));
    // YJ2 is already filled, so step 2 can only be held up by the missing signature of step 1.
    // Step 1 has no opinion yet and is stopped by that.
    for (const Case &c : {Case{2, SignAction::PreviousUnsigned, "[验收人]还没有签字！"},
                          Case{1, SignAction::NeedOpinion, "请先填写[验收人处理意见]！"}}) {
        const SignDecision d = DecideSignStep(report, c.step, me);
        EXPECT_EQ(d.action, c.action) << c.step;
        EXPECT_EQ(d.message, QString::fromUtf8(c.message));
    }
    report.setValue(0, u"YJ1", QStringLiteral("拒收"));
    // DecideSignStep only names the action; the signature gets into the row through PutSignature.
    // Signing as 张三 makes the step foreign to the logged-in user for the checks below.
    ASSERT_EQ(DecideSignStep(report, 1, me).action, SignAction::Sign);
    PutSignature(report, 1, QStringLiteral("张三"), m_login.WorkingDate);
    EXPECT_EQ(DecideSignStep(report, 3, me).message, QStringLiteral("[业务部门负责人]还没有签字！"));
    // Another person's signature stays and locks the step; the signer may withdraw his own.
    EXPECT_EQ(DecideSignStep(report, 1, me).action, SignAction::SignedByOther);
    EXPECT_FALSE(StepOpenFor(report, 1, me));
    EXPECT_EQ(DecideSignStep(report, 1, QStringLiteral("张三")).action, SignAction::Withdraw);
    PutSignature(report, 2, me, m_login.WorkingDate);
    // With step 2 signed, step 3 gets past the order check and is stopped by its own empty
    // opinion.
    EXPECT_EQ(DecideSignStep(report, 3, me).message, QStringLiteral("请先填写[质管部门负责人处理意见]！"));
    // Step 2 now bears the user's own signature, yet the empty department is reported before any
    // withdrawal is offered.
    report.setValue(0, u"BMBM", QString());
    EXPECT_EQ(DecideSignStep(report, 2, me).action, SignAction::NeedDepartment);
    report.setValue(0, u"BMBM", QStringLiteral("01"));
    WithdrawSignature(report, 2);
    EXPECT_TRUE(report.text(0, u"QZ2").isEmpty());
    // The cleared date may come back as an invalid or as a null variant; both count as empty.
    EXPECT_FALSE(report.value(0, u"RQ2").isValid() && !report.value(0, u"RQ2").isNull());
}

TEST_P(RejectionReportTest, DeviceSaveAndReload)
{
    RowSet report = LoadRejectionReport(db(), m_login, 0);
    // The checks refuse a report without device, then one with quantity 0.
    EXPECT_FALSE(CheckRejectionReport(report));
    EXPECT_TRUE(m_said.texts.contains(QStringLiteral("请先填写[器械编码]！"))) << m_said.texts.join(u'|').toStdString();
    // Without the last argument a partial text finds nothing; with it the same text matches
    // through JP.
    EXPECT_TRUE(FindReportDevices(db(), QStringLiteral("SY"), false).isEmpty());
    const RowSet found = FindReportDevices(db(), QStringLiteral("SY"), true);
    ASSERT_EQ(found.rowCount(), 2);
    for (const char *wildcard : {"%", "_", "\\"}) // match themselves, and no device holds them
        EXPECT_TRUE(FindReportDevices(db(), QString::fromLatin1(wildcard), true).isEmpty()) << wildcard;
    const RowSet byBarcode = FindReportDevices(db(), QStringLiteral("690001"), true);
    ASSERT_EQ(byBarcode.rowCount(), 1);
    SetReportDevice(report, byBarcode, 0);
    // SetReportDevice fills GJQY from the device's GHSMC and starts the quantity at 1, so the 0
    // below has to be set explicitly.
    EXPECT_EQ(report.text(0, u"GJQY"), QStringLiteral("甲公司"));
    EXPECT_EQ(report.decimal(0, u"SL"), Dec("1"));
    report.setValue(0, u"SL", DecV("0"));
    QString failed;
    // The optional second argument receives the column that failed the check.
    EXPECT_FALSE(CheckRejectionReport(report, &failed));
    EXPECT_EQ(failed, QStringLiteral("SL"));
    report.setValue(0, u"SL", DecV("3"));
    report.setValue(0, u"JSYY", QStringLiteral("包装破损"));
    ASSERT_TRUE(CheckRejectionReport(report));
    SaveRejectionReport(db(), m_login, report);
    // Saving puts the new id into the caller's row, and the second save depends on it to find the
    // record again.
    const long long id = report.integer(0, u"ID");
    ASSERT_GT(id, 0);
    // A second save updates the same row.
    report.setValue(0, u"JSYY", QStringLiteral("标签不符"));
    SaveRejectionReport(db(), m_login, report);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GSP_QXJSBGD")).toInt(), 1);
    const RowSet back = LoadRejectionReport(db(), m_login, id);
    EXPECT_EQ(back.text(0, u"JSYY"), QStringLiteral("标签不符"));
    EXPECT_EQ(back.text(0, u"CZY"), m_login.UserDisplayName);
    EXPECT_EQ(back.decimal(0, u"SL"), Dec("3"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RejectionReportTest, kBothKinds, KindName);

} // namespace
