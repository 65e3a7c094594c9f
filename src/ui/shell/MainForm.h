#pragma once

#include "context/CloseQuery.h"
#include "ui/shell/MainMenu.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QToolBar;

namespace meddesk {

class MdiPageControl;
class TFormDM;

// The main window: an MDI frame. The top panel holds the main menu, the tool bar and the page
// control Pc, whose first tab belongs to the navigator page and whose further tabs mirror the
// open module windows; the status bar shows account set, operator, computer and accounting
// period. Every main-menu item runs its handler (<item>Click), which does nothing while the
// item is disabled; an item is enabled by the user's menu rights once a window is registered
// for it (ModuleRegistry.h). Closing first asks every open module window its own leave question
// (a window that refuses keeps the program running, in front), then the close query (backup or
// exit question), then
// writes the exit row of the system log, writes out the updater and its settings, closes the
// data module and, when an update was asked for, starts the updater.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(TFormDM &dm, QWidget *parent = nullptr);
    ~TFormMain() override;

    static TFormMain *instance();

    QMdiArea *mdiArea() const { return MdiArea; }
    MdiPageControl *pageControl() const { return Pc; }
    QMenuBar *mainMenu() const { return MainMenu; }

    // Window caption, status bar and the caption of XT_ZTQY from the login context; writes
    // "进入系统(后台)".
    void ShowCaptions();

    // Enables every menu item by the user's menu rights (the top-level menus stay enabled).
    void ApplyRights();
    // The walk ApplyRights uses: each child item but separators is enabled when the rights text
    // holds its quoted name (every item for the administrator) and, for a command, when a window
    // is registered for it; submenus are walked in turn.
    static void ApplyMenuRights(QMenu *parent, const QString &rights);

    // The menu item of a component name (commands and submenus), or null.
    QAction *menuItem(const QString &name) const;
    bool isItemEnabled(const QString &name) const;

    // The handler of every menu item: does nothing while the item is disabled; otherwise runs
    // the item's opener and the main window's refresh after it. `sender` is null when another
    // window calls.
    void ItemClick(const QString &item, QObject *sender = nullptr);
    // One handler per menu item, <item>Click, callable with no sender.
    // clang-format off
#define MEDDESK_MENU_HANDLER(name, caption, keys) \
    void name##Click(QObject *sender = nullptr) { ItemClick(QStringLiteral(#name), sender); }
#define MEDDESK_MENU_NONE(...)
    MEDDESK_MAIN_MENU(MEDDESK_MENU_NONE, MEDDESK_MENU_NONE, MEDDESK_MENU_NONE, MEDDESK_MENU_HANDLER, MEDDESK_MENU_NONE)
#undef MEDDESK_MENU_HANDLER
#undef MEDDESK_MENU_NONE
    // clang-format on
    // The exit button: closes the main window.
    void TB_ExitClick();

    // (Re)opens the navigator page on the first tab; every module window is hidden.
    void OpenNavigator();
    QWidget *navigator() const { return m_navigator; }
    // Creates the navigator page; without one the first tab holds an empty start page.
    static std::function<QWidget *(QWidget *owner)> &NavigatorFactory();

    // The tab strip: a tab picked shows its window; a left click while the first tab is active
    // (or none is) and the navigator is closed opens it again.
    void PcChange(int index);
    void PcMouseUp(Qt::MouseButton button);

    // The windows open inside the main window, the navigator page counting as one.
    int openWindowCount() const;

    // The hand-off flag: start the updater when the window has closed.
    void setUpdateOnClose(bool on) { m_updateOnClose = on; }
    bool updateOnClose() const { return m_updateOnClose; }
    // The backup item: an unfinished account-set switch disables it before closing.
    void setBackupEnabled(bool on);
    bool backupAllowed() const;

    // The backup dialog the close query opens (set by the backup module).
    static std::function<void(QWidget *parent)> &BackupDialog();
    // Actions run once after the post-start actions below (set by the modules that add them).
    static QList<std::function<void()>> &PostStartActions();

    CloseDecision FormCloseQuery();
    void FormClose();
    // The one-shot post-start actions: the getting-started guide, the reminders and the GSP
    // maintenance prompts of the day.
    void AfterStart();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanelTop();
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    void setMainCaption();
    void showPeriod();
    void followConfirmTransfer();
    bool refuseWhileWindowsOpen(const QString &command);
    void refreshAfter(const QString &item, int result);
    void endProcess();
    void fitNavigator();

    TFormDM &m_dm;
    QWidget *PanelTop = nullptr;
    QMenuBar *MainMenu = nullptr;
    QToolBar *ToolBar2 = nullptr;
    MdiPageControl *Pc = nullptr;
    QMdiArea *MdiArea = nullptr;
    QLabel *m_panels[4] = {};
    QHash<QString, QAction *> m_items;
    QPointer<QWidget> m_navigator;
    bool m_updateOnClose = false;
    bool m_backupEnabled = true;
    bool m_closed = false;
    bool m_afterStartDone = false;
};

} // namespace meddesk
