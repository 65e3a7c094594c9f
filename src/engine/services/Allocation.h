#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QString>

namespace meddesk {

// The spreading of a document's paid-on-the-spot amount over the settlement methods: one
// settlement line per method (RKD_JS, THD_JS, XTD_JS), with the header's XJS, EJS and WJS kept in
// step. The calling window owns the three row sets and saves them with the document.
class SettlementAllocation {
public:
    // kind: "RKD", "THD", "XTD" or "XSD"; header row 0 of `header` is the document. The sales
    // outbound's lines take the tendered cash SK: what exceeds the due amount YJS is the change,
    // given once from the cash lines (LX 0) from the last upward, each at most its own SK; every
    // line settles JSJE = SK - ZL, the header SK, ZL, XJS = EJS and WJS follow.
    SettlementAllocation(QString kind, const RowSet &methods, RowSet &lines, RowSet &header, QString defaultMethod);

    // Remembers the lines and amounts as they are, creates the lines when there are none (not for
    // an audited document) and recalculates. The row to make current is currentLine().
    void open();
    bool isReadOnly() const { return m_readOnly; }
    int currentLine() const { return m_current; }

    // A typed amount through the decimal input check; recalculates. False when refused.
    bool setAmount(int line, const QString &text);
    void recalc();
    Decimal total() const;

    // OK: lines of amount 0 are deleted and the others renumbered from 1. The sales outbound's
    // lines are refused (false, after the message) when the methods other than cash take more
    // than the due amount.
    bool confirm();
    // The tendered column of the kind: SK for the sales outbound, else JSJE.
    QString amountColumn() const;
    // "重置": fresh lines from the methods, the header's method current, recalculated.
    void reset();
    // Cancel: the lines and the header's amounts as they were when the dialog opened.
    void cancel();

    // The code of the method of kind 9 ("多帐户") that gets no line; empty when none.
    QString multiAccountMethod() const { return m_multiMethod; }

private:
    void createLines();
    // The sales outbound's change and settled amounts from the tendered SK of the lines.
    void allocateTendered();
    int lineOfMethod(const QString &code) const;

    QString m_kind;
    const RowSet &m_methods;
    RowSet &m_lines;
    RowSet &m_header;
    QString m_defaultMethod;
    QString m_multiMethod;
    bool m_readOnly = false;
    int m_current = 0;
    RowSet m_savedLines;
    QVariant m_savedXJS, m_savedEJS, m_savedWJS, m_savedSK, m_savedZL;
    Decimal m_due;     // YJS at opening
    Decimal m_nonCash; // what the methods other than cash take
};

} // namespace meddesk
