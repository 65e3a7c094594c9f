// The period-end transfer dialog offscreen: the period shown, BitBtn1 with its question answered
// No then Yes, BitBtn2 taking the transfer back, a period moved by another computer shown anew.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ledger/AccountPeriod.h"
#include "ledger/PeriodTransfer.h"
#include "ledger/Vouchers.h"
#include "sql/Transaction.h"
#include "ui/ledger/LedgerModules.h"
#include "ui/ledger/ZW_JZForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// Walks one period-end dialog through a single scenario on a temporary account set: the question
// refused, accepted, the transfer undone, then the period moved behind the dialog's back. The
// steps build on each other, so their order matters: DQYF goes 3, 4, 3 through the buttons and
// then to 4 through plain SQL. Results are read from the GG_XTBL row, from the JZ vouchers in
// JZPZ_ZB and from the dialog's own boxes, because a correct table does not prove a refreshed
// dialog.
class ZW_JZFormTest : public QObject {
    Q_OBJECT
private slots:
    void transferAndUndoThroughTheButtons()
    {
        QTemporaryDir dir;
        // Locals are destroyed in reverse order, so the dialog goes first, then the account set,
        // then the folder.
        OpenProgramFolder(dir.path());
        KitAccountSet set;
        Connection &db = set.db();
        SetAccountConnection(&db);
        LoginContext login = TestAdminLogin();
        login.ZTEnabled = true;
        login.PeriodYear = 2026;
        login.PeriodMonth = 3;
        CurrentLogin() = login;
        // DQYF = 3 is the stored twin of PeriodMonth = 3 in the login above. Both have to start at
        // March.
        db.execute(QStringLiteral("update GG_XTBL set QYBJ = 'T', QYND = 2026, QYYF = 1, DQYF = 3"));
        db.execute(QStringLiteral("insert into BM_KM(ID, BM, MC, FL, FX, CC, LX, QY_FLAG) values"
                                  "('6001', '6001', '主营业务收入', '5', '贷', 0, '营业收入', 'T')"));
        {
            MachineVoucher v;
            v.pzh = QStringLiteral("S1");
            v.rq = QDate(2026, 3, 8);
            VoucherLine l;
            l.zy = QStringLiteral("销售");
            l.km1bm = l.kmbm = QStringLiteral("6001");
            // The credit of 300 gives March an income balance to carry over, hence the one JZ
            // voucher expected after the transfer.
            l.dfje = Decimal(300);
            v.lines = {l};
            Transaction tx(db);
            WriteVoucher(db, v);
            tx.commit();
        }
        RegisterLedgerModules();
        QVERIFY(IsModuleRegistered(QStringLiteral("ZW_JZ")));

        Said said;
        TFormZW_JZ dlg;
        dlg.show();
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("结转3月份损益"));
        QCOMPARE(dlg.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2026, 3, 31));
        auto *transfer = dlg.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        {
            ScriptedPrompts no({IdNo});
            QTest::mouseClick(transfer, Qt::LeftButton);
            // value(0) yields an empty entry when nothing was asked, so a missing question fails
            // the comparison instead of reading out of range.
            QCOMPARE(no.asked.value(0).text, kTransferQuestion);
        }
        QCOMPARE(db.scalar(QStringLiteral("select DQYF from GG_XTBL")).toInt(), 3);
        {
            ScriptedPrompts yes({IdYes});
            QTest::mouseClick(transfer, Qt::LeftButton);
        }
        QVERIFY2(said.texts.contains(kTransferOkText), qPrintable(said.texts.join(u'|')));
        QCOMPARE(db.scalar(QStringLiteral("select DQYF from GG_XTBL")).toInt(), 4);
        // SSNY is the year followed by the month without a leading zero: March 2026 is '20263'.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from JZPZ_ZB where DJLX = 'JZ' and SSNY = '20263'")).toInt(), 1);
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), QStringLiteral("4"));
        {
            ScriptedPrompts yes({IdYes});
            QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
            QCOMPARE(yes.asked.value(0).text, kUndoTransferQuestion);
        }
        QCOMPARE(db.scalar(QStringLiteral("select DQYF from GG_XTBL")).toInt(), 3);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from JZPZ_ZB where DJLX = 'JZ'")).toInt(), 0);
        // The undo has to bring back the login's period as well as the table's.
        QCOMPARE(CurrentLogin().PeriodMonth, 3);

        // Another computer closes March meanwhile: the button tells so, asks nothing, writes
        // nothing and the dialog shows April.
        db.execute(QStringLiteral("update GG_XTBL set DQYF = 4"));
        // Emptying the list allows the exact comparison below, which would also catch an extra
        // message.
        said.clear();
        {
            // Yes is queued although no question is expected: a question asked by mistake would be
            // accepted, and the transfer would then show up in the checks below.
            ScriptedPrompts yes({IdYes});
            QTest::mouseClick(transfer, Qt::LeftButton);
            QVERIFY(yes.asked.isEmpty());
        }
        QCOMPARE(said.texts, QStringList{kPeriodFollowedText.arg(2026).arg(4)});
        // Still 4, not 5: the click followed the moved period and did not close April on top of
        // it.
        QCOMPARE(db.scalar(QStringLiteral("select DQYF from GG_XTBL")).toInt(), 4);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from JZPZ_ZB where DJLX = 'JZ'")).toInt(), 0);
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), QStringLiteral("4"));
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("结转4月份损益"));
        // The global connection pointer refers to the local account set, so it is cleared before
        // that set is destroyed.
        SetAccountConnection(nullptr);
        CloseProgramFolder();
    }
};

QTEST_MAIN(ZW_JZFormTest)
#include "ZW_JZFormTest.moc"
