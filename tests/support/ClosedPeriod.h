#pragma once

// A computer still showing March 2026 after another one closed it: the account set's period and a
// login set to March, the other connection's move to April, and a voucher writer's refusal.
#include "context/LoginContext.h"
#include "ledger/AccountPeriod.h"
#include "sql/Connection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace meddesk::test {

inline void OpenMarch2026(Connection &db, LoginContext &login)
{
    db.execute(QStringLiteral("update GG_XTBL set QYBJ = 'T', QYND = 2026, QYYF = 1, DQYF = 3"));
    login.ZTEnabled = true;
    login.PeriodYear = 2026;
    login.PeriodMonth = 3;
    login.StartMonth = 1;
}

// What the period-end transfer of March does to the period, from another connection.
inline void CloseMarchElsewhere(FreshDatabase &fresh)
{
    fresh.connectAgain()->execute(QStringLiteral("update GG_XTBL set DQYF = 4"));
}

// The writer, run for a copy of `login` still showing March, is refused with April's period message
// under `caption`; the copy follows to April and says so.
inline void ExpectRefusedAfterTheClose(const std::function<void(LoginContext &)> &write, LoginContext login,
                                       const QString &caption)
{
    MessageRecorder messages;
    try {
        write(login);
        ADD_FAILURE() << "not refused";
    } catch (const PeriodRefusal &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("当前会计期间是2026年4月。\n\n[%1]应该介于2026-04-01至2026-04-30之间。").arg(caption));
    }
    EXPECT_EQ(messages.texts, QStringList{kPeriodFollowedText.arg(2026).arg(4)});
    EXPECT_EQ(login.PeriodMonth, 4);
}

} // namespace meddesk::test
