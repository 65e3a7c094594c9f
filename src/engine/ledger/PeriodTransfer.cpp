/*
 * Closes a month's profit and loss accounts into the profit account and moves the accounting
 * period on, or takes both back. TransferPeriod checks right, inputs and period, asks the user,
 * then in one transaction moves the options row through MovePeriod, collects each type's movement
 * through TypeLines and writes a voucher per type that has any. UndoPeriodTransfer runs the same
 * checks and moves the row back, then deletes the vouchers found by DJLX and SSNY. The login's
 * period fields change only after the commit, so they follow what is stored.
 */
#include "ledger/PeriodTransfer.h"

#include "base/MessageRoutines.h"
#include "context/Rights.h"
#include "ledger/AccountPeriod.h"
#include "ledger/BalanceBasis.h"
#include "ledger/Vouchers.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDateTime>

namespace meddesk {

namespace {

const QString kProfitAccountName = QStringLiteral("本年利润");

// The voucher lines of one type: each account's groups of the month whose net movement is not 0.
QList<VoucherLine> TypeLines(Connection &db, const QString &type, bool creditSide, const QString &summary, int year,
                             int month, Decimal &total)
{
    // The month is a half-open range, from its first midnight up to but not including the next
    // month's. A voucher at 18:00 on the 31st still counts, and December runs into 1 January
    // without a special case.
    const QDate first(year, month, 1);
    const QVariant from = QDateTime(first, QTime(0, 0));
    const QVariant to = QDateTime(first.addMonths(1), QTime(0, 0));
    const RowSet accounts = db.select(
        QStringLiteral("select BM from BM_KM where CC = 0 and QY_FLAG = 'T' and LX = ? order by BM"), {type});
    QList<VoucherLine> lines;
    // The account's lines by its index first (see AccountMovement).
    for (int a = 0; a < accounts.rowCount(); ++a) {
        // Only audited vouchers (SH = 'T') count. Leaving out DJLX 'JZ' keeps the transfer's own
        // vouchers out of the sums, including those written for earlier types in the same
        // transaction. The coalesce keeps vouchers without a DJLX, which a plain <> on null would
        // drop.
        const RowSet groups = db.select(
            QStringLiteral("select M.KM1BM, M.KM2BM, M.KM3BM, M.KMBM, M.KMQC, sum(M.JFJE) as JF, sum(M.DFJE) as DF "
                           "from JZPZ_MX M cross join JZPZ_ZB Z where Z.ID = M.ID and Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ? "
                           "and M.KM1BM = ? and coalesce(Z.DJLX, '') <> 'JZ' "
                           "group by M.KM1BM, M.KM2BM, M.KM3BM, M.KMBM, M.KMQC order by M.KM2BM, M.KM3BM, M.KMBM"),
            {from, to, accounts.text(a, u"BM")});
        for (int g = 0; g < groups.rowCount(); ++g) {
            const Decimal jf = StoredSum(groups, g, u"JF");
            const Decimal df = StoredSum(groups, g, u"DF");
            // The net goes on the side opposite to the type's usual movement. For a credit type
            // with debits of 100 and credits of 1100 it is 1000 and is written as a debit. A
            // movement the other way round keeps its side and turns negative: debits of 300
            // against credits of 100 give a debit of -200.
            const Decimal net = creditSide ? df - jf : jf - df;
            if (net.isZero())
                continue;
            VoucherLine l;
            l.zy = summary;
            l.km1bm = groups.text(g, u"KM1BM");
            l.km2bm = groups.text(g, u"KM2BM");
            l.km3bm = groups.text(g, u"KM3BM");
            l.kmbm = groups.text(g, u"KMBM");
            l.kmqc = groups.text(g, u"KMQC");
            (creditSide ? l.jfje : l.dfje) = net;
            total += net;
            lines.append(l);
        }
    }
    return lines;
}

// Moves the options row from the period shown; throws when another computer moved it meanwhile.
void MovePeriod(Connection &db, int fromYear, int fromMonth, int toYear, int toMonth, bool keepStart, bool restoreStart)
{
    // The right-hand sides of an SQL update read the row as it was before the update, so JZ_QYYF
    // receives the old start month although QYYF becomes 1 in the same statement.
    QString sql = QStringLiteral("update GG_XTBL set QYND = ?, DQYF = ?");
    if (keepStart)
        sql += QStringLiteral(", JZ_QYYF = QYYF, QYYF = 1");
    // The coalesce leaves QYYF as it stands when no start month was kept. JZ_QYYF is emptied so
    // that a kept value is used once.
    if (restoreStart)
        sql += QStringLiteral(", QYYF = coalesce(JZ_QYYF, QYYF), JZ_QYYF = null");
    // The period in the where clause is the one the caller saw. No row updated means the stored
    // period differs, and the exception then ends the caller's transaction before a voucher is
    // touched.
    sql += QStringLiteral(" where QYND = ? and DQYF = ?");
    if (db.execute(sql, {toYear, toMonth, fromYear, fromMonth}) == 0)
        throw ServiceError(kPeriodMovedText);
}

} // namespace

const QStringList &ProfitAndLossTypes()
{
    static const QStringList types = {QStringLiteral("营业收入"), QStringLiteral("其它收益"), QStringLiteral("成本"),
                                      QStringLiteral("营业成本及税金"), QStringLiteral("期间费用"),
                                      QStringLiteral("其它损失"), QStringLiteral("所得税")};
    return types;
}

QString PeriodText(int year, int month)
{
    // March 2024 gives "20243" and December 2024 gives "202412". Transfer stores this text and
    // undo searches for it, so both must keep the same form.
    return QString::number(year) + QString::number(month);
}

QDate PeriodLastDay(int year, int month)
{
    // Going one month on and one day back leaves month lengths to the calendar: February 2024
    // gives the 29th.
    return QDate(year, month, 1).addMonths(1).addDays(-1);
}

QString TransferSummary(int month)
{
    return QStringLiteral("结转%1月份损益").arg(month);
}

bool TransferPeriod(Connection &db, LoginContext &login, const QString &word, const QString &summary)
{
    if (IsRightDenied(login, QStringLiteral("JZSY"), RightNotice::Warn, &db))
        return false;
    if (word.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("还没有填写[凭证字]呢！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    if (summary.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("还没有填写[摘要]呢！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // A period another computer moved is shown again before anything is asked.
    if (FollowAccountPeriod(db, login))
        return false;
    if (ShowMessageBox(kTransferQuestion, kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    const int year = login.PeriodYear;
    const int month = login.PeriodMonth;
    // December 2024 moves on to January 2025. It is also the case in which the start month is put
    // aside and replaced by 1.
    const bool december = month == 12;
    const int nextYear = december ? year + 1 : year;
    const int nextMonth = december ? 1 : month + 1;
    try {
        Transaction tx(db);
        // The period first: a second computer waits on the row and then finds it moved.
        MovePeriod(db, year, month, nextYear, nextMonth, december, false);
        const QString profit = AccountCodeByName(db, kProfitAccountName);
        const QDate lastDay = PeriodLastDay(year, month);
        // Each number is handed to the next MachineVoucherNumber call, so that the vouchers of one
        // transfer are numbered one after another.
        QString lastNumber;
        for (int t = 0; t < ProfitAndLossTypes().size(); ++t) {
            const QString &type = ProfitAndLossTypes()[t];
            const bool creditSide = t < 2;
            const QString lineSummary = summary + u'-' + type;
            Decimal total;
            QList<VoucherLine> lines = TypeLines(db, type, creditSide, lineSummary, year, month, total);
            // A type without net movement gets no voucher, so a transfer may write fewer vouchers
            // than there are types, or none.
            if (lines.isEmpty())
                continue;
            // The balancing line carries the sum of the type's lines on the other side. Lines of
            // 1000 and 250 on the debit side are met by 1250 on the credit side of the profit
            // account.
            VoucherLine closing;
            closing.zy = lineSummary;
            closing.km1bm = closing.kmbm = profit;
            closing.kmqc = kProfitAccountName;
            (creditSide ? closing.dfje : closing.jfje) = total;
            lines.append(closing);
            MachineVoucher v;
            v.pzh = MachineVoucherNumber(db, lastDay, login.UserCode, u'8', lastNumber);
            lastNumber = v.pzh;
            v.rq = lastDay;
            v.pzz = word.trimmed();
            v.zdr = v.shr = login.UserDisplayName;
            v.djlx = QStringLiteral("JZ");
            v.ssny = PeriodText(year, month);
            v.zy = lineSummary;
            v.lines = lines;
            WriteVoucher(db, v);
        }
        tx.commit();
    } catch (const std::exception &e) {
        // The login fields have not been changed yet at this point. Reading the stored period
        // again covers the case where MovePeriod found it moved.
        ShowErrorBox(kTransferFailedText, FailureReason(e));
        FollowAccountPeriod(db, login, true);
        return false;
    }
    login.PeriodYear = nextYear;
    login.PeriodMonth = nextMonth;
    if (december)
        login.StartMonth = 1;
    ShowMessageBox(kTransferOkText, kPromptCaptionColon, mb::Information);
    return true;
}

bool UndoPeriodTransfer(Connection &db, LoginContext &login)
{
    if (IsRightDenied(login, QStringLiteral("JZSY"), RightNotice::Warn, &db))
        return false;
    if (FollowAccountPeriod(db, login))
        return false;
    if (ShowMessageBox(kUndoTransferQuestion, kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    const int year = login.PeriodYear;
    const int month = login.PeriodMonth;
    const bool january = month == 1;
    // What is undone is the period before the one shown: with January 2025 open, the vouchers of
    // December 2024 go.
    const int prevYear = january ? year - 1 : year;
    const int prevMonth = january ? 12 : month - 1;
    int startMonth = login.StartMonth;
    try {
        Transaction tx(db);
        MovePeriod(db, year, month, prevYear, prevMonth, false, january);
        const QString ssny = PeriodText(prevYear, prevMonth);
        // The lines go first because they are found through their headers; with the headers
        // deleted, the subselect would find nothing. The number of rows deleted is not checked,
        // since a transfer without movement wrote no vouchers.
        db.execute(QStringLiteral("delete from JZPZ_MX where ID in (select ID from JZPZ_ZB where DJLX = 'JZ' and SSNY = ?)"),
                   {ssny});
        db.execute(QStringLiteral("delete from JZPZ_ZB where DJLX = 'JZ' and SSNY = ?"), {ssny});
        if (january) {
            // The start month is read back after MovePeriod has restored it, and the row is found
            // under the previous year because it has already moved there. Without a value the
            // login keeps its present start month.
            const QVariant start = db.scalar(QStringLiteral("select QYYF from GG_XTBL where QYND = ?"), {prevYear});
            if (start.isValid() && !start.isNull())
                startMonth = start.toInt();
        }
        tx.commit();
    } catch (const std::exception &e) {
        ShowErrorBox(kUndoTransferFailedText, FailureReason(e));
        FollowAccountPeriod(db, login, true);
        return false;
    }
    login.PeriodYear = prevYear;
    login.PeriodMonth = prevMonth;
    login.StartMonth = startMonth;
    ShowMessageBox(kUndoTransferOkText, kPromptCaptionColon, mb::Information);
    return true;
}

} // namespace meddesk
