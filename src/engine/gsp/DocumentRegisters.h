#pragma once

#include "gsp/RegisterDef.h"

#include <QList>

namespace meddesk {

// The registers that list business documents (purchase, cold-chain arrival, acceptance, return to
// supplier, sales, sales return, split sale, outbound review), in menu order.
QList<RegisterDef> DocumentRegisterDefs();

} // namespace meddesk
