/*
 * Holds the table of document kinds that can be approved and reads the documents of a kind that
 * still wait. buildKinds describes each kind once: its texts, header table, department column,
 * shown columns and cost columns. CheckKinds keeps that list for the life of the program, and
 * FindCheckKind hands out pointers into it. ReadCheckList builds its query from the entry it is
 * given, so a new kind needs an entry here and no query of its own; CheckCheckKinds compares the
 * entries with the catalogue.
 */
#include "reports/CheckCenter.h"

#include "services/PagedList.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

CheckColumn col(const char *field, const char *caption, bool amount = false, bool withTime = false)
{
    // Field names are plain ASCII, captions hold Chinese text in UTF-8, hence the two decodings.
    return {QString::fromLatin1(field), QString::fromUtf8(caption), amount, withTime};
}

// The purchase and sales return lists share their columns; `partner` names the partner column.
QList<CheckColumn> returnColumns(const char *partner)
{
    // RQ has to stay first: buildKinds turns on the time of day for sales returns through index 0
    // of this list.
    return {col("RQ", "单据日期"),        col("ID", "单据编号"),         col("BMMC", "部门"),
            col("DWMC", partner),         col("ZSL", "总数量", true),    col("ZJE", "总金额", true),
            col("ZSE", "总税额", true),   col("ZHJ", "总合计", true),    col("TJE", "调减额", true),
            col("YJS", "应结算", true),   col("XJS", "本次现付", true),  col("EJS", "已结算", true),
            col("WJS", "未结算", true),   col("ZZK", "总折扣", true),    col("JSFSMC", "结算方式"),
            col("JBRMC", "经办人"),       col("ZDR", "制单人"),          col("BZ", "备注")};
}

// Shared by purchase orders and purchase returns. It may name fields a kind does not show: ZCE is
// in neither list, and orders have no TJE. The unit prices are not columns of these lists at all,
// only totals are.
const QStringList kPurchaseCost = {QStringLiteral("ZJE"), QStringLiteral("ZSE"), QStringLiteral("ZHJ"),
                                   QStringLiteral("TJE"), QStringLiteral("YJS"), QStringLiteral("XJS"),
                                   QStringLiteral("EJS"), QStringLiteral("WJS"), QStringLiteral("ZCE"),
                                   QStringLiteral("ZZK")};

// The entries are filled by position in the member order of CheckKind, so two neighbouring texts
// swapped here would still compile. The order of the appends is the order CheckKinds gives.
QList<CheckKind> buildKinds()
{
    QList<CheckKind> out;
    out.append({QStringLiteral("SP_DHD"), QStringLiteral("采购订货审核"), QStringLiteral("审核[S]"), QStringLiteral("DHD"),
                QStringLiteral("DHD_ZB"), QStringLiteral("BMBM"),
                {col("RQ", "单据日期"), col("ID", "单据编号"), col("BMMC", "部门"), col("DWMC", "供货商"),
                 col("ZSL", "总数量", true), col("ZJE", "总金额", true), col("ZSE", "总税额", true),
                 col("ZHJ", "总合计", true), col("YJS", "预付款", true), col("DHDD", "到货地点"), col("LXR", "联系人"),
                 col("LXDH", "联系电话"), col("HTH", "合同号"), col("JBRMC", "采购人"), col("ZDR", "制单人"),
                 col("BZ", "备注")},
                kPurchaseCost});
    out.append({QStringLiteral("SP_XDD"), QStringLiteral("销售订货审核"), QStringLiteral("审核[S]"), QStringLiteral("XDD"),
                QStringLiteral("XDD_ZB"), QStringLiteral("BMBM"),
                {col("RQ", "单据日期"), col("ID", "单据编号"), col("BMMC", "部门"), col("DWMC", "客户"),
                 col("ZSL", "总数量", true), col("ZJE", "总金额", true), col("YJS", "预收款", true),
                 col("JBRMC", "经办人"), col("ZDR", "制单人"), col("BZ", "备注")},
                {}});
    out.append({QStringLiteral("SP_THD"), QStringLiteral("采购退货复核"), QStringLiteral("复核[F]"), QStringLiteral("THD"),
                QStringLiteral("THD_ZB"), QStringLiteral("BMBM"), returnColumns("供货商"), kPurchaseCost});
    // For sales the amounts are selling figures and stay visible; only cost ZCB and margin ZML,
    // from which the cost could be worked out, are named as cost columns.
    out.append({QStringLiteral("SP_XSD"), QStringLiteral("销售出库复核"), QStringLiteral("复核[S]"), QStringLiteral("XSD"),
                QStringLiteral("XSD_ZB"), QStringLiteral("BMBM"),
                {col("RQ", "单据日期", false, true), col("ID", "单据编号"), col("BMMC", "部门"), col("DWMC", "客户"),
                 col("ZSL", "总数量", true), col("ZJE", "总金额", true), col("ZSE", "总税额", true),
                 col("ZHJ", "总合计", true), col("TJE", "调减额", true), col("YJS", "应结算", true),
                 col("XJS", "本次现付", true), col("EJS", "已结算", true), col("WJS", "未结算", true),
                 col("ZZK", "总折扣", true), col("ZCB", "总成本", true), col("ZML", "总毛利", true),
                 col("JSFSMC", "结算方式"), col("JBRMC", "经办人"), col("ZDR", "制单人"), col("SHR", "审核人"),
                 col("PZH", "凭证号"), col("BZ", "备注")},
                {QStringLiteral("ZCB"), QStringLiteral("ZML")}});
    // A transfer has two departments. The list filters on the sending one, DCBMBM, so the filter
    // decides by where the goods leave.
    out.append({QStringLiteral("SP_DBD"), QStringLiteral("调拨出库复核"), QStringLiteral("复核[S]"), QStringLiteral("DBD"),
                QStringLiteral("DBD_ZB"), QStringLiteral("DCBMBM"),
                {col("ID", "单据编号"), col("RQ", "单据日期"), col("DCBMMC", "调出部门"), col("DCCKMC", "调出仓库"),
                 col("DRBMMC", "调入部门"), col("DRCKMC", "调入仓库"), col("ZSL", "总数量", true),
                 col("ZJE", "总金额", true), col("JBRMC", "库管员"), col("ZDR", "制单人"), col("SHR", "审核人"),
                 col("BZ", "备注")},
                {}});
    // A copy of the shared return columns, so showing the time for sales returns leaves the
    // purchase returns with the plain date.
    QList<CheckColumn> xtd = returnColumns("客户");
    xtd[0].withTime = true;
    out.append({QStringLiteral("SP_XTD"), QStringLiteral("销售退货验收"), QStringLiteral("验收[S]"), QStringLiteral("XTD"),
                QStringLiteral("XTD_ZB"), QStringLiteral("BMBM"), xtd, {}});
    return out;
}

} // namespace

const QList<CheckKind> &CheckKinds()
{
    // Built on the first call and never changed afterwards, which is why references and pointers
    // to its entries stay valid.
    static const QList<CheckKind> kinds = buildKinds();
    return kinds;
}

// Compares the document kind, such as "XSD", exactly and with case; it does not look at the menu
// item or the table name. An unknown kind gives null, so the caller has to test the result.
const CheckKind *FindCheckKind(QStringView kind)
{
    for (const CheckKind &k : CheckKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

QStringList CheckCheckKinds(const Catalogue &catalogue)
{
    QStringList problems;
    for (const CheckKind &k : CheckKinds()) {
        const TableDef *t = catalogue.table(k.table);
        if (!t) {
            problems << k.kind + QStringLiteral(": unknown table ") + k.table;
            // Without the table each column would be reported as well, so one text stands for the
            // whole kind.
            continue;
        }
        // These four are used by ReadCheckList in its filter and order, so they must exist even
        // where a list does not show them.
        QStringList fields{k.deptColumn, QStringLiteral("RQ"), QStringLiteral("ID"), QStringLiteral("SH")};
        for (const CheckColumn &c : k.columns)
            fields << c.field;
        for (const QString &f : fields)
            if (!t->column(f))
                problems << k.kind + QStringLiteral(": ") + k.table + QStringLiteral(" has no column ") + f;
    }
    return problems;
}

RowSet ReadCheckList(Connection &db, const CheckKind &kind, const ReportEnv &env, const QDate &from, const QDate &to,
                     const QString &dept)
{
    // The conditions are joined left to right, and their parameters have to follow the same order
    // as the question marks: "F", the dates, then what the department filter adds.
    const SqlCondition where =
        SqlCondition{QStringLiteral("SH = ?"), {QStringLiteral("F")}} &&
        DateRangeCondition(QStringLiteral("RQ"), from, to, ReportDateMode::FullDay) &&
        DeptCondition(RequirePlainName(kind.deptColumn), dept, env);
    // Table and column names cannot be bound as parameters, so they pass RequirePlainName before
    // they enter the text. The ID after RQ gives documents of the same moment a fixed order.
    return db.select(QStringLiteral("select * from ") + RequirePlainName(kind.table) + JoinCondition(where.text) +
                         QStringLiteral(" order by RQ, ID"),
                     where.params);
}

} // namespace meddesk
