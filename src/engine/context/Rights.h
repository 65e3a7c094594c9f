#pragma once

#include "context/LoginContext.h"

#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// The rights of the signed-in user. A right string is a comma-joined list of items, each
// enclosed in single quotes with inner quotes doubled ("'SEE_CB','RKD2'"); a right is held when
// its quoted item occurs in the string. The administrator holds every right. These tests read
// only the login context, so services that call them cannot be used past the user's rights.

// The quoted item of a right code.
QString RightItem(const QString &code);
// The items of a right string, unquoted; an empty list and *ok false for a text that is not a
// comma-joined list of quoted items.
QStringList RightItems(const QString &rights, bool *ok = nullptr);

// How a denial of another right is reported.
enum class RightNotice {
    Silent, // just the answer (narrowing lists, the cost and date flags of the options loader)
    Warn,   // "对不起，您没有[<name>]！" with the right's current name from GG_QX
};

// False when the user holds the other right (UserQX_QT); true when not, warning when asked to.
// The warning reads the right's name from GG_QX of `db` (the account connection when null); a
// database error there propagates.
bool IsRightDenied(const LoginContext &ctx, const QString &code, RightNotice notice, Connection *db = nullptr);
bool IsRightDenied(const QString &code, RightNotice notice = RightNotice::Warn);

// The document actions and their digits and names.
struct DocAction {
    QString action; // "See", "Add", "Delete", "Export", "Print", "OK", "Not OK"
    QChar digit;
    QString rightName;
};
const QList<DocAction> &DocActions();

// False when the user may perform the action on the document kind (UserQX_DJ holds the kind,
// cut at its first underscore, followed by the action's digit); true otherwise, always warning.
bool IsDocRightDenied(const LoginContext &ctx, const QString &kind, const QString &action);
bool IsDocRightDenied(const QString &kind, const QString &action);

// The condition limiting a query to the user's departments, appended by the caller:
// empty for the administrator, " and Z.BMBM in ('01','02')" for a list, " and 1=2 " for none.
// The field comes from the caller's fixed text. The codes are re-quoted from the parsed list,
// so a damaged right string gives no rows rather than foreign SQL.
QString DeptScopeSql(const LoginContext &ctx, const QString &field, const QString &conjunction);
QString DeptScopeSql(const QString &field, const QString &conjunction);

// The menu right of a main-menu item (UserQX_CD holds the item's component name quoted).
bool HasMenuRight(const LoginContext &ctx, const QString &itemName);

} // namespace meddesk
