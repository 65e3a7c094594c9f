/*
 * Ties the stock window classes to the string keys by which they are reached.
 * RegisterInventoryModules goes through them one by one: document windows pass through
 * RegisterDocumentModule, which enters the same class as a menu module and as a document opener,
 * while the two receiving windows get the module entry alone. The transfer also has a review
 * callback under its own key, which opens its window for a given document number.
 */
#include "ui/inventory/InventoryModules.h"

#include "ui/inventory/KC_BSDForm.h"
#include "ui/inventory/KC_BYDForm.h"
#include "ui/inventory/KC_CLDForm.h"
#include "ui/inventory/KC_DBDForm.h"
#include "ui/inventory/KC_DRSHForm.h"
#include "ui/inventory/KC_LLDForm.h"
#include "ui/inventory/KC_PDDForm.h"
#include "ui/inventory/KC_TJDForm.h"
#include "ui/inventory/KC_TZDForm.h"
#include "ui/inventory/KC_ZZDForm.h"
#include "services/ReviewWindowRegistry.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>

namespace meddesk {

namespace {

// Both strings have to match T: item serves the menu route and windowClass the opener route.
template <class T> void RegisterDocumentModule(const QString &item, const QString &windowClass)
{
    RegisterModuleWindow<T>(item);
    DocumentWindow::registerOpener<T>(windowClass);
}

} // namespace

void RegisterInventoryModules()
{
    RegisterDocumentModule<TFormKC_BSD>(QStringLiteral("KC_BSD"), QStringLiteral("TFormKC_BSD"));
    RegisterDocumentModule<TFormKC_BYD>(QStringLiteral("KC_BYD"), QStringLiteral("TFormKC_BYD"));
    RegisterDocumentModule<TFormKC_LLD>(QStringLiteral("KC_LLD"), QStringLiteral("TFormKC_LLD"));
    RegisterDocumentModule<TFormKC_TJD>(QStringLiteral("KC_TJD"), QStringLiteral("TFormKC_TJD"));
    RegisterDocumentModule<TFormKC_TZD>(QStringLiteral("KC_TZD"), QStringLiteral("TFormKC_TZD"));
    RegisterDocumentModule<TFormKC_CLD>(QStringLiteral("KC_CLD"), QStringLiteral("TFormKC_CLD"));
    RegisterDocumentModule<TFormKC_ZZD>(QStringLiteral("KC_ZZD"), QStringLiteral("TFormKC_ZZD"));
    RegisterDocumentModule<TFormKC_PDD>(QStringLiteral("KC_PDD"), QStringLiteral("TFormKC_PDD"));
    RegisterDocumentModule<TFormKC_DBD>(QStringLiteral("KC_DBD"), QStringLiteral("TFormKC_DBD"));
    // The active window is looked up when the callback runs, not when it is registered.
    RegisterReviewWindow(QStringLiteral("DBD"), [](const QString &number) {
        TFormKC_DBD::CreateForCheck(QApplication::activeWindow(), number);
    });
    // The receiving side's windows; their menu items follow ConfirmTransfer.
    RegisterModuleWindow<TFormKC_DRSH>(QStringLiteral("KC_DRSH"));
    RegisterModuleWindow<TFormKC_DRYS>(QStringLiteral("KC_DRYS"));
}

} // namespace meddesk
