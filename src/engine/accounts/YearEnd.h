#pragma once

#include "base/Decimal.h"
#include "context/LoginContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace meddesk {

class Connection;

// Year-end carry-forward: the closing figures of a year become the opening documents of the
// next one (dated its first of January), and the finished year's business rows are removed.
//
// The carry writes, in one transaction together with the new period (QYND = year + 1, QYYF = 1,
// DQYF = 1):
//   QCKCD  one opening-stock document per department that holds stock (non-zero quantity or
//          value), a line per stock row;
//   QCKMD  one opening account-balance document: a line per account with its opening balance
//          of the year plus the year's audited vouchers, netted to the account's side; written
//          when the year has vouchers or any account has a balance;
//   QCWLD  one opening partner-balance document: a line per audited document of the year with
//          an open amount, and the still-open lines of the year's own opening partner balances.
// A year whose following year already holds opening documents is refused (kYearCarriedText).

class YearEndError : public std::runtime_error {
public:
    explicit YearEndError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kCarrySummary = QStringLiteral("年初结转");
inline const QString kCarryDoneText = QStringLiteral("帐套结转成功！");
inline const QString kCarryFailedText = QStringLiteral("帐套结转失败！");
inline const QString kCleanDoneText = QStringLiteral("帐套清理成功！");
inline const QString kCleanFailedText = QStringLiteral("帐套清理失败！");
inline const QString kYearMissingText = QStringLiteral("请先填写[结转数据所属年度]!");
// "[2027]年已经有期初单据，不能重复结转！"
QString YearCarriedText(int newYear);
// "[2027]年还没有期初单据，请先执行帐套结转！"
QString YearNotCarriedText(int newYear);

// The first of January of the year after `year`.
QDate NewYearDate(int year);

struct YearEndResult {
    QStringList stockDocuments;   // QCKCD numbers, by department code
    QString accountDocument;      // QCKMD number, empty when none was written
    QString partnerDocument;      // QCWLD number
    Decimal stockQuantity;        // totals of the opening-stock documents
    Decimal stockAmount;
    int partnerLines = 0;
};

// True when an opening document (QCKCD, QCKMD or QCWLD) is dated in the year after `year`.
bool YearAlreadyCarried(Connection &db, int year);

// Carries `year` into the next year. The documents take their numbers from the login context's
// series; the departments are those in use that are not sections, within the user's scope.
// Throws YearEndError, ServiceError or DbError; nothing is written then.
YearEndResult CarryForward(Connection &db, LoginContext &ctx, int year);

// Removes the finished year's rows: every catalogued table marked IsEnd keeps only the rows
// dated in the new year or later (line tables follow their headers; the deferred-expense
// documents that still have an amount to amortise are kept too), and the opening documents
// dated before the new year are deleted. One transaction. Refused (YearEndError) while the new
// year has no opening documents. Throws YearEndError or DbError.
void CleanUpYear(Connection &db, int year);

} // namespace meddesk
