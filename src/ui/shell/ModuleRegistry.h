#pragma once

#include "ui/kit/MdiChild.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace meddesk {

class TFormMain;

// The openers of the main-menu items. Each item of the main menu (named by its component name,
// "CG_RKD") runs the opener registered for it; an item without an opener stays in the menu,
// disabled, until the window it opens exists. The main window enables an item only when an
// opener is registered for it and the user's menu rights hold it, and its handler does nothing
// while the item is disabled, so an opener is never run past the rights.
//
// Each area registers its windows in functions of its own *Modules.cpp (RegisterPurchaseModules,
// RegisterReceivingModules, ...) that RegisterModules in Modules.cpp calls once at start-up; a
// few items without a window class of their own are registered there directly. Document kinds
// are not registered here: the engine's DocumentKindRegistry lists them.
//
//     RegisterModuleWindow<TFormCG_RKD>(QStringLiteral("CG_RKD"));        // a module window
//     RegisterDialog<TFormZT_Option>(QStringLiteral("XT_Option"));        // a modal dialog
//     RegisterModule(QStringLiteral("XT_ChangeZT"), [](const MenuCall &call) { ... return 2; });

// How an item was reached: `sender` is the menu item, tool button or shortcut; it is null when
// another window (the navigator page, the reminders, the post-start actions) runs the handler.
struct MenuCall {
    TFormMain &main;
    QObject *sender = nullptr;
    bool hasSender() const { return sender != nullptr; }
    // The main window as the owner of the dialogs an opener shows.
    QWidget *owner() const;
};

// Runs the item's command. A dialog returns its result, which the main window's refresh after
// the item reads: QDialog::Accepted for OK; for the account-set switch kSwitchDone or
// kSwitchUnfinished. Anything else returns 0.
using ModuleOpener = std::function<int(const MenuCall &call)>;

inline constexpr int kSwitchUnfinished = 1; // a switch was started and not finished: the program ends
inline constexpr int kSwitchDone = 2;       // switched to another account set

void RegisterModule(const QString &item, ModuleOpener opener);
void UnregisterModule(const QString &item);
bool IsModuleRegistered(const QString &item);
ModuleOpener ModuleOpenerOf(const QString &item);
QStringList RegisteredModules();

// A module window: one MDI child per class (and key), held in the class's window variable;
// shown when it exists, else created by `make` (default `new T()`), placed, given its tab and
// shown. A key keeps one window per key of the same class (one per document kind, say).
template <class T>
void RegisterModuleWindow(const QString &item, std::function<T *()> make = {}, const QString &key = {})
{
    RegisterModule(item, [make, key](const MenuCall &) {
        ShowMdiWindow<T>(make, key);
        return 0;
    });
}

// A modal dialog: created with the main window as owner, shown modally and freed; the opener
// returns its result.
using DialogFactory = std::function<QDialog *(QWidget *owner)>;
void RegisterDialog(const QString &item, DialogFactory make);
template <class D> void RegisterDialog(const QString &item)
{
    RegisterDialog(item, [](QWidget *owner) -> QDialog * { return new D(owner); });
}

// A dialog the post-start actions may create without showing (the getting-started guide, the
// reminders): from the menu it is shown modally and freed at once; without a sender it is only
// created and kept in the item's dialog variable, which the post-start actions show and free.
void RegisterDeferredDialog(const QString &item, DialogFactory make);
QPointer<QDialog> &DeferredDialog(const QString &item);

} // namespace meddesk
