// The code lookups of the document windows on both kinds: names of employees and departments,
// device and partner rows, the warehouses of a department in use (an empty QY_FLAG counts), the
// business scopes, the categories in use and the device's shelf position.
#include "master/CodeLookups.h"
#include "master/Devices.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Seeds one small set of master rows before each test. The mix of set, cleared and null flags lets
// a single seed cover both the rows a lookup must return and those it must leave out.
class CodeLookupsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here; otherwise the inserts would run without a prepared account set.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_YG(BM, MC) values('0101', '张三'), ('0102', null)"));
        db().execute(QStringLiteral("insert into BM_BM(BM, MC) values('01', '采购部')"));
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JLDW, FY, HWBH) values('A1', '输液器', '支', 1.5, 'H-1')"));
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, QY_FLAG) values('S1', '甲', 'T'), ('S2', '乙', 'F'), "
                                    "('S3', '丙', null)"));
        // Code 02 goes in before 01, so a result of 01, 02 shows that the lookup sorts.
        db().execute(QStringLiteral("insert into BM_CK(BMBM, BM, MC, QY_FLAG) values('01', '02', '二库', 'T'), "
                                    "('01', '01', '一库', null), ('01', '03', '停用', 'F'), ('02', '04', '别部', 'T')"));
        // The table is emptied first because the scope test compares the complete list of codes.
        db().execute(QStringLiteral("delete from BM_JYFW"));
        db().execute(QStringLiteral("insert into BM_JYFW(BM, MC) values('02', '二类'), ('01', '一类')"));
        db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, CC, QY_FLAG) values('02', '耗材', 1, 'T'), "
                                    "('01', '设备', 1, 'T'), ('0101', '停用类', 2, 'F')"));
    }
};

TEST_P(CodeLookupsTest, NamesAreNullOnlyForMissingCodes)
{
    const struct {
        QVariant (*lookup)(Connection &, const QString &);
        const char *code;
        // Validity is checked apart from the text because an invalid QVariant also converts to an
        // empty string. Employee 0102 has a null name and gives a valid value; 0199 has no row and
        // gives an invalid one.
        bool valid;
        const char *name;
    } cases[] = {
        {EmployeeName, "0101", true, "张三"},
        {EmployeeName, "0102", true, ""}, // the row is there, its name is not
        {EmployeeName, "0199", false, ""},
        {DepartmentName, "01", true, "采购部"},
        {DepartmentName, "09", false, ""},
    };
    for (const auto &c : cases) {
        const QVariant v = c.lookup(db(), QString::fromLatin1(c.code));
        EXPECT_EQ(v.isValid(), c.valid) << c.code;
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.name)) << c.code;
    }
    EXPECT_EQ(DeviceName(db(), QStringLiteral("A1")), QStringLiteral("输液器"));
    EXPECT_TRUE(DeviceName(db(), QStringLiteral("ZZ")).isEmpty());
}

TEST_P(CodeLookupsTest, RowsOfDevicesPartnersAndWarehouses)
{
    const RowSet device = DeviceRow(db(), QStringLiteral("A1"));
    ASSERT_EQ(device.rowCount(), 1);
    EXPECT_EQ(device.text(0, u"JLDW"), QStringLiteral("支"));
    EXPECT_EQ(device.decimal(0, u"FY").toFixed(2), QStringLiteral("1.50"));
    // Codes match by exact case on both kinds, so a1 does not find A1.
    EXPECT_TRUE(DeviceRow(db(), QStringLiteral("a1")).isEmpty());

    const struct {
        const char *code;
        bool found;
    } partners[] = {{"S1", true}, {"S2", false}, {"S3", true}, {"S9", false}};
    for (const auto &p : partners)
        EXPECT_EQ(!ActivePartnerRow(db(), QString::fromLatin1(p.code)).isEmpty(), p.found) << p.code;

    EXPECT_EQ(ColumnTexts(DepartmentWarehouses(db(), QStringLiteral("01"))), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_TRUE(DepartmentWarehouses(db(), QStringLiteral("09")).isEmpty());
    // Department and code must both match: 02 exists under department 01, yet the pair 02/02 finds
    // nothing. Warehouse 03 belongs to 01 but is flagged F.
    const struct {
        const char *dept;
        const char *code;
        const char *name; // nullptr: not one of the department's warehouses in use
    } warehouses[] = {{"01", "01", "一库"}, {"01", "02", "二库"}, {"01", "03", nullptr}, {"02", "02", nullptr},
                      {"02", "04", "别部"}, {"01", "04", nullptr}};
    for (const auto &w : warehouses) {
        const RowSet found = DepartmentWarehouse(db(), QString::fromLatin1(w.dept), QString::fromLatin1(w.code));
        // This has to be an ASSERT, since the name is read from row 0 just below.
        ASSERT_EQ(found.rowCount(), w.name ? 1 : 0) << w.dept << "/" << w.code;
        if (w.name) {
            EXPECT_EQ(found.text(0, u"MC"), QString::fromUtf8(w.name));
        }
    }

    EXPECT_EQ(ColumnTexts(BusinessScopes(db())), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    const RowSet categories = DeviceCategoriesInUse(db());
    // Category 0101 is flagged F and drops out; the other two come back sorted, so row 0 is 01
    // with CC 1.
    EXPECT_EQ(ColumnTexts(categories), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(categories.integer(0, u"CC"), 1);
}

TEST_P(CodeLookupsTest, ShelfPositionIsWrittenToTheDeviceOnly)
{
    // A second device with its own position would expose an update that is not limited to the
    // given code.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, HWBH) values('A2', '其他', 'H-2')"));
    SetDeviceShelfPosition(db(), QStringLiteral("A1"), QStringLiteral("B-07"));
    EXPECT_EQ(DeviceRow(db(), QStringLiteral("A1")).text(0, u"HWBH"), QStringLiteral("B-07"));
    EXPECT_EQ(DeviceRow(db(), QStringLiteral("A2")).text(0, u"HWBH"), QStringLiteral("H-2"));
}

// Runs each TEST_P above once per account kind, with KindName supplying the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, CodeLookupsTest, kBothKinds, KindName);

} // namespace
