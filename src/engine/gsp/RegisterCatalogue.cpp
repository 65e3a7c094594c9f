// The GSP registers, one declaration each, in menu order (format in gsp/RegisterDef.h).
#include "gsp/Registers.h"

#include "gsp/DocumentRegisters.h"
#include "gsp/ChangeRequests.h"
#include "gsp/MaintenancePlans.h"
#include "gsp/MaintenanceRecords.h"
#include "gsp/Notices.h"

namespace meddesk {

namespace {

using K = RegisterFieldKind;

// Decodes the text as UTF-8, which the Chinese captions depend on: the source has to be compiled
// so that narrow literals keep their UTF-8 bytes. QStringLiteral needs a literal in place, so the
// helpers below, which receive a pointer, go through this function instead.
QString S(const char *text) { return QString::fromUtf8(text); }

// List columns: a plain column, a date ("YYYY-MM-DD"), a slashed date, a number of two places.
RegisterColumn C(const char *field, const char *caption) { return {S(field), S(caption), {}}; }
// Dd and Ds differ just in the separator of the mask: 5 March 2024 is 2024-03-05 with Dd and
// 2024/03/05 with Ds. Which one a register uses is settled per column, so the same YXQZ or RQ need
// not look alike across registers.
RegisterColumn Dd(const char *field, const char *caption) { return {S(field), S(caption), QStringLiteral("YYYY-MM-DD")}; }
RegisterColumn Ds(const char *field, const char *caption) { return {S(field), S(caption), QStringLiteral("YYYY/MM/DD")}; }
RegisterColumn N2(const char *field, const char *caption) { return {S(field), S(caption), QStringLiteral("0.00")}; }

// Sets the four members most entries need and leaves the rest of RegisterField at its defaults.
// Object name, button, lock mark and post are added afterwards by the wrappers below or by direct
// assignment. Items matter for the kinds that offer a list, such as FixedList and ChoiceOnly.
RegisterField F(const char *column, const char *label, K kind = K::Edit, QStringList items = {})
{
    RegisterField f;
    f.column = S(column);
    f.label = S(label);
    f.kind = kind;
    f.items = std::move(items);
    return f;
}
// Takes the field by value and returns the changed copy, so the wrappers can be nested around F()
// inside a braced list. Named and Button work the same way.
RegisterField Locked(RegisterField f)
{
    f.lockMark = true;
    return f;
}
// Gives the input box an explicit object name for the registers whose boxes are known by one, such
// as DBEdit_WD in the temperature register. Fields built without this wrapper keep the default.
RegisterField Named(RegisterField f, const char *objectName)
{
    f.objectName = S(objectName);
    return f;
}

// Fills RegisterDate by position: column, label, two flags, two names. The temperature register
// writes the same braces out in full to switch on the first flag and name both pickers. A member
// inserted into the middle of the struct would shift the values here and there.
RegisterDate D(const char *column, const char *label) { return {S(column), S(label), false, false, {}, {}}; }

// Reads def.deptCode at the moment of the call, so a register with its own department column must
// set it before its checks are built. The temperature register does so and gets a check on
// HouseCode; the others get whatever default RegisterDef carries.
RegisterCheck Dept(const RegisterDef &def) { return {def.deptCode, QStringLiteral("部门"), RegisterCheckKind::Chosen}; }
// The caption is given again here rather than looked up in the fields, so renaming a box means
// changing its check as well. The column name must match the field's column exactly.
RegisterCheck Req(const char *column, const char *caption) { return {S(column), S(caption), RegisterCheckKind::Required}; }
// For quantities and totals, where a 0 is a filled box and would satisfy a plain Required check.
RegisterCheck NonZero(const char *column, const char *caption) { return {S(column), S(caption), RegisterCheckKind::NonZero}; }

// Derives three names from the code: "BFQXXHB" gives menu item and table "GSP_BFQXXHB" and print
// code "BFQXXHB". A register that departs from this pattern assigns the member again after the
// call, as the health checks do. The condition code is not derived, so registers that have one set
// it themselves.
RegisterDef Base(const char *code, const char *list, const char *dialog, const char *dateColumn, const char *dateLabel)
{
    RegisterDef d;
    d.code = S(code);
    d.menuItem = QStringLiteral("GSP_") + d.code;
    d.table = QStringLiteral("GSP_") + d.code;
    d.listCaption = S(list);
    d.dialogCaption = S(dialog);
    d.dateColumn = S(dateColumn);
    d.dateLabel = S(dateLabel);
    d.printCode = d.code;
    return d;
}

// The device columns of the list, captions as the register words them.
QList<RegisterColumn> DeviceColumns(const char *xhgg, const char *zczh, const char *sccj)
{
    // The order and the column names are fixed; just the captions of XHGG, ZCZH and SCCJ vary,
    // because the registers word those three differently. The six columns are the same, in the
    // same order, as in RegisterDeviceColumns().
    return {C("SPBM", "器械编码"), C("SPMC", "器械名称"), C("XHGG", xhgg), C("CLMC", "材料名称"), C("ZCZH", zczh),
            C("SCCJ", sccj)};
}

// The code box shared by the device registers, which also set d.device. The product register of
// the suppliers builds its own instead, since it needs another label and an object name.
RegisterField DeviceCode() { return F("SPBM", "器械编码", K::DeviceCode); }

// Names the button that belongs to a box, as btChoice2 does for the scope memo of the supplier's
// people.
RegisterField Button(RegisterField f, const char *buttonName)
{
    f.buttonName = S(buttonName);
    return f;
}

// The supplier registers: no department, dates, print format or conditions.
RegisterDef Supplied(const char *code, const char *menuItem, const char *caption)
{
    // The menu item is a parameter because it does not follow from the code here: "RYZZ" gives the
    // table GSP_RYZZ, while its menu item is GSP_GHFRYZZ. Date column, date label and print code
    // stay at their defaults, unlike after Base().
    RegisterDef d;
    d.code = S(code);
    d.menuItem = S(menuItem);
    d.table = QStringLiteral("GSP_") + d.code;
    d.deptMode = RegisterDeptMode::None;
    // List and dialog share one caption, whereas Base() takes two because some registers word them
    // differently.
    d.listCaption = d.dialogCaption = S(caption);
    d.deptVariable = false;
    return d;
}

// The supplier code box (DBEdit_DW with btTS); the lookup fills DWBM and DWMC.
RegisterField SupplierCode()
{
    // DWBM is the column the box edits; DWMC is named as the column for the partner's name, so
    // both are stored with the entry and the list can show the name without a lookup of its own.
    RegisterField f = Named(F("DWBM", "供 应 商", K::PartnerCode), "DBEdit_DW");
    f.nameColumn = QStringLiteral("DWMC");
    f.buttonName = QStringLiteral("btTS");
    return f;
}

// Both supplier registers filter on DWBM through the same box, button and name label. They differ
// in the lookup alone: the people use Partner, the supplied products PartnerInUse.
RegisterFilter SupplierFilter(RegisterFilterLookup lookup)
{
    RegisterFilter f = MakeRegisterFilter(QStringLiteral("DWBM"), QStringLiteral("供应商"), RegisterFilterKind::Equals);
    f.objectName = QStringLiteral("Edit_WLDW");
    f.lookup = lookup;
    f.buttonName = QStringLiteral("btWLDW");
    f.nameObjectName = QStringLiteral("stWLDW");
    return f;
}

// Appends the registers in menu order, so moving a block moves its menu entry. Each block fills
// its own local d and ends by copying it into the list; a setting made after that append would be
// lost. The helpers supply the common pattern, and the lines after Base() or Supplied() state
// where a register departs from it.
QList<RegisterDef> build()
{
    QList<RegisterDef> all;
    // The stop-sale and release notices, listed on the register pattern; their own dialog writes them.
    all << NoticeListDef(StopSaleNotice()) << NoticeListDef(ReleaseNotice());
    // Shared by the two staff registers that record a sex, so both offer the same choices. Their
    // default must be one of these two.
    const QStringList sexes{QStringLiteral("男"), QStringLiteral("女")};

    { // The rejection report: the purchasing editor writes its entries.
        // Fields, dates and checks are left empty, since the entries are not typed in through this
        // register's own dialog; the hook marks that.
        RegisterDef d = Base("QXJSBGD", "器械拒收报告单", "器械拒收报告单", "RQ1", "验收日期：");
        // Written out because Base() leaves the condition code alone. It equals the table name
        // here, but that is no rule: the health checks and the key maintenance register use a code
        // that differs from their table.
        d.conditionCode = QStringLiteral("GSP_QXJSBGD");
        d.hook = RegisterHook::OutsideEditor;
        d.columns = {C("BMMC", "部门")};
        // The braces above replace the whole column list, and the appends from here on add to it
        // in display order. The assignment therefore has to come first, in this register and in
        // the others built the same way.
        d.columns << DeviceColumns("型号规格", "注册证号", "生产企业");
        // In captions with a bar, the part before it is the department and the part after it the
        // item. The three departments each have an opinion, a signer and a date, numbered 1 to 3
        // in the column names: YJ1, QZ1 and RQ1 belong to the first.
        d.columns << QList<RegisterColumn>{C("GJQY", "购进企业"), C("JLDW", "单位"), C("SCPH", "生产批号"),
                                           Ds("YXQZ", "有效期"), N2("SL", "拒收数量"), C("JSYY", "拒收原因"),
                                           C("YJ1", "验收部门|处理意见"), C("QZ1", "验收部门|验收人"),
                                           Dd("RQ1", "验收部门|验收日期"), C("YJ2", "采购部门|处理意见"),
                                           C("QZ2", "采购部门|负责人"), Dd("RQ2", "采购部门|签字日期"),
                                           C("YJ3", "质管部门|处理意见"), C("QZ3", "质管部门|负责人"),
                                           Dd("RQ3", "质管部门|签字日期"), C("CZY", "操作员")};
        all << d;
    }
    { // Nonconforming devices.
        RegisterDef d = Base("BHGQXCLJL", "不合格器械处理记录", "不合格器械处理记录", "CLRQ", "处理日期：");
        d.conditionCode = QStringLiteral("GSP_BHGQXCLJL");
        d.columns = {C("BMMC", "部门")};
        d.columns << DeviceColumns("规格型号", "注册证号(备案凭证号)", "生产企业");
        d.columns << QList<RegisterColumn>{C("GHDW", "供货单位"), C("CPBZ", "产品包装"), C("JLDW", "单位"),
                                           N2("SL", "数量"), C("SCPH", "生产批号"), Ds("YXQZ", "有效期"),
                                           Dd("SCRQ", "生产日期"), Dd("GJRQ", "购进日期"), Dd("CLRQ", "处理日期"),
                                           C("CLYY", "处理原因"), C("CLYJ", "处理意见"), C("FZR", "负责人"),
                                           C("JBR", "经办人"), C("CZY", "操作员")};
        // PZWH has a box here but no list column. The dates are not among the fields; they go into
        // d.dates. The fields follow the layout of the dialog, so their order differs from that of
        // the list.
        d.fields = {DeviceCode(),          F("ZCZH", "注册证号"), F("SPMC", "器械名称"), F("CLMC", "材料名称"),
                    F("SCPH", "生产批号"), F("CPBZ", "产品包装"), F("XHGG", "规格型号"), F("JLDW", "单位"),
                    F("PZWH", "批准文号"), F("CLYJ", "处理意见"), F("FZR", "负责人"),   F("JBR", "经办人"),
                    F("SCCJ", "生产企业"), F("GHDW", "供货单位"), F("SL", "数量", K::Number),
                    F("CLYY", "处理原因")};
        // CLRQ, the last of these, is also the date column handed to Base(), so the date that is
        // entered here is the one the list's date range goes by.
        d.dates = {D("YXQZ", "有效期至"), D("SCRQ", "生产日期"), D("GJRQ", "购进日期"), D("CLRQ", "处理日期")};
        d.device = true;
        // In the blocks written out here, this is set exactly where the entry has both a unit box
        // (JLDW) and a quantity box (SL). The complaint and tracking registers have SL without
        // JLDW and leave it off.
        d.fill.unitAndOne = true;
        // Each pair names the register's column first and its counterpart second, the same order
        // as in RegisterDeviceColumns(). So CPBZ is paired with BZGG and GHDW with GHSMC, in
        // addition to the six common device columns. Swapping a pair would reverse its meaning.
        d.fill.extra = {{QStringLiteral("PZWH"), QStringLiteral("PZWH")},
                        {QStringLiteral("CPBZ"), QStringLiteral("BZGG")},
                        {QStringLiteral("GHDW"), QStringLiteral("GHSMC")}};
        d.fill.noneText = QStringLiteral("无符合条件的药品！");
        // SPBM and SPMC are both required because the name has its own box and can be empty even
        // when a code is present. SL uses NonZero, as a record about 0 pieces says nothing.
        d.checks = {Dept(d), Req("SPBM", "器械编码"), Req("SPMC", "器械名称"), NonZero("SL", "数量")};
        all << d;
    }
    { // The write-off approval, signed by the person in charge.
        RegisterDef d = Base("BHGQXBSSPB", "不合格器械报损审批表", "不合格器械报损审批表", "BGRQ", "报损日期：");
        d.hook = RegisterHook::SignOffLock;
        d.columns = {C("BMMC", "部门"),    Dd("BGRQ", "报损日期"),  N2("BSZS", "报损总数"), N2("BSZE", "报损总额"),
                     C("BSYY", "报损原因"), C("BGYYJ", "保管员意见"), C("ZGYYJ", "质管员意见"), C("FZR", "负责人"),
                     C("CZY", "操作员")};
        // The five boxes that describe the write-off carry the lock mark and the signature does
        // not, which fits the SignOffLock hook set above. A field added to this register needs a
        // decision on which side it belongs. FZR must stay last, because the next statement
        // reaches it by position.
        d.fields = {Locked(F("BSZS", "报损总数", K::Number)), Locked(F("BSZE", "报损总额", K::Number)),
                    Locked(F("BSYY", "报损原因")),            Locked(F("BGYYJ", "保管员意见")),
                    Locked(F("ZGYYJ", "质管员意见")),         F("FZR", "负责人", K::Signature)};
        // Attaches the post to the signature field through last(). A field appended after FZR
        // would receive the post in its place.
        d.fields.last().post = QStringLiteral("负责人");
        d.dates = {D("BGRQ", "报损日期")};
        // The report date belongs to the locked part too. Locked() takes a RegisterField, so the
        // mark on a date is set directly.
        d.dates.first().lockMark = true;
        // Both totals have to be other than 0. The signature has no check, so these rules accept
        // an entry that has not been signed yet.
        d.checks = {Dept(d), NonZero("BSZS", "报损总数"), NonZero("BSZE", "报损总额")};
        d.filters = {MakeRegisterFilter(QStringLiteral("FZR"), QStringLiteral("负责人"), RegisterFilterKind::Contains)};
        all << d;
    }
    { // Destruction of scrapped devices.
        // List and dialog are captioned differently here, which is what the two caption parameters
        // of Base() are for.
        RegisterDef d = Base("BFQXXHB", "报废器械销毁表", "报废器械销毁表基本信息", "XHRQ", "销毁日期：");
        d.conditionCode = QStringLiteral("GSP_BFQXXHB");
        d.columns = {C("BMMC", "部门")};
        d.columns << DeviceColumns("型号规格", "注册证号", "生产厂家");
        d.columns << QList<RegisterColumn>{C("SCPH", "生产批号"), Ds("YXQZ", "有效期"), C("JLDW", "单位"),
                                           N2("SL", "数量"), C("XHFS", "销毁方式"), Dd("XHRQ", "销毁日期"),
                                           C("XHDD", "销毁地点"), C("XHRY", "销毁人员"), C("JDRY", "监督人员"),
                                           C("CZY", "操作员")};
        // XHFS is of the Remembered kind rather than a fixed list: the ways of destruction are not
        // laid down in the catalogue, whereas the settlement modes of the next register are.
        d.fields = {DeviceCode(),          F("ZCZH", "注册证号"), F("SPMC", "器械名称"), F("CLMC", "材料名称"),
                    F("SCPH", "生产批号"), F("JLDW", "单位"),     F("XHGG", "型号规格"),
                    F("SL", "数量", K::Number), F("SCCJ", "生产厂家"), F("XHDD", "销毁地点"),
                    F("XHRY", "销毁人员"), F("JDRY", "监督人员"), F("XHFS", "销毁方式", K::Remembered)};
        d.dates = {D("YXQZ", "有效期至"), D("XHRQ", "销毁日期")};
        d.device = true;
        d.fill.unitAndOne = true;
        d.checks = {Dept(d), Req("SPBM", "器械编码"), Req("SPMC", "器械名称"), NonZero("SL", "数量")};
        all << d;
    }
    { // Expired devices taken back.
        RegisterDef d = Base("GQQXHSDJB", "过期器械回收登记表", "过期器械回收登记", "HSRQ", "回收日期：");
        d.conditionCode = QStringLiteral("GSP_GQQXHSDJB");
        // The date leads the list and uses the slashed mask, so it looks the same as the expiry
        // date further along the row.
        d.columns = {Ds("HSRQ", "回收日期"), C("BMMC", "部门")};
        d.columns << DeviceColumns("规格型号", "注册证号(备案凭证号)", "生产企业");
        d.columns << QList<RegisterColumn>{C("SCPH", "生产批号"), Ds("YXQZ", "有效期"), C("JLDW", "单位"),
                                           N2("SL", "数量"), C("ZSFS", "折算方式"), C("JBR", "经办人"),
                                           C("BZ", "备注"), C("CZY", "操作员")};
        // The empty string that ends the choices of ZSFS gives the user a blank entry to pick, so
        // the settlement mode can be left open. It has no check for the same reason.
        d.fields = {DeviceCode(),          F("ZCZH", "注册证号"), F("SPMC", "器械名称"), F("CLMC", "材料名称"),
                    F("SCPH", "生产批号"), F("JLDW", "单位"),     F("XHGG", "规格型号"),
                    F("SL", "数量", K::Number), F("SCCJ", "生产企业"), F("JBR", "经办人"),
                    F("ZSFS", "折算方式", K::FixedList, {QStringLiteral("现金结算"), QStringLiteral("药品兑换"), QString()}),
                    F("BZ", "备注")};
        d.dates = {D("YXQZ", "有效期至"), D("HSRQ", "回收日期")};
        d.device = true;
        d.fill.unitAndOne = true;
        d.checks = {Dept(d), Req("SPBM", "器械编码"), Req("SPMC", "器械名称"), NonZero("SL", "数量")};
        all << d;
    }
    // Recalls and retrievals differ in their words and one column.
    for (int retrieval = 0; retrieval < 2; ++retrieval) {
        // The first pass yields the recall and the second the retrieval, which sets their order in
        // the menu. A change to the shared lines below affects both registers.
        const bool r = retrieval == 1;
        // Both use the date column ZHRQ, and further down both use ZHYY for the reason. Just the
        // captions change, so the same column name means a recall date in one table and a
        // retrieval date in the other.
        RegisterDef d = r ? Base("QXZHJL2", "器械追回记录", "器械追回记录登记", "ZHRQ", "追回日期：")
                          : Base("QXZHJL", "器械召回记录", "器械召回记录登记", "ZHRQ", "召回日期：");
        // Derived from the code that Base() has just stored, so it comes out as GSP_QXZHJL on the
        // first pass and GSP_QXZHJL2 on the second.
        d.conditionCode = QStringLiteral("GSP_") + d.code;
        const char *dateCaption = r ? "追回日期" : "召回日期";
        const char *qty = r ? "追回数量" : "召回数量";
        // The one column that differs: the buyer is kept in DWMC for a retrieval, the recalling
        // company in ZHQY for a recall. List, field and check below take it from this variable,
        // which keeps the three in step.
        const char *party = r ? "DWMC" : "ZHQY";
        const char *partyCaption = r ? "购买人" : "召回企业";
        const char *reason = r ? "追回原因" : "召回原因";
        d.columns = {Ds("ZHRQ", dateCaption), C("BMMC", "部门")};
        d.columns << DeviceColumns("规格型号", "注册证号(备案凭证号)", "生产企业");
        d.columns << QList<RegisterColumn>{C("SCPH", "生产批号"), Ds("YXQZ", "有效期"), C("JLDW", "单位"),
                                           N2("SL", qty), C(party, partyCaption), C("ZHYY", reason),
                                           C("CZY", "操作员")};
        d.fields = {DeviceCode(),          F("ZCZH", "注册证号"), F("SPMC", "器械名称"), F("CLMC", "材料名称"),
                    F("SCPH", "生产批号"), F("JLDW", "单位"),     F("XHGG", "型号规格"),
                    F("SL", qty, K::Number), F("SCCJ", "生产企业"), F(party, partyCaption), F("ZHYY", reason)};
        d.dates = {D("YXQZ", "有效期至"), D("ZHRQ", dateCaption)};
        d.device = true;
        d.fill.unitAndOne = true;
        // Stricter than the registers above: specification, material, registration number, party
        // and reason must be filled as well. Batch number, unit and manufacturer are the boxes
        // left without a check.
        d.checks = {Dept(d),
                    Req("SPBM", "器械编码"),
                    Req("SPMC", "器械名称"),
                    Req("XHGG", "型号规格"),
                    Req("CLMC", "材料名称"),
                    Req("ZCZH", "注册证号"),
                    NonZero("SL", qty),
                    Req(party, partyCaption),
                    Req("ZHYY", reason)};
        all << d;
    }
    { // After-sales service.
        RegisterDef d = Base("QXSHFWJL", "器械售后服务记录", "器械售后服务记录", "RQ", "日期范围：");
        d.conditionCode = QStringLiteral("GSP_QXSHFWJL");
        d.columns = {C("BMMC", "部门"), Ds("RQ", "售后日期")};
        d.columns << DeviceColumns("规格型号", "注册证号(备案凭证号)", "生产企业");
        // GMRQ uses the plain column helper although it holds a time of purchase, so its text is
        // shown without a date mask. It is a plain edit box below as well and does not appear in
        // d.dates.
        d.columns << QList<RegisterColumn>{C("SCPH", "生产批号"), C("ZLZK", "质量状况"), C("CLJG", "处理结果"),
                                           C("GHF", "购货方"),    C("GMRQ", "购买时间"), C("LXR", "联系人"),
                                           C("LXFS", "联系方式"), C("JBR", "经办人"),    C("CZY", "操作员")};
        d.fields = {DeviceCode(),          F("ZCZH", "注册证号"), F("SPMC", "器械名称"), F("CLMC", "材料名称"),
                    F("CLJG", "处理结果"), F("ZLZK", "质量状况"), F("XHGG", "规格型号"), F("SCCJ", "生产企业"),
                    F("LXR", "联系人"),    F("LXFS", "联系方式"), F("JBR", "经办人"),    F("GHF", "购货方"),
                    F("GMRQ", "购买日期")};
        // The service date is the one real date of this register, and there is no expiry date as
        // in the disposal registers above.
        d.dates = {D("RQ", "售后日期")};
        d.device = true;
        // Condition and outcome (ZLZK, CLJG) and the buyer are required, while contact person,
        // contact details, handler and time of purchase may stay empty.
        d.checks = {Dept(d),
                    Req("SPBM", "器械编码"),
                    Req("SPMC", "器械名称"),
                    Req("XHGG", "型号规格"),
                    Req("CLMC", "材料名称"),
                    Req("ZCZH", "注册证号"),
                    Req("ZLZK", "质量状况"),
                    Req("CLJG", "处理结果"),
                    Req("GHF", "购货方")};
        all << d;
    }
    { // Quality complaints.
        RegisterDef d = Base("QXZLTSCLJL", "器械质量投诉处理记录", "器械质量投诉处理记录", "RQ", "投诉日期：");
        d.conditionCode = QStringLiteral("GSP_QXZLTSCLJL");
        d.columns = {C("BMMC", "部门"), Ds("RQ", "投诉日期")};
        d.columns << DeviceColumns("规格型号", "注册证号(备案凭证号)", "生产企业");
        d.columns << QList<RegisterColumn>{N2("SL", "数量"),         C("TSRXM", "投诉方姓名"), C("TSRDW", "投诉方单位"),
                                           C("TSRDH", "电话"),       C("TSNR", "投诉内容"),    C("ZGBYJ", "质量部意见"),
                                           C("ZGBFZR", "质管部负责人"), C("CZY", "操作员")};
        // SL is a number box, but it has no NonZero check in this register, because a complaint
        // may be recorded without a quantity. The same holds for the tracking register that
        // follows.
        d.fields = {DeviceCode(),            F("ZCZH", "注册证号"),       F("SPMC", "器械名称"),
                    F("CLMC", "材料名称"),   F("ZGBYJ", "质量部意见"),    F("TSNR", "投诉内容"),
                    F("XHGG", "规格型号"),   F("SCCJ", "生产企业"),       F("ZGBFZR", "质管部负责人"),
                    F("TSRXM", "投诉方姓名"), F("TSRDW", "投诉方单位"),   F("TSRDH", "电话"),
                    F("SL", "数量", K::Number)};
        d.dates = {D("RQ", "投诉日期")};
        d.device = true;
        // The complaint must name the person, the unit, the content and the quality department's
        // opinion. Phone number and head of quality are optional as far as these checks go.
        d.checks = {Dept(d),
                    Req("SPBM", "器械编码"),
                    Req("SPMC", "器械名称"),
                    Req("XHGG", "型号规格"),
                    Req("CLMC", "材料名称"),
                    Req("ZCZH", "注册证号"),
                    Req("TSRXM", "投诉方姓名"),
                    Req("TSRDW", "投诉方单位"),
                    Req("TSNR", "投诉内容"),
                    Req("ZGBYJ", "质量部意见")};
        all << d;
    }
    { // Quality tracking and feedback.
        RegisterDef d = Base("QXZLGZJL", "器械质量跟踪及信息反馈记录", "器械质量跟踪及信息反馈记录", "RQ", "回访日期：");
        d.conditionCode = QStringLiteral("GSP_QXZLGZJL");
        // Base() leaves this at its default; it is switched off here although the register does
        // have a department column and a department check.
        d.deptVariable = false;
        d.columns = {C("BMMC", "部门"), Ds("RQ", "回访日期")};
        d.columns << DeviceColumns("规格型号", "注册证号(备案凭证号)", "生产企业");
        d.columns << QList<RegisterColumn>{N2("SL", "数量"),    C("YHMC", "用户名称"), C("FYQK", "反映情况"),
                                           C("JJFF", "解决方法"), C("CLJG", "处理结果"), C("ZGY", "质管员"),
                                           C("SFR", "随访人"),   C("CZY", "操作员")};
        d.fields = {DeviceCode(),          F("ZCZH", "注册证号"), F("SPMC", "器械名称"), F("CLMC", "材料名称"),
                    F("FYQK", "反映情况"), F("YHMC", "用户名称"), F("XHGG", "规格型号"), F("SCCJ", "生产企业"),
                    F("ZGY", "质管员"),    F("SFR", "随访人"),    F("JJFF", "解决方法"), F("CLJG", "处理结果"),
                    F("SL", "数量", K::Number)};
        d.dates = {D("RQ", "回访日期")};
        d.device = true;
        // What the user reported, the solution and the result are all required, so an entry is
        // meant to be complete when it is saved. The names of the quality officer and the visitor
        // are not checked.
        d.checks = {Dept(d),
                    Req("SPBM", "器械编码"),
                    Req("SPMC", "器械名称"),
                    Req("XHGG", "型号规格"),
                    Req("CLMC", "材料名称"),
                    Req("ZCZH", "注册证号"),
                    Req("YHMC", "用户名称"),
                    Req("FYQK", "反映情况"),
                    Req("JJFF", "解决方法"),
                    Req("CLJG", "处理结果")};
        all << d;
    }
    { // Adverse events: no department.
        RegisterDef d = Base("QXBLSJBGJL", "器械不良事件报告", "器械不良事件报告记录", "FSRQ", "发生日期：");
        // With no department in this register, the BMMC column and the Dept() check are left out
        // too. The three have to agree: a Dept() check here would ask for a choice the register
        // does not offer.
        d.deptMode = RegisterDeptMode::None;
        d.deptVariable = false;
        d.columns = {Dd("FSRQ", "发生日期"), C("FSDW", "发生单位"),         C("FSGC", "发生过程及内容"),
                     C("FSYY", "发生原因"),  C("ZRR", "责任人"),            C("SSHG", "造成的损失或后果"),
                     C("CQCS", "采取措施"),  C("YJ1", "部门处理意见"),      C("YJ2", "质管部处理意见"),
                     C("YJ3", "总经理意见"), Dd("JLRQ", "记录日期"),        C("JLR", "记录人"),
                     C("CZY", "操作员")};
        // The long texts are MultiLine; the three opinions are single-line boxes, although they
        // stand among them on the form.
        d.fields = {F("FSDW", "发生单位"),         F("FSGC", "发生过程及内容", K::MultiLine),
                    F("FSYY", "发生原因", K::MultiLine), F("JLR", "记录人"),
                    F("SSHG", "造成的损失或后果", K::MultiLine), F("CQCS", "采取措施", K::MultiLine),
                    F("YJ1", "部门处理意见"),      F("YJ2", "质管部处理意见"),
                    F("YJ3", "总经理意见"),        F("ZRR", "责任人")};
        d.dates = {D("FSRQ", "发生日期"), D("JLRQ", "记录日期")};
        // Every field of this register is required except JLR, the person who recorded the event.
        d.checks = {Req("FSDW", "发生单位"),         Req("FSGC", "发生过程及内容"), Req("FSYY", "发生原因"),
                    Req("ZRR", "责任人"),            Req("SSHG", "造成的损失或后果"), Req("CQCS", "采取措施"),
                    Req("YJ1", "部门处理意见"),      Req("YJ2", "质管部处理意见"), Req("YJ3", "总经理意见")};
        all << d;
    }
    { // Quality accidents: no operator column.
        RegisterDef d = Base("QXZLSGDCCLBGJL", "器械质量事故调查处理报告记录", "器械质量事故调查处理报告记录", "BGRQ",
                             "报告日期：");
        // Cleared after Base(), so that no operator is assumed for this table; the column list
        // below accordingly has no CZY.
        d.operatorColumn.clear();
        d.deptVariable = false;
        // Written out instead of using DeviceColumns(), because this list shows no registration
        // number and places the batch and production date next to the device. SCRQ is plain text
        // here, while the register of nonconforming devices treats it as a date.
        d.columns = {C("BMMC", "部门"),          C("SPBM", "器械编码"),       C("SPMC", "器械名称"),
                     C("XHGG", "规格型号"),      C("CLMC", "材料名称"),       C("SCCJ", "生产企业"),
                     C("SCPH", "生产批号"),      C("SCRQ", "生产日期"),       C("TSDW", "使用(投诉)单位"),
                     C("TSDWLXRDH", "联系人及电话"), C("GHF", "供货方"),       C("GHFLXRDH", "供货联系人及电话"),
                     C("ZLSGMS", "质量事故描述"), C("BGR", "报告人"),          Dd("BGRQ", "报告日期"),
                     C("SGYY", "事件原因"),      C("DCBM", "调查部门"),       Dd("DCRQ", "调查日期"),
                     C("ZGCS", "整改措施"),      C("ZGBM", "整改部门"),       Dd("ZGRQ", "整改日期"),
                     C("PZYJ", "批准意见"),      C("PZR", "批准人"),          Dd("PZRQ", "批准日期")};
        d.fields = {DeviceCode(),
                    F("SPMC", "器械名称"),
                    F("XHGG", "型号规格"),
                    F("SCCJ", "生产企业"),
                    F("SCPH", "生产批号"),
                    F("SCRQ", "生产日期"),
                    F("TSDW", "使用(投诉)单位"),
                    F("TSDWLXRDH", "联系人及电话"),
                    F("GHF", "供货方"),
                    F("GHFLXRDH", "供货联系人及电话"),
                    F("BGR", "报告人"),
                    F("DCBM", "调查部门"),
                    F("ZGBM", "整改部门"),
                    F("PZR", "批准人"),
                    F("ZLSGMS", "质量事故描述", K::MultiLine),
                    F("SGYY", "事件原因", K::MultiLine),
                    F("ZGCS", "整改措施", K::MultiLine),
                    F("PZYJ", "批准意见", K::MultiLine)};
        // One date for each stage of the case: report, investigation, correction and approval. The
        // report date is the one the list filters by.
        d.dates = {D("BGRQ", "报告日期"), D("DCRQ", "调查日期"), D("ZGRQ", "整改日期"), D("PZRQ", "批准日期")};
        d.device = true;
        // The checks cover the device, its manufacturer and batch, and the complaining unit with
        // its contact. Cause, measures and approval are unchecked, so a report can be entered
        // before the later stages are known.
        d.checks = {Dept(d),
                    Req("SPBM", "器械编码"),
                    Req("SPMC", "器械名称"),
                    Req("XHGG", "型号规格"),
                    Req("SCCJ", "生产企业"),
                    Req("SCPH", "生产批号"),
                    Req("TSDW", "使用(投诉)单位"),
                    Req("TSDWLXRDH", "联系人及电话")};
        all << d;
    }
    { // The personal health file: one named person, the health-check dialog.
        RegisterDef d = Base("YGJKDA", "企业员工个人健康档案", "员工健康检查记录", "JCRQ", "检查日期：");
        // Replaces the table name derived from the code. The file reads the same table as the
        // staff health checks below, so a change to that table's columns concerns both registers.
        d.table = QStringLiteral("GSP_YGJKJCJL");
        d.deptMode = RegisterDeptMode::ScopeOnly;
        d.deptVariable = false;
        d.editAccel = QStringLiteral("E");
        d.orderColumn = QStringLiteral("JCRQ");
        d.hook = RegisterHook::PersonalFile;
        // Refers to the code of the next register, whose fields, dates and checks serve for
        // editing; none are declared here. The text must stay equal to that register's code.
        d.editorOf = QStringLiteral("YGJKJC");
        // The name is not a column, since the list shows one person at a time, chosen by the
        // filter below.
        d.columns = {Dd("JCRQ", "检查日期"), C("JCXM", "检查项目"),     C("JCJG", "检查机构"), C("JCJL", "检查结果"),
                     C("CQCS", "采取措施"),  C("XCTJSJ", "下次体检时间"), C("BZ", "备注")};
        // Unlike the other name filters in the catalogue, this one passes the two further
        // arguments of MakeRegisterFilter, the second being the object name of its box.
        d.filters = {MakeRegisterFilter(QStringLiteral("XM"), QStringLiteral("姓名"), RegisterFilterKind::Equals, true,
                                         QStringLiteral("Edit1"))};
        all << d;
    }
    { // Staff health checks.
        RegisterDef d = Base("YGJKJC", "企业员工健康检查汇总表", "员工健康检查记录", "JCRQ", "检查日期：");
        // Menu item, table and print code all depart from what Base() derived. The code itself
        // stays YGJKJC, because the personal file refers to it through editorOf.
        d.menuItem = QStringLiteral("GSP_YGJKJCHZB");
        d.table = QStringLiteral("GSP_YGJKJCJL");
        d.printCode = QStringLiteral("YGJKJCJL");
        d.conditionCode = QStringLiteral("GSP_YGJKJC");
        d.deptMode = RegisterDeptMode::NoSections;
        d.deptVariableUntrimmed = true;
        d.editAccel = QStringLiteral("E");
        d.columns = {C("BMMC", "部门"),     C("XM", "姓名"),       C("XB", "性别"),     C("NL", "年龄"),
                     Dd("JCRQ", "检查日期"), C("GWZW", "岗位职务"), C("JCXM", "检查项目"), C("JCJG", "检查机构"),
                     C("JCJL", "检查结果"), C("CQCS", "采取措施"), C("XCTJSJ", "下次体检时间"), C("CZY", "操作员"),
                     C("BZ", "备注")};
        // The age is a plain edit box, not a Number, and the next check-up is free text as well,
        // so neither gets numeric or date handling. The Remembered boxes are those whose wording
        // tends to recur from one employee to the next.
        d.fields = {F("XM", "姓名"),
                    F("XB", "性别", K::ChoiceOnly, sexes),
                    F("NL", "年龄"),
                    F("GWZW", "岗位职务", K::Remembered),
                    F("JCXM", "检查项目", K::Remembered),
                    F("JCJG", "检查机构", K::Remembered),
                    F("JCJL", "检查结果"),
                    F("CQCS", "采取措施"),
                    F("XCTJSJ", "下次体检时间"),
                    F("BZ", "备注")};
        d.dates = {D("JCRQ", "检查日期")};
        // Presets a new entry. The value has to match one of the sexes exactly, since XB is a
        // ChoiceOnly field.
        d.defaults = {{QStringLiteral("XB"), QStringLiteral("男")}};
        d.checks = {Dept(d), Req("XM", "姓名")};
        all << d;
    }
    { // Staff training plans.
        RegisterDef d = Base("YGPXJHYLB", "员工培训计划一览表", "员工培训计划一览表", "PXSJ", "培训时间：");
        d.deptMode = RegisterDeptMode::NoSections;
        d.deptVariableUntrimmed = true;
        d.editAccel = QStringLiteral("E");
        d.columns = {C("BMMC", "部门"), C("PXNR", "培训内容"), C("PXFS", "培训方式"), Dd("PXSJ", "培训时间"),
                     C("PXDX", "培训对象"), C("SKR", "授课人"), C("KHFS", "考核方式"), C("BZ", "备注"),
                     C("CZY", "操作员")};
        // The way of assessment is picked from two fixed entries, with no blank one among them. It
        // has no check, so leaving it unset is accepted.
        d.fields = {F("PXNR", "培训内容"), F("PXFS", "培训方式"), F("PXDX", "培训对象"), F("SKR", "授课人"),
                    F("KHFS", "考核方式", K::FixedList, {QStringLiteral("口试"), QStringLiteral("面试")}),
                    F("BZ", "备注")};
        d.dates = {D("PXSJ", "培训时间")};
        d.checks = {Dept(d), Req("PXNR", "培训内容")};
        all << d;
    }
    { // Staff training records.
        RegisterDef d = Base("YGPXJL", "员工培训记录", "员工培训记录", "PXSJ", "培训时间：");
        d.deptMode = RegisterDeptMode::NoSections;
        d.deptVariableUntrimmed = true;
        d.editAccel = QStringLiteral("E");
        d.columns = {C("BMMC", "部门"),    C("XM", "姓名"),      C("XB", "性别"),       C("NL", "年龄"),
                     C("JSZC", "技术职称"), C("KSCJ", "考试成绩"), C("SKR", "授课人"),   C("PXXS", "培训形式"),
                     C("PXNR", "培训内容"), Dd("PXSJ", "培训时间"), C("PXDW", "培训单位"), C("CZY", "操作员")};
        // The exam result is a plain edit box, which leaves room for grades in words as well as
        // marks.
        d.fields = {F("XM", "姓名"),       F("XB", "性别", K::ChoiceOnly, sexes), F("NL", "年龄"),
                    F("JSZC", "技术职称"), F("KSCJ", "考试成绩"), F("SKR", "授课人"), F("PXXS", "培训形式"),
                    F("PXNR", "培训内容"), F("PXDW", "培训单位")};
        d.dates = {D("PXSJ", "培训时间")};
        d.defaults = {{QStringLiteral("XB"), QStringLiteral("男")}};
        d.checks = {Dept(d), Req("XM", "姓名")};
        // Equals, where the register of the suppliers' people filters the same column name with
        // Contains.
        d.filters = {MakeRegisterFilter(QStringLiteral("XM"), QStringLiteral("姓名"), RegisterFilterKind::Equals)};
        all << d;
    }
    { // Inspections of the rules.
        RegisterDef d = Base("ZDJCKHJL", "制度检查考核记录", "制度检查考核记录", "KHRQ", "考核日期：");
        d.deptVariable = false;
        // The department is not listed although it is still checked below. KHBM is a different
        // thing: the department under inspection, typed or picked as an ordinary field.
        d.columns = {Dd("KHRQ", "考核日期"), C("ZDMC", "制度名称"),     C("KHRY", "考核人员"),
                     C("KHBM", "考核部门"),  C("ZXQK", "制度执行情况"), C("LSQK", "反馈措施落实情况"),
                     C("CZWT", "主要存在问题"), C("ZGCS", "整改措施"),  C("KHJL", "考核结论"),
                     C("CZY", "操作员")};
        d.fields = {F("ZDMC", "制度名称"),
                    F("KHRY", "考核人员"),
                    F("KHBM", "考核部门", K::Remembered),
                    F("ZXQK", "制度执行情况", K::MultiLine),
                    F("LSQK", "反馈措施落实情况", K::MultiLine),
                    F("CZWT", "主要存在问题", K::MultiLine),
                    F("ZGCS", "整改措施", K::MultiLine),
                    F("KHJL", "考核结论", K::MultiLine)};
        d.dates = {D("KHRQ", "考核日期")};
        // Apart from the department, just the name of the rule is required; findings and
        // conclusion can be added later.
        d.checks = {Dept(d), Req("ZDMC", "制度名称")};
        all << d;
    }
    { // Temperature and humidity readings.
        RegisterDef d = Base("WSDJLB", "温湿度记录表", "温湿度采集记录", "RecordTime", "采样日期：");
        // This table has column names of its own, so key, department, operator and order column
        // are all given explicitly. The department code must be set before the checks are built,
        // because Dept(d) copies it.
        d.key = QStringLiteral("Id");
        d.deptCode = QStringLiteral("HouseCode");
        d.deptName = QStringLiteral("HouseName");
        d.operatorColumn = QStringLiteral("Operator");
        // The time of day matters for a reading, so it shows up in three places that have to
        // agree: this flag, the mask of the RecordTime column and the first flag of the date
        // entry.
        d.dateHasTime = true;
        d.editAccel = QStringLiteral("E");
        d.orderColumn = QStringLiteral("RecordTime");
        d.hook = RegisterHook::Temperature;
        // RecordTime is written as a bare RegisterColumn, because none of the column helpers has a
        // mask with a time. In that mask NN stands in the place of the minutes, as MM is already
        // the month.
        d.columns = {C("HouseName", "部门"),     C("DeviceName", "监控区域"),
                     {QStringLiteral("RecordTime"), QStringLiteral("采样时间"), QStringLiteral("YYYY-MM-DD HH:NN:SS")},
                     N2("Temperature", "温度"), N2("Humid", "湿度"),     C("Measure", "处理措施"),
                     C("Recorder", "记录员"),   C("Operator", "操作员")};
        // The boxes carry explicit object names. Recorder must remain the last field, since the
        // post is attached to it by position just below.
        d.fields = {Named(F("DeviceName", "监控区域", K::DeptRemembered), "DBComboBox_JKQY"),
                    Named(F("Temperature", "温度", K::Number), "DBEdit_WD"),
                    Named(F("Humid", "湿度", K::Number), "DBEdit_SD"),
                    Named(F("Measure", "处理措施", K::FixedList,
                            {QStringLiteral("无"), QStringLiteral("通风"), QStringLiteral("排气"), QStringLiteral("吸湿"),
                             QStringLiteral("降温"), QStringLiteral("升温")}),
                          "DBComboBox_CLCS"),
                    Named(F("Recorder", "记录员", K::EmployeeList), "DBComboBox_JLY")};
        // Ties the employee list of the recorder to one post. The key maintenance register uses
        // the same post for its two people.
        d.fields.last().post = QStringLiteral("库管岗");
        // Spelled out because D() sets both flags to false and leaves the names empty. Here the
        // first flag is on and two pickers are named for the one column.
        d.dates = {{QStringLiteral("RecordTime"), QStringLiteral("采样时间"), true, false, QStringLiteral("DateTimePicker11"),
                    QStringLiteral("DateTimePicker12")}};
        // Temperature and humidity use Req and not NonZero: 0 is a valid reading, and a NonZero
        // check would refuse a measurement of 0 degrees.
        d.checks = {Dept(d),
                    Req("DeviceName", "监控区域"),
                    Req("Temperature", "温度"),
                    Req("Humid", "湿度"),
                    Req("Measure", "处理措施"),
                    Req("Recorder", "记录员")};
        all << d;
    }
    // Appends all the document registers in the order of their own list; they take their place in
    // the menu between the temperature readings and the supplier registers.
    all << DocumentRegisterDefs();
    { // The people who act for a supplier; audited in the list, editable all the same.
        RegisterDef d = Supplied("RYZZ", "GSP_GHFRYZZ", "供货方人员资质");
        // Supplied() leaves the operator column at its default, so it is cleared here; the list
        // below shows the reviewer instead. The product register that follows keeps its operator
        // column and lists it as CZY.
        d.operatorColumn.clear();
        d.audit = {QStringLiteral("SHR"), QStringLiteral("SHRQ")};
        // SHR and SHRQ are the audit columns named above. They appear in the list but not among
        // the fields, so editing an entry offers no box for them.
        d.columns = {C("DWBM", "供应商编码"), C("DWMC", "供应商名称"), C("XM", "人员姓名"),
                     C("ZW", "人员职务"),     C("SFZH", "身份证号"),   C("ZGZH", "资格证号"),
                     C("SQQY", "授权区域"),   C("SQQSRQ", "授权起始日期"), C("SQJSRQ", "授权结束日期"),
                     C("BAJSRQ", "备案结束日期"), C("SQR", "授权人"),   C("CXHSR", "查询核实人"),
                     C("HSRQ", "核实日期"),   C("HSBZ", "核实备注"),   C("SHR", "审核人"),
                     Dd("SHRQ", "审核日期")};
        // Authorised goods, personal remarks, special permissions and the scope control can be
        // edited here but have no list column. The start and end dates are plain text boxes, since
        // this register declares no d.dates.
        d.fields = {SupplierCode(),
                    F("XM", "人员姓名"),
                    F("ZW", "人员职务"),
                    F("SFZH", "身份证号"),
                    F("ZGZH", "资格证号"),
                    F("SQQY", "授权区域"),
                    F("SQSPFW", "授权商品范围", K::MultiLine),
                    F("SQQSRQ", "授权起始日期"),
                    F("SQJSRQ", "授权结束日期"),
                    F("BAJSRQ", "备案结束日期"),
                    F("SQR", "授 权 人"),
                    F("RYBZ", "人员备注"),
                    F("TSQXJYQ", "特殊器械经营权", K::MultiLine),
                    Button(F("QXJYFWKZ", "器械经营范围控制", K::ScopeMemo), "btChoice2"),
                    F("CXHSR", "查询核实人"),
                    F("HSRQ", "核实日期"),
                    F("HSBZ", "备      注")};
        // No Dept() check, as Supplied() sets the department mode to None. The supplier takes its
        // place as the required owner of the entry.
        d.checks = {Req("DWBM", "供应商"), Req("XM", "人员姓名")};
        d.filters = {SupplierFilter(RegisterFilterLookup::Partner), MakeRegisterFilter(S("XM"), S("姓名"), RegisterFilterKind::Contains)};
        all << d;
    }
    { // The devices each supplier supplies, with the supplier's salesman; duplicates allowed.
        RegisterDef d = Supplied("JYPZ", "GSP_GHFPZGL", "供货方品种管理");
        d.device = true;
        // PZWH has neither a box nor a list column in this register; it comes in with the device
        // through this pair.
        d.fill.extra = {{QStringLiteral("PZWH"), QStringLiteral("PZWH")}};
        d.columns = {C("DWBM", "供应商编码"), C("DWMC", "供应商名称"), C("GHRY", "业务员"),
                     C("SPBM", "商品编码"),   C("SPMC", "商品名称"),   C("XHGG", "规格型号"),
                     C("CLMC", "材料名称"),   C("ZCZH", "注册证号(备案凭证号)"), C("SCCJ", "生产企业"),
                     C("CZY", "维护人"),      C("BZ", "备注")};
        // The device code is built with F() instead of DeviceCode(), as it is labelled as goods
        // here and needs an object name. SupplierCode() comes first because the salesman box, of
        // the SupplierStaff kind, depends on a supplier.
        d.fields = {SupplierCode(),
                    Named(F("GHRY", "供方人员", K::SupplierStaff), "DBComboBox_GFRY"),
                    Named(F("SPBM", "商品编码", K::DeviceCode), "DBEdit_BM"),
                    F("SPMC", "商品名称"),
                    F("XHGG", "规格型号"),
                    F("CLMC", "材料名称"),
                    F("ZCZH", "注册证号"),
                    F("SCCJ", "生产企业"),
                    F("BZ", "备    注")};
        d.checks = {Req("DWBM", "供应商"), Req("SPBM", "商品编码"), Req("SPMC", "商品名称")};
        // MakeRegisterFilter covers column, caption and kind; lookup, button and name label are
        // added by hand. SupplierFilter() does the same for the partner.
        RegisterFilter device = MakeRegisterFilter(S("SPBM"), S("品种"), RegisterFilterKind::Equals);
        device.lookup = RegisterFilterLookup::Device;
        device.buttonName = QStringLiteral("btSPBM");
        device.nameObjectName = QStringLiteral("stSPMC");
        d.filters = {SupplierFilter(RegisterFilterLookup::PartnerInUse), device};
        all << d;
    }
    { // The devices of a department that need key maintenance, by hand or generated from BYFS.
        RegisterDef d = Base("ZDYHPZ", "重点养护品种", "重点养护品种", "QDRQ", "确定日期：");
        // Takes its name from the joined table BM_SP, not from the register's own table
        // GSP_ZDYHPZ, so it must not be derived from the code.
        d.conditionCode = QStringLiteral("GSP_BM_SP");
        // Links the register's SPBM to BM of the table BM_SP, the same pairing of code columns as
        // in RegisterDeviceColumns(). The inner list names the columns of BM_SP that are wanted,
        // among them BYFS.
        d.join = {QStringLiteral("BM_SP"), QStringLiteral("SPBM"), QStringLiteral("BM"),
                  {QStringLiteral("BM"), QStringLiteral("LB"), QStringLiteral("YSSX"), QStringLiteral("BYFS")}};
        d.columns = {C("BMMC", "部门"),     C("SPBM", "器械编码"), C("SPMC", "器械名称"),
                     C("XHGG", "规格型号"), C("CLMC", "材料名称"), C("ZCZH", "注册证号(备案凭证号)"),
                     C("SCCJ", "生产企业"), C("YXQX", "有效期限"), Dd("QDRQ", "确定日期"),
                     C("QDLY", "确定理由"), C("YHZD", "养护重点"), C("YHR", "养护人"),
                     C("SHR", "审核人"),    C("BZ", "备注"),       C("CZY", "操作员")};
        // Maintainer and reviewer are built ahead of the field list because each needs a post, and
        // neither stands last, so the last() shortcut used elsewhere would hit the remarks box.
        RegisterField maintainer = Named(F("YHR", "养护人", K::EmployeeList), "DBComboBox1");
        maintainer.post = QStringLiteral("库管岗");
        RegisterField reviewer = Named(F("SHR", "审核人", K::EmployeeList), "DBComboBox2");
        reviewer.post = QStringLiteral("库管岗");
        d.fields = {DeviceCode(),
                    F("SPMC", "器械名称"),
                    F("XHGG", "规格型号"),
                    F("CLMC", "材料名称"),
                    F("ZCZH", "注册证号"),
                    F("SCCJ", "生产企业"),
                    F("YXQX", "有效期限"),
                    Named(F("QDLY", "确定理由", K::FixedList,
                            {QStringLiteral("拆零"), QStringLiteral("易变质"), QStringLiteral("近效期"),
                             QStringLiteral("摆放时间较长")}),
                          "DBComboBox_QDLY"),
                    Named(F("YHZD", "养护重点"), "DBEdit_YHZD"),
                    maintainer,
                    reviewer,
                    F("BZ", "备注")};
        d.dates = {D("QDRQ", "确定日期")};
        d.dates.first().objectName = QStringLiteral("DateTimePicker1");
        d.device = true;
        // The validity period comes along with the device, so YXQX is filled in together with the
        // name and specification. The column has the same name on both sides.
        d.fill.extra = {{QStringLiteral("YXQX"), QStringLiteral("YXQX")}};
        // Reason and focus of the maintenance are required. Maintainer and reviewer are not, so an
        // entry may be made before the two are assigned.
        d.checks = {Dept(d), Req("SPBM", "器械编码"), Req("SPMC", "器械名称"), Req("QDLY", "确定理由"),
                    Req("YHZD", "养护重点")};
        // Holds, by position, the caption of the action, the question put to the user and the
        // function that does the work. The function is passed by name and not called, so nothing
        // is generated while the catalogue is being built.
        d.generation = {QStringLiteral("自动生成重点养护品种"),
                        QStringLiteral("您确信要根据器械资料中设置的【养护类型】自动生成重点养护品种吗?"),
                        GenerateKeyVarieties};
        all << d;
    }
    // The data-change request log and its approval window; the request editor writes them.
    all << ChangeLogDef() << ChangeApprovalDef();
    // The maintenance plans, listed as a register; their editor writes header and lines.
    all << MaintenancePlanListDef() << MaintenanceRecordListDef();
    return all;
}

} // namespace

// Builds the catalogue on the first call and returns the same list from then on. The local static
// is initialised once even if several threads arrive together, and the reference stays valid until
// the program ends. The list is const and shared by all callers; one that needs a variation has to
// work on a copy.
const QList<RegisterDef> &RegisterDefs()
{
    static const QList<RegisterDef> defs = build();
    return defs;
}

// Pairs each device column of a register with its column in the device data: the register's name
// first, then the source's. Code and name differ (SPBM from BM, SPMC from MC) and the other four
// are the same on both sides. Columns that just some registers take over are listed in their
// fill.extra, in the same order of names.
const QList<std::pair<QString, QString>> &RegisterDeviceColumns()
{
    static const QList<std::pair<QString, QString>> columns{
        {QStringLiteral("SPBM"), QStringLiteral("BM")},     {QStringLiteral("SPMC"), QStringLiteral("MC")},
        {QStringLiteral("XHGG"), QStringLiteral("XHGG")},   {QStringLiteral("CLMC"), QStringLiteral("CLMC")},
        {QStringLiteral("ZCZH"), QStringLiteral("ZCZH")},   {QStringLiteral("SCCJ"), QStringLiteral("SCCJ")}};
    return columns;
}

} // namespace meddesk
