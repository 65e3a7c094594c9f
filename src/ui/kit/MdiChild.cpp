/*
 * Hosts module windows inside an MDI area and keeps a tab bar in step with them. SetMdiHost must
 * run first, since the routines do nothing useful until the frame, area and tab bar are known.
 * ShowMdiWindow either raises the window already held in a slot or makes one, wraps it in a frame,
 * places it and adds its tab. When a frame finishes, its callback clears the slot and removes the
 * tab, which in turn raises the window of the tab selected next.
 */
#include "ui/kit/MdiChild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPixmap>
#include <QEvent>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>

#include <memory>

namespace meddesk {

// ---- The page control ------------------------------------------------------------------------

MdiPageControl::MdiPageControl(QWidget *parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("Pc"));
    setDrawBase(false);
    setExpanding(false);
    setDocumentMode(true);
    setUsesScrollButtons(true);
}

int MdiPageControl::addPage(const QString &name, const QString &caption, const QWidget *window)
{
    const int i = addTab(caption);
    // Each tab carries a two-item list: its name and the window's address as a number. The address
    // is only compared, never dereferenced, so it may outlast the window.
    setTabData(i, QVariantList{name, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(window))});
    return i;
}

QString MdiPageControl::pageName(int index) const
{
    // A tab added without data gives an empty name here and a tag of 0 in pageTag.
    return tabData(index).toList().value(0).toString();
}

quintptr MdiPageControl::pageTag(int index) const
{
    return static_cast<quintptr>(tabData(index).toList().value(1).toULongLong());
}

void MdiPageControl::setPageTag(int index, const QWidget *window)
{
    // The data is replaced as a whole, so the name is read back and stored again.
    setTabData(index,
               QVariantList{pageName(index), QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(window))});
}

int MdiPageControl::indexOfName(const QString &name) const
{
    for (int i = 0; i < count(); ++i)
        if (pageName(i) == name)
            return i;
    return -1;
}

QStringList MdiPageControl::pageNames() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << pageName(i);
    return out;
}

// ---- The host --------------------------------------------------------------------------------

namespace {

// The one host record of the process. The guarded pointers turn null when their widgets are
// destroyed, which hostReady relies on; view keeps the struct as the caller passed it.
struct HostState {
    QPointer<QWidget> frame;
    QPointer<QWidget> topPanel;
    QPointer<QWidget> statusBar;
    QPointer<QMdiArea> area;
    QPointer<MdiPageControl> pages;
    MdiHost view;
    QMetaObject::Connection activation;
    bool set = false;
};

HostState &host()
{
    static HostState h;
    return h;
}

bool hostReady()
{
    const HostState &h = host();
    // The top panel and status bar are not required; the measures count a missing one as height 0.
    return h.set && h.frame && h.area && h.pages;
}

// Maps a slot name to its open window. An entry reads as null once its window is destroyed, and
// the map is not emptied when the host changes.
QHash<QString, QPointer<QWidget>> &windowSlots()
{
    static QHash<QString, QPointer<QWidget>> variables;
    return variables;
}

// The frame of a module window: asks the window before it closes, runs the close contract
// while the window still exists, then frees itself (and the window with it).
class MdiFrame : public QMdiSubWindow {
public:
    MdiFrame(QWidget *window, std::function<void()> closed) : m_closed(std::move(closed))
    {
        setWidget(window);
        // Needed to notice the window hiding itself, which is how its own close reaches the frame.
        window->installEventFilter(this);
        m_window = window;
    }
    // Marked finished so that the window's destruction along with the frame does not start the
    // close steps again.
    ~MdiFrame() override { m_finished = true; }

    bool finished() const { return m_finished; }

    // The window was freed by someone else: the frame goes too.
    void windowGone()
    {
        if (m_finished)
            return;
        finish();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The close steps have already run, so a second close is accepted without asking or
        // calling back again.
        if (m_finished) {
            event->accept();
            return;
        }
        // Closing the window also hides it. The flag keeps eventFilter from reading that as the
        // window closing itself, which would run finish a second time.
        m_asking = true;
        const bool agreed = !m_window || m_window->close();
        m_asking = false;
        // The window refused, so the frame, the slot and the tab all stay.
        if (!agreed) {
            event->ignore();
            return;
        }
        event->accept();
        finish();
    }

    // A Hide event counts as a close only while the frame is still visible and the window was
    // hidden explicitly. Hiding the frame hides the window too, but then isHidden() stays false
    // for the window and nothing is closed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window closed itself (its own exit button): the frame closes with it.
        if (watched == m_window && event->type() == QEvent::Hide && !m_asking && !m_finished && isVisible()
            && m_window->isHidden())
            finish();
        return QMdiSubWindow::eventFilter(watched, event);
    }

private:
    void finish()
    {
        // Set before the callback, because removing the tab may search the area's windows, and
        // this frame has to be skipped there.
        m_finished = true;
        if (m_closed)
            m_closed();
        hide();
        // Deferred, since this can run inside one of the frame's own event handlers.
        deleteLater();
    }

    std::function<void()> m_closed;
    QPointer<QWidget> m_window;
    bool m_asking = false;
    bool m_finished = false;
};

} // namespace

void SetMdiHost(const MdiHost &h)
{
    // Drops the old activation connection first; otherwise the previous area would go on switching
    // tabs.
    ClearMdiHost();
    HostState &s = host();
    s.frame = h.frame;
    s.topPanel = h.topPanel;
    s.statusBar = h.statusBar;
    s.area = h.area;
    s.pages = h.pages;
    s.view = h;
    s.set = true;
    if (h.area) {
        // The activation of a module window brings its tab forward.
        s.activation = QObject::connect(h.area, &QMdiArea::subWindowActivated, h.area, [](QMdiSubWindow *sub) {
            // The signal also comes with a null sub-window when none is active any more.
            if (sub && sub->widget() && sub->isVisible())
                ActivateMdiTab(sub->widget());
        });
    }
}

void ClearMdiHost()
{
    HostState &s = host();
    // The connection handle lives in the state, so it must be used before the state is reset.
    if (s.activation)
        QObject::disconnect(s.activation);
    s = HostState{};
}

const MdiHost *CurrentMdiHost()
{
    return hostReady() ? &host().view : nullptr;
}

MdiMeasures CurrentMdiMeasures()
{
    MdiMeasures m;
    if (!hostReady())
        return m;
    const HostState &s = host();
    m.W = s.frame->width();
    m.H = s.frame->height();
    m.T = s.topPanel ? s.topPanel->height() : 0;
    // isVisibleTo asks whether the bar would show with its frame, so the measure also holds before
    // the frame itself is shown.
    const int status = (s.statusBar && s.statusBar->isVisibleTo(s.frame)) ? s.statusBar->height() : 0;
    // The height left for a full-size child: a frame of 800 with a top panel of 60 and a status
    // bar of 24 gives 800 - 60 - 24 - 4 = 712.
    m.FH = m.H - m.T - status - 4;
    return m;
}

QMdiSubWindow *MdiFrameOf(const QWidget *window)
{
    if (!window || !hostReady())
        return nullptr;
    // Only the sub-window's own widget in the current area qualifies; a nested child, or a window
    // framed in an earlier host's area, gives null.
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub || sub->widget() != window || sub->mdiArea() != host().area)
        return nullptr;
    return sub;
}

// ---- The contract routines -------------------------------------------------------------------

void PlaceMdiChild(QWidget *window, const QString &placement, const QString &title)
{
    QMdiSubWindow *sub = MdiFrameOf(window);
    if (!sub)
        return;
    if (title == u"N") {
        // Changing window flags hides a widget, so one that was visible has to be shown again.
        const bool shown = sub->isVisible();
        sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
        if (shown)
            sub->show();
    }
    const MdiMeasures m = CurrentMdiMeasures();
    const int w = sub->width();
    const int h = sub->height();
    // "C" centres on the whole frame and then moves up by the top panel: H 800, h 300 and T 60
    // give y = 250 - 60 = 190. An unknown placement leaves the sub-window where it is.
    if (placement == u"C")
        sub->move((m.W - w) / 2, (m.H - h) / 2 - m.T);
    else if (placement == u"L")
        sub->move((m.W - w) / 2, 0);
    else if (placement == u"F")
        sub->setGeometry(0, 0, m.W, m.FH);
    else if (placement == u"LT")
        sub->move(0, 0);
}

void AddMdiTab(QWidget *window)
{
    if (!MdiFrameOf(window))
        return;
    MdiPageControl *pages = host().pages;
    // The first tab added to an empty bar becomes current and would emit currentChanged; blocking
    // keeps listeners from taking that for a user's choice.
    const QSignalBlocker block(pages);
    pages->addPage(QStringLiteral("ts_") + window->objectName(), window->windowTitle(), window);
}

void ActivateMdiTab(QWidget *window)
{
    QMdiSubWindow *sub = MdiFrameOf(window);
    if (!sub)
        return;
    MdiPageControl *pages = host().pages;
    // Tabs are matched by caption, so a window's title has to stay as it was when its tab was
    // added. The search runs from the right, and of two equal captions the later tab wins.
    for (int i = pages->count() - 1; i >= 0; --i) {
        if (pages->tabText(i) != window->windowTitle())
            continue;
        {
            const QSignalBlocker block(pages);
            pages->setCurrentIndex(i);
        }
        if (sub->isMinimized())
            sub->showNormal();
        return;
    }
}

bool ShowMdiWindowOfTag(quintptr tag)
{
    // Tag 0 marks a page without a window.
    if (!hostReady() || tag == 0)
        return false;
    const QList<QMdiSubWindow *> subs = host().area->subWindowList(QMdiArea::CreationOrder);
    // The tag is looked up among the windows still open instead of being turned back into a
    // pointer, so a tag left by a freed window simply finds nothing.
    for (QMdiSubWindow *sub : subs) {
        if (reinterpret_cast<quintptr>(sub->widget()) != tag)
            continue;
        // A finished frame stays in the area until its deferred deletion and must not be raised
        // again.
        if (auto *frame = dynamic_cast<MdiFrame *>(sub); frame && frame->finished())
            continue;
        if (sub->isMinimized())
            sub->showNormal();
        sub->show();
        host().area->setActiveSubWindow(sub);
        return true;
    }
    return false;
}

void RemoveMdiTab(const QWidget *window)
{
    if (!hostReady() || !window)
        return;
    MdiPageControl *pages = host().pages;
    const quintptr tag = reinterpret_cast<quintptr>(window);
    // Read before the removal, because the bar picks a new current tab by itself. With tab 3
    // active, removing 3 selects 2; removing 1 also selects 2, where the old tab 3 now sits.
    const int active = pages->currentIndex();
    bool found = false;
    {
        const QSignalBlocker block(pages);
        // The first tab belongs to the navigator page and stays: its window only leaves the tag.
        if (pages->count() > 0 && pages->pageTag(0) == tag)
            pages->setPageTag(0, nullptr);
        for (int i = pages->count() - 1; i >= 1; --i) {
            if (pages->pageTag(i) != tag)
                continue;
            pages->removeTab(i);
            // The tab left of the one that was active; the first tab stays the first.
            if (pages->count() > 0)
                pages->setCurrentIndex(qMax(active - 1, 0));
            found = true;
            break;
        }
    }
    // Without a removed tab the selection has not changed, so no other window is raised.
    if (!found)
        return;
    // Signals were blocked above, so the window of the newly selected tab is raised here. The
    // first tab is left out.
    const int now = pages->currentIndex();
    if (now > 0)
        ShowMdiWindowOfTag(pages->pageTag(now));
}

QMdiSubWindow *AddMdiFrame(QWidget *window, std::function<void()> closed)
{
    if (!hostReady() || !window)
        return nullptr;
    auto *frame = new MdiFrame(window, std::move(closed));
    // A widget with no icon of its own can report the application's, so a null test is not enough
    // and the cache keys are compared.
    if (window->windowIcon().isNull() || window->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey()) {
        // No picture of its own: an empty one rather than the toolkit's.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        frame->setWindowIcon(QIcon(blank));
    }
    // If the frame closed first, it is finished or already gone when the window is destroyed, and
    // the handler does nothing.
    QPointer<MdiFrame> guard(frame);
    // A window freed directly (not closed) takes its frame along.
    QObject::connect(window, &QObject::destroyed, [guard, frame]() {
        if (guard && !frame->finished())
            frame->windowGone();
    });
    host().area->addSubWindow(frame);
    return frame;
}

QList<QWidget *> MdiWindows()
{
    QList<QWidget *> out;
    if (!hostReady())
        return out;
    const QList<QMdiSubWindow *> subs = host().area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : subs) {
        if (auto *frame = dynamic_cast<MdiFrame *>(sub); frame && frame->finished())
            continue;
        if (sub->widget())
            out << sub->widget();
    }
    return out;
}

// Asks each open window in creation order whether it may close, and stops at the first refusal
// with that window in front. When all agree, hidden frames are hidden again and the earlier active
// window returns.
bool MdiWindowsAgreeToLeave()
{
    if (!hostReady())
        return true;
    QMdiArea *area = host().area;
    const QPointer<QMdiSubWindow> active = area->activeSubWindow();
    QList<QPointer<QMdiSubWindow>> hidden;
    const QList<QWidget *> windows = MdiWindows();
    for (QWidget *window : windows) {
        const QPointer<QWidget> guard(window);
        QMdiSubWindow *frame = MdiFrameOf(window);
        // Brought to the front with its tab, so that a question the window asks appears over the
        // window it concerns.
        if (frame) {
            if (frame->isHidden())
                hidden << frame;
            if (frame->isMinimized())
                frame->showNormal();
            frame->show();
            area->setActiveSubWindow(frame);
            ActivateMdiTab(window);
        }
        // Sending the event directly runs the window's close handler without the hiding or
        // deletion that close() would add. The event starts out accepted, so only an explicit
        // ignore() refuses.
        QCloseEvent ask;
        QCoreApplication::sendEvent(window, &ask);
        // A window freed by its own handler counts as agreeing.
        if (guard && !ask.isAccepted())
            return false;
    }
    for (const QPointer<QMdiSubWindow> &frame : std::as_const(hidden))
        if (frame)
            frame->hide();
    if (active && active->isVisible()) {
        area->setActiveSubWindow(active);
        if (active->widget())
            ActivateMdiTab(active->widget());
    }
    return true;
}

QWidget *MdiWindowVariable(const QString &slot)
{
    return windowSlots().value(slot).data();
}

QWidget *ShowMdiWindow(const QString &slot, const std::function<QWidget *()> &make)
{
    if (!hostReady())
        return nullptr;
    // One window per slot: make is not called while the slot's window exists. A window with no
    // frame in the current area is returned as it is.
    if (QWidget *open = MdiWindowVariable(slot)) {
        if (QMdiSubWindow *sub = MdiFrameOf(open)) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            host().area->setActiveSubWindow(sub);
            ActivateMdiTab(open);
        }
        return open;
    }
    QWidget *window = make();
    if (!window)
        return nullptr;
    windowSlots().insert(slot, window);
    // Kept as a bare address, because the callback may run when the window is already being
    // destroyed; there it serves only for comparison.
    const QWidget *handle = window;
    QMdiSubWindow *sub = AddMdiFrame(window, [slot, handle]() {
        // The close contract: the variable is cleared and the tab removed.
        const QPointer<QWidget> held = windowSlots().value(slot);
        // A slot that meanwhile holds a different window is left alone.
        if (held.isNull() || held.data() == handle)
            windowSlots().remove(slot);
        RemoveMdiTab(handle);
    });
    // Placing and adding the tab both look for the frame in the area, so they follow AddMdiFrame.
    // "H" leaves the title bar, as only "N" removes it.
    PlaceMdiChild(window, QStringLiteral("F"), QStringLiteral("H"));
    // The tab has to exist before the activation below, which selects it by its caption.
    AddMdiTab(window);
    sub->show();
    host().area->setActiveSubWindow(sub);
    ActivateMdiTab(window);
    return window;
}

} // namespace meddesk
