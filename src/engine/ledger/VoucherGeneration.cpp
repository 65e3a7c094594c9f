/*
 * Generates accounting vouchers from audited business documents that have no voucher number yet,
 * and undoes the latest generation. run takes the ticked kinds in turn; for each, build reads the
 * documents and lets DocumentBuilder turn the rule's legs into voucher lines, and generateKind
 * numbers and writes them in a transaction of its own. A document is claimed by putting the number
 * into its PZH, and undoKind frees it by clearing PZH again. Kinds succeed or fail separately, but
 * a moved accounting period ends the whole run. m_lastGiven carries the numbering from kind to
 * kind.
 */
#include "ledger/VoucherGeneration.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "ledger/AccountPeriod.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/RowBatches.h"
#include "sql/Transaction.h"

#include <QHash>
#include <QMap>

#include <stdexcept>

namespace meddesk {

namespace {

const QString kSeparator = QStringLiteral(" - ");

// The writers whose vouchers are not generated ones.
const char *const kOtherWriters = "('SG', 'JZ', 'JTGZ', 'ZFGZ')";

QString columnName(const char *c) { return QString::fromLatin1(c); }

// The rows of a line table that belong to the selected documents, by document.
using LinesByDocument = QHash<QString, QList<int>>;

// The lists in byDocument hold row positions in rows, keyed by document ID, so rows must not be
// reordered once they are filled. The positions stand in reading order.
struct LineTable {
    RowSet rows;
    LinesByDocument byDocument;
};

// The text of a failure as the user reads it.
QString errorText(const std::exception &e)
{
    // The two known exception types carry their text as a QString. For others the bytes of what()
    // are read as UTF-8.
    if (const auto *s = dynamic_cast<const ServiceError *>(&e))
        return s->message();
    if (const auto *d = dynamic_cast<const DbError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

QString accountSuffix(const QString &name, const QString &code)
{
    return kSeparator + name + u'(' + code + u')';
}

// Inside a kind's transaction: the generations and undos of every computer over the account set
// take turns (the file kind's writing transaction is exclusive already), so an undo never meets
// half of another computer's run.
void lockGeneration(Connection &db)
{
    // The lock belongs to the transaction and is released by PostgreSQL at commit or rollback, so
    // there is no unlock call. Taken outside a transaction it would end with the statement and
    // protect nothing.
    if (db.kind() == DBKind::Server)
        db.scalar(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {QStringLiteral("JZPZ:generation")});
}

} // namespace

// The two lists run in parallel: entry d of vouchers belongs to entry d of documents, and
// generateKind relies on that when it stamps and numbers them.
struct VoucherGeneration::Built {
    QStringList documents;                   // ID in reading order
    QList<QList<MachineVoucher>> vouchers;   // per document: the voucher, or the "-1" and "-2" pair
};

VoucherGeneration::VoucherGeneration(Connection &db, LoginContext &login)
    : m_db(db), m_login(login)
{
    // The rules are checked against the built-in catalogue once per program run. When a problem is
    // found, every later construction throws as well, so no generation starts with a faulty rule.
    static const QStringList problems = CheckVoucherRules(Catalogue::builtIn());
    if (!problems.isEmpty())
        throw std::logic_error(problems.join(u'\n').toStdString());
    // The standard accounts are looked up at construction and used for all kinds built by this
    // object, so a mapping changed afterwards does not show in its vouchers.
    m_accounts = StandardAccounts::lookUp(db);
}

QList<GenerationKind> VoucherGeneration::kinds()
{
    // ShortName becomes the code by which the rule is found and which the vouchers carry as DJLX.
    // The ID order is also the order in which run and undo work when they are given this list.
    const RowSet rows = m_db.select(
        QStringLiteral("select ShortName, FullName, IsMake from GG_PZ where IsVoucher = 'T' order by ID"));
    QList<GenerationKind> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << GenerationKind{rows.text(r, u"ShortName"), rows.text(r, u"FullName"), rows.flag(r, u"IsMake")};
    return out;
}

QDate VoucherGeneration::initialDate() const
{
    QDate d = m_login.WorkingDate;
    // The working date is drawn to the nearer end of an enabled period. For a period of 1 to 31
    // March, 5 April gives 31 March and 20 February gives 1 March. Without an enabled, valid
    // period the working date stays as it is.
    const AccountPeriod period = PeriodOf(m_login);
    if (period.enabled && period.first().isValid()) {
        if (d < period.first())
            d = period.first();
        else if (d > period.last())
            d = period.last();
    }
    return d;
}

QString VoucherGeneration::periodMessage(const QString &what) const
{
    return PeriodOf(m_login).message(what);
}

bool VoucherGeneration::inPeriod(const QDate &date) const
{
    // Compares with the period held in the login, without asking the database. Callers refresh the
    // login first, and the writing transactions check the stored period once more through
    // RequireAccountPeriod.
    return PeriodOf(m_login).contains(date);
}

QDate VoucherGeneration::lastGenerationDate()
{
    // Vouchers of the other writers must not count, or undo would aim at a day on which nothing
    // was generated. The maximum over no rows is null, which ends as ZeroDate().
    const QVariant v = m_db.scalar(
        QStringLiteral("select max(RQ) from JZPZ_ZB where DJLX not in %1").arg(QLatin1String(kOtherWriters)));
    const QDate d = DateTimeFromVariant(v).date();
    return d.isValid() ? d : ZeroDate();
}

// ---- Building ----

namespace {

// Turns one header row and its detail rows into voucher lines by the legs of a rule. It reads no
// database and keeps only references to the rule, accounts and tables, so all of these must
// outlive it.
class DocumentBuilder {
public:
    DocumentBuilder(const VoucherRule &rule, const StandardAccounts &accounts, const RowSet &headers,
                    const LineTable &settlements, const LineTable &lines)
        : m_rule(rule), m_acc(accounts), m_h(headers), m_js(settlements), m_mx(lines)
    {
    }

    // The vouchers of header row r, each without its number.
    QList<MachineVoucher> build(int r) const
    {
        QList<MachineVoucher> out;
        // A pair rule yields its second voucher only when the cost amount is not 0; otherwise the
        // legs meant for voucher 2 are passed over. A voucher is added even if all its legs were
        // skipped, so each document has at least one.
        const int count = m_rule.pair && !amountOf(r, m_rule.costColumn).isZero() ? 2 : 1;
        for (int v = 1; v <= count; ++v) {
            MachineVoucher voucher;
            for (const VoucherLeg &leg : m_rule.legs)
                if (leg.voucher == v)
                    addLeg(voucher.lines, leg, r);
            out << voucher;
        }
        return out;
    }

private:
    Decimal amountOf(int r, const char *column) const
    {
        // A rule may leave a column out by a null pointer, which counts as 0. A pair rule without
        // a cost column thus yields a single voucher.
        return column ? m_h.decimal(r, QString::fromLatin1(column)) : Decimal();
    }

    QString headerText(int r, const char *column) const { return m_h.text(r, QString::fromLatin1(column)); }

    const QString &code(StandardAccount a) const { return m_acc.code(a); }

    VoucherLine base(int r, const VoucherLeg &leg) const
    {
        VoucherLine l;
        l.zy = headerText(r, "ZY");
        l.bmbm = headerText(r, leg.lineDept);
        l.xh = leg.xh;
        return l;
    }

    // Debit and Credit keep the sign, so -120 on the debit side stays -120. BySign chooses the
    // side and writes a positive amount: 120 becomes a debit of 120 and -120 a credit of 120;
    // BySignReversed swaps the sides. A zero takes the branch of the negative amounts.
    static void setAmount(VoucherLine &l, LegSide side, const Decimal &amount)
    {
        switch (side) {
        case LegSide::Debit:
            l.jfje = amount;
            break;
        case LegSide::Credit:
            l.dfje = amount;
            break;
        case LegSide::BySign:
            if (amount > Decimal())
                l.jfje = amount;
            else
                l.dfje = -amount;
            break;
        case LegSide::BySignReversed:
            if (amount > Decimal())
                l.dfje = amount;
            else
                l.jfje = -amount;
            break;
        }
    }

    // The prefix selects one of several account sets in the same row: with prefix "X" the first
    // level is read from "XKM1BM". Detail rows are read without a prefix.
    void copyAccounts(VoucherLine &l, const RowSet &rows, int row, const QString &prefix = {}) const
    {
        l.km1bm = rows.text(row, QString(prefix + QStringLiteral("KM1BM")));
        l.km2bm = rows.text(row, QString(prefix + QStringLiteral("KM2BM")));
        l.km3bm = rows.text(row, QString(prefix + QStringLiteral("KM3BM")));
        l.kmbm = rows.text(row, QString(prefix + QStringLiteral("KMBM")));
        l.kmqc = rows.text(row, QString(prefix + QStringLiteral("KMQC")));
    }

    void stockAccount(VoucherLine &l, const QString &dept, const QString &deptName) const
    {
        l.km1bm = code(StandardAccount::Stock);
        // The sub-account code is the stock account's code followed by the department's: "1243"
        // and "02" give "124302". If the stock account has no code, only "02" remains, which is
        // why checkLines looks at the first level too.
        l.km2bm = l.kmbm = l.km1bm + dept;
        l.kmqc = StandardAccountName(StandardAccount::Stock) + accountSuffix(deptName, dept);
    }

    void headerAccount(VoucherLine &l, int r, const VoucherLeg &leg) const
    {
        // In the forms built here kmbm ends up as the code of the deepest level set, and the
        // chained assignments keep it in step. The full name grows with the levels in the same
        // way.
        switch (leg.form) {
        case LegForm::Standard:
            l.km1bm = l.kmbm = code(leg.first);
            l.kmqc = StandardAccountName(leg.first);
            if (leg.levels == 2) {
                l.km2bm = l.kmbm = code(leg.second);
                l.kmqc += kSeparator + StandardAccountName(leg.second);
            }
            // A full name given by the leg replaces the composed one; the codes stay as set above.
            if (leg.fullName)
                l.kmqc = QString::fromUtf8(leg.fullName);
            break;
        case LegForm::Partner: {
            // The partner's code serves twice: as the tail of the second-level account code and,
            // on its own, in dwbm.
            const QString dw = headerText(r, "DWBM");
            l.km1bm = code(leg.first);
            l.km2bm = l.kmbm = l.km1bm + dw;
            l.kmqc = StandardAccountName(leg.first) + accountSuffix(headerText(r, "DWMC"), dw);
            l.dwbm = dw;
            break;
        }
        case LegForm::Stock:
            stockAccount(l, headerText(r, leg.deptCode), headerText(r, leg.deptName));
            break;
        case LegForm::Tax:
            l.km1bm = code(StandardAccount::TaxPayable);
            l.km2bm = l.kmbm = code(StandardAccount::Vat);
            l.kmqc = StandardAccountName(StandardAccount::TaxPayable) + kSeparator + StandardAccountName(StandardAccount::Vat);
            // The third level is used only when its standard account is mapped. Otherwise the line
            // is booked on the VAT account itself, and name and code both stop there.
            if (!code(leg.second).isEmpty()) {
                l.km3bm = l.kmbm = code(leg.second);
                l.kmqc += kSeparator + StandardAccountName(leg.second);
            }
            break;
        case LegForm::HeaderAccount:
            copyAccounts(l, m_h, r, QString::fromLatin1(leg.prefix));
            break;
        default:
            break;
        }
    }

    void addLeg(QList<VoucherLine> &out, const VoucherLeg &leg, int r) const
    {
        // The comparison with ifEquals works as a switch. When it is true the leg needs the column
        // to equal the value; when false, equality is what drops the leg.
        if (leg.ifColumn && (headerText(r, leg.ifColumn) == QString::fromLatin1(leg.ifValue)) != leg.ifEquals)
            return;
        // Tests a header amount that may differ from the one the leg books, and applies to all
        // forms, including those that read detail rows.
        if (leg.readWhenNotZero && amountOf(r, leg.readWhenNotZero).isZero())
            return;
        const QString id = m_h.text(r, u"ID");
        const QString amountColumn = columnName(leg.amount);
        switch (leg.form) {
        case LegForm::Settlement:
            // A document without settlement rows yields an empty list and so no lines. Rows with
            // an amount of 0 are dropped here, whereas LineAccounts below books each detail row,
            // zero or not.
            for (int row : m_js.byDocument.value(id)) {
                const Decimal amount = m_js.rows.decimal(row, amountColumn);
                if (amount.isZero())
                    continue;
                VoucherLine l = base(r, leg);
                copyAccounts(l, m_js.rows, row);
                setAmount(l, leg.side, amount);
                out << l;
            }
            return;
        case LegForm::LineAccounts:
            for (int row : m_mx.byDocument.value(id)) {
                VoucherLine l = base(r, leg);
                copyAccounts(l, m_mx.rows, row);
                setAmount(l, leg.side, m_mx.rows.decimal(row, amountColumn));
                out << l;
            }
            return;
        case LegForm::LineDepartmentStock: {
            // One line per department of the lines, by department code, with the sum of the amounts.
            QMap<QString, std::pair<QString, Decimal>> groups;
            for (int row : m_mx.byDocument.value(id)) {
                // The first access creates the group with a zero sum. The department's name is
                // taken from the first row that has one. Rows of 30 and 20 for department 02 and
                // 50 for 01 give two lines: 01 with 50, then 02 with 50.
                auto &g = groups[m_mx.rows.text(row, u"BMBM")];
                if (g.first.isEmpty())
                    g.first = m_mx.rows.text(row, u"BMMC");
                g.second += m_mx.rows.decimal(row, amountColumn);
            }
            for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
                VoucherLine l = base(r, leg);
                // The department of the group replaces the header's department that base() put in.
                l.bmbm = it.key();
                stockAccount(l, it.key(), it.value().first);
                setAmount(l, leg.side, it.value().second);
                out << l;
            }
            return;
        }
        default:
            break;
        }
        // whenNotZero looks at the amount after the deduction: 100 less 100 drops the leg,
        // although the amount column itself is not 0.
        Decimal amount = amountOf(r, leg.amount);
        if (leg.minus)
            amount -= amountOf(r, leg.minus);
        if (leg.whenNotZero && amount.isZero())
            return;
        VoucherLine l = base(r, leg);
        headerAccount(l, r, leg);
        setAmount(l, leg.side, amount);
        out << l;
    }

    const VoucherRule &m_rule;
    const StandardAccounts &m_acc;
    const RowSet &m_h;
    const LineTable &m_js;
    const LineTable &m_mx;
};

QString selection(const VoucherRule &rule)
{
    // Takes everything up to the bound, not just one day, so documents left over from earlier days
    // are picked up too. The single placeholder is the date bound. The rule's condition is joined
    // behind "Z." and so must begin with a column name.
    QString where = QStringLiteral("Z.RQ <= ? and Z.PZH is null and Z.SH = 'T'");
    if (rule.condition)
        where += QStringLiteral(" and Z.") + QString::fromLatin1(rule.condition);
    return where;
}

QString columnList(const QString &alias, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << alias + u'.' + c;
    return out.join(QStringLiteral(", "));
}

LineTable readLines(Connection &db, const VoucherRule &rule, LegForm form, const QVariant &bound)
{
    LineTable out;
    // Both the headers and these rows are chosen by selection() with the same bound, so they cover
    // the same documents as long as nothing changes between the two reads. Rows whose header was
    // not read are never looked up.
    const QString table = form == LegForm::Settlement ? rule.settlementTable() : rule.linesTable();
    // Driven from the selected headers (their partial index), never by a scan of the line table.
    out.rows = db.select(QStringLiteral("select %1 from %2 L where L.ID in (select Z.ID from %3 Z where %4) "
                                        "order by L.ID, L.XH")
                             .arg(columnList(QStringLiteral("L"), rule.lineColumns(form)), table, rule.headerTable(),
                                  selection(rule)),
                         {bound});
    // Appending in query order keeps each document's rows sorted by XH, which fixes the order of
    // the voucher lines.
    for (int r = 0; r < out.rows.rowCount(); ++r)
        out.byDocument[out.rows.text(r, u"ID")] << r;
    return out;
}

// Collects warnings without stopping anything: the voucher has been written when this runs, and it
// stays. A line is named by its own number, or by its position when it has none.
void checkLines(const QString &kindName, const QString &document, const MachineVoucher &v,
                QList<VoucherWarning> &warnings)
{
    Decimal debit, credit;
    int n = 0;
    for (const VoucherLine &l : v.lines) {
        ++n;
        debit += l.jfje.value_or(Decimal());
        credit += l.dfje.value_or(Decimal());
        // An unmapped standard account leaves the code empty (a sub-account: the item code alone).
        if (l.kmbm.trimmed().isEmpty() || l.km1bm.trimmed().isEmpty())
            warnings << VoucherWarning{kindName, document, v.id,
                                       QStringLiteral("第%1行的科目编码为空").arg(l.xh > 0 ? l.xh : n)};
    }
    // The totals are compared unrounded; rounding to two places is done for the message alone.
    if (!(debit - credit).isZero())
        warnings << VoucherWarning{kindName, document, v.id,
                                   QStringLiteral("借方合计%1与贷方合计%2不相等").arg(debit.rounded(2).toString(), credit.rounded(2).toString())};
}

} // namespace

VoucherGeneration::Built VoucherGeneration::build(const VoucherRule &rule, const GenerationKind &kind, const QDate &date)
{
    // The choice matters for documents whose RQ has a time of day: one at 14:30 on the given date
    // is selected with the day-end bound but not with the midnight one.
    const QVariant bound = QDateTime(date, rule.dayEnd ? QTime(23, 59, 59) : QTime(0, 0));
    const RowSet headers = m_db.select(QStringLiteral("select %1 from %2 Z where %3 order by Z.RQ, Z.ID")
                                           .arg(columnList(QStringLiteral("Z"), rule.headerColumns()),
                                                rule.headerTable(), selection(rule)),
                                       {bound});
    Built built;
    if (headers.isEmpty())
        return built;
    LineTable settlements, lines;
    if (rule.reads(LegForm::Settlement))
        settlements = readLines(m_db, rule, LegForm::Settlement, bound);
    for (LegForm f : {LegForm::LineAccounts, LegForm::LineDepartmentStock})
        if (rule.reads(f))
            lines = readLines(m_db, rule, f, bound);
    // The tables the builder refers to are locals of this function, and the builder is finished
    // with before they go.
    const DocumentBuilder builder(rule, m_accounts, headers, settlements, lines);
    for (int r = 0; r < headers.rowCount(); ++r) {
        built.documents << headers.text(r, u"ID");
        QList<MachineVoucher> vouchers = builder.build(r);
        for (MachineVoucher &v : vouchers) {
            // Vouchers carry the generation date, not the document's own date. undoKind finds them
            // by that day and by DJLX, so both must be set the same way for all vouchers of a
            // kind.
            v.rq = date;
            v.pzz = QString::fromUtf8(rule.word);
            v.zdr = v.shr = m_login.UserDisplayName;
            v.djlx = kind.code;
            v.djmc = kind.fullName;
            v.djid = built.documents.last();
        }
        built.vouchers << vouchers;
    }
    return built;
}

void VoucherGeneration::generateKind(const VoucherRule &rule, const GenerationKind &kind, const QDate &date,
                                     GenerationResult &result)
{
    // Warnings and counts are kept here and passed to result only after the commit, so a kind that
    // is rolled back leaves nothing but its entry in failedKinds.
    QList<VoucherWarning> warnings;
    int vouchers = 0, lines = 0;
    try {
        // The reading is done before the transaction and its lock. Another computer may claim one
        // of the documents in between; the stamp below detects that.
        Built built = build(rule, kind, date);
        if (built.documents.isEmpty())
            return;
        if (beforeWrite)
            beforeWrite(kind.code);
        Transaction tx(m_db);
        lockGeneration(m_db);
        // The period as it stands now: a transfer of another computer either waits for this
        // commit or has closed the period already.
        RequireAccountPeriod(m_db, date, kGenerationDateName);
        // The kind takes one number per document, following the greatest stored one and this
        // window's last; a failed kind's numbers are not given again.
        const QString first = MachineVoucherNumber(m_db, date, m_login.UserCode, kGenerationMarker, m_lastGiven);
        // The last five characters are the serial number and the rest is the prefix shared by all
        // numbers of the kind. A first serial of 00042 with three documents gives 42 to 44.
        const QString prefix = first.left(first.size() - 5);
        const long long start = first.right(5).toLongLong();
        const long long last = start + built.documents.size() - 1;
        // Refused as a whole before anything is written: starting at 99998, three documents would
        // need 100000, which no longer fits into five digits.
        if (last > 99999)
            throw ServiceError(QStringLiteral("机制凭证号[%1]的序号已到99999，不能再生成凭证！").arg(prefix));
        auto numberOf = [&](long long n) { return prefix + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); };
        m_lastGiven = numberOf(last);
        // The condition on PZH makes the stamp a claim. If another computer has numbered the
        // document since it was read, no row is updated, the exception rolls the kind back and the
        // document is not booked twice.
        const QString stamp =
            QStringLiteral("update %1 set PZH = ? where ID = ? and PZH is null").arg(rule.headerTable());
        for (int d = 0; d < built.documents.size(); ++d) {
            const QString number = numberOf(start + d);
            if (m_db.execute(stamp, {number, built.documents[d]}) != 1)
                throw ServiceError(QStringLiteral("单据[%1]已记帐，不能再次编制记帐凭证！").arg(built.documents[d]));
            QList<MachineVoucher> &pair = built.vouchers[d];
            for (int v = 0; v < pair.size(); ++v) {
                MachineVoucher &voucher = pair[v];
                voucher.pzh = number;
                // Both vouchers of a pair share the number and differ in the ID: number 00042 at
                // the end gives IDs ending in "00042-1" and "00042-2". A pair rule adds "-1" even
                // when it made just one voucher.
                voucher.id = rule.pair ? number + QStringLiteral("-%1").arg(v + 1) : number;
                WriteVoucher(m_db, voucher);
                checkLines(kind.fullName, built.documents[d], voucher, warnings);
                ++vouchers;
                lines += static_cast<int>(voucher.lines.size());
            }
        }
        tx.commit();
        result.documents += static_cast<int>(built.documents.size());
    } catch (const PeriodRefusal &) {
        // The period is a matter of the whole run, so the refusal is passed on to run. Other
        // failures are reported below and cost only this kind.
        throw;
    } catch (const std::exception &e) {
        result.failedKinds << kind.code;
        ShowErrorBox(QStringLiteral("根据[%1]编制记帐凭证失败！").arg(kind.fullName), errorText(e));
        return;
    }
    result.vouchers += vouchers;
    result.lines += lines;
    result.warnings << warnings;
}

GenerationResult VoucherGeneration::run(const QDate &date, const QList<GenerationKind> &kinds,
                                        const GenerationProgress &progress)
{
    GenerationResult result;
    // Each run follows the greatest stored number afresh (after an undo the freed numbers return).
    m_lastGiven.clear();
    // The login is brought up to date before inPeriod, which reads it. Its result is not needed:
    // if the date also fits the new period, the run goes on.
    FollowAccountPeriod(m_db, m_login);
    if (!inPeriod(date)) {
        ShowMessageBox(periodMessage(kGenerationDateName), kPromptCaptionColon, mb::Warning);
        result.refused = true;
        return result;
    }
    try {
        for (const GenerationKind &k : kinds) {
            if (!k.ticked)
                continue;
            if (progress)
                progress(kGeneratingText + k.fullName + QStringLiteral("..."));
            // A ticked kind without a rule is passed over. A kind that fails has already been
            // reported by generateKind, and the next one still runs.
            if (const VoucherRule *rule = FindVoucherRule(k.code))
                generateKind(*rule, k, date, result);
        }
    } catch (const PeriodRefusal &) {
        // Another computer moved the period meanwhile: the kinds written before stay, the rest
        // are not run.
        FollowAccountPeriod(m_db, m_login);
        ShowMessageBox(periodMessage(kGenerationDateName), kPromptCaptionColon, mb::Warning);
        result.refused = true;
        return result;
    }
    if (progress)
        progress(kGenerationDoneText);
    return result;
}

void VoucherGeneration::undoKind(const VoucherRule &rule, const QDate &date)
{
    // The lock is taken before the period check and the read, so a generation on another computer
    // has either finished or not begun when the vouchers are listed.
    Transaction tx(m_db);
    lockGeneration(m_db);
    RequireAccountPeriod(m_db, date, kLastGenerationDateName);
    // The vouchers are read once; exactly those are deleted and exactly their documents freed.
    const RowSet vouchers = m_db.select(
        QStringLiteral("select ID, PZH from JZPZ_ZB where RQ >= ? and RQ <= ? and DJLX = ? order by ID"),
        {QDateTime(date, QTime(0, 0)), QDateTime(date, QTime(23, 59, 59)), QString::fromLatin1(rule.code)});
    // When set, the hook is called between the read and the deletions. Vouchers that appear after
    // the read are not in the lists and so stay.
    if (afterUndoRead)
        afterUndoRead(QString::fromLatin1(rule.code));
    QVariantList ids, numbers;
    for (int r = 0; r < vouchers.rowCount(); ++r) {
        ids << vouchers.value(r, u"ID");
        const QVariant pzh = vouchers.value(r, u"PZH");
        // The two vouchers of a pair carry the same number, so without this test it would be
        // passed twice to the update.
        if (!pzh.isNull() && !numbers.contains(pzh))
            numbers << pzh;
    }
    // Splits a long value list over several statements, each with as many placeholders as it has
    // values. The head ends in "in " and the bracketed list is added here.
    auto inBatches = [&](const QString &head, const QVariantList &values) {
        ForEachBatch(
            static_cast<int>(values.size()),
            [&](int first, int width) {
                m_db.execute(head + u'(' + Repeated(QStringLiteral("?"), width) + u')', values.mid(first, width));
            },
            kMaxRowsPerStatement);
    };
    // Clearing PZH makes the documents match selection() again, so the next run can book them.
    // Clearing and both deletions share the transaction; otherwise a failure could leave freed
    // documents beside vouchers that still exist.
    inBatches(QStringLiteral("update %1 set PZH = null where PZH in ").arg(rule.headerTable()), numbers);
    inBatches(QStringLiteral("delete from JZPZ_MX where ID in "), ids);
    inBatches(QStringLiteral("delete from JZPZ_ZB where ID in "), ids);
    tx.commit();
}

bool VoucherGeneration::undo(const QList<GenerationKind> &kinds, const GenerationProgress &progress)
{
    FollowAccountPeriod(m_db, m_login);
    // The date is read once, before the loop, and spans all kinds. Read again after each kind, it
    // could slip to an earlier day once the latest vouchers are gone, and the next kind would lose
    // an older generation.
    const QDate date = lastGenerationDate();
    if (!inPeriod(date)) {
        ShowMessageBox(periodMessage(kLastGenerationDateName), kPromptCaptionColon, mb::Warning);
        return false;
    }
    for (const GenerationKind &k : kinds) {
        if (!k.ticked)
            continue;
        if (progress)
            progress(kUngeneratingText + k.fullName + QStringLiteral("..."));
        const VoucherRule *rule = FindVoucherRule(k.code);
        if (!rule)
            continue;
        try {
            undoKind(*rule, date);
        } catch (const PeriodRefusal &) {
            FollowAccountPeriod(m_db, m_login);
            ShowMessageBox(periodMessage(kLastGenerationDateName), kPromptCaptionColon, mb::Warning);
            // The kinds undone before the refusal stay undone, since each has its own committed
            // transaction.
            return false;
        } catch (const std::exception &e) {
            // A failed kind is reported and the loop goes on, so the result is true even when some
            // kinds could not be undone; false is kept for a refusal by the period.
            ShowErrorBox(k.fullName + QStringLiteral("反制作记帐凭证失败！"), errorText(e));
        }
    }
    if (progress)
        progress(kGenerationDoneText);
    return true;
}

} // namespace meddesk
