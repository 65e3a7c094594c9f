#pragma once

#include <QScrollArea>
#include <QSize>

namespace meddesk {

// The body of a window that may be taller than the smallest screen it must fit (1366×768): a
// frameless scroll area whose size hint is its body's, up to `limit`, so the window opens as
// large as its body where that fits and scrolls the body where not, its button row always shown.
class ScrollBody : public QScrollArea {
public:
    explicit ScrollBody(QWidget *parent, QSize limit = QSize(1340, 580));
    // The widget to lay the body's controls on.
    QWidget *body() const { return widget(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize m_limit;
};

// Sizes a window with a scrolled body to its size hint, within the screen it opens on less room
// for the title and task bars (Qt would open it at two thirds of the screen).
void FitToScreen(QWidget *window);

} // namespace meddesk
