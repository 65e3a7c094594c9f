/*
 * Builds the fixed descriptions of two card ledgers, equipment and measuring instruments:
 * captions, grid columns, input fields and the record kinds kept under each card. Each ledger has
 * an accessor that fills its view once from a ledger definition and then hands out the same
 * constant object. The views keep pointers into those definitions instead of copying them, so the
 * definitions must live as long as the views. CardLedgerViews() gathers both for callers that go
 * through the ledgers in turn.
 */
#include "ui/gsp/CardLedgerViews.h"

namespace meddesk {

namespace {

// Turns field and caption pairs into columns, keeping their order. Field names are plain ASCII, so
// Latin-1 is enough; captions are Chinese and come out garbled unless the literals are compiled as
// UTF-8.
QList<CardColumn> columnsOf(std::initializer_list<std::pair<const char *, const char *>> defs)
{
    QList<CardColumn> out;
    for (const auto &d : defs)
        out << CardColumn{QString::fromLatin1(d.first), QString::fromUtf8(d.second)};
    return out;
}

// Same conversion as columnsOf, but for the labelled inputs, whose captions carry their own colon
// and padding.
QList<CardField> fieldsOf(std::initializer_list<std::pair<const char *, const char *>> defs)
{
    QList<CardField> out;
    for (const auto &d : defs)
        out << CardField{QString::fromLatin1(d.first), QString::fromUtf8(d.second)};
    return out;
}

} // namespace

// Searches only the ledger's own columns, not those of its records, and compares case-sensitively.
// In the equipment view "SBMC" gives "设备名称", while "JLRQ", a column of the usage record alone,
// falls through.
QString CardLedgerView::captionOf(const QString &field) const
{
    for (const CardColumn &c : columns)
        if (c.field == field)
            return c.caption;
    // An unknown field yields its own name, so the caller still has something to show.
    return field;
}

const CardLedgerView &EquipmentLedgerView()
{
    // The lambda runs on the first call only; later calls return the same object, so references
    // and pointers to it stay valid until the program ends.
    static const CardLedgerView view = [] {
        const CardLedgerDef &def = EquipmentLedger();
        CardLedgerView v;
        v.def = &def;
        v.code = QStringLiteral("SBXX");
        v.printCode = QStringLiteral("SBTZ");
        v.caption = QStringLiteral("设备台账");
        v.dialogCaption = QStringLiteral("设备信息");
        v.deptLabel = QStringLiteral("部    门：");
        v.cardLabel = QStringLiteral("设备");
        v.cardBox = QStringLiteral("DBLookupComboboxEh_SB");
        v.cardBoxColumns = {QStringLiteral("SBBH"), QStringLiteral("SBMC"), QStringLiteral("XHGG"), QStringLiteral("SCCJ"),
                            QStringLiteral("PZDD")};
        // The box columns without the leading number SBBH, in the same order.
        v.cardShown = {QStringLiteral("SBMC"), QStringLiteral("XHGG"), QStringLiteral("SCCJ"), QStringLiteral("PZDD")};
        v.columns = columnsOf({{"BMMC", "部门"}, {"SBBH", "设备编号"}, {"SBMC", "设备名称"}, {"XHGG", "型号规格"},
                               {"SCCJ", "生产厂家"}, {"GZJG", "购置价格"}, {"GZRQ", "购置日期"}, {"QYRQ", "启用日期"},
                               {"PZDD", "配置地点"}, {"SBYT", "设备用途"}, {"SYZT", "使用状态"}, {"FZR", "负责人"},
                               {"CZY", "操作员"}, {"BZ", "备注"}});
        // BMMC and CZY are grid columns but have no input here; the department's caption is
        // deptLabel. Spaces inside short captions stretch them to the width of four characters.
        v.fields = fieldsOf({{"SBBH", "设备编号："}, {"SBMC", "设备名称："}, {"XHGG", "型号规格："}, {"SCCJ", "生产厂家："},
                             {"GZJG", "购置价格："}, {"GZRQ", "购置日期："}, {"QYRQ", "启用日期："}, {"PZDD", "配置地点："},
                             {"SBYT", "设备用途："}, {"FZR", "负 责 人："}, {"SYZT", "使用状态："}, {"BZ", "备    注："}});
        CardRecordView usage;
        // Records are tied to the definition by position: 0 is usage and 1 is repair, so
        // reordering the definition's records would pair these captions with the wrong one.
        usage.record = &def.records[0];
        usage.code = QStringLiteral("SBSYJL");
        usage.dateLabel = QStringLiteral("记录日期");
        usage.tabGrid = QStringLiteral("DBGridEh2");
        usage.popup = QStringLiteral("PopupMenu1");
        usage.tabColumns = columnsOf({{"JLRQ", "记录日期"}, {"KSSJ", "开始时间"}, {"TZSJ", "停止时间"}, {"SYYY", "使用原因"},
                                      {"YZQK", "运转情况"}, {"CZR", "操作人"}, {"BZ", "备注"}});
        // The seven tab columns plus the card's BMMC, SBBH, SBMC, XHGG, SCCJ and PZDD, and CZY,
        // which the tab leaves out: 14 in all.
        usage.listColumns = columnsOf({{"JLRQ", "记录日期"}, {"BMMC", "部门"}, {"SBBH", "设备编号"}, {"SBMC", "设备名称"},
                                       {"KSSJ", "开始时间"}, {"TZSJ", "停止时间"}, {"SYYY", "使用原因"}, {"YZQK", "运转情况"},
                                       {"CZR", "操作人"}, {"XHGG", "型号规格"}, {"SCCJ", "生产厂家"}, {"PZDD", "配置地点"},
                                       {"CZY", "操作员"}, {"BZ", "备注"}});
        // The date JLRQ is not among these fields; its caption is dateLabel.
        usage.fields = fieldsOf({{"SYYY", "使用原因："}, {"YZQK", "运转情况："}, {"CZR", "操 作 人："}, {"BZ", "备    注："}});
        CardRecordView repair;
        repair.record = &def.records[1];
        repair.code = QStringLiteral("SBJXWHJL");
        repair.dateLabel = QStringLiteral("维修日期");
        repair.tabGrid = QStringLiteral("DBGridEh3");
        repair.popup = QStringLiteral("PopupMenu2");
        repair.tabColumns = columnsOf({{"WXRQ", "维修日期"}, {"WXYY", "维修原因"}, {"WXNR", "维修内容"}, {"WXJG", "维修结果"},
                                       {"WXR", "维修人"}, {"FCR", "复查人"}, {"CZY", "操作员"}, {"BZ", "备注"}});
        repair.listColumns = columnsOf({{"WXRQ", "维修日期"}, {"BMMC", "部门"}, {"SBBH", "设备编号"}, {"SBMC", "设备名称"},
                                        {"WXYY", "维修原因"}, {"WXNR", "维修内容"}, {"WXJG", "维修结果"}, {"WXR", "维修人"},
                                        {"FCR", "复查人"}, {"XHGG", "型号规格"}, {"SCCJ", "生产厂家"}, {"PZDD", "配置地点"},
                                        {"CZY", "操作员"}, {"BZ", "备注"}});
        repair.fields = fieldsOf({{"WXYY", "维修原因："}, {"WXNR", "维修内容："}, {"WXJG", "维修结果："}, {"WXR", "维 修 人："},
                                  {"FCR", "复 查 人："}, {"BZ", "备    注："}});
        // Copies both records in the definition's order, so they must be complete by this point.
        v.records = {usage, repair};
        return v;
    }();
    return view;
}

const CardLedgerView &InstrumentLedgerView()
{
    static const CardLedgerView view = [] {
        const CardLedgerDef &def = InstrumentLedger();
        CardLedgerView v;
        v.def = &def;
        v.code = QStringLiteral("JLQJ");
        v.printCode = QStringLiteral("JLQJTZ");
        v.caption = QStringLiteral("计量器具台账");
        v.dialogCaption = QStringLiteral("计量器具");
        v.deptLabel = QStringLiteral("使用部门：");
        v.cardLabel = QStringLiteral("器具");
        v.cardBox = QStringLiteral("DBLookupComboboxEh_QJ");
        v.cardBoxColumns = {QStringLiteral("QJBH"), QStringLiteral("QJMC"), QStringLiteral("XHGG"), QStringLiteral("SCCJ")};
        v.cardShown = {QStringLiteral("QJMC"), QStringLiteral("XHGG"), QStringLiteral("SCCJ")};
        v.columns = columnsOf({{"BMMC", "部门"}, {"QJBH", "器具编号"}, {"QJMC", "器具名称"}, {"XHGG", "型号规格"},
                               {"SCCJ", "生产厂家"}, {"CLFW", "测量范围"}, {"FDZ", "分度值"}, {"ZQDDJ", "准确度等级"},
                               {"JDZQ", "检定周期"}, {"JDDW", "检定单位"}, {"CZY", "操作员"}});
        v.fields = fieldsOf({{"QJBH", "器具编号："}, {"QJMC", "器具名称："}, {"XHGG", "型号规格："}, {"SCCJ", "生产厂家："},
                             {"CLFW", "测量范围："}, {"FDZ", "分 度 值："}, {"ZQDDJ", "准确度等级："}, {"JDZQ", "检定周期："},
                             {"JDDW", "检定单位："}});
        // The only record kind of this ledger, so just index 0 of the definition is used.
        CardRecordView calibration;
        calibration.record = &def.records[0];
        calibration.code = QStringLiteral("JLQJJDJL");
        calibration.dateLabel = QStringLiteral("检定日期");
        // The equipment view's usage record has the same grid and menu names, so they are unique
        // only within one view.
        calibration.tabGrid = QStringLiteral("DBGridEh2");
        calibration.popup = QStringLiteral("PopupMenu1");
        calibration.tabColumns = columnsOf({{"JDRQ", "检定日期"}, {"YSJLH", "原始记录编号"}, {"JXJJ", "检修简介"},
                                            {"JXJL", "检修结论"}, {"JYY", "检验员"}, {"CZY", "操作员"}});
        calibration.listColumns = columnsOf({{"JDRQ", "检定日期"}, {"BMMC", "部门"}, {"QJBH", "器具编号"}, {"QJMC", "器具名称"},
                                             {"XHGG", "型号规格"}, {"SCCJ", "生产厂家"}, {"YSJLH", "原始记录编号"},
                                             {"JXJJ", "检修简介"}, {"JXJL", "检修结论"}, {"JYY", "检验员"}, {"CZY", "操作员"}});
        calibration.fields = fieldsOf({{"YSJLH", "原始记录编号："}, {"JXJJ", "检修简介："}, {"JXJL", "检修结论："},
                                       {"JYY", "检 验 员："}});
        v.records = {calibration};
        return v;
    }();
    return view;
}

// The list is new on each call, but its pointers lead to the shared static views, so callers must
// not delete them. The first call builds any view not yet used.
QList<const CardLedgerView *> CardLedgerViews()
{
    return {&EquipmentLedgerView(), &InstrumentLedgerView()};
}

} // namespace meddesk
