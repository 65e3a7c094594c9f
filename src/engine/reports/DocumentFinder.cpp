/*
 * Builds the queries behind the document search and the trace of a device. For the search, each
 * header table has a layout parsed once from a short text; FinderStatement turns it and the user's
 * choices into a select, and CheckFinderLayouts compares the layouts with the catalogue. For the
 * trace, TraceStatement joins one select per document kind into a union, and TraceReports plugs it
 * into a report definition. In both, condition text and parameters grow side by side, so their
 * order must stay in step. Names go into the text, values are bound.
 */
#include "reports/DocumentFinder.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "reports/ReportColumns.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <QHash>

namespace meddesk {

namespace {

// The captions of the columns; a layout gives its own with "FIELD=caption".
const QHash<QString, QString> &captions()
{
    // Filled on first use, as the layouts are. Where a caption holds "|", the part before it is a
    // heading shared by neighbouring columns.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        const char *const pairs[][2] = {
            {"RQ", "单据日期"},        {"ID", "单据编号"},          {"SHMC", "单据状态"},       {"BMMC", "部门"},
            {"JBRMC", "经办人"},       {"ZDR", "制单人"},           {"SHR", "审核人"},          {"PZH", "凭证号"},
            {"BZ", "备注"},            {"DWMC", "往来单位"},        {"ZSL", "总数量"},          {"ZJE", "总金额"},
            {"ZSE", "总税额"},         {"ZHJ", "总合计"},           {"TJE", "调减额"},          {"YJS", "应结算"},
            {"XJS", "本次现付"},       {"EJS", "已结算"},           {"WJS", "未结算"},          {"ZZK", "总折扣"},
            {"JSFSMC", "结算方式"},    {"ZDZK", "整单折扣(%)"},     {"FKQZ", "付款期至"},       {"SKQZ", "收款期至"},
            {"PJLXMC", "票据类型"},    {"PJHM", "票据号码"},        {"YT", "用途"},             {"ZCB", "总成本"},
            {"ZML", "总毛利"},         {"ZZMC", "整单终止"},        {"DHDD", "到货地点"},       {"LXR", "联系人"},
            {"DWDH", "联系电话"},      {"HTH", "合同号"},           {"YSDW", "运输单位"},       {"YSGJ", "运输工具"},
            {"FHDD", "发货地点"},      {"QYSJ", "起运时间"},        {"DHSJ", "到货时间"},       {"SHTX_JL", "收货结论|随货同行"},
            {"YSGJ_JL", "收货结论|运输工具"}, {"DHYP_JL", "收货结论|到货器械"}, {"ID_XDD", "销售订货单号"},
            {"SSSJ2", "终止日期"},     {"SSSJ1", "起始日期"},       {"QRMC", "确认状态"},       {"YSMC", "验收状态"},
            {"DCBMMC", "调出部门"},    {"DCCKMC", "调出仓库"},      {"DRBMMC", "调入部门"},     {"DRCKMC", "调入仓库"},
            {"ZCE", "总调拨差额"},     {"SPBM", "器械编码"},        {"SPMC", "器械名称"},       {"XHGG", "规格型号"},
            {"SCCJ", "生产企业"},      {"ZCZH", "注册证号"},        {"SCPH", "生产批号"},       {"YXQZ", "有效期至"},
            {"JLDW", "单位"},          {"SL", "数量"},              {"LXMC", "核销类型"},       {"ZC_KMQC", "付款帐户"},
            {"ZR_KMQC", "收款帐户"},   {"JE", "金额"},              {"ZPH", "支票号"},          {"KMQC", "摊销帐户"},
            {"BJMC", "预付款"},        {"XJ1", "小计一"},           {"XJ2", "小计二"},          {"XJ3", "小计三"},
            {"YYJE", "营业金额"},
        };
        for (const auto &p : pairs)
            m.insert(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
        return m;
    }();
    return map;
}

// The calculated columns: the select expression and the header column it reads.
struct Calculated {
    // The name under which the result column appears, as in a layout text.
    const char *field;
    // The stored column, which CheckFinderLayouts looks up in place of the name, since the
    // calculated name exists in no table.
    const char *source;
    // The expression uses the alias Z and is UTF-8, so it has to be decoded with fromUtf8.
    const char *expr;
};
// In the T/F cases everything except "T", an empty flag included, takes the second text. The
// numbered cases give an empty text for an unknown number.
const QList<Calculated> &calculated()
{
    static const QList<Calculated> list = {
        {"SHMC", "SH", "case when Z.SH='T' then '已审核' else '待审核' end"},
        {"ZZMC", "ZZ", "case when Z.ZZ='T' then '是' else '否' end"},
        {"BJMC", "BJ", "case when Z.BJ='T' then '是' else '否' end"},
        {"PJLXMC", "PJLX", "case Z.PJLX when '0' then '收据' when '1' then '普通发票' when '2' then '增值税发票' else '' end"},
        {"QRMC", "QR", "case when Z.QR='T' then '已确认' else '待确认' end"},
        {"YSMC", "YS", "case when Z.YS='T' then '已验收' else '待验收' end"},
        {"LXMC", "LX", "case Z.LX when '0' then '预收冲应收' when '1' then '预付冲应付' when '2' then '应收冲应付' else '' end"},
    };
    return list;
}

// Null tells the caller that the field is a plain column of the header table.
const Calculated *calculatedOf(QStringView field)
{
    for (const Calculated &c : calculated())
        if (field == QLatin1StringView(c.field))
            return &c;
    return nullptr;
}

// layout() takes a column's type from its name alone through these lists; a field in none of them,
// other than RQ, becomes text. A new amount column must be added here to be formatted as a number.
const QStringList kFigures = {"ZSL", "ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS", "EJS", "WJS", "ZZK", "ZCB",
                              "ZML", "ZDZK", "ZCE", "SL",  "JE",  "XJ1", "XJ2", "XJ3", "YYJE"};
// RQ is not listed because its type depends on the table: date only, or date with time.
const QStringList kDates = {"FKQZ", "SKQZ", "YXQZ", "SSSJ1", "SSSJ2", "QYSJ", "DHSJ"};
// The kinds whose amounts are cost figures, and those figures.
const QStringList kCostKinds = {"DHD_ZB", "SHD_ZB", "YSD_ZB", "RKD_ZB", "THD_ZB", "BSD_ZB",
                                "BYD_ZB", "LLD_ZB", "DBD_ZB", "PDD_ZB", "BHD_ZB"};
// These count as cost only together with a table of kCostKinds: ZJE is hidden cost on a purchase
// receipt but an open figure on a sale.
const QStringList kCostFigures = {"ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS", "EJS", "WJS", "ZCE", "ZZK"};
// FinderStatement ignores the device and category filters for these tables.
const QStringList kSettlementKinds = {"FKD_ZB", "SKD_ZB", "HXD_ZB", "CZD_ZB", "SRD_ZB", "ZCD_ZB",
                                      "ZZD_ZB", "FSD_ZB", "TXD_ZB", "DFD_ZB", "JBD_ZB"};
// The kinds listed without an exchange flag.
const QStringList kUnflagged = {"CZD_ZB", "DFD_ZB", "JBD_ZB"};
// Their names: the catalogue describes them only by code ("CZD单").
const QHash<QString, QString> kUnflaggedNames = {{QStringLiteral("CZD_ZB"), QStringLiteral("储值卡充值单")},
                                                 {QStringLiteral("DFD_ZB"), QStringLiteral("代付单")},
                                                 {QStringLiteral("JBD_ZB"), QStringLiteral("交班单")}};

// Turns one layout text into columns. The text is split at spaces, so a caption cannot contain
// one. "DWMC=供货商" gives the field DWMC with the caption 供货商; "ZSL" alone takes its caption from
// captions(), or its own name if none is known there. The flags that depend on the table are set
// first because the column loop uses timedDate.
FinderLayout layout(const char *table, const char *lineTable, const char *spec)
{
    FinderLayout l;
    l.table = QString::fromLatin1(table);
    l.lineTable = QString::fromLatin1(lineTable);
    l.headerGoods = l.table == u"CLD_ZB" || l.table == u"ASS_ZB";
    l.settlement = kSettlementKinds.contains(l.table);
    l.timedDate = l.table == u"XSD_ZB" || l.table == u"XTD_ZB";
    for (const QString &token : QString::fromUtf8(spec).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = token.indexOf(u'=');
        ReportColumn c;
        c.field = eq < 0 ? token : token.left(eq);
        c.caption = eq < 0 ? captions().value(c.field, c.field) : token.mid(eq + 1);
        // The order of the tests matters only for RQ, which needs the table's flag; sales and
        // sales returns show the time of day.
        c.type = kFigures.contains(c.field) ? ReportColumnType::Decimal
                 : c.field == u"RQ"         ? (l.timedDate ? ReportColumnType::DateTime : ReportColumnType::Date)
                 : kDates.contains(c.field) ? ReportColumnType::Date
                                            : ReportColumnType::Text;
        c.width = c.type == ReportColumnType::Text ? 12 : 10;
        if (c.type == ReportColumnType::Decimal)
            l.displayFormats.insert(c.field, QStringLiteral("0.00"));
        if (c.field == u"YXQZ")
            l.displayFormats.insert(c.field, QStringLiteral("YYYY/MM/DD"));
        // On sales only cost and margin are cost figures; on the kinds in kCostKinds it is the
        // amounts themselves. FinderColumnShown hides what is marked here.
        c.cost = (l.table == u"XSD_ZB" && (c.field == u"ZCB" || c.field == u"ZML")) ||
                 (kCostKinds.contains(l.table) && kCostFigures.contains(c.field));
        l.columns << c;
    }
    // The fields that could be summed are cut down to those the layout holds, so the footer never
    // asks for a column that is not there. A percentage such as ZDZK is left out, as its sum would
    // mean nothing.
    const QStringList sums = l.table == u"JBD_ZB" ? QStringList{"XJ1", "XJ2", "XJ3", "YYJE"}
                                                  : QStringList{"ZSL", "ZJE", "ZSE", "ZHJ", "TJE", "YJS", "XJS",
                                                                "EJS", "WJS", "ZZK", "ZCB", "ZML", "ZS"};
    QStringList held;
    for (const QString &s : sums)
        if (l.has(s))
            held << s;
    l.footerSums = held.join(u',');
    return l;
}

// Writes one item per column in layout order, each named after its field, so outer conditions and
// the default order can use the same names for stored and calculated columns. Stored names pass
// RequirePlainName because they enter the text directly.
QString selectList(const FinderLayout &l)
{
    QStringList out;
    for (const ReportColumn &c : l.columns) {
        const Calculated *calc = calculatedOf(c.field);
        out << (calc ? QString::fromUtf8(calc->expr) : QStringLiteral("Z.") + RequirePlainName(c.field)) +
                   QStringLiteral(" as ") + c.field;
    }
    return out.join(u',');
}

// Callers build SQL from the layout's own spelling of the table, never from the text passed in. A
// table without a layout ends in a ServiceError, so callers need no null test.
const FinderLayout &requireLayout(const QString &table)
{
    const FinderLayout *l = FindFinderLayout(table);
    if (!l)
        throw ServiceError(QStringLiteral("不能查找的单据类型：") + table);
    RequirePlainName(l->table);
    return *l;
}

SqlCondition either(const SqlCondition &a, const SqlCondition &b)
{
    // An empty condition means no restriction, so "or" with it is no restriction either. Joining
    // only the other side would wrongly narrow the result.
    if (a.isEmpty() || b.isEmpty())
        return {};
    // The brackets keep the "or" together when the result is joined to other conditions with
    // "and". Parameters follow the text, a before b.
    return {QStringLiteral("(") + a.text + QStringLiteral(" or ") + b.text + u')', a.params + b.params};
}

} // namespace

bool FinderLayout::has(QStringView field) const
{
    for (const ReportColumn &c : columns)
        if (c.field == field)
            return true;
    return false;
}

// The list is built once and not changed, so pointers from FindFinderLayout and references from
// requireLayout stay valid. Kinds that carry devices in their header, and the settlement kinds,
// have an empty line table, which switches the line filters off.
const QList<FinderLayout> &FinderLayouts()
{
    static const QList<FinderLayout> layouts = {
        layout("RKD_ZB", "RKD_MX",
               "RQ ID SHMC BMMC DWMC=供货商 ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK JSFSMC JBRMC ZDR SHR PZH ZDZK FKQZ "
               "PJLXMC PJHM YT BZ"),
        layout("THD_ZB", "THD_MX",
               "RQ ID SHMC BMMC DWMC=供货商 ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK JSFSMC JBRMC ZDR SHR PZH ZDZK SKQZ "
               "PJLXMC PJHM BZ"),
        layout("XSD_ZB", "XSD_MX",
               "RQ ID SHMC BMMC DWMC=客户 ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK ZCB ZML JSFSMC JBRMC ZDR SHR PZH ZDZK "
               "SKQZ PJLXMC PJHM BZ"),
        layout("XTD_ZB", "XTD_MX",
               "RQ ID SHMC BMMC DWMC=客户 ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK JSFSMC JBRMC ZDR SHR PZH ZDZK FKQZ "
               "PJLXMC PJHM BZ"),
        layout("DHD_ZB", "DHD_MX",
               "RQ ID SHMC ZZMC BMMC DWMC=供货商 ZSL ZJE ZSE ZHJ YJS=预付款|应结算 EJS=预付款|已结算 WJS=预付款|未结算 "
               "DHDD LXR DWDH HTH JBRMC=采购人 ZDR SHR BZ"),
        layout("SHD_ZB", "SHD_MX",
               "RQ ID SHMC BMMC DWMC=供货商 YSDW YSGJ FHDD QYSJ DHSJ SHTX_JL YSGJ_JL DHYP_JL ZSL ZJE ZSE ZHJ "
               "JBRMC=收货人 ZDR SHR BZ"),
        layout("YSD_ZB", "YSD_MX", "RQ ID SHMC BMMC DWMC=供货商 ZSL ZJE ZSE ZHJ JBRMC=验收人 ZDR SHR BZ"),
        layout("XDD_ZB", "XDD_MX",
               "RQ ID SHMC BMMC DWMC=客户 ZSL ZJE YJS=预收款|应结算 EJS=预收款|已结算 WJS=预收款|未结算 JBRMC ZDR SHR BZ"),
        layout("BHD_ZB", "BHD_MX", "RQ ID SHMC BMMC ZSL ZJE JBRMC ZDR SHR ID_XDD BZ"),
        layout("BSD_ZB", "BSD_MX", "RQ ID SHMC BMMC ZSL ZJE JBRMC ZDR SHR PZH BZ"),
        layout("BYD_ZB", "BYD_MX", "RQ ID SHMC BMMC ZSL ZJE JBRMC ZDR SHR PZH BZ"),
        layout("LLD_ZB", "LLD_MX", "RQ ID SHMC BMMC ZSL ZJE JBRMC ZDR SHR PZH BZ"),
        layout("PDD_ZB", "PDD_MX", "RQ ID SHMC BMMC ZSL ZJE JBRMC ZDR SHR PZH BZ"),
        layout("TZD_ZB", "TZD_MX", "RQ ID SHMC BMMC ZJE JBRMC ZDR SHR PZH BZ"),
        layout("TJD_ZB", "TJD_MX", "RQ ID SHMC BMMC SSSJ2 SSSJ1 JBRMC ZDR SHR BZ"),
        layout("DBD_ZB", "DBD_MX",
               "RQ ID SHMC QRMC YSMC DCBMMC DCCKMC DRBMMC DRCKMC ZSL ZJE ZCE JBRMC ZDR SHR PZH BZ"),
        layout("CLD_ZB", "", "RQ ID SHMC BMMC SPBM SPMC XHGG SCCJ ZCZH SCPH YXQZ JLDW SL JBRMC ZDR SHR BZ"),
        layout("ASS_ZB", "", "RQ ID SHMC BMMC SPBM SPMC XHGG SCCJ ZCZH JLDW SL JBRMC ZDR SHR BZ"),
        layout("FKD_ZB", "", "RQ ID SHMC DWMC ZJE=实付金额 TJE EJS WJS JSFSMC BJMC=预付款 BMMC JBRMC ZDR SHR PZH BZ"),
        layout("SKD_ZB", "", "RQ ID SHMC DWMC ZJE=实收金额 TJE EJS WJS JSFSMC BJMC=预收款 BMMC JBRMC ZDR SHR PZH BZ"),
        layout("HXD_ZB", "", "RQ ID SHMC LXMC DWMC ZJE BMMC JBRMC ZDR SHR PZH BZ"),
        layout("SRD_ZB", "", "RQ ID SHMC DWMC ZJE EJS WJS JSFSMC BMMC JBRMC ZDR SHR PZH BZ"),
        layout("ZCD_ZB", "", "RQ ID SHMC DWMC ZJE EJS WJS JSFSMC BMMC JBRMC ZDR SHR PZH BZ"),
        layout("ZZD_ZB", "", "RQ ID SHMC ZC_KMQC ZR_KMQC JE ZPH BMMC JBRMC ZDR SHR PZH BZ"),
        layout("FSD_ZB", "", "RQ ID SHMC ZJE JSFSMC BMMC JBRMC ZDR SHR PZH BZ"),
        layout("TXD_ZB", "", "RQ ID SHMC KMQC ZJE=金额 BMMC JBRMC ZDR SHR PZH BZ"),
        // Listed without a layout of their own: the shared columns their tables hold.
        layout("CZD_ZB", "", "RQ ID SHMC PZH"),
        layout("DFD_ZB", "", "RQ ID"),
        layout("JBD_ZB", "", "RQ ID XJ1 XJ2 XJ3 YYJE"),
    };
    return layouts;
}

// Ignores case, since table names may be spelt differently in the database; callers should go on
// with the name in the layout found.
const FinderLayout *FindFinderLayout(QStringView table)
{
    for (const FinderLayout &l : FinderLayouts())
        if (l.table.compare(table, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

namespace {

// The ten parts of a trace: kind right, header and line table, kind text, summary suffix,
// department column and whether the partner columns are read.
struct TracePart {
    // The name before _ZB and _MX, and also the kind under which the See right is checked.
    const char *kind;
    const char *caption;
    const char *suffix;
    const char *dept;
    bool partner;
};
// DBD is listed twice because a transfer touches two departments: the same lines appear once under
// the sending and once under the receiving one. The position in this list becomes the Sort number
// of the part.
const QList<TracePart> &traceParts()
{
    static const QList<TracePart> parts = {
        {"QCKCD", "期初库存单", "", "BMMC", false}, {"RKD", "采购入库单", "", "BMMC", true},
        {"THD", "采购退货单", "", "BMMC", true},    {"XSD", "销售出库单", "", "BMMC", true},
        {"XTD", "销售退货单", "", "BMMC", true},    {"DBD", "调拨单", "-调出", "DCBMMC", false},
        {"DBD", "调拨单", "-调入", "DRBMMC", false}, {"BSD", "报损单", "", "BMMC", false},
        {"BYD", "报溢单", "", "BMMC", false},       {"PDD", "盘点单", "", "BMMC", false},
    };
    return parts;
}

} // namespace

QStringList CheckFinderLayouts(const Catalogue &catalogue)
{
    QStringList problems;
    // An empty column would ask for the table alone. A missing table is reported once for every
    // column asked of it, so the same text can appear several times.
    auto need = [&](const QString &table, const QString &column) {
        const TableDef *t = catalogue.table(table);
        if (!t)
            problems << QStringLiteral("unknown table ") + table;
        else if (!column.isEmpty() && !t->column(column))
            problems << table + QStringLiteral(" has no column ") + column;
    };
    for (const FinderLayout &l : FinderLayouts()) {
        need(l.table, QStringLiteral("RQ"));
        for (const ReportColumn &c : l.columns) {
            const Calculated *calc = calculatedOf(c.field);
            // A calculated column is checked through the column it reads, so SHMC asks for SH.
            need(l.table, calc ? QString::fromLatin1(calc->source) : c.field);
        }
        if (!l.lineTable.isEmpty()) {
            need(l.lineTable, QStringLiteral("ID"));
            need(l.lineTable, QStringLiteral("SPBM"));
        }
        if (l.headerGoods)
            need(l.table, QStringLiteral("SPBM"));
        // A transfer is filtered on two department columns, other kinds with a department box on
        // one.
        if (l.transfer()) {
            need(l.table, QStringLiteral("DCBMBM"));
            need(l.table, QStringLiteral("DRBMBM"));
        } else if (l.deptBox()) {
            need(l.table, QStringLiteral("BMBM"));
        }
        if (l.partnerBox())
            need(l.table, QStringLiteral("DWBM"));
    }
    for (const TracePart &p : traceParts()) {
        const QString kind = QString::fromLatin1(p.kind);
        // For parts without partner columns "ID" takes their place. It is checked anyway, so the
        // repeat adds no new demand on the table.
        for (const char *c : {"RQ", "ID", "ZY", p.dept, p.partner ? "DWBM" : "ID", p.partner ? "DWMC" : "ID"})
            need(kind + QStringLiteral("_ZB"), QString::fromLatin1(c));
        for (const char *c : {"ID", "XH", "SPBM", "SCPH", "PSID", "JGBM", "YXQZ", "SL"})
            need(kind + QStringLiteral("_MX"), QString::fromLatin1(c));
    }
    return problems;
}

// Lists the kinds the search offers, as table name and shown name. Kinds without a layout drop
// out, because FinderStatement would refuse them.
RowSet OpenFinderKinds(Connection &db)
{
    const RowSet all = db.select(QStringLiteral("select TableName,BillName,DisplayName,UpDownFlag from GG_TB_ZB order by ID"));
    RowSet out;
    out.addColumn(QStringLiteral("TableName"), FieldType::Text);
    out.addColumn(QStringLiteral("BillName"), FieldType::Text);
    // The layout's spelling of the table goes into the result. The name is BillName if filled,
    // then the one from kUnflaggedNames, then DisplayName.
    auto add = [&](int r) {
        const FinderLayout *l = FindFinderLayout(all.text(r, u"TableName").trimmed());
        if (!l)
            return;
        const int row = out.appendRow();
        out.setValue(row, 0, l->table);
        const QString bill = all.text(r, u"BillName").trimmed();
        const QString own = kUnflaggedNames.value(l->table);
        out.setValue(row, 1, !bill.isEmpty() ? bill : !own.isEmpty() ? own : all.text(r, u"DisplayName").trimmed());
    };
    // Kinds with an exchange flag come first, in the order of their ID. The unflagged ones follow
    // in the order of kUnflagged, whatever their ID, which is why the second pass loops over the
    // names outside and the rows inside.
    for (int r = 0; r < all.rowCount(); ++r)
        if (!all.text(r, u"UpDownFlag").trimmed().isEmpty() && !kUnflagged.contains(all.text(r, u"TableName").trimmed()))
            add(r);
    for (const QString &t : kUnflagged)
        for (int r = 0; r < all.rowCount(); ++r)
            if (all.text(r, u"TableName").trimmed().compare(t, Qt::CaseInsensitive) == 0)
                add(r);
    return out;
}

// Gives the columns of a layout before any search has run: "1=2" is never true, so the result has
// its full shape and no rows.
ReportStatement FinderEmptyStatement(const QString &table)
{
    const FinderLayout &l = requireLayout(table);
    ReportStatement out;
    out.sql = QStringLiteral("select ") + selectList(l) + QStringLiteral(" from ") + l.table + QStringLiteral(" Z where 1=2");
    out.defaultOrder = {QStringLiteral("RQ"), QStringLiteral("ID")};
    return out;
}

// Starts from the date range, which is why later filters can simply be added with "and". Each
// filter applies only if the layout supports it, so a value left over in a box the kind does not
// use has no effect.
ReportStatement FinderStatement(const ReportEnv &env, const FinderRequest &r)
{
    const FinderLayout &l = requireLayout(r.table);
    SqlCondition where = DateRangeCondition(QStringLiteral("Z.RQ"), r.from, r.to, ReportDateMode::FullDay);
    // An empty code and the code for "all" both mean that nothing was picked.
    const auto chosen = [](const QString &code) { return !code.isEmpty() && code != kAllCode; };
    // A transfer can be narrowed by sender, by receiver or by both at once. With neither picked,
    // it is listed if one of its two departments lies within the user's scope.
    if (l.transfer()) {
        if (chosen(r.dept))
            where = where && PrefixRangeCondition(QStringLiteral("Z.DCBMBM"), r.dept);
        if (chosen(r.dept2))
            where = where && PrefixRangeCondition(QStringLiteral("Z.DRBMBM"), r.dept2);
        if (!chosen(r.dept) && !chosen(r.dept2))
            where = where && either(DeptCondition(QStringLiteral("Z.DCBMBM"), kAllCode, env),
                                    DeptCondition(QStringLiteral("Z.DRBMBM"), kAllCode, env));
    } else if (l.deptBox()) {
        where = where && DeptCondition(QStringLiteral("Z.BMBM"), chosen(r.dept) ? r.dept : kAllCode, env);
    }
    // The device is looked for in the header or in the lines, depending on where the kind keeps
    // it. Comparing the trimmed code exactly means that part of a code finds nothing.
    if (!l.settlement && !r.goods.trimmed().isEmpty()) {
        if (l.headerGoods)
            where = where && SqlCondition{QStringLiteral("Z.SPBM = ?"), {r.goods.trimmed()}};
        else if (!l.lineTable.isEmpty())
            // A document any of whose lines carries the device: its numbers read through the
            // line table's device index rather than probing every header of the range.
            where = where && SqlCondition{QStringLiteral("Z.ID in (select M.ID from ") + RequirePlainName(l.lineTable) +
                                              QStringLiteral(" M where M.SPBM = ?)"),
                                          {r.goods.trimmed()}};
    }
    if (!l.settlement && chosen(r.category)) {
        // The category lies in the device table BM_SP, not in the document, and matches by prefix,
        // so a group also finds the categories below it.
        const SqlCondition lb = PrefixRangeCondition(QStringLiteral("S.LB"), r.category);
        if (l.headerGoods)
            where = where && SqlCondition{QStringLiteral("exists(select 1 from BM_SP S where S.BM=Z.SPBM and ") + lb.text + u')',
                                          lb.params};
        else if (!l.lineTable.isEmpty())
            where = where && SqlCondition{QStringLiteral("exists(select 1 from ") + RequirePlainName(l.lineTable) +
                                              QStringLiteral(" M,BM_SP S where M.ID=Z.ID and M.SPBM=S.BM and ") + lb.text + u')',
                                          lb.params};
    }
    if (l.partnerBox() && !r.partner.trimmed().isEmpty())
        where = where && SqlCondition{QStringLiteral("Z.DWBM = ?"), {r.partner.trimmed()}};
    // 1 asks for audited documents, 2 for waiting ones, and other values for both. Layouts without
    // SHMC ignore the choice.
    if (l.has(u"SHMC") && (r.state == 1 || r.state == 2))
        where = where && SqlCondition{QStringLiteral("Z.SH = ?"), {r.state == 1 ? QStringLiteral("T") : QStringLiteral("F")}};
    ReportStatement out;
    out.sql = QStringLiteral("select ") + selectList(l) + QStringLiteral(" from ") + l.table + QStringLiteral(" Z where ") +
              where.text;
    // Taken over before the outer condition adds its own, so the inner question marks are served
    // first.
    out.params = where.params;
    // The dialog's condition names result columns, the calculated ones among them.
    if (!r.condition.isEmpty()) {
        // A name given with "as" cannot be used in the "where" of the same select. Wrapping the
        // query as F turns SHMC and the others into ordinary columns that the condition can test.
        out.sql = QStringLiteral("select * from (") + out.sql + QStringLiteral(") F where ") + r.condition.text;
        out.params << r.condition.params;
    }
    out.defaultOrder = {QStringLiteral("RQ"), QStringLiteral("ID")};
    return out;
}

// Hidden columns and, for users who may not see cost, cost columns stay away in any case. ZCE
// appears only once a search has run.
bool FinderColumnShown(const FinderLayout &, const ReportColumn &column, const ReportEnv &env, bool searched)
{
    if (column.hidden || (column.cost && env.hideCost))
        return false;
    return column.field != u"ZCE" || searched;
}

// Tells whether an action on a document kind is refused. Both ways use the same rights text of
// env; with warn the shared check of the login context decides, without it the test is done here
// in silence.
bool ReportDocRightDenied(const ReportEnv &env, const QString &kind, const QString &action, bool warn)
{
    if (env.administrator)
        return false;
    if (warn) {
        // Only the user code and the document rights are filled in, the other members keep their
        // defaults.
        LoginContext ctx;
        ctx.UserCode = env.userCode;
        ctx.UserQX_DJ = env.docRights;
        return IsDocRightDenied(ctx, kind, action);
    }
    // Takes a table name as well as a kind: "XSD_ZB" and "XSD" both become "XSD". The digit of the
    // action is then added to form the right looked up.
    const qsizetype underscore = kind.indexOf(u'_');
    const QString base = underscore >= 0 ? kind.left(underscore) : kind;
    for (const DocAction &a : DocActions())
        if (a.action == action)
            return !env.docRights.contains(RightItem(base + a.digit));
    // An action that is not in DocActions counts as refused.
    return true;
}

// Finds each document line that moved a device, optionally of one batch, serial number or code.
// The filters given must all hold, and the device itself is required. Each part repeats them, so
// their parameters are added once per part.
ReportStatement TraceStatement(const ReportEnv &env, const TraceRequest &request)
{
    SqlCondition lines{QStringLiteral("M.SPBM = ?"), {request.goods}};
    if (!request.batch.isEmpty() && request.batch != kAllName)
        lines = lines && SqlCondition{QStringLiteral("M.SCPH = ?"), {request.batch}};
    if (!request.serial.isEmpty())
        lines = lines && SqlCondition{QStringLiteral("M.PSID = ?"), {request.serial}};
    if (!request.code.isEmpty())
        lines = lines && SqlCondition{QStringLiteral("M.JGBM = ?"), {request.code}};
    QStringList parts;
    ReportStatement out;
    int sort = 0;
    // Adds one select to the union. All parts must deliver the same fourteen columns in the same
    // order, which is why kinds without a partner supply empty texts for DWBM and DWMC.
    auto part = [&](const TracePart &p, int n, const SqlCondition &extra) {
        const QString kind = QString::fromLatin1(p.kind);
        const QString suffix = QString::fromUtf8(p.suffix);
        // An empty summary stays empty; the suffix joins one that has text.
        const QString zy = suffix.isEmpty()
                               ? QStringLiteral("Z.ZY")
                               : QStringLiteral("case when Z.ZY <> '' then Z.ZY || '%1' else Z.ZY end").arg(suffix);
        SqlCondition where = lines;
        // Administrators see all departments. For others a transfer passes if either side is in
        // their scope, and then both of its parts are listed, the sending and the receiving one.
        if (!env.administrator) {
            where = where && (kind == u"DBD" ? either(DeptCondition(QStringLiteral("Z.DCBMBM"), kAllCode, env),
                                                      DeptCondition(QStringLiteral("Z.DRBMBM"), kAllCode, env))
                                             : DeptCondition(QStringLiteral("Z.BMBM"), kAllCode, env));
        }
        where = where && extra;
        // The first arg call fills %1 to %4 in one pass; the two that follow each fill the lowest
        // number left, so n must come before kind. The condition is appended afterwards and is not
        // searched for markers.
        parts << QStringLiteral("select Z.RQ,'%1' as LX,Z.ID,%2 as ZY,Z.%3 as BMMC,%4,M.SCPH,M.PSID,M.JGBM,M.YXQZ,M.SL,"
                                "%5 as Sort,M.XH from %6_ZB Z,%6_MX M where Z.ID=M.ID and ")
                         .arg(QString::fromUtf8(p.caption), zy, QString::fromLatin1(p.dept),
                              p.partner ? QStringLiteral("Z.DWBM,Z.DWMC") : QStringLiteral("'' as DWBM,'' as DWMC"))
                         .arg(n)
                         .arg(kind) +
                     where.text;
        out.params << where.params;
    };
    for (const TracePart &p : traceParts()) {
        // Counted up before the rights test, so a number belongs to its part whether or not others
        // are refused: XSD is 4 for every user, DBD 6 and 7.
        ++sort;
        if (!ReportDocRightDenied(env, QString::fromLatin1(p.kind), QStringLiteral("See"), false))
            part(p, sort, {});
    }
    // Every kind refused: the shape of the first part without rows.
    if (parts.isEmpty())
        part(traceParts().first(), 1, {QStringLiteral("1=2"), {}});
    // "union all" keeps rows that are equal in every column, where "union" would merge them. The
    // parameters were collected in the order of the parts and so match the joined text.
    out.sql = parts.join(QStringLiteral(" union all "));
    out.defaultOrder = {QStringLiteral("RQ"), QStringLiteral("LX"), QStringLiteral("ID"), QStringLiteral("Sort"),
                        QStringLiteral("XH")};
    return out;
}

// Offers the batches found on purchase receipt lines, RKD_MX; batches known only from other
// documents do not appear in the choice.
QStringList StockInBatches(Connection &db, const QString &goods)
{
    return LineBatches(db, QStringLiteral("RKD_MX"), goods);
}

// Describes the trace as a direct list without dates, period or department: a device is followed
// through its whole history, and the scope is applied in TraceStatement.
QList<ReportDefinition> TraceReports()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormCX_QXZS");
    d.frame.caption = QStringLiteral("器械追踪溯源");
    d.frame.menuItem = QStringLiteral("CX_QXZS");
    d.frame.dates = ReportDates::None;
    d.frame.periodBox = false;
    d.frame.deptBox = false;
    d.frame.goodsList = true;
    d.frame.batchBox = true;
    d.frame.codeBoxes = true;
    d.frame.gridHint = QStringLiteral("双击－打开单据");
    d.frame.gridPrintHeader = false;
    d.frame.gridPrintTitleAlign = 1;
    d.frame.gridPrintLandscape = true;
    d.frame.gridPrintA3 = true;
    d.frame.gridPrintFooter.clear();
    d.frame.outputAfterRun = true;
    d.columns = {TextColumn("RQ", "单据日期", 0, 10),     TextColumn("LX", "单据类型", 10, 10),
                 TextColumn("ID", "单据编号", 16, 16),    TextColumn("ZY", "摘要", 50, 20),
                 TextColumn("BMMC", "部门", 100, 12),     TextColumn("DWBM", "往来单位编码", 30, 10),
                 TextColumn("DWMC", "往来单位名称", 100, 20), TextColumn("SCPH", "生产批号", 50, 12),
                 TextColumn("PSID", "产品序列号", 100, 12), TextColumn("JGBM", "电子监管码", 100, 12),
                 TextColumn("YXQZ", "有效期至", 0, 10),   FigureColumn("SL", "数量"),
                 IntegerColumn("Sort", "Sort", true),      IntegerColumn("XH", "序号", true)};
    // Index 0 is RQ and index 10 is YXQZ. Both are created as text columns and turned into dates
    // here, so moving a column means adjusting these numbers.
    d.columns[0].type = ReportColumnType::Date;
    d.columns[10].type = ReportColumnType::Date;
    d.displayFormats = {{QStringLiteral("YXQZ"), QStringLiteral("YYYY/MM/DD")}, {QStringLiteral("SL"), QStringLiteral("0.00")}};
    d.totals.enabled = false;
    d.directList = true;
    d.listKey = QStringLiteral("XH");
    // The same order as in TraceStatement. Sort keeps the two parts of one transfer apart, and XH
    // then follows the lines of the document.
    d.listOrder = {QStringLiteral("RQ"), QStringLiteral("LX"), QStringLiteral("ID"), QStringLiteral("Sort"), QStringLiteral("XH")};
    d.keyColumns = {QStringLiteral("ID")};
    d.dateColumn.clear();
    d.deptColumn.clear();
    d.printVariables.clear();
    // A double click opens the document from two cells of the row: LX tells the kind by its
    // caption and ID gives the number. The captions in traceParts are therefore more than display
    // text.
    d.opens = RowOpens::Document;
    d.openKindColumn = QStringLiteral("LX");
    d.openNumberColumn = QStringLiteral("ID");
    d.statementHook = [](const ReportEnv &env, const ReportRequest &request) {
        // The request is filled by position, so the order of these four values has to match the
        // members of TraceRequest.
        return TraceStatement(env, {request.goods, request.batch, request.serial, request.supervision});
    };
    d.batchItems = StockInBatches;
    return {d};
}

} // namespace meddesk
