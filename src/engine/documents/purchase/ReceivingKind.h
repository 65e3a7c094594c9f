#pragma once

#include "context/LoginContext.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"

#include <functional>

#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct Document;

// Strict GSP working: devices enter a receiving only after an order was referenced.
inline const QString kGspReceivingRuleText = QStringLiteral(
    "根据GSP要求，必须先采购才能收货！\n正确的操作方法是：点击[参考]，选择相应的[采购订货单]。");

// Keys of Document::state.
inline const QString kOrderReferencedState = QStringLiteral("OrderReferenced");
inline const QString kSourceReferencedState = QStringLiteral("SourceReferenced");
inline const QString kAcceptanceReferencedState = QStringLiteral("AcceptanceReferenced");

// The purchase receiving (SHD): a GSP record of the arrival; its audit stamps the header only.
DocumentKind ReceivingKind();

// One source line column copied into a line: `from` of the source into `to` of the target.
struct CopiedColumn {
    QString from;
    QString to;
};

// Copies the lines of a stored source into the document: into its empty lines first, then
// appended ones; each copied line is recalculated from SL (packages, then prices and amounts).
// `extra` sets further values of each copied line. Returns the first copied line, -1 for none.
int CopySourceLines(Connection &db, const LoginContext &login, const QString &sql, const QVariantList &params,
                    const QList<CopiedColumn> &columns, Document &doc,
                    const std::function<void(DocumentRows &, int row, const RowSet &source, int s)> &extra = {});

// The referenced order's lines into a receiving, each with the open quantity WDSL; the header
// takes the order's supplier and keeps the order number in ID_DHD, so the chain can carry it to
// the stock-in. Sets the reference mark. False when the order is not stored or not audited.
bool CopyOrderIntoReceiving(Connection &db, const LoginContext &login, const QString &orderNumber, Document &doc);

// Whether a device may enter the receiving now (strict GSP working needs the order reference).
bool ReceivingTakesGoods(const LoginContext &login, const Document &doc);

// A spreadsheet import into a receiving or an acceptance: every line with a device is completed.
// Empty names and figures come from BM_SP (with `withConditions` also CCTJ and YSTJ); SL above 0
// without packages gives the packages, SL 0 with packages follows from them; a tracking price of 0
// takes GZJ (JJ when GZJ is 0) with discount 100 and DefaultTaxRate for a line without a tax rate;
// HJ = JE + SE when only HJ is missing, the prices again when JE is 0.
void CompleteImportedLines(Connection &db, const LoginContext &login, DocumentRows &lines, bool withConditions);

// The totals of a purchase chain document: sums of SL, JS, SS, JE, SE, HJ into ZSL..ZHJ.
void SumChainTotals(DocumentRows &header, const DocumentRows &lines);

} // namespace meddesk
