#pragma once

namespace meddesk {

class PickerDialog;

// The context menu of the device pickers on a row with a code: "采购记录(&J)" for users who may
// see cost, "销售记录(&X)" for everyone, and "库存分布(&F)", each over all departments.
void InstallGoodsContextMenu(PickerDialog *dialog);

} // namespace meddesk
