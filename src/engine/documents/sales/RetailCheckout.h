#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class DocumentRows;

inline const QString kCombinedTenderText =
    QStringLiteral("使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！");
inline const QString kTenderAboveDueText = QStringLiteral("使用当前结算方式时,[收款金额]不能大于[应收金额]！");
inline const QString kReductionAboveTotalText = QStringLiteral("[调减]不能大于[总合计]！");

// The retail checkout of a sales outbound: the header's due amount YJS = ZHJ - TJE, the cash
// tendered SK, the change ZL, the paid and settled XJS = EJS = SK - ZL and the open WJS =
// YJS - XJS, and the settlement lines (XSD_JS) of the chosen method. Settlement methods are told
// apart by LX: 0 cash (an overpayment becomes change), 9 combined (a line for every other
// method, amounts entered in the allocation), any other kind at most the due amount.
class RetailCheckout {
public:
    // `methods`: the document's settlement methods (DocumentSettlementMethods), by BM.
    RetailCheckout(DocumentRows &header, DocumentRows &settlement, const RowSet &methods);

    // The kind LX of a method; -1 when the list has no such code.
    int methodKind(const QString &code) const;
    int currentKind() const;

    // A method chosen (`byUser`: in the box; else the loader for a document without settlement
    // lines): its name into JSFSMC, the settlement lines made again for it and, when chosen by
    // the user, SK cut to YJS for a method that is not cash, the amounts following.
    void chooseMethod(const QString &code, bool byUser);
    // ZHJ or TJE changed: a new due amount resets the tendered cash (or the paid amounts).
    void dueChanged();
    // A typed cash amount: refused (after the message) with the combined method, for a text that
    // is no number, and above the due amount with a method that is not cash.
    bool typeTendered(const QString &text, int decimals);
    // A typed reduction: refused above the total with "[调减]不能大于[总合计]！".
    bool typeReduction(const QString &text, int decimals);
    // SK changed: change, paid, settled and open amounts and the first settlement line.
    void tenderedChanged();

    // While the allocation dialog owns the settlement lines, they take no inserts or deletes and
    // the tendered-amount rule leaves them alone.
    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }

private:
    void setAmount(QStringView column, const Decimal &value);

    DocumentRows &m_header;
    DocumentRows &m_settlement;
    const RowSet &m_methods;
    bool m_locked = false;
};

} // namespace meddesk
