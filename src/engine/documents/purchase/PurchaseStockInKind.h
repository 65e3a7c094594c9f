#pragma once

#include "documents/DocumentKind.h"

namespace meddesk {

// The purchase stock-in (RKD): header RKD_ZB, lines RKD_MX, settlement lines RKD_JS. Its audit
// puts every costed line into the line's warehouse, raises the supplier's payable by the open
// amount WJS, and then teaches the device master the line, advances the source order and
// back-fills the GSP documents (StockInAudit.h).
DocumentKind PurchaseStockInKind();

} // namespace meddesk
