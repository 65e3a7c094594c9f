/*
 * Looks up codes in the master tables, one parameterised select per call, and hands back a name, a
 * row or a short list. Nothing is kept between calls; PersonName builds on EmployeeName, and the
 * rest stand alone.
 */
#include "master/CodeLookups.h"

#include "sql/Connection.h"

namespace meddesk {

QVariant EmployeeName(Connection &db, const QString &code)
{
    return db.scalar(QStringLiteral("select MC from BM_YG where BM = ?"), {code});
}

QVariant PersonName(Connection &db, const QString &code, const QString &userCode, const QString &userName)
{
    const QVariant name = EmployeeName(db, code);
    // The fallback needs a code that is filled in and equal to the user's own; another unknown
    // code still comes back without a name.
    if ((!name.isValid() || name.toString().isEmpty()) && !code.isEmpty() && code == userCode && !userName.isEmpty())
        return userName;
    return name;
}

QVariant DepartmentName(Connection &db, const QString &code)
{
    return db.scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {code});
}

QVariant DepartmentPlainName(Connection &db, const QString &code)
{
    // nullif turns an empty MZ into null, so coalesce passes over it to MC.
    return db.scalar(QStringLiteral("select coalesce(nullif(MZ, ''), MC) from BM_BM where BM = ?"), {code});
}

RowSet DeviceRow(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select * from BM_SP where BM = ?"), {code});
}

QString DeviceName(Connection &db, const QString &code)
{
    return db.scalar(QStringLiteral("select MC from BM_SP where BM = ?"), {code}).toString();
}

RowSet ActivePartnerRow(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select * from BM_WLDW where BM = ? and coalesce(QY_FLAG, 'T') = 'T'"), {code});
}

RowSet DepartmentWarehouses(Connection &db, const QString &dept)
{
    return db.select(QStringLiteral("select BM, MC from BM_CK where BMBM = ? and coalesce(QY_FLAG, 'T') = 'T' order by BM"),
                     {dept});
}

RowSet DepartmentWarehouse(Connection &db, const QString &dept, const QString &code)
{
    // Both the code and its department must match, so another department's warehouse gives no row.
    return db.select(QStringLiteral("select BM, MC from BM_CK where BM = ? and BMBM = ? and coalesce(QY_FLAG, 'T') = 'T'"),
                     {code, dept});
}

RowSet BusinessScopes(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC from BM_JYFW order by BM"));
}

RowSet DeviceCategoriesInUse(Connection &db)
{
    // A null QY_FLAG fails this plain comparison and leaves the category out.
    return db.select(QStringLiteral("select BM, MC, CC from BM_SPLB where QY_FLAG = 'T' order by BM"));
}

} // namespace meddesk
