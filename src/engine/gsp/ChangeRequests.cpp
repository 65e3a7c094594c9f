/*
 * Handles requests to correct stored data: finding what to change, saving the request, and
 * agreeing to or refusing it. A request is pending while its opinion YJ is empty. Agreeing writes
 * the new content into the target table and stamps the opinion in one transaction; refusing stamps
 * the opinion alone. The column to write is found from a caption held in the database, so it must
 * also be in the fixed list of ChangeAllowedColumns. The two register definitions at the end
 * present the same table as a log and as a list awaiting approval.
 */
#include "gsp/ChangeRequests.h"

#include "base/Decimal.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/SystemLog.h"
#include "gsp/Registers.h"
#include "services/PagedList.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

QStringList names(const char *list) { return S(list).split(u' ', Qt::SkipEmptyParts); }

// A text refused alike on both kinds when wider than its column.
void requireWidth(const QString &table, const QString &column, const QVariant &value, const QString &caption)
{
    // A table or column the catalogue doesn't know gives a null definition, which is passed on to
    // TextWidthProblem.
    const TableDef *t = Catalogue::builtIn().table(table);
    const QString problem = TextWidthProblem(t ? t->column(column) : nullptr, value, caption);
    if (!problem.isEmpty())
        throw ServiceError(problem);
}

void stamp(Connection &db, LoginContext &ctx, long long id, const QString &opinion)
{
    // The approver's name is checked first, so one that is too wide is reported as a message and
    // not as a database error.
    requireWidth(QStringLiteral("GSP_SJXGJL"), QStringLiteral("SHR"), ctx.UserDisplayName, QStringLiteral("审核人"));
    const QDateTime now = ReadServerDate(db, ctx);
    // The condition on YJ lets a request be decided once. If another user decided or deleted it
    // after it was read, no row matches and the throw leaves the caller's transaction uncommitted.
    const int n = db.execute(QStringLiteral("update GSP_SJXGJL set YJ = ?, SHR = ?, SHRQ = ? where ID = ? "
                                            "and (YJ is null or YJ = '')"),
                             {opinion, ctx.UserDisplayName, now, id});
    if (n == 0)
        throw ServiceError(QStringLiteral("该申请已审批或已删除！"));
}

QString pendingOpinion(Connection &db, long long id, RowSet *request)
{
    // Fetches the fields AgreeChangeRequest needs together with the opinion, so one read serves
    // both. An empty result means pending; a missing row throws.
    const RowSet r = db.select(QStringLiteral("select LX, BM, XM, XNR, YJ from GSP_SJXGJL where ID = ?"), {id});
    if (r.isEmpty())
        throw ServiceError(QStringLiteral("该申请已审批或已删除！"));
    if (request)
        *request = r;
    return r.text(0, u"YJ").trimmed();
}

} // namespace

const QList<ChangeTargetDef> &ChangeTargets()
{
    // Business data has no table and no key: agreeing to such a request records the opinion
    // without changing any document. The first entry is also the default type of a new request.
    static const QList<ChangeTargetDef> targets{
        {ChangeTargetKind::Device, S("器械资料"), S("基础数据 => 器械资料："), S("BM_SP"), S("BM"), S("无符合条件的器械！")},
        {ChangeTargetKind::FirstProduct, S("首营品种"), S("基础数据 => 首营品种："), S("GSP_FirstMedicine"), S("SPBM"),
         S("无符合条件的首营品种！")},
        {ChangeTargetKind::Partner, S("往来单位"), S("基础数据 => 往来单位："), S("BM_WLDW"), S("BM"),
         S("无符合条件的往来单位！")},
        {ChangeTargetKind::FirstEnterprise, S("首营企业"), S("基础数据 => 首营企业："), S("GSP_FirstEnterprise"), S("DWBM"),
         S("无符合条件的首营企业！")},
        {ChangeTargetKind::Business, S("业务数据"), S("业务数据 => 单据类型："), {}, {}, S("无符合条件的[单据编号]！")},
    };
    return targets;
}

const ChangeTargetDef *ChangeTargetOf(const QString &type)
{
    // The stored type must match exactly; an unknown one gives null, which callers have to test.
    // The pointer stays valid because the list is static.
    for (const ChangeTargetDef &t : ChangeTargets())
        if (t.type == type)
            return &t;
    return nullptr;
}

const QList<ChangeDocumentKind> &ChangeDocumentKinds()
{
    static const QList<ChangeDocumentKind> kinds{
        {S("采购订货单"), S("DHD_ZB")}, {S("采购收货单"), S("SHD_ZB")}, {S("采购验收单"), S("YSD_ZB")},
        {S("采购入库单"), S("RKD_ZB")}, {S("采购退货单"), S("THD_ZB")}, {S("销售订货单"), S("XDD_ZB")},
        {S("销售出库单"), S("XSD_ZB")}, {S("销售退货单"), S("XTD_ZB")},
    };
    return kinds;
}

QStringList ChangeAllowedColumns(const QString &table)
{
    // These lists limit what an agreed request may write. The key columns used to find the row
    // (BM, SPBM, DWBM) are left out, so a request can't give a row another key.
    static const QStringList device = names("TM MC XHGG CLMC SCCJ XKZH ZCZH PZWH BZWH YXQX JXQX JLDW MJSL YJBM BZGG BYFS "
                                            "CCTJ YSTJ ZCSB CPBZ JYFL GLFL PWXQ HWBH JP LB HH SPLX YSSX");
    static const QStringList partner = names("MC DZ DH SJ CZ EMAIL LXR NSBH XKZH JYFW KHYH YHZH WEBSITE JP LB BZ");
    static const QStringList product = names("ZD1 ZD2 ZD3 ZD4 ZD5 ZD6 ZD7 ZD8 ZD9 ZD10");
    static const QStringList enterprise = names("QYLX ZD1 ZD2 ZD3 ZD4 ZD5 ZD6 ZD7 ZD8 ZD10 ZD11 ZD14 ZD15 ZD16 ZD17 ZD18 "
                                                "ZD19 ZH1 XQ1 ZH3 XQ3 ZH4 XQ4 ZH5 XQ5 ZH6 XQ6 ZH7 XQ7 ZH8 XQ1BM XQ1MC "
                                                "XQ2BM XQ2MC JYFW");
    if (table.compare(u"BM_SP", Qt::CaseInsensitive) == 0)
        return device;
    if (table.compare(u"BM_WLDW", Qt::CaseInsensitive) == 0)
        return partner;
    if (table.compare(u"GSP_FirstMedicine", Qt::CaseInsensitive) == 0)
        return product;
    if (table.compare(u"GSP_FirstEnterprise", Qt::CaseInsensitive) == 0)
        return enterprise;
    // Any other table gets an empty list, so no column of it is allowed.
    return {};
}

QStringList ChangeItems(Connection &db, const QString &table)
{
    const QStringList allowed = ChangeAllowedColumns(table);
    const RowSet rows = db.select(QStringLiteral("select MC, SM from GG_TB_MX where TableName = ? order by XH"), {table});
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString caption = rows.text(r, u"SM").trimmed();
        // Captions of columns outside the allowed list are not offered. AgreeChangeRequest tests
        // the column again, as the stored item may come from elsewhere.
        if (!caption.isEmpty() && allowed.contains(rows.text(r, u"MC").trimmed(), Qt::CaseInsensitive))
            out << caption;
    }
    return out;
}

QString ColumnOfCaption(Connection &db, const QString &table, const QString &caption)
{
    // When several columns share a caption, the one with the lowest XH is taken. An empty result
    // means no column has this caption.
    const RowSet rows = db.select(QStringLiteral("select MC from GG_TB_MX where TableName = ? and SM = ? order by XH"),
                                  {table, caption});
    return rows.isEmpty() ? QString() : rows.text(0, u"MC").trimmed();
}

QString EnterpriseTypeCode(const QString &text)
{
    const QStringList types{S("生产企业"), S("批发企业"), S("零售企业"), S("医疗机构"), S("其他")};
    const int i = types.indexOf(text.trimmed());
    // Codes count from 1 in list order, so 批发企业 at index 1 becomes "2". A text not in the list,
    // such as a code typed directly, is returned as it was.
    return i < 0 ? text : QString::number(i + 1);
}

RowSet FindChangeTargets(Connection &db, const ChangeTargetDef &target, const QString &text, bool typed,
                         const QString &documentKind)
{
    if (target.isDevice())
        return FindRegisterDevices(db, text, typed);
    if (target.isPartner())
        return FindRegisterPartners(db, text);
    // A document is returned in the same two columns as a code and name: its ID as BM and its date
    // as MC. An unknown document kind or number leaves the result empty.
    RowSet out({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}});
    for (const ChangeDocumentKind &k : ChangeDocumentKinds()) {
        if (k.name != documentKind)
            continue;
        // The table name comes from the fixed list of kinds, and the typed number is bound and
        // must match the whole ID.
        const RowSet doc = db.select(QStringLiteral("select ID, RQ from %1 where ID = ?").arg(RequirePlainName(k.table)), {text});
        if (!doc.isEmpty()) {
            out.appendRow();
            out.setValue(0, u"BM", doc.text(0, u"ID"));
            out.setValue(0, u"MC", doc.dateTime(0, u"RQ").date().toString(QStringLiteral("yyyy-MM-dd")));
        }
    }
    return out;
}

ChangeRequest LoadChangeRequest(Connection &db, LoginContext &ctx, long long id)
{
    ChangeRequest r;
    const RowSet row = id > 0 ? db.select(QStringLiteral("select * from GSP_SJXGJL where ID = ?"), {id}) : RowSet();
    // An ID of 0 or a request deleted meanwhile gives a new one, with the user's department, the
    // first target type, a default reason and the working date.
    if (row.isEmpty()) {
        r.bmbm = ctx.UserDept;
        if (!r.bmbm.isEmpty())
            r.bmmc = db.scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {r.bmbm}).toString().trimmed();
        r.lx = ChangeTargets().first().type;
        r.bgyy = QStringLiteral("前期录入错误");
        r.sqr = ctx.UserDisplayName;
        r.rq = QDateTime(ctx.WorkingDate, QTime(0, 0));
        return r;
    }
    r.id = row.integer(0, u"ID");
    r.rq = row.dateTime(0, u"RQ");
    r.bmbm = row.text(0, u"BMBM");
    r.bmmc = row.text(0, u"BMMC");
    r.lx = row.text(0, u"LX");
    r.bm = row.text(0, u"BM");
    r.mc = row.text(0, u"MC");
    r.xm = row.text(0, u"XM");
    r.ynr = row.text(0, u"YNR");
    r.xnr = row.text(0, u"XNR");
    r.bgyy = row.text(0, u"BGYY");
    // The flag is stored as the letter T or F; anything but T reads as false.
    r.bs = row.text(0, u"BS") == u"T";
    r.sqr = row.text(0, u"SQR");
    r.shr = row.text(0, u"SHR");
    r.shrq = row.dateTime(0, u"SHRQ");
    r.yj = row.text(0, u"YJ").trimmed();
    return r;
}

QString FailingChangeRequestCheck(const ChangeRequest &r)
{
    // A check that tests true means the item failed. The result is the name of the failing column,
    // so the caller can tell which item to return to.
    if (CheckChosen(r.bmbm.trimmed(), QStringLiteral("部门")))
        return QStringLiteral("BMBM");
    const ChangeTargetDef *target = ChangeTargetOf(r.lx);
    // An unknown type is checked like a register entry, with its own text as the label. For
    // business data XM holds the document kind and is checked before the number, since a number is
    // looked up within a kind.
    if (!target || target->kind != ChangeTargetKind::Business) {
        if (CheckChosen(r.bm.trimmed(), target ? target->type : r.lx))
            return QStringLiteral("BM");
        if (CheckChosen(r.xm.trimmed(), QStringLiteral("变更项目")))
            return QStringLiteral("XM");
    } else {
        if (CheckChosen(r.xm.trimmed(), QStringLiteral("单据类型")))
            return QStringLiteral("XM");
        if (CheckRequired(r.bm, QStringLiteral("单据编号")))
            return QStringLiteral("BM");
    }
    if (CheckRequired(r.ynr, QStringLiteral("原内容")))
        return QStringLiteral("YNR");
    if (CheckRequired(r.xnr, QStringLiteral("新内容")))
        return QStringLiteral("XNR");
    if (CheckRequired(r.bgyy, QStringLiteral("变更原因")))
        return QStringLiteral("BGYY");
    return {};
}

void SaveChangeRequest(Connection &db, ChangeRequest &r)
{
    // Columns and values run in parallel, 13 of each, and the insert below has 13 marks; a new
    // column has to be added in all three places. The last value is a null YJ, so saving a refused
    // request makes it pending again.
    const QStringList columns = names("RQ BMBM BMMC LX BM MC XM YNR XNR BGYY BS SQR YJ");
    const QVariantList values{r.rq, r.bmbm, r.bmmc, r.lx, r.bm, r.mc, r.xm, r.ynr, r.xnr, r.bgyy,
                              r.bs ? QStringLiteral("T") : QStringLiteral("F"), r.sqr, QVariant()};
    const TableDef *t = Catalogue::builtIn().table(u"GSP_SJXGJL");
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnDef *c = t->column(columns[i]);
        requireWidth(QStringLiteral("GSP_SJXGJL"), columns[i], values[i], c ? c->caption : columns[i]);
    }
    Transaction tx(db);
    long long id = r.id;
    int changed = 0;
    if (id > 0) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        QVariantList params = values;
        params << id << QStringLiteral("同意");
        // Pending and refused requests can be overwritten, agreed ones can't. Without coalesce a
        // null YJ would make the comparison null, and pending requests would not match.
        changed = db.execute(QStringLiteral("update GSP_SJXGJL set %1 where ID = ? and coalesce(YJ, '') <> ?")
                                 .arg(sets.join(QStringLiteral(", "))),
                             params);
        // No changed row has two causes. If the request still exists it was agreed, and saving is
        // refused; if it is gone, the code goes on to insert it again.
        if (changed == 0 && !db.select(QStringLiteral("select 1 from GSP_SJXGJL where ID = ?"), {id}).isEmpty())
            throw ServiceError(QStringLiteral("该申请已审核同意，不能再保存！"));
    }
    // Reached for a new request and for one deleted while it was being edited; either way it gets
    // a new ID.
    if (changed == 0) {
        const QString insert = QStringLiteral("insert into GSP_SJXGJL(%1) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(columns.join(QStringLiteral(", ")));
        // PostgreSQL returns the new ID from the insert itself. SQLite is asked afterwards on the
        // same connection, inside the transaction.
        if (db.kind() == DBKind::Server) {
            id = db.select(insert + QStringLiteral(" returning ID"), values).integer(0, u"ID");
        } else {
            db.execute(insert, values);
            id = db.scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
        }
    }
    tx.commit();
    // The caller's request is updated after the commit, so a failed save leaves its ID and opinion
    // as they were.
    r.id = id;
    r.yj.clear();
}

void AgreeChangeRequest(Connection &db, LoginContext &ctx, long long id)
{
    // The pending check, the data change and the stamp share one transaction: a throw at any step
    // leaves none of them committed.
    Transaction tx(db);
    RowSet request;
    if (!pendingOpinion(db, id, &request).isEmpty())
        throw ServiceError(QStringLiteral("该申请已审批或已删除！"));
    const ChangeTargetDef *target = ChangeTargetOf(request.text(0, u"LX"));
    // Business data has no items table, so it skips to the stamp.
    if (target && !target->itemsTable.isEmpty()) {
        const QString item = request.text(0, u"XM");
        const QString column = ColumnOfCaption(db, target->itemsTable, item);
        if (!column.isEmpty()) {
            // The one name taken from data must be an allowed column of the target table.
            if (!ChangeAllowedColumns(target->itemsTable).contains(column, Qt::CaseInsensitive))
                throw ServiceError(QStringLiteral("[") + item + QStringLiteral("]不允许通过数据修改申请变更！"));
            const TableDef *table = Catalogue::builtIn().table(target->itemsTable);
            const ColumnDef *cd = table ? table->column(column) : nullptr;
            QString text = request.text(0, u"XNR");
            // Enterprise types are stored as codes, while the request may hold the name: 生产企业 is
            // written as "1".
            if (target->kind == ChangeTargetKind::FirstEnterprise && column.compare(u"QYLX", Qt::CaseInsensitive) == 0)
                text = EnterpriseTypeCode(text);
            QVariant value = text;
            // Numeric columns need a real number. A text that can't be parsed is refused with the
            // item and content in the message, before anything is written.
            if (cd && (cd->type == u"int" || cd->type == u"numeric")) {
                bool ok = false;
                const Decimal d = Decimal::fromVariant(text.trimmed(), &ok);
                if (!ok)
                    throw ServiceError(QStringLiteral("[") + item + QStringLiteral("]的新内容[") + text
                                       + QStringLiteral("]不是数值！"));
                value = StoredColumnValue(cd, cd->type == u"int" ? QVariant(d.toLongLong()) : QVariant::fromValue(d));
            }
            // The width is tested on the converted value, which is what goes into the column.
            requireWidth(target->itemsTable, column, value, item);
            db.execute(QStringLiteral("update %1 set %2 = ? where %3 = ?")
                           .arg(RequirePlainName(target->itemsTable), RequirePlainName(column), RequirePlainName(target->key)),
                       {value, request.text(0, u"BM")});
        }
    }
    // Stamping last also guards the data change: if the request was decided in between, stamp
    // throws and the update above is not committed.
    stamp(db, ctx, id, QStringLiteral("同意"));
    tx.commit();
}

void RefuseChangeRequest(Connection &db, LoginContext &ctx, long long id)
{
    Transaction tx(db);
    // No target row is read or written here; the request keeps its contents and can be corrected
    // and saved again.
    if (!pendingOpinion(db, id, nullptr).isEmpty())
        throw ServiceError(QStringLiteral("该申请已审批或已删除！"));
    stamp(db, ctx, id, QStringLiteral("不同意"));
    tx.commit();
}

RegisterDef ChangeLogDef()
{
    RegisterDef d;
    d.code = QStringLiteral("SJXGJL");
    d.menuItem = QStringLiteral("GSP_SJXGJL_List");
    d.table = QStringLiteral("GSP_SJXGJL");
    d.deptMode = RegisterDeptMode::NoSections;
    d.operatorColumn.clear();
    d.listCaption = S("数据修改记录");
    d.dialogCaption = S("数据修改申请");
    d.editAccel = QStringLiteral("E");
    d.dateColumn = QStringLiteral("RQ");
    d.dateLabel = S("申请日期：");
    d.listPrint = false;
    d.deptVariable = false;
    d.orderColumn = QStringLiteral("RQ");
    d.hook = RegisterHook::OutsideEditor;
    d.auditColumn = QStringLiteral("YJ");
    d.auditValue = S("同意");
    d.adminDeletesAudited = true;
    d.auditedDeleteText = kAgreedDeleteText;
    // Each entry holds a column, its caption and a display format, empty for plain text. The T/F
    // format matches how SaveChangeRequest stores BS.
    const char *columns[][3] = {{"BMMC", "部门", ""},          {"RQ", "申请日期", "YYYY-MM-DD"},
                                {"LX", "数据类型", ""},        {"BM", "编码/单据编号", ""},
                                {"MC", "名称/单据日期", ""},   {"XM", "变更项目", ""},
                                {"YNR", "原内容", ""},         {"XNR", "新内容", ""},
                                {"BGYY", "变更原因", ""},      {"BS", "更新历史记录", "T/F"},
                                {"SQR", "申请人", ""},         {"SHR", "审核人", ""},
                                {"SHRQ", "审核日期", "YYYY-MM-DD HH:NN:SS"}, {"YJ", "审核意见", ""}};
    for (const auto &c : columns)
        d.columns.append({QString::fromLatin1(c[0]), S(c[1]), QString::fromLatin1(c[2])});
    RegisterFilter opinion = MakeRegisterFilter(QStringLiteral("YJ"), S("审核意见"), RegisterFilterKind::Choice);
    opinion.items = {S("全部"), S("同意"), S("不同意")};
    // The names pair with the items by position, so both lists must keep the same length and
    // order.
    opinion.itemNames = {QStringLiteral("RB0"), QStringLiteral("RB1"), QStringLiteral("RB2")};
    d.filters = {opinion};
    return d;
}

RegisterDef ChangeApprovalDef()
{
    // Starting from the log's definition keeps table, columns and captions alike in both lists; a
    // column added there appears here too.
    RegisterDef d = ChangeLogDef();
    d.code = QStringLiteral("SJXGJL_Audit");
    d.menuItem = QStringLiteral("GSP_SJXGJL_Audit");
    d.windowName = QStringLiteral("TFormGSP_SJXGJL_Audit");
    d.listCaption = S("数据修改审批");
    d.filters.clear();
    // This is the condition stamp uses, so the list shows requests that can still be decided. The
    // opinion filter is cleared above because these rows have no opinion yet.
    d.fixedWhere = QStringLiteral("YJ is null or YJ = ''");
    d.listAtOpen = true;
    d.noEntry = true;
    return d;
}

} // namespace meddesk
