/*
 * Builds two yearly reports from the audited sheets in GZ_ZB and GZ_MX, reading the database once
 * per report and writing nothing to it. The rows are copied into a new RowSet while the totals add
 * up in memory, and the total row is appended last. A year without audited sheets therefore still
 * yields that one row, with its amounts empty.
 */
#include "payroll/PayrollSummary.h"

#include "base/Decimal.h"
#include "sql/Connection.h"

#include <array>

namespace meddesk {

namespace {

QVariant NonZero(const Decimal &d)
{
    return d.isZero() ? QVariant() : QVariant::fromValue(d);
}

} // namespace

RowSet PayrollByEmployee(Connection &db, const QString &year)
{
    QList<RowSetColumn> cols{{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}};
    QString sums;
    QVariantList params;
    // The placeholders in the select list precede the one in the where clause, so the twelve
    // months must be bound before the year.
    for (int m = 1; m <= 12; ++m) {
        cols.append({QStringLiteral("L%1").arg(m), FieldType::Number});
        sums += QStringLiteral("sum(case when M.YF = ? then M.SFGZ else 0 end) as L%1, ").arg(m);
        params << QString::number(m);
    }
    cols.append({QStringLiteral("HJ"), FieldType::Number});
    params << year;
    RowSet out(cols);
    // Grouping by BM and MC gives an employee whose MC differs between months one row per name.
    const RowSet rows = db.select(QStringLiteral("select M.BM, M.MC, ") + sums
                                      + QStringLiteral("sum(M.SFGZ) as HJ from GZ_MX M join GZ_ZB Z on Z.ND = M.ND "
                                                       "and Z.YF = M.YF where M.ND = ? and Z.SH = 'T' "
                                                       "group by M.BM, M.MC order by M.BM, M.MC"),
                                  params);
    // Slots 0 to 11 hold L1 to L12 and slot 12 holds HJ, so c = 0 reads L1.
    std::array<Decimal, 13> totals{};
    for (int r = 0; r < rows.rowCount(); ++r) {
        QList<QVariant> row{rows.text(r, u"BM"), rows.text(r, u"MC")};
        for (int c = 0; c < 13; ++c) {
            const Decimal v = rows.decimal(r, c == 12 ? QStringLiteral("HJ") : QStringLiteral("L%1").arg(c + 1));
            totals[c] += v;
            row << NonZero(v);
        }
        out.appendRow(row);
    }
    QList<QVariant> total{QVariant(), kPayrollTotalText};
    for (const Decimal &t : totals)
        total << NonZero(t);
    out.appendRow(total);
    return out;
}

RowSet PayrollByMonth(Connection &db, const QString &year)
{
    RowSet out({{QStringLiteral("YF"), FieldType::Text}, {QStringLiteral("ZJE"), FieldType::Number}});
    const RowSet rows =
        db.select(QStringLiteral("select YF, ZJE from GZ_ZB where ND = ? and SH = 'T' order by YF"), {year});
    Decimal sum;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const Decimal v = rows.decimal(r, u"ZJE");
        sum += v;
        // A month of zero is shown as 0 here; only the total goes through NonZero.
        out.appendRow({rows.text(r, u"YF"), QVariant::fromValue(v)});
    }
    out.appendRow({kPayrollTotalText, NonZero(sum)});
    return out;
}

} // namespace meddesk
