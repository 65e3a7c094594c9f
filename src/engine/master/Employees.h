#pragma once

#include "master/PendingRowWriter.h"
#include "services/PagedList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;
struct LoginContext;

// The employees (BM_YG) of the employee window: users of the system signing in with their
// login name DLMC or their code BM.
inline const QString kEmployeeTable = QStringLiteral("BM_YG");
const QStringList &EmployeeColumns();

// The twelve post entries ("采购岗(采购人)", ...) and the name GW stores of each ("采购岗").
const QStringList &EmployeePostEntries();
QString PostNameOf(const QString &entry);
// Which entries a GW text holds, and the GW text of ticked entries (list order, "," joined).
QList<bool> PostTicks(const QString &posts);
QString PostsText(const QList<bool> &ticks);

// The department tree's condition: the departments in the user's scope.
SqlCondition EmployeeDeptCondition(const LoginContext &ctx);
// The employees in the user's department scope whose department begins with `dept` (every one
// for the root "%"), by BMBM, BM, with the originals kept.
RowSet OpenEmployees(Connection &db, const LoginContext &ctx, const QString &dept);
// Rows whose BM begins with the text or whose MC, SR, XB, DZ, DH, ZC, GW or DLMC contains it.
QList<int> FilterEmployeeRows(const RowSet &rows, const QString &text);

// "001" for the first employee, then the largest code of the whole table plus one.
QString ProposeEmployeeCode(Connection &db, const QString &lastCode);
// A new row: code, department, in use, the global print formats ("2").
void FillNewEmployee(RowSet &rows, int row, const QString &code, const QString &dept);

// Login names are unique without regard to letter case, differ from every other employee's
// code (the login finds a user by either) and from the administrator's "admin". The refusal
// text for `loginName` at a row of the list, or nullopt when it is free; rows of the list count
// as the list holds them, the other employees as stored.
std::optional<QString> LoginNameConflict(Connection &db, const RowSet &rows, int row, const QString &loginName);
// The pinyin initials of the name (at most ten characters), made unique with a number when
// another employee holds them ("ZS", "ZS1", ...).
QString ProposeLoginName(Connection &db, const RowSet &rows, int row, const QString &name);

// A row without BM names "编码", one without DLMC "登录名称".
MissingField CheckEmployeeRows(const RowSet &rows, const QList<int> &order);

// The refusal when documents name an employee ("该[员工]在[<table>]中已使用，不能删除！"),
// or an empty text.
QString EmployeeInUseMessage(Connection &db, const QString &code);

// Writes the pending changes in one transaction: login names are checked again (a conflict
// raises ServiceError with its text), so are deleted employees that documents name. A new
// employee gets a password nobody knows: he cannot sign in, not even with an empty password,
// until the administrator gives him one (SetEmployeePassword).
void SaveEmployees(Connection &db, RowSet &rows, const PendingRows &pending);

// The administrator gives an employee a password (an empty one only when he types none on
// purpose); it is stored as a salted digest. False when there is no such employee or the
// user is not the administrator.
bool SetEmployeePassword(Connection &db, const LoginContext &ctx, const QString &code, const QString &password);

} // namespace meddesk
