/*
 * Builds the three opening documents of a ledger year as configurations of the document engine and
 * holds the arithmetic behind their lines. Partner lines are filled from a partner row, checked
 * for repeats on audit, and then moved onto the partner's balance columns. Account lines form a
 * tree through KMID and FL: a typed or extracted amount is stored first, then rolled up, and the
 * trial balance reads the category lines that result. Extraction feeds the audited partner and
 * stock documents into that tree through one shared routine. The demonstration set runs the same
 * steps in sequence, fill, extract, balance and insert, inside one transaction.
 */
#include "ledger/OpeningDocuments.h"

#include "assets/AssetRows.h"
#include "base/Messages.h"
#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDateTime>
#include <QHash>

namespace meddesk {

namespace {

// Zero becomes an empty cell, so a column without an amount reads as null;
// RemoveOpeningAccountLine relies on this to skip columns that hold nothing.
QVariant amountOrEmpty(const Decimal &d)
{
    return d.isZero() ? QVariant() : QVariant::fromValue(d);
}

// Level 2 gives eight blanks, and a negative level counts as 0. The blanks become part of the
// stored name, which is why code that puts the name into a message trims it first.
QString indented(int level, const QString &name)
{
    return QString(4 * qMax(level, 0), u' ') + name;
}

// Audited documents of `table` dated in the year of `date`: [1 January, next 1 January).
QVariantList yearRange(int year)
{
    // The upper bound is excluded by the query that uses it, so a document with a time of day on
    // 31 December still belongs to its year.
    return {QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))};
}

} // namespace

// ---- Opening partner balances ----------------------------------------------------------------

const QStringList &OpeningPartnerAmountKinds()
{
    static const QStringList kinds = {QStringLiteral("应收账款"), QStringLiteral("应付账款"), QStringLiteral("预收账款"),
                                      QStringLiteral("预付账款"), QStringLiteral("累计消费")};
    return kinds;
}

// The kind selects the columns and the three figures supply the amounts, signed as the audit
// applies them. An empty list tells the caller to skip the line.
QList<PartnerColumnChange> OpeningPartnerChanges(const QString &kind, const Decimal &yjs, const Decimal &ejs,
                                                 const Decimal &wjs)
{
    auto one = [](const char *column, const Decimal &d) { return PartnerColumnChange{QString::fromLatin1(column), d}; };
    if (kind == u"应收账款")
        return {one("YINSYE", wjs)};
    if (kind == u"应付账款")
        return {one("YINFYE", wjs)};
    if (kind == u"预收账款")
        return {one("YUSYE", wjs)};
    if (kind == u"预付账款")
        return {one("YUFYE", wjs)};
    if (kind == u"累计消费")
        return {one("LJXF", wjs)};
    // The remaining amount goes to two columns. With YJS 500, EJS 120 and WJS 380, CARD_CZ moves
    // by 500, CARD_XF by 120, and CARD_YE and YUSYE by 380 each. ExtractPartnerOpening counts this
    // kind under "预收账款" for the same reason.
    if (kind == u"会员充值")
        return {one("CARD_CZ", yjs), one("CARD_XF", ejs), one("CARD_YE", wjs), one("YUSYE", wjs)};
    // Points use the same three figures but touch no money column.
    if (kind == u"会员积分")
        return {one("LJJF", yjs), one("DXJF", ejs), one("SYJF", wjs)};
    return {};
}

QString RepeatedPartnerMessage(Connection &db, const QString &number)
{
    // Groups by partner name and kind, not by partner code. DJLX limits the count to lines marked
    // by PrepareOpeningPartnerLine, so lines carrying another DJLX do not count as repeats.
    const RowSet rs = db.select(QStringLiteral("select DWMC, KXLX, count(*) as SL from QCWLD_MX where ID = ? and DJLX = ? "
                                               "group by DWMC, KXLX having count(*) > 1 order by DWMC, KXLX"),
                                {number, kOpeningPartnerTitle});
    if (rs.isEmpty())
        return {};
    // The first group in name and kind order is the one reported; further repeats show up on the
    // next audit attempt.
    const QString count = QString::number(rs.integer(0, u"SL"));
    return QStringLiteral("[%1]的[%2]在本单中有[%3]条记录!\r\r为了方便会计核算，请将它们分开，用[%3]个[期初往来余额单]分别填写。")
        .arg(rs.text(0, u"DWMC"), rs.text(0, u"KXLX"), count);
}

DocumentKind OpeningPartnerKind()
{
    DocumentKind k = NamedKind(QStringLiteral("QCWLD"), kOpeningPartnerTitle);
    k.scopeColumn.clear();
    k.lineKeyColumn = QStringLiteral("DWBM");
    k.noLinesText = kOpeningPartnerNoLinesText;
    // The last empty one of these names the message.
    k.lineChecks = {
        GapCheck(QStringLiteral("经办人"), [](const DocumentRows &l, int r) { return l.text(r, u"JBRMC").trimmed().isEmpty(); }),
        GapCheck(QStringLiteral("部门"), [](const DocumentRows &l, int r) { return l.text(r, u"BMBM").trimmed().isEmpty(); }),
        GapCheck(QStringLiteral("款项类型"), [](const DocumentRows &l, int r) { return l.text(r, u"KXLX").trimmed().isEmpty(); }),
    };
    k.summaryHead = QStringLiteral("期初往来余额");
    k.summaryLineColumn = QStringLiteral("DWMC");
    k.pzhMarksBooked = false;
    // One partner name and kind per document among the lines entered here; asked on the lines as
    // the silent save stored them.
    k.ask = [](Connection &db, const LoginContext &, const Document &doc, PostAction action, QVariantMap &) {
        // Cancelling an audit passes without the check.
        if (action != PostAction::Audit)
            return true;
        const QString repeated = RepeatedPartnerMessage(db, doc.number);
        if (repeated.isEmpty())
            return true;
        ShowMessageBox(repeated, kPromptCaptionColon, mb::Information);
        return false;
    };
    // Each line moves its partner's buckets by relative updates with WLYE recomputed in the same
    // statement, by the figures the line holds now; a partner without a row is passed over.
    k.effects = [](PostingScope &s) {
        const bool audit = s.action == PostAction::Audit;
        for (int r = s.storedLines.rowCount() - 1; r >= 0; --r) {
            QList<PartnerColumnChange> changes =
                OpeningPartnerChanges(s.storedLines.text(r, u"KXLX"), s.storedLines.decimal(r, u"YJS"),
                                      s.storedLines.decimal(r, u"EJS"), s.storedLines.decimal(r, u"WJS"));
            // A kind that OpeningPartnerChanges does not know leaves the partner's row untouched,
            // on audit and cancel alike.
            if (changes.isEmpty())
                continue;
            // The cancel applies the same amounts with the sign turned: a line that added 380 to
            // YINSYE on audit adds -380 here, so both directions share one table of columns.
            if (!audit)
                for (PartnerColumnChange &c : changes)
                    c.change = -c.change;
            ChangePartnerColumns(s.db, s.storedLines.text(r, u"DWBM"), changes);
        }
    };
    // These are the columns the effects above read from the stored lines; keep the two in step
    // when the effects change.
    k.effectLineColumns = {QStringLiteral("DWBM"), QStringLiteral("KXLX"), QStringLiteral("YJS"), QStringLiteral("EJS"),
                           QStringLiteral("WJS")};
    return k;
}

void PrepareOpeningPartnerLine(DocumentRows &lines, int row, const QString &number, const QDate &workingDate)
{
    lines.setValue(row, u"ID", number);
    // The row must already be in the lines, since the count includes it: the third line appended
    // gets XH 3.
    lines.setValue(row, u"XH", static_cast<long long>(lines.rowCount()));
    lines.setValue(row, u"DJLX", kOpeningPartnerTitle);
    lines.setValue(row, u"DJID", number);
    lines.setValue(row, u"DJRQ", QDateTime(workingDate, QTime(0, 0)));
}

void OpeningPartnerKindChanged(DocumentRows &lines, int row, const QDate &workingDate)
{
    const QString kind = lines.text(row, u"KXLX");
    // The empty test comes first because an empty text is contained in every string and would
    // otherwise count as a receivable.
    const bool due = !kind.isEmpty() && QStringLiteral("应收账款,应付账款").contains(kind);
    lines.setValue(row, u"JSQZ", due ? QVariant(QDateTime(workingDate, QTime(0, 0))) : QVariant());
}

void OpeningPartnerAmountChanged(DocumentRows &lines, int row)
{
    // A zero result is stored as the number 0, not as an empty cell as the account columns do.
    lines.setValue(row, u"WJS", QVariant::fromValue(lines.decimal(row, u"YJS") - lines.decimal(row, u"EJS")));
}

RowSet FindOpeningPartners(Connection &db, const QString &text, bool exactCode)
{
    if (exactCode)
        return db.select(QStringLiteral("select BM, MC, DWLX, LLR from BM_WLDW where BM = ? order by BM"), {text});
    // The code must match whole while JP may match anywhere. The parameters follow the order of
    // the conditions: the plain text for BM, then the text between percent signs for JP.
    return db.select(QStringLiteral("select BM, MC, DWLX, LLR from BM_WLDW where BM = ? or ") +
                         db.dialect().likeInsensitive(QStringLiteral("JP")) + QStringLiteral(" order by BM"),
                     {text, u'%' + text + u'%'});
}

RowSet OpeningLineDepartment(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select BM, MC from BM_BM where QY_FLAG = 'T' and BM = ?"), {code});
}

RowSet OpeningLineEmployee(Connection &db, const QString &dept, const QString &code)
{
    // Both codes must match, so an employee of another department gives an empty result.
    return db.select(QStringLiteral("select BM, MC from BM_YG where QY_FLAG = 'T' and BMBM = ? and BM = ?"), {dept, code});
}

void ApplyOpeningPartner(Connection &db, DocumentRows &lines, int row, const RowSet &partner, int partnerRow,
                         const QDate &workingDate)
{
    lines.setValue(row, u"DWBM", partner.text(partnerRow, u"BM"));
    lines.setValue(row, u"DWMC", partner.text(partnerRow, u"MC"));
    lines.setValue(row, u"KXLX", partner.integer(partnerRow, u"DWLX") == 1 ? QStringLiteral("应付账款")
                                                                          : QStringLiteral("应收账款"));
    // Must follow the setting of KXLX, which it reads back from the line to decide on JSQZ. Both
    // kinds chosen above are due kinds, so JSQZ becomes the working date.
    OpeningPartnerKindChanged(lines, row, workingDate);
    const QString contact = partner.text(partnerRow, u"LLR");
    // LLR holds an employee code, resolved here to a name. A partner without one clears JBRMC, and
    // the line check on "经办人" then finds the gap.
    lines.setValue(row, u"JBRMC", contact.isEmpty() ? QString() : LookupName(db, QStringLiteral("BM_YG"), contact));
}

// ---- Opening stock ---------------------------------------------------------------------------

DocumentKind OpeningStockKind()
{
    DocumentKind k = NamedKind(QStringLiteral("QCKCD"), kOpeningStockTitle);
    k.costColumns = QStringLiteral("[DJ][JE]");
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &header) {
        // A new document starts in the user's own department; the header check on BMBM below still
        // applies if the field is emptied afterwards.
        header.setValue(0, u"BMBM", login.UserDept);
    };
    k.headerChecks = {{QStringLiteral("BMBM"), QStringLiteral("部门"), {}}};
    k.lineChecks = {
        GapCheck(QStringLiteral("仓库"), [](const DocumentRows &l, int r) { return l.text(r, u"CKBM").trimmed().isEmpty(); }),
        GapCheck(QStringLiteral("数量"), [](const DocumentRows &l, int r) { return l.decimal(r, u"SL").isZero(); }),
        BatchGivenCheck(),
        ExpiryGivenCheck(),
    };
    k.summaryHead = QStringLiteral("期初库存");
    k.stock.direction = StockDirection::Incoming;
    k.stock.warehouseFromLine = true;
    k.stock.valueColumn = QStringLiteral("JE");
    // A batch line with both dates gives its device the shelf life between them. The write may
    // fail (a value out of range): it is given up under a savepoint, so the audit goes on whole.
    k.effects = [](PostingScope &s) {
        if (s.action != PostAction::Audit)
            return;
        for (int r = s.storedLines.rowCount() - 1; r >= 0; --r) {
            if (s.storedLines.text(r, u"CB") != u"A")
                continue;
            const QDateTime made = s.storedLines.dateTime(r, u"SCRQ");
            const QDateTime expiry = s.storedLines.dateTime(r, u"YXQZ");
            // Without both dates there is no span to compute, and the device keeps the YXQX it
            // has.
            if (!made.isValid() || !expiry.isValid())
                continue;
            try {
                Savepoint sp(s.db);
                // The value is a number of days: made on 1 January 2024 and expiring on 1 January
                // 2025 gives 366. Rows are taken from last to first, so when a device stands on
                // several lines, the one nearest the top is written last and stays.
                s.db.execute(QStringLiteral("update BM_SP set YXQX = ? where BM = ?"),
                             {made.date().daysTo(expiry.date()), s.storedLines.text(r, u"SPBM")});
                sp.release();
            } catch (const DbError &) {
            }
        }
    };
    k.effectLineColumns = {QStringLiteral("CB"), QStringLiteral("SCRQ"), QStringLiteral("YXQZ"), QStringLiteral("SPBM")};
    return k;
}

// ---- Opening account balances ----------------------------------------------------------------

const QList<OpeningColumn> &OpeningEnteredColumns()
{
    // Besides naming the columns for messages, this list decides what TypeOpeningAmount accepts
    // and which columns RemoveOpeningAccountLine rolls out.
    static const QList<OpeningColumn> columns = {
        {QStringLiteral("NC_JF"), QStringLiteral("本年年初(借方)")},
        {QStringLiteral("NC_DF"), QStringLiteral("本年年初(贷方)")},
        {QStringLiteral("LJ_JF"), QStringLiteral("本年累计(借方)")},
        {QStringLiteral("LJ_DF"), QStringLiteral("本年累计(贷方)")},
    };
    return columns;
}

void FillOpeningAccountLines(Connection &db, const QString &number, DocumentRows &lines)
{
    // Accounts out of use are left out of a new document; LocateOpeningAccountLine can still add
    // one, as it does not test QY_FLAG.
    const RowSet accounts =
        db.select(QStringLiteral("select ID, BM, MC, FL, FX, CC from BM_KM where QY_FLAG = 'T' order by ID"));
    for (int a = 0; a < accounts.rowCount(); ++a) {
        const int r = lines.appendRow();
        lines.setValue(r, u"ID", number);
        // XH counts from 1 while rows count from 0.
        lines.setValue(r, u"XH", static_cast<long long>(r + 1));
        // KMID and FL carry the tree: FL of a line is the KMID of its parent, which the roll-up
        // follows. KMBM is the account's code and takes no part in that walk.
        lines.setValue(r, u"KMID", accounts.text(a, u"ID"));
        lines.setValue(r, u"KMBM", accounts.text(a, u"BM"));
        lines.setValue(r, u"KMMC", indented(static_cast<int>(accounts.integer(a, u"CC")), accounts.text(a, u"MC")));
        lines.setValue(r, u"FX", accounts.text(a, u"FX"));
        lines.setValue(r, u"FL", accounts.text(a, u"FL"));
    }
}

DocumentKind OpeningAccountKind()
{
    DocumentKind k = NamedKind(QStringLiteral("QCKMD"), kOpeningAccountTitle);
    k.scopeColumn.clear();
    k.headerDefaults = {{QStringLiteral("ZY"), QStringLiteral("期初会计科目余额")}};
    k.firstEmptyLine = false;
    // The chart fills the document at once, which is why no first empty line is asked for above.
    k.newLines = [](Connection &db, const LoginContext &, const QString &number, DocumentRows &lines) {
        FillOpeningAccountLines(db, number, lines);
    };
    k.lineKeyColumn = QStringLiteral("KMID");
    // The save has no line checks.
    k.linesOptional = [](const DocumentRows &) { return true; };
    k.pzhMarksBooked = false;
    k.ask = [](Connection &, const LoginContext &, const Document &doc, PostAction action, QVariantMap &) {
        // The balance is taken from the document's lines as passed in. A balanced document goes on
        // without a question, and an unbalanced one goes on if the user answers yes.
        if (action != PostAction::Audit || OpeningTrialBalance(doc.lines).balanced())
            return true;
        return ShowMessageBox(kAuditUnbalancedQuestion, kPromptCaptionColon, mb::Question) == IdYes;
    };
    // The audit only marks the document; the year's reports read it. A second audited document of
    // one year would make them disagree: refused, the year-end's carried document counting.
    k.effects = [](PostingScope &s) {
        if (s.action != PostAction::Audit)
            return;
        // The document's own date decides the year; the login's working date stands in when RQ is
        // not a valid date.
        const QDateTime rq = s.storedHeader.dateTime(0, u"RQ");
        const int year = rq.isValid() ? rq.date().year() : s.login.WorkingDate.year();
        QVariantList params = yearRange(year);
        // The document's own ID goes first to match the order of the markers, ahead of the two
        // date bounds. Excluding it keeps the document from being counted as its own predecessor.
        params.prepend(s.storedHeader.text(0, u"ID"));
        const QVariant first = s.db.scalar(QStringLiteral("select ID from QCKMD_ZB where ID <> ? and SH = 'T' "
                                                          "and RQ >= ? and RQ < ? order by RQ, ID")
                                               + s.db.dialect().limit(1),
                                           params);
        if (first.isValid() && !first.isNull())
            throw ServiceError(formatMessage(kSecondOpeningAccountPattern, {QString::number(year), first.toString()}));
    };
    k.effectLineColumns = {QStringLiteral("KMID")};
    return k;
}

bool AccountHasChildren(Connection &db, const QString &kmid)
{
    return db.exists(QStringLiteral("select 1 from BM_KM where FL = ?"), {kmid});
}

bool TypeOpeningAmount(Connection &db, DocumentRows &lines, int row, const QString &column, const QString &text)
{
    QString caption = column;
    for (const OpeningColumn &c : OpeningEnteredColumns())
        if (c.column == column)
            caption = c.caption;
    // An unchanged caption means the column is not one of the four typed ones, such as YE_JF,
    // which is computed and so refuses typing.
    if (caption == column)
        return false;
    Decimal value;
    // A true result means the text was refused; nothing has been written to the line at this
    // point.
    if (ParseBcdText(2, text.trimmed(), caption, value))
        return false;
    // Parents hold sums of their children, so an amount typed there would be overwritten by the
    // next roll-up from below. The test asks the chart, not the lines of the document.
    if (AccountHasChildren(db, lines.text(row, u"KMID"))) {
        ShowMessageBox(kNotLeafAccountText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // The cell is set before the roll-up because the roll-up sums what the lines hold.
    lines.setValue(row, column, amountOrEmpty(value));
    RollUpOpeningColumn(lines, row, column);
    return true;
}

// The balance ends up on the heavier side whatever the direction of the account. With debits of
// 1200 and credits of 300, a "借" account has a difference of 900 and a credit account one of -900;
// both put 900 into YE_JF. Any FX other than "借" counts as credit.
void RecomputeOpeningBalance(DocumentRows &lines, int row)
{
    const Decimal debit = lines.decimal(row, u"NC_JF") + lines.decimal(row, u"LJ_JF");
    const Decimal credit = lines.decimal(row, u"NC_DF") + lines.decimal(row, u"LJ_DF");
    const bool debitSide = lines.text(row, u"FX") == u"借";
    const Decimal difference = debitSide ? debit - credit : credit - debit;
    const QString name = lines.text(row, u"KMMC").trimmed();
    QVariant jf;
    QVariant df;
    if (difference.sign() != 0) {
        const bool toDebit = debitSide == (difference.sign() > 0);
        const QString side = toDebit ? QStringLiteral("-期初余额(借方)") : QStringLiteral("-期初余额(贷方)");
        const QVariant amount = amountOrEmpty(CheckRange(name + side, difference.abs()));
        (toDebit ? jf : df) = amount;
    }
    // Both cells are written every time, so a balance that changes sides, or becomes zero, leaves
    // no old figure behind.
    lines.setValue(row, u"YE_JF", jf);
    lines.setValue(row, u"YE_DF", df);
}

// Each pass recomputes the balance of the current line, sums the column over its siblings into the
// parent and moves to that parent, whose own balance the next pass recomputes. Children of 100 and
// 250 make the parent 350. One column is rolled up per call, so other changed columns need their
// own calls.
void RollUpOpeningColumn(DocumentRows &lines, int row, const QString &column)
{
    QString caption = column;
    for (const OpeningColumn &c : OpeningEnteredColumns())
        if (c.column == column)
            caption = c.caption;
    // The chart is a tree, so a walk up ends; the guard stops a broken FL chain all the same.
    for (int guard = 0; row >= 0 && guard < 64; ++guard) {
        RecomputeOpeningBalance(lines, row);
        const QString parent = lines.text(row, u"FL");
        // A category line has no parent; its balance has just been recomputed, so the walk is
        // complete.
        if (parent == u"*" || parent.isEmpty())
            return;
        Decimal sum;
        int parentRow = -1;
        // One scan does both jobs, adding up the direct children and finding the parent's row.
        // Deeper descendants are not added, as their amounts are already within the children.
        for (int r = 0; r < lines.rowCount(); ++r) {
            const QString fl = lines.text(r, u"FL");
            if (fl == parent)
                sum += lines.decimal(r, column);
            else if (parentRow < 0 && lines.text(r, u"KMID") == parent)
                parentRow = r;
        }
        // When the parent is not in the document the walk stops here and nothing above it changes.
        if (parentRow < 0)
            return;
        const QString name = lines.text(parentRow, u"KMMC").trimmed();
        // The sum replaces the parent's figure instead of adding to it, so repeating a roll-up
        // gives the same result. A zero sum skips the range check and empties the cell.
        lines.setValue(parentRow, column, amountOrEmpty(sum.isZero() ? sum : CheckRange(name + u'-' + caption, sum)));
        row = parentRow;
    }
}

void RemoveOpeningAccountLine(DocumentRows &lines, int row)
{
    for (const OpeningColumn &c : OpeningEnteredColumns()) {
        // An empty column adds nothing to the parents, so it needs no roll-up.
        if (lines.value(row, c.column).isNull())
            continue;
        lines.setValue(row, c.column, QVariant());
        RollUpOpeningColumn(lines, row, c.column);
    }
    // The line goes last: the roll-ups above start from this row and need its FL to find the
    // parents.
    lines.removeRow(row);
}

bool TrialDifferenceIsZero(const Decimal &difference)
{
    // (d × 100 + 0.5) truncated toward zero, over 100.
    const Decimal cents = (difference * Decimal::fromString(u"100") + Decimal::fromString(u"0.5")).truncated(0);
    return cents.isZero();
}

bool OpeningTrial::balanced() const
{
    return TrialDifferenceIsZero(difference);
}

OpeningTrial OpeningTrialBalance(const DocumentRows &lines)
{
    // Reads the computed balances of the three category lines, so the columns must have been
    // rolled up before. Assets count debit less credit, the other two credit less debit: assets of
    // 1000 against liabilities of 400 and equity of 600 leave a difference of 0.
    OpeningTrial t;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString id = lines.text(r, u"KMID");
        const Decimal jf = lines.decimal(r, u"YE_JF");
        const Decimal df = lines.decimal(r, u"YE_DF");
        if (id == u"1")
            t.assets = jf - df;
        else if (id == u"2")
            t.liabilities = df - jf;
        else if (id == u"3")
            t.equity = df - jf;
    }
    t.difference = t.assets - t.liabilities - t.equity;
    return t;
}

QString OpeningExtractionName(const QString &kmmc)
{
    static const QStringList names = {QStringLiteral("应收账款"), QStringLiteral("应付账款"), QStringLiteral("预收账款"),
                                      QStringLiteral("预付账款"), QStringLiteral("库存商品")};
    // The name as stored, indentation included, must be part of the list's text: in practice a
    // first-level account.
    if (kmmc.isEmpty() || !names.join(u',').contains(kmmc))
        return {};
    // Being part of the joined text is not enough: "账款" passes the test above but is no complete
    // name, so it returns empty.
    return names.contains(kmmc) ? kmmc : QString();
}

QString OpeningExtractionCaption(const QString &name)
{
    if (name == u"库存商品")
        return QStringLiteral("从[期初商品库存单]中提取期初[%1]").arg(name);
    return QStringLiteral("从[期初往来余额单]中提取期初[%1]").arg(name);
}

namespace {

// The total of one partner or one department, as extractItems turns it into an account line.
struct ItemSum {
    QString code;
    QString name;
    Decimal amount;
};

// The standard account of a name: its BM_KM row (ID, BM, FX, CC and the item flag).
RowSet standardAccount(Connection &db, const QString &name, const char *flagColumn)
{
    // An unknown name gives an empty row set, which extractItems answers with -1.
    const QString code = AccountCodeByName(db, name);
    if (code.isEmpty())
        return {};
    // The column name is placed in the SQL text itself, so it must be a fixed name from the code;
    // the two callers pass FZ_DW and FZ_BM. The alias FZ lets extractItems read either flag under
    // one name.
    return db.select(QStringLiteral("select ID, BM, FX, CC, %1 as FZ from BM_KM where BM = ?").arg(QLatin1String(flagColumn)),
                     {code});
}

// Returns a row index that holds until a line is inserted or removed before it; callers look it up
// again after such changes.
int lineOf(const DocumentRows &lines, const QString &kmid)
{
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.text(r, u"KMID") == kmid)
            return r;
    return -1;
}

// A new line at its place in KMID order.
int insertInOrder(DocumentRows &lines, const QString &kmid)
{
    // Without a larger KMID the new line goes to the end. The comparison is by text, so "10" comes
    // before "2".
    int at = lines.rowCount();
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.text(r, u"KMID") > kmid) {
            at = r;
            break;
        }
    const int r = lines.insertRow(at);
    QString number;
    // The document number is copied from the first line that has one, the new line itself being
    // still empty. In a document without lines it stays empty.
    for (int i = 0; i < lines.rowCount() && number.isEmpty(); ++i)
        number = lines.text(i, u"ID");
    lines.setValue(r, u"ID", number);
    lines.setValue(r, u"KMID", kmid);
    return r;
}

// Writes each item's sum to its own line under the account, adding the line where allowed, and
// then rolls the account up once. Existing figures in the column are replaced, so extracting twice
// does not double them.
int extractItems(DocumentRows &lines, const RowSet &account, const QList<ItemSum> &items, const QString &column,
                 const char *itemColumn, bool debitRule)
{
    if (account.isEmpty())
        return -1;
    const QString id = account.text(0, u"ID");
    const QString code = account.text(0, u"BM");
    // The direction set here goes to added lines; a line already present keeps its FX.
    const QString fx = debitRule ? QStringLiteral("借") : account.text(0, u"FX");
    const int level = static_cast<int>(account.integer(0, u"CC"));
    const bool keepsItems = account.text(0, u"FZ") == u"T";
    int last = -1;
    for (const ItemSum &item : items) {
        // An item line has no row of its own in the chart, so its key is composed: account ID 1122
        // with code 1122 and partner 007 gives KMID "1122,1122007" and KMBM "1122007".
        const QString kmid = id + u',' + code + item.code;
        int r = lineOf(lines, kmid);
        if (r < 0) {
            // An account without the item flag gains no lines, but a line that already exists for
            // the item is still filled.
            if (!keepsItems)
                continue;
            r = insertInOrder(lines, kmid);
            lines.setValue(r, u"KMBM", code + item.code);
            lines.setValue(r, u"KMMC", indented(level + 1, item.name));
            lines.setValue(r, QString::fromLatin1(itemColumn), item.code);
            lines.setValue(r, u"FX", fx);
            lines.setValue(r, u"FL", id);
        }
        lines.setValue(r, column, amountOrEmpty(item.amount));
        RecomputeOpeningBalance(lines, r);
        // Set after any insertion of this pass, so the index is still right when the loop ends.
        last = r;
    }
    // One roll-up is enough because it sums all lines under the account; the item lines had their
    // own balances recomputed in the loop.
    if (last >= 0)
        RollUpOpeningColumn(lines, last, column);
    // Looked up at the end because insertions may have moved the account's line.
    return lineOf(lines, id);
}

} // namespace

int ExtractPartnerOpening(Connection &db, DocumentRows &lines, const QString &kind, const QString &column)
{
    const RowSet account = standardAccount(db, kind, "FZ_DW");
    QVariantList kinds{kind};
    QString kindTest = QStringLiteral("M.KXLX = ?");
    if (kind == u"预收账款") {
        // Member top-ups raise YUSYE just as advance receipts do in OpeningPartnerChanges, so both
        // belong to this account. The second marker is matched by the second value added to the
        // list.
        kindTest = QStringLiteral("(M.KXLX = ? or M.KXLX = ?)");
        kinds << QStringLiteral("会员充值");
    }
    // Grouped by partner code alone, so a partner whose name differs between documents still gives
    // one sum, with max choosing one of the names.
    const RowSet rs = db.select(QStringLiteral("select M.DWBM, max(M.DWMC) as DWMC, sum(M.WJS) as JE from QCWLD_MX M "
                                               "join QCWLD_ZB Z on Z.ID = M.ID where Z.SH = 'T' and %1 "
                                               "group by M.DWBM order by M.DWBM")
                                    .arg(kindTest),
                                kinds);
    QList<ItemSum> items;
    for (int r = 0; r < rs.rowCount(); ++r)
        items.append({rs.text(r, u"DWBM"), rs.text(r, u"DWMC"), rs.decimal(r, u"JE")});
    return extractItems(lines, account, items, column, "DWBM", false);
}

int ExtractStockOpening(Connection &db, DocumentRows &lines)
{
    const RowSet account = standardAccount(db, QStringLiteral("库存商品"), "FZ_BM");
    // Takes the totals from the document headers, so the stock lines are not read; several
    // documents of one department add up to one item.
    const RowSet rs = db.select(QStringLiteral("select BMBM, max(BMMC) as BMMC, sum(ZJE) as JE from QCKCD_ZB where SH = 'T' "
                                               "group by BMBM order by BMBM"));
    QList<ItemSum> items;
    for (int r = 0; r < rs.rowCount(); ++r)
        items.append({rs.text(r, u"BMBM"), rs.text(r, u"BMMC"), rs.decimal(r, u"JE")});
    return extractItems(lines, account, items, QStringLiteral("NC_JF"), "BMBM", true);
}

int ExtractOpeningByName(Connection &db, DocumentRows &lines, const QString &name)
{
    if (name == u"应收账款" || name == u"预付账款")
        return ExtractPartnerOpening(db, lines, name, QStringLiteral("NC_JF"));
    if (name == u"应付账款" || name == u"预收账款")
        return ExtractPartnerOpening(db, lines, name, QStringLiteral("NC_DF"));
    if (name == u"库存商品")
        return ExtractStockOpening(db, lines);
    return -1;
}

int LocateOpeningAccountLine(Connection &db, DocumentRows &lines, const QString &kmid)
{
    // A line already present is returned before the chart is asked, so repeated calls add nothing.
    const int existing = lineOf(lines, kmid);
    if (existing >= 0)
        return existing;
    const RowSet a = db.select(QStringLiteral("select ID, BM, MC, FL, FX, CC from BM_KM where ID = ?"), {kmid});
    if (a.isEmpty())
        return -1;
    // The new line carries no amounts, so its parents need no roll-up. Rows from this position on
    // move down by one, and a row index held by the caller must be taken again.
    const int r = insertInOrder(lines, kmid);
    lines.setValue(r, u"KMBM", a.text(0, u"BM"));
    lines.setValue(r, u"KMMC", indented(static_cast<int>(a.integer(0, u"CC")), a.text(0, u"MC")));
    lines.setValue(r, u"FX", a.text(0, u"FX"));
    lines.setValue(r, u"FL", a.text(0, u"FL"));
    return r;
}

QString AddDemoOpeningAccounts(Connection &db, const QDate &enabling)
{
    Transaction tx(db);
    // The set's first document of the kind, numbered in the documents' form without touching a
    // user's counter; a later number of the kind skips it.
    const QString number = enabling.toString(QStringLiteral("yyMMdd")) + QStringLiteral("000000001");
    DocumentRows lines(CatalogueRows(QStringLiteral("QCKMD_MX")));
    // The account lines must exist before the extractions, whose roll-ups climb through them.
    FillOpeningAccountLines(db, number, lines);
    ExtractStockOpening(db, lines);
    for (const char *name : {"应收账款", "预付账款", "应付账款", "预收账款"})
        ExtractOpeningByName(db, lines, QString::fromUtf8(name));
    // The owners' capital takes up what the assets hold beyond the liabilities.
    const Decimal difference = OpeningTrialBalance(lines).difference;
    const QString capital =
        db.scalar(QStringLiteral("select ID from BM_KM where MC = ? and CC = 0"), {QStringLiteral("实收资本")}).toString();
    const int row = lineOf(lines, capital);
    // Uses the exact zero, not the cents test of the trial check, so even a small remainder is
    // taken up. Without a capital line the difference stays in the document.
    if (!difference.isZero() && row >= 0) {
        lines.setValue(row, u"NC_DF", amountOrEmpty(lines.decimal(row, u"NC_DF") + difference));
        // Carries the new capital up to the equity category, where the trial balance reads it.
        RollUpOpeningColumn(lines, row, QStringLiteral("NC_DF"));
    }
    RowSet header = CatalogueRows(QStringLiteral("QCKMD_ZB"));
    header.appendRow();
    header.setValue(0, u"ID", number);
    header.setValue(0, u"RQ", QDateTime(enabling, QTime(0, 0)));
    header.setValue(0, u"ZDR", kDemoOpeningMaker);
    header.setValue(0, u"SHR", kDemoOpeningAuditor);
    header.setValue(0, u"ZY", QStringLiteral("期初会计科目余额"));
    // The document is written as audited directly, without passing through the audit question or
    // the effects of OpeningAccountKind.
    header.setValue(0, u"SH", QStringLiteral("T"));
    InsertCatalogueRow(db, QStringLiteral("QCKMD_ZB"), header, 0);
    for (int r = 0; r < lines.rowCount(); ++r)
        InsertCatalogueRow(db, QStringLiteral("QCKMD_MX"), lines.rows(), r);
    tx.commit();
    return number;
}

} // namespace meddesk
