#pragma once

// The login the document benchmarks post under: the administrator of department 01 on
// 2026-03-05, prices and quantities with 2 decimals.

#include "context/LoginContext.h"

namespace meddesk::bench {

inline LoginContext BenchAdminLogin()
{
    LoginContext ctx;
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserNumber = QStringLiteral("0000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.UserDept = QStringLiteral("01");
    ctx.NumberMarker = QStringLiteral("00");
    ctx.WorkingDate = QDate(2026, 3, 5);
    ctx.PriceDecimals = 2;
    ctx.QtyDecimals = 2;
    return ctx;
}

} // namespace meddesk::bench
