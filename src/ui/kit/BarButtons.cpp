#include "ui/kit/BarButtons.h"

#include <QLayout>
#include <QToolBar>
#include <QToolButton>

namespace meddesk {

namespace {

QToolButton *textButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

QToolButton *AddBarButton(QToolBar *bar, const QString &name, const QString &caption)
{
    QToolButton *b = textButton(bar, name, caption);
    bar->addWidget(b);
    return b;
}

QToolButton *AddBarButton(QWidget *panel, QLayout *layout, const QString &name, const QString &caption)
{
    QToolButton *b = textButton(panel, name, caption);
    layout->addWidget(b);
    return b;
}

} // namespace meddesk
