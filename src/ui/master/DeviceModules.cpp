/*
 * Registers two device windows; note that the key of TFormZL_SP is ZL_SPZL, unlike its class name.
 */
#include "ui/master/DeviceModules.h"

#include "ui/master/ZL_SPForm.h"
#include "ui/master/ZL_SPLBForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterDeviceModules()
{
    RegisterModuleWindow<TFormZL_SP>(QStringLiteral("ZL_SPZL"));
    RegisterModuleWindow<TFormZL_SPLB>(QStringLiteral("ZL_SPLB"));
}

} // namespace meddesk
