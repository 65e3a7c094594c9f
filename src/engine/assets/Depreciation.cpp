/*
 * Runs the monthly depreciation of fixed assets through records in FA_Depreciation.
 * GenerateDepreciation copies the cards that still depreciate into unaudited records; for
 * units-of-work cards the work done is then set with SetRecordWork and stored by SaveWorkload.
 * Auditing adds the records' figures to the cards in FA_Info, and cancelling takes them off again.
 * From audited records MakeDepreciationVoucher writes a voucher, and FinishDepreciationVoucher
 * then either stamps its number on the records or removes it. The refusal functions return a
 * message, which is empty when the action may go ahead.
 */
#include "assets/Depreciation.h"

#include "assets/AssetRows.h"
#include "assets/FixedAssets.h"
#include "base/DateText.h"
#include "base/Messages.h"
#include "base/Rounding.h"
#include "ledger/AccountPeriod.h"
#include "ledger/Vouchers.h"
#include "services/ServiceError.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QHash>
#include <QSet>

namespace meddesk {

namespace {

const QString kTable = QStringLiteral("FA_Depreciation");
const QString kNoRecords = QStringLiteral("本期没有固定资产折旧记录！");

QDate firstDayOf(const QString &period)
{
    // A period is year and month as text, so "202603" gives 1 March 2026.
    return QDate(period.left(4).toInt(), period.mid(4, 2).toInt(), 1);
}

// "2026年3月".
QString periodText(const QString &period)
{
    return period.left(4) + QStringLiteral("年") + QString::number(period.mid(4, 2).toInt()) + QStringLiteral("月");
}

const QString kFuturePeriodPattern = QStringLiteral("[%s]在当前工作日期[%s]之后，不能生成以后期间的折旧！");

// Why a period's generation found no card: none in the register depreciates, every one of them
// was entered in the period or later (depreciation starts in the month after entry), or those
// entered before have used up their life.
QString nothingToDepreciate(Connection &db, const QString &period, const QDateTime &firstDay)
{
    // The queries narrow step by step: any depreciating card, then one entered before the period.
    // When both find a card, a used-up life is the cause that remains. coalesce is needed because
    // a comparison with a null DepMode would never hold and the card would be passed over.
    const QString depreciating = QStringLiteral("select 1 from FA_Info where coalesce(DepMode, '') <> ? and InState = ?");
    if (!db.exists(depreciating, {kNoDepreciation, kInRegister}))
        return QStringLiteral("没有在册且计提折旧的固定资产，[%1]没有生成折旧记录！").arg(periodText(period));
    if (!db.exists(depreciating + QStringLiteral(" and InDate < ?"), {kNoDepreciation, kInRegister, firstDay}))
        return QStringLiteral("在册固定资产都在[%1]及以后入账，固定资产从入账的下一个月起计提折旧，[%2]没有生成折旧记录！")
            .arg(DateText(firstDay.date()), periodText(period));
    return QStringLiteral("[%1]以前入账的在册固定资产都已提足折旧，[%2]没有生成折旧记录！")
        .arg(DateText(firstDay.date()), periodText(period));
}

QVariant dec(const Decimal &d)
{
    return QVariant::fromValue(d);
}

// The shown records as stored, in the order of `codes`.
RowSet shownRecords(Connection &db, const QString &period, const QStringList &codes)
{
    // The whole period is read once and indexed by card code, then picked in the caller's order. A
    // code without a record is skipped, so the result can be shorter than the list; moveToCards
    // compares the two counts to notice this.
    const RowSet all = LoadDepreciation(db, period);
    QHash<QString, int> at;
    for (int r = 0; r < all.rowCount(); ++r)
        at.insert(all.text(r, u"FaCode"), r);
    RowSet out = CatalogueRows(kTable);
    for (const QString &code : codes) {
        const auto it = at.constFind(code);
        if (it != at.constEnd())
            out.appendRow(all.row(*it));
    }
    return out;
}

// Looks up each account's path once per cache, since many cards usually share the same few
// accounts.
QStringList pathOf(Connection &db, QHash<QString, QStringList> &cache, const QString &code)
{
    auto it = cache.find(code);
    if (it == cache.end())
        it = cache.insert(code, AccountPathCodes(db, code));
    return *it;
}

} // namespace

QString DepreciationPeriod(int year, int month)
{
    // The month is padded to two digits, so March 2026 gives "202603". Periods with four-digit
    // years therefore sort as text in time order, which GenerateDepreciation relies on.
    return QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

RowSet LoadDepreciation(Connection &db, const QString &period, bool unitsOfWorkOnly)
{
    RowSet rows = CatalogueRows(kTable);
    QString where = QStringLiteral("Period = ?");
    QVariantList params = {period};
    if (unitsOfWorkOnly) {
        where += QStringLiteral(" and DepMode = ?");
        params << kUnitsOfWork;
    }
    ReadCatalogueRows(db, kTable, rows, where, params, QStringLiteral("UseDept, FaCode"));
    return rows;
}

QString GenerateDepreciation(Connection &db, const QString &period, const QDate &workingDate, int *count)
{
    if (count)
        *count = 0;
    // This is a text comparison: "202604" is refused while the working date lies in March 2026,
    // and "202603" itself is allowed. An invalid working date skips the check.
    if (workingDate.isValid() && period > DepreciationPeriod(workingDate.year(), workingDate.month()))
        return formatMessage(kFuturePeriodPattern, {periodText(period), DateText(workingDate)});
    Transaction tx(db);
    // A single record left in the period is enough to refuse. A record deleted on its own can
    // therefore be generated again only after the rest of the period is deleted too.
    if (db.exists(QStringLiteral("select 1 from FA_Depreciation where Period = ?"), {period}))
        return QStringLiteral("本期折旧已经生成，不能再生成！");
    // Only cards entered before this day are taken: one entered on 15 March 2026 is left out of
    // "202603" and first included in "202604". The null test on AccDepPerid below lets in cards
    // with no count yet, which the comparison with LifeSpan would drop.
    const QDateTime firstDay(firstDayOf(period), QTime(0, 0));
    RowSet cards = EmptyAssetCard();
    ReadCatalogueRows(db, QStringLiteral("FA_Info"), cards,
                      QStringLiteral("coalesce(DepMode, '') <> ? and (AccDepPerid < LifeSpan or AccDepPerid is null) "
                                     "and InState = ? and InDate < ?"),
                      {kNoDepreciation, kInRegister, firstDay}, QStringLiteral("Code"));
    if (cards.isEmpty())
        return nothingToDepreciate(db, period, firstDay);
    RowSet rec = CatalogueRows(kTable);
    rec.appendRow();
    const QDateTime added(workingDate, QTime(0, 0));
    for (int c = 0; c < cards.rowCount(); ++c) {
        // One row is reused for all cards, so it is cleared first; otherwise LastWork and
        // LastDepValue of a units-of-work card would carry over into the next straight-line
        // record.
        for (int i = 0; i < rec.columnCount(); ++i)
            rec.setValue(0, i, QVariant());
        rec.setValue(0, u"Period", period);
        rec.setValue(0, u"FaCode", cards.value(c, u"Code"));
        rec.setValue(0, u"FaName", cards.value(c, u"Name"));
        for (const char16_t *col : {u"Specs", u"Factory", u"Unit", u"TypeCode", u"TypeName", u"UseDept", u"UseState",
                                    u"Locat", u"Remark", u"DepMode", u"WorkUnit", u"OrgValue", u"LifeSpan", u"PerRate",
                                    u"PerValue", u"NetValue", u"AccDepSubCode", u"AccDepSubName", u"DepExpSubCode",
                                    u"DepExpSubName"})
            rec.setValue(0, col, cards.value(c, col));
        rec.setValue(0, u"AddDate", added);
        rec.setValue(0, u"Audit", QStringLiteral("F"));
        // The starting totals come from the card, which changes on audit and not here. Audit one
        // period before generating the next, or the next starts from the same totals.
        const Decimal accPeriods = cards.decimal(c, u"AccDepPerid");
        const Decimal accValue = cards.decimal(c, u"AccDepValue");
        const Decimal org = cards.decimal(c, u"OrgValue");
        if (cards.text(c, u"DepMode") == kStraightLine) {
            const Decimal periods = accPeriods + 1;
            Decimal amount = cards.decimal(c, u"PerValue");
            // The period that completes the life takes what is left above the residual value.
            if (periods >= cards.decimal(c, u"LifeSpan")) {
                // Takes up the rounding of the earlier periods. With OrgValue 10000, NetValue 500,
                // LifeSpan 60 and PerValue 158.33, 59 periods make 9341.47; the 60th takes 158.53
                // instead of 158.33, which leaves exactly 500. If nothing is left above the
                // residual value the amount is zero, never negative.
                const Decimal rest = org - cards.decimal(c, u"NetValue") - accValue;
                amount = rest > Decimal() ? rest : Decimal();
            }
            rec.setValue(0, u"CurWork", dec(Decimal(1)));
            rec.setValue(0, u"AccDepPerid", dec(periods));
            rec.setValue(0, u"CurDepValue", dec(amount));
            rec.setValue(0, u"AccDepValue", dec(accValue + amount));
            rec.setValue(0, u"RemainderValue", dec(org - accValue - amount));
        } else {
            // In the other modes AccDepPerid counts work, not months. The card's totals are kept
            // as the base for SetRecordWork, and the current figures stay null until work is set.
            rec.setValue(0, u"LastWork", dec(accPeriods));
            rec.setValue(0, u"LastDepValue", dec(accValue));
        }
        InsertCatalogueRow(db, kTable, rec, 0);
    }
    tx.commit();
    if (count)
        *count = cards.rowCount();
    return {};
}

RowSet LoadWorkload(Connection &db, const QString &period, const QDate &workingDate)
{
    // A refusal from the generation is not passed on: the caller then gets an empty set, as it
    // also does when the period has no units-of-work records.
    if (!db.exists(QStringLiteral("select 1 from FA_Depreciation where Period = ?"), {period}))
        GenerateDepreciation(db, period, workingDate);
    return LoadDepreciation(db, period, true);
}

// Changes the row in memory only; SaveWorkload stores it. Totals are rebuilt from LastWork and
// LastDepValue each time, so setting the work twice does not add it twice. With LastWork 1000,
// LastDepValue 350, PerValue 0.35 and OrgValue 5000, work of 120 gives AccDepPerid 1120,
// CurDepValue 42, AccDepValue 392 and RemainderValue 4608. Returns false and changes nothing for
// an audited record.
bool SetRecordWork(RowSet &records, int row, const QVariant &work)
{
    if (records.flag(row, u"Audit"))
        return false;
    const Decimal cur = Decimal::fromVariant(work);
    records.setValue(row, u"CurWork", work.isNull() ? QVariant() : dec(cur));
    records.setValue(row, u"AccDepPerid", dec(records.decimal(row, u"LastWork") + cur));
    const Decimal amount = RoundChecked(2, QStringLiteral("本期折旧"), records.decimal(row, u"PerValue") * cur);
    records.setValue(row, u"CurDepValue", dec(amount));
    const Decimal acc = records.decimal(row, u"LastDepValue") + amount;
    records.setValue(row, u"AccDepValue", dec(acc));
    records.setValue(row, u"RemainderValue", dec(records.decimal(row, u"OrgValue") - acc));
    return true;
}

void SaveWorkload(Connection &db, const RowSet &records, const QList<int> &rows)
{
    Transaction tx(db);
    for (int r : rows) {
        const QVariantList key = {records.value(r, u"Period"), records.value(r, u"FaCode")};
        const int changed = db.execute(
            QStringLiteral("update FA_Depreciation set CurWork = ?, AccDepPerid = ?, CurDepValue = ?, AccDepValue = ?, "
                           "RemainderValue = ?, UseDept = ? where Period = ? and FaCode = ? and coalesce(Audit, 'F') <> 'T'"),
            QVariantList{records.value(r, u"CurWork"), records.value(r, u"AccDepPerid"), records.value(r, u"CurDepValue"),
                         records.value(r, u"AccDepValue"), records.value(r, u"RemainderValue"),
                         records.value(r, u"UseDept")}
                + key);
        // No row changed means the stored record has been audited, perhaps after it was loaded.
        // Its figures are already on the card and must stay as they are, but the department may
        // still be changed.
        if (changed == 0)
            db.execute(QStringLiteral("update FA_Depreciation set UseDept = ? where Period = ? and FaCode = ?"),
                       QVariantList{records.value(r, u"UseDept")} + key);
    }
    tx.commit();
}

QString DeleteAllRefusal(Connection &db, const QString &period)
{
    if (db.exists(QStringLiteral("select 1 from FA_Depreciation where Period = ? and Audit = 'T'"), {period}))
        return QStringLiteral("本期固定资产折旧记录已审核，不能删除！");
    return {};
}

void DeleteAllDepreciation(Connection &db, const QString &period)
{
    Transaction tx(db);
    // Checked again inside the transaction, because an answer the caller got earlier may be out of
    // date.
    if (!DeleteAllRefusal(db, period).isEmpty())
        throw ServiceError(DeleteAllRefusal(db, period));
    db.execute(QStringLiteral("delete from FA_Depreciation where Period = ?"), {period});
    tx.commit();
}

QString DeleteRecordRefusal(Connection &db, const QString &period, const QString &code)
{
    if (db.exists(QStringLiteral("select 1 from FA_Depreciation where Period = ? and FaCode = ? and Audit = 'T'"),
                  {period, code}))
        return QStringLiteral("当前行固定资产折旧记录已审核，不能删除！");
    return {};
}

void DeleteDepreciationRecord(Connection &db, const QString &period, const QString &code)
{
    // The audit test is part of the delete itself, so a record audited after DeleteRecordRefusal
    // was asked is still kept.
    if (db.execute(QStringLiteral("delete from FA_Depreciation where Period = ? and FaCode = ? and "
                                  "coalesce(Audit, 'F') <> 'T'"),
                   {period, code})
        == 0)
        throw ServiceError(QStringLiteral("当前行固定资产折旧记录已审核，不能删除！"));
}

// Decides from the stored state of the shown records, which must all be in the same state. With
// two of three records audited, both all and none are false and each of the three actions is
// refused.
QString DepreciationRefusal(Connection &db, const QString &period, const QStringList &codes,
                            DepreciationAction action)
{
    const RowSet rows = shownRecords(db, period, codes);
    if (rows.isEmpty())
        return kNoRecords;
    int audited = 0;
    bool booked = false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        audited += rows.flag(r, u"Audit") ? 1 : 0;
        const QString number = rows.text(r, u"VoucherNumber");
        // A stored voucher number counts only while that voucher exists. Once the voucher is
        // deleted, the records can be cancelled or put on a new voucher.
        booked = booked
                 || (!number.isEmpty() && db.exists(QStringLiteral("select 1 from JZPZ_ZB where ID = ?"), {number}));
    }
    const bool all = audited == rows.rowCount();
    const bool none = audited == 0;
    switch (action) {
    case DepreciationAction::Audit:
        if (all)
            return QStringLiteral("本期固定资产折旧记录已审核，不能重复审核！");
        if (!none)
            return QStringLiteral("显示的固定资产折旧记录中有已审核的记录，不能审核！");
        break;
    case DepreciationAction::Cancel:
        if (none)
            return QStringLiteral("本期固定资产折旧记录还没有审核，不能取消审核！");
        if (!all)
            return QStringLiteral("显示的固定资产折旧记录中有未审核的记录，不能取消审核！");
        if (booked)
            return QStringLiteral("本期固定资产折旧记录已经生成凭证，不能取消审核！");
        break;
    case DepreciationAction::Voucher:
        if (none)
            return QStringLiteral("本期固定资产折旧记录还没有审核，不能生成凭证！");
        if (!all)
            return QStringLiteral("显示的固定资产折旧记录中有未审核的记录，不能生成凭证！");
        if (booked)
            return QStringLiteral("本期固定资产折旧记录已生成凭证，不能重复生成凭证！");
        break;
    }
    return {};
}

namespace {

// Moves the shown records' amounts onto or off their cards and flips Audit from the state
// checked; any record changed meanwhile fails the whole action.
void moveToCards(Connection &db, const QString &period, const QStringList &codes, bool audit, const QString &auditor)
{
    Transaction tx(db);
    const RowSet rows = shownRecords(db, period, codes);
    // A shorter result means that some shown records are gone. A code listed twice passes here but
    // fails below, as its second update finds Audit already flipped.
    if (rows.rowCount() != codes.size())
        throw ServiceError(QStringLiteral("固定资产折旧记录已被其他用户改变，请重新读取！"));
    // The card's figures move on their columns' grid.
    const Dialect &d = db.dialect();
    const QString card = QStringLiteral("FA_Info");
    const QChar sign = audit ? u'+' : u'-';
    // The right-hand AccDepValue is the value before the update, as in standard SQL, so the amount
    // is applied to it once more and is bound twice. With OrgValue 10000, AccDepValue 2000 and an
    // amount of 150, auditing leaves 7850; cancelling then computes 10000 - (2150 - 150) = 8000.
    const QString cardSql =
        QStringLiteral("update FA_Info set %1, %2, RemainderValue = %3 where Code = ?")
            .arg(StoredChange(d, card, QStringLiteral("AccDepPerid"), sign),
                 StoredChange(d, card, QStringLiteral("AccDepValue"), sign),
                 StoredExpression(d, card, QStringLiteral("RemainderValue"),
                                  QStringLiteral("? - (coalesce(AccDepValue, 0) %1 ?)").arg(sign)));
    const QString recordSql = audit ? QStringLiteral("update FA_Depreciation set Audit = 'T', AuditMan = ? where Period = ? "
                                                     "and FaCode = ? and coalesce(Audit, 'F') <> 'T'")
                                    : QStringLiteral("update FA_Depreciation set Audit = 'F', AuditMan = ? where Period = ? "
                                                     "and FaCode = ? and Audit = 'T'");
    for (int r = rows.rowCount() - 1; r >= 0; --r) {
        const QString code = rows.text(r, u"FaCode");
        // The record is flipped before its card is touched, and only from the expected state. This
        // keeps two users from adding the same amount twice; the exception leaves before the
        // commit.
        if (db.execute(recordSql, {audit ? auditor : QString(), period, code}) == 0)
            throw ServiceError(QStringLiteral("固定资产折旧记录[%1]已被其他用户改变，请重新读取！").arg(code));
        const Decimal work = rows.decimal(r, u"CurWork");
        const Decimal amount = rows.decimal(r, u"CurDepValue");
        db.execute(cardSql, {dec(work.rounded(4)), dec(amount.rounded(4)), dec(rows.decimal(r, u"OrgValue").rounded(4)),
                             dec(amount.rounded(4)), code});
    }
    tx.commit();
}

} // namespace

void AuditDepreciation(Connection &db, const LoginContext &login, const QString &period, const QStringList &codes)
{
    moveToCards(db, period, codes, true, login.UserDisplayName);
}

// The check for an existing voucher is made in DepreciationRefusal and not here, so ask it with
// Cancel first.
void CancelDepreciation(Connection &db, const QString &period, const QStringList &codes)
{
    moveToCards(db, period, codes, false, QString());
}

namespace {

QString writeDepreciationVoucher(Connection &db, const LoginContext &login, const QString &period,
                                 const QStringList &codes)
{
    Transaction tx(db);
    // The period and the refusal are checked inside the transaction that writes the voucher, so
    // they hold for the state it is built from.
    RequireAccountPeriod(db, login.WorkingDate, kVoucherDateName, true);
    const QString refusal = DepreciationRefusal(db, period, codes, DepreciationAction::Voucher);
    if (!refusal.isEmpty())
        throw ServiceError(refusal);
    const RowSet rows = shownRecords(db, period, codes);
    MachineVoucher v;
    v.id = v.pzh = MachineVoucherNumber(db, login.WorkingDate, login.UserCode, u'5');
    v.rq = login.WorkingDate;
    v.zdr = v.shr = login.UserDisplayName;
    v.djlx = kHandMadeVoucher;
    v.sh = QStringLiteral("F");
    QHash<QString, QStringList> paths;
    // All debit lines come first, then all credit lines, each pair from the same CurDepValue, so
    // the voucher balances. Records of 150 and 80 give debits of 150 and 80, then credits of 150
    // and 80, 230 on each side.
    for (bool debit : {true, false})
        for (int r = 0; r < rows.rowCount(); ++r) {
            VoucherLine l;
            l.zy = QStringLiteral("计提固定资产折旧");
            l.kmbm = rows.text(r, debit ? u"DepExpSubCode" : u"AccDepSubCode");
            l.kmqc = rows.text(r, debit ? u"DepExpSubName" : u"AccDepSubName");
            const QStringList path = pathOf(db, paths, l.kmbm);
            // Three levels are read without a size check, so AccountPathCodes has to return at
            // least three entries for the account.
            l.km1bm = path[0];
            l.km2bm = path[1];
            l.km3bm = path[2];
            (debit ? l.jfje : l.dfje) = rows.decimal(r, u"CurDepValue");
            v.lines << l;
        }
    WriteVoucher(db, v);
    tx.commit();
    return v.pzh;
}

} // namespace

QString MakeDepreciationVoucher(Connection &db, LoginContext &login, const QString &period,
                                const QStringList &codes)
{
    // login is captured by reference, so the writer uses the working date as it stands when it is
    // called. The records do not carry the returned number yet; pass it to
    // FinishDepreciationVoucher.
    return WriteFollowingPeriod(db, login, [&] { return writeDepreciationVoucher(db, login, period, codes); });
}

// Settles a voucher made by MakeDepreciationVoucher, according to whether it has been audited
// since. Returns true when it was kept.
bool FinishDepreciationVoucher(Connection &db, const QString &number, const QString &period,
                               const QStringList &codes)
{
    Transaction tx(db);
    const bool audited =
        db.scalar(QStringLiteral("select SH from JZPZ_ZB where ID = ?"), {number}).toString() == u"T";
    if (audited) {
        // From here on DepreciationRefusal finds the voucher through VoucherNumber and refuses
        // both a second voucher and a cancel.
        for (const QString &code : codes)
            db.execute(QStringLiteral("update FA_Depreciation set VoucherWord = ?, VoucherNumber = ? where Period = ? "
                                      "and FaCode = ?"),
                       {QStringLiteral("记"), number, period, code});
    } else {
        // An unaudited voucher is dropped, lines before header, in one transaction. The records
        // were never stamped with its number, so they stay audited and ready for another voucher.
        db.execute(QStringLiteral("delete from JZPZ_MX where ID = ?"), {number});
        db.execute(QStringLiteral("delete from JZPZ_ZB where ID = ?"), {number});
    }
    tx.commit();
    return audited;
}

} // namespace meddesk
