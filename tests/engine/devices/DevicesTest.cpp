/*
 * Runs the device list and its categories against a database of each kind: proposing codes,
 * filling, pasting, importing, checking and saving rows, then searching, paging and counting. Many
 * tests go the window's way: load a page into a RowSet, change it, hand row numbers to SaveDevices
 * and read the tables back. The later tests set the quick paths, the search index and the counts
 * kept in BM_SP_TJ, against plain SQL over BM_SP after different kinds of writes, compaction,
 * restore, upgrade and two connections writing at once.
 */
#include "accounts/Backup.h"
#include "accounts/Upgrade.h"
#include "accounts/UserLogins.h"
#include "context/LoginContext.h"
#include "exchange/ExchangeRows.h"
#include "master/DeviceCounts.h"
#include "master/DeviceSearch.h"
#include "master/Devices.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Adds to the account set a small category tree, 01 with its child 0101 and an empty 02, and two
// logins. No rights are given to clerk here, so a test can show a refusal first and grant the
// right afterwards; admin serves where the save itself is the subject.
class DevicesTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base's SetUp leaves that function alone, not this one.
        // Without the check the inserts below would run although the set is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        admin.UserLoginName = QStringLiteral("admin");
        admin.UserCode = QStringLiteral("000");
        clerk.UserLoginName = QStringLiteral("clerk");
        clerk.UserCode = QStringLiteral("0001");
        category("01", "*", 0);
        category("0101", "01", 1);
        category("02", "*", 0);
    }
    // FL holds the parent's code, with "*" for the top level, and CC the depth, 0 at the top and 1
    // for 0101.
    void category(const char *bm, const char *fl, int cc)
    {
        db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, CC, QY_FLAG) values(?, ?, ?, ?, 'T')"),
                     {QString::fromLatin1(bm), QStringLiteral("类别") + QString::fromLatin1(bm), QString::fromLatin1(fl), cc});
    }
    // BJ stays null, so the device is not hidden, and SCCJ is filled because a save refuses a row
    // without a manufacturer.
    void device(const QString &bm, const QString &lb, const QString &mc = QStringLiteral("注射器"))
    {
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, SCCJ, LB, QY_FLAG) values(?, ?, '厂家', ?, 'T')"), {bm, mc, lb});
    }
    // Page size 0 asks for the whole list in one page. On an empty BM_SP the result has the
    // columns but no rows, which several tests use as a blank sheet to append to.
    RowSet page(const QString &node = QStringLiteral("%"))
    {
        int records = 0, pages = 0;
        return OpenDevicePage(db(), DeviceListCondition(node, false, true, {}, {}), 0, 1, records, pages);
    }
    // The row numbers 0 to rowCount() - 1, for saves that go through the rows in the order in
    // which the RowSet holds them.
    static QList<int> all(const RowSet &rows)
    {
        QList<int> order;
        for (int r = 0; r < rows.rowCount(); ++r)
            order << r;
        return order;
    }
    // The whole list's four kept counts against the rows counted, as `db` sees them.
    static void expectKeptCounts(Connection &db, const QString &step)
    {
        // Runs through the four pairs of the two switches. The expected number comes from SQL put
        // together here, so a mistake in DeviceListCondition cannot hide on both sides of the
        // comparison.
        for (const bool inUse : {false, true})
            for (const bool seeAll : {false, true}) {
                const SqlCondition cond = DeviceListCondition(QStringLiteral("%"), inUse, seeAll, {}, {});
                // If the condition named no kept count, the comparison below would no longer say
                // anything about the kept figures.
                ASSERT_FALSE(cond.keptCount.isEmpty());
                QStringList where{QStringLiteral("1 = 1")};
                if (inUse)
                    where << QStringLiteral("QY_FLAG = 'T'");
                // A null mark means the row is visible. "BJ <> '*'" alone yields null for it and
                // would drop the row, so null has to be asked for separately.
                if (!seeAll)
                    where << QStringLiteral("(BJ is null or BJ <> '*')");
                const int counted =
                    db.scalar(QStringLiteral("select count(*) from BM_SP where ") + where.join(QStringLiteral(" and "))).toInt();
                EXPECT_EQ(CountListRows(db, QStringLiteral("BM_SP"), cond), counted)
                    << qPrintable(step) << " in use " << inUse << " see all " << seeAll;
            }
    }
    LoginContext admin, clerk;
};

TEST_P(DevicesTest, ProposedCodesFollowTheCategoryAndWiden)
{
    // With no current code given and no device in the category, the number starts at 0001 behind
    // the category's own code: 0101 + 0001.
    EXPECT_EQ(ProposeDeviceCode(db(), {}, QStringLiteral("0101")), QStringLiteral("01010001"));
    device(QStringLiteral("01010009"), QStringLiteral("0101"));
    EXPECT_EQ(ProposeDeviceCode(db(), QStringLiteral("01010009"), QStringLiteral("0101")), QStringLiteral("01010010"));
    // The four digits are used up here: 9999 + 1 gives 10000, and the code grows from eight to
    // nine characters instead of starting over at 0000.
    device(QStringLiteral("01019999"), QStringLiteral("0101"));
    EXPECT_EQ(ProposeDeviceCode(db(), QStringLiteral("01019999"), QStringLiteral("0101")), QStringLiteral("010110000"));
    // Categories: the first top-level code, the first sub-category, and after 0109 comes 0110.
    EXPECT_EQ(ProposeCategoryCode(db(), {}, QStringLiteral("02")), QStringLiteral("0201"));
    category("0109", "01", 1);
    EXPECT_EQ(ProposeCategoryCode(db(), QStringLiteral("0109"), QStringLiteral("01")), QStringLiteral("0110"));
    // The parent "*" adds no prefix. 01 and 02 are taken at the top level, so the next code is 03,
    // still two digits wide.
    EXPECT_EQ(ProposeCategoryCode(db(), {}, QStringLiteral("*")), QStringLiteral("03"));
}

TEST_P(DevicesTest, NewRowsTakeTheRememberedValuesOrTheDefaults)
{
    RowSet rows = page();
    int r = rows.appendRow();
    // Row -1 stands for "no row to remember", which yields the fixed defaults checked below:
    // method "A" with 360 and 30, the flags F, T, T, and no unit.
    FillNewDevice(rows, r, QStringLiteral("01010001"), QStringLiteral("0101"), DefaultsFromRow(rows, -1));
    EXPECT_EQ(rows.text(r, u"CB_FLAG"), QStringLiteral("A"));
    EXPECT_EQ(rows.integer(r, u"YXQX"), 360);
    EXPECT_EQ(rows.integer(r, u"JXQX"), 30);
    EXPECT_TRUE(rows.value(r, u"JLDW").isNull());
    EXPECT_EQ(rows.text(r, u"ZP_FLAG") + rows.text(r, u"DZ_FLAG") + rows.text(r, u"QY_FLAG"), QStringLiteral("FTT"));

    rows.setValue(r, u"JLDW", QStringLiteral("支"));
    rows.setValue(r, u"CB_FLAG", QStringLiteral("M"));
    // This row now has method "M" together with 720, the pair that shows which remembered values
    // are handed on and which are held back.
    rows.setValue(r, u"YXQX", 720);
    const int next = rows.appendRow();
    FillNewDevice(rows, next, QStringLiteral("01010002"), QStringLiteral("0101"), DefaultsFromRow(rows, r));
    EXPECT_EQ(rows.text(next, u"JLDW"), QStringLiteral("支"));
    EXPECT_EQ(rows.text(next, u"CB_FLAG"), QStringLiteral("M"));
    EXPECT_TRUE(rows.value(next, u"YXQX").isNull()); // shelf life only goes with method "A"

    // The third argument tells whether the node has sub-categories. 01 is refused because 0101
    // lies below it; 0101 itself is a leaf, passes false and gets an empty text, meaning the
    // insert may go on.
    EXPECT_EQ(DeviceInsertRefusal(QStringLiteral("%"), QStringLiteral("器械类别"), true),
              QStringLiteral("请先在左侧窗口中选择具体的[器械类别]！"));
    EXPECT_EQ(DeviceInsertRefusal(QStringLiteral("01"), QStringLiteral("01.类别01"), true),
              QStringLiteral("请先在左侧窗口中选择[01.类别01]的最下一级类别！"));
    EXPECT_TRUE(DeviceInsertRefusal(QStringLiteral("0101"), QStringLiteral("0101.类别0101"), false).isEmpty());
}

TEST_P(DevicesTest, NameChangesRecomputeJpAndPurchasePriceTracks)
{
    RowSet rows = page();
    const int r = rows.appendRow();
    rows.setValue(r, u"MC", QStringLiteral("一次性使用无菌注射器"));
    EXPECT_TRUE(ApplyDeviceFieldRule(db(), rows, r, QStringLiteral("MC")));
    // One letter for each of the ten characters, the initial of its pinyin reading: 一次性使用无菌注射器
    // gives YCXSYWJZSQ.
    EXPECT_EQ(rows.text(r, u"JP"), QStringLiteral("YCXSYWJZSQ"));
    rows.setValue(r, u"JJ", QVariant::fromValue(Decimal::fromString(u"12.50")));
    EXPECT_TRUE(ApplyDeviceFieldRule(db(), rows, r, QStringLiteral("JJ")));
    // The purchase price JJ is carried over to GZJ. Decimals compare by value, so 12.50 equals
    // 12.5.
    EXPECT_EQ(rows.decimal(r, u"GZJ"), Decimal::fromString(u"12.5"));
    // The result tells whether a rule acted on the field. MC and JJ have one that fills a second
    // field; a change of PFJ touches nothing else.
    EXPECT_FALSE(ApplyDeviceFieldRule(db(), rows, r, QStringLiteral("PFJ")));

    // A pasted row carries every field but the code, and the name rule runs on it.
    const DeviceRowCopy copy = CopyDeviceRow(rows, r);
    EXPECT_FALSE(copy.contains(QStringLiteral("BM")));
    // The pasted row gets its code before the paste, so the check below would notice if the paste
    // overwrote or cleared it.
    const int pasted = rows.appendRow();
    rows.setValue(pasted, u"BM", QStringLiteral("X1"));
    PasteDeviceRow(db(), rows, pasted, copy);
    EXPECT_EQ(rows.text(pasted, u"BM"), QStringLiteral("X1"));
    EXPECT_EQ(rows.text(pasted, u"JP"), QStringLiteral("YCXSYWJZSQ"));
    EXPECT_EQ(rows.decimal(pasted, u"GZJ"), Decimal::fromString(u"12.5"));
}

TEST_P(DevicesTest, ImportedRowsTakeTheCategoryAndInitials)
{
    RowSet rows = page();
    // Row 0 was there before the import. The call below starts at row 1, so this row must keep
    // category 02 while rows 1 and 2 lose their 99.
    const int kept = rows.appendRow();
    rows.setValue(kept, u"LB", QStringLiteral("02"));
    for (const char *name : {"医用口罩", "棉签"}) {
        const int r = rows.appendRow();
        rows.setValue(r, u"MC", QString::fromUtf8(name));
        rows.setValue(r, u"LB", QStringLiteral("99"));
    }
    // Row 2 comes with initials of its own, which must stay; row 1 has none and gets YYKZ from
    // 医用口罩.
    rows.setValue(2, u"JP", QStringLiteral("MQ1"));
    CompleteImportedDevices(db(), rows, 1, QStringLiteral("0101"));
    EXPECT_EQ(rows.text(kept, u"LB"), QStringLiteral("02"));
    EXPECT_EQ(rows.text(1, u"LB"), QStringLiteral("0101"));
    EXPECT_EQ(rows.text(1, u"JP"), QStringLiteral("YYKZ"));
    EXPECT_EQ(rows.text(2, u"JP"), QStringLiteral("MQ1")); // brought by the sheet
    EXPECT_EQ(rows.text(2, u"QY_FLAG"), QStringLiteral("T"));
    // With the root selected the sheet's category stays.
    CompleteImportedDevices(db(), rows, 2, QStringLiteral("%"));
    EXPECT_EQ(rows.text(2, u"LB"), QStringLiteral("0101"));
    // The first call replaced 99 with 0101, so 99 is put back to show that the root node leaves
    // the category as the sheet gave it.
    rows.setValue(2, u"LB", QStringLiteral("99"));
    CompleteImportedDevices(db(), rows, 2, QStringLiteral("%"));
    EXPECT_EQ(rows.text(2, u"LB"), QStringLiteral("99"));
}

TEST_P(DevicesTest, SavingNeedsTheRightAndCompleteRows)
{
    // Collects the messages shown to the user. A missing right is reported this way, whereas an
    // incomplete row comes back through result.row and result.message for the caller to handle.
    MessageRecorder said;
    RowSet rows = page();
    const int r = rows.appendRow();
    FillNewDevice(rows, r, QStringLiteral("01010001"), QStringLiteral("0101"), {});
    rows.setValue(r, u"MC", QStringLiteral("注射器"));
    rows.setValue(r, u"JJ", QVariant::fromValue(Decimal::fromString(u"3.25")));
    rows.setValue(r, u"PFJ", QVariant::fromValue(Decimal::fromString(u"4.10")));
    rows.setValue(r, u"P3", QVariant::fromValue(Decimal::fromString(u"5.5")));

    // Without SPTZ nothing is written and the refusal names the right.
    ListSaveResult result = SaveDevices(db(), clerk, rows, all(rows), {r}, {});
    // A missing right sets "denied" besides leaving "saved" false, so a caller can tell it from a
    // row that needs correcting. The row is incomplete too, yet the refusal speaks of the right:
    // that check comes first.
    EXPECT_TRUE(result.denied);
    EXPECT_FALSE(result.saved);
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_TRUE(said.texts[0].contains(QStringLiteral("器械资料修改权"))) << said.texts[0].toStdString();
    EXPECT_FALSE(DeviceCodeExists(db(), QStringLiteral("01010001")));

    // With the right, a row missing its manufacturer stops the save on that row.
    clerk.UserQX_QT = QStringLiteral("'SPTZ'");
    result = SaveDevices(db(), clerk, rows, all(rows), {r}, {});
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.row, r);
    EXPECT_EQ(result.message, QStringLiteral("当前行的[生产企业]还没有填呢！"));

    rows.setValue(r, u"SCCJ", QStringLiteral("厂家甲"));
    result = SaveDevices(db(), clerk, rows, all(rows), {r}, {});
    ASSERT_TRUE(result.saved) << result.message.toStdString();
    const RowSet stored = db().select(QStringLiteral("select JJ, PFJ, P3, GZJ, LB, CB_FLAG from BM_SP where BM = ?"),
                                      {QStringLiteral("01010001")});
    ASSERT_EQ(stored.rowCount(), 1);
    EXPECT_EQ(stored.decimal(0, u"JJ"), Decimal::fromString(u"3.25"));
    EXPECT_EQ(stored.decimal(0, u"PFJ"), Decimal::fromString(u"4.1"));
    EXPECT_EQ(stored.decimal(0, u"P3"), Decimal::fromString(u"5.5"));
    EXPECT_EQ(stored.text(0, u"LB"), QStringLiteral("0101"));
    // After a save the row remembers the code it is stored under. The next save finds the record
    // by this key, since BM itself may have been typed over by then.
    EXPECT_EQ(rows.text(r, kDeviceStoredKey), QStringLiteral("01010001"));

    // A code typed over updates the record that was read; a price change is written with it.
    rows.setValue(r, u"BM", QStringLiteral("01010005"));
    rows.setValue(r, u"LSJ", QVariant::fromValue(Decimal::fromString(u"6")));
    result = SaveDevices(db(), admin, rows, all(rows), {r}, {});
    ASSERT_TRUE(result.saved) << result.message.toStdString();
    // That the old code is gone shows the record was renamed: an insert under 01010005 would have
    // left 01010001 beside it.
    EXPECT_FALSE(DeviceCodeExists(db(), QStringLiteral("01010001")));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select LSJ from BM_SP where BM = ?"), {QStringLiteral("01010005")})),
              Decimal::fromString(u"6"));
}

TEST_P(DevicesTest, TheFirstIncompleteRowIsNamedAndAFailedSaveKeepsNothing)
{
    RowSet rows = page();
    const int a = rows.appendRow();
    const int b = rows.appendRow();
    rows.setValue(a, u"BM", QStringLiteral("D1"));
    rows.setValue(a, u"SCCJ", QStringLiteral("厂"));
    rows.setValue(a, u"LB", QStringLiteral("0101"));
    // Neither code nor category: the code is named.
    rows.setValue(b, u"SCCJ", QStringLiteral("厂"));
    // Row a is complete, so the check passes over it and stops at b. It names one missing field at
    // a time, the code before the category; with D2 filled in, the same row is reported again for
    // its category.
    ListSaveResult result = CheckDeviceRows(rows, {a, b});
    EXPECT_EQ(result.row, b);
    EXPECT_EQ(result.message, QStringLiteral("当前行的[器械编码]还没有填呢！"));
    rows.setValue(b, u"BM", QStringLiteral("D2"));
    EXPECT_EQ(CheckDeviceRows(rows, {a, b}).message, QStringLiteral("当前行的[类别]还没有填呢！"));

    // Two rows with one code: the second insert fails and the first is rolled back with it.
    rows.setValue(b, u"BM", QStringLiteral("D1"));
    rows.setValue(b, u"LB", QStringLiteral("0101"));
    // Both rows are complete, so the completeness check lets them through and the clash over D1
    // comes up during the writing, after the first row has already gone in.
    result = SaveDevices(db(), admin, rows, {a, b}, {a, b}, {});
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(DeviceCodeExists(db(), QStringLiteral("D1")));
    // The stored key must stay empty after the rollback. If the first insert left it set, the next
    // save would take the row for a stored record and try to update one that does not exist.
    EXPECT_TRUE(rows.value(a, kDeviceStoredKey).isNull());
}

TEST_P(DevicesTest, DeletingADeviceInUseIsRefusedNamingTheTable)
{
    MessageRecorder said;
    device(QStringLiteral("SP1"), QStringLiteral("0101"));
    device(QStringLiteral("SP2"), QStringLiteral("0101"));
    db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM) values('RK1', 1, 'SP1')"));
    // The call answers and also speaks to the user: the RKD_MX row holds SP1 in SPBM, and the
    // message names that table by its title.
    EXPECT_TRUE(DeviceInUse(db(), QStringLiteral("SP1")));
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_EQ(said.texts[0], QStringLiteral("该[器械]在[采购入库单明细]中已使用，不能删除！"));
    EXPECT_FALSE(DeviceInUse(db(), QStringLiteral("SP2")));

    // An allowed deletion is written by the save.
    RowSet rows = page();
    int sp2 = -1;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, u"BM") == u"SP2")
            sp2 = r;
    ASSERT_GE(sp2, 0);
    // The values are copied before the row is removed. SaveDevices takes deletions as lists of
    // values, because the RowSet no longer holds the row by then.
    const QList<QVariant> gone = rows.row(sp2);
    rows.removeRow(sp2);
    // The list of changed rows is empty, so the deletion is the whole work of this save.
    ASSERT_TRUE(SaveDevices(db(), admin, rows, all(rows), {}, {gone}).saved);
    EXPECT_FALSE(DeviceCodeExists(db(), QStringLiteral("SP2")));
    EXPECT_TRUE(DeviceCodeExists(db(), QStringLiteral("SP1")));
}

TEST_P(DevicesTest, ListConditionsAndLookupsBindTheirTexts)
{
    device(QStringLiteral("A1"), QStringLiteral("0101"), QStringLiteral("注射器"));
    device(QStringLiteral("A2"), QStringLiteral("02"), QStringLiteral("输液器"));
    device(QStringLiteral("A3"), QStringLiteral("%"), QStringLiteral("棉签"));
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, QY_FLAG, BJ) values('A4', '纱布%', 'F', '*')"));
    // Returns the device codes of the whole list under a condition, in the order the page gives
    // them, so the checks below can compare plain lists.
    auto codes = [&](const SqlCondition &cond) {
        int records = 0, pages = 0;
        const RowSet rows = OpenDevicePage(db(), cond, 0, 1, records, pages);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"BM");
        return out;
    };
    // A node takes in what lies below it: "01" finds A1 in category 0101. A2 lies in 02, A3 holds
    // the text "%" and A4 has no category.
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("01"), false, true, {}, {})), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("@@"), false, true, {}, {})), QStringList{QStringLiteral("A3")});
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("??"), false, true, {}, {})), QStringList{QStringLiteral("A4")});
    // A4 is both out of use and marked "*", so either switch is enough to drop it and leave three;
    // with neither limit all four are listed.
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("%"), true, false, {}, {})).size(), 3);
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("%"), false, false, {}, {})).size(), 3);
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("%"), false, true, {}, {})).size(), 4);
    // A "%" typed into the search matches itself only.
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("%"), false, true, kFilterAll, QStringLiteral("%"))),
              QStringList{QStringLiteral("A4")});
    // The quote and the comment signs are part of the text looked for. It is bound as a value, so
    // it cannot end the statement's string, and no device contains it.
    EXPECT_EQ(codes(DeviceListCondition(QStringLiteral("%"), false, true, kFilterAll, QStringLiteral("' or 1=1 --"))),
              QStringList{});

    // Paging runs in code order with the counts.
    int records = 0, pages = 0;
    // Four devices at three a page make two pages, 4 / 3 rounded up, and the second holds the one
    // left over, A4. "records" stays the total and not the number of rows on the page.
    RowSet second = OpenDevicePage(db(), DeviceListCondition(QStringLiteral("%"), false, true, {}, {}), 3, 2, records, pages);
    EXPECT_EQ(records, 4);
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(second.rowCount(), 1);
    EXPECT_EQ(second.text(0, u"BM"), QStringLiteral("A4"));

    db().execute(QStringLiteral("insert into BM_SCCJ(BM, MC, JP, XKZH) values('C1', '威高集团', 'WGJT', 'L1')"));
    db().execute(QStringLiteral("insert into BM_SCCJ(BM, MC, JP, XKZH) values('C2', '威海医疗', 'WHYL', 'L2')"));
    // Code, name and initials are all looked at: "WG" occurs in WGJT but not in WHYL, "威" in both
    // names, and "C2" is a code.
    EXPECT_EQ(FindManufacturers(db(), QStringLiteral("WG")).rowCount(), 1);
    EXPECT_EQ(FindManufacturers(db(), QStringLiteral("威")).rowCount(), 2);
    EXPECT_EQ(FindManufacturers(db(), QStringLiteral("C2")).text(0, u"MC"), QStringLiteral("威海医疗"));
    // "%" is taken literally here as well. As a wildcard it would return both manufacturers.
    EXPECT_EQ(FindManufacturers(db(), QStringLiteral("%")).rowCount(), 0);
    EXPECT_EQ(FindSuppliers(db(), QStringLiteral("无此单位")).rowCount(), 0);
}

TEST_P(DevicesTest, CategoryRulesSaveAndHandDownTheirDefaults)
{
    // The number in the message is the length of the parent's code, two for "01"; 0201 fails
    // because it begins with 02. Under "*" no beginning is asked for, so 03 passes.
    EXPECT_EQ(CategoryCodeMessage(QStringLiteral("0201"), QStringLiteral("01")), QStringLiteral("当前行[编码]的前2位必须是[01]！"));
    EXPECT_EQ(CategoryCodeMessage({}, QStringLiteral("01")), QStringLiteral("当前行[编码]还没有填呢！"));
    EXPECT_EQ(CategoryCodeMessage(QStringLiteral("*"), QStringLiteral("01")), QStringLiteral("当前行[编码]不能为[*]！"));
    EXPECT_TRUE(CategoryCodeMessage(QStringLiteral("03"), QStringLiteral("*")).isEmpty());

    // Sub-categories and devices each block a deletion. 01 is held by 0101, while 02 is free until
    // the device inserted below is filed under it.
    EXPECT_EQ(CategoryDeleteRefusal(db(), QStringLiteral("01")), QStringLiteral("请先删除该类别的下级类别！"));
    EXPECT_TRUE(CategoryDeleteRefusal(db(), QStringLiteral("02")).isEmpty());
    device(QStringLiteral("0201001"), QStringLiteral("02"));
    EXPECT_EQ(CategoryDeleteRefusal(db(), QStringLiteral("02")), QStringLiteral("请先删除该器械类别所属的器械资料！"));

    RowSet rows = LoadSubCategories(db(), QStringLiteral("01"));
    ASSERT_EQ(rows.rowCount(), 1);
    const int r = rows.appendRow();
    rows.setValue(r, u"BM", QStringLiteral("0102"));
    rows.setValue(r, u"MC", QStringLiteral("一次性耗材"));
    rows.setValue(r, u"QY_FLAG", QStringLiteral("T"));
    // The last two arguments are the parent and the depth for the rows saved. The new row sets
    // neither FL nor CC, and the select below finds them filled with "01" and 1.
    ListSaveResult result = SaveCategories(db(), rows, {0, r}, {r}, {}, QStringLiteral("01"), 1);
    ASSERT_TRUE(result.saved) << result.message.toStdString();
    const RowSet stored = db().select(QStringLiteral("select FL, CC, JP from BM_SPLB where BM = '0102'"));
    ASSERT_EQ(stored.rowCount(), 1);
    EXPECT_EQ(stored.text(0, u"FL"), QStringLiteral("01"));
    EXPECT_EQ(stored.integer(0, u"CC"), 1);
    EXPECT_EQ(stored.text(0, u"JP"), QStringLiteral("YCXHC"));

    // "更新": set markups reach the devices of the category; empty ones change nothing.
    device(QStringLiteral("01010001"), QStringLiteral("0101"));
    db().execute(QStringLiteral("update BM_SP set FD1 = 7 where BM = '01010001'"));
    rows = LoadSubCategories(db(), QStringLiteral("01"));
    // Row 1 is 0102, which has no devices, and row 0 is 0101, which holds 01010001. The 15
    // therefore reaches no device, while the 0.5 goes to 01010001.
    rows.setValue(1, u"FD_PFJ", QVariant::fromValue(Decimal::fromString(u"15")));
    rows.setValue(0, u"TCL_SL", QVariant::fromValue(Decimal::fromString(u"0.5")));
    // The result is not a number of devices: 0101 holds one and 0102 none, yet 2 comes back.
    EXPECT_EQ(UpdateDevicesFromCategories(db(), rows, {0, 1}), 2);
    const RowSet dev = db().select(QStringLiteral("select FD_PFJ, FD1, TCL_SL from BM_SP where BM = '01010001'"));
    EXPECT_EQ(dev.decimal(0, u"TCL_SL"), Decimal::fromString(u"0.5"));
    // FD1 is empty in the category, so the device keeps its own 7 instead of being cleared.
    EXPECT_EQ(dev.decimal(0, u"FD1"), Decimal::fromString(u"7"));
    EXPECT_TRUE(dev.value(0, u"FD_PFJ").isNull());
}

// The whole list's kept count, the searches of a text without case matched as typed and the
// file kind's searches through its index of trigrams give the rows and counts of the plain
// forms (every condition in capitals on both sides, counted over the rows it selects), also
// after the devices were changed, deleted, added by the exchange, the set compacted and restored.
TEST_P(DevicesTest, ListCountsAndSearchesMatchThePlainForms)
{
    struct Row {
        const char *bm, *mc, *xhgg, *qy, *bj, *lb;
    };
    // The rows gather the awkward cases: null, empty and "x" marks beside "*", a lower-case "t"
    // that is not the flag "T", full-width letters and digits, accented letters in both cases,
    // quotes, and the wildcard signs "%" and "_" as ordinary text.
    const Row fixture[] = {
        {"B01", "注射器12", "5ML", "T", nullptr, "0101"}, {"B02", "一次性注射器123", "5ml", "T", "*", "0101"},
        {"B03", "口罩", "n95", "F", nullptr, "02"},       {"B04", "医用口罩（儿童）", "N95", nullptr, nullptr, "02"},
        {"B05", "Äbc口罩", "äBC", "t", "x", "02"},      {"B06", "血压计50%", "型号_1", "T", "", nullptr},
        {"B07", "体温计", "ｍｌ口罩", "T", "*", "%"},     {"B08", "注射器１２", "5Ml", "T", nullptr, "0101"},
        {"B09", nullptr, nullptr, "T", nullptr, "02"},    {"B10", "口", "罩", "T", nullptr, "02"},
        {"B11", "引号\"口罩\"", "a\"b", "T", nullptr, "02"},
    };
    for (const Row &r : fixture)
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, XHGG, QY_FLAG, BJ, LB) values(?, ?, ?, ?, ?, ?)"),
                     {QString::fromUtf8(r.bm), r.mc ? QVariant(QString::fromUtf8(r.mc)) : QVariant(),
                      r.xhgg ? QVariant(QString::fromUtf8(r.xhgg)) : QVariant(),
                      r.qy ? QVariant(QString::fromUtf8(r.qy)) : QVariant(), r.bj ? QVariant(QString::fromUtf8(r.bj)) : QVariant(),
                      r.lb ? QVariant(QString::fromUtf8(r.lb)) : QVariant()});
    // Fills further searched columns for B01 and B03, so that "鱼跃", "69" and "zsq" have something
    // to find outside the name and the specification.
    db().execute(QStringLiteral("update BM_SP set SCCJ = '鱼跃医疗', TM = '6901234', JP = 'ZSQ' where BM in ('B01', 'B03')"));
    // An empty match means the index does not serve the text: "ml" is two letters that have case
    // and "口" a single character. Those searches must still find their rows, which compareAll
    // checks.
    if (GetParam() == DBKind::File) {
        // The index serves texts of two characters without case and of three and more.
        EXPECT_FALSE(DeviceSearchMatch(db(), QStringLiteral("口罩")).isEmpty());
        EXPECT_FALSE(DeviceSearchMatch(db(), QStringLiteral("注射器12")).isEmpty());
        EXPECT_FALSE(DeviceSearchMatch(db(), QStringLiteral("5mL")).isEmpty());
        EXPECT_TRUE(DeviceSearchMatch(db(), QStringLiteral("ml")).isEmpty());
        EXPECT_TRUE(DeviceSearchMatch(db(), QStringLiteral("口")).isEmpty());
    }
    // The columns covered by an item of "全部", listed here by hand so the expected result does not
    // lean on the list used by the code being tested.
    const QStringList columns = {"BM", "TM", "MC", "JP", "XHGG", "CLMC", "SCCJ", "ZCZH", "HWBH"};
    // Item first, text second; the empty pair is the list without a search. Texts of one, two, and
    // three or more characters are mixed, because the way of searching depends on the length.
    const std::pair<const char *, const char *> searches[] = {
        {"", ""},          {"名称", "注射器12"}, {"名称", "口罩"},  {"全部", "口罩"},    {"全部", "5ml"}, {"型号规格", "äbc"},
        {"名称", "50%"},   {"全部", "_"},        {"全部", "（"},    {"名称", "１２"},    {"全部", "ml"},  {"全部", "B0"},
        {"全部", "口罩（儿童）"}, {"全部", "一次性注射器123"}, {"全部", "N95"}, {"全部", "罩"}, {"全部", "\"口罩"},
        {"全部", "a\"b"}, {"全部", "鱼跃"}, {"全部", "69"}, {"全部", "无此器械"}, {"全部", "无此"}, {"名称", "口罩\""},
        {"全部", "zsq"}, {"全部", "B1"}, {"名称", "注射"},
    };
    // Compares one state of the table under 3 nodes, 4 pairs of switches and 26 searches, 312
    // conditions in all. Each is read as first page, second page and whole list, then set against
    // SQL built here. The label passed in names the state when something differs.
    auto compareAll = [&](const QString &step) {
        for (const char *node : {"%", "01", "02"})
            for (const bool inUse : {false, true})
                for (const bool seeAll : {false, true})
                    for (const auto &[item, text] : searches) {
                        const QString itemText = QString::fromUtf8(item), searchText = QString::fromUtf8(text);
                        const SqlCondition cond = DeviceListCondition(QString::fromLatin1(node), inUse, seeAll, itemText, searchText);
                        int records = 0, pages = 0;
                        const RowSet rows = OpenDevicePage(db(), cond, 2, 1, records, pages);
                        int unpagedRecords = 0, unpagedPages = 0;
                        const RowSet every = OpenDevicePage(db(), cond, 0, 1, unpagedRecords, unpagedPages);
                        int secondRecords = 0, secondPages = 0;
                        const RowSet second = OpenDevicePage(db(), cond, 2, 2, secondRecords, secondPages);
                        // The plain form, written out here.
                        QStringList where;
                        QVariantList params;
                        // The root adds no condition at all. "LB like '%'" would look the same but
                        // drop B06, whose category is null.
                        if (QString::fromLatin1(node) != u"%") {
                            where << QStringLiteral("LB like ? escape '\\'");
                            params << QString::fromLatin1(node) + u'%';
                        }
                        if (inUse)
                            where << QStringLiteral("QY_FLAG = 'T'");
                        if (!seeAll)
                            where << QStringLiteral("(BJ is null or BJ <> '*')");
                        if (!searchText.isEmpty()) {
                            QString escaped = searchText;
                            // The backslash must be doubled first. "50%" becomes "50\%"; doubling
                            // afterwards would turn that into "50\\%", an escaped backslash
                            // followed by a live wildcard.
                            escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"))
                                .replace(QStringLiteral("%"), QStringLiteral("\\%"))
                                .replace(QStringLiteral("_"), QStringLiteral("\\_"));
                            QStringList parts;
                            // Each column adds one condition and one bound value in the same step,
                            // so placeholders and values stay in line: nine of each for "全部", one
                            // otherwise.
                            for (const QString &c : itemText == kFilterAll ? columns : QStringList{GoodsFilterColumn(itemText)}) {
                                parts << QStringLiteral("upper(%1) like upper(?) escape '\\'").arg(c);
                                params << u'%' + escaped + u'%';
                            }
                            where << u'(' + parts.join(QStringLiteral(" or ")) + u')';
                        }
                        const QString whereText =
                            where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
                        // Sorted by code because the lists are compared in order, and the pages
                        // are cut from the same order.
                        const RowSet plain = db().select(QStringLiteral("select BM from BM_SP%1 order by BM").arg(whereText), params);
                        QStringList expected, got, gotEvery, gotSecond;
                        for (int r = 0; r < plain.rowCount(); ++r)
                            expected << plain.text(r, u"BM");
                        for (int r = 0; r < rows.rowCount(); ++r)
                            got << rows.text(r, u"BM");
                        for (int r = 0; r < every.rowCount(); ++r)
                            gotEvery << every.text(r, u"BM");
                        for (int r = 0; r < second.rowCount(); ++r)
                            gotSecond << second.text(r, u"BM");
                        const QString label = QStringLiteral("%1: %2 %3 %4 %5 %6")
                                                  .arg(step, QString::fromLatin1(node))
                                                  .arg(inUse)
                                                  .arg(seeAll)
                                                  .arg(itemText, searchText);
                        EXPECT_EQ(gotEvery, expected) << qPrintable(label);
                        // Two rows a page: the first page is places 0 and 1, the second places 2
                        // and 3. Beyond the end mid() gives an empty list, so with two matches or
                        // fewer the second page has to be empty too.
                        EXPECT_EQ(got, expected.mid(0, 2)) << qPrintable(label);
                        EXPECT_EQ(gotSecond, expected.mid(2, 2)) << qPrintable(label);
                        // Taken from the two-row page, so this fails if the total were the number
                        // of rows returned.
                        EXPECT_EQ(records, expected.size()) << qPrintable(label);
                        EXPECT_EQ(CountListRows(db(), QStringLiteral("BM_SP"), cond), expected.size()) << qPrintable(label);
                    }
    };
    compareAll(QStringLiteral("written"));

    // Changed texts and marks, a code changed, deletions, the exchange's inserts.
    db().execute(QStringLiteral("update BM_SP set MC = '医用口罩12', XHGG = null where BM = 'B01'"));
    // Takes the name away and puts a text with "注射器12" into another column: B04 must drop out of
    // searches by name and turn up in those over all columns.
    db().execute(QStringLiteral("update BM_SP set MC = null, HWBH = '注射器12号架' where BM = 'B04'"));
    // A changed code moves the row to the front of the order and renames it under the index; its
    // text must be found as B00 and no longer as B03.
    db().execute(QStringLiteral("update BM_SP set BM = 'B00', QY_FLAG = 'T' where BM = 'B03'"));
    // A price is not among the searched columns, so this update must leave both searches and
    // counts as they are.
    db().execute(QStringLiteral("update BM_SP set LSJ = 5 where BM = 'B08'"));
    db().execute(QStringLiteral("delete from BM_SP where BM in ('B02', 'B10')"));
    // Copies of B05 and B07 under the new codes B05X and B07X. With the codes unchanged they would
    // be rows the set already holds.
    RowSet incoming = db().select(QStringLiteral("select BM, MC, XHGG, QY_FLAG, BJ, LB from BM_SP where BM in ('B05', 'B07')"));
    for (int r = 0; r < incoming.rowCount(); ++r)
        incoming.setValue(r, u"BM", incoming.text(r, u"BM") + QStringLiteral("X"));
    // The exchange writes by a route of its own and not through SaveDevices, so it is checked
    // separately that its rows reach the index and the counts.
    InsertRows(db(), *Catalogue::builtIn().table(QStringLiteral("BM_SP")), incoming, true);
    compareAll(QStringLiteral("changed"));

    CompactDatabase(db());
    compareAll(QStringLiteral("compacted"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("search.bak"));
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    // Deleted after the backup, so the restore brings it back. If the index stayed as it was
    // before the restore, a search for "50%" would miss B06 although the table holds it.
    db().execute(QStringLiteral("delete from BM_SP where BM = 'B06'"));
    RestoreDatabase(db(), file);
    compareAll(QStringLiteral("restored"));
}

// The whole list's counts are kept by BM_SP's triggers: every kind of write keeps them equal to
// the rows counted, and the upgrade and a restore make them again from the rows there are.
TEST_P(DevicesTest, KeptListCountsFollowEveryWrite)
{
    // Even with no device the kept counts must read 0, before a first write has changed anything.
    expectKeptCounts(db(), QStringLiteral("empty"));
    // Comparing exactly, these seven rows give 7 in all, 5 not marked "*", 3 in use, and 2 that
    // are both. The lower-case "t", the empty mark and "x" are there because a looser test of the
    // marks would count them differently.
    const char *flags[][2] = {{"T", nullptr}, {"T", "*"}, {"F", nullptr}, {nullptr, nullptr}, {"t", "x"}, {"T", ""}, {nullptr, "*"}};
    int n = 0;
    for (const auto &[qy, bj] : flags)
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, QY_FLAG, BJ) values(?, '注射器', ?, ?)"),
                     {QStringLiteral("K%1").arg(++n), qy ? QVariant(QString::fromLatin1(qy)) : QVariant(),
                      bj ? QVariant(QString::fromLatin1(bj)) : QVariant()});
    expectKeptCounts(db(), QStringLiteral("single inserts"));
    // Three rows in one statement: counting one for each statement instead of one for each row
    // would show here.
    db().execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG, BJ) values('M1', 'T', null), ('M2', 'T', '*'), ('M3', 'F', null)"));
    expectKeptCounts(db(), QStringLiteral("one statement of rows"));

    db().execute(QStringLiteral("update BM_SP set QY_FLAG = 'F' where BM = 'K1'"));
    expectKeptCounts(db(), QStringLiteral("one row out of use"));
    // M2 already carries the mark, so only M1 and M3 may leave the visible counts. Taking off one
    // for each row touched would remove M2 twice.
    db().execute(QStringLiteral("update BM_SP set BJ = '*' where BM like 'M%'"));
    expectKeptCounts(db(), QStringLiteral("rows hidden"));
    // Both marks move in one update. K7 goes from null and "*" to "T" and null, which brings it
    // into three of the four counts while the total stays the same.
    db().execute(QStringLiteral("update BM_SP set QY_FLAG = 'T', BJ = null where BM in ('K3', 'K4', 'K7')"));
    expectKeptCounts(db(), QStringLiteral("both marks at once"));
    // Touches all rows but neither mark, so the four counts must not move. From here on the codes
    // end in X.
    db().execute(QStringLiteral("update BM_SP set MC = '输液器', BM = BM || 'X'"));
    expectKeptCounts(db(), QStringLiteral("names and codes"));

    // The window's save: a mark changed, a row deleted, one added.
    int records = 0, pages = 0;
    RowSet rows = OpenDevicePage(db(), DeviceListCondition(QStringLiteral("%"), false, true, {}, {}), 0, 1, records, pages);
    ASSERT_GE(rows.rowCount(), 3);
    // The fixture rows were inserted without manufacturer and category. Both are filled in beside
    // the changed mark, as the save would otherwise stop at this row.
    rows.setValue(0, u"QY_FLAG", QStringLiteral("F"));
    rows.setValue(0, u"SCCJ", QStringLiteral("厂家"));
    rows.setValue(0, u"LB", QStringLiteral("0101"));
    const QList<QVariant> deleted = rows.row(1);
    const int added = rows.appendRow();
    rows.setValue(added, u"BM", QStringLiteral("N1"));
    rows.setValue(added, u"SCCJ", QStringLiteral("厂家"));
    rows.setValue(added, u"LB", QStringLiteral("0101"));
    rows.setValue(added, u"QY_FLAG", QStringLiteral("T"));
    // Row 0 is an update, the appended row an insert, and the removed one goes in by its values,
    // so one save runs all three kinds of write past the counts.
    const ListSaveResult saved = SaveDevices(db(), admin, rows, {0, added}, {0, added}, {deleted});
    ASSERT_TRUE(saved.saved) << saved.message.toStdString();
    expectKeptCounts(db(), QStringLiteral("the window's save"));

    // The page ran in code order, so its row 1 was K2X and the save has already deleted it. This
    // statement finds no row and must leave the counts alone.
    db().execute(QStringLiteral("delete from BM_SP where BM = 'K2X'"));
    // Null is asked for by itself, since "<> 'T'" is not true for a null flag and those rows would
    // stay.
    db().execute(QStringLiteral("delete from BM_SP where QY_FLAG is null or QY_FLAG <> 'T'"));
    expectKeptCounts(db(), QStringLiteral("deletes"));

    // The exchange's inserts, rows the set holds already passed over.
    RowSet incoming = db().select(QStringLiteral("select BM, MC, QY_FLAG, BJ from BM_SP order by BM"));
    // Taken before the loop, because appendRow makes the set grow. The first half keeps codes that
    // BM_SP already holds and the copies end in E, so the insert passes over one half and returns
    // the size of the other.
    const int held = incoming.rowCount();
    for (int r = 0; r < held; ++r) {
        const int copy = incoming.appendRow();
        for (int c = 0; c < incoming.columnCount(); ++c)
            incoming.setValue(copy, c, incoming.value(r, c));
        incoming.setValue(copy, u"BM", incoming.text(r, u"BM") + QStringLiteral("E"));
    }
    EXPECT_EQ(InsertRows(db(), *Catalogue::builtIn().table(QStringLiteral("BM_SP")), incoming, true), held);
    expectKeptCounts(db(), QStringLiteral("the exchange's inserts"));

    // A rolled-back write leaves the counts as they were.
    {
        // There is no commit, so leaving the block rolls back. The inserted row, the marks set on
        // all rows and what the triggers wrote to the counts must vanish together.
        Transaction tx(db());
        db().execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG) values('R1', 'T')"));
        db().execute(QStringLiteral("update BM_SP set BJ = '*'"));
    }
    expectKeptCounts(db(), QStringLiteral("rolled back"));

    // Many statements leave many rows of changes on the server; the window's page folds them.
    for (int i = 0; i < 40; ++i)
        db().execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG, BJ) values(?, 'T', ?)"),
                     {QStringLiteral("S%1").arg(i, 2, 10, QChar(u'0')), i % 3 == 0 ? QVariant(QStringLiteral("*")) : QVariant()});
    // Reading a page is what folds the rows of changes. Of the 40 devices just added the 14 whose
    // number divides by three are marked, so 26 join the visible counts; afterwards a single row
    // of BM_SP_TJ must carry the whole sum.
    OpenDevicePage(db(), DeviceListCondition(QStringLiteral("%"), true, false, {}, {}), 30, 1, records, pages);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SP_TJ")).toInt(), 1);
    expectKeptCounts(db(), QStringLiteral("folded"));

    // Counts gone wrong and their triggers gone: the upgrade makes both again from the rows.
    for (const char *t : {"BM_SP_TJ_INSERT", "BM_SP_TJ_UPDATE", "BM_SP_TJ_DELETE"})
        db().execute(GetParam() == DBKind::Server ? QStringLiteral("drop trigger %1 on BM_SP").arg(QLatin1String(t))
                                                  : QStringLiteral("drop trigger %1").arg(QLatin1String(t)));
    // The kept figures are now false, and U1 goes in with no trigger to record it. Adding up
    // changes could not mend this; the upgrade has to count the rows afresh.
    db().execute(QStringLiteral("update BM_SP_TJ set ZS = 0, QY = 7"));
    db().execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG) values('U1', 'T')"));
    AlignWithCatalogue(db(), Catalogue::builtIn());
    expectKeptCounts(db(), QStringLiteral("upgraded"));
    // Right figures alone do not show that the triggers are back; one more insert does, as it must
    // be counted on its own.
    db().execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG) values('U2', 'T')"));
    expectKeptCounts(db(), QStringLiteral("triggers made again"));

    // A restored backup counts its own rows.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("devices.bak"));
    BackupDatabase(db(), file, QStringLiteral("PC"), QStringLiteral("000"));
    // Counted while the S rows are still there. After they are deleted and the backup is restored,
    // the kept counts have to include them again.
    const int before = db().scalar(QStringLiteral("select count(*) from BM_SP")).toInt();
    db().execute(QStringLiteral("delete from BM_SP where BM like 'S%'"));
    RestoreDatabase(db(), file);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), before);
    expectKeptCounts(db(), QStringLiteral("restored"));
    // Writes once more, to show that the triggers work on the restored set and that the figures
    // were not merely right at the moment of the restore.
    db().execute(QStringLiteral("update BM_SP set QY_FLAG = 'F' where BM like 'S%'"));
    expectKeptCounts(db(), QStringLiteral("written after the restore"));
}

// Two PCs adding and changing devices at once: neither waits on the counts, and every count
// holds both PCs' rows once they are in; folding the rows of changes on both sides loses none.
TEST_P(DevicesTest, KeptListCountsHoldTwoWritersAtOnce)
{
    // A second connection to the same set, playing the second PC. Both are driven from this one
    // thread, so a writer that had to wait for the other would wait forever.
    std::unique_ptr<Connection> other = fresh().connectAgain();
    // Twenty devices in use that both sides see from the start, so each writer can also change
    // rows and not just add its own.
    for (int i = 0; i < 20; ++i)
        db().execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG) values(?, 'T')"), {QStringLiteral("P%1").arg(i)});
    // Adds three devices in use, numbered on from "from". The odd numbers are marked "*": starting
    // at 0 that is one hidden and two visible. The prefix keeps the writers' codes apart.
    auto write = [](Connection &c, const QString &prefix, int from) {
        for (int i = from; i < from + 3; ++i)
            c.execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG, BJ) values(?, 'T', ?)"),
                      {prefix + QString::number(i), i % 2 ? QVariant(QStringLiteral("*")) : QVariant()});
    };
    if (GetParam() == DBKind::Server) {
        // Both transactions open at once, each folding what it sees.
        Transaction first(db());
        write(db(), QStringLiteral("A"), 0);
        db().execute(QStringLiteral("update BM_SP set QY_FLAG = 'F' where BM = 'P1'"));
        // Folds while the transaction is open. It can take in its own changes, but not those the
        // other connection has yet to commit, and it must not lose them.
        CompactDeviceCounts(db());
        {
            // Begins and commits while the first is still open. A single count row updated by both
            // would hold the second up here until the first had ended, and that comes further
            // down.
            Transaction second(*other);
            write(*other, QStringLiteral("B"), 0);
            other->execute(QStringLiteral("update BM_SP set BJ = '*' where BM = 'P2'"));
            CompactDeviceCounts(*other);
            expectKeptCounts(*other, QStringLiteral("the second PC inside its transaction"));
            second.commit();
        }
        // The first PC's rows are not committed yet: neither the counted nor the kept figure may
        // show them to the second.
        expectKeptCounts(*other, QStringLiteral("the second PC's rows in, the first's open"));
        first.commit();
    } else {
        // The file kind lets one writer at a time: the PCs' transactions take turns.
        for (int turn = 0; turn < 3; ++turn) {
            // Turns 0 and 2 fall to the first connection and turn 1 to the second. Each commits
            // before the next begins.
            Connection &c = turn % 2 ? *other : db();
            Transaction tx(c);
            write(c, QStringLiteral("T%1_").arg(turn), 0);
            c.execute(QStringLiteral("update BM_SP set QY_FLAG = 'F' where BM = ?"), {QStringLiteral("P%1").arg(turn)});
            tx.commit();
        }
    }
    expectKeptCounts(db(), QStringLiteral("both in, the first PC"));
    expectKeptCounts(*other, QStringLiteral("both in, the second PC"));
    // Folded by the second PC and read by the first: the sum must hold what both wrote, not just
    // the rows of the one that folded.
    CompactDeviceCounts(*other);
    expectKeptCounts(db(), QStringLiteral("folded again"));
}

// A login made before the upgrade brought the kept counts adds devices and reads the list
// through the owner role, which the upgrade gave the new table.
TEST_P(DevicesTest, KeptListCountsServeTheLoginsMadeBeforeThem)
{
    if (GetParam() == DBKind::File)
        GTEST_SKIP() << "server logins exist on the server kind only";
    // Takes the set back to the state before the kept counts. The triggers go first, since they
    // write to the table dropped after them.
    for (const char *t : {"BM_SP_TJ_INSERT", "BM_SP_TJ_UPDATE", "BM_SP_TJ_DELETE"})
        db().execute(QStringLiteral("drop trigger %1 on BM_SP").arg(QLatin1String(t)));
    db().execute(QStringLiteral("drop table BM_SP_TJ"));
    // Server roles are shared by all databases of the server, so a random part keeps the name from
    // meeting one left by another run.
    const QString name = QStringLiteral("devtest_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    // Made while BM_SP_TJ does not exist, so nothing done here can grant rights on it. What the
    // login may do with the table has to come through the upgrade that follows.
    ASSERT_TRUE(CreateServerLogin(db(), name, QStringLiteral("pw"), QStringLiteral("pw")).ok);
    AlignWithCatalogue(db(), Catalogue::builtIn());
    {
        ConnectionParams params = db().params();
        params.user = name;
        params.password = QStringLiteral("pw");
        Connection as(QStringLiteral("DevicesAsLogin"));
        as.open(params);
        // Each insert fires a trigger that writes to BM_SP_TJ, so the loop already fails if the
        // login has no rights there.
        for (int i = 0; i < 20; ++i)
            as.execute(QStringLiteral("insert into BM_SP(BM, QY_FLAG) values(?, 'T')"), {QStringLiteral("L%1").arg(i)});
        int records = 0, pages = 0;
        // Opening the page may also fold the twenty rows of changes, which needs more of the login
        // than reading. The total of 20 is just its own inserts, as the table was empty before.
        EXPECT_NO_THROW(OpenDevicePage(as, DeviceListCondition(QStringLiteral("%"), true, false, {}, {}), 30, 1, records, pages));
        EXPECT_EQ(records, 20);
        expectKeptCounts(as, QStringLiteral("as the login"));
    }
    const QString owner = OwnerRoleName(db());
    // PostgreSQL refuses to drop a role that still owns objects or holds rights, so these are
    // cleared for both roles before the two are dropped.
    db().execute(QStringLiteral("drop owned by \"%1\", \"%2\"").arg(name, owner));
    db().execute(QStringLiteral("drop role \"%1\"").arg(name));
    db().execute(QStringLiteral("drop role \"%1\"").arg(owner));
}

// Runs each test above once for each kind in kBothKinds. Where the kinds differ, in the index, the
// form of "drop trigger", or the number of writers at a time, the tests branch on GetParam().
INSTANTIATE_TEST_SUITE_P(Kinds, DevicesTest, kBothKinds, KindName);

} // namespace
