#pragma once

#include <QString>

class QToolBar;
class QToolButton;

namespace meddesk {

// A text-only tool button named `name` appended to a window's tool bar.
QToolButton *AddBarButton(QToolBar *bar, const QString &name, const QString &caption);

} // namespace meddesk
