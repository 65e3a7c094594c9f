#include "documents/DocumentKindRegistry.h"

#include "documents/inventory/AssemblyDocument.h"
#include "documents/inventory/InventoryKinds.h"
#include "documents/inventory/SplitDocument.h"
#include "documents/inventory/Stocktake.h"
#include "documents/inventory/TransferDocument.h"
#include "documents/purchase/AcceptanceKind.h"
#include "documents/purchase/PurchaseOrderKind.h"
#include "documents/purchase/PurchaseReturn.h"
#include "documents/purchase/PurchaseStockInKind.h"
#include "documents/purchase/ReceivingKind.h"
#include "documents/sales/SalesOrderKind.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/sales/SalesReturnKind.h"
#include "documents/settlement/MoneyKinds.h"
#include "documents/settlement/SettlementKind.h"
#include "documents/settlement/WriteOff.h"
#include "ledger/OpeningDocuments.h"
#include "ledger/Vouchers.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <vector>

namespace meddesk {

namespace {

const std::vector<DocumentKind> &registeredKinds()
{
    static const std::vector<DocumentKind> kinds = {
        // Purchasing
        PurchaseOrderKind(),   // DHD 采购订货单
        ReceivingKind(),       // SHD 采购收货单
        AcceptanceKind(),      // YSD 采购验收单
        PurchaseStockInKind(), // RKD 采购入库单
        PurchaseReturnKind(),  // THD 采购退货单
        // Sales
        SalesOutboundKind(),   // XSD 销售出库单
        SalesOrderKind(),      // XDD 销售订货单
        ReplenishmentKind(),   // BHD 销售补货单
        SalesReturnKind(),     // XTD 销售退货单
        // Inventory
        LossKind(),            // BSD 报损单
        OverageKind(),         // BYD 报溢单
        RequisitionKind(),     // LLD 领料单
        PriceAdjustmentKind(), // TJD 调价(促销)单
        CostAdjustmentKind(),  // TZD 库存成本差额调整单
        SplitKind(),           // CLD 拆零单
        AssemblyKind(),        // ASS 组装单
        StocktakeKind(),       // PDD 盘点单
        TransferKind(),        // DBD 调拨单
        // Settlements
        ReceiptKind(),         // SKD 收款单
        PaymentKind(),         // FKD 付款单
        IncomeKind(),          // SRD 收入单
        ExpenseKind(),         // ZCD 支出单
        DeferredExpenseKind(), // FSD 待摊费用发生单
        AmortisationKind(),    // TXD 待摊费用摊销单
        CashTransferKind(),    // ZZD 取现、存款、转帐单
        WriteOffKind(),        // HXD 核销单
        // Bookkeeping
        VoucherKind(),         // JZPZ 记帐凭证
        OpeningPartnerKind(),  // QCWLD 期初往来余额单
        OpeningStockKind(),    // QCKCD 期初器械库存单
        OpeningAccountKind(),  // QCKMD 期初会计科目余额单
    };
    return kinds;
}

} // namespace

QList<const DocumentKind *> DocumentKinds()
{
    QList<const DocumentKind *> out;
    for (const DocumentKind &k : registeredKinds())
        out << &k;
    return out;
}

const DocumentKind *FindDocumentKind(const QString &kind)
{
    for (const DocumentKind &k : registeredKinds())
        if (k.kind.compare(kind, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QStringList CheckDocumentKinds(const Catalogue &catalogue)
{
    QStringList problems;
    for (const DocumentKind &k : registeredKinds())
        problems << CheckDocumentKind(k, catalogue);
    return problems;
}

QStringList CheckDocumentKinds(Connection &db)
{
    // The kinds' own tables as the database has them.
    Catalogue tables;
    for (const DocumentKind &k : registeredKinds()) {
        QStringList names{k.headerTable(), k.settlementTable()};
        if (k.hasLines)
            names << k.linesTable();
        if (k.settlement) {
            for (const OpenItemSource &s : k.settlement->sources)
                names << s.table;
            names << QStringLiteral("QCWLD_ZB");
        }
        for (const QString &name : names) {
            if (tables.table(name) || !db.tableExists(name))
                continue;
            TableDef t;
            t.name = name;
            for (const QString &column : db.columnNames(name)) {
                ColumnDef c;
                c.name = column;
                t.columns << c;
            }
            tables.addTable(t);
        }
    }
    return CheckDocumentKinds(tables);
}

} // namespace meddesk
