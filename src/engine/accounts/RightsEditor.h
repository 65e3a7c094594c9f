#pragma once

#include "context/LoginContext.h"

#include <QList>
#include <array>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// The rules behind the rights editor: the four right texts of an employee (BM_YG) or of a
// permission group (BM_QXZ), the document list whose rows carry the seven document rights,
// and the pushing of a group's texts to the employees that chose it.

// The quoted-list form of a right text: every item in single quotes (inner quotes doubled),
// joined by "," without blanks; no item gives the empty text.
QString JoinRightItems(const QStringList &items);
// True when the text holds the quoted item.
bool RightTextHolds(const QString &text, const QString &item);

struct RightTexts {
    QString QX_CD; // menu items
    QString QX_DJ; // document kind + action digit
    QString QX_BM; // departments
    QString QX_QT; // other rights (GG_QX.ZJF)
    bool operator==(const RightTexts &) const = default;
};

enum class RightsSubjectKind { Employee, Group };
struct RightsSubject {
    RightsSubjectKind kind = RightsSubjectKind::Employee;
    QString code; // BM_YG.BM or BM_QXZ.BM
    bool isGroup() const { return kind == RightsSubjectKind::Group; }
};

// One row of the document list: the kind (the first three characters of the header table's
// name, or a fixed kind) and its name.
struct DocumentRightRow {
    QString DJLX;
    QString DJMC;
};
// The catalogue copy's rows with a BillName in ID order, then the nine fixed kinds.
QList<DocumentRightRow> DocumentRightRows(Connection &db);

// The ticks of the document list: ticks[row][digit-1].
using DocumentTicks = QList<std::array<bool, 7>>;
DocumentTicks DocumentTicksOf(const QList<DocumentRightRow> &rows, const QString &qxDJ);
QString DocumentRightsText(const QList<DocumentRightRow> &rows, const DocumentTicks &ticks);

// One other right of GG_QX, in BM order.
struct OtherRight {
    QString BM;
    QString MC;
    QString ZJF;
};
QList<OtherRight> OtherRights(Connection &db);

// A department of BM_BM (all of them, in use or not, in code order).
struct DepartmentNode {
    QString BM;
    QString MC;
    QString FL;
    bool inUse = true;
};
QList<DepartmentNode> AllDepartments(Connection &db);

// The subject tree of employees mode: the departments in use under `parent` ("*" for the top)
// within the signed-in user's department scope, and the employees in use of a department.
QList<DepartmentNode> SubjectDepartments(Connection &db, const LoginContext &ctx, const QString &parent);
struct EmployeeNode {
    QString BM;
    QString MC;
};
QList<EmployeeNode> DepartmentEmployees(Connection &db, const QString &dept);

// The texts of the subject's row (empty texts for a missing row) and, for an employee, QXZ.
RightTexts LoadRights(Connection &db, const RightsSubject &subject, QString *groupCode = nullptr);
// The group's texts as its row holds them; false when there is no such group.
bool LoadGroupRights(Connection &db, const QString &groupCode, RightTexts &texts);
// Writes the four texts into the subject's row and, for an employee, QXZ = groupCode.
void SaveRights(Connection &db, const RightsSubject &subject, const RightTexts &texts, const QString &groupCode = {});
// Every employee whose QXZ is the group receives the group's saved texts, in one transaction.
// Returns the number of employees updated.
int PushGroupRights(Connection &db, const QString &groupCode);

// After the editor closes: the signed-in user's four texts read again from BM_YG by UserCode
// (the administrator keeps his) and HideCost and LockDocDate set from them.
void RefreshUserRights(Connection &db, LoginContext &ctx);

// ---- Permission groups (the group list dialog) ----------------------------------------------

struct PermissionGroup {
    QString BM;
    QString MC;
    bool inUse = true;
};
// The groups in use, in code order (the lists of the editor).
QList<PermissionGroup> GroupsInUse(Connection &db);
// Every group in code order (the group list dialog).
QList<PermissionGroup> AllGroups(Connection &db);
// The code proposed for a new group after `lastCode` ("01" when there is none).
QString NextGroupCode(Connection &db, const QString &lastCode);
// Replaces the list of groups by `groups` in one transaction: rows whose code is gone are
// deleted, new codes inserted (with empty texts), the others get name and flag. Returns the
// index of the first row with an empty code (nothing saved then), or -1.
int SaveGroups(Connection &db, const QList<PermissionGroup> &groups, const QStringList &originalCodes);

} // namespace meddesk
