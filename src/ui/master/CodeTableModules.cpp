/*
 * Ties each code-table key to the window or dialog that serves it, by entering both in the module
 * registry. Five are registered as module windows and two as dialogs.
 */
#include "ui/master/CodeTableModules.h"

#include "ui/master/ZL_BMForm.h"
#include "ui/master/ZL_CKForm.h"
#include "ui/master/ZL_DQForm.h"
#include "ui/master/ZL_DWLBForm.h"
#include "ui/master/ZL_JSFSForm.h"
#include "ui/master/ZL_JyfwForm.h"
#include "ui/master/ZL_PYForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterCodeTableModules()
{
    RegisterModuleWindow<TFormZL_BM>(QStringLiteral("ZL_BM"));
    RegisterModuleWindow<TFormZL_CK>(QStringLiteral("ZL_CK"));
    RegisterModuleWindow<TFormZL_DQ>(QStringLiteral("ZL_DQ"));
    RegisterModuleWindow<TFormZL_DWLB>(QStringLiteral("ZL_DWLB"));
    RegisterModuleWindow<TFormZL_JSFS>(QStringLiteral("ZL_JSFS"));
    // These two forms are wrapped in a CodeTableDialog, and each call of the lambda builds a new
    // form and a new dialog for the given owner.
    RegisterDialog(QStringLiteral("ZL_JYFW"), [](QWidget *owner) -> QDialog * { return new CodeTableDialog(new TFormZL_Jyfw, owner); });
    RegisterDialog(QStringLiteral("ZL_PY"), [](QWidget *owner) -> QDialog * { return new CodeTableDialog(new TFormZL_PY, owner); });
}

} // namespace meddesk
