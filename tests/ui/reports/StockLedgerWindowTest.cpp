// The stock ledger, the batch detail and the stock-row adjustment offscreen on the demonstration
// account set: the ledger from its menu item and opened for a device by another window, the
// adjustment typed and saved.
#include "ReportWindowsTestSupport.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "context/Rights.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/ReportWindow.h"
#include "services/PrintFormatResolver.h"
#include "ui/reports/CX_TZForm.h"
#include "ui/reports/KC_KCTZForm.h"
#include "ui/reports/Kc004Form.h"
#include "ui/reports/Kc005Form.h"
#include "reports/StockAnalysis.h"
#include "reports/StockMoves.h"
#include "ui/reports/Kc007Form.h"
#include "ui/reports/Kc106Form.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// One day after the range that openOnMarch sets, so those runs end before the working date. The
// first of its month is also the ledger's expected from date, which keeps the February stock-in
// out of the listed rows.
const QDate kWorking(2031, 3, 20);


} // namespace

// Runs the stock windows against one device, LTSP, in department LT1 and warehouse LW1, and checks
// the grids, print values and saved rows. The fixtures are three stock-in documents and one
// current stock row, inserted once and shared by all the tests, so the expected sums depend on
// them together. The transfer test deletes its own document again, while the last test changes the
// stock row for good. Tests that switch the login or a handler put the former one back.
class StockLedgerWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    // Texts of the prompts and, while a test has its own message handler set, of the messages too.
    // Tests that read it clear it first, since it lives as long as the test object.
    QStringList m_said;
    Connection &db() { return *AccountConnection(); }

    // Writes a stock-in header and its single line. The unit price is fixed at 1 while the amount
    // is given separately, so the two need not agree: LTRK1 has 4 pieces with an amount of 8.
    // Expected amounts must therefore be added up from the je arguments, not worked out from
    // quantity and price.
    void stockIn(const char *id, const QDateTime &rq, const char *batch, const char *sl, const char *je)
    {
        db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, SH, BMBM, BMMC, DWMC, ZY) values (?, ?, 'T', 'LT1', '台帐部', '台帐供货商', '')"),
                     {QString::fromLatin1(id), rq});
        db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SCPH, SL, DJ, JE, CKBM) values (?, 1, 'LTSP', ?, ?, 1, ?, 'LW1')"),
                     {QString::fromLatin1(id), QString::fromLatin1(batch), QString::fromLatin1(sl), QString::fromLatin1(je)});
    }

    // Opens a stock range window from its menu item on 3 to 19 March 2031 in 台帐部.
    template <class Form>
    static Form *openOnMarch(TFormMain &main, const char *menuItem)
    {
        main.ItemClick(QString::fromLatin1(menuItem), main.menuItem(QString::fromLatin1(menuItem)));
        QCoreApplication::processEvents();
        auto *form = qobject_cast<Form *>(main.mdiArea()->activeSubWindow()->widget());
        // Another kind of active window gives null, which the callers check before they use the
        // form.
        if (!form)
            return nullptr;
        // Form is a template parameter, so calling findChild<...> through it would need the extra
        // template keyword. Through a plain QWidget pointer the calls can be written as usual.
        QWidget *w = form;
        // The range splits the fixtures: LTRK3 of 3 February and LTRK1 of 2 March come before it
        // and form the opening stock, while LTRK2 falls on its first day.
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2031, 3, 3));
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2031, 3, 19));
        auto *dept = w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"));
        dept->setCurrentIndex(dept->findData(QStringLiteral("LT1")));
        return form;
    }
    // The shown row of the device LTSP, -1 without one.
    static int rowOfDevice(const GridModel &m)
    {
        const int code = m.columnOf(QStringLiteral("SPBM"));
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.displayText(r, code) == u"LTSP")
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        CurrentLogin().WorkingDate = kWorking;
        SetGridContext({AccountConnection(), CurrentLogin().UserCode, [] { return CurrentLogin().HideCost; },
                        [](QWidget *, const QString &right) {
                            return IsRightDenied(CurrentLogin(), right, RightNotice::Silent);
                        }});
        // Every prompt is answered with yes and its text kept, so no question can stop the run
        // waiting for a user. The handler captures this object and is therefore removed in
        // cleanupTestCase.
        setPromptHandler([this](const QString &text, const QString &, int) {
            m_said << text;
            return IdYes;
        });
        RegisterModules();
        // The codes build on each other: warehouse LW1 names department LT1, and the stock-in
        // lines name both LW1 and device LTSP.
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, QY_FLAG) values ('LT1', '台帐部', 'T')"));
        db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values ('LW1', '台帐库', 'LT1', 'T')"));
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JLDW, CB_FLAG, YXQX, QY_FLAG) values ('LTSP', '台帐器械', '个', 'A', 365, 'T')"));
        stockIn("LTRK1", QDateTime(QDate(2031, 3, 2), QTime(9, 0)), "B1", "4", "8");
        stockIn("LTRK2", QDateTime(QDate(2031, 3, 3), QTime(9, 0)), "B2", "2", "6");
        stockIn("LTRK3", QDateTime(QDate(2031, 2, 3), QTime(9, 0)), "B2", "1", "1");
        // The current stock row is deliberately independent of the documents: it has 10 pieces at
        // 2.5, which makes 25, while the three stock-ins add up to 4 + 2 + 1 = 7. A result of 7
        // thus comes from the documents and not from this row.
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) values "
                                    "('LT1', 'LW1', '台帐库', 'LTSP', 'B1', '', '', '', 10, 25, 2.5)"));
    }

    void cleanupTestCase()
    {
        setPromptHandler({});
        m_dm.reset();
        CloseProgramFolder();
    }

    void theMenuItemOpensTheLedgerAndOpenForRunsOnTheRowsPlace()
    {
        TFormMain main(*m_dm);
        main.show();
        main.ItemClick(QStringLiteral("KC_TZ"), main.menuItem(QStringLiteral("KC_TZ")));
        QCoreApplication::processEvents();
        QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
        QVERIFY(sub);
        auto *w = qobject_cast<TFormCX_TZ *>(sub->widget());
        QVERIFY(w);
        QCOMPARE(w->ledgerModel()->rowCount(), 0);   // nothing runs on opening
        w->close();
        FlushDeletes();

        LedgerRequest r;
        r.goods = QStringLiteral("LTSP");
        r.dept = QStringLiteral("LT1");
        r.warehouse = QStringLiteral("LW1");
        // Given in lower case on purpose; the run is expected to report the batch as "B2" and to
        // find the stock-ins stored under that spelling.
        r.batch = QStringLiteral("b2");
        w = TFormCX_TZ::openFor(r);
        QVERIFY(w);
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentData().toString(), QStringLiteral("LT1"));
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_CK"))->currentData().toString(), QStringLiteral("LW1"));
        // The request carries no date, so the window keeps its own from date, the first day of the
        // working month.
        QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2031, 3, 1));
        QCOMPARE(w->lastRun().batch, QStringLiteral("B2"));
        // The February stock-in is before the from date: hidden, but in the balance.
        QCOMPARE(Column(*w->ledgerModel(), "ID"), (QStringList{"LTRK2", ""}));
        QCOMPARE(Column(*w->ledgerModel(), "LX"), (QStringList{"采购入库单", "合  计"}));
        // The balance is the 1 piece of the hidden LTRK3 plus the 2 of LTRK2.
        QCOMPARE(w->lastRun().closingQuantity, Decimal::fromString(u"3"));

        // Every batch: the batch list's "全部" row, by a click and the run button.
        auto *batches = w->findChild<DataGrid *>(QStringLiteral("DBGridEh3"));
        // The "全部" row stands last in the batch list, after the batches themselves; the text check
        // makes sure of that before the click.
        const QModelIndex all = w->batchModel()->index(w->batchModel()->rowCount() - 1, 0);
        QCOMPARE(w->batchModel()->displayText(all.row(), 0), QStringLiteral("全部"));
        QTest::mouseClick(batches->viewport(), Qt::LeftButton, {}, batches->visualRect(all).center());
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        // Batch B1 now joins with LTRK1. LTRK3 is still before the from date and not listed, but
        // its piece counts: 1 + 4 + 2 = 7.
        QCOMPARE(Column(*w->ledgerModel(), "ID"), (QStringList{"LTRK1", "LTRK2", ""}));
        QCOMPARE(w->lastRun().closingQuantity, Decimal::fromString(u"7"));

        // A range across years while no opening document exists runs from all history.
        w->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2030, 12, 1));
        // From December 2030 on, all three documents are inside the range, so the February one is
        // now listed, first by its date.
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        QCOMPARE(Column(*w->ledgerModel(), "ID"), (QStringList{"LTRK3", "LTRK1", "LTRK2", ""}));
        w->close();
        FlushDeletes();
    }

    void theStockAnalysisRunsFiltersWithoutARunAndOpensTheLedgerWithItsDates()
    {
        TFormMain main(*m_dm);
        main.show();
        auto *w = openOnMarch<TFormKc005>(main, "KC_KCFX");
        QVERIFY(w);
        // The bar steps through every statement, and the window handles its events while the run
        // goes on: a timer started at the first step fires before the last.
        auto *bar = w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        // Both locals are captured by reference in the slot and its timer. They outlive the
        // window, which is closed and deleted further down in this test.
        QList<int> values;
        int handledAt = -1;
        // The timer is started only at the first change of value. If the run never handled events,
        // the timer would not fire before the end and handledAt would miss the range checked
        // below.
        connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
            if (values.isEmpty())
                QTimer::singleShot(0, bar, [&] { handledAt = bar->value(); });
            values << v;
        });
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        // Off the working date: the test, the opening and each source's movements, one step each.
        const int steps = 2 + int(StockMoveSources().size()) - 1;
        QCOMPARE(bar->maximum(), steps);
        QCOMPARE(bar->value(), steps);
        QList<int> expected;
        for (int step = 1; step <= steps; ++step)
            expected << step;
        // A reset of the bar to 0 also emits valueChanged but is not a step, so it is taken out
        // before the comparison.
        values.removeAll(0);
        QCOMPARE(values, expected);
        QVERIFY2(handledAt > 0 && handledAt < steps, qPrintable(QStringLiteral("handled at step %1").arg(handledAt)));
        QCOMPARE(w->printValue(QStringLiteral("起始日期")), DayStartText(QDate(2031, 3, 3)));
        QCOMPARE(w->printValue(QStringLiteral("截止日期")), DayEndText(QDate(2031, 3, 19)));
        QCOMPARE(w->printValue(QStringLiteral("部门")),
                 w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"))->currentText().trimmed());
        QCOMPARE(w->printValue(QStringLiteral("仓库")), QStringLiteral("全部"));
        const int code = w->model()->columnOf(QStringLiteral("SPBM"));
        const int row = rowOfDevice(*w->model());
        // Refuses row 0 as well as -1, the answer for a device that is not listed.
        QVERIFY(row > 0);
        // 1 in February and 4 on 2 March before the range, 2 in it.
        QCOMPARE(w->model()->displayText(row, w->model()->columnOf(QStringLiteral("QCSL"))).toDouble(), 5.0);
        // The opening 5 plus the 2 pieces of LTRK2 received inside the range.
        QCOMPARE(w->model()->displayText(row, w->model()->columnOf(QStringLiteral("JCSL"))).toDouble(), 7.0);
        // The three display choices are tried without pressing tbHZ again, so each count comes
        // from filtering the rows already read. The first choice must show at least as many rows
        // as the one the window opened with.
        const int shown = w->model()->rowCount();
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_0")), Qt::LeftButton);
        QVERIFY(w->model()->rowCount() >= shown);
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_2")), Qt::LeftButton);
        QCOMPARE(w->model()->rowCount(), 0);   // no current stock off the working date
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_1")), Qt::LeftButton);
        // The filter has rebuilt the rows shown, so the device is looked up again and made the
        // current row, from which the ledger button takes its goods.
        for (int r = 0; r < w->model()->rowCount(); ++r)
            if (w->model()->displayText(r, code) == u"LTSP")
                w->grid()->setCurrentIndex(w->model()->index(r, code));
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbTZ")), Qt::LeftButton);
        auto *ledger = FindMdiWindow<TFormCX_TZ>();
        QVERIFY(ledger);
        // The ledger starts on the analysis's own from date here, not on the first of the month as
        // when it was opened without a date.
        QCOMPARE(ledger->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2031, 3, 3));
        QCOMPARE(ledger->lastRun().goods, QStringLiteral("LTSP"));
        QCOMPARE(ledger->lastRun().dept, QStringLiteral("LT1"));
        QCOMPARE(ledger->lastRun().closingQuantity, Decimal::fromString(u"7"));
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();

        // With a print format the rows shown go through it, the display choice applied.
        QFile f(GlobalFolder(PrintRegistryOf(QStringLiteral("BB"))) + QStringLiteral("器械库存分析表打印格式.frf"));
        // The formats folder may not exist yet in the temporary program folder, so it is created
        // before the file is opened.
        QVERIFY(QDir().mkpath(QFileInfo(f).path()) && f.open(QIODevice::WriteOnly));
        // The title band prints the report variable "部门" and the detail band prints the device
        // name of each row, so the printed text shows which rows reached the printer.
        f.write("MEDDESK-PRINTFORMAT 1\npage size=A4 margins=10\nband title height=8\n"
                "text x=0 y=0 w=150 h=6 \"部门[部门]\"\n"
                "band detail height=6\ntext x=0 y=0 w=60 h=6 \"[SQL_MX.\\\"SPMC\\\"]\"\n");
        f.close();
        w = openOnMarch<TFormKc005>(main, "KC_KCFX");
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        QStringList printed;
        // Takes the place of the preview window and collects the text of the first page. It refers
        // to the local list, so the previous preview is put back before the test ends.
        const ReportWindow::Preview previous =
            ReportWindow::setPreview([&](QWidget *, const QString &, const PrintRenderer &pages) { printed << pages.layout().pageText(0); });
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbPrint")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_2")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbPrint")), Qt::LeftButton);
        ReportWindow::setPreview(previous);
        QCOMPARE(printed.size(), 2);
        QVERIFY2(printed[0].contains(QStringLiteral("部门台帐部")) && printed[0].contains(QStringLiteral("台帐器械")), qPrintable(printed[0]));
        // Choice 2 leaves no rows, so the second printout must not name the device, although the
        // data was not run again.
        QVERIFY2(!printed[1].contains(QStringLiteral("台帐器械")), qPrintable(printed[1]));
        w->close();
        FlushDeletes();
        // The program folder is shared by the tests, so the format is removed and later windows do
        // not find it.
        QFile::remove(f.fileName());
    }

    void theMovementByKindRunsInEitherModeAndRefusesAmountsWithoutTheCostRight()
    {
        m_said.clear();
        const MessageHandler before = setMessageHandler([this](MessageKind, const QString &, const QString &text) { m_said << text; });
        TFormMain main(*m_dm);
        main.show();
        // The expected result of one mode, where opening plus receipts gives closing. Quantities:
        // 1 + 4 = 5 before the range, 2 in it, 7 at the end. Amounts: 1 + 8 = 9, then 6, then 15.
        struct Run {
            int mode;
            double qc, rk, qm;
            int places;
            const char *qcTitle, *qmTitle;
        };
        const QList<Run> runs = {
            {1, 5, 2, 7, CurrentLogin().QtyDecimals, "期初数量", "期末数量"},
            {2, 9, 6, 15, CurrentLogin().PriceDecimals, "期初金额", "期末余额"},
        };
        // A full copy, because the second pass overwrites several fields of the shared login.
        // Assigning it back at the end restores them together.
        const LoginContext login = CurrentLogin();
        for (bool withoutCost : {false, true}) {
            if (withoutCost) {
                // A clerk of the department without the cost right.
                CurrentLogin().UserLoginName = QStringLiteral("LTCLERK");
                // The department code is stored with its own single quotes, in the form of an SQL
                // text list.
                CurrentLogin().UserQX_BM = QStringLiteral("'LT1'");
                CurrentLogin().HideCost = true;
            }
            auto *w = openOnMarch<TFormKc007>(main, "KC_ZJBDB");
            QVERIFY(w);
            for (const Run &run : runs) {
                // The buttons are numbered from 0 and the modes from 1, so mode 2 is
                // RadioGroup1_1.
                QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_%1").arg(run.mode - 1)), Qt::LeftButton);
                QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
                // Without the cost right the amounts are refused and the quantities stay.
                const Run &shown = withoutCost ? runs.first() : run;
                if (withoutCost && run.mode == 2) {
                    // value returns an empty string for an index out of range, so a missing
                    // message fails the comparison instead of reading outside the list.
                    QCOMPARE(m_said.value(m_said.size() - 1), kNoCostForAmountsMessage);
                }
                // After a refusal the last mode is still 1, and the grid, captions and print value
                // must all go on showing the quantities of the run before it.
                QCOMPARE(w->lastMode(), shown.mode);
                QCOMPARE(w->printValue(QStringLiteral("汇总方式")), shown.mode == 2 ? QStringLiteral("按金额汇总") : QStringLiteral("按数量汇总"));
                const int row = rowOfDevice(*w->model());
                QVERIFY(row > 0);
                auto text = [&](const char *field) {
                    return w->model()->displayText(row, w->model()->columnOf(QString::fromLatin1(field)));
                };
                // Compared as text, so the number of decimals counts too. It comes from the
                // login's settings, different for quantities and amounts, and is not written out
                // here.
                QCOMPARE(text("QC"), QString::number(shown.qc, 'f', shown.places));
                QCOMPARE(text("RK"), QString::number(shown.rk, 'f', shown.places));
                QCOMPARE(text("QM"), QString::number(shown.qm, 'f', shown.places));
                QCOMPARE(w->model()->columns().at(w->model()->columnOf(QStringLiteral("QC"))).caption, QString::fromUtf8(shown.qcTitle));
                QCOMPARE(w->model()->columns().at(w->model()->columnOf(QStringLiteral("QM"))).caption, QString::fromUtf8(shown.qmTitle));
            }
            w->close();
            FlushDeletes();
        }
        CurrentLogin() = login;
        setMessageHandler(before);
    }

    void theTransferSummariesListTheTransfersOfTheirScopedSide()
    {
        // The transfer goes from LT1 to LT2 on 10 April, outside the March ranges of the other
        // tests. Its time is midnight, the very start of the day, so the range from 10 to 10 April
        // has to include its lower end.
        db().execute(QStringLiteral("insert into DBD_ZB(ID, RQ, SH, YS, DCBMBM, DCCKBM, DRBMBM, DRCKBM, ZY) values "
                                    "('LTDB1', ?, 'T', 'F', 'LT1', 'LW1', 'LT2', 'LW2', '')"),
                     {QDateTime(QDate(2031, 4, 10), QTime(0, 0))});
        // One line of 3 pieces with an amount of 9 and 6 in DBCB, which leaves the 3 in DBCE.
        db().execute(QStringLiteral("insert into DBD_MX(ID, XH, SPBM, SCPH, SL, JE, DBCB, DBCE) values ('LTDB1', 1, 'LTSP', 'B1', 3, 9, 6, 3)"));
        TFormMain main(*m_dm);
        main.show();
        const LoginContext login = CurrentLogin();
        struct Case {
            const char *menuItem;
            bool clerk;     // a user of LT2 alone
            QStringList codes;
        };
        // The administrator sees the transfer in both summaries. A clerk of LT2 is limited by the
        // side each summary is about: the outgoing side is LT1, so only the total row with its
        // empty code is left, while the incoming side is LT2 and the device is listed.
        const QList<Case> cases = {
            {"KC_DCHZB", false, {"LTSP", ""}},
            {"KC_DRHZB", false, {"LTSP", ""}},
            {"KC_DCHZB", true, {""}},
            {"KC_DRHZB", true, {"LTSP", ""}},
        };
        for (const Case &c : cases) {
            if (c.clerk) {
                CurrentLogin().UserLoginName = QStringLiteral("LTCLERK");
                CurrentLogin().UserQX_BM = QStringLiteral("'LT2'");
            }
            main.ItemClick(QString::fromLatin1(c.menuItem), main.menuItem(QString::fromLatin1(c.menuItem)));
            QCoreApplication::processEvents();
            auto *w = qobject_cast<TFormKcTransferSummary *>(main.mdiArea()->activeSubWindow()->widget());
            QVERIFY(w);
            for (const char *picker : {"DateTimePicker1", "DateTimePicker2"})
                w->findChild<QDateEdit *>(QString::fromLatin1(picker))->setDate(QDate(2031, 4, 10));
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
            QCOMPARE(Column(*w->model(), "SPBM"), c.codes);
            const int last = w->model()->rowCount() - 1;
            QCOMPARE(w->model()->displayText(last, w->model()->columnOf(QStringLiteral("SPMC"))), QStringLiteral("合  计"));
            if (c.codes.size() > 1) {
                QCOMPARE(w->model()->displayText(0, w->model()->columnOf(QStringLiteral("DBSL"))).toDouble(), 3.0);
                // Read from the total row: with a single transfer line the total equals that
                // line's 3.
                QCOMPARE(w->model()->displayText(last, w->model()->columnOf(QStringLiteral("DBCE"))).toDouble(), 3.0);
            }
            QCOMPARE(w->printValue(QStringLiteral("起始日期")), QStringLiteral("2031-04-10"));
            if (!c.clerk) {
                // The tool bar in its order; 打印 goes through the user's print format of the window's
                // code once there is one, previewed as its registry row asks.
                QStringList buttons;
                // A QToolBar also owns a button of its own for items that do not fit; the "tb"
                // prefix keeps only the window's buttons.
                for (QToolButton *b : w->findChild<QToolBar *>(QStringLiteral("ToolBar1"))->findChildren<QToolButton *>())
                    if (b->objectName().startsWith(u"tb"))
                        buttons << b->objectName();
                QCOMPARE(buttons, (QStringList{"tbHZ", "tbDC", "tbPrint", "tbPrintFormat", "tbExit"}));
                // Wrapped in a QByteArray so that the text is compared; two plain char pointers
                // would be compared by address.
                const bool out = QByteArray(c.menuItem) == "KC_DCHZB";
                const QString fullName = out ? QStringLiteral("调出器械汇总表") : QStringLiteral("调入器械汇总表");
                // The administrator prints through the global formats.
                const QString folder = GlobalFolder(PrintRegistryOf(QStringLiteral("BB")));
                QVERIFY(QDir().mkpath(folder));
                QFile f(folder + fullName + QStringLiteral("打印格式.frf"));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("MEDDESK-PRINTFORMAT 1\npage size=A4 margins=10\nband title height=8\n"
                        "text x=0 y=0 w=150 h=6 \"自[起始日期]至[截止日期] 调出[调出部门] 调入[调入部门]\"\n"
                        "band detail height=6\ntext x=0 y=0 w=60 h=6 \"[SQL_MX.\\\"SPMC\\\"] [SQL_MX.\\\"DBSL\\\"]\"\n");
                f.close();
                db().execute(QStringLiteral("update GG_BB set Preview = 'T' where ShortName = ?"), {out ? "KC106" : "KC108"});
                // The window is opened afresh once the format file and the registry row are in
                // place. The new window starts without the dates and the result, so both are set
                // up again before printing.
                w->close();
                FlushDeletes();
                main.ItemClick(QString::fromLatin1(c.menuItem), main.menuItem(QString::fromLatin1(c.menuItem)));
                QCoreApplication::processEvents();
                w = qobject_cast<TFormKcTransferSummary *>(main.mdiArea()->activeSubWindow()->widget());
                QVERIFY(w);
                for (const char *picker : {"DateTimePicker1", "DateTimePicker2"})
                    w->findChild<QDateEdit *>(QString::fromLatin1(picker))->setDate(QDate(2031, 4, 10));
                QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
                QVERIFY(w->printFormat().preview);
                QCOMPARE(w->printFormat().file, f.fileName());
                QString printed;
                const ReportWindow::Preview previous = ReportWindow::setPreview(
                    [&](QWidget *, const QString &, const PrintRenderer &pages) { printed = pages.layout().pageText(0); });
                QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tbPrint")), Qt::LeftButton);
                ReportWindow::setPreview(previous);
                // No department was picked on either side, so both department variables print as
                // "全部".
                QVERIFY2(printed.contains(QStringLiteral("自2031-04-10至2031-04-10 调出全部 调入全部")), qPrintable(printed));
                QVERIFY2(printed.contains(QStringLiteral("台帐器械 3")), qPrintable(printed));
            }
            w->close();
            FlushDeletes();
            // Restored after each case, so that a clerk's limits do not carry over into the next
            // one.
            CurrentLogin() = login;
        }
        db().execute(QStringLiteral("delete from DBD_MX where ID = 'LTDB1'"));
        db().execute(QStringLiteral("delete from DBD_ZB where ID = 'LTDB1'"));
    }

    void theBatchDetailOpensTheAdjustmentWhichSaves()
    {
        m_said.clear();
        const MessageHandler before = setMessageHandler([this](MessageKind, const QString &, const QString &text) { m_said << text; });
        bool shown = false;
        // Called with the adjustment dialog in place of showing it to a user: it types into the
        // fields and presses the button itself, so no modal dialog waits for input. The shown flag
        // proves that the double click got this far.
        auto previous = TFormKc004::setAdjustmentShow([&](QDialog *dialog) {
            shown = true;
            auto *kcsl = dialog->findChild<QLineEdit *>(QStringLiteral("Edit_KCSL"));
            auto *kcje = dialog->findChild<QLineEdit *>(QStringLiteral("Edit_KCJE"));
            QCOMPARE(kcje->text(), QStringLiteral("25"));
            // Selecting the old text first makes the typed digit replace it instead of being added
            // to it.
            kcsl->selectAll();
            QTest::keyClicks(kcsl, QStringLiteral("5"));
            // The amount follows the quantity at the row's cost price: 5 pieces at 2.5 give 12.5.
            QCOMPARE(kcje->text(), QStringLiteral("12.5"));
            kcje->selectAll();
            // The amount is then typed over by hand. 13 differs from the calculated 12.5, so the
            // saved row shows which of the two was kept.
            QTest::keyClicks(kcje, QStringLiteral("13"));
            QVERIFY(dialog->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->isVisibleTo(dialog));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        TFormKc004 detail(QStringLiteral("LT1"), QStringLiteral("%"), QStringLiteral("LTSP"), QStringLiteral("台帐器械"));
        // The detail lists current stock rows: batch B2 came in through documents but has no row
        // in KC_KCDTB, so only B1 appears.
        QCOMPARE(Column(*detail.model(), "SCPH"), QStringList{"B1"});
        detail.show();
        const QModelIndex cell = detail.model()->index(0, 0);
        QTest::mouseClick(detail.grid()->viewport(), Qt::LeftButton, {}, detail.grid()->visualRect(cell).center());
        QTest::mouseDClick(detail.grid()->viewport(), Qt::LeftButton, {}, detail.grid()->visualRect(cell).center());
        // Both handlers refer to locals or to this test's needs, so they are put back before the
        // checks below, any of which would leave the function on failure.
        TFormKc004::setAdjustmentShow(previous);
        setMessageHandler(before);
        QVERIFY(shown);
        // Prompts go into the same list, so this also shows that saving asked no question.
        QCOMPARE(m_said, QStringList{"保存成功！"});
        const RowSet row = db().select(QStringLiteral("select KCSL, KCJE from KC_KCDTB where SPBM = 'LTSP'"));
        QCOMPARE(row.decimal(0, u"KCSL"), Decimal::fromString(u"5"));
        // The typed 13 was saved, not the calculated 12.5, and the quantity stayed at 5.
        QCOMPARE(row.decimal(0, u"KCJE"), Decimal::fromString(u"13"));
    }
};

QTEST_MAIN(StockLedgerWindowTest)
#include "StockLedgerWindowTest.moc"
