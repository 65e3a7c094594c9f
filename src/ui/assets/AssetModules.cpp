/*
 * Ties menu item names to factories that build the fixed-asset windows, with one card class
 * serving three items that differ only in the action passed to it.
 */
#include "ui/assets/AssetModules.h"

#include "assets/FixedAssets.h"
#include "ui/assets/FA_ChangeForm.h"
#include "ui/assets/FA_DepreciationForm.h"
#include "ui/assets/FA_InputWorkForm.h"
#include "ui/assets/FA_ListForms.h"
#include "ui/shell/ModuleRegistry.h"

namespace meddesk {

void RegisterAssetModules()
{
    const std::pair<const char *, QString> cards[] = {{"FA_Add", kAssetAdd}, {"FA_Cut", kAssetCut}, {"FA_Edit", kAssetEdit}};
    for (const auto &[item, action] : cards)
        RegisterDialog(QString::fromLatin1(item), [action](QWidget *owner) -> QDialog * {
            return TFormFA_Change::CreateForAction(owner, QString(), action);
        });
    RegisterModuleWindow<TFormFA_Depreciation>(QStringLiteral("FA_Depreciation"));
    RegisterDialog(QStringLiteral("FA_InputWork"), [](QWidget *owner) -> QDialog * { return new TFormFA_InputWork(owner); });
    RegisterModuleWindow<TFormFA_List>(QStringLiteral("FA_List"));
    RegisterModuleWindow<TFormFA_Changes>(QStringLiteral("FA_Changes"));
}

} // namespace meddesk
