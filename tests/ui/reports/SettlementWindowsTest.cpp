// The receipts and payments windows offscreen on the demonstration account set: the summary by
// settlement method from its menu item, its person boxes following the department, and a
// double-click on a method handing its filters to the analysis per document.
#include "ui/shell/MainWindowTestSupport.h"

#include "ReportWindowTestSupport.h"

#include "context/Rights.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ReportWindow.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// The working date, the date of every receipt and payment, and the range picked in the windows are
// all this one day. The expected texts such as "2031-03-06" and the 1 to 10 March range are
// written out by hand, so they must change with it.
const QDate kDay(2031, 3, 6);

// Finds the column by its field name, so a test does not depend on the column order. The scroll
// comes first because visualRect gives a place outside the viewport for a cell out of view, and
// the click would miss. Pending events are then handled, so the caller can read the active window
// at once.
void DoubleClickRow(ReportWindow &w, int row, const char *field)
{
    const QModelIndex cell = w.model()->index(row, w.model()->columnOf(QString::fromLatin1(field)));
    w.grid()->scrollTo(cell);
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(cell).center());
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(cell).center());
    QCoreApplication::processEvents();
}

} // namespace

// Drives the report windows through their own widgets and compares the resulting grid texts with a
// few documents written straight into the tables. Those rows are inserted once in initTestCase and
// stay for every test, so a new row must not fall into another test's expected result. Each test
// builds its own main window, opens a report by its menu code, and closes the sub windows before
// the main window goes.
class SettlementWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    Connection &db() { return *AccountConnection(); }
    // Writes a document as one header row and one settlement line. The kind goes into the table
    // names, since a bound parameter cannot stand for a table: "SKD" gives SKD_ZB and SKD_JS. The
    // method name is "报表" plus the code, so "RP1" becomes "报表RP1" as in BM_JSFS.
    void receipt(const char *kind, const char *id, const char *handler, const char *method, const char *amount)
    {
        db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, BMMC, DWMC, JBRBM, JBRMC, ZDR, SHR, SH) "
                                    "values (?, ?, '01', '一部', '报表单位', ?, '', '管理员', '管理员', 'T')")
                         .arg(QString::fromLatin1(kind)),
                     {QString::fromLatin1(id), QDateTime(kDay, QTime(9, 0)), QString::fromLatin1(handler)});
        db().execute(QStringLiteral("insert into %1_JS(ID, XH, BM, MC, JSJE) values (?, 1, ?, ?, ?)").arg(QString::fromLatin1(kind)),
                     {QString::fromLatin1(id), QString::fromLatin1(method), QStringLiteral("报表") + QString::fromLatin1(method),
                      QString::fromLatin1(amount)});
    }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so none of them
        // runs without a login and its connection.
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        // The windows take this date over: the unsettled list opens on it, and "年月" picks days of
        // its month.
        CurrentLogin().WorkingDate = kDay;
        // The connection and user code are read here once, while the cost flag and the rights are
        // functions that look at CurrentLogin() whenever they are called.
        SetGridContext({AccountConnection(), CurrentLogin().UserCode, [] { return CurrentLogin().HideCost; },
                        [](QWidget *, const QString &right) {
                            return IsRightDenied(CurrentLogin(), right, RightNotice::Silent);
                        }});
        RegisterModules();
        db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values ('RP1', '报表RP1', 0, 'T'), "
                                    "('RP2', '报表RP2', 1, 'T')"));
        receipt("SKD", "RPTSK1", "001", "RP1", "300");
        // The same method under another handler code. Filtering on handler "001" has to drop this
        // document while RP1 stays in the summary through RPTSK1.
        receipt("SKD", "RPTSK2", "RPTNOBODY", "RP1", "50");
        receipt("FKD", "RPTFK1", "001", "RP2", "80");
    }

    void cleanupTestCase()
    {
        // Taken down in the reverse order of the set-up: the data module goes before the program
        // folder it was created in.
        m_dm.reset();
        CloseProgramFolder();
    }

    void theSummaryFromItsMenuGroupsByDayAndKeepsTheRunsTimes()
    {
        TFormMain main(*m_dm);
        main.show();
        main.ItemClick(QStringLiteral("JS_SFKHZB"), main.menuItem(QStringLiteral("JS_SFKHZB")));
        QCoreApplication::processEvents();
        auto *w = qobject_cast<ReportWindow *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->definition().frame.formName, QStringLiteral("TFormJS101"));
        auto *grouping = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        QCOMPARE(grouping->currentText(), QStringLiteral("日期"));
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(kDay);
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->setDate(kDay);
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        // All three documents fall on one day, so grouping by day leaves a single row under the
        // total, which comes first.
        QCOMPARE(Column(*w->model(), "MC"), (QStringList{"合  计", "2031-03-06"}));
        QCOMPARE(w->model()->headerData(w->model()->columnOf(QStringLiteral("MC")), Qt::Horizontal).toString(),
                 QStringLiteral("日期"));
        // The date boxes hold days, but the report variables span the whole day, from 00:00:00 to
        // 23:59:59. The documents of 9:00 lie inside that span.
        QCOMPARE(w->reportVariable(QStringLiteral("起始日期")).toString(), QStringLiteral("2031-03-06 00:00:00"));
        QCOMPARE(w->reportVariable(QStringLiteral("截止日期")).toString(), QStringLiteral("2031-03-06 23:59:59"));

        // "年月" moves the range to the 1st to 10th of the working month and empties the result.
        grouping->setFocus();
        // A key press counts as the user's choice, so the box emits activated as well as
        // currentIndexChanged; setCurrentIndex would emit only the latter.
        QTest::keyClick(grouping, Qt::Key_Down);
        QCOMPARE(grouping->currentText(), QStringLiteral("年月"));
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2031, 3, 1));
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->date(), QDate(2031, 3, 10));
        // An empty list means that the total row is gone too, not just the day rows.
        QCOMPARE(Column(*w->model(), "MC"), QStringList());
        // subWindowList returns a list of its own, so closing windows inside the loop does not
        // disturb it.
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

    void theUnsettledListOffersTheOverdueBoxForReceivablesAndPayablesOnly()
    {
        // Of the 70 in YJS, 20 is in EJS, which leaves the 50 in WJS. The row is not deleted
        // afterwards.
        db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, SH, BMBM, DWBM, DWMC, YJS, EJS, WJS) "
                                    "values ('RPTWJ1', ?, 'T', '01', 'RPTK1', '报表客户一', 70, 20, 50)"),
                     {QDateTime(kDay, QTime(9, 0))});
        TFormMain main(*m_dm);
        main.show();
        main.ItemClick(QStringLiteral("CX_WJQDJQC"), main.menuItem(QStringLiteral("CX_WJQDJQC")));
        QCoreApplication::processEvents();
        auto *w = qobject_cast<ReportWindow *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->definition().frame.formName, QStringLiteral("TFormJS108"));
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), kDay);
        QVERIFY(!w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2")));
        auto *overdue = w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        QVERIFY(overdue && overdue->isVisibleTo(w));
        // Clicks near the left edge, on the box itself. The default point is the widget's centre,
        // which can lie beyond the label when the widget is wider than its text, and such a click
        // would not toggle it.
        QTest::mouseClick(overdue, Qt::LeftButton, {}, QPoint(6, overdue->height() / 2));
        QVERIFY(overdue->isChecked());
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_2")), Qt::LeftButton);
        // Hiding the box must also clear it, or a tick the user no longer sees could still filter
        // the next run.
        QVERIFY(!overdue->isVisibleTo(w) && !overdue->isChecked());
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_0")), Qt::LeftButton);
        QVERIFY(overdue->isVisibleTo(w));
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        // mid copes with an empty list, so a run without rows fails the comparison instead of
        // reading past the end. The document itself is looked for with contains, as the account
        // set may list others.
        QCOMPARE(Column(*w->model(), "LX").mid(0, 1), QStringList{QStringLiteral("合  计")});
        QVERIFY(Column(*w->model(), "ID").contains(QStringLiteral("RPTWJ1")));
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

    void aMethodRowRunsTheAnalysisWithItsFilters()
    {
        TFormMain main(*m_dm);
        main.show();
        main.ItemClick(QStringLiteral("JS_SFKMXB"), main.menuItem(QStringLiteral("JS_SFKMXB")));
        QCoreApplication::processEvents();
        auto *w = qobject_cast<ReportWindow *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->definition().frame.formName, QStringLiteral("TFormJS102"));
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(kDay);
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->setDate(kDay);
        auto *dept = w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"));
        auto *handler = w->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox_JBR"));
        QVERIFY(dept && handler);
        QCOMPARE(handler->currentText(), QStringLiteral("全部"));

        // A department change puts the person boxes back to "全部".
        const int admin = handler->findData(QStringLiteral("001"));
        // Refuses both -1, when the person is not in the box, and 0, the place of "全部", so that
        // the reset below is a visible change.
        QVERIFY(admin > 0);
        handler->setCurrentIndex(admin);
        QVERIFY(dept->count() > 1);
        dept->setCurrentIndex(1);
        QCOMPARE(handler->currentData().toString(), QStringLiteral("%"));
        // The order matters: going back to every department is itself a department change and
        // resets the handler, so the handler is chosen after it.
        dept->setCurrentIndex(dept->findData(QStringLiteral("%")));
        handler->setCurrentIndex(handler->findData(QStringLiteral("001")));

        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        // With handler "001" the summary still has both methods, RP1 from RPTSK1 and RP2 from
        // RPTFK1. The total row has an empty code.
        QCOMPARE(Column(*w->model(), "BM"), (QStringList{"", "RP1", "RP2"}));
        QCOMPARE(Column(*w->model(), "MC"), (QStringList{"合  计", "报表RP1", "报表RP2"}));

        // The total row opens nothing; a method row runs the analysis for that method and handler.
        DoubleClickRow(*w, 0, "MC");
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), w);
        DoubleClickRow(*w, 1, "MC");
        auto *analysis = qobject_cast<ReportWindow *>(main.mdiArea()->activeSubWindow()->widget());
        // The second half makes sure that the double click brought up another window and did not
        // just leave the summary active.
        QVERIFY(analysis && analysis != w);
        QCOMPARE(analysis->definition().frame.formName, QStringLiteral("TFormJS107"));
        QCOMPARE(analysis->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox_JSFS"))->currentData().toString(),
                 QStringLiteral("RP1"));
        QCOMPARE(analysis->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox_JBR"))->currentData().toString(),
                 QStringLiteral("001"));
        QCOMPARE(analysis->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), kDay);
        // The total row carries the computer's date, so a document dated later lists below it.
        QCOMPARE(Column(*analysis->model(), "ID"), (QStringList{"", "RPTSK1"}));
        // The total caption has one space here and two in the summaries, and the comparison is
        // exact. RPTSK2 is missing because of its handler, RPTFK1 because of its method.
        QCOMPARE(Column(*analysis->model(), "LX"), (QStringList{"合 计", "收款单"}));
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }
};

QTEST_MAIN(SettlementWindowsTest)
#include "SettlementWindowsTest.moc"
