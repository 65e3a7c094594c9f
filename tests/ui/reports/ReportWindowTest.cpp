// The report frame offscreen on the demonstration account set: the purchase-order summary from
// its menu item, its run, grouping, conditions, print and export; the chart of each kind; what a
// user without the cost right gets; the approval centre's list and its review window.
#include "ui/shell/MainWindowTestSupport.h"

#include "ReportWindowsTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "context/Rights.h"
#include "engine/services/XlsxReadBack.h"
#include "reports/JournalReports.h"
#include "reports/PurchaseOrderReports.h"
#include "reports/PurchaseReports.h"
#include "reports/SalesReceiptReport.h"
#include "reports/SalesReports.h"
#include "reports/SlowMovingReport.h"
#include "services/ReviewWindowRegistry.h"
#include "sql/Catalogue.h"
#include "sql/Transaction.h"
#include "ui/kit/CX_TJForm.h"
#include "ui/kit/ChartForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/purchase/CG_DHDForm.h"
#include "ui/reports/CheckCenterForm.h"
#include "ui/sales/XS_XSDForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"

#include <QAbstractItemModelTester>
#include <QBarSeries>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;
using namespace meddesk::test;

namespace {

// The login date. The order summary opens with both of its dates on this day, so tests that need
// older rows move the start date back.
const QDate kWorking(2031, 3, 5);

// Runs `act` on the next modal dialog of type D; any other modal window is closed.
template <class D> void WhenModal(std::function<void(D *)> act, bool *seen)
{
    *seen = false;
    // The timer fires inside the event loop of the modal window, so WhenModal has to be called
    // before the click that opens it. The action is copied into the callback, but `seen` is kept
    // as a pointer and must still exist when the timer fires.
    QTimer::singleShot(0, [act, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<D *>(modal)) {
            *seen = true;
            act(d);
        } else if (modal) {
            // Closing the unexpected window lets the blocked click return. The flag stays false,
            // so the caller's check on it fails instead of the test hanging.
            modal->close();
        }
    });
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one account set, so rows
// written by one test are there for the next. Dates keep them apart: the long list uses 6 March
// and the journal 7 March. RPTLX1 of 4 March would fall in the sales summary's range, but it is
// inserted by a later test.
class ReportWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the program folder and also receives the printed PDF and the exported workbooks.
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    // Valid only between OpenReportsOnDemo and CloseProgramFolder, since the pointer is
    // dereferenced without a check.
    Connection &db() { return *AccountConnection(); }
    // Writes an order header and its one line. The amount goes into both header totals and both
    // line amounts with SE 0, and the quantity into SL and WDSL with YDSL 0, so the figures of an
    // order agree with each other. The text arguments are read as Latin-1.
    void order(const char *id, const QDateTime &rq, const char *sh, const char *device, const char *qty, const char *je)
    {
        db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH, ZJE, ZHJ) "
                                    "values (?, ?, '01', '一部', 'G9', '报表供货商', '000', '管理员', ?, ?, ?)"),
                     {QString::fromLatin1(id), rq, QString::fromLatin1(sh), QString::fromLatin1(je), QString::fromLatin1(je)});
        db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SL, JE, SE, HJ, YDSL, WDSL) "
                                    "values (?, 1, ?, ?, ?, 0, ?, 0, ?)"),
                     {QString::fromLatin1(id), QString::fromLatin1(device), QString::fromLatin1(qty),
                      QString::fromLatin1(je), QString::fromLatin1(je), QString::fromLatin1(qty)});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        // Has to come before the inserts, which use the account connection. A failed check here
        // makes Qt Test skip the tests of the class.
        QVERIFY(OpenReportsOnDemo(*m_dm, kWorking));
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JLDW, LB, QY_FLAG) values "
                                    "('RPT1', '报表器械一', '个', '01', 'T'), ('RPT2', '报表器械二', '盒', '02', 'T')"));
        // The two orders with SH 'T' come to 100 + 20 = 120. RPTDH3 lies between them on 4 March
        // but has SH 'F', so it must stay out of the summary; it is the document waiting in the
        // approval list.
        order("RPTDH1", QDateTime(QDate(2031, 3, 2), QTime(0, 0)), "T", "RPT1", "10", "100");
        order("RPTDH2", QDateTime(QDate(2031, 3, 5), QTime(0, 0)), "T", "RPT2", "4", "20");
        order("RPTDH3", QDateTime(QDate(2031, 3, 4), QTime(0, 0)), "F", "RPT1", "1", "7");
    }

    void cleanupTestCase()
    {
        setPromptHandler({});
        // The data module has to go before the program folder it was opened on is closed.
        m_dm.reset();
        CloseProgramFolder();
    }

    // One window is taken through the whole sequence, and each step starts from the state the last
    // one left. The first print has to precede the run, and the chart is opened on the month
    // grouping chosen just before it.
    void aSummaryFromItsMenuRunsGroupsPrintsAndExports()
    {
        TFormMain main(*m_dm);
        main.show();
        ReportWindow *w = OpenFromMenu<ReportWindow>(main, "CG_DD_HZB");
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("FormCG001"));
        QCOMPARE(w->windowTitle(), QStringLiteral("采购订单汇总表"));
        // Stays attached to the model while the test works on it, so an inconsistent index or row
        // signal during a run, a regrouping or the chart is reported as a test failure.
        QAbstractItemModelTester tester(w->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *from = w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"));
        auto *to = w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"));
        auto *period = w->findChild<QComboBox *>(QStringLiteral("ComboBox_sd"));
        auto *grouping = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        QCOMPARE(from->date(), kWorking);
        QCOMPARE(to->date(), kWorking);
        QCOMPARE(period->currentText(), QStringLiteral("时段选择"));
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentText(), QStringLiteral("全部"));
        QCOMPARE(grouping->currentText(), QStringLiteral("日期"));
        // Grouped by date the rows are labelled in BM, and the MC column is hidden.
        QVERIFY(!w->grid()->isColumnVisible(w->model()->columnOf(QStringLiteral("MC"))));

        // Printing before any run prints the empty range.
        QString printed;
        // Replaces the preview window with a callback that keeps the text of the first page and
        // writes a PDF. The setting is shared by report windows and the callback refers to locals
        // of this test, so the former one is put back after the second print.
        const ReportWindow::Preview previous = ReportWindow::setPreview(
            [&](QWidget *, const QString &, const PrintRenderer &pages) {
                printed = pages.layout().pageText(0);
                QVERIFY(pages.writePdf(m_dir.filePath(QStringLiteral("cg001.pdf"))));
            });
        Click(*w, "tbPrint");
        // The printed range comes from the last run, not from the date boxes: they already show 5
        // March, yet the heading has nothing on either side of "至".
        QVERIFY2(printed.contains(QStringLiteral("日期范围:至")), qPrintable(printed));

        // Only the start moves; the end is still 5 March, so the range takes in both orders with
        // SH 'T'.
        from->setDate(QDate(2031, 3, 1));
        Click(*w, "tbHZ");
        // One row for each day that has such an order, then the total. 4 March is absent because
        // its order has SH 'F'; had it counted, the total would be 127.00.
        QCOMPARE(Column(*w->model(), "BM"), (QStringList{"2031-03-02", "2031-03-05", "合计"}));
        QCOMPARE(Column(*w->model(), "DHJE").last(), QStringLiteral("120.00"));

        // The conditions cancelled keep what there was.
        bool seen = false;
        WhenModal<TFormCX_TJ>([](TFormCX_TJ *d) { d->reject(); }, &seen);
        Click(*w, "tbTJ");
        QVERIFY(seen);
        // An empty condition after reject() shows that the dialog's contents were not taken over.
        QVERIFY(w->condition().isEmpty());

        Click(*w, "tbPrint");
        QVERIFY2(printed.contains(QStringLiteral("日期范围:2031-03-01至2031-03-05")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("合计")));
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("cg001.pdf"))).size() > 0);
        ReportWindow::setPreview(previous);

        const QString file = m_dir.filePath(QStringLiteral("cg001.xlsx"));
        // The setter returns the former question, which is put back right after the export.
        // Answering with a fixed path keeps a file dialog from opening.
        const SaveFileQuestion ask = SetSaveFileQuestion([&](QWidget *, const QString &, const QString &, const QString &) { return file; });
        Click(*w, "tbDC");
        SetSaveFileQuestion(ask);
        const XlsxSheet sheet = ReadXlsx(file);
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("采购订单汇总表"));
        // The date is searched for in the whole sheet, so the check does not depend on which row
        // or column the export gives it.
        bool found = false;
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            found = found || it->value == u"2031-03-05";
        QVERIFY(found);

        // "年月" empties the result and moves the dates to the first ten days of the month.
        grouping->setFocus();
        // A key press changes the combo box as a user would. Setting the index from code does not
        // count as a user's choice, which is why the sales summary test calls ComboBox1Change
        // itself.
        QTest::keyClick(grouping, Qt::Key_Down);
        QCOMPARE(grouping->currentText(), QStringLiteral("年月"));
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(period->currentText(), QStringLiteral("上旬"));
        QCOMPARE(from->date(), QDate(2031, 3, 1));
        QCOMPARE(to->date(), QDate(2031, 3, 10));
        Click(*w, "tbHZ");
        // Both orders fall in March 2031, so they merge into one group above the total.
        QCOMPARE(Column(*w->model(), "BM"), (QStringList{"2031-03", "合计"}));

        // The chart leaves the total row out while it is open, in each of its kinds.
        QStringList titles;
        // Read inside the callback, because the total row is back once the chart closes: 2 rows
        // before, 1 while it is open, 2 after. The -1 would remain if the callback never ran.
        int chartedRows = -1;
        WhenModal<TFormChart>(
            [&](TFormChart *c) {
                chartedRows = w->model()->rowCount();
                QCOMPARE(c->windowTitle(), QStringLiteral("采购订货情况分析"));
                // value() returns an empty string for a missing entry, so a shorter list fails the
                // comparison instead of reading out of range.
                QCOMPARE(c->valueFields().value(1), QStringLiteral("DHJE"));
                titles << c->chart()->title();
                QVERIFY(qobject_cast<QBarSeries *>(c->chart()->series().value(0)));
                QTest::mouseClick(c->findChild<QAbstractButton *>(QStringLiteral("rg1_1")), Qt::LeftButton);
                titles << c->chart()->title();
                auto *pie = qobject_cast<QPieSeries *>(c->chart()->series().value(0));
                // With the total left out there is one month to draw, hence a single slice of
                // 100.0%. Had the total been charted as well, there would be two slices.
                QVERIFY(pie && pie->count() == 1);
                // A pie has no axes, so those of the bar chart shown before it must have been
                // removed.
                QVERIFY(c->chart()->axes().isEmpty());
                QVERIFY(pie->slices().first()->label().endsWith(u"100.0%"));
                QTest::mouseClick(c->findChild<QAbstractButton *>(QStringLiteral("rg1_2")), Qt::LeftButton);
                QVERIFY(qobject_cast<QLineSeries *>(c->chart()->series().value(0)));
                titles << c->chart()->title();
                // Ends the modal loop; the click on tbChart returns only after this.
                Click(*c, "btExit");
            },
            &seen);
        Click(*w, "tbChart");
        QVERIFY(seen);
        QCOMPARE(chartedRows, 1);
        QCOMPARE(titles, (QStringList{"采购订货情况柱状图", "采购订货情况饼状图", "采购订货情况曲线图"}));
        QCOMPARE(w->model()->rowCount(), 2);
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

    // Logs in with HideCost set and follows the cost columns through the places they could appear:
    // the grid, the print data, the report variables and the chart's choice of values.
    void aUserWithoutTheCostRightGetsNoCostColumns()
    {
        // A copy, because CurrentLogin() gives access to the shared login that is overwritten
        // below. It is put back at the end, after the window built under the restricted login has
        // been destroyed.
        const LoginContext admin = CurrentLogin();
        LoginContext user = admin;
        user.UserLoginName = QStringLiteral("rpt");
        user.UserCode = QStringLiteral("R01");
        // The rights are lists of quoted codes. '01' is the department on the fixture orders, and
        // both devices do appear for this user.
        user.UserQX_BM = QStringLiteral("'01'");
        user.UserQX_QT = QStringLiteral("'SEE_ALL_SP'");
        user.HideCost = true;
        CurrentLogin() = user;
        {
            ReportWindow w(*FindReport(u"TFormCG002"));
            w.show();
            w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2031, 3, 1));
            Click(w, "tbHZ");
            // This report puts its total first, with an empty code and the label in SPMC, unlike
            // the order summary, which puts it last.
            QCOMPARE(Column(*w.model(), "SPBM"), (QStringList{"", "RPT1", "RPT2"}));
            QCOMPARE(Column(*w.model(), "SPMC").first(), QStringLiteral("合  计"));
            for (const char *cost : {"DHJE", "DHSE", "DHHJ"}) {
                QVERIFY(!w.grid()->isColumnVisible(w.model()->columnOf(QString::fromLatin1(cost))));
                QVERIFY(!w.printData().lines.hasColumn(QString::fromLatin1(cost)));
            }
            // A quantity column is still there, so the cost columns are missing because they were
            // removed and not because the print data is empty.
            QVERIFY(w.printData().lines.hasColumn(u"DHSL"));
            QCOMPARE(w.reportVariable(QStringLiteral("起始日期")).toString(), QStringLiteral("2031-03-01"));
            QCOMPARE(w.reportVariable(QStringLiteral("部门")).toString(), QStringLiteral("全部"));
            QVERIFY(!w.reportVariable(QStringLiteral("DHJE")).isValid());
            // The request names DHJE as the value to chart although it is among the excluded
            // columns. The exclusion has to win, leaving the three quantity columns.
            ChartRequest request;
            request.valueColumn = QStringLiteral("DHJE");
            request.labelColumn = QStringLiteral("SPMC");
            request.excludedColumns = ReportCostColumns(w.definition(), w.env());
            TFormChart chart(&w, w.model(), request);
            QCOMPARE(chart.valueFields(), (QStringList{"DHSL", "YDSL", "WDSL"}));
        }
        CurrentLogin() = admin;
    }

    // Runs the same document through review twice, first without and then with an audit, and
    // starts the review once from the button and once by a double click.
    void aDocumentAuditedInReviewLeavesTheApprovalList()
    {
        TFormMain main(*m_dm);
        main.show();
        QVERIFY(main.isItemEnabled(QStringLiteral("SP_DHD")));
        QVERIFY(main.isItemEnabled(QStringLiteral("SP_THD")));
        QVERIFY(main.isItemEnabled(QStringLiteral("SP_XSD")));
        QVERIFY(main.isItemEnabled(QStringLiteral("SP_XDD")));
        QVERIFY(main.isItemEnabled(QStringLiteral("SP_XTD")));
        auto *w = OpenFromMenu<TFormCheckCenter>(main, "SP_DHD");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("采购订货审核"));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btCheck"))->text(), QStringLiteral("审核[S]"));
        // The list opens from the first day of the year, so the order of 4 March is found without
        // touching the dates.
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2031, 1, 1));
        QVERIFY(Column(*w->model(), "ID").contains(QStringLiteral("RPTDH3")));
        const int row = static_cast<int>(Column(*w->model(), "ID").indexOf(QStringLiteral("RPTDH3")));
        // The button reviews the current row, so the row is made current first.
        w->grid()->setCurrentIndex(w->model()->index(row, 1));

        // A review closed without an audit keeps the document; one that audits removes it.
        QStringList reviewed;
        bool audit = false;
        // The callback takes the place of the order's review window, and no window opens. It
        // records the number it is given and, when `audit` is set, changes SH in the database
        // itself. The list can therefore drop the order only by reading its rows again after the
        // review returns.
        RegisterReviewWindow(QStringLiteral("DHD"), [&](const QString &number) {
            reviewed << number;
            if (audit)
                db().execute(QStringLiteral("update DHD_ZB set SH = 'T' where ID = ?"), {number});
        });
        Click(*w, "btCheck");
        QVERIFY(Column(*w->model(), "ID").contains(QStringLiteral("RPTDH3")));
        audit = true;
        // The row number found before the first review is still right, because that review left
        // the list as it was.
        const QModelIndex cell = w->model()->index(row, 1);
        // The click position is taken from the cell's rectangle in the viewport, so the cell has
        // to be scrolled into view first.
        w->grid()->scrollTo(cell);
        QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(cell).center());
        QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(cell).center());
        // Two entries show that the button and the double click each reached the review with the
        // same number.
        QCOMPARE(reviewed, (QStringList{"RPTDH3", "RPTDH3"}));
        QVERIFY(!Column(*w->model(), "ID").contains(QStringLiteral("RPTDH3")));
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

    void aDetailRowOpensItsOrder()
    {
        // Order lines by number: a double click opens the order in its own window; the total row
        // carries no number and opens nothing.
        static const ReportDefinition lines = [] {
            // The definition is built once and is static, so it outlives the window made from it.
            ReportDefinition d;
            d.frame.formName = QStringLiteral("TFormOrderLines");
            d.frame.caption = QStringLiteral("订货明细");
            ReportColumn id;
            id.field = QStringLiteral("ID");
            id.caption = QStringLiteral("单据编号");
            id.type = ReportColumnType::Text;
            ReportColumn qty;
            qty.field = QStringLiteral("SL");
            qty.caption = QStringLiteral("数量");
            d.columns << id << qty;
            d.keyColumns = {QStringLiteral("ID")};
            ReportSource s;
            // The window's conditions go in at {WHERE}, directly after a fixed condition and
            // before the grouping, so the inserted text has to continue an existing where clause.
            s.sql = QStringLiteral("select Z.ID,sum(M.SL) from DHD_ZB Z,DHD_MX M where Z.ID=M.ID and Z.SH='T'{WHERE} "
                                   "group by Z.ID");
            // Listed in the order of the selected expressions: the first result goes to ID and the
            // sum to SL.
            s.targets = QStringList{QStringLiteral("ID"), QStringLiteral("SL")};
            d.sources << s;
            // The total's label is written into ID, the very column that the document number is
            // read from. A double click on the total therefore has to be told apart from one on an
            // order.
            d.totals.labelColumn = d.totals.fallbackColumn = QStringLiteral("ID");
            d.opens = RowOpens::Document;
            d.openKind = QStringLiteral("DHD_ZB");
            d.openNumberColumn = QStringLiteral("ID");
            return d;
        }();
        // The check returns a list of complaints, and an empty one means the definition fits the
        // catalogue. It comes before any window is built, so a slip in the definition shows up
        // here.
        QCOMPARE(CheckReportDefinition(lines, Catalogue::builtIn()), QStringList());
        // The report window stands outside this main window, while the order it opens goes into
        // the MDI area. That area therefore holds nothing but what the double clicks open.
        TFormMain main(*m_dm);
        main.show();
        ReportWindow w(lines);
        w.show();
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2031, 3, 1));
        Click(w, "tbHZ");
        const QStringList ids = Column(*w.model(), "ID");
        QCOMPARE(ids.last(), QStringLiteral("合计"));
        QVERIFY(ids.contains(QStringLiteral("RPTDH1")));
        auto doubleClick = [&](int row) {
            const QModelIndex cell = w.model()->index(row, 0);
            QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(cell).center());
            QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(cell).center());
            QCoreApplication::processEvents();
        };
        // The total row goes first, while the MDI area is still empty, so anything it opened would
        // be noticed.
        doubleClick(static_cast<int>(ids.size()) - 1);
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        doubleClick(static_cast<int>(ids.indexOf(QStringLiteral("RPTDH2"))));
        TFormCG_DHD *order = nullptr;
        // Keeps the first order window found; the pointer stays null if there is none, and the
        // message then gives the number of open windows.
        for (QMdiSubWindow *s : main.mdiArea()->subWindowList())
            order = order ? order : qobject_cast<TFormCG_DHD *>(s->widget());
        QVERIFY2(order, qPrintable(QString::number(main.mdiArea()->subWindowList().size())));
        QCOMPARE(order->findChild<QLineEdit *>(QStringLiteral("Edit_ID"))->text(), QStringLiteral("RPTDH2"));
        for (QMdiSubWindow *s : main.mdiArea()->subWindowList())
            s->close();
        FlushDeletes();
    }

    // Follows the row count from the first slice through scrolling to the export, which has to
    // fetch whatever the grid has not yet shown.
    void aDirectListFetchesAsItScrollsAndExportsWhole()
    {
        // 450 lines of one order, listed straight from the statement in slices of 200.
        static const ReportDefinition list = [] {
            ReportDefinition d;
            d.frame.formName = QStringLiteral("TFormOrderLineList");
            d.frame.caption = QStringLiteral("订货流水");
            d.frame.deptBox = false;
            // Field names are plain Latin-1, but the captions are Chinese and have to be decoded
            // as UTF-8.
            auto column = [](const char *field, const char *caption, ReportColumnType type) {
                ReportColumn c;
                c.field = QString::fromLatin1(field);
                c.caption = QString::fromUtf8(caption);
                c.type = type;
                return c;
            };
            d.columns << column("DJID", "单据编号", ReportColumnType::Text) << column("XH", "序号", ReportColumnType::Integer)
                      << column("SL", "数量", ReportColumnType::Decimal);
            d.keyColumns = {QStringLiteral("DJID")};
            ReportSource s;
            s.sql = QStringLiteral("select Z.ID as DJID,M.XH,M.SL from DHD_ZB Z,DHD_MX M where Z.ID=M.ID and Z.SH='T'{WHERE}");
            s.targets = QStringList{QStringLiteral("DJID"), QStringLiteral("XH"), QStringLiteral("SL")};
            d.sources << s;
            // Without a total row the row counts below are exactly the lines fetched: 200, then
            // more, then 450.
            d.totals.enabled = false;
            d.directList = true;
            d.listKey = QStringLiteral("XH");
            return d;
        }();
        QCOMPARE(CheckReportDefinition(list, Catalogue::builtIn()), QStringList());
        // No other order of this class is dated 6 March, so setting both dates to that day lists
        // this order alone.
        db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, SH) "
                                    "values ('RPTLS1', ?, '01', '一部', 'G9', '报表供货商', 'T')"),
                     {QDateTime(QDate(2031, 3, 6), QTime(0, 0))});
        {
            // The 450 inserts share one transaction, which is committed before the window reads
            // the lines.
            Transaction tx(db());
            for (int xh = 1; xh <= 450; ++xh)
                db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SL) values ('RPTLS1', ?, 'RPT1', ?)"),
                             {xh, xh % 7});
            tx.commit();
        }
        ReportWindow w(list);
        w.show();
        QVERIFY(!w.findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM")));
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2031, 3, 6));
        w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2031, 3, 6));
        Click(w, "tbHZ");
        QCOMPARE(w.model()->rowCount(), 200);
        QCOMPARE(Column(*w.model(), "XH").first(), QStringLiteral("1"));
        w.grid()->scrollToBottom();
        QCoreApplication::processEvents();
        // The exact number is left open, since it depends on how often the view asks for more
        // while it scrolls.
        QVERIFY(w.model()->rowCount() > 200);

        const QString file = m_dir.filePath(QStringLiteral("list.xlsx"));
        const SaveFileQuestion ask = SetSaveFileQuestion([&](QWidget *, const QString &, const QString &, const QString &) { return file; });
        Click(w, "tbDC");
        SetSaveFileQuestion(ask);
        // The export brought the remaining lines into the model itself, so the grid holds the full
        // list afterwards too.
        QCOMPARE(w.model()->rowCount(), 450);
        const XlsxSheet sheet = ReadXlsx(file);
        QVERIFY(sheet.ok);
        bool last = false;
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            last = last || it->value == u"450";
        QVERIFY(last);
        QCOMPARE(Column(*w.model(), "XH").last(), QStringLiteral("450"));
    }

    // The two sales are chosen so that the rankings disagree: RPTK1 has the larger amount, 100
    // against 60, and RPTK2 the larger margin, 30 against 10.
    void theSalesSummaryRanksAgainWithoutARunAndChartsItsGroups()
    {
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, LB) values ('RPTK1', '报表客户一', ''), ('RPTK2', '报表客户二', '')"));
        auto sale = [&](const char *kind, const char *id, const char *customer, const char *je, const char *cost) {
            // A table name cannot be bound as a parameter, so the kind is put into the statement
            // text; the values are bound. The customer's code is stored as both code and name.
            db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) "
                                        "values (?, ?, '01', '一部', ?, ?, '000', '管理员', 'T')")
                             .arg(QString::fromLatin1(kind)),
                         {QString::fromLatin1(id), QDateTime(QDate(2031, 3, 3), QTime(15, 0)), QString::fromLatin1(customer),
                          QString::fromLatin1(customer)});
            // XSML is worked out as amount less cost, 100 - 90 = 10 and 60 - 30 = 30, so the
            // stored line agrees with itself.
            db().execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM, SL, JE, SE, HJ, XSCB, XSML) values (?, 1, 'RPT1', 1, ?, 0, ?, ?, ?)")
                             .arg(QString::fromLatin1(kind)),
                         {QString::fromLatin1(id), QString::fromLatin1(je), QString::fromLatin1(je), QString::fromLatin1(cost),
                          QString::number(QString::fromLatin1(je).toInt() - QString::fromLatin1(cost).toInt())});
        };
        sale("XSD", "RPTXSA", "RPTK1", "100", "90");
        sale("XSD", "RPTXSB", "RPTK2", "60", "30");
        TFormMain main(*m_dm);
        main.show();
        ReportWindow *w = OpenFromMenu<ReportWindow>(main, "XS_KD_HZB");
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("FormXS101"));
        auto *grouping = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        grouping->setCurrentIndex(grouping->findText(QStringLiteral("客户")));
        // The index was set from code, so the change handler is called by hand to apply the new
        // grouping.
        w->ComboBox1Change();
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2031, 3, 1));
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_3"))->isChecked());
        Click(*w, "tbHZ");
        QCOMPARE(Column(*w->model(), "BM"), (QStringList{"", "RPTK1", "RPTK2"}));
        QCOMPARE(Column(*w->model(), "MC").first(), QStringLiteral("合计"));

        // By margin: RPTK2 (30) before RPTK1 (10), read from the last run even with the lines gone.
        db().execute(QStringLiteral("delete from XSD_MX where ID in ('RPTXSA', 'RPTXSB')"));
        auto *byMargin = w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_1"));
        // The click lands 6 pixels from the left edge, on the button's indicator. The widget may
        // be wider than its label, and a click in the middle could then miss the part that reacts.
        QTest::mouseClick(byMargin, Qt::LeftButton, {}, QPoint(6, byMargin->height() / 2));
        QVERIFY(byMargin->isChecked());
        // With the sale lines deleted a new query would find neither customer, so the new order
        // must come from rows kept since the run. The total keeps its place at the top.
        QCOMPARE(Column(*w->model(), "BM"), (QStringList{"", "RPTK2", "RPTK1"}));
        // The positions are numbered afresh for the new order, and the total gets none.
        QCOMPARE(Column(*w->model(), "IsMC"), (QStringList{"", "1", "2"}));

        bool seen = false;
        int chartedRows = -1;
        WhenModal<TFormChart>(
            [&](TFormChart *c) {
                chartedRows = w->model()->rowCount();
                auto *value = c->findChild<QAbstractButton *>(QStringLiteral("rg2_SXJE"));
                QVERIFY(value && value->isChecked());
                Click(*c, "btExit");
            },
            &seen);
        Click(*w, "tbChart");
        QVERIFY(seen);
        // Two customers without the total, which here was the first row and not the last. The next
        // check sees it back in the model.
        QCOMPARE(chartedRows, 2);
        QCOMPARE(w->model()->rowCount(), 3);
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

    // Stores one sale and one return with the same figures, so differences between the two listed
    // rows come from the report and not from the data.
    void theSalesJournalListsReturnsNegatedAndOpensTheDocumentOfARow()
    {
        // No other document in this class is dated 7 March, so with both dates on it the list has
        // just these two rows.
        const QDateTime day(QDate(2031, 3, 7), QTime(9, 0));
        for (const char *kind : {"XSD", "XTD"}) {
            const QString k = QString::fromLatin1(kind), id = QStringLiteral("RPTLS") + k;
            db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, SH) values (?, ?, '01', '一部', 'RPTK1', '报表客户一', 'T')")
                             .arg(k),
                         {id, day});
            // Both kinds are stored with SL 2 and the same remark. The report is expected to show
            // the return as -2.00 and to leave its remark empty.
            db().execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM, SL, JE, BZ) values (?, 1, 'RPT1', 2, 30, '行备注')").arg(k),
                         {id});
        }
        QStringList messages;
        // Collects the messages as text instead of showing them. The handler refers to a local
        // list, so the former one is put back before the test ends.
        const MessageHandler previous = setMessageHandler(
            [&](MessageKind, const QString &, const QString &text) { messages << text; });
        TFormMain main(*m_dm);
        main.show();
        ReportWindow *w = OpenFromMenu<ReportWindow>(main, "CX_LSZ_XS");
        QVERIFY(w);
        // Focus changes are delivered only in an active window, and the partner text is checked
        // when Tab leaves the box.
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(day.date());
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->setDate(day.date());

        // A partner text matching nothing is refused and leaves the box empty.
        auto *partner = w->findChild<QLineEdit *>(QStringLiteral("Edit_WLDW"));
        partner->setFocus();
        QTest::keyClicks(partner, QStringLiteral("NOSUCH"));
        QTest::keyClick(partner, Qt::Key_Tab);
        QCOMPARE(messages, QStringList{QStringLiteral("无符合条件的往来单位！")});
        QVERIFY(partner->text().isEmpty());

        // Ticking one settlement box unticks the other.
        auto *open = w->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        auto *settled = w->findChild<QCheckBox *>(QStringLiteral("CheckBox2"));
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(6, open->height() / 2));
        QTest::mouseClick(settled, Qt::LeftButton, {}, QPoint(6, settled->height() / 2));
        // Both boxes were clicked in turn, so if they did not exclude each other both would be
        // ticked here.
        QVERIFY(settled->isChecked() && !open->isChecked());

        Click(*w, "tbHZ");
        QCOMPARE(Column(*w->model(), "DJLX"), (QStringList{"销售出库单", "销售退货单"}));
        QCOMPARE(Column(*w->model(), "DJID"), (QStringList{"RPTLSXSD", "RPTLSXTD"}));
        QCOMPARE(Column(*w->model(), "SL"), (QStringList{"2.00", "-2.00"}));
        QCOMPARE(Column(*w->model(), "BZ"), (QStringList{"行备注", ""}));

        const QModelIndex cell = w->model()->index(0, w->model()->columnOf(QStringLiteral("DJID")));
        w->grid()->scrollTo(cell);
        QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(cell).center());
        QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(cell).center());
        QCoreApplication::processEvents();
        // Stays null if no outbound window was opened. The return is the second row, so opening
        // the first must give the sale's window with the sale's number.
        TFormXS_XSD *outbound = nullptr;
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            outbound = outbound ? outbound : qobject_cast<TFormXS_XSD *>(sub->widget());
        QVERIFY(outbound);
        QCOMPARE(outbound->findChild<QLineEdit *>(QStringLiteral("Edit_ID"))->text(), QStringLiteral("RPTLSXSD"));
        setMessageHandler(previous);
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

    // The window has two grids: the upper test object DBGridEh1 lists the devices and DBGridEh2
    // the result lines. Filtering the devices to RPT2 has to refill the batch box before the run
    // uses it.
    void theSalesFlowListsTheChosenDevicesLinesAndRefillsItsBatches()
    {
        db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, SH) values ('RPTLX1', ?, '01', '一部', 'RPTK1', '报表客户一', 'T')"),
                     {QDateTime(QDate(2031, 3, 4), QTime(9, 0))});
        // Two lines of one document differ in batch, so choosing RB2 must leave one of them.
        db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, JE, SCPH) values ('RPTLX1', 1, 'RPT2', 3, 30, 'RB1'), "
                                    "('RPTLX1', 2, 'RPT2', 1, 10, 'RB2')"));
        TFormMain main(*m_dm);
        main.show();
        ReportWindow *w = OpenFromMenu<ReportWindow>(main, "XS_LXB");
        QVERIFY(w);
        auto *search = w->findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("RPT2"));
        auto *goods = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QVERIFY(goods && goods->model()->rowCount() >= 1);
        auto *batches = w->findChild<QComboBox *>(QStringLiteral("ComboBox_SCPH"));
        // The two batches inserted above and one further entry; the box itself starts empty.
        QCOMPARE(batches->count(), 3);
        QVERIFY(batches->currentText().isEmpty());
        batches->setEditText(QStringLiteral("RB2"));
        // The dates are left as the window set them, so its initial range has to cover the sale of
        // 4 March.
        Click(*w, "tbHZ");
        auto *lines = w->findChild<DataGrid *>(QStringLiteral("DBGridEh2"));
        QVERIFY(lines == w->grid());
        QCOMPARE(Column(*w->model(), "SCPH"), (QStringList{"RB2"}));
        QCOMPARE(Column(*w->model(), "DWMC"), (QStringList{"报表客户一"}));
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

    void everyPurchaseAndSalesReportOpensFromItsMenuAndRuns()
    {
        // The reports are taken from the registered lists, so one added to any of these lists is
        // tried here without a change to the test.
        QList<ReportDefinition> reports = PurchaseOrderReports();
        reports << PurchaseReports() << SalesReports() << JournalReports() << SalesReceiptReports() << SlowMovingReports();
        QStringList messages;
        const MessageHandler previous = setMessageHandler(
            [&](MessageKind, const QString &, const QString &text) { messages << text; });
        TFormMain main(*m_dm);
        main.show();
        for (const ReportDefinition &def : reports) {
            // Emptied for each report, so a refusal is not counted against the next one.
            messages.clear();
            QVERIFY2(main.isItemEnabled(def.frame.menuItem), qPrintable(def.frame.menuItem));
            ReportWindow *w = OpenFromMenu<ReportWindow>(main, def.frame.menuItem.toLatin1().constData());
            QVERIFY2(w, qPrintable(def.frame.menuItem));
            Click(*w, "tbHZ");
            // Only a report that needs its partner refuses the run, with its own words.
            const QStringList expected = def.frame.partnerRequired.isEmpty() ? QStringList() : QStringList{def.frame.partnerRequired};
            // The comparison is exact: an unexpected message fails the report, and so does a
            // missing refusal. The form name in the text tells which report it was.
            QVERIFY2(messages == expected, qPrintable(def.frame.formName + QStringLiteral(": ") + messages.join(u'|')));
            for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
                sub->close();
            // The window is really gone before the next menu item is tried, so a report cannot be
            // mistaken for the one before it.
            FlushDeletes();
        }
        setMessageHandler(previous);
    }

    // Unlike the order test, this one registers no callback and goes through the window that the
    // program itself opens for review.
    void aSalesOutboundOpensInReviewFromItsApprovalItem()
    {
        // SH is 'F', so the document is waiting, and 3 February lies after the list's usual start
        // on 1 January.
        db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, SH) "
                                    "values ('RPTXS1', ?, '01', '一部', 'K9', '报表客户', 'F')"),
                     {QDateTime(QDate(2031, 2, 3), QTime(9, 30))});
        TFormMain main(*m_dm);
        main.show();
        auto *w = OpenFromMenu<TFormCheckCenter>(main, "SP_XSD");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("销售出库复核"));
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btCheck"))->text(), QStringLiteral("复核[S]"));
        const int row = static_cast<int>(Column(*w->model(), "ID").indexOf(QStringLiteral("RPTXS1")));
        QVERIFY(row >= 0);
        w->grid()->setCurrentIndex(w->model()->index(row, 1));

        // The real review window: modal, read-only, captioned with the review word and the number.
        QString title;
        bool modal = false, readOnly = false;
        // A std::function rather than a plain lambda variable, because the body has to refer to
        // itself to set the next timer.
        std::function<void()> answer = [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *r = qobject_cast<TFormXS_XSD *>(top); r && r->isVisible() && r->isReviewMode()) {
                    title = r->windowTitle();
                    modal = r->isModal();
                    readOnly = r->findChild<QLineEdit *>(QStringLiteral("Edit_ID"))->isReadOnly();
                    // Closing the window without an audit ends its modal loop and lets the click
                    // on btCheck return. The return that follows leaves out the next timer, so the
                    // search stops.
                    r->close();
                    return;
                }
            // The review window may not be visible yet when the first timer fires, so the search
            // is repeated every 10 ms until it is found.
            QTimer::singleShot(10, answer);
        };
        // Started before the click, since the click is held up until the review window closes.
        QTimer::singleShot(0, answer);
        Click(*w, "btCheck");
        QCOMPARE(title, QStringLiteral("销售出库单复核 ( 单号: RPTXS1 )"));
        QVERIFY(modal);
        QVERIFY(readOnly);
        // Closed without an audit: still waiting.
        QVERIFY(Column(*w->model(), "ID").contains(QStringLiteral("RPTXS1")));
        for (QMdiSubWindow *s : main.mdiArea()->subWindowList())
            s->close();
        FlushDeletes();
    }
};

// Creates the application object and runs the slots above in their declared order.
QTEST_MAIN(ReportWindowTest)
#include "ReportWindowTest.moc"
