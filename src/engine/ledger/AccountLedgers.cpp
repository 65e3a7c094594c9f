#include "ledger/AccountLedgers.h"

#include "sql/Connection.h"

#include <QDateTime>

namespace meddesk {

namespace {

QVariant amountOrEmpty(const Decimal &d)
{
    return d.isZero() ? QVariant() : QVariant::fromValue(d);
}

// FX and YE of a row from cumulative debit and credit.
void setBalance(RowSet &rows, int row, const QString &direction, const Decimal &debit, const Decimal &credit)
{
    const Decimal balance = SideBalance(direction, debit, credit);
    rows.setValue(row, u"FX", BalanceDirectionText(direction, balance));
    rows.setValue(row, u"YE", amountOrEmpty(balance));
}

} // namespace

std::optional<LedgerAccount> ReadLedgerAccount(Connection &db, const QString &code)
{
    const RowSet rs = db.select(QStringLiteral("select BM, CC, FX, QC from BM_KM where BM = ?"), {code});
    if (rs.isEmpty())
        return std::nullopt;
    return LedgerAccount{rs.text(0, u"BM"), static_cast<int>(rs.integer(0, u"CC")), rs.text(0, u"FX"), rs.text(0, u"QC")};
}

QString LedgerAuxKind(Connection &db, const QString &code)
{
    const RowSet rs = db.select(QStringLiteral("select FZ_DW, FZ_BM, FZ_YG from BM_KM where BM = ?"), {code});
    if (rs.isEmpty())
        return {};
    if (rs.text(0, u"FZ_YG") == u"T")
        return QStringLiteral("YG");
    if (rs.text(0, u"FZ_BM") == u"T")
        return QStringLiteral("BM");
    if (rs.text(0, u"FZ_DW") == u"T")
        return QStringLiteral("DW");
    return {};
}

RowSet LedgerRows(Connection &db, LedgerKind kind, const LedgerAccount &account, const BalanceRange &range,
                  const std::optional<AuxFilter> &item)
{
    RowSet out({{QStringLiteral("RQ"), FieldType::DateTime}, {QStringLiteral("PZH"), FieldType::Text},
                {QStringLiteral("ZY"), FieldType::Text},     {QStringLiteral("JFJE"), FieldType::Number},
                {QStringLiteral("DFJE"), FieldType::Number}, {QStringLiteral("FX"), FieldType::Text},
                {QStringLiteral("YE"), FieldType::Number},   {QStringLiteral("DJMC"), FieldType::Text},
                {QStringLiteral("DJID"), FieldType::Text}});
    const bool debitSide = account.direction == u"借";
    const QString itemCode = item ? item->code : QString();
    const OpeningFigures opening = DirectOpeningFigures(db, range.year(), account.code + itemCode);
    const Movement before = AccountMovement(db, account.code, account.level, range, MovementSpan::BeforePeriod, item);

    // The opening row.
    Decimal debit = opening.ljJf + before.debit;
    Decimal credit = opening.ljDf + before.credit;
    if (kind == LedgerKind::Detail) {
        debit += opening.ncJf;
        credit += opening.ncDf;
    } else if (debitSide) {
        debit += opening.ncJf;
    } else {
        credit += opening.ncDf;
    }
    int r = out.appendRow();
    out.setValue(r, u"ZY", kLedgerOpeningText);
    out.setValue(r, u"JFJE", QVariant::fromValue(debit));
    out.setValue(r, u"DFJE", QVariant::fromValue(credit));

    // The period's rows.
    QVariantList params{account.code, range.periodStart(), range.periodEnd()};
    QString itemTest;
    if (item && !item->code.isEmpty()) {
        static const QStringList kItemColumns = {QStringLiteral("DWBM"), QStringLiteral("BMBM"), QStringLiteral("YGBM")};
        const int c = kItemColumns.indexOf(item->column.toUpper());
        if (c >= 0) {
            itemTest = QStringLiteral(" and M.%1 = ?").arg(kItemColumns[c]);
            params << item->code;
        }
    }
    const QString level = LevelColumn(account.level);
    // The account's lines by its index first (see AccountMovement).
    const QString where =
        QStringLiteral("where Z.ID = M.ID and M.%1 = ? and Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ?").arg(level) + itemTest;
    const RowSet period =
        kind == LedgerKind::General
            // One row per day, whatever the vouchers' times.
            ? db.select(QStringLiteral("select %2 as RQ, sum(M.JFJE) as JFJE, sum(M.DFJE) as DFJE from JZPZ_MX M "
                                       "cross join JZPZ_ZB Z %1 group by %2 order by %2")
                            .arg(where, db.dialect().dateText(QStringLiteral("Z.RQ"))),
                        params)
            : db.select(QStringLiteral("select Z.RQ, Z.ID as PZH, M.ZY, M.JFJE, M.DFJE, Z.DJMC, Z.DJID from JZPZ_MX M "
                                       "cross join JZPZ_ZB Z %1 order by Z.RQ, Z.ID, M.XH")
                            .arg(where),
                        params);
    Decimal periodDebit;
    Decimal periodCredit;
    for (int p = 0; p < period.rowCount(); ++p) {
        r = out.appendRow();
        out.setValue(r, u"RQ", kind == LedgerKind::General
                                   ? QVariant(QDateTime(QDate::fromString(period.text(p, u"RQ").left(10), Qt::ISODate), QTime(0, 0)))
                                   : period.value(p, u"RQ"));
        out.setValue(r, u"ZY", kind == LedgerKind::General ? QStringLiteral("汇总") : period.text(p, u"ZY"));
        if (kind == LedgerKind::Detail)
            for (const char16_t *c : {u"PZH", u"DJMC", u"DJID"})
                out.setValue(r, c, period.value(p, c));
        const Decimal jf = StoredSum(period, p, u"JFJE");
        const Decimal df = StoredSum(period, p, u"DFJE");
        out.setValue(r, u"JFJE", QVariant::fromValue(jf));
        out.setValue(r, u"DFJE", QVariant::fromValue(df));
        periodDebit += jf;
        periodCredit += df;
    }

    // The running balance, then amounts of 0 empty.
    Decimal runDebit;
    Decimal runCredit;
    for (int i = 0; i < out.rowCount(); ++i) {
        runDebit += out.decimal(i, u"JFJE");
        runCredit += out.decimal(i, u"DFJE");
        setBalance(out, i, account.direction, runDebit, runCredit);
        for (const char16_t *c : {u"JFJE", u"DFJE"})
            out.setValue(i, c, amountOrEmpty(out.decimal(i, c)));
    }
    r = out.appendRow();
    out.setValue(r, u"ZY", kLedgerPeriodText);
    out.setValue(r, u"JFJE", amountOrEmpty(periodDebit));
    out.setValue(r, u"DFJE", amountOrEmpty(periodCredit));
    setBalance(out, r, account.direction, periodDebit, periodCredit);
    r = out.appendRow();
    out.setValue(r, u"ZY", kLedgerCumulativeText);
    out.setValue(r, u"JFJE", amountOrEmpty(runDebit));
    out.setValue(r, u"DFJE", amountOrEmpty(runCredit));
    setBalance(out, r, account.direction, runDebit, runCredit);
    return out;
}

} // namespace meddesk
