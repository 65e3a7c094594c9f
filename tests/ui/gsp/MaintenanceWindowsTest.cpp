// The key-variety list's generation for a chosen department and the reminder settings dialog;
// offscreen, by object names.
#include "../purchase/ChainWindowFixture.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "gsp/Registers.h"
#include "ui/gsp/GSP_ConifgForm.h"
#include "ui/gsp/GSP_YHJH_AddForm.h"
#include "ui/gsp/GSP_YHJL_AddForm.h"
#include "ui/kit/CX_CKDJForm.h"
#include "gsp/MaintenancePlans.h"
#include "gsp/StockLines.h"
#include <QScopeGuard>
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/RegisterListWindow.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QToolBar>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

// Covers four windows that share one fixture: a register list that generates its rows, a settings
// dialog over an INI file, and the editors for maintenance plans and records. Said collects the
// messages shown and ScriptedPrompts holds the answers to questions, so both are created before
// the window they serve and an answer is queued before the click that asks for it. The editors are
// filled through their line model or grid, saved, and then checked against the database tables.
class MaintenanceWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_fx.open(); }
    void cleanup() { m_fx.close(); }
    void theKeyVarietiesAreGeneratedForAChosenDepartment();
    void theSettingsDialogWritesOnlyIntegerDays();
    void thePlanEditorFillsAndAppendsFromATypedDevice();
    void theRecordEditorGeneratesFromAPlanThroughThePicker();
    void theLineGridsSwallowInsertAndKeepAFailedLookupsCell();

private:
    static void click(QWidget &w, const char *name)
    {
        QAbstractButton *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    ChainWindowFixture m_fx;
};

void MaintenanceWindowsTest::theKeyVarietiesAreGeneratedForAChosenDepartment()
{
    // A001 is the one device marked here, which is why the generation below must end with exactly
    // one row.
    m_fx.db().execute(QStringLiteral("update BM_SP set BYFS = '重点养护' where BM = 'A001'"));
    Said said;
    ScriptedPrompts prompts;
    RegisterListWindow w(*FindRegisterDef(QStringLiteral("ZDYHPZ")));
    w.show();
    click(w, "tbGenerate"); // 全部 is no department
    QCOMPARE(said.texts.last(), QStringLiteral("请先选择具体的[部门]！"));
    auto *dept = w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"));
    // The department is picked by its code in the item data, not by the text shown.
    dept->setCurrentIndex(dept->findData(QStringLiteral("01")));
    // The question comes up inside the click, so the answer has to be waiting already. After No
    // the table must still be empty.
    prompts.answerNext(IdNo);
    click(w, "tbGenerate");
    QCOMPARE(prompts.asked.last().text, QStringLiteral("您确信要根据器械资料中设置的【养护类型】自动生成重点养护品种吗?"));
    QCOMPARE(m_fx.db().scalar(QStringLiteral("select count(*) from GSP_ZDYHPZ")).toInt(), 0);
    prompts.answerNext(IdYes);
    click(w, "tbGenerate");
    QCOMPARE(said.texts.last(), QStringLiteral("生成成功！"));
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->value(0, w.model()->columnOf(QStringLiteral("SPBM"))).toString(), QStringLiteral("A001"));
}

void MaintenanceWindowsTest::theSettingsDialogWritesOnlyIntegerDays()
{
    Said said;
    IniFile ini(m_fx.path(QStringLiteral("settings.ini")));
    TFormGSP_Conifg d(nullptr, &ini);
    d.show();
    // The GSP section is still absent further down, after the refused save, so 1, 15 and the
    // unticked box are the dialog's defaults and not stored values.
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("Edit_Plan_Day"))->text(), QStringLiteral("1"));
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("Edit_Repair_Day"))->text(), QStringLiteral("15"));
    QVERIFY(!d.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
    // Ticked before the bad number is entered: the refused save must not write this valid setting
    // either.
    click(d, "CheckBox1");
    auto *plan = d.findChild<QLineEdit *>(QStringLiteral("Edit_Plan_Day"));
    // Begins with a digit on purpose. The text has to be a whole integer; 3x must not pass as 3.
    plan->setText(QStringLiteral("3x"));
    click(d, "btSure");
    QCOMPARE(said.texts.last(), QStringLiteral("[养护计划制作日期]不是合法的整数！"));
    QVERIFY(d.isVisible());
    // Both fields are checked before anything is written, so the missing section shows that no
    // part of the settings was stored.
    QVERIFY(!ini.sectionExists(QStringLiteral("GSP")));
    plan->setText(QStringLiteral("3"));
    click(d, "btSure");
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(ini.readBool(QStringLiteral("GSP"), QStringLiteral("ExecutePlan")));
    QCOMPARE(ini.readString(QStringLiteral("GSP"), QStringLiteral("Plan_Alert_Days")), QStringLiteral("3"));
    // The untouched field is written along with the changed one, so its default of 15 becomes a
    // stored value.
    QCOMPARE(ini.readString(QStringLiteral("GSP"), QStringLiteral("Repair_Alert_Days")), QStringLiteral("15"));
}

void MaintenanceWindowsTest::thePlanEditorFillsAndAppendsFromATypedDevice()
{
    // B2 goes in before B1 with the same dates and quantity, so the order B1, B2 expected below
    // cannot come from the order of insertion.
    for (const char *batch : {"B2", "B1"})
        m_fx.db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, YXQZ, RKRQ) "
                                         "values ('01', '01', 'A001', ?, 2, ?, ?)"),
                          {QString::fromLatin1(batch), QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                           QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    Said said;
    ScriptedPrompts prompts;
    TFormGSP_YHJH_Add d(m_fx.db(), nullptr, nullptr);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("器械养护计划－新增"));
    QVERIFY(d.findChild<QWidget *>(QStringLiteral("Panel_Limit"))->isVisible());
    GridModel *lines = d.lineModel();
    QAbstractItemModelTester tester(lines, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(lines->rowCount(), 1);
    const int code = lines->columnOf(QStringLiteral("SPBM"));
    // The code column takes a barcode as well as a device code. One entry yields a line per stock
    // batch: the first fills the empty line and the other is appended, 1 row becoming 2.
    lines->setData(lines->index(0, code), QStringLiteral("TM001"));
    QCOMPARE(lines->rowCount(), 2); // the empty line filled, the second batch appended
    QCOMPARE(lines->value(0, lines->columnOf(QStringLiteral("SCPH"))).toString(), QStringLiteral("B1"));
    QCOMPARE(lines->value(1, lines->columnOf(QStringLiteral("SCPH"))).toString(), QStringLiteral("B2"));
    // A failed lookup on a filled line must leave it as it was; the code is read again below and
    // is still A001.
    lines->setData(lines->index(0, code), QStringLiteral("NOSUCH"));
    QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
    // Both batches are added a second time, 2 + 2 = 4. Batches already in the plan are not merged,
    // and row 0 keeps its device.
    lines->setData(lines->index(0, code), QStringLiteral("A001")); // a line with a device: appended
    QCOMPARE(lines->rowCount(), 4);
    QCOMPARE(lines->value(0, code).toString(), QStringLiteral("A001"));

    click(d, "btAddLine");
    QCOMPARE(lines->rowCount(), 5);
    click(d, "btDeleteLine"); // the new empty line again
    QCOMPARE(lines->rowCount(), 4);

    click(d, "btSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // savedNumber() is the key the lines were stored under. The repeated batches count as lines of
    // their own, hence 4.
    QCOMPARE(m_fx.db().scalar(QStringLiteral("select count(*) from GSP_YHJH_MX where ID = ?"), {d.savedNumber()}).toInt(), 4);
    click(d, "btOK");
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QVERIFY(!d.findChild<QPushButton *>(QStringLiteral("btSave"))->isEnabled());
    QVERIFY(d.findChild<QPushButton *>(QStringLiteral("btNotOK"))->isEnabled());
    // Written straight into the model, so the refusal has to hold without help from the grid's
    // edit settings. Before the audit the same entry added two lines.
    lines->setData(lines->index(0, code), QStringLiteral("A001")); // an audited plan takes no lines
    click(d, "btDeleteLine");
    QCOMPARE(lines->rowCount(), 4);
    d.close();
}

void MaintenanceWindowsTest::theRecordEditorGeneratesFromAPlanThroughThePicker()
{
    Connection &db = m_fx.db();
    // The same batch lies in two warehouses with different suppliers. The supplier name later
    // shows which stock row a record row was made from.
    db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, DWMC) values "
                              "('01', '01', 'A001', 'B1', 2, '甲公司'), ('01', '02', 'A001', 'B1', 3, '乙公司')"));
    // The plan is prepared through the plan functions and not through its editor. It is saved
    // first and audited after, and that is the state in which the picker finds it.
    MaintenancePlan plan = LoadMaintenancePlan(db, CurrentLogin(), NewMaintenancePlanNumber(db, CurrentLogin()));
    StockLineConditions device;
    device.device = QStringLiteral("A001");
    RowSet stock = StockBatchLines(db, QStringLiteral("01"), device, CurrentLogin().WorkingDate);
    stock.removeRow(1); // the plan holds the batch once
    AddMaintenancePlanLines(plan, 0, stock);
    SaveMaintenancePlan(db, CurrentLogin(), plan);
    SetMaintenancePlanAudit(db, CurrentLogin(), plan, true);

    Said said;
    ScriptedPrompts prompts;
    TFormGSP_YHJL_Add d(db, nullptr, nullptr);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("器械养护记录－新增"));
    bool seen = false;
    WhenModal<TFormCX_CKDJ>(
        [&](TFormCX_CKDJ *picker) {
            // A failed check returns from the callback early. Without this guard the picker would
            // stay open and the click on btGenerate would never return. After choose() has closed
            // it, the guard does nothing.
            auto closeAnyway = qScopeGuard([picker] {
                if (picker->isVisible())
                    picker->reject();
            });
            // Fills the picker's model. It has to run before a row can be made current, and
            // choose() then takes the current row.
            picker->listDocuments();
            QCOMPARE(picker->model()->rowCount(), 1);
            picker->grid()->setCurrentIndex(picker->model()->index(0, 0));
            picker->choose();
        },
        &seen);
    click(d, "btGenerate");
    QVERIFY(seen);
    GridModel *rows = d.lineModel();
    QCOMPARE(rows->rowCount(), 2); // one row per stock row of the batch
    // The plan holds one line, yet the record gets two, because the batch is expanded from stock
    // again. 乙公司 belongs to the row that was removed from the plan above.
    QCOMPARE(rows->value(1, rows->columnOf(QStringLiteral("GHQY"))).toString(), QStringLiteral("乙公司"));
    QCOMPARE(rows->value(0, rows->columnOf(QStringLiteral("YH_CL"))).toString(), QStringLiteral("继续销售"));
    click(d, "btSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // Filtering on the login's display name also proves that both rows were stamped with the
    // current user.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from GSP_YHJL where YHR = ?"), {CurrentLogin().UserDisplayName}).toInt(), 2);

    // The navigator's 删除 takes a stored row out; the save deletes it.
    auto *nav = d.findChild<QToolBar *>(QStringLiteral("DBNavigator1"));
    QVERIFY(nav);
    // The navigator works on the grid's current row. Row 1 is 乙公司, so 甲公司 is the one that must
    // remain.
    d.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->setCurrentIndex(rows->index(1, 0));
    // widgetForAction gives the button the toolbar made for the action, so the click takes the
    // user's way.
    QTest::mouseClick(nav->widgetForAction(nav->findChild<QAction *>(QStringLiteral("nbDelete"))), Qt::LeftButton);
    QCOMPARE(rows->rowCount(), 1);
    click(d, "btSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // Two rows were stored. The count would still be 2 if the removal were forgotten, and 3 if the
    // remaining row were inserted again.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from GSP_YHJL")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select GHQY from GSP_YHJL")).toString(), QStringLiteral("甲公司"));
    d.close();
}

void MaintenanceWindowsTest::theLineGridsSwallowInsertAndKeepAFailedLookupsCell()
{
    // The login is shared state, so it is set before either editor is built. LockDocDate is what
    // the disabled date boxes below depend on.
    CurrentLogin().UserDept = QStringLiteral("01");
    CurrentLogin().LockDocDate = true;
    Said said;
    ScriptedPrompts prompts;
    TFormGSP_YHJH_Add plan(m_fx.db(), nullptr, nullptr);
    TFormGSP_YHJL_Add record(m_fx.db(), nullptr, nullptr);
    // The casts give the list a single element type. Both editors use the same object names, so
    // one loop serves them, and the failure messages name the dialog.
    for (QDialog *d : {static_cast<QDialog *>(&plan), static_cast<QDialog *>(&record)}) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // Without the right to change document dates the date box stays locked.
        QVERIFY2(!d->findChild<QDateEdit *>(QStringLiteral("DateTimePicker_RQ"))->isEnabled(), qPrintable(d->objectName()));
        auto *grid = d->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        GridModel *lines = grid->gridModel();
        const int code = lines->columnOf(QStringLiteral("SPBM"));
        grid->setFocus();
        grid->setCurrentIndex(lines->index(0, code));
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(lines->rowCount(), 1);

        // An unknown code: the message, and the cell stays current after the editor's Tab.
        grid->edit(lines->index(0, code));
        // Opening the cell editor gives it the focus, so it is fetched as the focus widget. The
        // cast yields null if something else has the focus.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY2(editor, qPrintable(d->objectName()));
        QTest::keyClicks(editor, QStringLiteral("NOSUCH"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(said.texts.last(), QStringLiteral("无符合条件的器械！"));
        // Tab would normally move on to the next column. The cell may become current again only
        // once the event loop has run, so the check waits for it.
        QTRY_COMPARE(grid->currentIndex().column(), code);
        QCOMPARE(grid->currentIndex().row(), 0);
        // Queued so that a question about leaving with the typed text unsaved finds its answer and
        // close() can finish.
        prompts.answerNext(IdYes);
        d->close();
    }
}

QTEST_MAIN(MaintenanceWindowsTest)
#include "MaintenanceWindowsTest.moc"
