/*
 * Builds the rules by which a stock transfer is checked, audited and cancelled, and carries out
 * the receiving side's later confirmations. The sending warehouse is posted through the kind's
 * leg. The receiving one goes through PostStockLines, either from the audit's effects or from
 * RunTransferStep, and both routes take their settings from ReceivingSide. The flags QR and YS in
 * DBD_ZB record which steps have been done, so a cancel or a later step looks at them before it
 * moves stock. TransferTotals supplies DBCB, the amount at which the sending leg is valued.
 */
#include "documents/inventory/TransferDocument.h"

#include "base/MessageRoutines.h"
#include "context/Rights.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "services/Defaults.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <stdexcept>

namespace meddesk {

namespace {

const QString kReceivingSubject = QStringLiteral("调入仓库当前行器械");

// The receiving side of a transfer's lines at JE, as the audit (direct booking) or the
// acceptance posts it.
StockPostingSettings ReceivingSide(Connection &db, const LoginContext &login, const RowSet &header)
{
    StockPostingSettings s;
    s.direction = StockDirection::Incoming;
    s.stockDept = StockDeptOf(db, header.text(0, u"DRBMBM"));
    // The whole transfer enters the one warehouse named in the header's DR columns; the sending
    // leg reads the DC columns of the same header.
    s.warehouseFromLine = false;
    s.headerWarehouse = header.text(0, u"DRCKBM");
    s.headerWarehouseName = header.text(0, u"DRCKMC");
    s.priceDecimals = login.PriceDecimals;
    s.allowNegative = login.AllowNegativeStock;
    // This subject stands for the direct booking; RunTransferStep replaces it with its own before
    // posting.
    s.negativeSubject = kReceivingSubject;
    return s;
}

QString flag(const RowSet &header, QStringView column)
{
    // Anything other than T reads as F, so a stored flag that was never set compares equal to an F
    // that was shown.
    return header.text(0, column) == u"T" ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

DocumentKind TransferKind()
{
    DocumentKind k = NamedKind(QStringLiteral("DBD"), QStringLiteral("调拨单"));
    k.costColumns = QStringLiteral("[DJ][JE][DBCB][DBCE]");
    // A new transfer starts as one sent from the user's own department by the user; the receiving
    // side stays empty until headerChecks demands it.
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        header.setValue(0, u"DCBMBM", login.UserDept);
        header.setValue(0, u"JBRBM", login.UserCode);
    };
    k.headerChecks = {
        {QStringLiteral("DRBMBM"), QStringLiteral("调入部门"), {}},
        {QStringLiteral("DRCKBM"), QStringLiteral("调入仓库"), {}},
        {QStringLiteral("DCBMBM"), QStringLiteral("调出部门"), {}},
        {QStringLiteral("DCCKBM"), QStringLiteral("调出仓库"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("库管员"), {}},
    };
    LineCheck expired;
    expired.auditOnly = true;
    expired.ownMessage = QStringLiteral("当前行的器械已过期！！");
    // Only the dates are compared: goods expiring on the 10th pass in a transfer dated the 10th
    // and fail in one dated the 11th. A line without a valid expiry is not refused by this check.
    expired.fails = [](const DocumentRows &lines, int row, const DocumentRows &header) {
        const QDateTime expiry = lines.dateTime(row, u"YXQZ");
        return expiry.isValid() && expiry.date() < header.dateTime(0, u"RQ").date();
    };
    // Only zero counts as a missing quantity here; the sign is not tested.
    k.lineChecks = {GapCheck(QStringLiteral("数量"), [](const DocumentRows &l, int r) { return l.decimal(r, u"SL").isZero(); }),
                    BatchGivenCheck(), ExpiryGivenCheck(true), expired};
    // The booked test comes after the confirmation refusals (asked below).
    k.pzhMarksBooked = false;
    StockLeg sending;
    sending.direction = StockDirection::Outgoing;
    sending.warehouseFromLine = false;
    sending.deptColumn = QStringLiteral("DCBMBM");
    sending.warehouseColumn = QStringLiteral("DCCKBM");
    sending.warehouseNameColumn = QStringLiteral("DCCKMC");
    sending.valueColumn = QStringLiteral("DBCB");
    sending.writeSterileDates = false;
    sending.negativeSubject = QStringLiteral("调出仓库当前行器械");
    k.legs = {sending};
    // The cancel's refusals in their order, on the flags shown; the transaction checks them
    // again on the stored ones.
    k.ask = [](Connection &, const LoginContext &login, const Document &doc, PostAction action, QVariantMap &answers) {
        // An audit passes without answers, because the effects read the answers for a cancel only.
        if (action != PostAction::Cancel)
            return true;
        const QString accepted = doc.header.text(0, u"YS") == u"T" ? QStringLiteral("T") : QStringLiteral("F");
        const QString received = doc.header.text(0, u"QR") == u"T" ? QStringLiteral("T") : QStringLiteral("F");
        QString refusal;
        // Acceptance is tested before receipt because an accepted transfer has both flags on, and
        // its acceptance has to be undone first. With ConfirmTransfer off the audit sets both
        // flags itself, so they are no ground for refusing its cancel.
        if (login.ConfirmTransfer && accepted == u"T")
            refusal = QStringLiteral("该单已确认验收，取消审核前，请先取消验收！");
        else if (login.ConfirmTransfer && received == u"T")
            refusal = QStringLiteral("该单已确认收货，取消审核前，请先取消收货！");
        else if (!doc.header.text(0, u"PZH").trimmed().isEmpty())
            refusal = kBookedText;
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, kPromptCaptionColon, mb::Warning);
            return false;
        }
        // The flags as the user saw them travel to the effects, which compare them with the stored
        // row. They are reduced to T or F above so that this comparison of strings works.
        answers.insert(QStringLiteral("YS"), accepted);
        answers.insert(QStringLiteral("QR"), received);
        return true;
    };
    // All refusals come before the receiving side is posted or a flag is written, so a thrown
    // ServiceError leaves nothing half done by this function.
    k.effects = [](PostingScope &scope) {
        const RowSet &header = scope.storedHeader;
        const bool audit = scope.action == PostAction::Audit;
        if (!audit) {
            // The receiving side's commands may have moved the flags since they were shown
            // (without confirmation they only follow the audit).
            if (scope.login.ConfirmTransfer
                && (flag(header, u"YS") != scope.answers.value(QStringLiteral("YS")).toString()
                    || flag(header, u"QR") != scope.answers.value(QStringLiteral("QR")).toString()))
                throw ServiceError(kChangedMeanwhileText);
            if (!header.text(0, u"PZH").trimmed().isEmpty())
                throw ServiceError(kBookedText);
        }
        // The receiving side: booked at once without confirmation; reversed exactly when the
        // transfer stands accepted, whatever the option says now.
        const bool receive = audit ? !scope.login.ConfirmTransfer : flag(header, u"YS") == u"T";
        // Take a transfer audited under confirmation and cancelled after the option was switched
        // off: YS is still F, the goods never entered the receiving warehouse, and so none are
        // taken out of it.
        if (receive) {
            const StockPostingSettings s = ReceivingSide(scope.db, scope.login, header);
            PostStockLines(scope.db, s, scope.action, scope.storedLines, &scope.notices);
        }
        // Under confirmation the flags belong to RunTransferStep, and neither the audit nor its
        // cancel writes them.
        if (scope.login.ConfirmTransfer)
            return;
        const QString number = header.text(0, u"ID");
        // Both dates are the transfer's own RQ, whereas RunTransferStep writes the working date.
        // The cancel resets the flags alone and leaves the names and dates in place.
        if (audit)
            scope.db.execute(QStringLiteral("update DBD_ZB set QR = 'T', YS = 'T', QRR = ?, YSR = ?, QRRQ = RQ, "
                                            "YSRQ = RQ where ID = ?"),
                             {scope.login.UserDisplayName, scope.login.UserDisplayName, number});
        else
            scope.db.execute(QStringLiteral("update DBD_ZB set QR = 'F', YS = 'F' where ID = ?"), {number});
    };
    // Names JE for the effects, since the receiving side is posted at that amount while the
    // sending leg names DBCB.
    k.effectLineColumns = {QStringLiteral("JE")};
    k.totalsRoutine = [](const LoginContext &login, DocumentRows &header, DocumentRows &lines) {
        TransferTotals(header, lines, login.PriceDecimals);
    };
    return k;
}

void TransferTotals(DocumentRows &header, DocumentRows &lines, int priceDecimals)
{
    Decimal sl, js, ss, je, cb, ce;
    // The columns found once by name, not for every line (a missing one refused as before).
    auto column = [&lines](QStringView name) {
        // A missing column gives -1, which is let through only for an empty set, where the loop
        // below never uses it.
        const int c = lines.indexOf(name);
        if (c < 0 && lines.rowCount() > 0)
            throw std::out_of_range(("no column " + name.toString()).toStdString());
        return c;
    };
    const int cCBJJ = column(u"CBJJ"), cDJ = column(u"DJ"), cSL = column(u"SL"), cJE = column(u"JE"),
              cDBCB = column(u"DBCB"), cDBCE = column(u"DBCE"), cJS = column(u"JS"), cSS = column(u"SS");
    auto decimal = [&lines](int r, int c) { return Decimal::fromVariant(lines.value(r, c)); };
    for (int r = 0; r < lines.rowCount(); ++r) {
        // Only a null CBJJ falls back to the price DJ; a stored cost of 0 is kept as 0.
        const Decimal cost = lines.value(r, cCBJJ).isNull() ? decimal(r, cDJ) : decimal(r, cCBJJ);
        const Decimal quantity = decimal(r, cSL), value = decimal(r, cJE);
        // Rounding comes before the subtraction, so DBCB and DBCE add up to JE exactly. With cost
        // 3.333, quantity 3, JE 12 and two decimals, 9.999 becomes 10.00 and the difference is
        // 2.00.
        const Decimal amount = (cost * quantity).rounded(priceDecimals);
        const Decimal difference = value - amount;
        // Values are written only when they differ, so a second run over settled lines changes
        // nothing.
        if (decimal(r, cDBCB) != amount)
            lines.setValue(r, u"DBCB", QVariant::fromValue(amount));
        if (decimal(r, cDBCE) != difference)
            lines.setValue(r, u"DBCE", QVariant::fromValue(difference));
        // The header sums the rounded line amounts and does not recompute them, so ZCB agrees with
        // the lines and ZJE less ZCB equals ZCE.
        sl = sl + quantity;
        js = js + decimal(r, cJS);
        ss = ss + decimal(r, cSS);
        je = je + value;
        cb = cb + amount;
        ce = ce + difference;
    }
    const std::pair<const char *, Decimal> totals[] = {{"ZSL", sl}, {"ZJS", js}, {"ZSS", ss},
                                                       {"ZJE", je}, {"ZCB", cb}, {"ZCE", ce}};
    for (const auto &[column, value] : totals)
        if (header.decimal(0, QString::fromLatin1(column)) != value)
            header.setValue(0, QString::fromLatin1(column), QVariant::fromValue(value));
}

QString TransferStepWord(TransferStep step, bool undo)
{
    return (undo ? QStringLiteral("取消") : QStringLiteral("确认"))
           + (step == TransferStep::Receipt ? QStringLiteral("收货") : QStringLiteral("验收"));
}

void RunTransferStep(Connection &db, const LoginContext &login, const QString &number, TransferStep step, bool undo)
{
    // Confirming moves a flag from F to T and undoing moves it back; the old value goes into the
    // where clause and the new one into the set clause.
    const QString from = undo ? QStringLiteral("T") : QStringLiteral("F");
    const QString to = undo ? QStringLiteral("F") : QStringLiteral("T");
    const QVariant date = QDateTime(login.WorkingDate, QTime(0, 0));
    // From here to the commit the flag and the stock move together. The receipt flag can move only
    // while the transfer is not accepted, and the acceptance flag only while it is received, which
    // keeps YS from being T without QR. The coalesce lets a flag that is still null count as F.
    Transaction tx(db);
    // The flag moves only from the value it has, so two computers never run one command twice.
    const int changed =
        step == TransferStep::Receipt
            ? db.execute(QStringLiteral("update DBD_ZB set QR = ?, QRR = ?, QRRQ = ? where ID = ? and SH = 'T' and "
                                        "coalesce(QR, 'F') = ? and coalesce(YS, 'F') = 'F'"),
                         {to, login.UserDisplayName, date, number, from})
            : db.execute(QStringLiteral("update DBD_ZB set YS = ?, YSR = ?, YSRQ = ? where ID = ? and SH = 'T' and "
                                        "QR = 'T' and coalesce(YS, 'F') = ?"),
                         {to, login.UserDisplayName, date, number, from});
    // No row matched. Only the undoing of a receipt on an accepted transfer gets its own reason;
    // an unknown number, an unaudited transfer and a flag already moved share the general text.
    if (changed != 1) {
        if (step == TransferStep::Receipt && undo
            && db.scalar(QStringLiteral("select YS from DBD_ZB where ID = ?"), {number}).toString() == u"T")
            throw ServiceError(QStringLiteral("该单已确认验收，取消收货前，请先取消验收！"));
        throw ServiceError(kChangedMeanwhileText);
    }
    // A receipt ends with its flag; only the acceptance moves stock. It reads the lines after the
    // flag update has succeeded, inside the same transaction.
    if (step == TransferStep::Acceptance) {
        const RowSet header = db.select(QStringLiteral("select ID, DRBMBM, DRCKBM, DRCKMC from DBD_ZB where ID = ?"), {number});
        const RowSet lines = db.select(QStringLiteral("select SPBM, CB, SL, JE, SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, "
                                                      "JGBM from DBD_MX where ID = ? order by XH"),
                                       {number});
        StockPostingSettings s = ReceivingSide(db, login, header);
        s.actionWord = TransferStepWord(step, undo);
        s.negativeSubject = QStringLiteral("调入仓库当前行药品");
        // Undoing keeps the Incoming direction and passes Cancel; the action, not the direction,
        // turns the posting round.
        PostStockLines(db, s, undo ? PostAction::Cancel : PostAction::Audit, lines);
    }
    tx.commit();
}

RowSet ListTransfersFor(Connection &db, const LoginContext &login, TransferStep step, const TransferListQuery &query)
{
    const QString done = query.done ? QStringLiteral("T") : QStringLiteral("F");
    QString sql = QStringLiteral("select RQ, ID, DCBMMC, DCCKMC, DRBMMC, DRCKMC, ZSL, ZJE, QR, QRR, QRRQ, YS, YSR, YSRQ, BZ "
                                 "from DBD_ZB where SH = 'T' and RQ between ? and ? and ");
    // The acceptance list demands QR = 'T' even for open entries, matching the condition under
    // which RunTransferStep can accept.
    sql += step == TransferStep::Receipt ? QStringLiteral("coalesce(QR, 'F') = ?")
                                         : QStringLiteral("QR = 'T' and coalesce(YS, 'F') = ?");
    // The values must keep the order of the question marks: from, to, done, and then the
    // department code if one is added.
    QVariantList params = {QDateTime(query.from, QTime(0, 0, 0)), QDateTime(query.to, QTime(23, 59, 59)), done};
    if (query.dept.isEmpty() || query.dept == u"%") {
        sql += DeptScopeSql(login, QStringLiteral("DRBMBM"), QStringLiteral("and"));
    } else {
        // The code matches as a prefix: "01" compares the first two characters and so finds both
        // "01" and "0103". Only its length is written into the text; the code itself is bound.
        sql += QStringLiteral(" and substr(DRBMBM, 1, %1) = ?").arg(query.dept.size());
        params << query.dept;
    }
    sql += QStringLiteral(" order by RQ, ID");
    return db.select(sql, params);
}

Decimal TransferBatchCost(Connection &db, const QString &stockDept, const QString &warehouse, const QString &device,
                          const QString &batch)
{
    // A stock row whose batch is null is compared as an empty batch. When several serial numbers
    // share the batch, the lowest PSID decides and the costs are not averaged.
    const RowSet rows = db.select(QStringLiteral("select CBJJ from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM = ? and "
                                                 "coalesce(SCPH, '') = ? order by PSID"),
                                  {stockDept, warehouse, device, batch});
    return rows.isEmpty() ? Decimal() : rows.decimal(0, u"CBJJ");
}

RowSet TransferLineDevice(Connection &db, const QString &device)
{
    return db.select(QStringLiteral("select BM as SPBM, MC as SPMC, XHGG, CLMC, SCCJ, ZCZH, YXQX, JLDW, MJSL, CB_FLAG as CB "
                                    "from BM_SP where BM = ?"),
                     {device});
}

RowSet TransferLines(Connection &db, const QString &number)
{
    return db.select(QStringLiteral("select * from DBD_MX where ID = ? order by XH"), {number});
}

} // namespace meddesk
