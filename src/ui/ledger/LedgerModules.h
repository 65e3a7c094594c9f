#pragma once

namespace meddesk {

// Registers the chart of accounts (ZL_KM), the account-set options (XT_Option) and enabling
// (XT_ZTQY) with the main menu, and the account picker with the picker openers.
void RegisterLedgerModules();

} // namespace meddesk
