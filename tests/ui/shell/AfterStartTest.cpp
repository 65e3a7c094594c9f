// The post-start actions: the getting-started guide before the reminders, each only when its
// setting and its item allow, the dialogs of the menu freed at once, and the GSP maintenance
// prompts on their day of the month.
#include "ui/shell/MainWindowTestSupport.h"

#include "base/MessageRoutines.h"
#include "ui/shell/MainForm.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {
// The dialogs are built by registered factories and hold no pointer to the test, so they write
// their names to this shared log. Entries stand in the order of the exec() calls, which lets a
// test prove what came first.
QStringList &shown()
{
    static QStringList log;
    return log;
}
// Counts live NotingDialog objects: up in the constructor, down in the destructor. cleanup()
// expects 0, so a dialog that outlives its test is reported there.
int &alive()
{
    static int n = 0;
    return n;
}
} // namespace

// A dialog that notes when it is shown modally instead of waiting for the user.
class NotingDialog : public QDialog {
    Q_OBJECT
public:
    NotingDialog(QWidget *owner, QString name) : QDialog(owner), m_name(std::move(name)) { ++alive(); }
    ~NotingDialog() override { --alive(); }
    // Returns Accepted at once and starts no event loop, so a test runs through without a user.
    // exec() is virtual, so a call through a QDialog pointer lands here too.
    int exec() override
    {
        shown() << m_name;
        return QDialog::Accepted;
    }

private:
    QString m_name;
};

class AfterStartTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;
    std::unique_ptr<ScopedOpener> m_guide;
    std::unique_ptr<ScopedOpener> m_remind;
    QStringList m_opened;
    // Openers for the two maintenance windows. Clearing the vector destroys them, which
    // theMaintenancePromptsComeOnTheirDay() uses to make the windows count as not built.
    std::vector<std::unique_ptr<ScopedOpener>> m_lists;

    // The stored value has the reverse sense of its key: true under ShowOperationGuide keeps the
    // guide away. settings(false, true) therefore lets both dialogs come.
    void settings(bool guideHidden, bool remind)
    {
        DefaultIni().writeBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), guideHidden);
        DefaultIni().writeBool(QStringLiteral("Remind"), QStringLiteral("Show"), remind);
    }

    // Each prompt has its own switch and its own day, which is matched with the day of the month
    // of WorkingDate.
    void gsp(bool plan, int planDay, bool repair, int repairDay)
    {
        DefaultIni().writeBool(QStringLiteral("GSP"), QStringLiteral("ExecutePlan"), plan);
        DefaultIni().writeInteger(QStringLiteral("GSP"), QStringLiteral("Plan_Alert_Days"), planDay);
        DefaultIni().writeBool(QStringLiteral("GSP"), QStringLiteral("ExecuteRepair"), repair);
        DefaultIni().writeInteger(QStringLiteral("GSP"), QStringLiteral("Repair_Alert_Days"), repairDay);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
    }

    // Starts each test from a quiet state, with the guide hidden and the reminders and both
    // prompts switched off, so a test turns on just what it examines. The fixed working date keeps
    // the results independent of the day of the run.
    void init()
    {
        shown().clear();
        m_opened.clear();
        RegisterDeferredDialog(QStringLiteral("Help_OperationGuide"), [](QWidget *owner) -> QDialog * {
            return new NotingDialog(owner, QStringLiteral("guide"));
        });
        RegisterDeferredDialog(QStringLiteral("FZ_Remind"), [](QWidget *owner) -> QDialog * {
            return new NotingDialog(owner, QStringLiteral("remind"));
        });
        // item is captured by value because the loop variable is gone by the time the opener runs.
        for (const QString &item : {QStringLiteral("GSP_YHJH"), QStringLiteral("GSP_YHJL")})
            m_lists.push_back(std::make_unique<ScopedOpener>(item, [this, item](const MenuCall &) {
                m_opened << item;
                return 0;
            }));
        settings(true, false);
        gsp(false, 1, false, 1);
        SetUser(QStringLiteral("admin"), {});
        CurrentLogin().WorkingDate = QDate(2026, 4, 15);
    }

    void cleanup()
    {
        UnregisterModule(QStringLiteral("Help_OperationGuide"));
        UnregisterModule(QStringLiteral("FZ_Remind"));
        m_lists.clear();
        // The main window of a test is a local and is destroyed before this runs, so a dialog
        // still counted here has outlived it.
        QCOMPARE(alive(), 0);
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    void theGuideShowsBeforeTheRemindersAndBothAreFreed()
    {
        settings(false, true);
        TFormMain w(*m_dm);
        w.AfterStart();
        QCOMPARE(shown(), (QStringList{"guide", "remind"}));
        QVERIFY(w.isVisible());
        QVERIFY(!DeferredDialog(QStringLiteral("Help_OperationGuide")));
        QVERIFY(!DeferredDialog(QStringLiteral("FZ_Remind")));
        // The actions run once.
        w.AfterStart();
        QCOMPARE(shown().size(), 2);
        w.setBackupEnabled(false);
    }

    void eachWindowOpensOnlyWhenItsSettingAndItemAllow()
    {
        // rights is a list of quoted item names separated by commas. The cases log in as zhang
        // because admin gets both dialogs even with an empty list, as the test above shows.
        struct Case {
            bool guideHidden;
            bool remind;
            QString rights;
            QStringList expected;
        };
        const Case cases[] = {
            {true, true, QStringLiteral("'Help_OperationGuide','FZ_Remind'"), {"remind"}},
            {false, false, QStringLiteral("'Help_OperationGuide','FZ_Remind'"), {"guide"}},
            // Without the items' rights neither opens.
            {false, true, QString(), {}},
            {false, true, QStringLiteral("'FZ_Remind'"), {"remind"}},
        };
        // The actions run once per main window, so each case builds a new one, after its settings
        // and user are in place.
        for (const Case &c : cases) {
            shown().clear();
            settings(c.guideHidden, c.remind);
            SetUser(QStringLiteral("zhang"), c.rights);
            TFormMain w(*m_dm);
            w.AfterStart();
            QCOMPARE(shown(), c.expected);
            w.setBackupEnabled(false);
        }
        // A window that is not built yet is not shown either.
        UnregisterModule(QStringLiteral("FZ_Remind"));
        shown().clear();
        settings(false, true);
        SetUser(QStringLiteral("admin"), {});
        TFormMain w(*m_dm);
        w.AfterStart();
        // The reminder is switched on and the user is admin, so the removed registration alone
        // keeps it away. The guide still opens, so one absent dialog does not stop the other.
        QCOMPARE(shown(), QStringList{"guide"});
    }

    void fromTheMenuTheDialogShowsAndIsFreedAtOnce()
    {
        TFormMain w(*m_dm);
        QAction *item = w.menuItem(QStringLiteral("FZ_Remind"));
        w.FZ_RemindClick(item);
        QCOMPARE(shown(), QStringList{"remind"});
        // Checked while w still exists, so the dialog was freed by the click itself and not as a
        // child of the window.
        QCOMPARE(alive(), 0);
        w.FZ_RemindClick(item);
        QCOMPARE(shown(), (QStringList{"remind", "remind"}));
        // Without a sender it is only created and kept.
        w.FZ_RemindClick();
        // The count stays at 2 because this call did not run exec(), while the lookup below finds
        // the created dialog.
        QCOMPARE(shown().size(), 2);
        QVERIFY(DeferredDialog(QStringLiteral("FZ_Remind")));
        delete DeferredDialog(QStringLiteral("FZ_Remind")).data();
    }

    void theMaintenancePromptsComeOnTheirDay()
    {
        gsp(true, 15, true, 15);
        {
            // The answers are used in the order of the questions: Yes for the plan, No for the
            // repair. That is why m_opened later holds GSP_YHJH alone.
            ScriptedPrompts prompts({IdYes, IdNo});
            TFormMain w(*m_dm);
            w.AfterStart();
            QCOMPARE(prompts.asked.size(), 2);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("今天该制作养护计划了，您打算现在开始制作吗?"));
            QCOMPARE(prompts.asked[1].text, QStringLiteral("今天该做器械养护了，您打算现在开始养护吗?"));
            for (const auto &a : prompts.asked) {
                QCOMPARE(a.caption, QStringLiteral("提示："));
                QCOMPARE(mb::icon(a.flags), mb::IconQuestion);
                QCOMPARE(mb::defaultButton(a.flags), IdNo);
            }
            QCOMPARE(m_opened, QStringList{"GSP_YHJH"});
        }
        struct Case {
            bool plan;
            int planDay;
            bool repair;
            int repairDay;
            QDate today;
            int asked;
        };
        // The first case sets the days just before and just after the 15th, so a near miss on
        // either side asks nothing. In the last, 31 May matches the plan's day 31, but the repair
        // is switched off, which leaves one question.
        const Case cases[] = {
            {true, 14, true, 16, QDate(2026, 4, 15), 0},
            {false, 15, false, 15, QDate(2026, 4, 15), 0},
            // Day 31 never comes in a month of 30 days.
            {true, 31, true, 31, QDate(2026, 4, 30), 0},
            {true, 31, false, 31, QDate(2026, 5, 31), 1},
        };
        for (const Case &c : cases) {
            gsp(c.plan, c.planDay, c.repair, c.repairDay);
            CurrentLogin().WorkingDate = c.today;
            ScriptedPrompts prompts({IdNo, IdNo});
            TFormMain w(*m_dm);
            w.AfterStart();
            QCOMPARE(prompts.asked.size(), c.asked);
        }
        // Without the window built the question is not asked.
        m_lists.clear();
        gsp(true, 15, true, 15);
        // The date matches both days again, so the removed openers are the one reason left for
        // asking nothing.
        CurrentLogin().WorkingDate = QDate(2026, 4, 15);
        ScriptedPrompts prompts;
        TFormMain w(*m_dm);
        w.AfterStart();
        QVERIFY(prompts.asked.isEmpty());
    }

    void theActionsOfOtherModulesRunAfterwards()
    {
        int ran = 0;
        // The list is static and shared by the main windows, so the action is added before the
        // window is started. The second AfterStart() must leave ran at 1.
        TFormMain::PostStartActions().append([&ran]() { ++ran; });
        TFormMain w(*m_dm);
        w.AfterStart();
        w.AfterStart();
        QCOMPARE(ran, 1);
        // The lambda holds a reference to the local ran, so it must leave the shared list before
        // this function returns.
        TFormMain::PostStartActions().clear();
    }
};

QTEST_MAIN(AfterStartTest)
#include "AfterStartTest.moc"
