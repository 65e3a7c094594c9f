#pragma once

#include "documents/DocumentKind.h"

#include <QString>

namespace meddesk {

// What a stock document of one warehouse declares beyond its code: the stock documents (loss,
// overage, requisition, and the later transfer, split, assembly and stocktake) share the header
// (department, its warehouse, the person in charge, ZSL and ZJE), the line checks and a stock leg
// on the header warehouse of the department's stock department.
struct WarehouseDocumentTerms {
    QString code;                  // "BSD"
    QString title;                 // "报损单"
    QString personCaption;         // the person's check caption: "库管员", "领料人"
    StockDirection direction = StockDirection::Outgoing;
    bool writeSterileDates = true; // the lines carry MJRQ and MJXQ into the stock rows
};

// The declaration the terms give: rights, counter, print and settings sections, hot keys and
// grid layout by the code, cost columns "[DJ][JE]"; a new document of the user's department and
// person; checks "部门", "仓库", the person, then on every line "数量" (not 0), "生产批号" (batch-
// costed) and "有效期至" (a shelf life), the last failing one named; the stock leg at JE.
DocumentKind WarehouseDocumentKind(const WarehouseDocumentTerms &terms);

// A document whose header names goods of one warehouse, their batch and quantity (the split's
// pack, the assembled goods), with the lines left to the kind: cost columns "[DJ][JE]", no first
// line, a new document of the user's department and person; checks "部门", "仓库", the person and
// the goods (the goods before the person with `goodsFirst`), then a batch for goods costed by
// batch ("还没有填写[生产批号]呢！") and a quantity above 0 ("[quantityCaption]不正确！").
DocumentKind HeaderGoodsKind(const QString &code, const QString &title, const QString &goodsCaption,
                             const QString &personCaption, const QString &quantityCaption, bool goodsFirst);

// The loss report BSD "报损单": stock out at JE.
DocumentKind LossKind();
// The overage report BYD "报溢单": stock in at JE.
DocumentKind OverageKind();
// The requisition LLD "领料单": stock out at JE; its lines carry no sterilisation dates.
DocumentKind RequisitionKind();
// The price adjustment TJD "调价(促销)单": new sales prices of a period for one department or for
// all ("%"); no stock, never booked.
DocumentKind PriceAdjustmentKind();
// The stock cost adjustment TZD "库存成本差额调整单": the remaining value of stock rows without
// quantity written off, KCJE alone.
DocumentKind CostAdjustmentKind();

} // namespace meddesk
