/*
 * Builds text-only tool buttons and puts them on a tool bar or in a panel's layout. The object
 * name set on a button is what InsertBarButton looks for later, so a button must already be on the
 * bar before another can be put after it.
 */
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

QToolButton *InsertBarButton(QToolBar *bar, const QString &after, const QString &name, const QString &caption)
{
    QToolButton *b = textButton(bar, name, caption);
    const QList<QAction *> actions = bar->actions();
    // Qt inserts only before an action, so the new button goes before the match's successor. With
    // buttons A and B and `after` = A, i is 0 and the button lands before actions[1]. A match in
    // last place leaves the loop and is appended.
    for (int i = 0; i < actions.size(); ++i)
        if (QWidget *w = bar->widgetForAction(actions[i]); w && w->objectName() == after) {
            if (i + 1 < actions.size()) {
                bar->insertWidget(actions[i + 1], b);
                return b;
            }
            break;
        }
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
