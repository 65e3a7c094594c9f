/*
 * Turns a register declaration into SQL, rows and a print format, with values bound as parameters
 * and declared names checked before they are put into the text. A listing runs from
 * RegisterListCondition through CountRegisterRows and FetchRegisterRows; an entry runs from
 * LoadRegisterEntry through the fill functions and FailingRegisterCheck to SaveRegisterEntry.
 * Registers with their own table and registers over business documents part ways at
 * isDocumentRegister, and a change to one branch often needs its counterpart in the other.
 * RegisterWrittenColumns is the shared list of entry columns: the entry's shape, the save and the
 * declaration check all take it from there, so they stay in step.
 */
#include "gsp/Registers.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "context/SystemLog.h"
#include "documents/DocumentService.h"
#include "services/ServiceError.h"
#include "services/LikeText.h"
#include "services/PrintLayout.h"
#include "services/TextLookups.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QRegularExpression>
#include <QSet>

namespace meddesk {

namespace {

// A column may be declared in several roles, for example as a field and again as a default. It is
// kept once, at its first position and in its first spelling, because an insert that names a
// column twice is refused by the database.
void addOnce(QStringList &list, const QString &column)
{
    if (!column.isEmpty() && !list.contains(column, Qt::CaseInsensitive))
        list << column;
}

// An uncatalogued table is a mistake in the declaration and not something a user can cause, hence
// logic_error. The reference points into the built-in catalogue, so callers must not keep it
// beyond that catalogue.
const TableDef &tableOf(const RegisterDef &def)
{
    const TableDef *t = Catalogue::builtIn().table(def.table);
    if (!t)
        throw std::logic_error("GSP register without a catalogued table");
    return *t;
}

// The caption a refusal names a column by: the dialog's label, else the list's, else the catalogue's.
QString captionOf(const RegisterDef &def, const TableDef &table, const QString &column)
{
    for (const RegisterField &f : def.fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return f.label;
    // A two-level title keeps only its last part: "a|b" gives "b", and a caption without a bar is
    // returned whole.
    for (const RegisterColumn &c : def.columns)
        if (c.field.compare(column, Qt::CaseInsensitive) == 0)
            return c.caption.section(u'|', -1);
    const ColumnDef *c = table.column(column);
    return c ? c->caption : column;
}

// ---- Document registers: alias.column names of their four tables

// The table an alias of a document register reads: Z header, M lines, S devices, W partners.
QString aliasTable(const RegisterDef &def, const QString &alias)
{
    // An empty result means the alias is unknown to this register. W is known only when the
    // declaration has a partner, so a source such as W.MC in a register without one is refused by
    // qualifiedName and never names a table that was not joined.
    if (alias == u"Z")
        return def.document.header;
    if (alias == u"M")
        return def.document.lines;
    if (alias == u"S")
        return QStringLiteral("BM_SP");
    if (alias == u"W" && def.document.partner)
        return QStringLiteral("BM_WLDW");
    return {};
}

// "A.COLUMN" of one of the register's aliases; anything else is refused before it reaches SQL.
QString qualifiedName(const RegisterDef &def, const QString &name)
{
    // The dot must stand at index 1, so an alias is exactly one letter. "M.SPBM" splits into "M."
    // and "SPBM", and only the second part goes through the plain-name check; "SPBM" alone gives
    // -1 and is refused.
    const int dot = name.indexOf(u'.');
    if (dot != 1 || aliasTable(def, name.left(1)).isEmpty())
        throw std::invalid_argument("not a register column: " + name.toStdString());
    return name.left(2) + RequirePlainName(name.mid(2));
}

// The user's departments as bound codes on a column (nothing for the administrator, no rows for
// a user without departments).
SqlCondition boundScope(const LoginContext &ctx, const QString &column)
{
    // An empty condition means no restriction, which is why it is returned for the administrator
    // alone. Every other case below must return some text.
    if (IsAdministrator(ctx))
        return {};
    bool ok = false;
    const QStringList codes = RightItems(ctx.UserQX_BM, &ok);
    // Rights that are empty or cannot be read give a condition that matches no row. Returning an
    // empty condition here would show such a user all departments.
    if (ctx.UserQX_BM.isEmpty() || !ok || codes.isEmpty())
        return {QStringLiteral("1=2"), {}};
    QStringList marks;
    QVariantList values;
    for (const QString &c : codes) {
        marks << QStringLiteral("?");
        values << c;
    }
    // One mark is written per code, in the order of the values: two codes on Z.BMBM give "Z.BMBM
    // in (?,?)" with two bound values.
    return {column + QStringLiteral(" in (") + marks.join(u',') + u')', values};
}

// The date range of a document register: whole days, or plain dates (the to-date at midnight).
SqlCondition documentDateCondition(const RegisterDef &def, const QString &column, const QDate &from, const QDate &to)
{
    // Both bounds are inclusive. For 1 to 5 March with whole days, a line stamped 5 March 10:00 is
    // listed; with plain dates the upper bound is 5 March 00:00:00 and that line is outside the
    // range.
    const QTime end = def.document.wholeDays ? QTime(23, 59, 59) : QTime(0, 0);
    return {column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ?"),
            {QDateTime(from, QTime(0, 0)), QDateTime(to, end)}};
}

// Whether SQL text names a column of `alias` ("S.", not "BS.").
bool namesAlias(const QString &text, QChar alias)
{
    // The look-behind requires that no letter, digit or underscore precedes the alias, so "S.BJ"
    // matches and "BS.BJ" does not. A match that was not really a column reference costs only an
    // unneeded join, while a missed one would leave the SQL naming a table that is not there.
    const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9_])") + alias + QStringLiteral("\\."),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// What a document register's count and the sort of its line keys read: the header and its lines,
// and the device and the partner only where `text` (the condition, the order) names them: each is
// joined on its unique code, so leaving it out keeps every row. A register dated on its lines
// looks each line's header up, reading only the header columns `text` names: the server then
// reads the headers of the range's documents, not every header.
QString documentKeySource(const Dialect &dialect, const RegisterDef &def, const QString &text)
{
    const QString header = RequirePlainName(def.document.header);
    const QString lines = RequirePlainName(def.document.lines);
    const bool partner = def.document.partner && namesAlias(text, u'W');
    QString from;
    // For a register dated on its lines the header is reached through lookupJoin, which needs the
    // list of header columns up front. ID is in it from the start because the join itself uses it.
    if (def.document.date.startsWith(u"M.")) {
        QStringList columns{QStringLiteral("ID")};
        // The partner join further down reads Z.DWBM, a column that the condition or the order
        // need not mention, so it has to be requested here.
        if (partner)
            columns << QStringLiteral("DWBM");
        static const QRegularExpression headerColumn(QStringLiteral("(?<![A-Za-z0-9_])Z\\.([A-Za-z_][A-Za-z0-9_]*)"),
                                                     QRegularExpression::CaseInsensitiveOption);
        // Each header column the text names is collected once. A text with "Z.SH = ?" and "Z.RQ"
        // adds SH and RQ to ID; a column missed here would be unknown to the query that uses this
        // source.
        for (auto m = headerColumn.globalMatch(text); m.hasNext();)
            addOnce(columns, RequirePlainName(m.next().captured(1)));
        from = lines + QStringLiteral(" M") + dialect.lookupJoin(header, QStringLiteral("Z"), columns, QStringLiteral("ID"), QStringLiteral("M.ID"));
    } else {
        from = header + QStringLiteral(" Z join ") + lines + QStringLiteral(" M on Z.ID = M.ID");
    }
    // A left join keeps lines whose code has no device row. With an inner join the count would
    // differ from the list, which also joins BM_SP from the left.
    if (namesAlias(text, u'S'))
        from += QStringLiteral(" left join BM_SP S on M.SPBM = S.BM");
    if (partner)
        from += QStringLiteral(" left join BM_WLDW W on Z.DWBM = W.BM");
    return from;
}

// Problems are gathered as texts and not thrown, so that one run reports as many as it can. An
// empty list means the declaration can be used.
QStringList checkDocumentRegister(const RegisterDef &def, const Catalogue &catalogue)
{
    QStringList problems;
    const QString who = def.code + QStringLiteral(": ");
    for (const QString &t : {def.document.header, def.document.lines})
        if (!catalogue.table(t))
            problems << who + QStringLiteral("table ") + t + QStringLiteral(" is not catalogued");
    // The column checks below look into the header and line tables, so with one of them missing
    // they would only repeat the same problem for each column.
    if (!problems.isEmpty())
        return problems;
    // Reports a name that is not a known alias with a catalogued column, and returns the column or
    // null so that the caller can test its type. The order of the tests matters: the table pointer
    // is used only after ok has proved it is not null.
    auto need = [&](const QString &name, const QString &role) {
        const TableDef *t = catalogue.table(aliasTable(def, name.left(1)));
        bool ok = t && name.indexOf(u'.') == 1;
        if (ok) {
            try {
                qualifiedName(def, name);
            } catch (const std::invalid_argument &) {
                ok = false;
            }
        }
        if (!ok || !t->column(name.mid(2)))
            problems << who + role + u' ' + name + QStringLiteral(" is not a column of the register's tables");
        return ok ? t->column(name.mid(2)) : nullptr;
    };
    // The generated SQL names these columns itself, whatever the declaration says: the join
    // between header and lines, the device code, the audit flag SH and the device mark BJ.
    for (const QString &c : {QStringLiteral("Z.ID"), QStringLiteral("Z.SH"), QStringLiteral("M.ID"), QStringLiteral("M.SPBM"),
                             QStringLiteral("S.BJ")})
        need(c, QStringLiteral("join"));
    if (def.document.partner)
        need(QStringLiteral("Z.DWBM"), QStringLiteral("join"));
    if (def.hasDepartment())
        need(QStringLiteral("Z.") + def.deptCode, QStringLiteral("department"));
    // The type is tested only when the column was found, so a missing date column gives one
    // problem and not two.
    if (const ColumnDef *c = need(def.document.date, QStringLiteral("list date")); c && c->type != u"datetime")
        problems << who + QStringLiteral("list date ") + def.document.date + QStringLiteral(" is not a date column");
    QStringList fields;
    // Sources are paired with the list columns by position, so a list that is too short or too
    // long would shift the meaning of what is shown.
    if (def.document.sources.size() != def.columns.size())
        problems << who + QStringLiteral("every list column needs one source");
    for (int i = 0; i < def.columns.size(); ++i) {
        const RegisterColumn &c = def.columns[i];
        // Past the end of the sources, value gives an empty name, which need reports as a problem
        // for that column.
        need(def.document.sources.value(i), QStringLiteral("list column"));
        try {
            // The field name becomes a result name in the SQL ("as FIELD"), so it must be plain
            // even though it need not exist in any table.
            RequirePlainName(c.field);
        } catch (const std::invalid_argument &) {
            problems << who + QStringLiteral("list column name ") + c.field + QStringLiteral(" is not plain");
        }
        fields << c.field;
    }
    for (const auto &e : def.document.equals)
        need(e.first, QStringLiteral("filter"));
    // An order entry may be the result name of a list column, already checked above, or an
    // alias.column of its own. Only the second kind is looked up here.
    for (const QString &o : def.document.order)
        if (!fields.contains(o, Qt::CaseInsensitive))
            need(o, QStringLiteral("order"));
    if (def.document.perDocument)
        for (const QString &c : {QStringLiteral("Z.RQ"), QStringLiteral("Z.BMMC"), QStringLiteral("Z.DWMC"), QStringLiteral("M.XH")})
            need(c, QStringLiteral("document list"));
    return problems;
}

// The entry's columns, typed from the catalogue.
RowSet entryShape(const RegisterDef &def, const TableDef &table)
{
    // The key must stay the first column, since LoadRegisterEntry treats index 0 as the key. The
    // other columns follow in the order of RegisterWrittenColumns, and a column the catalogue does
    // not know is held as text.
    QList<RowSetColumn> columns{{def.key, def.textKey ? FieldType::Text : FieldType::Integer}};
    for (const QString &c : RegisterWrittenColumns(def)) {
        const ColumnDef *cd = table.column(c);
        columns.append({c, cd ? cd->fieldType() : FieldType::Text});
    }
    return RowSet(columns);
}

} // namespace

// A chosen department matches by prefix, so "01" also lists entries of "0101". An empty code or
// "%" stands for all departments and gives the user's own department scope.
SqlCondition DeptPrefixOrScope(const LoginContext &ctx, const QString &column, const QString &dept)
{
    if (!dept.isEmpty() && dept != u"%")
        return {column + QStringLiteral(" like ?") + kLikeEscapeClause, {PrefixPattern(dept)}};
    return boundScope(ctx, column);
}

// Writes one row and returns its key. A positive id asks for an update and any other value for an
// insert. The columns and values must be parallel lists. No transaction is opened here, so the
// caller holds one, as SaveRegisterEntry does.
long long WriteTableRow(Connection &db, const QString &table, const QString &key, const QStringList &columns,
                        const QVariantList &values, long long id)
{
    const QString name = RequirePlainName(table);
    const QString keyName = RequirePlainName(key);
    if (id > 0) {
        QStringList sets;
        for (const QString &c : columns)
            sets << RequirePlainName(c) + QStringLiteral(" = ?");
        // The marks are positional: the values fill the set list in column order, and the id comes
        // last for the where clause.
        QVariantList params = values;
        params << id;
        // The number of changed rows shows whether the entry still exists. Zero lets control fall
        // through to the insert, which gives the entry a new key, so callers must continue with
        // the returned id and not the one they passed.
        if (db.execute(QStringLiteral("update %1 set %2 where %3 = ?").arg(name, sets.join(QStringLiteral(", ")), keyName),
                       params) > 0)
            return id;
    }
    // A new row, or one another user deleted meanwhile: inserted afresh.
    QStringList marks;
    // The column names are joined into the insert as they stand, so each must pass the plain-name
    // check in this loop first; the check throws before anything is executed.
    for (const QString &c : columns) {
        RequirePlainName(c);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into %1(%2) values(%3)")
                               .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The server hands back the generated key with the insert itself. The file database is asked
    // for it afterwards on the same connection, so no other insert may come between the two calls
    // below.
    if (db.kind() == DBKind::Server)
        return db.select(insert + QStringLiteral(" returning ") + keyName, values).integer(0, keyName);
    db.execute(insert, values);
    return db.scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
}

// Brings a value to the type its catalogue column stores. Loading and saving both use it, so an
// entry read from the table holds the same kinds of values as one about to be written. A null
// value or an unknown column gives null.
QVariant StoredColumnValue(const ColumnDef *c, const QVariant &value)
{
    if (!c || value.isNull() || !value.isValid())
        return QVariant();
    // Numbers are rounded to the column's scale before they are written: with a scale of 2, 1.234
    // becomes 1.23. A text that is not a number is stored as null and not as zero.
    if (c->type == u"numeric") {
        bool ok = false;
        const Decimal d = Decimal::fromVariant(value, &ok);
        return ok ? QVariant::fromValue(d.rounded(c->scale)) : QVariant();
    }
    if (c->type == u"datetime") {
        const QDateTime dt = DateTimeFromVariant(value);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    if (c->type == u"int" || c->type == u"identity")
        return value.toLongLong();
    if (c->type == u"image")
        return value.toByteArray();
    return value.toString();
}

// Returns the message for a text that is too long, or an empty text when it fits or has no width
// to keep. With a width of 20 and 23 characters the message names both numbers.
QString TextWidthProblem(const ColumnDef *c, const QVariant &value, const QString &caption)
{
    // The file kind does not hold a text to its width; both kinds refuse it here alike.
    if (!c || c->type != u"varchar" || c->width <= 0 || value.isNull() || !value.isValid())
        return {};
    // QString counts UTF-16 units, and a rare character outside the basic plane takes two of them.
    // Converting to UCS-4 counts it as one character, the unit in which the width is compared.
    const qsizetype length = value.toString().toUcs4().size();
    if (length <= c->width)
        return {};
    return QStringLiteral("[%1]最多%2个字符，现有%3个字符").arg(caption).arg(c->width).arg(length);
}


// ---- The declarations ----------------------------------------------------------------------

const RegisterDef *FindRegisterDef(const QString &code)
{
    // The result points to an element of the declaration list and does not belong to the caller.
    // It is null when no code matches.
    for (const RegisterDef &d : RegisterDefs())
        if (d.code.compare(code, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// Lists the columns an entry holds and a save writes, without the key. Anything a fill function or
// the save sets must appear here, or its value has no place in the entry and does not reach the
// table.
QStringList RegisterWrittenColumns(const RegisterDef &def)
{
    QStringList out;
    // Entries of these two kinds are not written through this engine, so they have no written
    // columns and CheckRegisterDef has nothing of that role to look up.
    if (def.hook == RegisterHook::OutsideEditor || def.hook == RegisterHook::PersonalFile)
        return out;
    if (def.hasDepartment()) {
        addOnce(out, def.deptCode);
        addOnce(out, def.deptName);
    }
    if (def.device) {
        for (const auto &[column, source] : RegisterDeviceColumns())
            addOnce(out, column);
        for (const auto &[column, source] : def.fill.extra)
            addOnce(out, column);
        // FillRegisterDevice sets unit and quantity for such a register, so both need a column in
        // the entry even when no dialog box shows them.
        if (def.fill.unitAndOne) {
            addOnce(out, QStringLiteral("JLDW"));
            addOnce(out, QStringLiteral("SL"));
        }
    }
    for (const RegisterField &f : def.fields) {
        addOnce(out, f.column);
        addOnce(out, f.nameColumn);
    }
    for (const RegisterDate &d : def.dates)
        addOnce(out, d.column);
    for (const auto &[column, value] : def.defaults)
        addOnce(out, column);
    addOnce(out, def.operatorColumn);
    // SaveRegisterEntry stamps this column itself; no field has to be declared for it.
    if (def.hook == RegisterHook::Temperature)
        addOnce(out, QStringLiteral("AddTime"));
    return out;
}

// Returns every problem found, each text starting with the register's code. The tests cover the
// names that the functions below put into SQL, so a new use of a declared column belongs here too.
QStringList CheckRegisterDef(const RegisterDef &def, const Catalogue &catalogue)
{
    if (def.isDocumentRegister())
        return checkDocumentRegister(def, catalogue);
    QStringList problems;
    const QString who = def.code + QStringLiteral(": ");
    const TableDef *table = catalogue.table(def.table);
    // The lambdas below use the table without testing it, so a missing table has to end the check
    // at once.
    if (!table)
        return {who + QStringLiteral("table ") + def.table + QStringLiteral(" is not catalogued")};
    auto plain = [](const QString &name) {
        try {
            RequirePlainName(name);
            return true;
        } catch (const std::invalid_argument &) {
            return false;
        }
    };
    auto need = [&](const QString &column, const QString &role) {
        if (!plain(column) || !table->column(column))
            problems << who + role + u' ' + column + QStringLiteral(" is not a column of ") + def.table;
    };
    // The existence test runs first and reports a missing column; the type test then skips it, so
    // that each fault is listed once.
    auto needDate = [&](const QString &column, const QString &role) {
        need(column, role);
        if (const ColumnDef *c = table->column(column); c && c->type != u"datetime")
            problems << who + role + u' ' + column + QStringLiteral(" is not a date column");
    };
    need(def.key, QStringLiteral("key"));
    if (def.hasDepartment()) {
        need(def.deptCode, QStringLiteral("department"));
        need(def.deptName, QStringLiteral("department name"));
    }
    if (def.hasDateRange())
        needDate(def.dateColumn, QStringLiteral("list date"));
    if (!def.audit.isEmpty()) {
        need(def.audit.signerColumn, QStringLiteral("audit signer"));
        needDate(def.audit.dateColumn, QStringLiteral("audit date"));
    }
    if (!def.orderColumn.isEmpty())
        need(def.orderColumn, QStringLiteral("order"));
    for (const RegisterColumn &c : def.columns)
        need(c.field, QStringLiteral("list column"));
    for (const QString &c : RegisterWrittenColumns(def))
        need(c, QStringLiteral("written column"));
    for (const RegisterDate &d : def.dates)
        needDate(d.column, QStringLiteral("date box"));
    const QStringList written = RegisterWrittenColumns(def);
    // FailingRegisterCheck reads its value from the entry, where a column outside the written ones
    // counts as empty, so a check on it could say nothing about what the user typed.
    for (const RegisterCheck &c : def.checks)
        if (!written.contains(c.column, Qt::CaseInsensitive))
            problems << who + QStringLiteral("check ") + c.column + QStringLiteral(" names no column the entry writes");
    for (const RegisterFilter &f : def.filters)
        need(f.column, QStringLiteral("filter"));
    if (def.device) {
        // For device fills the entry column was already checked among the written ones. What
        // remains is the second name of each pair, the column read from BM_SP.
        const TableDef *goods = catalogue.table(u"BM_SP");
        for (const auto &[column, source] : RegisterDeviceColumns() + def.fill.extra)
            if (!goods || !goods->column(source))
                problems << who + QStringLiteral("device column ") + source + QStringLiteral(" is not a column of BM_SP");
    }
    if (!def.auditColumn.isEmpty())
        need(def.auditColumn, QStringLiteral("audit"));
    // Deleting an entry removes its lines by a column with the same name as the register's key, so
    // the lines table must have that column.
    if (!def.linesTable.isEmpty() && (!plain(def.linesTable) || !catalogue.table(def.linesTable)
                                      || !catalogue.table(def.linesTable)->column(def.key)))
        problems << who + QStringLiteral("lines table ") + def.linesTable + QStringLiteral(" has no column ") + def.key;
    if (!def.join.isEmpty()) {
        const TableDef *joined = catalogue.table(def.join.table);
        need(def.join.column, QStringLiteral("join"));
        if (!joined || !plain(def.join.table))
            problems << who + QStringLiteral("joined table ") + def.join.table + QStringLiteral(" is not catalogued");
        // The derived table of RegisterListSource takes all columns of the entry plus the joined
        // ones. A joined name that the entry's table also has would occur twice and be ambiguous
        // in every condition. The join column itself is exempt because it appears only in the
        // join.
        for (const QString &c : QStringList{def.join.joinedColumn} + def.join.columns) {
            if (!joined || !plain(c) || !joined->column(c))
                problems << who + QStringLiteral("joined column ") + c + QStringLiteral(" is not a column of ") + def.join.table;
            else if (c != def.join.joinedColumn && table->column(c))
                problems << who + QStringLiteral("joined column ") + c + QStringLiteral(" is also a column of ") + def.table;
        }
    }
    if (!def.editorOf.isEmpty() && !FindRegisterDef(def.editorOf))
        problems << who + QStringLiteral("no register ") + def.editorOf + QStringLiteral(" to edit with");
    return problems;
}

// Runs over all declarations and collects the problems of each. A code used twice is reported
// because FindRegisterDef returns the first match, which leaves the second declaration out of
// reach.
QStringList CheckRegisterDefs(const Catalogue &catalogue)
{
    QStringList problems;
    QSet<QString> codes;
    for (const RegisterDef &d : RegisterDefs()) {
        if (codes.contains(d.code))
            problems << d.code + QStringLiteral(": declared twice");
        codes.insert(d.code);
        problems << CheckRegisterDef(d, catalogue);
    }
    return problems;
}

// ---- The list ------------------------------------------------------------------------------

QString RegisterFromText(const RegisterDef &def, const QDate &from)
{
    // The time is shown only where the declaration says the date carries one: wholeDays for
    // document registers, dateHasTime for the others. RegisterToText must use the same test, or
    // the two ends of the printed range would differ in form.
    const bool withTime = def.isDocumentRegister() ? def.document.wholeDays : def.dateHasTime;
    return withTime ? DayStartText(from) : DateText(from);
}

QString RegisterToText(const RegisterDef &def, const QDate &to)
{
    const bool withTime = def.isDocumentRegister() ? def.document.wholeDays : def.dateHasTime;
    return withTime ? DayEndText(to) : DateText(to);
}

// Stops at the first required filter without a text, in declaration order. The index goes to
// failed, which may be null, so that the window can find the box; it is left untouched when all
// filters pass.
bool RegisterQueryReady(const RegisterDef &def, const RegisterQuery &query, int *failed)
{
    for (int i = 0; i < def.filters.size(); ++i) {
        if (!def.filters[i].required)
            continue;
        if (CheckRequired(query.filterTexts.value(i), def.filters[i].label)) {
            if (failed)
                *failed = i;
            return false;
        }
    }
    return true;
}

// Builds the where clause shared by count and fetch. The parameters are positional, so each part
// has to be added together with its own values, in the order in which its text joins the clause.
SqlCondition RegisterListCondition(const RegisterDef &def, const LoginContext &ctx, const RegisterQuery &query)
{
    // A document register lists only lines of audited headers (Z.SH "T"). The subquery on marked
    // devices skips null codes because a single null in a NOT IN list makes the test unknown and
    // would empty the list; lines without a device code are kept by their own test.
    if (def.isDocumentRegister()) {
        SqlCondition where = documentDateCondition(def, qualifiedName(def, def.document.date), query.from, query.to);
        if (def.hasDepartment())
            where = where && DeptPrefixOrScope(ctx, QStringLiteral("Z.") + RequirePlainName(def.deptCode), query.dept);
        // The extra condition may contain "or". Without the brackets, "a or b" after the date
        // range would let every row matching b through, whatever its date or department.
        if (!def.conditionCode.isEmpty() && !query.extra.isEmpty())
            where = where && query.extra.bracketed();
        for (const auto &[column, value] : def.document.equals)
            where = where && SqlCondition{qualifiedName(def, column) + QStringLiteral(" = ?"), {value}};
        // A line of a marked device is left out, found among the marked devices' codes read once,
        // so that the device needs no join where nothing else names it.
        return where && SqlCondition{QStringLiteral("(M.SPBM is null or M.SPBM not in (select BM from BM_SP "
                                                    "where BJ = ? and BM is not null)) and Z.SH = ?"),
                                     {QStringLiteral("*"), QStringLiteral("T")}};
    }
    SqlCondition where;
    // The upper bound is the last second of the day for any dated register. That also covers
    // columns holding plain dates, since midnight of the last day lies inside the range.
    if (def.hasDateRange()) {
        const QString date = RequirePlainName(def.dateColumn);
        where = {date + QStringLiteral(" >= ? and ") + date + QStringLiteral(" <= ?"),
                 {QDateTime(query.from, QTime(0, 0)), QDateTime(query.to, QTime(23, 59, 59))}};
    }
    // The declared text stands alone in the clause and has no bound values, so it must contain no
    // parameter mark. The brackets keep an "or" in it from loosening the other parts.
    if (!def.fixedWhere.isEmpty())
        where = where && SqlCondition{def.fixedWhere, {}}.bracketed();
    if (def.hasDepartment() && def.deptMode != RegisterDeptMode::None) {
        // Without a department box the list keeps to the user's departments.
        where = where && DeptPrefixOrScope(ctx, RequirePlainName(def.deptCode), def.hasDeptBox() ? query.dept : QStringLiteral("%"));
    }
    for (int i = 0; i < def.filters.size(); ++i) {
        const QString text = query.filterTexts.value(i);
        // An empty filter box restricts nothing. It must be skipped, because comparing with an
        // empty text would list only entries whose column is empty.
        if (text.isEmpty())
            continue;
        const QString column = RequirePlainName(def.filters[i].column);
        if (def.filters[i].kind == RegisterFilterKind::Contains)
            where = where && SqlCondition{column + QStringLiteral(" like ?") + kLikeEscapeClause, {ContainsPattern(text)}};
        else
            where = where && SqlCondition{column + QStringLiteral(" = ?"), {text}};
    }
    if (!def.conditionCode.isEmpty() && !query.extra.isEmpty())
        where = where && query.extra.bracketed();
    return where;
}

// What the list reads from: the table, or the table joined to its join table as one derived
// table S holding the entry's columns and the joined columns (every name from the declaration).
QString RegisterListSource(const RegisterDef &def)
{
    // The list reads every table it may show, so device and partner are joined without looking at
    // the condition. Left joins keep lines whose device or partner row is gone.
    if (def.isDocumentRegister()) {
        QString from = QStringLiteral("%1 Z join %2 M on Z.ID = M.ID left join BM_SP S on M.SPBM = S.BM")
                           .arg(RequirePlainName(def.document.header), RequirePlainName(def.document.lines));
        if (def.document.partner)
            from += QStringLiteral(" left join BM_WLDW W on Z.DWBM = W.BM");
        return from;
    }
    if (def.join.isEmpty())
        return RequirePlainName(def.table);
    // The join is wrapped in one derived table so that the unqualified names of
    // RegisterListCondition stay valid, while condition items can say S.COLUMN. With one joined
    // column X the text begins "(select A.*, J.X from". The join is an inner one, so entries
    // without a partner row are not listed.
    QStringList joined;
    for (const QString &c : def.join.columns)
        joined << QStringLiteral("J.") + RequirePlainName(c);
    return QStringLiteral("(select A.*, %1 from %2 A join %3 J on A.%4 = J.%5) S")
        .arg(joined.join(QStringLiteral(", ")), RequirePlainName(def.table), RequirePlainName(def.join.table),
             RequirePlainName(def.join.column), RequirePlainName(def.join.joinedColumn));
}

QString RegisterColumnList(const RegisterDef &def)
{
    if (def.isDocumentRegister()) {
        // The document number first (the key), then each column under its result name.
        QStringList names{RequirePlainName(def.key)};
        QStringList columns{QStringLiteral("Z.ID as ") + names.first()};
        for (int i = 0; i < def.columns.size(); ++i) {
            const QString &field = def.columns[i].field;
            // The key's name is already taken by the document number, so a list column of that
            // name is skipped; two results with the same name could not be told apart.
            if (names.contains(field, Qt::CaseInsensitive))
                continue;
            names << RequirePlainName(field);
            columns << qualifiedName(def, def.document.sources.value(i)) + QStringLiteral(" as ") + field;
        }
        return columns.join(QStringLiteral(", "));
    }
    // The key and the department code are read even when the list does not show them. A list
    // column that repeats either is dropped by addOnce.
    QStringList columns{RequirePlainName(def.key)};
    if (def.hasDepartment())
        addOnce(columns, RequirePlainName(def.deptCode));
    for (const RegisterColumn &c : def.columns)
        addOnce(columns, RequirePlainName(c.field));
    return columns.join(QStringLiteral(", "));
}

// Reads one slice of the list. The condition should be the one given to CountRegisterRows, or
// offsets and total will not fit together.
RowSet FetchRegisterRows(Connection &db, const RegisterDef &def, const SqlCondition &condition,
                         const QString &orderField, bool descending, int offset, int limit)
{
    if (def.isDocumentRegister()) {
        // The register's own order, never a title's; the line breaks ties for the slices.
        QStringList fields;
        for (const RegisterColumn &c : def.columns)
            fields << c.field;
        QStringList order;
        QStringList keyOrder; // the same order on the source columns
        // Two parallel orders are built, one on result names for the outer query and one on source
        // columns for the inner. If the order names RQ and that list column's source is Z.RQ, the
        // first gets "RQ" and the second "Z.RQ".
        for (const QString &o : def.document.order) {
            int shown = -1;
            for (int i = 0; i < fields.size() && shown < 0; ++i)
                if (fields[i].compare(o, Qt::CaseInsensitive) == 0)
                    shown = i;
            order << (shown >= 0 ? RequirePlainName(o) : qualifiedName(def, o));
            keyOrder << qualifiedName(def, shown >= 0 ? def.document.sources.value(shown) : o);
        }
        order << QStringLiteral("Z.ID") << QStringLiteral("M.XH");
        const QString where = condition.isEmpty() ? QString() : JoinCondition(condition.text);
        if (def.document.date.startsWith(u"M.")) {
            // Dated on the lines but ordered by the header: the range's line keys are gathered
            // first (behind a fence, so that the server does not walk the headers in order from
            // the first document) and sorted alone; only the slice's lines are read whole.
            QStringList keys;
            QStringList keyNames;
            // Each sort column gets a neutral name, K0, K1 and so on, so that the inner select can
            // be sorted without clashes between equal column names of different tables.
            for (int i = 0; i < keyOrder.size(); ++i) {
                keys << keyOrder[i] + QStringLiteral(" as K%1").arg(i);
                keyNames << QStringLiteral("K%1").arg(i);
            }
            keyNames << QStringLiteral("KID") << QStringLiteral("KXH");
            // The source is told about the condition and the order together. With the condition
            // alone, a column used just for sorting could belong to a table that was not joined.
            const QString keySource = documentKeySource(db.dialect(), def, condition.text + u' ' + keyOrder.join(u' '));
            // The inner query sorts the keys and cuts the slice; the outer one joins those keys to
            // the full rows and must sort again, since a join does not promise to keep order. The
            // condition stands only in the inner query, so its parameters are bound once. The
            // numbered marks are filled over three arg calls, lowest numbers first, so renumbering
            // them means regrouping the calls.
            return db.select(QStringLiteral("select %1 from (select KID, KXH from (select %2, Z.ID as KID, M.XH as KXH from %3%4%5) F "
                                            "order by %6%7 offset %8) K, %9 where Z.ID = K.KID and M.XH = K.KXH order by %10")
                                 .arg(RegisterColumnList(def), keys.join(QStringLiteral(", ")), keySource, where,
                                      db.dialect().optimizationFence(), keyNames.join(QStringLiteral(", ")),
                                      db.dialect().limit(qMax(0, limit)))
                                 .arg(qMax(0, offset))
                                 .arg(RegisterListSource(def), order.join(QStringLiteral(", "))),
                             condition.params);
        }
        return db.select(QStringLiteral("select %1 from %2%3 order by %4%5 offset %6")
                             .arg(RegisterColumnList(def), RegisterListSource(def), where, order.join(QStringLiteral(", ")),
                                  db.dialect().limit(qMax(0, limit)))
                             .arg(qMax(0, offset)),
                         condition.params);
    }
    // An order field from the window is accepted if it is the key or a list column. Anything else
    // falls back to the declared order, which keeps unlisted names out of the SQL.
    QString order = orderField;
    if (order.isEmpty())
        order = def.orderColumn;
    else if (!def.columns.isEmpty()) {
        // A title's field must be one of the register's own columns.
        bool known = order.compare(def.key, Qt::CaseInsensitive) == 0;
        for (const RegisterColumn &c : def.columns)
            known = known || c.field.compare(order, Qt::CaseInsensitive) == 0;
        if (!known)
            order = def.orderColumn;
    }
    return FetchListRowsFrom(db, RegisterListSource(def), RegisterColumnList(def), condition, order, descending,
                             def.key, offset, limit);
}

// A document register is counted over the smaller source, to which only the condition text is
// given because a count needs no order. The total equals that of the full list source, as the
// tables left out add or remove no line.
int CountRegisterRows(Connection &db, const RegisterDef &def, const SqlCondition &condition)
{
    if (def.isDocumentRegister())
        return CountListRowsFrom(db, documentKeySource(db.dialect(), def, condition.text), condition);
    return CountListRowsFrom(db, RegisterListSource(def), condition);
}

// Lists the audited headers themselves, newest first. Only the header table is read, so the names
// carry no alias, and the range applies to the header's RQ even if the lines are listed by another
// date.
RowSet ListRegisterDocuments(Connection &db, const RegisterDef &def, const LoginContext &ctx, const RegisterQuery &query)
{
    const SqlCondition where = documentDateCondition(def, QStringLiteral("RQ"), query.from, query.to)
        && DeptPrefixOrScope(ctx, RequirePlainName(def.deptCode), query.dept)
        && SqlCondition{QStringLiteral("SH = ?"), {QStringLiteral("T")}};
    return db.select(QStringLiteral("select * from %1%2 order by RQ desc, ID desc")
                         .arg(RequirePlainName(def.document.header), JoinCondition(where.text)),
                     where.params);
}

// Finds the catalogue column behind a list column by its position. The result is null for an index
// outside the sources or a name without a one-letter alias, so callers need a fallback, as
// RegisterPrintFormat has with the text type.
const ColumnDef *RegisterSourceColumn(const RegisterDef &def, int column)
{
    const QString source = def.document.sources.value(column);
    if (source.indexOf(u'.') != 1)
        return nullptr;
    const TableDef *t = Catalogue::builtIn().table(aliasTable(def, source.left(1)));
    return t ? t->column(source.mid(2)) : nullptr;
}

// The document's number replaces the date range here, since the document was already picked. The
// extra condition is bracketed for the same reason as in the full list.
SqlCondition RegisterDocumentLinesCondition(const QString &number, const SqlCondition &extra)
{
    SqlCondition where{QStringLiteral("Z.ID = ?"), {number}};
    if (!extra.isEmpty())
        where = where && extra.bracketed();
    return where;
}

// Fetches the whole list in one slice by using the count as its limit. The lower bound of 1 keeps
// the limit positive when nothing matches, and the fetch then returns no rows.
RowSet ListRegister(Connection &db, const RegisterDef &def, const LoginContext &ctx, const RegisterQuery &query)
{
    const SqlCondition where = RegisterListCondition(def, ctx, query);
    return FetchRegisterRows(db, def, where, {}, false, 0, qMax(1, CountRegisterRows(db, def, where)));
}

// Supplies the values for the bracketed names that RegisterPrintFormat writes into the page
// header, so names and conditions must agree in both places. The fixed names are tried before the
// filter labels, and an unknown name gives an invalid value.
QVariant RegisterReportVariable(const RegisterDef &def, const QString &name, const QString &fromText,
                                const QString &toText, const QString &deptText, const QStringList &filterTexts)
{
    if (name == u"起始日期")
        return fromText;
    if (name == u"截止日期")
        return toText;
    if (name == u"部门" && def.deptVariable && def.hasDeptBox())
        return def.deptVariableUntrimmed ? deptText : deptText.trimmed();
    for (int i = 0; i < def.filters.size(); ++i)
        if (name == def.filters[i].label)
            return filterTexts.value(i);
    return QVariant();
}

bool DeleteRegisterEntry(Connection &db, const RegisterDef &def, const QVariant &key, const LoginContext *ctx)
{
    Transaction tx(db);
    QString sql = QStringLiteral("delete from %1 where %2 = ?").arg(RequirePlainName(def.table), RequirePlainName(def.key));
    QVariantList params{key};
    // The administrator escapes the audit guard only if the declaration allows it and a login
    // context was passed; a null context keeps the guard on.
    const bool guarded = !def.auditColumn.isEmpty() && !(def.adminDeletesAudited && ctx && IsAdministrator(*ctx));
    if (guarded) {
        // The audit test is part of the delete statement, so an entry audited by someone else a
        // moment earlier is still held back. The coalesce is needed because a comparison with null
        // is never true, and an entry with an empty audit column could then not be deleted.
        sql += QStringLiteral(" and coalesce(%1, '') <> ?").arg(RequirePlainName(def.auditColumn));
        params << def.auditValue;
    }
    if (!def.linesTable.isEmpty() && !guarded)
        db.execute(QStringLiteral("delete from %1 where %2 = ?").arg(RequirePlainName(def.linesTable), RequirePlainName(def.key)),
                   {key});
    const int n = db.execute(sql, params);
    // No deleted row can mean two things under the guard. If the entry still exists it is audited
    // and the user is told so; if it is gone the function just returns false.
    if (n == 0 && guarded
        && !db.select(QStringLiteral("select 1 from %1 where %2 = ?").arg(RequirePlainName(def.table), RequirePlainName(def.key)),
                      {key})
                .isEmpty())
        throw ServiceError(def.auditedDeleteText.isEmpty() ? kDeleteAuditedText : def.auditedDeleteText);
    tx.commit();
    return n > 0;
}

// Switches between audited and not audited and returns the new state: true when the entry has just
// been signed. The row is read first because its signer decides the direction.
bool ToggleRegisterAudit(Connection &db, const RegisterDef &def, const LoginContext &ctx, const QVariant &key)
{
    if (def.audit.isEmpty())
        throw std::logic_error("register without an audit");
    const QString table = RequirePlainName(def.table);
    const QString id = RequirePlainName(def.key);
    const QString signer = RequirePlainName(def.audit.signerColumn);
    const QString date = RequirePlainName(def.audit.dateColumn);
    Transaction tx(db);
    const RowSet row = db.select(QStringLiteral("select %1 as S from %2 where %3 = ?").arg(signer, table, id), {key});
    if (row.isEmpty())
        throw ServiceError(QStringLiteral("该记录已被删除！"));
    // A signer consisting of blanks counts as not audited, so toggling such an entry signs it.
    const bool audited = !row.text(0, u"S").trimmed().isEmpty();
    // Both lists follow the marks of the update: signer, date, key. Withdrawing clears signer and
    // date together, and signing stamps the working date of the login at midnight and not the
    // current time.
    const QVariantList params = audited ? QVariantList{QVariant(), QVariant(), key}
                                        : QVariantList{ctx.UserDisplayName, QDateTime(ctx.WorkingDate, QTime(0, 0)), key};
    db.execute(QStringLiteral("update %1 set %2 = ?, %3 = ? where %4 = ?").arg(table, signer, date, id), params);
    tx.commit();
    return !audited;
}

// ---- The entry -----------------------------------------------------------------------------

RowSet LoadRegisterEntry(Connection &db, const RegisterDef &def, LoginContext &ctx, long long id)
{
    // Returns a row set with exactly one row. For a positive id that is still stored it holds the
    // stored values; otherwise it is a new entry with its defaults and key 0. An id deleted
    // meanwhile therefore ends up as a new entry too.
    const TableDef &table = tableOf(def);
    RowSet entry = entryShape(def, table);
    QStringList names;
    for (const RowSetColumn &c : entry.columns())
        names << RequirePlainName(c.name);
    const RowSet found = id > 0 ? db.select(QStringLiteral("select %1 from %2 where %3 = ?")
                                                .arg(names.join(QStringLiteral(", ")), RequirePlainName(def.table),
                                                     RequirePlainName(def.key)),
                                            {id})
                                : RowSet();
    entry.appendRow();
    if (!found.isEmpty()) {
        // Column 0 is the key by the layout of entryShape and is read as an integer. The others
        // are brought to their catalogue types, in which they will also be saved.
        for (int c = 0; c < entry.columnCount(); ++c) {
            const QString &name = entry.columns()[c].name;
            entry.setValue(0, c, c == 0 ? QVariant(found.integer(0, name)) : StoredColumnValue(table.column(name), found.value(0, name)));
        }
        return entry;
    }
    // Zero marks an entry that is not stored yet; RegisterEntryId passes it on and WriteTableRow
    // then inserts.
    entry.setValue(0, def.key, 0LL);
    if (def.hasDepartment() && !ctx.UserDept.isEmpty()) {
        const QVariant name = db.scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {ctx.UserDept});
        SetRegisterDepartment(def, entry, ctx.UserDept, name.toString().trimmed());
    }
    // The order gives precedence: defaults overwrite the department set above, and the date boxes
    // below overwrite a default on the same column.
    for (const auto &[column, value] : def.defaults)
        entry.setValue(0, column, value);
    const QDateTime moment = def.hook == RegisterHook::Temperature ? ReadServerDate(db, ctx)
                                                                   : QDateTime(ctx.WorkingDate, QTime(0, 0));
    // A box with a time shows hours and minutes only, so the seconds are cut at once: 14:23:45
    // becomes 14:23:00, and what is stored matches what is shown. Outside temperature registers
    // the start value is midnight of the working date.
    for (const RegisterDate &d : def.dates)
        entry.setValue(0, d.column,
                       d.withTime ? QDateTime(moment.date(), QTime(moment.time().hour(), moment.time().minute())) : moment);
    return entry;
}

// An empty entry or one without the key column counts as new, which lets callers ask without
// testing first.
long long RegisterEntryId(const RegisterDef &def, const RowSet &entry)
{
    return entry.isEmpty() || !entry.hasColumn(def.key) ? 0 : entry.integer(0, def.key);
}

// Code and name are set together so that they cannot name different departments. For a register
// without a department the call does nothing.
void SetRegisterDepartment(const RegisterDef &def, RowSet &entry, const QString &code, const QString &plainName)
{
    if (!def.hasDepartment() || entry.isEmpty())
        return;
    entry.setValue(0, def.deptCode, code);
    entry.setValue(0, def.deptName, plainName);
}

RowSet FindRegisterDevices(Connection &db, const QString &text, bool typed)
{
    // Text typed by the user goes through the general device search and may find several rows.
    // Otherwise the text is taken as a complete code and compared exactly.
    if (typed)
        return FindGoodsByText(db, text, GoodsTextMatch{false, true, true});
    return db.select(QStringLiteral("select * from BM_SP where BM = ? order by LB, BM"), {text});
}

RowSet FindRegisterPartners(Connection &db, const QString &text)
{
    return FindPartnersByText(db, text, true, true);
}

namespace {
// The first supplier field in the declaration is the one that gets filled; null means the register
// has none.
const RegisterField *partnerField(const RegisterDef &def)
{
    for (const RegisterField &f : def.fields)
        if (f.kind == RegisterFieldKind::PartnerCode)
            return &f;
    return nullptr;
}
} // namespace

void FillRegisterPartner(const RegisterDef &def, RowSet &entry, const RowSet &partners, int row)
{
    const RegisterField *f = partnerField(def);
    if (!f || entry.isEmpty())
        return;
    // A row outside the result, such as -1 for no match, clears code and name. That way a failed
    // lookup does not leave the previous supplier's name beside the box. FillRegisterDevice
    // differs here: it leaves the entry unchanged.
    const bool found = row >= 0 && row < partners.rowCount();
    entry.setValue(0, f->column, found ? QVariant(partners.text(row, u"BM")) : QVariant());
    if (!f->nameColumn.isEmpty())
        entry.setValue(0, f->nameColumn, found ? QVariant(partners.text(row, u"MC")) : QVariant());
}

QStringList SupplierStaffNames(Connection &db, const QString &supplier)
{
    QStringList out;
    if (supplier.isEmpty())
        return out;
    // Grouping gives each name once, and min(ID) puts the names in the order of their first
    // record, which a plain distinct could not do. Records 3 "A", 5 "B" and 9 "A" give A, B.
    const RowSet rows = db.select(QStringLiteral("select XM from GSP_RYZZ where DWBM = ? and XM is not null "
                                                 "and XM <> '' group by XM order by min(ID)"),
                                  {supplier});
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, u"XM");
    return out;
}

void FillRegisterDevice(const RegisterDef &def, RowSet &entry, const RowSet &devices, int row)
{
    if (entry.isEmpty() || row < 0 || row >= devices.rowCount())
        return;
    // A source column missing from the lookup result writes null, so that no value of a previously
    // chosen device stays behind. A target the entry does not hold is skipped.
    auto take = [&](const QString &column, const QString &source) {
        if (entry.hasColumn(column))
            entry.setValue(0, column, devices.hasColumn(source) ? devices.value(row, source) : QVariant());
    };
    for (const auto &[column, source] : RegisterDeviceColumns())
        take(column, source);
    for (const auto &[column, source] : def.fill.extra)
        take(column, source);
    // The quantity is set to 1 with each device chosen, replacing a number entered earlier.
    if (def.fill.unitAndOne) {
        take(QStringLiteral("JLDW"), QStringLiteral("JLDW"));
        if (entry.hasColumn(u"SL"))
            entry.setValue(0, u"SL", QVariant::fromValue(Decimal(1)));
    }
}

// Returns the column of the first failing check, which lets the dialog move the focus there, or an
// empty text when all pass. Later checks are not run, so the user gets one message at a time.
QString FailingRegisterCheck(const RegisterDef &def, const RowSet &entry)
{
    for (const RegisterCheck &c : def.checks) {
        const QVariant v = entry.isEmpty() || !entry.hasColumn(c.column) ? QVariant() : entry.value(0, c.column);
        const QString text = v.isNull() ? QString() : entry.text(0, c.column);
        bool failed = false;
        switch (c.kind) {
        case RegisterCheckKind::Chosen:
            // Blanks around a choice are removed before this test, because choice texts may carry
            // indentation; the required test below receives the text as it was entered.
            failed = CheckChosen(text.trimmed(), c.caption);
            break;
        case RegisterCheckKind::Required:
            failed = CheckRequired(text, c.caption);
            break;
        case RegisterCheckKind::NonZero: {
            bool ok = false;
            // A value that is not a number is tested as a default Decimal, so an empty box and
            // unreadable text have the same outcome.
            const Decimal d = Decimal::fromVariant(v, &ok);
            failed = CheckNonZero(ok ? d : Decimal(), c.caption);
            break;
        }
        }
        if (failed)
            return c.column;
    }
    return {};
}

// Stores the entry and brings it up to date. The declared checks are not run here; the caller
// calls FailingRegisterCheck first. The work is done on attempt, and entry is assigned only after
// the commit.
void SaveRegisterEntry(Connection &db, const RegisterDef &def, LoginContext &ctx, RowSet &entry)
{
    if (entry.isEmpty())
        throw RegisterSaveError(QStringLiteral("没有要保存的记录"));
    const TableDef &table = tableOf(def);
    const QStringList columns = RegisterWrittenColumns(def);
    RowSet attempt = entry;
    if (!def.operatorColumn.isEmpty())
        attempt.setValue(0, def.operatorColumn, ctx.UserDisplayName);
    if (def.hook == RegisterHook::Temperature)
        attempt.setValue(0, u"AddTime", ReadServerDate(db, ctx));
    QVariantList values;
    for (const QString &c : columns) {
        const ColumnDef *cd = table.column(c);
        // The width is tested on the converted value, the one that will be written. A refusal
        // comes before the transaction opens, so at that point nothing has been written.
        const QVariant v = StoredColumnValue(cd, attempt.hasColumn(c) ? attempt.value(0, c) : QVariant());
        const QString tooLong = TextWidthProblem(cd, v, captionOf(def, table, c));
        if (!tooLong.isEmpty())
            throw RegisterSaveError(tooLong);
        values << v;
    }
    long long newId = 0;
    {
        // The inner block ends the transaction before the entry is touched, so the new key is
        // handed on only once the row is committed.
        Transaction tx(db);
        newId = WriteTableRow(db, def.table, def.key, columns, values, RegisterEntryId(def, attempt));
        tx.commit();
    }
    // The converted values go back into the entry, so a number rounded for storage shows as
    // rounded in the dialog as well.
    for (int i = 0; i < columns.size(); ++i)
        attempt.setValue(0, columns[i], values[i]);
    // With its key in place, the next save of the same dialog updates the row. Left at 0, a second
    // save would insert the entry again.
    attempt.setValue(0, def.key, newId);
    entry = attempt;
}

QString RegisterSignatureColumn(const RegisterDef &def)
{
    for (const RegisterField &f : def.fields)
        if (f.kind == RegisterFieldKind::Signature)
            return f.column;
    return {};
}

bool RegisterEntryLocked(const RegisterDef &def, const RowSet &entry, const QString &userName)
{
    const QString column = RegisterSignatureColumn(def);
    // Only registers with the sign-off hook lock entries; a signature field alone is not enough.
    if (def.hook != RegisterHook::SignOffLock || column.isEmpty() || entry.isEmpty())
        return false;
    const QString signer = entry.text(0, column).trimmed();
    // An unsigned entry is open to everyone. One signed by A stays open for A and is locked for B.
    return !signer.isEmpty() && signer != userName;
}

QStringList RegisterDistinctValues(Connection &db, const RegisterDef &def, const QString &column,
                                   const QString &deptCode)
{
    // The column comes from the caller and ends up in the SQL, so it must be one that the register
    // writes, not merely a plain name.
    if (!RegisterWrittenColumns(def).contains(column, Qt::CaseInsensitive))
        throw std::invalid_argument("not a column of the register");
    const QString c = RequirePlainName(column);
    SqlCondition where{c + QStringLiteral(" is not null and ") + c + QStringLiteral(" <> ''"), {}};
    // The department is compared exactly, unlike in the list: the values of "0101" are not offered
    // to an entry of "01". An empty code gives the values of all departments.
    if (!deptCode.isEmpty() && def.hasDepartment())
        where = where && SqlCondition{RequirePlainName(def.deptCode) + QStringLiteral(" = ?"), {deptCode}};
    const RowSet rows = db.select(QStringLiteral("select distinct %1 as V from %2 where %3 order by %1")
                                      .arg(c, RequirePlainName(def.table), where.text),
                                  where.params);
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, u"V");
    return out;
}

PrintFormat RegisterPrintFormat(const RegisterDef &def)
{
    const TableDef &table = tableOf(def);
    PrintTableSpec spec;
    spec.title = def.listCaption;
    spec.landscape = true;
    // The document registers' many columns take the wider sheet.
    spec.a3 = def.isDocumentRegister();
    // The bracketed names are placeholders that RegisterReportVariable answers by the same text. A
    // filter's label therefore serves both as the printed caption and as the name of its variable.
    spec.pageHeader = def.dateLabel + QStringLiteral("[起始日期] 至 [截止日期]");
    if (def.deptVariable && def.hasDeptBox())
        spec.pageHeader += QStringLiteral("    部门：[部门]");
    for (const RegisterFilter &f : def.filters)
        spec.pageHeader += QStringLiteral("    ") + f.label + QStringLiteral("：[") + f.label + u']';
    spec.pageFooter = QStringLiteral("制表日期：[DATE]");
    // The format needs only names and types, so the row set built from this shape has no rows. A
    // column without a catalogue entry is treated as text.
    QList<RowSetColumn> shape;
    for (int i = 0; i < def.columns.size(); ++i) {
        const RegisterColumn &c = def.columns[i];
        const ColumnDef *cd = def.isDocumentRegister() ? RegisterSourceColumn(def, i) : table.column(c.field);
        shape.append({c.field, cd ? cd->fieldType() : FieldType::Text});
        // Among a document register's many columns amounts and dates keep the width of their values.
        double width = 0;
        if (def.isDocumentRegister() && cd) {
            static const QStringList codes{QStringLiteral("SPBM"), QStringLiteral("SCPH"), QStringLiteral("MJPH"),
                                           QStringLiteral("PSID")};
            // Numbers get 17, dates 16 and the listed code columns 18; for any other column the
            // width stays 0, as it does for all columns of a table register.
            width = cd->fieldType() == FieldType::Number     ? 17
                    : cd->fieldType() == FieldType::DateTime ? 16
                    : codes.contains(c.field)                ? 18
                                                             : 0;
        }
        // A column of format "0.00" is given two decimals and every other one -1. The caption
        // keeps just the lower level of a two-level title.
        spec.columns.append({c.field, c.caption.section(u'|', -1), width, c.format == u"0.00" ? 2 : -1});
    }
    return BuildTableFormat(spec, RowSet(shape));
}

// Adds the key-maintenance devices that the department does not have yet and returns how many were
// added. Running it again without new devices adds none.
int GenerateKeyVarieties(Connection &db, const LoginContext &ctx, const QString &dept)
{
    Transaction tx(db);
    const QString name = db.scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {dept}).toString().trimmed();
    // One statement both finds and inserts the devices. The prefix test also counts entries of
    // departments below: for "01", a device already listed under "0102" is not added. The eight
    // values follow the marks in the text, first those of the select list, then the maintenance
    // kind and the prefix.
    const int n = db.execute(
        QStringLiteral("insert into GSP_ZDYHPZ(BMBM, BMMC, SPBM, SPMC, XHGG, CLMC, ZCZH, SCCJ, YXQX, QDRQ, YHR, SHR, CZY) "
                       "select ?, ?, S.BM, S.MC, S.XHGG, S.CLMC, S.ZCZH, S.SCCJ, cast(S.YXQX as varchar(255)), ?, ?, ?, ? "
                       "from BM_SP S where S.BYFS = ? and not exists (select 1 from GSP_ZDYHPZ Z where Z.SPBM = S.BM "
                       "and Z.BMBM like ?")
            + kLikeEscapeClause + QStringLiteral(")"),
        {dept, name, QDateTime(ctx.WorkingDate, QTime(0, 0)), ctx.UserDisplayName, ctx.UserDisplayName, ctx.UserDisplayName,
         QStringLiteral("重点养护"), PrefixPattern(dept)});
    tx.commit();
    return n;
}

QDate PersonalFileStart(const QDate &working)
{
    // The year comes from the working date passed in, not from the computer's clock: 15 August
    // 2023 gives 1 January 2023.
    return QDate(working.year(), 1, 1);
}

} // namespace meddesk
