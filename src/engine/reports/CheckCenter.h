#pragma once

#include "base/RowSet.h"
#include "reports/ReportQuery.h"

#include <QDate>
#include <QList>
#include <QString>

namespace meddesk {

class Catalogue;
class Connection;

// One column of an approval list.
struct CheckColumn {
    QString field;
    QString caption;
    bool amount = false;      // shown with two decimals
    bool withTime = false;    // a date shown with the time of day
};

// One kind of the approval centre: the menu item, the window's title, the review button's
// caption, the document kind, its header table, the department column the list filters on
// and the columns it shows; `costColumns` are hidden without SEE_CB.
struct CheckKind {
    QString menuItem;
    QString title;
    QString reviewCaption;
    QString kind;
    QString table;
    QString deptColumn;
    QList<CheckColumn> columns;
    QStringList costColumns;
};

const QList<CheckKind> &CheckKinds();
const CheckKind *FindCheckKind(QStringView kind);
// Each kind's table and columns against the catalogue; one text per fault.
QStringList CheckCheckKinds(const Catalogue &catalogue);

// The documents of a kind that wait for audit (SH "F") dated from the start of `from` to the end
// of `to`, in the department filter of the reports on the kind's department column, by RQ, ID.
RowSet ReadCheckList(Connection &db, const CheckKind &kind, const ReportEnv &env, const QDate &from, const QDate &to,
                     const QString &dept);

} // namespace meddesk
