// Key maintenance varieties: the generation's department rules, the list joined to the device,
// and the reminder settings written only when both days are integers.
#include "gsp/Registers.h"
#include "gsp/ReminderSettings.h"

#include "base/IniFile.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The tests generate key maintenance rows per department from the device table and read them back
// through the register functions, on both database kinds. The fixture seeds departments and
// devices that each differ in one rule of the generation, so the returned counts show which rule
// applied. A separate test needs no database: it writes reminder settings to an ini file in a
// temporary folder and checks that a bad value leaves the file without its section.
QString S(const char *text) { return QString::fromUtf8(text); }

class KeyVarietiesTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Department codes nest by prefix: 0101 lies below 01, while 02 stands apart.
        db().execute(S("insert into BM_BM(BM, MC, LX, QY_FLAG, CC) values ('01', '仓储部', '', 'T', 1), "
                       "('0101', '一库', '', 'T', 2), ('02', '门店', '', 'T', 1)"));
        // A1 and A2 carry the maintenance kind that is generated, A3 another one. A2 is also
        // marked, out of use and without a YXQX value, so its row shows that none of these keeps a
        // device out.
        db().execute(S("insert into BM_SP(BM, MC, XHGG, YXQX, BYFS, BJ, LB, QY_FLAG) values "
                       "('A1', '输液器', '10ml', 365, '重点养护', '', '1', 'T'), "
                       "('A2', '输液泵', '', null, '重点养护', '*', '1', 'F'), "
                       "('A3', '纱布', '', 730, '常规养护', '', '1', 'T')"));
        m_admin = BuiltInAdminLogin();
    }
    // Matches the department code exactly, so a row of 0101 is not listed for 01. The sort lets
    // callers compare whole lists.
    QStringList devices(const QString &dept)
    {
        const RowSet rows = db().select(S("select SPBM from GSP_ZDYHPZ where BMBM = ? order by SPBM"), {dept});
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"SPBM");
        return out;
    }
    LoginContext m_admin;
};

TEST_P(KeyVarietiesTest, GenerationAddsKeyDevicesMissingInTheDepartmentOrBelow)
{
    // A row of A1 in the sub-department counts as present for 01, not for 02.
    db().execute(S("insert into GSP_ZDYHPZ(BMBM, BMMC, SPBM, SPMC) values ('0101', '一库', 'A1', '输液器')"));
    // A1 is already present below 01 and A3 is of the other kind, which leaves A2 alone: 1 row.
    // For 02 nothing is present yet, so A1 and A2 give 2.
    EXPECT_EQ(GenerateKeyVarieties(db(), m_admin, S("01")), 1);
    EXPECT_EQ(devices(S("01")), QStringList{S("A2")}); // out of use and marked devices are not left out
    EXPECT_EQ(GenerateKeyVarieties(db(), m_admin, S("02")), 2);
    EXPECT_EQ(devices(S("02")), (QStringList{S("A1"), S("A2")}));
    EXPECT_EQ(GenerateKeyVarieties(db(), m_admin, S("02")), 0); // again: nothing

    const RowSet row = db().select(S("select * from GSP_ZDYHPZ where BMBM = '02' and SPBM = 'A1'"));
    EXPECT_EQ(row.text(0, u"BMMC"), S("门店"));
    EXPECT_EQ(row.text(0, u"SPMC"), S("输液器"));
    EXPECT_EQ(row.text(0, u"XHGG"), S("10ml"));
    EXPECT_EQ(row.text(0, u"YXQX"), S("365"));
    // The date comes from the login's working date, not from the clock.
    EXPECT_EQ(row.dateTime(0, u"QDRQ").date(), m_admin.WorkingDate);
    for (const char *c : {"YHR", "SHR", "CZY"})
        EXPECT_EQ(row.text(0, QString::fromLatin1(c)), m_admin.UserDisplayName) << c;
    EXPECT_TRUE(row.text(0, u"QDLY").isEmpty());

    // A generated row lacks the reason and the points: the dialog's checks ask for them.
    const RegisterDef &def = *FindRegisterDef(S("ZDYHPZ"));
    const RowSet entry = LoadRegisterEntry(db(), def, m_admin, row.integer(0, u"ID"));
    MessageRecorder said;
    EXPECT_EQ(FailingRegisterCheck(def, entry), S("QDLY"));

    // The list shows rows of existing devices only.
    db().execute(S("insert into GSP_ZDYHPZ(BMBM, SPBM, QDRQ) values ('02', 'GONE', ?)"),
                 {QDateTime(m_admin.WorkingDate, QTime(0, 0))});
    RegisterQuery q;
    // The range is the single working day that the generated rows and the GONE row share, so only
    // the missing device can keep GONE off the list.
    q.from = q.to = m_admin.WorkingDate;
    q.dept = S("02");
    EXPECT_EQ(ListRegister(db(), def, m_admin, q).rowCount(), 2);
}

TEST_P(KeyVarietiesTest, AFailingGenerationStoresNothing)
{
    // The database refuses one of the new rows: none of them is stored.
    if (GetParam() == DBKind::File)
        db().execute(S("create trigger refuse_A2 before insert on GSP_ZDYHPZ when new.SPBM = 'A2' "
                       "begin select raise(abort, 'refused'); end"));
    else
        db().execute(S("alter table GSP_ZDYHPZ add constraint refuse_A2 check (SPBM <> 'A2')"));
    // The refusal hits A2 only. A1 would be accepted, so the empty list below shows that the
    // generation stores all its rows or none.
    EXPECT_THROW(GenerateKeyVarieties(db(), m_admin, S("01")), DbError);
    EXPECT_TRUE(devices(S("01")).isEmpty());
}

// The result names the first failing field: 1 for the plan day, 2 for the repair day, 0 when the
// settings were written.
TEST(ReminderSettings, BothDaysMustBeIntegersBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Default.ini")));
    const GspReminderSettings defaults = ReadGspReminderSettings(ini);
    EXPECT_FALSE(defaults.executePlan);
    EXPECT_FALSE(defaults.executeRepair);
    EXPECT_EQ(defaults.planDay, S("1"));
    EXPECT_EQ(defaults.repairDay, S("15"));

    MessageRecorder said;
    GspReminderSettings s;
    s.executePlan = true;
    s.planDay = S("5a");
    EXPECT_EQ(WriteGspReminderSettings(ini, s), 1);
    EXPECT_EQ(said.texts, QStringList{S("[养护计划制作日期]不是合法的整数！")});
    s.planDay = S("5");
    // An empty day counts as no integer. The plan day is valid by now, so the check moves on to
    // the second field.
    s.repairDay = S("");
    said.clear();
    EXPECT_EQ(WriteGspReminderSettings(ini, s), 2);
    EXPECT_EQ(said.texts, QStringList{S("[养护计划执行日期]不是合法的整数！")});
    // The valid plan day was not written ahead of the failing repair day: the section does not
    // exist at all.
    EXPECT_FALSE(ini.sectionExists(S("GSP")));

    s.repairDay = S("20");
    EXPECT_EQ(WriteGspReminderSettings(ini, s), 0);
    // A second object on the same path reads what reached the disk, not values held by the first
    // one.
    IniFile again(dir.filePath(QStringLiteral("Default.ini")));
    EXPECT_TRUE(again.readBool(S("GSP"), S("ExecutePlan")));
    // The fallback is true, so false can only come from a stored key; without it a missing key
    // could pass unnoticed.
    EXPECT_FALSE(again.readBool(S("GSP"), S("ExecuteRepair"), true));
    EXPECT_EQ(again.readString(S("GSP"), S("Plan_Alert_Days")), S("5"));
    EXPECT_EQ(again.readString(S("GSP"), S("Repair_Alert_Days")), S("20"));
}

} // namespace

// Only the TEST_P cases run once per database kind; the ReminderSettings test is a plain TEST and
// runs once.
INSTANTIATE_TEST_SUITE_P(Kinds, KeyVarietiesTest, kBothKinds, KindName);
