/*
 * Ties each FZ_ module name to the window class that opens for it, so a name changed here must
 * also change wherever the window is requested by name.
 */
#include "ui/pricing/PricingModules.h"

#include "ui/pricing/PriceManagerForm.h"
#include "ui/pricing/SP_PriceForms.h"
#include "ui/pricing/ZpcxManagerForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterPricingModules()
{
    RegisterModuleWindow<TFormPriceManager>(QStringLiteral("FZ_PriceManager"));
    RegisterModuleWindow<TFormSP_PriceIn>(QStringLiteral("FZ_PriceIn"));
    RegisterModuleWindow<TFormSP_PriceOut>(QStringLiteral("FZ_PriceOut"));
    RegisterModuleWindow<TFormZpcxManager>(QStringLiteral("FZ_ZpcxManager"));
}

} // namespace meddesk
