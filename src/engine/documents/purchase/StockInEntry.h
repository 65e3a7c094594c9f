#pragma once

#include "base/LineRef.h"

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"

#include <QString>

namespace meddesk {

class Connection;
class DocumentRows;

inline const QString kNoSupplierText = QStringLiteral("无符合条件的供货商！");
inline const QString kGspAcceptFirstText =
    QStringLiteral("根据GSP要求，必须先验收才能入库！\r正确的操作方法是：点击[参考]，选择相应的[采购验收单]。");
inline const QString kAboveAgreementText = QStringLiteral("该价格高于协议价，你无权修改！");

// Active partners (BM_WLDW) whose code is the text; a typed text also matches the pinyin
// initials, the phone or the mobile containing it. The partner kind is not restricted.
RowSet FindPurchaseSuppliers(Connection &db, const QString &text, bool typed);

// The supplier a new stock-in starts with: the partner of the default code; else the first
// supplier (DWLX 1) by code; on an account set without suppliers "10001" "我的供货商" is
// created and taken. Empty code: no row. A failed creation gives no row.
RowSet DefaultStockInSupplier(Connection &db, const QString &defaultCode);

// The payment of the header from its total and adjustment: YJS = ZHJ - TJE, WJS = YJS - XJS,
// EJS = XJS.
void ApplyStockInPayment(DocumentRows &header);

// The price a new stock-in line takes: with the last-price choice the supplier's latest audited
// stock-in line (its price columns are copied into the line, the tracked price is returned);
// otherwise the supplier's agreement price, else the device's GZJ, else its JJ.
Decimal StockInLinePrice(Connection &db, const LoginContext &login, const RowSet &header, LineRef line,
                         bool lastPrice, bool *fromLastPrice = nullptr);
inline Decimal StockInLinePrice(Connection &db, const LoginContext &login, const RowSet &header, RowSet &lines,
                                int row, bool lastPrice, bool *fromLastPrice = nullptr)
{
    return StockInLinePrice(db, login, header, LineRef(lines, row), lastPrice, fromLastPrice);
}

// A typed DJ or YJ above the supplier's agreement price of the device (when one above 0 exists).
bool AboveAgreementPrice(Connection &db, const QString &supplier, const QString &device, const Decimal &price);

} // namespace meddesk
