#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentKind.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
class DocumentRows;
struct SettlementKind;

// The write-off "核销单" (HXD): two line lists of one partner's open amounts, the first side
// (POS 1) and the second (POS 2), settled against each other.

// The document state key of "分部门核销": true lists and finds only the department's items.
inline const QString kByDepartmentState = QStringLiteral("byDepartment");
inline const QString kWriteOffAmountCaption = QStringLiteral("本次核销金额");

// The five types by LX 0 to 4: "预收冲应收", "预付冲应付", "应收冲应付", "应收冲应收", "应付冲应付".
const QStringList &WriteOffTypes();
// The open items a side of a type lists and settles: the kinds of its group in order, then the
// opening lines (DJLX "QCWLD") of the group's KXLX.
const SettlementKind &WriteOffSide(int type, int side);

struct WriteOffQuery {
    QString partner;
    QString department;
    bool byDepartment = true;
    QDate date; // the write-off's date (the start date follows from it)
};
// ListSide1 / ListSide2: the side's open items as HXD_MX lines with POS; the second side of
// types 3 and 4 lists only negative open amounts. Empty without partner or department.
RowSet ListWriteOffSide(Connection &db, int type, int side, const WriteOffQuery &query);

// The balance rule: types 0 to 2 the difference, 3 and 4 the sum of the two totals, counted as
// 0 when (d × 100 + 0.5) truncated toward zero is 0, so -0.015 < d < 0.005.
bool WriteOffBalanced(int type, const Decimal &total1, const Decimal &total2);

// The sum of XJS over the lines of one side (POS).
Decimal WriteOffSideTotal(const DocumentRows &lines, int side);
// tbAuto1 (side 1) / tbAuto2 (side 2): the other side's total spread over this side from its
// first line; when the other side's total is 0 and this side's new total is above 0, this total
// is then spread over the other side.
void AutoAllocateWriteOff(DocumentRows &lines, int side);
// A typed amount on a side: when the other side has exactly one line it takes the same amount.
void MirrorWriteOffAmount(DocumentRows &lines, int row);

// The declaration: header checks for partner, department and person; the audit's checks in
// order (zero totals, the balance rule, a line above its open amount), zero lines dropped, and
// the effects moving the settled rows of both sides and the partner's balances by the first
// side's total.
DocumentKind WriteOffKind();
// The audit effects (AuditWriteOff) inside the audit's transaction; ZJE written.
void PostWriteOff(PostingScope &scope);
// The audit's checks on the lines; the message of the first that fails, or empty.
QString WriteOffAuditRefusal(int type, const DocumentRows &lines);

} // namespace meddesk
