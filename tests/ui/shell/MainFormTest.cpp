/*
 * Checks the main window from its opening to its last question before closing. No login dialog is
 * involved: logIn() opens the system database, connects the selected account set and applies the
 * login rules, which fills the shared login context and main connection that TFormMain works from.
 * A completed close shuts the main connection, so each case logs in anew. The log table lives in a
 * demonstration database shared by all cases, so those that compare it as a whole empty it first.
 */
#include "ui/shell/ShellTestSupport.h"

#include "base/MessageRoutines.h"
#include "context/Login.h"
#include "context/LoginContext.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/LoginForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/purchase/CG_DHDForm.h"
#include "context/Rights.h"
#include "ledger/AccountPeriod.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QMdiArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// The main window's captions, system log rows and close query, on a user logged in through the
// login rules.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

    // The order matters: the account set list is read from the system database, the main
    // connection is opened from an entry of that list, and the rules then need both connections.
    void logIn(const QString &name, const QString &password)
    {
        CurrentLogin() = LoginContext{};
        m_dm->OpenSystemDatabase();
        const AccountSetList list = ReadAccountSetList(m_dm->ZTConnection());
        // The value is used as an index into the sets just below, so a negative one has to stop
        // here.
        QVERIFY(list.selected >= 0);
        QVERIFY(ConnectAccountSet(m_dm->MainConnection(), list.sets[list.selected], m_dm->Secrets(), CurrentLogin())
                    .connected());
        LoginRules rules(m_dm->ZTConnection(), m_dm->Secrets());
        LoginInput in;
        in.loginName = name;
        in.password = password;
        QCOMPARE(rules.logIn(m_dm->MainConnection(), CurrentLogin(), in, DefaultIni()).outcome, LoginOutcome::LoggedIn);
    }

    // Gives each row as code, space and content, for example "T01 进入系统(后台)", in order of ID. It
    // uses its own connection because cases also call it after the window has closed the main one.
    QStringList logRows()
    {
        Connection db(QStringLiteral("log-check"));
        OpenDemo(db);
        const RowSet rs = db.select(QStringLiteral("select CONTENT, BM from GG_LOG order by ID"));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.text(r, u"BM") + u' ' + rs.text(r, u"CONTENT");
        return out;
    }

    void clearLog()
    {
        Connection db(QStringLiteral("log-clear"));
        OpenDemo(db);
        db.execute(QStringLiteral("delete from GG_LOG"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        // Written before anything reads the settings. The closing case expects this address to
        // turn up in both the Update1 and Update2 sections.
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("UpdateURL"), QStringLiteral("https://updates.example/md"));
        m_dm = std::make_unique<TFormDM>();
        m_dm->OpenSystemDatabase();
        Connection db(QStringLiteral("demo-edit"));
        OpenDemo(db);
        // The last argument is a right already wrapped in SQL quotes. T01 holds the backup right
        // and is asked about a backup on closing; T03 below holds a different right and is not.
        AddEmployee(db, QStringLiteral("T01"), QStringLiteral("张三"), QStringLiteral("zhang"), QStringLiteral("Pass1"), true,
                    QStringLiteral("'XT_Backup'"));
        AddEmployee(db, QStringLiteral("T03"), QStringLiteral("王五"), QStringLiteral("wang"), QStringLiteral("Pass3"), true,
                    QStringLiteral("'CG_RKD'"));
        // Year 2026 and month 4 are the values that the accounting period panel must show as
        // 2026年4月.
        db.execute(QStringLiteral("update GG_XTBL set QYBJ='T', QYND=2026, DQYF=4"));
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    void captionsAndStatusBarFromTheLoginContext()
    {
        clearLog();
        logIn(QStringLiteral("zhang"), QStringLiteral("Pass1"));
        // The window is never shown in this case, so captions and panels must be complete once the
        // constructor returns.
        TFormMain w(*m_dm);
        QVERIFY(w.findChild<QMdiArea *>(QStringLiteral("MdiArea")));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" Ver18.0312 － 演示医疗器械有限公司专用")));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel0"))->text(), QStringLiteral("帐套名称：演示帐套"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel1"))->text(), QStringLiteral("操作员：张三"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel2"))->text(),
                 QStringLiteral("机器号：") + CurrentLogin().ComputerName);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel3"))->text(), QStringLiteral("会计期间：2026年4月"));
        QCOMPARE(logRows(), QStringList{QStringLiteral("T01 进入系统(后台)")});
        {
            // Another computer closes April: a writer following the stored period moves the panel.
            Connection other(QStringLiteral("period-close"));
            OpenDemo(other);
            // The change goes through a second connection, so the window learns of it only when
            // FollowAccountPeriod() reads the stored period again.
            other.execute(QStringLiteral("update GG_XTBL set DQYF=5"));
            QVERIFY(FollowAccountPeriod(m_dm->MainConnection(), CurrentLogin(), true));
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel3"))->text(), QStringLiteral("会计期间：2026年5月"));
            // Month 4 goes back into the shared database, and the second call brings the login
            // context in line with it.
            other.execute(QStringLiteral("update GG_XTBL set DQYF=4"));
            FollowAccountPeriod(m_dm->MainConnection(), CurrentLogin(), true);
        }
        // T01 holds the backup right and no scripted answer is prepared here, so the question is
        // switched off before closing.
        w.setBackupEnabled(false);
        w.close();
    }

    void withoutTheBackupRightTheWindowClosesWithoutAQuestion()
    {
        clearLog();
        // Removed first so that finding the file after the close shows that this close wrote it.
        QFile::remove(ProgramPath(QStringLiteral("AutoUpdate")));
        logIn(QStringLiteral("wang"), QStringLiteral("Pass3"));
        // Created without answers, since no question is expected; asked must still be empty after
        // the close.
        ScriptedPrompts prompts;
        TFormMain w(*m_dm);
        w.show();
        QVERIFY(!w.backupAllowed());
        QVERIFY(w.close());
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(logRows(), (QStringList{QStringLiteral("T03 进入系统(后台)"), QStringLiteral("T03 退出系统(后台)")}));
        QVERIFY(!m_dm->MainConnection().isOpen());
        // The updater is written out and its settings carry the download address.
        QVERIFY(QFile::exists(ProgramPath(QStringLiteral("AutoUpdate"))));
        QCOMPARE(DefaultIni().readString(QStringLiteral("Update1"), QStringLiteral("URL")), QStringLiteral("https://updates.example/md"));
        QCOMPARE(DefaultIni().readString(QStringLiteral("Update2"), QStringLiteral("URL")), QStringLiteral("https://updates.example/md"));
    }

    void fileKindAsksWhetherToBackUpFirst()
    {
        clearLog();
        logIn(QStringLiteral("zhang"), QStringLiteral("Pass1"));
        int backups = 0;
        // BackupDialog() returns a reference to a shared hook, replaced here by a counter so that
        // no real dialog opens.
        TFormMain::BackupDialog() = [&](QWidget *) { ++backups; };
        // One script serves both attempts to close: Cancel answers the first, Yes the second.
        ScriptedPrompts prompts({IdCancel, IdYes});
        TFormMain w(*m_dm);
        w.show();
        QVERIFY(w.backupAllowed());

        // Cancel: the window stays, nothing is logged as an exit.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QVERIFY(m_dm->MainConnection().isOpen());
        QCOMPARE(logRows(), QStringList{QStringLiteral("T01 进入系统(后台)")});

        // Yes: the backup dialog runs, then the window closes.
        QVERIFY(w.close());
        // Exactly one run in total, so the cancelled attempt did not start a backup.
        QCOMPARE(backups, 1);
        QCOMPARE(prompts.asked.size(), 2);
        QCOMPARE(prompts.asked[0].text, QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"));
        QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示"));
        QCOMPARE(mb::defaultButton(prompts.asked[0].flags), IdNo);
        QCOMPARE(logRows(), (QStringList{QStringLiteral("T01 进入系统(后台)"), QStringLiteral("T01 退出系统(后台)")}));
        // The hook outlives this case and holds a reference to the local counter, so it has to be
        // cleared before the function ends.
        TFormMain::BackupDialog() = nullptr;
    }

    void administratorHoldsTheBackupRight()
    {
        logIn(QStringLiteral("Admin"), QStringLiteral("794"));
        ScriptedPrompts prompts({IdNo});
        TFormMain w(*m_dm);
        w.show();
        QVERIFY(w.close());
        QCOMPARE(prompts.asked.size(), 1);
        // Only the last row is compared because this case does not empty the log, and rows from
        // earlier cases may come before it.
        QCOMPARE(logRows().last(), QStringLiteral("000 退出系统(后台)"));
    }

    // Quitting never drops typed work: the order with an unsaved header asks its own question
    // first; No keeps the program and the order in front, Yes goes on to the backup question.
    void quittingAsksEveryWindowWithUnsavedWorkFirst()
    {
        logIn(QStringLiteral("Admin"), QStringLiteral("794"));
        // Called after logIn() because the connection and the user code are read at this point.
        // The cost and rights checks are callbacks and look at CurrentLogin() each time they are
        // called.
        SetGridContext({AccountConnection(), CurrentLogin().UserCode, [] { return CurrentLogin().HideCost; },
                        [](QWidget *, const QString &right) {
                            return IsRightDenied(CurrentLogin(), right, RightNotice::Silent);
                        }});
        // Has to come before ItemClick(), which opens the order by its module key.
        RegisterModules();
        TFormMain w(*m_dm);
        w.show();
        w.OpenNavigator();
        w.ItemClick(QStringLiteral("CG_DHD"), w.menuItem(QStringLiteral("CG_DHD")));
        auto *order = FindMdiWindow<TFormCG_DHD>();
        QVERIFY(order);
        QTest::mouseClick(order->findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
        QVERIFY(order->document().isNew);
        // Typed as key strokes, not set by code, so the text reaches the document the way a user's
        // input does and counts as a pending change.
        QTest::keyClicks(order->findChild<QLineEdit *>(QStringLiteral("DBEdit_DHDD")), QStringLiteral("No.3"));
        QVERIFY(order->document().hasPendingChanges());
        // The navigator in front when quitting.
        w.OpenNavigator();
        // The order is hidden behind the navigator, so the window asking about it has to bring it
        // forward first.
        QVERIFY(MdiFrameOf(order)->isHidden());

        {
            ScriptedPrompts prompts({IdNo});
            QVERIFY(!w.close());
            QVERIFY(w.isVisible());
            // No ends the closing at once: the backup question is not reached.
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
            QCOMPARE(w.mdiArea()->activeSubWindow(), MdiFrameOf(order));
            QVERIFY(MdiFrameOf(order)->isVisible());
            QVERIFY(m_dm->MainConnection().isOpen());
        }
        {
            // Leaving the order but cancelling the backup question keeps everything as it was.
            ScriptedPrompts prompts({IdYes, IdCancel});
            QVERIFY(!w.close());
            QCOMPARE(prompts.asked.size(), 2);
            QCOMPARE(prompts.asked[1].text, QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"));
            // The same order object with its changes still pending shows that Yes to its question
            // discards nothing yet. The work is given up only when the whole close goes through.
            QVERIFY(FindMdiWindow<TFormCG_DHD>() == order);
            QVERIFY(order->document().hasPendingChanges());
        }
        {
            // Yes gives up the order and No declines the backup, so both questions are passed and
            // the window closes.
            ScriptedPrompts prompts({IdYes, IdNo});
            QVERIFY(w.close());
            QCOMPARE(prompts.asked.size(), 2);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
        }
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
