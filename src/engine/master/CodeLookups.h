#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QVariant>

namespace meddesk {

class Connection;

// The small code lookups behind the header boxes and line cells of the document windows. A
// QY_FLAG left empty counts as in use wherever "in use" is asked.

// MC of an employee (BM_YG) or a department (BM_BM); an invalid QVariant when no row has the code.
QVariant EmployeeName(Connection &db, const QString &code);
QVariant DepartmentName(Connection &db, const QString &code);
// The name of the person a document is made out to: the employee's MC, else, for the signed-in
// user's own code (the administrator is no employee), the user's display name.
QVariant PersonName(Connection &db, const QString &code, const QString &userCode, const QString &userName);
// The plain name MZ of a department a document header copies into BMMC; MC where MZ is empty.
// An invalid QVariant when no row has the code.
QVariant DepartmentPlainName(Connection &db, const QString &code);

// The whole BM_SP row of a device code; empty when none. MC of a device code, empty when none.
RowSet DeviceRow(Connection &db, const QString &code);
QString DeviceName(Connection &db, const QString &code);

// The whole BM_WLDW row of a partner code when the partner is in use; empty otherwise.
RowSet ActivePartnerRow(Connection &db, const QString &code);

// BM, MC of the department's warehouses in use, by BM; and of the one with the code, when it is
// one of them.
RowSet DepartmentWarehouses(Connection &db, const QString &dept);
RowSet DepartmentWarehouse(Connection &db, const QString &dept, const QString &code);

// BM, MC of every business scope (BM_JYFW), by BM.
RowSet BusinessScopes(Connection &db);
// BM, MC, CC of the device categories marked in use (QY_FLAG "T"), by BM.
RowSet DeviceCategoriesInUse(Connection &db);

} // namespace meddesk
