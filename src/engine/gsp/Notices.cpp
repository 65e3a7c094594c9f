/*
 * Runs the stop-sale and release notices through one set of functions, with a NoticeDef supplying
 * whatever differs between them. A notice is a one-row RowSet that is loaded or created, given a
 * department, device and batch, checked, saved and finally audited. The two kinds meet in the
 * stock flag ZT: AuditNotice writes it and NoticeBatches reads it, so auditing a stop takes a
 * batch out of what a stop offers and into what a release offers. Saving an existing notice never
 * touches SH or SHR, which are left to AuditNotice.
 */
#include "gsp/Notices.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/DocumentService.h"
#include "services/Defaults.h"
#include "services/DocNumbers.h"
#include "services/LikeText.h"
#include "services/ServiceError.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// The notice's columns as the table holds them; TSYY only on the stop-sale notice.
QStringList noticeColumns(const NoticeDef &def)
{
    // ID must stay first: the update in SaveNotice starts at index 1 to keep the key out of its
    // set list. The rest of the order is free, because names and values are both built from this
    // list.
    QStringList columns{QStringLiteral("ID"),   QStringLiteral("RQ"),   QStringLiteral("BMBM"), QStringLiteral("BMMC"),
                        QStringLiteral("JBRBM"), QStringLiteral("JBRMC"), QStringLiteral("ZDR"), QStringLiteral("SHR"),
                        QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("XHGG"), QStringLiteral("CLMC"),
                        QStringLiteral("ZCZH"), QStringLiteral("SCCJ"), QStringLiteral("PZWH"), QStringLiteral("JLDW"),
                        QStringLiteral("CB"),   QStringLiteral("SCPH"), QStringLiteral("SCRQ"), QStringLiteral("YXQZ"),
                        QStringLiteral("GHQY"), QStringLiteral("SL"),   QStringLiteral("BZ"),   QStringLiteral("SH")};
    if (def.hasReason)
        columns.insert(columns.indexOf(QStringLiteral("BZ")), QStringLiteral("TSYY"));
    return columns;
}

// Offers batches whose flag is 0 and sets it to 1 on audit. makeRelease mirrors this with 1 and 0,
// and AuditNotice relies on both values being 0 or 1 when it derives the flag for a cancel.
NoticeDef makeStopSale()
{
    NoticeDef d;
    d.code = QStringLiteral("TSTZ");
    d.kind = QStringLiteral("TSTZD");
    d.table = QStringLiteral("GSP_TSTZD");
    d.title = QStringLiteral("器械停售通知单");
    d.dialogCaption = QStringLiteral(" 器械停售通知单");
    d.deviceCaption = QStringLiteral("停售器械");
    d.hasReason = true;
    d.offeredFlag = 0;
    d.auditFlag = 1;
    return d;
}

NoticeDef makeRelease()
{
    NoticeDef d;
    d.code = QStringLiteral("JTTZ");
    d.kind = QStringLiteral("JTTZD");
    d.table = QStringLiteral("GSP_JTTZD");
    d.title = QStringLiteral("器械解除停售通知单");
    d.dialogCaption = QStringLiteral("器械解除停售通知单");
    d.deviceCaption = QStringLiteral("解停器械");
    d.offeredFlag = 1;
    d.auditFlag = 0;
    d.auditedDeptKeepsNotice = true;
    return d;
}

const NoticeDef &otherOf(const NoticeDef &def)
{
    // Compares by kind and not by address, so a copied NoticeDef also finds its counterpart.
    return def.kind == StopSaleNotice().kind ? ReleaseNotice() : StopSaleNotice();
}

// The audited notices of the other kind naming the batch in the stock department, optionally
// only those dated on or after `from`.
bool otherAuditedStands(Connection &db, const NoticeDef &other, const QString &stockDept, const QString &device,
                        const QString &batch, const QDateTime &from)
{
    QString sql = QStringLiteral("select BMBM from %1 where SH = 'T' and SPBM = ? and coalesce(SCPH, '') = ?")
                      .arg(other.table);
    QVariantList params{device, batch};
    // An invalid date means no date limit. With a valid one the comparison is inclusive, so a
    // notice with exactly the same RQ counts too.
    if (from.isValid()) {
        sql += QStringLiteral(" and RQ >= ?");
        params << from;
    }
    const RowSet rows = db.select(sql, params);
    // A notice stores its own department, which need not be the one holding the stock. Each hit is
    // therefore mapped to its stock department before the comparison, and one match is enough.
    for (int r = 0; r < rows.rowCount(); ++r)
        if (StockDeptOf(db, rows.text(r, u"BMBM")) == stockDept)
            return true;
    return false;
}

} // namespace

const NoticeDef &StopSaleNotice()
{
    // Built once on first use and kept until the program ends, so references to it, and the
    // pointers FindNoticeDef returns, stay valid.
    static const NoticeDef d = makeStopSale();
    return d;
}

const NoticeDef &ReleaseNotice()
{
    static const NoticeDef d = makeRelease();
    return d;
}

const NoticeDef *FindNoticeDef(const QString &code)
{
    // Accepts the window code or the document kind in either case: "tstz" and "TSTZD" both find
    // the stop-sale notice. Any other text gives nullptr, which the caller has to handle.
    for (const NoticeDef *d : {&StopSaleNotice(), &ReleaseNotice()})
        if (d->code.compare(code, Qt::CaseInsensitive) == 0 || d->kind.compare(code, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

RegisterDef NoticeListDef(const NoticeDef &def)
{
    RegisterDef d;
    d.code = def.code;
    d.menuItem = QStringLiteral("GSP_") + def.code;
    d.table = def.table;
    // The key is the notice number, a text, unlike the integer ID of the maintenance records.
    d.textKey = true;
    d.operatorColumn.clear();
    d.listCaption = def.kind == StopSaleNotice().kind ? QStringLiteral("器械停售通知") : QStringLiteral("器械解除停售通知");
    d.dialogCaption = def.title;
    d.editAccel = QStringLiteral("E");
    d.dateColumn = QStringLiteral("RQ");
    d.dateLabel = QStringLiteral("通知日期：");
    d.printCode = def.kind;
    d.listPrint = false;
    d.conditionCode = QStringLiteral("GSP_BM_SP");
    d.orderColumn = QStringLiteral("RQ");
    d.join = {QStringLiteral("BM_SP"), QStringLiteral("SPBM"), QStringLiteral("BM"),
              {QStringLiteral("BM"), QStringLiteral("LB"), QStringLiteral("YSSX"), QStringLiteral("BYFS")}};
    d.rightsKind = def.kind;
    d.auditColumn = QStringLiteral("SH");
    d.hook = RegisterHook::OutsideEditor;
    d.columns = {{QStringLiteral("ID"), QStringLiteral("通知单号"), {}},
                 {QStringLiteral("RQ"), QStringLiteral("通知日期"), QStringLiteral("YYYY-MM-DD")},
                 {QStringLiteral("BMMC"), QStringLiteral("部门"), {}},
                 {QStringLiteral("SPBM"), QStringLiteral("器械编码"), {}},
                 {QStringLiteral("SPMC"), QStringLiteral("器械名称"), {}},
                 {QStringLiteral("XHGG"), QStringLiteral("规格型号"), {}},
                 {QStringLiteral("CLMC"), QStringLiteral("材料名称"), {}},
                 {QStringLiteral("ZCZH"), QStringLiteral("注册证号(备案凭证号)"), {}},
                 {QStringLiteral("SCCJ"), QStringLiteral("生产企业"), {}},
                 {QStringLiteral("GHQY"), QStringLiteral("供货企业"), {}},
                 {QStringLiteral("SCPH"), QStringLiteral("生产批号"), {}},
                 {QStringLiteral("YXQZ"), QStringLiteral("有效期"), QStringLiteral("YYYY-MM-DD")},
                 {QStringLiteral("JLDW"), QStringLiteral("单位"), {}},
                 {QStringLiteral("SL"), QStringLiteral("数量"), QStringLiteral("0.00")}};
    // Appended between the quantity and the two user columns, so the reason is shown only for the
    // kind whose table has TSYY.
    if (def.hasReason)
        d.columns.append({QStringLiteral("TSYY"), QStringLiteral("停售原因"), {}});
    d.columns.append({QStringLiteral("ZDR"), QStringLiteral("制单人"), {}});
    d.columns.append({QStringLiteral("SHR"), QStringLiteral("审核人"), {}});
    return d;
}

QString NewNoticeNumber(Connection &db, const LoginContext &login, const NoticeDef &def)
{
    return NextDocNo(db, DocNoContextOf(login), def.kind, def.table);
}

// A number that is not found is no error: the result is then an unsaved notice carrying that
// number. The caller should keep isNew, because SaveNotice needs it to choose between insert and
// update.
RowSet LoadNotice(Connection &db, const LoginContext &login, const NoticeDef &def, const QString &number,
                  bool *isNew)
{
    const QStringList columns = noticeColumns(def);
    RowSet notice = db.select(QStringLiteral("select %1 from %2 where ID = ?").arg(columns.join(QStringLiteral(", ")), def.table),
                              {number});
    if (isNew)
        *isNew = notice.isEmpty();
    if (notice.isEmpty()) {
        notice.appendRow();
        notice.setValue(0, u"ID", number);
        // The login's working date at midnight, not the computer's clock. AuditNotice later
        // compares this date to decide whether a release follows a stop.
        notice.setValue(0, u"RQ", QDateTime(login.WorkingDate, QTime(0, 0)));
        // Only the department's code is set here; its name BMMC is written by SetNoticeDepartment.
        notice.setValue(0, u"BMBM", login.UserDept);
        notice.setValue(0, u"ZDR", login.UserDisplayName);
        notice.setValue(0, u"JBRBM", login.UserCode);
        notice.setValue(0, u"JBRMC", login.UserDisplayName);
        notice.setValue(0, u"BZ", QString());
        notice.setValue(0, u"SH", QStringLiteral("F"));
    }
    return notice;
}

bool NoticeAudited(const RowSet &notice)
{
    return !notice.isEmpty() && notice.text(0, u"SH") == u"T";
}

void SetNoticeDepartment(RowSet &notice, const QString &code, const QString &plainName)
{
    notice.setValue(0, u"BMBM", code);
    notice.setValue(0, u"BMMC", plainName);
}

RowSet FindNoticeDevices(Connection &db, const QString &text, bool typed, const QString &stockDept, bool allowNegative)
{
    // Typed text may be part of a JP, so several devices can come back; a picked code is compared
    // with BM alone.
    const QString match = typed ? QStringLiteral("(S.TM = ? or S.BM = ? or ") + db.dialect().likeInsensitive(QStringLiteral("S.JP")) +
                                      kLikeEscapeClause + u')'
                                : QStringLiteral("S.BM = ?");
    QVariantList params;
    // The parameters must follow the placeholders: the ones for the match come first, and the
    // stock department of the exists clause is added after them.
    if (typed)
        params << text << text << ContainsPattern(text);
    else
        params << text;
    // Negative stock allowed: every matching device; otherwise those with stock there, tested
    // per device rather than summing the department's whole stock.
    QString sql = QStringLiteral("select S.* from BM_SP S where S.QY_FLAG = 'T' and %1").arg(match);
    if (!allowNegative) {
        sql += QStringLiteral(" and exists(select 1 from KC_KCDTB K where K.BMBM = ? and K.SPBM = S.BM and K.KCSL > 0)");
        params << stockDept;
    }
    return db.select(sql + QStringLiteral(" order by S.LB, S.BM"), params);
}

// Quantity is not tested, so a batch whose stock rows add up to zero is still offered as long as
// its flag fits.
RowSet NoticeBatches(Connection &db, const NoticeDef &def, const QString &stockDept, const QString &device)
{
    const QString flag = def.offeredFlag ? QStringLiteral("coalesce(ZT, 0) = 1") : QStringLiteral("coalesce(ZT, 0) = 0");
    const RowSet rows = db.select(QStringLiteral("select coalesce(SCPH, '') as SCPH, SCRQ, YXQZ, DWMC, KCSL from KC_KCDTB "
                                                 "where BMBM = ? and SPBM = ? and %1 order by YXQZ, SCPH, CKBM")
                                      .arg(flag),
                                  {stockDept, device});
    RowSet out({{QStringLiteral("SCPH"), FieldType::Text},
                {QStringLiteral("SCRQ"), FieldType::DateTime},
                {QStringLiteral("YXQZ"), FieldType::DateTime},
                {QStringLiteral("GHQY"), FieldType::Text},
                {QStringLiteral("SL"), FieldType::Number}});
    // Rows are sorted by expiry date before batch, so rows of one batch with different dates need
    // not be adjacent. The hash finds the batch's output row wherever it is. For example, rows of
    // batch A with 5 and 3 around a row of batch B give A with 8, in the place of its first row
    // and with that row's dates and supplier.
    QHash<QString, int> rowOf;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString batch = rows.text(r, u"SCPH");
        auto it = rowOf.constFind(batch);
        if (it == rowOf.constEnd()) {
            const int o = out.appendRow({batch, rows.value(r, u"SCRQ"), rows.value(r, u"YXQZ"), rows.value(r, u"DWMC"),
                                         QVariant::fromValue(rows.decimal(r, u"KCSL"))});
            rowOf.insert(batch, o);
        } else {
            out.setValue(*it, u"SL", QVariant::fromValue(out.decimal(*it, u"SL") + rows.decimal(r, u"KCSL")));
        }
    }
    return out;
}

// Overwrites the device and batch columns of the notice but leaves department, reason and remark
// alone. The row must be a valid index into devices. The returned batches are meant for later
// FillNoticeBatch calls when the user picks another batch.
RowSet FillNoticeDevice(Connection &db, const NoticeDef &def, RowSet &notice, const RowSet &devices, int row,
                        const QString &stockDept)
{
    notice.setValue(0, u"SPBM", devices.value(row, u"BM"));
    notice.setValue(0, u"SPMC", devices.value(row, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "ZCZH", "SCCJ", "PZWH", "JLDW"})
        notice.setValue(0, QString::fromLatin1(c), devices.value(row, QString::fromLatin1(c)));
    // The name differs between the tables, so this column is copied apart from the loop.
    // FailingNoticeCheck reads it to decide whether a batch is required.
    notice.setValue(0, u"CB", devices.value(row, u"CB_FLAG"));
    const RowSet batches = NoticeBatches(db, def, stockDept, devices.text(row, u"BM"));
    if (batches.isEmpty()) {
        notice.setValue(0, u"SCPH", QString());
        // With no batches the search finds nothing, so this call only clears the four batch
        // columns left over from the previous device.
        FillNoticeBatch(notice, batches, QString());
    } else {
        notice.setValue(0, u"SCPH", batches.value(0, u"SCPH"));
        FillNoticeBatch(notice, batches, batches.text(0, u"SCPH"));
    }
    return batches;
}

// Does not write SCPH itself; the caller sets it, as FillNoticeDevice does. The batch text must
// match exactly, without trimming.
void FillNoticeBatch(RowSet &notice, const RowSet &batches, const QString &batch)
{
    for (int r = 0; r < batches.rowCount(); ++r) {
        if (batches.text(r, u"SCPH") != batch)
            continue;
        for (const char *c : {"SCRQ", "YXQZ", "GHQY", "SL"})
            notice.setValue(0, QString::fromLatin1(c), batches.value(r, QString::fromLatin1(c)));
        return;
    }
    // An unknown batch must not keep the dates, supplier and quantity of the one chosen before.
    for (const char *c : {"SCRQ", "YXQZ", "GHQY", "SL"})
        notice.setValue(0, QString::fromLatin1(c), QVariant());
}

// Stops at the first failure, so the user gets one warning at a time and the returned column tells
// where to put the cursor. SaveNotice does not run these checks itself, so they have to be made
// before it.
QString FailingNoticeCheck(const NoticeDef &def, const RowSet &notice)
{
    if (CheckRequired(notice.text(0, u"BMBM").trimmed(), QStringLiteral("部门")))
        return QStringLiteral("BMBM");
    if (CheckRequired(notice.text(0, u"SPBM").trimmed(), def.deviceCaption))
        return QStringLiteral("SPBM");
    // Only devices with CB "A" need a batch; for others an empty SCPH passes.
    if (notice.text(0, u"CB") == u"A" && notice.text(0, u"SCPH").trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("还没有选择[生产批号]呢！"), kPromptCaptionColon, mb::Warning);
        return QStringLiteral("SCPH");
    }
    if (def.hasReason && CheckRequired(notice.text(0, u"TSYY").trimmed(), QStringLiteral("停售原因")))
        return QStringLiteral("TSYY");
    return {};
}

void SaveNotice(Connection &db, const LoginContext &login, const NoticeDef &def, RowSet &notice, bool isNew)
{
    const QStringList columns = noticeColumns(def);
    const StoredRow stored(def.table, columns);
    QVariantList values;
    // A column the RowSet lacks is stored as null, and the list stays as long as the column list,
    // which the positional binding below depends on.
    for (const QString &c : columns)
        values << (notice.hasColumn(c) ? notice.value(0, c) : QVariant());
    values = stored.values(values);
    const QString number = notice.text(0, u"ID");
    Transaction tx(db);
    if (isNew) {
        // Another computer may have stored a notice under this number since it was given out.
        // Checking, inserting and recording the number share one transaction, so a failure in any
        // of them leaves neither a notice nor a used number behind.
        CheckDocNoFree(db, def.table, number);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db.execute(QStringLiteral("insert into %1(%2) values(%3)")
                       .arg(def.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   values);
        SaveDocNo(db, DocNoContextOf(login), def.kind, number);
    } else {
        QStringList sets;
        QVariantList params;
        // Index 0 is the ID, which is not changed but bound last as the key.
        for (int i = 1; i < columns.size(); ++i) {
            if (columns[i] == u"SH" || columns[i] == u"SHR")
                continue; // only the audit writes these
            sets << columns[i] + QStringLiteral(" = ?");
            params << values[i];
        }
        params << number;
        // An audited notice is not rewritten by a save from a window that still shows it open.
        if (db.execute(QStringLiteral("update %1 set %2 where ID = ? and coalesce(SH, 'F') <> 'T'")
                           .arg(def.table, sets.join(QStringLiteral(", "))),
                       params)
            != 1)
            throw ServiceError(kChangedMeanwhileText);
    }
    tx.commit();
}

// The passed RowSet supplies number, state, device, batch and date, and none of them is read again
// from the table. Unsaved changes to device or batch would therefore flag stock the stored notice
// does not name, so the notice has to be saved first.
int AuditNotice(Connection &db, const LoginContext &login, const NoticeDef &def, RowSet &notice,
                const QString &stockDept, bool audit)
{
    const QString number = notice.text(0, u"ID");
    // An empty SH is read as "F", in line with the coalesce in the update below; otherwise a
    // notice stored without a state would be refused as changed.
    const QString shown = notice.text(0, u"SH").isEmpty() ? QStringLiteral("F") : notice.text(0, u"SH");
    const QString device = notice.text(0, u"SPBM");
    const QString batch = notice.text(0, u"SCPH");
    int changed = 0;
    Transaction tx(db);
    if (!audit) {
        const NoticeDef &other = otherOf(def);
        // The flag follows the notices: a stop stays while a later release stands, and a release
        // is cancelled only while a stop stands for it to return to.
        if (def.auditFlag == 1
            && otherAuditedStands(db, other, stockDept, device, batch, notice.dateTime(0, u"RQ")))
            throw ServiceError(kStoppedByLaterReleaseText);
        // The empty date lifts the limit, so an audited stop of any date is enough.
        if (def.auditFlag == 0 && !otherAuditedStands(db, other, stockDept, device, batch, {}))
            throw ServiceError(kNoStopStandsText);
    }
    const QString next = audit ? QStringLiteral("T") : QStringLiteral("F");
    // The state shown to the user is part of the condition, so the update hits no row if the
    // notice was deleted or its state changed elsewhere. The exception then leaves before the
    // commit and before any stock row is touched.
    if (db.execute(QStringLiteral("update %1 set SH = ?, SHR = ? where ID = ? and coalesce(SH, 'F') = ?").arg(def.table),
                   {next, login.UserDisplayName, number, shown})
        != 1)
        throw ServiceError(kChangedMeanwhileText);
    // A stop has auditFlag 1, so auditing gives 1 and cancelling 1 - 1 = 0. A release has 0, so
    // auditing gives 0 and cancelling 1 - 0 = 1, which puts the batch back on stop.
    const int flag = audit ? def.auditFlag : 1 - def.auditFlag;
    // The count is returned and not checked: no matching stock row gives 0, and the audit still
    // stands.
    changed = db.execute(QStringLiteral("update KC_KCDTB set ZT = ? where BMBM = ? and SPBM = ? and SCPH = ?"),
                         {flag, stockDept, device, batch});
    tx.commit();
    // The caller's notice changes only after the commit, so after a failure it still shows the
    // state the user saw. A cancel also records the user in SHR, as the one who made the last
    // change of state.
    notice.setValue(0, u"SH", next);
    notice.setValue(0, u"SHR", login.UserDisplayName);
    return changed;
}

} // namespace meddesk
