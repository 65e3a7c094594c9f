/*
 * Lists certificates that have expired or will expire within a number of days, for enterprises and
 * for devices. Both lists share expiryCondition, which writes the date test and appends its bound
 * values, so parameters must be added in the order their marks stand in the SQL.
 */
#include "gsp/CertificateWarnings.h"

#include "base/DateText.h"
#include "services/GspChecks.h"
#include "services/PagedList.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

// The condition on one expiry column and its bound values.
QString expiryCondition(const QString &column, ExpiryMode mode, const QDate &today, int days, QVariantList &params)
{
    // An alias such as "F." is split off, so the name check sees the bare column, and is then put
    // back.
    const QString c = RequirePlainName(column.section(u'.', -1));
    const QString q = column.contains(u'.') ? column.section(u'.', 0, 0) + u'.' + c : c;
    // The pattern admits ten-character texts with hyphens in the fifth and eighth places, for
    // which text order equals date order.
    QString where = QStringLiteral("%1 like '____-__-__'").arg(q);
    if (mode == ExpiryMode::Expiring) {
        where += QStringLiteral(" and %1 >= ? and %1 < ?").arg(q);
        // With 30 days the range ends before today + 30; a negative count becomes 0, an empty
        // range.
        params << DateText(today) << DateText(today.addDays(qMax(0, days)));
    } else {
        where += QStringLiteral(" and %1 < ?").arg(q);
        params << DateText(today);
    }
    return where;
}

} // namespace

int AlertDays(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

RowSet ListEnterpriseCertificateWarnings(Connection &db, ExpiryMode mode, const QDate &today, int days)
{
    QStringList parts;
    QVariantList params;
    for (const char *table : {"GSP_FirstEnterprise", "GSP_Customer"}) {
        for (const CertificateColumn &c : kCertificateColumns) {
            const QString column = QString::fromLatin1(c.column);
            // The certificate name is bound before expiryCondition adds its dates, because its
            // mark stands earlier in the select.
            params << QString::fromUtf16(c.name);
            parts << QStringLiteral("select W.BM, W.MC, W.DZ, W.DH, W.LXR, ? as ZJLX, F.%1 as ZJXQ from %2 F "
                                    "join BM_WLDW W on W.BM = F.DWBM where ")
                             .arg(RequirePlainName(column), QString::fromLatin1(table)) +
                         expiryCondition(QStringLiteral("F.") + column, mode, today, days, params);
        }
    }
    if (db.kind() == DBKind::Server) {
        // An untyped parameter in a union's column needs its type named on PostgreSQL.
        for (QString &p : parts)
            p.replace(QStringLiteral("? as ZJLX"), QStringLiteral("cast(? as varchar(50)) as ZJLX"));
    }
    return db.select(parts.join(QStringLiteral(" union all ")), params);
}

RowSet ListDeviceCertificateWarnings(Connection &db, ExpiryMode mode, const QDate &today, int days)
{
    QVariantList params;
    const QString where = expiryCondition(QStringLiteral("S.PWXQ"), mode, today, days, params);
    return db.select(QStringLiteral("select S.BM as SPBM, S.MC as SPMC, S.XHGG, S.ZCZH, S.CLMC, S.SCCJ, S.JLDW, "
                                    "'注册证' as ZJLX, S.PWXQ as ZJXQ from BM_SP S where ") +
                         where,
                     params);
}

} // namespace meddesk
