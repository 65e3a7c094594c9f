#pragma once

#include "context/LoginContext.h"

#include <QDate>

namespace meddesk::test {

// The built-in administrator the tests log in as: code 000, number 0000, department 01,
// number marker 00.
inline LoginContext BuiltInAdminLogin(const QDate &workingDate = QDate(2026, 3, 5))
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.UserDept = QStringLiteral("01");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.WorkingDate = workingDate;
    return ctx;
}

} // namespace meddesk::test
