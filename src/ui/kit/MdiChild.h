#pragma once

#include <QPointer>
#include <QString>
#include <QTabBar>

#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace meddesk {

// The page control of the main window: tab 0 belongs to the navigator page, every further tab
// to one open module window. Each tab has a name ("ts_" + the window's component name) and a
// tag holding the window's handle (the address of the window, compared as a number: a tab may
// outlive its window by a moment while the window is being freed).
class MdiPageControl : public QTabBar {
    Q_OBJECT
public:
    explicit MdiPageControl(QWidget *parent = nullptr);

    int addPage(const QString &name, const QString &caption, const QWidget *window);
    QString pageName(int index) const;
    quintptr pageTag(int index) const;
    void setPageTag(int index, const QWidget *window);
    int indexOfName(const QString &name) const;
    QStringList pageNames() const;
};

// Where the module windows live: the main window (whose client size gives the placement
// measures), its top panel, its status bar, its MDI area and its page control. The main window
// registers itself when it is created and withdraws when it goes; while none is registered the
// routines below do nothing.
struct MdiHost {
    QWidget *frame = nullptr;
    QWidget *topPanel = nullptr;
    QWidget *statusBar = nullptr;
    QMdiArea *area = nullptr;
    MdiPageControl *pages = nullptr;
};
void SetMdiHost(const MdiHost &host);
void ClearMdiHost();
const MdiHost *CurrentMdiHost();

// W the frame's client width, H its client height, T the height of the top panel and
// FH = H - T - the status bar's height - 4.
struct MdiMeasures {
    int W = 0;
    int H = 0;
    int T = 0;
    int FH = 0;
};
MdiMeasures CurrentMdiMeasures();

// The sub-window that frames a module window in the MDI area; null when it is not an MDI child.
QMdiSubWindow *MdiFrameOf(const QWidget *window);

// The routines of the module window contract. Each does nothing for a window that is not an
// MDI child of the registered host.
//
// Placement "C" centres the window, "L" centres it across at the top, "F" fills the area, "LT"
// moves it to the top left; any other value leaves it. Title "N" removes the caption bar.
void PlaceMdiChild(QWidget *window, const QString &placement, const QString &title);
// A tab at the end named "ts_" + the window's object name, captioned like the window.
void AddMdiTab(QWidget *window);
// Selects the last tab captioned like the window and restores the window.
void ActivateMdiTab(QWidget *window);
// Frees the tab that holds the window and selects the tab left of the one that was active (the
// first tab when the first was active); then restores and shows the window of the active tab
// unless it is the first. The first tab itself is never freed: the navigator page's window
// only leaves its tag.
void RemoveMdiTab(const QWidget *window);

// Restores (when minimised), shows and activates the MDI window whose handle a tab holds,
// searching the windows from the first to the last; false when none has it.
bool ShowMdiWindowOfTag(quintptr tag);

// Frames a window in the host's MDI area. Closing the frame (its close button, Ctrl+F4) or the
// window itself (its own close()) first asks the window's close handler; when it agrees,
// `closed` runs while the window still exists, then the frame hides and frees itself with the
// window. Null while no host is registered.
QMdiSubWindow *AddMdiFrame(QWidget *window, std::function<void()> closed = {});

// The windows framed in the MDI area that have not been closed, in creation order (the navigator
// page included).
QList<QWidget *> MdiWindows();

// Asks every window framed in the MDI area, in creation order, whether it may close, as closing
// it would (its close handler's own question), without closing any. Each is brought in front
// before it is asked; the first that refuses stays in front and the answer is false. When all
// agree, the windows hidden before are hidden again, the window active before is active again
// and the answer is true.
bool MdiWindowsAgreeToLeave();

// The window variables of the module windows: one per window class (and, for a class with
// several windows at a time, per key). A variable holds its window from creation until the
// window is freed.
QWidget *MdiWindowVariable(const QString &slot);

// Shows the window of the slot when it exists (its activation brings its tab forward); else
// creates it with `make`, stores it in the slot, frames it in the MDI area, places it with "F"
// and "H", adds its tab and shows it. When the window closes it is freed, the slot is cleared
// and its tab removed. Null while no host is registered.
QWidget *ShowMdiWindow(const QString &slot, const std::function<QWidget *()> &make);

template <class T> QString MdiSlotOf(const QString &key = {})
{
    return QString::fromLatin1(T::staticMetaObject.className()) + (key.isEmpty() ? QString() : u'/' + key);
}

// The open window of a class (and key), or null.
template <class T> T *FindMdiWindow(const QString &key = {})
{
    return qobject_cast<T *>(MdiWindowVariable(MdiSlotOf<T>(key)));
}

// Shows the window of a class (and key), creating it with `make` (default: `new T()`).
template <class T> T *ShowMdiWindow(const std::function<T *()> &make = {}, const QString &key = {})
{
    QWidget *w = ShowMdiWindow(MdiSlotOf<T>(key), [&]() -> QWidget * { return make ? make() : new T(); });
    return qobject_cast<T *>(w);
}

} // namespace meddesk
