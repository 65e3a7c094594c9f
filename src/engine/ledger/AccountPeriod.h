#pragma once

#include "context/LoginContext.h"
#include "services/ServiceError.h"

#include <QDate>
#include <QString>

#include <functional>

namespace meddesk {

class Connection;

// The accounting period of the account set (GG_XTBL: QYBJ enabled, QYND year, DQYF month, QYYF
// start month). The sign-in copies it into the login; the voucher writers read it again inside
// their transactions, where the period-end transfer, which moves it, either waits for them or has
// already moved it.
struct AccountPeriod {
    bool enabled = false;
    int year = 0;
    int month = 0;
    int startMonth = 0;

    QDate first() const;
    QDate last() const;
    // Within the period; always true when the account set is not enabled.
    bool contains(const QDate &date) const;
    // Before the period: in a month the period-end transfer has closed.
    bool closes(const QDate &date) const;
    // "当前会计期间是2026年3月。", a blank line, "[caption]应该介于2026-03-01至2026-03-31之间。";
    // empty when the account set is not enabled.
    QString message(const QString &caption) const;
    bool operator==(const AccountPeriod &) const = default;
};

// The period the login shows.
AccountPeriod PeriodOf(const LoginContext &login);

// The period as stored. Inside a writing transaction `lock` holds the row shared until the
// transaction ends (the server kind; the file kind's writing transaction holds the database), so
// the period cannot move under the writer.
AccountPeriod ReadAccountPeriod(Connection &db, bool lock = false);

// A writer's refusal for a date outside the stored period; the text is the period message.
class PeriodRefusal : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// Inside a writing transaction: reads the period locked and throws PeriodRefusal with its message
// for `caption` when `date` lies outside it (with `closedOnly`, only when before it).
void RequireAccountPeriod(Connection &db, const QDate &date, const QString &caption, bool closedOnly = false);

inline const QString kPeriodFollowedText = QStringLiteral("会计期间已被其他用户改为%1年%2月。");

// Takes the stored period into the login. When it is not the one the login showed (another
// computer ran the period-end transfer or its undo), says "会计期间已被其他用户改为…年…月。"
// unless `quiet`, and returns true.
bool FollowAccountPeriod(Connection &db, LoginContext &login, bool quiet = false);

// Told after FollowAccountPeriod changed a login's period (the main window shows it); returns
// the handler it replaces.
using PeriodFollowedHandler = std::function<void(const LoginContext &)>;
PeriodFollowedHandler SetPeriodFollowedHandler(PeriodFollowedHandler handler);

// Runs a voucher writer for the login: its period follows the stored one first (saying so when it
// moved), and again when the writer's transaction refuses a date because the period moved meanwhile.
template <class Write>
auto WriteFollowingPeriod(Connection &db, LoginContext &login, Write &&write) -> decltype(write())
{
    FollowAccountPeriod(db, login);
    try {
        return write();
    } catch (const PeriodRefusal &) {
        FollowAccountPeriod(db, login);
        throw;
    }
}

} // namespace meddesk
