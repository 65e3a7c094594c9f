/*
 * Ties the module key XT_JK to the exchange window in the registry.
 */
#include "ui/exchange/ExchangeModules.h"

#include "ui/exchange/ZT_JKForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterExchangeModules()
{
    RegisterModuleWindow<TFormZT_JK>(QStringLiteral("XT_JK"));
}

} // namespace meddesk
