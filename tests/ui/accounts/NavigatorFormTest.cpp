// The navigator on the main window's first tab: its pages, the window links that run the main
// menu's handlers (so the menu rights apply), and the links that only navigate.
#include "ui/shell/MainWindowTestSupport.h"

#include "accounts/NavigatorLinks.h"
#include "context/LoginContext.h"
#include "ui/accounts/NavigatorForm.h"
#include "ui/accounts/SystemModules.h"
#include "ui/shell/MainForm.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// Runs a real main window and navigator for each test, while counting openers take the place of
// the module windows. A test calls open() with a user and rights, follows a link, and compares
// m_runs and page(): a window link should raise a count and keep the page, a module link should
// change the page and raise no count.
class NavigatorFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    std::unique_ptr<TFormMain> m_main;
    // Runs per menu item name since the last open().
    QHash<QString, int> m_runs;
    QList<std::shared_ptr<ScopedOpener>> m_openers;

    TFormNavigator *navigator() const { return qobject_cast<TFormNavigator *>(m_main->navigator()); }
    QString page() const { return navigator()->browser()->source().fileName(); }
    int totalRuns() const
    {
        int n = 0;
        for (int v : m_runs)
            n += v;
        return n;
    }
    // The old window and its deferred deletes are finished before the login changes, so nothing of
    // the previous user is left when the new window is built. The counts are cleared last, so a
    // run during the set-up does not count.
    void open(const QString &loginName, const QString &rights)
    {
        m_main.reset();
        FlushDeletes();
        SetUser(loginName, rights);
        m_main = std::make_unique<TFormMain>(*m_dm);
        m_main->resize(1000, 700);
        m_main->show();
        m_main->ApplyRights();
        m_main->OpenNavigator();
        m_runs.clear();
    }
    // Sends the browser's own signal, so the address need not appear as a link on the current
    // page.
    void click(const QString &address) { emit navigator()->browser()->anchorClicked(QUrl(address)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        RegisterSystemModules();
        // Every window the pages link to is stood in for by an opener that counts its runs.
        for (const auto &[number, item] : WindowNumbers()) {
            // A plain copy for the lambda to capture, since item is a structured binding.
            const QString name = item;
            m_openers.append(std::make_shared<ScopedOpener>(name, [this, name](const MenuCall &) {
                ++m_runs[name];
                return 0;
            }));
        }
    }

    void cleanup()
    {
        // A test can fail before it has made a window, so m_main may be null.
        if (m_main)
            m_main->setBackupEnabled(false);
        m_main.reset();
        FlushDeletes();
    }

    void cleanupTestCase()
    {
        // The openers hold lambdas that point to this object, so they are dropped first, then the
        // data module, and the folder last.
        m_openers.clear();
        m_dm.reset();
        CloseProgramFolder();
    }

    void theStartPageIsLaidOutAndShownOnTheFirstTab()
    {
        // Set before open(), because the page text is taken from it. Of the two numbers, parted by
        // a Chinese comma, only the first is to be shown.
        CurrentBranding().VendorPhone = QStringLiteral("0571-88886666、13900000000");
        CurrentBranding().VendorWebSite = QStringLiteral("http://www.example.com");
        open(QStringLiteral("admin"), {});
        QVERIFY(navigator());
        // The tab's tag is the address of the navigator itself.
        QCOMPARE(m_main->pageControl()->pageTag(0), reinterpret_cast<quintptr>(m_main->navigator()));
        QCOMPARE(navigator()->windowTitle(), QStringLiteral("导航窗口"));
        QVERIFY(QFileInfo(TFormNavigator::StartPage()).isFile());
        QCOMPARE(page(), QStringLiteral("index.htm"));
        const QString text = navigator()->browser()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("采购管理")));
        QVERIFY(text.contains(QStringLiteral("0571-88886666")));
        QVERIFY(!text.contains(QStringLiteral("13900000000")));
    }

    void aWindowLinkRunsItsMenuItemAndThePageStays()
    {
        open(QStringLiteral("zhang"), QStringLiteral("'CG_RKD','XS_XSD'"));
        click(QStringLiteral("ShowForm1203"));
        QCOMPARE(m_runs.value(QStringLiteral("CG_RKD")), 1);
        QCOMPARE(page(), QStringLiteral("index.htm"));
        // A link of a module page, addressed relative to the page folder.
        QVERIFY(navigator()->BeforeNavigate(QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/Navigator/ShowForm2201"))));
        QCOMPARE(m_runs.value(QStringLiteral("XS_XSD")), 1);
        QCOMPARE(totalRuns(), 2);
    }

    void aLinkPastTheUsersMenuRightDoesNothing()
    {
        // The rights are a list of quoted item names. This user lacks XT_JK, so the link to it is
        // dropped without a run.
        open(QStringLiteral("zhang"), QStringLiteral("'CG_RKD'"));
        QVERIFY(!m_main->isItemEnabled(QStringLiteral("XT_JK")));
        click(QStringLiteral("ShowForm9203"));
        QCOMPARE(totalRuns(), 0);
        QCOMPARE(page(), QStringLiteral("index.htm"));

        // The same link with the right granted runs once, which shows that the right alone made
        // the difference.
        open(QStringLiteral("zhang"), QStringLiteral("'XT_JK'"));
        click(QStringLiteral("ShowForm9203"));
        QCOMPARE(m_runs.value(QStringLiteral("XT_JK")), 1);
    }

    void unknownNumbersDoNothingAndDoNotNavigate()
    {
        open(QStringLiteral("admin"), {});
        // A number with no window, one with a letter in it, none at all, and zeros. Each is still
        // claimed as a window link, so the browser does not try to load it as a page.
        for (const char *address : {"ShowForm1500", "ShowForm12a3", "ShowForm", "ShowForm0000"}) {
            QVERIFY(navigator()->BeforeNavigate(QUrl(QString::fromLatin1(address))));
            click(QString::fromLatin1(address));
        }
        QCOMPARE(totalRuns(), 0);
        QCOMPARE(page(), QStringLiteral("index.htm"));
    }

    void aModuleLinkLoadsItsPage()
    {
        open(QStringLiteral("admin"), {});
        // False leaves the loading to the browser, and the page changes only with the click that
        // follows.
        QVERIFY(!navigator()->BeforeNavigate(QUrl(QStringLiteral("xsgl.htm"))));
        click(QStringLiteral("xsgl.htm"));
        QCOMPARE(page(), QStringLiteral("xsgl.htm"));
        QVERIFY(navigator()->browser()->toPlainText().contains(QStringLiteral("销售出库单")));
        QCOMPARE(totalRuns(), 0);
        // A window link on that page still runs its item.
        click(QStringLiteral("ShowForm2201"));
        QCOMPARE(m_runs.value(QStringLiteral("XS_XSD")), 1);
        QCOMPARE(page(), QStringLiteral("xsgl.htm"));
    }

    void everyWindowNumberNamesAMainMenuItem()
    {
        open(QStringLiteral("admin"), {});
        // A number whose name is missing from the menu would make its link do nothing, so the
        // message gives both the number and the name.
        for (const auto &[number, item] : WindowNumbers())
            QVERIFY2(m_main->menuItem(item), qPrintable(QStringLiteral("%1 %2").arg(number).arg(item)));
    }
};

QTEST_MAIN(NavigatorFormTest)
#include "NavigatorFormTest.moc"
