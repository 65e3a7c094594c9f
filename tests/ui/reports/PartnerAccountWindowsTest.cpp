// The partner-account windows offscreen on the demonstration account set: the balance list from
// its menu item, a double-click running the running account for that partner, a running-account
// row opening its document, and the open-item dialog of a button.
#include "ReportWindowsTestSupport.h"

#include "ui/kit/MdiChild.h"
#include "ui/kit/ReportWindow.h"
#include "ui/reports/JS103Form.h"
#include "ui/reports/JS301Form.h"
#include "ui/settlement/JS_SKDForm.h"
#include "ui/shell/MainForm.h"

#include <QApplication>
#include <QBrush>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// The login date, and also the date of the receipt inserted below. The running account is expected
// to open on 2031-03-01 to this day.
const QDate kDay(2031, 3, 6);

} // namespace

// The account set is opened once and both tests read the same two partners. Their codes share the
// prefix PAT, so typing it in the filter box singles them out from the demonstration partners.
class PartnerAccountWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    // Dereferences the account connection, so it may be called only after OpenReportsOnDemo has
    // succeeded.
    Connection &db() { return *AccountConnection(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        QVERIFY(OpenReportsOnDemo(*m_dm, kDay));
        // The two balances have opposite signs: PAT1 has YUSYE 40 and WLYE -40, PAT2 has YINSYE 75
        // and WLYE 75. The red cell and the RB21 filter both depend on this.
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YUSYE, YUFYE, YINSYE, YINFYE, WLYE) values "
                                    "('PAT1', '往来报表甲', 2, 'T', 40, 0, 0, 0, -40), ('PAT2', '往来报表乙', 2, 'T', 0, 0, 75, 0, 75)"));
        // ZJE and WJS are both 40, matching PAT1's balance. This one receipt serves as the
        // running-account row and as the open item.
        db().execute(QStringLiteral("insert into SKD_ZB(ID, RQ, DWBM, DWMC, BMBM, SH, BJ, ZJE, WJS, ZDR) "
                                    "values ('PATSK1', ?, 'PAT1', '往来报表甲', '01', 'T', 'T', 40, 40, '管理员')"),
                     {QDateTime(kDay, QTime(0, 0))});
    }

    void cleanupTestCase()
    {
        // Released by hand because the member would otherwise outlive the program folder closed on
        // the next line.
        m_dm.reset();
        CloseProgramFolder();
    }

    void aBalanceRowRunsTheRunningAccountWhoseRowOpensItsDocument()
    {
        TFormMain main(*m_dm);
        main.show();
        main.ItemClick(QStringLiteral("JS_YSYFKMXB"), main.menuItem(QStringLiteral("JS_YSYFKMXB")));
        // Lets the new child window be shown and activated before activeSubWindow() is asked for
        // it.
        QCoreApplication::processEvents();
        auto *list = qobject_cast<TFormJS103 *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(list);
        QTest::keyClicks(list->findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent")), QStringLiteral("PAT"));
        QCOMPARE(Column(*list->model(), "BM"), (QStringList{"PAT1", "PAT2"}));
        QCOMPARE(Column(*list->model(), "HJYE"), (QStringList{"(40.00)", "75.00"}));
        // A negative balance under "全部" shows red.
        GridModel *m = list->model();
        QCOMPARE(m->data(m->index(0, m->columnOf(QStringLiteral("HJYE"))), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));
        QVERIFY(!m->data(m->index(1, m->columnOf(QStringLiteral("HJYE"))), Qt::ForegroundRole).isValid());
        // Another cell of the same row has no colour of its own, so red belongs to the balance
        // cell and not to the row.
        QVERIFY(!m->data(m->index(0, m->columnOf(QStringLiteral("YINSYE"))), Qt::ForegroundRole).isValid());
        // "我欠对方" keeps the partner the company owes, its balance positive.
        QTest::mouseClick(list->findChild<QRadioButton *>(QStringLiteral("RB21")), Qt::LeftButton);
        // The typed filter is still in force, so of the two only PAT1 remains, now shown as 40.00
        // instead of (40.00).
        QCOMPARE(Column(*list->model(), "HJYE"), QStringList{"40.00"});

        // A new running account takes "本月", the partner, and runs.
        DoubleClickCell(list->grid(), 0, list->model()->columnOf(QStringLiteral("MC")));
        auto *analysis = qobject_cast<ReportWindow *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(analysis && analysis->definition().frame.formName == u"TFormJS106");
        QCOMPARE(analysis->findChild<QLineEdit *>(QStringLiteral("Edit_WLDW"))->text(), QStringLiteral("PAT1"));
        QCOMPARE(analysis->findChild<QLabel *>(QStringLiteral("stWLDW"))->text(), QStringLiteral("往来报表甲"));
        QCOMPARE(analysis->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2031, 3, 1));
        QCOMPARE(analysis->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->date(), kDay);
        // The receipt is looked up by number, so the test does not depend on its position among
        // the account's rows.
        const QStringList numbers = Column(*analysis->model(), "ID");
        const int row = int(numbers.indexOf(QStringLiteral("PATSK1")));
        QVERIFY(row >= 0);
        QCOMPARE(Column(*analysis->model(), "US_ZJ").at(row), QStringLiteral("40.00"));
        QCOMPARE(analysis->reportVariable(QStringLiteral("往来单位")).toString(), QStringLiteral("往来报表甲"));
        // The report variable carries the plain number -40, not the bracketed text of the list.
        QCOMPARE(analysis->reportVariable(QStringLiteral("往来余额")).toString(), QStringLiteral("-40"));

        DoubleClickCell(analysis->grid(), row, analysis->model()->columnOf(QStringLiteral("ID")));
        auto *receipt = FindMdiWindow<TFormJS_SKD>();
        QVERIFY(receipt);
        QCOMPARE(receipt->document().number, QStringLiteral("PATSK1"));

        // Esc closes the list.
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            if (sub->widget() != list)
                sub->close();
        // Closed windows are deleted later through the event loop; this finishes it before the key
        // goes to the list.
        FlushDeletes();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Escape);
        FlushDeletes();
        // The list may be deleted by now, so it is searched for by type and the old pointer is not
        // touched.
        QVERIFY(!FindMdiWindow<TFormJS103>());
    }

    void aButtonOpensTheOpenItemsOfTheCurrentPartner()
    {
        TFormJS103 list;
        QTest::keyClicks(list.findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent")), QStringLiteral("PAT1"));
        QCOMPARE(Column(*list.model(), "BM"), QStringList{"PAT1"});
        QString title;
        QStringList ids;
        // Queued before the click, because the click does not return while the modal dialog is
        // open. The callback runs inside the dialog's own event loop, reads it and closes it. If
        // no such dialog appears, the title stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<OpenItemsDialog *>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                ids = Column(*dialog->model(), "ID");
                dialog->close();
            }
        });
        QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("BitBtn3")), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("预收账款分析-往来报表甲"));
        // The first row carries no document number; the receipt follows it.
        QCOMPARE(ids, (QStringList{"", "PATSK1"}));

        // One partner a page: the page label and buttons follow the page.
        auto *search = list.findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent"));
        search->clear();
        QTest::keyClicks(search, QStringLiteral("PAT"));
        auto *size = list.findChild<QLineEdit *>(QStringLiteral("Edit_PageSize"));
        size->setText(QStringLiteral("1"));
        // Setting the text from code does not leave the box, so the exit handler is called
        // directly to apply the size. Two partners at one a page give two pages.
        list.Edit_PageSizeExit();
        QCOMPARE(list.findChild<QLabel *>(QStringLiteral("lbPageTotal"))->text(), QStringLiteral("第1页 共2页 记录总数：2"));
        auto *prior = list.findChild<QPushButton *>(QStringLiteral("spPrior"));
        auto *next = list.findChild<QPushButton *>(QStringLiteral("spNext"));
        QVERIFY(!prior->isEnabled() && next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(Column(*list.model(), "BM"), QStringList{"PAT2"});
        QVERIFY(prior->isEnabled() && !next->isEnabled());
    }
};

// Supplies main() with an application object, which the widgets need before any of them is built.
QTEST_MAIN(PartnerAccountWindowsTest)
#include "PartnerAccountWindowsTest.moc"
