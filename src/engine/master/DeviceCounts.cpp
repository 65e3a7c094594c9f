#include "master/DeviceCounts.h"

#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

const QString kCountTable = QStringLiteral("BM_SP_TJ");
const char *const kTriggers[] = {"BM_SP_TJ_INSERT", "BM_SP_TJ_UPDATE", "BM_SP_TJ_DELETE"};

// The four counts' terms of a device row; `row` prefixes its columns ("new.", "old.", or none).
QString shownTerm(const QString &row)
{
    return QStringLiteral("(%1BJ is null or %1BJ <> '*')").arg(row);
}

QString inUseTerm(const QString &row)
{
    return QStringLiteral("%1QY_FLAG = 'T'").arg(row);
}

QString oneIf(const QString &test)
{
    return QStringLiteral("case when %1 then 1 else 0 end").arg(test);
}

// The sums of the four counts over the rows of `from`, each 0 without rows.
QString sumsOf(const QString &from)
{
    return QStringLiteral("select count(*) as ZS, coalesce(sum(%1), 0) as QY, coalesce(sum(%2), 0) as XS, "
                          "coalesce(sum(%3), 0) as QY_XS from %4")
        .arg(oneIf(inUseTerm({})), oneIf(shownTerm({})), oneIf(inUseTerm({}) + QStringLiteral(" and ") + shownTerm({})), from);
}

// The file kind: each row written changes the one row of counts by its own terms.
QStringList fileTriggers()
{
    auto change = [](const QString &row, const QChar sign) {
        return QStringLiteral("update BM_SP_TJ set ZS = ZS %1 1, QY = QY %1 (%2), XS = XS %1 (%3), QY_XS = QY_XS %1 (%4);")
            .arg(sign)
            .arg(oneIf(inUseTerm(row)), oneIf(shownTerm(row)), oneIf(inUseTerm(row) + QStringLiteral(" and ") + shownTerm(row)));
    };
    const QString newRow = QStringLiteral("new."), oldRow = QStringLiteral("old.");
    return {
        QStringLiteral("create trigger BM_SP_TJ_INSERT after insert on BM_SP begin %1 end").arg(change(newRow, u'+')),
        QStringLiteral("create trigger BM_SP_TJ_UPDATE after update on BM_SP "
                       "when old.QY_FLAG is not new.QY_FLAG or old.BJ is not new.BJ begin %1 %2 end")
            .arg(change(oldRow, u'-'), change(newRow, u'+')),
        QStringLiteral("create trigger BM_SP_TJ_DELETE after delete on BM_SP begin %1 end").arg(change(oldRow, u'-')),
    };
}

// The server: one statement's rows (its transition tables) add one row of changes, none when
// the statement changed no count.
QStringList serverTriggers()
{
    auto function = [](const char *name, const QString &body) {
        return QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin %2 return null; "
                              "end $$")
            .arg(QLatin1String(name), body);
    };
    const QString insertSums = QStringLiteral("insert into BM_SP_TJ(ZS, QY, XS, QY_XS) select ZS, QY, XS, QY_XS from (%1) S "
                                              "where ZS <> 0;");
    const QString update = QStringLiteral(
        "insert into BM_SP_TJ(ZS, QY, XS, QY_XS) select 0, N.QY - O.QY, N.XS - O.XS, N.QY_XS - O.QY_XS from (%1) N, (%2) O "
        "where N.QY <> O.QY or N.XS <> O.XS or N.QY_XS <> O.QY_XS;");
    const QString removed = QStringLiteral("insert into BM_SP_TJ(ZS, QY, XS, QY_XS) select -ZS, -QY, -XS, -QY_XS from (%1) S "
                                           "where ZS <> 0;");
    const QString newRows = QStringLiteral("BM_SP_TJ_NEW"), oldRows = QStringLiteral("BM_SP_TJ_OLD");
    return {
        function("BM_SP_TJ_INSERT", insertSums.arg(sumsOf(newRows))),
        function("BM_SP_TJ_UPDATE", update.arg(sumsOf(newRows), sumsOf(oldRows))),
        function("BM_SP_TJ_DELETE", removed.arg(sumsOf(oldRows))),
        QStringLiteral("create trigger BM_SP_TJ_INSERT after insert on BM_SP referencing new table as BM_SP_TJ_NEW "
                       "for each statement execute function BM_SP_TJ_INSERT()"),
        QStringLiteral("create trigger BM_SP_TJ_UPDATE after update on BM_SP referencing old table as BM_SP_TJ_OLD "
                       "new table as BM_SP_TJ_NEW for each statement execute function BM_SP_TJ_UPDATE()"),
        QStringLiteral("create trigger BM_SP_TJ_DELETE after delete on BM_SP referencing old table as BM_SP_TJ_OLD "
                       "for each statement execute function BM_SP_TJ_DELETE()"),
    };
}

} // namespace

void RebuildDeviceCounts(Connection &db)
{
    if (!db.tableExists(QStringLiteral("BM_SP")))
        return;
    const bool server = db.kind() == DBKind::Server;
    Transaction tx(db);
    // No device is written while the counts are taken and the triggers replaced.
    if (server)
        db.execute(QStringLiteral("lock table BM_SP in share row exclusive mode"));
    for (const char *t : kTriggers)
        db.execute(server ? QStringLiteral("drop trigger if exists %1 on BM_SP").arg(QLatin1String(t))
                          : QStringLiteral("drop trigger if exists %1").arg(QLatin1String(t)));
    db.execute(QStringLiteral("create table if not exists BM_SP_TJ(ZS integer not null, QY integer not null, "
                              "XS integer not null, QY_XS integer not null)"));
    db.execute(QStringLiteral("delete from BM_SP_TJ"));
    db.execute(QStringLiteral("insert into BM_SP_TJ(ZS, QY, XS, QY_XS) ") + sumsOf(QStringLiteral("BM_SP")));
    for (const QString &sql : server ? serverTriggers() : fileTriggers())
        db.execute(sql);
    // The logins act through the account set's owner role, whose rights on the tables were given
    // when the first login was made: a table made after it is given to the role here.
    if (server)
        db.execute(QStringLiteral("do $$ begin if exists (select 1 from pg_roles where rolname = current_database() || '_owner') "
                                  "then execute format('grant all on BM_SP_TJ to %I', current_database() || '_owner'); "
                                  "end if; end $$"));
    tx.commit();
}

QString KeptDeviceCountQuery(bool inUseOnly, bool maySeeAll)
{
    const QString column = inUseOnly ? (maySeeAll ? QStringLiteral("QY") : QStringLiteral("QY_XS"))
                                     : (maySeeAll ? QStringLiteral("ZS") : QStringLiteral("XS"));
    return QStringLiteral("select coalesce(sum(%1), 0) from %2").arg(column, kCountTable);
}

void CompactDeviceCounts(Connection &db)
{
    if (db.kind() != DBKind::Server)
        return;
    // The rows are taken out and their sum put in by one statement; a row another transaction
    // holds is left to it, so the sum over the table never changes.
    db.execute(QStringLiteral(
        "with F as (delete from BM_SP_TJ where (select count(*) from BM_SP_TJ) > 16 "
        "and ctid = any(array(select ctid from BM_SP_TJ for update skip locked)) returning ZS, QY, XS, QY_XS) "
        "insert into BM_SP_TJ(ZS, QY, XS, QY_XS) select sum(ZS), sum(QY), sum(XS), sum(QY_XS) from F having count(*) > 0"));
}

} // namespace meddesk
