#pragma once

namespace meddesk {

// Registers the fixed-asset windows with the main menu: the card for FA_Add, FA_Cut and FA_Edit,
// the depreciation run (FA_Depreciation), the workload entry (FA_InputWork) and the two lists
// (FA_List, FA_Changes).
void RegisterAssetModules();

} // namespace meddesk
