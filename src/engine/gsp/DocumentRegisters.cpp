/*
 * Describes eight registers, each listing the lines of one kind of business document, as data for
 * the register code to run. Doc fills in what the registers have in common, the block for a
 * register in build() then overrides single settings, and SetColumns comes last to lay down its
 * columns. Columns are written as "alias.column" texts, and their order in the braces is the order
 * in the definition. Nothing is kept between calls: the whole list is made again each time.
 */
#include "gsp/DocumentRegisters.h"

namespace meddesk {

namespace {

// Decodes a literal as UTF-8, which the Chinese captions need, so this file must stay saved in
// that encoding. A null pointer gives an empty string.
QString S(const char *text) { return QString::fromUtf8(text); }

// A list column and its source alias.column, under the source's own name or `as`.
struct Source {
    // The alias must be exactly one character followed by a dot, because SetColumns cuts off two
    // characters to get the field name.
    const char *source = nullptr;
    const char *caption = nullptr;
    // Null means the field takes the column's own name. A name is given where the plain one would
    // be unclear or would occur twice in the register.
    const char *as = nullptr;
    bool printOnly = false;
};

Source X(const char *source, const char *caption, const char *as = nullptr)
{
    Source c;
    c.source = source;
    c.caption = caption;
    c.as = as;
    return c;
}

Source PrintOnly(Source c)
{
    c.printOnly = true;
    return c;
}

// Replaces the columns of the definition. d.columns and document.sources are filled in step, so
// entry i of one belongs to entry i of the other; a column added to just one of them would shift
// every later pair.
void SetColumns(RegisterDef &d, std::initializer_list<Source> columns)
{
    d.columns.clear();
    d.document.sources.clear();
    d.document.printOnly.clear();
    for (const Source &c : columns) {
        const QString source = S(c.source);
        RegisterColumn rc;
        // "Z.RQ" without a name gives the field RQ, while "S.XKZH" with the name SCCJ_XKZH gives
        // SCCJ_XKZH.
        rc.field = c.as ? S(c.as) : source.mid(2);
        rc.caption = S(c.caption);
        d.columns << rc;
        d.document.sources << source;
        // A print-only column is still a full entry in both lists above; its field name is merely
        // noted here as well. The note holds the final field name, not the source.
        if (c.printOnly)
            d.document.printOnly << rc.field;
    }
}

// Gives the settings the document registers start from. A block that needs something else changes
// the result afterwards, so a change here reaches each register that does not override it.
RegisterDef Doc(const char *code, const char *caption, const char *header, const char *lines,
                const char *dateLabel, bool wholeDays)
{
    RegisterDef d;
    d.code = S(code);
    // The code QXCGJL gives the menu item GSP_QXCGJL, so the code and the menu item's name have to
    // change together.
    d.menuItem = QStringLiteral("GSP_") + d.code;
    d.table = S(header);
    d.listCaption = S(caption);
    d.dateColumn = QStringLiteral("RQ");
    d.dateLabel = S(dateLabel);
    d.printCode = d.code;
    // All eight registers share this condition code, whereas the print code above is the
    // register's own.
    d.conditionCode = QStringLiteral("GSP_SP");
    d.operatorColumn.clear();
    d.document.header = S(header);
    d.document.lines = S(lines);
    d.document.wholeDays = wholeDays;
    // Sorting by date, then document ID, then line number keeps the lines of one document together
    // and in sequence, even when several documents have the same date.
    d.document.order = {QStringLiteral("Z.RQ"), QStringLiteral("M.ID"), QStringLiteral("M.XH")};
    return d;
}

// The order of the blocks is the order of the returned list, so a new register goes where it
// should appear in the menu.
QList<RegisterDef> build()
{
    QList<RegisterDef> all;
    { // Purchase record: the purchase orders.
        RegisterDef d = Doc("QXCGJL", "器械采购记录", "DHD_ZB", "DHD_MX", "日期范围：", false);
        // The partner flag is set in the three registers that take columns from alias W: this one,
        // the sales record and the outbound review.
        d.document.partner = true;
        SetColumns(d, {X("Z.RQ", "购货日期"), X("M.SPBM", "器械编码"), X("M.SPMC", "器械名称"), X("M.XHGG", "规格型号"),
                     X("S.CLMC", "材料名称"), X("M.SCCJ", "生产企业"), X("S.XKZH", "生产企业许可证号", "SCCJ_XKZH"),
                     X("M.ZCZH", "注册证号(备案凭证号)"), X("S.JLDW", "单位"), X("M.SL", "数量"), X("M.DJ", "单价"),
                     X("M.JE", "金额"), X("Z.DWMC", "供货企业名称"), X("W.DZ", "供货企业地址", "DWDZ"),
                     X("W.DH", "供货企业电话", "LXDH"), X("Z.JBRMC", "采购人"), X("Z.SHR", "审核人")});
        all << d;
    }
    { // Cold-chain arrival record: the receiving documents of devices shipped cold.
        RegisterDef d = Doc("LLQXDHJL", "冷链器械到货记录", "SHD_ZB", "SHD_MX", "收货日期：", false);
        // Only rows whose S.YSTJ is exactly 冷链 belong here; the text must match the stored value
        // character for character.
        d.document.equals = {{QStringLiteral("S.YSTJ"), QStringLiteral("冷链")}};
        d.document.layoutName = QStringLiteral("FormGSP_LLQXDHJL_List");
        d.document.hiddenColumns = QStringLiteral("[DJ][JE]");
        // The arrival date and quantity go under the fields DHRQ and DHSL here, so code that
        // addresses a column by field cannot use RQ or SL for this register.
        SetColumns(d, {X("Z.RQ", "到货日期", "DHRQ"), X("M.SPBM", "器械编码"), X("M.SPMC", "器械名称"),
                     X("M.XHGG", "规格型号"), X("S.CLMC", "材料名称"), X("M.SCCJ", "生产企业"),
                     X("S.XKZH", "生产企业许可证号(备案凭证号)", "SCCJ_XKZH"), X("S.ZCZH", "注册证号(备案凭证号)"),
                     X("Z.DWMC", "供货商"), X("S.JLDW", "单位"), X("M.SL", "到货数量", "DHSL"), X("Z.QYSJ", "启运时间"),
                     X("Z.FHDD", "发货地点"), X("M.QYWD", "起运温度"), X("M.DHWD", "到货温度"), X("Z.DHSJ", "到货时间"),
                     X("Z.YSDW", "运输单位"), X("Z.YSGJ", "运输工具"), X("Z.JBRMC", "收货人")});
        all << d;
    }
    { // Acceptance record, by range or one document at a time.
        RegisterDef d = Doc("GJQXYSJL", "购进器械验收记录", "YSD_ZB", "YSD_MX", "日期范围：", false);
        d.document.perDocument = true;
        SetColumns(d, {X("Z.RQ", "验收日期"), X("M.SPBM", "器械编码"), X("M.SPMC", "器械名称"), X("M.XHGG", "规格型号"),
                     X("S.CLMC", "材料名称"), X("M.SCCJ", "生产企业"), X("S.XKZH", "生产企业许可证号", "SCCJ_XKZH"),
                     X("M.ZCZH", "注册证号(备案凭证号)"), X("M.SCPH", "产品批号"), X("M.SCRQ", "生产日期"),
                     X("M.YXQZ", "有效期"), X("M.MJPH", "灭菌批号"), X("M.PSID", "产品序列号"), X("M.JLDW", "单位"),
                     X("M.DHRQ", "到货日期"), X("M.SL", "到货数量"), X("M.HGSL", "验收合格数量"), X("M.DJ", "购进价格"),
                     X("S.CCTJ", "存储条件"), X("M.CY_WG", "外观"), X("M.CY_BZ", "包装"), X("M.CY_BQ", "标签"),
                     X("M.CY_SMS", "说明书"), X("M.CY_HGZ", "合格证"), X("M.YSJL", "验收结果"), X("Z.DWMC", "供货商"),
                     X("Z.JBRMC", "验收人")});
        all << d;
    }
    { // Devices returned to suppliers.
        RegisterDef d = Doc("GJQXTCJL", "购进器械退出记录", "THD_ZB", "THD_MX", "日期范围：", false);
        SetColumns(d, {X("Z.RQ", "退出日期"), X("M.SPBM", "器械编码"), X("M.SPMC", "器械名称"), X("M.XHGG", "规格型号"),
                     X("S.CLMC", "材料名称"), X("M.SCCJ", "生产企业"),
                     X("S.XKZH", "生产企业许可证号(备案凭证号)", "SCCJ_XKZH"), X("M.ZCZH", "注册证号(备案凭证号)"),
                     X("M.SCPH", "产品批号"), X("M.YXQZ", "有效期"), X("M.MJPH", "灭菌批号"), X("S.JLDW", "单位"),
                     X("M.SL", "数量"), X("M.DJ", "单价"), X("M.JE", "金额"), X("Z.DWMC", "供货商"),
                     X("Z.JBRMC", "经办人"), X("Z.SHR", "复核人")});
        all << d;
    }
    { // Sales record.
        RegisterDef d = Doc("QXXSJL", "器械销售记录", "XSD_ZB", "XSD_MX", "日期范围：", true);
        d.document.partner = true;
        // S and W both supply an XKZH, the manufacturer's and the buyer's licence. Only the name
        // SCCJ_XKZH for the first keeps two columns from sharing one field.
        SetColumns(d, {X("Z.RQ", "销售日期"), X("M.SPBM", "器械编码"), X("M.SPMC", "器械名称"), X("M.XHGG", "规格型号"),
                     X("S.CLMC", "材料名称"), X("S.SCCJ", "生产企业"),
                     X("S.XKZH", "生产企业许可证号(备案凭证号)", "SCCJ_XKZH"), X("S.ZCZH", "注册证号(备案凭证号)"),
                     X("S.JLDW", "单位"), X("M.SL", "数量"), X("M.DJ", "单价"), X("M.JE", "金额"),
                     X("M.SCPH", "生产批号"), X("M.SCRQ", "生产日期"), X("M.YXQZ", "有效期"), X("M.MJPH", "灭菌批号"),
                     X("M.PSID", "产品序列号"), X("M.CCTJ", "存储条件"), X("M.YSTJ", "运输条件"), X("M.WD", "温度"),
                     X("M.SD", "湿度"), X("M.GHSMC", "供货单位"), X("Z.DWMC", "购货单位名称"),
                     X("Z.DWDZ", "购货单位地址"), X("Z.DWDH", "购货单位电话"),
                     X("W.XKZH", "购货单位许可证号(备案凭证号)"), X("Z.JBRMC", "经办人"), X("Z.SHR", "复核人")});
        all << d;
    }
    { // Sales returns.
        RegisterDef d = Doc("XSTHJL", "器械销售退回记录", "XTD_ZB", "XTD_MX", "日期范围：", true);
        SetColumns(d, {X("Z.RQ", "退回日期"), X("M.SPBM", "器械编码"), X("M.SPMC", "器械名称"), X("M.XHGG", "规格型号"),
                     X("S.CLMC", "材料名称"), X("M.SCCJ", "生产厂家"),
                     X("S.XKZH", "生产企业许可证号(备案凭证号)", "SCCJ_XKZH"), X("M.ZCZH", "注册证号(备案凭证号)"),
                     X("M.SCPH", "产品批号"), X("M.YXQZ", "有效期"), X("M.MJPH", "灭菌批号"), X("M.JLDW", "单位"),
                     X("M.SL", "数量"), X("M.DJ", "单价"), X("M.JE", "金额"), X("Z.DWMC", "退货单位"),
                     X("Z.JBRMC", "经办人"), X("Z.SHR", "验收人")});
        all << d;
    }
    { // Split sales: the pack that was split, from the header, once per line of the document.
        RegisterDef d = Doc("QXCLXSJL", "器械拆零销售记录", "CLD_ZB", "CLD_MX", "日期范围：", true);
        // Replaces the usual order with date, device code and batch number. They are written
        // without an alias and match fields of the columns below.
        d.document.order = {QStringLiteral("RQ"), QStringLiteral("SPBM"), QStringLiteral("SCPH")};
        // The split document has no partner.
        d.document.conditionLeftOut = {QStringLiteral("Z.DWBM")};
        // No column comes from M, so the rows of one document all carry the same values.
        SetColumns(d, {X("Z.RQ", "拆零日期"), X("Z.SPBM", "器械编码"), X("Z.SPMC", "器械名称"), X("Z.XHGG", "规格型号"),
                     X("Z.CLMC", "材料名称"), X("Z.SCCJ", "生产企业"),
                     X("S.XKZH", "生产企业许可证号(备案凭证号)", "SCCJ_XKZH"), X("Z.ZCZH", "注册证号(备案凭证号)"),
                     X("Z.SCPH", "产品批号"), X("Z.YXQZ", "有效期"), X("Z.MJPH", "灭菌批号"), X("Z.JLDW", "单位"),
                     X("Z.SL", "拆零数量"), X("Z.JBRMC", "经办人"), X("Z.SHR", "复核人")});
        all << d;
    }
    { // Outbound review: the sales outbound lines by their review date.
        RegisterDef d = Doc("QXCKFHJL", "器械出库复核记录", "XSD_ZB", "XSD_MX", "复核日期：", true);
        d.document.partner = true;
        // The date range applies to the review date of the line, not to the document date. A line
        // sold on the 30th and reviewed on the 2nd is found under the 2nd.
        d.document.date = QStringLiteral("M.FHRQ");
        // Rows are still sorted by document date although they are selected by review date.
        d.document.order = {QStringLiteral("Z.RQ"), QStringLiteral("Z.ID"), QStringLiteral("M.XH")};
        // The last two columns are for printing only. As in the sales record, SCCJ_XKZH keeps the
        // two licence columns apart.
        SetColumns(d, {X("Z.RQ", "出库日期"), X("M.FHRQ", "复核日期"), X("M.SPBM", "器械编码"), X("M.SPMC", "器械名称"),
                     X("M.XHGG", "规格型号"), X("S.CLMC", "材料名称"), X("M.SCCJ", "生产企业"),
                     X("S.XKZH", "生产企业许可证号(备案凭证号)", "SCCJ_XKZH"), X("M.ZCZH", "注册证号(备案凭证号)"),
                     X("M.SCPH", "产品批号"), X("M.SCRQ", "生产日期"), X("M.YXQZ", "有效期"), X("M.MJPH", "灭菌批号"),
                     X("M.JLDW", "单位"), X("M.SL", "数量"), X("M.DJ", "单价"), X("M.JE", "金额"),
                     X("Z.DWMC", "购货单位名称"), X("Z.DWDZ", "购货单位地址"), X("Z.DWDH", "购货单位电话"),
                     X("W.XKZH", "购货单位许可证号(备案凭证号)"), X("M.ZLZK", "质量状况"),
                     X("M.BZQK", "包装情况"), X("Z.SHR", "复核人"), PrintOnly(X("Z.ID", "凭证号码")),
                     PrintOnly(X("M.PSID", "产品序列号"))});
        all << d;
    }
    return all;
}

} // namespace

QList<RegisterDef> DocumentRegisterDefs()
{
    // Each call returns a fresh list, so a caller may alter its copy without affecting others.
    return build();
}

} // namespace meddesk
