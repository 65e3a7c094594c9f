#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// The monthly depreciation records FA_Depreciation of the fixed-asset cards: generation, the
// units-of-work entry, audit and its cancel (which move the cards' accumulated values) and the
// period's voucher.

// The period key: the year's digits and the month as two digits ("202603").
QString DepreciationPeriod(int year, int month);

// The period's records ordered by UseDept, FaCode; only "工作量法" ones for the workload entry.
RowSet LoadDepreciation(Connection &db, const QString &period, bool unitsOfWorkOnly = false);

// Generates the period's records over the cards that depreciate ("不计提折旧" excluded), are in
// the register, have AccDepPerid below LifeSpan (or empty) and were entered before the period's
// first day. Straight-line records are complete; the last period of a card takes up what is left
// down to its residual value. Returns why nothing was written, else empty: a period after the
// working date's month is refused, "本期折旧已经生成，不能再生成！" when the period holds records,
// and a period without a card to depreciate says why none qualified. `count` gets the records
// written.
QString GenerateDepreciation(Connection &db, const QString &period, const QDate &workingDate, int *count = nullptr);

// The workload entry's records: the period is generated first when it holds none.
RowSet LoadWorkload(Connection &db, const QString &period, const QDate &workingDate);
// Sets a record's work and its derived values; false (nothing changed) on an audited record.
bool SetRecordWork(RowSet &records, int row, const QVariant &work);
// Writes the work and department of the rows in one transaction; an audited record keeps its
// work and takes only the department.
void SaveWorkload(Connection &db, const RowSet &records, const QList<int> &rows);

// Deleting: refusals, or empty after the delete. "全部删除" is refused while any record of the
// period is audited.
QString DeleteAllRefusal(Connection &db, const QString &period);
void DeleteAllDepreciation(Connection &db, const QString &period);
QString DeleteRecordRefusal(Connection &db, const QString &period, const QString &code);
void DeleteDepreciationRecord(Connection &db, const QString &period, const QString &code);

// The actions on the shown records (their FaCode).
enum class DepreciationAction { Audit, Cancel, Voucher };
// The refusal of the action over every shown record; empty when it may go on.
QString DepreciationRefusal(Connection &db, const QString &period, const QStringList &codes,
                            DepreciationAction action);
// Audit and cancel in one transaction each, changing Audit only from the state checked; a record
// changed meanwhile fails the whole action (ServiceError) and nothing is written.
void AuditDepreciation(Connection &db, const LoginContext &login, const QString &period, const QStringList &codes);
void CancelDepreciation(Connection &db, const QString &period, const QStringList &codes);

// Writes the period's voucher (marker 5, unaudited): a debit line per record on its expense
// account, then a credit line per record on its accumulated-depreciation account. Returns the
// number. Dated the working date, which a closed period refuses (PeriodRefusal, nothing written);
// the login follows the stored period.
QString MakeDepreciationVoucher(Connection &db, LoginContext &login, const QString &period,
                                const QStringList &codes);
// After the view: an audited voucher is stamped on the records (true), any other is deleted.
bool FinishDepreciationVoucher(Connection &db, const QString &number, const QString &period,
                               const QStringList &codes);

} // namespace meddesk
