/*
 * Builds the window that lists the registered account sets and routes the engine's messages into
 * message boxes. The constructor reads the registry once through the connection it is given, so a
 * set added later does not show in a window already open. InstallMessageBoxes shares nothing with
 * the window and needs no instance of it.
 */
#include "ui/shell/StartupWindow.h"

#include "accounts/AccountSets.h"
#include "base/Messages.h"
#include "base/ProgramFolder.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

StartupWindow::StartupWindow(const QString &title, Connection &zt, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartupWindow"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("帐套："), this);
    layout->addWidget(label);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListZT"));
    layout->addWidget(m_list);
    for (const AccountSet &a : ListAccountSets(zt)) {
        const QString kind = a.dbType == DBKind::File ? QStringLiteral("文件") : QStringLiteral("服务器");
        // The three texts go to one arg() call, so a set name that holds "%2" is not filled in
        // again. A server set reads like "srv:6000/books" in its last part.
        auto *item = new QListWidgetItem(QStringLiteral("%1  [%2]  %3").arg(a.mc, kind,
            a.dbType == DBKind::File ? ResolveAccountFile(a.dbName1) : a.serverName + u'/' + a.dbName2));
        m_list->addItem(item);
        // The item must be in the list before it can become current. Without a default set this
        // loop selects nothing.
        if (a.isDefault)
            m_list->setCurrentItem(item);
    }
    auto *folder = new QLabel(QStringLiteral("数据目录：") + ProgramFolder(), this);
    folder->setObjectName(QStringLiteral("LabelFolder"));
    layout->addWidget(folder);
    auto *close = new QPushButton(QStringLiteral("退出"), this);
    close->setObjectName(QStringLiteral("btExit"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close);
    resize(520, 320);
}

void InstallMessageBoxes()
{
    setMessageHandler([](MessageKind kind, const QString &caption, const QString &text) {
        // Looked up for each message, because the active window changes; it is null when no window
        // of the program is active, and the box then has no parent.
        QWidget *parent = QApplication::activeWindow();
        switch (kind) {
        case MessageKind::Information:
            QMessageBox::information(parent, caption, text, QMessageBox::Ok);
            break;
        case MessageKind::Warning:
            QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
            break;
        case MessageKind::Error:
            QMessageBox::critical(parent, caption, text, QMessageBox::Ok);
            break;
        }
    });
}

} // namespace meddesk
