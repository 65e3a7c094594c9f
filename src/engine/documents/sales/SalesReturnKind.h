#pragma once

#include "base/Decimal.h"
#include "documents/DocumentKind.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

inline const QString kReturnAboveOwedText = QStringLiteral("[本次现付]不能大于[应付]！");
inline const QString kReturnAboveBoughtText = QStringLiteral("当前行的器械[退货数量]大于[购买数量]！");

// The sales return (XTD): header XTD_ZB, lines XTD_MX, settlement lines XTD_JS. Its audit puts
// every costed line back into the line's warehouse of the stock department at the line's cost
// XSCB (a cancel refusing negative stock unless allowed) and raises the customer's payable YINFYE
// by the open amount WJS; a cancel takes both back. Under GspCheck each costed line, in both
// directions, may not exceed what the customer bought (BoughtQuantity). With `review` (the
// acceptance) every line also needs "验收结论" YSJL, "质量状况" ZLZK and "包装情况" BZQK.
DocumentKind SalesReturnKind(bool review = false);

// What a customer bought of a device and may still return: SL of the lines of its audited sales
// outbounds, less SL of the lines of its audited sales returns other than `returnNumber`; both
// restricted to the batch when one is given.
Decimal BoughtQuantity(Connection &db, const QString &customer, const QString &device, const QString &batch,
                       const QString &returnNumber);

// The same for all the devices of a return at once, read in one sum query (per 200 devices).
class BoughtQuantities {
public:
    BoughtQuantities(Connection &db, const QString &customer, const QStringList &devices, const QString &returnNumber);
    // Of one batch, or of every batch of the device when `batch` is empty.
    Decimal of(const QString &device, const QString &batch) const;

private:
    QHash<QString, Decimal> m_byBatch;
    QHash<QString, Decimal> m_byDevice;
};

} // namespace meddesk
