/*
 * Checks the code tables on two levels: plain TEST cases feed literal codes and types to the
 * message functions, while the CodeTablesTest cases work on a real account-set database. The
 * fixture's helpers turn a parent code and a kind into a CodeListScope, and the administrator
 * context decides what load() may see. Tests put rows in with raw SQL or RowSet edits, run a
 * proposal, check, save or deletion question, and read the outcome back from the tables, the
 * RowSet or the recorded messages. Row indexes tie the steps together, because the check and save
 * calls handle only the indexes handed to them.
 */
#include "context/LoginContext.h"
#include "master/CodeTables.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Converts as UTF-8 because the names and messages hold Chinese text; a Latin-1 conversion would
// make a separate character of each byte.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// A child code has to begin with its parent's code, and the message quotes that parent's length
// and text: "01002" below "001" is told that its first 3 characters must be [001]. Below the root
// "*" no prefix is asked for. Empty and "*" codes are turned down before the prefix is looked at,
// so "" below "01" gets the not-filled message, not the prefix one.
TEST(CodeTableRules, LevelledCodes)
{
    const struct {
        const char *code;
        const char *parent;
        const char *message;
    } cases[] = {
        {"01", "*", ""},
        {"0101", "01", ""},
        {"0201", "01", "当前行[编码]的前2位必须是[01]！"},
        {"", "01", "当前行[编码]还没有填呢！"},
        {"", "*", "当前行[编码]还没有填呢！"},
        {"*", "*", "当前行[编码]不能为[*]！"},
        {"*", "01", "当前行[编码]不能为[*]！"},
        {"001002", "001", ""},
        {"01002", "001", "当前行[编码]的前3位必须是[001]！"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LevelledCodeMessage(q(c.code), q(c.parent)), q(c.message)) << c.code << " below " << c.parent;
}

// The permitted types depend on the parent's type, not on its code, with "*" standing for the
// root. A 总部 may stand only at the root, and below a 加盟 department only 科室 is left. The message
// lists the types permitted at that place, so a change to the rule changes the expected texts too.
TEST(CodeTableRules, DepartmentTypes)
{
    const struct {
        const char *parent;
        const char *type;
        const char *message;
    } cases[] = {
        {"*", "总部", ""},
        {"*", "自营", ""},
        {"*", "加盟", ""},
        {"*", "科室", "当前行[部门类型]应该是[总部、自营或加盟]"},
        {"*", "", "当前行[部门类型]还没有填呢！"},
        {"总部", "科室", ""},
        {"总部", "加盟", ""},
        {"总部", "总部", "当前行[部门类型]应该是[自营、加盟或科室]"},
        {"自营", "科室", ""},
        {"加盟", "自营", "当前行[部门类型]应该是[科室]"},
        {"加盟", "总部", "当前行[部门类型]应该是[科室]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DepartmentTypeMessage(q(c.parent), q(c.type)), q(c.message)) << c.type << " below " << c.parent;
    // The type offered by default has to be one the rule above permits for the same parent: 自营 at
    // the root and below 总部, 科室 below the other two.
    EXPECT_EQ(DefaultDepartmentType(q("*")), q("自营"));
    EXPECT_EQ(DefaultDepartmentType(q("总部")), q("自营"));
    EXPECT_EQ(DefaultDepartmentType(q("自营")), q("科室"));
    EXPECT_EQ(DefaultDepartmentType(q("加盟")), q("科室"));
}

class CodeTablesTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only. Without this
        // test the override would carry on with a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // What a list shows depends on who asks: the clerk in WarehousesFollowTheDepartmentScope
        // gets no warehouses without department rights. load() therefore asks as the
        // administrator.
        admin.UserLoginName = kAdminLoginName;
    }
    // Writes straight to the table, past the rules under test, so a test can have "0209" without
    // its parent "02". The argument cc is the level, 0 at the root and 1 one step down. The name
    // is 部门 followed by the code, which FailedSaveRollsBackEveryChange relies on when it expects
    // 部门02.
    void department(const char *bm, const char *fl, const char *lx, int cc)
    {
        db().execute(q("insert into BM_BM(BM, MC, FL, LX, CC, QY_FLAG) values(?, ?, ?, ?, ?, 'T')"),
                     {q(bm), q("部门") + q(bm), q(fl), q(lx), cc});
    }
    RowSet load(CodeTable table, const QString &parent, int kind = 0)
    {
        CodeListScope scope;
        scope.parentCode = parent;
        scope.partnerKind = kind;
        return LoadCodeRows(db(), table, scope, admin);
    }
    // A null last asks for the first code below the parent; otherwise the proposal is the code
    // that follows last.
    QString propose(CodeTable table, const QString &last, const QString &parent, int kind = 0)
    {
        CodeListScope scope;
        scope.parentCode = parent;
        scope.partnerKind = kind;
        return ProposeCode(db(), table, last, scope);
    }
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
    LoginContext admin;
};

// The width of a code belongs to its table: the first department is "01", the first region "001",
// the first business scope "0001" and the first settlement method "1". Below a parent, the
// parent's code is put in front and the counting starts again at one.
TEST_P(CodeTablesTest, ProposedCodes)
{
    EXPECT_EQ(propose(CodeTable::Department, {}, q("*")), q("01"));
    department("01", "*", "自营", 0);
    EXPECT_EQ(propose(CodeTable::Department, q("01"), q("*")), q("02"));
    EXPECT_EQ(propose(CodeTable::Department, {}, q("01")), q("0101"));
    // The last segment is counted as a number and keeps its width, so "0209" is followed by
    // "0210". The parent "02" has no row of its own here.
    department("0209", "02", "科室", 1);
    EXPECT_EQ(propose(CodeTable::Department, q("0209"), q("02")), q("0210"));

    EXPECT_EQ(propose(CodeTable::Region, {}, q("*")), q("001"));
    db().execute(q("insert into BM_DQ(BM, MC, FL, QY_FLAG) values('001', '华东', '*', 'T')"));
    EXPECT_EQ(propose(CodeTable::Region, {}, q("001")), q("001001"));

    EXPECT_EQ(propose(CodeTable::Warehouse, {}, q("01")), q("0101"));

    // Emptied so that the first code is proposed whatever the table held before.
    db().execute(q("delete from BM_JYFW"));
    EXPECT_EQ(propose(CodeTable::BusinessScope, {}, {}), q("0001"));
    db().execute(q("delete from BM_JSFS"));
    EXPECT_EQ(propose(CodeTable::SettlementMethod, {}, {}), q("1"));
    EXPECT_EQ(propose(CodeTable::AssetType, {}, {}), q("01"));
    EXPECT_EQ(propose(CodeTable::AssetType, q("01"), {}), q("02"));

    // Top-level partner categories count within their kind and their level only.
    db().execute(q("delete from BM_DWLB"));
    db().execute(q("insert into BM_DWLB(BM, MC, FL, CC, LX, QY_FLAG) values('101', '第一类', '*', 0, 1, 'T')"));
    db().execute(q("insert into BM_DWLB(BM, MC, FL, CC, LX, QY_FLAG) values('10101', '子类', '101', 1, 1, 'T')"));
    // The top-level codes of a kind begin with its digit. Kind 1 goes from "101" to "102" although
    // the child "10101" is the larger number, and kind 2, still without rows, begins at "201".
    EXPECT_EQ(propose(CodeTable::PartnerCategory, q("101"), q("*"), 1), q("102"));
    EXPECT_EQ(propose(CodeTable::PartnerCategory, {}, q("*"), 2), q("201"));
    EXPECT_EQ(propose(CodeTable::PartnerCategory, q("10101"), q("101"), 1), q("10102"));

    // A proposal that exists already stays empty.
    department("03", "01", "科室", 1);
    // The code after "02" is "03", which is taken by a department below "01". The search for an
    // existing code therefore has to cover the whole table and not just the siblings.
    EXPECT_EQ(propose(CodeTable::Department, q("02"), q("*")), QString());
}

TEST_P(CodeTablesTest, CheckStopsAtFirstOffendingRowAndFillsValidRows)
{
    // Nothing is stored below "01", so the RowSet arrives with its columns but no rows, and the
    // loop fills the indexes 0, 1 and 2.
    RowSet rows = load(CodeTable::Department, q("01"));
    for (const auto &[bm, lx] : {std::pair{"0101", "科室"}, std::pair{"0102", "自营"}, std::pair{"0203", "总部"}}) {
        const int r = rows.appendRow();
        rows.setValue(r, u"BM", q(bm));
        rows.setValue(r, u"MC", q("门店一"));
        rows.setValue(r, u"LX", q(lx));
    }
    // Holds the parent's code, the parent's type and the level the new rows get.
    CodeCheckScope scope{q("01"), q("加盟"), 1};
    auto problem = CheckCodeRows(db(), CodeTable::Department, rows, {0, 1, 2}, scope);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->row, 1);
    EXPECT_EQ(problem->message, q("当前行[部门类型]应该是[科室]"));
    // Row 0 passed before row 1 stopped the check, and it has been completed on the way: CC comes
    // from the scope, and JP holds the pinyin initials of 门店一.
    EXPECT_EQ(rows.integer(0, u"CC"), 1);
    EXPECT_EQ(rows.text(0, u"JP"), q("MDY"));

    // The code rules come after the type rules: their message wins.
    problem = CheckCodeRows(db(), CodeTable::Department, rows, {2}, scope);
    ASSERT_TRUE(problem);
    // "0203" with type 总部 breaks both rules at once: 总部 is not permitted below 加盟, and the code
    // does not begin with "01".
    EXPECT_EQ(problem->message, q("当前行[编码]的前2位必须是[01]！"));

    RowSet methods = load(CodeTable::SettlementMethod, {});
    const int m = methods.appendRow();
    methods.setValue(m, u"BM", q("88"));
    // With the multi-account kind a method has no single account of its own, so the check empties
    // the account columns filled in below. Row m passes; the message comes from row n, which has
    // no LX.
    methods.setValue(m, u"LX", kMultiAccountKind);
    methods.setValue(m, u"KMBM", q("1002"));
    methods.setValue(m, u"KMQC", q("银行存款"));
    methods.setValue(m, u"KM1BM", q("1002"));
    const int n = methods.appendRow();
    methods.setValue(n, u"BM", q("89"));
    problem = CheckCodeRows(db(), CodeTable::SettlementMethod, methods, {m, n}, {});
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message, q("当前行[结算方式类型]还没有填呢！"));
    EXPECT_TRUE(methods.text(m, u"KMBM").isEmpty());
    EXPECT_TRUE(methods.text(m, u"KMQC").isEmpty());
    EXPECT_TRUE(methods.text(m, u"KM1BM").isEmpty());
}

TEST_P(CodeTablesTest, SaveWritesInsertsChangesAndDeletions)
{
    department("01", "*", "自营", 0);
    department("02", "*", "自营", 0);
    department("03", "*", "加盟", 0);
    RowSet rows = load(CodeTable::Department, q("*"));
    ASSERT_EQ(rows.rowCount(), 3);
    // "02" is renamed to "05" and takes a new name; "03" goes; "04" is new.
    rows.setValue(1, u"BM", q("05"));
    rows.setValue(1, u"MC", q("西区门店"));
    // The row is copied before it is removed, because the save is given the deleted row's values
    // and not its index. Removing index 2 also means that the next appended row takes index 2
    // again.
    const QList<QVariant> deleted = rows.row(2);
    rows.removeRow(2);
    const int added = rows.appendRow();
    rows.setValue(added, u"BM", q("04"));
    rows.setValue(added, u"MC", q("新店"));
    rows.setValue(added, u"FL", q("*"));
    rows.setValue(added, u"LX", q("自营"));
    rows.setValue(added, u"CC", 0);
    rows.setValue(added, u"QY_FLAG", q("T"));

    // The key a row has in the database is kept apart from BM. Row 1 can thus be found as "02"
    // although its BM already says "05", and a row without a stored key is inserted.
    SaveCodeChanges(db(), CodeTable::Department, rows, {1, added}, {deleted});

    // Three rows less "03" plus "04" makes three; a rename that inserted "05" beside "02" would
    // give four.
    EXPECT_EQ(count(q("select count(*) from BM_BM")), 3);
    EXPECT_EQ(db().scalar(q("select MC from BM_BM where BM = '05'")).toString(), q("西区门店"));
    EXPECT_EQ(count(q("select count(*) from BM_BM where BM in ('02', '03')")), 0);
    EXPECT_EQ(db().scalar(q("select LX from BM_BM where BM = '04'")).toString(), q("自营"));
    // The rows now carry their stored keys: a second save updates instead of inserting.
    EXPECT_EQ(rows.text(added, kStoredKeyColumn), q("04"));
    rows.setValue(added, u"MC", q("新店二"));
    SaveCodeChanges(db(), CodeTable::Department, rows, {added}, {});
    EXPECT_EQ(db().scalar(q("select MC from BM_BM where BM = '04'")).toString(), q("新店二"));
}

TEST_P(CodeTablesTest, FailedSaveRollsBackEveryChange)
{
    department("01", "*", "自营", 0);
    department("02", "*", "自营", 0);
    RowSet rows = load(CodeTable::Department, q("*"));
    const QList<QVariant> deleted = rows.row(0);
    // After the removal "02" moves up to index 0, and the two "07" rows become 1 and 2, which are
    // the indexes passed to the save.
    rows.removeRow(0);
    rows.setValue(0, u"MC", q("改过的名称"));
    for (const char *code : {"07", "07"}) { // the second breaks the key
        const int r = rows.appendRow();
        rows.setValue(r, u"BM", q(code));
        rows.setValue(r, u"FL", q("*"));
        rows.setValue(r, u"LX", q("自营"));
    }
    // The deletion, the change and both inserts form one transaction. The duplicate key has to
    // undo whatever ran before it, so "01" is back and "02" has its old name.
    EXPECT_THROW(SaveCodeChanges(db(), CodeTable::Department, rows, {0, 1, 2}, {deleted}), DbError);
    EXPECT_EQ(count(q("select count(*) from BM_BM")), 2);
    EXPECT_EQ(count(q("select count(*) from BM_BM where BM = '01'")), 1);
    EXPECT_EQ(db().scalar(q("select MC from BM_BM where BM = '02'")).toString(), q("部门02"));
    // If the stored key were set before the whole save had succeeded, a retry would try to update
    // a row that the rollback had taken away.
    EXPECT_TRUE(rows.value(1, kStoredKeyColumn).isNull()); // still pending as an insert
}

TEST_P(CodeTablesTest, DeletionRefusals)
{
    MessageRecorder said;
    db().execute(q("insert into BM_DQ(BM, MC, FL, QY_FLAG) values('001', '华东', '*', 'T')"));
    db().execute(q("insert into BM_DQ(BM, MC, FL, QY_FLAG) values('001001', '上海', '001', 'T')"));
    EXPECT_FALSE(CanDeleteCode(db(), CodeTable::Region, q("001")));
    EXPECT_TRUE(CanDeleteCode(db(), CodeTable::Region, q("001001")));
    // Only a refusal says something, so the single text belongs to "001" and the permitted
    // "001001" added none.
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_EQ(said.texts[0], q("请先删除该地区所属的子类！"));

    department("01", "*", "自营", 0);
    department("0101", "01", "科室", 1);
    department("02", "*", "自营", 0);
    said.clear();
    EXPECT_FALSE(CanDeleteCode(db(), CodeTable::Department, q("01")));
    EXPECT_EQ(said.texts.value(0), q("请先删除该部门的下级部门！"));
    // "02" has no departments below it, but a warehouse names it in BMBM. A use in another table
    // gives a different wording from the one about subordinate departments.
    db().execute(q("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('0201', '二号库', '02', 'T')"));
    said.clear();
    EXPECT_FALSE(CanDeleteCode(db(), CodeTable::Department, q("02")));
    EXPECT_TRUE(said.texts.value(0).startsWith(q("该[部门]在[")));
    EXPECT_TRUE(CanDeleteCode(db(), CodeTable::Warehouse, q("0201")));
    // The same warehouse could go a moment ago; a row naming it in CKBM is enough to hold it.
    db().execute(q("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL) values('02', '0201', 'A001', 'P1', 1)"));
    EXPECT_FALSE(CanDeleteCode(db(), CodeTable::Warehouse, q("0201")));

    db().execute(q("insert into RKD_ZB(ID, JSFSBM) values('RK0001', '1')"));
    said.clear();
    EXPECT_FALSE(CanDeleteCode(db(), CodeTable::SettlementMethod, q("1")));
    EXPECT_TRUE(said.texts.value(0).startsWith(q("该[结算方式]在[")));
    EXPECT_TRUE(CanDeleteCode(db(), CodeTable::SettlementMethod, q("8")));

    db().execute(q("insert into BM_DWLB(BM, MC, FL, CC, LX, QY_FLAG) values('201', '客户', '*', 0, 2, 'T')"));
    db().execute(q("insert into BM_DWLB(BM, MC, FL, CC, LX, QY_FLAG) values('20101', '子类', '201', 1, 2, 'T')"));
    EXPECT_FALSE(CanDeleteCode(db(), CodeTable::PartnerCategory, q("201"), 2));
    EXPECT_TRUE(CanDeleteCode(db(), CodeTable::PartnerCategory, q("20101"), 2));
}

TEST_P(CodeTablesTest, WarehousesFollowTheDepartmentScope)
{
    db().execute(q("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('0101', '一号库', '01', 'T')"));
    db().execute(q("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('0201', '二号库', '02', 'T')"));
    EXPECT_EQ(load(CodeTable::Warehouse, q("%")).rowCount(), 2);
    EXPECT_EQ(load(CodeTable::Warehouse, q("02")).text(0, u"BM"), q("0201"));

    LoginContext clerk;
    clerk.UserLoginName = q("clerk");
    // "%" as the parent means the warehouses of all departments, still cut down by the user's own
    // rights.
    CodeListScope all{q("%"), 0};
    // An empty rights list means no department at all, not every department.
    EXPECT_EQ(LoadCodeRows(db(), CodeTable::Warehouse, all, clerk).rowCount(), 0);
    clerk.UserQX_BM = q("'01'");
    const RowSet mine = LoadCodeRows(db(), CodeTable::Warehouse, all, clerk);
    ASSERT_EQ(mine.rowCount(), 1);
    EXPECT_EQ(mine.text(0, u"BM"), q("0101"));
}

TEST_P(CodeTablesTest, AccountPathFillsTheMethod)
{
    RowSet rows = load(CodeTable::SettlementMethod, {});
    const int r = rows.appendRow();
    // A path of two levels fills KM1BM and KM2BM in order and leaves KM3BM empty. KMBM takes the
    // last level, here "01" and not "1002", and KMQC takes the full name as given.
    ApplyAccountPath(rows, r, SplitAccountPath(q("1002,01")), q("银行存款-工行"));
    EXPECT_EQ(rows.text(r, u"KMBM"), q("01"));
    EXPECT_EQ(rows.text(r, u"KM1BM"), q("1002"));
    EXPECT_EQ(rows.text(r, u"KM2BM"), q("01"));
    EXPECT_TRUE(rows.text(r, u"KM3BM").isEmpty());
    EXPECT_EQ(rows.text(r, u"KMQC"), q("银行存款-工行"));
    const RowSet kinds = SettlementKindList();
    ASSERT_EQ(kinds.rowCount(), 3);
    EXPECT_EQ(kinds.text(2, u"MC"), q("多帐户"));
}

// TEST_P bodies run only through this line, once for each entry of kBothKinds.
INSTANTIATE_TEST_SUITE_P(Kinds, CodeTablesTest, kBothKinds, KindName);
