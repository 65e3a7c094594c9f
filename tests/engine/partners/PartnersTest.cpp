/*
 * Checks how partner, manufacturer and employee master data is listed, given codes, saved and
 * protected from deletion. Most tests insert rows by SQL, load them into a RowSet with an Open
 * function, edit that set in memory and pass it to a Save function along with the pending changes.
 * The outcome is then read back by a fresh open or a direct query, since the RowSet alone would
 * not prove what was stored. Database tests run on both account kinds; the folder name test needs
 * no account set.
 */
#include "master/Employees.h"
#include "master/Manufacturers.h"
#include "master/Partners.h"
#include "base/Secrets.h"
#include "context/LoginContext.h"
#include "services/ServiceError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace meddesk;
using namespace meddesk::test;

namespace {

Decimal Dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

QString Text(Connection &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toString();
}

// Builds pending work that has changes only. The first member holds indexes into the RowSet, the
// second holds copies of deleted rows, which is why the deletion tests fill it with rows.row(n).
PendingRows Changed(QList<int> rows)
{
    return {std::move(rows), {}};
}

LoginContext Admin()
{
    LoginContext ctx;
    ctx.UserLoginName = kAdminLoginName;
    ctx.UserCode = kAdminUserCode;
    return ctx;
}

} // namespace

class MasterPartners : public AccountSetTest {
protected:
    // Suppliers and customers share BM_WLDW and are told apart by DWLX. The balances start at
    // zero, so a test that looks at them sets its own figures.
    void addPartner(const QString &code, const QString &category, int kind = kSupplierKind)
    {
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, LB, DWLX, YUSYE, YUFYE, YINSYE, YINFYE, WLYE) "
                                    "values(?, ?, ?, ?, 0, 0, 0, 0, 0)"),
                     {code, QStringLiteral("单位") + code, category, kind});
    }
    // The row count and page count are dropped, as these tests look only at the rows returned.
    RowSet open(int kind, const QString &category, const QString &item = {}, const QString &text = {})
    {
        int count = 0;
        int pages = 0;
        PartnerListRequest request;
        request.kind = kind;
        request.category = category;
        request.filterItem = item;
        request.filterText = text;
        return OpenPartnerList(db(), request, count, pages);
    }
    // Keeps the order of the rows, so comparing with an expected list also checks the sorting.
    QStringList codes(const RowSet &rows)
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out;
    }
};

TEST_P(MasterPartners, ListsByKindCategoryAndFilter)
{
    addPartner(QStringLiteral("1010001"), QStringLiteral("101"));
    addPartner(QStringLiteral("1020001"), QStringLiteral("102"));
    addPartner(QStringLiteral("1010002"), QStringLiteral("10101"));
    addPartner(QStringLiteral("X1"), QString());
    // X2 has a percent sign as its actual category, and X1 is set to null below. Neither sits
    // under an ordinary category, and each has its own marker in the cases.
    addPartner(QStringLiteral("X2"), QStringLiteral("%"));
    addPartner(QStringLiteral("2010001"), QStringLiteral("201"), kCustomerKind);
    db().execute(QStringLiteral("update BM_WLDW set LB = null where BM = 'X1'"));
    db().execute(QStringLiteral("update BM_WLDW set MC = '100%纯' where BM = '1020001'"));

    struct Case {
        const char *category, *item, *text;
        QStringList expected;
    } cases[] = {
        {"%", "", "", {"1010001", "1010002", "1020001", "X1", "X2"}},
        {"101", "", "", {"1010001", "1010002"}},
        {"??", "", "", {"X1"}},
        {"@@", "", "", {"X2"}},
        {"%", "名称", "0%", {"1020001"}},   // the wildcard is matched literally
        {"%", "编码", "0002", {"1010002"}},
    };
    for (const Case &c : cases) {
        QStringList expected;
        for (const QString &e : c.expected)
            expected << e;
        EXPECT_EQ(codes(open(kSupplierKind, QString::fromUtf8(c.category), QString::fromUtf8(c.item),
                             QString::fromUtf8(c.text))),
                  expected)
            << c.category << " " << c.text;
    }
    EXPECT_EQ(codes(open(kCustomerKind, QStringLiteral("%"))), QStringList{QStringLiteral("2010001")});
}

TEST_P(MasterPartners, NewPartnerIsProposedAndSaved)
{
    RowSet rows = open(kSupplierKind, QStringLiteral("101"));
    ASSERT_EQ(rows.rowCount(), 0);
    // With no current code and an empty category, numbering starts at 0001 behind the category:
    // 101 gives 1010001. Once that code is stored and passed in as the current one, the proposal
    // moves on to 1010002.
    const QString code = ProposePartnerCode(db(), QString(), QStringLiteral("101"));
    EXPECT_EQ(code, QStringLiteral("1010001"));
    const int r = rows.appendRow();
    // Only the name is set by hand afterwards; the credit days of 360, the T flag and the date
    // asserted below come from this call.
    FillNewPartner(rows, r, code, QStringLiteral("101"), kSupplierKind, QDate(2024, 5, 6));
    rows.setValue(r, u"MC", QStringLiteral("华康器械"));
    SavePartners(db(), rows, Changed({r}), false);

    const RowSet saved = open(kSupplierKind, QStringLiteral("101"));
    ASSERT_EQ(saved.rowCount(), 1);
    EXPECT_EQ(saved.integer(0, u"XYTS"), 360);
    EXPECT_EQ(saved.text(0, u"QY_FLAG"), QStringLiteral("T"));
    EXPECT_EQ(saved.dateTime(0, u"DJRQ").date(), QDate(2024, 5, 6));
    EXPECT_EQ(ProposePartnerCode(db(), QStringLiteral("1010001"), QStringLiteral("101")), QStringLiteral("1010002"));
}

// The net is YINSYE - YUSYE - YINFYE + YUFYE, here 100.5 - 20 - 30.25 + 5 = 55.25. The typed 999
// must have no influence on it.
TEST_P(MasterPartners, AdministratorBalancesGetTheirNetRecomputed)
{
    addPartner(QStringLiteral("1010001"), QStringLiteral("101"));
    RowSet rows = open(kSupplierKind, QStringLiteral("101"));
    rows.setValue(0, u"YINSYE", QVariant::fromValue(Dec("100.5")));
    rows.setValue(0, u"YUSYE", QVariant::fromValue(Dec("20")));
    rows.setValue(0, u"YINFYE", QVariant::fromValue(Dec("30.25")));
    rows.setValue(0, u"YUFYE", QVariant::fromValue(Dec("5")));
    rows.setValue(0, u"WLYE", QVariant::fromValue(Dec("999"))); // a stale net is never stored
    SavePartners(db(), rows, Changed({0}), true);
    RowSet saved = open(kSupplierKind, QStringLiteral("101"));
    EXPECT_EQ(saved.decimal(0, u"WLYE"), Dec("55.25"));
    EXPECT_EQ(saved.decimal(0, u"YINFYE"), Dec("30.25"));

    // Meanwhile a document moves the payable; a save of the name by anyone keeps that move.
    db().execute(QStringLiteral("update BM_WLDW set YINFYE = 80, WLYE = 5.5 where BM = '1010001'"));
    // The RowSet was loaded before the update and still holds 30.25 and 55.25. Writing back
    // balances that were not edited, or recomputing the net from them, would undo the 80 and 5.5,
    // even for an administrator.
    for (bool administrator : {false, true}) {
        // The name differs in each pass, so both saves have a real change to write.
        saved.setValue(0, u"MC", administrator ? QStringLiteral("甲") : QStringLiteral("乙"));
        SavePartners(db(), saved, Changed({0}), administrator);
        EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select YINFYE from BM_WLDW"))), Dec("80"));
        EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select WLYE from BM_WLDW"))), Dec("5.5"));
    }
    // Another user's typed balances never reach the table.
    saved.setValue(0, u"YINSYE", QVariant::fromValue(Dec("1")));
    SavePartners(db(), saved, Changed({0}), false);
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select YINSYE from BM_WLDW"))), Dec("100.5"));
}

TEST_P(MasterPartners, PartnerNamedByADocumentIsNotDeleted)
{
    addPartner(QStringLiteral("1010001"), QStringLiteral("101"));
    addPartner(QStringLiteral("1010002"), QStringLiteral("101"));
    db().execute(QStringLiteral("insert into RKD_ZB(ID, DWBM) values('RK001', '1010001')"));
    // Must exist before the check runs, because PartnerInUse reports its reason as a message as
    // well as returning true.
    MessageRecorder said;
    EXPECT_TRUE(PartnerInUse(db(), QStringLiteral("1010001")));
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_EQ(said.texts[0], QStringLiteral("该[往来单位]在[采购入库单主表]中已使用，不能删除！"));
    EXPECT_FALSE(PartnerInUse(db(), QStringLiteral("1010002")));

    // The save checks again and keeps both rows when one is named.
    RowSet rows = open(kSupplierKind, QStringLiteral("101"));
    // The first row is named by the receipt and the second is free. Finding both afterwards shows
    // that one refusal stops the whole batch, not just the row concerned.
    PendingRows pending{{}, {rows.row(0), rows.row(1)}};
    // Written as try and catch instead of EXPECT_THROW so that the message can be compared too.
    try {
        SavePartners(db(), rows, pending, false);
        ADD_FAILURE() << "deleted a partner in use";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("该[往来单位]在[采购入库单主表]中已使用，不能删除！"));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_WLDW")).toInt(), 2);
}

TEST_P(MasterPartners, SaveCheckNamesTheMissingField)
{
    RowSet rows = open(kSupplierKind, QStringLiteral("%"));
    const int a = rows.appendRow();
    rows.setValue(a, u"BM", QStringLiteral("1"));
    rows.setValue(a, u"LB", QStringLiteral("101"));
    const int b = rows.appendRow();
    rows.setValue(b, u"BM", QStringLiteral("2"));
    const int c = rows.appendRow();
    // Rows are checked in the order of the given indexes and the first gap is reported. Row a has
    // a code and a category and passes without a name, b lacks the category, and c lacks
    // everything. The list a, b, c therefore stops at b, while c, b stops at c, where the code is
    // reported before the category.
    MissingField m = CheckPartnerRows(rows, {a, b, c});
    EXPECT_EQ(m.row, b);
    EXPECT_EQ(MissingFieldMessage(m, true), QStringLiteral("当前行的[类别]还没有填呢！"));
    m = CheckPartnerRows(rows, {c, b});
    EXPECT_EQ(m.row, c);
    EXPECT_EQ(m.caption, QStringLiteral("编码"));
    EXPECT_TRUE(CheckPartnerRows(rows, {a}).complete());
}

TEST_P(MasterPartners, RenamedCodeUpdatesItsOwnRowAndADuplicateRollsBack)
{
    addPartner(QStringLiteral("1010001"), QStringLiteral("101"));
    addPartner(QStringLiteral("1010002"), QStringLiteral("101"));
    RowSet rows = open(kSupplierKind, QStringLiteral("101"));
    // The code is the key, so the save must find the stored row by the code it was loaded with.
    // Searching by the new code would miss it; inserting instead would leave three rows, not two.
    rows.setValue(0, u"BM", QStringLiteral("1010009"));
    SavePartners(db(), rows, Changed({0}), false);
    EXPECT_EQ(open(kSupplierKind, QStringLiteral("101")).rowCount(), 2);
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_WLDW where BM = '1010009'")));

    // A new row taking a used code fails the whole save: the rename beside it is undone.
    rows = open(kSupplierKind, QStringLiteral("101"));
    rows.setValue(0, u"MC", QStringLiteral("改名"));
    const int r = rows.appendRow();
    FillNewPartner(rows, r, QStringLiteral("1010009"), QStringLiteral("101"), kSupplierKind, QDate(2024, 1, 1));
    // The exception type is left open; what matters is that the save fails and leaves nothing
    // behind.
    EXPECT_ANY_THROW(SavePartners(db(), rows, Changed({0, r}), false));
    // No other row carries this name, so its absence proves that the valid change in row 0 was
    // rolled back.
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from BM_WLDW where MC = '改名'")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MasterPartners, kBothKinds, KindName);

TEST(MasterPartnerAccessory, FolderNamesCannotLeaveTheAccessoryFolder)
{
    // Separators and characters barred from file names are dropped, dots stay, and W goes in
    // front: ../../etc loses its slashes and becomes W....etc. The prefix keeps the dots from
    // being read as a parent folder. A code with nothing left but dots, or nothing at all, gives
    // an empty name.
    struct Case {
        const char *code, *folder;
    } cases[] = {
        {"1010001", "W1010001"},
        {"../../etc", "W....etc"},
        {"..\\..\\x", "W....x"},
        {"C:/tmp", "WCtmp"},
        {"a*b?c<d>e|f\"g", "Wabcdefg"},
        {"/", ""},
        {"..", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PartnerAccessoryFolderName(QString::fromUtf8(c.code)), QString::fromUtf8(c.folder)) << c.code;

    QTemporaryDir dir;
    // This folder does not exist yet, so the call below has to create the parent along with the
    // partner's own folder.
    const QString root = dir.filePath(QStringLiteral("Accessory"));
    const QString made = MakePartnerAccessoryFolder(root, QStringLiteral("../../W1"));
    ASSERT_FALSE(made.isEmpty());
    // Comparing the parent with the root shows that the folder lies directly inside it, neither
    // above nor deeper.
    EXPECT_EQ(QFileInfo(made).absoluteDir().absolutePath(), QDir(root).absolutePath());
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(MakePartnerAccessoryFolder(root, QStringLiteral("//")).isEmpty());
}

class MasterManufacturers : public AccountSetTest {};

TEST_P(MasterManufacturers, ListsByRegionFiltersAndRefusesDeletingANamedOne)
{
    // The region is a QVariant so that a null can be stored. Every row gets ZZ in JP, which the
    // search over all columns relies on.
    auto add = [&](const char *bm, const char *mc, const QVariant &dq) {
        db().execute(QStringLiteral("insert into BM_SCCJ(BM, MC, DQ, JP, QY_FLAG) values(?, ?, ?, 'ZZ', 'T')"),
                     {QString::fromUtf8(bm), QString::fromUtf8(mc), dq});
    };
    add("0101", "甲01厂", QStringLiteral("01"));
    add("1010", "乙01厂", QStringLiteral("0201"));
    add("9999", "无地区", QVariant());
    RowSet all = OpenManufacturers(db(), QStringLiteral("%"));
    ASSERT_EQ(all.rowCount(), 2); // one without a region is under no node
    EXPECT_EQ(OpenManufacturers(db(), QStringLiteral("02")).rowCount(), 1);
    // The filter returns row indexes. Codes match from the start: 01 finds 0101 but not 1010,
    // although 1010 contains it. Names match anywhere, so both are found. Under 全部 the lower-case
    // zz finds the stored ZZ, so case is ignored there.
    EXPECT_EQ(FilterManufacturerRows(all, QStringLiteral("编码"), QStringLiteral("01")), QList<int>{0});
    EXPECT_EQ(FilterManufacturerRows(all, QStringLiteral("名称"), QStringLiteral("01")), (QList<int>{0, 1}));
    EXPECT_EQ(FilterManufacturerRows(all, QStringLiteral("全部"), QStringLiteral("zz")), (QList<int>{0, 1}));

    // A region without codes starts with a three-digit number, 03001. Region 01 already has 0101,
    // so its proposal keeps that width and gives 0102.
    EXPECT_EQ(ProposeManufacturerCode(db(), QString(), QStringLiteral("03")), QStringLiteral("03001"));
    EXPECT_EQ(ProposeManufacturerCode(db(), QString(), QStringLiteral("01")), QStringLiteral("0102"));

    // Devices refer to a manufacturer by name, not by code, which is why the in-use check takes
    // the name.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, SCCJ) values('SP1', '器械', '甲01厂')"));
    MessageRecorder said;
    EXPECT_TRUE(ManufacturerInUse(db(), QStringLiteral("甲01厂")));
    EXPECT_EQ(said.texts.value(0), QStringLiteral("该[生产企业]在[器械资料]中已使用，不能删除！"));
    EXPECT_FALSE(ManufacturerInUse(db(), QStringLiteral("乙01厂")));
    // Renamed in the list and then deleted: the stored name decides.
    all.setValue(0, u"MC", QStringLiteral("别名"));
    // The RowSet now says 别名, which no device mentions. Checking that name would let the row go
    // while a device still refers to 甲01厂.
    EXPECT_THROW(SaveManufacturers(db(), all, {{}, {all.row(0)}}), ServiceError);
    SaveManufacturers(db(), all, {{}, {all.row(1)}});
    // Three rows were added and one deleted; the one without a region still counts here although
    // the list leaves it out.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SCCJ")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MasterManufacturers, kBothKinds, KindName);

class MasterEmployees : public AccountSetTest {
protected:
    void addEmployee(const QString &bm, const QString &mc, const QString &dlmc, const QString &dept = QStringLiteral("01"))
    {
        db().execute(QStringLiteral("insert into BM_YG(BM, MC, DLMC, BMBM, QY_FLAG) values(?, ?, ?, ?, 'T')"),
                     {bm, mc, dlmc, dept});
    }
};

TEST_P(MasterEmployees, LoginNamesAreProposedFromPinyinAndKeptUnique)
{
    addEmployee(QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("ZS"));
    addEmployee(QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("LS"), QStringLiteral("02"));
    // Only department 02 is loaded, so 张三 is in the table but not in the RowSet. Login name checks
    // have to consult both.
    RowSet rows = OpenEmployees(db(), Admin(), QStringLiteral("02"));
    ASSERT_EQ(rows.rowCount(), 1);
    const int r = rows.appendRow();
    const QString code = ProposeEmployeeCode(db(), rows.text(0, u"BM"));
    EXPECT_EQ(code, QStringLiteral("003"));
    FillNewEmployee(rows, r, code, QStringLiteral("0201"));
    EXPECT_EQ(rows.text(r, u"PrintFormatDJ"), QStringLiteral("2"));

    // 张山 has the initials of 张三 (stored, not in the list): the proposal gets a number.
    EXPECT_EQ(ProposeLoginName(db(), rows, r, QStringLiteral("张山")), QStringLiteral("ZS1"));
    EXPECT_EQ(ProposeLoginName(db(), rows, r, QStringLiteral("王五")), QStringLiteral("WW"));

    // Comparison ignores case, so zs collides with ZS. An existing employee code such as 001 and
    // the name Admin are refused as well. LS is tested against row 0, which already owns it, and a
    // row does not conflict with itself.
    struct Case {
        const char *name;
        bool refused;
    } cases[] = {{"zs", true}, {"LS", false /* the row itself */}, {"001", true}, {"Admin", true}, {"WW", false}};
    // The std::string makes this a comparison of text; two char pointers would compare addresses.
    for (const Case &c : cases)
        EXPECT_EQ(LoginNameConflict(db(), rows, c.name == std::string("LS") ? 0 : r, QString::fromUtf8(c.name)).has_value(),
                  c.refused)
            << c.name;
    EXPECT_EQ(*LoginNameConflict(db(), rows, r, QStringLiteral("zs")),
              QStringLiteral("登录名称[zs]已被员工[张三]使用，请重新填写！"));

    // The save refuses a duplicate and writes nothing.
    rows.setValue(r, u"MC", QStringLiteral("张珊"));
    rows.setValue(r, u"DLMC", QStringLiteral("ZS"));
    EXPECT_THROW(SaveEmployees(db(), rows, Changed({r})), ServiceError);
    EXPECT_FALSE(db().exists(QStringLiteral("select 1 from BM_YG where BM = '003'")));
    // Taking the name given up by another row of the same save is allowed.
    rows.setValue(0, u"DLMC", QStringLiteral("LISI"));
    rows.setValue(r, u"DLMC", QStringLiteral("LS"));
    SaveEmployees(db(), rows, Changed({0, r}));
    EXPECT_EQ(Text(db(), QStringLiteral("select DLMC from BM_YG where BM = '003'")), QStringLiteral("LS"));
}

TEST_P(MasterEmployees, NewEmployeeCannotSignInUntilTheAdministratorSetsAPassword)
{
    RowSet rows = OpenEmployees(db(), Admin(), QStringLiteral("%"));
    const int r = rows.appendRow();
    FillNewEmployee(rows, r, QStringLiteral("001"), QStringLiteral("01"));
    rows.setValue(r, u"DLMC", QStringLiteral("ZS"));
    SaveEmployees(db(), rows, Changed({r}));
    // A new employee is stored with a digest that does not match even an empty password. A blank
    // column would not show whether the account is locked or simply has no password.
    const QString stored = Text(db(), QStringLiteral("select MM from BM_YG where BM = '001'"));
    EXPECT_TRUE(IsPasswordDigest(stored));
    EXPECT_EQ(CheckPassword(stored, QString()), PasswordCheck::Wrong);

    LoginContext clerk;
    clerk.UserLoginName = QStringLiteral("ZS");
    clerk.UserCode = QStringLiteral("001");
    // A clerk is refused even for their own code; the same call with the administrator's context
    // succeeds and makes the empty password valid.
    EXPECT_FALSE(SetEmployeePassword(db(), clerk, QStringLiteral("001"), QString()));
    ASSERT_TRUE(SetEmployeePassword(db(), Admin(), QStringLiteral("001"), QString()));
    const QString given = Text(db(), QStringLiteral("select MM from BM_YG where BM = '001'"));
    EXPECT_EQ(CheckPassword(given, QString()), PasswordCheck::Match);
    EXPECT_EQ(CheckPassword(given, QStringLiteral("x")), PasswordCheck::Wrong);
}

TEST_P(MasterEmployees, ScopePostsAndInUseRefusal)
{
    addEmployee(QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("ZS"), QStringLiteral("01"));
    addEmployee(QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("LS"), QStringLiteral("02"));
    LoginContext clerk;
    clerk.UserLoginName = QStringLiteral("ZS");
    clerk.UserCode = QStringLiteral("001");
    // The scope is a list of quoted department codes. It applies even when all departments are
    // requested, so only 002 is visible. An empty scope means no rows, not unrestricted access.
    clerk.UserQX_BM = QStringLiteral("'02'");
    EXPECT_EQ(OpenEmployees(db(), clerk, QStringLiteral("%")).rowCount(), 1);
    clerk.UserQX_BM.clear();
    EXPECT_EQ(OpenEmployees(db(), clerk, QStringLiteral("%")).rowCount(), 0);

    // The list is sized from the post entries because the round trip below compares whole lists,
    // where a different length would count as a difference.
    QList<bool> ticks(EmployeePostEntries().size(), false);
    ticks[8] = true;
    ticks[1] = true;
    EXPECT_EQ(PostsText(ticks), QStringLiteral("采购岗,销售岗"));
    EXPECT_EQ(PostTicks(QStringLiteral("采购岗,销售岗")), ticks);
    EXPECT_EQ(PostsText(QList<bool>(12, false)), QString());

    db().execute(QStringLiteral("insert into RKD_ZB(ID, JBRBM) values('RK001', '001')"));
    // Unlike PartnerInUse, this check returns its text, and an empty string means the employee may
    // be deleted.
    EXPECT_EQ(EmployeeInUseMessage(db(), QStringLiteral("001")), QStringLiteral("该[员工]在[采购入库单主表]中已使用，不能删除！"));
    EXPECT_TRUE(EmployeeInUseMessage(db(), QStringLiteral("002")).isEmpty());
    RowSet rows = OpenEmployees(db(), Admin(), QStringLiteral("%"));
    // Row 0 is 001, named on the receipt through JBRBM, so its deletion throws. Row 1 is free and
    // goes, leaving one employee.
    EXPECT_THROW(SaveEmployees(db(), rows, {{}, {rows.row(0)}}), ServiceError);
    SaveEmployees(db(), rows, {{}, {rows.row(1)}});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_YG")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MasterEmployees, kBothKinds, KindName);
