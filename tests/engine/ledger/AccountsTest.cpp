/*
 * Checks the account tree kept in BM_KM: creating the categories, proposing and checking codes,
 * saving a node's children, deleting, and taking accounts from master data. A test reads a parent
 * node, lists its children into a row set, edits that set and saves it against the same parent. An
 * account's ID is the path of codes from its first level down, joined by commas, so a changed code
 * reaches the IDs of the accounts below. The tests share the starting point of five category rows,
 * which the row counts include.
 */
#include "ledger/Accounts.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class AccountsTest : public AccountSetTest {
protected:
    // A category is addressed by its number, and the last argument says so. The call also gives a
    // usable parent when the category row has been deleted.
    AccountParent root(int category) { return ReadAccountParent(db(), QString::number(category), true); }
    AccountParent node(const QString &id) { return ReadAccountParent(db(), id, false); }
    // Lists the node's children, appends one row and saves.
    void add(const AccountParent &parent, const QString &code, const QString &name)
    {
        // The new row is appended to the children already there. The empty last argument of the
        // save means that no account was removed.
        RowSet rows = ListAccountChildren(db(), parent.id);
        AppendAccountRow(rows, parent, code, name);
        SaveAccountList(db(), parent, rows, {});
    }
    QString field(const QString &id, const char *column)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the ID is
        // bound.
        return db().scalar(QStringLiteral("select %1 from BM_KM where ID = ?").arg(QString::fromLatin1(column)), {id}).toString();
    }
    int count() { return db().scalar(QStringLiteral("select count(*) from BM_KM")).toInt(); }
};

TEST_P(AccountsTest, MissingCategoriesAreCreatedWithTheirDirections)
{
    // The result is the number of categories created. A new account set has them already, hence 0
    // here and 5 once the table has been emptied.
    EXPECT_EQ(EnsureAccountCategories(db()), 0);
    db().execute(QStringLiteral("delete from BM_KM"));
    EXPECT_EQ(EnsureAccountCategories(db()), 5);
    EXPECT_EQ(field(QStringLiteral("1"), "MC"), QStringLiteral("<<资产类>>"));
    EXPECT_EQ(field(QStringLiteral("4"), "FX"), QStringLiteral("借"));
    EXPECT_EQ(field(QStringLiteral("5"), "FX"), QStringLiteral("贷"));
    EXPECT_EQ(field(QStringLiteral("2"), "FL"), QStringLiteral("*"));
    // The argument counts from 0 but the caption counts from 1, so index 2 gives the third tab.
    // The & marks the shortcut key in Qt captions.
    EXPECT_EQ(AccountCategoryTabCaption(2), QStringLiteral("&3.权益类"));
}

TEST_P(AccountsTest, CodeRulesOfTheListedRows)
{
    const AccountParent liabilities = root(2);
    // Without a previous code the proposal is the parent's code followed by 001.
    EXPECT_EQ(ProposeAccountCode(liabilities, {}), QStringLiteral("2001"));
    struct Case {
        const char *code;
        const char *fx;
        QString message;
    };
    // The rows with a blank direction fix the order of the checks: missing code, wrong first
    // digit, forbidden code, and the direction last. So 3001 without a direction reports the
    // digit, and 2002 without one reports the direction. The codes 2, 23 and 2345 are refused
    // while 24 passes.
    const Case cases[] = {
        {"2001", "贷", QString()},
        {"", "贷", QStringLiteral("当前行[编码]还没有填呢！")},
        {"", "", QStringLiteral("当前行[编码]还没有填呢！")},
        {"3001", "贷", QStringLiteral("当前行[编码]的前1位必须是[2]！")},
        {"3001", "", QStringLiteral("当前行[编码]的前1位必须是[2]！")},
        {"23", "贷", QStringLiteral("当前行[编码]不能为[23]！")},
        {"2345", "", QStringLiteral("当前行[编码]不能为[2345]！")},
        {"2", "贷", QStringLiteral("当前行[编码]不能为[2]！")},
        {"2002", "", QStringLiteral("当前行[余额方向]还没有填呢！")},
        {"24", "贷", QString()},
    };
    for (const Case &c : cases) {
        // Each case lists the children afresh and saves nothing, so no row of an earlier case can
        // influence the check.
        RowSet rows = ListAccountChildren(db(), liabilities.id);
        const int r = AppendAccountRow(rows, liabilities, QString::fromUtf8(c.code));
        // Overwrites the direction that the append has filled in, otherwise the blank-direction
        // cases could not occur.
        rows.setValue(r, u"FX", QString::fromUtf8(c.fx));
        const AccountRowProblem p = CheckAccountRows(liabilities, rows);
        EXPECT_EQ(p.message, c.message) << c.code << "/" << c.fx;
        // Row -1 stands for no problem, since 0 is a valid row.
        EXPECT_EQ(p.row, c.message.isEmpty() ? -1 : r) << c.code;
    }
    // The new row takes its category's direction.
    RowSet rows = ListAccountChildren(db(), liabilities.id);
    AppendAccountRow(rows, liabilities, QStringLiteral("2001"));
    EXPECT_EQ(rows.text(0, u"FX"), QStringLiteral("贷"));
    EXPECT_EQ(rows.text(0, u"FL"), QStringLiteral("2"));
    EXPECT_EQ(rows.text(0, u"FZ_DW"), QStringLiteral("F"));
    EXPECT_EQ(rows.text(0, u"QY_FLAG"), QStringLiteral("T"));
    // Without the category row any code passes and the first proposal is "001".
    db().execute(QStringLiteral("delete from BM_KM"));
    const AccountParent bare = root(1);
    EXPECT_EQ(ProposeAccountCode(bare, {}), QStringLiteral("001"));
    RowSet any;
    any = ListAccountChildren(db(), bare.id);
    const int r = AppendAccountRow(any, bare, QStringLiteral("9001"));
    // With a direction set, the code is what remains to be judged, and 9001 passes although it
    // does not start with 1.
    any.setValue(r, u"FX", QStringLiteral("借"));
    EXPECT_EQ(CheckAccountRows(bare, any).row, -1);
}

TEST_P(AccountsTest, ThreeLevelsWithPathsFullNamesAndNextCodes)
{
    add(root(1), QStringLiteral("1001"), QStringLiteral("现金"));
    EXPECT_EQ(field(QStringLiteral("1001"), "QC"), QStringLiteral("现金"));
    // CC counts levels from 0, and FL holds the parent's ID, which for a first-level account is
    // the category number.
    EXPECT_EQ(field(QStringLiteral("1001"), "CC"), QStringLiteral("0"));
    EXPECT_EQ(field(QStringLiteral("1001"), "FL"), QStringLiteral("1"));
    const AccountParent cash = node(QStringLiteral("1001"));
    // The depth of a parent is one more than its own CC: 1001 has CC 0 and depth 1, which is the
    // CC its children get.
    EXPECT_EQ(cash.depth, 1);
    EXPECT_EQ(ProposeAccountCode(cash, {}), QStringLiteral("1001001"));
    add(cash, QStringLiteral("1001001"), QStringLiteral("人民币"));
    // The part after the parent's code is counted up and keeps its width, so 009 becomes 010. When
    // the width is used up it grows: under category 1, the 999 of 1999 becomes 1000 and the
    // proposal is 11000.
    EXPECT_EQ(ProposeAccountCode(cash, QStringLiteral("1001009")), QStringLiteral("1001010"));
    EXPECT_EQ(ProposeAccountCode(root(1), QStringLiteral("1999")), QStringLiteral("11000"));
    const AccountParent rmb = node(QStringLiteral("1001,1001001"));
    EXPECT_EQ(rmb.fullName, QStringLiteral("现金 - 人民币"));
    EXPECT_EQ(field(rmb.id, "CC"), QStringLiteral("1"));
    // The refusal concerns adding below the given node: a second-level account still takes
    // children, a third-level one does not.
    EXPECT_TRUE(AddAccountRefusal(rmb).isEmpty());
    add(rmb, QStringLiteral("100100101"), QStringLiteral("库存"));
    const AccountParent third = node(QStringLiteral("1001,1001001,100100101"));
    EXPECT_EQ(third.fullName, QStringLiteral("现金 - 人民币 - 库存"));
    EXPECT_EQ(field(third.id, "CC"), QStringLiteral("2"));
    EXPECT_EQ(AddAccountRefusal(third), QStringLiteral("科目编码不能超过三级！"));

    ChosenAccount chosen;
    // Sets two flags at once by SQL, a state that SetAuxiliaryFlag would not leave behind.
    db().execute(QStringLiteral("update BM_KM set FZ_DW = 'T', FZ_YG = 'T' where ID = ?"), {rmb.id});
    ASSERT_TRUE(ReadChosenAccount(db(), rmb.id, chosen));
    EXPECT_EQ(chosen.path, (QStringList{QStringLiteral("1001"), QStringLiteral("1001001")}));
    EXPECT_EQ(chosen.code, QStringLiteral("1001001"));
    EXPECT_EQ(chosen.fullName, QStringLiteral("现金 - 人民币"));
    EXPECT_EQ(chosen.auxKind, QStringLiteral("YG")); // the later flag wins
    // An unknown ID is answered with false and does not throw.
    EXPECT_FALSE(ReadChosenAccount(db(), QStringLiteral("9999"), chosen));
}

TEST_P(AccountsTest, ChangingAParentCarriesItsSubAccountsAlong)
{
    add(root(1), QStringLiteral("1001"), QStringLiteral("现金"));
    add(node(QStringLiteral("1001")), QStringLiteral("1001001"), QStringLiteral("人民币"));
    add(node(QStringLiteral("1001,1001001")), QStringLiteral("100100101"), QStringLiteral("库存"));
    add(root(1), QStringLiteral("1002"), QStringLiteral("银行存款"));

    const AccountParent top = root(1);
    RowSet rows = ListAccountChildren(db(), top.id);
    ASSERT_EQ(rows.rowCount(), 2);
    // The codes below begin with the parent's code, so the change has to rewrite them too: 1001001
    // becomes 1009001 and 100100101 becomes 100900101, both in BM and inside the ID paths.
    rows.setValue(0, u"BM", QStringLiteral("1009"));
    rows.setValue(0, u"MC", QStringLiteral("库存现金"));
    SaveAccountList(db(), top, rows, {});
    // The save writes the new ID back into the caller's row set, so the set still matches the
    // table afterwards.
    EXPECT_EQ(rows.text(0, u"ID"), QStringLiteral("1009"));
    // Five categories and four accounts: the accounts are moved to their new IDs, and no copy
    // stays under the old ones.
    EXPECT_EQ(count(), 9);
    EXPECT_FALSE(db().exists(QStringLiteral("select ID from BM_KM where ID like '1001%'")));
    EXPECT_EQ(field(QStringLiteral("1009,1009001"), "QC"), QStringLiteral("库存现金 - 人民币"));
    EXPECT_EQ(field(QStringLiteral("1009,1009001"), "FL"), QStringLiteral("1009"));
    EXPECT_EQ(field(QStringLiteral("1009,1009001,100900101"), "QC"), QStringLiteral("库存现金 - 人民币 - 库存"));
    // The parent link is rewritten along with the ID. If it kept the old path, this account would
    // no longer be found as a child of 1009,1009001.
    EXPECT_EQ(field(QStringLiteral("1009,1009001,100900101"), "FL"), QStringLiteral("1009,1009001"));
    EXPECT_EQ(field(QStringLiteral("1009,1009001,100900101"), "CC"), QStringLiteral("2"));
    // A name change alone renews the full names below.
    RowSet second = ListAccountChildren(db(), QStringLiteral("1009"));
    // The code stays the same here, so the IDs do not change, yet the third level still carries
    // the name of its parent in QC and must be renewed.
    second.setValue(0, u"MC", QStringLiteral("本币"));
    SaveAccountList(db(), node(QStringLiteral("1009")), second, {});
    EXPECT_EQ(field(QStringLiteral("1009,1009001,100900101"), "QC"), QStringLiteral("库存现金 - 本币 - 库存"));
}

TEST_P(AccountsTest, AFailedSaveLeavesEverythingAsItWas)
{
    add(root(1), QStringLiteral("1001"), QStringLiteral("现金"));
    const AccountParent top = root(1);
    RowSet rows = ListAccountChildren(db(), top.id);
    rows.setValue(0, u"MC", QStringLiteral("改名"));
    AppendAccountRow(rows, top, QStringLiteral("1002"), QStringLiteral("银行"));
    // The second 1002 would get the same ID as the first, so the save fails after valid changes
    // have gone before it. Neither the new name of 1001 nor the first 1002 may remain, which
    // leaves five categories and one account.
    AppendAccountRow(rows, top, QStringLiteral("1002"), QStringLiteral("重复"));
    EXPECT_THROW(SaveAccountList(db(), top, rows, {}), DbError);
    EXPECT_EQ(count(), 6);
    EXPECT_EQ(field(QStringLiteral("1001"), "MC"), QStringLiteral("现金"));
}

TEST_P(AccountsTest, DeletingAndClearingAreRefusedForUsedAccounts)
{
    add(root(1), QStringLiteral("1001"), QStringLiteral("现金"));
    add(node(QStringLiteral("1001")), QStringLiteral("1001001"), QStringLiteral("人民币"));
    add(root(1), QStringLiteral("1002"), QStringLiteral("银行存款"));
    EXPECT_EQ(DeleteAccountRefusal(db(), QStringLiteral("1001")), QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
    EXPECT_TRUE(DeleteAccountRefusal(db(), QStringLiteral("1001,1001001")).isEmpty());
    // Use in an opening document is enough to block deletion, even though 1002 has no
    // sub-accounts.
    db().execute(QStringLiteral("insert into QCKMD_MX (ID, KMID, KMBM) values ('QC1', '1002', '1002')"));
    EXPECT_EQ(DeleteAccountRefusal(db(), QStringLiteral("1002")),
              QStringLiteral("当前科目在[期初科目余额单]中已使用，不能删除！"));
    const RowSet top = ListAccountChildren(db(), QStringLiteral("1"));
    // Both listed accounts would be refused, 1001 for its sub-account and 1002 for its use. One
    // message is returned, the one for 1001.
    EXPECT_EQ(ClearAccountsRefusal(db(), top), QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
    db().execute(QStringLiteral("delete from QCKMD_MX"));
    // Clearing the sub-accounts of 1001 is allowed and takes effect when saved.
    RowSet below = ListAccountChildren(db(), QStringLiteral("1001"));
    EXPECT_TRUE(ClearAccountsRefusal(db(), below).isEmpty());
    // The IDs must be gathered before the rows are cleared, because the save learns from this list
    // which accounts to delete.
    QStringList ids;
    for (int r = 0; r < below.rowCount(); ++r)
        ids << below.text(r, u"ID");
    below.clearRows();
    SaveAccountList(db(), node(QStringLiteral("1001")), below, ids);
    // With its sub-account gone, 1001 itself can now be deleted. The five categories, 1001 and
    // 1002 remain.
    EXPECT_TRUE(DeleteAccountRefusal(db(), QStringLiteral("1001")).isEmpty());
    EXPECT_EQ(count(), 7);
}

TEST_P(AccountsTest, TakingAccountsFromMasterData)
{
    // Two enabled suppliers, a disabled one that must not be taken, and a customer, told apart by
    // DWLX.
    db().execute(QStringLiteral("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) values ('02', '乙供货商', 1, 'T'), "
                                "('01', '甲供货商', 1, 'T'), ('03', '停用供货商', 1, 'F'), ('04', '客户甲', 2, 'T')"));
    add(root(1), QStringLiteral("1122"), QStringLiteral("应收账款"));
    const AccountParent payables = node(QStringLiteral("1122"));
    RowSet rows = ListAccountChildren(db(), payables.id);
    AppendAccountRow(rows, payables, QStringLiteral("112201"), QStringLiteral("已有"));
    // A taken account's code is the parent's code plus the master data code. Supplier 01 would
    // give 112201, which is already in the row set though not yet saved, so it is skipped whatever
    // its name. 03 is disabled, which leaves 02 and a count of 1.
    EXPECT_EQ(TakeAccountsFromMasterData(db(), AccountSource::Suppliers, payables, rows), 1);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(1, u"BM"), QStringLiteral("112202"));
    EXPECT_EQ(rows.text(1, u"MC"), QStringLiteral("乙供货商"));
    EXPECT_EQ(rows.text(1, u"FX"), QStringLiteral("借"));
    EXPECT_EQ(TakeAccountsFromMasterData(db(), AccountSource::Customers, payables, rows), 1);
    EXPECT_EQ(rows.text(2, u"BM"), QStringLiteral("112204"));
    // Taking the same source again adds nothing, because the codes are compared with the rows at
    // hand.
    EXPECT_EQ(TakeAccountsFromMasterData(db(), AccountSource::Suppliers, payables, rows), 0);
    SaveAccountList(db(), payables, rows, {});
    EXPECT_EQ(field(QStringLiteral("1122,112204"), "QC"), QStringLiteral("应收账款 - 客户甲"));
    // The three-level limit does not apply to taking.
    add(node(QStringLiteral("1122,112204")), QStringLiteral("11220401"), QStringLiteral("三级"));
    const AccountParent third = node(QStringLiteral("1122,112204,11220401"));
    RowSet deep = ListAccountChildren(db(), third.id);
    // AddAccountRefusal would say no below this third-level account, but taking adds both enabled
    // suppliers.
    EXPECT_EQ(TakeAccountsFromMasterData(db(), AccountSource::Suppliers, third, deep), 2);
}

TEST(AccountRows, TickingOneAuxiliaryFlagClearsTheOthers)
{
    RowSet rows({{QStringLiteral("FZ_DW"), FieldType::Text}, {QStringLiteral("FZ_BM"), FieldType::Text},
                 {QStringLiteral("FZ_YG"), FieldType::Text}});
    rows.appendRow({QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("F")});
    // Ticking one flag sets it to T and the others to F, so a row has at most one auxiliary kind.
    // Unticking, further down, just sets the flag itself to F.
    SetAuxiliaryFlag(rows, 0, QStringLiteral("FZ_BM"), true);
    EXPECT_EQ(rows.text(0, u"FZ_DW"), QStringLiteral("F"));
    EXPECT_EQ(rows.text(0, u"FZ_BM"), QStringLiteral("T"));
    SetAuxiliaryFlag(rows, 0, QStringLiteral("FZ_BM"), false);
    EXPECT_EQ(rows.text(0, u"FZ_BM"), QStringLiteral("F"));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, AccountsTest, kBothKinds, KindName);
