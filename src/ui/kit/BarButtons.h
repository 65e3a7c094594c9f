#pragma once

#include <QString>

class QLayout;
class QToolBar;
class QToolButton;
class QWidget;

namespace meddesk {

// A text-only tool button named `name` appended to a window's tool bar.
QToolButton *AddBarButton(QToolBar *bar, const QString &name, const QString &caption);
// The same put after the bar's button named `after` (appended when there is none).
QToolButton *InsertBarButton(QToolBar *bar, const QString &after, const QString &name, const QString &caption);
// The same appended to the layout of a tool panel.
QToolButton *AddBarButton(QWidget *panel, QLayout *layout, const QString &name, const QString &caption);

} // namespace meddesk
