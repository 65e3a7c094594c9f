#include "ui/shell/Modules.h"

#include "ui/accounts/AccountWindows.h"
#include "ui/assets/AssetModules.h"
#include "ui/accounts/DataModules.h"
#include "ui/accounts/SecurityModules.h"
#include "ui/accounts/SystemModules.h"
#include "ui/barcodes/CodebarRuleForm.h"
#include "ui/barcodes/PrintLabelForms.h"
#include "ui/gsp/GspModules.h"
#include "ui/inventory/InventoryModules.h"
#include "ui/ledger/LedgerModules.h"
#include "ui/master/CodeTableModules.h"
#include "ui/master/DeviceModules.h"
#include "ui/master/PartnerModules.h"
#include "ui/payroll/PayrollModules.h"
#include "ui/pickers/PickerModules.h"
#include "ui/pictures/PictureModules.h"
#include "ui/pricing/PricingModules.h"
#include "ui/purchase/PurchaseModules.h"
#include "ui/purchase/PurchaseOrderModules.h"
#include "ui/purchase/PurchaseReturnModules.h"
#include "ui/purchase/ReceivingModules.h"
#include "ui/reminders/RemindForm.h"
#include "ui/settlement/SettlementModules.h"
#include "ui/reports/ReportModules.h"
#include "ui/sales/SalesModules.h"
#include "ui/shell/ModuleRegistry.h"
#include "ui/shell/ShellModules.h"
#include "ui/exchange/ExchangeModules.h"

namespace meddesk {

void RegisterModules()
{
    // Each area's registration functions, and the few items registered here directly.
    RegisterShellModules();

    // The account-set windows.
    RegisterModule(QStringLiteral("XT_ChangeZT"), [](const MenuCall &call) { return RunAccountSwitch(call.owner()); });
    RegisterModule(QStringLiteral("XT_UpdateDB"), [](const MenuCall &call) { return RunUpgradeDialog(call.owner()); });
    // System log, print-format registries, navigator and SQL console.
    RegisterSystemModules();
    // Backup, restore, compaction, table export and import.
    RegisterDataModules();
    // Rights, password change, user switch, screen lock and server logins.
    RegisterSecurityModules();
    // The reminders at start and from the menu.
    RegisterReminderModules();
    // Code tables, devices, partners, manufacturers and employees.
    RegisterCodeTableModules();
    RegisterDeviceModules();
    RegisterPartnerModules();
    // The picker dialogs behind the openers.
    RegisterPickerDialogs();
    // Chart of accounts and its picker, account-set options and enabling.
    RegisterLedgerModules();
    RegisterAssetModules();
    // Prices, agreement prices and gift promotions.
    RegisterPricingModules();
    // Device pictures and capture.
    RegisterPictureModules();
    // Purchasing: stock-in, order, receiving and acceptance, return.
    RegisterPurchaseModules();
    RegisterPurchaseOrderModules();
    RegisterReceivingModules();
    RegisterPurchaseReturnModules();
    // Inventory: loss, overage, requisition, price and cost adjustment.
    RegisterInventoryModules();
    // Settlements: receipt and payment.
    RegisterSettlementModules();
    // Sales: the outbound.
    RegisterSalesModules();
    // Barcode rules, labels and price tags.
    RegisterBarcodeModules();
    RegisterLabelModules();
    // The GSP registers.
    RegisterGspModules();
    // Payroll: the monthly sheet with its items, tax brackets and summary.
    RegisterPayrollModules();
    // The report windows and the approval centre.
    RegisterReportModules();
    // The head-office and branch exchange.
    RegisterExchangeModules();
}

} // namespace meddesk
