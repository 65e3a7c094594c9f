#include "ui/gsp/GspModules.h"

#include "gsp/Notices.h"
#include "gsp/Registers.h"
#include "sql/Catalogue.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/RegisterListWindow.h"
#include "ui/gsp/GSP_TSTZ_AddForm.h"
#include "ui/purchase/GSP_QXJSBGD_AddForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QDebug>

namespace meddesk {

void RegisterGspModules()
{
    RegisterListWindow::setOutsideEditor(QStringLiteral("QXJSBGD"), [](QWidget *owner, DataGrid *list) {
        TFormGSP_QXJSBGD_Add::CreateForRecord(owner, list)->exec();
        return QVariant();
    });
    for (const NoticeDef *notice : {&StopSaleNotice(), &ReleaseNotice()}) {
        RegisterListWindow::setOutsideEditor(notice->code, [notice](QWidget *owner, DataGrid *list) {
            const auto dialog = TFormGSP_TSTZ_Add::CreateForList(owner, *notice, list);
            dialog->exec();
            const QString saved = dialog->savedNumber();
            return saved.isEmpty() ? QVariant() : QVariant(saved);
        });
    }
    for (const RegisterDef &def : RegisterDefs()) {
        const QStringList problems = CheckRegisterDef(def, Catalogue::builtIn());
        if (!problems.isEmpty()) {
            qWarning().noquote() << problems.join(u'\n');
            continue;
        }
        const RegisterDef *d = &def;
        // One window of the shared class per register, kept under the register's code.
        RegisterModule(def.menuItem, [d](const MenuCall &) {
            ShowMdiWindow(MdiSlotOf<RegisterListWindow>(d->code), [d]() -> QWidget * { return new RegisterListWindow(*d); });
            return 0;
        });
    }
}

} // namespace meddesk
