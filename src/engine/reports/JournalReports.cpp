/*
 * Builds the declarations of three journals (purchases, sales, sales orders) as plain data: grid
 * columns, SQL text, sort order, footer sums and what a double click opens. No statement is run
 * here. Each builder starts from journal(), which fills the common frame settings, then sets its
 * own columns and overrides. Purchases and sales pass through twoKinds(), which writes one select
 * for the document and one for its return with negated figures, while orders writes its single
 * select itself. Column fields, select aliases and footer names are tied only by spelling, so a
 * renamed field has to change in all of them.
 */
#include "reports/JournalReports.h"

#include "reports/ReportColumns.h"

namespace meddesk {

namespace {

// One row of the column tables below. The pointers refer to string literals, and columns() turns
// them into QStrings.
struct JournalColumn {
    const char *field;
    const char *caption;
    ReportColumnType type;
    bool hidden;
};

constexpr ReportColumnType T = ReportColumnType::Text, N = ReportColumnType::Decimal, D = ReportColumnType::Date,
                           S = ReportColumnType::DateTime, I = ReportColumnType::Integer;

// Keeps the order of the list as the order of the columns. Field names are plain ASCII and read as
// Latin-1, but captions are Chinese and must go through fromUtf8, since fromLatin1 would turn each
// of their bytes into a separate character. Text columns get width 12, all other types 10, so SPMC
// is 12 and SL is 10.
QList<ReportColumn> columns(std::initializer_list<JournalColumn> list)
{
    QList<ReportColumn> out;
    for (const JournalColumn &j : list) {
        ReportColumn c;
        c.field = QString::fromLatin1(j.field);
        c.caption = QString::fromUtf8(j.caption);
        c.type = j.type;
        c.width = j.type == T ? 12 : 10;
        c.hidden = j.hidden;
        out << c;
    }
    return out;
}

// The frame of every journal: dates the working date, the partner box, column settings, the user's
// layout, the common condition items of its columns, a double click opening the row's document.
ReportDefinition journal(const char *form, const char *caption, const char *item, const char *code, const char *partnerKind)
{
    // The builders assign to the returned value afterwards, so what is set here is a default. A
    // whole-list assignment such as the conditionColumns of orders() replaces the entries made
    // here, while an insert into displayFormats adds to them.
    ReportDefinition d;
    d.frame.formName = QString::fromLatin1(form);
    d.frame.caption = QString::fromUtf8(caption);
    d.frame.menuItem = QString::fromLatin1(item);
    d.frame.conditionCode = QString::fromLatin1(code);
    d.frame.printCode = QString::fromLatin1(code);
    d.frame.partnerBox = true;
    d.frame.partnerKind = QString::fromLatin1(partnerKind);
    d.frame.columnSettings = true;
    d.frame.userLayout = true;
    d.frame.resultConditions = true;
    d.frame.gridPrintLabel.clear();
    d.directList = true;
    d.totals.enabled = false;
    d.dateMode = ReportDateMode::FullDay;
    d.printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期")};
    d.opens = RowOpens::Document;
    // The grid print: A3 landscape dated by the computer; print and export wait for a run.
    d.frame.gridPrintHeader = false;
    d.frame.gridPrintTitleAlign = 1;
    d.frame.gridPrintLandscape = true;
    d.frame.gridPrintA3 = true;
    d.frame.gridPrintComputerDate = true;
    d.frame.outputAfterRun = true;
    d.displayFormats = {{QStringLiteral("SCRQ"), QStringLiteral("YYYY/MM/DD")}, {QStringLiteral("YXQZ"), QStringLiteral("YYYY/MM/DD")}};
    // The remark and the number of either part are the line's and the header's.
    d.conditionColumns = {{QStringLiteral("BZ"), QStringLiteral("M.BZ")}, {QStringLiteral("DJID"), QStringLiteral("Z.ID")}};
    return d;
}

// Stock-ins with returns, or outbounds with sales returns: one select list, the second part's
// figures negated and its remark empty, ordered by date, the first kind first, number and line.
void twoKinds(ReportDefinition &d, const char *first, const char *firstName, const char *second, const char *secondName,
              const QString &figures, const QString &negated, const QString &rest)
{
    // The arguments fill the lowest marker first: the number becomes Sort and the name becomes the
    // DJLX literal. The name is placed between SQL quotes as it is, so it must not contain an
    // apostrophe. Name, maker and licence come from the document line M, but the material CLMC
    // comes from the goods table S.
    const QString head = QStringLiteral("select %1 as Sort,Z.RQ,'%2' as DJLX,Z.ID as DJID,M.XH,M.SPBM,M.SPMC,M.XHGG,S.CLMC,"
                                        "M.SCCJ,M.ZCZH,M.SCPH,M.SCRQ,M.YXQZ,M.MJPH,M.JGBM,M.PSID,M.JLDW,");
    // The comma joins are inner joins: a line whose SPBM is not in BM_SP, or whose goods have an
    // LB not in BM_SPLB, does not appear. Both uses of %1 take the same prefix, so "RKD" gives
    // RKD_ZB and RKD_MX.
    const QString tail = QStringLiteral(" from %1_ZB Z,%1_MX M,BM_SP S,BM_SPLB L where Z.ID=M.ID and M.SPBM=S.BM and "
                                        "S.LB=L.BM and Z.SH='T'{WHERE}");
    // Expressions such as -M.SL have no alias, so only their position ties them to SL; figures and
    // negated must list the same columns in the same order. All three column strings must end with
    // a comma, because the next piece is appended directly. A null figure stays null when negated.
    d.listParts = {{head.arg(1).arg(QString::fromUtf8(firstName)) + figures + rest + QStringLiteral("M.BZ") +
                    tail.arg(QString::fromLatin1(first))},
                   {head.arg(2).arg(QString::fromUtf8(secondName)) + negated + rest + QStringLiteral("'' as BZ") +
                    tail.arg(QString::fromLatin1(second))}};
    // Sort decides only between rows with an equal RQ, where the first kind comes before its
    // return. XH then keeps the lines of one document in order.
    d.listOrder = {QStringLiteral("RQ"), QStringLiteral("Sort"), QStringLiteral("DJID"), QStringLiteral("XH")};
    d.listKey = QStringLiteral("XH");
    // The kind is read from the row because the journal mixes two of them. The DJLX text is
    // therefore both what the grid shows and what names the document to open, and rewording it
    // affects both.
    d.openKindColumn = QStringLiteral("DJLX");
    d.openNumberColumn = QStringLiteral("DJID");
    d.keyColumns = {QStringLiteral("DJID")};
    d.frame.codeBoxes = true;
    d.frame.settleBoxes = true;
}

ReportDefinition purchases()
{
    ReportDefinition d = journal("TFormCX_LSZ_CG", "器械采购流水帐", "CX_LSZ_CG", "LSZ_CG", "GHS");
    d.columns = columns({{"RQ", "单据日期", D, false},     {"DJLX", "单据类型", T, false},   {"DJID", "单据编号", T, false},
                         {"SPLB", "器械类别", T, true},    {"SPBM", "器械编码", T, false},   {"SPMC", "器械名称", T, false},
                         {"XHGG", "规格型号", T, false},   {"CLMC", "材料名称", T, false},   {"SCCJ", "生产企业", T, false},
                         {"ZCZH", "注册证号", T, false},   {"SCPH", "生产批号", T, false},   {"SCRQ", "生产日期", D, false},
                         {"YXQZ", "有效期至", D, false},   {"MJPH", "灭菌批号", T, false},   {"PSID", "产品序列号", T, false},
                         {"JGBM", "电子监管码", T, false}, {"JLDW", "单位", T, false},       {"SL", "数量", N, false},
                         {"YJ", "原价", N, false},         {"ZK", "折扣(%)", N, false},      {"DJ", "单价", N, false},
                         {"JE", "金额", N, false},         {"RT", "税率(%)", N, false},      {"SE", "税额", N, false},
                         {"HJ", "价税合计", N, false},     {"ZKJE", "折扣额", N, false},     {"DWMC", "供货商", T, false},
                         {"BMMC", "部门", T, false},       {"CKMC", "仓库", T, false},       {"JBRMC", "经办人", T, false},
                         {"ZDR", "制单人", T, false},      {"SHR", "审核人", T, false},      {"BZ", "备注", T, false},
                         {"Sort", "Sort", I, true},        {"XH", "序号", I, true}});
    // Here the cost columns are named in a bracketed list on the frame, whereas sales() flags the
    // columns themselves.
    d.frame.extraCostColumns = QStringLiteral("[YJ][DJ][SE][JE][HJ]");
    // Amounts, prices and the tax rate with two places.
    for (const char *f : {"YJ", "DJ", "JE", "RT", "SE", "HJ", "ZKJE"})
        d.displayFormats.insert(QString::fromLatin1(f), QStringLiteral("0.00"));
    d.frame.exclusiveSettleBoxes = false;
    d.frame.footerLabel = QStringLiteral("DJID");
    d.frame.footerSums = QStringLiteral("SL,JE,SE,HJ,ZKJE");
    // Quantities and amounts change sign in a return, but prices, discount and tax rate do not. A
    // stock-in of 10 with JE 100 and a return of 3 with JE 30 show SL 10 and -3, so the footer
    // sums give SL 7 and JE 70, the net purchase.
    twoKinds(d, "RKD", "采购入库单", "THD", "采购退货单",
             QStringLiteral("M.SL,M.YJ,M.ZK,M.DJ,M.JE,M.RT,M.SE,M.HJ,M.ZKJE,"),
             QStringLiteral("-M.SL,M.YJ,M.ZK,M.DJ,-M.JE,M.RT,-M.SE,-M.HJ,-M.ZKJE,"),
             QStringLiteral("L.MC as SPLB,Z.DWMC,Z.BMMC,M.CKMC,Z.JBRMC,Z.ZDR,Z.SHR,"));
    return d;
}

// Shares the two-part select with purchases() but adds average cost, cost of sales and margin, all
// hidden at first. RQ is typed DateTime here, while the purchase journal has it as Date.
ReportDefinition sales()
{
    ReportDefinition d = journal("TFormCX_LSZ_XS", "器械销售流水帐", "CX_LSZ_XS", "LSZ_XS", "KH");
    d.columns = columns({{"RQ", "单据日期", S, false},     {"DJLX", "单据类型", T, false},  {"DJID", "单据编号", T, false},
                         {"SPLB", "器械类别", T, true},    {"SPBM", "器械编码", T, false},  {"SPMC", "器械名称", T, false},
                         {"XHGG", "规格型号", T, false},   {"CLMC", "材料名称", T, false},  {"SCCJ", "生产企业", T, false},
                         {"ZCZH", "注册证号", T, false},   {"SCPH", "生产批号", T, false},  {"SCRQ", "生产日期", D, false},
                         {"YXQZ", "有效期至", D, false},   {"MJPH", "灭菌批号", T, true},   {"PSID", "产品序列号", T, true},
                         {"JGBM", "电子监管码", T, true},  {"JLDW", "单位", T, false},      {"SL", "数量", N, false},
                         {"YJ", "原价", N, false},         {"ZK", "折扣(%)", N, false},     {"DJ", "单价", N, false},
                         {"JE", "金额", N, false},         {"RT", "税率(%)", N, true},      {"SE", "税额", N, true},
                         {"HJ", "价税合计", N, true},      {"ZKJE", "折扣额", N, false},    {"CBJJ", "成本均价", N, true},
                         {"XSCB", "销售成本", N, true},    {"XSML", "销售毛利", N, true},   {"DWMC", "客户", T, false},
                         {"BMMC", "部门", T, false},       {"CKMC", "仓库", T, false},      {"JBRMC", "经办人", T, false},
                         {"ZDR", "制单人", T, false},      {"SHR", "审核人", T, false},     {"BZ", "备注", T, false},
                         {"Sort", "Sort", I, true},        {"XH", "序号", I, true}});
    // Sets the flag on every column, true for these three and false for the rest. The loop needs
    // the non-const reference, as a copy would lose the change.
    for (ReportColumn &c : d.columns)
        c.cost = c.field == u"CBJJ" || c.field == u"XSCB" || c.field == u"XSML";
    d.frame.exclusiveSettleBoxes = true;
    d.frame.footerLabel = QStringLiteral("DJID");
    d.frame.footerSums = QStringLiteral("SL,JE,SE,HJ,ZKJE,XSCB,XSML");
    // CBJJ is a cost per unit and keeps its sign, while XSCB and XSML turn negative with the
    // returned quantity. A sale with margin 40 and a return with margin 10 leave 30 in the footer.
    twoKinds(d, "XSD", "销售出库单", "XTD", "销售退货单",
             QStringLiteral("M.SL,M.YJ,M.ZK,M.DJ,M.JE,M.RT,M.SE,M.HJ,M.ZKJE,M.CBJJ,M.XSCB,M.XSML,"),
             QStringLiteral("-M.SL,M.YJ,M.ZK,M.DJ,-M.JE,M.RT,-M.SE,-M.HJ,-M.ZKJE,M.CBJJ,-M.XSCB,-M.XSML,"),
             QStringLiteral("L.MC as SPLB,Z.DWMC,Z.BMMC,M.CKMC,Z.JBRMC,Z.ZDR,Z.SHR,"));
    return d;
}

// Has one document kind, so there is no DJLX or Sort column, the number is selected under its own
// name ID, and the code and settlement boxes that twoKinds() switches on are not set here. There
// is no ZKJE column, hence its absence from the footer sums.
ReportDefinition orders()
{
    ReportDefinition d = journal("TFormCX_LSZ_XD", "器械销售订货流水帐", "CX_LSZ_XD", "LSZ_XD", "KH");
    d.columns = columns({{"RQ", "单据日期", S, false},   {"ID", "单据编号", T, false},   {"SPLB", "器械类别", T, true},
                         {"SPBM", "器械编码", T, false}, {"SPMC", "器械名称", T, false}, {"XHGG", "规格型号", T, false},
                         {"CLMC", "材料名称", T, false}, {"SCCJ", "生产企业", T, false}, {"ZCZH", "注册证号", T, false},
                         {"JLDW", "单位", T, false},     {"SL", "数量", N, false},       {"YJ", "原价", N, false},
                         {"ZK", "折扣(%)", N, false},    {"DJ", "单价", N, false},       {"JE", "金额", N, false},
                         {"RT", "税率(%)", N, true},     {"SE", "税额", N, true},        {"HJ", "价税合计", N, true},
                         {"DWMC", "客户", T, false},     {"BMMC", "部门", T, false},     {"JBRMC", "经办人", T, false},
                         {"ZDR", "制单人", T, false},    {"SHR", "审核人", T, false},    {"BZ", "备注", T, false},
                         {"XH", "序号", I, true}});
    d.frame.footerLabel = QStringLiteral("ID");
    d.frame.footerSums = QStringLiteral("SL,JE,SE,HJ");
    // The inner joins and the SH='T' filter work as in twoKinds(), so orders with another SH value
    // stay out of the journal.
    d.listParts = {{QStringLiteral("select Z.RQ,Z.ID,M.XH,M.SPBM,M.SPMC,M.XHGG,S.CLMC,M.SCCJ,M.ZCZH,M.JLDW,M.SL,M.YJ,M.ZK,"
                                   "M.DJ,M.JE,M.RT,M.SE,M.HJ,L.MC as SPLB,Z.DWMC,Z.BMMC,Z.JBRMC,Z.ZDR,Z.SHR,Z.BZ "
                                   "from XDD_ZB Z,XDD_MX M,BM_SP S,BM_SPLB L where Z.ID=M.ID and M.SPBM=S.BM and "
                                   "S.LB=L.BM and Z.SH='T'{WHERE}")}};
    // The remark here is the header's.
    d.conditionColumns = {{QStringLiteral("DJID"), QStringLiteral("Z.ID")}};
    d.listOrder = {QStringLiteral("RQ"), QStringLiteral("ID"), QStringLiteral("XH")};
    d.listKey = QStringLiteral("XH");
    d.keyColumns = {QStringLiteral("ID")};
    // The kind is a fixed text because every row is an order; only the number is taken from the
    // row.
    d.openKind = QStringLiteral("销售订货单");
    d.openNumberColumn = QStringLiteral("ID");
    return d;
}

} // namespace

// Builds the three declarations anew on each call and returns them by value, so a caller can
// change its list without affecting later calls.
QList<ReportDefinition> JournalReports()
{
    return {purchases(), sales(), orders()};
}

} // namespace meddesk
