// The module window contract: one MDI child per class held in its window variable, its tab on
// the page control, placement, activation through the tabs, the tab chosen when a window
// closes, and the navigator page on the first tab.
#include "ui/shell/MainWindowTestSupport.h"

#include "ui/kit/MdiChild.h"
#include "ui/shell/MainForm.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// Module windows of three classes; the second and third share a caption.
class FormAlpha : public QWidget {
    Q_OBJECT
public:
    FormAlpha()
    {
        setObjectName(QStringLiteral("FormAlpha"));
        setWindowTitle(QStringLiteral("采购入库单"));
        resize(300, 200);
        ++created;
        auto *exit = new QPushButton(QStringLiteral("退出"), this);
        exit->setObjectName(QStringLiteral("btExit"));
        connect(exit, &QPushButton::clicked, this, &QWidget::close);
    }
    static inline int created = 0;
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose)
            event->ignore();
    }
};

class FormBeta : public QWidget {
    Q_OBJECT
public:
    FormBeta()
    {
        setObjectName(QStringLiteral("FormBeta"));
        setWindowTitle(QStringLiteral("同名窗口"));
    }
};

class FormGamma : public QWidget {
    Q_OBJECT
public:
    FormGamma()
    {
        setObjectName(QStringLiteral("FormGamma"));
        setWindowTitle(QStringLiteral("同名窗口"));
    }
};

class MdiWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    std::unique_ptr<TFormMain> m_main;

    MdiPageControl *pc() const { return m_main->pageControl(); }
    QMdiSubWindow *activeFrame() const { return m_main->mdiArea()->activeSubWindow(); }

    // The user picks a tab.
    void pick(int index) { pc()->setCurrentIndex(index); }

    void closeWindow(QWidget *w)
    {
        MdiFrameOf(w)->close();
        FlushDeletes();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        RegisterModuleWindow<FormAlpha>(QStringLiteral("CG_RKD"));
        RegisterModuleWindow<FormBeta>(QStringLiteral("XS_XSD"));
        RegisterModuleWindow<FormGamma>(QStringLiteral("KC_DBD"));
        // The approval centre's pattern: one window of a class per document kind.
        RegisterModuleWindow<FormBeta>(
            QStringLiteral("SP_DHD"), [] { return new FormBeta; }, QStringLiteral("DHD"));
        RegisterModuleWindow<FormBeta>(
            QStringLiteral("SP_XDD"), [] { return new FormBeta; }, QStringLiteral("XDD"));
    }

    void init()
    {
        SetUser(QStringLiteral("admin"), {});
        m_main = std::make_unique<TFormMain>(*m_dm);
        m_main->resize(1000, 700);
        m_main->show();
        m_main->OpenNavigator();
        FormAlpha::created = 0;
    }

    void cleanup()
    {
        m_main->setBackupEnabled(false);
        m_main.reset();
        FlushDeletes();
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    void theFirstTabBelongsToTheNavigatorPage()
    {
        QCOMPARE(pc()->count(), 1);
        QCOMPARE(pc()->pageName(0), QStringLiteral("TabSheet1"));
        QCOMPARE(pc()->tabText(0), QStringLiteral("导航窗口"));
        QVERIFY(m_main->navigator());
        QCOMPARE(pc()->pageTag(0), reinterpret_cast<quintptr>(m_main->navigator()));
        QCOMPARE(m_main->openWindowCount(), 1);
    }

    void openingAModuleTwiceShowsTheSameWindowAndOneTab()
    {
        m_main->CG_RKDClick();
        FormAlpha *first = FindMdiWindow<FormAlpha>();
        QVERIFY(first);
        m_main->XS_XSDClick();
        QCOMPARE(pc()->currentIndex(), 2);

        m_main->CG_RKDClick();
        QCOMPARE(FindMdiWindow<FormAlpha>(), first);
        QCOMPARE(FormAlpha::created, 1);
        QCOMPARE(pc()->pageNames(), (QStringList{"TabSheet1", "ts_FormAlpha", "ts_FormBeta"}));
        QCOMPARE(pc()->tabText(1), QStringLiteral("采购入库单"));
        QCOMPARE(pc()->pageTag(1), reinterpret_cast<quintptr>(first));
        // Showing it again made its tab the active one and the window the active child.
        QCOMPARE(pc()->currentIndex(), 1);
        QCOMPARE(activeFrame(), MdiFrameOf(first));

        // Placed "F": at the top left, the main window's width and FH high.
        const MdiMeasures m = CurrentMdiMeasures();
        QCOMPARE(MdiFrameOf(first)->geometry(), QRect(0, 0, m.W, m.FH));
        QCOMPARE(m.FH, m.H - m.T - m_main->statusBar()->height() - 4);
    }

    void closingAWindowRemovesItsTabAndClearsItsVariable()
    {
        m_main->CG_RKDClick();
        FormAlpha *first = FindMdiWindow<FormAlpha>();
        QPointer<FormAlpha> guard(first);
        QVERIFY(MdiFrameOf(first)->close());
        // Cleared at once, before the window is freed.
        QVERIFY(!FindMdiWindow<FormAlpha>());
        QCOMPARE(pc()->count(), 1);
        FlushDeletes();
        QVERIFY(guard.isNull());
        QVERIFY(!FindMdiWindow<FormAlpha>());
        QCOMPARE(pc()->pageNames(), QStringList{"TabSheet1"});
        QCOMPARE(pc()->currentIndex(), 0);

        // Opening it again creates a new window with a new tab at the end.
        m_main->XS_XSDClick();
        m_main->CG_RKDClick();
        QCOMPARE(FormAlpha::created, 2);
        QCOMPARE(pc()->pageNames(), (QStringList{"TabSheet1", "ts_FormBeta", "ts_FormAlpha"}));

        // The window's own exit button closes it the same way.
        QPointer<FormAlpha> second(FindMdiWindow<FormAlpha>());
        QTest::mouseClick(second->findChild<QPushButton *>(QStringLiteral("btExit")), Qt::LeftButton);
        FlushDeletes();
        QVERIFY(second.isNull());
        QVERIFY(!FindMdiWindow<FormAlpha>());
        QCOMPARE(pc()->pageNames(), (QStringList{"TabSheet1", "ts_FormBeta"}));

        // A window that refuses to close keeps its tab and its variable.
        m_main->CG_RKDClick();
        FindMdiWindow<FormAlpha>()->refuseClose = true;
        QVERIFY(!MdiFrameOf(FindMdiWindow<FormAlpha>())->close());
        FlushDeletes();
        QVERIFY(FindMdiWindow<FormAlpha>());
        QCOMPARE(pc()->count(), 3);
        FindMdiWindow<FormAlpha>()->refuseClose = false;
    }

    void theTabLeftOfTheActiveOneIsChosenNeverOneBeforeTheFirst()
    {
        m_main->CG_RKDClick();
        m_main->XS_XSDClick();
        m_main->KC_DBDClick();
        QCOMPARE(pc()->count(), 4);

        // The only-visible case of the rule: closing the active window selects the tab left of it
        // and shows that window.
        closeWindow(FindMdiWindow<FormGamma>());
        QCOMPARE(pc()->currentIndex(), 2);
        QCOMPARE(activeFrame(), MdiFrameOf(FindMdiWindow<FormBeta>()));

        // Closing a window while a tab to its left is active moves the active tab one further left.
        pick(1);
        QCOMPARE(activeFrame(), MdiFrameOf(FindMdiWindow<FormAlpha>()));
        MdiWindowVariable(MdiSlotOf<FormBeta>())->close();
        FlushDeletes();
        QCOMPARE(pc()->pageNames(), (QStringList{"TabSheet1", "ts_FormAlpha"}));
        QCOMPARE(pc()->currentIndex(), 0);

        // While the first tab is active the first tab stays active.
        m_main->XS_XSDClick();
        pick(0);
        QCOMPARE(activeFrame(), MdiFrameOf(m_main->navigator()));
        RemoveMdiTab(FindMdiWindow<FormBeta>());
        QCOMPARE(pc()->currentIndex(), 0);
        QCOMPARE(pc()->pageNames(), (QStringList{"TabSheet1", "ts_FormAlpha"}));

        // Closing the only module window (its tab active) activates the navigator's tab.
        closeWindow(FindMdiWindow<FormBeta>());
        pick(1);
        closeWindow(FindMdiWindow<FormAlpha>());
        QCOMPARE(pc()->pageNames(), QStringList{"TabSheet1"});
        QCOMPARE(pc()->currentIndex(), 0);
        QCOMPARE(activeFrame(), MdiFrameOf(m_main->navigator()));
    }

    void tabsAndWindowsActivateEachOther()
    {
        m_main->CG_RKDClick();
        m_main->XS_XSDClick();
        pick(1);
        QCOMPARE(activeFrame(), MdiFrameOf(FindMdiWindow<FormAlpha>()));
        // Activating a window brings its tab forward.
        m_main->mdiArea()->setActiveSubWindow(MdiFrameOf(FindMdiWindow<FormBeta>()));
        QCOMPARE(pc()->currentIndex(), 2);
        // A minimised window comes back when its tab is picked.
        MdiFrameOf(FindMdiWindow<FormAlpha>())->showMinimized();
        pick(1);
        QVERIFY(!MdiFrameOf(FindMdiWindow<FormAlpha>())->isMinimized());

        // Two windows with the same caption: activating either selects the later tab.
        m_main->KC_DBDClick();
        QCOMPARE(pc()->count(), 4);
        pick(0);
        ActivateMdiTab(FindMdiWindow<FormBeta>());
        QCOMPARE(pc()->currentIndex(), 3);
    }

    void oneWindowPerKeyOfAKeyedClass()
    {
        m_main->SP_DHDClick();
        m_main->SP_XDDClick();
        m_main->SP_DHDClick();
        QVERIFY(FindMdiWindow<FormBeta>(QStringLiteral("DHD")));
        QVERIFY(FindMdiWindow<FormBeta>(QStringLiteral("XDD")));
        QVERIFY(FindMdiWindow<FormBeta>(QStringLiteral("DHD")) != FindMdiWindow<FormBeta>(QStringLiteral("XDD")));
        QVERIFY(!FindMdiWindow<FormBeta>());
        QCOMPARE(pc()->count(), 3);
    }

    void theNavigatorTabReopensTheNavigatorAndHidesTheModules()
    {
        m_main->CG_RKDClick();
        m_main->XS_XSDClick();
        // The navigator's window closed: a left click on its tab opens it again and hides the others.
        QPointer<QWidget> oldNavigator(m_main->navigator());
        delete MdiFrameOf(m_main->navigator());
        QVERIFY(!m_main->navigator());
        pick(0);
        m_main->PcMouseUp(Qt::RightButton);
        QVERIFY(!m_main->navigator());
        m_main->PcMouseUp(Qt::LeftButton);
        QVERIFY(m_main->navigator());
        QVERIFY(MdiFrameOf(m_main->navigator())->isVisible());
        QVERIFY(!MdiFrameOf(FindMdiWindow<FormAlpha>())->isVisible());
        QVERIFY(!MdiFrameOf(FindMdiWindow<FormBeta>())->isVisible());
        QCOMPARE(pc()->pageTag(0), reinterpret_cast<quintptr>(m_main->navigator()));
        // The navigator's tab stays when its window leaves it.
        RemoveMdiTab(m_main->navigator());
        QCOMPARE(pc()->pageNames(), (QStringList{"TabSheet1", "ts_FormAlpha", "ts_FormBeta"}));
        QCOMPARE(pc()->pageTag(0), quintptr(0));
        QCOMPARE(pc()->currentIndex(), 0);
        pc()->setPageTag(0, m_main->navigator());
        // With the navigator open a click does not open another.
        QWidget *navigator = m_main->navigator();
        m_main->PcMouseUp(Qt::LeftButton);
        QCOMPARE(m_main->navigator(), navigator);
        // Picking a module tab shows the hidden window again.
        pick(2);
        QVERIFY(MdiFrameOf(FindMdiWindow<FormBeta>())->isVisible());
        QCOMPARE(activeFrame(), MdiFrameOf(FindMdiWindow<FormBeta>()));
        // The start page fills the MDI area.
        QCOMPARE(MdiFrameOf(navigator)->geometry(), m_main->mdiArea()->viewport()->rect());
    }

    void placementStyles()
    {
        m_main->CG_RKDClick();
        QWidget *w = FindMdiWindow<FormAlpha>();
        QMdiSubWindow *frame = MdiFrameOf(w);
        frame->resize(301, 201);
        const MdiMeasures m = CurrentMdiMeasures();
        PlaceMdiChild(w, QStringLiteral("C"), QStringLiteral("H"));
        QCOMPARE(frame->pos(), QPoint((m.W - 301) / 2, (m.H - 201) / 2 - m.T));
        PlaceMdiChild(w, QStringLiteral("L"), QStringLiteral("H"));
        QCOMPARE(frame->pos(), QPoint((m.W - 301) / 2, 0));
        frame->move(40, 50);
        PlaceMdiChild(w, QStringLiteral("X"), QStringLiteral("H"));
        QCOMPARE(frame->pos(), QPoint(40, 50));
        PlaceMdiChild(w, QStringLiteral("LT"), QStringLiteral("H"));
        QCOMPARE(frame->geometry(), QRect(0, 0, 301, 201));
        QVERIFY(!(frame->windowFlags() & Qt::FramelessWindowHint));
        PlaceMdiChild(w, QStringLiteral("LT"), QStringLiteral("N"));
        QVERIFY(frame->windowFlags() & Qt::FramelessWindowHint);
        // A window that is not an MDI child is left alone.
        QWidget loose;
        loose.move(7, 8);
        PlaceMdiChild(&loose, QStringLiteral("F"), QStringLiteral("N"));
        AddMdiTab(&loose);
        QCOMPARE(loose.pos(), QPoint(7, 8));
        QCOMPARE(pc()->count(), 2);
    }
};

QTEST_MAIN(MdiWindowsTest)
#include "MdiWindowsTest.moc"
