// The GSP register windows offscreen, driven by object names: a list through 汇总, 新增 in its
// entry dialog with the device lookup and the checks, 编辑 with stepping, 删除; the close question;
// the temperature dialog's date lock and length refusal; the write-off lock; the personal file.
#include "../purchase/ChainWindowFixture.h"

#include "base/MessageRoutines.h"
#include "base/Secrets.h"
#include "gsp/Registers.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/RegisterEntryDialog.h"
#include "ui/kit/RegisterListWindow.h"
#include "ui/kit/SignForm.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScopeGuard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

// Drives register lists and their entry dialogs through whole cycles: list, add, edit with
// stepping, delete, sign and lock. A list opens its dialog modally inside a click, so WhenModal is
// given a callback beforehand, which works on the dialog and must leave it closed. Said is cleared
// before a save wherever the exact set of messages matters. CurrentLogin() is shared state that
// some tests change, and they do so before building the dialog that depends on it.
class RegisterWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aRegisterThroughSumAddStepAndDelete();
    void closingWithUnsavedEditsAsks();
    void theTemperatureDialogLocksItsMomentAndRefusesALongName();
    void aSignedWriteOffLocksTheDialog();
    void thePersonalFileNeedsAName();

private:
    Connection &db() { return m_fx.db(); }
    static void type(QLineEdit *edit, const QString &text) { ChainWindowFixture::type(edit, text); }
    // Finds any kind of button and insists that it is enabled, so a click that could do nothing is
    // reported by name.
    static void click(QWidget &w, const char *name)
    {
        QAbstractButton *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The row is scrolled into view first, because the rectangle of a hidden row lies outside the
    // viewport and the click would miss it. Mouse events go to the viewport, not to the grid
    // itself.
    static void clickRow(RegisterListWindow &w, int row)
    {
        const QModelIndex i = w.model()->index(row, 1);
        w.grid()->scrollTo(i);
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(i).center());
    }
    ChainWindowFixture m_fx;
};

void RegisterWindowsTest::init()
{
    m_fx.open();
    // Gives A001 the fields a device lookup copies into an entry; the unit 支 is checked in the
    // dialog below.
    db().execute(QStringLiteral("update BM_SP set XHGG = '10ml', CLMC = 'PVC', ZCZH = '械注1', JLDW = '支' where BM = 'A001'"));
}

void RegisterWindowsTest::cleanup()
{
    m_fx.close();
}

void RegisterWindowsTest::aRegisterThroughSumAddStepAndDelete()
{
    Said said;
    ScriptedPrompts prompts;
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("QXZHJL"));
    RegisterListWindow w(def);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_QXZHJL_List"));
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentText(), QStringLiteral("全部"));
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 3, 5));
    QCOMPARE(w.model()->rowCount(), 0);
    // No WhenModal is waiting at this point, so a dialog opened by mistake would hold the test.
    click(w, "tbEdit"); // nothing on an empty list
    click(w, "tbHZ");
    // isListed() tells a query that found nothing from one that never ran; the row count is 0 in
    // both cases.
    QVERIFY(w.isListed());
    QCOMPARE(w.model()->rowCount(), 0);

    bool seen = false;
    WhenModal<RegisterEntryDialog>(
        [&](RegisterEntryDialog *d) {
            // A failed check returns from the callback. Without the guard the modal dialog would
            // stay open and click() on tbAdd would not come back.
            auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->done(0);
            });
            QCOMPARE(d->objectName(), QStringLiteral("TFormGSP_QXZHJL_Add"));
            QCOMPARE(d->windowTitle(), QStringLiteral("器械召回记录登记－新增"));
            // A new entry has no neighbours, so the stepping buttons are hidden. When editing they
            // are shown, and disabled at either end.
            QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("btPrior"))->isVisible());
            QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("btNext"))->isVisible());
            auto *code = d->findChild<QLineEdit *>(QStringLiteral("DBEdit_SPBM"));
            code->setFocus();
            QTest::keyClicks(code, QStringLiteral("A001"));
            // Return in the code box starts the device lookup, which fills the name and unit.
            QTest::keyClick(code, Qt::Key_Return);
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_SPMC"))->text(), QStringLiteral("器械甲"));
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_JLDW"))->text(), QStringLiteral("支"));
            auto *qty = d->findChild<QLineEdit *>(QStringLiteral("DBEdit_SL"));
            QCOMPARE(qty->text(), QStringLiteral("1"));
            qty->setFocus();
            // Selecting the text first makes the typed 0 replace the default 1 and not extend it
            // to 10.
            qty->selectAll();
            QTest::keyClicks(qty, QStringLiteral("0"));
            said.clear();
            click(*d, "btSave");
            // The whole list is compared, so a second message would fail the test. The save has to
            // stop at its first failed check.
            QCOMPARE(said.texts, QStringList{QStringLiteral("[召回数量]不能为零！")});
            // The refused box has the focus again, and the next keys go straight into it.
            QCOMPARE(d->focusWidget(), qty);
            qty->selectAll();
            QTest::keyClicks(qty, QStringLiteral("3x"));
            said.clear();
            click(*d, "btSave");
            QCOMPARE(said.texts, QStringList{QStringLiteral("[召回数量]不是合法的小数！")});
            // Takes the x off again. What remains is 3, the quantity read from the table after the
            // dialog closes.
            QTest::keyClick(qty, Qt::Key_Backspace);
            type(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_ZHQY")), QStringLiteral("甲公司"));
            type(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_ZHYY")), QStringLiteral("批次缺陷"));
            said.clear();
            click(*d, "btSave");
            QCOMPARE(said.texts, QStringList{QStringLiteral("保存成功！")});
            QVERIFY(d->savedId() > 0);
            // Nothing is unsaved after the save, so Escape closes without a question; the empty
            // prompts.asked below confirms it.
            QTest::keyClick(d, Qt::Key_Escape);
        },
        &seen);
    click(w, "tbAdd");
    QVERIFY(seen);
    QVERIFY(prompts.asked.isEmpty());
    // Read as Decimal, so the stored quantity is compared as an exact number and not as text.
    QCOMPARE(db().select(QStringLiteral("select SL from GSP_QXZHJL")).decimal(0, u"SL"), Decimal(3));
    // Nobody typed this name: the save takes it from the login.
    QCOMPARE(db().scalar(QStringLiteral("select CZY from GSP_QXZHJL")).toString(), QStringLiteral("管理员"));
    // The list has picked up the new entry without another press of tbHZ, and made a row current.
    QCOMPARE(w.model()->rowCount(), 1);
    QVERIFY(w.currentId() > 0);

    // Two more entries; stepping from the first goes on to the second.
    db().execute(QStringLiteral("insert into GSP_QXZHJL(BMBM, BMMC, SPBM, SPMC, ZHRQ, SL) values "
                                "('01', '采购部', 'B002', '器械乙', '2026-03-05 00:00:00', 2), "
                                "('01', '采购部', 'C003', '器械丙', '2026-03-05 00:00:00', 1)"));
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 3);
    clickRow(w, 0);
    // Kept to prove after the dialog closes that stepping inside it has not moved the list.
    const long long first = w.currentId();
    WhenModal<RegisterEntryDialog>(
        [&](RegisterEntryDialog *d) {
            auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->done(0);
            });
            QCOMPARE(d->windowTitle(), QStringLiteral("器械召回记录登记－编辑"));
            auto *prior = d->findChild<QPushButton *>(QStringLiteral("btPrior"));
            auto *next = d->findChild<QPushButton *>(QStringLiteral("btNext"));
            // The dialog opens on the first of three rows, so there is nothing before it. Two
            // presses of btNext, through 乙 to 丙, reach the end, where btNext is disabled in turn.
            QVERIFY(!prior->isEnabled());
            QVERIFY(next->isEnabled());
            click(*d, "btNext");
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_SPMC"))->text(), QStringLiteral("器械乙"));
            click(*d, "btNext");
            QVERIFY(!next->isEnabled());
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_SPMC"))->text(), QStringLiteral("器械丙"));
            QTest::keyClick(d, Qt::Key_Escape);
        },
        &seen);
    click(w, "tbEdit");
    QVERIFY(seen);
    QCOMPARE(w.currentId(), first); // the row 编辑 was pressed on

    // 删除 answered No keeps the row; Yes deletes it in the database and then from the list.
    clickRow(w, 1);
    // Must be read before the delete: afterwards the row is gone and currentId() can no longer
    // give it.
    const long long second = w.currentId();
    // Answers are used up one by one, so each press of tbDelete gets its own.
    prompts.answerNext(IdNo);
    click(w, "tbDelete");
    QCOMPARE(prompts.asked.last().text, QStringLiteral("您确信要删除当前行吗?"));
    QCOMPARE(w.model()->rowCount(), 3);
    prompts.answerNext(IdYes);
    click(w, "tbDelete");
    QCOMPARE(w.model()->rowCount(), 2);
    // The lookup by ID proves that the chosen row went; the count below proves that no other went
    // with it.
    QVERIFY(!db().exists(QStringLiteral("select 1 from GSP_QXZHJL where ID = ?"), {second}));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from GSP_QXZHJL")).toInt(), 2);

    // A title click sorts in the query: 丙 (U+4E19) before 甲 (U+7532), against the key order.
    const int nameColumn = w.model()->columnOf(QStringLiteral("SPMC"));
    // The click lands 5 pixels inside the column's title. The position is taken in viewport
    // coordinates, so it holds when the grid is scrolled sideways.
    QTest::mouseClick(w.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w.grid()->horizontalHeader()->sectionViewportPosition(nameColumn) + 5, 5));
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.model()->displayText(0, nameColumn), QStringLiteral("器械丙"));

    // A delete the database refuses keeps the row and says why.
    db().execute(QStringLiteral("alter table GSP_QXZHJL rename to GSP_QXZHJL_X"));
    clickRow(w, 0);
    said.clear();
    prompts.answerNext(IdYes);
    click(w, "tbDelete");
    // The row leaves the list only after the database has deleted it, so a failure keeps both in
    // step.
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(said.texts.size(), 1);
    QVERIFY2(said.texts.first().startsWith(QStringLiteral("删除失败！原因：")), qPrintable(said.texts.first()));
    db().execute(QStringLiteral("alter table GSP_QXZHJL_X rename to GSP_QXZHJL"));
}

void RegisterWindowsTest::closingWithUnsavedEditsAsks()
{
    Said said;
    ScriptedPrompts prompts;
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("YGPXJHYLB"));
    RegisterEntryDialog d(def, db(), nullptr, nullptr);
    d.show();
    // The dialog has to be active before setFocus() and the typed keys can reach the box.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // A new entry starts on department 01, found by its code in the item data.
    QCOMPARE(d.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentData().toString(), QStringLiteral("01"));
    auto *content = d.findChild<QLineEdit *>(QStringLiteral("DBEdit_PXNR"));
    content->setFocus();
    QTest::keyClicks(content, QStringLiteral("GSP"));
    // No must keep the dialog open with the typed text intact.
    prompts.answerNext(IdNo);
    QTest::keyClick(&d, Qt::Key_Escape);
    // Exactly one question for one Escape; a close handled twice would ask twice.
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.asked.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    QVERIFY(d.isVisible());
    QCOMPARE(content->text(), QStringLiteral("GSP"));
    // Enter moves on to the next box.
    content->setFocus();
    // Return in a dialog can also press a default button. Here it has to move the focus and leave
    // the dialog open.
    QTest::keyClick(content, Qt::Key_Return);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != content);
    prompts.answerNext(IdYes);
    // btExit asks the same question as Escape. The edit still counts as unsaved after the earlier
    // No, so an answer is queued again.
    click(d, "btExit");
    QVERIFY(!d.isVisible());
}

void RegisterWindowsTest::theTemperatureDialogLocksItsMomentAndRefusesALongName()
{
    Said said;
    CurrentLogin().LockDocDate = true;
    // An earlier record has two uses: its DeviceName must appear among the choices for the area,
    // and it is the single row counted after the refused save.
    db().execute(QStringLiteral("insert into GSP_WSDJLB(HouseCode, HouseName, DeviceName, RecordTime) "
                                "values ('01', '采购部', '冷库', '2026-03-01 08:00:00')"));
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("WSDJLB"));
    RegisterEntryDialog d(def, db(), nullptr, nullptr);
    d.show();
    auto *date = d.findChild<QDateEdit *>(QStringLiteral("DateTimePicker11"));
    auto *time = d.findChild<QTimeEdit *>(QStringLiteral("DateTimePicker12"));
    QVERIFY(date && time);
    QVERIFY(!date->isEnabled());
    QVERIFY(!time->isEnabled());
    // The locked moment is the computer's own date, not the 2026-03-05 on which the recall list
    // opens.
    QCOMPARE(date->date(), QDate::currentDate());
    auto *area = d.findChild<QComboBox *>(QStringLiteral("DBComboBox_JKQY"));
    // findText gives -1 for a missing entry, so 0 means that 冷库 is offered, and offered first.
    QCOMPARE(area->findText(QStringLiteral("冷库")), 0);
    type(area->lineEdit(), QStringLiteral("常温库"));
    // 常温库 is in no earlier record: the box takes free text besides its choices.
    area->setEditText(QStringLiteral("常温库"));
    auto *temperature = d.findChild<QLineEdit *>(QStringLiteral("DBEdit_WD"));
    temperature->setFocus();
    // Zero is a valid temperature, unlike the recall quantity above. It must pass the checks and
    // be stored as 0.
    QTest::keyClicks(temperature, QStringLiteral("0"));
    QTest::keyClicks(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_SD")), QStringLiteral("55.5"));
    d.findChild<QComboBox *>(QStringLiteral("DBComboBox_CLCS"))->setEditText(QStringLiteral("通风"));
    auto *recorder = d.findChild<QComboBox *>(QStringLiteral("DBComboBox_JLY"));
    // Blanked on purpose, so that the required-field check is the one that stops the save.
    recorder->setEditText(QString());
    said.clear();
    click(d, "btSave");
    QCOMPARE(said.texts, QStringList{QStringLiteral("请先填写[记录员]！")});
    // Twelve characters are too many for this field. The message then starts with 保存失败 and names
    // the field, which sets it apart from the check for an empty box.
    recorder->setEditText(QStringLiteral("一二三四五六七八九十十一"));
    said.clear();
    click(d, "btSave");
    QCOMPARE(said.texts.size(), 1);
    QVERIFY2(said.texts.first().startsWith(QStringLiteral("保存失败！原因：[记录员]")), qPrintable(said.texts.first()));
    // Still just the seeded record: the refused save has stored nothing, not even a shortened
    // name.
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from GSP_WSDJLB")).toInt(), 1);
    // The text stays in the box in full, so the user can correct it.
    QCOMPARE(recorder->currentText(), QStringLiteral("一二三四五六七八九十十一"));
    recorder->setEditText(QStringLiteral("张收货"));
    said.clear();
    click(d, "btSave");
    QCOMPARE(said.texts, QStringList{QStringLiteral("保存成功！")});
    // Read back by savedId(), since the seeded record lies in the same table.
    const RowSet saved = db().select(QStringLiteral("select Temperature, Operator, AddTime from GSP_WSDJLB where Id = ?"),
                                     {d.savedId()});
    QCOMPARE(saved.decimal(0, u"Temperature"), Decimal(0));
    // Operator is the logged-in user and not the recorder: 张收货 was typed, 管理员 is stored.
    QCOMPARE(saved.text(0, u"Operator"), QStringLiteral("管理员"));
    QVERIFY(!saved.value(0, u"AddTime").isNull());
}

void RegisterWindowsTest::aSignedWriteOffLocksTheDialog()
{
    Said said;
    // The sign form needs someone to offer, and 张三 holds the post 负责人. The password is stored
    // hashed, while the form below is given the plain text.
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, QY_FLAG, GW, MM) values ('201', '张三', '01', 'T', '负责人', ?)"),
                 {HashPassword(QStringLiteral("zs-pw"))});
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("BHGQXBSSPB"));
    {
        // 签字 asks the person in charge for his password and fills the entry with his name.
        RegisterEntryDialog d(def, db(), nullptr, nullptr);
        d.show();
        type(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_BSZS")), QStringLiteral("2"));
        type(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_BSZE")), QStringLiteral("30"));
        bool seen = false;
        WhenModal<TFormSign>(
            [](TFormSign *sign) {
                // The sign form is modal inside the click on btSign, so a failed check must still
                // close it.
                auto closeAnyway = qScopeGuard([sign] {
                    if (sign->isVisible())
                        sign->done(0);
                });
                QCOMPARE(sign->findChild<QComboBox *>(QStringLiteral("cbCZY"))->currentText(), QStringLiteral("张三"));
                sign->findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(QStringLiteral("zs-pw"));
                // Confirms by a direct call. When the password matches, the signer's name reaches
                // DBEdit_FZR in the entry.
                sign->confirm();
            },
            &seen);
        click(d, "btSign");
        QVERIFY(seen);
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_FZR"))->text(), QStringLiteral("张三"));
        click(d, "btSave");
        QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    }

    // Another user may look and step but not change or save it.
    RegisterListWindow w(def);
    w.show();
    // One character finds 张三 here, so this filter matches part of a name.
    type(w.findChild<QLineEdit *>(QStringLiteral("Edit_FZR")), QStringLiteral("张"));
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 1);
    // The dialogs below take the entry from the grid's current row, so a row must be chosen before
    // they are built.
    clickRow(w, 0);
    {
        // Never shown: the lock is already in force when the constructor returns.
        RegisterEntryDialog d(def, db(), w.grid(), &w);
        QVERIFY(d.isLocked());
        QVERIFY(!d.findChild<QPushButton *>(QStringLiteral("btSave"))->isEnabled());
        QVERIFY(!d.findChild<QPushButton *>(QStringLiteral("btSign"))->isEnabled());
        QVERIFY(!d.findChild<QLineEdit *>(QStringLiteral("DBEdit_BSZS"))->isEnabled());
        QVERIFY(!d.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->isEnabled());
        QVERIFY(!d.findChild<QDateEdit *>(QStringLiteral("DateTimePicker_BGRQ"))->isEnabled());
        // Called directly, since a disabled button would not pass a click on. The save itself has
        // to refuse, not just its button.
        QVERIFY(!d.btSaveClick());
    }
    // The signer himself still may.
    CurrentLogin().UserDisplayName = QStringLiteral("张三");
    {
        RegisterEntryDialog d(def, db(), w.grid(), &w);
        QVERIFY(!d.isLocked());
        QVERIFY(d.findChild<QPushButton *>(QStringLiteral("btSave"))->isEnabled());
    }
    // No signer matches 李, so the entry drops out and the filter is shown to be applied.
    type(w.findChild<QLineEdit *>(QStringLiteral("Edit_FZR")), QStringLiteral("李"));
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 0);
}

void RegisterWindowsTest::thePersonalFileNeedsAName()
{
    Said said;
    // The check of 2026-02-01 lies after the list's opening date of 2026-01-01, so it is in range
    // without touching the date boxes.
    db().execute(QStringLiteral("insert into GSP_YGJKJCJL(BMBM, XM, JCRQ) values ('01', '张三', '2026-02-01 00:00:00')"));
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("YGJKDA"));
    RegisterListWindow w(def);
    w.show();
    QVERIFY(!w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM")));
    QVERIFY(!w.findChild<QToolButton *>(QStringLiteral("tbTJ")));
    QCOMPARE(w.findChild<QToolButton *>(QStringLiteral("tbEdit"))->text(), QStringLiteral("编辑[&E]"));
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 1, 1));
    auto *name = w.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    click(w, "tbHZ");
    QCOMPARE(said.texts, QStringList{QStringLiteral("请先填写[姓名]！")});
    // A refused query does not count as listed, unlike one that ran and found no rows.
    QVERIFY(!w.isListed());
    QCOMPARE(w.focusWidget(), name);
    // Part of the name finds nothing: the personal file needs the full name, where the write-off
    // list accepts a part.
    type(name, QStringLiteral("张"));
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 0);
    type(name, QStringLiteral("张三"));
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.reportVariable(QStringLiteral("姓名")).toString(), QStringLiteral("张三"));

    // 新增 opens the health-check dialog; with a name the file lists again on the new check.
    bool seen = false;
    // Copied out inside the callback, because the dialog is no longer there once click() returns.
    long long saved = 0;
    WhenModal<RegisterEntryDialog>(
        [&](RegisterEntryDialog *d) {
            // Nothing in the callback closes the dialog after the save, so the guard also ends it
            // on the passing path if it is still visible.
            auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->done(0);
            });
            // The personal file has no entry dialog under its own name; 新增 opens the one for
            // health checks.
            QCOMPARE(d->objectName(), QStringLiteral("TFormGSP_YGJKJC_Add"));
            QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("DBComboBox_XB"))->currentText(), QStringLiteral("男"));
            type(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_XM")), QStringLiteral("张三"));
            click(*d, "btSave");
            saved = d->savedId();
        },
        &seen);
    click(w, "tbAdd");
    QVERIFY(seen);
    QVERIFY(saved > 0);
    QCOMPARE(w.model()->rowCount(), 2);
    // The current row is the new check and not the first one, so the list was positioned by the
    // saved ID.
    QCOMPARE(w.currentId(), saved);
}

QTEST_MAIN(RegisterWindowsTest)
#include "RegisterWindowsTest.moc"
