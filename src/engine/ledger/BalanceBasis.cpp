#include "ledger/BalanceBasis.h"

#include "base/MessageRoutines.h"
#include "services/OpeningBalances.h"
#include "sql/Connection.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <functional>

namespace meddesk {

namespace {

QVariant dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// The bounds of a span as a where clause over Z.RQ and its values.
QString spanTest(const BalanceRange &range, MovementSpan span, QVariantList &params)
{
    switch (span) {
    case MovementSpan::BeforePeriod:
        params << range.yearStart() << range.periodStart();
        break;
    case MovementSpan::Period:
        params << range.periodStart() << range.periodEnd();
        break;
    case MovementSpan::YearToDate:
        params << range.yearStart() << range.periodEnd();
        break;
    }
    return QStringLiteral("Z.RQ >= ? and Z.RQ < ?");
}

} // namespace

QVariant BalanceRange::yearStart() const { return dayStart(QDate(from.year(), 1, 1)); }
QVariant BalanceRange::periodStart() const { return dayStart(from); }
QVariant BalanceRange::periodEnd() const { return dayStart(to.addDays(1)); }

bool CheckBalanceRange(const BalanceRange &range)
{
    if (range.from.year() == range.to.year())
        return true;
    ShowMessageBox(kCrossYearText, kPromptCaptionColon, mb::Warning);
    return false;
}

QString LevelColumn(int level)
{
    if (level <= 0)
        return QStringLiteral("KM1BM");
    return level == 1 ? QStringLiteral("KM2BM") : QStringLiteral("KM3BM");
}

Decimal SideBalance(const QString &direction, const Decimal &debit, const Decimal &credit)
{
    return direction == u"借" ? debit - credit : credit - debit;
}

QString BalanceDirectionText(const QString &direction, const Decimal &balance)
{
    return balance.isZero() ? QStringLiteral("平") : direction;
}

Movement AccountMovement(Connection &db, const QString &code, int level, const BalanceRange &range, MovementSpan span,
                         const std::optional<AuxFilter> &item, bool withoutTransfers)
{
    QVariantList params{code};
    QString sql = QStringLiteral("select sum(M.JFJE) as JF, sum(M.DFJE) as DF from JZPZ_MX M join JZPZ_ZB Z on Z.ID = M.ID "
                                 "where M.%1 = ? and Z.SH = 'T' and ")
                      .arg(LevelColumn(level));
    sql += spanTest(range, span, params);
    if (item && !item->code.isEmpty()) {
        static const QStringList kItemColumns = {QStringLiteral("DWBM"), QStringLiteral("BMBM"), QStringLiteral("YGBM")};
        const int c = kItemColumns.indexOf(item->column.toUpper());
        if (c >= 0) {
            sql += QStringLiteral(" and M.%1 = ?").arg(kItemColumns[c]);
            params << item->code;
        }
    }
    if (withoutTransfers)
        sql += QStringLiteral(" and coalesce(Z.DJLX, '') <> 'JZ'");
    const RowSet rs = db.select(sql, params);
    return rs.isEmpty() ? Movement{} : Movement{rs.decimal(0, u"JF"), rs.decimal(0, u"DF")};
}

RowSet PathMovements(Connection &db, const BalanceRange &range, MovementSpan span, bool withoutTransfers)
{
    QVariantList params;
    QString sql = QStringLiteral("select M.KM1BM, M.KM2BM, M.KM3BM, sum(M.JFJE) as JF, sum(M.DFJE) as DF "
                                 "from JZPZ_MX M join JZPZ_ZB Z on Z.ID = M.ID where Z.SH = 'T' and ");
    sql += spanTest(range, span, params);
    if (withoutTransfers)
        sql += QStringLiteral(" and coalesce(Z.DJLX, '') <> 'JZ'");
    sql += QStringLiteral(" group by M.KM1BM, M.KM2BM, M.KM3BM order by M.KM1BM, M.KM2BM, M.KM3BM");
    return db.select(sql, params);
}

OpeningFigures DirectOpeningFigures(Connection &db, int year, const QString &kmbm)
{
    const RowSet rs = db.select(
        QStringLiteral("select sum(M.NC_JF) as NC_JF, sum(M.NC_DF) as NC_DF, sum(M.LJ_JF) as LJ_JF, sum(M.LJ_DF) as LJ_DF "
                       "from QCKMD_MX M join QCKMD_ZB Z on Z.ID = M.ID where Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ? "
                       "and M.KMBM = ?"),
        {dayStart(QDate(year, 1, 1)), dayStart(QDate(year + 1, 1, 1)), kmbm});
    if (rs.isEmpty())
        return {};
    return {rs.decimal(0, u"NC_JF"), rs.decimal(0, u"NC_DF"), rs.decimal(0, u"LJ_JF"), rs.decimal(0, u"LJ_DF")};
}

RowSet TrialBalanceRows(Connection &db, const BalanceRange &range)
{
    RowSet out({{QStringLiteral("KMBM"), FieldType::Text},    {QStringLiteral("KMMC"), FieldType::Text},
                {QStringLiteral("FX"), FieldType::Text},      {QStringLiteral("QCJFYE"), FieldType::Number},
                {QStringLiteral("QCDFYE"), FieldType::Number}, {QStringLiteral("BQJFJE"), FieldType::Number},
                {QStringLiteral("BQDFJE"), FieldType::Number}, {QStringLiteral("QMJFYE"), FieldType::Number},
                {QStringLiteral("QMDFYE"), FieldType::Number}});
    const RowSet accounts =
        OpenOpeningBalances(db, QStringLiteral("select * from BM_KM where CC = 0 order by BM"), {}, {}, range.year());
    auto add = [&](int row, const char *column, const Decimal &d) {
        out.setValue(row, QString::fromLatin1(column), QVariant::fromValue(out.decimal(row, QString::fromLatin1(column)) + d));
    };
    auto rowOf = [&](const QString &code, const QString &name, const QString &fx) {
        for (int r = 0; r < out.rowCount(); ++r)
            if (out.text(r, u"KMBM") == code)
                return r;
        const int r = out.appendRow();
        out.setValue(r, u"KMBM", code);
        out.setValue(r, u"KMMC", name);
        out.setValue(r, u"FX", fx);
        return r;
    };
    for (int a = 0; a < accounts.rowCount(); ++a) {
        if (accounts.integer(a, u"CC") != 0 || accounts.value(a, u"CC").isNull())
            continue;
        const Decimal ye = accounts.decimal(a, u"YE");
        if (ye.isZero())
            continue;
        const QString fx = accounts.text(a, u"FX");
        const int r = rowOf(accounts.text(a, u"BM"), accounts.text(a, u"MC"), fx);
        add(r, fx == u"借" ? "QCJFYE" : "QCDFYE", ye);
    }
    // The vouchers by first-level account.
    auto byAccount = [&](MovementSpan span, const std::function<void(int, const Decimal &, const Decimal &)> &apply) {
        QVariantList params;
        QString sql = QStringLiteral("select B.BM, max(B.MC) as MC, max(B.FX) as FX, sum(M.JFJE) as JF, sum(M.DFJE) as DF "
                                     "from JZPZ_MX M join JZPZ_ZB Z on Z.ID = M.ID join BM_KM B on B.BM = M.KM1BM "
                                     "where Z.SH = 'T' and ");
        sql += spanTest(range, span, params);
        sql += QStringLiteral(" group by B.BM order by B.BM");
        const RowSet rs = db.select(sql, params);
        for (int i = 0; i < rs.rowCount(); ++i)
            apply(rowOf(rs.text(i, u"BM"), rs.text(i, u"MC"), rs.text(i, u"FX")), rs.decimal(i, u"JF"), rs.decimal(i, u"DF"));
    };
    byAccount(MovementSpan::BeforePeriod, [&](int r, const Decimal &jf, const Decimal &df) {
        if (out.text(r, u"FX") == u"借")
            add(r, "QCJFYE", jf - df);
        else
            add(r, "QCDFYE", df - jf);
    });
    byAccount(MovementSpan::Period, [&](int r, const Decimal &jf, const Decimal &df) {
        if (!jf.isZero())
            add(r, "BQJFJE", jf);
        if (!df.isZero())
            add(r, "BQDFJE", df);
    });
    static const char *const kAmounts[] = {"QCJFYE", "QCDFYE", "BQJFJE", "BQDFJE", "QMJFYE", "QMDFYE"};
    Decimal totals[6];
    for (int r = 0; r < out.rowCount(); ++r) {
        const Decimal jf = out.decimal(r, u"QCJFYE") + out.decimal(r, u"BQJFJE");
        const Decimal df = out.decimal(r, u"QCDFYE") + out.decimal(r, u"BQDFJE");
        if (out.text(r, u"FX") == u"借")
            out.setValue(r, u"QMJFYE", QVariant::fromValue(jf - df));
        else
            out.setValue(r, u"QMDFYE", QVariant::fromValue(df - jf));
        for (int c = 0; c < 6; ++c)
            totals[c] += out.decimal(r, QString::fromLatin1(kAmounts[c]));
    }
    // In code order, the total row last.
    QList<int> order;
    for (int r = 0; r < out.rowCount(); ++r)
        order << r;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return out.text(a, u"KMBM") < out.text(b, u"KMBM"); });
    RowSet sorted(out.columns());
    for (int r : order)
        sorted.appendRow(out.row(r));
    out = sorted;
    const int total = out.appendRow();
    out.setValue(total, u"KMBM", kTrialTotalCode);
    out.setValue(total, u"KMMC", kTrialTotalName);
    for (int c = 0; c < 6; ++c)
        if (!totals[c].isZero())
            out.setValue(total, QString::fromLatin1(kAmounts[c]), QVariant::fromValue(totals[c]));
    return out;
}

} // namespace meddesk
