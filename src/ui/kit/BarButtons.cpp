#include "ui/kit/BarButtons.h"

#include <QToolBar>
#include <QToolButton>

namespace meddesk {

QToolButton *AddBarButton(QToolBar *bar, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

} // namespace meddesk
