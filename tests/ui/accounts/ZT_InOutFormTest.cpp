// The exchange window on a fresh file account set: export by group, replace import, the folder
// check, the rights and the folder setting.
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/accounts/ZT_InOutForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;
using namespace meddesk::uitest;

// Moves table rows out to files and back through the exchange window, and checks the result in the
// files, the database and the messages. The tests share one account set with two BM_BM rows, and
// each opens its own window on it. Rights are read from the global login, which init resets to the
// administrator before every test. Questions go to a prompt handler that the tests install and
// remove themselves, as it refers to their local variables.
class ZT_InOutFormTest : public QObject {
    Q_OBJECT

private:
    // The program folder with the database and the settings.
    QTemporaryDir m_dir;
    // The exchange folder, kept apart from the program folder so that the files found in it come
    // from the export.
    QTemporaryDir m_files;
    Connection m_db{QStringLiteral("inout-ui")};

    // Finds a component by name and type. A missing one stops the run, so callers need no null
    // check.
    template <class T> static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // Searches column 0 for the table name and reads the tick in column 2. A table that is not
    // listed gives -1, so it cannot be mistaken for an unticked one.
    static int ticked(TFormZT_InOut &dlg, const QString &table)
    {
        auto *grid = part<QTableWidget>(dlg, "SQL_TB_ZB");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == table)
                return grid->item(r, 2)->checkState() == Qt::Checked ? 1 : 0;
        return -1;
    }
    // Changes the global login in place. The login admin gets user code 000, any other 0101.
    // Rights are passed as quoted codes, such as 'SJOUT'.
    void loginAs(const QString &login, const QString &otherRights)
    {
        LoginContext &ctx = CurrentLogin();
        ctx.UserLoginName = login;
        ctx.UserCode = login == u"admin" ? QStringLiteral("000") : QStringLiteral("0101");
        ctx.UserQX_QT = otherRights;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_files.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/inout-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        // Registered as well as passed to the windows. cleanupTestCase withdraws the pointer
        // before it closes the connection.
        SetAccountConnection(&m_db);
        // Two rows, so that the import test can delete one and alter the other.
        m_db.execute(QStringLiteral("insert into BM_BM (BM, MC) values ('01', '业务部')"));
        m_db.execute(QStringLiteral("insert into BM_BM (BM, MC) values ('02', '门店')"));
    }

    void cleanupTestCase()
    {
        setPromptHandler({});
        SetAccountConnection(nullptr);
        m_db.close();
        CloseProgramFolder();
    }

    // Brings back the administrator after a test that logged in as someone else.
    void init() { loginAs(QStringLiteral("admin"), {}); }

    // The list holds every catalogue row with its tick cleared; a group box ticks its rows only.
    void groupBoxTicksItsRows()
    {
        TFormZT_InOut dlg(m_db);
        auto *grid = part<QTableWidget>(dlg, "SQL_TB_ZB");
        QCOMPARE(grid->rowCount(), static_cast<int>(Catalogue::builtIn().tables().size()));
        QCOMPARE(ticked(dlg, QStringLiteral("BM_BM")), 0);
        QVERIFY(part<QRadioButton>(dlg, "RadioGroup2_2")->isChecked()); // .dat
        QVERIFY(part<QRadioButton>(dlg, "RadioGroup1_2")->isChecked()); // export
        SaidRecorder said;
        // A click is used as it raises the same signals as a user's click. BM_BM belongs to this
        // group and KC_KCDTB does not, so one must change and the other stay; a second click takes
        // the tick back.
        part<QCheckBox>(dlg, "CheckBox1")->click();
        QCOMPARE(ticked(dlg, QStringLiteral("BM_BM")), 1);
        QCOMPARE(ticked(dlg, QStringLiteral("KC_KCDTB")), 0);
        QVERIFY(said.texts().isEmpty()); // the master-data warning belongs to the clearing window
        part<QCheckBox>(dlg, "CheckBox1")->click();
        QCOMPARE(ticked(dlg, QStringLiteral("BM_BM")), 0);
    }

    void exportThenReplaceImportGivesTheRowsBack()
    {
        QStringList asked;
        // Records the question and answers Yes. It holds a reference to the local list, which is
        // why it is removed at the end of the test.
        setPromptHandler([&asked](const QString &text, const QString &, int) {
            asked << text;
            return IdYes;
        });
        SaidRecorder said;
        {
            TFormZT_InOut dlg(m_db);
            part<QLineEdit>(dlg, "LabeledEdit1")->setText(QDir::toNativeSeparators(m_files.path()));
            part<QCheckBox>(dlg, "CheckBox1")->click();
            dlg.tbStartClick();
            QCOMPARE(asked, QStringList{QStringLiteral("您确信要导出吗?")});
            QVERIFY(said.texts().contains(QStringLiteral("导出成功！")));
            // Each ticked table gives a file with its own name and the extension .dat. KC_KCDTB
            // was not ticked and must leave none.
            QVERIFY(QFileInfo(m_files.filePath(QStringLiteral("BM_BM.dat"))).isFile());
            QVERIFY(!QFileInfo(m_files.filePath(QStringLiteral("KC_KCDTB.dat"))).exists());
            // The window is accepted and destroyed before the setting is read, so the next window
            // has to get the folder from the settings.
            dlg.accept();
        }
        // The folder is remembered.
        QCOMPARE(QDir::fromNativeSeparators(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("InOutPath"))), m_files.path());

        // One row is deleted and one renamed. Adding missing rows alone would bring the count back
        // to 2 but leave 改名, so the name check is what proves the replacement.
        m_db.execute(QStringLiteral("delete from BM_BM where BM = '02'"));
        m_db.execute(QStringLiteral("update BM_BM set MC = '改名' where BM = '01'"));
        said.said.clear();
        asked.clear();
        TFormZT_InOut dlg(m_db);
        QCOMPARE(dlg.folder(), m_files.path());
        part<QRadioButton>(dlg, "RadioGroup1_1")->setChecked(true); // replace
        // Ticks two tables by name instead of a whole group, which keeps the import to the one
        // with a file and the one without.
        auto *grid = part<QTableWidget>(dlg, "SQL_TB_ZB");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == u"BM_BM" || grid->item(r, 0)->text() == u"BM_SP") // BM_SP has no file: skipped
                grid->item(r, 2)->setCheckState(Qt::Checked);
        dlg.tbStartClick();
        QCOMPARE(asked, QStringList{QStringLiteral("您确信要导入吗?")});
        // The whole list of messages is compared, so the skipped table must not cause one of its
        // own.
        QCOMPARE(said.texts(), QStringList{QStringLiteral("导入成功！")});
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 2);
        QCOMPARE(m_db.scalar(QStringLiteral("select MC from BM_BM where BM = '01'")).toString(), QStringLiteral("业务部"));
        setPromptHandler({});
    }

    void missingFolderAndMissingRightsAreRefused()
    {
        // Counts the questions, to show that a refusal comes before any of them.
        int questions = 0;
        setPromptHandler([&questions](const QString &, const QString &, int) {
            ++questions;
            return IdYes;
        });
        SaidRecorder said;
        TFormZT_InOut dlg(m_db);
        // A path inside the temporary folder that is never created.
        const QString missing = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("nosuch")));
        part<QLineEdit>(dlg, "LabeledEdit1")->setText(missing);
        dlg.tbStartClick();
        QCOMPARE(said.texts(), QStringList{QStringLiteral("文件存放位置[") + missing + QStringLiteral("]不存在。请重新设置！")});

        // A user without the export right is refused before the question; with it, he may export.
        QTemporaryDir out;
        part<QLineEdit>(dlg, "LabeledEdit1")->setText(out.path());
        part<QCheckBox>(dlg, "CheckBox1")->click();
        // Has a right of the exchange window, but not the one for export. The count of 0 below
        // also covers the click with the missing folder.
        loginAs(QStringLiteral("lisi"), QStringLiteral("'SJIN'"));
        said.said.clear();
        dlg.tbStartClick();
        QCOMPARE(questions, 0);
        QCOMPARE(said.texts(), QStringList{QStringLiteral("对不起，您没有[数据导出权]！\n\n请在[系统维护->权限设置->其它]中设置！")});
        QVERIFY(!QFileInfo(out.filePath(QStringLiteral("BM_BM.dat"))).exists());
        // The same window is used again, so the rights must be read at the click and not when it
        // was constructed. Now one question is asked and the file appears.
        loginAs(QStringLiteral("lisi"), QStringLiteral("'SJOUT'"));
        dlg.tbStartClick();
        QCOMPARE(questions, 1);
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("BM_BM.dat"))).isFile());
        // The handler refers to the local counter, so it must go before the counter does.
        setPromptHandler({});
    }
};

// Generates main for this test program; the moc include below it is needed for a Q_OBJECT class in
// a .cpp file.
QTEST_MAIN(ZT_InOutFormTest)
#include "ZT_InOutFormTest.moc"
