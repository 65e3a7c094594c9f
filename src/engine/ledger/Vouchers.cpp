/*
 * Turns user-edited vouchers, machine-made vouchers and voucher templates into rows of
 * JZPZ_ZB/JZPZ_MX and BM_PZMB/JZPZ_MB. For the editors, VoucherKind declares the checks and period
 * guards as callbacks, and VoucherService hands that declaration to the general document service,
 * so save, audit and cancel pass through it. The free functions between them edit line rows in
 * memory: balancing, filling in an account, applying a template. Machine writers bypass the
 * document service: inside one transaction of their own they take a number from
 * MachineVoucherNumber and then call WriteVoucher. Template saving opens its own transaction.
 */
#include "ledger/Vouchers.h"

#include "base/MessageRoutines.h"
#include "documents/DocumentRows.h"
#include "ledger/AccountPeriod.h"
#include "services/LikeText.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <stdexcept>

namespace meddesk {

namespace {

// Indexed by zero-based account level, so the column at index `depth` is the first one below an
// account of that depth; FillVoucherAccount relies on this.
const QString kLevelColumns[3] = {QStringLiteral("KM1BM"), QStringLiteral("KM2BM"), QStringLiteral("KM3BM")};

// An absent amount becomes SQL NULL, not 0; a present one is rounded to four decimals before it is
// bound.
QVariant amountValue(const std::optional<Decimal> &d)
{
    return d ? QVariant::fromValue(d->rounded(4)) : QVariant();
}

// A call outside a transaction is a programming error, hence logic_error and not the ServiceError
// used for refusals meant for the user. Number and rows must belong to the caller's transaction,
// or the prefix lock would end before the voucher is written.
void requireTransaction(Connection &db, const char *what)
{
    if (db.transactionDepth() == 0)
        throw std::logic_error(std::string(what) + " runs inside the writer's transaction");
}

} // namespace

DocumentKind VoucherKind(VoucherEditor editor)
{
    DocumentKind k;
    k.kind = QStringLiteral("JZPZ");
    k.title = QStringLiteral("记帐凭证");
    k.printSection = QStringLiteral("JZPZ");
    k.hotKeyKind = QStringLiteral("JZPZ");
    k.gridLayout = editor == VoucherEditor::Entry ? QStringLiteral("TFormZW_Jzpz") : QStringLiteral("TFormZW_JzpzShow");
    k.scopeColumn.clear();
    k.headerDefaults = {{QStringLiteral("PZZ"), QStringLiteral("记帐")},
                        {QStringLiteral("FJS"), 1LL},
                        {QStringLiteral("DJLX"), kHandMadeVoucher}};
    HeaderCheck word;
    word.column = QStringLiteral("PZZ");
    word.caption = QStringLiteral("凭证字");
    // Only the view sets its own test and message for the voucher word; the entry leaves the check
    // with just its column and caption.
    if (editor == VoucherEditor::View) {
        word.fails = [](const DocumentRows &h) { return h.text(0, u"PZZ").trimmed().isEmpty(); };
        word.ownMessage = QStringLiteral("还没有填写[凭证字]呢！");
    }
    k.headerChecks = {word};
    // The three tests of a line in their order; the last one failed names the message.
    auto amount = [](const DocumentRows &l, int r, const char16_t *c) { return l.decimal(r, c); };
    // Together the first two tests demand exactly one non-zero side per line: 0/0 fails the first,
    // 50/50 the second, 50/0 passes both. They test for zero only, so a negative amount on one
    // side is accepted.
    k.lineChecks = {
        LineCheck{QStringLiteral("JFJE"),
                  [amount](const DocumentRows &l, int r, const DocumentRows &) {
                      return amount(l, r, u"JFJE").isZero() && amount(l, r, u"DFJE").isZero();
                  },
                  false, kVoucherNoAmountText},
        LineCheck{QStringLiteral("JFJE"),
                  [amount](const DocumentRows &l, int r, const DocumentRows &) {
                      return !amount(l, r, u"JFJE").isZero() && !amount(l, r, u"DFJE").isZero();
                  },
                  false, kVoucherBothAmountsText},
        LineCheck{QStringLiteral("ZY"),
                  [](const DocumentRows &l, int r, const DocumentRows &) { return l.text(r, u"ZY").trimmed().isEmpty(); },
                  false, kVoucherNoSummaryText},
    };
    k.lineKeyColumn = QStringLiteral("KMBM");
    k.noLinesText = kVoucherNoLinesText;
    // Totals may differ by less than 0.01: a difference of 0.0099 passes, 0.01 is refused. An
    // empty string means the lines are accepted.
    k.linesCheck = [](const DocumentRows &lines) {
        const VoucherTotals t = SumVoucherLines(lines);
        return (t.debit - t.credit).abs() < Decimal::fromString(u"0.01") ? QString() : kVoucherUnbalancedText;
    };
    k.pzhMarksBooked = false;
    if (editor == VoucherEditor::View) {
        k.deleteAuditedText = QStringLiteral("该记帐凭证已审核通过，不能删除！");
        k.deleteQuestionText = QStringLiteral("您确信要删除该记帐凭证吗?");
    }
    // A machine voucher's audit is cancelled by its writer's undo only: checked again on the
    // stored row, inside the transaction.
    k.effects = [](PostingScope &s) {
        if (s.action == PostAction::Cancel && s.storedHeader.text(0, u"DJLX") != kHandMadeVoucher)
            throw ServiceError(kMachineVoucherCancelText);
        // Takes the date from the stored header, so a date changed on screen but not saved has no
        // influence on whether the posting is allowed.
        RequireAccountPeriod(s.db, s.storedHeader.dateTime(0, u"RQ").date(), kVoucherDateName, true);
    };
    // Saving is guarded by the date in the header passed in, unlike the posting effect above,
    // which goes by the stored one.
    k.saveGuard = [](Connection &db, const DocumentRows &header) {
        RequireAccountPeriod(db, header.dateTime(0, u"RQ").date(), kVoucherDateName, true);
    };
    k.effectLineColumns = {QStringLiteral("XH")};
    return k;
}

// Adds the amounts unrounded. Both the balance check of VoucherKind and BalanceVoucherLines use
// these totals, so they judge the same figures.
VoucherTotals SumVoucherLines(const DocumentRows &lines)
{
    VoucherTotals t;
    for (int r = 0; r < lines.rowCount(); ++r) {
        t.debit = t.debit + lines.decimal(r, u"JFJE");
        t.credit = t.credit + lines.decimal(r, u"DFJE");
    }
    return t;
}

// Any non-zero difference is booked, even one below the 0.01 that the balance check tolerates.
// With debits 100 and credits 60 the difference is 40, which goes to DFJE; with 60 and 100 it is
// -40, negated to 40 in JFJE. The amount stored is therefore positive either way.
int BalanceVoucherLines(DocumentRows &lines, const QString &number)
{
    const VoucherTotals t = SumVoucherLines(lines);
    const Decimal diff = t.debit - t.credit;
    if (diff.isZero())
        return -1;
    int row = -1;
    for (int r = 0; r < lines.rowCount() && row < 0; ++r)
        if (lines.decimal(r, u"JFJE").isZero() && lines.decimal(r, u"DFJE").isZero())
            row = r;
    // An appended line gets only its voucher number, XH and the amount. Its summary is still
    // empty, so the line checks refuse it until the user fills it in. A reused blank line keeps
    // whatever account and summary it already had.
    if (row < 0) {
        row = lines.appendRow();
        lines.setValue(row, u"ID", number);
        lines.setValue(row, u"XH", static_cast<long long>(row + 1));
    }
    if (diff > Decimal())
        lines.setValue(row, u"DFJE", QVariant::fromValue(diff));
    else
        lines.setValue(row, u"JFJE", QVariant::fromValue(-diff));
    return row;
}

// m_documents is built from m_kind, so m_kind must stay declared before it in the class: members
// are initialised in declaration order, whatever the order written here. Connection and login are
// held by reference and must outlive the service.
VoucherService::VoucherService(Connection &db, VoucherEditor editor, LoginContext &login)
    : m_db(db), m_login(login), m_editor(editor), m_kind(VoucherKind(editor)), m_documents(db, m_kind, login)
{
}

// The login's period is refreshed before the document service runs; the guard declared in
// VoucherKind then tests the voucher's date during the save.
bool VoucherService::save(Document &doc, SaveMode mode, CheckFailure *failure)
{
    FollowAccountPeriod(m_db, m_login);
    return m_documents.save(doc, mode, failure);
}

bool VoucherService::audit(Document &doc)
{
    FollowAccountPeriod(m_db, m_login);
    return m_documents.post(doc, PostAction::Audit);
}

// The refusal here reads the loaded header and spares a pointless posting attempt. The effect in
// VoucherKind repeats the test on the stored row, since the loaded copy may be out of date, so
// both must stay in step.
bool VoucherService::cancel(Document &doc)
{
    if (!doc.isOpen())
        return false;
    if (WarnIf(doc.header.text(0, u"DJLX") != kHandMadeVoucher, kMachineVoucherCancelText))
        return false;
    FollowAccountPeriod(m_db, m_login);
    return m_documents.post(doc, PostAction::Cancel);
}

// Changes both row sets in place by adding columns. A header without a date gets an empty RQTEXT.
void VoucherPrintRows(RowSet &header, RowSet &lines)
{
    const int rq = header.addColumn(QStringLiteral("RQTEXT"), FieldType::Text);
    for (int r = 0; r < header.rowCount(); ++r)
        header.setValue(r, rq, header.value(r, u"RQ").toDateTime().date().toString(QStringLiteral("yyyy.MM.dd")));
    const int first = lines.addColumn(QStringLiteral("KM1MC"), FieldType::Text);
    const int second = lines.addColumn(QStringLiteral("KM2MC"), FieldType::Text);
    for (int r = 0; r < lines.rowCount(); ++r) {
        // Splits at the same " - " that FillVoucherAccount puts before an item. "A - B - C" gives
        // KM1MC "A" and KM2MC "B - C": everything below the first level stays together. A
        // one-level name leaves KM2MC empty.
        const QStringList names = lines.text(r, u"KMQC").split(QStringLiteral(" - "));
        lines.setValue(r, first, names.value(0));
        lines.setValue(r, second, names.mid(1).join(QStringLiteral(" - ")));
    }
}

// The order of the list decides: each set flag overwrites the one before, so an account with both
// FZ_DW and FZ_YG yields "YG". Only the exact text "T" counts as set, and a column absent from the
// row set counts as not set.
QString VoucherAuxKind(const RowSet &account, int row, VoucherEditor editor)
{
    QList<std::pair<const char16_t *, const char *>> flags{{u"FZ_DW", "DW"}};
    if (editor == VoucherEditor::View)
        flags.append({u"FZ_CK", "CK"});
    flags.append({u"FZ_BM", "BM"});
    flags.append({u"FZ_YG", "YG"});
    QString kind;
    for (const auto &[column, name] : flags)
        if (account.hasColumn(column) && account.text(row, column) == u"T")
            kind = QString::fromLatin1(name);
    return kind;
}

// Matches the whole code, not a prefix. Several rows may come back, as the query does not limit
// them; ID order keeps their sequence stable.
RowSet AccountsByCode(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select ID, BM, QC, FZ_DW, FZ_CK, FZ_BM, FZ_YG from BM_KM where BM = ? order by ID"),
                     {code});
}

QString AuxItemColumn(const QString &auxKind)
{
    if (auxKind == u"DW")
        return QStringLiteral("DWBM");
    if (auxKind == u"BM")
        return QStringLiteral("BMBM");
    if (auxKind == u"YG")
        return QStringLiteral("YGBM");
    if (auxKind == u"CK")
        return QStringLiteral("CKBM");
    return {};
}

// Path A, A01 with a "DW" item 007 gives KM1BM A, KM2BM A01, KM3BM and KMBM A01007, and DWBM 007;
// KMQC gets the item's name and code appended. Without an item KMBM is simply A01. Paths deeper
// than three fill only three level columns, yet KMBM still comes from the last element.
void FillVoucherAccount(DocumentRows &lines, int row, const QStringList &path, const QString &fullName,
                        const QString &auxKind, const std::optional<AuxItem> &item, VoucherEditor editor)
{
    const int depth = std::min<int>(path.size(), 3);
    for (int level = 0; level < 3; ++level) {
        if (level < depth)
            lines.setValue(row, kLevelColumns[level], path[level]);
        else if (editor == VoucherEditor::Entry)
            lines.setValue(row, kLevelColumns[level], QString());
    }
    const QString code = path.isEmpty() ? QString() : path.last();
    const QString column = AuxItemColumn(auxKind);
    // An item is booked only if its kind has a column and the line set holds it; otherwise the
    // line falls through to the plain account below.
    if (item && !column.isEmpty() && lines.hasColumn(column)) {
        const QString booked = code + item->code;
        // A third-level account has no level left for the item: only KMBM carries it.
        if (depth < 3)
            lines.setValue(row, kLevelColumns[depth], booked);
        lines.setValue(row, u"KMBM", booked);
        lines.setValue(row, u"KMQC", fullName + QStringLiteral(" - ") + item->name + u'(' + item->code + u')');
        lines.setValue(row, column, item->code);
        return;
    }
    lines.setValue(row, u"KMQC", fullName);
    lines.setValue(row, u"KMBM", code);
}

// The text must equal BM as typed, but for JP it passes through ContainsPattern, which belongs
// with the escape clause added to the query.
RowSet FindSummaries(Connection &db, const QString &text)
{
    return db.select(QStringLiteral("select BM, MC from BM_ZY where BM = ? or ") + db.dialect().likeInsensitive(QStringLiteral("JP")) +
                         kLikeEscapeClause
                         + QStringLiteral(" order by BM"),
                     {text, ContainsPattern(text)});
}

// User code 100234 contributes 0234; a code shorter than four characters is taken whole. The
// prefix length therefore varies, which is why MachineVoucherNumber works from prefix.size() and
// not from fixed positions.
QString MachineVoucherPrefix(const QDate &date, const QString &userCode, QChar marker)
{
    return date.toString(QStringLiteral("yyMMdd")) + userCode.right(4) + marker;
}

// The lock is taken before the greatest number is read and lasts until the transaction ends, so a
// second writer with the same prefix waits and then sees the first one's committed voucher.
// Reading before locking would let both get the same number.
QString MachineVoucherNumber(Connection &db, const QDate &date, const QString &userCode, QChar marker,
                             const QString &lastGiven)
{
    requireTransaction(db, "MachineVoucherNumber");
    const QString prefix = MachineVoucherPrefix(date, userCode, marker);
    // The file kind's writing transaction is exclusive already; the server kind locks the prefix
    // so that two writers never read the same greatest number.
    if (db.kind() == DBKind::Server)
        db.scalar(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {QStringLiteral("JZPZ:") + prefix});
    // A range over the index; the exact prefix and length are tested as well, since a collation
    // may order a "_" of the user code loosely.
    const QVariant stored = db.scalar(
        QStringLiteral("select max(PZH) from JZPZ_ZB where PZH >= ? and PZH <= ? and substr(PZH, 1, %1) = ? "
                       "and length(PZH) = %2")
            .arg(prefix.size())
            .arg(prefix.size() + 5),
        {prefix + QStringLiteral("00000"), prefix + QStringLiteral("99999"), prefix});
    // Text with another prefix, a wrong length or a non-numeric tail counts as 0. So an empty
    // `lastGiven`, or one from a different day or user, has no effect, and a prefix without
    // vouchers starts at 00001.
    auto sequenceOf = [&](const QString &number) {
        if (!number.startsWith(prefix) || number.size() != prefix.size() + 5)
            return 0LL;
        bool ok = false;
        const long long n = number.right(5).toLongLong(&ok);
        return ok ? n : 0LL;
    };
    // With 00041 stored and 00043 last given, the next number is 00044. The sequence stops at
    // 99999 because a sixth digit would break the fixed length that the query and sequenceOf both
    // test, and text order would no longer match numeric order.
    const long long last = std::max(sequenceOf(stored.toString()), sequenceOf(lastGiven));
    if (last >= 99999)
        throw ServiceError(QStringLiteral("机制凭证号[%1]的序号已到99999，不能再生成凭证！").arg(prefix));
    return prefix + QStringLiteral("%1").arg(last + 1, 5, 10, QLatin1Char('0'));
}

// Header and lines share one ID, the voucher number unless the caller gives another. The date is
// stored at midnight, and the rows are written as handed in, with only the amounts rounded.
void WriteVoucher(Connection &db, const MachineVoucher &v)
{
    requireTransaction(db, "WriteVoucher");
    const QString id = v.id.isEmpty() ? v.pzh : v.id;
    db.execute(QStringLiteral("insert into JZPZ_ZB(ID, RQ, PZZ, FJS, ZDR, SHR, DJLX, PZH, SH, DJMC, DJID, SSNY, ZY) "
                              "values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, QDateTime(v.rq, QTime(0, 0)), v.pzz, v.fjs, v.zdr, v.shr, v.djlx, v.pzh, v.sh, v.djmc, v.djid,
                v.ssny, v.zy});
    // The connection keeps the prepared statement for the writer's next voucher.
    const QString insert =
        QStringLiteral("insert into JZPZ_MX(ID, XH, ZY, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE, DWBM, BMBM, "
                       "YGBM, CKBM) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Only lines without a fixed number advance the counter: lines with xh 0, 5, 0 are stored as
    // 1, 5, 2.
    int xh = 0;
    for (const VoucherLine &l : v.lines)
        db.execute(insert, {id, l.xh > 0 ? l.xh : ++xh, l.zy, l.km1bm, l.km2bm, l.km3bm, l.kmbm, l.kmqc, amountValue(l.jfje),
                     amountValue(l.dfje), l.dwbm, l.bmbm, l.ygbm, l.ckbm});
}

RowSet TemplatesInUse(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC from BM_PZMB where QY_FLAG = 'T' order by BM"));
}

RowSet ListTemplates(Connection &db)
{
    return db.select(QStringLiteral("select BM, MC, ZY, QY_FLAG from BM_PZMB order by BM"));
}

QString TemplateSummary(Connection &db, const QString &code)
{
    return db.scalar(QStringLiteral("select ZY from BM_PZMB where BM = ?"), {code}).toString();
}

RowSet TemplateLines(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select BM, XH, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE from JZPZ_MB "
                                    "where BM = ? order by XH"),
                     {code});
}

// Lines are removed from the end so that the remaining indexes stay valid. XH is numbered afresh
// from 1 rather than copied from the template, and an amount that is null in the template stays
// null, not 0.
void ApplyTemplate(DocumentRows &lines, const RowSet &t, const QString &summary, const QString &number)
{
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        lines.removeRow(r);
    for (int i = 0; i < t.rowCount(); ++i) {
        const int r = lines.appendRow();
        lines.setValue(r, u"ID", number);
        lines.setValue(r, u"XH", static_cast<long long>(r + 1));
        lines.setValue(r, u"ZY", summary);
        for (const char16_t *c : {u"KM1BM", u"KM2BM", u"KM3BM", u"KMBM", u"KMQC"})
            lines.setValue(r, c, t.text(i, c));
        for (const char16_t *c : {u"JFJE", u"DFJE"})
            lines.setValue(r, c, t.value(i, c).isNull() ? QVariant() : QVariant::fromValue(t.decimal(i, c)));
    }
}

// MC comes back changed for display: a row with CC 2 gets four leading blanks, and a negative CC
// is treated as 0. These names must not be written back to BM_KM. Rows with a null FL are left out
// too, since the SQL comparison is not true for them.
RowSet TemplateAccountList(Connection &db)
{
    RowSet rows = db.select(QStringLiteral("select ID, BM, MC, QC, CC from BM_KM where FL <> '*' order by BM"));
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, u"MC", QString(2 * static_cast<int>(std::max(rows.integer(r, u"CC"), 0LL)), u' ') + rows.text(r, u"MC"));
    return rows;
}

void DeleteTemplateLines(Connection &db, const QString &code)
{
    db.execute(QStringLiteral("delete from JZPZ_MB where BM = ?"), {code});
}

// Blanks alone count as no code. The first such row is returned so the caller can point to it
// before SaveTemplates is run.
int TemplateWithoutCode(const RowSet &templates)
{
    for (int r = 0; r < templates.rowCount(); ++r)
        if (templates.text(r, u"BM").trimmed().isEmpty())
            return r;
    return -1;
}

// Lines without an account are removed from the caller's own row set before the transaction
// begins, so they stay removed there even if the save fails.
void SaveTemplates(Connection &db, const RowSet &templates, const QStringList &loadedCodes, const QString &current,
                   RowSet &lines)
{
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (lines.text(r, u"KMBM").trimmed().isEmpty())
            lines.removeRow(r);
    Transaction tx(db);
    // Deleting the loaded codes and inserting the shown rows covers edits, renames and removals
    // alike: loaded A, B and shown A, C leaves A rewritten, B gone and C new. Only headers are
    // touched here; the lines of a removed template go through DeleteTemplateLines.
    for (const QString &code : loadedCodes)
        db.execute(QStringLiteral("delete from BM_PZMB where BM = ?"), {code});
    // Anything but an exact "F" is stored as "T", so a template whose flag was never filled in
    // counts as in use.
    for (int r = 0; r < templates.rowCount(); ++r)
        db.execute(QStringLiteral("insert into BM_PZMB(BM, MC, ZY, QY_FLAG) values(?, ?, ?, ?)"),
                   {templates.text(r, u"BM"), templates.text(r, u"MC"), templates.text(r, u"ZY"),
                    templates.text(r, u"QY_FLAG") == u"F" ? QStringLiteral("F") : QStringLiteral("T")});
    // Just the lines of `current` are replaced; with no current template the stored lines of every
    // template stay as they are.
    if (!current.isEmpty()) {
        DeleteTemplateLines(db, current);
        for (int r = 0; r < lines.rowCount(); ++r) {
            // XH and BM are also set in the caller's rows, so what is shown agrees with what is
            // stored after the save.
            lines.setValue(r, u"XH", static_cast<long long>(r + 1));
            lines.setValue(r, u"BM", current);
            auto money = [&](const char16_t *c) {
                return lines.value(r, c).isNull() ? QVariant() : QVariant::fromValue(lines.decimal(r, c).rounded(4));
            };
            db.execute(QStringLiteral("insert into JZPZ_MB(BM, XH, KM1BM, KM2BM, KM3BM, KMBM, KMQC, JFJE, DFJE) "
                                      "values(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {current, r + 1, lines.text(r, u"KM1BM"), lines.text(r, u"KM2BM"), lines.text(r, u"KM3BM"),
                        lines.text(r, u"KMBM"), lines.text(r, u"KMQC"), money(u"JFJE"), money(u"DFJE")});
        }
    }
    tx.commit();
}

} // namespace meddesk
