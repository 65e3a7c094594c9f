#pragma once

#include "context/LoginContext.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"

#include <QString>

namespace meddesk {

class Connection;
struct Document;

// Strict GSP working: acceptance lines start from an order or a receiving, stock-in lines from
// an accepted acceptance.
inline const QString kGspAcceptanceRuleText = QStringLiteral(
    "根据GSP要求，必须先采购才能验收！\r正确的操作方法是：点击[参考]，选择相应的[采购订货单]或[采购收货单]。");
inline const QString kGspStockInRuleText = QStringLiteral(
    "根据GSP要求，必须先验收才能入库！\r正确的操作方法是：点击[参考]，选择相应的[采购验收单]。");
// A source picked by its number that is not audited yet.
inline const QString kSourceNotAuditedText = QStringLiteral("该单据还没有审核通过，不能引用！");

// The purchase acceptance (YSD): the inspection record; its audit stamps the header only.
DocumentKind AcceptanceKind();

// The inspection defaults of a new line (CY_WG "合格", CY_SMS "有", ...); filled values stay.
void ApplyAcceptanceLineDefaults(DocumentRows &lines, int row);

// The accepted quantity HGSL follows the arrived one SL whenever SL changes (typed, from packages,
// copied, imported, split by serials). `lastArrived` holds SL per line as last seen: a line whose
// SL differs from it, and a line added since, takes HGSL = SL; fewer lines than before (a line
// was deleted) change nothing. `lastArrived` is then brought up to date. Returns the lines changed.
QList<int> FollowArrivedQuantity(DocumentRows &lines, QList<QVariant> &lastArrived);
// SL of every line, the starting point of FollowArrivedQuantity.
QList<QVariant> ArrivedQuantities(const DocumentRows &lines);

// The lines of an audited order ("DHD") or receiving ("SHD") into an acceptance. The header takes
// the source's supplier and the order number (the order itself, or the one the receiving came
// from) in ID_DHD; lines get DHRQ = the source's date, CCTJ/YSTJ from the device and HGSL = SL.
// Sets the reference mark. False when the source is not stored or not audited.
bool CopySourceIntoAcceptance(Connection &db, const LoginContext &login, const QString &sourceKind,
                              const QString &number, Document &doc);

// Whether a device may be typed, picked or scanned into the acceptance now.
bool AcceptanceTakesGoods(const LoginContext &login, const Document &doc);

// An audited acceptance into a stock-in: each line with its accepted quantity HGSL, batch, dates
// and serials, warehouse `warehouse` (when given); the header takes the supplier and the order
// number the acceptance came from (ID_DHD), so the stock-in's audit advances that order. Sets
// the acceptance mark. False (with no change) when the acceptance is missing or not audited.
bool CopyAcceptanceIntoStockIn(Connection &db, const LoginContext &login, const QString &acceptanceNumber,
                               Document &stockIn, const QString &warehouseCode = {},
                               const QString &warehouseName = {});

// The order an audited acceptance came from (its ID_DHD), for a stock-in that references it;
// empty when the acceptance is missing, not audited or came from no order.
QString AcceptanceSourceOrder(Connection &db, const QString &acceptanceNumber);
// True when the acceptance is stored as audited (SH "T").
bool IsAcceptanceAudited(Connection &db, const QString &acceptanceNumber);

// Whether a device may enter the stock-in now (strict GSP working needs the acceptance mark).
bool StockInTakesGoods(const LoginContext &login, const Document &stockIn);

} // namespace meddesk
