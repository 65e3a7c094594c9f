/*
 * Works out what employees earn on audited sales less returns, as a ranked summary per handler and
 * as a line-by-line analysis of one handler. Both read the sales tables XSD and then the return
 * tables XTD with the same text, and share rateJoin, periodWhere and commissionOf, so their
 * figures rest on the same lines and rates. Returns are subtracted in the code by a sign of -1,
 * not in the query. CommissionReports wires FillCommission into a report definition;
 * CommissionAnalysis builds and sorts its own table.
 */
#include "reports/CommissionReport.h"

#include "base/DateText.h"
#include "base/ProgramFolder.h"
#include "reports/ReportColumns.h"
#include "sql/Connection.h"

#include <QSqlQuery>

#include <algorithm>

namespace meddesk {

namespace {

// The lines that count and their rates: the rate table joined, gift lines left out.
QString rateJoin(CommissionRates rates)
{
    // The text continues a "from" list, hence the leading comma, and opens the "where" itself, so
    // callers add further conditions with "and". Y is the employee or the device depending on the
    // setting; both supply the same three TCL columns, which lets the rest of the query stay the
    // same. In the device case a line whose three rates are all zero or empty drops out, and its
    // quantity and amount go with it.
    return rates == CommissionRates::Employees
               ? QStringLiteral(",BM_YG Y where Z.ID=M.ID and Z.JBRBM=Y.BM and M.ZP='F'")
               : QStringLiteral(",BM_SP Y where Z.ID=M.ID and M.SPBM=Y.BM and (Y.TCL_SL>0 or Y.TCL_JE>0 or Y.TCL_LR>0) "
                                "and M.ZP='F'");
}

SqlCondition periodWhere(const ReportEnv &env, const QString &dept, const QDate &from, const QDate &to)
{
    // The columns carry the alias Z, so this fits only queries that name the header table Z.
    return DateRangeCondition(QStringLiteral("Z.RQ"), from, to, ReportDateMode::FullDay) &&
           DeptCondition(QStringLiteral("Z.BMBM"), dept, env);
}

// The three commissions of a quantity, amount and margin at the rates (an empty rate is 0).
struct Commission {
    // Commission by quantity, by amount and by margin, still without the sign of a return.
    Decimal bySl, byJe, byLr;
};
Commission commissionOf(const Decimal &sl, const Decimal &je, const Decimal &lr, const QVariant &rateSl,
                        const QVariant &rateJe, const QVariant &rateLr)
{
    // The quantity rate is money per unit, the other two are percentages. 10 units, an amount of
    // 2000 and a margin of 500 at rates 0.5, 1 and 3 give 10 * 0.5 = 5, 2000 * 1 / 100 = 20 and
    // 500 * 3 / 100 = 15.
    const Decimal hundred(100);
    return {sl * Decimal::fromVariant(rateSl), je * Decimal::fromVariant(rateJe) / hundred,
            lr * Decimal::fromVariant(rateLr) / hundred};
}

QVariant figureOrEmpty(const Decimal &d)
{
    // A null value leaves the cell empty instead of showing a zero.
    return d.isZero() ? QVariant() : QVariant::fromValue(d);
}

} // namespace

CommissionRates CommissionRatesSetting()
{
    // A missing entry reads as 0 and so means the employee's rates.
    return DefaultIni().readInteger(QStringLiteral("Public"), QStringLiteral("TC"), 0) == 0 ? CommissionRates::Employees
                                                                                               : CommissionRates::Goods;
}

void FillCommission(const ReportEnv &env, const ReportRequest &request, ResultTable &table, CommissionRates rates)
{
    Connection &db = *env.db;
    // Added to the shared condition before the loop, so sales and returns are cut to the user's
    // own documents alike.
    SqlCondition where = periodWhere(env, request.dept, request.from, request.to);
    if (!env.maySeeAllCommission)
        where = where && SqlCondition{QStringLiteral("Z.JBRBM = ?"), {env.userCode}};
    RowSet &rows = table.rows();
    // Column positions are looked up once, since the loops below use them for every row read.
    const int cSl = rows.indexOf(u"SL"), cJe = rows.indexOf(u"JE"), cLr = rows.indexOf(u"LR"), cTcSl = rows.indexOf(u"TC_SL"),
              cTcJe = rows.indexOf(u"TC_JE"), cTcLr = rows.indexOf(u"TC_LR"), cHj = rows.indexOf(u"TC_HJ"),
              cMc = rows.indexOf(u"MC"), cRank = rows.indexOf(u"IsMC");
    // Grouped by the rates too, so each commission is the exact product of a sum and its rate.
    const QString rateColumns = QStringLiteral("Y.TCL_SL,Y.TCL_JE,Y.TCL_LR");
    // Sales come first, returns second; a handler with returns only still gets a row, with
    // negative figures.
    for (const char *kind : {"XSD", "XTD"}) {
        const bool returns = QByteArray(kind) == "XTD";
        // The condition text is appended after arg has run, so a percent sign in it could not be
        // taken for a place marker.
        const QString sql = QStringLiteral("select Z.JBRBM,Z.JBRMC,%1,sum(M.SL),sum(M.JE),sum(M.XSML) from %2_ZB Z,%2_MX M")
                                .arg(rateColumns, QString::fromLatin1(kind)) +
                            rateJoin(rates) + QStringLiteral(" and Z.SH='T' and ") + where.text +
                            QStringLiteral(" group by Z.JBRBM,Z.JBRMC,") + rateColumns;
        QSqlQuery &q = db.query(sql, where.params);
        while (q.next()) {
            // One handler can come back in several groups, one per set of rates, and again from
            // the return tables. The trimmed code finds the row already there, and the figures add
            // up in it. Two groups of 100 at 1 percent and 200 at 2 percent become an amount of
            // 300 and a commission of 1 + 4 = 5.
            const int row = table.findOrAppend({q.value(0).toString().trimmed()});
            // The first name read stays, even if later documents carry another name for the same
            // code.
            if (rows.value(row, cMc).isNull())
                rows.setValue(row, cMc, q.value(1).toString().trimmed());
            const Decimal sl = Decimal::fromVariant(q.value(5)), je = Decimal::fromVariant(q.value(6)),
                          lr = Decimal::fromVariant(q.value(7));
            const Commission c = commissionOf(sl, je, lr, q.value(2), q.value(3), q.value(4));
            const Decimal sign(returns ? -1 : 1);
            table.add(row, cSl, sign * sl);
            table.add(row, cJe, sign * je);
            table.add(row, cLr, sign * lr);
            table.add(row, cTcSl, sign * c.bySl);
            table.add(row, cTcJe, sign * c.byJe);
            table.add(row, cTcLr, sign * c.byLr);
        }
        // The query is released before the connection is asked for the next one.
        q.finish();
    }
    // The sum of the commissions that are not zero; rows without one rank last.
    QList<int> order;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Decimal sum;
        bool any = false;
        for (int c : {cTcSl, cTcJe, cTcLr}) {
            const Decimal d = Decimal::fromVariant(rows.value(r, c));
            if (!d.isZero()) {
                sum += d;
                any = true;
            }
        }
        // An empty sum means that all three parts are zero. Parts that cancel out, such as 5 and
        // -5, give a real 0, which still ranks ahead of the empty ones.
        rows.setValue(r, cHj, any ? QVariant::fromValue(sum) : QVariant());
        order << r;
    }
    // Descending by the sum, with empty sums last. The null test comes first because an empty
    // value would otherwise read as 0 and rank above a negative sum. The comparison returns false
    // for two empty values, as std::stable_sort needs, and ties keep their row order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QVariant &va = rows.value(a, cHj), &vb = rows.value(b, cHj);
        if (va.isNull() != vb.isNull())
            return vb.isNull();
        return !va.isNull() && Decimal::fromVariant(vb) < Decimal::fromVariant(va);
    });
    // Ranks run on without gaps or shared places: sums of 120, empty, 80 and 120 in row order get
    // the ranks 1, 4, 3 and 2.
    for (int i = 0; i < order.size(); ++i)
        rows.setValue(order[i], cRank, i + 1);
}

QList<ReportDefinition> CommissionReports()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS107");
    d.frame.caption = QStringLiteral("员工提成明细表");
    d.frame.menuItem = QStringLiteral("XS_TC");
    d.frame.enterMoves = false;
    d.frame.gridPrintHeader = false;
    d.frame.gridPrintFooter = QStringLiteral("制表日期:");
    d.frame.rowButton = QStringLiteral("BitBtn_FX");
    d.frame.rowButtonCaption = QStringLiteral("提成分析[&F]");
    d.columns << TextColumn("BM", "员工|编码", 8, 8) << TextColumn("MC", "员工|名称", 10, 10) << FigureColumn("SL", "销售|数量")
              << FigureColumn("JE", "销售|金额") << FigureColumn("LR", "销售|毛利", 10, true) << FigureColumn("TC_SL", "数量提成")
              << FigureColumn("TC_JE", "金额提成") << FigureColumn("TC_LR", "毛利提成", 10, true)
              << FigureColumn("TC_HJ", "提成合计") << IntegerColumn("IsMC", "名次");
    d.dateMode = ReportDateMode::FullDay;
    d.totals.label = QStringLiteral("合  计");
    d.totals.skipColumns = {QStringLiteral("SL"), QStringLiteral("JE"), QStringLiteral("LR")};
    d.resultOrder = QStringLiteral("IsMC");
    d.opens = RowOpens::Custom;
    d.printVariables.clear();
    // This hook asks for the setting on every run; prepare replaces it with one that holds a fixed
    // choice.
    d.runHook = [](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
        FillCommission(env, request, table, CommissionRatesSetting());
    };
    // The rate source is read once, when the window opens.
    d.prepare = [](Connection &, ReportDefinition &def) {
        const CommissionRates rates = CommissionRatesSetting();
        // The rates are captured by value, as the local variable is gone by the time the report
        // runs. Changing the setting therefore leaves an open window on its old source.
        def.runHook = [rates](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
            FillCommission(env, request, table, rates);
        };
    };
    return {d};
}

// CommissionAnalysis writes columns 0 to 10 by position and the later ones by name. Inserting or
// moving a column among the first eleven means changing the fill loop as well.
const QList<ReportColumn> &CommissionAnalysisColumns()
{
    static const QList<ReportColumn> columns = [] {
        QList<ReportColumn> c;
        c << IntegerColumn("SORT", "SORT", true) << TextColumn("RQ", "单据日期", 0, 10) << TextColumn("LX", "单据类型", 10, 10)
          << TextColumn("ID", "单据编号", 16, 16) << GoodsColumns(100) << FigureColumn("SL", "销售情况|数量")
          << FigureColumn("DJ", "销售情况|单价") << FigureColumn("JE", "销售情况|金额") << FigureColumn("LR", "销售情况|毛利", 10, true)
          << FigureColumn("TCL_SL", "提成率|数量") << FigureColumn("TCL_JE", "提成率|金额(%)")
          << FigureColumn("TCL_LR", "提成率|毛利(%)") << FigureColumn("TCE_SL", "数量提成") << FigureColumn("TCE_JE", "金额提成")
          << FigureColumn("TCE_LR", "毛利提成", 10, true) << FigureColumn("TCE_HJ", "提成合计");
        // Index 1 is RQ. Index 10 is the last of the goods columns, the one the analysis fills
        // with JLDW.
        c[1].type = ReportColumnType::DateTime;
        c[10].size = 4;
        return c;
    }();
    return columns;
}

ResultTable CommissionAnalysis(const ReportEnv &env, const CommissionAnalysisRequest &request, CommissionRates rates)
{
    // This definition serves only to give MakeResultTable the columns and keys; it is never
    // registered as a report.
    ReportDefinition shape;
    shape.columns = CommissionAnalysisColumns();
    shape.keyColumns = {QStringLiteral("RQ"), QStringLiteral("SORT"), QStringLiteral("ID")};
    ResultTable table = MakeResultTable(shape);
    RowSet &rows = table.rows();
    Connection &db = *env.db;
    const SqlCondition where = periodWhere(env, request.dept, request.from, request.to) &&
                               SqlCondition{QStringLiteral("Z.JBRBM = ?"), {request.employee}};
    Decimal totals[4];
    for (const char *kind : {"XSD", "XTD"}) {
        const bool returns = QByteArray(kind) == "XTD";
        const QString sql = QStringLiteral("select Z.ID,Z.RQ,M.SPBM,M.SPMC,M.XHGG,M.CLMC,M.SCCJ,M.ZCZH,M.JLDW,M.SL,M.DJ,M.JE,M.XSML,"
                                           "Y.TCL_SL,Y.TCL_JE,Y.TCL_LR from %1_ZB Z,%1_MX M")
                                .arg(QString::fromLatin1(kind)) +
                            rateJoin(rates) + QStringLiteral(" and Z.SH='T' and ") + where.text;
        QSqlQuery &q = db.query(sql, where.params);
        while (q.next()) {
            // Each document line gets a row of its own; nothing is merged as in FillCommission.
            const int row = rows.appendRow();
            // SORT holds 1 for a sale and 2 for a return, which later puts sales first within the
            // same date.
            rows.setValue(row, 0, returns ? 2 : 1);
            rows.setValue(row, 1, DateTimeFromVariant(q.value(1)));
            rows.setValue(row, 2, returns ? QStringLiteral("销售退货单") : QStringLiteral("销售出库单"));
            rows.setValue(row, 3, q.value(0).toString().trimmed());
            // Seven goods texts, from query fields 2 to 8 into columns 4 to 10. The order of the
            // select list has to match that of the goods columns.
            for (int i = 0; i < 7; ++i)
                rows.setValue(row, 4 + i, q.value(2 + i).toString().trimmed());
            const Decimal sl = Decimal::fromVariant(q.value(9)), je = Decimal::fromVariant(q.value(11)),
                          lr = Decimal::fromVariant(q.value(12));
            const Commission c = commissionOf(sl, je, lr, q.value(13), q.value(14), q.value(15));
            const Decimal sign(returns ? -1 : 1);
            const auto set = [&](const char *field, const QVariant &v) { rows.setValue(row, rows.indexOf(QString::fromLatin1(field)), v); };
            // A return's quantity, amount and margin are written even when zero.
            set("SL", returns ? QVariant::fromValue(-sl) : figureOrEmpty(sl));
            set("JE", returns ? QVariant::fromValue(-je) : figureOrEmpty(je));
            set("LR", returns ? QVariant::fromValue(-lr) : figureOrEmpty(lr));
            set("DJ", figureOrEmpty(Decimal::fromVariant(q.value(10))));
            set("TCL_SL", figureOrEmpty(Decimal::fromVariant(q.value(13))));
            set("TCL_JE", figureOrEmpty(Decimal::fromVariant(q.value(14))));
            set("TCL_LR", figureOrEmpty(Decimal::fromVariant(q.value(15))));
            set("TCE_SL", figureOrEmpty(sign * c.bySl));
            set("TCE_JE", figureOrEmpty(sign * c.byJe));
            set("TCE_LR", figureOrEmpty(sign * c.byLr));
            // The line's sum is written even when it is zero, unlike the three parts. A return of
            // 2 units at 0.5 per unit gives -1 in TCE_SL and lowers the totals by the same amount.
            const Decimal sum = sign * (c.bySl + c.byJe + c.byLr);
            set("TCE_HJ", QVariant::fromValue(sum));
            totals[0] += sign * c.bySl;
            totals[1] += sign * c.byJe;
            totals[2] += sign * c.byLr;
            totals[3] += sum;
        }
        q.finish();
    }
    // Only the four commission columns are totalled. The row has neither RQ nor SORT, which is
    // what brings it to the top in the sort.
    const int total = rows.appendRow();
    rows.setValue(total, rows.indexOf(u"LX"), QStringLiteral("合  计"));
    const char *sums[] = {"TCE_SL", "TCE_JE", "TCE_LR", "TCE_HJ"};
    for (int i = 0; i < 4; ++i)
        rows.setValue(total, rows.indexOf(QString::fromLatin1(sums[i])), figureOrEmpty(totals[i]));
    // By date, sales before returns, number; the total row without a date first.
    table.orderBy(QStringLiteral("ID"));
    // The least important key is sorted first and RQ last. This works only as long as orderBy
    // keeps the order of rows that compare equal.
    table.orderBy(QStringLiteral("SORT"));
    table.orderBy(QStringLiteral("RQ"));
    return table;
}

} // namespace meddesk
