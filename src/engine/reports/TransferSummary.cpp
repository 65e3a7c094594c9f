/*
 * Runs the transfer-out and the transfer-in summary through one routine, in which the setting
 * decides only which side of the transfer falls back to the user's department scope.
 * RunTransferSummary joins the request's choices into one condition, lets the database group and
 * sum the lines per device, and copies the result into a row set while adding up the totals
 * itself. The totals row is appended once the query is finished.
 */
#include "reports/TransferSummary.h"

#include "reports/ReportQuery.h"
#include "reports/StockLedger.h"
#include "sql/Connection.h"

#include <QSqlQuery>

namespace meddesk {

const TransferSummarySetting &TransferOutSummary()
{
    // Filled by position, in the field order of TransferSummarySetting. Built on the first call
    // and kept until the program ends, so callers may hold the reference.
    static const TransferSummarySetting s{QStringLiteral("TFormKc106"), QStringLiteral("调出器械汇总表"),
                                          QStringLiteral("KC_DCHZB"), QStringLiteral("KC106"), TransferSide::Sending};
    return s;
}

const TransferSummarySetting &TransferInSummary()
{
    static const TransferSummarySetting s{QStringLiteral("TFormKc108"), QStringLiteral("调入器械汇总表"),
                                          QStringLiteral("KC_DRHZB"), QStringLiteral("KC108"), TransferSide::Receiving};
    return s;
}

namespace {

// An empty code and "%" both mean no restriction.
bool chosen(const QString &code) { return !code.isEmpty() && code != u"%"; }

SqlCondition side(const QString &dept, const QString &warehouse, const char *deptColumn, const char *warehouseColumn,
                  bool scoped, const ReportEnv &env)
{
    if (chosen(dept)) {
        SqlCondition c = PrefixRangeCondition(QString::fromLatin1(deptColumn), dept);
        if (chosen(warehouse))
            c = c && SqlCondition{QString::fromLatin1(warehouseColumn) + QStringLiteral(" = ?"), {warehouse}};
        return c;
    }
    return scoped ? DeptCondition(QString::fromLatin1(deptColumn), QStringLiteral("%"), env) : SqlCondition{};
}

} // namespace

RowSet RunTransferSummary(Connection &db, const ReportEnv &env, const TransferSummarySetting &setting,
                          const TransferSummaryRequest &request)
{
    SqlCondition where = SqlCondition{QStringLiteral("Z.ID=M.ID and M.SPBM=S.BM and Z.SH='T'"), {}} &&
                         DateRangeCondition(QStringLiteral("Z.RQ"), request.from, request.to, ReportDateMode::BareDate) &&
                         side(request.sendDept, request.sendWarehouse, "Z.DCBMBM", "Z.DCCKBM",
                              setting.scopeSide == TransferSide::Sending, env) &&
                         side(request.receiveDept, request.receiveWarehouse, "Z.DRBMBM", "Z.DRCKBM",
                              setting.scopeSide == TransferSide::Receiving, env);
    if (chosen(request.category))
        where = where && PrefixRangeCondition(QStringLiteral("S.LB"), request.category);
    where = where && GoodsMarkCondition(QStringLiteral("S.BJ"), env);
    // The select list has no placeholders, so where.params alone fills them, in the order of the
    // conditions. The columns are read by position: first those named in goods, then those in
    // figures, so a change here needs the same change there.
    QSqlQuery &q = db.query(QStringLiteral("select S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW,sum(M.SL),sum(M.JE),sum(M.DBCB),"
                                           "sum(M.DBCE) from DBD_ZB Z,DBD_MX M,BM_SP S where ") +
                                where.text + QStringLiteral(" group by S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW order by S.BM"),
                            where.params);
    const QStringList goods = {QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("XHGG"), QStringLiteral("CLMC"),
                               QStringLiteral("SCCJ"), QStringLiteral("ZCZH"), QStringLiteral("JLDW")};
    const QStringList figures = {QStringLiteral("DBSL"), QStringLiteral("DBJE"), QStringLiteral("DBCB"), QStringLiteral("DBCE")};
    QList<RowSetColumn> columns;
    for (const QString &c : goods)
        columns << RowSetColumn{c, FieldType::Text};
    for (const QString &c : figures)
        columns << RowSetColumn{c, FieldType::Number};
    RowSet rows(columns);
    QList<Decimal> totals(figures.size());
    while (q.next()) {
        QVariantList values;
        for (int c = 0; c < goods.size(); ++c)
            values << q.value(c).toString();
        for (int f = 0; f < figures.size(); ++f) {
            // The total takes the figure before a zero becomes an empty cell. With seven goods
            // columns, DBSL is read from column 7 and DBCE from column 10.
            const Decimal d = Decimal::fromVariant(q.value(goods.size() + f));
            totals[f] += d;
            values << (d.isZero() ? QVariant() : QVariant::fromValue(d));
        }
        rows.appendRow(values);
    }
    q.finish();
    // Appended even when no device matched, so the result has at least this row. A total whose
    // figures cancel out, such as 5 and -5, stays empty.
    const int total = rows.appendRow();
    rows.setValue(total, u"SPMC", kLedgerTotalsCaption);
    for (int f = 0; f < figures.size(); ++f)
        if (!totals[f].isZero())
            rows.setValue(total, figures[f], QVariant::fromValue(totals[f]));
    return rows;
}

} // namespace meddesk
