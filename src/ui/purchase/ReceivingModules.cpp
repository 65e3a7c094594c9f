/*
 * Registers the receiving window TFormCG_SHD and the acceptance window TFormCG_YSD, each under its
 * menu key and, for opening documents, under its class name.
 */
#include "ui/purchase/ReceivingModules.h"

#include "ui/purchase/CG_SHDForm.h"
#include "ui/purchase/CG_YSDForm.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterReceivingModules()
{
    RegisterModuleWindow<TFormCG_SHD>(QStringLiteral("CG_SHD"));
    DocumentWindow::registerOpener<TFormCG_SHD>(QStringLiteral("TFormCG_SHD"));
    RegisterModuleWindow<TFormCG_YSD>(QStringLiteral("CG_YSD"));
    DocumentWindow::registerOpener<TFormCG_YSD>(QStringLiteral("TFormCG_YSD"));
}

} // namespace meddesk
