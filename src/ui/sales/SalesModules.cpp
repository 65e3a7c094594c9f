#include "ui/sales/SalesModules.h"

#include "documents/sales/SalesOutboundKind.h"

namespace meddesk {

void RegisterSalesModules()
{
    RegisterDocumentKind(SalesOutboundKind());
}

} // namespace meddesk
