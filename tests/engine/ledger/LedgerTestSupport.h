#pragma once

#include "ledger/Vouchers.h"
#include "sql/Transaction.h"

#include <QDate>
#include <QString>

#include <initializer_list>

namespace meddesk::test {

// One line of a test voucher: the first-level account and a debit or a credit.
struct TestPosting {
    const char *km1;
    int jf = 0;
    int df = 0;
};

// Writes an audited (or, with `sh` "F", unaudited) voucher of the lines in its own transaction.
inline void PostTestVoucher(Connection &db, const char *pzh, const QDate &rq, std::initializer_list<TestPosting> lines,
                            const char *djlx = "SG", const char *sh = "T")
{
    MachineVoucher m;
    m.pzh = QString::fromLatin1(pzh);
    m.rq = rq;
    m.djlx = QString::fromLatin1(djlx);
    m.sh = QString::fromLatin1(sh);
    for (const TestPosting &p : lines) {
        VoucherLine l;
        l.zy = QStringLiteral("业务");
        l.km1bm = l.kmbm = l.kmqc = QString::fromLatin1(p.km1);
        if (p.jf)
            l.jfje = Decimal(p.jf);
        if (p.df)
            l.dfje = Decimal(p.df);
        m.lines.append(l);
    }
    Transaction tx(db);
    WriteVoucher(db, m);
    tx.commit();
}

} // namespace meddesk::test
