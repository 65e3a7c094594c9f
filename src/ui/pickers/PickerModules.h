#pragma once

namespace meddesk {

// Puts the picker dialogs into the openers' registry (Pickers()): devices, devices in stock,
// batches, partners, manufacturers, code tables, employees, auxiliary items, departments and
// warehouses, and the device search over a document's lines. The account picker is registered with the chart of accounts.
void RegisterPickerDialogs();

} // namespace meddesk
