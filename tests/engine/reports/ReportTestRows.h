#pragma once

// What the report tests share: the logins they run as and their rows as texts.
#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "support/TestSupport.h"

#include <QStringList>

namespace meddesk::test {

inline LoginContext ReportAdmin(const QDate &working)
{
    LoginContext l;
    l.UserLoginName = kAdminLoginName;
    l.UserCode = kAdminUserCode;
    l.HideCost = false;
    l.WorkingDate = working;
    return l;
}

// A user of the quoted departments ("'01','02'") holding the other rights given.
inline LoginContext ReportUser(const QString &depts, const QString &rights, const QDate &working)
{
    LoginContext l;
    l.UserLoginName = QStringLiteral("u1");
    l.UserCode = QStringLiteral("001");
    l.UserQX_BM = depts;
    l.UserQX_QT = rights;
    l.HideCost = !rights.contains(u"SEE_CB");
    l.WorkingDate = working;
    return l;
}

inline QString ReportCell(const RowSet &rows, int r, const char *column)
{
    const QVariant v = rows.value(r, QString::fromLatin1(column));
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

// "cell/cell/..." per row, in row order, for the columns asked.
inline QStringList ReportLines(const RowSet &rows, const QList<const char *> &columns)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (const char *c : columns)
            cells << ReportCell(rows, r, c);
        out << cells.join(u'/');
    }
    return out;
}

} // namespace meddesk::test
