#pragma once

// A journal of the audited vouchers for hledger: one transaction per voucher on its date, each
// line a posting to KM1BM:KM2BM:KM3BM (empty levels left out), debits positive and credits
// negative, tagged "side:J" or "side:D"; the first-level balances at enabling (YE of the year's
// audited opening document, by the line's direction) as unbalanced virtual postings on 1 January.

#include "base/Decimal.h"
#include "sql/Connection.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace meddesk::test {

inline QString HledgerAmount(const Decimal &d)
{
    return d.toString();
}

inline bool WriteHledgerJournal(Connection &db, int year, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    const RowSet opening = db.select(
        QStringLiteral("select M.KMBM, M.FX, M.YE_JF, M.YE_DF from QCKMD_ZB Z, QCKMD_MX M "
                       "where Z.ID = M.ID and Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ? and M.KMBM = M.KMID order by M.KMBM"),
        {QDateTime(QDate(year, 1, 1), QTime()), QDateTime(QDate(year + 1, 1, 1), QTime())});
    out << QDate(year, 1, 1).toString(u"yyyy-MM-dd") << " opening\n";
    for (int r = 0; r < opening.rowCount(); ++r) {
        const Decimal jf = opening.decimal(r, u"YE_JF"), df = opening.decimal(r, u"YE_DF");
        const Decimal debit = opening.text(r, u"FX") == u"借" ? jf - df : -(df - jf);
        out << "    (" << opening.text(r, u"KMBM") << ")  " << HledgerAmount(debit) << "\n";
    }
    out << "\n";
    const RowSet lines = db.select(QStringLiteral("select Z.ID, Z.RQ, M.KM1BM, M.KM2BM, M.KM3BM, M.JFJE, M.DFJE "
                                                  "from JZPZ_ZB Z, JZPZ_MX M where Z.ID = M.ID and Z.SH = 'T' "
                                                  "order by Z.RQ, Z.ID, M.XH"));
    QString current;
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (lines.text(r, u"ID") != current) {
            current = lines.text(r, u"ID");
            out << "\n" << lines.text(r, u"RQ").left(10) << " " << current << "\n";
        }
        QStringList path{lines.text(r, u"KM1BM")};
        for (const char16_t *level : {u"KM2BM", u"KM3BM"})
            if (!lines.text(r, level).isEmpty())
                path << lines.text(r, level);
        const Decimal jf = lines.decimal(r, u"JFJE"), df = lines.decimal(r, u"DFJE");
        if (!jf.isZero())
            out << "    " << path.join(u':') << "  " << HledgerAmount(jf) << "  ; side:J\n";
        if (!df.isZero())
            out << "    " << path.join(u':') << "  " << HledgerAmount(-df) << "  ; side:D\n";
    }
    return true;
}

} // namespace meddesk::test
