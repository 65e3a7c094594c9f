/*
 * Lets Alt+letter reach the buttons and labelled fields of the active MDI document before the main
 * window's menu bar gets the key. A filter on the whole application watches two events of one key
 * stroke: ShortcutOverride looks for a matching control and claims the key, and the KeyPress that
 * follows looks again and acts. m_pendingKey links the two steps, so a press that wasn't claimed
 * passes through untouched. Matching depends on the texts the controls show at that moment, so
 * nothing has to be registered or refreshed when a document opens or changes.
 */
#include "ui/shell/MdiMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace meddesk {

namespace {

// The key a text's "&" names (Qt::Key_F for "结算金额分配(&F)"); 0 without one.
int MnemonicKey(const QString &text)
{
    const QKeySequence s = QKeySequence::mnemonic(text);
    return s.isEmpty() ? 0 : s[0].key();
}

} // namespace

// The area is also the QObject parent, so this object is deleted with it and m_area isn't left
// dangling. The filter sits on the application because key events go to whichever widget has the
// focus, not to the area.
MdiMnemonics::MdiMnemonics(QMdiArea *area) : QObject(area), m_area(area)
{
    qApp->installEventFilter(this);
}

MdiMnemonics::~MdiMnemonics()
{
    qApp->removeEventFilter(this);
}

// Finds the control in the active document whose mnemonic is this key, or null; the first match in
// findChildren order wins. Key 0 has to be refused up front, because MnemonicKey also returns 0
// for texts without a mnemonic and the first plain button would match.
QWidget *MdiMnemonics::target(int key) const
{
    QMdiSubWindow *sub = m_area->activeSubWindow();
    if (!key || !sub || !sub->widget() || !sub->isVisible() || sub->isMinimized())
        return nullptr;
    const QList<QWidget *> controls = sub->widget()->findChildren<QWidget *>();
    for (QWidget *w : controls) {
        // Hidden controls are passed over, so a letter can be used again on different tab pages,
        // where only the current page is visible.
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (MnemonicKey(button->text()) == key)
                return button;
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            // The label itself is returned, not its buddy, so that press() can tell moving the
            // focus from clicking.
            if (label->buddy() && label->buddy()->isEnabled() && MnemonicKey(label->text()) == key)
                return label;
        }
    }
    return nullptr;
}

// Accepts Alt alone, ignoring the keypad flag: Alt+F passes, while Ctrl+Alt+F and Alt+Shift+F
// don't. While a modal dialog is open nothing matches, so a document behind it can't be operated.
QWidget *MdiMnemonics::targetFor(const QKeyEvent *key) const
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || QApplication::activeModalWidget())
        return nullptr;
    return target(key->key());
}

// For Alt+F with a button marked (&F), the ShortcutOverride stores Qt::Key_F in m_pendingKey and
// is accepted, then the KeyPress finds the same key there, clicks the button and is consumed by
// returning true.
bool MdiMnemonics::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Drops events sent to objects that aren't widgets, such as the native window object, and
    // those of other top-level windows, whose keys are their own.
    if (!w || w->window() != m_area->window())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Each override sets the pending key afresh, so a claim whose KeyPress never arrived can't be
    // carried over to a different key.
    if (type == QEvent::ShortcutOverride) {
        // Taking the override keeps the shortcut map (the menu bar) from the key.
        m_pendingKey = targetFor(key) ? key->key() : 0;
        if (m_pendingKey)
            event->accept();
        return false;
    }
    if (!m_pendingKey || key->key() != m_pendingKey)
        return false;
    // Cleared before acting, because a click handler may run its own event loop and bring further
    // key events back into this filter.
    m_pendingKey = 0;
    // Searched again instead of remembered from the first step, so no pointer is held to a control
    // that may have been deleted, hidden or disabled in between.
    QWidget *control = targetFor(key);
    if (!control)
        return false;
    press(control);
    return true;
}

// Expects a control from target(), which returns only buttons and labels with a buddy; the
// unchecked cast and the buddy access depend on that.
void MdiMnemonics::press(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    auto *button = static_cast<QAbstractButton *>(control);
    // Focus moves before the click so that the field being left gets its focus-out handling, such
    // as editingFinished of a line edit, before the button's handler runs. Buttons with NoFocus
    // are clicked without moving the focus.
    if (button->focusPolicy() != Qt::NoFocus)
        button->setFocus(Qt::ShortcutFocusReason);
    // Kept as the last step, since the handler may close the document and delete the button.
    button->click();
}

} // namespace meddesk
