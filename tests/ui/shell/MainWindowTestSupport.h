#pragma once

#include "ui/shell/ShellTestSupport.h"

#include "base/MessageRoutines.h"
#include "context/Login.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "ui/kit/GridRoutines.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/ModuleRegistry.h"
#include "ui/shell/Modules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <memory>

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

// The whole program on a fresh program folder: the demonstration account set with the
// administrator logged in, the grids' context set and every window registered. False when the
// login fails.
inline bool StartDemoProgram(const QString &folder, std::unique_ptr<TFormDM> &dm)
{
    OpenProgramFolder(folder);
    dm = std::make_unique<TFormDM>();
    if (!LogInDemo(*dm, QStringLiteral("admin"), QStringLiteral("794")))
        return false;
    SetGridContext({AccountConnection(), CurrentLogin().UserCode, [] { return CurrentLogin().HideCost; },
                    [](QWidget *, const QString &right) { return IsRightDenied(CurrentLogin(), right, RightNotice::Silent); }});
    RegisterModules();
    return true;
}

inline void StopDemoProgram(std::unique_ptr<TFormDM> &dm)
{
    setPromptHandler({});
    dm.reset();
    CloseProgramFolder();
}

// The main-menu items a test of every item leaves out: they leave the program, lock the screen or
// start another program.
inline QStringList ItemsThatLeaveTheProgram()
{
    return {QStringLiteral("XT_ChangeZT"),   QStringLiteral("XT_ReLogin"), QStringLiteral("XT_LockScreen"),
            QStringLiteral("XT_Protect"),    QStringLiteral("XT_UpdateSoft"), QStringLiteral("FZ_JSQ"),
            QStringLiteral("GSP_YJJK"),      QStringLiteral("Help_Help")};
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
