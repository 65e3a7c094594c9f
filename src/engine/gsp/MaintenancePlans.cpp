/*
 * Loads, checks, saves and audits maintenance plans, each a header row in GSP_YHJH_ZB with its
 * lines in GSP_YHJH_MX. A plan is edited in memory as two row sets: loading fills them, stock rows
 * are added to the lines, and saving writes everything in one transaction. The flag isNew decides
 * between inserting and updating the header. The audit state is written separately and straight to
 * the database. The column lists below shape the row sets and also build the SQL.
 */
#include "gsp/MaintenancePlans.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "gsp/Registers.h"
#include "gsp/StockLines.h"
#include "services/DocNumbers.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// The same kind must be used to draw a number and to record it on saving.
const QString kKind = QStringLiteral("YHJH");
const QString kHeader = QStringLiteral("GSP_YHJH_ZB");
const QString kLines = QStringLiteral("GSP_YHJH_MX");

QStringList headerColumns()
{
    // The order here is that of the select, the insert and its bound values. The header insert has
    // eight placeholders for these eight names, so a new column needs another one there.
    return QStringLiteral("ID RQ BMBM BMMC JHSM ZDR SHR SH").split(u' ');
}

QStringList lineColumns()
{
    // ID is absent because the insert puts the plan number in front: one plus these twelve gives
    // its thirteen placeholders.
    return QStringLiteral("XH SPBM SPMC XHGG CLMC ZCZH SCCJ JLDW SCPH SCRQ RKRQ YXQZ").split(u' ');
}

// Makes an empty row set whose field types come from the built-in catalogue. A column or table the
// catalogue lacks falls back to text.
RowSet shaped(const QString &table, const QStringList &columns)
{
    const TableDef *t = Catalogue::builtIn().table(table);
    QList<RowSetColumn> shape;
    for (const QString &c : columns) {
        const ColumnDef *cd = t ? t->column(c) : nullptr;
        shape.append({c, cd ? cd->fieldType() : FieldType::Text});
    }
    return RowSet(shape);
}

} // namespace

QString NewMaintenancePlanNumber(Connection &db, const LoginContext &ctx)
{
    // Nothing is recorded for the plan here, so the number may be taken before the save, which
    // therefore checks it again.
    return NextDocNo(db, DocNoContextOf(ctx), kKind, kHeader);
}

MaintenancePlan LoadMaintenancePlan(Connection &db, const LoginContext &ctx, const QString &number)
{
    MaintenancePlan plan;
    plan.header = shaped(kHeader, headerColumns());
    plan.lines = shaped(kLines, lineColumns());
    const RowSet header = db.select(QStringLiteral("select %1 from GSP_YHJH_ZB where ID = ?").arg(headerColumns().join(u", ")),
                                    {number});
    // Added whether or not the plan exists, so the header has a row 0 in both cases.
    plan.header.appendRow();
    // An unknown number is not an error: it yields a new plan under that number, with isNew left
    // at its initial value.
    if (header.isEmpty()) {
        plan.header.setValue(0, u"ID", number);
        // The date is the working date of the login at midnight, not the computer's clock.
        plan.header.setValue(0, u"RQ", QDateTime(ctx.WorkingDate, QTime(0, 0)));
        plan.header.setValue(0, u"BMBM", ctx.UserDept);
        if (!ctx.UserDept.isEmpty())
            plan.header.setValue(0, u"BMMC",
                                 db.scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {ctx.UserDept}).toString().trimmed());
        plan.header.setValue(0, u"ZDR", ctx.UserDisplayName);
        plan.header.setValue(0, u"SH", QStringLiteral("F"));
        // A new plan opens with one blank line to fill in.
        plan.lines.appendRow();
        plan.lines.setValue(0, u"XH", 1);
        return plan;
    }
    plan.isNew = false;
    for (const QString &c : headerColumns())
        plan.header.setValue(0, c, header.value(0, c));
    const RowSet lines = db.select(QStringLiteral("select %1 from GSP_YHJH_MX where ID = ? order by XH").arg(lineColumns().join(u", ")),
                                   {number});
    for (int r = 0; r < lines.rowCount(); ++r) {
        plan.lines.appendRow();
        for (const QString &c : lineColumns())
            plan.lines.setValue(r, c, lines.value(r, c));
    }
    return plan;
}

int AddMaintenancePlanLines(MaintenancePlan &plan, int current, const RowSet &stock)
{
    // Changes only the lines in memory; the database sees them when the plan is saved.
    return FillStockLines(plan.lines, current, stock);
}

QString FailingMaintenancePlanCheck(const MaintenancePlan &plan)
{
    // The empty header is tested first, so row 0 is not read when there is none. Only the first
    // failing check shows its message.
    if (WarnIf(plan.header.isEmpty() || plan.header.text(0, u"BMBM").trimmed().isEmpty(),
               QStringLiteral("还没有填写[部门]呢！")))
        return QStringLiteral("BMBM");
    if (WarnIf(plan.lines.rowCount() == 0, QStringLiteral("还没有填写药品明细呢！")))
        return QStringLiteral("lines");
    return {};
}

void SaveMaintenancePlan(Connection &db, const LoginContext &ctx, MaintenancePlan &plan)
{
    // The check has already shown the specific message, so the exception carries just a general
    // one.
    if (!FailingMaintenancePlanCheck(plan).isEmpty())
        throw ServiceError(QStringLiteral("保存失败！"));
    const QString number = plan.header.text(0, u"ID");
    // Renumbers from 1 without gaps: after the third of four lines is removed, 1, 2, 4 becomes 1,
    // 2, 3. This changes the caller's plan even if the save then fails.
    for (int r = 0; r < plan.lines.rowCount(); ++r)
        plan.lines.setValue(r, u"XH", r + 1);
    const QStringList hc = headerColumns();
    QVariantList headerValues;
    for (const QString &c : hc)
        headerValues << plan.header.value(0, c);
    Transaction tx(db);
    if (plan.isNew) {
        // The check, the insert and the recording of the number share the transaction with the
        // lines, so a number is not recorded for a plan whose lines failed to store.
        CheckDocNoFree(db, kHeader, number);
        db.execute(QStringLiteral("insert into GSP_YHJH_ZB(%1) values(?, ?, ?, ?, ?, ?, ?, ?)").arg(hc.join(u", ")), headerValues);
        SaveDocNo(db, DocNoContextOf(ctx), kKind, number);
    } else {
        // ZDR, SH and SHR are left out on purpose of the flow: changes to them in the header row
        // are not stored by saving an existing plan, and the audit goes through
        // SetMaintenancePlanAudit.
        db.execute(QStringLiteral("update GSP_YHJH_ZB set RQ = ?, BMBM = ?, BMMC = ?, JHSM = ? where ID = ?"),
                   {plan.header.value(0, u"RQ"), plan.header.value(0, u"BMBM"), plan.header.value(0, u"BMMC"),
                    plan.header.value(0, u"JHSM"), number});
    }
    // The lines are replaced as a whole, so removed, added and reordered rows need no matching
    // against the stored ones.
    db.execute(QStringLiteral("delete from GSP_YHJH_MX where ID = ?"), {number});
    const QStringList lc = lineColumns();
    auto insert = db.prepare(QStringLiteral("insert into GSP_YHJH_MX(ID, %1) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                 .arg(lc.join(u", ")));
    for (int r = 0; r < plan.lines.rowCount(); ++r) {
        QVariantList values{number};
        for (const QString &c : lc)
            values << plan.lines.value(r, c);
        insert.exec(values);
    }
    tx.commit();
    // Set only after the commit, so a new plan whose save failed is inserted, not updated, on the
    // next try.
    plan.isNew = false;
}

void SetMaintenancePlanAudit(Connection &db, const LoginContext &ctx, MaintenancePlan &plan, bool audited)
{
    const QString flag = audited ? QStringLiteral("T") : QStringLiteral("F");
    Transaction tx(db);
    // No row changed means the plan is gone. SHR gets the current user in both directions, also
    // when the audit is taken back.
    if (db.execute(QStringLiteral("update GSP_YHJH_ZB set SH = ?, SHR = ? where ID = ?"),
                   {flag, ctx.UserDisplayName, plan.header.text(0, u"ID")})
        == 0)
        throw ServiceError(QStringLiteral("该计划已被删除！"));
    tx.commit();
    // The plan in memory follows only after the commit, so a failure leaves it showing the stored
    // state.
    plan.header.setValue(0, u"SH", flag);
    plan.header.setValue(0, u"SHR", ctx.UserDisplayName);
}

RegisterDef MaintenancePlanListDef()
{
    RegisterDef d;
    d.code = QStringLiteral("YHJH");
    d.menuItem = QStringLiteral("GSP_YHJH");
    d.table = kHeader;
    d.linesTable = kLines;
    // The key of a plan is its number, which is text here.
    d.textKey = true;
    d.operatorColumn.clear();
    d.listCaption = d.dialogCaption = QStringLiteral("器械养护计划");
    d.dateColumn = QStringLiteral("RQ");
    d.dateLabel = QStringLiteral("计划日期：");
    d.listPrint = false;
    d.deptVariable = false;
    d.orderColumn = QStringLiteral("RQ");
    d.hook = RegisterHook::OutsideEditor;
    // RQ is a date with a time part, so its format limits the list to the day.
    d.columns = {{QStringLiteral("RQ"), QStringLiteral("编制日期"), QStringLiteral("YYYY-MM-DD")},
                 {QStringLiteral("ID"), QStringLiteral("计划编号"), {}},
                 {QStringLiteral("BMMC"), QStringLiteral("部门"), {}},
                 {QStringLiteral("JHSM"), QStringLiteral("计划说明"), {}},
                 {QStringLiteral("ZDR"), QStringLiteral("编制人"), {}},
                 {QStringLiteral("SHR"), QStringLiteral("审核人"), {}}};
    return d;
}

} // namespace meddesk
