/*
 * Loads, checks, saves, deletes and posts documents of one kind, whose DocumentKind supplies the
 * tables, checks and hooks. load or loadNew fills a Document, the window edits its DocumentRows,
 * and save checks them before one transaction writes the header, then lines and settlement. post
 * saves first when auditing, then moves the SH flag and posts stock legs, partner balance and
 * effects in a transaction of its own. Pending changes decide what is written and are accepted
 * after the commit, so a failed save can be repeated. The posting reads and the summary head are
 * built once per service.
 */
#include "documents/DocumentService.h"

#include "services/SourceDocuments.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/Rights.h"
#include "documents/settlement/OpenAmounts.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "services/SourceDocuments.h"
#include "services/StoredNumbers.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/RowBatches.h"
#include "sql/Transaction.h"

#include <QBitArray>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <map>

namespace meddesk {

namespace {

// Brings a driver's value to the one type its catalogue column stands for, so that later
// comparisons in DocumentRows meet like types. Null and invalid values become a plain null, and so
// does a date that cannot be read. An integer that arrives as Decimal is converted through Decimal
// itself.
QVariant typedValue(const QVariant &v, FieldType type)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Number:
        return QVariant::fromValue(Decimal::fromVariant(v));
    case FieldType::Integer:
        return v.metaType() == QMetaType::fromType<Decimal>() ? QVariant(v.value<Decimal>().toLongLong())
                                                              : QVariant(v.toLongLong());
    case FieldType::DateTime: {
        const QDateTime dt = DateTimeFromVariant(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Text:
        return v.toString();
    case FieldType::Binary:
        return v;
    }
    return v;
}

// The catalogue columns of a table's rows, by the rows' column positions (null where unknown).
QList<const ColumnDef *> columnDefs(const QString &table, const DocumentRows &rows)
{
    // The same position is tried first, which avoids a search by name for each column. Where the
    // names differ there, the lookup by name decides, and an unknown table or column gives null,
    // which callers have to test.
    const TableDef *def = Catalogue::builtIn().table(table);
    QList<const ColumnDef *> out;
    const QList<RowSetColumn> &columns = rows.columns();
    out.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Rows loaded or begun from the catalogue hold its columns in its order.
        if (def && i < def->columns.size() && def->columns[i].name == columns[i].name)
            out.append(&def->columns[i]);
        else
            out.append(def ? def->column(columns[i].name) : nullptr);
    }
    return out;
}

// Lines without goods are not part of the document: the save drops them before its checks.
void dropEmptyLines(DocumentRows &lines, const QString &keyColumn)
{
    // Runs from the last row up, because removing a row shifts the ones after it; going forward
    // would skip the line that moves into the gap.
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (lines.text(r, keyColumn).trimmed().isEmpty())
            lines.removeRow(r);
}

// Prepared statements of one save, by their text.
class StatementCache {
public:
    explicit StatementCache(Connection &db) : m_db(db) {}
    int exec(const QString &sql, const QVariantList &params)
    {
        // A text seen before reuses its prepared statement, so many lines with the same changed
        // columns prepare one update. The cache lives in writeRows and ends with that table's
        // write.
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, m_db.prepare(sql)).first;
        return it->second.exec(params);
    }

private:
    Connection &m_db;
    std::map<QString, Connection::Prepared> m_statements;
};

} // namespace

// Gathers from the login what numbering, browsing and the department scope need. The right to see
// all documents is asked silently here, since this context is built often and must not raise a
// message each time.
DocNoContext DocNoContextOf(const LoginContext &login)
{
    DocNoContext ctx;
    ctx.userCode = login.UserCode;
    ctx.userNumber = login.UserNumber;
    ctx.userDisplayName = login.UserDisplayName;
    ctx.numberMarker = login.NumberMarker;
    ctx.workingDate = login.WorkingDate;
    ctx.idlx = login.IDLX;
    ctx.seeAllDocuments = !IsRightDenied(login, QStringLiteral("SEE_ALL_DJ"), RightNotice::Silent);
    ctx.allDepartments = IsAdministrator(login);
    ctx.departments = RightItems(login.UserQX_BM);
    return ctx;
}

DocumentService::DocumentService(Connection &db, const DocumentKind &kind, const LoginContext &login)
    : m_db(db), m_kind(kind), m_login(login)
{
}

// Builds a RowSet without rows from the built-in catalogue, not from the database, so its columns
// have the catalogue's names, types and order. A table the catalogue does not know is refused with
// a ServiceError.
RowSet DocumentService::emptyTable(const QString &table) const
{
    const TableDef *def = Catalogue::builtIn().table(table);
    if (!def)
        throw ServiceError(QStringLiteral("[%1]不是帐套中的数据表！").arg(table));
    QList<RowSetColumn> columns;
    for (const ColumnDef &c : def->columns)
        columns.append({c.name, c.fieldType()});
    return RowSet(columns);
}

// Selects the catalogue's columns by name in the order of the empty table, so column c of the raw
// result is column c of the output and its type can be taken by position. Ordering by XH is asked
// for lines and settlement; the header is a single row without that need.
RowSet DocumentService::loadTable(const QString &table, const QString &number, bool ordered)
{
    RowSet out = emptyTable(table);
    QStringList names;
    for (const RowSetColumn &c : out.columns())
        names << m_db.dialect().quoteName(c.name);
    const QString sql = QStringLiteral("select %1 from %2 where ID = ?%3")
                            .arg(names.join(QStringLiteral(", ")), table,
                                 ordered ? QStringLiteral(" order by XH") : QString());
    const RowSet raw = m_db.select(sql, {number});
    for (int r = 0; r < raw.rowCount(); ++r) {
        QList<QVariant> values;
        values.reserve(out.columnCount());
        for (int c = 0; c < out.columnCount(); ++c)
            values.append(typedValue(raw.value(r, c), out.columns()[c].type));
        out.appendRow(values);
    }
    return out;
}

// Opens the document stored under the number, or begins a new one under it when no header exists.
// The document is reset first and gets its number after the right and scope checks, so a Closed
// result never leaves the previous document or a half-loaded one behind.
LoadResult DocumentService::load(const QString &number, Document &doc)
{
    doc = Document{};
    doc.kind = &m_kind;
    if (number.isEmpty() || IsDocRightDenied(m_login, m_kind.rights(), QStringLiteral("See")))
        return LoadResult::Closed;

    RowSet header = loadTable(m_kind.headerTable(), number, false);
    const bool found = !header.isEmpty();
    if (found) {
        // A document made by someone else needs the right to see all documents. The comparison is
        // by display name, the same value startNew writes into ZDR.
        if (header.text(0, u"ZDR") != m_login.UserDisplayName
            && IsRightDenied(m_login, QStringLiteral("SEE_ALL_DJ"), RightNotice::Warn, &m_db))
            return LoadResult::Closed;
        // A kind without a scope column, or a header table that lacks it, is not limited by
        // department.
        const QString scope = DocScopeColumn(m_kind.kind);
        if (!scope.isEmpty() && header.hasColumn(scope) && !inDeptScope(header.text(0, scope)))
            return LoadResult::Closed;
    } else if (IsDocRightDenied(m_login, m_kind.rights(), QStringLiteral("Add"))) {
        // An unknown number would begin a new document, so the right to add is needed here in
        // addition to the right to see.
        return LoadResult::Closed;
    }

    doc.number = number;
    doc.header = DocumentRows(header);
    doc.lines = DocumentRows(m_kind.hasLines ? loadTable(m_kind.linesTable(), number, true) : RowSet());
    if (m_kind.hasSettlement)
        doc.settlement = DocumentRows(loadTable(m_kind.settlementTable(), number, true));
    else
        doc.settlement = DocumentRows(RowSet());
    // An existing document is complete at this point. For a missing one the tables just loaded
    // supply the columns, and startNew appends the header row to them.
    if (found)
        return LoadResult::Existing;
    startNew(number, doc);
    return LoadResult::New;
}

// Asks for the number before the document is filled; when newNumber fails it has already shown the
// reason, and the empty result closes the document. The number is not reserved here: save records
// it with SaveDocNo, and another computer may store it first.
LoadResult DocumentService::loadNew(Document &doc)
{
    doc = Document{};
    doc.kind = &m_kind;
    if (IsDocRightDenied(m_login, m_kind.rights(), QStringLiteral("Add")))
        return LoadResult::Closed;
    const QString number = newNumber();
    if (number.isEmpty())
        return LoadResult::Closed;
    doc.number = number;
    doc.header = DocumentRows(emptyTable(m_kind.headerTable()));
    doc.lines = DocumentRows(m_kind.hasLines ? emptyTable(m_kind.linesTable()) : RowSet());
    doc.settlement = DocumentRows(m_kind.hasSettlement ? emptyTable(m_kind.settlementTable()) : RowSet());
    startNew(number, doc);
    return LoadResult::New;
}

// Fills the header from general to specific: fixed fields, the working date, the kind's
// headerDefaults, then the newDefaults hook. A later step overwrites an earlier one, so a kind can
// replace the date or any other value set before it. The header must have no row yet, since the
// values go into row 0.
void DocumentService::startNew(const QString &number, Document &doc)
{
    doc.isNew = true;
    DocumentRows &h = doc.header;
    h.appendRow();
    h.setValue(0, u"ID", number);
    h.setValue(0, u"ZDR", m_login.UserDisplayName);
    h.setValue(0, u"SH", QStringLiteral("F"));
    // These texts begin as empty strings, not nulls, in the kinds whose header has them.
    for (const char16_t *column : {u"ZY", u"BZ"})
        if (h.hasColumn(column))
            h.setValue(0, column, QString());
    h.setValue(0, u"RQ", QDateTime(m_login.WorkingDate, QTime(0, 0)));
    for (const auto &d : m_kind.headerDefaults)
        h.setValue(0, d.first, d.second);
    if (m_kind.newDefaults)
        m_kind.newDefaults(m_db, m_login, h);
    // A kind with its own newLines hook decides all its first lines; the single empty line with XH
    // 1 is made when there is no such hook. If it stays without goods, dropEmptyLines takes it out
    // again at the save.
    if (m_kind.newLines) {
        m_kind.newLines(m_db, m_login, number, doc.lines);
    } else if (m_kind.firstEmptyLine && m_kind.hasLines) {
        const int r = doc.lines.appendRow();
        doc.lines.setValue(r, u"ID", number);
        doc.lines.setValue(r, u"XH", 1LL);
    }
}

// Shows the refusal itself, so callers just stop and must not add a message of their own.
bool DocumentService::inDeptScope(const QString &department)
{
    if (InDeptScope(DocNoContextOf(m_login), department))
        return true;
    ShowMessageBox(formatMessage(kDeptScopeDeniedPattern, {department}), kPromptCaptionColon, mb::Warning);
    return false;
}

// Checks the stored department first and, if asked, the edited one. Moving a document from
// department A to B by a save therefore needs both A and B in scope, while delete and post ask for
// A alone. A new document has no stored department, so without alsoAsEdited it passes.
bool DocumentService::docInDeptScope(const Document &doc, bool alsoAsEdited)
{
    const QString scope = DocScopeColumn(m_kind.kind);
    if (scope.isEmpty() || !doc.header.hasColumn(scope))
        return true;
    const QString stored = doc.header.originalValue(0, scope).toString();
    if (!doc.isNew && !inDeptScope(stored))
        return false;
    const QString edited = doc.header.text(0, scope);
    // An unchanged department was already checked as the stored one, so it is not tested again.
    return !alsoAsEdited || (!doc.isNew && edited == stored) || inDeptScope(edited);
}

// Replaces changed numbers by the value their column will store, and refuses the document at the
// first one out of the column's range. Replacements are collected first and written at the end, so
// a refusal leaves every typed number as it was. It must run before checkLines, whose tests are
// meant to see the stored values.
bool DocumentService::roundStoredNumbers(Document &doc, CheckFailure *failure)
{
    struct Change {
        DocumentRows *rows;
        int row;
        int column;
        Decimal value;
    };
    QList<Change> changes;
    auto gather = [&](const QString &table, DocumentRows &rows, bool isHeader) {
        QList<const ColumnDef *> defs;
        QList<int> all;
        // Each column's catalogue type once, not for every value.
        QList<bool> number;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // What was loaded is stored already: only what the window changed or added.
            const DocumentRows::Status status = rows.status(r);
            if (status == DocumentRows::Status::Unchanged)
                continue;
            // The column types are looked up at the first changed row, so a table without changes
            // costs no lookup.
            if (defs.isEmpty()) {
                defs = columnDefs(table, rows);
                for (int c = 0; c < rows.columnCount(); ++c) {
                    all << c;
                    number << (defs[c] && defs[c]->fieldType() == FieldType::Number);
                }
            }
            // An inserted row has no change marks, so all its columns are examined; a modified row
            // needs its changed columns only.
            for (int c : status == DocumentRows::Status::Inserted ? all : rows.changedColumns(r)) {
                const QVariant &v = rows.value(r, c);
                // Columns that are not numbers in the catalogue, or are unknown to it, are left
                // alone, as are nulls and values that do not convert.
                if (!number[c] || v.isNull() || !v.isValid())
                    continue;
                bool ok = false;
                const Decimal d = Decimal::fromVariant(v, &ok);
                if (!ok)
                    continue;
                const std::optional<Decimal> stored = StoredNumber(*defs[c], d);
                if (!stored) {
                    ShowMessageBox(StoredRangeMessage(*defs[c], d), kPromptCaptionColon, mb::Warning);
                    // Row -1 stands for the header or the document as a whole; a row from 0 up
                    // points at a line.
                    if (failure)
                        *failure = CheckFailure{defs[c]->name, isHeader ? -1 : r};
                    return false;
                }
                if (*stored != d)
                    changes.append({&rows, r, c, *stored});
            }
        }
        return true;
    };
    if (!gather(m_kind.headerTable(), doc.header, true)
        || (m_kind.hasLines && !gather(m_kind.linesTable(), doc.lines, false)))
        return false;
    if (m_kind.hasSettlement && !gather(m_kind.settlementTable(), doc.settlement, false))
        return false;
    // Writing through setValue compares again with the loaded value, so a number that rounds back
    // to what was loaded loses its change mark and is not saved.
    for (const Change &c : std::as_const(changes))
        c.rows->setValue(c.row, c.column, QVariant::fromValue(c.value));
    return true;
}

// Gives the header, lines and settlement the same ID, since the rows belong together through it
// alone. Tables a kind does not have are empty RowSets without an ID column and are passed over.
void DocumentService::renumber(Document &doc, const QString &number)
{
    doc.number = number;
    doc.header.setValue(0, u"ID", number);
    for (DocumentRows *rows : {&doc.lines, &doc.settlement})
        if (rows->hasColumn(u"ID"))
            for (int r = 0; r < rows->rowCount(); ++r)
                rows->setValue(r, u"ID", number);
}

// Turns both kinds of failure into a message and an empty string. Callers test for the empty
// string and do not report again.
QString DocumentService::newNumber()
{
    try {
        return NextDocNo(m_db, DocNoContextOf(m_login), m_kind.counter(), m_kind.headerTable());
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("取单号失败！"), e.message());
    }
    return {};
}

QString DocumentService::adjacentNumber(const QString &current, DocDirection direction)
{
    return AdjacentDocNo(m_db, DocNoContextOf(m_login), m_kind.kind, current, direction);
}

// Runs the deriveHeader hook before the checks, so derived fields are tested with their new
// values. Checks go in the kind's order and the first failure ends them, which gives the user one
// message at a time.
bool DocumentService::checkHeader(Document &doc, CheckFailure *failure)
{
    if (!doc.isOpen())
        return false;
    if (m_kind.deriveHeader)
        m_kind.deriveHeader(doc.header);
    for (const HeaderCheck &c : m_kind.headerChecks) {
        if (c.applies && !c.applies(m_login))
            continue;
        // A check either has its own fails test or requires its column to hold something other
        // than blanks.
        const bool failed = c.fails ? WarnIf(c.fails(doc.header), c.ownMessage)
                                    : CheckRequired(doc.header.text(0, c.column).trimmed(), c.caption);
        if (failed) {
            if (failure)
                *failure = CheckFailure{c.column, -1};
            return false;
        }
    }
    return true;
}

// Prepares and tests the lines: drops empty ones, runs the per-line checks, puts XH and ID in
// order, then tests the lines as a whole and fills the summary. It changes the document even when
// it returns false, because lines before the failing one are already renumbered.
bool DocumentService::checkLines(Document &doc, bool forAudit, CheckFailure *failure)
{
    if (!doc.isOpen())
        return false;
    DocumentRows &lines = doc.lines;
    if (!m_kind.hasLines)
        return checkSummary(doc);
    dropEmptyLines(lines, m_kind.lineKeyColumn);
    // A document without lines is refused unless the kind's linesOptional allows it for this
    // header.
    if (lines.rowCount() == 0 && !(m_kind.linesOptional && m_kind.linesOptional(doc.header))) {
        ShowMessageBox(m_kind.noLinesText.isEmpty() ? kNoLinesText : m_kind.noLinesText, kPromptCaptionColon,
                       mb::Warning);
        if (failure)
            *failure = CheckFailure{m_kind.lineKeyColumn, -1};
        return false;
    }
    for (int r = 0; r < lines.rowCount(); ++r) {
        // The loop over the checks does not stop at a failure, so when several fail on one line
        // the last of them gives the message. The order of lineChecks therefore decides what the
        // user reads.
        QString message;
        QString column;
        for (const LineCheck &c : m_kind.lineChecks) {
            if (c.auditOnly && !forAudit)
                continue;
            if (c.quietOnly && !m_quietCheck)
                continue;
            if (c.fails && c.fails(lines, r, doc.header)) {
                message = c.ownMessage.isEmpty() ? formatMessage(kLineGapPattern, {c.caption}) : c.ownMessage;
                column = c.caption;
            }
        }
        if (!message.isEmpty()) {
            ShowMessageBox(message, kPromptCaptionColon, mb::Warning);
            if (failure)
                *failure = CheckFailure{column, r};
            return false;
        }
        // Lines are numbered 1 to n by position. After the second of three is removed, the rest
        // hold 1 and 3, and the latter becomes 2. Writing only where the number differs keeps
        // untouched lines free of change marks.
        if (lines.integer(r, u"XH") != r + 1 || lines.value(r, u"XH").isNull())
            lines.setValue(r, u"XH", static_cast<long long>(r + 1));
        if (lines.text(r, u"ID") != doc.number)
            lines.setValue(r, u"ID", doc.number);
    }
    // Runs after all lines passed one by one, for rules that concern several lines together. Its
    // failure belongs to no single row, hence row -1.
    if (m_kind.linesCheck) {
        const QString message = m_kind.linesCheck(lines);
        if (!message.isEmpty()) {
            ShowMessageBox(message, kPromptCaptionColon, mb::Warning);
            if (failure)
                *failure = CheckFailure{m_kind.lineKeyColumn, -1};
            return false;
        }
    }
    return checkSummary(doc);
}

// Writes the header's ZY text. A fixed summaryHead of the kind comes first; otherwise the head is
// read from the database once and kept. The text after the head comes from the summaryText hook,
// or from the first line when the kind has none. This returns true in each case, so it never
// blocks a save.
bool DocumentService::checkSummary(Document &doc)
{
    if (!m_kind.summaryHead.isEmpty()) {
        doc.header.setValue(0, u"ZY", DocSummary(m_kind.summaryHead, m_kind.summaryText
                                                                         ? m_kind.summaryText(doc.header)
                                                                         : doc.lines.text(0, m_kind.summaryLineColumn)));
        return true;
    }
    // Without a hook the text needs the summary column and at least one line; lacking either, ZY
    // stays as typed.
    if (!m_kind.summaryText && (!doc.lines.hasColumn(m_kind.summaryLineColumn) || doc.lines.rowCount() == 0))
        return true;
    // The kind's name stands for the service's life; GG_PZ is read once.
    if (!m_summaryRead) {
        m_summaryHead = DocSummaryHead(m_db, m_kind.kind);
        m_summaryRead = true;
    }
    // When no head was found, ZY also stays as it is.
    if (m_summaryHead)
        doc.header.setValue(0, u"ZY", DocSummary(*m_summaryHead, m_kind.summaryText
                                                                     ? m_kind.summaryText(doc.header)
                                                                     : doc.lines.text(0, m_kind.summaryLineColumn)));
    return true;
}

// Inserts a new header or updates the changed columns of a stored one. It is the first write of
// the save, so a taken number or an audit made meanwhile stops everything before a line is
// touched. Both cases are recognised by a count of 0 rows and reported by an exception, which save
// turns into a message.
void DocumentService::writeHeader(Document &doc)
{
    const QString table = m_kind.headerTable();
    DocumentRows &h = doc.header;
    const Dialect &d = m_db.dialect();
    const QList<const ColumnDef *> defs = columnDefs(table, h);
    if (h.status(0) == DocumentRows::Status::Inserted) {
        QStringList names;
        QStringList marks;
        QVariantList params;
        for (int c = 0; c < h.columnCount(); ++c) {
            // Null columns are left out, so the database's own defaults apply to them.
            if (h.value(0, c).isNull())
                continue;
            names << d.quoteName(h.columns()[c].name);
            marks << QStringLiteral("?");
            params << StoredValue(defs[c], h.value(0, c));
        }
        // A number stored already, or by another computer at this moment: the key keeps this row
        // out (after that computer's commit) and the number is refused as taken.
        const int inserted =
            m_db.execute(QStringLiteral("insert into %1(%2) values(%3) on conflict do nothing")
                             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         params);
        if (inserted == 0)
            throw DocNoTakenError(formatMessage(kDocNoTakenMessage, {doc.number}));
        return;
    }
    // Only an unaudited document takes a save, and only the columns the window changed.
    QStringList assignments;
    QVariantList params;
    for (int c : h.changedColumns(0)) {
        assignments << d.quoteName(h.columns()[c].name) + QStringLiteral(" = ?");
        params << StoredValue(defs[c], h.value(0, c));
    }
    // With no header change the update still has to run, because its condition is what finds out
    // whether the document is unaudited. Setting SH to itself keeps the statement valid without
    // altering anything.
    if (assignments.isEmpty())
        assignments << QStringLiteral("SH = SH");
    params << doc.number;
    const int changed = m_db.execute(QStringLiteral("update %1 set %2 where ID = ? and coalesce(SH, 'F') <> 'T'")
                                         .arg(table, assignments.join(QStringLiteral(", "))),
                                     params);
    if (changed == 0)
        throw ServiceError(kChangedMeanwhileText);
}

// Brings one table of line rows to the current state in a fixed order: delete removed rows, update
// and renumber loaded ones, then insert new ones. The order matters because ID and XH identify a
// row: a number must be freed before another row takes it.
void DocumentService::writeRows(const QString &table, DocumentRows &rows, bool keyedByLine)
{
    Q_UNUSED(keyedByLine);
    const Dialect &d = m_db.dialect();
    StatementCache statements(m_db);
    const int xhColumn = rows.indexOf(u"XH");
    const int idColumn = rows.indexOf(u"ID");
    // Without both key columns no row could be addressed, so nothing is written.
    if (xhColumn < 0 || idColumn < 0)
        return;
    const QList<const ColumnDef *> defs = columnDefs(table, rows);

    // Rows of one document (ID) by their line numbers, several to a statement.
    auto byDocument = [](int count, const std::function<QVariant(int)> &idOf,
                         const std::function<void(int first, int width)> &run) {
        // Neighbouring rows with the same ID form a run, as one statement binds a single ID. IDs
        // A, A, B give a run of two and a run of one. ForEachBatch counts from 0 inside the run,
        // so the run's start is added back.
        for (int from = 0; from < count;) {
            int to = from + 1;
            while (to < count && idOf(to) == idOf(from))
                ++to;
            ForEachBatch(to - from, [&](int first, int width) { run(from + first, width); });
            from = to;
        }
    };

    // The rows hold their loaded values, so XH here is the number stored in the database, not one
    // given by a later renumbering.
    const QList<QList<QVariant>> &removed = rows.removedRows();
    byDocument(
        static_cast<int>(removed.size()), [&](int i) { return removed[i].value(idColumn); },
        [&](int first, int width) {
            QVariantList params{removed[first].value(idColumn)};
            for (int i = first; i < first + width; ++i)
                params << removed[i].value(xhColumn);
            m_db.execute(QStringLiteral("delete from %1 where ID = ? and XH in (%2)")
                             .arg(table, Repeated(QStringLiteral("?"), width)),
                         params);
        });

    // Loaded rows write their changed columns; a row whose XH moved goes through a negative
    // number first so that no two rows ever share a key on the way. Rows that only moved (the
    // lines after a removed or inserted one) move several to a statement.
    bool moved = false;
    QList<int> onlyMoved;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.status(r) != DocumentRows::Status::Modified)
            continue;
        QStringList assignments;
        QVariantList params;
        // ID is never assigned here; the where clause finds the row by its loaded ID and XH. A row
        // whose only change is ID has nothing to write and is skipped.
        for (int c : rows.changedColumns(r)) {
            if (c == idColumn)
                continue;
            assignments << d.quoteName(rows.columns()[c].name) + QStringLiteral(" = ?");
            if (c == xhColumn) {
                params << -rows.integer(r, u"XH");
                moved = true;
            } else {
                params << StoredValue(defs[c], rows.value(r, c));
            }
        }
        if (assignments.isEmpty())
            continue;
        // Removing one line near the top renumbers every line below it. Those rows have XH as
        // their sole change and are set aside for the combined statement further down.
        if (assignments.size() == 1 && rows.isChanged(r, xhColumn)) {
            onlyMoved << r;
            continue;
        }
        params << rows.originalValue(r, idColumn) << rows.originalValue(r, xhColumn);
        statements.exec(QStringLiteral("update %1 set %2 where ID = ? and XH = ?")
                            .arg(table, assignments.join(QStringLiteral(", "))),
                        params);
    }
    byDocument(
        static_cast<int>(onlyMoved.size()), [&](int i) { return rows.originalValue(onlyMoved[i], idColumn); },
        [&](int first, int width) {
            QVariantList params;
            for (int i = first; i < first + width; ++i)
                params << rows.originalValue(onlyMoved[i], xhColumn) << -rows.integer(onlyMoved[i], u"XH");
            params << rows.originalValue(onlyMoved[first], idColumn);
            for (int i = first; i < first + width; ++i)
                params << rows.originalValue(onlyMoved[i], xhColumn);
            m_db.execute(QStringLiteral("update %1 set XH = case XH %2 end where ID = ? and XH in (%3)")
                             .arg(table, QStringList(width, QStringLiteral("when ? then cast(? as integer)"))
                                             .join(u' '),
                                  Repeated(QStringLiteral("?"), width)),
                         params);
        });
    // Turns the negative numbers positive in one statement once all moved rows have left their old
    // places. It must come before the inserts, since a new line may take a number that a moved
    // line has just given up. The ID is the first one found that is not empty.
    if (moved) {
        QString id;
        for (int r = 0; r < rows.rowCount() && id.isEmpty(); ++r)
            id = rows.text(r, u"ID");
        m_db.execute(QStringLiteral("update %1 set XH = -XH where ID = ? and XH < 0").arg(table), {id});
    }

    // Inserted rows go in several to a statement, in their order. A null where the column has a
    // default must leave the column out so that it takes the default; a column without one
    // stores null either way. A run of rows therefore shares where it holds a value in the
    // defaulted columns, and names every column that holds a value in any of its rows.
    QBitArray takesDefault(rows.columnCount());
    // A column the catalogue does not know counts as having a default, so its nulls are left out
    // and not written as such. Identity columns are treated the same way.
    for (int c = 0; c < rows.columnCount(); ++c)
        takesDefault.setBit(c, !defs[c] || !defs[c]->defaultClause.isEmpty() || defs[c]->type == QLatin1String("identity"));
    auto valuesOf = [&](int r) {
        QBitArray held(rows.columnCount());
        for (int c = 0; c < rows.columnCount(); ++c)
            held.setBit(c, !rows.value(r, c).isNull());
        return held;
    };
    QList<int> inserted;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.status(r) == DocumentRows::Status::Inserted)
            inserted << r;
    // Splits the new rows into runs that can share one column list. If a defaulted column is
    // filled in rows 1 and 2 but null in row 3, row 3 starts a new run that does not name it.
    // Nulls in other columns do not split a run; the list just grows to the union.
    for (int from = 0; from < inserted.size();) {
        QBitArray named = valuesOf(inserted[from]);
        const QBitArray defaulted = named & takesDefault;
        int to = from + 1;
        for (; to < inserted.size(); ++to) {
            const QBitArray held = valuesOf(inserted[to]);
            if ((held & takesDefault) != defaulted)
                break;
            named |= held;
        }
        QList<int> columns;
        QStringList names;
        for (int c = 0; c < rows.columnCount(); ++c)
            if (named.testBit(c)) {
                columns << c;
                names << d.quoteName(rows.columns()[c].name);
            }
        QStringList arrays;
        // An array is added only for a column whose server type is known, so equal counts mean
        // every column can go as an array. One missing type sends the whole run to the plain
        // insert below.
        for (int c : columns)
            if (d.isServer() && defs[c] && !ServerArrayType(defs[c]->type).isEmpty())
                arrays << QStringLiteral("cast(? as %1)").arg(ServerArrayType(defs[c]->type));
        if (arrays.size() == columns.size()) {
            // One array per column goes in and unnest pairs them element by element, so the
            // statement has as many parameters as columns, however many rows it carries.
            const QString sql = QStringLiteral("insert into %1(%2) select * from unnest(%3)")
                                    .arg(table, names.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")));
            for (int first = from; first < to; first += kMaxRowsPerArray) {
                const int last = std::min(to, first + kMaxRowsPerArray);
                // The cells are gathered column by column, and each array must list the rows in
                // the same order, or values of different lines would be mixed.
                QVariantList params;
                params.reserve(columns.size());
                for (int c : columns) {
                    QVariantList cells;
                    cells.reserve(last - first);
                    for (int i = first; i < last; ++i)
                        cells << d.bindValue(StoredValue(defs[c], rows.value(inserted[i], c)));
                    params << ServerArrayText(cells);
                }
                m_db.execute(sql, params);
            }
            from = to;
            continue;
        }
        const QString head = QStringLiteral("insert into %1(%2) values ").arg(table, names.join(QStringLiteral(", ")));
        const QString one = u'(' + Repeated(QStringLiteral("?"), static_cast<int>(columns.size())) + u')';
        ForEachBatch(
            to - from,
            [&](int first, int width) {
                QVariantList params;
                params.reserve(width * columns.size());
                // Parameters go row by row here, matching the repeated groups of marks. The batch
                // width depends on the column count, because every row uses one mark per column.
                for (int i = from + first; i < from + first + width; ++i)
                    for (int c : columns)
                        params << StoredValue(defs[c], rows.value(inserted[i], c));
                m_db.execute(head + Repeated(one, width), params);
            },
            BatchWidthFor(static_cast<int>(columns.size())));
        from = to;
    }
}

// The steps build on each other: header checks, department scope, dropping of lines, totals,
// rounding, line checks, then the transaction. The other modes besides Normal are quiet ones: they
// may drop lines a normal save would report, and they show no success message. An audited or
// closed document returns false without a message. The document stays editable after any failure,
// since changes are accepted only at the end.
bool DocumentService::save(Document &doc, SaveMode mode, CheckFailure *failure)
{
    if (!doc.isOpen() || doc.isAudited())
        return false;
    if (!checkHeader(doc, failure))
        return false;
    if (!docInDeptScope(doc, true)) {
        if (failure)
            *failure = CheckFailure{DocScopeColumn(m_kind.kind), -1};
        return false;
    }
    // Numbers are checked as they will be stored: a quantity of 0.00001 is 0 for the line tests.
    dropEmptyLines(doc.lines, m_kind.lineKeyColumn);
    // The dropping comes before the totals, so the header sums do not include lines that will not
    // be stored. These loops also run upward from the last row because they remove rows.
    if (mode != SaveMode::Normal && !m_kind.quietDropZeroColumn.isEmpty())
        for (int r = doc.lines.rowCount() - 1; r >= 0; --r)
            if (doc.lines.decimal(r, m_kind.quietDropZeroColumn).isZero())
                doc.lines.removeRow(r);
    if (mode == SaveMode::Audit && !m_kind.auditDropZeroColumn.isEmpty())
        for (int r = doc.lines.rowCount() - 1; r >= 0; --r)
            if (doc.lines.decimal(r, m_kind.auditDropZeroColumn).isZero())
                doc.lines.removeRow(r);
    if (mode != SaveMode::Normal && m_kind.quietDropsLine)
        for (int r = doc.lines.rowCount() - 1; r >= 0; --r)
            if (m_kind.quietDropsLine(doc.lines, r))
                doc.lines.removeRow(r);
    // Runs before the rounding, so totals it writes are brought to their stored form as well.
    if (m_kind.totalsRoutine)
        m_kind.totalsRoutine(m_login, doc.header, doc.lines);
    // Lets checkLines run the checks marked quietOnly. The flag is a member and is reset right
    // after, so that a later normal save does not run them. checkLines is reached only when every
    // number fits its column.
    m_quietCheck = mode != SaveMode::Normal;
    const bool linesPass = roundStoredNumbers(doc, failure) && checkLines(doc, mode == SaveMode::Audit, failure);
    m_quietCheck = false;
    if (!linesPass)
        return false;
    // Settlement rows get the document's ID here, as checkLines does for the lines alone.
    if (m_kind.hasSettlement)
        for (int r = 0; r < doc.settlement.rowCount(); ++r)
            if (doc.settlement.text(r, u"ID") != doc.number)
                doc.settlement.setValue(r, u"ID", doc.number);
    // The quiet saves before an audit, print or export write nothing when nothing changed: the
    // audit's own conditional update of SH finds out whether the document is still unaudited.
    if (mode != SaveMode::Normal && !doc.isNew && !doc.hasPendingChanges())
        return true;
    // Everything the save writes lies in one transaction with the commit as its last step, so a
    // failure in the lines or in the numbering does not leave a header alone in the database. The
    // saveGuard hook comes first and can refuse the save by throwing.
    try {
        Transaction tx(m_db);
        if (m_kind.saveGuard)
            m_kind.saveGuard(m_db, doc.header);
        writeHeader(doc);
        if (m_kind.hasLines)
            writeRows(m_kind.linesTable(), doc.lines, true);
        if (m_kind.hasSettlement)
            writeRows(m_kind.settlementTable(), doc.settlement, true);
        // The number is recorded as used only for a new document, and together with it, so an
        // abandoned document leaves no trace in the counter from here.
        if (doc.isNew)
            SaveDocNo(m_db, DocNoContextOf(m_login), m_kind.counter(), doc.number);
        // Source documents are marked in the same transaction as the document that uses them, so
        // one is not stored without the other.
        for (const auto &[table, number] : std::as_const(doc.sourcesToMark))
            MarkSourceUsed(m_db, table, number);
        tx.commit();
    } catch (const DocNoTakenError &e) {
        // Another computer stored this number first: the document keeps everything typed and
        // takes the next free number, which the next save uses.
        QString reason = e.message();
        if (doc.isNew) {
            QString next;
            // A failure to find the next number is swallowed on purpose: the message about the
            // taken number is still shown, and the document just keeps its old number.
            try {
                next = NextDocNo(m_db, DocNoContextOf(m_login), m_kind.counter(), m_kind.headerTable());
            } catch (const std::exception &) {
            }
            if (!next.isEmpty() && next != doc.number) {
                // The save is not repeated here. The user sees the new number in the message and
                // has to save again, with all rows still counted as inserted.
                renumber(doc, next);
                reason += formatMessage(kDocNoRetakenMessage, {next});
            }
        }
        ShowErrorBox(kSaveFailedText, reason);
        return false;
    } catch (const std::exception &e) {
        ShowErrorBox(kSaveFailedText, FailureReason(e));
        return false;
    }
    // Reached after the commit only. The current values become the loaded ones, so the next save
    // compares with what is stored now. sourcesToMark is emptied so that the same sources are not
    // marked again.
    doc.sourcesToMark.clear();
    doc.header.acceptChanges();
    doc.lines.acceptChanges();
    doc.settlement.acceptChanges();
    doc.isNew = false;
    if (mode == SaveMode::Normal)
        ShowMessageBox(kSaveOkText, kPromptCaptionColon, mb::Information);
    return true;
}

// Deletes a stored document after the right, the scope, the audit state and the user's answer have
// been checked, in that order. The audit test on the window's copy just saves a question; the
// condition in the delete statement decides.
bool DocumentService::remove(Document &doc)
{
    if (!doc.isOpen() || IsDocRightDenied(m_login, m_kind.rights(), QStringLiteral("Delete")))
        return false;
    if (!docInDeptScope(doc, false))
        return false;
    if (doc.isAudited()) {
        ShowMessageBox(m_kind.deleteAuditedText.isEmpty() ? kDeleteAuditedText : m_kind.deleteAuditedText,
                       kPromptCaptionColon, mb::Warning);
        return false;
    }
    if (ShowMessageBox(m_kind.deleteQuestionText.isEmpty() ? kDeleteQuestionText : m_kind.deleteQuestionText,
                       kPromptCaption, mb::Question) != IdYes)
        return false;
    // A new document was never stored: whatever is stored under its number (another window's or
    // computer's document, perhaps audited) is not this one to delete.
    if (doc.isNew) {
        doc = Document{};
        doc.kind = &m_kind;
        ShowMessageBox(kDeleteOkText, kPromptCaptionColon, mb::Information);
        return true;
    }
    try {
        Transaction tx(m_db);
        // The header goes first and only while unaudited: an audit on another computer wins.
        const int removed = m_db.execute(
            QStringLiteral("delete from %1 where ID = ? and coalesce(SH, 'F') <> 'T'").arg(m_kind.headerTable()),
            {doc.number});
        // No row deleted has two reasons: the header is still there, so it has been audited
        // meanwhile, or it is gone, so someone else deleted it. Either way the lines and
        // settlement are not touched.
        if (removed == 0) {
            if (m_db.exists(QStringLiteral("select 1 from %1 where ID = ?").arg(m_kind.headerTable()), {doc.number}))
                throw ServiceError(kDeleteAuditedText);
            throw ServiceError(kChangedMeanwhileText);
        }
        if (m_kind.hasSettlement)
            m_db.execute(QStringLiteral("delete from %1 where ID = ?").arg(m_kind.settlementTable()), {doc.number});
        if (m_kind.hasLines)
            m_db.execute(QStringLiteral("delete from %1 where ID = ?").arg(m_kind.linesTable()), {doc.number});
        tx.commit();
    } catch (const std::exception &e) {
        ShowErrorBox(kDeleteFailedText, FailureReason(e));
        return false;
    }
    // An empty document of the same kind remains, so the window no longer shows or saves what was
    // deleted.
    doc = Document{};
    doc.kind = &m_kind;
    ShowMessageBox(kDeleteOkText, kPromptCaptionColon, mb::Information);
    return true;
}

// Compares the audit state the window last loaded or saved with the stored one, so a window can
// notice what another did. It reports removal and a changed audit flag; edits to other fields are
// not looked at. A null SH counts as unaudited, since only T means audited.
DocumentChange DocumentService::storedChange(const Document &doc)
{
    if (!doc.isOpen() || doc.isNew)
        return DocumentChange::None;
    const RowSet stored =
        m_db.select(QStringLiteral("select SH from %1 where ID = ?").arg(m_kind.headerTable()), {doc.number});
    if (stored.isEmpty())
        return DocumentChange::Removed;
    const bool shownAudited = doc.header.originalValue(0, u"SH").toString() == u"T";
    const bool storedAudited = stored.text(0, u"SH") == u"T";
    if (shownAudited == storedAudited)
        return DocumentChange::None;
    return storedAudited ? DocumentChange::Audited : DocumentChange::Cancelled;
}

// Tests on the window's values whether an audit may be cancelled, to refuse early with a plain
// message. postInTransaction repeats both tests on the stored values, which may have moved since,
// so the two places must be kept alike.
bool DocumentService::cancelGuardsPass(const Document &doc)
{
    if (!doc.isOpen())
        return false;
    if (m_kind.pzhMarksBooked && doc.header.hasColumn(u"PZH") && !doc.header.text(0, u"PZH").trimmed().isEmpty()) {
        ShowMessageBox(kBookedText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Open amounts that differ mean that part of the document has been settled, and a cancel would
    // take away what the settlement refers to.
    if (m_kind.settlementGuard
        && OpenAmountsDiffer(m_kind.headerTable(), doc.header.decimal(0, u"EJS"), doc.header.decimal(0, u"XJS"))) {
        ShowMessageBox(kSettledText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    return true;
}

// Lists each department column once, in the order of the legs. buildPostingReads adds three values
// to the header query per column and postInTransaction finds them by position in this list, so
// both rely on the same order.
QStringList DocumentService::legDeptColumns() const
{
    QStringList columns;
    for (const StockLeg &leg : m_kind.stockLegs())
        if (!columns.contains(leg.deptColumn))
            columns << leg.deptColumn;
    return columns;
}

// Names the line columns that posting reads. An empty list means all columns, which is what a kind
// with effects gets unless it declares effectLineColumns. A stock leg or hook that starts to read
// another column needs it listed here, or it will be missing from the rows.
QStringList DocumentService::postedLineColumns() const
{
    if (m_kind.effects && m_kind.effectLineColumns.isEmpty())
        return {};
    // What the stock leg reads; the effects also get the line's number and name.
    QStringList columns{QStringLiteral("SPBM"), QStringLiteral("CB"),   QStringLiteral("SL"),   QStringLiteral("SCPH"),
                        QStringLiteral("SCRQ"), QStringLiteral("YXQZ"), QStringLiteral("MJPH"), QStringLiteral("MJRQ"),
                        QStringLiteral("MJXQ"), QStringLiteral("PSID"), QStringLiteral("JGBM"), QStringLiteral("CKBM"),
                        QStringLiteral("CKMC"), QStringLiteral("BZ")};
    if (m_kind.effects)
        columns << QStringLiteral("ID") << QStringLiteral("XH") << QStringLiteral("SPMC");
    // A leg without a valueColumn of its own takes its value from JE. JE is also read when there
    // are no legs.
    for (const StockLeg &leg : m_kind.stockLegs())
        columns << (leg.valueColumn.isEmpty() ? QStringLiteral("JE") : leg.valueColumn);
    if (m_kind.stockLegs().isEmpty())
        columns << QStringLiteral("JE");
    columns << m_kind.effectLineColumns;
    return columns;
}

// Follows the same convention as postedLineColumns: an empty list means every header column. The
// columns named otherwise serve the cancel guards, the legs and the partner balance.
QStringList DocumentService::postedHeaderColumns() const
{
    // The effects may read any header column, a header leg posts the header's own batch.
    if (m_kind.effects)
        return {};
    for (const StockLeg &leg : m_kind.stockLegs())
        if (leg.fromHeader)
            return {};
    // The cancel guards, then what the legs read.
    QStringList columns{QStringLiteral("PZH")};
    if (m_kind.settlementGuard)
        columns << QStringLiteral("EJS") << QStringLiteral("XJS");
    // The warehouse is read from the header only for legs that do not take it from each line, and
    // the supplier fields only for legs that write them.
    for (const StockLeg &leg : m_kind.stockLegs()) {
        columns << leg.deptColumn;
        if (!leg.warehouseFromLine)
            columns << leg.warehouseColumn << leg.warehouseNameColumn;
        if (leg.writeSupplier)
            columns << QStringLiteral("DWBM") << QStringLiteral("DWMC") << QStringLiteral("RQ");
    }
    if (m_kind.balance)
        columns << m_kind.balance->partnerColumn << m_kind.balance->amountColumn;
    return columns;
}

// Builds the header and line statements of posting once per service, as they depend on the kind
// and not on the document. The list of columns kept beside each text must match its select list in
// order, because readPosted takes the values by position.
void DocumentService::buildPostingReads()
{
    const Dialect &d = m_db.dialect();
    // The catalogue's columns (those of `only` when given, in catalogue order) as a select list.
    auto columnsOf = [&](const QString &table, const QStringList &only, PostingRead &read) {
        const RowSet all = emptyTable(table);
        // Columns are picked from the catalogue, so a requested name the table does not have
        // simply drops out. That is why posting tests hasColumn before it reads PZH.
        for (const RowSetColumn &c : all.columns())
            if (only.isEmpty() || only.contains(c.name, Qt::CaseInsensitive))
                read.columns.append(c);
        // A subset read for posting keeps the values as the driver gives them (numbers as
        // Decimal, dates as stored), so they go back into the stock rows without conversions.
        read.typed = only.isEmpty();
        QStringList names;
        for (const RowSetColumn &c : std::as_const(read.columns))
            names << d.quoteName(c.name);
        return names.join(QStringLiteral(", "));
    };
    PostingRead header;
    const QString headerTable = m_kind.headerTable();
    // The last mark is the state the flag must be in now. The update thus works as test and set in
    // one step: of two computers auditing the same document, one changes a row and the other
    // changes none.
    const QString flag = QStringLiteral("update %1 set SH = ?, SHR = ? where ID = ? and coalesce(SH, 'F') = ?").arg(headerTable);
    QString values = columnsOf(headerTable, postedHeaderColumns(), header);
    // Each stocking department's row comes back with the header (see StockDeptOf).
    for (const QString &column : legDeptColumns()) {
        const QString dept = headerTable + u'.' + d.quoteName(column);
        // The three values BM, FL and LX are appended per department column after the header's own
        // columns. A code that is no department gives three nulls.
        for (const char *c : {"BM", "FL", "LX"})
            values += QStringLiteral(", (select %1 from BM_BM where BM = %2)").arg(QLatin1String(c), dept);
        header.trailing += 3;
    }
    // With a file database the flag is set by one statement and the header read by a second.
    // Otherwise the update returns the header itself, which saves a round trip and gives the row
    // as it stands after the change.
    if (m_db.kind() == DBKind::File) {
        header.flagSql = flag;
        header.sql = QStringLiteral("select %1 from %2 where ID = ?").arg(values, headerTable);
    } else {
        header.sql = flag + QStringLiteral(" returning ") + values;
    }
    PostingRead lines;
    if (m_kind.hasLines) {
        const QString linesTable = m_kind.linesTable();
        lines.sql = QStringLiteral("select %1 from %2 where ID = ? order by XH")
                        .arg(columnsOf(linesTable, postedLineColumns(), lines), linesTable);
    }
    m_postHeader = std::move(header);
    m_postLines = std::move(lines);
}

// Runs one posting read. Values beyond the table's columns, the departments of the header query,
// go to trailing when the caller wants them; expectedRows is a hint for the memory, not a limit.
RowSet DocumentService::readPosted(const PostingRead &read, const QVariantList &params, QVariantList *trailing,
                                   int expectedRows)
{
    // The columns are known, so the rows go straight into the result (room for the rows expected
    // taken at once); a raw read still gives numbers as Decimal and integers as integers, as a
    // select does.
    RowSet out(read.columns);
    out.reserveRows(expectedRows);
    const int count = out.columnCount();
    Cursor &q = m_db.cursor(read.sql, params);
    while (q.next()) {
        const int row = out.appendRow();
        for (int c = 0; c < count; ++c) {
            const FieldType type = read.columns[c].type;
            // A full read converts each value as loadTable does. A subset takes numbers and
            // integers directly from the cursor and leaves other values, nulls included, as the
            // driver gives them.
            if (read.typed)
                out.setValue(row, c, typedValue(q.value(c), type));
            else if (type == FieldType::Number && !q.isNull(c))
                out.setValue(row, c, QVariant::fromValue(q.decimal(c)));
            else if (type == FieldType::Integer && !q.isNull(c))
                out.setValue(row, c, QVariant(q.integer(c)));
            else
                out.setValue(row, c, q.value(c));
        }
        if (trailing)
            for (int c = 0; c < read.trailing; ++c)
                trailing->append(q.value(count + c));
    }
    q.finish();
    return out;
}

// Does the whole posting inside the caller's transaction and reports every refusal by throwing. It
// may be run more than once for one request, so it must not change the document; notices are
// collected for display after the commit. The order is flag, guards, lines, stock locks, legs,
// balance, effects.
void DocumentService::postInTransaction(Document &doc, PostAction action, const QVariantMap &answers,
                                        QStringList &notices)
{
    // An audit must start from F and a cancel from T. If the window already shows the other state,
    // it is refused before the database is asked; an empty SH counts as F.
    const QString expected = action == PostAction::Audit ? QStringLiteral("F") : QStringLiteral("T");
    QString shown = doc.header.originalValue(0, u"SH").toString();
    if (shown.isEmpty())
        shown = QStringLiteral("F");
    if (shown != expected)
        throw ServiceError(kChangedMeanwhileText);
    if (m_postHeader.sql.isEmpty())
        buildPostingReads();
    // The audit flag moves from the value the window showed and the header comes back as stored;
    // a second audit of the same document (here or on another computer) finds no such row and
    // posts nothing.
    QVariantList department;
    const QVariantList flag{action == PostAction::Audit ? QStringLiteral("T") : QStringLiteral("F"),
                            m_login.UserDisplayName, doc.number, expected};
    // Both ways end in the same result: one row when the flag moved, none when the stored state
    // was not the expected one. The parameters follow the marks: new flag, user, number, expected
    // flag.
    const RowSet header = [&] {
        if (m_postHeader.flagSql.isEmpty())
            return readPosted(m_postHeader, flag, &department);
        return m_db.execute(m_postHeader.flagSql, flag) == 1 ? readPosted(m_postHeader, {doc.number}, &department)
                                                              : RowSet();
    }();
    if (header.rowCount() != 1)
        throw ServiceError(kChangedMeanwhileText);
    // The flag has already been moved at this point, so a refusal here relies on the transaction
    // being given up to restore it.
    if (action == PostAction::Cancel) {
        if (m_kind.pzhMarksBooked && header.hasColumn(u"PZH") && !header.text(0, u"PZH").trimmed().isEmpty())
            throw ServiceError(kBookedText);
        if (m_kind.settlementGuard
            && OpenAmountsDiffer(m_kind.headerTable(), header.decimal(0, u"EJS"), header.decimal(0, u"XJS")))
            throw ServiceError(kSettledText);
    }
    // Only the columns the legs and effects read: a long document is read once, not copied whole.
    const RowSet lines =
        m_kind.hasLines ? readPosted(m_postLines, {doc.number}, nullptr, doc.lines.rowCount()) : RowSet();
    // The legs and effects post one after the other: the stock of every device they may touch
    // is locked first, in the one order every computer takes.
    if (m_db.kind() == DBKind::Server && (!m_kind.stockLegs().isEmpty() || m_kind.effects)) {
        // The header is searched for a device as well as the lines, since a leg marked fromHeader
        // posts the header's own batch.
        QStringList devices;
        for (const RowSet *rows : {&header, &lines})
            if (rows->hasColumn(u"SPBM"))
                for (int r = 0; r < rows->rowCount(); ++r)
                    devices << rows->text(r, u"SPBM");
        LockStockDevices(m_db, devices);
    }

    PostingScope scope{m_db, m_login, action, header, lines, answers, notices};
    const QStringList deptColumns = legDeptColumns();
    // Legs are posted in the kind's order, each with its own settings taken from the header and
    // the login. A leg whose applies test fails for this login is left out, in audit and cancel
    // alike.
    for (const StockLeg &leg : m_kind.stockLegs()) {
        if (leg.applies && !leg.applies(m_login))
            continue;
        StockPostingSettings s;
        s.direction = leg.direction;
        // As StockDeptOf: the header's code when empty or not a department.
        s.stockDept = header.text(0, leg.deptColumn);
        // Each department column owns three values, so the second column's begin at index 3. The
        // header's code stays in use when it is empty or when BM came back null; otherwise the
        // three values form the row that StockDeptOf judges.
        const qsizetype at = deptColumns.indexOf(leg.deptColumn) * 3;
        if (!s.stockDept.isEmpty() && department.size() >= at + 3 && !department[at].isNull()) {
            RowSet row({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("FL"), FieldType::Text},
                        {QStringLiteral("LX"), FieldType::Text}});
            row.appendRow(department.mid(at, 3));
            s.stockDept = StockDeptOf(row, 0);
        }
        s.warehouseFromLine = leg.warehouseFromLine;
        // With warehouseFromLine the header's warehouse is not set, and its columns may not even
        // have been read.
        if (!s.warehouseFromLine) {
            s.headerWarehouse = header.text(0, leg.warehouseColumn);
            s.headerWarehouseName = header.text(0, leg.warehouseNameColumn);
        }
        s.valueColumn = leg.valueColumn;
        s.writeSupplier = leg.writeSupplier;
        if (s.writeSupplier) {
            s.supplierCode = header.text(0, u"DWBM");
            s.supplierName = header.text(0, u"DWMC");
            s.stockInDate = header.value(0, u"RQ");
        }
        s.priceDecimals = m_login.PriceDecimals;
        s.allowNegative = m_login.AllowNegativeStock;
        s.valueOnly = leg.valueOnly;
        s.writeSterileDates = leg.writeSterileDates;
        s.negativeSubject = leg.negativeSubject;
        s.everyLine = leg.everyLine;
        s.datesOnlyIntoNewRows = leg.datesOnlyIntoNewRows;
        s.firstRowOfBatch = leg.firstRowOfBatch;
        // The test captures scope and leg by reference. Both outlive its use, because the leg is
        // posted within this same pass of the loop.
        if (leg.rowTest)
            s.rowTest = [&scope, &leg](int line, const StockRowFigures &row) { return leg.rowTest(scope, line, row); };
        PostStockLines(m_db, s, action, leg.fromHeader ? header : lines, &notices);
    }

    if (m_kind.balance) {
        const BalanceEffect &b = *m_kind.balance;
        // Nothing is booked for a zero amount, nor for an empty partner where the kind allows one.
        const Decimal amount = header.decimal(0, b.amountColumn);
        if (!amount.isZero() && !(b.partnerOptional && header.text(0, b.partnerColumn).trimmed().isEmpty()))
            ChangePartnerBalance(m_db, header.text(0, b.partnerColumn), b.column,
                                 b.addOnAudit == (action == PostAction::Audit), amount);
    }

    // Effects come last, so they find the stock legs and the partner balance of this document
    // already posted in the same transaction.
    if (m_kind.effects)
        m_kind.effects(scope);
}

// Audits a document or cancels its audit. All questions and checks that need the user come before
// the transaction, so no dialog holds locks. An audit saves the document first in its own
// transaction; if the posting then fails, the edits remain stored and the document stays
// unaudited.
bool DocumentService::post(Document &doc, PostAction action)
{
    if (!doc.isOpen())
        return false;
    const QString word = PostActionWord(action);
    if (IsDocRightDenied(m_login, m_kind.rights(),
                         action == PostAction::Audit ? QStringLiteral("OK") : QStringLiteral("Not OK")))
        return false;
    if (!docInDeptScope(doc, false))
        return false;
    if (action == PostAction::Cancel && !cancelGuardsPass(doc))
        return false;
    // This hook runs before the save, so what it changes in the document is checked and stored
    // with it.
    if (action == PostAction::Audit && m_kind.beforeAuditSave && !m_kind.beforeAuditSave(doc))
        return false;
    if (action == PostAction::Audit && !save(doc, SaveMode::Audit))
        return false;

    // The answers start from the document's state and are filled by the ask hook, which can also
    // call the posting off. They are a copy, so the questions need not be asked again when the
    // transaction is repeated.
    QVariantMap answers = doc.state;
    if (m_kind.ask && !m_kind.ask(m_db, m_login, doc, action, answers))
        return false;

    QStringList notices;
    try {
        // Run again whole after a conflict with another computer's posting, on the answers given.
        RunTransaction(m_db, [&] {
            notices.clear();
            postInTransaction(doc, action, answers, notices);
        });
    } catch (const RuleRefusal &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    } catch (const std::exception &e) {
        ShowErrorBox(word + QStringLiteral("失败！"), FailureReason(e, kStockBusyText));
        return false;
    }
    // The window's header follows what the transaction stored. Accepting it makes the new flag the
    // loaded value, which postInTransaction and storedChange compare with next time. Without this,
    // a cancel right after an audit would be refused as changed meanwhile.
    doc.header.setValue(0, u"SH", action == PostAction::Audit ? QStringLiteral("T") : QStringLiteral("F"));
    doc.header.setValue(0, u"SHR", m_login.UserDisplayName);
    doc.header.acceptChanges();
    // The notices wait until the posting is committed, so they never describe one that was undone.
    for (const QString &n : notices)
        ShowMessageBox(n, kPromptCaptionColon, mb::Warning);
    ShowMessageBox(word + QStringLiteral("成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Lists the numbers of all stored documents of a kind, without regard to rights or department
// scope. With byDate, documents of the same RQ are ordered by number, which keeps the order
// stable.
QStringList StoredDocumentNumbers(Connection &db, const DocumentKind &kind, bool byDate)
{
    const RowSet rs = db.select(QStringLiteral("select ID from %1 order by %2")
                                    .arg(kind.headerTable(), byDate ? QStringLiteral("RQ, ID") : QStringLiteral("ID")));
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, u"ID");
    return out;
}

// Changes chosen header columns of a document that is already audited, which save refuses. It
// writes to the database alone, so an open Document does not learn of the new values. At least one
// column must be given, or the statement has nothing to set.
bool SaveAuditedColumns(Connection &db, const QString &headerTable, const QString &number,
                        const QList<std::pair<QString, QVariant>> &values)
{
    QStringList sets;
    QVariantList params;
    for (const auto &[column, value] : values) {
        sets << column + QStringLiteral(" = ?");
        // An empty text is stored as null; values of other types pass unchanged.
        params << (value.typeId() == QMetaType::QString && value.toString().isEmpty() ? QVariant() : value);
    }
    params << number;
    try {
        Transaction tx(db);
        // The condition is the reverse of writeHeader's: here the document must still be audited.
        // If the audit was cancelled or the document deleted meanwhile, no row matches and the
        // change is refused.
        const int changed = db.execute(
            QStringLiteral("update %1 set %2 where ID = ? and SH = 'T'").arg(headerTable, sets.join(QStringLiteral(", "))),
            params);
        if (changed != 1)
            throw ServiceError(kChangedMeanwhileText);
        tx.commit();
    } catch (const std::exception &e) {
        const auto *s = dynamic_cast<const ServiceError *>(&e);
        ShowErrorBox(kSaveFailedText, s ? s->message() : QString::fromUtf8(e.what()));
        return false;
    }
    ShowMessageBox(kSaveOkText, kPromptCaptionColon, mb::Information);
    return true;
}

} // namespace meddesk
