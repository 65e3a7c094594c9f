/*
 * Counts what a reminder has to report: stock, device certificates and enterprise certificates
 * close to expiry, and audited sales with money still open. Each function builds its aggregate
 * query, runs it on the connection it is given and keeps nothing between calls, so they can run in
 * any order. DayText turns the ends of a window into text parameters, and InWindow supplies the
 * condition that the two certificate counts share.
 */
#include "reminders/Reminders.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/LikeText.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

QString DayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// "F >= ? and F < ? and F <> '长期'" for a text date column; two parameters per use.
QString InWindow(const QString &column)
{
    // One arg call fills all five %1. Text written yyyy-MM-dd sorts in date order, so comparing
    // strings is enough. The brackets let a caller join several windows with "or". With 0 days
    // both ends are equal and nothing matches.
    return QStringLiteral("(%1 <> '长期' and %1 <> '' and %1 is not null and %1 >= ? and %1 < ?)").arg(column);
}

} // namespace

int ReminderDays(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

long long CountExpiringStock(Connection &db, int days, const QDate &today)
{
    // The dialect turns the expiry into text so that it compares with the DayText parameters. With
    // 30 days the thirtieth day still counts here, while the certificate windows stop before it.
    const QString expiry = db.dialect().dateText(QStringLiteral("K.YXQZ"));
    const QString sql = QStringLiteral("select count(*) from KC_KCDTB K join BM_SP S on S.BM = K.SPBM "
                                       "where S.YXQX > 0 and K.KCSL > 0 and K.YXQZ is not null "
                                       "and %1 >= ? and %1 <= ?")
                            .arg(expiry);
    return db.scalar(sql, {DayText(today), DayText(today.addDays(days))}).toLongLong();
}

long long CountExpiringDeviceCertificates(Connection &db, int days, const QDate &today)
{
    return db
        .scalar(QStringLiteral("select count(*) from BM_SP where ") + InWindow(QStringLiteral("PWXQ")),
                {DayText(today), DayText(today.addDays(days))})
        .toLongLong();
}

long long CountExpiringEnterprises(Connection &db, int days, const QDate &today)
{
    QStringList any;
    QVariantList params;
    for (const char *c : {"XQ1", "XQ3", "XQ4", "XQ5", "XQ6", "XQ7"}) {
        any << InWindow(QString::fromLatin1(c));
        params << DayText(today) << DayText(today.addDays(days));
    }
    // A row counts once however many of its six columns fall in the window. The twelve parameters
    // stand in column order and serve both tables.
    const QString where = QStringLiteral(" where ") + any.join(QStringLiteral(" or "));
    return db.scalar(QStringLiteral("select count(*) from GSP_FirstEnterprise") + where, params).toLongLong() +
           db.scalar(QStringLiteral("select count(*) from GSP_Customer") + where, params).toLongLong();
}

UnpaidSales FindUnpaidSales(Connection &db, const LoginContext &ctx, const QString &dept)
{
    QString sql = QStringLiteral("select min(RQ) as RQ, count(*) as N, sum(WJS) as HJ from XSD_ZB "
                                 "where SH = 'T' and WJS > 0");
    QVariantList params;
    if (dept != QLatin1String("%")) {
        sql += QStringLiteral(" and BMBM like ? escape '!'");
        params << PrefixPattern(dept);
    } else {
        sql += DeptScopeSql(ctx, QStringLiteral("BMBM"), QStringLiteral("and"));
    }
    // An aggregate without "group by" gives one row even when no sale matches, so "nothing unpaid"
    // arrives as a count of 0.
    const RowSet r = db.select(sql, params);
    UnpaidSales out;
    if (r.isEmpty())
        return out;
    out.count = r.integer(0, u"N");
    out.total = r.decimal(0, u"HJ");
    out.earliest = r.dateTime(0, u"RQ").date();
    return out;
}

} // namespace meddesk
