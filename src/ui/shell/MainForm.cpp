/*
 * Builds the main MDI window and runs it from construction to closing. Menu items, shortcut
 * commands and tool buttons that name a menu item meet in ItemClick, which runs the module's
 * opener and passes its result to refreshAfter, so captions, rights and options follow what the
 * module changed. The shared state is the context returned by CurrentLogin(), which must be filled
 * before construction, because the constructor already shows captions and applies rights. Enabling
 * an action in m_items decides whether its command runs from any of those places. Closing goes
 * from closeEvent through FormCloseQuery to FormClose, and m_closed keeps the shutdown from
 * running twice.
 */
#include "ui/shell/MainForm.h"

#include "accounts/Clearing.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/AccountOptions.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "context/SystemLog.h"
#include "context/Updater.h"
#include "ledger/AccountPeriod.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/MdiChild.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/MdiMnemonics.h"
#include "ui/shell/ModuleRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// Returned by reference so that the constructor and destructor can assign it; null while no main
// window exists.
TFormMain *&current()
{
    static TFormMain *w = nullptr;
    return w;
}

const QColor kMdiBackground(0x00, 0x80, 0x80);
const QString kNavigatorTabName = QStringLiteral("TabSheet1");
const QString kNavigatorCaption = QStringLiteral("导航窗口");

// The tool-button pictures: one character on a coloured tile.
QIcon glyphIcon(const QString &glyph, const QColor &colour)
{
    QPixmap pm(24, 24);
    // A new pixmap holds undefined pixels, so without this fill the margin and the rounded corners
    // would show rubbish.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // 22 by 22 from (1, 1) leaves one transparent pixel on each side of the 24-pixel picture.
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// The glyph is UTF-8 text. The colour is 0xRRGGBB and QColor makes it opaque: 0x2e7d32 gives red
// 46, green 125, blue 50.
struct ButtonLook {
    const char *name;
    const char *glyph;
    QRgb colour;
};
// Matched by tool-button name in buildToolBar; a button without a row here gets no icon.
const ButtonLook kButtonLooks[] = {
    {"TB_RKD", "入", 0x2e7d32},          {"TB_XSD", "出", 0x1565c0},       {"TB_DB", "调", 0x6a1b9a},
    {"TB_KCCX", "库", 0x00838f},         {"TB_KMYEB", "账", 0x8d6e63},     {"TB_SPZL", "械", 0x558b2f},
    {"TB_JK", "接", 0x455a64},           {"TB_Calculate", "算", 0xef6c00}, {"TB_Backup", "备", 0x37474f},
    {"TB_PrinterSetup", "印", 0x5d4037}, {"TB_Help", "？", 0x0277bd},      {"TB_Exit", "退", 0xc62828},
};

// The page on the first tab while the navigator window is not built: the bare MDI background.
QWidget *emptyStartPage()
{
    // Created without a parent: OpenNavigator either puts it into a frame or deletes it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("FormNavigator"));
    page->setWindowTitle(kNavigatorCaption);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, kMdiBackground);
    page->setPalette(pal);
    return page;
}
} // namespace

TFormMain::TFormMain(TFormDM &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormMain"));
    // Set first, so that instance() already answers for code called during the rest of the
    // construction.
    current() = this;

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setViewMode(QMdiArea::SubWindowView);
    MdiArea->setBackground(kMdiBackground);
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizes of the visible area arrive at the viewport, not at this window; eventFilter uses
    // them to refit the navigator.
    MdiArea->viewport()->installEventFilter(this);
    setCentralWidget(MdiArea);
    new MdiMnemonics(MdiArea);

    // Both builders must run before SetMdiHost, ShowCaptions and ApplyRights below, which use Pc,
    // the menu and the status panels without a null test.
    buildPanelTop();
    buildStatusBar();
    resize(1024, 700);

    SetMdiHost(MdiHost{this, PanelTop, statusBar(), MdiArea, Pc});

    ShowCaptions();
    ApplyRights();
    // A voucher writer that followed the period another computer moved.
    SetPeriodFollowedHandler([this](const LoginContext &login) {
        // Compares addresses, not contents: only the context this window displays updates the
        // period panel.
        if (&login == &CurrentLogin())
            showPeriod();
    });
}

TFormMain::~TFormMain()
{
    // The handler captured this window, so it must be gone before the window is.
    SetPeriodFollowedHandler({});
    ClearMdiHost();
    // Clears the pointer only if it is still this window's, so a window created later stays
    // registered.
    if (current() == this)
        current() = nullptr;
}

TFormMain *TFormMain::instance()
{
    return current();
}

// Empty until a module assigns it, so FormCloseQuery tests it before calling.
std::function<void(QWidget *)> &TFormMain::BackupDialog()
{
    static std::function<void(QWidget *)> dialog;
    return dialog;
}

QList<std::function<void()>> &TFormMain::PostStartActions()
{
    static QList<std::function<void()>> actions;
    return actions;
}

std::function<QWidget *(QWidget *)> &TFormMain::NavigatorFactory()
{
    static std::function<QWidget *(QWidget *)> factory;
    return factory;
}

// ---- Layout ----------------------------------------------------------------------------------

void TFormMain::buildPanelTop()
{
    PanelTop = new QWidget(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setMinimumHeight(50);
    auto *column = new QVBoxLayout(PanelTop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toolBar1 = new QWidget(PanelTop);
    toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *menuRow = new QHBoxLayout(toolBar1);
    menuRow->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(toolBar1);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Keeps the menu inside the panel on platforms that would otherwise move it to a system-wide
    // menu bar.
    MainMenu->setNativeMenuBar(false);
    menuRow->addWidget(MainMenu);
    column->addWidget(toolBar1);

    auto *line = new QFrame(PanelTop);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    ToolBar2 = new QToolBar(PanelTop);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(24, 24));
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    row->addWidget(ToolBar2, 0, Qt::AlignBottom);
    Pc = new MdiPageControl(PanelTop);
    // Added before currentChanged is connected, so a signal sent for the first tab does not reach
    // PcChange while the window is half built. The tab has no window tag until OpenNavigator sets
    // one.
    Pc->addPage(kNavigatorTabName, kNavigatorCaption, nullptr);
    Pc->installEventFilter(this);
    connect(Pc, &QTabBar::currentChanged, this, &TFormMain::PcChange);
    row->addWidget(Pc, 1, Qt::AlignBottom);
    column->addLayout(row);

    // Fills MainMenu and ToolBar2, so both must exist by now.
    buildMenu();
    buildToolBar();
    setMenuWidget(PanelTop);
}

void TFormMain::buildMenu()
{
    // The entries are a flat list, and the stack holds the menus currently open, innermost last.
    // Menu A, Submenu B, Item c, EndSubmenu, Item d puts c into B and d into A. The list must
    // start with a Menu and pair each EndSubmenu with a Submenu, since last() and removeLast()
    // need a non-empty stack.
    QList<QMenu *> stack;
    for (const MainMenuEntry &e : MainMenuEntries()) {
        switch (e.kind) {
        case MainMenuEntry::Menu: {
            auto *menu = new QMenu(e.caption, MainMenu);
            menu->setObjectName(e.name);
            // The action needs the name too: ApplyMenuRights looks up rights by the action's
            // object name, not the menu's.
            menu->menuAction()->setObjectName(e.name);
            MainMenu->addMenu(menu);
            // A new top-level menu replaces the whole stack, which also ends any submenu still
            // open.
            stack = {menu};
            m_items.insert(e.name, menu->menuAction());
            break;
        }
        case MainMenuEntry::Submenu: {
            auto *menu = new QMenu(e.caption, stack.last());
            menu->setObjectName(e.name);
            menu->menuAction()->setObjectName(e.name);
            stack.last()->addMenu(menu);
            stack.append(menu);
            m_items.insert(e.name, menu->menuAction());
            break;
        }
        case MainMenuEntry::EndSubmenu:
            stack.removeLast();
            break;
        case MainMenuEntry::Separator:
            stack.last()->addSeparator();
            break;
        case MainMenuEntry::Item: {
            auto *item = new QAction(e.caption, stack.last());
            item->setObjectName(e.name);
            if (!e.shortcut.isEmpty())
                item->setShortcut(QKeySequence(e.shortcut, QKeySequence::PortableText));
            const QString name = e.name;
            connect(item, &QAction::triggered, this, [this, name, item]() { ItemClick(name, item); });
            stack.last()->addAction(item);
            m_items.insert(e.name, item);
            break;
        }
        }
    }

    // The action list: the shortcut commands, running the same handlers.
    auto *actionList = new QObject(this);
    actionList->setObjectName(QStringLiteral("ActionList1"));
    for (const MainShortcutAction &a : MainShortcutActions()) {
        auto *action = new QAction(a.caption, actionList);
        action->setObjectName(a.name);
        const QString item = a.item;
        // Passes the menu item's name, so the enabled test in ItemClick is made on the menu item
        // and rights need not be applied to this action as well.
        connect(action, &QAction::triggered, this, [this, item, action]() { ItemClick(item, action); });
    }
}

void TFormMain::buildToolBar()
{
    for (const MainToolButton &b : MainToolButtons()) {
        auto *action = new QAction(b.hint, ToolBar2);
        action->setObjectName(b.name);
        action->setToolTip(b.hint);
        for (const ButtonLook &look : kButtonLooks)
            if (b.name == QLatin1String(look.name))
                action->setIcon(glyphIcon(QString::fromUtf8(look.glyph), QColor(look.colour)));
        const QString item = b.item;
        // A button without an item closes the window directly, so menu rights do not apply to it.
        if (item.isEmpty())
            connect(action, &QAction::triggered, this, &TFormMain::TB_ExitClick);
        else
            connect(action, &QAction::triggered, this, [this, item, action]() { ItemClick(item, action); });
        // The separator is added before the action and so stands to the left of these buttons.
        if (b.name == u"TB_Exit" || b.name == u"TB_Calculate" || b.name == u"TB_JK")
            ToolBar2->addSeparator();
        ToolBar2->addAction(action);
    }
}

void TFormMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 0 shows the account set, 1 the operator, 2 the computer and 3 the period; the count
    // must match the size of m_panels.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(150);
        bar->addWidget(m_panels[i]);
    }
}

// ---- Captions and rights ---------------------------------------------------------------------

void TFormMain::setMainCaption()
{
    setWindowTitle(CurrentBranding().ApplicationTitle + u' ' + kSoftVersion + QStringLiteral(" － ")
                   + CurrentLogin().CompanyName + QStringLiteral("专用"));
}

// Kept apart from ShowCaptions so that a moved period can be shown without writing another log
// row. Year 2024 and month 3 give "会计期间：2024年3月".
void TFormMain::showPeriod()
{
    const LoginContext &ctx = CurrentLogin();
    m_panels[3]->setText(ctx.ZTEnabled ? QStringLiteral("会计期间：%1年%2月").arg(ctx.PeriodYear).arg(ctx.PeriodMonth)
                                       : QStringLiteral("会计期间：帐套未启用"));
}

void TFormMain::ShowCaptions()
{
    const LoginContext &ctx = CurrentLogin();
    setMainCaption();
    m_panels[0]->setText(QStringLiteral("帐套名称：") + ctx.ZTName);
    m_panels[1]->setText(QStringLiteral("操作员：") + ctx.UserDisplayName);
    m_panels[2]->setText(QStringLiteral("机器号：") + ctx.ComputerName);
    showPeriod();
    // The caption names what a click will do, so an enabled set offers to be disabled.
    if (QAction *qy = menuItem(QStringLiteral("XT_ZTQY")))
        qy->setText(ctx.ZTEnabled ? QStringLiteral("帐套取消启用") : QStringLiteral("帐套启用"));
    // Every call writes an enter row, including the calls refreshAfter makes; code that only wants
    // to refresh one panel should set that panel instead.
    WriteSystemLog(m_dm.MainConnection(), ctx, kLogEnter);
}

void TFormMain::ApplyMenuRights(QMenu *parent, const QString &rights)
{
    const bool admin = IsAdministrator(CurrentLogin());
    const QList<QAction *> children = parent->actions();
    for (QAction *child : children) {
        if (child->isSeparator() || child->text() == u"-")
            continue;
        QMenu *sub = child->menu();
        // The name is searched for with its quotes, so a name that is merely the beginning of a
        // longer one does not match it.
        const bool held = admin || rights.contains(RightItem(child->objectName()));
        // A command without a registered window stays disabled even for the administrator; a
        // submenu needs only the right.
        child->setEnabled(held && (sub || IsModuleRegistered(child->objectName())));
        // Walked even when the submenu itself is disabled, since ItemClick looks at an item's own
        // state and not at its parent's.
        if (sub)
            ApplyMenuRights(sub, rights);
    }
}

// Can only disable, so it must run after the rights walk, which sets every state afresh.
void TFormMain::followConfirmTransfer()
{
    for (const QString &name : {QStringLiteral("KC_DRSH"), QStringLiteral("KC_DRYS")}) {
        QAction *item = menuItem(name);
        if (item && item->isEnabled() && !CurrentLogin().ConfirmTransfer)
            item->setEnabled(false);
    }
}

// Recomputes the states from the rights text each time, so a change of user can enable items as
// well as disable them. The two restrictions after the walk have to be repeated on each call, or
// the walk would undo them.
void TFormMain::ApplyRights()
{
    const QString rights = CurrentLogin().UserQX_CD;
    const QList<QAction *> tops = MainMenu->actions();
    for (QAction *top : tops)
        if (QMenu *menu = top->menu())
            ApplyMenuRights(menu, rights);
    followConfirmTransfer();
    if (!m_backupEnabled)
        if (QAction *backup = menuItem(QStringLiteral("XT_Backup")))
            backup->setEnabled(false);
}

QAction *TFormMain::menuItem(const QString &name) const
{
    return m_items.value(name);
}

bool TFormMain::isItemEnabled(const QString &name) const
{
    const QAction *item = menuItem(name);
    return item && item->isEnabled();
}

// ---- The handlers ----------------------------------------------------------------------------

int TFormMain::openWindowCount() const
{
    return static_cast<int>(MdiWindows().size());
}

bool TFormMain::refuseWhileWindowsOpen(const QString &command)
{
    // The navigator counts as a window: alone it gives 1 and the command goes on, with one module
    // window it gives 2 and the command is refused.
    if (openWindowCount() < 2)
        return false;
    ShowMessageBox(QStringLiteral("[%1]前，请先关闭所有已打开的窗口!").arg(command), QStringLiteral("提示"),
                   mb::Warning);
    return true;
}

void TFormMain::ItemClick(const QString &item, QObject *sender)
{
    // An unknown name counts as disabled, so the first test also protects the menu() call from a
    // null item. Submenus have no command to run.
    if (!isItemEnabled(item) || menuItem(item)->menu())
        return;
    if (item == u"XT_ChangeZT" && refuseWhileWindowsOpen(QStringLiteral("切换帐套")))
        return;
    if (item == u"XT_ReLogin" && refuseWhileWindowsOpen(QStringLiteral("切换用户")))
        return;
    const ModuleOpener opener = ModuleOpenerOf(item);
    if (!opener)
        return;
    try {
        // The refresh is inside the try as well, so its errors are shown in the same way. When the
        // opener throws, no refresh is made.
        const int result = opener(MenuCall{*this, sender});
        refreshAfter(item, result);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
}

void TFormMain::refreshAfter(const QString &item, int result)
{
    if (item == u"XT_ChangeZT") {
        if (result == kSwitchDone) {
            // Options are loaded first so that the captions and rights are built from the new
            // account set's values.
            LoadAccountOptions();
            ShowCaptions();
            ApplyRights();
        } else if (result == kSwitchUnfinished) {
            // Must come before close(): it makes backupAllowed() false for the close query that
            // close() starts.
            setBackupEnabled(false);
            close();
        }
    } else if (item == u"XT_ReLogin") {
        if (result == QDialog::Accepted) {
            // The account set is unchanged, so only the rights and the operator panel are renewed,
            // without the log row ShowCaptions would write.
            ApplyRights();
            m_panels[1]->setText(QStringLiteral("操作员:") + CurrentLogin().UserDisplayName);
        }
    } else if (item == u"XT_Option") {
        LoadAccountOptions();
        ApplyRights();
        setMainCaption();
    } else if (item == u"XT_Restore") {
        // The restored data cannot be used by this program version, so the program ends without
        // asking anything.
        if (LoadAccountOptions() == OptionsLoad::VersionTooNew) {
            endProcess();
            return;
        }
        ShowCaptions();
        ApplyRights();
    } else if (item == u"XT_UpdateDB") {
        LoadAccountOptions();
    } else if (item == u"XT_ZTQY" || item == u"ZW_JZ") {
        ShowCaptions();
    } else if (item == u"XT_JZ") {
        try {
            // The flag is read again from the database; if that fails the old value stays and the
            // captions are still refreshed.
            CurrentLogin().ZTEnabled = AccountSetEnabled(m_dm.MainConnection());
        } catch (const DbError &) {
        }
        ShowCaptions();
    }
}

// Ends the program without questions. With m_closed set before close(), closeEvent accepts at once
// and FormClose is not run, so no exit row is written, no updater starts, and the data has to be
// closed here.
void TFormMain::endProcess()
{
    // Lets events already waiting be handled while the data module is still open.
    QCoreApplication::processEvents();
    m_dm.CloseData();
    m_closed = true;
    close();
    QCoreApplication::exit(0);
}

void TFormMain::TB_ExitClick()
{
    close();
}

// ---- The navigator tab and the tab strip -----------------------------------------------------

void TFormMain::OpenNavigator()
{
    if (m_navigator) {
        QWidget *old = m_navigator;
        // Cleared before the deletion, so that code run while the old page goes does not find it
        // as the navigator.
        m_navigator = nullptr;
        // Deleting the frame deletes the page inside it; a page without a frame has to be deleted
        // itself.
        if (QMdiSubWindow *frame = MdiFrameOf(old))
            delete frame;
        else
            delete old;
    }
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs)
        sub->hide();
    {
        // Blocks PcChange, because the first tab does not carry the new page's tag yet.
        const QSignalBlocker block(Pc);
        Pc->setCurrentIndex(0);
    }
    // An unset factory and one that returns null both lead to the empty start page.
    QWidget *page = NavigatorFactory() ? NavigatorFactory()(this) : nullptr;
    if (!page)
        page = emptyStartPage();
    QMdiSubWindow *frame = AddMdiFrame(page);
    // Without a frame nobody owns the page. m_navigator stays null, so a later click on the first
    // tab tries again.
    if (!frame) {
        delete page;
        return;
    }
    m_navigator = page;
    // Changing window flags hides a widget, so show() has to follow.
    frame->setWindowFlags(Qt::FramelessWindowHint);
    fitNavigator();
    frame->show();
    MdiArea->setActiveSubWindow(frame);
    Pc->setPageTag(0, page);
}

void TFormMain::fitNavigator()
{
    if (QMdiSubWindow *frame = MdiFrameOf(m_navigator))
        frame->setGeometry(MdiArea->viewport()->rect());
}

void TFormMain::PcChange(int index)
{
    // A tab bar reports -1 when it has no current tab.
    if (index < 0)
        return;
    ShowMdiWindowOfTag(Pc->pageTag(index));
}

void TFormMain::PcMouseUp(Qt::MouseButton button)
{
    // A click on the tab that is already current sends no currentChanged, so reopening depends on
    // the mouse release. m_navigator is a QPointer and turns null however the page was destroyed.
    if (button == Qt::LeftButton && Pc->currentIndex() <= 0 && !m_navigator)
        OpenNavigator();
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Pc && event->type() == QEvent::MouseButtonRelease)
        PcMouseUp(static_cast<QMouseEvent *>(event)->button());
    else if (watched == MdiArea->viewport() && event->type() == QEvent::Resize)
        fitNavigator();
    // The event is passed on, so the tab strip and the viewport still do their own handling after
    // this.
    return QMainWindow::eventFilter(watched, event);
}

// ---- Closing and the post-start actions ------------------------------------------------------

void TFormMain::setBackupEnabled(bool on)
{
    // Switching on only sets the flag; the item itself is enabled by the next ApplyRights.
    m_backupEnabled = on;
    if (!on)
        if (QAction *backup = menuItem(QStringLiteral("XT_Backup")))
            backup->setEnabled(false);
}

bool TFormMain::backupAllowed() const
{
    return m_backupEnabled && HasMenuRight(CurrentLogin(), QStringLiteral("XT_Backup"));
}

CloseDecision TFormMain::FormCloseQuery()
{
    // Needs the connection open, so it has to run before FormClose closes the data module.
    const CloseDecision decision = RunCloseQuery(backupAllowed(), &m_dm.MainConnection());
    if (decision == CloseDecision::BackupThenClose && BackupDialog())
        BackupDialog()(this);
    return decision;
}

void TFormMain::FormClose()
{
    if (m_closed)
        return;
    // Set before the work starts, so a second close arriving meanwhile does not repeat it.
    m_closed = true;
    // The exit row needs the connection and so comes before CloseData.
    WriteSystemLog(m_dm.MainConnection(), CurrentLogin(), kLogExit);
    // A failure to write the updater or its settings must not keep the program from closing.
    try {
        EnsureUpdaterFile(UpdaterPath());
        WriteUpdateSettings(DefaultIni());
    } catch (...) {
    }
    m_dm.CloseData();
    // Started last, when the data module is already closed.
    if (m_updateOnClose) {
        try {
            StartUpdater(UpdaterPath());
        } catch (...) {
        }
    }
}

void TFormMain::AfterStart()
{
    if (m_afterStartDone)
        return;
    // Set at once, because the event processing and modal dialogs below could lead back here.
    m_afterStartDone = true;

    IniFile &ini = DefaultIni();
    const QString guideItem = QStringLiteral("Help_OperationGuide");
    const QString remindItem = QStringLiteral("FZ_Remind");
    // These turn null if a dialog is destroyed while events are processed, which the loop below
    // tests for.
    QPointer<QDialog> guide;
    QPointer<QDialog> remind;
    if (!ini.readBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), true)) {
        // The opener leaves its dialog in the DeferredDialog slot; it is run further down, once
        // the main window is visible.
        Help_OperationGuideClick();
        guide = DeferredDialog(guideItem);
    }
    if (ini.readBool(QStringLiteral("Remind"), QStringLiteral("Show"), true) && isItemEnabled(remindItem)) {
        FZ_RemindClick();
        remind = DeferredDialog(remindItem);
    }

    // Lets the main window appear before a modal dialog covers it.
    QCoreApplication::processEvents();
    if (!isVisible())
        show();

    for (auto [dialog, item] : {std::pair{guide, guideItem}, std::pair{remind, remindItem}}) {
        if (!dialog)
            continue;
        // Modal, so the reminders wait until the guide is closed. The dialog is then deleted here
        // and its slot emptied, or the slot would keep a dangling pointer.
        dialog->exec();
        delete dialog.data();
        DeferredDialog(item) = nullptr;
    }

    // The GSP maintenance prompts on their day of the month, when their windows exist.
    const int today = CurrentLogin().WorkingDate.day();
    // execute and day are keys in the GSP section: the first switches the prompt on, the second
    // holds its day of the month.
    struct Prompt {
        const char *execute;
        const char *day;
        QString text;
        QString item;
    };
    const Prompt prompts[] = {
        {"ExecutePlan", "Plan_Alert_Days", QStringLiteral("今天该制作养护计划了，您打算现在开始制作吗?"),
         QStringLiteral("GSP_YHJH")},
        {"ExecuteRepair", "Repair_Alert_Days", QStringLiteral("今天该做器械养护了，您打算现在开始养护吗?"),
         QStringLiteral("GSP_YHJL")},
    };
    for (const Prompt &p : prompts) {
        if (!IsModuleRegistered(p.item))
            continue;
        const QString gsp = QStringLiteral("GSP");
        if (!ini.readBool(gsp, QString::fromLatin1(p.execute), false))
            continue;
        // Tests for the exact day: a missing value means the 1st, and 31 asks only in months that
        // have 31 days.
        if (ini.readInteger(gsp, QString::fromLatin1(p.day), 1) != today)
            continue;
        // Goes through ItemClick, so a user without the right gets no window even after answering
        // yes.
        if (ShowMessageBox(p.text, kPromptCaptionColon, mb::Question) == IdYes)
            ItemClick(p.item);
    }

    for (const auto &action : PostStartActions())
        action();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // Already shut down by FormClose or endProcess, so nothing is asked or written again.
    if (m_closed) {
        event->accept();
        return;
    }
    // No typed work is dropped: every open window answers its own leave question first.
    if (!MdiWindowsAgreeToLeave()) {
        event->ignore();
        return;
    }
    // Asked only after every window has agreed to leave, so no backup is offered for a close that
    // a window then refuses.
    if (FormCloseQuery() == CloseDecision::Stay) {
        event->ignore();
        return;
    }
    // Cannot be undone, so it runs only when no question can stop the close any more.
    FormClose();
    event->accept();
}

} // namespace meddesk
