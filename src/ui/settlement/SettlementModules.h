#pragma once

namespace meddesk {

// Registers the settlement windows with their main-menu items and the document opener: the
// receipt, the payment, the write-off, the income and expense documents, the deferred expense, the amortisation
// and the cash transfer.
void RegisterSettlementModules();

} // namespace meddesk
