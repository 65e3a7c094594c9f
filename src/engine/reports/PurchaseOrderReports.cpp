/*
 * Declares two reports over audited purchase orders (Z.SH='T') as plain data: one totals order
 * lines under a selectable grouping, the other totals them per device. Nothing is queried here;
 * the SQL keeps placeholders such as {WHERE} and {GROUP} for the code that runs it. Both take
 * their columns from orderFigures and their target names from kFigureTargets, and each select
 * lists its sums in that same order, so the three must change together.
 */
#include "reports/PurchaseOrderReports.h"

#include "reports/ReportColumns.h"

namespace meddesk {

namespace {

// The six figures both windows sum, in their select order.
QList<ReportColumn> orderFigures(int width)
{
    return {FigureColumn("DHSL", "订货|数量", width), FigureColumn("DHJE", "订货|金额", width),
            FigureColumn("DHSE", "订货|税额", width), FigureColumn("DHHJ", "订货|合计", width),
            FigureColumn("YDSL", "已到货数量", width), FigureColumn("WDSL", "未到货数量", width)};
}

// Targets pair with select columns by position: sum(M.SL) fills DHSL, sum(M.WDSL) fills WDSL. A
// name moved here without moving its sum in every statement would put figures under the wrong
// heading.
const QStringList kFigureTargets = {QStringLiteral("DHSL"), QStringLiteral("DHJE"), QStringLiteral("DHSE"),
                                    QStringLiteral("DHHJ"), QStringLiteral("YDSL"), QStringLiteral("WDSL")};

ReportDefinition summary()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormCG001");
    d.frame.caption = QStringLiteral("采购订单汇总表");
    d.frame.menuItem = QStringLiteral("CG_DD_HZB");
    d.frame.conditionCode = QStringLiteral("CG_001");
    d.frame.printCode = QStringLiteral("CG001");
    d.frame.chartColumn = QStringLiteral("DHJE");
    d.frame.chartTitle = QStringLiteral("采购订货情况");
    d.columns << TextColumn("BM", "编码", 15, 10) << TextColumn("MC", "名称", 50, 20) << orderFigures(16);
    // Each grouping reads Z alone, because the outer select of fileSql sees just Z and the
    // per-order sums L. An order with lines of 3 and 2 is one row of 5 in L, so the join by ID
    // counts it once.
    d.groupings = {Grouping("部门", "Z.BMBM", "Z.BMMC"), DayGrouping(), MonthGrouping(),
                   Grouping("供货商", "Z.DWBM", "Z.DWMC"), Grouping("经办人", "Z.JBRBM", "Z.JBRMC")};
    // Counted from 0, so 1 is the day grouping.
    d.defaultGrouping = 1;
    ReportSource s;
    s.sql = QStringLiteral("select {GROUP},sum(M.SL),sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.YDSL),sum(M.WDSL) "
                           "from DHD_ZB Z,DHD_MX M,BM_SP S where Z.ID=M.ID and M.SPBM=S.BM and Z.SH='T'{WHERE} "
                           "group by {GROUPBY}");
    // SQLite groups by sorting: each order's lines are summed first, in the order of its key and
    // with every condition, so that the grouping sorts orders, not lines. The server hashes the
    // lines into the groups at once, faster than through the orders.
    s.fileSql = QStringLiteral("select {GROUP},sum(L.SL),sum(L.JE),sum(L.SE),sum(L.HJ),sum(L.YDSL),sum(L.WDSL) from DHD_ZB Z,"
                               "(select Z.ID,sum(M.SL) SL,sum(M.JE) JE,sum(M.SE) SE,sum(M.HJ) HJ,sum(M.YDSL) YDSL,sum(M.WDSL) WDSL "
                               "from DHD_ZB Z,DHD_MX M,BM_SP S where Z.ID=M.ID and M.SPBM=S.BM and Z.SH='T'{WHERE} "
                               "group by Z.ID) L where Z.ID=L.ID group by {GROUPBY}");
    s.targets = QStringList{QStringLiteral("BM"), QStringLiteral("MC")} + kFigureTargets;
    d.sources << s;
    d.printVariables << QStringLiteral("名称");
    return d;
}

ReportDefinition detail()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormCG002");
    d.frame.caption = QStringLiteral("采购订单明细表");
    d.frame.menuItem = QStringLiteral("CG_DD_MXB");
    d.frame.conditionCode = QStringLiteral("CG_002");
    d.frame.printCode = QStringLiteral("CG002");
    d.frame.categoryBox = true;
    d.frame.extraCostColumns = QStringLiteral("[DHJE][DHSE][DHHJ]");
    d.columns << GoodsColumns(50) << orderFigures(10);
    // orderFigures leaves cost at false; here the three money columns are marked, the same three
    // that extraCostColumns names.
    for (ReportColumn &c : d.columns)
        if (QStringList{QStringLiteral("DHJE"), QStringLiteral("DHSE"), QStringLiteral("DHHJ")}.contains(c.field))
            c.cost = true;
    d.keyColumns = {QStringLiteral("SPBM")};
    d.goodsMarkColumn = QStringLiteral("S.BJ");
    ReportSource s;
    // GoodsSelect serves as select list and as group by, so no unsummed column is left ungrouped;
    // seven device texts and six sums meet thirteen targets.
    s.sql = QStringLiteral("select ") + GoodsSelect() +
            QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.YDSL),sum(M.WDSL) from DHD_ZB Z,DHD_MX M,BM_SP S "
                           "where Z.ID=M.ID and M.SPBM=S.BM and Z.SH='T'{WHERE} group by ") +
            GoodsSelect();
    s.targets = GoodsTargets() + kFigureTargets;
    d.sources << s;
    d.totals.labelColumn = QStringLiteral("SPMC");
    d.totals.fallbackColumn = QStringLiteral("SPMC");
    d.totals.label = QStringLiteral("合  计");
    d.opens = RowOpens::GoodsPicture;
    return d;
}

} // namespace

QList<ReportDefinition> PurchaseOrderReports()
{
    return {summary(), detail()};
}

} // namespace meddesk
