#pragma once

#include "context/LoginContext.h"
#include "documents/DocumentKind.h"

#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
class RowSet;

// Keys of Document::state the stock-in's audit reads.
inline const QString kTypedPricesState = QStringLiteral("TypedPrices");      // a Tag-1 line field was typed
inline const QString kGenerateDHDState = QStringLiteral("GenerateDHD");      // [GSP] settings read at creation
inline const QString kGenerateDHDDaysState = QStringLiteral("GenerateDHD_Days");
inline const QString kGenerateSHDState = QStringLiteral("GenerateSHD");
inline const QString kGenerateYSDState = QStringLiteral("GenerateYSD");

// The message of a generated document whose number a document of its own already holds.
inline const QString kBackFillTakenPattern = QStringLiteral("已存在单号为[%s]的%s，未自动生成！");

// The device master learns the stock-in line: shelf life from the line's dates (batch-costed
// devices with a shelf life), GZJ and JJ from a tracking price above 0, the last supplier, and
// the sale prices: from the markups with AutoPriceUpdate, else the line's PFJ and LSJ when the
// prices were typed. Inside the audit's transaction.
void UpdateGoodsOnStockIn(Connection &db, const LoginContext &login, const RowSet &header, const RowSet &lines,
                          int row, bool typedPrices);

// The source order of the stock-in (ID_DHD): the first order line of each costed line's device
// receives its quantity (YDSL up, WDSL down) on audit, and gives it back on cancel.
void AdvanceSourceOrder(Connection &db, const QString &orderNumber, const RowSet &lines, PostAction action);

// The GSP back-fill: an audited purchase order (DHD), receiving (SHD) and acceptance (YSD)
// under the stock-in's number, each when its setting is on; a cancel deletes what was generated. Generated documents carry the
// stock-in's number in SC_RKD; only those are replaced or deleted, so a document of the user's
// that shares the number is never touched (the back-fill then skips with a notice).
void BackFillGspDocuments(Connection &db, const RowSet &header, const RowSet &lines, PostAction action,
                          const QVariantMap &state, QStringList &notices);

} // namespace meddesk
