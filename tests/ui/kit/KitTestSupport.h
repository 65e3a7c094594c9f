#pragma once

// A file account set for the grid-kit window tests, and a recorder of what the engine says.

#include "accounts/AccountSets.h"
#include "base/Messages.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "support/AdminLogin.h"
#include "ui/kit/MdiChild.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

namespace meddesk::test {

// A main window with its MDI area and page control, shown and registered as the MDI host while
// it lives.
class TestMdiFrame : public QMainWindow {
public:
    explicit TestMdiFrame(const QSize &size = QSize(900, 600))
        : area(new QMdiArea(this)), pages(new MdiPageControl(this))
    {
        setCentralWidget(area);
        resize(size);
        show();
        MdiHost host;
        host.frame = this;
        host.area = area;
        host.pages = pages;
        SetMdiHost(host);
    }
    ~TestMdiFrame() override { ClearMdiHost(); }

    QMdiArea *const area;
    MdiPageControl *const pages;
};

class KitAccountSet {
public:
    KitAccountSet()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        ConnectionParams params;
        params.kind = DBKind::File;
        params.file = m_dir.filePath(QStringLiteral("kit.db"));
        m_db = std::make_unique<Connection>(QStringLiteral("kit"));
        m_db->open(params);
        if (!BuildAccountSet(*m_db, Catalogue::builtIn(), false, 0))
            throw std::runtime_error("account set not built");
    }
    Connection &db() { return *m_db; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_db;
};

class Said {
public:
    Said()
    {
        m_previous = setMessageHandler([this](MessageKind, const QString &caption, const QString &text) {
            texts << text;
            captions << caption;
        });
    }
    ~Said() { setMessageHandler(std::move(m_previous)); }
    QStringList texts;
    QStringList captions;
    void clear()
    {
        texts.clear();
        captions.clear();
    }

private:
    MessageHandler m_previous;
};

// Runs `act` on the modal dialog of type D once exec shows it; any other modal window is closed
// so that a test never hangs. `seen` tells whether D came.
template <class D> void WhenModal(std::function<void(D *)> act, bool *seen)
{
    *seen = false;
    QTimer::singleShot(0, [act, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<D *>(modal)) {
            *seen = true;
            act(d);
        } else if (modal) {
            modal->close();
        }
    });
}

// A header box's drop-down list ("<column>_List") and the codes it offers, in order.
inline QCompleter *HeaderList(QWidget &w, const char *name)
{
    return w.findChild<QCompleter *>(QString::fromLatin1(name));
}

inline QStringList ListedCodes(const QCompleter *list)
{
    QStringList codes;
    for (int r = 0; list && r < list->model()->rowCount(); ++r)
        codes << list->model()->index(r, 0).data(Qt::UserRole).toString();
    return codes;
}

inline QStringList ListedCodes(QWidget &w, const char *name)
{
    return ListedCodes(HeaderList(w, name));
}

// The administrator of the window tests: code 000, department 01, working date 2026-03-05.
inline LoginContext TestAdminLogin()
{
    return BuiltInAdminLogin();
}

} // namespace meddesk::test
