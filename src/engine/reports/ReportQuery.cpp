/*
 * Turns a declared report and the choices made in its window into bound SQL, reads it and shapes
 * the rows. A summary goes through RunReport: conditions from ReportWhere, text from
 * ReportSourceSql and ExpandReportSql, rows merged by key into a ResultTable, then the run hook,
 * computed columns, totals, key order and ranking, each step working on what the former left. A
 * list goes through ListStatement, and FetchStatementRows and CountStatementRows then read that
 * statement slice by slice. Values from the window travel as bound parameters, whose order must
 * follow the question marks in the text. What the user may see is held in ReportEnv, which the
 * conditions, the column display and the print data all consult.
 */
#include "reports/ReportQuery.h"

#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/LikeText.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/SideReads.h"
#include "sql/Transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <optional>

namespace meddesk {

ReportEnv ReportEnvFromLogin(Connection *db, const LoginContext &login)
{
    ReportEnv env;
    env.db = db;
    env.userCode = login.UserCode;
    env.administrator = IsAdministrator(login);
    bool ok = false;
    const QStringList codes = RightItems(login.UserQX_BM, &ok);
    // When the department items cannot be read the scope stays as it was constructed;
    // DeptCondition takes an empty scope as no department at all, not as every department.
    if (ok)
        env.deptScope = codes;
    env.hideCost = env.administrator ? false : login.HideCost;
    env.maySeeAllGoods = !IsRightDenied(login, QStringLiteral("SEE_ALL_SP"), RightNotice::Silent);
    env.workingDate = login.WorkingDate.isValid() ? login.WorkingDate : QDate::currentDate();
    env.priceDecimals = login.PriceDecimals;
    env.qtyDecimals = login.QtyDecimals;
    env.docRights = login.UserQX_DJ;
    env.maySeeAllCommission = !IsRightDenied(login, QStringLiteral("SEE_ALL_TC"), RightNotice::Silent);
    return env;
}

// A column name cannot be bound as a parameter, so it is checked here before it is joined into SQL
// text. "RQ" and "Z.RQ" pass; "A.B.C" or "Z.RQ desc" throws std::invalid_argument. The argument
// itself is returned so that the call can stand inside an expression; the result lives no longer
// than the string passed in.
const QString &RequireColumnRef(const QString &column)
{
    static const QRegularExpression ref(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ref.match(column).hasMatch())
        throw std::invalid_argument("not a column name: " + column.toStdString());
    return column;
}

SqlCondition DateRangeCondition(const QString &column, const QDate &from, const QDate &to, ReportDateMode mode)
{
    const QTime end = mode == ReportDateMode::FullDay ? QTime(23, 59, 59) : QTime(0, 0);
    RequireColumnRef(column);
    // Both ends are inclusive and the column stands without a function around it, so an index on
    // it stays usable. The from date starts at midnight in both modes; the mode moves the end
    // alone.
    return {column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ?"),
            {QDateTime(from, QTime(0, 0)), QDateTime(to, end)}};
}

// Matches every code that begins with the prefix as a half-open range instead of a "like": "0102"
// becomes >= "0102" and < "0103", which takes in "0102" and "010205". After a 9 comes the next
// character, so "09" ends before "0:". This presumes that the database compares the column by
// character code.
SqlCondition PrefixRangeCondition(const QString &column, const QString &prefix)
{
    RequireColumnRef(column);
    // An empty prefix means no restriction, and it must leave here because the next step raises
    // the last character, which an empty text lacks.
    if (prefix.isEmpty())
        return {};
    QString upper = prefix;
    upper[upper.size() - 1] = QChar(upper.at(upper.size() - 1).unicode() + 1);
    return {column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" < ?"), {prefix, upper}};
}

// One chosen department is matched by prefix, so the codes below it count too. With an empty
// choice or "%" an administrator gets no condition and anyone else gets the list of departments in
// the scope.
SqlCondition DeptCondition(const QString &column, const QString &dept, const ReportEnv &env)
{
    if (!dept.isEmpty() && dept != u"%")
        return PrefixRangeCondition(column, dept);
    RequireColumnRef(column);
    if (env.administrator)
        return {};
    // An empty scope must find nothing. Without this case the text would end in "in ()", which the
    // server rejects as a syntax error.
    if (env.deptScope.isEmpty())
        return {QStringLiteral("1=2"), {}};
    QStringList marks;
    QVariantList params;
    for (const QString &code : env.deptScope) {
        marks << QStringLiteral("?");
        params << code;
    }
    return {column + QStringLiteral(" in (") + marks.join(u',') + u')', params};
}

// Hides the devices marked "*" from users without the right to them. The null test is needed
// because null <> '*' is not true in SQL, so devices without a mark would vanish as well.
SqlCondition GoodsMarkCondition(const QString &column, const ReportEnv &env)
{
    if (column.isEmpty() || env.maySeeAllGoods)
        return {};
    RequireColumnRef(column);
    return {QStringLiteral("(") + column + QStringLiteral(" is null or ") + column + QStringLiteral(" <> ?)"),
            {QStringLiteral("*")}};
}

// Joins the conditions of one run. A box the frame does not show is ignored even if the request
// holds a value for it. The joining relies on && dropping an empty side, since several helpers
// return an empty condition for "no restriction".
SqlCondition ReportWhere(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request)
{
    SqlCondition where;
    // Bracketed so that an "or" inside the dialog's condition cannot loosen the conditions joined
    // after it.
    if (!request.condition.isEmpty())
        where = request.condition.bracketed();
    if (!def.dateColumn.isEmpty())
        where = where && DateRangeCondition(def.dateColumn, request.from, request.to, def.dateMode);
    // Without a department box the request's department is not read: the all code is passed
    // instead, which leaves just the user's scope in force.
    if (def.frame.deptBox && !def.deptColumn.isEmpty())
        where = where && DeptCondition(def.deptColumn, request.dept, env);
    else if (def.scopeWithoutBox && !def.deptColumn.isEmpty())
        where = where && DeptCondition(def.deptColumn, kAllCode, env);
    // Unlike the boxes further down, the comparison by device code is added even when the code is
    // empty, so a list without a current device does not widen the run to every device.
    if (def.frame.goodsList && def.frame.nameMatchBox && request.byGoodsName)
        where = where && SqlCondition{RequireColumnRef(def.goodsNameColumn) + QStringLiteral(" like ?") + kLikeEscapeClause,
                                      {ContainsPattern(request.goodsName)}};
    else if (def.frame.goodsList)
        where = where && SqlCondition{RequireColumnRef(def.goodsListColumn) + QStringLiteral(" = ?"), {request.goods}};
    if (def.frame.batchBox && !request.batch.isEmpty() && request.batch != u"全部")
        where = where && SqlCondition{RequireColumnRef(def.batchColumn) + QStringLiteral(" = ?"), {request.batch}};
    if (def.frame.categoryBox && !request.category.isEmpty() && request.category != u"%")
        where = where && PrefixRangeCondition(def.categoryColumn, request.category);
    where = where && GoodsMarkCondition(def.goodsMarkColumn, env);
    if (def.frame.markBox && !request.mark.isEmpty() && !def.goodsMarkColumn.isEmpty())
        where = where && SqlCondition{RequireColumnRef(def.goodsMarkColumn) + QStringLiteral(" = ?"), {request.mark}};
    // Adds an equality when the box belongs to the frame and holds something; an empty box
    // restricts nothing.
    auto equal = [&](bool shown, const QString &column, const QString &value) {
        if (shown && !value.isEmpty())
            where = where && SqlCondition{RequireColumnRef(column) + QStringLiteral(" = ?"), {value}};
    };
    equal(def.frame.partnerBox, def.partnerColumn, request.partner);
    equal(def.frame.codeBoxes, def.supervisionColumn, request.supervision);
    equal(def.frame.codeBoxes, def.serialColumn, request.serial);
    // The person boxes send the all code for their first item; turned into an empty text, it makes
    // the helper above skip the condition.
    auto person = [](const QString &value) { return value == kAllCode ? QString() : value; };
    equal(def.frame.personBoxes, def.handlerColumn, person(request.handler));
    equal(def.frame.personBoxes, def.makerColumn, person(request.maker));
    equal(def.frame.personBoxes, def.auditorColumn, person(request.auditor));
    // An empty open amount counts as settled. An amount below 0 meets neither condition, and with
    // both flags set the two conditions exclude each other, so the run finds no rows.
    if (def.frame.settleBoxes) {
        const QString &open = RequireColumnRef(def.openAmountColumn);
        if (request.openOnly)
            where = where && SqlCondition{open + QStringLiteral(" > 0"), {}};
        if (request.settledOnly)
            where = where && SqlCondition{QStringLiteral("(") + open + QStringLiteral(" = 0 or ") + open + QStringLiteral(" is null)"), {}};
    }
    return where;
}

namespace {

// The file kind keeps dates as text, so the first seven characters of "2024-03-15 00:00:00" give
// "2024-03", the same text that to_char makes on the server.
QString yearMonth(const Dialect &d, const QString &expr)
{
    return d.isFile() ? QStringLiteral("substr(%1,1,7)").arg(expr) : QStringLiteral("to_char(%1,'YYYY-MM')").arg(expr);
}

// Every {DAY(expr)} and {YM(expr)} of `sql` replaced by what `by` makes of it (day or month, expr).
QString replaceDateMarkers(QString sql, const std::function<QString(bool day, const QString &expr)> &by)
{
    // The expression inside a marker may be a plain or aliased column, with no brackets or spaces;
    // anything else does not match and stays in the text.
    static const QRegularExpression marker(QStringLiteral("\\{(DAY|YM)\\(([A-Za-z_][A-Za-z0-9_.]*)\\)\\}"));
    // Each pass searches again from the start because the replacement changes the length of the
    // text. The loop ends since what `by` returns holds no marker itself.
    for (;;) {
        const QRegularExpressionMatch m = marker.match(sql);
        if (!m.hasMatch())
            return sql;
        sql.replace(m.capturedStart(), m.capturedLength(), by(m.captured(1) == u"DAY", m.captured(2)));
    }
}

QString expandDateMarkers(const QString &sql, const Dialect &d)
{
    return replaceDateMarkers(sql, [&d](bool day, const QString &expr) { return day ? d.dateText(expr) : yearMonth(d, expr); });
}

// On the server a grouping by day or month groups by the date or the month's first moment and
// makes its text once per group (the text at every line cost a quarter of a year's summary by
// day): `keys` for the group by, else the texts over those keys, the same texts as the plain ones.
QString serverDateGrouping(const QString &pair, bool keys)
{
    // For {DAY(Z.RQ)} the key is cast(Z.RQ as date) and the text is to_char(cast(Z.RQ as
    // date),'YYYY-MM-DD'). The text must wrap the key exactly as the group by spells it, or the
    // server refuses the ungrouped column in the select list.
    return replaceDateMarkers(pair, [keys](bool day, const QString &expr) {
        const QString key = day ? QStringLiteral("cast(%1 as date)").arg(expr) : QStringLiteral("date_trunc('month',%1)").arg(expr);
        return keys ? key : QStringLiteral("to_char(%1,'%2')").arg(key, day ? QStringLiteral("YYYY-MM-DD") : QStringLiteral("YYYY-MM"));
    });
}

// Null means that the report declares no groupings, which callers must allow for. With groupings
// declared, an index outside the list is a missing choice of the user and is reported as such.
const ReportGrouping *groupingOf(const ReportDefinition &def, const ReportRequest &request)
{
    if (!def.hasGroupings())
        return nullptr;
    if (request.grouping < 0 || request.grouping >= def.groupings.size())
        throw ServiceError(QStringLiteral("请选择汇总方式！"));
    return &def.groupings[request.grouping];
}

} // namespace

// Fills the markers of a statement. Without a grouping the three group markers stay in the text,
// so a statement that uses them needs a report with groupings. {TABLES} and {JOIN} vanish when the
// grouping has no join of its own.
QString ExpandReportSql(const QString &sql, const Dialect &dialect, const ReportGrouping *grouping, const QString &where,
                        const ReportGroupingJoin *join)
{
    QString out = sql;
    out.replace(QStringLiteral("{TABLES}"), join ? join->tables : QString());
    out.replace(QStringLiteral("{JOIN}"), join ? join->join : QString());
    if (grouping) {
        const QString pair = grouping->codeExpr + u',' + grouping->nameExpr;
        out.replace(QStringLiteral("{GROUPCOLUMNS}"), grouping->columns.isEmpty() ? pair : grouping->columns);
        const bool server = !dialect.isFile();
        // The server's two forms have to be made here, while the day and month markers are still
        // in the pair; the general expansion at the end would turn both into the same per-line
        // text. The file kind leaves them to that expansion.
        out.replace(QStringLiteral("{GROUPBY}"), server ? serverDateGrouping(pair, true) : pair);
        out.replace(QStringLiteral("{GROUP}"), server ? serverDateGrouping(pair, false) : pair);
    }
    // The text is led by " and ", so a statement must hold a "where" with at least one condition
    // of its own in front of {WHERE}.
    out.replace(QStringLiteral("{WHERE}"), where.trimmed().isEmpty() ? QString() : QStringLiteral(" and ") + where);
    // Comes last because the grouping's expressions bring in date markers of their own, through
    // {GROUPCOLUMNS} among others.
    return expandDateMarkers(out, dialect);
}

// Picks the statement text for the database's kind and the grouping. It returns a reference to one
// of the source's own strings, and RunReport compares that address to learn which form was picked,
// so returning a copy would break the test. A missing grouping counts as one by document, and an
// empty file form falls back to `sql`.
const QString &ReportSourceSql(const ReportSource &source, const Dialect &dialect, const ReportGrouping *grouping)
{
    if (!dialect.isFile())
        return source.sql;
    const GroupingReads reads = grouping ? grouping->reads : GroupingReads::Document;
    const QString &form = reads == GroupingReads::Document ? source.fileSql
                          : reads == GroupingReads::Device ? source.fileDeviceSql
                                                           : source.sql;
    return form.isEmpty() ? source.sql : form;
}

// Decides whether the window shows a column under the request's grouping. RunReport asks it too,
// to keep the total row's label out of a column that is not on screen.
bool ReportColumnShown(const ReportDefinition &def, const ReportColumn &column, const ReportEnv &env,
                       const ReportRequest &request)
{
    if (column.hidden || (column.cost && env.hideCost))
        return false;
    if (def.hasGroupings() && column.field == def.totals.labelColumn && request.grouping >= 0 &&
        request.grouping < def.groupings.size() && def.groupings[request.grouping].dated)
        return false;
    return true;
}

// The field type chosen here steers the merging in RunReport: values are added or subtracted in
// Number columns alone, and a column of any other type is overwritten.
ResultTable MakeResultTable(const ReportDefinition &def)
{
    QList<RowSetColumn> columns;
    for (const ReportColumn &c : def.columns) {
        FieldType t = FieldType::Text;
        switch (c.type) {
        case ReportColumnType::Decimal: t = FieldType::Number; break;
        case ReportColumnType::Integer: t = FieldType::Integer; break;
        case ReportColumnType::Date:
        case ReportColumnType::DateTime: t = FieldType::DateTime; break;
        case ReportColumnType::Text: break;
        }
        columns.append({c.field, t});
    }
    return ResultTable(columns, def.keyColumns);
}

namespace {

// A cell of the result from a read value: texts as text (a date-time as "yyyy-mm-dd"), figures
// as Decimal.
QVariant resultValue(const QVariant &v, FieldType type)
{
    // An empty value stays empty instead of becoming 0 or "", which lets the merging tell "nothing
    // read" from a figure of 0.
    if (v.isNull())
        return QVariant();
    if (type == FieldType::Number)
        return QVariant::fromValue(Decimal::fromVariant(v));
    if (type == FieldType::Text && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    // Trimmed because key values pass through here as well: "01 " from one source and "01" from
    // another have to meet in the same row.
    if (type == FieldType::Text)
        return v.toString().trimmed();
    return v;
}

} // namespace

namespace {

// The helper processes a run's statement may take on the server.
constexpr int kReportHelpers = 4;

// The file kind's summary by document over a long header table: ranges of the header key "Z.ID"
// of about `perPart` headers each (at most as many as connections read side by side); one empty
// condition for a short table or none given.
QList<SqlCondition> headerParts(Connection &db, const QString &header, int perPart)
{
    if (header.isEmpty() || perPart <= 0 || db.kind() != DBKind::File)
        return {{}};
    RequirePlainName(header);
    const qint64 headers = db.scalar(QStringLiteral("select count(*) from ") + header).toLongLong();
    // With 250000 headers, 100000 per part and a width of 4 the division gives 2, so two ranges
    // are read. With 150000 headers it gives 1, and the table is read whole.
    const int count = int(std::min<qint64>(SideReadWidth(), headers / perPart));
    if (count < 2)
        return {{}};
    // The keys that start the second and later parts, found along the key's index.
    QVariantList bounds;
    // For 400000 headers in 4 parts the bounds are the keys at offsets 100000, 200000 and 300000.
    // A bound that comes back null is left out, which makes fewer and longer parts but no gap.
    for (int i = 1; i < count; ++i) {
        const QVariant bound = db.scalar(QStringLiteral("select ID from %1 order by ID limit 1 offset ?").arg(header),
                                         {headers * i / count});
        if (!bound.isNull())
            bounds << bound;
    }
    QList<SqlCondition> parts;
    // n bounds make n + 1 half-open ranges: the first has no lower end, the last no upper end, and
    // a key equal to a bound belongs to the later range. No header is counted twice or lost. The
    // statement must call its header table Z.
    for (int i = 0; i <= bounds.size(); ++i) {
        SqlCondition part;
        if (i > 0)
            part = SqlCondition{QStringLiteral("Z.ID >= ?"), {bounds[i - 1]}};
        if (i < bounds.size())
            part = part && SqlCondition{QStringLiteral("Z.ID < ?"), {bounds[i]}};
        parts << part;
    }
    return parts;
}

// A condition that reads the device's row (S.): the form without BM_SP per line cannot take it.
bool NamesTheDevice(const QString &where)
{
    // "S.LB" is found at the start or after a bracket or space, while "XS.LB" is not, because the
    // character before the S belongs to a longer name.
    static const QRegularExpression device(QStringLiteral("(^|[^A-Za-z0-9_])S\\."));
    return where.contains(device);
}

// Whether every line of `lines` names a device of BM_SP: its distinct codes walked along the
// code's index (a step per code, not per line), none missing and none empty.
bool EveryLineNamesADevice(Connection &db, const QString &lines)
{
    // The walk starts at the smallest code and each step fetches the next larger one, until min()
    // over no rows gives null: the codes A1, A1, A3 take the steps A1, A3, null. The query looks
    // for a counterexample, a line without a code or a code BM_SP lacks, so an empty line table
    // counts as complete.
    RequirePlainName(lines);
    // SQLite makes a part of a statement that reads itself recursive without the word.
    return !db.exists(QStringLiteral("select 1 from %1 where SPBM is null union all select 1 from (with C as "
                                     "(select min(SPBM) as X from %1 union all select (select min(SPBM) from %1 where SPBM > C.X) "
                                     "from C where C.X is not null) select X from C where X is not null and not exists "
                                     "(select 1 from BM_SP S where S.BM = C.X))")
                          .arg(lines));
}

} // namespace

// Runs a summary and leaves the finished rows in `table`, which must have been made for the same
// definition, as the targets are looked up among its columns by name. Refusals reach the caller as
// ServiceError with a text for the user.
void RunReport(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    if (!env.db)
        throw ServiceError(QStringLiteral("没有打开的帐套！"));
    const ReportGrouping *grouping = groupingOf(def, request);
    // The grouping is checked before the clear, so a missing choice leaves the last rows in place;
    // the refusals below come after it and leave the table empty.
    table.clear();
    const ReportGroupingJoin *join = grouping ? def.groupingJoin(request.grouping) : nullptr;
    if (join && join->needsDept && def.frame.deptBox && (request.dept.isEmpty() || request.dept == kAllCode))
        throw ServiceError(QStringLiteral("请选择[部门]！"));
    if (!def.frame.partnerRequired.isEmpty() && request.partner.isEmpty())
        throw ServiceError(def.frame.partnerRequired);
    Connection &db = *env.db;
    const SqlCondition dated = ReportWhere(def, env, request);
    SqlCondition undated;
    // The condition for undated sources is built from a copy of the definition without a date
    // column, which ReportWhere reads as no date range. Every other restriction stays the same.
    // The copy is made when some source needs it.
    if (std::any_of(def.sources.cbegin(), def.sources.cend(), [](const ReportSource &s) { return s.undated; })) {
        ReportDefinition withoutDates = def;
        withoutDates.dateColumn.clear();
        undated = ReportWhere(withoutDates, env, request);
    }
    const bool byMethod = def.frame.methodBox && !request.method.isEmpty() && request.method != kAllCode;
    RowSet &rows = table.rows();
    const bool byKind = !def.frame.kindItems.isEmpty() && !request.kind.isEmpty() && request.kind != u"全部";
    // On the server a summary's join hashes the range's headers (half a million in a year of five
    // million lines) in memory: within the server's default work memory the hash goes to disk in
    // batches, and the run grows faster than the lines. The larger memory holds for this run's
    // statements only. So do more helper processes: the joins and the sums over millions of lines
    // are the work, spread over a helper per core the server has to spare (two by default). The
    // run's statements read one moment, side by side (a summary's sales beside its returns).
    std::optional<SharedRead> roomy;
    // Beyond its settings, the presence of this object decides below that statements are queued
    // for a joint read instead of being run one after another.
    if (db.kind() == DBKind::Server)
        roomy.emplace(db, QStringList{kReportWorkMemory, QStringLiteral("max_parallel_workers_per_gather = %1").arg(kReportHelpers)});
    // The server's statements, each with the source its rows go to, read together after the loop.
    QList<SideRead> serverReads;
    // Entry i takes the rows of serverReads[i]; the two lists must grow together.
    QList<std::function<void(const SideRows &)>> serverTakes;
    for (const ReportSource &source : def.sources) {
        if (byKind && !source.kind.isEmpty() && source.kind != request.kind)
            continue;
        SqlCondition where = source.undated ? undated : dated;
        if (source.byMethod && byMethod)
            where = where && SqlCondition{RequireColumnRef(def.methodColumn) + QStringLiteral(" = ?"), {request.method}};
        const QString &chosen = ReportSourceSql(source, db.dialect(), grouping);
        // Compares addresses, not texts: true when the by-document file form itself was picked,
        // and false on the server or when an empty form fell back to `sql`.
        const bool byDocument = &chosen == &source.fileSql;
        // The form without BM_SP is taken when no condition reads the device's row and every line
        // has its device there; otherwise it would fail or return more rows. The check that
        // queries the database stands last, so it is skipped when a cheaper one already decides.
        const QString &form =
            byDocument && !source.fileKnownSql.isEmpty() && !NamesTheDevice(where.text) && EveryLineNamesADevice(db, source.fileLines)
                ? source.fileKnownSql
                : chosen;
        // For the key BM and the targets BM, MC, SL, keyPos is {0} and targetColumn holds the
        // three result columns. A -1 marks a target without a result column, or a key column this
        // source does not deliver.
        QList<int> targetColumn;
        QList<int> keyPos;   // per key column, its place among the targets
        for (const QString &t : source.targets)
            targetColumn << rows.indexOf(t);
        for (const QString &k : table.keyColumns())
            keyPos << source.targets.indexOf(k);
        // The form by document is the source's own fileSql.
        const QList<SqlCondition> parts =
            byDocument ? headerParts(db, source.fileHeader, env.fileHeadersPerPart) : QList<SqlCondition>{{}};
        // A part's sums are added: one key may come from several parts.
        const bool parted = parts.size() > 1;
        // Merges one read row into the table; `value` hides whether the row comes from an open
        // query or from rows read earlier. The two position lists are captured by copy because
        // queued statements call this after the loop turn that made them has ended. `source` may
        // be a reference, since it lives in the definition.
        auto take = [&table, &rows, &source, targetColumn, keyPos, parted](const auto &value) {
            QVariantList key;
            for (int p : keyPos)
                key << (p >= 0 ? resultValue(value(p), rows.columns()[targetColumn[p]].type) : QVariant());
            const int row = table.findOrAppend(key);
            for (int i = 0; i < targetColumn.size(); ++i) {
                const int c = targetColumn[i];
                if (c < 0 || keyPos.contains(i))
                    continue;
                const FieldType type = rows.columns()[c].type;
                const QVariant v = resultValue(value(i), type);
                SourceMode mode = i < source.targetModes.size() ? source.targetModes[i] : source.mode;
                // If key "01" brings 300 from one part and 200 from the next, setting would leave
                // 200 where 500 is right. It follows that a source may name a `fileHeader` only if
                // its figures can be added up across documents, which an average or a maximum
                // cannot.
                if (parted && mode == SourceMode::Set && type == FieldType::Number)
                    mode = SourceMode::Add;
                // Setting also writes an empty value over what an earlier source left, whereas
                // adding or subtracting an empty value leaves the cell untouched.
                if (type != FieldType::Number || mode == SourceMode::Set) {
                    rows.setValue(row, c, v);
                } else if (!v.isNull()) {
                    const Decimal d = v.value<Decimal>();
                    table.add(row, c, mode == SourceMode::Add ? d : -d);
                }
            }
        };
        auto takeRows = [take](const SideRows &partRows) {
            for (const QVariantList &row : partRows)
                take([&row](int i) { return row.value(i); });
        };
        // Nothing is read here yet: the rows arrive in the joint read after the loop. Server
        // statements always come this way, because headerParts splits on the file kind alone.
        if (!parted && roomy) {
            // Each run's statement is planned for this run's dates (no statement kept prepared:
            // after five runs the server gives one its generic plan, several times slower over a
            // year), its rows read whole.
            const QString sql = ExpandReportSql(form, db.dialect(), grouping, where.text, join);
            serverReads << SideRead{sql, where.params, ReadWhole};
            serverTakes << takeRows;
            continue;
        }
        if (!parted) {
            const QString sql = ExpandReportSql(form, db.dialect(), grouping, where.text, join);
            // Prepared afresh for each run: the server plans it for this run's dates. A statement it
            // keeps prepared gets its generic plan after five runs, several times slower over a year.
            QSqlQuery q = db.run(sql, where.params);
            while (q.next())
                take([&q](int i) { return q.value(i); });
            // Ends the read at once, so that the driver can release what the statement holds
            // before the next source runs.
            q.finish();
            continue;
        }
        QList<SideRead> reads;
        // The part's bounds are joined behind the run's conditions, so their parameters follow the
        // others in the same order as the question marks. All parts feed the same source, which is
        // why the callback ignores the part's number.
        for (const SqlCondition &part : parts) {
            const SqlCondition within = where && part;
            reads << SideRead{ExpandReportSql(form, db.dialect(), grouping, within.text, join), within.params, {}};
        }
        ReadSideBySide(db, reads, SideReadWidth(), [&](int, const SideRows &partRows) { takeRows(partRows); });
    }
    ReadSideBySide(db, serverReads, SideReadWidth(db.kind()), [&](int i, const SideRows &sourceRows) { serverTakes[i](sourceRows); });
    if (def.runHook)
        def.runHook(env, request, table);
    // The shared read is held until the hook has run, as the hook may read through the same
    // connection. The steps from here on work on rows in memory.
    roomy.reset();
    const int sort = rows.indexOf(def.sortColumn);
    // Computed columns are filled before the totals are made, because the total row sums them like
    // the columns that were read.
    for (int r = 0; r < rows.rowCount(); ++r) {
        ApplyComputedColumns(def, table, r);
        if (sort >= 0)
            rows.setValue(r, sort, 1);
    }
    if (def.totals.enabled) {
        const ReportColumn *label = def.column(def.totals.labelColumn);
        ReportTotals totals = def.totals;
        // Ratios must not be summed. Rows of 30 out of 100 and 10 out of 50 show 30 and 20
        // percent; the total row has to show 40 / 150 = 26.67, not 50.
        for (const ReportComputed &c : def.computed)
            if (!c.ratioOf.isEmpty())
                totals.skipColumns << c.field;
        const int row = table.appendTotals(totals, label && ReportColumnShown(def, *label, env, request));
        if (row >= 0) {
            // A call works out every computed column of the row again, not just the ratio. A plus
            // and minus column comes out unchanged as long as its terms are totalled too, since
            // the sum of differences equals the difference of the sums.
            for (const ReportComputed &c : def.computed)
                if (!c.ratioOf.isEmpty())
                    ApplyComputedColumns(def, table, row);
            if (sort >= 0)
                rows.setValue(row, sort, 0);
        }
    }
    // The key order puts a total row without a code first, one with "合计" as its code last.
    table.sortByKey();
    if (!def.resultOrder.isEmpty())
        table.orderBy(def.resultOrder);
    // Ranking comes after the other orders because it rearranges the rows once more. A negative
    // choice in the request stands for the report's default.
    if (def.hasRankings())
        ApplyReportRanking(def, request.ranking < 0 ? def.defaultRanking : request.ranking, table);
}

// Works through the columns in declared order, so a column may build on one declared before it but
// not on a later one.
void ApplyComputedColumns(const ReportDefinition &def, ResultTable &table, int row)
{
    RowSet &rows = table.rows();
    // A column the table lacks counts as 0, just as an empty cell does.
    auto figure = [&](const QString &column) {
        const int c = rows.indexOf(column);
        return c < 0 ? Decimal() : Decimal::fromVariant(rows.value(row, c));
    };
    for (const ReportComputed &c : def.computed) {
        const int target = rows.indexOf(c.field);
        if (target < 0)
            continue;
        if (!c.ratioOf.isEmpty()) {
            // Testing for above 0 also keeps the division from meeting a zero. For example 12.5
            // over 80 gives 15.625, which is kept as 15.63.
            const Decimal over = figure(c.ratioOver);
            rows.setValue(row, target,
                          over > Decimal() ? QVariant::fromValue(RoundAddingHalf(figure(c.ratioOf) / over * 100, 2))
                                           : QVariant());
            continue;
        }
        Decimal value;
        for (const QString &p : c.plus)
            value += figure(p);
        for (const QString &m : c.minus)
            value -= figure(m);
        rows.setValue(row, target, QVariant::fromValue(value));
    }
}

// An index outside the rankings leaves the order as it is. A negative index therefore does not
// mean the default here; RunReport replaces it before calling.
void ApplyReportRanking(const ReportDefinition &def, int ranking, ResultTable &table)
{
    if (ranking < 0 || ranking >= def.rankings.size())
        return;
    table.applyRanking(def.rankings[ranking].valueColumn, def.rankColumn, def.sortColumn);
}

namespace {

// "X.COL as NAME" and "X.COL" (also negated) of a select list: NAME or COL → X.COL.
QHash<QString, QString> selectColumns(const QString &sql)
{
    QHash<QString, QString> out;
    // Takes the text between the leading "select" and the first "from" after it, across line
    // breaks. A statement that starts otherwise yields no names.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression item(QStringLiteral("^-?\\s*([A-Za-z][A-Za-z0-9_]*\\.([A-Za-z_][A-Za-z0-9_]*))"
                                                        "(?:\\s+as\\s+([A-Za-z_][A-Za-z0-9_]*))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = select.match(sql);
    if (!m.hasMatch())
        return out;
    // Splitting at every comma also cuts through function calls: "coalesce(M.SL,0) as SL" falls
    // into two pieces that do not match, so that name has to come from the definition's
    // `conditionColumns`.
    for (const QString &piece : m.captured(1).split(u',')) {
        const QRegularExpressionMatch i = item.match(piece.trimmed());
        // Names are kept in upper case, and the lookup raises its field likewise, so the case in
        // the statement does not matter. "M.SL as JE" is filed under JE, a bare "M.SL" under SL.
        if (i.hasMatch())
            out.insert((i.captured(3).isEmpty() ? i.captured(2) : i.captured(3)).toUpper(), i.captured(1));
    }
    return out;
}

} // namespace

// Rewrites the saved conditions from result column names to this part's own columns and combines
// them. `refused`, which may be null, receives the number of conditions that could not be carried
// over or combined.
SqlCondition ListPartCondition(const ReportDefinition &def, const ReportListPart &part, const QList<ConditionItem> &items,
                               const QList<SavedCondition> &rows, int *refused)
{
    QHash<QString, QString> names = selectColumns(part.sql);
    // Inserted after the select list's names, so an entry of the definition replaces one found
    // there.
    for (const auto &[field, column] : def.conditionColumns)
        names.insert(field.toUpper(), column);
    QList<ConditionItem> mapped;
    QList<SavedCondition> kept;
    int bad = 0;
    for (const SavedCondition &row : rows) {
        const ConditionItem *item = nullptr;
        for (const ConditionItem &i : items)
            if (i.xm == row.xm)
                item = &i;
        const QString column = item ? names.value(item->zd.toUpper()) : QString();
        // An unknown item leaves `column` empty, and the first test then keeps the null item from
        // being read. The second makes sure that there is a leading field name to replace.
        if (column.isEmpty() || !row.z2.startsWith(item->zd)) {
            ++bad;
            continue;
        }
        ConditionItem m = *item;
        m.zd = column;
        mapped << m;
        SavedCondition r = row;
        // Exchanges just the leading name: with the field BZ and the column M.BZ, a text starting
        // "BZ =" now starts "M.BZ =", and whatever follows is kept as it stands.
        r.z2 = column + row.z2.mid(item->zd.size());
        kept << r;
    }
    int notCombined = 0;
    const SqlCondition out = CombineConditions(mapped, kept, &notCombined);
    if (refused)
        *refused = bad + notCombined;
    return out;
}

// Makes the statement of a list without reading its rows. The definition's hook comes first, then
// the joined parts, then the first source; later sources are not used for a list.
ReportStatement ListStatement(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request)
{
    if (def.statementHook && env.db) {
        ReportStatement out = def.statementHook(env, request);
        if (out.defaultOrder.isEmpty())
            out.defaultOrder = def.listOrder;
        return out;
    }
    if ((def.sources.isEmpty() && def.listParts.isEmpty()) || !env.db)
        throw ServiceError(QStringLiteral("报表没有查询！"));
    const ReportGrouping *grouping = groupingOf(def, request);
    const ReportGroupingJoin *join = grouping ? def.groupingJoin(request.grouping) : nullptr;
    ReportStatement out;
    out.defaultOrder = def.listOrder;
    if (def.listParts.isEmpty()) {
        const SqlCondition where = ReportWhere(def, env, request);
        out.sql = ExpandReportSql(ReportSourceSql(def.sources.first(), env.db->dialect(), grouping), env.db->dialect(), grouping,
                                  where.text, join);
        out.params = where.params;
        return out;
    }
    // A row some part cannot name is left out of every part, so the parts stay alike.
    ReportRequest shared = request;
    // The ready-made condition speaks of result column names, so it is taken out of the shared
    // part and rebuilt from its single rows for each statement.
    shared.condition = {};
    const SqlCondition common = ReportWhere(def, env, shared);
    QList<SavedCondition> rows;
    // Each row is tried alone against every part, so a refusal can be pinned on that row and the
    // others are kept.
    for (const SavedCondition &row : request.conditionRows) {
        bool everywhere = true;
        for (const ReportListPart &part : def.listParts) {
            int refused = 0;
            ListPartCondition(def, part, request.conditionItems, {row}, &refused);
            everywhere = everywhere && refused == 0;
        }
        if (everywhere)
            rows << row;
    }
    QStringList parts;
    for (const ReportListPart &part : def.listParts) {
        const SqlCondition where = common && ListPartCondition(def, part, request.conditionItems, rows).bracketed();
        parts << ExpandReportSql(part.sql, env.db->dialect(), grouping, where.text, join);
        // The flat list serves the whole union, in the order of its parts; the list per part
        // serves reads that run or limit each part by itself.
        out.params << where.params;
        out.partParams << where.params;
    }
    out.sql = parts.join(QStringLiteral(" union all "));
    if (parts.size() > 1) {
        out.parts = parts;
        // Reads no rows, just the column names. The first part is enough because a union takes its
        // names from its first select.
        const RowSet shape = env.db->select(QStringLiteral("select * from (") + parts.first() + QStringLiteral(") X limit 0"),
                                            out.partParams.first());
        for (const RowSetColumn &c : shape.columns())
            out.columns << c.name;
    }
    return out;
}

// Reads one slice of a list, `limit` rows after skipping `offset`. An order column that is not
// among the allowed ones is ignored, and the statement's default order or else the key applies.
RowSet FetchStatementRows(Connection &db, const ReportStatement &statement, const QStringList &allowedColumns,
                          const QString &orderColumn, bool descending, const QString &keyColumn, int offset, int limit)
{
    QString order = RequirePlainName(keyColumn);
    bool chosen = false;
    for (const QString &c : allowedColumns)
        if (c.compare(orderColumn, Qt::CaseInsensitive) == 0) {
            order = RequirePlainName(c);
            chosen = true;
        }
    // The order of the slice on the columns of an alias, or (`byPosition`) by their places among
    // the union's columns, since a later part names its columns its own way.
    bool positioned = true;
    auto orderOn = [&](const QString &alias, bool byPosition) {
        auto ref = [&](const QString &column) {
            if (!byPosition)
                return alias + u'.' + RequirePlainName(column);
            qsizetype at = -1;
            for (qsizetype i = 0; i < statement.columns.size() && at < 0; ++i)
                if (statement.columns[i].compare(column, Qt::CaseInsensitive) == 0)
                    at = i;
            // One column that cannot be placed is enough to give up the limited parts; the
            // position 0 returned for it is then not used, and the whole union is ordered by name.
            positioned = positioned && at >= 0;
            return QString::number(at + 1);
        };
        QStringList by;
        if (!chosen && !statement.defaultOrder.isEmpty()) {
            // An entry may carry its direction: "RQ desc" is split into the column and the
            // direction, so that the name check sees the bare name.
            for (const QString &c : statement.defaultOrder) {
                const bool down = c.endsWith(QStringLiteral(" desc"));
                by << ref(down ? c.chopped(5) : c) + (down ? QStringLiteral(" desc") : QString());
            }
        } else {
            by << ref(order) + (descending ? QStringLiteral(" desc") : QString());
        }
        // The key settles ties. Without it rows with equal values could change places between two
        // reads, and a row could show up in two slices or in none. It is left out when the rows
        // are already ordered by the key alone.
        if (order.compare(keyColumn, Qt::CaseInsensitive) != 0 || (!chosen && !statement.defaultOrder.isEmpty()))
            by << ref(keyColumn);
        return by.join(QStringLiteral(", "));
    };
    QVariantList params;
    QString source = statement.sql;
    // Must be worked out before the test below, because building this order is what sets
    // `positioned`.
    const QString partOrder = statement.parts.isEmpty() ? QString() : orderOn(QString(), true);
    if (!statement.parts.isEmpty() && statement.parts.size() == statement.partParams.size() && positioned) {
        // The slice lies within the first offset + limit rows of each part in the same order, so
        // each part stops there and the union never holds more.
        QStringList heads;
        // For offset 200 and limit 100 each part delivers at most its first 300 rows. Two parts
        // give up to 600, which the outer statement orders again before it skips 200.
        for (int i = 0; i < statement.parts.size(); ++i) {
            // The ordered and limited select is wrapped once more because SQLite does not accept
            // "order by" and "limit" directly on a member of a union.
            heads << QStringLiteral("select * from (select * from (") + statement.parts[i] + QStringLiteral(") X order by ") +
                         partOrder + QStringLiteral(" limit ?) P") + QString::number(i);
            params << statement.partParams[i] << offset + limit;
        }
        source = heads.join(QStringLiteral(" union all "));
    } else {
        params = statement.params;
    }
    const QString sql = QStringLiteral("select * from (") + source + QStringLiteral(") Q order by ") + orderOn(QStringLiteral("Q"), false) +
                        QStringLiteral(" limit ? offset ?");
    params << limit << offset;
    return db.select(sql, params);
}

QStringList LineBatches(Connection &db, const QString &lineTable, const QString &goods)
{
    const RowSet rows = db.select(QStringLiteral("select distinct SCPH from ") + RequirePlainName(lineTable) +
                                      QStringLiteral(" where SPBM = ? and SCPH is not null and SCPH <> '' order by SCPH"),
                                  {goods});
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, u"SCPH");
    return out;
}

QStringList SoldBatches(Connection &db, const QString &goods)
{
    return LineBatches(db, QStringLiteral("XSD_MX"), goods);
}

// Counting part by part gives the same number as counting the union, since "union all" keeps
// duplicates. The parts are used under the condition that each has its own parameters; otherwise
// the whole statement is counted.
int CountStatementRows(Connection &db, const ReportStatement &statement)
{
    if (!statement.parts.isEmpty() && statement.parts.size() == statement.partParams.size()) {
        int count = 0;
        for (int i = 0; i < statement.parts.size(); ++i)
            count += db.scalar(QStringLiteral("select count(*) from (") + statement.parts[i] + QStringLiteral(") X"),
                               statement.partParams[i])
                         .toInt();
        return count;
    }
    return db.scalar(QStringLiteral("select count(*) from (") + statement.sql + QStringLiteral(") Q"), statement.params)
        .toInt();
}

// Looks for a row with SH = "T" dated within the year, for 2024 from 2024-01-01 up to but not
// including 2025-01-01. If there is one, the range starts with the year; if not, it starts in
// 1899, so that everything before the year is taken in too.
QDate ReportOpeningStart(Connection &db, const QString &openingTable, int year)
{
    const QString table = RequirePlainName(openingTable);
    const bool opened = db.exists(QStringLiteral("select 1 from ") + table +
                                      QStringLiteral(" where SH = ? and RQ >= ? and RQ < ?"),
                                  {QStringLiteral("T"), QDateTime(QDate(year, 1, 1), QTime(0, 0)),
                                   QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))});
    return opened ? QDate(year, 1, 1) : QDate(1899, 1, 1);
}

} // namespace meddesk

namespace meddesk {

// Answers the variables the report declares; an invalid value tells the caller that the name has
// no value here. The fixed names are tested before the boxes, so a box of the same name cannot
// replace them.
QVariant ReportVariable(const ReportDefinition &def, const QString &name, const ReportRunTexts &texts)
{
    if (!def.printVariables.contains(name))
        return QVariant();
    if (name == u"起始日期")
        return texts.from;
    if (name == u"截止日期")
        return texts.to;
    if (name == u"名称")
        return texts.grouping;
    if (name == u"部门")
        return texts.dept.trimmed();
    if (texts.boxes.contains(name))
        return texts.boxes.value(name);
    return QVariant();
}

QStringList ReportCostColumns(const ReportDefinition &def, const ReportEnv &env)
{
    QStringList out;
    if (!env.hideCost)
        return out;
    // The brackets make whole names match: "[JE]" is not found in "[DHJE][DHSE]", while a bare
    // "JE" would be.
    for (const ReportColumn &c : def.columns)
        if (c.cost || def.frame.extraCostColumns.contains(u'[' + c.field + u']', Qt::CaseInsensitive))
            out << c.field;
    return out;
}

// Leaves the cost columns out of the copy entirely instead of blanking them, so neither their
// names nor their figures reach the print. With nothing to hide the rows are returned unchanged.
RowSet ReportPrintRows(const ReportDefinition &def, const ReportEnv &env, const RowSet &rows)
{
    const QStringList hidden = ReportCostColumns(def, env);
    if (hidden.isEmpty())
        return rows;
    QList<RowSetColumn> columns;
    QList<int> kept;
    for (int c = 0; c < rows.columnCount(); ++c) {
        if (hidden.contains(rows.columns()[c].name, Qt::CaseInsensitive))
            continue;
        columns << rows.columns()[c];
        kept << c;
    }
    RowSet out(columns);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QList<QVariant> values;
        for (int c : kept)
            values << rows.value(r, c);
        out.appendRow(values);
    }
    return out;
}

// The item "部门" gives "部门编码"; a date grouping uses its item as it is, because its code column
// shows the date itself.
QString GroupingCodeCaption(const ReportGrouping &grouping)
{
    return grouping.dated ? grouping.item : grouping.item + QStringLiteral("编码");
}

QString GroupingNameCaption(const ReportGrouping &grouping)
{
    return grouping.item + QStringLiteral("名称");
}

RowSet OpenReportCategoryList(Connection &db)
{
    // Ordering by BM puts a code directly after the one it begins with ("01", "0101", "02"), in
    // keeping with the prefix match that ReportWhere uses for a chosen category.
    RowSet rows = db.select(QStringLiteral("select BM, MC, CC from BM_SPLB where QY_FLAG = ? order by BM"),
                            {QStringLiteral("T")});
    IndentByLevel(rows, true);
    return rows;
}

} // namespace meddesk
