/*
 * Keeps a fixed-asset card in step with its change records, accessories and change vouchers.
 * LoadAssetForAction reads or fills the one-row card, RecalcAsset derives its values while it is
 * edited, and SaveAssetCard checks it and then rewrites the card, the change record of the edited
 * side and the accessories in one transaction. The voucher is built from the stored card and
 * change record, so a card has to be saved before MakeAssetChangeVoucher can work on it. The
 * change record holds the voucher number, which later saves carry over and the delete check
 * follows.
 */
#include "assets/FixedAssets.h"

#include "assets/AssetRows.h"
#include "base/DateText.h"
#include "base/Rounding.h"
#include "ledger/AccountPeriod.h"
#include "ledger/Vouchers.h"
#include "master/CodeTables.h"
#include "services/LikeText.h"
#include "services/PagedList.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <algorithm>

namespace meddesk {

namespace {

const QString kInfoTable = QStringLiteral("FA_Info");
const QString kAttachmentTable = QStringLiteral("FA_Attachment");
const QString kChangeTable = QStringLiteral("FA_Change");

// The word is the prefix of ChangeType in FA_Change and also the prefix searched for, so changing
// it would cut stored records off from their side.
QString sideWord(AssetSide side)
{
    return side == AssetSide::Addition ? kAssetAdd : kAssetCut;
}

QVariant money(const Decimal &d)
{
    return QVariant::fromValue(d.rounded(4));
}

QString missing(const QString &field)
{
    return QStringLiteral("还没有填写[") + field + QStringLiteral("]呢！");
}

} // namespace

QStringList AssetAddModes()
{
    return {QStringLiteral("购入"),     QStringLiteral("自建"),     QStringLiteral("盘盈"),    QStringLiteral("接受投资"),
            QStringLiteral("接受捐赠"), QStringLiteral("融资租入"), QStringLiteral("其它方式")};
}

QStringList AssetCutModes()
{
    return {QStringLiteral("出售"), QStringLiteral("报废"), QStringLiteral("盘亏"), QStringLiteral("其它")};
}

QStringList AssetUseStates()
{
    return {QStringLiteral("使用中"), QStringLiteral("未使用"), QStringLiteral("不需用"), QStringLiteral("经营性租出")};
}

QStringList AssetDepModes()
{
    return {kNoDepreciation, kStraightLine, kUnitsOfWork};
}

AssetSide SideOf(const QString &action, const RowSet &card)
{
    if (action == kAssetAdd)
        return AssetSide::Addition;
    if (action == kAssetCut)
        return AssetSide::Reduction;
    // Any other action follows the card's state: an empty card counts as an addition, while a
    // loaded card whose InState is anything but "在册", even blank, counts as a reduction.
    return !card.isEmpty() && card.text(0, u"InState") != kInRegister ? AssetSide::Reduction : AssetSide::Addition;
}

RowSet EmptyAssetCard()
{
    return CatalogueRows(QStringLiteral("FA_Info"));
}

RowSet EmptyAttachments()
{
    return CatalogueRows(QStringLiteral("FA_Attachment"));
}

AssetLoadResult LoadAssetForAction(Connection &db, const QString &action, const QString &code,
                                   const QString &lastTypeCode, const QString &lastTypeName, const QDate &workingDate,
                                   RowSet &card, RowSet &attachments)
{
    // Both outputs are reset first, so that an early return leaves no rows of a previously loaded
    // code behind.
    card = EmptyAssetCard();
    attachments = EmptyAttachments();
    ReadCatalogueRows(db, kInfoTable, card, QStringLiteral("Code = ?"), {code});
    const QDateTime working(workingDate, QTime(0, 0));
    if (card.isEmpty()) {
        if (action != kAssetAdd)
            return {AssetLoad::Missing, QStringLiteral("该[固定资产编号]不存在！")};
        // The new card exists only in memory; SaveAssetCard is what stores it.
        card.appendRow();
        card.setValue(0, u"Code", code);
        card.setValue(0, u"TypeCode", lastTypeCode);
        card.setValue(0, u"TypeName", lastTypeName);
        card.setValue(0, u"AddMode", QStringLiteral("购入"));
        card.setValue(0, u"UseState", QStringLiteral("使用中"));
        card.setValue(0, u"InState", kInRegister);
        card.setValue(0, u"DepMode", kStraightLine);
        card.setValue(0, u"InDate", working);
        card.setValue(0, u"UseDate", working);
        return {AssetLoad::NewCard, {}};
    }
    if (action == kAssetAdd) {
        // The card that was read is dropped again, so the caller cannot go on to edit it under
        // "增加".
        card.clearRows();
        return {AssetLoad::Exists, QStringLiteral("该[固定资产编号]已存在！")};
    }
    // Retirement is judged by CutMode, which a reduction cannot be saved without and which
    // DeleteAsset sets back to an empty string.
    if (action == kAssetCut && !card.text(0, u"CutMode").isEmpty()) {
        card.clearRows();
        return {AssetLoad::Retired, QStringLiteral("该[固定资产编号]已退役！")};
    }
    if (action == kAssetCut)
        card.setValue(0, u"CutDate", working);
    // SaveAssetCard numbers SN by row position, so this order brings the accessories back as they
    // were saved.
    ReadCatalogueRows(db, kAttachmentTable, attachments, QStringLiteral("FaCode = ?"), {code}, QStringLiteral("SN"));
    return {AssetLoad::Loaded, {}};
}

bool DepreciatedSinceEntry(const RowSet &card)
{
    // LastDepValue is the depreciation the card was entered with. A card entered with 3000 and
    // still at 3000 is not locked; at 3100 it is.
    return !card.isEmpty() && card.decimal(0, u"AccDepValue") > card.decimal(0, u"LastDepValue");
}

bool RecalcAsset(RowSet &card, AssetField edited)
{
    if (card.isEmpty() || DepreciatedSinceEntry(card))
        return false;
    auto dec = [&](const char16_t *c) { return card.decimal(0, c); };
    switch (edited) {
    case AssetField::LastDepPerid:
        // Nothing has been booked since entry at this point, so the accumulated count equals the
        // entered one. No other value here depends on it.
        card.setValue(0, u"AccDepPerid", card.value(0, u"LastDepPerid"));
        return true;
    case AssetField::LastDepValue:
        // This has to come before the next case, which computes RemainderValue from AccDepValue.
        card.setValue(0, u"AccDepValue", card.value(0, u"LastDepValue"));
        [[fallthrough]];
    case AssetField::OrgValue:
        card.setValue(0, u"RemainderValue", QVariant::fromValue(dec(u"OrgValue") - dec(u"AccDepValue")));
        [[fallthrough]];
    case AssetField::LifeSpan:
    case AssetField::NetValue:
    case AssetField::NetRate: {
        // A typed rate stays as typed; the residual value follows it.
        if (edited == AssetField::NetRate)
            card.setValue(0, u"NetValue",
                          QVariant::fromValue(RoundChecked(2, QStringLiteral("预计净残值"),
                                                           dec(u"OrgValue") * dec(u"NetRate") / 100)));
        // The amount still to be spread is what remains after the entered depreciation, less the
        // residual value, not the full OrgValue.
        const Decimal d = dec(u"RemainderValue") - dec(u"NetValue");
        const Decimal life = dec(u"LifeSpan");
        // Both divisors must be positive: life divides the amount, and d divides again for the
        // rate.
        if (life > Decimal() && d > Decimal()) {
            const Decimal per = RoundChecked(2, QStringLiteral("每期折旧额"), d / life);
            card.setValue(0, u"PerValue", QVariant::fromValue(per));
            // The rate is taken from the rounded amount and relates to d, not to OrgValue: 1000
            // over 3 periods gives 333.33 and then 33.33.
            card.setValue(0, u"PerRate", QVariant::fromValue(RoundChecked(2, QStringLiteral("每期折旧率"), per / d * 100)));
        } else {
            // With no life or nothing left to depreciate the fields become null, so values from an
            // earlier edit do not linger.
            card.setValue(0, u"PerValue", QVariant());
            card.setValue(0, u"PerRate", QVariant());
        }
        const Decimal org = dec(u"OrgValue");
        // A zero OrgValue cannot be divided by, so the rate then stays as it is. A typed rate is
        // left out because deriving it back from the rounded value could alter it: 5 percent of
        // 0.33 rounds to 0.02, which would come back as 6.06.
        if (!org.isZero() && edited != AssetField::NetRate)
            card.setValue(0, u"NetRate",
                          QVariant::fromValue(RoundChecked(2, QStringLiteral("预计净残值率"), dec(u"NetValue") / org * 100)));
        return true;
    }
    }
    return true;
}

QString AssetLifeLabel(const QString &depMode)
{
    return depMode == kUnitsOfWork ? QStringLiteral("从入账日期起预计使用工作量：")
                                   : QStringLiteral("从入账日期起预计使用期间数：");
}

// The order of the checks decides which field gets reported, as the first failure returns. A
// reduction needs only its CutMode; the addition's fields are not checked again.
std::optional<AssetProblem> CheckAssetCard(const RowSet &card, AssetSide side)
{
    if (card.isEmpty())
        return AssetProblem{QStringLiteral("还没有填写[固定资产编号]呢！"), AssetPage::Basic, QStringLiteral("Code")};
    auto blank = [&](const char16_t *c) { return card.text(0, c).trimmed().isEmpty(); };
    if (side == AssetSide::Reduction) {
        if (blank(u"CutMode"))
            return AssetProblem{missing(QStringLiteral("减少方式")), AssetPage::Basic, QStringLiteral("CutMode")};
        return std::nullopt;
    }
    struct Check {
        const char16_t *column;
        const char *caption;
        AssetPage page;
    };
    const Check first[] = {
        {u"TypeCode", "资产类别", AssetPage::Basic},
        {u"AddMode", "增加方式", AssetPage::Basic},
        {u"UseState", "使用情况", AssetPage::Depreciation},
        {u"UseDept", "使用部门", AssetPage::Depreciation},
        {u"FaSubCode", "固定资产科目", AssetPage::Basic},
    };
    for (const Check &c : first)
        if (blank(c.column))
            return AssetProblem{missing(QString::fromUtf8(c.caption)), c.page, QString::fromUtf16(c.column)};
    const QString method = card.text(0, u"DepMode");
    // A card that never depreciates needs neither depreciation accounts nor an original value or
    // life.
    if (method == kNoDepreciation)
        return std::nullopt;
    const Check accounts[] = {
        {u"AccDepSubCode", "固累计折旧科目", AssetPage::Basic},
        {u"DepExpSubCode", "折旧费用科目", AssetPage::Basic},
    };
    for (const Check &c : accounts)
        if (blank(c.column))
            return AssetProblem{missing(QString::fromUtf8(c.caption)), c.page, QString::fromUtf16(c.column)};
    if (card.decimal(0, u"OrgValue").isZero())
        return AssetProblem{missing(QStringLiteral("原值")), AssetPage::Depreciation, QStringLiteral("OrgValue")};
    if (card.decimal(0, u"LifeSpan").isZero()) {
        QString label = AssetLifeLabel(method);
        // The label ends in a full-width colon, which has to go before missing() sets the text in
        // brackets.
        label.chop(1);
        return AssetProblem{missing(label), AssetPage::Depreciation, QStringLiteral("LifeSpan")};
    }
    return std::nullopt;
}

// ChangeType holds the side's word and the mode, such as "增加:购入". Matching on the prefix finds the
// record even when the mode on the card has changed since the last save.
RowSet AssetChangeRecord(Connection &db, const QString &code, AssetSide side)
{
    RowSet rows = CatalogueRows(kChangeTable);
    ReadCatalogueRows(db, kChangeTable, rows, QStringLiteral("FaCode = ? and ChangeType like ?") + kLikeEscapeClause,
                      {code, PrefixPattern(sideWord(side))});
    // Callers read row 0 only, so the result is cut down to at most one record.
    while (rows.rowCount() > 1)
        rows.removeRow(rows.rowCount() - 1);
    return rows;
}

std::optional<AssetProblem> SaveAssetCard(Connection &db, RowSet &card, AssetSide side, RowSet &attachments)
{
    if (auto problem = CheckAssetCard(card, side))
        return problem;
    const QString code = card.text(0, u"Code");
    if (side == AssetSide::Reduction) {
        // This and the clearing below change the caller's card too, so after a save it shows the
        // state that was written.
        card.setValue(0, u"InState", kRetired);
    } else if (card.text(0, u"InState") == kInRegister) {
        // A card in the register has not been reduced.
        card.setValue(0, u"CutDate", QVariant());
        card.setValue(0, u"CutMode", QVariant());
    }

    // The stored card is read within the same transaction that replaces it.
    Transaction tx(db);
    // A card depreciated since it was read keeps what the run booked on it.
    RowSet stored = EmptyAssetCard();
    ReadCatalogueRows(db, kInfoTable, stored, QStringLiteral("Code = ?"), {code});
    // The whole FA_Info row is deleted and inserted again below, so without this copy a card read
    // at AccDepValue 0 would wipe out 200 booked in the meantime.
    if (DepreciatedSinceEntry(stored))
        for (const char16_t *c : {u"AccDepPerid", u"AccDepValue", u"RemainderValue"})
            card.setValue(0, c, stored.value(0, c));

    RowSet change = AssetChangeRecord(db, code, side);
    // The voucher link is saved before the record is rebuilt from the card, which does not supply
    // it here. Without it the next voucher call would take a new number and leave the existing
    // voucher unlinked.
    const QVariant voucherWord = change.isEmpty() ? QVariant() : change.value(0, u"VoucherWord");
    const QVariant voucherNumber = change.isEmpty() ? QVariant() : change.value(0, u"VoucherNumber");
    change = CatalogueRows(kChangeTable);
    change.appendRow();
    auto copy = [&](const char16_t *to, const char16_t *from) { change.setValue(0, to, card.value(0, from)); };
    copy(u"FaCode", u"Code");
    copy(u"FaName", u"Name");
    for (const char16_t *c : {u"Specs", u"Factory", u"Unit", u"TypeCode", u"TypeName", u"Locat", u"Remark",
                              u"UseDept", u"UseState", u"DepMode", u"LifeSpan", u"NetValue", u"FaSubCode",
                              u"FaSubName", u"AccDepSubCode", u"AccDepSubName", u"DepExpSubCode", u"DepExpSubName"})
        copy(c, c);
    // An addition records only the depreciation the card was entered with (LastDepValue); a
    // reduction takes off all that has accumulated (AccDepValue). The voucher amounts come from
    // these columns.
    if (side == AssetSide::Addition) {
        copy(u"ChangeDate", u"InDate");
        change.setValue(0, u"ChangeType", kAssetAdd + u':' + card.text(0, u"AddMode"));
        copy(u"OrgValueDedit", u"OrgValue");
        copy(u"AccDepDedit", u"LastDepValue");
    } else {
        copy(u"ChangeDate", u"CutDate");
        change.setValue(0, u"ChangeType", kAssetCut + u':' + card.text(0, u"CutMode"));
        copy(u"OrgValueCredit", u"OrgValue");
        copy(u"AccDepCredit", u"AccDepValue");
    }
    change.setValue(0, u"VoucherWord", voucherWord);
    change.setValue(0, u"VoucherNumber", voucherNumber);

    // For a new card this deletes nothing. Delete and insert share the transaction, so a failing
    // insert does not lose the old row.
    db.execute(QStringLiteral("delete from FA_Info where Code = ?"), {code});
    InsertCatalogueRow(db, QStringLiteral("FA_Info"), card, 0);
    // Only this side's record is replaced; a retired card keeps its addition record beside the
    // reduction.
    db.execute(QStringLiteral("delete from FA_Change where FaCode = ? and ChangeType like ?") + kLikeEscapeClause,
               {code, PrefixPattern(sideWord(side))});
    InsertCatalogueRow(db, kChangeTable, change, 0);
    // The accessories are replaced as a set, so a row missing from `attachments` is gone after the
    // save.
    db.execute(QStringLiteral("delete from FA_Attachment where FaCode = ?"), {code});
    for (int r = 0; r < attachments.rowCount(); ++r) {
        attachments.setValue(r, u"FaCode", code);
        attachments.setValue(r, u"SN", r + 1);
        InsertCatalogueRow(db, QStringLiteral("FA_Attachment"), attachments, r);
    }
    tx.commit();
    return std::nullopt;
}

// The result has exactly three entries, which lets callers index it directly: a one-level path
// gives its code and two empty strings, and levels below the third are cut off.
QStringList AccountPathCodes(Connection &db, const QString &code)
{
    QStringList path = SplitAccountPath(
        db.scalar(QStringLiteral("select ID from BM_KM where BM = ?"), {code}).toString());
    while (path.size() < 3)
        path << QString();
    return path.mid(0, 3);
}

namespace {

// Accounts, mode and date come from the stored card, the amounts from the change record. A
// repeated call updates the same voucher instead of adding another.
QString writeAssetChangeVoucher(Connection &db, const LoginContext &login, const QString &code, AssetSide side)
{
    Transaction tx(db);
    RowSet card = EmptyAssetCard();
    ReadCatalogueRows(db, kInfoTable, card, QStringLiteral("Code = ?"), {code});
    RowSet change = AssetChangeRecord(db, code, side);
    if (card.isEmpty() || change.isEmpty())
        throw ServiceError(QStringLiteral("该[固定资产编号]不存在！"));
    const bool addition = side == AssetSide::Addition;
    const QString summary = QStringLiteral("固定资产") + sideWord(side) + u':'
                            + card.text(0, addition ? u"AddMode" : u"CutMode");
    const Decimal assetAmount = change.decimal(0, addition ? u"OrgValueDedit" : u"OrgValueCredit");
    const Decimal depAmount = change.decimal(0, addition ? u"AccDepDedit" : u"AccDepCredit");
    const QDate date = card.dateTime(0, addition ? u"InDate" : u"CutDate").date();

    QString number = change.text(0, u"VoucherNumber");
    // A recorded number does not prove that the voucher still exists. When its header is gone, the
    // voucher is written anew under the same number.
    const RowSet header = number.isEmpty()
                              ? RowSet()
                              : db.select(QStringLiteral("select SH, RQ from JZPZ_ZB where ID = ?"), {number});
    // This comes before the period checks, so an audited voucher can still be returned after its
    // period has closed.
    if (!header.isEmpty() && header.text(0, u"SH") == u"T") {
        tx.commit();
        return number;
    }
    // Neither the voucher's new date nor its stored one may lie in a closed period.
    RequireAccountPeriod(db, date, addition ? kAssetInDateName : kAssetCutDateName, true);
    if (!header.isEmpty())
        RequireAccountPeriod(db, header.dateTime(0, u"RQ").date(), kVoucherDateName, true);
    // The number is stored in the change record in the same transaction as the voucher, so neither
    // is kept without the other. It is built from the working date, while the voucher itself
    // carries the card's date.
    if (number.isEmpty()) {
        number = MachineVoucherNumber(db, login.WorkingDate, login.UserCode, u'4');
        db.execute(QStringLiteral("update FA_Change set VoucherWord = ?, VoucherNumber = ? where FaCode = ? and "
                                  "ChangeType = ?"),
                   {QStringLiteral("记"), number, code, change.text(0, u"ChangeType")});
    }
    if (header.isEmpty()) {
        MachineVoucher v;
        v.id = v.pzh = number;
        v.rq = date;
        v.zdr = v.shr = login.UserDisplayName;
        v.djlx = kHandMadeVoucher;
        // Only "T" makes a later call leave the voucher alone, so one written with "F" can still
        // be updated.
        v.sh = QStringLiteral("F");
        WriteVoucher(db, v);
    } else {
        db.execute(QStringLiteral("update JZPZ_ZB set RQ = ? where ID = ?"), {QDateTime(date, QTime(0, 0)), number});
    }

    // The asset on its side, the depreciation on the other.
    auto putLine = [&](const QString &account, const QString &name, const Decimal &amount, bool debit, int newXh) {
        const QStringList path = AccountPathCodes(db, account);
        // Only one of the two amounts is set; the other is null, which on an update also clears a
        // value left on the opposite side.
        const QVariant jf = debit ? money(amount) : QVariant();
        const QVariant df = debit ? QVariant() : money(amount);
        // A line is recognised by its account, the lowest XH winning, so a repeated call updates
        // it rather than adding a second one. The line's summary ZY is left as it is.
        const QVariant xh = db.scalar(QStringLiteral("select min(XH) from JZPZ_MX where ID = ? and KMBM = ?"),
                                      {number, account});
        if (!xh.isNull()) {
            db.execute(QStringLiteral("update JZPZ_MX set KM1BM = ?, KM2BM = ?, KM3BM = ?, KMQC = ?, JFJE = ?, DFJE = ? "
                                      "where ID = ? and XH = ?"),
                       {path[0], path[1], path[2], name, jf, df, number, xh});
            return;
        }
        // A number taken by a line the user added in the view moves the new line to the end.
        if (db.exists(QStringLiteral("select 1 from JZPZ_MX where ID = ? and XH = ?"), {number, newXh}))
            newXh = db.scalar(QStringLiteral("select max(XH) from JZPZ_MX where ID = ?"), {number}).toInt() + 1;
        // If the user's own line already holds number 2 and the last line is 3, the new line is
        // inserted as 4.
        db.execute(QStringLiteral("insert into JZPZ_MX(ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) "
                                  "values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {number, newXh, summary, path[0], path[1], path[2], account, name, jf, df});
    };
    // An addition with OrgValue 10000 and 2000 of entered depreciation debits 10000 on the asset
    // and credits 2000 on the depreciation account; a reduction swaps the sides. No line is
    // written here for the difference.
    putLine(card.text(0, u"FaSubCode"), card.text(0, u"FaSubName"), assetAmount, addition, 1);
    if (!depAmount.isZero())
        putLine(card.text(0, u"AccDepSubCode"), card.text(0, u"AccDepSubName"), depAmount, !addition, 2);
    tx.commit();
    return number;
}

} // namespace

QString MakeAssetChangeVoucher(Connection &db, LoginContext &login, const QString &code, AssetSide side)
{
    // `login` is captured by reference, so the voucher number uses the working date as it stands
    // when the callback runs.
    return WriteFollowingPeriod(db, login, [&] { return writeAssetChangeVoucher(db, login, code, side); });
}

QString AssetDeleteRefusal(Connection &db, const RowSet &card, const QString &action)
{
    if (card.isEmpty())
        return {};
    // SideOf picks the record the deletion would undo, so "减少" is checked against the reduction's
    // voucher and not the addition's.
    const RowSet change = AssetChangeRecord(db, card.text(0, u"Code"), SideOf(action, card));
    // The number alone does not block the deletion: once its voucher is gone from JZPZ_ZB, the
    // card may be deleted.
    if (!change.isEmpty() && !change.text(0, u"VoucherNumber").isEmpty()
        && db.exists(QStringLiteral("select 1 from JZPZ_ZB where ID = ?"), {change.text(0, u"VoucherNumber")}))
        return QStringLiteral("该固定资产已生成记账凭证，不能删除！");
    // Undoing a reduction keeps the card and its accumulated values, so booked depreciation is no
    // obstacle there.
    if (action != kAssetCut) {
        RowSet stored = EmptyAssetCard();
        ReadCatalogueRows(db, kInfoTable, stored, QStringLiteral("Code = ?"), {card.text(0, u"Code")});
        // The stored row is preferred because depreciation may have been booked after the card was
        // loaded; the card passed in is used only when none is stored.
        if (DepreciatedSinceEntry(stored.isEmpty() ? card : stored))
            return QStringLiteral("该固定资产已计提折旧，不能删除！");
    }
    return {};
}

// No check is made here, so callers ask AssetDeleteRefusal first.
void DeleteAsset(Connection &db, const QString &code, const QString &action)
{
    Transaction tx(db);
    if (action == kAssetCut) {
        // The empty CutMode and "在册" together undo the retirement: LoadAssetForAction tests the
        // one, SideOf and the list filter the other.
        db.execute(QStringLiteral("update FA_Info set CutMode = ?, CutDate = null, InState = ? where Code = ?"),
                   {QString(), kInRegister, code});
        db.execute(QStringLiteral("delete from FA_Change where FaCode = ? and ChangeType like ?") + kLikeEscapeClause,
                   {code, PrefixPattern(kAssetCut)});
    } else {
        // Each literal supplies both table and key column. FA_Change is not limited by ChangeType
        // here, so the records of both sides go.
        for (const char *table : {"FA_Info where Code", "FA_Change where FaCode", "FA_Attachment where FaCode"})
            db.execute(QStringLiteral("delete from ") + QString::fromLatin1(table) + QStringLiteral(" = ?"), {code});
    }
    tx.commit();
}

RowSet AssetTypesInUse(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC from FA_Type where QY_FLAG = 'T' order by BM"));
}

QStringList AssetDepartmentNames(Connection &db)
{
    const RowSet rows = db.select(QStringLiteral("select MC from BM_BM where QY_FLAG = 'T' and CC = 0 order by BM"));
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r)
        names << rows.text(r, u"MC");
    return names;
}

RowSet ListAssets(Connection &db, const AssetListQuery &q)
{
    int records = 0, pages = 0;
    // A page size of 0 asks for all cards on one page; the counts are not needed.
    return ListAssetsPage(db, q, 0, 1, records, pages);
}

RowSet ListAssetsPage(Connection &db, const AssetListQuery &q, int pageSize, int page, int &recordCount,
                      int &pageCount)
{
    SqlCondition where;
    auto limit = [&](const char *condition, const QString &value) {
        // An empty value adds no condition, so that field does not restrict the list.
        if (!value.isEmpty())
            where = where && SqlCondition{QString::fromLatin1(condition), {value}};
    };
    limit("TypeCode = ?", q.typeCode);
    limit("UseState = ?", q.useState);
    limit("UseDept = ?", q.useDept);
    // Equal flags set no limit, so both false lists the same cards as both true.
    if (q.inRegister != q.retired)
        limit("InState = ?", q.inRegister ? kInRegister : kRetired);
    RowSet rows = EmptyAssetCard();
    // The select list is built from the card's own columns, so the rows read match the columns of
    // `rows`.
    QStringList names;
    for (const RowSetColumn &c : rows.columns())
        names << c.name;
    // A negative page size becomes 0, the unpaged list, and a page below 1 becomes the first.
    AppendCatalogueRows(rows, OpenPagedList(db, kInfoTable, QStringLiteral("Code"), std::max(0, pageSize), std::max(1, page),
                                            where, names.join(QStringLiteral(", ")), recordCount, pageCount));
    return rows;
}

RowSet ListAssetChanges(Connection &db, const AssetChangeQuery &q)
{
    QString where = QStringLiteral("ChangeDate >= ? and ChangeDate <= ?");
    // The upper bound runs to the last second of the day, so changes stored with a time on the
    // `to` date are included. Parameters must be added in the order of their placeholders.
    QVariantList params = {QDateTime(q.from, QTime(0, 0)), QDateTime(q.to, QTime(23, 59, 59))};
    if (!q.typeCode.isEmpty()) {
        where += QStringLiteral(" and TypeCode = ?");
        params << q.typeCode;
    }
    // An unbooked record may hold null or an empty string as its number, so both are tested.
    if (q.unbookedOnly)
        where += QStringLiteral(" and (VoucherNumber is null or VoucherNumber = '')");
    RowSet rows = CatalogueRows(kChangeTable);
    ReadCatalogueRows(db, kChangeTable, rows, where, params, QStringLiteral("ChangeDate, FaCode"));
    return rows;
}

// Matching ignores case, and a hit in one column is enough. An empty text keeps every row even
// when no columns are given; any other text without columns finds nothing.
QList<int> RowsContaining(const RowSet &rows, const QStringList &columns, const QString &text)
{
    QList<int> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool hit = text.isEmpty();
        for (const QString &c : columns)
            hit = hit || rows.text(r, c).contains(text, Qt::CaseInsensitive);
        if (hit)
            out << r;
    }
    return out;
}

} // namespace meddesk
