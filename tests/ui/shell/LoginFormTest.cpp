/*
 * Drives the login dialog through its own widgets, found by object name, and compares what it
 * shows, reports and leaves behind in the databases and the ini file with fixed expectations. One
 * temporary program folder and one TFormDM serve the whole run, so settings, account sets and
 * remembered logins carry over from case to case. Qt Test runs the slots in declaration order:
 * initTestCase() has to come first, because the dialog it builds creates the files that the later
 * steps edit. Before each case init() puts the demonstration data back to a known state and
 * empties the current login.
 */
#include "ui/shell/ShellTestSupport.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/RememberedPassword.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/LoginForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

class LoginFormTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_dm, so by reverse destruction order the folder still exists when m_dm
    // goes.
    QTemporaryDir m_dir;
    // Built in initTestCase() once the program folder is open. Every dialog takes it by reference,
    // so dialogs stay local to their case and are gone before the reset.
    std::unique_ptr<TFormDM> m_dm;

    template <class T>
    static T *part(QWidget &w, const char *name)
    {
        // findChild searches the whole widget tree and matches both the type and the object name,
        // so a renamed or retyped component ends up as null here.
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        // QVERIFY cannot be used in a function that returns a value, so a missing component ends
        // the whole run. Callers can therefore dereference the result without a check.
        if (!found)
            qFatal("no component %s", name);
        return found;
    }

    // Fills the fields without logging in. The name goes in first because choosing a login row
    // replaces the password and the tick, which could overwrite values set earlier.
    static void enter(TFormLogin &dlg, const QString &name, const QString &password, bool remember = false)
    {
        auto *login = part<QComboBox>(dlg, "DBLookupComboboxEh_LoginName");
        // The box is editable, so names that are not in the list, such as "nobody", can be entered
        // this way too.
        login->setCurrentText(name);
        part<QLineEdit>(dlg, "Edit_Password")->setText(password);
        part<QCheckBox>(dlg, "CheckBox_Password")->setChecked(remember);
    }

    // mouseClick delivers the press and release before it returns, so callers can check the
    // dialog's result on the very next line.
    static void clickLogin(TFormLogin &dlg) { QTest::mouseClick(part<QPushButton>(dlg, "btLogin"), Qt::LeftButton); }

    // Rewrites the baseline, then runs the optional change on the same connection. The change
    // comes last so that a case can override a baseline value.
    void resetDemo(const std::function<void(Connection &)> &change = {})
    {
        Connection db(QStringLiteral("demo-edit"));
        OpenDemo(db);
        // A null administrator password brings the initial one back into force. The version has to
        // be written again as well: newerDatabaseStopsTheStart() leaves a higher one behind, which
        // would refuse every later login.
        db.execute(QStringLiteral("update GG_XTBL set AdminPassword=null, SoftVersion=?"), {kSoftVersion});
        // The last argument tells the two employees apart: T01 can log in, while T02 counts as
        // stopped and is refused even with the right password.
        AddEmployee(db, QStringLiteral("T01"), QStringLiteral("张三"), QStringLiteral("zhang"), QStringLiteral("Pass1"), true);
        AddEmployee(db, QStringLiteral("T02"), QStringLiteral("李四"), QStringLiteral("li"), QStringLiteral("Pass2"), false);
        // The default argument is an empty std::function, and calling that would throw.
        if (change)
            change(db);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to come before the TFormDM, the dialog and each ProgramPath() call, so that all of
        // them work in the temporary folder.
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        // Created ahead of the dialog to catch messages from its constructor as well; the first
        // start must be silent.
        SaidRecorder quiet;
        TFormLogin first(*m_dm); // lays out the system database and the demonstration account set
        QVERIFY(QFile::exists(ProgramPath(QStringLiteral("data/demo.db"))));
        QVERIFY(quiet.said.isEmpty());
    }

    void init()
    {
        resetDemo();
        // The login context is shared by the whole process. Without this, a login from an earlier
        // case would still count when the wrong-password case checks that nobody is logged in.
        CurrentLogin() = LoginContext{};
    }

    void cleanupTestCase()
    {
        // The connections it owns use files in the program folder, so it goes before the folder is
        // closed.
        m_dm.reset();
        CloseProgramFolder();
    }

    // Has to run before the cases that log in. The dialog offers the last login name again, so
    // "admin" in this spelling is expected only while no other name has been stored.
    void opensOnTheDefaultAccountSetWithTheHelpPanelHidden()
    {
        TFormLogin dlg(*m_dm);
        dlg.show();
        // Only the end of the title is compared; the product name in front may vary.
        QVERIFY(dlg.windowTitle().endsWith(QStringLiteral(" Ver18.0312")));
        QCOMPARE(part<QComboBox>(dlg, "ComboBox_ZT")->currentText(), QStringLiteral("演示帐套"));
        QCOMPARE(part<QComboBox>(dlg, "DBLookupComboboxEh_LoginName")->currentText(), QStringLiteral("admin"));
        auto *password = part<QLineEdit>(dlg, "Edit_Password");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->maxLength(), 12);
        QCOMPARE(part<QCheckBox>(dlg, "CheckBox_Password")->text(), QStringLiteral("记住密码"));
        // text() returns the caption with its "&" mnemonic marker, so the marker belongs in the
        // expected string.
        QCOMPARE(part<QPushButton>(dlg, "btLogin")->text(), QStringLiteral("登录[&L]"));
        QCOMPARE(part<QPushButton>(dlg, "btAccount")->text(), QStringLiteral("帐套[&A]"));
        QCOMPARE(part<QPushButton>(dlg, "btExit")->text(), QStringLiteral("退出[&E]"));
        QCOMPARE(part<QPushButton>(dlg, "spClearList")->text(), QStringLiteral("<= 清空列表"));
        // The first start laid out the login picture.
        QVERIFY(!part<QLabel>(dlg, "Image1")->pixmap().isNull());
        // A QLabel holds either a picture or a text, so an empty text confirms that the
        // missing-file message is not set.
        QVERIFY(part<QLabel>(dlg, "Image1")->text().isEmpty());
        {
            // Removed by the user: the text says so.
            const QString logo = ProgramPath(QStringLiteral("logo.bmp"));
            // The open dialog already has its picture loaded, so a second one is built while the
            // file is away. Renaming keeps the file, and it goes back afterwards for the later
            // dialogs.
            QVERIFY(QFile::rename(logo, logo + QStringLiteral(".kept")));
            TFormLogin without(*m_dm);
            QCOMPARE(part<QLabel>(without, "Image1")->text(), QStringLiteral("徽标文件不存在！"));
            QVERIFY(QFile::rename(logo + QStringLiteral(".kept"), logo));
        }

        auto *help = part<QPushButton>(dlg, "btHelp");
        auto *panel = part<QFrame>(dlg, "Panel_Bottom");
        QCOMPARE(help->text(), QStringLiteral("帮助 >>"));
        // isVisible() is also false while the window itself is hidden, so this check means
        // something only after dlg.show().
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(help->text(), QStringLiteral("帮助 <<"));
        QVERIFY(panel->isVisible());
        auto *hint = part<QLabel>(dlg, "Label_HintAdmin");
        // Shown because init() has set the administrator password to null; the next case covers
        // the opposite.
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("初次使用：[登录名称]用[admin]，[登录密码]是[794]。"));
        QCOMPARE(part<QLabel>(dlg, "Label_HintName")->text(),
                 QStringLiteral("登录名称：在软件[基础资料->员工资料]中设置。也可直接使用员工编码(或称工号)。"));
        QTest::mouseClick(help, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        // Opening the dialog and its help panel does not connect to the account set; that waits
        // for a login attempt.
        QVERIFY(!dlg.connectedFlag());
    }

    void hintNamesTheInitialPasswordOnlyWhileNoneIsSet()
    {
        // Runs on top of the reset from init() and before the dialog is built. The column holds a
        // hash, so the password goes through HashPassword() first.
        resetDemo([](Connection &db) {
            db.execute(QStringLiteral("update GG_XTBL set AdminPassword=?"), {HashPassword(QStringLiteral("S3cret"))});
        });
        TFormLogin dlg(*m_dm);
        dlg.show();
        QTest::mouseClick(part<QPushButton>(dlg, "btHelp"), Qt::LeftButton);
        QVERIFY(part<QFrame>(dlg, "Panel_Bottom")->isVisible());
        // The panel has just been found visible, so a false here means that the label itself is
        // hidden and not merely its parent.
        QVERIFY(!part<QLabel>(dlg, "Label_HintAdmin")->isVisible());
        QVERIFY(part<QLabel>(dlg, "Label_HintName")->isVisible());
    }

    void administratorInCapitalsLogsIn()
    {
        SaidRecorder said;
        TFormLogin dlg(*m_dm);
        dlg.show();
        // The name is matched without regard to case, yet the spelling is kept: the ini file
        // checked below holds "ADMIN" as it was typed.
        enter(dlg, QStringLiteral("ADMIN"), QStringLiteral("794"));
        clickLogin(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(said.said.isEmpty());
        const LoginContext &ctx = CurrentLogin();
        QCOMPARE(ctx.UserCode, QStringLiteral("000"));
        QCOMPARE(ctx.UserDisplayName, QStringLiteral("管理员"));
        QCOMPARE(ctx.ZTName, QStringLiteral("演示帐套"));
        QCOMPARE(ctx.NumberMarker, QStringLiteral("00"));
        QCOMPARE(ctx.CompanyName, QStringLiteral("演示医疗器械有限公司"));
        QVERIFY(!ctx.ComputerName.isEmpty());
        QVERIFY(m_dm->MainConnection().isOpen());
        QCOMPARE(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("LoginName")), QStringLiteral("ADMIN"));
        // An accepted dialog is only hidden, and this one lives on the stack, so its labels can
        // still be read.
        QCOMPARE(part<QLabel>(dlg, "lbMsg")->text(), QStringLiteral("100%"));
    }

    // Only wrong passwords count towards closing, and they add up across users. The empty name,
    // the unknown name and the stopped employee leave the count at 0, "zhang" makes it 1, "admin"
    // 2, and the attempt as T01 after the loop is the third. If the first three steps counted, the
    // dialog would already be gone at "li", and the visibility check would fail.
    void failuresSpeakTheirFixedWordsAndTheThirdWrongPasswordCloses()
    {
        SaidRecorder said;
        TFormLogin dlg(*m_dm);
        dlg.show();
        // T02 comes with the correct password to show that the stopped state still refuses it. The
        // password for "zhang" differs from the stored one only in its first letter's case, so
        // passwords are case-sensitive although login names are not.
        const struct {
            const char *name;
            const char *password;
            const char *text;
        } steps[] = {
            {"", "x", "[登录名称]还没有填写呢!"},
            {"nobody", "x", "[登录名称]不存在,请重新填写!"},
            {"li", "Pass2", "员工[李四]已停止使用!"},
            {"zhang", "pass1", "[登录密码]不正确,请重新填写!"},
            {"admin", "x", "[登录密码]不正确,请重新填写!"},
        };
        for (const auto &s : steps) {
            // Emptied for each attempt, so the comparison below sees exactly the one message this
            // attempt caused. That comparison also makes said[0] valid, since a failing QCOMPARE
            // leaves the function.
            said.said.clear();
            enter(dlg, QString::fromUtf8(s.name), QString::fromUtf8(s.password));
            clickLogin(dlg);
            QVERIFY(dlg.isVisible());
            QCOMPARE(said.texts(), QStringList{QString::fromUtf8(s.text)});
            QCOMPARE(said.said[0].caption, QStringLiteral("提示"));
            QCOMPARE(said.said[0].kind, MessageKind::Warning);
        }
        // A wrong password keeps the connection: no reconnect on the next attempt.
        QVERIFY(dlg.connectedFlag());
        said.said.clear();
        // T01 is the employee code, accepted in place of the login name. This third wrong password
        // closes the dialog without a message.
        enter(dlg, QStringLiteral("T01"), QStringLiteral("nope"));
        clickLogin(dlg);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(said.said.isEmpty());
        QVERIFY(!CurrentLogin().isLoggedIn());
    }

    void rememberedPasswordComesBackWithTheName()
    {
        {
            // The inner scope destroys this dialog before the next one is built, so the second can
            // get the password only from what was saved.
            TFormLogin dlg(*m_dm);
            dlg.show();
            enter(dlg, QStringLiteral("zhang"), QStringLiteral("Pass1"), true);
            clickLogin(dlg);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        {
            // The last login name is offered again with its remembered password.
            TFormLogin dlg(*m_dm);
            dlg.show();
            auto *login = part<QComboBox>(dlg, "DBLookupComboboxEh_LoginName");
            QCOMPARE(login->currentText(), QStringLiteral("zhang"));
            QCOMPARE(part<QLineEdit>(dlg, "Edit_Password")->text(), QStringLiteral("Pass1"));
            QVERIFY(part<QCheckBox>(dlg, "CheckBox_Password")->isChecked());
            // Choosing the administrator's row (which remembers nothing) clears the password.
            const int admin = login->findText(QStringLiteral("admin"), Qt::MatchFixedString);
            // findText gives -1 when nothing matches. MatchFixedString ignores case, so the row is
            // found whether it was stored as "admin" or "ADMIN".
            QVERIFY(admin >= 0);
            login->setCurrentIndex(admin);
            QCOMPARE(part<QLineEdit>(dlg, "Edit_Password")->text(), QString());
            QVERIFY(!part<QCheckBox>(dlg, "CheckBox_Password")->isChecked());
            // Unticking at the next login forgets the password.
            enter(dlg, QStringLiteral("zhang"), QStringLiteral("Pass1"), false);
            clickLogin(dlg);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // Reads the stored login row over a connection of its own, independent of those the dialog
        // used.
        Connection zt(QStringLiteral("zt-check"));
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/zt.db"));
        zt.open(p);
        const RowSet row = zt.select(QStringLiteral("select * from GG_DL where BM='T01'"));
        // Two logins as the same employee must leave a single row: the second one updates it
        // instead of adding another.
        QCOMPARE(row.rowCount(), 1);
        // The login without the tick has emptied the password and turned the flag to F, while the
        // row itself stays, so the name can still be offered.
        QCOMPARE(row.text(0, u"MM"), QString());
        QCOMPARE(row.text(0, u"JZMM"), QStringLiteral("F"));
    }

    void clearingTheListAsksFirst()
    {
        TFormLogin dlg(*m_dm);
        dlg.show();
        auto *login = part<QComboBox>(dlg, "DBLookupComboboxEh_LoginName");
        // The list must not be empty at the start, or the count after clearing would prove
        // nothing.
        const int before = login->count();
        QVERIFY(before >= 1);
        // Answers are used in order: No for the first click, which must leave the list alone, and
        // Yes for the second, which empties it.
        ScriptedPrompts prompts({IdNo, IdYes});
        QTest::mouseClick(part<QPushButton>(dlg, "spClearList"), Qt::LeftButton);
        QCOMPARE(login->count(), before);
        QTest::mouseClick(part<QPushButton>(dlg, "spClearList"), Qt::LeftButton);
        QCOMPARE(login->count(), 0);
        QCOMPARE(prompts.asked.size(), 2);
        QCOMPARE(prompts.asked[0].text, QStringLiteral("您确信要清空[登录名称]列表吗?"));
        QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示："));
        // No is the default button, so pressing Enter by reflex does not clear the list.
        QCOMPARE(mb::defaultButton(prompts.asked[0].flags), IdNo);
        Connection zt(QStringLiteral("zt-check"));
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/zt.db"));
        zt.open(p);
        // The rows in the system database are gone too, not just the entries on screen, and with
        // them the remembered passwords.
        QCOMPARE(zt.scalar(QStringLiteral("select count(*) from GG_DL")).toInt(), 0);
    }

    void functionKeysAndEnterMoveTheFocus()
    {
        TFormLogin dlg(*m_dm);
        dlg.show();
        // focusWidget() is null until the application has an active window, so the case activates
        // the dialog and waits before it sends any key.
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto *zt = part<QComboBox>(dlg, "ComboBox_ZT");
        auto *login = part<QComboBox>(dlg, "DBLookupComboboxEh_LoginName");
        auto *password = part<QLineEdit>(dlg, "Edit_Password");
        password->setFocus();
        // Keys go to whichever widget has the focus, as they would from a keyboard. Each press
        // therefore starts where the previous one landed: F1 to the account set, F3 to the
        // password, F2 to the login name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(QApplication::focusWidget(), zt);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // The focus may be reported on the combo box or on the line edit inside it. isAncestorOf()
        // is false for the widget itself, hence the second comparison.
        QVERIFY(login->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == login);
        // Enter moves on like Tab instead of logging in: past the password it reaches the login
        // button, not the clear-list button, and the second Enter logs in.
        login->setCurrentText(QStringLiteral("admin"));
        password->clear();
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("794"));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(dlg, "btLogin"));
        QVERIFY(dlg.isVisible());
        // Still not connected, so the first Enter only moved the focus; a login attempt with this
        // name and password would have opened the account set.
        QVERIFY(!dlg.connectedFlag());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentLogin().UserLoginName, QStringLiteral("admin"));
    }

    void newerDatabaseStopsTheStart()
    {
        // Ver19.0101 is above the program's own Ver18.0312, so the login is refused although name
        // and password are right.
        resetDemo([](Connection &db) { db.execute(QStringLiteral("update GG_XTBL set SoftVersion='Ver19.0101'")); });
        SaidRecorder said;
        TFormLogin dlg(*m_dm);
        dlg.show();
        enter(dlg, QStringLiteral("admin"), QStringLiteral("794"));
        clickLogin(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(said.texts(), QStringList{QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。")});
        QCOMPARE(said.said[0].caption, QStringLiteral("升级提示"));
        // The refused account set must not stay open behind the closed dialog.
        QVERIFY(!m_dm->MainConnection().isOpen());
        QVERIFY(QFile::exists(ProgramPath(QStringLiteral("AutoUpdate"))));
    }

    void exitButtonClosesTheAccountSet()
    {
        TFormLogin dlg(*m_dm);
        dlg.show();
        // A wrong password is the way to have an open connection with the dialog still on screen.
        // The check before the exit click confirms that state, so the closed connections
        // afterwards are the work of the exit button.
        enter(dlg, QStringLiteral("admin"), QStringLiteral("wrong"));
        SaidRecorder said;
        clickLogin(dlg);
        QVERIFY(m_dm->MainConnection().isOpen());
        QTest::mouseClick(part<QPushButton>(dlg, "btExit"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!m_dm->MainConnection().isOpen());
        QVERIFY(!m_dm->ZTConnection().isOpen());
    }

    void missingAccountFileIsReported()
    {
        {
            // Adds an account set whose database file does not exist. The scope closes this
            // connection before the dialog reads the list.
            Connection zt(QStringLiteral("zt-edit"));
            ConnectionParams p;
            p.file = ProgramPath(QStringLiteral("data/zt.db"));
            zt.open(p);
            // Default is a reserved word in SQL, so the column name is quoted by the connection's
            // own dialect and put in through %1.
            zt.execute(QStringLiteral("insert into GG_ZT(XH,MC,DBType,DBName1,%1) values(9,'丢失的帐套',0,'gone',0)")
                           .arg(zt.dialect().quoteName(QStringLiteral("Default"))));
        }
        SaidRecorder said;
        TFormLogin dlg(*m_dm);
        dlg.show();
        auto *zt = part<QComboBox>(dlg, "ComboBox_ZT");
        zt->setCurrentIndex(zt->findText(QStringLiteral("丢失的帐套")));
        enter(dlg, QStringLiteral("admin"), QStringLiteral("794"));
        clickLogin(dlg);
        QVERIFY(dlg.isVisible());
        // The message names the full path built from DBName1: "gone" becomes data/gone.db in the
        // program folder.
        QCOMPARE(said.texts(),
                 QStringList{QStringLiteral("当前所选帐套配置的数据库文件[%1]不存在！\n\n请在当前窗口中点击[帐套]按钮，"
                                            "在弹出的[帐套管理]窗口中选中当前帐套，然后点击[浏览]按钮选择。")
                                 .arg(ProgramPath(QStringLiteral("data/gone.db")))});
        QCOMPARE(said.said[0].caption, QStringLiteral("提示："));
        QVERIFY(!dlg.connectedFlag());
        // Back on the demonstration set the login goes through.
        said.said.clear();
        zt->setCurrentIndex(zt->findText(QStringLiteral("演示帐套")));
        // enter() is not called again: the name and password typed before must survive both the
        // failed attempt and the change of account set.
        clickLogin(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        {
            Connection ztc(QStringLiteral("zt-edit"));
            ConnectionParams p;
            p.file = ProgramPath(QStringLiteral("data/zt.db"));
            ztc.open(p);
            // The system database is shared by the whole run, so the extra account set is taken
            // out again.
            ztc.execute(QStringLiteral("delete from GG_ZT where XH=9"));
        }
    }
};

QTEST_MAIN(LoginFormTest)
#include "LoginFormTest.moc"
