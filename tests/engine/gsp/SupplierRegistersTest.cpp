// The supplier staff and supplier varieties registers: the supplier and device lookups, the staff
// names a supplier offers, the list's filters and the audit toggle that leaves the row editable.
#include "gsp/Registers.h"

#include "services/ServiceError.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

// The shared rows cover partners and devices in use and out of use, because the two lookups treat
// these differently.
class SupplierRegistersTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // All three pinyin codes contain GH, so a search for GH that gives only G01 and G02 shows
        // that partners out of use are left out. Each phone and mobile number is different, which
        // lets a fragment point to one partner.
        db().execute(S("insert into BM_WLDW(BM, MC, JP, DH, SJ, DWLX, QY_FLAG) values "
                       "('G01', '甲供货', 'JGH', '0571-8800', '13900001111', 1, 'T'), "
                       "('G02', '乙供货', 'YGH', '0571-9900', '13700002222', 1, 'T'), "
                       "('G09', '停用供货', 'TYGH', '0571-7700', '13500003333', 1, 'F')"));
        db().execute(S("insert into BM_SP(BM, MC, JP, TM, XHGG, CLMC, ZCZH, SCCJ, PZWH, LB, QY_FLAG) values "
                       "('A1', '输液器', 'SYQ', '690001', '10ml', 'PVC', '械注1', '甲厂', '准1', '1', 'T'), "
                       "('A2', '输液泵', 'SYB', '690002', '', '', '', '', '', '1', 'F')"));
        m_admin = BuiltInAdminLogin();
    }
    // Saves a new entry with the given columns over its defaults and returns its id. It does not
    // run the register's checks, so a test may store an entry with required columns still empty.
    long long save(const RegisterDef &def, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        RowSet e = LoadRegisterEntry(db(), def, m_admin, 0);
        for (const auto &[column, value] : values)
            e.setValue(0, QString::fromLatin1(column), value);
        SaveRegisterEntry(db(), def, m_admin, e);
        return RegisterEntryId(def, e);
    }
    const RegisterDef &staff() { return *FindRegisterDef(QStringLiteral("RYZZ")); }
    const RegisterDef &varieties() { return *FindRegisterDef(QStringLiteral("JYPZ")); }
    LoginContext m_admin;
    MessageRecorder m_said;
};

TEST_P(SupplierRegistersTest, TheSupplierLookupFindsPartnersInUseByCodePinyinAndPhones)
{
    struct Case {
        const char *text;
        QStringList codes;
    } const cases[] = {
        {"G01", {S("G01")}},
        {"GH", {S("G01"), S("G02")}},  // pinyin contains
        {"9900", {S("G02")}},          // phone
        {"0001111", {S("G01")}},       // mobile
        {"G09", {}},                   // out of use
        {"7700", {}},
        {"%", {}},                     // a wildcard matches literally
    };
    // The codes are compared as a list, which fixes their order as well as which partners are
    // found.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const RowSet found = FindRegisterPartners(db(), S(c.text));
        QStringList codes;
        for (int r = 0; r < found.rowCount(); ++r)
            codes << found.text(r, u"BM");
        EXPECT_EQ(codes, c.codes);
    }
    RowSet entry = LoadRegisterEntry(db(), staff(), m_admin, 0);
    FillRegisterPartner(staff(), entry, FindRegisterPartners(db(), S("G02")), 0);
    EXPECT_EQ(entry.text(0, u"DWBM"), S("G02"));
    EXPECT_EQ(entry.text(0, u"DWMC"), S("乙供货"));
    // Row -1 of an empty set stands for no match. Code and name must both become null, or the
    // entry would keep the partner chosen before under a text that no longer fits.
    FillRegisterPartner(staff(), entry, RowSet(), -1); // a typed text without match empties it
    EXPECT_TRUE(entry.value(0, u"DWBM").isNull());
    EXPECT_TRUE(entry.value(0, u"DWMC").isNull());
}

TEST_P(SupplierRegistersTest, TheDeviceLookupCopiesTheApprovalNumberTypedOrPicked)
{
    struct Case {
        const char *text;
        bool typed;
        QStringList codes;
    } const cases[] = {
        {"A1", false, {S("A1")}}, {"690001", true, {S("A1")}}, {"690001", false, {}},
        {"SY", true, {S("A1"), S("A2")}}, // out of use devices are found as well
        {"输液", true, {S("A1"), S("A2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.typed ? " typed" : " picked"));
        const RowSet found = FindRegisterDevices(db(), S(c.text), c.typed);
        QStringList codes;
        for (int r = 0; r < found.rowCount(); ++r)
            codes << found.text(r, u"BM");
        EXPECT_EQ(codes, c.codes);
    }
    RowSet entry = LoadRegisterEntry(db(), varieties(), m_admin, 0);
    FillRegisterDevice(varieties(), entry, FindRegisterDevices(db(), S("A1"), false), 0);
    // All seven values come from the device's row in BM_SP, so the user need not type the approval
    // number PZWH again.
    for (const auto &[column, value] : {std::pair{"SPBM", "A1"}, {"SPMC", "输液器"}, {"XHGG", "10ml"}, {"CLMC", "PVC"},
                                        {"ZCZH", "械注1"}, {"SCCJ", "甲厂"}, {"PZWH", "准1"}})
        EXPECT_EQ(entry.text(0, QString::fromLatin1(column)), S(value)) << column;
}

TEST_P(SupplierRegistersTest, StaffNamesFollowTheSupplierAndTheListsFilter)
{
    // The same person is stored twice for G01: the names offered must show 张三 once, while the list
    // further down must show both rows.
    save(staff(), {{"DWBM", S("G01")}, {"DWMC", S("甲供货")}, {"XM", S("张三")}});
    save(staff(), {{"DWBM", S("G01")}, {"DWMC", S("甲供货")}, {"XM", S("张三")}});
    save(staff(), {{"DWBM", S("G01")}, {"DWMC", S("甲供货")}, {"XM", S("李四")}});
    save(staff(), {{"DWBM", S("G02")}, {"DWMC", S("乙供货")}, {"XM", S("王五")}});
    EXPECT_EQ(SupplierStaffNames(db(), S("G01")), (QStringList{S("张三"), S("李四")})); // in the order kept
    EXPECT_EQ(SupplierStaffNames(db(), S("G02")), QStringList{S("王五")});
    // Without a supplier there is nobody to offer, and not the staff of all suppliers.
    EXPECT_TRUE(SupplierStaffNames(db(), QString()).isEmpty());

    // Lists a register with the given filter texts and no dates, and returns one telling column
    // for each row: the name for staff, the device code for varieties.
    auto listed = [&](const RegisterDef &def, const QStringList &filters) {
        RegisterQuery q;
        q.filterTexts = filters;
        const RowSet rows = ListRegister(db(), def, m_admin, q);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, def.code == u"RYZZ" ? u"XM" : u"SPBM");
        return out;
    };
    // Both empty: all rows in the order of entry; the supplier equal, the name contained.
    EXPECT_EQ(listed(staff(), {QString(), QString()}), (QStringList{S("张三"), S("张三"), S("李四"), S("王五")}));
    // Both filters have to hold together. 三 is found inside 张三, and the supplier's code is given
    // in full.
    EXPECT_EQ(listed(staff(), {S("G01"), S("三")}), (QStringList{S("张三"), S("张三")}));
    // G0 is the beginning of both codes and still finds nothing, as a supplier is compared whole.
    EXPECT_EQ(listed(staff(), {S("G0"), QString()}), QStringList());

    // Varieties allow duplicates and filter by supplier and device.
    for (const char *supplier : {"G01", "G01", "G02"})
        save(varieties(), {{"DWBM", S(supplier)}, {"SPBM", S("A1")}, {"SPMC", S("输液器")}});
    // A2 is stored once and for G02 only, so the cases below can tell the device filter from the
    // supplier filter.
    save(varieties(), {{"DWBM", S("G02")}, {"SPBM", S("A2")}, {"SPMC", S("输液泵")}});
    EXPECT_EQ(listed(varieties(), {S("G01"), S("A1")}), (QStringList{S("A1"), S("A1")}));
    EXPECT_EQ(listed(varieties(), {S("G02"), QString()}), (QStringList{S("A1"), S("A2")}));
    EXPECT_EQ(listed(varieties(), {QString(), S("A2")}), QStringList{S("A2")});
    // The operator was not among the values given to save(), so the name must have come from the
    // login.
    EXPECT_EQ(db().scalar(S("select CZY from GSP_JYPZ where SPBM = 'A2'")).toString(), m_admin.UserDisplayName);
}

// Takes one row through audit, edit, withdrawal, second audit and deletion. The steps build on one
// another, each starting from the state the last one left.
TEST_P(SupplierRegistersTest, TheAuditTogglesWithoutLockingTheRow)
{
    const long long id = save(staff(), {{"DWBM", S("G01")}, {"DWMC", S("甲供货")}, {"XM", S("张三")}});
    // A set working date shows that the audit is dated by the login and not by the clock.
    m_admin.WorkingDate = QDate(2026, 3, 5);
    // The result is the new state: true when the audit was set, false when it was taken back.
    EXPECT_TRUE(ToggleRegisterAudit(db(), staff(), m_admin, id));
    RowSet row = db().select(S("select SHR, SHRQ from GSP_RYZZ where ID = ?"), {id});
    EXPECT_EQ(row.text(0, u"SHR"), m_admin.UserDisplayName);
    EXPECT_EQ(row.dateTime(0, u"SHRQ").date(), QDate(2026, 3, 5));

    // An audited row is edited and saved as any other and keeps its audit; it may be deleted.
    RowSet entry = LoadRegisterEntry(db(), staff(), m_admin, id);
    entry.setValue(0, u"ZW", S("业务员"));
    SaveRegisterEntry(db(), staff(), m_admin, entry);
    // Saving writes the edited entry without wiping out SHR, which a save of all columns from an
    // older entry could do.
    EXPECT_EQ(db().scalar(S("select SHR from GSP_RYZZ where ID = ?"), {id}).toString(), m_admin.UserDisplayName);

    // Taking the audit back empties name and date together, and the position entered in between
    // stays.
    EXPECT_FALSE(ToggleRegisterAudit(db(), staff(), m_admin, id));
    row = db().select(S("select SHR, SHRQ, ZW from GSP_RYZZ where ID = ?"), {id});
    EXPECT_TRUE(row.value(0, u"SHR").isNull());
    EXPECT_TRUE(row.value(0, u"SHRQ").isNull());
    EXPECT_EQ(row.text(0, u"ZW"), S("业务员"));

    // The audit is set once more so that the deletion is tried on an audited row. After that the
    // id no longer exists, and toggling it has to throw instead of passing unnoticed.
    EXPECT_TRUE(ToggleRegisterAudit(db(), staff(), m_admin, id));
    EXPECT_TRUE(DeleteRegisterEntry(db(), staff(), id));
    EXPECT_THROW(ToggleRegisterAudit(db(), staff(), m_admin, id), ServiceError);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, SupplierRegistersTest, kBothKinds, KindName);
