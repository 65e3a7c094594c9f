#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include "services/PartnerBalance.h"

#include <QDate>
#include <QList>
#include <QString>

#include <map>

namespace meddesk {

class Connection;
class DocumentRows;
struct PostingScope;
struct SettlementKind;

// The document state key of the "on behalf" box (本款是代收款 / 本款是代付款): when true the
// listing takes every department of the partner and the audit finds opening lines without it.
inline const QString kOnBehalfState = QStringLiteral("onBehalf");

// Whether two open amounts of a settled table (EJS, WJS, YJS, XJS) differ at the table's stored
// scale: the "already settled" tests, whose file-kind values may carry binary noise.
bool OpenAmountsDiffer(const QString &table, const Decimal &a, const Decimal &b);

// Whether two amounts agree within the settlement tolerance of 0.01.
bool AmountsAgree(const Decimal &a, const Decimal &b);

// The first day open documents are listed from: 1 January of the document's year when an
// audited opening partner-balance document is dated in that year, else 1899-01-01.
QDate SettlementStartDate(Connection &db, const QDate &documentDate);

struct OpenItemQuery {
    QString partner;
    QString department;
    bool onBehalf = false; // every department of the partner
    QDate date;            // the settling document's date
    bool negativeOnly = false; // only open amounts below 0 (the credits a write-off takes)
};

// The partner's open items, source after source in the kind's order, each by date and number
// (opening lines by their document and line), as lines of the kind's _MX table: DJLX, DJID, DJRQ,
// ZY, YJS, EJS, WJS, XJS (empty), JBRMC, ZDR, SHR, BZ. Empty without partner or department.
RowSet ListOpenDocuments(Connection &db, const SettlementKind &kind, const OpenItemQuery &query);

// The sums of XJS over the lines by bucket.
struct SettlementTotals {
    Decimal main;    // receipt: receivable, payment: payable
    Decimal advance; // receipt: prepaid, payment: received in advance
    Decimal total() const { return main + advance; }
};
SettlementTotals SumSettlementLines(const SettlementKind &kind, const DocumentRows &lines);

// Writes the totals into the header: the bucket columns through CheckRange; unless `keepAmounts`
// (a stored document being loaded) or the document is audited, TJE emptied and ZJE set to the
// total, copied into the settlement-method line's amount when there is one.
void ApplySettlementTotals(const SettlementKind &kind, const SettlementTotals &totals, DocumentRows &header,
                           DocumentRows *method, bool keepAmounts);

// The automatic allocation: the amount spread over the lines from the first, each taking its
// open amount until the amount is used up, the line where it runs out taking the rest and the
// lines after it keeping theirs; an amount of 0 settles every line in full.
void AllocateAmount(DocumentRows &lines, const Decimal &amount);

// The audit effects of a receipt or payment, inside the audit's transaction. An advance document
// raises the partner's advance balance by ZJE (cancel refused once part of it was used). A
// settling document moves each settled row, last line first, by one conditional update that
// requires the row to exist, its document to be audited and its open amount to cover the line,
// then lowers the partner's balances by the bucket sums; cancel reverses both.
void PostSettlement(PostingScope &scope, const SettlementKind &kind);
// The settled rows of `rows` (in that order) of the stored lines, each moved by its XJS through
// one conditional update rounded to the columns' scale; a line kind the kind does not settle, a
// missing row, a document no longer audited ("单据[…]已取消审核，不能结算！") and an open amount
// that no longer covers the line refuse the audit. Returns the settled sums per balance of the
// sources.
std::map<BalanceColumn, Decimal> MoveSettledRows(Connection &db, const SettlementKind &kind, const QString &partner,
                                                 const QString &department, bool onBehalf, const RowSet &lines,
                                                 const QList<int> &rows, bool audit);

// The remark of an audited settlement document, which stays editable: written alone by one
// conditional update (the document must still be audited). False after the message.
bool SaveAuditedRemark(Connection &db, const SettlementKind &kind, const QString &number, const QString &remark);

} // namespace meddesk
