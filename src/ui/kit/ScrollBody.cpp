/*
 * Hosts a body widget that scrolls once it outgrows a size limit, and sizes a window to fit its
 * screen.
 */
#include "ui/kit/ScrollBody.h"

#include <QScreen>
#include <QScrollBar>

namespace meddesk {

ScrollBody::ScrollBody(QWidget *parent, QSize limit) : QScrollArea(parent), m_limit(limit)
{
    setObjectName(QStringLiteral("ScrollBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("ScrollBodyWidget"));
    setWidget(inner);
}

QSize ScrollBody::sizeHint() const
{
    // With a limit of 800x600, a bar 17 wide and a body of 500x900, the hint is 517x600.
    QSize s = widget()->sizeHint();
    // Room for the vertical bar when the body is cut.
    if (s.height() > m_limit.height())
        s.rwidth() += verticalScrollBar()->sizeHint().width();
    return s.boundedTo(m_limit);
}

QSize ScrollBody::minimumSizeHint() const
{
    // The body scrolls up and down; across it keeps its width.
    const QSize body = widget()->minimumSizeHint();
    return QSize(qMin(body.width() + verticalScrollBar()->sizeHint().width(), m_limit.width()), qMin(body.height(), 120));
}

void FitToScreen(QWidget *window)
{
    // The cap is 1366x698. An available area of 1280x720, less 30 in height, gives 1280x690; one
    // of 800x480 gives 800x450, which the floor lifts to 800x480.
    QSize room(1366, 768 - 70);
    if (const QScreen *screen = window->screen())
        room = room.boundedTo(screen->availableGeometry().size() - QSize(0, 30)).expandedTo(QSize(640, 480));
    window->resize(window->sizeHint().expandedTo(window->minimumSizeHint()).boundedTo(room));
}

} // namespace meddesk
