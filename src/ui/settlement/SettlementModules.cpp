/*
 * Makes the settlement windows reachable in two ways: by module name from the menu and by form
 * name for opening a given document. Seven windows use the shared templates for both, while the
 * cash transfer supplies its own functions because it runs as a modal dialog.
 */
#include "ui/settlement/SettlementModules.h"

#include "ui/settlement/JS_FKDForm.h"
#include "ui/settlement/JS_FSDForm.h"
#include "ui/settlement/JS_HXDForm.h"
#include "ui/settlement/JS_SKDForm.h"
#include "ui/settlement/JS_SRDForm.h"
#include "ui/settlement/JS_TXDForm.h"
#include "ui/settlement/JS_ZZDForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>

namespace meddesk {

void RegisterSettlementModules()
{
    // The form name given to the opener must match the objectName in the window's declaration, as
    // TFormJS_SRD does for JS_SRD.
    RegisterModuleWindow<TFormJS_SKD>(QStringLiteral("JS_SKD"));
    DocumentWindow::registerOpener<TFormJS_SKD>(QStringLiteral("TFormJS_SKD"));
    RegisterModuleWindow<TFormJS_FKD>(QStringLiteral("JS_FKD"));
    DocumentWindow::registerOpener<TFormJS_FKD>(QStringLiteral("TFormJS_FKD"));
    RegisterModuleWindow<TFormJS_SRD>(QStringLiteral("JS_SRD"));
    DocumentWindow::registerOpener<TFormJS_SRD>(QStringLiteral("TFormJS_SRD"));
    RegisterModuleWindow<TFormJS_ZCD>(QStringLiteral("JS_ZCD"));
    DocumentWindow::registerOpener<TFormJS_ZCD>(QStringLiteral("TFormJS_ZCD"));
    RegisterModuleWindow<TFormJS_FSD>(QStringLiteral("JS_FSD"));
    DocumentWindow::registerOpener<TFormJS_FSD>(QStringLiteral("TFormJS_FSD"));
    RegisterModuleWindow<TFormJS_TXD>(QStringLiteral("JS_TXD"));
    DocumentWindow::registerOpener<TFormJS_TXD>(QStringLiteral("TFormJS_TXD"));
    RegisterModuleWindow<TFormJS_HXD>(QStringLiteral("JS_HXD"));
    DocumentWindow::registerOpener<TFormJS_HXD>(QStringLiteral("TFormJS_HXD"));
    // The cash transfer is a modal dialog, from the menu on a new document.
    RegisterModule(QStringLiteral("JS_ZZD"), [](const MenuCall &call) {
        // Returns only after the dialog has closed and been deleted, so no pointer to it may be
        // kept.
        TFormJS_ZZD::showModally(TFormJS_ZZD::CreateForDJ(call.owner(), QString()));
        return 0;
    });
    // The opener passes a number but no owner, so the active window becomes the parent. An empty
    // number would start a new document.
    RegisterDocumentWindow(QStringLiteral("TFormJS_ZZD"), [](const QString &number) {
        TFormJS_ZZD::showModally(TFormJS_ZZD::CreateForDJ(QApplication::activeWindow(), number));
    });
}

} // namespace meddesk
