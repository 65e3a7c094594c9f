/*
 * Lists the devices in stock whose sales over a period stay at, below or up to a threshold.
 * SlowMovingReports describes the window and its columns and hooks in SlowMovingStatement, which
 * does its work in two steps: it first fills a session table with the sales summed per device,
 * then returns a select that joins the stock to that table. The returned statement therefore
 * depends on state left on `env.db` and has to run on that same connection, before another call
 * rebuilds the table.
 */
#include "reports/SlowMovingReport.h"

#include "reports/ReportColumns.h"
#include "sql/Connection.h"

namespace meddesk {

ReportStatement SlowMovingStatement(const ReportEnv &env, const ReportRequest &request)
{
    // The name must match the formName set in SlowMovingReports; the definition is read here for
    // its goodsMarkColumn.
    const ReportDefinition &def = *FindReport(u"TFormXS105");
    // The stock and the sales each in the department's scope.
    const SqlCondition stockDept = DeptCondition(QStringLiteral("BMBM"), request.dept, env);
    const SqlCondition salesDept = DeptCondition(QStringLiteral("Z.BMBM"), request.dept, env);
    // These conditions all name S, so they belong in the inner select, where BM_SP carries that
    // alias.
    SqlCondition goods;
    if (!request.category.isEmpty() && request.category != u"%")
        goods = goods && PrefixRangeCondition(QStringLiteral("S.LB"), request.category);
    if (!request.partner.isEmpty())
        goods = goods && SqlCondition{QStringLiteral("S.GHSBM = ?"), {request.partner}};
    goods = goods && GoodsMarkCondition(def.goodsMarkColumn, env);
    const SqlCondition dates = DateRangeCondition(QStringLiteral("Z.RQ"), request.from, request.to, ReportDateMode::FullDay);
    bool ok = false;
    const Decimal n = Decimal::fromString(request.threshold.trimmed(), &ok);
    // A blank or non-numeric threshold counts as 0.
    const Decimal limit = ok ? n : Decimal();
    // A sum has no column type on the file kind: the threshold is cast to compare as a number.
    QString test;
    QVariantList testParams;
    // A device without sales has no row in the sales table, so its XS_SL is null after the left
    // join, and a plain "=0" would miss it. No value is bound in this branch.
    if (request.thresholdMode == 0 && limit.isZero()) {
        test = QStringLiteral("X.XS_SL is null or X.XS_SL=0");
    } else {
        // Mode 0 is "=", 1 is "<" and any other "<=". With a threshold of 5, mode 1 gives "X.XS_SL
        // is null or X.XS_SL<cast(? as numeric)", while mode 0 leaves out the null test, since no
        // sales cannot equal 5.
        const char *op = request.thresholdMode == 0 ? "=" : (request.thresholdMode == 1 ? "<" : "<=");
        test = QStringLiteral("%1X.XS_SL%2cast(? as numeric)")
                   .arg(request.thresholdMode == 0 ? QString() : QStringLiteral("X.XS_SL is null or "),
                        QString::fromLatin1(op));
        testParams << QVariant::fromValue(limit);
    }
    // The period's sales of every device are summed once per run into a table of the session,
    // which the count and every page of the run then read instead of summing the lines again.
    Connection &db = *env.db;
    const QString sales = db.dialect().sessionTable(QStringLiteral("XS105_XS_SL"));
    // An earlier run in the same session may have left the table behind. Dropping it also drops
    // its index, which frees the fixed index name used below.
    db.execute(QStringLiteral("drop table if exists ") + sales);
    // "where 1=0" copies no rows, only the column names and types; the insert that follows brings
    // the bound values.
    db.execute(QStringLiteral("create temp table %1 as select M.SPBM,sum(M.SL) as XS_SL from XSD_MX M where 1=0 "
                              "group by M.SPBM").arg(sales));
    // The parameters follow the placeholders in the text: the dates first, then the department.
    db.execute(QStringLiteral("insert into %1(SPBM,XS_SL) select M.SPBM,sum(M.SL) from XSD_ZB Z,XSD_MX M where Z.ID=M.ID "
                              "and %2%3 and Z.SH='T' group by M.SPBM")
                   .arg(sales, dates.text, salesDept.isEmpty() ? QString() : QStringLiteral(" and ") + salesDept.text),
               dates.params + salesDept.params);
    // The index lands beside its table in the session's schema on both kinds.
    db.execute(QStringLiteral("create index XS105_XS_SL_SPBM on XS105_XS_SL(SPBM)"));
    ReportStatement out;
    // K and X each hold one row per device code, so the joins do not multiply a device's figures.
    // The inner join drops devices without positive stock, the left join keeps those without
    // sales. "S.BM is not null" gives the optional goods conditions a clause to follow with "and",
    // and the brackets around the last test hold its "or" together.
    out.sql = QStringLiteral("select L.BM,L.MC,L.XHGG,L.CLMC,L.SCCJ,L.ZCZH,L.JLDW,L.LB,X.XS_SL,L.KC_SL,L.KC_JE from ("
                             "select S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW,S.LB,K.KC_SL,K.KC_JE from BM_SP S "
                             "inner join (select SPBM,sum(KCSL) as KC_SL,sum(KCJE) as KC_JE from KC_KCDTB where KCSL>0%1 "
                             "group by SPBM having sum(KCSL)>0) K on S.BM=K.SPBM where S.BM is not null%2) L "
                             "left join %3 X on L.BM=X.SPBM where (%4)")
                  .arg(stockDept.isEmpty() ? QString() : QStringLiteral(" and ") + stockDept.text,
                       goods.isEmpty() ? QString() : QStringLiteral(" and ") + goods.text, sales, test);
    // Same order as the question marks in the text: stock department inside K, goods conditions,
    // then the threshold.
    out.params << stockDept.params << goods.params << testParams;
    return out;
}

QList<ReportDefinition> SlowMovingReports()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS105");
    d.frame.caption = QStringLiteral("滞销器械明细表");
    d.frame.menuItem = QStringLiteral("XS_ZX");
    d.frame.categoryBox = true;
    d.frame.partnerBox = true;
    d.frame.partnerKind = QStringLiteral("GHS");
    d.frame.partnerLabel = QStringLiteral("供 货 商：");
    d.frame.partnerNotFound = QStringLiteral("无符合条件的供货商！");
    d.frame.thresholdBox = true;
    d.columns << TextColumn("BM", "器械编码", 30, 10) << TextColumn("MC", "器械名称", 100, 20)
              << TextColumn("XHGG", "规格型号", 100, 20) << TextColumn("CLMC", "材料名称", 100, 20)
              << TextColumn("SCCJ", "生产企业", 100, 20) << TextColumn("ZCZH", "注册证号", 100, 20)
              << TextColumn("JLDW", "单位", 10, 4) << TextColumn("LB", "类别", 30, 10) << FigureColumn("XS_SL", "销售数量")
              << FigureColumn("KC_SL", "库存数量") << FigureColumn("KC_JE", "库存金额");
    // Index 7 is LB, counted from 0. It stays in the list because listOrder sorts by it; a column
    // inserted before it shifts this index.
    d.columns[7].hidden = true;
    d.keyColumns = {QStringLiteral("BM")};
    d.goodsMarkColumn = QStringLiteral("S.BJ");
    d.directList = true;
    d.listKey = QStringLiteral("BM");
    d.listOrder = {QStringLiteral("LB"), QStringLiteral("BM")};
    d.totals.enabled = false;
    d.opens = RowOpens::GoodsPicture;
    d.goodsColumn = QStringLiteral("BM");
    d.statementHook = SlowMovingStatement;
    d.printVariables.clear();
    return {d};
}

} // namespace meddesk
