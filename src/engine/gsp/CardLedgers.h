#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace meddesk {

class Connection;
struct LoginContext;

// ---- The declarations ----------------------------------------------------------------------

// A record kept against a card (a use, a repair, a calibration).
struct CardRecordDef {
    QString table;                 // GSP_SBSYJL
    QString caption;               // 设备使用记录
    QString cardColumn;            // SBID, the card's ID
    QString dateColumn;            // JLRQ, a plain date
    QStringList columns;           // the other written columns but the operator
    QStringList personColumns;     // the columns choosing a person of post 库管岗
    QString startColumn;           // KSSJ: "yyyy-MM-dd hh:mm:ss" text; empty when none
    QString stopColumn;            // TZSJ
};

// A ledger of cards (equipment, measuring instruments) with the records kept against each.
struct CardLedgerDef {
    QString table;                 // GSP_SBXX
    QString numberColumn;          // SBBH
    QString nameColumn;            // SBMC
    QString numberLabel;           // 设备编号
    QString nameLabel;             // 设备名称
    QString stateColumn;           // SYZT; empty when the cards have no state
    QString newState;              // 使用中
    QStringList columns;           // the other written columns but BMBM, BMMC and the operator
    QList<CardRecordDef> records;
    QString deleteRefusal;         // why a card with records stays
};

const CardLedgerDef &EquipmentLedger();
const CardLedgerDef &InstrumentLedger();

// ---- The lists -----------------------------------------------------------------------------

struct CardQuery {
    QString dept = QStringLiteral("%");   // the department box's code; "%" for 全部
    QString number;                       // contains, on the number column
    QString name;                         // contains, on the name column
    QString state;                        // contains, on the state column; empty or 全部 for none
};

// The cards of the department (a prefix of BMBM, or the user's scope under 全部) whose number,
// name and state contain the typed texts, by ID; every column.
RowSet ListCards(Connection &db, const CardLedgerDef &def, const LoginContext &ctx, const CardQuery &query);
// The records of one card, by ID (the newest last).
RowSet CardRecords(Connection &db, const CardRecordDef &record, long long cardId);

struct CardRecordQuery {
    QDate from;
    QDate to;
    QString dept = QStringLiteral("%");
    QString number;
    QString name;
};

// The opening range of a record list: the first day of the working month to the working date.
CardRecordQuery CardRecordOpening(const QDate &working);

// The records of a plain-date range joined to their cards (T): the card's BMMC, number, name,
// XHGG, SCCJ (and PZDD where it has one) then every column of the record, by the record's ID.
// The department, number and name conditions are on the card; a record without card is not listed.
RowSet ListCardRecords(Connection &db, const CardLedgerDef &def, const CardRecordDef &record, const LoginContext &ctx,
                       const CardRecordQuery &query);

// The cards of a department for a record dialog's card box, by number.
RowSet DepartmentCards(Connection &db, const CardLedgerDef &def, const QString &dept);

// ---- The card ------------------------------------------------------------------------------

// The card of `id`, or a new one (ID 0) in the user's department with the new state.
RowSet LoadCard(Connection &db, const CardLedgerDef &def, const LoginContext &ctx, long long id);
// The label of the first missing item (部门, the number, the name), empty when complete.
QString FailingCardCheck(const CardLedgerDef &def, const RowSet &card);
// Writes the card with the user's display name as operator in one transaction; a new card gets
// its ID. Throws RegisterSaveError (a text too wide) or DbError with the card as it was.
void SaveCard(Connection &db, const CardLedgerDef &def, const LoginContext &ctx, RowSet &card);
// Deletes a card; one with records is refused (ServiceError, the ledger's refusal). False when
// the card was gone already.
bool DeleteCard(Connection &db, const CardLedgerDef &def, long long id);

// ---- The record ----------------------------------------------------------------------------

// A date box's date with a time box's hours and minutes, as stored: "yyyy-MM-dd hh:mm:ss".
QString CombinedMomentText(const QDate &date, const QTime &time);
// A stored start or stop text back as a moment (invalid when it is not one).
QDateTime StoredMoment(const QVariant &text);

// The record of `id`, or a new one (ID 0) of card `cardId` (0 for none) at the working date,
// with start and stop at the server's time for a record that has them.
RowSet LoadCardRecord(Connection &db, const CardRecordDef &record, LoginContext &ctx, long long id, long long cardId);
// "部门" when no department is chosen, "设备"/"器具" (`cardLabel`) when no card; else empty.
QString FailingCardRecordCheck(const QString &dept, const RowSet &entry, const CardRecordDef &record, const QString &cardLabel);
// Writes the record with the operator in one transaction; a new record gets its ID.
void SaveCardRecord(Connection &db, const CardRecordDef &record, const LoginContext &ctx, RowSet &entry);
bool DeleteCardRecord(Connection &db, const CardRecordDef &record, long long id);

} // namespace meddesk
