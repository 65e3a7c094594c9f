#pragma once

#include <QWidget>

class QListWidget;

namespace meddesk {

class Connection;

// The first window of the program: lists the registered account sets. It stands where the
// login dialog will stand.
class StartupWindow : public QWidget {
    Q_OBJECT
public:
    StartupWindow(const QString &title, Connection &zt, QWidget *parent = nullptr);

private:
    QListWidget *m_list;
};

// Shows the engine's messages in message boxes.
void InstallMessageBoxes();

} // namespace meddesk
