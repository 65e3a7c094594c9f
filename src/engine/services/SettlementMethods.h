#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariant>

namespace meddesk {

class Connection;

// Which documents a list of methods is for: the purchasing documents offer the methods of type
// LX 0, 1 and 9 only; the sales documents (outbound, return, order, the retail checkout) every
// method in use, whatever its type.
enum class SettlementSide { Purchasing, Sales };

// The settlement methods (BM_JSFS) a goods document's header offers: in use (QY_FLAG empty
// counts), of the side's types, by BM; a combined method (LX 9) is spread over the others of the
// list in that order. Whole rows; the choices carry BM and MC only.
RowSet DocumentSettlementMethods(Connection &db, SettlementSide side = SettlementSide::Purchasing);
RowSet DocumentSettlementChoices(Connection &db, SettlementSide side = SettlementSide::Purchasing);
// True when the code is one of those methods.
bool IsDocumentSettlementMethod(Connection &db, const QString &code, SettlementSide side = SettlementSide::Purchasing);
// LX of a method of any state; an invalid QVariant when no method has the code.
QVariant SettlementMethodType(Connection &db, const QString &code);
// BM, MC of the methods marked in use (QY_FLAG "T"), in code order (the options' default method).
RowSet SettlementMethodsInUse(Connection &db);

} // namespace meddesk
