#pragma once

#include "base/RowSet.h"

#include <QList>
#include <QString>

namespace meddesk {

class Connection;

// The tips of the help menu: questions and answers in GG_RJYL (ID, QUESTION, ANSWER), listed in
// ID order.

// Every tip, in ID order. Throws DbError.
RowSet ReadTips(Connection &db);

// A tip as the tips window changed it: a new row has no original number.
struct TipChange {
    QString originalId; // the ID the row was read with; empty for a new row
    QString id;
    QString question;
    QString answer;
};
// Writes the changed and new rows in one transaction. Throws DbError (nothing is written then).
void SaveTips(Connection &db, const QList<TipChange> &changes);
// Deletes a tip at once.
void DeleteTip(Connection &db, const QString &id);

} // namespace meddesk
