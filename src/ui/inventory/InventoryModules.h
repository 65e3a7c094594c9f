#pragma once

namespace meddesk {

// Registers the stock documents: loss "报损单", overage "报溢单", requisition "领料单", price
// adjustment "调价(促销)单" and stock cost adjustment "库存成本差额调整单", with their main-menu
// items and the document opener.
void RegisterInventoryModules();

} // namespace meddesk
