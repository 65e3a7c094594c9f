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
    // kind: "RKD", "THD" or "XTD"; header row 0 of `header` is the document.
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

    // OK: lines of amount 0 are deleted and the others renumbered from 1.
    void confirm();
    // "重置": fresh lines from the methods, the header's method current, recalculated.
    void reset();
    // Cancel: the lines and the header's amounts as they were when the dialog opened.
    void cancel();

    // The code of the method of kind 9 ("多帐户") that gets no line; empty when none.
    QString multiAccountMethod() const { return m_multiMethod; }

private:
    void createLines();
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
    QVariant m_savedXJS, m_savedEJS, m_savedWJS;
};

} // namespace meddesk
