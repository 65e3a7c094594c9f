/*
 * Defines five money documents (income, expense, deferred expense, amortisation, cash transfer) as
 * DocumentKind values filled with defaults, checks and posting hooks, together with the account
 * lists and totals they use. Line edits flow through a totals function into ZJE and, for income
 * and expense, on to the amount paid now, the open rest and the settlement rows. The totals
 * functions leave a header with SH = 'T' alone. Deferred expenses and amortisations meet in the
 * FSD_MX rows: PickOpenDeferredLines offers the open ones, PostAmortisation moves amounts between
 * WTX and ETX, and a non-zero ETX sum then blocks cancelling the deferred expense.
 */
#include "documents/settlement/MoneyKinds.h"

#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "services/LikeText.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"

#include <QSet>

namespace meddesk {

namespace {

// Amounts go into the rows as Decimal inside a QVariant, so they are not turned into binary
// floating point on the way.
QVariant dec(const Decimal &d)
{
    return QVariant::fromValue(d);
}

// Without lines the result is the default Decimal, used as zero in this code. The sum is neither
// rounded nor range-checked here; callers do that.
Decimal sumOf(const DocumentRows &lines, QStringView column)
{
    Decimal s;
    for (int r = 0; r < lines.rowCount(); ++r)
        s += lines.decimal(r, column);
    return s;
}

// Reads row 0 without testing that it exists, so the totals functions look at rowCount() first and
// rely on the short circuit of ||.
bool audited(const DocumentRows &header)
{
    return header.text(0, u"SH") == u"T";
}

// The department and person of a new document are the user's own.
void userDepartmentAndPerson(const LoginContext &login, DocumentRows &h)
{
    h.setValue(0, u"BMBM", login.UserDept);
    h.setValue(0, u"JBRBM", login.UserCode);
}

const HeaderCheck kDepartment{QStringLiteral("BMBM"), QStringLiteral("部门"), {}};
const HeaderCheck kPerson{QStringLiteral("JBRBM"), QStringLiteral("经办人"), {}};
const HeaderCheck kMethod{QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}};

// Holds what differs between the income and the expense document; the rest is built once in
// moneyTwinKind. `balance` names the partner balance column that the open rest is posted to.
struct MoneyTwin {
    QString kind, title, rangeLabel, paidNowCaption, noLinesText;
    BalanceColumn balance;
    QStringList categories;
};

// The comparison ignores case, and a kind other than ZCD, an unknown one included, gets the income
// set. Both sets are function statics, so the returned reference stays valid for later callers.
const MoneyTwin &twin(const QString &kind)
{
    static const MoneyTwin income{QStringLiteral("SRD"), QStringLiteral("收入单"), QStringLiteral("应收金额"),
                                  QStringLiteral("本次现收"), QStringLiteral("还没有填写收入明细呢！"),
                                  BalanceColumn::YINSYE, {QStringLiteral("营业收入"), QStringLiteral("其它收益")}};
    static const MoneyTwin expense{QStringLiteral("ZCD"), QStringLiteral("支出单"), QStringLiteral("应付金额"),
                                   QStringLiteral("本次现付"), QStringLiteral("还没有填写费用明细呢！"),
                                   BalanceColumn::YINFYE, {QStringLiteral("期间费用"), QStringLiteral("其它损失")}};
    return kind.compare(u"ZCD", Qt::CaseInsensitive) == 0 ? expense : income;
}

DocumentKind moneyTwinKind(const MoneyTwin &t)
{
    DocumentKind k = NamedKind(t.kind, t.title);
    k.hasSettlement = true;
    k.lineKeyColumn = QStringLiteral("KMBM");
    k.summaryLineColumn = QStringLiteral("KMQC");
    k.noLinesText = t.noLinesText;
    // Without a default method in the login JSFSBM stays unset, and kMethod among the header
    // checks covers that field.
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &h) {
        if (!login.DefaultJSFS.isEmpty())
            h.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    // The open rest follows the total and the amount paid now until the audit.
    k.deriveHeader = [](DocumentRows &h) {
        // Once audited, WJS can have been lowered by later settlements. Deriving it again from ZJE
        // - XJS would bring back a rest that is already settled.
        if (audited(h))
            return;
        const Decimal xjs = h.decimal(0, u"XJS");
        h.setValue(0, u"WJS", dec(h.decimal(0, u"ZJE") - xjs));
        h.setValue(0, u"EJS", dec(xjs));
    };
    // Paying more than the total shows up as a negative rest: with ZJE 100 and XJS 120, WJS is -20
    // and the message applies. The test reads WJS, so it depends on deriveHeader or PaidNowChanged
    // having brought WJS up to date.
    HeaderCheck negativeOpen{QStringLiteral("XJS"), t.paidNowCaption, {},
                             [](const DocumentRows &h) { return h.decimal(0, u"WJS") < Decimal(); },
                             QStringLiteral("[%1]不能大于[%2]！").arg(t.paidNowCaption, t.rangeLabel)};
    k.headerChecks = {kDepartment, kPerson, kMethod, negativeOpen};
    k.lineChecks = {GapCheck(QStringLiteral("金额"), [](const DocumentRows &l, int r) { return l.decimal(r, u"JE").isZero(); })};
    // The balance effect uses WJS, not ZJE, so only the unpaid part reaches the partner: a total
    // of 100 with 30 paid now posts 70.
    BalanceEffect b;
    b.column = t.balance;
    b.amountColumn = QStringLiteral("WJS");
    b.partnerOptional = true;
    k.balance = b;
    // Once a receipt, payment or write-off settled part of the open rest the audit stays.
    k.settlementGuard = true;
    return k;
}

// An account path can have fewer than three parts; the missing ones come back as empty strings
// instead of reading past the list.
QString pathPart(const QStringList &parts, int i)
{
    return i < parts.size() ? parts[i] : QString();
}

} // namespace

QStringList AccountStartsByName(Connection &db, const QStringList &names)
{
    QStringList codes;
    for (const QString &name : names) {
        const QString code = AccountCodeByName(db, name);
        // A name without a code is dropped, so the result can be shorter than `names` and the
        // positions of the two lists need not match.
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

QStringList AccountStartsByCategory(Connection &db, const QStringList &categories)
{
    QStringList codes;
    // Has to return before the query is built: no categories would give "in ()", which standard
    // SQL does not accept.
    if (categories.isEmpty())
        return codes;
    QStringList marks;
    QVariantList params;
    for (const QString &c : categories) {
        // One placeholder goes in per category, so two categories give "in (?, ?)" and the values
        // themselves stay bound parameters.
        marks << QStringLiteral("?");
        params << c;
    }
    const RowSet rows = db.select(QStringLiteral("select BM from BM_KM where QY_FLAG = 'T' and LX in (%1) order by ID")
                                      .arg(marks.join(QStringLiteral(", "))),
                                  params);
    for (int r = 0; r < rows.rowCount(); ++r)
        codes << rows.text(r, u"BM");
    return codes;
}

RowSet AccountList(Connection &db, const QStringList &startCodes, bool allWhenNone)
{
    const QString select = QStringLiteral("select ID, BM, MC, QC, CC from BM_KM where QY_FLAG = 'T'");
    RowSet out;
    // Without a start the caller gets either all active accounts or, through 1 = 0, the columns
    // with no rows. The full list also leaves out accounts whose FL is '*'; coalesce keeps those
    // with a null FL, which a bare <> would drop.
    if (startCodes.isEmpty()) {
        out = allWhenNone ? db.select(select + QStringLiteral(" and coalesce(FL, '') <> '*' order by ID"))
                          : db.select(select + QStringLiteral(" and 1 = 0"));
    } else {
        // Starts can overlap, for instance when one account lies beneath another that is also a
        // start. An account found twice keeps the place of its first match.
        QSet<QString> listed;
        for (const QString &code : startCodes) {
            const RowSet rows = db.select(select + QStringLiteral(" and ID like ?") + kLikeEscapeClause
                                              + QStringLiteral(" order by ID"),
                                          {PrefixPattern(code)});
            // The columns come from the first result even if it has no rows, so a search that
            // finds nothing still returns the full layout.
            if (out.columnCount() == 0)
                out = RowSet(rows.columns());
            for (int r = 0; r < rows.rowCount(); ++r) {
                const QString id = rows.text(r, u"ID");
                if (listed.contains(id))
                    continue;
                listed.insert(id);
                out.appendRow(rows.row(r));
            }
        }
    }
    IndentByLevel(out, false, 2);
    return out;
}

// Compares BM exactly, case included, and returns the first match. The ID column, which holds the
// comma-separated path, plays no part in the search.
int AccountListRow(const RowSet &list, const QString &code)
{
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.text(r, u"BM") == code)
            return r;
    return -1;
}

void SetAccountPath(DocumentRows &rows, int row, const RowSet &list, const QString &code, const QString &prefix)
{
    // An empty code and a code missing from the list both end as -1, which clears all the target
    // fields. Otherwise the ID supplies the path: "A,B" puts A in KM1BM, B in KM2BM and leaves
    // KM3BM empty. Parts beyond the third are not stored.
    const int r = code.isEmpty() ? -1 : AccountListRow(list, code);
    const QStringList parts = r < 0 ? QStringList() : list.text(r, u"ID").split(u',');
    rows.setValue(row, prefix + QStringLiteral("KMBM"), r < 0 ? QVariant() : QVariant(code));
    for (int i = 0; i < 3; ++i)
        rows.setValue(row, prefix + QStringLiteral("KM%1BM").arg(i + 1), pathPart(parts, i));
    rows.setValue(row, prefix + QStringLiteral("KMQC"), r < 0 ? QString() : list.text(r, u"QC").trimmed());
}

DocumentKind IncomeKind()
{
    return moneyTwinKind(twin(QStringLiteral("SRD")));
}

DocumentKind ExpenseKind()
{
    return moneyTwinKind(twin(QStringLiteral("ZCD")));
}

QStringList ItemCategories(const QString &kind)
{
    // An unknown kind gets the income categories, following the fallback in twin.
    return twin(kind).categories;
}

// With changed lines of 60 and 40, ZJE and XJS become 100, and PaidNowChanged then sets WJS to 0
// and EJS to 100. The whole total is thus proposed as paid now, replacing an XJS entered earlier.
void IncomeExpenseTotals(const QString &kind, DocumentRows &header, const DocumentRows &lines, DocumentRows *method,
                         bool linesChanged)
{
    if (header.rowCount() == 0)
        return;
    if (!audited(header)) {
        const Decimal zje = CheckRange(twin(kind).rangeLabel, sumOf(lines, u"JE"));
        // When the lines did not change, ZJE is rewritten only if it differs from their sum, and
        // XJS keeps its value.
        if (linesChanged || header.decimal(0, u"ZJE") != zje) {
            header.setValue(0, u"ZJE", dec(zje));
            if (linesChanged)
                header.setValue(0, u"XJS", dec(zje));
        }
    }
    // Must come after the block above, because PaidNowChanged works out WJS from the ZJE and XJS
    // just written.
    if (!audited(header) && linesChanged)
        PaidNowChanged(header, method);
}

// With ZJE 100 and XJS 30 this gives WJS 70 and EJS 30. `method` may be null, in which case only
// the header changes.
void PaidNowChanged(DocumentRows &header, DocumentRows *method)
{
    if (header.rowCount() == 0 || audited(header))
        return;
    const Decimal xjs = header.decimal(0, u"XJS");
    header.setValue(0, u"WJS", dec(header.decimal(0, u"ZJE") - xjs));
    header.setValue(0, u"EJS", dec(xjs));
    if (!method)
        return;
    // All rows are emptied, the first included, so that amounts split over several methods for the
    // old XJS do not remain. The first row then gets the full XJS back, but not its PH.
    for (int r = 0; r < method->rowCount(); ++r) {
        method->setValue(r, u"JSJE", QVariant());
        method->setValue(r, u"PH", QVariant());
    }
    if (method->rowCount() > 0)
        method->setValue(0, u"JSJE", dec(xjs));
}

// ---- deferred expense ----

DocumentKind DeferredExpenseKind()
{
    DocumentKind k = NamedKind(QStringLiteral("FSD"), QStringLiteral("待摊费用发生单"));
    k.hasSettlement = true;
    k.lineKeyColumn = QStringLiteral("KMBM");
    k.summaryLineColumn = QStringLiteral("KMQC");
    k.noLinesText = QStringLiteral("还没有填写费用明细呢！");
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &h) {
        userDepartmentAndPerson(login, h);
        if (!login.DefaultJSFS.isEmpty())
            h.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    k.headerChecks = {kMethod, kDepartment, kPerson};
    k.lineChecks = {
        GapCheck(QStringLiteral("待摊销金额"), [](const DocumentRows &l, int r) { return l.decimal(r, u"DTX").isZero(); })};
    // Runs its tests in order and stops at the first that warns; a false result means the action
    // does not go ahead. The last test, on the balance of lines and header, applies to audit and
    // cancel alike.
    k.ask = [](Connection &db, const LoginContext &, const Document &doc, PostAction action, QVariantMap &) {
        if (action == PostAction::Audit) {
            // Amortisations find a deferred line by its document and account, so two lines on one
            // account could not be told apart. PostAmortisation refuses a match of more than one
            // row.
            QSet<QString> seen;
            for (int r = 0; r < doc.lines.rowCount(); ++r) {
                const QString code = doc.lines.text(r, u"KMBM");
                if (WarnIf(seen.contains(code), kDuplicateDeferredAccountText))
                    return false;
                seen.insert(code);
            }
        } else {
            // What was amortised is read as stored, not as the window shows it.
            const Decimal etx = Decimal::fromVariant(
                db.scalar(QStringLiteral("select sum(ETX) from FSD_MX where ID = ?"), {doc.number}));
            if (WarnIf(!etx.isZero(), kAmortisedText))
                return false;
        }
        // The difference is rounded to two places before the test: lines adding up to 100.004
        // against a ZJE of 100.00 give 0.00 and pass, while 100.01 gives 0.01 and is stopped.
        const Decimal diff = RoundChecked(2, QString(), sumOf(doc.lines, u"DTX") - doc.header.decimal(0, u"ZJE"));
        return !WarnIf(!diff.isZero(), kDeferredUnbalancedText);
    };
    // An amortisation audited meanwhile keeps the audit.
    k.effects = [](PostingScope &scope) {
        if (scope.action != PostAction::Cancel)
            return;
        const Decimal etx = Decimal::fromVariant(scope.db.scalar(
            QStringLiteral("select sum(ETX) from FSD_MX where ID = ?"), {scope.storedHeader.value(0, u"ID")}));
        // Throwing makes the posting itself fail, whereas `ask` can only decline before it starts.
        if (!etx.isZero())
            throw ServiceError(kAmortisedText);
    };
    k.effectLineColumns = {QStringLiteral("KMBM")};
    return k;
}

void DeferredLineChanged(DocumentRows &lines, int row)
{
    // WTX can take DTX whole on an unaudited document: amortisation touches only lines of audited
    // ones, and an audit cannot be cancelled while ETX has a non-zero sum.
    lines.setValue(row, u"WTX", lines.value(row, u"DTX"));
}

void DeferredTotals(DocumentRows &header, const DocumentRows &lines, DocumentRows *method)
{
    if (header.rowCount() == 0 || audited(header))
        return;
    const Decimal zje = CheckRange(QStringLiteral("结算金额[\"待摊销金额\"合计]"), sumOf(lines, u"DTX"));
    header.setValue(0, u"ZJE", dec(zje));
    // Only the amount of the first settlement row follows the total. Unlike PaidNowChanged, this
    // leaves PH and the other rows as they are.
    if (method && method->rowCount() > 0)
        method->setValue(0, u"JSJE", dec(zje));
}

// ---- amortisation ----

DocumentKind AmortisationKind()
{
    DocumentKind k = NamedKind(QStringLiteral("TXD"), QStringLiteral("待摊费用摊销单"));
    k.gridLayout = QStringLiteral("TXD");
    k.firstEmptyLine = false;
    k.lineKeyColumn = QStringLiteral("DJID");
    k.summaryLineColumn = QStringLiteral("KMQC");
    k.linesOptional = [](const DocumentRows &) { return true; };
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &h) { userDepartmentAndPerson(login, h); };
    k.headerChecks = {{QStringLiteral("KMBM"), QStringLiteral("摊销帐户"), {}}, kDepartment, kPerson};
    k.auditDropZeroColumn = QStringLiteral("XTX");
    LineCheck above;
    above.caption = QStringLiteral("本次摊销金额");
    above.ownMessage = kAmortisationAboveOpenText;
    above.auditOnly = true;
    // Compares with the WTX held on the line, which may have been copied some time ago.
    // PostAmortisation therefore tests again against the current FSD_MX row.
    above.fails = [](const DocumentRows &l, int r, const DocumentRows &) {
        return l.decimal(r, u"XTX") > l.decimal(r, u"WTX");
    };
    k.lineChecks = {above};
    k.effects = PostAmortisation;
    // These are the line columns PostAmortisation reads: the parts of the key built by
    // deferredLineWhere, and the amount. A column added to that key belongs here too.
    k.effectLineColumns = {QStringLiteral("DJID"), QStringLiteral("KMBM"), QStringLiteral("KM1BM"),
                           QStringLiteral("KM2BM"), QStringLiteral("KM3BM"), QStringLiteral("XTX")};
    return k;
}

RowSet PickOpenDeferredLines(Connection &db, const QString &department)
{
    // The layout is fixed before the department is tested, so an empty department yields the same
    // columns, just without rows.
    RowSet out({{QStringLiteral("DJID"), FieldType::Text},   {QStringLiteral("DJRQ"), FieldType::DateTime},
                {QStringLiteral("ZY"), FieldType::Text},     {QStringLiteral("KM1BM"), FieldType::Text},
                {QStringLiteral("KM2BM"), FieldType::Text},  {QStringLiteral("KM3BM"), FieldType::Text},
                {QStringLiteral("KMBM"), FieldType::Text},   {QStringLiteral("KMQC"), FieldType::Text},
                {QStringLiteral("DTX"), FieldType::Number},  {QStringLiteral("ETX"), FieldType::Number},
                {QStringLiteral("WTX"), FieldType::Number},  {QStringLiteral("XTX"), FieldType::Number},
                {QStringLiteral("JBRMC"), FieldType::Text},  {QStringLiteral("ZDR"), FieldType::Text},
                {QStringLiteral("SHR"), FieldType::Text},    {QStringLiteral("BZ"), FieldType::Text}});
    if (department.isEmpty())
        return out;
    const RowSet rows = db.select(
        QStringLiteral("select Z.ID as DJID, Z.RQ as DJRQ, Z.ZY, M.KM1BM, M.KM2BM, M.KM3BM, M.KMBM, M.KMQC, M.DTX, "
                       "M.ETX, M.WTX, Z.JBRMC, Z.ZDR, Z.SHR, M.BZ from FSD_ZB Z join FSD_MX M on M.ID = Z.ID "
                       "where Z.SH = 'T' and Z.BMBM = ? and M.WTX > 0 order by Z.RQ, Z.ID, M.XH"),
        {department});
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int o = out.appendRow();
        for (const RowSetColumn &c : out.columns()) {
            // XTX is not part of the select; it stays empty for the amount to be amortised this
            // time.
            if (c.name == u"XTX")
                continue;
            const QVariant v = rows.value(r, c.name);
            // Numbers are converted to Decimal, while a null stays null and does not become zero.
            out.setValue(o, c.name,
                         c.type == FieldType::Number && !v.isNull() ? dec(Decimal::fromVariant(v)) : v);
        }
    }
    return out;
}

void AmortisationTotals(DocumentRows &header, const DocumentRows &lines)
{
    if (header.rowCount() == 0 || audited(header))
        return;
    // The sum must pass CheckRange before it is written, so a failure thrown there leaves the old
    // ZJE in place.
    header.setValue(0, u"ZJE", dec(CheckRange(QStringLiteral("\"本次摊销金额\"合计"), sumOf(lines, u"XTX"))));
}

namespace {

// The deferred-expense line a picked line stands for: its document, account and the non-empty
// codes of the account's path.
QString deferredLineWhere(const RowSet &lines, int r, QVariantList &params, const QString &alias = {})
{
    QString where = QStringLiteral("%1ID = ? and %1KMBM = ? and %1KM1BM = ?").arg(alias);
    params << lines.value(r, u"DJID") << lines.value(r, u"KMBM") << lines.text(r, u"KM1BM");
    for (const char16_t *c : {u"KM2BM", u"KM3BM"}) {
        const QString v = lines.text(r, c);
        // A path of one part adds no condition for the deeper codes. Text and parameters grow in
        // the same step, which keeps each value in line with its placeholder.
        if (v.isEmpty())
            continue;
        where += QStringLiteral(" and %1%2 = ?").arg(alias, QString::fromUtf16(c));
        params << v;
    }
    return where;
}

} // namespace

// Works from the stored lines, not those in the window, and a failing line throws out of the loop.
// Undoing the lines already moved is left to the caller's handling of the exception.
void PostAmortisation(PostingScope &scope)
{
    Connection &db = scope.db;
    const RowSet &lines = scope.storedLines;
    const bool audit = scope.action == PostAction::Audit;
    // The amounts move on the columns' grid, and the open amount is tested as stored.
    const Dialect &d = db.dialect();
    const QString table = QStringLiteral("FSD_MX");
    const QString etx = QStringLiteral("ETX"), wtx = QStringLiteral("WTX");
    auto changed = [&](const QString &column, char sign) { return StoredChange(d, table, column, QLatin1Char(sign)); };
    const QString cancelSql = QStringLiteral("update FSD_MX set %1, %2 where ").arg(changed(etx, '-'), changed(wtx, '+'));
    // This arg call fills %1 to %3 and leaves %4 for the line's own condition, inserted in the
    // loop. As %4 stands before the amount test in the text, the values must be bound as amount,
    // amount, key, amount.
    const QString auditSql =
        QStringLiteral("update FSD_MX set %1, %2 where %4 and %3 >= cast(? as numeric) and exists (select 1 from FSD_ZB where "
                       "FSD_ZB.ID = FSD_MX.ID and FSD_ZB.SH = 'T')")
            .arg(changed(etx, '+'), changed(wtx, '-'), StoredExpression(d, table, wtx, wtx));
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        const Decimal xtx = lines.decimal(r, u"XTX");
        // A line without an amount moves nothing, so its deferred expense need not exist or be
        // open.
        if (xtx.isZero())
            continue;
        const QVariant x = dec(xtx);
        QVariantList key;
        const QString where = deferredLineWhere(lines, r, key);
        if (!audit) {
            // Cancel has no test on the open amount, since it only returns what the audit took:
            // ETX falls and WTX rises by the same XTX.
            db.execute(cancelSql + where, QVariantList{x, x} + key);
            continue;
        }
        // The open amount as it stands now, on a deferred expense that is still audited: two
        // amortisations of one line never take it below zero.
        const int moved = db.execute(auditSql.arg(where), QVariantList{x, x} + key + QVariantList{x});
        // Exactly one row must have moved. With WTX 100 and two amortisations of 60, the first
        // leaves 40; for the second 40 >= 60 fails, no row changes and the code below raises the
        // error.
        if (moved == 1)
            continue;
        const QString number = lines.text(r, u"DJID");
        // Counting by the key alone, without the amount and audit conditions, separates a line
        // that is gone from one that is there but did not meet them.
        if (moved > 1 || db.scalar(QStringLiteral("select count(*) from FSD_MX where ") + where, key).toInt() == 0)
            throw ServiceError(QStringLiteral("被摊销的待摊费用[%1]已不存在，不能审核！").arg(number));
        throw ServiceError(kAmortisationAboveOpenText + QStringLiteral("\n单据编号：") + number);
    }
}

RowSet AmortisationHistory(Connection &db, const QString &deferredNumber, const QString &kmbm, const QString &km1,
                           const QString &km2, const QString &km3)
{
    QString sql = QStringLiteral("select Z.RQ, Z.ID, M.XTX, Z.JBRMC, Z.BZ from TXD_ZB Z join TXD_MX M on M.ID = Z.ID "
                                 "where Z.SH = 'T' and M.DJID = ? and M.KMBM = ? and M.KM1BM = ?");
    QVariantList params{deferredNumber, kmbm, km1};
    // Empty deeper codes add no condition, in step with deferredLineWhere, so the history selects
    // lines by the same key that the posting used.
    if (!km2.isEmpty()) {
        sql += QStringLiteral(" and M.KM2BM = ?");
        params << km2;
    }
    if (!km3.isEmpty()) {
        sql += QStringLiteral(" and M.KM3BM = ?");
        params << km3;
    }
    RowSet rows = db.select(sql + QStringLiteral(" order by Z.RQ, Z.ID, M.XH"), params);
    RowSet out({{QStringLiteral("RQ"), FieldType::DateTime}, {QStringLiteral("ID"), FieldType::Text},
                {QStringLiteral("XTX"), FieldType::Number}, {QStringLiteral("JBRMC"), FieldType::Text},
                {QStringLiteral("BZ"), FieldType::Text}});
    // Rows are copied into a fixed layout so that XTX arrives as Decimal whatever type the
    // database driver returned.
    for (int r = 0; r < rows.rowCount(); ++r)
        out.appendRow({rows.value(r, u"RQ"), rows.value(r, u"ID"), dec(Decimal::fromVariant(rows.value(r, u"XTX"))),
                       rows.value(r, u"JBRMC"), rows.value(r, u"BZ")});
    return out;
}

// ---- cash transfer ----

DocumentKind CashTransferKind()
{
    DocumentKind k = NamedKind(QStringLiteral("ZZD"), QStringLiteral("取现、存款、转帐单"));
    k.hasLines = false;
    k.firstEmptyLine = false;
    k.linesOptional = [](const DocumentRows &) { return true; };
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &h) { userDepartmentAndPerson(login, h); };
    // Two empty accounts would compare equal too; the plain checks on both account fields stand
    // ahead of this one in the list below.
    HeaderCheck same{QStringLiteral("ZR_KMBM"), QStringLiteral("收款帐户"), {},
                     [](const DocumentRows &h) { return h.text(0, u"ZC_KMBM") == h.text(0, u"ZR_KMBM"); },
                     kTransferSameAccountText};
    HeaderCheck zero{QStringLiteral("JE"), QStringLiteral("金额"), {},
                     [](const DocumentRows &h) { return h.decimal(0, u"JE").isZero(); },
                     QStringLiteral("[金额]不能为零！")};
    k.headerChecks = {{QStringLiteral("ZC_KMBM"), QStringLiteral("付款帐户"), {}},
                      {QStringLiteral("ZR_KMBM"), QStringLiteral("收款帐户"), {}},
                      same,
                      zero,
                      kDepartment,
                      kPerson};
    // Joins the paying and the receiving account, so a transfer from A to B reads "A=>B".
    k.summaryText = [](const DocumentRows &h) { return h.text(0, u"ZC_KMQC") + QStringLiteral("=>") + h.text(0, u"ZR_KMQC"); };
    return k;
}

} // namespace meddesk
