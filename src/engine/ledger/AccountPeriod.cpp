/*
 * Keeps writers and the signed-in session on the accounting period stored in GG_XTBL.
 * ReadAccountPeriod turns the stored row into an AccountPeriod, whose date tests decide a refusal
 * in RequireAccountPeriod, while FollowAccountPeriod copies it into the login and tells one
 * process-wide handler. The writer's check needs an open transaction, because the row lock lasts
 * only that long.
 */
#include "ledger/AccountPeriod.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "sql/Connection.h"

#include <stdexcept>
#include <utility>

namespace meddesk {

QDate AccountPeriod::first() const
{
    return QDate(year, month, 1);
}

QDate AccountPeriod::last() const
{
    // Stepping a month ahead and one day back finds the month's length: for 2026-02 it goes to
    // 2026-03-01 and returns 2026-02-28.
    return first().addMonths(1).addDays(-1);
}

bool AccountPeriod::contains(const QDate &date) const
{
    if (!enabled)
        return true;
    return date >= first() && date <= last();
}

bool AccountPeriod::closes(const QDate &date) const
{
    // An unset year or month gives an invalid first day, and then no date counts as closed.
    return enabled && first().isValid() && date < first();
}

QString AccountPeriod::message(const QString &caption) const
{
    if (!enabled)
        return {};
    return QStringLiteral("当前会计期间是%1年%2月。\n\n[%3]应该介于%4至%5之间。")
        .arg(year)
        .arg(month)
        .arg(caption, DateText(first()), DateText(last()));
}

AccountPeriod PeriodOf(const LoginContext &login)
{
    return {login.ZTEnabled, login.PeriodYear, login.PeriodMonth, login.StartMonth};
}

AccountPeriod ReadAccountPeriod(Connection &db, bool lock)
{
    if (lock && db.transactionDepth() == 0)
        throw std::logic_error("a locked period is read inside the writer's transaction");
    QString sql = QStringLiteral("select QYBJ, QYND, QYYF, DQYF from GG_XTBL order by ID");
    if (lock && db.kind() == DBKind::Server)
        sql += QStringLiteral(" for share");
    const RowSet rs = db.select(sql);
    AccountPeriod p;
    // Without a stored row the default stays disabled, so contains accepts each date and closes
    // none.
    if (rs.isEmpty())
        return p;
    p.enabled = rs.text(0, u"QYBJ") == u"T";
    p.year = static_cast<int>(rs.integer(0, u"QYND"));
    p.startMonth = static_cast<int>(rs.integer(0, u"QYYF"));
    p.month = static_cast<int>(rs.integer(0, u"DQYF"));
    return p;
}

void RequireAccountPeriod(Connection &db, const QDate &date, const QString &caption, bool closedOnly)
{
    const AccountPeriod p = ReadAccountPeriod(db, true);
    if (closedOnly ? p.closes(date) : !p.contains(date))
        throw PeriodRefusal(p.message(caption));
}

namespace {

PeriodFollowedHandler &periodFollowed()
{
    static PeriodFollowedHandler handler;
    return handler;
}

} // namespace

PeriodFollowedHandler SetPeriodFollowedHandler(PeriodFollowedHandler handler)
{
    return std::exchange(periodFollowed(), std::move(handler));
}

bool FollowAccountPeriod(Connection &db, LoginContext &login, bool quiet)
{
    const AccountPeriod stored = ReadAccountPeriod(db);
    if (stored == PeriodOf(login))
        return false;
    // A change of the start month alone, or of the enabled flag, is copied and passed to the
    // handler but is not reported as a move.
    const bool moved = stored.enabled && login.ZTEnabled
                       && (stored.year != login.PeriodYear || stored.month != login.PeriodMonth);
    login.ZTEnabled = stored.enabled;
    login.PeriodYear = stored.year;
    login.PeriodMonth = stored.month;
    login.StartMonth = stored.startMonth;
    if (periodFollowed())
        periodFollowed()(login);
    if (moved && !quiet)
        ShowMessageBox(kPeriodFollowedText.arg(stored.year).arg(stored.month), kPromptCaptionColon, mb::Information);
    return moved;
}

} // namespace meddesk
