/*
 * Loads, prefills and stores GSP_YHJL rows and declares their list. Rows travel as a RowSet whose
 * ID tells SaveMaintenanceRecords what to do: 0 means never stored and leads to an insert, a
 * positive one to an update. One column list serves the select, the update and the insert, so the
 * three cannot drift apart. A save works on a copy inside one transaction and hands the copy back
 * only after the commit.
 */
#include "gsp/MaintenanceRecords.h"

#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// The order matters: SaveMaintenanceRecords collects its values in this order and binds them to
// the placeholders by position. ID is left out because the database assigns it and the update uses
// it only as its key. A name added here must also exist in the catalogue's GSP_YHJL, since
// LoadMaintenanceRecords uses the looked-up column without a null check.
QStringList recordColumns()
{
    return QStringLiteral("RQ BMBM BMMC SPBM SPMC XHGG CLMC ZCZH SCCJ GHQY SCPH SCRQ RKRQ YXQZ JLDW KCSL YH_WG YH_BZ "
                          "YH_ZL YH_CS YH_CL YHR BZ")
        .split(u' ');
}

} // namespace

RowSet LoadMaintenanceRecords(Connection &db, long long id)
{
    const TableDef *t = Catalogue::builtIn().table(u"GSP_YHJL");
    // The shape comes from the catalogue, not from the query result, so a blank row has the same
    // columns and types as a stored one.
    QList<RowSetColumn> shape{{QStringLiteral("ID"), FieldType::Integer}};
    for (const QString &c : recordColumns())
        shape.append({c, t->column(c)->fieldType()});
    RowSet rows(shape);
    const RowSet found = id > 0 ? db.select(QStringLiteral("select ID, %1 from GSP_YHJL where ID = ?").arg(recordColumns().join(u", ")),
                                            {id})
                                : RowSet();
    rows.appendRow();
    if (found.isEmpty()) {
        // ID 0 marks the row as unsaved, so a record deleted meanwhile comes back as a new one and
        // a later save inserts it.
        rows.setValue(0, u"ID", 0LL);
        return rows;
    }
    rows.setValue(0, u"ID", found.integer(0, u"ID"));
    for (const QString &c : recordColumns())
        rows.setValue(0, c, found.value(0, c));
    return rows;
}

const QList<std::pair<QString, QVariant>> &MaintenanceRecordDefaults()
{
    static const QList<std::pair<QString, QVariant>> defaults{{QStringLiteral("YH_WG"), QStringLiteral("合格")},
                                                              {QStringLiteral("YH_BZ"), QStringLiteral("合格")},
                                                              {QStringLiteral("YH_ZL"), QStringLiteral("无异常")},
                                                              {QStringLiteral("YH_CL"), QStringLiteral("继续销售")}};
    return defaults;
}

// Returns one row per matching stock row, not per plan line: a batch held in two stock rows gives
// two rows, and a line without matching stock gives none. Whether the plan is audited is not
// tested here, so the caller has to see to that. The join to BM_SP supplies no column; it only
// drops lines whose device is not in that table.
RowSet MaintenancePlanStock(Connection &db, const QString &plan, const QString &dept)
{
    return db.select(QStringLiteral("select M.SPBM, M.SPMC, M.XHGG, M.CLMC, M.SCCJ, M.ZCZH, M.JLDW, K.DWMC as GHQY, K.SCPH, "
                                    "K.SCRQ, K.RKRQ, K.YXQZ, K.KCSL from GSP_YHJH_MX M join KC_KCDTB K on M.SPBM = K.SPBM "
                                    "and M.SCPH = K.SCPH join BM_SP S on M.SPBM = S.BM where M.ID = ? and K.BMBM = ? "
                                    "order by M.XH, K.CKBM"),
                     {plan, dept});
}

int SaveMaintenanceRecords(Connection &db, const LoginContext &ctx, RowSet &rows, const QString &dept,
                           const QString &deptName, const QDateTime &date, const QList<long long> &removed)
{
    const QStringList columns = recordColumns();
    // New IDs are written to the copy, so a failure leaves the caller's rows with their old IDs.
    // Otherwise a retry would update IDs whose inserts had been rolled back.
    RowSet stamped = rows;
    int stored = 0;
    Transaction tx(db);
    for (const long long id : removed)
        if (id > 0)
            db.execute(QStringLiteral("delete from GSP_YHJL where ID = ?"), {id});
    // Runs from the last row up, so of three new rows the third is inserted first. Rows without a
    // device are stamped as well and stay in the set, but they are neither stored nor counted.
    for (int r = stamped.rowCount() - 1; r >= 0; --r) {
        stamped.setValue(r, u"RQ", date);
        stamped.setValue(r, u"BMBM", dept);
        stamped.setValue(r, u"BMMC", deptName);
        stamped.setValue(r, u"YHR", ctx.UserDisplayName);
        if (stamped.text(r, u"SPBM").trimmed().isEmpty())
            continue;
        QVariantList values;
        for (const QString &c : columns)
            values << stamped.value(r, c);
        const long long id = stamped.integer(r, u"ID");
        int changed = 0;
        if (id > 0) {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral(" = ?");
            changed = db.execute(QStringLiteral("update GSP_YHJL set %1 where ID = ?").arg(sets.join(u", ")), values + QVariantList{id});
        }
        // Reached by new rows and by rows whose update matched nothing because the record was
        // deleted in the meantime. The latter are inserted again under a new ID, so the user's
        // input is not lost.
        if (changed == 0) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("insert into GSP_YHJL(%1) values(%2)").arg(columns.join(u", "), marks.join(u", "));
            long long newId = 0;
            // The server returns the generated ID from the insert itself. The other database kind
            // is asked for its last row ID, which must follow the insert on the same connection
            // with no other insert in between.
            if (db.kind() == DBKind::Server) {
                newId = db.select(insert + QStringLiteral(" returning ID"), values).integer(0, u"ID");
            } else {
                db.execute(insert, values);
                newId = db.scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
            }
            stamped.setValue(r, u"ID", newId);
        }
        ++stored;
    }
    tx.commit();
    rows = stamped;
    return stored;
}

RegisterDef MaintenanceRecordListDef()
{
    RegisterDef d;
    d.code = QStringLiteral("YHJL");
    d.menuItem = QStringLiteral("GSP_YHJL");
    d.table = QStringLiteral("GSP_YHJL");
    d.operatorColumn.clear();
    d.listCaption = d.dialogCaption = QStringLiteral("器械养护记录");
    d.dateColumn = QStringLiteral("RQ");
    d.dateLabel = QStringLiteral("养护日期：");
    d.printCode = QStringLiteral("QXYHJL");
    d.conditionCode = QStringLiteral("GSP_BM_SP");
    d.join = {QStringLiteral("BM_SP"), QStringLiteral("SPBM"), QStringLiteral("BM"),
              {QStringLiteral("BM"), QStringLiteral("LB"), QStringLiteral("YSSX"), QStringLiteral("BYFS")}};
    d.hook = RegisterHook::OutsideEditor;
    // Each entry holds the column, its caption and its display format. Captions are decoded as
    // UTF-8 because they hold Chinese text; the other two are plain ASCII.
    const char *columns[][3] = {
        {"RQ", "养护日期", "YYYY-MM-DD"}, {"BMMC", "部门", ""},       {"SPBM", "器械编码", ""},
        {"SPMC", "器械名称", ""},         {"XHGG", "规格型号", ""},   {"CLMC", "材料名称", ""},
        {"SCCJ", "生产企业", ""},         {"ZCZH", "注册证号(备案凭证号)", ""}, {"GHQY", "供货企业", ""},
        {"SCPH", "产品批号", ""},         {"YXQZ", "有效期", "YYYY-MM-DD"}, {"JLDW", "单位", ""},
        {"KCSL", "数量", "0.00"},         {"YH_WG", "外观", ""},      {"YH_BZ", "包装", ""},
        {"YH_ZL", "质量", ""},            {"YH_CS", "养护措施", ""},  {"YH_CL", "处理结果", ""},
        {"YHR", "养护人", ""},            {"BZ", "备注", ""}};
    for (const auto &c : columns)
        d.columns.append({QString::fromLatin1(c[0]), QString::fromUtf8(c[1]), QString::fromLatin1(c[2])});
    return d;
}

} // namespace meddesk
