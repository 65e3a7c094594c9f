/*
 * Checks the upgrade dialog in three respects: what a login may do in it, how the scripts are
 * shown, and what a run leaves in the database. The tests that only look at widgets pass a
 * connection that is never opened. The running tests build a new account set with openFresh, write
 * an older SoftVersion by hand and then compare that stamp after the run. The program folder is
 * open for the whole run because the database paths are formed from it.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "accounts/Upgrade.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ui/accounts/ZT_UpdateDBForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::uitest;

// The upgrade dialog on a fresh file account set.
class ZT_UpdateDBFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    template <class T>
    static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }

    // Removes a file of the same name first, so that the account set is built on an empty
    // database. Each test passes its own name.
    static void openFresh(Connection &db, const QString &name)
    {
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/") + name + QStringLiteral(".db"));
        QFile::remove(p.file);
        db.open(p);
        QVERIFY(BuildAccountSet(db, Catalogue::builtIn(), false, 0));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
    }

    void cleanupTestCase() { CloseProgramFolder(); }

    void onlyTheAdministratorLoadsAScriptFile()
    {
        // Never opened: building the dialog must not need a live database, nor a registry
        // connection, which is null here.
        Connection db(QStringLiteral("closed"));
        CurrentLogin().UserLoginName = QStringLiteral("zhang");
        {
            TFormZT_UpdateDB dlg(db, nullptr);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("升级数据库(帐套升级)"));
            // The dialog has not been shown, so isVisible would be false for every child. isHidden
            // tells whether the button itself was hidden.
            QVERIFY(part<QToolButton>(dlg, "tbOpen")->isHidden());
            QVERIFY(part<QPlainTextEdit>(dlg, "Memo1")->isReadOnly());
            // The login restricts Memo1 but not Memo2, so a change that locks all the memos
            // together fails here.
            QVERIFY(!part<QPlainTextEdit>(dlg, "Memo2")->isReadOnly());
            QVERIFY(!part<QLineEdit>(dlg, "Edit1")->isEnabled());
        }
        // Written in capitals on purpose: the administrator is recognised without regard to case.
        // The run below logs in as "admin" and needs the same Edit1 enabled.
        CurrentLogin().UserLoginName = QStringLiteral("ADMIN");
        TFormZT_UpdateDB dlg(db, nullptr);
        QVERIFY(!part<QToolButton>(dlg, "tbOpen")->isHidden());
        QVERIFY(!part<QPlainTextEdit>(dlg, "Memo1")->isReadOnly());
        QCOMPARE(part<QToolButton>(dlg, "tbStart")->text(), QStringLiteral("开始升级[&S]"));
        QCOMPARE(part<QToolButton>(dlg, "tbExit")->text(), QStringLiteral("退出[&E]"));
        QVERIFY(part<QLineEdit>(dlg, "Edit1")->text().isEmpty());
        QVERIFY(part<QLineEdit>(dlg, "Edit1")->isEnabled());
    }

    void theScriptsAreShownOnRequest()
    {
        Connection db(QStringLiteral("closed"));
        TFormZT_UpdateDB dlg(db, nullptr);
        const QList<UpgradeScript> scripts = BuiltInUpgradeScripts();
        // Checked before the list is indexed at 0 and 2 below.
        QCOMPARE(scripts.size(), 3);
        QCOMPARE(part<QPlainTextEdit>(dlg, "Memo1")->toPlainText(), scripts[0].lines.join(u'\n'));
        QCOMPARE(part<QPlainTextEdit>(dlg, "Memo3")->toPlainText(), scripts[2].lines.join(u'\n'));
        auto *panel = part<QWidget>(dlg, "Panel_Memo");
        QVERIFY(panel->isHidden());
        dlg.show();
        // Taken while the panel is closed; the dialog has to grow when the scripts appear, not
        // squeeze them into the old height.
        const int closedHeight = dlg.height();
        part<QCheckBox>(dlg, "CheckBox1")->setChecked(true);
        QVERIFY(!panel->isHidden());
        QVERIFY(dlg.height() > closedHeight);
        part<QCheckBox>(dlg, "CheckBox1")->setChecked(false);
        QVERIFY(panel->isHidden());
    }

    void startUpgradesAndStampsTheAccountSet()
    {
        Connection db(QStringLiteral("set"));
        openFresh(db, QStringLiteral("old"));
        // The old stamp and the dropped table are the two traces the run has to repair, so both
        // are checked at the end.
        db.execute(QStringLiteral("update GG_XTBL set SoftVersion='Ver16.0101'"));
        db.execute(QStringLiteral("drop table GSP_JLQJ"));
        Connection zt(QStringLiteral("ZTConnection"));
        OpenSystemDatabase(zt);
        CurrentLogin().UserLoginName = QStringLiteral("admin");
        TFormZT_UpdateDB dlg(db, &zt);
        dlg.show();
        // Typed like user input; this is the upgrade mark that the question then quotes as [1].
        QTest::keyClicks(part<QLineEdit>(dlg, "Edit1"), QStringLiteral("1"));
        SaidRecorder said;
        {
            // The mark's steps are named first; answering No runs nothing.
            ScriptedPrompts prompts({IdNo});
            QTest::mouseClick(part<QToolButton>(dlg, "tbStart"), Qt::LeftButton);
            QCOMPARE(prompts.asked.size(), 1);
            QVERIFY(prompts.asked[0].text.startsWith(QStringLiteral("升级标记[1]")));
            QVERIFY(prompts.asked[0].text.contains(QStringLiteral("CTRL+–")));
            QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示"));
            QVERIFY(said.said.isEmpty());
            // After No, the old stamp shows that the run did not begin.
            QCOMPARE(db.scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(), QStringLiteral("Ver16.0101"));
        }
        // The first script ended with its block, so this one alone answers the second start.
        ScriptedPrompts prompts({IdYes});
        QTest::mouseClick(part<QToolButton>(dlg, "tbStart"), Qt::LeftButton);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(said.texts(), QStringList{QStringLiteral("帐套升级成功！")});
        QCOMPARE(said.said[0].caption, QStringLiteral("提示："));
        QVERIFY(dlg.lastResult().ok);
        // The result keeps the stamp found before the run, while the table already holds
        // kSoftVersion.
        QCOMPARE(dlg.lastResult().oldStamp, QStringLiteral("Ver16.0101"));
        QVERIFY(dlg.lastResult().ranWarehouseSteps);
        QCOMPARE(db.scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(), kSoftVersion);
        QVERIFY(db.tableExists(QStringLiteral("GSP_JLQJ")));
    }

    void aRunThatCannotReadTheCatalogueCopyStopsWithoutTheStamp()
    {
        Connection db(QStringLiteral("set"));
        openFresh(db, QStringLiteral("broken"));
        db.execute(QStringLiteral("update GG_XTBL set SoftVersion='Ver17.0101'"));
        // A catalogue copy that cannot be read as one.
        db.execute(QStringLiteral("drop table GG_TB_MX"));
        // The view takes the table's name but has a single column, so a statement asking for
        // another column of GG_TB_MX fails during the run.
        db.execute(QStringLiteral("create view GG_TB_MX as select 1 as TableName"));
        TFormZT_UpdateDB dlg(db, nullptr);
        SaidRecorder said;
        part<QToolButton>(dlg, "tbStart")->click();
        QCOMPARE(said.said.size(), 1);
        // Only success is ruled out, because the wording of the database error is not fixed here.
        QVERIFY(said.texts()[0] != kUpgradeSucceededText);
        QVERIFY(!dlg.lastResult().ok);
        // The stamp may change only after a complete run. A new stamp here would mark a
        // half-upgraded account set as current.
        QCOMPARE(db.scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(), QStringLiteral("Ver17.0101"));
    }
};

QTEST_MAIN(ZT_UpdateDBFormTest)
#include "ZT_UpdateDBFormTest.moc"
