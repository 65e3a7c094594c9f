/*
 * Declares three purchase reports as data. The first two pair a statement over stock-ins (RKD)
 * with one over returns (THD), both from stockInsAndReturns; the two fill different columns of
 * rows that share a key, and computed columns then subtract returns from receipts. The third lists
 * single stock-in lines by price and sums nothing. The stock-in statement comes first in sources,
 * and summary relies on that when it gives each statement its file forms.
 */
#include "reports/PurchaseReports.h"

#include "reports/ReportColumns.h"

namespace meddesk {

namespace {

// The stock-in and the return statement of one select list over RKD and THD.
QList<ReportSource> stockInsAndReturns(const QString &select, const QString &groupBy, const QStringList &stockIn,
                                       const QStringList &returned)
{
    QList<ReportSource> out;
    for (const char *kind : {"RKD", "THD"}) {
        ReportSource s;
        // The three values go in by one arg call, so a percent sign and digit inside select or
        // groupBy would not be substituted again. Names in braces pass through untouched.
        s.sql = QStringLiteral("select %1 from %2_ZB Z,%2_MX M,BM_SP S{TABLES} where Z.ID=M.ID and M.SPBM=S.BM{JOIN} "
                               "and Z.SH='T'{WHERE} group by %3")
                    .arg(select, QString::fromLatin1(kind), groupBy);
        s.targets = out.isEmpty() ? stockIn : returned;
        out << s;
    }
    return out;
}

ReportDefinition summary()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormCG101");
    d.frame.caption = QStringLiteral("采购开单汇总表");
    d.frame.menuItem = QStringLiteral("CG_KD_HZB");
    d.frame.conditionCode = QStringLiteral("CG_101");
    d.frame.printCode = QStringLiteral("CG101");
    d.frame.chartColumn = QStringLiteral("SRJE");
    d.frame.chartTitle = QStringLiteral("采购开单情况");
    d.frame.gridPrintLabel = QStringLiteral("开单日期:");
    d.frame.titleWithGrouping = true;
    d.columns << TextColumn("BM", "编码", 15, 10) << TextColumn("MC", "名称", 50, 20)
              << FigureColumn("RKJE", "采购入库|金额") << FigureColumn("RKSE", "采购入库|税额")
              << FigureColumn("RKHJ", "采购入库|合计") << FigureColumn("THJE", "采购退货|金额")
              << FigureColumn("THSE", "采购退货|税额") << FigureColumn("THHJ", "采购退货|合计")
              << FigureColumn("SRJE", "实际入库|金额") << FigureColumn("SRSE", "实际入库|税额")
              << FigureColumn("SRHJ", "实际入库|合计");
    // The warehouse stands on the line and the category is reached through the device, hence Line
    // and Device; the others read the header. The default, index 2, is the day grouping.
    d.groupings = {Grouping("部门", "Z.BMBM", "Z.BMMC"),
                   Grouping("仓库", "M.CKBM", "M.CKMC", GroupingReads::Line),
                   DayGrouping(),
                   MonthGrouping(),
                   Grouping("类别", "L.BM", "L.MC", GroupingReads::Device),
                   Grouping("供货商", "Z.DWBM", "Z.DWMC"),
                   Grouping("经办人", "Z.JBRBM", "Z.JBRMC")};
    d.defaultGrouping = 2;
    // Entries are found by comparing item with the grouping's own text, so a grouping renamed
    // above must be renamed here too. 类别 needs BM_SPLB, tied to the device by S.LB; 仓库 needs no
    // table, as M is already in the statement.
    d.groupingJoins = {{QStringLiteral("仓库"), {}, {}, true},
                       {QStringLiteral("类别"), QStringLiteral(",BM_SPLB L"), QStringLiteral(" and S.LB=L.BM"), false}};
    d.sources = stockInsAndReturns(QStringLiteral("{GROUP},sum(M.JE),sum(M.SE),sum(M.HJ)"), QStringLiteral("{GROUPBY}"),
                                   Targets({"BM", "MC", "RKJE", "RKSE", "RKHJ"}), Targets({"BM", "MC", "THJE", "THSE", "THHJ"}));
    // JE, SE, HJ must keep the order of the sums in the select above, since all forms of a source
    // share its targets. The empty table and join add no partner table.
    for (int i = 0; i < d.sources.size(); ++i)
        SetFileSummaryForms(d.sources[i], QLatin1String(i == 0 ? "RKD" : "THD"), {}, {}, {"JE", "SE", "HJ"});
    // SRHJ adds the two net columns listed before it, so keep it last: receipts of 1000 with tax
    // 130 and returns of 200 with tax 26 give 800, 104 and 904.
    d.computed = {Difference("SRJE", "RKJE", "THJE"), Difference("SRSE", "RKSE", "THSE"), Sum("SRHJ", "SRJE", "SRSE")};
    d.printVariables << QStringLiteral("名称");
    return d;
}

ReportDefinition detail()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormCG102");
    d.frame.caption = QStringLiteral("采购开单明细表");
    d.frame.menuItem = QStringLiteral("CG_KD_MXB");
    d.frame.conditionCode = QStringLiteral("CG_102");
    d.frame.printCode = QStringLiteral("CG102");
    d.frame.categoryBox = true;
    d.frame.extraCostColumns = QStringLiteral("[RKJE][THJE][SRJE]");
    d.columns << GoodsColumns(100) << FigureColumn("RKSL", "采购入库|数量") << FigureColumn("RKJE", "采购入库|金额", 10, true)
              << FigureColumn("THSL", "采购退货|数量") << FigureColumn("THJE", "采购退货|金额", 10, true)
              << FigureColumn("SRSL", "实际入库|数量") << FigureColumn("SRJE", "实际入库|金额", 10, true);
    d.keyColumns = {QStringLiteral("SPBM")};
    d.goodsMarkColumn = QStringLiteral("S.BJ");
    // Both statements group by the same seven device columns and fill SPBM, so a device both
    // received and returned meets in one row under that key.
    d.sources = stockInsAndReturns(GoodsSelect() + QStringLiteral(",sum(M.SL),sum(M.JE)"), GoodsSelect(),
                                   GoodsTargets() + Targets({"RKSL", "RKJE"}), GoodsTargets() + Targets({"THSL", "THJE"}));
    d.computed = {Difference("SRSL", "RKSL", "THSL"), Difference("SRJE", "RKJE", "THJE")};
    d.totals.labelColumn = d.totals.fallbackColumn = QStringLiteral("SPMC");
    d.totals.label = QStringLiteral("合  计");
    d.opens = RowOpens::GoodsPicture;
    return d;
}

// The prices paid for one device (or every device whose name contains its name): its audited
// stock-in lines, cheapest first, then by date and number; the user's scope always.
ReportDefinition priceAnalysis()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormCG103");
    d.frame.caption = QStringLiteral("器械进价分析表");
    d.frame.menuItem = QStringLiteral("CG_JJFX");
    d.frame.dates = ReportDates::YearStart;
    d.frame.deptBox = false;
    d.frame.goodsList = true;
    d.frame.nameMatchBox = true;
    d.frame.titleSort = true;
    d.frame.gridPrintLabel.clear();
    d.scopeWithoutBox = true;
    d.columns << TextColumn("ID", "单据号码", 30, 12) << TextColumn("RQ", "单据日期", 10, 10) << TextColumn("BMMC", "部门", 50, 12)
              << TextColumn("DWMC", "供货商", 100, 20) << TextColumn("SCPH", "生产批号", 50, 12)
              << TextColumn("MJPH", "灭菌批号", 50, 12) << TextColumn("PSID", "产品序列号", 100, 12)
              << TextColumn("JGBM", "电子监管码", 100, 12) << TextColumn("YXQZ", "有效期至", 10, 10) << FigureColumn("SL", "数量")
              << FigureColumn("DJ", "单价") << FigureColumn("JE", "金额") << IntegerColumn("XH", "序号", true);
    // Indexes 1 and 8 are RQ and YXQZ, built as text and switched to dates here. A column inserted
    // ahead of them shifts these positions.
    d.columns[1].type = d.columns[8].type = ReportColumnType::Date;
    d.keyColumns = {QStringLiteral("ID")};
    ReportSource s;
    s.sql = QStringLiteral("select Z.ID as ID,Z.RQ,Z.BMMC,Z.DWMC,M.SCPH,M.YXQZ,M.MJPH,M.PSID,M.JGBM,M.SL,M.DJ,M.JE,M.XH "
                           "from RKD_ZB Z,RKD_MX M where Z.ID=M.ID and Z.SH='T'{WHERE}");
    s.targets = Targets({"ID"});
    d.sources << s;
    d.directList = true;
    // ID repeats when one document holds several matching lines, so the hidden XH goes along as
    // the list key.
    d.listKey = QStringLiteral("XH");
    d.listOrder = {QStringLiteral("DJ"), QStringLiteral("RQ"), QStringLiteral("ID")};
    d.totals.enabled = false;
    d.printVariables.clear();
    return d;
}

} // namespace

QList<ReportDefinition> PurchaseReports()
{
    return {summary(), detail(), priceAnalysis()};
}

} // namespace meddesk
