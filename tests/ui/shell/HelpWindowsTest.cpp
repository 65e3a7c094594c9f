// The windows of the help menu: the about box with the vendor's data and web link, the
// getting-started guide's steps and its "do not show again" box, and the tips window over
// GG_RJYL as a module window.
#include "ui/shell/MainWindowTestSupport.h"

#include "base/MessageRoutines.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MdiChild.h"
#include "ui/shell/AboutForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/OperationGuideForm.h"
#include "ui/shell/RjylForm.h"
#include "ui/shell/ShellModules.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QToolBar>
#include <QToolButton>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must be a slot taking a QUrl, because QDesktopServices calls it by the name given to
    // setUrlHandler().
    void open(const QUrl &url) { urls << url; }
};

class HelpWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

    // Reads the table through a connection of its own, so the result shows what was really saved
    // and not what the grid holds. Each row becomes one string such as "0001|question|answer",
    // sorted by ID.
    QStringList tips()
    {
        Connection db(QStringLiteral("tips-check"));
        OpenDemo(db);
        const RowSet rs = db.select(QStringLiteral("select ID, QUESTION, ANSWER from GG_RJYL order by ID"));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.text(r, u"ID") + u'|' + rs.text(r, u"QUESTION") + u'|' + rs.text(r, u"ANSWER");
        return out;
    }

private slots:
    // The folder is opened before TFormDM is built, and cleanupTestCase() takes the two down in
    // reverse order.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        RegisterShellModules();
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    // The manual, the calculator and the upload tool, each through its tool button or menu item:
    // opened when there, a message naming what is missing when not.
    void theSeparateProgramsOpenOrSayWhatIsMissing()
    {
        SetUser(QStringLiteral("admin"), {});
        TFormMain w(*m_dm);
        w.show();
        auto *toolBar = w.findChild<QToolBar *>(QStringLiteral("ToolBar2"));
        // Finds the action by its object name and clicks the tool bar's button for it, so the
        // button's wiring is tested as well. A failed QVERIFY2 leaves just this lambda, but the
        // test is still marked as failed.
        auto clickTool = [&](const char *name) {
            auto *button = qobject_cast<QToolButton *>(
                toolBar->widgetForAction(w.findChild<QAction *>(QLatin1String(name))));
            QVERIFY2(button, name);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        // Holds the small scripts that play the external programs, and later serves as the whole
        // PATH. It is removed with its content when the test ends.
        QTemporaryDir bin;
        const QString started = bin.filePath(QStringLiteral("started"));
        // Writes a shell script that appends its own name to the file started, which proves that
        // it really ran. The owner's execute permission is needed, or the script could not be
        // started.
        auto program = [&](const QString &name) {
            const QString path = bin.filePath(name);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // For galculator the second line reads: echo galculator >> '<bin>/started'. The quotes
            // keep a path with spaces in one piece. The script still works when PATH is cut down,
            // since /bin/sh is an absolute path and echo is built into the shell.
            f.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(name, started).toUtf8());
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        // Gives an empty string while the file does not exist yet, so it can be polled before the
        // script has run.
        auto startedNames = [&] {
            QFile f(started);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };

        // The manual: missing, then present and handed to the desktop.
        const QString manual = m_dir.filePath(QStringLiteral("manual.pdf"));
        // The path is set before the file exists, so the first click has to report it as missing.
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("ManualPath"), manual);
        {
            SaidRecorder said;
            clickTool("TB_Help");
            QCOMPARE(said.texts(), QStringList{kManualMissingText + manual});
        }
        {
            // Opening for writing creates an empty file, and that is enough here because the
            // manual just has to exist.
            QFile f(manual);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        UrlCatcher catcher;
        // Takes over the file scheme, so the address lands in catcher and no real viewer starts on
        // the machine running the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        {
            SaidRecorder said;
            w.menuItem(QStringLiteral("Help_Help"))->trigger();
            QVERIFY(said.said.isEmpty());
        }
        // The handler is removed before catcher goes out of scope, so the desktop services keep no
        // pointer to a dead object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(manual)});

        // The calculator: none on the path, then the desktop's own found there.
        const QByteArray path = qgetenv("PATH");
        // With PATH reduced to the temporary folder, a calculator installed on the machine cannot
        // be found. The old value is kept in path and put back at the end of this step.
        qputenv("PATH", bin.path().toLocal8Bit());
        {
            SaidRecorder said;
            clickTool("TB_Calculate");
            QCOMPARE(said.texts(), QStringList{kCalculatorMissingText});
        }
        program(QStringLiteral("galculator"));
        {
            SaidRecorder said;
            clickTool("TB_Calculate");
            QVERIFY(said.said.isEmpty());
        }
        // The program runs as a separate process and may write its line a little later, so the
        // file is polled for up to five seconds. PATH is restored after that.
        QTRY_VERIFY_WITH_TIMEOUT(startedNames().contains(QStringLiteral("galculator")), 5000);
        qputenv("PATH", path);

        // The upload tool named in Default.ini.
        const QString tool = bin.filePath(QStringLiteral("upload"));
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("UploadToolPath"), tool);
        {
            SaidRecorder said;
            w.menuItem(QStringLiteral("GSP_YJJK"))->trigger();
            QCOMPARE(said.said.size(), 1);
            // The message has to name both the path that was tried and the key in Default.ini
            // where it can be corrected.
            QVERIFY(said.said[0].text.contains(tool));
            QVERIFY(said.said[0].text.contains(QStringLiteral("UploadToolPath")));
        }
        program(QStringLiteral("upload"));
        {
            SaidRecorder said;
            w.menuItem(QStringLiteral("GSP_YJJK"))->trigger();
            QVERIFY(said.said.isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(startedNames().contains(QStringLiteral("upload")), 5000);
    }

    void theAboutBoxShowsTheVendorAndLinksToItsSite()
    {
        // Starts from a default Branding, so values set earlier cannot leak into the labels
        // checked below.
        CurrentBranding() = Branding{};
        CurrentBranding().ApplicationTitle = QStringLiteral("医疗器械管理系统[GSP版]");
        CurrentBranding().VendorName = QStringLiteral("MedDesk");
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("VendorAddress"),
                                 QStringLiteral("北京市海淀区"));
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("VendorPhone"),
                                 QStringLiteral("010-12345678"));
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("VendorWebSite"),
                                 QStringLiteral("www.example.com"));
        TFormAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于本软件"));
        auto text = [&](const char *name) { return about.findChild<QLabel *>(QLatin1String(name))->text(); };
        QCOMPARE(text("Label_Title"), QStringLiteral("医疗器械管理系统[GSP版]"));
        QCOMPARE(text("Label_Version"), QStringLiteral("Ver18.0312"));
        // The leading spaces are part of the text and line up the colons. Counting a Chinese
        // character as two spaces, 4 + 4 x 2 = 12 here, and 8 + 2 x 2 = 12 for the address and the
        // phone.
        QCOMPARE(text("Label_Vendor"), QStringLiteral("    研发单位：MedDesk"));
        QCOMPARE(text("Label_Address"), QStringLiteral("        地址：北京市海淀区"));
        QCOMPARE(text("Label_Phone"), QStringLiteral("        电话：010-12345678"));
        QCOMPARE(text("Label_Web"), QStringLiteral("www.example.com"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label_Web"))->cursor().shape(), Qt::PointingHandCursor);

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        about.show();
        QTest::mouseClick(about.findChild<QLabel *>(QStringLiteral("Label_Web")), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});

        about.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void aGuideStepShowsItsOnePage()
    {
        TFormOperationGuide guide;
        QCOMPARE(guide.windowTitle(), QStringLiteral("操作向导(操作流程)"));
        QCOMPARE(guide.stepCount(), 10);
        auto *pages = guide.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // Lists the titles of the visible tabs. Hidden pages stay in the tab widget, so page
        // indexes do not shift when another step is chosen.
        auto visibleTabs = [&] {
            QStringList out;
            for (int i = 0; i < pages->count(); ++i)
                if (pages->isTabVisible(i))
                    out << pages->tabText(i);
            return out;
        };
        // Step 1 is shown when the guide opens.
        QCOMPARE(visibleTabs(), QStringList{"【1.打开软件(开始)】操作说明"});
        // Steps are counted from 0 but titled from 1, so button 4 shows the page titled 5 and
        // button 9 the page titled 10.
        guide.stepButton(4)->click();
        QCOMPARE(visibleTabs(), QStringList{"【5.启用帐套】操作说明"});
        QCOMPARE(pages->currentIndex(), 4);
        QCOMPARE(guide.stepButton(4)->property("Tag").toInt(), 4);
        guide.stepButton(9)->click();
        QCOMPARE(visibleTabs(), QStringList{"【10.年终结转(结束)】操作说明"});
        // Page 2 is hidden at this moment, yet its text can still be read.
        QVERIFY(
            pages->widget(2)->findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("[系统维护->帐套选项]")));
    }

    // A ticked box means "do not show again" and is stored as true under ShowOperationGuide, the
    // reverse of what the key's name suggests.
    void theGuidesBoxDecidesWhetherItOpensNextTime()
    {
        for (const bool tick : {true, false}) {
            // The setting starts as the opposite of the wanted result, so closing the guide has to
            // change it. For tick = true it starts as false and must end as true.
            DefaultIni().writeBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), !tick);
            TFormOperationGuide guide;
            auto *box = guide.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
            QCOMPARE(box->text(), QStringLiteral("下次进入软件时不再显示<<操作向导>>窗口"));
            QCOMPARE(box->isChecked(), !tick);
            box->setChecked(tick);
            guide.findChild<QPushButton *>(QStringLiteral("btClose"))->click();
            // The fallback is the wrong answer on purpose, so a key that was never written fails
            // the comparison too.
            QCOMPARE(DefaultIni().readBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), !tick),
                     tick);
        }
        // The default is not to open it.
        DefaultIni().deleteKey(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"));
        TFormOperationGuide guide;
        QVERIFY(guide.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
    }

    void theTipsWindowEditsItsRowsInPlace()
    {
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        {
            // The rows are inserted with 0002 first, so finding 0001 in row 0 later shows that the
            // window sorts by ID. The block closes this connection before the window opens.
            Connection db(QStringLiteral("tips-seed"));
            OpenDemo(db);
            db.execute(QStringLiteral("delete from GG_RJYL"));
            db.execute(QStringLiteral(
                "insert into GG_RJYL(ID,QUESTION,ANSWER) values('0002','如何备份？','系统维护->数据备份')"));
            db.execute(QStringLiteral(
                "insert into GG_RJYL(ID,QUESTION,ANSWER) values('0001','如何登录？','输入用户名和密码')"));
        }
        TFormMain w(*m_dm);
        w.show();
        // The navigator takes tab 0, which puts the tips window on tab 1 and leaves one tab when
        // it closes.
        w.OpenNavigator();
        w.Help_RjylClick();
        TFormRjyl *tipsWindow = FindMdiWindow<TFormRjyl>();
        QVERIFY(tipsWindow);
        QCOMPARE(w.pageControl()->pageName(1), QStringLiteral("ts_FormRjyl"));
        QCOMPARE(w.pageControl()->tabText(1), QStringLiteral("日积月累"));

        GridModel *model = tipsWindow->model();
        auto *memo = tipsWindow->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo1"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->value(0, 0).toString(), QStringLiteral("0001"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("输入用户名和密码"));
        tipsWindow->Next();
        QCOMPARE(memo->toPlainText(), QStringLiteral("系统维护->数据备份"));

        // Edit an answer and a question, insert a tip, save: all reach the table.
        ScriptedPrompts prompts;
        SaidRecorder said;
        // The memo edits the answer of the current row, 0002 after Next(). Insert() then leaves
        // that row while its change is still unsaved, so Post() has to write both the edited row
        // and the new one.
        memo->setPlainText(QStringLiteral("在[系统维护->数据备份]中备份"));
        tipsWindow->Insert();
        // The position of the new row is read from the grid, so the test does not depend on where
        // Insert() puts it.
        const int row = tipsWindow->grid()->currentIndex().row();
        QVERIFY(model->setData(model->index(row, 0), QStringLiteral("0003")));
        QVERIFY(model->setData(model->index(row, 1), QStringLiteral("如何打印？")));
        memo->setPlainText(QStringLiteral("点击[打印]"));
        QVERIFY(tipsWindow->Post());
        QCOMPARE(tips(), (QStringList{"0001|如何登录？|输入用户名和密码",
                                      "0002|如何备份？|在[系统维护->数据备份]中备份", "0003|如何打印？|点击[打印]"}));

        // A changed number moves the row; cancel forgets what was not saved.
        tipsWindow->First();
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("0009")));
        QVERIFY(tipsWindow->Post());
        // Read in order of ID, 0009 comes last, so row 0 is now 0002. That is the row whose
        // question is changed and restored below.
        QCOMPARE(tips().last(), QStringLiteral("0009|如何登录？|输入用户名和密码"));
        tipsWindow->First();
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("不保存")));
        tipsWindow->Cancel();
        QCOMPARE(model->value(0, 1).toString(), QStringLiteral("如何备份？"));

        // A new row needs its number.
        tipsWindow->Insert();
        QVERIFY(!tipsWindow->Post());
        // The recorder has been listening since before the first Post(), so this single entry also
        // shows that the successful saves gave no message.
        QCOMPARE(said.texts(), QStringList{"请先填写[序号]！"});
        tipsWindow->Cancel();

        // Deleting asks nothing and removes the row at once.
        tipsWindow->Last();
        // The last row is 0009. No Post() follows, so the two rows read back show that the
        // deletion went straight to the table.
        tipsWindow->Delete();
        QCOMPARE(tips(), (QStringList{"0002|如何备份？|在[系统维护->数据备份]中备份", "0003|如何打印？|点击[打印]"}));
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(prompts.asked.isEmpty());

        // Its exit button closes it with its tab.
        tipsWindow->findChild<QPushButton *>(QStringLiteral("btExit"))->click();
        FlushDeletes();
        QVERIFY(!FindMdiWindow<TFormRjyl>());
        QCOMPARE(w.pageControl()->count(), 1);
        w.setBackupEnabled(false);
    }
};

QTEST_MAIN(HelpWindowsTest)
#include "HelpWindowsTest.moc"
