// The document finder and device tracing offscreen on the demonstration account set: a change of
// kind shapes the boxes, a search lists the kind's documents and a row opens its document; the
// trace lists a device's lines with its received batches and opens a row; the rights refuse.
#include "ReportWindowsTestSupport.h"
#include "ui/shell/MainWindowTestSupport.h"

#include "base/Messages.h"
#include "context/Rights.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/ReportWindow.h"
#include "ui/purchase/CG_RKDForm.h"
#include "ui/reports/CX_FindDJForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// The seeded document carries this date and the account set is opened on it, so the searches below
// find the document without any dates being typed.
const QDate kWorking(2031, 3, 5);

// Scrolls first, because the rectangle of a cell out of view lies outside the viewport and the
// click would miss it. A double click follows a single one, as it does from a real mouse, and the
// events are then run so that queued work is done before the caller looks.
void ClickCell(DataGrid *grid, int row, int column, bool twice = false)
{
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    if (twice)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QCoreApplication::processEvents();
}

// Compares the text as displayed, not the stored value, and gives the first match or -1. Callers
// look rows up this way because the demonstration set may hold rows of its own.
int RowOf(GridModel &m, const char *field, const QString &text)
{
    const int c = m.columnOf(QString::fromLatin1(field));
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.displayText(r, c) == text)
            return r;
    return -1;
}

// Returns the first stock-in window in the main window, or null. That is enough as long as a test
// opens only one, since each test builds its own main window.
TFormCG_RKD *OpenedStockIn(TFormMain &main)
{
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        if (auto *w = qobject_cast<TFormCG_RKD *>(sub->widget()))
            return w;
    return nullptr;
}

} // namespace

// All three tests work on the one stock-in document seeded at the start, FNDRK1, and none of them
// saves a change to it, so they do not depend on each other's order. The login is shared as well,
// and the test that changes it must put it back.
class FinderWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    Connection &db() { return *AccountConnection(); }
    // Used at the end of a test, while the main window still exists. The list is returned by
    // value, so closing windows does not disturb the loop.
    void closeAll(TFormMain &main)
    {
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        FlushDeletes();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        QVERIFY(OpenReportsOnDemo(*m_dm, kWorking));
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JLDW, LB, QY_FLAG) values ('FND1', '查找器械一', '个', '01', 'T')"));
        // SH is 'F', which the finder must show as 待审核 (awaiting approval).
        db().execute(QStringLiteral("insert into RKD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, SH, ZJE) "
                                    "values ('FNDRK1', ?, '01', '一部', 'G9', '查找供货商', 'F', 12)"),
                     {QDateTime(kWorking, QTime(15, 0))});
        // The same device in two batches with different quantities, so the trace can tell them
        // apart: FB1 has 2 and FB2 has 3.
        db().execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SCPH, SL) values ('FNDRK1', 1, 'FND1', 'FB1', 2), "
                                    "('FNDRK1', 2, 'FND1', 'FB2', 3)"));
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, QY_FLAG) values ('G9', '查找供货商', 'CZGHS', 'T')"));
    }

    void cleanupTestCase()
    {
        // The data module is released while the program folder is still open.
        m_dm.reset();
        CloseProgramFolder();
    }

    void aKindShapesTheBoxesAndAFoundRowOpensItsDocument()
    {
        TFormMain main(*m_dm);
        main.show();
        auto *w = OpenFromMenu<TFormCX_FindDJ>(main, "CX_FindDJ");
        QVERIFY(w);
        GridModel *kinds = w->kindGrid()->gridModel();
        auto *bm2 = w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM2"));
        auto *goods = w->findChild<QLineEdit *>(QStringLiteral("Edit_SPBM"));
        auto *lbBM1 = w->findChild<QLabel *>(QStringLiteral("lbBM1"));
        // QVERIFY2 leaves only this lambda: a kind that is not found marks the test as failed, but
        // the lines after the call still run.
        auto choose = [&](const char *bill) {
            const int row = RowOf(*kinds, "BillName", QString::fromUtf8(bill));
            QVERIFY2(row >= 0, bill);
            ClickCell(w->kindGrid(), row, 0);
        };
        // A transfer has two departments, so the second department box appears and the first label
        // names the sending one.
        choose("调拨单");
        QCOMPARE(w->currentTable(), QStringLiteral("DBD_ZB"));
        QVERIFY(bm2->isVisibleTo(w));
        QCOMPARE(lbBM1->text(), QStringLiteral("调出部门："));
        // ZCE waits for a search.
        QVERIFY(!w->resultGrid()->isColumnVisible(w->resultModel()->columnOf(QStringLiteral("ZCE"))));
        // A payment lists no devices, so the device and category boxes are disabled.
        choose("付款单");
        QVERIFY(!bm2->isVisibleTo(w));
        QVERIFY(!goods->isEnabled());
        QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_LB"))->isEnabled());
        // Coming back to a kind with devices must undo what the payment kind disabled.
        choose("采购入库单");
        QVERIFY(goods->isEnabled());
        QCOMPARE(lbBM1->text(), QStringLiteral("部    门："));

        // A device that matches nothing stays in the box.
        QStringList messages;
        // Messages are collected instead of shown, so no message box waits for an answer. The
        // handler refers to a local list and is replaced again at the end.
        const MessageHandler previous =
            setMessageHandler([&](MessageKind, const QString &, const QString &text) { messages << text; });
        goods->setFocus();
        QTest::keyClicks(goods, QStringLiteral("NOSUCH"));
        // The lookup runs when the box loses focus, so Tab is what sets it off.
        QTest::keyClick(goods, Qt::Key_Tab);
        QCOMPARE(messages, QStringList{QStringLiteral("无符合条件的器械！")});
        QCOMPARE(goods->text(), QStringLiteral("NOSUCH"));
        Click(*w, "tbHZ");
        // The unmatched text still filters the search: it gives no rows rather than being ignored.
        QCOMPARE(w->resultModel()->rowCount(), 0);
        // Key clicks add to the text already there, so the rejected code is removed first.
        goods->clear();
        goods->setFocus();
        QTest::keyClicks(goods, QStringLiteral("FND1"));
        QTest::keyClick(goods, Qt::Key_Tab);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("stSPMC"))->text(), QStringLiteral("查找器械一"));
        // A partner's short spelling typed in small letters fills its code and name.
        auto *partner = w->findChild<QLineEdit *>(QStringLiteral("Edit_WLDW"));
        partner->setFocus();
        QTest::keyClicks(partner, QStringLiteral("czghs"));
        QTest::keyClick(partner, Qt::Key_Tab);
        QCOMPARE(partner->text(), QStringLiteral("G9"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("stWLDW"))->text(), QStringLiteral("查找供货商"));

        Click(*w, "tbHZ");
        const int row = RowOf(*w->resultModel(), "ID", QStringLiteral("FNDRK1"));
        QVERIFY(row >= 0);
        QCOMPARE(w->resultModel()->displayText(row, w->resultModel()->columnOf(QStringLiteral("SHMC"))), QStringLiteral("待审核"));
        ClickCell(w->resultGrid(), row, w->resultModel()->columnOf(QStringLiteral("ID")), true);
        TFormCG_RKD *opened = OpenedStockIn(main);
        QVERIFY(opened);
        QCOMPARE(opened->findChild<QLineEdit *>(QStringLiteral("Edit_ID"))->text(), QStringLiteral("FNDRK1"));
        setMessageHandler(previous);
        closeAll(main);
    }

    void aUserWithoutTheRightsIsRefused()
    {
        // The whole login is copied because it is global; the tests that follow need the
        // administrator back.
        const LoginContext admin = CurrentLogin();
        CurrentLogin().UserLoginName = QStringLiteral("fnd");
        CurrentLogin().UserCode = QStringLiteral("FND");
        // The only document right given is 'RKD1'. It lets the user search stock-in documents, but
        // not print or export them, nor view sales documents.
        CurrentLogin().UserQX_DJ = QStringLiteral("'RKD1'");
        CurrentLogin().UserQX_BM = QStringLiteral("'01'");
        QStringList messages;
        const MessageHandler previous =
            setMessageHandler([&](MessageKind, const QString &, const QString &text) { messages << text; });
        {
            TFormCX_FindDJ w;
            w.show();
            const int rk = RowOf(*w.kindGrid()->gridModel(), "BillName", QStringLiteral("采购入库单"));
            ClickCell(w.kindGrid(), rk, 0);
            Click(w, "tbHZ");
            QVERIFY(RowOf(*w.resultModel(), "ID", QStringLiteral("FNDRK1")) >= 0);
            // Checked before the refused actions, so a message here would mean that viewing itself
            // was turned down.
            QVERIFY(messages.isEmpty());
            Click(w, "tbPrint");
            Click(w, "tbDC");
            const int xs = RowOf(*w.kindGrid()->gridModel(), "BillName", QStringLiteral("销售出库单"));
            ClickCell(w.kindGrid(), xs, 0);
            Click(w, "tbHZ");
        }
        const QString hint = QStringLiteral("\n\n请在[系统维护->权限设置->单据]中设置！");
        // The messages are compared as a whole and in order: print, export, then view for the
        // sales kind. An extra or a repeated refusal would fail as well.
        QCOMPARE(messages, (QStringList{QStringLiteral("对不起，您没有该单据的[打印权]！") + hint,
                                        QStringLiteral("对不起，您没有该单据的[导出权]！") + hint,
                                        QStringLiteral("对不起，您没有该单据的[查看权]！") + hint}));
        setMessageHandler(previous);
        CurrentLogin() = admin;
    }

    void aTraceListsTheDevicesLinesAndOpensOne()
    {
        TFormMain main(*m_dm);
        main.show();
        auto *w = OpenFromMenu<ReportWindow>(main, "CX_QXZS");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("器械追踪溯源"));
        auto *search = w->findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent"));
        search->setFocus();
        // Typing alone fills the batch list, with no Tab or Enter; both batches of the device are
        // expected, FB1 first.
        QTest::keyClicks(search, QStringLiteral("FND1"));
        auto *batches = w->findChild<QComboBox *>(QStringLiteral("ComboBox_SCPH"));
        QCOMPARE(batches->count(), 2);
        QCOMPARE(batches->itemText(0), QStringLiteral("FB1"));
        batches->setEditText(QStringLiteral("FB2"));
        // Print waits for a trace; then A3 landscape, the caption as title, the page number alone.
        int previews = 0;
        PrintLayout printed;
        // The layout is copied because the renderer is only handed over for the length of the
        // call.
        const ReportWindow::Preview previous = ReportWindow::setPreview([&](QWidget *, const QString &, const PrintRenderer &pages) {
            ++previews;
            printed = pages.layout();
        });
        Click(*w, "tbPrint");
        // Nothing has been traced yet, so the print button must not reach the preview.
        QCOMPARE(previews, 0);
        Click(*w, "tbHZ");
        Click(*w, "tbPrint");
        ReportWindow::setPreview(previous);
        QCOMPARE(previews, 1);
        QVERIFY(printed.landscape);
        // The long side of A3 is 420 mm; taking the larger of the two sizes makes the check hold
        // whichever way round they are stored.
        QCOMPARE(qRound(qMax(printed.pageWidth, printed.pageHeight)), 420);
        QVERIFY2(printed.pageText(0).contains(QStringLiteral("器械追踪溯源")) && !printed.pageText(0).contains(QStringLiteral("制表日期")),
                 qPrintable(printed.pageText(0)));
        // The batch box narrows the two seeded lines to one, and the 3.00 below shows that it is
        // FB2; FB1 would give 2.00.
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->model()->displayText(0, w->model()->columnOf(QStringLiteral("SL"))), QStringLiteral("3.00"));
        QCOMPARE(w->model()->displayText(0, w->model()->columnOf(QStringLiteral("LX"))), QStringLiteral("采购入库单"));
        ClickCell(w->grid(), 0, w->model()->columnOf(QStringLiteral("ID")), true);
        TFormCG_RKD *opened = OpenedStockIn(main);
        QVERIFY(opened);
        QCOMPARE(opened->findChild<QLineEdit *>(QStringLiteral("Edit_ID"))->text(), QStringLiteral("FNDRK1"));
        closeAll(main);
    }
};

QTEST_MAIN(FinderWindowsTest)
#include "FinderWindowsTest.moc"
