#include "reports/PurchaseOrderReports.h"

namespace meddesk {

namespace {

// The six figures both windows sum, in their select order.
QList<ReportColumn> orderFigures(int width)
{
    auto figure = [width](const char *field, const char *caption, bool cost = false) {
        ReportColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        c.cost = cost;
        return c;
    };
    return {figure("DHSL", "订货|数量"),        figure("DHJE", "订货|金额"), figure("DHSE", "订货|税额"),
            figure("DHHJ", "订货|合计"),        figure("YDSL", "已到货数量"), figure("WDSL", "未到货数量")};
}

const QStringList kFigureTargets = {QStringLiteral("DHSL"), QStringLiteral("DHJE"), QStringLiteral("DHSE"),
                                    QStringLiteral("DHHJ"), QStringLiteral("YDSL"), QStringLiteral("WDSL")};

ReportColumn textColumn(const char *field, const char *caption, int size, int width)
{
    ReportColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.type = ReportColumnType::Text;
    c.size = size;
    c.width = width;
    return c;
}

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
    d.columns << textColumn("BM", "编码", 15, 10) << textColumn("MC", "名称", 50, 20) << orderFigures(16);
    d.groupings = {
        {QStringLiteral("部门"), QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC"), false, {}},
        {QStringLiteral("日期"), QStringLiteral("{DAY(Z.RQ)}"), QStringLiteral("{DAY(Z.RQ)}"), true, {}},
        {QStringLiteral("年月"), QStringLiteral("{YM(Z.RQ)}"), QStringLiteral("{YM(Z.RQ)}"), true, QStringLiteral("上旬")},
        {QStringLiteral("供货商"), QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC"), false, {}},
        {QStringLiteral("经办人"), QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC"), false, {}},
    };
    d.defaultGrouping = 1;
    ReportSource s;
    s.sql = QStringLiteral("select {GROUP},sum(M.SL),sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.YDSL),sum(M.WDSL) "
                           "from DHD_ZB Z,DHD_MX M,BM_SP S where Z.ID=M.ID and M.SPBM=S.BM and Z.SH='T'{WHERE} "
                           "group by {GROUPBY}");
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
    d.columns << textColumn("SPBM", "器械编码", 30, 10) << textColumn("SPMC", "器械名称", 50, 20)
              << textColumn("XHGG", "规格型号", 50, 20) << textColumn("CLMC", "材料名称", 50, 20)
              << textColumn("SCCJ", "生产企业", 50, 20) << textColumn("ZCZH", "注册证号", 50, 20)
              << textColumn("JLDW", "单位", 10, 4) << orderFigures(10);
    for (ReportColumn &c : d.columns)
        if (QStringList{QStringLiteral("DHJE"), QStringLiteral("DHSE"), QStringLiteral("DHHJ")}.contains(c.field))
            c.cost = true;
    d.keyColumns = {QStringLiteral("SPBM")};
    d.goodsMarkColumn = QStringLiteral("S.BJ");
    ReportSource s;
    s.sql = QStringLiteral("select S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW,sum(M.SL),sum(M.JE),sum(M.SE),"
                           "sum(M.HJ),sum(M.YDSL),sum(M.WDSL) from DHD_ZB Z,DHD_MX M,BM_SP S "
                           "where Z.ID=M.ID and M.SPBM=S.BM and Z.SH='T'{WHERE} "
                           "group by S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW");
    s.targets = QStringList{QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("XHGG"),
                            QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
                            QStringLiteral("JLDW")} +
                kFigureTargets;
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
