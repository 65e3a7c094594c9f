// The card ledgers offscreen, by object names: the tabs following the current card, a use added
// through the tab's pop-up menu, the card dialog's checks, the refused delete, the record list's
// opening month.
#include "../purchase/ChainWindowFixture.h"

#include "base/MessageRoutines.h"
#include "services/PrintFormatResolver.h"
#include "ui/gsp/CardLedgerViews.h"
#include "ui/gsp/GSP_SBXX_AddForm.h"
#include "ui/gsp/GSP_SBXX_ListForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>

using namespace meddesk;
using namespace meddesk::test;

// Seeds cards and their records straight into the tables, then works the ledger windows and checks
// both what they show and what they store. The list window queries the cards, its current card
// decides what the record tabs hold, and dialogs opened from it write new rows that the tabs then
// reload. The same window classes serve equipment and instruments, depending on the ledger view
// passed in. The login's department and working date, set before each test, supply the dialogs'
// preselection and the record list's opening period.
class CardLedgerWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_fx.close(); }
    void theTabsFollowTheCardAndThePopupAddsAUse();
    void theCardDialogNamesTheMissingItemAndACardWithRecordsStays();
    void theRecordListOpensOnTheWorkingMonth();

private:
    Connection &db() { return m_fx.db(); }
    // Searching for the abstract button type lets one helper serve tool buttons and push buttons
    // alike. A missing button fails here, but the calling test continues with its next line.
    static void click(QWidget &w, const char *name)
    {
        QAbstractButton *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Returns the new card's ID as the highest one in the table, which holds because the insert
    // has just run and IDs ascend. The name goes through fromUtf8 since it is Chinese, while
    // number and department are plain ASCII.
    long long card(const char *number, const char *name, const char *dept = "01")
    {
        db().execute(QStringLiteral("insert into GSP_SBXX(BMBM, BMMC, SBBH, SBMC, SYZT) values (?, '采购部', ?, ?, '使用中')"),
                     {QString::fromLatin1(dept), QString::fromLatin1(number), QString::fromUtf8(name)});
        return db().scalar(QStringLiteral("select max(ID) from GSP_SBXX")).toLongLong();
    }
    // Stores the day at midnight and leaves start time and operator empty, as the tabs are checked
    // by their row counts.
    void use(long long cardId, const QDate &date, const char *reason)
    {
        db().execute(QStringLiteral("insert into GSP_SBSYJL(SBID, JLRQ, SYYY) values (?, ?, ?)"),
                     {cardId, QDateTime(date, QTime(0, 0)), QString::fromUtf8(reason)});
    }
    ChainWindowFixture m_fx;
};

void CardLedgerWindowsTest::init()
{
    m_fx.open();
    // Department 01 is the one the dialogs preselect, and 10 March makes 1 March the record list's
    // first day.
    CurrentLogin().UserDept = QStringLiteral("01");
    CurrentLogin().WorkingDate = QDate(2026, 3, 10);
    // This employee must be offered in the operator box of the usage dialog.
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, QY_FLAG, GW) values ('103', '王库管', '01', 'T', '库管岗')"));
}

void CardLedgerWindowsTest::theTabsFollowTheCardAndThePopupAddsAUse()
{
    const long long first = card("SB01", "冷藏柜");
    const long long second = card("SB02", "温湿度计");
    use(first, QDate(2026, 3, 1), "开机");
    use(first, QDate(2026, 3, 2), "巡检");
    // The maintenance record goes to the second card, so the two cards differ on both tabs: 2 and
    // 0 rows for the first, 0 and 1 for the second.
    db().execute(QStringLiteral("insert into GSP_SBJXWHJL(SBID, WXRQ, WXYY) values (?, ?, '故障')"),
                 {second, QDateTime(QDate(2026, 3, 3), QTime(0, 0))});

    TFormGSP_SBXX_List w(EquipmentLedgerView());
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_SBXX_List"));
    QCOMPARE(w.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->count(), 2);
    QAbstractItemModelTester cards(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester uses(w.tabModel(0), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Running the query makes the first card current, and that in turn fills the tabs.
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.currentId(), first);
    QCOMPARE(w.tabModel(0)->rowCount(), 2);
    QCOMPARE(w.tabGrid(0)->currentIndex().row(), 1); // on the newest record
    QCOMPARE(w.tabModel(1)->rowCount(), 0);

    // Moving the current row is enough to reload the tabs; no new query is clicked.
    QTest::keyClick(w.grid(), Qt::Key_Down);
    QCOMPARE(w.currentId(), second);
    QCOMPARE(w.tabModel(0)->rowCount(), 0);
    QCOMPARE(w.tabModel(1)->rowCount(), 1);

    // A state other than 全部 narrows the cards; with none listed the tabs are empty.
    auto *state = w.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // Both cards were stored as 使用中, so this state matches none. The maintenance tab held one row
    // before, so its 0 below shows that it was really emptied.
    state->setCurrentText(QStringLiteral("未使用"));
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.tabModel(1)->rowCount(), 0);
    state->setCurrentText(QStringLiteral("全部"));
    click(w, "tbHZ");
    QCOMPARE(w.currentId(), first);

    // 增加 on the usage tab: the card preselected, the start combining its date and time.
    QWidget *viewport = w.tabGrid(0)->viewport();
    // Sent to the viewport, the widget inside an item view that receives mouse input. The event
    // carries both the local and the global position of its centre.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, viewport->rect().center(), viewport->mapToGlobal(viewport->rect().center()));
    QApplication::sendEvent(viewport, &menuEvent);
    QMenu *menu = w.tabMenu(0);
    // Waits for the menu for a limited time instead of expecting it at once.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->objectName(), QStringLiteral("PopupMenu1"));
    bool seen = false;
    Said said;
    // Registered before the key press below, which opens the dialog and does not return until it
    // is closed.
    WhenModal<TFormGSP_SBSYJL_Add>(
        [&](TFormGSP_SBSYJL_Add *d) {
            // A failed check returns from the lambda alone; without this guard the dialog would
            // then stay open and block the test.
            const auto leave = qScopeGuard([d] { d->reject(); });
            QCOMPARE(d->objectName(), QStringLiteral("TFormGSP_SBSYJL_Add"));
            QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentData().toString(), QStringLiteral("01"));
            QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_SB"))->currentText(), QStringLiteral("SB01"));
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("Edit_SBMC"))->text(), QStringLiteral("冷藏柜"));
            auto *person = d->findChild<QComboBox *>(QStringLiteral("DBComboBox1"));
            const int keeper = person->findText(QStringLiteral("王库管"));
            QVERIFY(keeper >= 0);
            person->setCurrentIndex(keeper);
            d->findChild<QDateEdit *>(QStringLiteral("DateTimePicker11"))->setDate(QDate(2026, 3, 9));
            // The seconds are given on purpose: 9 March with 08:30:45 must be stored as 2026-03-09
            // 08:30:00.
            d->findChild<QTimeEdit *>(QStringLiteral("DateTimePicker12"))->setTime(QTime(8, 30, 45));
            auto *reason = d->findChild<QLineEdit *>(QStringLiteral("DBEdit_SYYY"));
            reason->setText(QStringLiteral("消毒"));
            // setText() does not emit textEdited, so the signal for typed input is sent by hand.
            emit reason->textEdited(reason->text());
            click(*d, "btSave");
            click(*d, "btExit");
        },
        &seen);
    // The letter A triggers the menu's add entry.
    QTest::keyClick(menu, Qt::Key_A);
    QVERIFY(seen);
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    const RowSet stored = db().select(QStringLiteral("select SBID, KSSJ, CZR, SYYY from GSP_SBSYJL where SYYY = '消毒'"));
    QCOMPARE(stored.rowCount(), 1);
    QCOMPARE(stored.integer(0, u"SBID"), first);
    QCOMPARE(stored.text(0, u"KSSJ"), QStringLiteral("2026-03-09 08:30:00"));
    QCOMPARE(stored.text(0, u"CZR"), QStringLiteral("王库管"));
    // The tab has reloaded after the dialog closed, going from 2 to 3 rows, with the added use as
    // the current one at index 2.
    QCOMPARE(w.tabModel(0)->rowCount(), 3);
    QCOMPARE(w.tabGrid(0)->currentIndex().row(), 2);
}

void CardLedgerWindowsTest::theCardDialogNamesTheMissingItemAndACardWithRecordsStays()
{
    Said said;
    {
        // Built without an existing card, so the dialog starts a new one.
        TFormGSP_SBXX_Add d(InstrumentLedgerView(), db(), nullptr, nullptr);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("计量器具－新增"));
        QCOMPARE(d.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentData().toString(), QStringLiteral("01"));
        click(d, "btSave");
        QCOMPARE(said.texts.last(), QStringLiteral("请先填写[器具编号]！"));
        auto *number = d.findChild<QLineEdit *>(QStringLiteral("DBEdit_QJBH"));
        // Focus is checked just when the window is active, since a window that is not active
        // cannot hold it.
        QVERIFY(number->hasFocus() || !d.isActiveWindow());
        QTest::keyClicks(number, QStringLiteral("QJ01"));
        click(d, "btSave");
        // The checks run one after another and stop at the first gap: with the number filled in,
        // the next save names the missing name.
        QCOMPARE(said.texts.last(), QStringLiteral("请先填写[器具名称]！"));
        QCOMPARE(number->text(), QStringLiteral("QJ01")); // the input stays
        QTest::keyClicks(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_QJMC")), QStringLiteral("Balance"));
        click(d, "btSave");
        QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
        QVERIFY(d.savedId() > 0);
    }
    const RowSet saved = db().select(QStringLiteral("select ID, BMBM, QJBH, QJMC, CZY from GSP_JLQJ"));
    QCOMPARE(saved.rowCount(), 1);
    QCOMPARE(saved.text(0, u"BMBM"), QStringLiteral("01"));
    QCOMPARE(saved.text(0, u"CZY"), CurrentLogin().UserDisplayName);
    // One inspection record is what makes this card impossible to delete.
    db().execute(QStringLiteral("insert into GSP_JLQJJDJL(QJID, JDRQ, JXJL) values (?, ?, '合格')"),
                 {saved.integer(0, u"ID"), QDateTime(QDate(2026, 3, 4), QTime(0, 0))});

    TFormGSP_SBXX_List w(InstrumentLedgerView());
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_JLQJ_List"));
    // The instrument ledger has no box for the state, unlike the equipment ledger.
    QVERIFY(!w.findChild<QComboBox *>(QStringLiteral("ComboBox1")));
    click(w, "tbHZ");
    QCOMPARE(w.tabModel(0)->rowCount(), 1);
    ScriptedPrompts prompts;
    // Answers Yes in advance, so the card is kept because of its record and not because the
    // question was declined.
    prompts.answerNext(IdYes);
    click(w, "tbDelete");
    QCOMPARE(said.texts.last(), QStringLiteral("该计量器具已有检定记录，不能删除！"));
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from GSP_JLQJ")).toInt(), 1);
    QCOMPARE(w.model()->rowCount(), 1);
}

void CardLedgerWindowsTest::theRecordListOpensOnTheWorkingMonth()
{
    const long long ours = card("SB01", "冷藏柜");
    const long long theirs = card("SB09", "外部门设备", "99");
    // The four uses mark the limits of the listing: 28 February lies before the month, 11 March
    // after the working date, and 5 March belongs to department 99. With department 01 chosen, the
    // use of 10 March remains.
    use(ours, QDate(2026, 2, 28), "上月");
    use(ours, QDate(2026, 3, 10), "本月");
    use(ours, QDate(2026, 3, 11), "明天");
    use(theirs, QDate(2026, 3, 5), "别处");

    const CardLedgerView &ledger = EquipmentLedgerView();
    // The list needs the ledger and one of its record kinds; the first kind is the equipment's
    // use.
    TFormGSP_SBSYJL_List w(ledger, ledger.records[0]);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_SBSYJL_List"));
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 3, 1));
    auto *dept = w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"));
    QCOMPARE(dept->currentText(), QStringLiteral("全部"));
    // Selected by the department's code, which the box keeps as item data behind the displayed
    // name.
    dept->setCurrentIndex(dept->findData(QStringLiteral("01")));
    click(w, "tbHZ");
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->rowSet().text(0, u"SYYY"), QStringLiteral("本月"));
    QCOMPARE(w.model()->rowSet().text(0, u"SBBH"), QStringLiteral("SB01"));

    // The delivered format previews; its page reaches a PDF.
    QVERIFY(GspPrintFormatFile(db(), QStringLiteral("SBSYJL"), PrintUserFromLogin(CurrentLogin())).file.endsWith(u"设备使用记录.mpf"));
    bool seen = false;
    const QString pdf = m_fx.path(QStringLiteral("uses.pdf"));
    WhenModal<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *d) {
            // Turns the preview's own printer to a PDF file, so the page can be checked without a
            // printing device.
            QPrinter *printer = d->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // Asks the window to draw its report again, this time into the file; the reject below
            // then ends the modal preview.
            emit d->paintRequested(printer);
            d->reject();
        },
        &seen);
    click(w, "tbPrint");
    QVERIFY(seen);
    // A missing file also has size 0, so this covers both no output and empty output.
    QVERIFY(QFileInfo(pdf).size() > 0);
    // The report prints the department as the box displays it, not its code.
    QCOMPARE(w.reportVariable(QStringLiteral("部门")).toString(), dept->currentText());
}

QTEST_MAIN(CardLedgerWindowsTest)
#include "CardLedgerWindowsTest.moc"
