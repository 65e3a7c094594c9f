// The general and detail ledgers and the account balance table offscreen: the account tree by
// clicks, the auxiliary item, the run and its refusals, print, export, the voucher opener and the
// balance table's level and branch filter.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "engine/services/XlsxReadBack.h"
#include "ledger/AccountLedgers.h"
#include "ledger/Vouchers.h"
#include "services/DocumentOpenerRegistry.h"
#include "sql/Transaction.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/ledger/LedgerModules.h"
#include "ui/ledger/ZW_JzpzQueryForm.h"
#include "ui/ledger/ZW_KMYEBForm.h"
#include "ui/ledger/ZW_LRBForm.h"
#include "ui/ledger/ZW_LRB_DYForm.h"
#include "ui/ledger/ZW_ZZForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// QVERIFY2 returns from this helper only, so after a missing or disabled button the calling test
// is marked failed but still runs its next lines. The object name doubles as the failure message.
void Click(QWidget &w, const char *name)
{
    auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Walks the items that exist at the moment, depth first, and returns the first whose text starts
// with the prefix, or null. Accounts are read into the tree when their category is clicked, so a
// test clicks the category before it looks for an account below it.
QTreeWidgetItem *Node(QTreeWidget *tree, const QString &prefix)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->text(0).startsWith(prefix))
            return *it;
    return nullptr;
}

void ClickNode(QTreeWidget *tree, const QString &prefix, bool twice = false)
{
    QTreeWidgetItem *item = Node(tree, prefix);
    QVERIFY2(item, qPrintable(prefix));
    // The click goes to a point in the viewport, so the item has to be scrolled into view before
    // its rectangle is taken.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// Returns the displayed text of one field for all rows from top to bottom, opening and total rows
// included. Comparing the list therefore checks row count, order and number format at once.
QStringList Column(const GridModel &model, const char *field)
{
    QStringList out;
    const int c = model.columnOf(QString::fromLatin1(field));
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.data(model.index(r, c)).toString();
    return out;
}

// Writes a voucher of one debit line in its own transaction. The tests check how the windows add
// up, so no matching credit line is made. Only djmc is read as UTF-8, because it is the one
// argument given in Chinese.
void Voucher(Connection &db, const char *pzh, const QDate &rq, const char *km1, const char *km2, int jf, const char *dw,
             const char *djmc = "", const char *djid = "")
{
    MachineVoucher v;
    v.pzh = QString::fromLatin1(pzh);
    v.rq = rq;
    v.djlx = QStringLiteral("SG");
    v.djmc = QString::fromUtf8(djmc);
    v.djid = QString::fromLatin1(djid);
    VoucherLine l;
    l.zy = QStringLiteral("业务");
    l.km1bm = QString::fromLatin1(km1);
    l.km2bm = QString::fromLatin1(km2);
    // The line is posted to the deepest account given: "1002" with "100201" posts to 100201, while
    // "1122" with an empty second code posts to 1122.
    l.kmbm = l.km2bm.isEmpty() ? l.km1bm : l.km2bm;
    l.dwbm = QString::fromLatin1(dw);
    l.jfje = Decimal(jf);
    v.lines = {l};
    Transaction tx(db);
    WriteVoucher(db, v);
    tx.commit();
}

} // namespace

// The slots run in the order they are declared and share one account set. Figures expected in one
// slot hold only while earlier slots leave the vouchers and accounts as they found them.
class LedgerWindowsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Held by pointer because it is built only after the program folder is open, and released by
    // hand in cleanupTestCase.
    std::unique_ptr<KitAccountSet> m_set;

private slots:
    void initTestCase()
    {
        OpenProgramFolder(m_dir.path());
        m_set = std::make_unique<KitAccountSet>();
        Connection &db = m_set->db();
        SetAccountConnection(&db);
        LoginContext login = TestAdminLogin();
        // The windows take their default period from this date: March 1 to March 31, 2026. The
        // print date on the page is the same day.
        login.WorkingDate = QDate(2026, 3, 31);
        CurrentLogin() = login;
        // 1122 is the only account with FZ_DW set, so it is the one used for choosing a partner.
        // 1002 has the child 100201, which gives the balance table a second level to show or hide.
        db.execute(QStringLiteral(
            "insert into BM_KM(ID, BM, MC, QC, FL, FX, CC, QY_FLAG, FZ_DW) values"
            "('1122', '1122', '应收账款', '应收账款', '1', '借', 0, 'T', 'T'),"
            "('1002', '1002', '银行存款', '银行存款', '1', '借', 0, 'T', 'F'),"
            "('1002,100201', '100201', '工行', '银行存款 - 工行', '1002', '借', 1, 'T', 'F')"));
        // V0 lies before March, so its 20 becomes the opening balance of 1122. V1 and V2 add 100
        // and 50 for two different partners in March, and V3 puts 30 on the bank's child account.
        Voucher(db, "V0", QDate(2026, 2, 10), "1122", "", 20, "D1");
        Voucher(db, "V1", QDate(2026, 3, 5), "1122", "", 100, "D1");
        Voucher(db, "V2", QDate(2026, 3, 10), "1122", "", 50, "D2", "销售出库单", "XS-1");
        Voucher(db, "V3", QDate(2026, 3, 12), "1002", "100201", 30, "");
        RegisterLedgerModules();
    }

    void cleanupTestCase()
    {
        // The registered pointer refers to the connection inside the account set, so it is cleared
        // before the set is destroyed.
        SetAccountConnection(nullptr);
        m_set.reset();
    }

    void generalLedgerThroughTheTree()
    {
        for (const char *item : {"ZW_ZZ", "ZW_MXZ", "ZW_KMYEB"})
            QVERIFY(IsModuleRegistered(QString::fromLatin1(item)));
        TFormZW_ZZ w;
        w.show();
        // Watches the model through all runs below and reports a broken row or index signal as a
        // test failure. It is declared after the window, so it goes away before the model does.
        QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 3, 1));
        // tbFzhs stands right after tbHZ.
        auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        QCOMPARE(bar->widgetForAction(bar->actions().value(1))->objectName(), QStringLiteral("tbFzhs"));

        Said said;
        Click(w, "tbHZ");
        // Nothing is selected in the tree yet, so the run is refused with a message.
        QCOMPARE(said.texts, QStringList{kChooseAccountText});
        ClickNode(w.accountTree(), QStringLiteral("1.资产类科目"));
        said.clear();
        Click(w, "tbHZ");
        // A category is a node but not an account, so it gets the same refusal.
        QCOMPARE(said.texts, QStringList{kChooseAccountText});

        ClickNode(w.accountTree(), QStringLiteral("1122.应收账款"));
        Click(w, "tbHZ");
        QCOMPARE(Column(*w.model(), "ZY"),
                 (QStringList{kLedgerOpeningText, "汇总", "汇总", kLedgerPeriodText, kLedgerCumulativeText}));
        // Opening 20, then 20 + 100 = 120 and 120 + 50 = 170. The period row shows March alone,
        // 100 + 50 = 150, and the cumulative row adds the opening again: 170.
        QCOMPARE(Column(*w.model(), "YE"), (QStringList{"20.00", "120.00", "170.00", "150.00", "170.00"}));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbKMMC"))->text(), QStringLiteral("会计科目：应收账款"));

        // A cross-year range keeps the last result.
        said.clear();
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2025, 12, 25));
        Click(w, "tbHZ");
        QCOMPARE(said.texts, QStringList{kCrossYearText});
        // Five rows are those of the run before the refusal.
        QCOMPARE(w.model()->rowCount(), 5);
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 3, 1));

        // The double click chooses a partner: only its lines count.
        QStringList asked;
        // Stands in for the picker dialog, which would otherwise wait for a user. It notes which
        // kind of item was asked for and answers with partner D1.
        Pickers().auxItem = [&asked](const QString &kind, const QString &, CodeName &out) {
            asked << kind;
            out = {QStringLiteral("D1"), QStringLiteral("甲医院")};
            return true;
        };
        ClickNode(w.accountTree(), QStringLiteral("1122.应收账款"), true);
        Pickers().auxItem = {};
        QCOMPARE(asked, QStringList{"DW"});
        QCOMPARE(w.auxCode(), QStringLiteral("D1"));
        Click(w, "tbHZ");
        // V2 belongs to D2 and drops out. What remains is the opening 20, V1 with 100, the period
        // total 100 and the cumulative 20 + 100 = 120.
        QCOMPARE(Column(*w.model(), "JFJE"), (QStringList{"20.00", "100.00", "100.00", "120.00"}));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbKMMC"))->text(), QStringLiteral("会计科目：应收账款 - 甲医院"));
        QCOMPARE(w.reportVariable(QStringLiteral("会计科目")).toString(), QStringLiteral("应收账款 - 甲医院"));
        QCOMPARE(w.reportVariable(QStringLiteral("起始日期")).toString(), QStringLiteral("2026-03-01"));

        // Plain print and export under the ledger's title.
        QString printed;
        // The replaced preview keeps the text of the first page and opens no window. setPreview
        // hands back the earlier one, which is restored right after the click because the lambda
        // refers to a local string.
        const ReportWindow::Preview previous =
            ReportWindow::setPreview([&](QWidget *, const QString &, const PrintRenderer &pages) { printed = pages.layout().pageText(0); });
        Click(w, "tbPrint");
        ReportWindow::setPreview(previous);
        QVERIFY2(printed.contains(QStringLiteral("【应收账款 - 甲医院】总账")), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("日期:2026-03-01至2026-03-31")), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("打印日期：2026-03-31")), qPrintable(printed));
        const QString file = m_dir.filePath(QStringLiteral("zz.xlsx"));
        // Answers the file question with a fixed path in the temporary folder, so the export runs
        // without a dialog and the file can be read back.
        const SaveFileQuestion ask = SetSaveFileQuestion([&](QWidget *, const QString &, const QString &, const QString &) { return file; });
        Click(w, "tbDC");
        SetSaveFileQuestion(ask);
        const XlsxSheet sheet = ReadXlsx(file);
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("【应收账款 - 甲医院】总账"));

        // Another node forgets the item.
        ClickNode(w.accountTree(), QStringLiteral("1002.银行存款"));
        // The item is dropped by the click itself, before any new run. Otherwise D1 would still
        // narrow the ledger of an account that has no partners.
        QVERIFY(w.auxCode().isEmpty());
    }

    void detailLedgerOpensTheVoucher()
    {
        QStringList opened;
        const DocumentWindowOpener previous = DocumentWindowFor(QStringLiteral("TFormZW_Jzpz"));
        // The opener is swapped for one that records the voucher number, so no voucher window
        // opens. The earlier opener is kept to be put back.
        RegisterDocumentWindow(QStringLiteral("TFormZW_Jzpz"), [&opened](const QString &number) { opened << number; });
        TFormZW_MXZ w;
        w.show();
        // Each category shows its expand marker before it is read; a click opens it; an
        // account without children loses its marker once read.
        QTreeWidget *tree = w.accountTree();
        QVERIFY(tree->rootIsDecorated());
        QTreeWidgetItem *assets = Node(tree, QStringLiteral("1.资产类科目"));
        QVERIFY(assets);
        QCOMPARE(assets->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QVERIFY(!assets->isExpanded());
        ClickNode(tree, QStringLiteral("1.资产类科目"));
        QVERIFY(assets->isExpanded());
        QVERIFY(assets->childCount() > 0);
        // This node can be found only because the click above opened its category.
        QTreeWidgetItem *receivable = Node(tree, QStringLiteral("1122.应收账款"));
        QVERIFY(receivable);
        QCOMPARE(receivable->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        ClickNode(w.accountTree(), QStringLiteral("1122.应收账款"));
        Click(w, "tbHZ");
        // Unlike the general ledger, each line names its voucher. The opening, period and
        // cumulative rows have no number.
        QCOMPARE(Column(*w.model(), "PZH"), (QStringList{"", "V1", "V2", "", ""}));
        QCOMPARE(Column(*w.model(), "DJID"), (QStringList{"", "", "XS-1", "", ""}));
        // The same balances as in the general ledger, since both read the same vouchers.
        QCOMPARE(Column(*w.model(), "YE"), (QStringList{"20.00", "120.00", "170.00", "150.00", "170.00"}));
        const int pzh = w.model()->columnOf(QStringLiteral("PZH"));
        QVERIFY(w.model()->column(pzh).editButton);
        // The signal is sent directly instead of clicking the small button in the cell. Row 0 is
        // the opening and row 1 is V1, so row 2 must open V2.
        emit w.grid()->editButtonClicked(2, pzh);
        // Restored before the comparison, because a failing QCOMPARE leaves the slot at once and
        // the recorder refers to a local list.
        RegisterDocumentWindow(QStringLiteral("TFormZW_Jzpz"), previous);
        QCOMPARE(opened, QStringList{"V2"});
    }

    void balanceTableFiltersByLevelAndBranch()
    {
        TFormZW_KMYEB w;
        w.show();
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("ToolButton1")));
        // The root entry is selected from the start, so this window can run without a click in the
        // tree.
        QCOMPARE(w.accountTree()->currentItem()->text(0), QStringLiteral("全部"));
        Click(w, "tbHZ");
        QCOMPARE(Column(*w.model(), "KMBM"), (QStringList{"1002", "100201", "1122"}));
        // The 30 of V3 is posted on 100201 and counted again in its parent 1002. 1122 shows 100 +
        // 50 = 150.
        QCOMPARE(Column(*w.model(), "BQFS_JF"), (QStringList{"30.00", "30.00", "150.00"}));
        // Only V0 lies before the period, and accounts without an opening balance show an empty
        // cell instead of a zero.
        QCOMPARE(Column(*w.model(), "QCFS_JF"), (QStringList{"", "", "20.00"}));
        auto *level = w.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        // The first entry keeps top-level accounts only. The rows change at once, without another
        // run, as they do for the branch clicks below.
        level->setCurrentIndex(0);
        QCOMPARE(Column(*w.model(), "KMBM"), (QStringList{"1002", "1122"}));
        level->setCurrentIndex(2);
        // The category click reads its accounts into the tree, so that the node 1002 exists for
        // the next click.
        ClickNode(w.accountTree(), QStringLiteral("1.资产类科目"));
        ClickNode(w.accountTree(), QStringLiteral("1002.银行存款"));
        QCOMPARE(Column(*w.model(), "KMBM"), (QStringList{"1002", "100201"}));
        ClickNode(w.accountTree(), QStringLiteral("2.负债类科目"));
        // All seeded accounts belong to category 1, so the liabilities branch comes out empty.
        QVERIFY(Column(*w.model(), "KMBM").isEmpty());

        // A range across two years keeps the last result.
        ClickNode(w.accountTree(), QStringLiteral("全部"));
        Said said;
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2025, 12, 25));
        Click(w, "tbHZ");
        QCOMPARE(said.texts, QStringList{kCrossYearText});
        QCOMPARE(Column(*w.model(), "KMBM"), (QStringList{"1002", "100201", "1122"}));
    }

    void definitionDialogRefusesInsertAndDeleteAndSavesAnEdit()
    {
        Connection &db = m_set->db();
        Said said;
        {
            // The dialog lives in its own block and is gone before the database is read, so the
            // check below sees only what was really stored.
            TFormZW_LRB_DY dlg(nullptr, &db);
            dlg.show();
            QCOMPARE(dlg.model()->rowCount(), 16);
            dlg.grid()->setFocus();
            // The last row is selected because moving down from there is where a grid could append
            // a row. Insert, Ctrl+Delete and Down must all leave the 16 lines alone.
            dlg.grid()->setCurrentIndex(dlg.model()->index(15, 1));
            for (const auto &[key, modifiers] : {std::pair{Qt::Key_Insert, Qt::NoModifier}, std::pair{Qt::Key_Delete, Qt::ControlModifier},
                                                 std::pair{Qt::Key_Down, Qt::NoModifier}})
                QTest::keyClick(dlg.grid(), key, modifiers);
            QCOMPARE(dlg.model()->rowCount(), 16);
            // The ellipsis replaces the account; Esc drops it unsaved.
            Pickers().account = [](const QString &, const QString &, AccountChoice &out) {
                out.code = QStringLiteral("5102");
                return true;
            };
            emit dlg.grid()->editButtonClicked(0, dlg.model()->columnOf(QStringLiteral("KMBM")));
            Pickers().account = {};
            // The choice is in the dialog's rows already, though not yet in the table.
            QCOMPARE(dlg.model()->rowSet().text(0, u"KMBM"), QStringLiteral("5102"));
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(!dlg.isVisible());
        }
        // Row 0 is the line with ID 1, and it still holds its old account after Esc.
        QCOMPARE(db.scalar(QStringLiteral("select KMBM from GG_LRB where ID = 1")).toString(), QStringLiteral("5101"));
        // Leaving with an unsaved change neither asks nor warns.
        QVERIFY2(said.texts.isEmpty(), qPrintable(said.texts.join(u'|')));
        {
            TFormZW_LRB_DY dlg(nullptr, &db);
            dlg.show();
            // Row 4 is the line with ID 5, since IDs start at 1.
            dlg.model()->setData(dlg.model()->index(4, dlg.model()->columnOf(QStringLiteral("XM"))), QStringLiteral("二、销售利润"),
                                 Qt::EditRole);
            // The operator is chosen from its list.
            const QModelIndex ysf = dlg.model()->index(1, dlg.model()->columnOf(QStringLiteral("YSF")));
            dlg.grid()->setCurrentIndex(ysf);
            // Opens the cell editor, which creates the list that is looked up next.
            dlg.grid()->edit(ysf);
            auto *pick = dlg.grid()->findChild<QComboBox *>(QStringLiteral("PickList"));
            QVERIFY(pick);
            QCOMPARE(pick->count(), 3);
            // The choice is made in the editor but not confirmed with a key or a change of cell,
            // so it is still open when the save is clicked.
            pick->setCurrentIndex(0);
            // The save posts the open edit.
            Click(dlg, "tbSave");
            QCOMPARE(dlg.model()->rowSet().text(1, u"YSF"), QStringLiteral("+"));
        }
        QCOMPARE(said.texts, QStringList{"保存成功！"});
        QCOMPARE(db.scalar(QStringLiteral("select YSF from GG_LRB where ID = 2")).toString(), QStringLiteral("+"));
        // The account set is shared with the later slots, so the operator of this line is set to
        // minus again.
        db.execute(QStringLiteral("update GG_LRB set YSF = '-' where ID = 2"));
        QCOMPARE(db.scalar(QStringLiteral("select XM from GG_LRB where ID = 5")).toString(), QStringLiteral("二、销售利润"));

        // A formula that is no sum of lines is refused by its line, and nothing is written.
        said.clear();
        {
            TFormZW_ZCFZB_DY dlg(nullptr, &db);
            dlg.show();
            // Row 21 is the line with ID 22. The second term lacks its H and ends in a stray
            // letter, so the text cannot be read as lines added or subtracted.
            dlg.model()->setData(dlg.model()->index(21, dlg.model()->columnOf(QStringLiteral("GS1"))), QStringLiteral("H24-25x"),
                                 Qt::EditRole);
            Click(dlg, "tbSave");
        }
        // One message, naming the refused formula, and no word of a successful save.
        QCOMPARE(said.texts.size(), 1);
        QVERIFY2(said.texts.value(0).contains(QStringLiteral("H24-25x")), qPrintable(said.texts.join(u'|')));
        QCOMPARE(db.scalar(QStringLiteral("select GS1 from GG_ZCFZB where ID = 22")).toString(), QStringLiteral("H24-H25"));
    }

    void balanceSheetRunsAsOfOneDate()
    {
        TFormZW_ZCFZB w(&m_set->db());
        w.show();
        for (const char *name : {"tbDefine", "tbSZBL", "tbPrintFormat"})
            QVERIFY2(w.findChild<QToolButton *>(QString::fromLatin1(name)), name);
        // The balance sheet is drawn up for a single day, so there must be no second date box.
        QVERIFY(!w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker2")));
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 3, 31));
        Click(w, "tbHZ");
        QCOMPARE(w.model()->rowCount(), 36);
        // 货币资金 gathers the bank's second-level line; headings show no line number.
        QCOMPARE(Column(*w.model(), "YE1").value(1), QStringLiteral("30.00"));
        QCOMPARE(Column(*w.model(), "HC1").value(0), QString());
        QCOMPARE(Column(*w.model(), "YE1").value(15), QStringLiteral("30.00"));
        TFormZW_LRB profit(&m_set->db());
        QVERIFY(profit.findChild<QToolButton *>(QStringLiteral("tbDefine")));
        // Set after the profit window was built, so the report variable has to be read from the
        // login when it is asked for.
        CurrentLogin().CompanyName = QStringLiteral("华康医疗器械公司");
        QCOMPARE(profit.reportVariable(QStringLiteral("编制单位")).toString(), QStringLiteral("华康医疗器械公司"));
        QCOMPARE(w.reportVariable(QStringLiteral("截止日期")).toString(), QStringLiteral("2026-03-31"));

        // The grid print heads its page with the date in the picker, on landscape paper, no footer.
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 4, 30));
        // The preview does nothing here. The page setup is read from lastTablePrint afterwards.
        const ReportWindow::Preview previous = ReportWindow::setPreview([](QWidget *, const QString &, const PrintRenderer &) {});
        Click(w, "tbPrint");
        ReportWindow::setPreview(previous);
        QCOMPARE(w.lastTablePrint().pageHeader, QStringLiteral("截止日期：2026-04-30"));
        QVERIFY(w.lastTablePrint().landscape && !w.lastTablePrint().a3);
        QVERIFY(w.lastTablePrint().pageFooter.isEmpty());
    }

    void voucherQueryListsAndPrintsVoucherByVoucher()
    {
        Connection &db = m_set->db();
        // V4 exists for this slot only and is deleted at its end. It needs no partner and no
        // second-level account.
        Voucher(db, "V4", QDate(2026, 3, 20), "1002", "", 5, "");
        // Makes V4 the only voucher with SH 'F', so that one radio button can single it out.
        db.execute(QStringLiteral("update JZPZ_ZB set SH = 'F', PZZ = '转' where ID = 'V4'"));
        TFormZW_JzpzQuery w(&db);
        w.show();
        QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 3, 1));
        Click(w, "tbHZ");
        // V0 is dated February 10 and stays outside the range that starts on March 1.
        QCOMPARE(Column(*w.model(), "ID"), (QStringList{"V1", "V2", "V3", "V4"}));
        Click(w, "RadioButton3");
        Click(w, "tbHZ");
        QCOMPARE(Column(*w.model(), "ID"), QStringList{"V4"});
        Click(w, "RadioButton1");
        w.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("收"));
        Click(w, "tbHZ");
        // No voucher carries 收, so the list is empty. Clearing the text below lifts this filter
        // and all four come back.
        QCOMPARE(w.model()->rowCount(), 0);
        w.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QString());
        Click(w, "tbHZ");
        QCOMPARE(w.model()->rowCount(), 4);

        QVERIFY2(!w.voucherFormat().file.isEmpty(), "no JZPZ voucher format");
        QStringList printed;
        QStringList totals;
        // Replaces the print of one voucher by notes of its number and total. Returning true
        // reports the page as printed, so the loop goes on to its question.
        const TFormZW_JzpzQuery::VoucherPrintCall previous = TFormZW_JzpzQuery::setVoucherPrint(
            [&](QWidget *, Connection &, const ResolvedPrintFormat &, const RowSet &header, const RowSet &, const Decimal &total,
                const PrintContext &) {
                printed << header.text(0, u"ID");
                totals << total.toString();
                return true;
            });
        Said said;
        {
            // Yes after V1 prints V2, and No after V2 ends the loop. The prompts live in this
            // block only, so the next run starts with its own answers.
            ScriptedPrompts answers({IdYes, IdNo});
            w.grid()->setCurrentIndex(w.model()->index(0, 0));
            Click(w, "tbPrint");
            QCOMPARE(answers.asked.size(), 2);
            QCOMPARE(answers.asked.value(0).text, QStringLiteral("继续打印下一张凭证吗?"));
        }
        QCOMPARE(printed, (QStringList{"V1", "V2"}));
        QCOMPARE(totals, (QStringList{"100", "50"}));
        // The selection moves along with the printing and stays on V2, the last voucher printed.
        QCOMPARE(w.grid()->currentIndex().row(), 1);
        // Stopping by No does not count as finished, so no closing message appears.
        QVERIFY(said.texts.isEmpty());
        {
            ScriptedPrompts answers({IdYes});
            // Starts at V3. One Yes leads to V4, the last row, where printing ends with the
            // closing message.
            w.grid()->setCurrentIndex(w.model()->index(2, 0));
            Click(w, "tbPrint");
        }
        // The list still holds V1 and V2 from the first run, so this run added only V3 and V4.
        QCOMPARE(printed, (QStringList{"V1", "V2", "V3", "V4"}));
        QCOMPARE(said.texts, QStringList{"打印完成！"});
        TFormZW_JzpzQuery::setVoucherPrint(previous);

        // The ellipsis of the ID column opens the voucher.
        QStringList opened;
        const DocumentWindowOpener opener = DocumentWindowFor(QStringLiteral("TFormZW_Jzpz"));
        RegisterDocumentWindow(QStringLiteral("TFormZW_Jzpz"), [&opened](const QString &number) { opened << number; });
        // Row 3 is V4 in the list ordered V1 to V4.
        emit w.grid()->editButtonClicked(3, w.model()->columnOf(QStringLiteral("ID")));
        RegisterDocumentWindow(QStringLiteral("TFormZW_Jzpz"), opener);
        QCOMPARE(opened, QStringList{"V4"});
        // Lines first, then the header, so that no line is left without its voucher.
        db.execute(QStringLiteral("delete from JZPZ_MX where ID = 'V4'"));
        db.execute(QStringLiteral("delete from JZPZ_ZB where ID = 'V4'"));
    }
};

// Supplies main with an application object, which the widgets need. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(LedgerWindowsTest)
#include "LedgerWindowsTest.moc"
