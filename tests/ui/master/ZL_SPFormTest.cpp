// The device window and the device-category window on a fresh file account set: edits typed
// into the grid and the property tabs reach the database through one save and come back.
#include "ui/shell/MainWindowTestSupport.h"

#include "accounts/AccountSets.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "master/Devices.h"
#include "sql/Catalogue.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/master/DeviceModules.h"
#include "ui/master/ZL_SPForm.h"
#include "ui/master/ZL_SPLBForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// The tests share one database and depend on their order, which Qt Test takes from the
// declarations. The first one saves device 01010002, a later one pastes into it and deletes it,
// and the paging test then counts on its being gone. A test moved or run alone may not find the
// rows it expects.
class ZL_SPFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Owned here. SetAccountConnection receives just the raw pointer, which is why cleanupTestCase
    // clears that pointer before the connection is destroyed.
    std::unique_ptr<Connection> m_db;
    Connection &db() { return *m_db; }

    // Stops the run when the component is missing, so callers can use the result without a null
    // check.
    template <class T> static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // Passes on the verdict of setData. Some callers ignore it on purpose and check the resulting
    // cell instead.
    static bool type(TFormZL_SP &w, int gridRow, const char *field, const QVariant &value)
    {
        GridModel *m = w.model();
        return m->setData(m->index(gridRow, m->columnOf(QString::fromLatin1(field))), value, Qt::EditRole);
    }
    static QString cell(TFormZL_SP &w, int gridRow, const char *field)
    {
        return w.model()->rowSet().text(w.model()->sourceRow(gridRow), QString::fromLatin1(field));
    }
    // Finds the grid row by device code, since positions shift with filters, paging and deletions.
    // Gives -1 when the code is not among the rows shown.
    static int rowOf(TFormZL_SP &w, const QString &code)
    {
        for (int r = 0; r < w.model()->rowCount(); ++r)
            if (cell(w, r, "BM") == code)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_db = std::make_unique<Connection>(QStringLiteral("devices"));
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/devices.db"));
        m_db->open(p);
        QVERIFY(BuildAccountSet(*m_db, Catalogue::builtIn(), false, 0));
        SetAccountConnection(m_db.get());
        db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, CC, QY_FLAG) values('01', '注射穿刺器械', '*', 0, 'T')"));
        // FL names the parent, so 01 has a child and takes no devices, while 0101 is a
        // lowest-level category and does.
        db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, FL, CC, QY_FLAG) values('0101', '注射器', '01', 1, 'T')"));
        db().execute(QStringLiteral("insert into BM_SCCJ(BM, MC, JP, XKZH) values('C1', '威高集团', 'WGJT', '鲁药监械生产许1')"));
        // Both manufacturers have 威 in their names, but WG occurs in the abbreviation of the first
        // alone. That gives the tests one search with a single match and one with several.
        db().execute(QStringLiteral("insert into BM_SCCJ(BM, MC, JP, XKZH) values('C2', '威海医疗', 'WHYL', '鲁药监械生产许2')"));
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, SCCJ, LB, JLDW, CB_FLAG, YXQX, JXQX, QY_FLAG, JJ) "
                                    "values('01010001', '输液器', '威高集团', '0101', '支', 'M', 720, 60, 'T', 2.5)"));
        // This receipt line makes 01010001 a device in use, which blocks its deletion later on.
        db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM) values('RK1', 1, '01010001')"));
    }

    void cleanupTestCase()
    {
        SetAccountConnection(nullptr);
        m_db.reset();
        CloseProgramFolder();
    }

    // Runs before each test and restores the administrator after a test that switched to another
    // user.
    void init() { SetUser(QStringLiteral("admin"), {}); }

    void aDeviceEditRoundTripsThroughTheDatabase()
    {
        SaidRecorder said;
        // Stands in for the picker dialog. False means nothing was chosen; true means the choice
        // was filled in. Answering for 威 alone also proves that the typed text is handed on as the
        // filter. The hook is global, so it is emptied again at the end of the test.
        Pickers().manufacturer = [](const QString &filter, ManufacturerChoice &out) {
            if (filter != u"威")
                return false;
            out = {QStringLiteral("C2"), QStringLiteral("威海医疗"), QStringLiteral("鲁药监械生产许2")};
            return true;
        };
        {
            // The window lives in an inner scope and is gone before the table is read and a second
            // window opened, so what that one shows comes from the database.
            TFormZL_SP w;
            QCOMPARE(w.model()->rowCount(), 1);
            // The root holds the top-level categories; the two command nodes follow it.
            QCOMPARE(w.tree()->topLevelItemCount(), 3);
            // Of the two categories only 01 is at the top level; 0101 hangs below it.
            QCOMPARE(w.tree()->topLevelItem(0)->childCount(), 1);
            // The root takes no device.
            QVERIFY(!w.addDevice());
            QCOMPARE(said.texts().last(), QStringLiteral("请先在左侧窗口中选择具体的[器械类别]！"));
            QVERIFY(w.selectCategory(QStringLiteral("01")));
            QVERIFY(!w.addDevice());
            QCOMPARE(said.texts().last(), QStringLiteral("请先在左侧窗口中选择[01.注射穿刺器械]的最下一级类别！"));

            QVERIFY(w.selectCategory(QStringLiteral("0101")));
            QCOMPARE(w.model()->rowCount(), 1);
            QVERIFY(w.addDevice());
            const int r = w.model()->rowCount() - 1;
            // The category plus a four-digit number: 01010001 exists, so the next is 01010002.
            QCOMPARE(cell(w, r, "BM"), QStringLiteral("01010002"));
            QCOMPARE(cell(w, r, "JLDW"), QStringLiteral("支")); // from the last row
            QCOMPARE(cell(w, r, "CB_FLAG"), QStringLiteral("M"));
            QCOMPARE(cell(w, r, "LB"), QStringLiteral("0101"));

            // The code of another device is refused and the row keeps its own.
            QVERIFY(!type(w, r, "BM", QStringLiteral("01010001")));
            QCOMPARE(said.texts().last(), QStringLiteral("该编码已存在!"));
            QCOMPARE(cell(w, r, "BM"), QStringLiteral("01010002"));

            QVERIFY(type(w, r, "MC", QStringLiteral("一次性使用无菌注射器")));
            // Ten characters give ten pinyin initials, from Yi Ci Xing to Zhu She Qi.
            QCOMPARE(cell(w, r, "JP"), QStringLiteral("YCXSYWJZSQ"));
            QVERIFY(type(w, r, "JJ", QStringLiteral("3.20")));
            // GZJ follows a typed JJ. The comparison is by value, so 3.20 and 3.2 are equal.
            QCOMPARE(w.model()->rowSet().decimal(w.model()->sourceRow(r), u"GZJ"), Decimal::fromString(u"3.2"));
            type(w, r, "PFJ", QStringLiteral("4.5"));
            // One manufacturer matches: its name is stored; several: the picker chooses, with licence.
            type(w, r, "SCCJ", QStringLiteral("WG"));
            // WG fits WGJT and nothing else, so the name is filled in without the picker. 威 fits
            // both manufacturers, and there the picker decides.
            QCOMPARE(cell(w, r, "SCCJ"), QStringLiteral("威高集团"));
            type(w, r, "SCCJ", QStringLiteral("威"));
            QCOMPARE(cell(w, r, "SCCJ"), QStringLiteral("威海医疗"));
            QCOMPARE(cell(w, r, "XKZH"), QStringLiteral("鲁药监械生产许2"));
            type(w, r, "SCCJ", QStringLiteral("无名厂"));
            // No manufacturer has this name, so the typed text is kept. The licence number from
            // the earlier choice also stays, as the stored row confirms below.
            QCOMPARE(cell(w, r, "SCCJ"), QStringLiteral("无名厂"));

            // The property tabs write into the current row.
            w.setCurrentRow(r);
            auto *storage = part<QComboBox>(w, "DBComboBox_CCTJ");
            storage->setCurrentIndex(storage->findText(QStringLiteral("冷藏")));
            // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the
            // signal is emitted by hand.
            emit storage->activated(storage->currentIndex());
            QCOMPARE(cell(w, r, "CCTJ"), QStringLiteral("冷藏"));
            QVERIFY(w.setCurrentField(QStringLiteral("FD_PFJ"), QStringLiteral("12")));
            // A supplier code that matches nothing leaves both supplier fields empty.
            w.setCurrentField(QStringLiteral("GHSBM"), QStringLiteral("NONE"));
            QCOMPARE(said.texts().last(), QStringLiteral("无符合条件的供货商！"));
            QVERIFY(cell(w, r, "GHSBM").isEmpty());

            // The price edit of the old device goes with the same save.
            const int old = rowOf(w, QStringLiteral("01010001"));
            QVERIFY(type(w, old, "LSJ", QStringLiteral("9.9")));
            QVERIFY(w.tbSaveClick());
            QCOMPARE(said.texts().last(), QStringLiteral("保存成功！"));
            QVERIFY(!w.model()->isModified());
        }
        // Read through the connection and not through a window, so that this checks the stored row
        // itself.
        const RowSet stored = db().select(
            QStringLiteral("select MC, JP, JJ, GZJ, PFJ, SCCJ, XKZH, CCTJ, FD_PFJ, LB, JLDW from BM_SP where BM = '01010002'"));
        QCOMPARE(stored.rowCount(), 1);
        QCOMPARE(stored.text(0, u"MC"), QStringLiteral("一次性使用无菌注射器"));
        QCOMPARE(stored.text(0, u"JP"), QStringLiteral("YCXSYWJZSQ"));
        QCOMPARE(stored.decimal(0, u"GZJ"), Decimal::fromString(u"3.2"));
        QCOMPARE(stored.decimal(0, u"PFJ"), Decimal::fromString(u"4.5"));
        QCOMPARE(stored.text(0, u"SCCJ"), QStringLiteral("无名厂"));
        QCOMPARE(stored.text(0, u"XKZH"), QStringLiteral("鲁药监械生产许2"));
        QCOMPARE(stored.text(0, u"CCTJ"), QStringLiteral("冷藏"));
        QCOMPARE(stored.decimal(0, u"FD_PFJ"), Decimal::fromString(u"12"));
        QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select LSJ from BM_SP where BM = '01010001'"))),
                 Decimal::fromString(u"9.9"));

        // A window opened again shows what was saved.
        TFormZL_SP again;
        const int r = rowOf(again, QStringLiteral("01010002"));
        QVERIFY(r >= 0);
        QCOMPARE(cell(again, r, "MC"), QStringLiteral("一次性使用无菌注射器"));
        // The price is stored as 4.5 and shown with two decimals, so this compares the display
        // text and not the value.
        QCOMPARE(again.model()->displayText(r, again.model()->columnOf(QStringLiteral("PFJ"))), QStringLiteral("4.50"));
        Pickers().manufacturer = {};
    }

    void savingNeedsTheRightAndCompleteRows()
    {
        SaidRecorder said;
        TFormZL_SP w;
        const int r = rowOf(w, QStringLiteral("01010001"));
        // Makes the row incomplete while the administrator is still logged in. The first save
        // below nevertheless complains about the missing right, which shows that the right is
        // checked before the rows.
        QVERIFY(type(w, r, "SCCJ", QString()));
        SetUser(QStringLiteral("zhang"), {});
        QVERIFY(!w.tbSaveClick());
        QVERIFY(said.texts().last().contains(QStringLiteral("器械资料修改权")));
        // The open window takes the new right into account at once, because the login is consulted
        // at each save. The same save now gets as far as the empty manufacturer.
        CurrentLogin().UserQX_QT = QStringLiteral("'SPTZ'");
        QVERIFY(!w.tbSaveClick());
        QCOMPARE(said.texts().last(), QStringLiteral("当前行的[生产企业]还没有填呢！"));
        // A refused save moves the grid to the incomplete row, and the stored manufacturer is
        // still the old one.
        QCOMPARE(w.grid()->currentIndex().row(), r);
        QCOMPARE(db().scalar(QStringLiteral("select SCCJ from BM_SP where BM = '01010001'")).toString(), QStringLiteral("威高集团"));

        // Closing with pending changes asks, and No keeps the window open.
        ScriptedPrompts prompts({IdNo});
        QVERIFY(!w.close());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
        QCOMPARE(prompts.asked[0].flags, mb::Question);
    }

    void aDeviceInUseIsNotDeletedAndCopiedRowsPaste()
    {
        SaidRecorder said;
        TFormZL_SP w;
        w.setCurrentRow(rowOf(w, QStringLiteral("01010001")));
        QVERIFY(!w.deleteDevice());
        // The message names the kind of document that uses the device, here the receipt line
        // inserted in initTestCase.
        QCOMPARE(said.texts().last(), QStringLiteral("该[器械]在[采购入库单明细]中已使用，不能删除！"));
        QVERIFY(rowOf(w, QStringLiteral("01010001")) >= 0);

        auto *paste = part<QToolButton>(w, "sbPaste");
        // There is nothing to paste until a row has been copied.
        QVERIFY(!paste->isEnabled());
        w.copyRow();
        QVERIFY(paste->isEnabled());
        w.setCurrentRow(rowOf(w, QStringLiteral("01010002")));
        w.pasteRow();
        // The row is still found under 01010002: pasting replaces the contents but keeps the
        // device's own code. The name and its initials, SYQ for Shu Ye Qi, come from the copied
        // device.
        const int r = rowOf(w, QStringLiteral("01010002"));
        QCOMPARE(cell(w, r, "MC"), QStringLiteral("输液器"));
        QCOMPARE(cell(w, r, "JP"), QStringLiteral("SYQ"));
        QVERIFY(w.model()->isModified());
        QVERIFY(w.tbSaveClick());
        QCOMPARE(db().scalar(QStringLiteral("select MC from BM_SP where BM = '01010002'")).toString(), QStringLiteral("输液器"));

        // The device without use goes at the next save.
        w.setCurrentRow(r);
        QVERIFY(w.deleteDevice());
        QVERIFY(w.tbSaveClick());
        QVERIFY(!db().exists(QStringLiteral("select 1 from BM_SP where BM = '01010002'")));
    }

    void pagingAndTheInUseFilter()
    {
        // Adds 01010003 to 01010007, the last one stopped. Together with 01010001 that makes six
        // devices, five of them in use.
        for (int i = 3; i <= 7; ++i)
            db().execute(QStringLiteral("insert into BM_SP(BM, MC, SCCJ, LB, QY_FLAG) values(?, '器械', '厂', '0101', ?)"),
                         {QStringLiteral("0101000%1").arg(i), i == 7 ? QStringLiteral("F") : QStringLiteral("T")});
        TFormZL_SP w;
        QCOMPARE(w.model()->rowCount(), 5); // the stopped device is hidden
        part<QCheckBox>(w, "CheckBox2")->setChecked(false);
        QCOMPARE(w.model()->rowCount(), 6);
        w.setPageSize(4);
        QCOMPARE(w.model()->rowCount(), 4);
        // Six devices at four to a page make two pages. The first holds 0001, 0003, 0004 and 0005,
        // which leaves 0006 and the stopped 0007 for the second.
        QCOMPARE(part<QLabel>(w, "lbPageTotal")->text(), QStringLiteral("第1页 共2页 记录总数：6"));
        w.gotoPage(2);
        QCOMPARE(w.model()->rowCount(), 2);
        QCOMPARE(cell(w, 1, "BM"), QStringLiteral("01010007"));
        // Zero turns paging off, so the filter below works on the whole list.
        w.setPageSize(0);
        // Typing a filter refreshes at once without paging.
        part<QLineEdit>(w, "Edit_FilterContent")->setText(QStringLiteral("输液"));
        QCOMPARE(w.model()->rowCount(), 1);
        // Removes the five added devices, so that later tests again find 01010001 alone.
        db().execute(QStringLiteral("delete from BM_SP where MC = '器械'"));
        w.close();

        // The account set's forced paging limits the stored page size when the window opens.
        const std::pair<int, int> cases[] = {{0, 100}, {200, 100}, {50, 50}};
        // With a limit of 100, a stored 0, meaning no paging, becomes 100; 200 is cut down to 100;
        // and 50 is below the limit and stays.
        for (const auto &[stored, shown] : cases) {
            // Written before the window is made, because the stored size is read on opening.
            DefaultIni().writeInteger(QStringLiteral("FormZL_SP"), QStringLiteral("PageSize"), stored);
            CurrentLogin().ForcePaging = true;
            CurrentLogin().PageSizeGoods = 100;
            TFormZL_SP forced;
            QCOMPARE(forced.pageSize(), shown);
            QCOMPARE(part<QLineEdit>(forced, "Edit_PageSize")->text(), QString::number(shown));
        }
        // The setting outlives the windows, so it goes back to no paging for the tests that
        // follow.
        DefaultIni().writeInteger(QStringLiteral("FormZL_SP"), QStringLiteral("PageSize"), 0);
    }

    void bothWindowsHaveTheirMenuItemsAndEnterMovesOn()
    {
        RegisterDeviceModules();
        QVERIFY(IsModuleRegistered(QStringLiteral("ZL_SPZL")));
        QVERIFY(IsModuleRegistered(QStringLiteral("ZL_SPLB")));
        TFormZL_SP w;
        w.setCurrentRow(0);
        w.grid()->setCurrentIndex(w.model()->index(0, w.model()->columnOf(QStringLiteral("ZCZH"))));
        // A real key event goes through the grid's own key handling, which moves to the next
        // visible column and skips hidden ones.
        QTest::keyClick(w.grid(), Qt::Key_Return);
        // The approval number between them starts hidden.
        QCOMPARE(w.grid()->currentIndex().column(), w.model()->columnOf(QStringLiteral("BZWH")));
    }

    void theCategoryWindowChecksCodesAndHandsDownDefaults()
    {
        SaidRecorder said;
        TFormZL_SPLB w;
        QVERIFY(w.selectCategory(QStringLiteral("01")));
        // Selecting a category lists its children, here just 0101.
        QCOMPARE(w.model()->rowCount(), 1);
        QVERIFY(w.addCategory());
        GridModel *m = w.model();
        const int r = m->rowCount() - 1;
        // The parent code plus a two-digit number: 01 already has 0101, so 0102 is next.
        QCOMPARE(m->rowSet().text(m->sourceRow(r), u"BM"), QStringLiteral("0102"));
        QVERIFY(m->setData(m->index(r, m->columnOf(QStringLiteral("BM"))), QStringLiteral("0101"), Qt::EditRole) == false);
        QCOMPARE(said.texts().last(), QStringLiteral("该编码已存在!"));
        // 0201 is free, so the duplicate check has nothing against it. That the code must begin
        // with the parent's 01 is checked when saving, and that check is what refuses this row.
        m->setData(m->index(r, m->columnOf(QStringLiteral("BM"))), QStringLiteral("0201"), Qt::EditRole);
        m->setData(m->index(r, m->columnOf(QStringLiteral("MC"))), QStringLiteral("输液器"), Qt::EditRole);
        QVERIFY(!w.tbSaveClick());
        QCOMPARE(said.texts().last(), QStringLiteral("当前行[编码]的前2位必须是[01]！"));
        m->setData(m->index(r, m->columnOf(QStringLiteral("BM"))), QStringLiteral("0102"), Qt::EditRole);
        QVERIFY(w.tbSaveClick());
        // CC is the depth in the tree: the parent 01 has 0, so its child gets 1.
        QCOMPARE(db().scalar(QStringLiteral("select CC from BM_SPLB where BM = '0102'")).toInt(), 1);

        // A category with devices cannot go.
        w.setCurrentRow(0);
        // Row 0 is 0101, the category of device 01010001.
        QVERIFY(!w.deleteCategory());
        QCOMPARE(said.texts().last(), QStringLiteral("请先删除该器械类别所属的器械资料！"));

        m->setData(m->index(0, m->columnOf(QStringLiteral("TCL_JE"))), QStringLiteral("2"), Qt::EditRole);
        ScriptedPrompts prompts({IdYes});
        // Asks first, hence the queued Yes, then writes the category's value to its devices: the 2
        // typed for 0101 arrives in 01010001.
        w.tbUpdateClick();
        QCOMPARE(said.texts().last(), QStringLiteral("更新成功！"));
        QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select TCL_JE from BM_SP where BM = '01010001'"))),
                 Decimal::fromString(u"2"));
        // Discards what is still marked as changed, so the window goes out of scope with nothing
        // pending.
        m->clearPending();
    }
};

QTEST_MAIN(ZL_SPFormTest)
#include "ZL_SPFormTest.moc"
