#include "ui/master/PartnerModules.h"

#include "ui/master/ZL_SCCJForm.h"
#include "ui/master/ZL_WldwForm.h"
#include "ui/master/ZL_YGForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterPartnerModules()
{
    // The main window enables each item by the user's menu rights and runs nothing past them.
    RegisterModuleWindow<TFormZL_WLDW>(QStringLiteral("ZL_WLDW"));
    RegisterModuleWindow<TFormZL_SCCJ>(QStringLiteral("ZL_SCCJ"));
    RegisterModuleWindow<TFormZL_YG>(QStringLiteral("ZL_YG"));
}

} // namespace meddesk
