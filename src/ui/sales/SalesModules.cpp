/*
 * Ties the sales windows to the names they are opened by. Three documents get both a module name
 * for the window and a class name for the document opener; the replenishment gets only an opener
 * that runs its dialog.
 */
#include "ui/sales/SalesModules.h"

#include "ui/sales/XS_BHDForm.h"
#include "ui/sales/XS_DHDForm.h"
#include "ui/sales/XS_THDForm.h"
#include "ui/sales/XS_XSDForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>

namespace meddesk {

void RegisterSalesModules()
{
    RegisterModuleWindow<TFormXS_XSD>(QStringLiteral("XS_XSD"));
    DocumentWindow::registerOpener<TFormXS_XSD>(QStringLiteral("TFormXS_XSD"));
    RegisterModuleWindow<TFormXS_DHD>(QStringLiteral("XS_DHD"));
    DocumentWindow::registerOpener<TFormXS_DHD>(QStringLiteral("TFormXS_DHD"));
    // The replenishment is a modal dialog on the number, without an order.
    RegisterDocumentWindow(QStringLiteral("TFormXS_BHD"), [](const QString &number) {
        // The owner is looked up when the opener is called, not at registration, so the dialog
        // stands over the window active at that moment.
        TFormXS_BHD::ShowForDJ(QApplication::activeWindow(), number, QString());
    });
    RegisterModuleWindow<TFormXS_THD>(QStringLiteral("XS_THD"));
    DocumentWindow::registerOpener<TFormXS_THD>(QStringLiteral("TFormXS_THD"));
}

} // namespace meddesk
