/*
 * Builds the account balance reports from two sources, the opening figures of a year and the
 * voucher lines with SH 'T', and combines them in memory. A date range is cut into spans by
 * spanTest, and AccountMovement and PathMovements sum debits and credits over a span, for one
 * account or per account path. The trial balance, balance table and profit statement join what
 * OpenOpeningBalances returns with such sums on the side each row calls for. A range has to stay
 * within one year, which CheckBalanceRange tests and the report functions do not.
 */
#include "ledger/BalanceBasis.h"
#include "ledger/StatementFormulas.h"

#include "base/MessageRoutines.h"
#include "services/OpeningBalances.h"
#include "sql/Connection.h"

#include <QDateTime>
#include <QHash>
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
    // Each case appends two values for the two placeholders returned below, so the caller has to
    // put the text where they fall in its own parameter list. For 2026-03-01 to 2026-03-31,
    // BeforePeriod runs from 2026-01-01 to 2026-03-01 and Period from 2026-03-01 to 2026-04-01,
    // ends excluded, so the two meet without sharing a voucher.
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
// The day after the last one serves as an excluded bound, so vouchers with a time of day on the
// last date still count.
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
    // The level is CC, counted from 0: 0 gives KM1BM, 1 gives KM2BM, and 2 or more KM3BM.
    if (level <= 0)
        return QStringLiteral("KM1BM");
    return level == 1 ? QStringLiteral("KM2BM") : QStringLiteral("KM3BM");
}

Decimal SideBalance(const QString &direction, const Decimal &debit, const Decimal &credit)
{
    // With debit 500 and credit 200, a "借" account gives 300 and any other -300; a negative result
    // is a balance on the opposite side.
    return direction == u"借" ? debit - credit : credit - debit;
}

QString BalanceDirectionText(const QString &direction, const Decimal &balance)
{
    return balance.isZero() ? QStringLiteral("平") : direction;
}

Decimal StoredSum(const RowSet &rows, int row, QStringView column)
{
    // Rounding to four places removes residue a sum may carry, so the callers' isZero tests see a
    // real zero: 0.00001 becomes 0.
    return rows.decimal(row, column).rounded(4);
}

// Sums debit and credit of one account over a span by matching the line column of its level, which
// takes in its sub-accounts. KM3BM is the deepest path column, so with deepByCode an account with
// CC 3 or more is matched by its own KMBM instead.
Movement AccountMovement(Connection &db, const QString &code, int level, const BalanceRange &range, MovementSpan span,
                         const std::optional<AuxFilter> &item, bool withoutTransfers, bool deepByCode)
{
    QVariantList params{code};
    // "cross join" keeps the file kind walking the account's lines by its index instead of every
    // voucher of the range; the server kind plans it as the inner join it is.
    QString sql = QStringLiteral("select sum(M.JFJE) as JF, sum(M.DFJE) as DF from JZPZ_MX M cross join JZPZ_ZB Z "
                                 "where Z.ID = M.ID and M.%1 = ? and Z.SH = 'T' and ")
                      .arg(deepByCode && level > 2 ? QStringLiteral("KMBM") : LevelColumn(level));
    sql += spanTest(range, span, params);
    if (item && !item->code.isEmpty()) {
        static const QStringList kItemColumns = {QStringLiteral("DWBM"), QStringLiteral("BMBM"), QStringLiteral("YGBM")};
        // A placeholder can stand for a value but not for a column, so the column name is put into
        // the text from this fixed list.
        const int c = kItemColumns.indexOf(item->column.toUpper());
        if (c >= 0) {
            sql += QStringLiteral(" and M.%1 = ?").arg(kItemColumns[c]);
            params << item->code;
        }
    }
    // A null DJLX compared with <> would be neither true nor false and would drop the voucher,
    // hence the coalesce.
    if (withoutTransfers)
        sql += QStringLiteral(" and coalesce(Z.DJLX, '') <> 'JZ'");
    const RowSet rs = db.select(sql, params);
    return rs.isEmpty() ? Movement{} : Movement{StoredSum(rs, 0, u"JF"), StoredSum(rs, 0, u"DF")};
}

// Returns one row per distinct triple of path codes, so a report over many accounts needs one
// query per span instead of one per account. The caller adds a triple to the account of each
// level.
RowSet PathMovements(Connection &db, const BalanceRange &range, MovementSpan span, bool withoutTransfers)
{
    QVariantList params;
    QString sql = QStringLiteral("select M.KM1BM, M.KM2BM, M.KM3BM, sum(M.JFJE) as JF, sum(M.DFJE) as DF "
                                 "from JZPZ_MX M join JZPZ_ZB Z on Z.ID = M.ID where Z.SH = 'T' and ");
    sql += spanTest(range, span, params);
    if (withoutTransfers)
        sql += QStringLiteral(" and coalesce(Z.DJLX, '') <> 'JZ'");
    sql += QStringLiteral(" group by M.KM1BM, M.KM2BM, M.KM3BM order by M.KM1BM, M.KM2BM, M.KM3BM");
    RowSet rows = db.select(sql, params);
    for (int r = 0; r < rows.rowCount(); ++r)
        for (const char16_t *c : {u"JF", u"DF"})
            if (!rows.value(r, c).isNull())
                rows.setValue(r, c, QVariant::fromValue(StoredSum(rows, r, c)));
    return rows;
}

OpeningFigures DirectOpeningFigures(Connection &db, int year, const QString &kmbm)
{
    // Matching KMBM exactly leaves out lines booked on sub-accounts, unlike the level columns of
    // AccountMovement.
    const RowSet rs = db.select(
        QStringLiteral("select sum(M.NC_JF) as NC_JF, sum(M.NC_DF) as NC_DF, sum(M.LJ_JF) as LJ_JF, sum(M.LJ_DF) as LJ_DF "
                       "from QCKMD_MX M join QCKMD_ZB Z on Z.ID = M.ID where Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ? "
                       "and M.KMBM = ?"),
        {dayStart(QDate(year, 1, 1)), dayStart(QDate(year + 1, 1, 1)), kmbm});
    if (rs.isEmpty())
        return {};
    return {StoredSum(rs, 0, u"NC_JF"), StoredSum(rs, 0, u"NC_DF"), StoredSum(rs, 0, u"LJ_JF"), StoredSum(rs, 0, u"LJ_DF")};
}

// Gives first-level accounts their opening balance, the period's movements and the closing
// balance, each balance on the account's own side. Example for a "借" account: YE 1000 and earlier
// vouchers of 300 debit and 100 credit make QCJFYE 1200; 50 debit and 20 credit in the period make
// QMJFYE 1200 + 50 - 20 = 1230.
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
    // Finds the account's row or appends one, so an account shows up only once it has an opening
    // balance or a voucher group, and both sources add to the same row.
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
        // The join to BM_KM supplies name and side and drops lines whose KM1BM the chart does not
        // have; max is there because only BM is grouped.
        QVariantList params;
        QString sql = QStringLiteral("select B.BM, max(B.MC) as MC, max(B.FX) as FX, sum(M.JFJE) as JF, sum(M.DFJE) as DF "
                                     "from JZPZ_MX M join JZPZ_ZB Z on Z.ID = M.ID join BM_KM B on B.BM = M.KM1BM "
                                     "where Z.SH = 'T' and ");
        sql += spanTest(range, span, params);
        sql += QStringLiteral(" group by B.BM order by B.BM");
        const RowSet rs = db.select(sql, params);
        for (int i = 0; i < rs.rowCount(); ++i)
            apply(rowOf(rs.text(i, u"BM"), rs.text(i, u"MC"), rs.text(i, u"FX")), StoredSum(rs, i, u"JF"), StoredSum(rs, i, u"DF"));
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
    // Accounts that only vouchers brought in were appended after those with an opening balance, so
    // code order has to be restored. The total row is added after the sort, since its code would
    // otherwise be placed by comparison with the accounts.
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

// Fills six debit and credit pairs for the accounts in use, whatever their level. Example for a
// "借" account: NCYE_JF 1000, LJ_JF 200, LJ_DF 0 and earlier vouchers of 300 debit and 100 credit
// give QCFS 500 and 100 and QCYE_JF 1400; 50 debit and 20 credit in the period give QMYE_JF 1430
// and BNLJ 550 and 120.
RowSet BalanceTableRows(Connection &db, const BalanceRange &range)
{
    static const char *const kPairs[] = {"NCYE", "QCFS", "QCYE", "BQFS", "QMYE", "BNLJ"};
    QList<RowSetColumn> columns{{QStringLiteral("KMBM"), FieldType::Text},
                                {QStringLiteral("KMMC"), FieldType::Text},
                                {QStringLiteral("KMFX"), FieldType::Text},
                                {QStringLiteral("KMCC"), FieldType::Integer}};
    for (const char *p : kPairs)
        for (const char *side : {"_JF", "_DF"})
            columns.append({QString::fromLatin1(p) + QString::fromLatin1(side), FieldType::Number});
    RowSet out(columns);
    const RowSet accounts = OpenOpeningBalances(
        db, QStringLiteral("select * from BM_KM where FL <> '*' and QY_FLAG = 'T' order by BM"), {}, QStringLiteral("fc"),
        range.year());
    QHash<QString, int> byCode;
    QList<int> order;
    for (int a = 0; a < accounts.rowCount(); ++a)
        order << a;
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return accounts.text(x, u"BM") < accounts.text(y, u"BM"); });
    for (int a : order) {
        const int r = out.appendRow();
        out.setValue(r, u"KMBM", accounts.text(a, u"BM"));
        out.setValue(r, u"KMMC", accounts.text(a, u"MC"));
        out.setValue(r, u"KMFX", accounts.text(a, u"FX"));
        out.setValue(r, u"KMCC", accounts.value(a, u"CC"));
        out.setValue(r, u"NCYE_JF", QVariant::fromValue(accounts.decimal(a, u"NC_JF")));
        out.setValue(r, u"NCYE_DF", QVariant::fromValue(accounts.decimal(a, u"NC_DF")));
        out.setValue(r, u"QCFS_JF", QVariant::fromValue(accounts.decimal(a, u"LJ_JF")));
        out.setValue(r, u"QCFS_DF", QVariant::fromValue(accounts.decimal(a, u"LJ_DF")));
        byCode.insert(accounts.text(a, u"BM"), r);
    }
    auto addPaths = [&](MovementSpan span, const char *pair) {
        const QString jf = QString::fromLatin1(pair) + QStringLiteral("_JF");
        const QString df = QString::fromLatin1(pair) + QStringLiteral("_DF");
        const RowSet paths = PathMovements(db, range, span);
        // A path counts for the account of each level it names, so parents include their
        // sub-accounts: "1001" and "1001001" both receive the sums of their common path. Codes
        // outside the listed accounts, such as one not in use, are passed over.
        for (int p = 0; p < paths.rowCount(); ++p)
            for (const char16_t *level : {u"KM1BM", u"KM2BM", u"KM3BM"}) {
                const QString code = paths.text(p, level);
                const auto it = byCode.constFind(code);
                if (code.isEmpty() || it == byCode.cend())
                    continue;
                out.setValue(*it, jf, QVariant::fromValue(out.decimal(*it, jf) + paths.decimal(p, u"JF")));
                out.setValue(*it, df, QVariant::fromValue(out.decimal(*it, df) + paths.decimal(p, u"DF")));
            }
    };
    addPaths(MovementSpan::BeforePeriod, "QCFS");
    addPaths(MovementSpan::Period, "BQFS");
    for (int r = 0; r < out.rowCount(); ++r) {
        auto d = [&](const char16_t *c) { return out.decimal(r, c); };
        if (out.text(r, u"KMFX") == u"借") {
            const Decimal start = d(u"NCYE_JF") + d(u"QCFS_JF") - d(u"QCFS_DF");
            out.setValue(r, u"QCYE_JF", QVariant::fromValue(start));
            out.setValue(r, u"QMYE_JF", QVariant::fromValue(start + d(u"BQFS_JF") - d(u"BQFS_DF")));
        } else {
            const Decimal start = d(u"NCYE_DF") + d(u"QCFS_DF") - d(u"QCFS_JF");
            out.setValue(r, u"QCYE_DF", QVariant::fromValue(start));
            out.setValue(r, u"QMYE_DF", QVariant::fromValue(start + d(u"BQFS_DF") - d(u"BQFS_JF")));
        }
        out.setValue(r, u"BNLJ_JF", QVariant::fromValue(d(u"QCFS_JF") + d(u"BQFS_JF")));
        out.setValue(r, u"BNLJ_DF", QVariant::fromValue(d(u"QCFS_DF") + d(u"BQFS_DF")));
        // Columns 0 to 3 are the descriptive ones; the amounts start at 4. Zeros are blanked last
        // because the sums above read these cells.
        for (int c = 4; c < out.columnCount(); ++c)
            if (out.decimal(r, out.columns()[c].name).isZero())
                out.setValue(r, c, QVariant());
    }
    return out;
}

QList<int> BalanceTableShown(const RowSet &rows, int maxLevel, const QString &node)
{
    QList<int> shown;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // maxLevel is a number of levels while KMCC starts at 0: 2 shows KMCC 0 and 1.
        if (rows.value(r, u"KMCC").isNull() || rows.integer(r, u"KMCC") >= maxLevel)
            continue;
        // "%" stands for the whole chart; another node is a code prefix, so "1001" keeps itself
        // and "1001001".
        if (node != u"%" && !rows.text(r, u"KMBM").startsWith(node))
            continue;
        shown << r;
    }
    return shown;
}

// Walks the definition from top to bottom with a running result: a "+" row adds credit minus
// debit, another row with a code subtracts debit minus credit, and an "=" row without a code shows
// the result so far. With 1000 credited on a "+" row and 300 debited on a following "-" row, the
// "=" row shows 700. The result is not reset, so row order decides what it covers.
RowSet ProfitStatementRows(Connection &db, const BalanceRange &range)
{
    RowSet out = LoadStatementDefinition(db, StatementKind::Profit);
    EmptyZeroTexts(out);
    const int bq = out.addColumn(QStringLiteral("BQ"), FieldType::Number);
    const int lj = out.addColumn(QStringLiteral("LJ"), FieldType::Number);
    const RowSet accounts =
        OpenOpeningBalances(db, QStringLiteral("select * from BM_KM order by BM"), {}, {}, range.year());
    auto accountRow = [&](const QString &code) {
        for (int a = 0; a < accounts.rowCount(); ++a)
            if (accounts.text(a, u"BM").compare(code, Qt::CaseInsensitive) == 0)
                return a;
        return -1;
    };
    Decimal periodResult;
    Decimal yearResult;
    for (int r = 0; r < out.rowCount(); ++r) {
        const QString code = out.text(r, u"KMBM").trimmed();
        const QString op = out.text(r, u"YSF").trimmed();
        if (code.isEmpty()) {
            if (op == u"=") {
                out.setValue(r, bq, periodResult.isZero() ? QVariant() : QVariant::fromValue(periodResult));
                out.setValue(r, lj, yearResult.isZero() ? QVariant() : QVariant::fromValue(yearResult));
            }
            continue;
        }
        const QVariant cc = db.scalar(QStringLiteral("select CC from BM_KM where BM = ?"), {code});
        const int level = cc.isValid() && !cc.isNull() ? cc.toInt() : 0;
        // Both calls leave out vouchers with DJLX 'JZ' and match accounts with CC 3 or more by
        // KMBM.
        const Movement period = AccountMovement(db, code, level, range, MovementSpan::Period, std::nullopt, true, true);
        const Movement year = AccountMovement(db, code, level, range, MovementSpan::YearToDate, std::nullopt, true, true);
        const int a = accountRow(code);
        const Decimal nc = a >= 0 ? accounts.decimal(a, u"NC") : Decimal();
        Decimal periodAmount;
        Decimal yearAmount;
        if (op == u"+") {
            periodAmount = period.credit - period.debit;
            // The year's amount starts from the opening figures NC and LJ_DF, in the other branch
            // NC and LJ_JF, before the vouchers since January 1 are added.
            yearAmount = nc + (a >= 0 ? accounts.decimal(a, u"LJ_DF") : Decimal()) + year.credit - year.debit;
            periodResult += periodAmount;
            yearResult += yearAmount;
        } else {
            periodAmount = period.debit - period.credit;
            yearAmount = nc + (a >= 0 ? accounts.decimal(a, u"LJ_JF") : Decimal()) + year.debit - year.credit;
            periodResult -= periodAmount;
            yearResult -= yearAmount;
        }
        out.setValue(r, bq, periodAmount.isZero() ? QVariant() : QVariant::fromValue(periodAmount));
        out.setValue(r, lj, yearAmount.isZero() ? QVariant() : QVariant::fromValue(yearAmount));
    }
    return out;
}

} // namespace meddesk
