/*
 * Builds the definitions of six sales reports as data: frame texts, columns, groupings, SQL
 * templates and computed columns. The marks in braces, such as {WHERE}, stay in the SQL text for
 * the run to fill. A statement is tied to the table by the order of its select list, which the
 * targets repeat name by name, so the two must be changed together. The sales summary and the
 * sales detail share one builder for their sales and returns statements. The stock hook is the one
 * part that queries the database, and it needs the rows to be in the table already.
 */
#include "reports/SalesReports.h"

#include "reports/ReportColumns.h"
#include "reports/ReportQuery.h"
#include "services/Defaults.h"
#include "sql/Connection.h"

#include <QSqlQuery>

namespace meddesk {

namespace {

// The from list in front of this text must name the aliases Z, M, W and S, and the grouping
// columns must follow at once, as it ends in "group by ". {JOIN} and {WHERE} stand behind finished
// conditions, so text put there has to begin with " and". The joins are inner ones: a line whose
// partner or goods code has no master record enters no figure.
const QString kGoodsJoin = QStringLiteral(" where Z.ID=M.ID and Z.DWBM=W.BM and M.SPBM=S.BM{JOIN} and Z.SH='T'{WHERE} group by ");

// Brings in the category table when goods are grouped by category. The item has to be spelled as
// in the grouping it serves. Goods whose LB matches no category drop out under this grouping, so
// its total can differ from that of the others.
ReportGroupingJoin goodsCategoryJoin(const char *item)
{
    return {QString::fromUtf8(item), QStringLiteral(",BM_SPLB L"), QStringLiteral(" and S.LB=L.BM"), false};
}

ReportDefinition orderSummary()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS001");
    d.frame.caption = QStringLiteral("销售订单汇总表");
    d.frame.menuItem = QStringLiteral("XS_DD_HZB");
    d.frame.conditionCode = QStringLiteral("XS_001");
    d.frame.chartColumn = QStringLiteral("JE");
    d.frame.chartTitle = QStringLiteral("销售订货情况");
    d.frame.titleWithGrouping = true;
    d.columns << TextColumn("BM", "编码", 15, 10) << TextColumn("MC", "名称", 50, 20) << FigureColumn("JE", "金额", 16)
              << FigureColumn("SE", "税额", 16) << FigureColumn("HJ", "合计", 16);
    d.groupings = {Grouping("部门", "Z.BMBM", "Z.BMMC"), DayGrouping(), MonthGrouping(), Grouping("客户", "Z.DWBM", "Z.DWMC"),
                   Grouping("经办人", "Z.JBRBM", "Z.JBRMC"), Grouping("商品类别", "L.BM", "L.MC")};
    d.defaultGrouping = 1;
    d.groupingJoins = {goodsCategoryJoin("商品类别")};
    ReportSource s;
    // {GROUP} has to yield two columns, code and name, since the targets BM and MC come before the
    // three sums. {TABLES}, and {JOIN} in the common tail, are the places for the category pieces.
    s.sql = QStringLiteral("select {GROUP},sum(M.JE),sum(M.SE),sum(M.HJ) from XDD_ZB Z,XDD_MX M,BM_WLDW W,BM_SP S{TABLES}") +
            kGoodsJoin + QStringLiteral("{GROUPBY}");
    s.targets = Targets({"BM", "MC", "JE", "SE", "HJ"});
    d.sources << s;
    d.totals.keepZeros = true;
    d.printVariables << QStringLiteral("名称");
    return d;
}

ReportDefinition orderDetail()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS002");
    d.frame.caption = QStringLiteral("销售订单明细表");
    d.frame.menuItem = QStringLiteral("XS_DD_MXB");
    d.frame.conditionCode = QStringLiteral("XS_002");
    d.frame.categoryBox = true;
    d.columns << GoodsColumns(100) << FigureColumn("SL", "数量") << FigureColumn("JE", "金额") << FigureColumn("SE", "税额")
              << FigureColumn("HJ", "合计");
    d.keyColumns = {QStringLiteral("SPBM")};
    d.goodsMarkColumn = QStringLiteral("S.BJ");
    ReportSource s;
    // GoodsSelect() serves both as select list and as group by list, so each unsummed column is
    // also grouped.
    s.sql = QStringLiteral("select ") + GoodsSelect() +
            QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.SE),sum(M.HJ) from XDD_ZB Z,XDD_MX M,BM_WLDW W,BM_SP S") + kGoodsJoin +
            GoodsSelect();
    s.targets = GoodsTargets() + Targets({"SL", "JE", "SE", "HJ"});
    d.sources << s;
    d.totals.labelColumn = d.totals.fallbackColumn = QStringLiteral("SPMC");
    d.totals.label = QStringLiteral("合  计");
    d.opens = RowOpens::GoodsPicture;
    return d;
}

// The sales and the returns statement of one select list over XSD and XTD: the returns set their
// own columns and take their cost and margin (the last two targets) off the sales'.
QList<ReportSource> salesAndReturns(const QString &select, const QString &groupBy, const QStringList &sold,
                                    const QStringList &returned)
{
    QList<ReportSource> out;
    // Sales must come first: the second pass is told apart by out no longer being empty, and the
    // returns are taken off figures the sales have put there.
    for (const char *kind : {"XSD", "XTD"}) {
        ReportSource s;
        s.sql = QStringLiteral("select %1 from %2_ZB Z,%2_MX M,BM_WLDW W,BM_SP S{TABLES}").arg(select, QString::fromLatin1(kind)) +
                kGoodsJoin + groupBy;
        s.targets = out.isEmpty() ? sold : returned;
        if (!out.isEmpty()) {
            // With the seven targets BM, MC, THJE, THSE, THHJ, XSCB and XSML, the last two have i
            // >= 5 and are subtracted. Sales at a cost of 100 and returns at a cost of 30 leave 70
            // in XSCB, while the return amount stands by itself in THJE. A column added after the
            // margin would shift the subtraction onto the wrong targets.
            for (int i = 0; i < s.targets.size(); ++i)
                s.targetModes << (i >= s.targets.size() - 2 ? SourceMode::Subtract : SourceMode::Set);
        }
        out << s;
    }
    return out;
}

// Adds the rank columns, the choice of rankings and also the full-day date mode. Call it after the
// report's own columns have been added, since the rank goes to the right of what is there.
void rankedByMargin(ReportDefinition &d, const QList<std::pair<const char *, const char *>> &rankings)
{
    d.columns << IntegerColumn("IsMC", "名次") << IntegerColumn("Sort", "Sort", true);
    d.sortColumn = QStringLiteral("Sort");
    for (const auto &[item, column] : rankings)
        d.rankings << ReportRanking{QString::fromUtf8(item), QString::fromLatin1(column)};
    // The last pair becomes the default, so callers end their list with the entry that turns
    // ranking off: of four pairs that is index 3.
    d.defaultRanking = static_cast<int>(d.rankings.size()) - 1;
    d.dateMode = ReportDateMode::FullDay;
}

ReportDefinition salesSummary()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS101");
    d.frame.caption = QStringLiteral("销售开单汇总表");
    d.frame.menuItem = QStringLiteral("XS_KD_HZB");
    d.frame.conditionCode = QStringLiteral("XS_101");
    d.frame.printCode = QStringLiteral("XS101");
    d.frame.chartColumn = QStringLiteral("SXJE");
    d.frame.chartTitle = QStringLiteral("销售开单情况");
    d.frame.gridPrintLabel = QStringLiteral("开单日期:");
    d.frame.titleWithGrouping = true;
    // The print header and the date variables carry the run's times.
    d.frame.timedPrintDates = true;
    d.columns << TextColumn("BM", "编码", 15, 10) << TextColumn("MC", "名称", 50, 20)
              << FigureColumn("XSJE", "销售出库|金额") << FigureColumn("XSSE", "销售出库|税额")
              << FigureColumn("XSHJ", "销售出库|合计") << FigureColumn("THJE", "销售退货|金额")
              << FigureColumn("THSE", "销售退货|税额") << FigureColumn("THHJ", "销售退货|合计")
              << FigureColumn("SXJE", "实际销售|金额") << FigureColumn("SXSE", "实际销售|税额")
              << FigureColumn("SXHJ", "实际销售|合计") << FigureColumn("XSCB", "实际销售|成本", 10, true)
              << FigureColumn("XSML", "实际销售|毛利", 10, true) << FigureColumn("XSMLL", "实际销售|毛利率(%)", 16, true);
    d.groupings = {Grouping("部门", "Z.BMBM", "Z.BMMC"),
                   Grouping("仓库", "M.CKBM", "M.CKMC", GroupingReads::Line),
                   DayGrouping(),
                   MonthGrouping(),
                   Grouping("客户", "Z.DWBM", "Z.DWMC"),
                   Grouping("经办人", "Z.JBRBM", "Z.JBRMC"),
                   Grouping("商品类别", "L.BM", "L.MC", GroupingReads::Device),
                   Grouping("单位类别", "D.BM", "D.MC")};
    d.defaultGrouping = 2;
    // The warehouse needs no further table, as its code and name are both on the lines. Goods
    // reach their category through S.LB and partners theirs through W.LB.
    d.groupingJoins = {{QStringLiteral("仓库"), {}, {}, true},
                       goodsCategoryJoin("商品类别"),
                       {QStringLiteral("单位类别"), QStringLiteral(",BM_DWLB D"), QStringLiteral(" and W.LB=D.BM"), false}};
    d.sources = salesAndReturns(QStringLiteral("{GROUP},sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.XSCB),sum(M.XSML)"),
                                QStringLiteral("{GROUPBY}"), Targets({"BM", "MC", "XSJE", "XSSE", "XSHJ", "XSCB", "XSML"}),
                                Targets({"BM", "MC", "THJE", "THSE", "THHJ", "XSCB", "XSML"}));
    for (int i = 0; i < d.sources.size(); ++i)
        SetFileSummaryForms(d.sources[i], QLatin1String(i == 0 ? "XSD" : "XTD"), QStringLiteral(",BM_WLDW W"),
                            QStringLiteral(" and Z.DWBM=W.BM"), {"JE", "SE", "HJ", "XSCB", "XSML"});
    // SXHJ and XSMLL read SXJE, itself a computed column, so the differences stand before them.
    // Sales of 1000 with tax 130 less returns of 200 with tax 26 give 800, 104 and 904. XSML is
    // already net of returns when the rate reads it: 200 on 800 is 25 percent.
    d.computed = {Difference("SXJE", "XSJE", "THJE"), Difference("SXSE", "XSSE", "THSE"), Sum("SXHJ", "SXJE", "SXSE"),
                  MarginRate("XSMLL", "XSML", "SXJE")};
    rankedByMargin(d, {{"销售金额排行榜", "SXJE"}, {"销售毛利排行榜", "XSML"}, {"销售毛利率排行榜", "XSMLL"},
                       {"不使用排行榜功能", ""}});
    d.printVariables << QStringLiteral("名称");
    return d;
}

ReportDefinition salesDetail()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS102");
    d.frame.caption = QStringLiteral("销售开单明细表");
    d.frame.menuItem = QStringLiteral("XS_KD_MXB");
    d.frame.conditionCode = QStringLiteral("XS_102");
    d.frame.printCode = QStringLiteral("XS102");
    d.frame.gridPrintLabel = QStringLiteral("开单日期:");
    d.frame.categoryBox = true;
    d.frame.markBox = true;
    d.columns << GoodsColumns(100) << FigureColumn("XSSL", "销售出库|数量") << FigureColumn("XSJE", "销售出库|金额")
              << FigureColumn("THSL", "销售退货|数量") << FigureColumn("THJE", "销售退货|金额")
              << FigureColumn("SXSL", "实际销售|数量") << FigureColumn("SXJE", "实际销售|金额")
              << FigureColumn("XSCB", "实际销售|成本", 10, true) << FigureColumn("XSML", "实际销售|毛利", 10, true)
              << FigureColumn("XSMLL", "实际销售|毛利率(%)", 10, true) << FigureColumn("KCSL", "库存数量");
    d.keyColumns = {QStringLiteral("SPBM")};
    d.goodsMarkColumn = QStringLiteral("S.BJ");
    d.sources = salesAndReturns(GoodsSelect() + QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSCB),sum(M.XSML)"), GoodsSelect(),
                                GoodsTargets() + Targets({"XSSL", "XSJE", "XSCB", "XSML"}),
                                GoodsTargets() + Targets({"THSL", "THJE", "XSCB", "XSML"}));
    d.computed = {Difference("SXSL", "XSSL", "THSL"), Difference("SXJE", "XSJE", "THJE"), MarginRate("XSMLL", "XSML", "SXJE")};
    d.totals.labelColumn = d.totals.fallbackColumn = QStringLiteral("SPMC");
    d.totals.label = QStringLiteral("合  计");
    d.totals.skipColumns = {QStringLiteral("KCSL")};
    // Neither of the two sources delivers KCSL, so the hook has to. It looks the goods up by SPBM,
    // the single key column.
    d.runHook = FillStockColumn;
    rankedByMargin(d, {{"销售数量排行榜", "SXSL"}, {"销售金额排行榜", "SXJE"}, {"销售毛利排行榜", "XSML"},
                       {"销售毛利率排行榜", "XSMLL"}, {"不使用排行榜功能", ""}});
    d.opens = RowOpens::GoodsPicture;
    return d;
}

// The goods of one supplier (by the devices' GHSBM): stock-ins net of purchase returns, sales net
// of sales returns (those two narrowed by the settlement method), the stock now.
ReportDefinition supplierAnalysis()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS104");
    d.frame.caption = QStringLiteral("供货商销售分析表");
    d.frame.menuItem = QStringLiteral("XS_GHSXSFX");
    d.frame.printCode = QStringLiteral("XS104");
    d.frame.gridPrintLabel = QStringLiteral("销售日期:");
    d.frame.dates = ReportDates::YearStart;
    d.frame.partnerBox = true;
    d.frame.partnerKind = QStringLiteral("GHS");
    d.frame.partnerLabel = QStringLiteral("供货商：");
    d.frame.partnerRequired = QStringLiteral("请选择供货商！");
    d.frame.methodBox = true;
    d.frame.positiveFilterColumn = QStringLiteral("XSSL");
    d.frame.positiveFilterCaption = QStringLiteral("不显示销售数量零的器械");
    d.frame.extraCostColumns = QStringLiteral("[RKSL][RKJE]");
    QList<ReportColumn> goods = GoodsColumns(100);
    goods.last().size = 4;
    d.columns << goods << FigureColumn("RKSL", "入库|数量", 10, true) << FigureColumn("RKJE", "入库|金额", 10, true)
              << FigureColumn("XSSL", "销售|数量") << FigureColumn("XSJE", "销售|金额")
              << FigureColumn("XSCB", "销售|成本", 10, true) << FigureColumn("XSML", "销售|毛利", 10, true)
              << FigureColumn("KCSL", "库存|数量") << FigureColumn("KCJE", "库存|金额", 10, true);
    d.keyColumns = {QStringLiteral("SPBM")};
    // The supplier is taken from the goods record and not from the document, because the partner
    // on a sale is the customer. The same condition therefore fits the stock statement too, which
    // has no document header.
    d.partnerColumn = QStringLiteral("S.GHSBM");
    d.goodsMarkColumn = QStringLiteral("S.BJ");
    const QString lines = QStringLiteral("select %1 from %2_ZB Z,%2_MX M,BM_SP S where Z.ID=M.ID and M.SPBM=S.BM and "
                                         "Z.SH='T'{WHERE} group by ") + GoodsSelect();
    auto source = [&](const char *kind, const QString &sums, const QStringList &targets, SourceMode mode, bool byMethod) {
        ReportSource s;
        s.sql = lines.arg(GoodsSelect() + sums, QString::fromLatin1(kind));
        s.targets = GoodsTargets() + targets;
        s.mode = mode;
        s.byMethod = byMethod;
        return s;
    };
    const QString bought = QStringLiteral(",sum(M.SL),sum(M.JE)"), sold = QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSCB),sum(M.XSML)");
    // Returns write to the same columns as the documents they offset, with the opposite sign: 100
    // bought and 10 sent back show 90 in RKSL. Unlike in the sales detail, they have no columns of
    // their own.
    d.sources = {source("RKD", bought, Targets({"RKSL", "RKJE"}), SourceMode::Add, false),
                 source("THD", bought, Targets({"RKSL", "RKJE"}), SourceMode::Subtract, false),
                 source("XSD", sold, Targets({"XSSL", "XSJE", "XSCB", "XSML"}), SourceMode::Add, true),
                 source("XTD", sold, Targets({"XSSL", "XSJE", "XSCB", "XSML"}), SourceMode::Subtract, true)};
    ReportSource stock;
    // The stock table takes the alias Z, which the headers have in the other statements, so a
    // condition on a Z column can be added here too. Goods whose quantities sum to zero are left
    // out even if an amount remains in KCJE.
    stock.sql = QStringLiteral("select ") + GoodsSelect() +
                QStringLiteral(",sum(Z.KCSL),sum(Z.KCJE) from KC_KCDTB Z,BM_SP S where Z.SPBM=S.BM{WHERE} group by ") +
                GoodsSelect() + QStringLiteral(" having sum(Z.KCSL)<>0");
    stock.targets = GoodsTargets() + Targets({"KCSL", "KCJE"});
    stock.undated = true;
    d.sources << stock;
    d.totals.labelColumn = d.totals.fallbackColumn = QStringLiteral("SPMC");
    d.totals.label = QStringLiteral("合  计");
    rankedByMargin(d, {{"销售数量排行榜", "XSSL"}, {"销售金额排行榜", "XSJE"}, {"销售毛利排行榜", "XSML"}, {"不使用排行榜功能", ""}});
    d.opens = RowOpens::GoodsPicture;
    return d;
}

// Where a device went: its audited sales lines of the period, newest first, with the customer's
// address and phones, narrowed by batch, serial number and supervision code; scope always.
ReportDefinition salesFlow()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS106");
    d.frame.caption = QStringLiteral("器械销售流向表");
    d.frame.menuItem = QStringLiteral("XS_LXB");
    d.frame.dates = ReportDates::YearStart;
    d.frame.deptBox = false;
    d.frame.goodsList = true;
    d.frame.batchBox = true;
    d.frame.codeBoxes = true;
    d.frame.titleSort = true;
    d.frame.gridPrintLabel.clear();
    d.scopeWithoutBox = true;
    d.columns << TextColumn("ID", "单据号码", 30, 12) << TextColumn("RQ", "单据日期", 10, 10) << TextColumn("DWBM", "客户编码", 30, 10)
              << TextColumn("DWMC", "客户名称", 100, 20) << TextColumn("DZ", "地址", 100, 20) << TextColumn("DH", "电话", 50, 12)
              << TextColumn("SJ", "手机", 50, 12) << TextColumn("SCPH", "生产批号", 50, 12)
              << TextColumn("PSID", "产品序列号", 100, 12) << TextColumn("JGBM", "电子监管码", 100, 12)
              << TextColumn("YXQZ", "有效期至", 10, 10) << FigureColumn("SL", "数量") << FigureColumn("DJ", "单价")
              << FigureColumn("JE", "金额") << FigureColumn("XSCB", "销售成本", 10, true)
              << FigureColumn("XSML", "销售毛利", 10, true) << TextColumn("BMMC", "部门", 50, 12) << TextColumn("BZ", "备注", 100, 20);
    // These are positions: 1 is RQ and 10 is YXQZ. A column put in before either of them moves the
    // indexes.
    d.columns[1].type = d.columns[10].type = ReportColumnType::Date;
    d.keyColumns = {QStringLiteral("ID")};
    ReportSource s;
    // One row per sales line, with no summing. The select list runs in the order of the columns,
    // M.XH last to meet the hidden column appended below, so a new field has to go into both at
    // the same place.
    s.sql = QStringLiteral("select Z.ID as ID,Z.RQ,Z.DWBM,Z.DWMC,W.DZ,W.DH,W.SJ,M.SCPH,M.PSID,M.JGBM,M.YXQZ,M.SL,M.DJ,M.JE,"
                           "M.XSCB,M.XSML,Z.BMMC,M.BZ,M.XH from XSD_ZB Z,XSD_MX M,BM_WLDW W where Z.ID=M.ID and Z.DWBM=W.BM "
                           "and Z.SH='T'{WHERE}");
    s.targets = Targets({"ID"});
    d.sources << s;
    d.columns << IntegerColumn("XH", "序号", true);
    d.dateMode = ReportDateMode::FullDay;
    d.directList = true;
    // The document number repeats on each line of a document, so ID could not tell its lines apart
    // as the key.
    d.listKey = QStringLiteral("XH");
    d.listOrder = {QStringLiteral("RQ desc"), QStringLiteral("ID desc")};
    d.totals.enabled = false;
    d.printVariables.clear();
    return d;
}

} // namespace

void FillStockColumn(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    Connection &db = *env.db;
    // An empty department and "%" both mean that none was chosen, and the user's scope then
    // decides. A chosen one is first turned into its stock department, and no other code counts.
    const SqlCondition where = request.dept.isEmpty() || request.dept == u"%"
                                   ? DeptCondition(QStringLiteral("BMBM"), QStringLiteral("%"), env)
                                   : SqlCondition{QStringLiteral("BMBM = ?"), {StockDeptOf(db, request.dept)}};
    const int stock = table.rows().indexOf(u"KCSL");
    // Goods whose stock sums to zero, say 5, 3 and -8, return no row, so their cell is left as it
    // was and not set to 0.
    QSqlQuery &q = db.query(QStringLiteral("select SPBM,sum(KCSL) from KC_KCDTB") + MakeWhereClause(where.text) +
                                QStringLiteral(" group by SPBM having sum(KCSL)<>0"),
                            where.params);
    while (q.next()) {
        // The code is trimmed because padding would keep it from matching the key. A negative
        // index means the goods are not listed; they are passed over, so the hook adds no rows.
        const int row = table.find({q.value(0).toString().trimmed()});
        if (row >= 0)
            table.rows().setValue(row, stock, QVariant::fromValue(Decimal::fromVariant(q.value(1))));
    }
    // q is a reference got from the connection and not a local query, so leaving the function
    // would not close its result set.
    q.finish();
}

QList<ReportDefinition> SalesReports()
{
    return {orderSummary(), orderDetail(), salesSummary(), salesDetail(), supplierAnalysis(), salesFlow()};
}

} // namespace meddesk
