/*
 * Runs three approval sheets, for a supplier, a product and a customer, with shared functions
 * driven by one definition per sheet. A definition names the master and approval tables, checks,
 * sign-off steps, form boxes and list columns. LoadApproval reads a master row with its approval
 * into a record, or starts a new approval in memory; CheckApprovalRecord tests that record and
 * SaveApproval writes both tables in one transaction. Listing, counting and printing read the same
 * definition. CheckApprovalDefs compares the definitions with the catalogue, because their column
 * names are plain text that the compiler can't check.
 */
#include "gsp/Approvals.h"

#include "base/DateText.h"
#include "base/Decimal.h"
#include "context/LoginContext.h"
#include "gsp/Registers.h"
#include "services/LikeText.h"
#include "services/PagedList.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDateTime>

namespace meddesk {

namespace {

// Stands in an expiry column in place of a date. runChecks accepts it without a date test,
// NormalisedExpiry leaves it as it is, and NormaliseStoredExpiries excludes it from its query.
const QString kLongTerm = QStringLiteral("长期");

// An expiry text as a date: the system's date forms, and "yyyy-m-d" without padding.
QDate expiryDate(const QString &text)
{
    // A text that neither form can read gives an invalid QDate, which callers must test with
    // isValid() before comparing it: runChecks refuses such a text and NormalisedExpiry hands it
    // back.
    const QString t = text.trimmed();
    const QDateTime dt = ParseDateTime(t);
    if (dt.isValid())
        return dt.date();
    return QDate::fromString(t, QStringLiteral("yyyy-M-d"));
}

// onMaster picks the row the check reads: the master row when true, the approval row when false.
ApprovalCheck req(const char *column, const char *caption, bool onMaster = false)
{
    return {QString::fromLatin1(column), QString::fromUtf8(caption), ApprovalCheckKind::Required, onMaster};
}
ApprovalCheck expiry(const char *column, const char *caption, bool onMaster = false)
{
    return {QString::fromLatin1(column), QString::fromUtf8(caption), ApprovalCheckKind::Expiry, onMaster};
}
// The group is 0 for the main data, 1 for the certificates and 2 for the districts.
ApprovalBox box(const char *column, const char *label, int group = 0, ApprovalBoxKind kind = ApprovalBoxKind::Edit)
{
    ApprovalBox b;
    b.column = QString::fromLatin1(column);
    b.label = QString::fromUtf8(label);
    b.kind = kind;
    b.group = group;
    return b;
}
ApprovalBox masterBox(const char *column, const char *label, ApprovalBoxKind kind = ApprovalBoxKind::Edit)
{
    ApprovalBox b = box(column, label, 0, kind);
    b.onMaster = true;
    return b;
}

// Builds the four sign-off steps, of which only the first differs between sheets, so its role and
// post come from the caller. Step 2, for example, keeps its opinion in YJ2, its signer in SH2 and
// its date in RQ2.
SignOffDef slotsOf(const char *firstRole, const char *firstPost)
{
    SignOffDef d;
    d.dateAsText = true;
    const QString roles[] = {QString::fromUtf8(firstRole), QStringLiteral("质管员"), QStringLiteral("质量负责人"),
                             QStringLiteral("部门经理")};
    const QString posts[] = {QString::fromUtf8(firstPost), QStringLiteral("质管岗"), QStringLiteral("负责人"),
                             QStringLiteral("负责人")};
    // s counts from 1 because it is part of the column names, while the arrays start at 0. A fifth
    // step would need an entry in both arrays as well as YJ5, SH5 and RQ5 in the approval tables.
    for (int s = 1; s <= 4; ++s)
        d.steps.append({s, roles[s - 1], posts[s - 1], QStringLiteral("YJ%1").arg(s), QStringLiteral("SH%1").arg(s),
                        QStringLiteral("RQ%1").arg(s),
                        QStringLiteral("请先填写[") + roles[s - 1] + QStringLiteral("]意见！")});
    return d;
}

// The number is part of the column names ZHn, XQn and PICn1 to PICn5, so renumbering an entry
// would tie it to another certificate's stored data. Number 2 isn't used, and number 8 has no
// expiry.
const QList<Certificate> &partnerCertificates()
{
    static const QList<Certificate> list = {
        {1, QStringLiteral("医疗器械生产/经营许可证")}, {3, QStringLiteral("工商营业执照")},
        {4, QStringLiteral("税务登记证")},              {5, QStringLiteral("组织机构代码证")},
        {6, QStringLiteral("质量保证协议书")},          {7, QStringLiteral("法人授权委托书")},
        {8, QStringLiteral("备案凭证")},
    };
    return list;
}

// The certificate boxes and districts the two partner approvals share.
QList<ApprovalBox> certificateBoxes()
{
    QList<ApprovalBox> out;
    for (const Certificate &c : partnerCertificates()) {
        ApprovalBox number;
        number.column = QStringLiteral("ZH%1").arg(c.number);
        number.label = c.name + QStringLiteral("：");
        number.group = 1;
        out << number;
        if (c.number != 8) {
            ApprovalBox until;
            until.column = QStringLiteral("XQ%1").arg(c.number);
            until.label = QStringLiteral("有效期限：");
            until.group = 1;
            out << until;
        }
    }
    // These four are the codes and names of the districts and not certificate expiries, although
    // they share the XQ prefix. They are therefore absent from certificateExpiryColumns.
    out << box("XQ1BM", "编码：", 2) << box("XQ1MC", "名称：", 2) << box("XQ2BM", "编码：", 2)
        << box("XQ2MC", "名称：", 2);
    return out;
}

// On approval XQ1 and XQ3 to XQ7 must be filled and hold the long-term word or a date not before
// the working day. The caption shown in a refusal is the certificate's name with 效期 added.
QList<ApprovalCheck> certificateExpiryChecks()
{
    QList<ApprovalCheck> out;
    for (const Certificate &c : partnerCertificates())
        if (c.number != 8)
            out << ApprovalCheck{QStringLiteral("XQ%1").arg(c.number), c.name + QStringLiteral("效期"),
                                 ApprovalCheckKind::Expiry, false};
    return out;
}

// Written out by hand, so it must stay in step with partnerCertificates: a new certificate whose
// expiry is missing here would have its date checked but not rewritten in the stored form.
QStringList certificateExpiryColumns()
{
    return {QStringLiteral("XQ1"), QStringLiteral("XQ3"), QStringLiteral("XQ4"), QStringLiteral("XQ5"),
            QStringLiteral("XQ6"), QStringLiteral("XQ7")};
}

QList<ApprovalListColumn> signatureColumns(const SignOffDef &signOff)
{
    QList<ApprovalListColumn> out;
    for (const SignSlot &s : signOff.steps)
        out << ApprovalListColumn{s.signerColumn, QStringLiteral("签字|") + s.title};
    return out;
}

ApprovalDef partnerBase()
{
    ApprovalDef d;
    d.masterTable = QStringLiteral("BM_WLDW");
    d.key = QStringLiteral("DWBM");
    d.noMatchMessage = QStringLiteral("无符合条件的往来单位！");
    // LoadApproval selects just these columns of the master row, so a column used by a master-side
    // box, check, write or copy has to be in this list. DWLX is here for ApprovalTypeItems.
    d.masterColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DZ"), QStringLiteral("JYFW"),
                       QStringLiteral("DJRQ"), QStringLiteral("DWLX"), QStringLiteral("XKZH"), QStringLiteral("JP"),
                       QStringLiteral("DH"), QStringLiteral("LXR"), QStringLiteral("LB")};
    // Each pair names the target on the master row first and the source on the approval row
    // second: approving copies ZH1 into XKZH. The value reaches the database because both partner
    // sheets also list XKZH in masterWritten.
    d.copyOnApproval = {{QStringLiteral("XKZH"), QStringLiteral("ZH1")}};
    d.expiryColumns = certificateExpiryColumns();
    d.certificates = partnerCertificates();
    return d;
}

// The enterprise data both partner approvals hold, in their order: up to the registered capital,
// then `agent` (the salesman's boxes), the scope, the products and the reviews.
QList<ApprovalBox> partnerBoxes(const QList<ApprovalBox> &agent, const char *scopeLabel, const char *productsLabel,
                                const char *reviewLabel)
{
    QList<ApprovalBox> out = {masterBox("MC", "名称："), masterBox("DJRQ", "建档日期：", ApprovalBoxKind::ReadOnly),
                              box("ZD1", "邮    编："), masterBox("DZ", "地    址："), box("ZD2", "法人代表："),
                              box("ZD3", "身份证号："), box("ZD4", "生产/经营许可证发证机关："), box("ZD5", "发证日期："),
                              box("ZD6", "营业执照登记机关："), box("ZD7", "发证日期："), box("ZD8", "注册资金：")};
    out << agent;
    out << masterBox("JYFW", scopeLabel, ApprovalBoxKind::Memo) << box("ZD10", productsLabel, 0, ApprovalBoxKind::Memo)
        << box("ZD11", "依法经营情况：") << box("ZD14", "质量认证情况：") << box("ZD15", reviewLabel);
    out << certificateBoxes();
    return out;
}

// The legal representative's and the licences' checks both partner approvals run.
QList<ApprovalCheck> enterpriseChecks()
{
    return {req("ZD2", "法人代表"), req("ZD3", "身份证号(法人代表)"), req("ZD4", "生产/经营许可证发证机关"),
            req("ZD5", "发证日期"), req("ZD6", "营业执照登记机关"), req("ZD7", "发证日期"), req("ZD8", "注册资金")};
}

// Tests the record's typeIndex and reads no cell; QYLX only names the column in the refusal.
const ApprovalCheck kTypeChosen{QStringLiteral("QYLX"), QStringLiteral("企业类型"), ApprovalCheckKind::Chosen, false};

// The list columns of a partner approval: code, name, address, phone, `contact`, the signers.
void partnerList(ApprovalDef &d, const char *contact, const char *contactCaption)
{
    const QString c = QString::fromLatin1(contact);
    d.listColumns = {{QStringLiteral("DWBM"), QStringLiteral("企业编码"), false},
                     {QStringLiteral("DWMC"), QStringLiteral("企业名称")},
                     {QStringLiteral("DZ"), QStringLiteral("通讯地址")},
                     {QStringLiteral("DH"), QStringLiteral("联系电话")},
                     {c, QString::fromUtf8(contactCaption)}};
    // The signer columns are taken from d.signOff, so slotsOf must have filled it before this is
    // called.
    d.listColumns << signatureColumns(d.signOff);
    d.filterStarts = {QStringLiteral("DWBM")};
    d.filterContains = {QStringLiteral("DWMC"), QStringLiteral("JP"), QStringLiteral("DZ"), QStringLiteral("DH"), c};
}

// The salesman's data belong to the approval here, in ZD16 to ZD19. LXR and DH are therefore not
// in masterWritten, and saving a supplier leaves those two master columns alone.
ApprovalDef makeSupplier()
{
    ApprovalDef d = partnerBase();
    d.code = QStringLiteral("FirstEnterPrise");
    d.menuItem = QStringLiteral("GSP_FirstEnterPrise_List");
    d.caption = QStringLiteral("首营企业审批表");
    d.listCaption = QStringLiteral("首营企业审批记录");
    d.rightsKind = QStringLiteral("SYQYSPB");
    d.reportTitle = QStringLiteral("首营企业审批表");
    d.table = QStringLiteral("GSP_FirstEnterprise");
    d.chooseKind = QStringLiteral("GHS");
    d.treeKind = 1;
    d.treeRoot = QStringLiteral("供货商类别");
    d.codeLabel = QStringLiteral("供货单位：");
    d.emptyCodeMessage = QStringLiteral("请先选择供货单位！");
    d.defaultOpinion = QStringLiteral("经审核符合规定，可以列为合格供货单位。");
    d.signOff = slotsOf("采购员", "采购岗");
    d.masterWritten = {QStringLiteral("MC"), QStringLiteral("DZ"), QStringLiteral("JYFW"), QStringLiteral("XKZH")};
    // runChecks reports the first failing entry of one side, so the order here decides which
    // message the user sees first. Master entries are tested in a pass of their own before the
    // approval's, whatever their place in the list.
    d.checks = {req("MC", "供货单位(名称)", true), req("DZ", "地址", true), req("JYFW", "经营范围", true), kTypeChosen};
    d.checks << enterpriseChecks();
    d.checks << req("ZD16", "业务员姓名") << req("ZD18", "身份证号(业务员)") << req("ZD17", "联系电话")
             << req("ZD19", "上岗证号") << req("ZD10", "拟供产品") << req("ZD11", "依法经营情况")
             << req("ZD14", "质量认证情况") << req("ZD15", "供货能力审核");
    d.checks << certificateExpiryChecks();
    d.boxes = partnerBoxes({box("ZD16", "业务员姓名："), box("ZD17", "联系电话："), box("ZD18", "身份证号："),
                            box("ZD19", "上岗证号：")},
                           "生产/经营范围：", "拟供产品：", "供货能力审核：");
    partnerList(d, "ZD16", "业务员");
    return d;
}

// The salesman's name and phone are master data here: LXR and DH are read, checked and written
// back with the partner row. His identity and post certificate numbers stay on the approval, in
// ZD9 and ZD12.
ApprovalDef makeCustomer()
{
    ApprovalDef d = partnerBase();
    d.code = QStringLiteral("Customer");
    d.menuItem = QStringLiteral("GSP_Customer_List");
    d.caption = QStringLiteral("购货方资质审批表");
    d.listCaption = QStringLiteral("购货方资质审批记录");
    d.rightsKind = QStringLiteral("GHFZZSPB");
    d.reportTitle = QStringLiteral("购货方资质审批表");
    d.table = QStringLiteral("GSP_Customer");
    d.chooseKind = QStringLiteral("KH");
    d.treeKind = 2;
    d.treeRoot = QStringLiteral("客户类别");
    d.codeLabel = QStringLiteral("购货单位：");
    d.emptyCodeMessage = QStringLiteral("请先选择购货单位！");
    d.defaultOpinion = QStringLiteral("经审核符合规定，可以列为合格购货单位。");
    d.signOff = slotsOf("销售员", "销售岗");
    d.masterWritten = {QStringLiteral("MC"), QStringLiteral("DZ"), QStringLiteral("JYFW"), QStringLiteral("LXR"),
                       QStringLiteral("DH"), QStringLiteral("XKZH")};
    d.checks = {req("MC", "购货单位(名称)", true), req("DZ", "地址", true), req("JYFW", "经营范围", true),
                req("LXR", "业务员姓名", true), req("DH", "联系电话", true)};
    d.checks << enterpriseChecks();
    d.checks << kTypeChosen << req("ZD9", "身份证号(业务员)") << req("ZD12", "上岗证号") << req("ZD10", "拟购产品")
             << req("ZD11", "依法经营情况") << req("ZD14", "质量认证情况") << req("ZD15", "销售能力审核");
    d.checks << certificateExpiryChecks();
    d.boxes = partnerBoxes({masterBox("LXR", "业务员姓名："), masterBox("DH", "联系电话："), box("ZD9", "身份证号："),
                            box("ZD12", "上岗证号：")},
                           "经营范围：", "拟购产品：", "销售能力审核：");
    partnerList(d, "LXR", "联系人");
    return d;
}

// Doesn't start from partnerBase: the master is BM_SP, there is no enterprise type, and no
// certificates or copied columns are set. The one expiry, PWXQ, belongs to the device row.
ApprovalDef makeProduct()
{
    ApprovalDef d;
    d.code = QStringLiteral("FirstMedicine");
    d.menuItem = QStringLiteral("GSP_FirstMedicine_List");
    d.caption = QStringLiteral("首营品种审批表");
    d.listCaption = QStringLiteral("首营品种审批记录");
    d.rightsKind = QStringLiteral("SYPZSPB");
    d.reportTitle = QStringLiteral("首营品种审批表");
    d.masterTable = QStringLiteral("BM_SP");
    d.devices = true;
    d.table = QStringLiteral("GSP_FirstMedicine");
    d.key = QStringLiteral("SPBM");
    d.treeRoot = QStringLiteral("器械类别");
    d.codeLabel = QStringLiteral("产品名称：");
    d.emptyCodeMessage = QStringLiteral("请先选择产品！");
    d.noMatchMessage = QStringLiteral("无符合条件的器械！");
    d.defaultOpinion = QStringLiteral("经审核符合规定，可以列为合格经营品种。");
    d.enterpriseType = false;
    d.signOff = slotsOf("采购员", "采购岗");
    d.masterColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("XHGG"), QStringLiteral("JLDW"),
                       QStringLiteral("ZCZH"), QStringLiteral("SCCJ"), QStringLiteral("CCTJ"), QStringLiteral("PWXQ"),
                       QStringLiteral("JJ"), QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("CLMC"),
                       QStringLiteral("JP"), QStringLiteral("LB")};
    d.masterWritten = {QStringLiteral("MC"), QStringLiteral("XHGG"), QStringLiteral("JLDW"), QStringLiteral("ZCZH"),
                       QStringLiteral("SCCJ"), QStringLiteral("CCTJ"), QStringLiteral("PWXQ"), QStringLiteral("JJ"),
                       QStringLiteral("PFJ"), QStringLiteral("LSJ")};
    // SaveApproval then writes the approval row before the device row. Both share one transaction,
    // so the order decides which error shows first and not what is kept.
    d.masterFirst = false;
    // ZD7 is tested only for being filled, while PWXQ must also be an unexpired date or the
    // long-term word. ZD6 and ZD10 have boxes below but no check, so they may stay empty on
    // approval.
    d.checks = {req("MC", "产品名称", true), req("XHGG", "规格型号", true), req("JLDW", "计量单位", true),
                req("ZCZH", "注册证号", true), req("SCCJ", "生产单位", true), req("CCTJ", "储存条件", true),
                expiry("PWXQ", "批文效期", true), req("JJ", "进价", true), req("PFJ", "销价", true),
                req("LSJ", "牌价", true),
                req("ZD3", "联系电话"), req("ZD1", "认证情况"), req("ZD2", "厂址"), req("ZD5", "生产批号"),
                req("ZD7", "有效期至"), req("ZD8", "包装情况"), req("ZD9", "申请原因"), req("ZD4", "质量情况")};
    d.expiryColumns = {QStringLiteral("PWXQ")};
    // Built apart from the list because masterBox has no parameters for the items and the
    // keptWhenApproved flag.
    ApprovalBox storage = masterBox("CCTJ", "储存条件：", ApprovalBoxKind::Choice);
    storage.items = {QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"), QStringLiteral("冷冻")};
    storage.keptWhenApproved = true;
    d.boxes = {masterBox("MC", "名称："), masterBox("XHGG", "规格型号："), masterBox("JLDW", "计量单位："),
               masterBox("ZCZH", "注册证号："), masterBox("SCCJ", "生产单位："), storage,
               masterBox("PWXQ", "批文效期："), masterBox("JJ", "进    价："), masterBox("PFJ", "销    价："),
               masterBox("LSJ", "牌    价："), box("ZD1", "认证情况："), box("ZD2", "厂    址："),
               box("ZD3", "联系电话："), box("ZD4", "质量情况："), box("ZD5", "生产批号："), box("ZD6", "灭菌批号："),
               box("ZD7", "有效期至："), box("ZD8", "包装情况："), box("ZD9", "申请原因："),
               box("ZD10", "备案凭证编号：")};
    d.listColumns = {{QStringLiteral("SPBM"), QStringLiteral("器械编码"), false},
                     {QStringLiteral("SPMC"), QStringLiteral("器械名称")},
                     {QStringLiteral("XHGG"), QStringLiteral("规格型号")},
                     {QStringLiteral("CLMC"), QStringLiteral("材料名称")},
                     {QStringLiteral("SCCJ"), QStringLiteral("生产厂家")},
                     {QStringLiteral("ZCZH"), QStringLiteral("注册证号")},
                     {QStringLiteral("JLDW"), QStringLiteral("单位")}};
    d.listColumns << signatureColumns(d.signOff);
    d.filterStarts = {QStringLiteral("SPBM")};
    d.filterContains = {QStringLiteral("SPMC"), QStringLiteral("XHGG"), QStringLiteral("ZCZH"),
                        QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("JP")};
    return d;
}

// An unknown name is a mistake in a definition and not in the user's data. It throws
// std::logic_error, which SaveApproval's handlers for DbError and ServiceError don't turn into a
// refusal.
const TableDef &tableOf(const QString &name)
{
    const TableDef *t = Catalogue::builtIn().table(name);
    if (!t)
        throw std::logic_error("approval without a catalogued table");
    return *t;
}

// Gives an empty text for a missing row, a missing column and a null alike, so the checks treat
// the three the same.
QString cellText(const RowSet &rows, const QString &column)
{
    if (rows.isEmpty() || !rows.hasColumn(column))
        return {};
    const QVariant v = rows.value(0, column);
    if (v.isNull() || !v.isValid())
        return {};
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    return rows.text(0, column);
}

// failed() takes an empty message for success, so a refusal must carry a text. Column and side
// tell the caller which box is concerned; errors from the writes pass an empty column because they
// aren't tied to one box.
ApprovalSaveResult refusal(const QString &message, const QString &column, bool onMaster)
{
    ApprovalSaveResult r;
    r.message = message;
    r.failedColumn = column;
    r.failedOnMaster = onMaster;
    return r;
}

// The first failing check among the declared ones of one side.
ApprovalSaveResult runChecks(const ApprovalDef &def, const ApprovalRecord &record, const QDate &working, bool onMaster)
{
    for (const ApprovalCheck &c : def.checks) {
        if (c.onMaster != onMaster)
            continue;
        const RowSet &rows = onMaster ? record.master : record.approval;
        // This kind has to end its turn here, because the test below would read the QYLX cell,
        // which may hold a number that isn't in the offered list.
        if (c.kind == ApprovalCheckKind::Chosen) {
            if (record.typeIndex < 0)
                return refusal(QStringLiteral("请先选择[%1]！").arg(c.caption), c.column, onMaster);
            continue;
        }
        const QString text = cellText(rows, c.column);
        if (text.isEmpty())
            return refusal(QStringLiteral("请先填写[%1]！").arg(c.caption), c.column, onMaster);
        // The last day still counts: on working day 2025-03-07 the text 2025-3-7 passes and
        // 2025-3-6 is refused as expired.
        if (c.kind == ApprovalCheckKind::Expiry && text != kLongTerm) {
            const QDate date = expiryDate(text);
            if (!date.isValid())
                return refusal(QStringLiteral("[%1]格式不正确！").arg(c.caption), c.column, onMaster);
            if (date < working)
                return refusal(QStringLiteral("[%1]已过期！").arg(c.caption), c.column, onMaster);
        }
    }
    return {};
}

// Each step is finished before the next is looked at, opinion before signature: with YJ1 filled
// and SH1 empty the answer is the missing signature of step 1, whatever step 2 holds. The sign-off
// date isn't tested.
ApprovalSaveResult slotChecks(const ApprovalDef &def, const ApprovalRecord &record)
{
    for (const SignSlot &s : def.signOff.steps) {
        if (cellText(record.approval, s.opinionColumn).isEmpty())
            return refusal(QStringLiteral("请先填写[%1意见]！").arg(s.title), s.opinionColumn, false);
        if (cellText(record.approval, s.signerColumn).isEmpty())
            return refusal(QStringLiteral("[%1]还没有签字！").arg(s.title), s.signerColumn, false);
    }
    return {};
}

bool failed(const ApprovalSaveResult &r) { return !r.message.isEmpty(); }

// The value a column is written with, refused when a text is wider than the column.
QVariant writtenValue(const TableDef &table, const QString &column, const QVariant &value)
{
    // A column the catalogue doesn't know gives a null cd, and its own name then serves as the
    // caption. The width is tested on the converted value because that is what gets stored.
    const ColumnDef *cd = table.column(column);
    const QVariant v = StoredColumnValue(cd, value);
    const QString problem = TextWidthProblem(cd, v, cd ? cd->caption : column);
    if (!problem.isEmpty())
        throw ServiceError(problem);
    return v;
}

// Adds each placeholder and its value in the same loop, so the two stay in one order, with the
// code last for the where. For the supplier the values are MC, DZ, JYFW, XKZH and then BM.
void writeMaster(Connection &db, const ApprovalDef &def, const ApprovalRecord &record)
{
    const TableDef &table = tableOf(def.masterTable);
    QStringList sets;
    QVariantList params;
    for (const QString &c : def.masterWritten) {
        // Column and table names can't be bound as parameters, so they are put into the SQL text
        // and pass RequirePlainName first.
        sets << RequirePlainName(c) + QStringLiteral(" = ?");
        params << writtenValue(table, c, record.master.value(0, c));
    }
    params << record.code();
    const int changed = db.execute(QStringLiteral("update %1 set %2 where BM = ?")
                                       .arg(RequirePlainName(def.masterTable), sets.join(QStringLiteral(", "))),
                                   params);
    // Any count but one stops the save, for example when the master row was deleted after loading.
    // Throwing here, before the commit, also keeps the approval from being stored without its
    // master.
    if (changed != 1)
        throw ServiceError(QStringLiteral("[%1]已不存在！").arg(record.code()));
}

// Updates first and inserts only when no row was changed. It therefore doesn't depend on isNew,
// and still works when the approval row was added or removed after the record was loaded.
void writeApproval(Connection &db, const ApprovalDef &def, const ApprovalRecord &record)
{
    const TableDef &table = tableOf(def.table);
    QStringList columns;
    QVariantList values;
    for (const ColumnDef &c : table.columns) {
        // The key is left out because it stands in the where of the update and is added separately
        // for the insert. A catalogue column the record doesn't hold is skipped, so its stored
        // value isn't overwritten.
        if (c.name.compare(def.key, Qt::CaseInsensitive) == 0 || !record.approval.hasColumn(c.name))
            continue;
        columns << RequirePlainName(c.name);
        values << writtenValue(table, c.name, record.approval.value(0, c.name));
    }
    const QString name = RequirePlainName(def.table);
    const QString key = RequirePlainName(def.key);
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    QVariantList params = values;
    params << record.code();
    const int changed =
        db.execute(QStringLiteral("update %1 set %2 where %3 = ?").arg(name, sets.join(QStringLiteral(", ")), key), params);
    if (changed == 0) {
        // One mark more than there are columns, for the key. Its value goes to the front because
        // the key is named first: two columns a and b give (key, a, b) values(?, ?, ?).
        QStringList marks(columns.size() + 1, QStringLiteral("?"));
        QVariantList insert = values;
        insert.prepend(record.code());
        db.execute(QStringLiteral("insert into %1(%2, %3) values(%4)")
                       .arg(name, key, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   insert);
    }
}

void normaliseExpiries(const ApprovalDef &def, ApprovalRecord &record)
{
    for (const QString &c : def.expiryColumns) {
        // expiryColumns doesn't say which row a column is on, so the approval row is tried first
        // and the master row is used when the approval lacks the column.
        RowSet &rows = record.approval.hasColumn(c) ? record.approval : record.master;
        if (rows.isEmpty() || !rows.hasColumn(c))
            continue;
        const QVariant v = rows.value(0, c);
        if (v.isNull() || !v.isValid())
            continue;
        const QString n = NormalisedExpiry(v.toString());
        if (n != v.toString())
            rows.setValue(0, c, n);
    }
}

} // namespace

// Built on the first call and kept for the rest of the run, so the pointers ApprovalDefs gives out
// stay valid.
const ApprovalDef &SupplierApproval()
{
    static const ApprovalDef d = makeSupplier();
    return d;
}
const ApprovalDef &ProductApproval()
{
    static const ApprovalDef d = makeProduct();
    return d;
}
const ApprovalDef &CustomerApproval()
{
    static const ApprovalDef d = makeCustomer();
    return d;
}
QList<const ApprovalDef *> ApprovalDefs()
{
    // A new sheet has to be added here to be covered by CheckApprovalDefs and
    // NormaliseStoredExpiries.
    return {&SupplierApproval(), &ProductApproval(), &CustomerApproval()};
}

// Collects the problems as texts and goes on after each, so one run can show several; an empty
// list means none was found. The list and filter columns aren't compared with the catalogue here.
QStringList CheckApprovalDef(const ApprovalDef &def, const Catalogue &catalogue)
{
    QStringList problems;
    const TableDef *table = catalogue.table(def.table);
    const TableDef *master = catalogue.table(def.masterTable);
    // Without both tables the lookups below have nothing to search, so this problem is returned
    // alone. If both are missing, the approval table is the one named.
    if (!table || !master)
        return {def.code + QStringLiteral(": table ") + (!table ? def.table : def.masterTable) + QStringLiteral(" missing")};
    auto need = [&](const TableDef *t, const QString &column, const char *what) {
        if (!t->column(column))
            problems << QStringLiteral("%1: %2 %3.%4 missing").arg(def.code, QString::fromLatin1(what), t->name, column);
    };
    need(table, def.key, "key");
    need(table, QStringLiteral("SHR"), "approver");
    need(table, QStringLiteral("SHRQ"), "approval date");
    if (def.enterpriseType)
        need(table, QStringLiteral("QYLX"), "type");
    for (const QString &c : def.masterColumns)
        need(master, c, "master column");
    for (const QString &c : def.masterWritten) {
        need(master, c, "written column");
        // writeMaster takes its values from record.master, which LoadApproval fills from
        // masterColumns alone, so a written column outside that list would have no loaded value to
        // write back.
        if (!def.masterColumns.contains(c))
            problems << def.code + QStringLiteral(": written column not read: ") + c;
    }
    for (const SignSlot &s : def.signOff.steps)
        for (const QString &c : {s.opinionColumn, s.signerColumn, s.dateColumn})
            need(table, c, "sign-off column");
    // A Chosen entry reads no cell, and its QYLX column was already looked up above for sheets
    // with an enterprise type.
    for (const ApprovalCheck &c : def.checks)
        if (c.kind != ApprovalCheckKind::Chosen)
            need(c.onMaster ? master : table, c.column, "checked column");
    for (const auto &[to, from] : def.copyOnApproval) {
        need(master, to, "copied-to column");
        need(table, from, "copied column");
    }
    // Either table will do, in line with normaliseExpiries, which looks at the approval row and
    // then at the master.
    for (const QString &c : def.expiryColumns)
        if (!table->column(c) && !master->column(c))
            problems << def.code + QStringLiteral(": expiry column missing: ") + c;
    for (const ApprovalBox &b : def.boxes)
        need(b.onMaster ? master : table, b.column, "box");
    // Five picture columns belong to each certificate, so certificate 3 needs PIC31 to PIC35.
    for (const Certificate &c : def.certificates)
        for (int n = 1; n <= 5; ++n)
            need(table, PictureColumn(c.number, n), "picture column");
    return problems;
}

QStringList CheckApprovalDefs(const Catalogue &catalogue)
{
    QStringList out;
    for (const ApprovalDef *d : ApprovalDefs())
        out << CheckApprovalDef(*d, catalogue);
    return out;
}

// Gives an empty text for a number that isn't in the list, such as 2.
QString CertificateName(int number)
{
    for (const Certificate &c : partnerCertificates())
        if (c.number == number)
            return c.name;
    return {};
}

// The numbers are joined without a separator, so certificate 3, picture 2 gives PIC32. The names
// stay distinct only while both have one digit: certificate 1 with picture 12 and certificate 11
// with picture 2 would both give PIC112.
QString PictureColumn(int certificate, int picture)
{
    return QStringLiteral("PIC%1%2").arg(certificate).arg(picture);
}

// Matches the exact code and, when typed is true, also rows whose JP contains the text. The values
// are bound in the order of their marks, the code before the pattern.
RowSet FindApprovalMasters(Connection &db, const ApprovalDef &def, const QString &text, bool typed)
{
    QStringList columns;
    for (const QString &c : def.masterColumns)
        columns << RequirePlainName(c);
    if (def.devices)
        columns << QStringLiteral("CLMC") << QStringLiteral("TM");
    else
        columns << QStringLiteral("SJ");
    // The product sheet already has CLMC in masterColumns, so it would otherwise be selected
    // twice.
    columns.removeDuplicates();
    QString sql = QStringLiteral("select %1 from %2 where (BM = ?")
                      .arg(columns.join(QStringLiteral(", ")), RequirePlainName(def.masterTable));
    QVariantList params{text};
    if (typed) {
        sql += QStringLiteral(" or ") + db.dialect().likeInsensitive(QStringLiteral("JP")) + kLikeEscapeClause;
        params << ContainsPattern(text);
    }
    sql += def.devices ? QStringLiteral(") order by LB, BM") : QStringLiteral(") order by BM");
    return db.select(sql, params);
}

QString ApprovalRecord::code() const
{
    return master.isEmpty() ? QString() : master.text(0, u"BM");
}

// The approver's name serves as the approval flag: SHR filled means approved, null or empty means
// pending. DeleteApproval and the list conditions test the same thing in SQL, so the rule must be
// changed in those places together.
bool ApprovalRecord::approved() const
{
    return !approval.isEmpty() && !approval.text(0, u"SHR").isEmpty();
}

// An unknown code returns a record without rows; its code() is empty, and SaveApproval refuses it
// with the sheet's emptyCodeMessage.
ApprovalRecord LoadApproval(Connection &db, const ApprovalDef &def, const QString &code)
{
    ApprovalRecord r;
    QStringList columns;
    for (const QString &c : def.masterColumns)
        columns << RequirePlainName(c);
    r.master = db.select(QStringLiteral("select %1 from %2 where BM = ?")
                             .arg(columns.join(QStringLiteral(", ")), RequirePlainName(def.masterTable)),
                         {code});
    if (r.master.isEmpty())
        return r;
    // Reads the whole row and not only the columns with a box, because writeApproval writes back
    // the catalogued columns that the record holds.
    r.approval = db.select(QStringLiteral("select * from %1 where %2 = ?").arg(RequirePlainName(def.table), RequirePlainName(def.key)),
                           {code});
    // A master without an approval gets a row in memory only, filled with the key, type 1 where
    // the sheet has a type, and the default opinion for each step. SaveApproval is what stores it.
    if (r.approval.isEmpty()) {
        r.isNew = true;
        r.approval.appendRow();
        r.approval.setValue(0, def.key, code);
        if (def.enterpriseType)
            r.approval.setValue(0, u"QYLX", QStringLiteral("1"));
        for (const SignSlot &s : def.signOff.steps)
            r.approval.setValue(0, s.opinionColumn, def.defaultOpinion);
    }
    if (def.enterpriseType) {
        bool ok = false;
        // QYLX counts from 1 and typeIndex from 0, so a stored 3 gives index 2. A number outside
        // the offered items gives -1: with DWLX 1 there are four items, so a stored 5 becomes 4
        // and then -1, and approving asks for a choice. A text that isn't a number gives index 0.
        const int type = r.approval.text(0, u"QYLX").trimmed().toInt(&ok);
        r.typeIndex = ok ? type - 1 : 0;
        const int count = static_cast<int>(ApprovalTypeItems(def, r.master).size());
        if (r.typeIndex < 0 || r.typeIndex >= count)
            r.typeIndex = ok ? -1 : 0;
    }
    return r;
}

QStringList ApprovalTypeItems(const ApprovalDef &def, const RowSet &master)
{
    if (!def.enterpriseType)
        return {};
    QStringList items{QStringLiteral("生产企业"), QStringLiteral("批发企业"), QStringLiteral("零售企业"),
                      QStringLiteral("医疗机构")};
    // The fifth item is offered unless DWLX is 1. QYLX stores the position in this list, so
    // inserting an item before existing ones would change what stored types mean.
    if (master.isEmpty() || master.text(0, u"DWLX").trimmed() != u"1")
        items << QStringLiteral("其他");
    return items;
}

// Tests in the same order as an approving SaveApproval, but changes neither the record nor the
// database. The first refusal is returned, and an empty message means the record passed.
ApprovalSaveResult CheckApprovalRecord(const ApprovalDef &def, const ApprovalRecord &record, const QDate &workingDate)
{
    ApprovalSaveResult r = runChecks(def, record, workingDate, true);
    if (failed(r))
        return r;
    r = runChecks(def, record, workingDate, false);
    if (failed(r))
        return r;
    return slotChecks(def, record);
}

// A plain save runs none of the declared checks, so an unfinished sheet can be stored; approving
// runs them. Copied columns, the type and the normalised expiries are set in the caller's record
// itself, so they remain there when a later step refuses.
ApprovalSaveResult SaveApproval(Connection &db, const ApprovalDef &def, const LoginContext &ctx,
                                ApprovalRecord &record, ApprovalMode mode)
{
    // The information flag sets this answer apart from the other refusals, which don't set it.
    if (record.master.isEmpty() || record.code().isEmpty()) {
        ApprovalSaveResult r = refusal(def.emptyCodeMessage, QString(), true);
        r.information = true;
        return r;
    }
    if (record.approval.isEmpty())
        return refusal(def.emptyCodeMessage, QString(), true);
    if (mode == ApprovalMode::Approve) {
        ApprovalSaveResult r = runChecks(def, record, ctx.WorkingDate, true);
        if (failed(r))
            return r;
        // Done once the master's checks have passed and before the write, so writeMaster stores
        // the copied value with the rest of the master row.
        for (const auto &[to, from] : def.copyOnApproval)
            record.master.setValue(0, to, record.approval.value(0, from));
    }
    // Index 0 is stored as 1. With index -1 the old QYLX stays, and cancelling an approval doesn't
    // set a type either.
    if (def.enterpriseType && (mode == ApprovalMode::Save || mode == ApprovalMode::Approve) && record.typeIndex >= 0)
        record.approval.setValue(0, u"QYLX", QString::number(record.typeIndex + 1));
    normaliseExpiries(def, record);

    // The approver and approval date go into this copy, so a refused or failed approval leaves
    // record.approved() as it was. The copy replaces the record only after the commit.
    ApprovalRecord attempt = record;
    if (mode == ApprovalMode::Approve) {
        ApprovalSaveResult r = runChecks(def, record, ctx.WorkingDate, false);
        if (!failed(r))
            r = slotChecks(def, record);
        if (failed(r))
            return r;
        attempt.approval.setValue(0, u"SHR", ctx.UserDisplayName);
        attempt.approval.setValue(0, u"SHRQ", QDateTime(ctx.WorkingDate, QTime(0, 0)));
    } else if (mode == ApprovalMode::CancelApproval) {
        // Null makes the row pending again, so DeleteApproval will accept it once this is stored.
        // The opinions and signatures of the four steps aren't cleared.
        attempt.approval.setValue(0, u"SHR", QVariant());
        attempt.approval.setValue(0, u"SHRQ", QVariant());
    }
    try {
        // Neither row is kept unless both writes reach the commit. tx is declared inside the try,
        // so it is destroyed before a handler builds its answer.
        Transaction tx(db);
        if (def.masterFirst)
            writeMaster(db, def, attempt);
        writeApproval(db, def, attempt);
        if (!def.masterFirst)
            writeMaster(db, def, attempt);
        tx.commit();
    } catch (const DbError &e) {
        return refusal(QStringLiteral("保存失败！原因：") + e.message(), QString(), false);
    } catch (const ServiceError &e) {
        return refusal(QStringLiteral("保存失败！原因：") + e.message(), QString(), false);
    }
    record = attempt;
    record.isNew = false;
    ApprovalSaveResult ok;
    ok.written = true;
    return ok;
}

bool DeleteApproval(Connection &db, const ApprovalDef &def, const QString &code)
{
    Transaction tx(db);
    // The pending test is part of the delete itself, so an approval given since the caller last
    // looked isn't removed. A false result means that there is no such row or that it is approved.
    const int n = db.execute(QStringLiteral("delete from %1 where %2 = ? and (SHR is null or SHR = '')")
                                 .arg(RequirePlainName(def.table), RequirePlainName(def.key)),
                             {code});
    tx.commit();
    return n > 0;
}

// Hands the text back untouched, blanks included, when it is empty, the long-term word or
// unreadable as a date, so what the user typed isn't lost.
QString NormalisedExpiry(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == kLongTerm)
        return text;
    const QDate d = expiryDate(t);
    return d.isValid() ? DateText(d) : text;
}

// Brings expiry texts already stored into the form SaveApproval gives new ones, all in one
// transaction. The result adds up the updates of each column, so a row with two rewritten expiries
// counts twice.
int NormaliseStoredExpiries(Connection &db)
{
    struct Target {
        QString table;
        QString key;
        QStringList columns;
    };
    QList<Target> targets;
    for (const ApprovalDef *d : ApprovalDefs()) {
        QStringList own;
        for (const QString &c : d->expiryColumns)
            if (tableOf(d->table).column(c))
                own << c;
        if (!own.isEmpty())
            targets.append({d->table, d->key, own});
    }
    // Added by hand because this PWXQ is on the device master, while the loop above looks only at
    // the approval tables.
    targets.append({QStringLiteral("BM_SP"), QStringLiteral("BM"), {QStringLiteral("PWXQ")}});
    int changed = 0;
    Transaction tx(db);
    for (const Target &t : targets) {
        const QString table = RequirePlainName(t.table);
        const QString key = RequirePlainName(t.key);
        for (const QString &c : t.columns) {
            const QString column = RequirePlainName(c);
            // Only texts that are not already in the stored form are read.
            const RowSet rows = db.select(QStringLiteral("select %1, %2 from %3 where %2 is not null and %2 <> '' and "
                                                         "%2 <> ? and not (%2 like '____-__-__')")
                                              .arg(key, column, table),
                                          {kLongTerm});
            for (int r = 0; r < rows.rowCount(); ++r) {
                const QString before = rows.text(r, column);
                const QString after = NormalisedExpiry(before);
                // An unreadable text comes back equal and is left alone; the query finds it again
                // on the next run, with the same outcome.
                if (after != before)
                    changed += db.execute(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(table, column, key),
                                          {after, rows.value(r, key)});
            }
        }
    }
    tx.commit();
    return changed;
}

namespace {

// The join of the approvals to their masters with the category and state conditions.
QString approvalListFrom(const ApprovalDef &def, const QString &category, ApprovalStatus status, QVariantList &params)
{
    // The constant condition lets each one below begin with "and". The inner join leaves out
    // approvals whose master row no longer exists.
    QString sql = QStringLiteral(" from %1 A join %2 M on A.%3 = M.BM where 1 = 1")
                      .arg(RequirePlainName(def.table), RequirePlainName(def.masterTable), RequirePlainName(def.key));
    const QString cat = category.trimmed();
    // An empty category, * and % mean no restriction. Otherwise LB is matched by its beginning, so
    // 01 also takes 0102. The value joins params here, and callers must append theirs afterwards.
    if (!cat.isEmpty() && cat != u"*" && cat != u"%") {
        sql += QStringLiteral(" and M.LB like ?") + kLikeEscapeClause;
        params << PrefixPattern(cat);
    }
    if (status == ApprovalStatus::Approved)
        sql += QStringLiteral(" and A.SHR is not null and A.SHR <> ''");
    else if (status == ApprovalStatus::Pending)
        sql += QStringLiteral(" and (A.SHR is null or A.SHR = '')");
    return sql;
}

} // namespace

RowSet ListApprovals(Connection &db, const ApprovalDef &def, const QString &category, ApprovalStatus status,
                     int offset, int limit, const QString &orderField, bool descending)
{
    QStringList select;
    QString order;
    for (const ApprovalListColumn &c : def.listColumns) {
        const QString f = RequirePlainName(c.field);
        // The sort column is taken from the definition when orderField matches it, so the caller's
        // own text doesn't enter the SQL. An unknown name leaves the list sorted by code.
        if (f.compare(orderField, Qt::CaseInsensitive) == 0)
            order = f;
        // The key and the names DWMC and SPMC are aliases for the master's BM and MC. Another
        // column comes from the approval only if the master lacks it; one present in both shows
        // the master's value.
        if (f == def.key)
            select << QStringLiteral("M.BM as ") + f;
        else if (f == u"DWMC" || f == u"SPMC")
            select << QStringLiteral("M.MC as ") + f;
        else if (tableOf(def.table).column(f) && !tableOf(def.masterTable).column(f))
            select << QStringLiteral("A.") + f;
        else
            select << QStringLiteral("M.") + f;
    }
    const QString state = QStringLiteral("case when A.SHR is null or A.SHR = '' then '待审核' else '已审核' end");
    // JP isn't among the list columns, but FilterApprovalRows searches it, so it has to be
    // selected.
    select << QStringLiteral("M.JP") << QStringLiteral("A.SHR") << state + QStringLiteral(" as SHMC");
    if (orderField == u"SHMC")
        order = state;
    QVariantList params;
    QString sql = QStringLiteral("select ") + select.join(QStringLiteral(", ")) + approvalListFrom(def, category, status, params);
    sql += QStringLiteral(" order by ");
    if (!order.isEmpty())
        sql += order + (descending ? QStringLiteral(" desc, ") : QStringLiteral(", "));
    // The code as last sort key gives rows with equal values a fixed order, so they don't slip
    // between pages. descending applies only to the chosen column.
    sql += QStringLiteral("M.BM");
    // A negative limit returns the whole list. Limit 20 with offset 40 gives rows 41 to 60. Both
    // values are bound last because their marks stand last.
    if (limit >= 0) {
        sql += QStringLiteral(" limit ? offset ?");
        params << limit << qMax(0, offset);
    }
    return db.select(sql, params);
}

int CountApprovals(Connection &db, const ApprovalDef &def, const QString &category, ApprovalStatus status)
{
    QVariantList params;
    // Shares its conditions with ListApprovals, so the count fits the pages of the same category
    // and status.
    const QString from = approvalListFrom(def, category, status, params);
    return db.scalar(QStringLiteral("select count(*)") + from, params).toInt();
}

// Searches only the rows passed in, without a query, and returns their indexes. An empty text
// keeps them all. Text 01 finds code 0102 through filterStarts but not 1201, whereas
// filterContains matches anywhere in the value.
QList<int> FilterApprovalRows(const ApprovalDef &def, const RowSet &rows, const QString &text)
{
    QList<int> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool keep = text.isEmpty();
        for (const QString &c : def.filterStarts)
            keep = keep || rows.text(r, c).startsWith(text, Qt::CaseInsensitive);
        for (const QString &c : def.filterContains)
            keep = keep || rows.text(r, c).contains(text, Qt::CaseInsensitive);
        if (keep)
            out << r;
    }
    return out;
}

// Lays out the sheet from the definition's boxes. SQL_ZB refers to the master row and SQL_MX to
// the approval row, while SHZT, QYLX, DJRQ and SHRQ are used as plain names that whoever prints
// must supply.
PrintFormat ApprovalPrintFormat(const ApprovalDef &def)
{
    PrintFormat f;
    f.name = def.reportTitle;
    f.fontSize = 9;
    const double width = f.contentWidth();
    auto text = [](double x, double y, double w, double h, const QString &t, bool framed = true) {
        PrintElement e;
        e.x = x;
        e.y = y;
        e.w = w;
        e.h = h;
        e.text = t;
        e.wrap = true;
        e.shrink = true;
        if (framed)
            e.frame = QStringLiteral("LTRB");
        return e;
    };
    auto field = [&def](const ApprovalBox &b) {
        if (b.column == u"DJRQ" && b.onMaster)
            return QStringLiteral("[DJRQ]");
        return QStringLiteral("[%1.\"%2\"]").arg(b.onMaster ? QStringLiteral("SQL_ZB") : QStringLiteral("SQL_MX"), b.column);
    };
    PrintBand title;
    title.kind = BandKind::Title;
    title.height = 20;
    PrintElement head = text(0, 1, width, 10, def.reportTitle, false);
    head.font.size = 16;
    head.font.bold = true;
    head.align = HAlign::Center;
    title.elements << head;
    QString state = QStringLiteral("审核状态：[SHZT]");
    if (def.enterpriseType)
        state += QStringLiteral("    企业类型：[QYLX]");
    title.elements << text(0, 12, width, 6, state, false);
    f.bands << title;

    PrintBand detail;
    detail.kind = BandKind::Detail;
    const double rowHeight = 8;
    const double half = width / 2;
    double y = 0;
    // Counts half-width places: an even value puts the next box on the left, an odd one on the
    // right, and y moves down after a right one.
    int cell = 0;
    for (const ApprovalBox &b : def.boxes) {
        // Some labels are padded with spaces to line up, such as 邮    编：, and are printed without
        // them.
        const QString label = QString(b.label).remove(u' ');
        if (b.kind == ApprovalBoxKind::Memo) {
            // A memo takes the full width, so a half-filled line is closed first. On the supplier
            // sheet 15 boxes precede the first memo: the 15th stands alone at y 56, cell becomes
            // 16 and y 64, and the memo fills 64 to 80.
            if (cell % 2) {
                ++cell;
                y += rowHeight;
            }
            detail.elements << text(0, y, width, rowHeight * 2, label + field(b));
            y += rowHeight * 2;
            cell += 2;
            continue;
        }
        detail.elements << text((cell % 2) * half, y, half, rowHeight, label + field(b));
        ++cell;
        if (cell % 2 == 0)
            y += rowHeight;
    }
    // Closes a line that has only its left box, or the first sign-off step would be drawn over it.
    if (cell % 2)
        y += rowHeight;
    for (const SignSlot &s : def.signOff.steps) {
        detail.elements << text(0, y, width * 0.6, rowHeight * 2,
                                s.title + QStringLiteral("意见：[SQL_MX.\"%1\"]").arg(s.opinionColumn));
        detail.elements << text(width * 0.6, y, width * 0.4, rowHeight * 2,
                                QStringLiteral("签字：[SQL_MX.\"%1\"]  日期：[SQL_MX.\"%2\"]").arg(s.signerColumn, s.dateColumn));
        y += rowHeight * 2;
    }
    detail.elements << text(0, y, half, rowHeight, QStringLiteral("审核人：[SQL_MX.\"SHR\"]"));
    detail.elements << text(half, y, half, rowHeight, QStringLiteral("审核日期：[SHRQ]"));
    y += rowHeight;
    // The band is as high as what was placed in it. For the supplier y is 176 after the boxes, 240
    // after four steps of 16, and 248 after the approver's line.
    detail.height = y;
    f.bands << detail;
    return f;
}

} // namespace meddesk
