// The main menu: its tree, the menu rights, the handlers' own item test, the tool buttons and
// shortcuts, the refusals of the account-set and user switches and the refreshes after them.
#include "ui/shell/MainWindowTestSupport.h"

#include "base/MessageRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/ShellModules.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// The commands and submenus under a menu, walked in menu order.
void walk(QMenu *menu, QStringList &commands, QStringList &submenus)
{
    // A submenu's name is added before its own items are walked, so the lists follow the menu from
    // top to bottom: XT_QCJZ is noted first, then ZT_SPKC inside it.
    for (QAction *a : menu->actions()) {
        // Separators are actions too; counted as commands they would spoil the total of 183.
        if (a->isSeparator())
            continue;
        if (a->menu()) {
            submenus << a->objectName();
            walk(a->menu(), commands, submenus);
        } else {
            commands << a->objectName();
        }
    }
}

// The names of the top-level menus and of the submenus are left out. Each action on the menu bar
// must carry a menu, because walk() uses it without a test.
QStringList allCommands(const TFormMain &w)
{
    QStringList commands, submenus;
    for (QAction *top : w.mainMenu()->actions())
        walk(top->menu(), commands, submenus);
    return commands;
}

// Asks the main window's own item test, not the QAction, and keeps the menu order, so callers sort
// before they compare with a list in another order.
QStringList enabledCommands(const TFormMain &w)
{
    QStringList out;
    for (const QString &name : allCommands(w))
        if (w.isItemEnabled(name))
            out << name;
    return out;
}

// The menu whose children hold an item.
QString parentOf(const TFormMain &w, const QString &item)
{
    // An unknown item gives an empty name, as does an item that no menu above it lists.
    QAction *a = w.menuItem(item);
    if (!a)
        return {};
    // Climbs the QObject parents and stops at the nearest menu that really lists the action. KC_TZ
    // therefore gives its submenu BB_KC, not the top menu BB.
    for (QObject *p = a->parent(); p; p = p->parent())
        if (auto *menu = qobject_cast<QMenu *>(p); menu && menu->actions().contains(a))
            return menu->objectName();
    return {};
}

} // namespace

// A bare window with a class of its own, because ShowMdiWindow and FindMdiWindow tell windows
// apart by their type.
class Module : public QWidget {
    Q_OBJECT
public:
    Module()
    {
        setObjectName(QStringLiteral("FormModule"));
        setWindowTitle(QStringLiteral("模块窗口"));
    }
};

// The tests share one program folder and one data module, while the login and the openers are
// global. Each test that builds a main window therefore sets the login first, and replaces openers
// only through ScopedOpener, which puts the earlier ones back.
class MainMenuTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_dm, so the folder is still there when the data module is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The folder is opened before the data module is made; cleanupTestCase() undoes the two in
        // reverse order.
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        // Registers only the shell's own openers. itemsWithoutAWindowStayDisabled() depends on the
        // module windows not being registered here.
        RegisterShellModules();
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    void theMenuHoldsTheTenMenusTheirItemsAndSubmenus()
    {
        SetUser(QStringLiteral("admin"), {});
        TFormMain w(*m_dm);
        QStringList tops;
        for (QAction *top : w.mainMenu()->actions())
            tops << top->objectName();
        // The lists are compared in order, so a moved menu fails as well as a missing one.
        QCOMPARE(tops, (QStringList{"XT", "ZL", "YW", "SP", "BB", "FA", "ZW", "GSP", "FZ", "Help"}));

        QStringList commands, submenus;
        for (QAction *top : w.mainMenu()->actions())
            walk(top->menu(), commands, submenus);
        QCOMPARE(commands.size(), 183);
        // The same number without repeats proves that no two commands share a name; menuItem()
        // looks items up by that name.
        QCOMPARE(QSet<QString>(commands.begin(), commands.end()).size(), 183);
        QCOMPARE(submenus,
                 (QStringList{"XT_QCJZ", "BB_CG", "BB_XS", "BB_KC", "BB_JS", "GSP_GXGL", "GSP_ZLGL1", "GSP_ZLGL2"}));

        // The parent is the nearest menu or submenu, and an empty shortcut means the item must
        // have none.
        struct Expect {
            const char *item;
            const char *caption;
            const char *parent;
            const char *shortcut;
        };
        const Expect expected[] = {
            {"XT_Option", "帐套选项", "XT", ""},
            {"ZT_SPKC", "期初器械库存", "XT_QCJZ", ""},
            {"XT_LockScreen", "屏幕锁定", "XT", "Ctrl+Alt+L"},
            {"CG_RKD", "采购入库单(&R)", "YW", "Ctrl+Alt+R"},
            {"XS_XSD", "销售出库单(&C)", "YW", "Ctrl+Alt+C"},
            {"XS_THD", "销售退货单(&T)", "YW", "Ctrl+Alt+T"},
            {"KC_DBD", "调拨单(&D)", "YW", "Ctrl+Alt+D"},
            {"SP_XTD", "销售退货验收", "SP", ""},
            {"KC_TZ", "器械进销存台帐", "BB_KC", ""},
            {"JS_YSYFKFXB", "应收应付账款分析表", "BB_JS", ""},
            {"CX_FindDJ", "业务单据查找(&F)", "BB", ""},
            {"ZW_KMYEB", "科目余额表(&Y)", "ZW", ""},
            {"GSP_YHJH", "器械养护计划", "GSP_ZLGL1", ""},
            {"GSP_QYZJGQTX", "企业证件过期预警", "GSP_GXGL", ""},
            {"GSP_YJJK", "药监局数据上报接口", "GSP", ""},
            {"FZ_Remind", "提醒事项(&R)", "FZ", ""},
            {"Help_About", "关于软件(&A)", "Help", ""},
        };
        for (const Expect &e : expected) {
            QAction *a = w.menuItem(QLatin1String(e.item));
            QVERIFY2(a, e.item);
            // The captions hold Chinese text and are read as UTF-8; the names and shortcuts are
            // plain ASCII, so Latin-1 is enough for them.
            QCOMPARE(a->text(), QString::fromUtf8(e.caption));
            QCOMPARE(parentOf(w, QLatin1String(e.item)), QLatin1String(e.parent));
            // The portable form reads "Ctrl+Alt+R" on every platform, while the native form may
            // differ. An item without a shortcut gives an empty string.
            QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), QLatin1String(e.shortcut));
        }
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("XT"))->title(), QStringLiteral("系统维护(&X)"));
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("GSP"))->title(), QStringLiteral("GSP管理(&G)"));
    }

    void menuRightsEnableTheItemsWhoseWindowsExist()
    {
        // Every item has an opener here, so the rights alone decide.
        SetUser(QStringLiteral("zhang"), {});
        TFormMain w(*m_dm);
        // A ScopedOpener cannot be copied or moved, so the vector holds pointers. The earlier
        // openers come back when the test ends.
        std::vector<std::unique_ptr<ScopedOpener>> openers;
        for (const QString &item : allCommands(w))
            openers.push_back(std::make_unique<ScopedOpener>(item, [](const MenuCall &) { return 0; }));

        // No rights: every item is disabled, the top-level menus are not.
        w.ApplyRights();
        QVERIFY(enabledCommands(w).isEmpty());
        for (QAction *top : w.mainMenu()->actions())
            QVERIFY(top->isEnabled());

        // The enabled items may be listed in any order, since both sides are sorted before the
        // comparison.
        struct Case {
            const char *login;
            QString rights;
            bool confirmTransfer;
            QStringList enabled;
        };
        // Taken from the menu itself, so the administrator's rows need no change when an item is
        // added.
        const QStringList everything = allCommands(w);
        QStringList allButTransferIn = everything;
        // Without ConfirmTransfer even the administrator lacks the two transfer-in items, which
        // leaves 181 of the 183.
        allButTransferIn.removeAll(QStringLiteral("KC_DRSH"));
        allButTransferIn.removeAll(QStringLiteral("KC_DRYS"));
        // The rights are codes in single quotes, parted by commas. In the first row the text
        // 'KC_TZD' also contains KC_TZ, an item of its own, which must stay disabled.
        const Case cases[] = {
            // A held code never enables an item whose name it begins with.
            {"zhang", QStringLiteral("'KC_TZD'"), false, {"KC_TZD"}},
            {"zhang", QStringLiteral("'JS_YSYFKFXB','XS_XSD'"), false, {"XS_XSD", "JS_YSYFKFXB"}},
            // The transfer-in items need ConfirmTransfer besides the right.
            {"zhang", QStringLiteral("'KC_DRSH','KC_DRYS','KC_DBD'"), false, {"KC_DBD"}},
            {"zhang", QStringLiteral("'KC_DRSH','KC_DRYS','KC_DBD'"), true, {"KC_DBD", "KC_DRSH", "KC_DRYS"}},
            // The administrator in any letter case holds every item.
            {"ADMIN", QString(), true, everything},
            {"Admin", QString(), false, allButTransferIn},
        };
        for (const Case &c : cases) {
            // SetUser() replaces the whole login, so no right is carried over from the row before;
            // ApplyRights() then brings the menu in line with it.
            SetUser(QLatin1String(c.login), c.rights, c.confirmTransfer);
            w.ApplyRights();
            QStringList got = enabledCommands(w);
            QStringList want = c.enabled;
            got.sort();
            want.sort();
            QCOMPARE(got, want);
        }

        // A submenu is enabled by its own right.
        SetUser(QStringLiteral("zhang"), QStringLiteral("'BB_KC','KC_TZ'"));
        w.ApplyRights();
        // BB_KC is a submenu, so its action is asked directly. BB_CG, whose right is not held,
        // must be disabled although it sits in the same top menu.
        QVERIFY(w.menuItem(QStringLiteral("BB_KC"))->isEnabled());
        QVERIFY(!w.menuItem(QStringLiteral("BB_CG"))->isEnabled());
        QVERIFY(w.isItemEnabled(QStringLiteral("KC_TZ")));
    }

    void itemsWithoutAWindowStayDisabled()
    {
        SetUser(QStringLiteral("admin"), {});
        TFormMain w(*m_dm);
        // ApplyRights() is not called here: the window must have the right state as soon as it is
        // built.
        QStringList enabled = enabledCommands(w);
        enabled.sort();
        // What the shell has built; every other item waits for its window.
        QCOMPARE(enabled, (QStringList{"FZ_JSQ", "GSP_YJJK", "Help_About", "Help_Help", "Help_OperationGuide",
                                       "Help_Rjyl", "XT_Protect", "XT_UpdateSoft"}));
        // The administrator holds the right, so only the lack of an opener can disable this item.
        QVERIFY(!w.isItemEnabled(QStringLiteral("CG_RKD")));
        {
            ScopedOpener rkd(QStringLiteral("CG_RKD"), [](const MenuCall &) { return 0; });
            w.ApplyRights();
            QVERIFY(w.isItemEnabled(QStringLiteral("CG_RKD")));
        }
        // The end of the block has put back the earlier state without an opener, and the item must
        // be disabled again.
        w.ApplyRights();
        QVERIFY(!w.isItemEnabled(QStringLiteral("CG_RKD")));
    }

    void aHandlerDoesNothingWhileItsItemIsDisabled()
    {
        QList<QObject *> senders;
        ScopedOpener rkd(QStringLiteral("CG_RKD"), [&](const MenuCall &call) {
            senders << call.sender;
            return 0;
        });
        // The opener exists but the user holds a different right, so the right alone keeps the
        // item disabled.
        SetUser(QStringLiteral("zhang"), QStringLiteral("'XS_XSD'"));
        TFormMain w(*m_dm);
        QAction *button = w.findChild<QAction *>(QStringLiteral("TB_RKD"));
        // The tool button and the shortcut are actions of their own, apart from the menu item, so
        // each way in has to be tried.
        QAction *shortcut = w.findChild<QAction *>(QStringLiteral("Action_RKD"));
        QVERIFY(button && shortcut);

        // Called by another window, by the tool button and by the shortcut: nothing happens.
        w.CG_RKDClick();
        button->trigger();
        shortcut->trigger();
        w.menuItem(QStringLiteral("CG_RKD"))->trigger();
        QVERIFY(senders.isEmpty());

        SetUser(QStringLiteral("zhang"), QStringLiteral("'CG_RKD'"));
        w.ApplyRights();
        w.CG_RKDClick();
        button->trigger();
        shortcut->trigger();
        // Each call ran once and passed on its own sender: none for the direct call, otherwise the
        // action that was triggered.
        QCOMPARE(senders, (QList<QObject *>{nullptr, button, shortcut}));
    }

    void theToolButtonsRunTheirItems()
    {
        SetUser(QStringLiteral("admin"), {});
        TFormMain w(*m_dm);
        QStringList ran;
        std::vector<std::unique_ptr<ScopedOpener>> openers;
        // The item is captured by value because the opener is called after the loop has moved on.
        // A button without an item gets no opener.
        for (const MainToolButton &b : MainToolButtons())
            if (!b.item.isEmpty())
                openers.push_back(std::make_unique<ScopedOpener>(b.item, [&ran, item = b.item](const MenuCall &) {
                    ran << item;
                    return 0;
                }));
        // Must follow the registration, or the items that had no opener would stay disabled and
        // their buttons would run nothing.
        w.ApplyRights();
        QStringList hints;
        for (const MainToolButton &b : MainToolButtons()) {
            QAction *a = w.findChild<QAction *>(b.name);
            QVERIFY2(a, qPrintable(b.name));
            hints << a->toolTip();
            if (!b.item.isEmpty())
                a->trigger();
        }
        QCOMPARE(hints, (QStringList{"采购入库单", "销售出库单", "调拨单", "库存明细", "科目余额表", "器械资料",
                                     "数据接口", "计算器", "数据备份", "打印机设置", "帮助", "退出"}));
        // Eleven items for twelve hints: the last button, 退出, has no item and is not triggered.
        QCOMPARE(ran, (QStringList{"CG_RKD", "XS_XSD", "KC_DBD", "KC_KCMX", "ZW_KMYEB", "ZL_SPZL", "XT_JK", "FZ_JSQ",
                                   "XT_Backup", "XT_PrinterSetup", "Help_Help"}));
    }

    void switchingIsRefusedWhileTwoWindowsAreOpen()
    {
        int switches = 0, relogins = 0;
        ScopedOpener change(QStringLiteral("XT_ChangeZT"), [&](const MenuCall &) {
            ++switches;
            return 0;
        });
        ScopedOpener relogin(QStringLiteral("XT_ReLogin"), [&](const MenuCall &) {
            ++relogins;
            return 0;
        });
        // Opens a real MDI child, so that the window count rises; the navigator is the first
        // window and this one the second.
        ScopedOpener module(QStringLiteral("ZL_BM"), [](const MenuCall &) {
            ShowMdiWindow<Module>();
            return 0;
        });
        SetUser(QStringLiteral("admin"), {});
        SaidRecorder said;
        TFormMain w(*m_dm);
        w.show();
        w.OpenNavigator();
        w.ZL_BMClick();
        QCOMPARE(w.openWindowCount(), 2);

        w.XT_ChangeZTClick();
        w.XT_ReLoginClick();
        QCOMPARE(switches, 0);
        QCOMPARE(relogins, 0);
        QCOMPARE(said.texts(),
                 (QStringList{"[切换帐套]前，请先关闭所有已打开的窗口!", "[切换用户]前，请先关闭所有已打开的窗口!"}));
        QCOMPARE(said.said[0].caption, QStringLiteral("提示"));
        QCOMPARE(said.said[0].kind, MessageKind::Warning);

        // With only the navigator page open both run.
        FindMdiWindow<Module>()->close();
        // Closing only schedules the window for deletion; this frees it before the windows are
        // counted.
        FlushDeletes();
        QCOMPARE(w.openWindowCount(), 1);
        w.XT_ChangeZTClick();
        w.XT_ReLoginClick();
        QCOMPARE(switches, 1);
        QCOMPARE(relogins, 1);
        // Still the two refusals from before, so the allowed switches said nothing.
        QCOMPARE(said.said.size(), 2);
    }

    void theMainWindowRefreshesAfterTheSwitchesAndTheUserSwitch()
    {
        // A real login is needed, because the end of the test checks that the account set's
        // connection has been closed.
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        // Stands in for the dialog: it changes the login and reports success, and the main window
        // must then show the new name. This opener is replaced again below; the locals are
        // destroyed in reverse order, so the original one comes back last.
        ScopedOpener change(QStringLiteral("XT_ChangeZT"), [](const MenuCall &) {
            CurrentLogin().ZTName = QStringLiteral("第二帐套");
            return kSwitchDone;
        });
        ScopedOpener relogin(QStringLiteral("XT_ReLogin"), [](const MenuCall &) {
            LoginContext &ctx = CurrentLogin();
            ctx.UserLoginName = QStringLiteral("li");
            ctx.UserDisplayName = QStringLiteral("李四");
            // XT_ChangeZT is granted because the last step calls its handler again, which would do
            // nothing without the right. XT_Protect and XT_ReLogin are left out to show that the
            // menu follows the new user.
            ctx.UserQX_CD = QStringLiteral("'XT_ChangeZT','Help_About'");
            return int(QDialog::Accepted);
        });
        TFormMain w(*m_dm);
        w.show();
        QVERIFY(w.isItemEnabled(QStringLiteral("XT_Protect")));

        w.XT_ChangeZTClick();
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel0"))->text(), QStringLiteral("帐套名称：第二帐套"));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("演示医疗器械有限公司专用")));

        w.XT_ReLoginClick();
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel1"))->text(), QStringLiteral("操作员:李四"));
        QVERIFY(w.isItemEnabled(QStringLiteral("Help_About")));
        QVERIFY(!w.isItemEnabled(QStringLiteral("XT_Protect")));
        QVERIFY(!w.isItemEnabled(QStringLiteral("XT_ReLogin")));

        // A switch begun and not finished ends the program without the backup question.
        ScopedOpener unfinished(QStringLiteral("XT_ChangeZT"), [](const MenuCall &) { return kSwitchUnfinished; });
        // No answers are scripted, as no question may be asked.
        ScriptedPrompts prompts;
        w.XT_ChangeZTClick();
        QVERIFY(!w.isVisible());
        QVERIFY(prompts.asked.isEmpty());
        QVERIFY(!w.isItemEnabled(QStringLiteral("XT_Backup")));
        QVERIFY(!m_dm->MainConnection().isOpen());
    }

    void theUpdateAsksAndHandsOffWhenTheWindowCloses()
    {
        SetUser(QStringLiteral("admin"), {});
        TFormMain w(*m_dm);
        w.show();
        {
            ScriptedPrompts prompts({IdNo});
            w.XT_UpdateSoftClick(w.menuItem(QStringLiteral("XT_UpdateSoft")));
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？"));
            QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示"));
            // No is the default button, so confirming without a choice does not start the update.
            QCOMPARE(mb::defaultButton(prompts.asked[0].flags), IdNo);
            QVERIFY(!w.updateOnClose());
            QVERIFY(w.isVisible());
        }
        {
            // Yes: the flag is set and the window asked to close (the backup question is
            // cancelled here, so it stays).
            ScriptedPrompts prompts({IdYes, IdCancel});
            w.XT_UpdateSoftClick();
            // The first answer accepts the update and the second goes to the backup question that
            // closing the window raises.
            QCOMPARE(prompts.asked.size(), 2);
            QCOMPARE(prompts.asked[1].text, QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"));
            // Cancelling the close does not take the flag back.
            QVERIFY(w.updateOnClose());
            QVERIFY(w.isVisible());
        }
        // Both are switched off before the window is destroyed, so that neither the update nor the
        // backup question is left pending.
        w.setUpdateOnClose(false);
        w.setBackupEnabled(false);
    }

    void theManualAndTheToolsComeFromTheSettings()
    {
        CurrentBranding().ProductTitle = QStringLiteral("医疗器械管理系统");
        CurrentBranding().TitleLabel = QStringLiteral("GSP版");
        // No separator is added between the two parts, so ProgramFolder() must end with one.
        QCOMPARE(ManualPath(), ProgramFolder() + QStringLiteral("医疗器械管理系统操作手册-GSP版.doc"));
        // The calculator beside the program, else one on the path; none here.
        const QByteArray path = qgetenv("PATH");
        // Emptied so that a calculator installed on the test machine cannot be found; the old
        // value is put back below.
        qputenv("PATH", QByteArray());
        QCOMPARE(CalculatorPath(), QString());
        {
            // An empty file is enough, since only its presence counts; the end of the block closes
            // it.
            QFile calc(ProgramFolder() + QStringLiteral("Calc.exe"));
            QVERIFY(calc.open(QIODevice::WriteOnly));
        }
        QCOMPARE(CalculatorPath(), ProgramFolder() + QStringLiteral("Calc.exe"));
        QFile::remove(ProgramFolder() + QStringLiteral("Calc.exe"));
        qputenv("PATH", path);
        QCOMPARE(UploadToolPath(), ProgramFolder() + QStringLiteral("UploadData.exe"));
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("CalculatorPath"),
                                 QStringLiteral("/usr/bin/true"));
        // Calc.exe has been removed by now, so this path can only come from the setting.
        QCOMPARE(CalculatorPath(), QStringLiteral("/usr/bin/true"));
        DefaultIni().deleteKey(QStringLiteral("Public"), QStringLiteral("CalculatorPath"));
        // A missing program or document fails without a message.
        SaidRecorder said;
        QVERIFY(!StartProgram(UploadToolPath()));
        QVERIFY(!OpenDocument(ManualPath()));
        QVERIFY(said.said.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared, between initTestCase() and cleanupTestCase().
QTEST_MAIN(MainMenuTest)
#include "MainMenuTest.moc"
