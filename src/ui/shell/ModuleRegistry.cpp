/*
 * Keeps two maps keyed by menu item name: the openers to run, and the dialogs created ahead of
 * being shown. Both dialog registrations wrap a factory in an opener and store it through
 * RegisterModule, so a lookup meets one kind of entry. A later registration for an item replaces
 * the earlier one.
 */
#include "ui/shell/ModuleRegistry.h"

#include "ui/shell/MainForm.h"

#include <QDialog>
#include <QHash>

#include <memory>

namespace meddesk {

namespace {
QHash<QString, ModuleOpener> &openers()
{
    static QHash<QString, ModuleOpener> map;
    return map;
}

QHash<QString, QPointer<QDialog>> &deferred()
{
    static QHash<QString, QPointer<QDialog>> map;
    return map;
}
} // namespace

QWidget *MenuCall::owner() const
{
    return &main;
}

void RegisterModule(const QString &item, ModuleOpener opener)
{
    if (opener)
        openers().insert(item, std::move(opener));
    else
        openers().remove(item);
}

void UnregisterModule(const QString &item)
{
    openers().remove(item);
}

bool IsModuleRegistered(const QString &item)
{
    return openers().contains(item);
}

ModuleOpener ModuleOpenerOf(const QString &item)
{
    // An unregistered item yields an empty function, which must be tested before it is called.
    return openers().value(item);
}

QStringList RegisteredModules()
{
    QStringList out = openers().keys();
    out.sort();
    return out;
}

void RegisterDialog(const QString &item, DialogFactory make)
{
    RegisterModule(item, [make](const MenuCall &call) {
        std::unique_ptr<QDialog> dialog(make(call.owner()));
        return dialog ? dialog->exec() : 0;
    });
}

void RegisterDeferredDialog(const QString &item, DialogFactory make)
{
    RegisterModule(item, [item, make](const MenuCall &call) {
        QPointer<QDialog> &variable = DeferredDialog(item);
        // Frees a dialog left by an earlier call without a sender. The QPointer is null if the
        // owner has already destroyed it, and deleting null does nothing.
        delete variable.data();
        variable = make(call.owner());
        if (!variable || !call.hasSender())
            return 0;
        std::unique_ptr<QDialog> dialog(variable.data());
        const int result = dialog->exec();
        variable = nullptr;
        return result;
    });
}

QPointer<QDialog> &DeferredDialog(const QString &item)
{
    // An unknown item gets a new null entry, so the caller can assign to the result directly.
    return deferred()[item];
}

} // namespace meddesk
