#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QKeyEvent;
class QMdiArea;
class QWidget;

namespace meddesk {

// Alt+letter while a module window is active: the window's own button (or labelled box) with
// that letter wins over the main menu's item with the same letter; the menu opens with its
// letter only when the active window has no visible, enabled control carrying it.
//
// Both grab the same window shortcut, which Qt would treat as ambiguous; the filter takes the
// key before the shortcut map sees it: it accepts the shortcut override of the key when the
// active window holds a control with the letter, and acts on the key press that follows.
class MdiMnemonics : public QObject {
public:
    explicit MdiMnemonics(QMdiArea *area);
    ~MdiMnemonics() override;

    // The control of the active module window that Alt+`key` reaches; null when none.
    QWidget *target(int key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *targetFor(const QKeyEvent *key) const;
    static void press(QWidget *control);

    QMdiArea *m_area;
    int m_pendingKey = 0;
};

} // namespace meddesk
