#pragma once

#include "ui/shell/ShellTestSupport.h"

#include "context/Login.h"
#include "context/LoginContext.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QCoreApplication>
#include <QEvent>

namespace meddesk::uitest {

// Logs a user into the demonstration account set of the open program folder through the login
// rules, as the login dialog does. False when any step fails.
inline bool LogInDemo(TFormDM &dm, const QString &name, const QString &password)
{
    CurrentLogin() = LoginContext{};
    dm.OpenSystemDatabase();
    const AccountSetList list = ReadAccountSetList(dm.ZTConnection());
    if (list.selected < 0)
        return false;
    if (!ConnectAccountSet(dm.MainConnection(), list.sets[list.selected], dm.Secrets(), CurrentLogin()).connected())
        return false;
    LoginRules rules(dm.ZTConnection(), dm.Secrets());
    LoginInput in;
    in.loginName = name;
    in.password = password;
    return rules.logIn(dm.MainConnection(), CurrentLogin(), in, DefaultIni()).outcome == LoginOutcome::LoggedIn;
}

// A signed-in user without a database: the login name and the menu rights.
inline void SetUser(const QString &loginName, const QString &menuRights, bool confirmTransfer = false)
{
    CurrentLogin() = LoginContext{};
    LoginContext &ctx = CurrentLogin();
    ctx.UserLoginName = loginName;
    ctx.UserCode = QStringLiteral("T01");
    ctx.UserDisplayName = QStringLiteral("张三");
    ctx.UserQX_CD = menuRights;
    ctx.ConfirmTransfer = confirmTransfer;
    ctx.ZTName = QStringLiteral("测试帐套");
}

// An opener registered for the lifetime of the object; the previous one comes back after.
class ScopedOpener {
public:
    ScopedOpener(const QString &item, ModuleOpener opener) : m_item(item), m_previous(ModuleOpenerOf(item))
    {
        RegisterModule(item, std::move(opener));
    }
    ~ScopedOpener() { RegisterModule(m_item, m_previous); }
    ScopedOpener(const ScopedOpener &) = delete;
    ScopedOpener &operator=(const ScopedOpener &) = delete;

private:
    QString m_item;
    ModuleOpener m_previous;
};

// Lets the windows closed a moment ago be freed.
inline void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace meddesk::uitest
