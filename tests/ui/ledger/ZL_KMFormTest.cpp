/*
 * Drives the accounts window and the account picker against one account set that initTestCase
 * builds in a file and the slots share. Edits go through the grid model or the pane, and the
 * results are read back from the row set, the tree and table BM_KM. The slots depend on their
 * order: the first one leaves 库存现金 with its sub-accounts in the table, and both picker tests open
 * on them. Messages and questions are captured by recorders, so no dialog waits for a user.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/AccountsPane.h"
#include "ui/ledger/ChoiceKMForm.h"
#include "ui/ledger/LedgerModules.h"
#include "ui/ledger/ZL_KMForm.h"

#include <QAbstractItemModelTester>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace meddesk;
using namespace meddesk::uitest;

// The chart of accounts and the account picker on a fresh file account set.
class ZL_KMFormTest : public QObject {
    Q_OBJECT

private:
    // Declared before the connection, so it is destroyed after it and the database file is no
    // longer in use when the folder is removed.
    QTemporaryDir m_dir;
    Connection m_db{QStringLiteral("km-ui")};

    // For edits that must be accepted. Refusals are tested with setData directly, because here a
    // false result counts as a failure.
    static void type(GridModel *model, int row, const char *field, const QVariant &value)
    {
        const QModelIndex cell = model->index(row, model->columnOf(QString::fromLatin1(field)));
        QVERIFY(model->setData(cell, value, Qt::EditRole));
    }
    // Check boxes take their value through the check state role rather than the edit role; the row
    // set then holds it as T or F.
    static void tick(GridModel *model, int row, const char *field)
    {
        const QModelIndex cell = model->index(row, model->columnOf(QString::fromLatin1(field)));
        QVERIFY(model->setData(cell, Qt::Checked, Qt::CheckStateRole));
    }
    // The column name is put into the statement text, since SQL cannot bind an identifier, while
    // the ID is bound. The ID is the whole path, such as 1001,1001001.
    QString field(const QString &id, const char *column)
    {
        return m_db.scalar(QStringLiteral("select %1 from BM_KM where ID = ?").arg(QString::fromLatin1(column)), {id}).toString();
    }

private slots:
    // Runs once for the class. The folder is opened before ProgramPath is used, and the tables are
    // built before the connection is shared with the windows.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/km-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        SetAccountConnection(&m_db);
        CurrentLogin().UserLoginName = QStringLiteral("admin");
        CurrentLogin().UserCode = QStringLiteral("000");
    }

    // The account opener is a global that RegisterLedgerModules fills, so it is emptied here. The
    // shared pointer is cleared before the connection is closed.
    void cleanupTestCase()
    {
        Pickers().account = {};
        SetAccountConnection(nullptr);
        m_db.close();
        CloseProgramFolder();
    }

    void accountsWindowKeepsThreeLevels()
    {
        // With the table emptied, constructing the window must put the five category rows back, as
        // the count right after it shows.
        m_db.execute(QStringLiteral("delete from BM_KM"));
        SaidRecorder said;
        TFormZL_KM win(&m_db);
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from BM_KM")).toInt(), 5);
        AccountsPane *pane = win.pane();
        GridModel *model = pane->model();
        // Watches the model through the edits, saves and node changes below and reports broken
        // model rules as test failures. It is declared after the window and so goes before the
        // model does.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(pane->findChild<QTabBar *>(QStringLiteral("TabControl1"))->tabText(1), QStringLiteral("&2.负债类"));
        QCOMPARE(pane->tree()->topLevelItem(0)->text(0), QStringLiteral("全部(资产类)"));
        // Columns depend on the level: LX shows under a category and is hidden below it, while
        // FZ_DW shows for second-level rows and is hidden for the third.
        QVERIFY(pane->grid()->isColumnVisible(model->columnOf(QStringLiteral("LX"))));

        // A new row proposes its code: the parent's code plus three digits, so 1 gives 1001 and
        // 1001 gives 1001001.
        pane->addRow();
        QCOMPARE(model->rowSet().text(0, u"BM"), QStringLiteral("1001"));
        type(model, 0, "MC", QStringLiteral("现金"));
        QVERIFY(win.tbSaveClick());
        QVERIFY(said.texts().contains(QStringLiteral("保存成功！")));
        QCOMPARE(field(QStringLiteral("1001"), "QC"), QStringLiteral("现金"));
        QCOMPARE(pane->tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("1001.现金"));

        // A code that exists already is refused in the accounts window.
        pane->addRow();
        QVERIFY(!model->setData(model->index(1, 0), QStringLiteral("1001"), Qt::EditRole));
        QVERIFY(said.texts().contains(QStringLiteral("该编码已存在!")));
        type(model, 1, "BM", QStringLiteral("12"));
        said.said.clear();
        QVERIFY(!win.tbSaveClick());
        QCOMPARE(said.texts(), QStringList{QStringLiteral("当前行[编码]不能为[12]！")});
        // Takes the row with the bad code out again, so that it cannot block the later saves.
        pane->deleteRow();

        {
            // Leaving the node with pending rows offers to save them.
            ScriptedPrompts prompts({IdNo});
            QVERIFY(pane->selectNodeById(QStringLiteral("1001")));
            QCOMPARE(prompts.asked.value(0).text, QStringLiteral("数据没有保存，现在保存吗？"));
        }
        QCOMPARE(pane->parentNode().id, QStringLiteral("1001"));
        QVERIFY(!pane->grid()->isColumnVisible(model->columnOf(QStringLiteral("LX"))));
        QVERIFY(pane->grid()->isColumnVisible(model->columnOf(QStringLiteral("FZ_DW"))));
        pane->addRow();
        QCOMPARE(model->rowSet().text(0, u"BM"), QStringLiteral("1001001"));
        type(model, 0, "MC", QStringLiteral("人民币"));
        // The two auxiliary kinds exclude each other: ticking FZ_BM after FZ_DW sets FZ_DW back to
        // F.
        tick(model, 0, "FZ_DW");
        tick(model, 0, "FZ_BM");
        QCOMPARE(model->rowSet().text(0, u"FZ_DW"), QStringLiteral("F"));
        QCOMPARE(model->rowSet().text(0, u"FZ_BM"), QStringLiteral("T"));
        QVERIFY(win.tbSaveClick());
        // The full name is composed on saving from the parent's full name, a dash between spaces
        // and the own name.
        QCOMPARE(field(QStringLiteral("1001,1001001"), "QC"), QStringLiteral("现金 - 人民币"));
        QCOMPARE(field(QStringLiteral("1001,1001001"), "FZ_BM"), QStringLiteral("T"));

        QVERIFY(pane->selectNodeById(QStringLiteral("1001,1001001")));
        QVERIFY(!pane->grid()->isColumnVisible(model->columnOf(QStringLiteral("FZ_DW"))));
        pane->addRow();
        type(model, 0, "MC", QStringLiteral("库存"));
        QVERIFY(win.tbSaveClick());
        // This node is already on the third level, so adding below it says the limit and leaves
        // the grid empty.
        QVERIFY(pane->selectNodeById(QStringLiteral("1001,1001001,1001001001")));
        said.said.clear();
        pane->addRow();
        QCOMPARE(said.texts(), QStringList{QStringLiteral("科目编码不能超过三级！")});
        QCOMPARE(model->rowCount(), 0);

        // The parent with sub-accounts cannot be deleted, nor cleared.
        QVERIFY(pane->selectNodeById(QStringLiteral("1")));
        pane->grid()->setCurrentIndex(model->index(0, 0));
        said.said.clear();
        pane->deleteRow();
        QCOMPARE(said.texts(), QStringList{QStringLiteral("请先删除当前科目所属的子科目(明细科目)！")});
        QCOMPARE(model->rowCount(), 1);

        // Renaming a parent and moving on with Yes saves it, carries the full names along and
        // selects the node reloaded by the save.
        type(model, 0, "MC", QStringLiteral("库存现金"));
        {
            ScriptedPrompts prompts({IdYes});
            QVERIFY(pane->selectNodeById(QStringLiteral("1001")));
        }
        QCOMPARE(pane->parentNode().id, QStringLiteral("1001"));
        QCOMPARE(pane->tree()->currentItem()->text(0), QStringLiteral("1001.库存现金"));
        // The rename reaches down two levels: 现金 - 人民币 - 库存 becomes 库存现金 - 人民币 - 库存 though that
        // row was not edited.
        QCOMPARE(field(QStringLiteral("1001,1001001,1001001001"), "QC"), QStringLiteral("库存现金 - 人民币 - 库存"));
    }

    void pickerReturnsThePathFullNameAndAuxiliaryKind()
    {
        RegisterLedgerModules();
        {
            // The name passed in is looked up and its account selected in the tree, so the grid
            // lists the sub-accounts of 1001.
            TFormChoiceKM dlg(nullptr, QStringLiteral("库存现金"), QStringLiteral("1"), &m_db);
            QCOMPARE(dlg.pane()->parentNode().id, QStringLiteral("1001"));
            QVERIFY(!dlg.choose(false)); // no grid row is current yet
            dlg.pane()->grid()->setCurrentIndex(dlg.pane()->model()->index(0, 0));
            // With false, choose takes the current grid row; with true it takes the tree node. The
            // path is the row's ID split at its commas, and the kind BM comes from the FZ_BM tick
            // saved by the previous slot.
            QVERIFY(dlg.choose(false));
            QCOMPARE(dlg.chosen().path, (QStringList{QStringLiteral("1001"), QStringLiteral("1001001")}));
            QCOMPARE(dlg.chosen().fullName, QStringLiteral("库存现金 - 人民币"));
            QCOMPARE(dlg.chosen().auxKind, QStringLiteral("BM"));
        }
        {
            // Without a name the picker opens on the category given, here 2, whose zero-based
            // index is 1.
            TFormChoiceKM dlg(nullptr, QString(), QStringLiteral("2"), &m_db);
            QCOMPARE(dlg.pane()->parentNode().id, QStringLiteral("2"));
            QCOMPARE(dlg.pane()->category(), 1);
            QVERIFY(!dlg.choose(true)); // the root is no account
            dlg.pane()->addRow();
            // The new row takes its defaults from the category: code 2001 and the direction 贷.
            QCOMPARE(dlg.pane()->model()->rowSet().text(0, u"BM"), QStringLiteral("2001"));
            QCOMPARE(dlg.pane()->model()->rowSet().text(0, u"FX"), QStringLiteral("贷"));
            QVERIFY(!dlg.choose(false)); // a row not yet saved has no ID
        }
        QVERIFY(static_cast<bool>(Pickers().account));
    }

    // 选中 by its letter, after a click on a first-level account in the tree, takes that account
    // as a double click on it does, though the button takes the focus from the tree.
    void pickerButtonTakesTheAccountClickedInTheTree()
    {
        TFormChoiceKM dlg(nullptr, QStringLiteral("库存现金"), QStringLiteral("1"), &m_db);
        dlg.show();
        // Focus and shortcuts need a window that is really up, so the test waits for it before
        // clicking.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTreeWidget *tree = dlg.pane()->tree();
        QTreeWidgetItem *item = tree->currentItem();
        QVERIFY(item);
        QCOMPARE(item->text(0), QStringLiteral("1001.库存现金"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QVERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key_O, Qt::AltModifier);
        // The result is polled because the shortcut may press the button with a delay, closing the
        // dialog after keyClick has returned.
        QTRY_COMPARE(dlg.result(), int(QDialog::Accepted));
        // One element means the tree's account was taken and not the sub-account 1001001 that the
        // grid lists below it.
        QCOMPARE(dlg.chosen().path, QStringList{QStringLiteral("1001")});
    }
};

QTEST_MAIN(ZL_KMFormTest)
#include "ZL_KMFormTest.moc"
