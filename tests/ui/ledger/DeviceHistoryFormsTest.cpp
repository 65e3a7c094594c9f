/*
 * Runs two dialogs against a small account set built once in a temporary program folder. The first
 * slot fills the tables and registers the connection and login, and both tests then only read that
 * data, so their expected rows and sums come straight from the inserts. Each test builds its own
 * dialog on the shared connection and reads the result from its model, title, labels or grid
 * footer. The last slot detaches the connection before closing it.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "context/LoginContext.h"
#include "master/DeviceHistory.h"
#include "sql/Catalogue.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/ledger/DeviceHistoryForms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;
using namespace meddesk::uitest;

// The purchase history and the stock spread of one device on a fresh file account set.
class DeviceHistoryFormsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, before the temporary folder and the database
    // file in it are removed.
    Connection m_db{QStringLiteral("history-ui")};

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/history-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        SetAccountConnection(&m_db);
        CurrentLogin().UserLoginName = QStringLiteral("admin");
        CurrentLogin().UserCode = QStringLiteral("000");
        // The purchase history is expected to start at 2026-01-01, the first day of this date's
        // year. RK2 falls on the working date itself.
        CurrentLogin().WorkingDate = QDate(2026, 6, 30);
        m_db.execute(QStringLiteral("insert into BM_BM (BM, MC, QY_FLAG, LX) values ('01', '一部', 'T', '部门')"));
        m_db.execute(QStringLiteral("insert into BM_SP (BM, MC, XHGG, SCCJ, JLDW, JP, LB) values "
                                    "('SP1', '注射器', '5ml', '某厂', '支', 'ZSQ', '01')"));
        // Only RK1 has 甲 in its supplier name, which the filter check relies on.
        m_db.execute(QStringLiteral("insert into RKD_ZB (ID, RQ, BMBM, BMMC, DWMC, SH) values "
                                    "('RK1', '2026-03-01 00:00:00', '01', '一部', '甲供货商', 'T'), "
                                    "('RK2', '2026-06-30 00:00:00', '01', '一部', '乙供货商', 'T')"));
        m_db.execute(QStringLiteral("insert into RKD_MX (ID, XH, SPBM, SCPH, SL, DJ, JE, SE, HJ, CKBM) values "
                                    "('RK1', 1, 'SP1', 'B1', 10, 2, 20, 1, 21, '01'), ('RK2', 1, 'SP1', 'B2', 5, 2, 10, 1, 11, '01')"));
        // 10 in warehouse 01 and 5 in 02 give two rows and a footer of 15.00.
        m_db.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL) values "
                                    "('01', '01', '一号库', 'SP1', 'B1', '', '', '', 10), ('01', '02', '二号库', 'SP1', 'B2', '', '', '', 5)"));
    }

    void cleanupTestCase()
    {
        // The global pointer goes before the connection closes, and the folder closes last because
        // the database file lives in it.
        SetAccountConnection(nullptr);
        m_db.close();
        CloseProgramFolder();
    }

    void purchaseHistoryListsAndFilters()
    {
        TFormCX_RKJL dlg(nullptr, QStringLiteral("%"), QStringLiteral("全部"), QStringLiteral("%"), QStringLiteral("全部"),
                         QStringLiteral("SP1"), QStringLiteral("注射器"), QStringLiteral("%"), &m_db);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("器械采购入库记录[部门:全部][仓库:全部][品名:注射器][批号:%]"));
        QCOMPARE(dlg.fromDate()->date(), QDate(2026, 1, 1));
        GridModel *model = dlg.model();
        // Two receipts plus the total row, which adds 10 and 5 to 15.00. The newest receipt comes
        // first.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->displayText(0, model->columnOf(QStringLiteral("ID"))), QStringLiteral("RK2"));
        QCOMPARE(model->displayText(0, model->columnOf(QStringLiteral("RQ"))), QStringLiteral("2026/06/30"));
        QCOMPARE(model->displayText(2, model->columnOf(QStringLiteral("ID"))), kHistoryTotalId);
        QCOMPARE(model->displayText(2, model->columnOf(QStringLiteral("SL"))), QStringLiteral("15.00"));
        dlg.filter()->setText(QStringLiteral("甲"));
        // The filter leaves one row of three, so the total row does not stay on screen beside the
        // match.
        QCOMPARE(model->rowCount(), 1);
        dlg.filter()->clear();
        QCOMPARE(model->rowCount(), 3);
    }

    void stockSpreadShowsTheDeviceAndItsWarehouses()
    {
        TFormKc006 dlg(nullptr, QStringLiteral("SP1"), QStringLiteral("%"), &m_db);
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit_SPMC"))->text(), QStringLiteral("注射器"));
        QVERIFY(dlg.details()->text().contains(QStringLiteral("规格型号：5ml")));
        QCOMPARE(dlg.model()->rowCount(), 2);
        QCOMPARE(dlg.grid()->footer()->cellText(2), QStringLiteral("15.00"));
        QCOMPARE(dlg.grid()->footer()->cellText(0), QStringLiteral("合 计"));
        SaidRecorder said;
        dlg.codeBox()->setText(QStringLiteral("nothing"));
        QVERIFY(!dlg.lookUp(true));
        QVERIFY(said.texts().contains(QStringLiteral("无符合条件的器械！")));
        // Lower case finds the device stored with JP 'ZSQ', and the box then shows its code
        // instead of the typed text.
        dlg.codeBox()->setText(QStringLiteral("zsq"));
        QVERIFY(dlg.lookUp(true));
        QCOMPARE(dlg.codeBox()->text(), QStringLiteral("SP1"));
    }
};

QTEST_MAIN(DeviceHistoryFormsTest)
#include "DeviceHistoryFormsTest.moc"
