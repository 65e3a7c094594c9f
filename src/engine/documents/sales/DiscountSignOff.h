#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;
class DocumentRows;
struct LoginContext;

// The store manager's sign-off of the prices of a saved sales outbound ("店长签单优惠").

// The lines of a stored outbound, by XH.
RowSet OpenSignOffLines(Connection &db, const QString &number);

// The sign-off right of a signer (BM_YG.QX_QT holding 'SJTZ'): true when the signer holds it;
// otherwise false after "对不起，您没有[...]！" naming the right as GG_QX calls it.
bool SignerMayChangePrices(Connection &db, const LoginContext &login, const QString &signerCode);

// The signed prices of the lines (YJ, YJ_HS, ZK, DJ, DJ_HS, JE, RT, SE, HJ, ZKJE by XH) and the
// signer's name in QDR, in one transaction. Returns the error text, empty when saved; on an error
// nothing is written. A document audited or deleted meanwhile is refused with
// kChangedMeanwhileText.
QString SaveDiscountSignOff(Connection &db, const QString &number, const QString &signerName, const DocumentRows &lines);

} // namespace meddesk
