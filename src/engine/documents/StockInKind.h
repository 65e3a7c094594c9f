#pragma once

#include "documents/DocumentKind.h"

namespace meddesk {

// The purchase stock-in (RKD): header RKD_ZB, lines RKD_MX, settlement lines RKD_JS; its audit
// puts every costed line into the line's warehouse and raises the supplier's payable by the
// open amount WJS.
DocumentKind StockInKind();

} // namespace meddesk
