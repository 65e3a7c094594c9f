// The stock windows offscreen on the demonstration account set: the summary and the detail from
// their menu items, the search over the open result with the run's footers, the ledger action
// on a row, the detail's expiry colour and its GS1-128 label, the two alarms.
#include "ui/shell/MainWindowTestSupport.h"

#include "ReportWindowsTestSupport.h"

#include "base/Messages.h"
#include "context/Rights.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/reports/StockReportForms.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// Selects by the item's data code, not its visible text, and goes through setCurrentIndex so the
// window's own change handling runs; the summary test depends on that to unlock the warehouse box.
// A failed QVERIFY2 leaves just this helper: the failure is recorded, but the calling test carries
// on.
void ChooseData(QWidget &w, const char *box, const QString &code)
{
    auto *c = w.findChild<QComboBox *>(QString::fromLatin1(box));
    QVERIFY2(c, box);
    const int i = c->findData(code);
    QVERIFY2(i >= 0, qPrintable(code));
    c->setCurrentIndex(i);
}

// Moves the grid to the first row whose column holds `value`.
bool GoTo(StockReportWindow &w, const char *field, const QString &value)
{
    const int c = w.model()->columnOf(QString::fromLatin1(field));
    // Compares formatted display text, so a numeric value would have to be passed as the grid
    // shows it, such as "6.00".
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->displayText(r, c) == value) {
            w.grid()->setCurrentIndex(w.model()->index(r, 0));
            return true;
        }
    // Without a match the current row stays where it was, and an action would then hit the wrong
    // row; callers therefore wrap the call in QVERIFY.
    return false;
}

} // namespace

// The account set is seeded once in initTestCase and shared by the three tests, while each test
// opens its own main window on it. Expected figures such as 964.00 depend on the seeded
// quantities, so changing a stock row there means recalculating them in the tests.
class StockReportWindowsTest : public QObject {
    Q_OBJECT

private:
    // Holds the program folder and also the label format and image the detail test writes.
    // Declared before m_dm so that it is destroyed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    // Filled by the handler set in initTestCase, in the order the actions are triggered. It
    // outlives a single test, so tests clear it before their first action and then check size and
    // index.
    QList<std::pair<StockRowAction, StockRowTarget>> m_actions;
    Connection &db() { return *AccountConnection(); }
    QDate today() const { return QDate::currentDate(); }

    // Inserts one batch row, with quantity and amount given as text. The unit cost CBJJ is stored
    // as 0, so a non-zero cost in a report cannot have been read from this row.
    void stock(const char *dept, const char *ck, const char *device, const char *batch, const char *qty, const char *je,
               const QDate &expiry)
    {
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, KCJE, CBJJ, YXQZ) "
                                    "values (?, ?, ?, ?, '', '', '', ?, ?, ?, 0, ?)"),
                     {QString::fromLatin1(dept), QString::fromLatin1(ck), QString::fromLatin1(device), QString::fromLatin1(batch),
                      QStringLiteral("仓库") + QString::fromLatin1(ck), QString::fromLatin1(qty), QString::fromLatin1(je),
                      QDateTime(expiry, QTime(0, 0))});
    }

private slots:
    // The program folder must be open before the data module is created and the demonstration set
    // opened; the extra rows go in last, once there is a connection to write through.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        // The modules register the program's handler; the test takes the actions in its place.
        QVERIFY(OpenReportsOnDemo(*m_dm, today()));
        SetStockRowActionHandler([this](QWidget *, StockRowAction a, const StockRowTarget &t) { m_actions.append({a, t}); });
        // A second department lets the tests tell a run limited to 01 from one over all
        // departments.
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, QY_FLAG) values ('ZZ9', '测试部', 'T')"));
        // STK1's values feed later checks: 12 per MJSL for the remainder, a minimum of 1000 that
        // its stock cannot reach, and a 14-digit code for the label. STK2 has a minimum of 0.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM, JLDW, LB, QY_FLAG, YXQX, JXQX, MJSL, PFJ, LSJ, MIN_KC, CB_FLAG) "
                                    "values ('STK1', '库存器械一', '06901234567892', '个', '01', 'T', 365, 90, 12, 2, 3, 1000, 'A'), "
                                    "('STK2', '库存器械二', '', '盒', '01', 'T', 365, 90, 0, 1, 1, 0, 'A')"));
        // Expiry dates are relative to the current day so the colours and alarms hold whenever the
        // test runs: B1 expired yesterday, B2 has 20 days left. C1 has quantity 0 and exists to be
        // left out by the default setting.
        stock("01", "CK9", "STK1", "B1", "30", "90", today().addDays(-1));
        stock("ZZ9", "CK9", "STK1", "B2", "6", "18", today().addDays(20));
        stock("01", "CK9", "STK2", "C1", "0", "0", today().addDays(400));
    }

    void cleanupTestCase()
    {
        // The handler captures this test object, so it is removed before teardown goes on. The
        // data module then goes before the program folder closes, the reverse of the setup order.
        SetStockRowActionHandler({});
        m_dm.reset();
        CloseProgramFolder();
    }

    void theSummarySearchesItsResultAndOpensTheLedgerOnTheRunsPlace()
    {
        TFormMain main(*m_dm);
        main.show();
        auto *w = OpenFromMenu<TFormKc001>(main, "KC_KCHZ");
        QVERIFY(w);
        // Watches the model through the run and the search, and reports a broken model contract as
        // a test failure.
        QAbstractItemModelTester tester(w->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("不显示库存数量为零器械"));
        // A warehouse can be picked only after a department, so the box starts disabled and the
        // choice of 01 enables it.
        QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_CK"))->isEnabled());
        ChooseData(*w, "DBLookupComboboxEh_BM", QStringLiteral("01"));
        QVERIFY(w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_CK"))->isEnabled());
        Click(*w, "tbHZ");
        QVERIFY(w->model()->rowCount() > 0);
        // Taken before the search, so the later footer check compares against the full run and not
        // the narrowed rows.
        const StockTotals run = w->totals();
        const int mc = w->model()->columnOf(QStringLiteral("MC"));
        const QString label = QStringLiteral("共[%1]个品种").arg(run.count);
        QCOMPARE(w->model()->footerText(mc), label);

        // The search narrows the rows; the footers keep the run's totals. STK2 sums to 0.
        QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent")), QStringLiteral("STK"));
        // Typing alone narrows the result; tbHZ is not clicked again. STK2 matches the text too,
        // but was already dropped by the default that hides zero quantities.
        QCOMPARE(Column(*w->model(), "BM"), QStringList({"STK1"}));
        QCOMPARE(w->model()->footerText(mc), label);
        // Department 01 holds 30 of STK1: 30 = 2 x 12 + 6, so 6 is left over. Counting ZZ9's 6 as
        // well would give 36 and a remainder of 0, so this also proves the department filter.
        QCOMPARE(Column(*w->model(), "SZS"), QStringList({"6.00"}));
        // The stored cost is 0; the shown 3.00 agrees with amount over quantity, 90 / 30.
        QVERIFY(Column(*w->model(), "CBJJ").value(0).startsWith(QStringLiteral("3.00")));

        m_actions.clear();
        QVERIFY(GoTo(*w, "BM", QStringLiteral("STK1")));
        Click(*w, "tbTZ");
        QCOMPARE(m_actions.size(), 1);
        QCOMPARE(m_actions[0].first, StockRowAction::Ledger);
        QCOMPARE(m_actions[0].second.dept, QStringLiteral("01"));
        // No warehouse was chosen for the run, so the target carries the wildcard, although the
        // stock itself lies in CK9.
        QCOMPARE(m_actions[0].second.warehouse, QStringLiteral("%"));
        QCOMPARE(m_actions[0].second.goods, QStringLiteral("STK1"));
        w->findChild<QAction *>(QStringLiteral("PHMX"))->trigger();
        QCOMPARE(m_actions.size(), 2);
        QCOMPARE(m_actions[1].first, StockRowAction::BatchDetail);
    }

    void theDetailActsOnTheRowsOwnPlaceColoursAndPrintsItsLabel()
    {
        TFormMain main(*m_dm);
        main.show();
        auto *w = OpenFromMenu<TFormKc008>(main, "KC_KCMX");
        QVERIFY(w);
        Click(*w, "tbHZ");
        QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent")), QStringLiteral("STK"));
        // No department was chosen, so batches of both 01 and ZZ9 appear; C1 is absent with its
        // quantity of 0. The colour checks below rely on this order, B1 in row 0 and B2 in row 1.
        QCOMPARE(Column(*w->model(), "SCPH"), QStringList({"B1", "B2"}));
        // Expired yesterday: red; 20 days left: lime.
        const int c = w->model()->columnOf(QStringLiteral("SCPH"));
        QCOMPARE(w->model()->data(w->model()->index(0, c), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(w->model()->data(w->model()->index(1, c), Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));

        m_actions.clear();
        QVERIFY(GoTo(*w, "SCPH", QStringLiteral("B2")));
        Click(*w, "tbTZ");
        QCOMPARE(m_actions.size(), 1);
        // The detail takes department, warehouse and batch from the row itself, since the run had
        // no such filter; the summary passes the run's selection instead.
        QCOMPARE(m_actions[0].second.dept, QStringLiteral("ZZ9"));
        QCOMPARE(m_actions[0].second.warehouse, QStringLiteral("CK9"));
        QCOMPARE(m_actions[0].second.batch, QStringLiteral("B2"));
        w->findChild<QAction *>(QStringLiteral("KCTZ"))->trigger();
        QCOMPARE(m_actions.size(), 2);
        QCOMPARE(m_actions[1].first, StockRowAction::Adjustment);

        // Runs only where no label format is set up: the button must then answer with one message
        // about the format.
        if (w->labelFormat().file.isEmpty()) {
            QStringList messages;
            const MessageHandler previous =
                setMessageHandler([&](MessageKind, const QString &, const QString &text) { messages << text; });
            Click(*w, "SpeedButton1");
            // The handler refers to the local list, so the previous one is put back before that
            // list goes out of scope.
            setMessageHandler(previous);
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.first().contains(QStringLiteral("条码格式")));
        }

        // A label of the current row: its element string drawn as GS1-128.
        const QString format = m_dir.filePath(QStringLiteral("label.mpf"));
        QFile f(format);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The barcode carries no readable text, so the summary band prints the batch as plain
        // text; the page can then be checked even without a decoder.
        f.write("MEDDESK-PRINTFORMAT 1\npage size=A4 margins=10\nband detail height=40\n"
                "barcode x=5 y=5 w=150 h=30 type=gs1-128 showtext=no \"[qxtm]\"\n"
                "band summary height=8\ntext x=0 y=0 w=100 h=6 \"[KC_KCDTB.\\\"SCPH\\\"]\"\n");
        // Closing flushes the buffered text to disk before the renderer reads the file.
        f.close();
        // The current row is still B2 from the ledger check; without this move the label would
        // describe that batch.
        QVERIFY(GoTo(*w, "SCPH", QStringLiteral("B1")));
        const std::optional<PrintRenderer> pages = RenderPrintFile(format, w->labelData());
        QVERIFY(pages.has_value());
        QVERIFY(pages->layout().pageText(0).contains(QStringLiteral("B1")));
        const QString decoder = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (decoder.isEmpty()) {
            // A missing decoder fails the test under CI, so the barcode check cannot drop out
            // unnoticed there; elsewhere it skips, after the earlier checks have run.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("zbarimg is required when CI is set");
            QSKIP("no barcode decoder (zbarimg)");
        }
        const QString png = m_dir.filePath(QStringLiteral("label.png"));
        QVERIFY(pages->pageImage(0, 400).save(png));
        QProcess zbar;
        zbar.start(decoder, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
        QVERIFY(zbar.waitForFinished(30000));
        QString decoded = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
        // GS1 ends a variable-length field such as the batch with this separator when another
        // field follows; removing it leaves a plain string to compare.
        decoded.remove(QChar(0x1d));
        // Goods code under 01, batch under 10, expiry under 17. With an expiry of 2026-03-05 the
        // whole string would read 010690123456789210B117260305.
        QCOMPARE(decoded, QStringLiteral("0106901234567892") + QStringLiteral("10B1") + QStringLiteral("17") +
                              today().addDays(-1).toString(QStringLiteral("yyMMdd")));
    }

    void theAlarmsListExpiredRowsAndShortfalls()
    {
        TFormMain main(*m_dm);
        main.show();
        auto *near = OpenFromMenu<TFormKc002>(main, "KC_XQBJ");
        QVERIFY(near);
        QTest::mouseClick(near->findChild<QRadioButton *>(QStringLiteral("rb2")), Qt::LeftButton);
        Click(*near, "tbHZ");
        QVERIFY(Column(*near->model(), "SCPH").contains(QStringLiteral("B1")));
        // B2 still has 20 days, so the expired-only list must leave it out; the run with rb1 below
        // must include it.
        QVERIFY(!Column(*near->model(), "SCPH").contains(QStringLiteral("B2")));
        QVERIFY(near->runTitle().endsWith(QStringLiteral("－已过期器械")));
        QTest::mouseClick(near->findChild<QRadioButton *>(QStringLiteral("rb1")), Qt::LeftButton);
        Click(*near, "tbHZ");
        QVERIFY(Column(*near->model(), "SCPH").contains(QStringLiteral("B2")));

        auto *levels = OpenFromMenu<TFormKc003>(main, "KC_KCBJ");
        QVERIFY(levels);
        Click(*levels, "tbHZ");
        const QStringList codes = Column(*levels->model(), "BM");
        // The demonstration goods may be listed too, so the row is looked up by code and not
        // assumed.
        const int row = static_cast<int>(codes.indexOf(QStringLiteral("STK1")));
        QVERIFY(row >= 0);
        // The shortfall counts stock across departments: 1000 - (30 + 6) = 964. Department 01
        // alone would give 970.
        QCOMPARE(levels->model()->displayText(row, levels->model()->columnOf(QStringLiteral("CY"))), QStringLiteral("964.00"));
        QCOMPARE(levels->runTitle(), QStringLiteral("器械库存下限报警表"));
    }
};

QTEST_MAIN(StockReportWindowsTest)
#include "StockReportWindowsTest.moc"
