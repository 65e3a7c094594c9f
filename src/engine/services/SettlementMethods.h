#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariant>

namespace meddesk {

class Connection;

// The settlement methods (BM_JSFS) a goods document's header offers: in use (QY_FLAG empty
// counts), of type LX 0, 1 or 9 (a combined method spread over the others), by BM. Whole rows;
// the choices carry BM and MC only.
RowSet DocumentSettlementMethods(Connection &db);
RowSet DocumentSettlementChoices(Connection &db);
// True when the code is one of those methods.
bool IsDocumentSettlementMethod(Connection &db, const QString &code);
// LX of a method of any state; an invalid QVariant when no method has the code.
QVariant SettlementMethodType(Connection &db, const QString &code);
// BM, MC of the methods marked in use (QY_FLAG "T"), in code order (the options' default method).
RowSet SettlementMethodsInUse(Connection &db);

} // namespace meddesk
