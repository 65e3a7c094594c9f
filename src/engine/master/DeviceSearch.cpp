#include "master/DeviceSearch.h"

#include "services/PagedList.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

const char *const kTriggers[] = {"BM_SP_SS_INSERT", "BM_SP_SS_UPDATE", "BM_SP_SS_DELETE"};

// What BM_SP_SS holds of a device row (`row`: "new.", "old." or none): each searchable text
// followed by a separator no search text holds, so that every piece of two characters of a
// text is the beginning of a trigram.
QString indexedText(const QString &row)
{
    QStringList parts;
    for (const QString &c : GoodsFilterColumns())
        parts << QStringLiteral("coalesce(%1%2, '') || char(1)").arg(row, c);
    return parts.join(QStringLiteral(" || "));
}

QStringList fileTriggers()
{
    const QString newRow = QStringLiteral("new."), oldRow = QStringLiteral("old.");
    const QString add = QStringLiteral("insert into BM_SP_SS(rowid, T) values(new.rowid, %1);").arg(indexedText(newRow));
    const QString remove =
        QStringLiteral("insert into BM_SP_SS(BM_SP_SS, rowid, T) values('delete', old.rowid, %1);").arg(indexedText(oldRow));
    QStringList changed;
    for (const QString &c : GoodsFilterColumns())
        changed << QStringLiteral("old.%1 is not new.%1").arg(c);
    return {
        QStringLiteral("create trigger BM_SP_SS_INSERT after insert on BM_SP begin %1 end").arg(add),
        QStringLiteral("create trigger BM_SP_SS_UPDATE after update on BM_SP when %1 begin %2 %3 end")
            .arg(changed.join(QStringLiteral(" or ")), remove, add),
        QStringLiteral("create trigger BM_SP_SS_DELETE after delete on BM_SP begin %1 end").arg(remove),
    };
}

void rebuildFile(Connection &db)
{
    try {
        Transaction tx(db);
        for (const char *t : kTriggers)
            db.execute(QStringLiteral("drop trigger if exists %1").arg(QLatin1String(t)));
        db.execute(QStringLiteral("drop table if exists BM_SP_SS_V"));
        db.execute(QStringLiteral("drop table if exists BM_SP_SS"));
        db.execute(QStringLiteral("create virtual table BM_SP_SS using fts5(T, content='', tokenize='trigram')"));
        db.execute(QStringLiteral("create virtual table BM_SP_SS_V using fts5vocab(BM_SP_SS, 'row')"));
        db.execute(QStringLiteral("insert into BM_SP_SS(rowid, T) select rowid, %1 from BM_SP").arg(indexedText({})));
        for (const QString &sql : fileTriggers())
            db.execute(sql);
        tx.commit();
    } catch (const DbError &) {
        // No FTS5 or no trigram tokenizer: the search reads every device.
    }
}

void rebuildServer(Connection &db)
{
    for (const QString &sql : {QStringLiteral("create extension if not exists pg_trgm"),
                               QStringLiteral("create index if not exists IX_BM_SP_MC_TRGM on BM_SP using gin (MC gin_trgm_ops)")}) {
        try {
            db.execute(sql);
        } catch (const DbError &) {
            return; // pg_trgm not installed, or the account may not add it: the search reads every device
        }
    }
}

// An FTS5 string: the text in double quotes, its own doubled.
QString quoted(const QString &text)
{
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

void RebuildDeviceSearch(Connection &db)
{
    if (!db.tableExists(QStringLiteral("BM_SP")))
        return;
    if (db.kind() == DBKind::File)
        rebuildFile(db);
    else
        rebuildServer(db);
}

QString DeviceSearchMatch(Connection &db, const QString &text)
{
    if (db.kind() != DBKind::File || text.contains(QChar(1)) || text.contains(QChar(0)))
        return {};
    const qsizetype characters = text.toUcs4().size();
    if (characters < 2 || !db.exists(QStringLiteral("select 1 from sqlite_master where name = 'BM_SP_SS_V'")))
        return {};
    // Three characters and more: their trigrams one after another (the letters folded on both
    // sides, which finds the texts of either case).
    if (characters >= 3)
        return quoted(text);
    // Two: every trigram that begins with them, as the separators make each occurrence of two
    // characters; the trigrams hold the letters folded, so only a text without case is looked up.
    if (!IsCaseFreeText(text))
        return {};
    const RowSet terms = db.select(QStringLiteral("select term from BM_SP_SS_V where term >= ? and term <= ? limit %1")
                                       .arg(kMaxSearchTerms + 1),
                                   {text, text + QString::fromUcs4(U"\U0010FFFF")});
    if (terms.rowCount() > kMaxSearchTerms)
        return {};
    if (terms.rowCount() == 0)
        return quoted(text); // no trigram: finds no device
    QStringList any;
    for (int r = 0; r < terms.rowCount(); ++r)
        any << quoted(terms.value(r, 0).toString());
    return any.join(QStringLiteral(" OR "));
}

} // namespace meddesk
