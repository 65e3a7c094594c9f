/*
 * Reads, saves and deletes the rows of GG_RJYL through the given connection.
 */
#include "services/Tips.h"

#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

RowSet ReadTips(Connection &db)
{
    return db.select(QStringLiteral("select ID,QUESTION,ANSWER from GG_RJYL order by ID"));
}

void SaveTips(Connection &db, const QList<TipChange> &changes)
{
    Transaction tx(db);
    // Changes are applied in list order. A row is found by the ID it was read with, so its ID may
    // itself be edited, and a later change can take an ID that an earlier one gave up.
    for (const TipChange &c : changes) {
        if (c.originalId.isEmpty())
            db.execute(QStringLiteral("insert into GG_RJYL(ID,QUESTION,ANSWER) values(?,?,?)"),
                       {c.id, c.question, c.answer});
        else
            db.execute(QStringLiteral("update GG_RJYL set ID=?,QUESTION=?,ANSWER=? where ID=?"),
                       {c.id, c.question, c.answer, c.originalId});
    }
    tx.commit();
}

void DeleteTip(Connection &db, const QString &id)
{
    db.execute(QStringLiteral("delete from GG_RJYL where ID=?"), {id});
}

} // namespace meddesk
