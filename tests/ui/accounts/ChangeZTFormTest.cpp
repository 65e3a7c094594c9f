/*
 * Drives the account-set switch dialog through its widgets, then checks its outcome, the shared
 * CurrentLogin() and the state of the connections. initTestCase() makes one program folder with
 * two file sets, and the tests share it through the data module m_dm. init() resets the login
 * before each test, but registry rows stay, so a test that adds a third row deletes it at its end.
 * Cases that open a modal window queue a timer first, which acts inside that window's event loop.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountRegistry.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ui/accounts/AccountWindows.h"
#include "ui/accounts/ChangeZTForm.h"
#include "ui/accounts/ZT_SetupForm.h"
#include "ui/shell/DMForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// The account-set switch dialog over the demonstration account set and a second file set.
class ChangeZTFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

    // Ends the whole run when the widget is missing or of another type, so callers use the result
    // without a null check.
    template <class T>
    static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // click() runs the button's handler before it returns, so the outcome can be read straight
    // after this call.
    static void login(TFormChangeZT &dlg, const QString &name, const QString &password)
    {
        part<QLineEdit>(dlg, "Edit_LoginName")->setText(name);
        part<QLineEdit>(dlg, "Edit_Password")->setText(password);
        part<QPushButton>(dlg, "btLogin")->click();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        m_dm->OpenSystemDatabase();
        {
            Connection demo(QStringLiteral("demo-edit"));
            OpenDemo(demo);
            // The table holds the hash, while the tests type the plain "root".
            demo.execute(QStringLiteral("update GG_XTBL set AdminPassword=?, SoftVersion=?"),
                         {HashPassword(QStringLiteral("root")), kSoftVersion});
            AddEmployee(demo, QStringLiteral("T01"), QStringLiteral("张三"), QStringLiteral("zhang"), QStringLiteral("Pass1"),
                        true);
            // A second account set: a copy of the demonstration database.
            demo.close();
            // Copied after the edits and the close, so both files hold the same administrator
            // password and the employee T01, and either login works in either set.
            QFile::copy(ProgramPath(QStringLiteral("data/demo.db")), ProgramPath(QStringLiteral("data/second.db")));
        }
        AccountSet second = NewRegistryRow(1, QDate(2024, 1, 2));
        second.mc = QStringLiteral("第二帐套");
        // The bare name stands for data/second.db, the path the switch reports later.
        second.dbName1 = QStringLiteral("second");
        InsertRegistryRow(m_dm->ZTConnection(), second, m_dm->Secrets());
        // Left closed, so that the first test can see the dialog open this connection by itself.
        m_dm->ZTConnection().close();
    }

    void init()
    {
        // Only the login name and the code are filled in. The set name, the database path and the
        // other fields that the tests find later were therefore written by a switch.
        CurrentLogin() = LoginContext{};
        CurrentLogin().UserLoginName = QStringLiteral("zhang");
        CurrentLogin().UserCode = QStringLiteral("T01");
    }

    void cleanupTestCase()
    {
        // The data module goes first, because its connections use database files inside the
        // folder.
        m_dm.reset();
        CloseProgramFolder();
    }

    void opensOnTheDefaultSetWithTheSessionsLoginName()
    {
        TFormChangeZT dlg(*m_dm);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("帐套切换(断网重连)"));
        auto *list = part<QComboBox>(dlg, "ComboBox_ZT");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), QStringLiteral("演示帐套"));
        QCOMPARE(part<QLineEdit>(dlg, "Edit_LoginName")->text(), QStringLiteral("zhang"));
        QVERIFY(part<QLineEdit>(dlg, "Edit_Password")->text().isEmpty());
        QCOMPARE(part<QLineEdit>(dlg, "Edit_Password")->echoMode(), QLineEdit::Password);
        QCOMPARE(part<QPushButton>(dlg, "btAccount")->text(), QStringLiteral("帐套[&A]"));
        // The dialog opens the registry connection when it is made and closes it on reject.
        QVERIFY(m_dm->ZTConnection().isOpen());
        dlg.reject();
        QVERIFY(!m_dm->ZTConnection().isOpen());
        QCOMPARE(dlg.outcome(), SwitchOutcome::NothingTried);
    }

    void theAdministratorSwitchesToTheSecondSet()
    {
        TFormChangeZT dlg(*m_dm);
        // Index 0 is the demonstration set and index 1 is the second set registered in
        // initTestCase().
        part<QComboBox>(dlg, "ComboBox_ZT")->setCurrentIndex(1);
        SaidRecorder said;
        login(dlg, QStringLiteral("admin"), QStringLiteral("root"));
        QVERIFY(said.said.isEmpty());
        QCOMPARE(dlg.outcome(), SwitchOutcome::Switched);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const LoginContext &ctx = CurrentLogin();
        QCOMPARE(ctx.ZTName, QStringLiteral("第二帐套"));
        QCOMPARE(ctx.ZTDatabase, ProgramPath(QStringLiteral("data/second.db")));
        // The administrator is checked against the system table and gets the fixed code 0000 and
        // no department, unlike zhang, who gets the employee code T01.
        QCOMPARE(ctx.UserCode, QStringLiteral("0000"));
        QCOMPARE(ctx.UserNumber, QStringLiteral("0000"));
        QVERIFY(ctx.UserDept.isEmpty());
        QCOMPARE(ctx.NumberMarker, QStringLiteral("20"));
        QCOMPARE(part<QLabel>(dlg, "lbMsg")->text(), QStringLiteral("(100%)"));
        // The session's main connection has moved to the second file too, not only the login data.
        QCOMPARE(m_dm->MainConnection().params().file, ProgramPath(QStringLiteral("data/second.db")));
    }

    void aWrongPasswordKeepsTheDialogOpenUntilTheFourth()
    {
        TFormChangeZT dlg(*m_dm);
        SaidRecorder said;
        // Each of the first three wrong passwords gives one message and leaves the dialog usable.
        // The fourth ends the program without a message, so the count stays at three.
        for (int i = 0; i < 3; ++i)
            login(dlg, QStringLiteral("zhang"), QStringLiteral("wrong"));
        QCOMPARE(said.texts(), QStringList(3, QStringLiteral("[登录密码]不正确,请重新填写!")));
        QVERIFY(!dlg.programEnded());
        QCOMPARE(dlg.outcome(), SwitchOutcome::NotCompleted);
        QCOMPARE(CurrentLogin().UserLoginName, QStringLiteral("zhang"));
        login(dlg, QStringLiteral("zhang"), QStringLiteral("wrong"));
        QVERIFY(dlg.programEnded());
        QCOMPARE(said.said.size(), 3); // no message for the fourth
    }

    void connectsOnceUntilAnotherSetIsChosen()
    {
        TFormChangeZT dlg(*m_dm);
        SaidRecorder said;
        // The set is connected before the fields are checked, so an empty login name brings the
        // message and still leaves connectedFlag() true.
        login(dlg, QString(), QString());
        QVERIFY(dlg.connectedFlag());
        login(dlg, QString(), QString());
        QCOMPARE(said.texts(), QStringList(2, QStringLiteral("[登录名称]还没有填写呢!")));
        // Another choice in the list drops the connected state and the progress text, and the next
        // login connects to the newly chosen set.
        part<QComboBox>(dlg, "ComboBox_ZT")->setCurrentIndex(1);
        QVERIFY(!dlg.connectedFlag());
        QVERIFY(part<QLabel>(dlg, "lbMsg")->text().isEmpty());
        login(dlg, QStringLiteral("zhang"), QStringLiteral("Pass1"));
        QCOMPARE(dlg.outcome(), SwitchOutcome::Switched);
        QCOMPARE(CurrentLogin().UserCode, QStringLiteral("T01"));
        QCOMPARE(CurrentLogin().NumberMarker, QStringLiteral("20"));
    }

    void aMissingFileIsReportedWithTheAdvice()
    {
        Connection &zt = m_dm->ZTConnection();
        m_dm->OpenSystemDatabase();
        // A registry row alone, with no data/lost.db made for it.
        AccountSet lost = NewRegistryRow(2, QDate(2024, 1, 3));
        lost.mc = QStringLiteral("丢失帐套");
        lost.dbName1 = QStringLiteral("lost");
        InsertRegistryRow(zt, lost, m_dm->Secrets());
        zt.close();
        {
            // The block ends the dialog before the registry is opened again to take the row out.
            TFormChangeZT dlg(*m_dm);
            part<QComboBox>(dlg, "ComboBox_ZT")->setCurrentIndex(2);
            SaidRecorder said;
            login(dlg, QStringLiteral("zhang"), QStringLiteral("Pass1"));
            QCOMPARE(said.texts(),
                     QStringList{QStringLiteral("当前所选帐套配置的数据库文件[%1]不存在！\n\n")
                                     .arg(ProgramPath(QStringLiteral("data/lost.db")))
                                 + kAccountFileAdvice});
            QCOMPARE(dlg.outcome(), SwitchOutcome::NotCompleted);
            QVERIFY(!dlg.connectedFlag());
        }
        m_dm->OpenSystemDatabase();
        // The row made above with NewRegistryRow(2, ...) has the number 3. Without this the later
        // tests would find three sets in the list.
        DeleteRegistryRow(zt, 3);
        zt.close();
    }

    void theMenuOpenerReturnsTheOutcome()
    {
        // RunAccountSwitch() does not return until its dialog closes, so the action is queued
        // before the call and fires inside the dialog's loop. If the dialog were not found,
        // nothing would close it.
        QTimer::singleShot(0, this, [] {
            auto *dlg = qobject_cast<TFormChangeZT *>(QApplication::activeModalWidget());
            if (dlg)
                login(*dlg, QStringLiteral("admin"), QStringLiteral("root"));
        });
        // The result is 2 after a completed switch and 0 below, where the dialog is rejected
        // before a login is tried.
        QCOMPARE(RunAccountSwitch(nullptr), 2);
        QCOMPARE(CurrentLogin().ZTName, QStringLiteral("演示帐套"));

        QTimer::singleShot(0, this, [] {
            if (auto *dlg = qobject_cast<TFormChangeZT *>(QApplication::activeModalWidget()))
                dlg->reject();
        });
        QCOMPARE(RunAccountSwitch(nullptr), 0);
    }

    void theAccountButtonOpensTheSetUpAndReadsTheListAgain()
    {
        TFormChangeZT dlg(*m_dm);
        login(dlg, QString(), QString());
        QVERIFY(dlg.connectedFlag());
        QTimer::singleShot(0, this, [this] {
            auto *setup = qobject_cast<TFormZT_Setup *>(QApplication::activeModalWidget());
            if (!setup)
                return;
            // Added while the set-up window is open. The switch dialog shows three sets afterwards
            // only because it reads the registry again when the set-up closes.
            AccountSet third = NewRegistryRow(2, QDate(2024, 1, 3));
            third.mc = QStringLiteral("第三帐套");
            InsertRegistryRow(m_dm->ZTConnection(), third, m_dm->Secrets());
            setup->reject();
        });
        SaidRecorder quiet;
        part<QPushButton>(dlg, "btAccount")->click();
        QCOMPARE(part<QComboBox>(dlg, "ComboBox_ZT")->count(), 3);
        // Reading the list again also drops the connected state that the empty login above had
        // set.
        QVERIFY(!dlg.connectedFlag());
        QVERIFY(m_dm->ZTConnection().isOpen()); // the set-up leaves the switch's connection open
        // The connection is still open here, so the row is deleted without opening the system
        // database first.
        DeleteRegistryRow(m_dm->ZTConnection(), 3);
    }
};

QTEST_MAIN(ChangeZTFormTest)
#include "ChangeZTFormTest.moc"
