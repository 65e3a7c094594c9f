// The employee commission report offscreen: its run from the menu item, and its analysis button
// and row double-click opening the employee's lines with the last run's department.
#include "ReportWindowsTestSupport.h"

#include "context/Rights.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/ReportWindow.h"
#include "ui/reports/CX_TCFXForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// Fixed rather than today, because the printed footer is compared with this very date.
const QDate kWorking(2031, 3, 5);

// The analysis the next modal dialog shows: its document numbers, then it closes.
void ReadAnalysis(QStringList *ids)
{
    // The zero timer fires inside the event loop of the modal dialog, so this must be called
    // before the click that opens the dialog; that click does not return until the dialog closes.
    QTimer::singleShot(0, [ids] {
        auto *d = qobject_cast<TFormCX_TCFX *>(QApplication::activeModalWidget());
        if (!d) {
            // Some other dialog is closed too, or the waiting click would hang; the list is then
            // left as it was.
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        *ids = Column(*d->model(), "ID");
        QTest::keyClick(d, Qt::Key_Escape);
    });
}

} // namespace

// The slots share one account set that is opened once, with a single employee and a single sale
// added to it, so the expected figures can be worked out by hand.
class CommissionWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    Connection &db() { return *AccountConnection(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        QVERIFY(OpenReportsOnDemo(*m_dm, kWorking));
        // Only the first of the three rates is set: the 3 pieces sold below at a rate of 1 give
        // the 3.00 expected in TC_SL, and the other two rates add nothing.
        db().execute(QStringLiteral("insert into BM_YG(BM, MC, TCL_SL, TCL_JE, TCL_LR) values ('TCE1', '提成员', 1, 0, 0)"));
        db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, JBRBM, JBRMC, SH) values ('TCXS1', ?, '01', 'TCE1', '提成员', 'T')"),
                     {QDateTime(kWorking, QTime(10, 0))});
        db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, JE, XSML, ZP) values ('TCXS1', 1, 'A', 3, 30, 6, 'F')"));
    }

    void cleanupTestCase()
    {
        // The data module goes before the program folder is closed, the reverse of the order in
        // which they were set up.
        m_dm.reset();
        CloseProgramFolder();
    }

    void aRunRanksTheEmployeeAndItsRowOpensTheAnalysis()
    {
        TFormMain main(*m_dm);
        main.show();
        main.ItemClick(QStringLiteral("XS_TC"), main.menuItem(QStringLiteral("XS_TC")));
        QCoreApplication::processEvents();
        auto *w = qobject_cast<ReportWindow *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("员工提成明细表"));
        QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        const QStringList codes = Column(*w->model(), "BM");
        const int row = codes.indexOf(QStringLiteral("TCE1"));
        // Row 0 is the total, so an employee must stand below it; the same check catches the -1 of
        // a code that was not found.
        QVERIFY(row > 0);
        QCOMPARE(Column(*w->model(), "MC").first(), QStringLiteral("合  计"));
        QCOMPARE(Column(*w->model(), "TC_SL").at(row), QStringLiteral("3.00"));

        // The grid print: no page header, the working date in the footer.
        QString printed;
        // The replacement keeps the text of the first page in a local variable, so the previous
        // preview has to be put back before the test ends.
        const ReportWindow::Preview previous = ReportWindow::setPreview(
            [&](QWidget *, const QString &, const PrintRenderer &pages) { printed = pages.layout().pageText(0); });
        QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("tbPrint")), Qt::LeftButton);
        ReportWindow::setPreview(previous);
        QVERIFY2(printed.contains(QStringLiteral("制表日期:2031-03-05")) && !printed.contains(QStringLiteral("至")),
                 qPrintable(printed));

        QStringList ids;
        const QModelIndex cell = w->model()->index(row, w->model()->columnOf(QStringLiteral("BM")));
        // The click makes the employee's row current, and the analysis button works on that row.
        QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(cell).center());
        ReadAnalysis(&ids);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BitBtn_FX")), Qt::LeftButton);
        // The analysis starts with a row that has no document number, followed by the one sale.
        QCOMPARE(ids, (QStringList{"", "TCXS1"}));
        ids.clear();
        ReadAnalysis(&ids);
        QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(cell).center());
        // The list was cleared before the double click, so this cannot be the result left by the
        // button.
        QCOMPARE(ids, (QStringList{"", "TCXS1"}));
        // The total row opens nothing.
        ids = QStringList{QStringLiteral("untouched")};
        const QModelIndex total = w->model()->index(0, 0);
        QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(total).center());
        ReadAnalysis(&ids);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BitBtn_FX")), Qt::LeftButton);
        // With no dialog to run the timer, it is still pending here. It has to fire while ids
        // exists, and it finds no modal window and leaves the marker alone.
        QCoreApplication::processEvents();
        QCOMPARE(ids, QStringList{QStringLiteral("untouched")});
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }
};

QTEST_MAIN(CommissionWindowTest)
#include "CommissionWindowTest.moc"
