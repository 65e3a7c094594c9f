/*
 * Binds the payroll window class to its module key in the registry.
 */
#include "ui/payroll/PayrollModules.h"

#include "ui/payroll/GZ_MainForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterPayrollModules()
{
    RegisterModuleWindow<TFormGZ_Main>(QStringLiteral("FZ_GZ"));
}

} // namespace meddesk
