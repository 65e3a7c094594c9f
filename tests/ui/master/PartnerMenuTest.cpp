/*
 * Clicks main-window menu items by name and checks which MDI windows appear, first with full
 * rights and then with a single one. One logged-in data module serves the whole run, while each
 * test builds its own main window over it and cleanup removes that window again. The modules have
 * to be registered and the login settled before the main window is made.
 */
#include "ui/shell/MainWindowTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "ui/kit/GridModel.h"
#include "ui/master/PartnerModules.h"
#include "ui/master/ZL_SCCJForm.h"
#include "ui/master/ZL_WldwForm.h"
#include "ui/master/ZL_YGForm.h"
#include "ui/shell/MainForm.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// The menu items open the windows over the demonstration account set, by the menu rights.
class PartnerMenuTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // m_main is built from this object, so it has to live longer; being declared first, it is also
    // destroyed last.
    std::unique_ptr<TFormDM> m_dm;
    std::unique_ptr<TFormMain> m_main;

    void openMain()
    {
        m_main = std::make_unique<TFormMain>(*m_dm);
        m_main->resize(1000, 700);
        m_main->show();
        // Enables the items by the current login, so a test that wants other rights changes the
        // login before calling openMain.
        m_main->ApplyRights();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), InitialAdminPassword(DefaultIni())));
        RegisterPartnerModules();
    }

    void cleanup()
    {
        if (m_main) {
            m_main->setBackupEnabled(false);
            m_main.reset();
        }
        // A child window left over here could be found by FindMdiWindow in the next test.
        FlushDeletes();
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    void itemsOpenTheirWindows()
    {
        ScriptedPrompts prompts;
        openMain();
        m_main->ItemClick(QStringLiteral("ZL_WLDW"));
        auto *partners = FindMdiWindow<TFormZL_WLDW>();
        QVERIFY(partners);
        QCOMPARE(partners->windowTitle(), QStringLiteral("往来单位"));
        QVERIFY(partners->model()->rowCount() > 0); // the demonstration suppliers

        m_main->ItemClick(QStringLiteral("ZL_YG"));
        auto *employees = FindMdiWindow<TFormZL_YG>();
        QVERIFY(employees);
        QVERIFY(employees->model()->rowCount() > 0);

        m_main->ItemClick(QStringLiteral("ZL_SCCJ"));
        QVERIFY(FindMdiWindow<TFormZL_SCCJ>());
        // One window per class.
        m_main->ItemClick(QStringLiteral("ZL_WLDW"));
        QCOMPARE(FindMdiWindow<TFormZL_WLDW>(), partners);
    }

    void anItemWithoutTheRightOpensNothing()
    {
        // A copy, because the login is changed in place below and has to be put back at the end.
        const LoginContext admin = CurrentLogin();
        CurrentLogin().UserLoginName = QStringLiteral("ZS");
        CurrentLogin().UserCode = QStringLiteral("T01");
        // The rights are a text of item names in single quotes; this one grants ZL_YG alone.
        CurrentLogin().UserQX_CD = QStringLiteral("'ZL_YG'");
        openMain();
        QVERIFY(!m_main->isItemEnabled(QStringLiteral("ZL_WLDW")));
        QVERIFY(m_main->isItemEnabled(QStringLiteral("ZL_YG")));
        m_main->ItemClick(QStringLiteral("ZL_WLDW"));
        QVERIFY(!FindMdiWindow<TFormZL_WLDW>());
        CurrentLogin() = admin;
    }
};

QTEST_MAIN(PartnerMenuTest)
#include "PartnerMenuTest.moc"
