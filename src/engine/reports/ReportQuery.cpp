#include "reports/ReportQuery.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace meddesk {

ReportEnv ReportEnvFromLogin(Connection *db, const LoginContext &login)
{
    ReportEnv env;
    env.db = db;
    env.userCode = login.UserCode;
    env.administrator = IsAdministrator(login);
    bool ok = false;
    const QStringList codes = RightItems(login.UserQX_BM, &ok);
    if (ok)
        env.deptScope = codes;
    env.hideCost = env.administrator ? false : login.HideCost;
    env.maySeeAllGoods = !IsRightDenied(login, QStringLiteral("SEE_ALL_SP"), RightNotice::Silent);
    env.workingDate = login.WorkingDate.isValid() ? login.WorkingDate : QDate::currentDate();
    return env;
}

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
    return {column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ?"),
            {QDateTime(from, QTime(0, 0)), QDateTime(to, end)}};
}

SqlCondition PrefixRangeCondition(const QString &column, const QString &prefix)
{
    RequireColumnRef(column);
    if (prefix.isEmpty())
        return {};
    QString upper = prefix;
    upper[upper.size() - 1] = QChar(upper.at(upper.size() - 1).unicode() + 1);
    return {column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" < ?"), {prefix, upper}};
}

SqlCondition DeptCondition(const QString &column, const QString &dept, const ReportEnv &env)
{
    if (!dept.isEmpty() && dept != u"%")
        return PrefixRangeCondition(column, dept);
    RequireColumnRef(column);
    if (env.administrator)
        return {};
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

SqlCondition GoodsMarkCondition(const QString &column, const ReportEnv &env)
{
    if (column.isEmpty() || env.maySeeAllGoods)
        return {};
    RequireColumnRef(column);
    return {QStringLiteral("(") + column + QStringLiteral(" is null or ") + column + QStringLiteral(" <> ?)"),
            {QStringLiteral("*")}};
}

SqlCondition ReportWhere(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request)
{
    SqlCondition where;
    if (!request.condition.isEmpty())
        where = request.condition.bracketed();
    if (!def.dateColumn.isEmpty())
        where = where && DateRangeCondition(def.dateColumn, request.from, request.to, def.dateMode);
    if (def.frame.deptBox && !def.deptColumn.isEmpty())
        where = where && DeptCondition(def.deptColumn, request.dept, env);
    if (def.frame.categoryBox && !request.category.isEmpty() && request.category != u"%")
        where = where && PrefixRangeCondition(def.categoryColumn, request.category);
    where = where && GoodsMarkCondition(def.goodsMarkColumn, env);
    return where;
}

namespace {

QString yearMonth(const Dialect &d, const QString &expr)
{
    return d.isFile() ? QStringLiteral("substr(%1,1,7)").arg(expr) : QStringLiteral("to_char(%1,'YYYY-MM')").arg(expr);
}

QString expandDateMarkers(QString sql, const Dialect &d)
{
    static const QRegularExpression marker(QStringLiteral("\\{(DAY|YM)\\(([A-Za-z_][A-Za-z0-9_.]*)\\)\\}"));
    for (;;) {
        const QRegularExpressionMatch m = marker.match(sql);
        if (!m.hasMatch())
            return sql;
        const QString expr = m.captured(2);
        sql.replace(m.capturedStart(), m.capturedLength(), m.captured(1) == u"DAY" ? d.dateText(expr) : yearMonth(d, expr));
    }
}

const ReportGrouping *groupingOf(const ReportDefinition &def, const ReportRequest &request)
{
    if (!def.hasGroupings())
        return nullptr;
    if (request.grouping < 0 || request.grouping >= def.groupings.size())
        throw ServiceError(QStringLiteral("请选择汇总方式！"));
    return &def.groupings[request.grouping];
}

} // namespace

QString ExpandReportSql(const QString &sql, const Dialect &dialect, const ReportGrouping *grouping, const QString &where)
{
    QString out = sql;
    if (grouping) {
        const QString pair = grouping->codeExpr + u',' + grouping->nameExpr;
        out.replace(QStringLiteral("{GROUPBY}"), pair);
        out.replace(QStringLiteral("{GROUP}"), pair);
    }
    out.replace(QStringLiteral("{WHERE}"), where.trimmed().isEmpty() ? QString() : QStringLiteral(" and ") + where);
    return expandDateMarkers(out, dialect);
}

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
    if (v.isNull())
        return QVariant();
    if (type == FieldType::Number)
        return QVariant::fromValue(Decimal::fromVariant(v));
    if (type == FieldType::Text && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (type == FieldType::Text)
        return v.toString().trimmed();
    return v;
}

} // namespace

void RunReport(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    if (!env.db)
        throw ServiceError(QStringLiteral("没有打开的帐套！"));
    const ReportGrouping *grouping = groupingOf(def, request);
    table.clear();
    Connection &db = *env.db;
    const SqlCondition where = ReportWhere(def, env, request);
    RowSet &rows = table.rows();
    for (const ReportSource &source : def.sources) {
        const QString sql = ExpandReportSql(source.sql, db.dialect(), grouping, where.text);
        QList<int> targetColumn;
        QList<int> keyPos;   // per key column, its place among the targets
        for (const QString &t : source.targets)
            targetColumn << rows.indexOf(t);
        for (const QString &k : table.keyColumns())
            keyPos << source.targets.indexOf(k);
        QSqlQuery &q = db.query(sql, where.params);
        while (q.next()) {
            QVariantList key;
            for (int p : keyPos)
                key << (p >= 0 ? resultValue(q.value(p), rows.columns()[targetColumn[p]].type) : QVariant());
            const int row = table.findOrAppend(key);
            for (int i = 0; i < targetColumn.size(); ++i) {
                const int c = targetColumn[i];
                if (c < 0 || keyPos.contains(i))
                    continue;
                const FieldType type = rows.columns()[c].type;
                const QVariant v = resultValue(q.value(i), type);
                if (type != FieldType::Number || source.mode == SourceMode::Set) {
                    rows.setValue(row, c, v);
                } else if (!v.isNull()) {
                    const Decimal d = v.value<Decimal>();
                    table.add(row, c, source.mode == SourceMode::Add ? d : -d);
                }
            }
        }
        q.finish();
    }
    if (def.runHook)
        def.runHook(env, request, table);
    if (def.totals.enabled) {
        const ReportColumn *label = def.column(def.totals.labelColumn);
        table.appendTotals(def.totals, label && ReportColumnShown(def, *label, env, request));
    }
    // The key order puts a total row without a code first, one with "合计" as its code last.
    table.sortByKey();
}

ReportStatement ListStatement(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request)
{
    if (def.sources.isEmpty() || !env.db)
        throw ServiceError(QStringLiteral("报表没有查询！"));
    const SqlCondition where = ReportWhere(def, env, request);
    return {ExpandReportSql(def.sources.first().sql, env.db->dialect(), groupingOf(def, request), where.text),
            where.params};
}

RowSet FetchStatementRows(Connection &db, const ReportStatement &statement, const QStringList &allowedColumns,
                          const QString &orderColumn, bool descending, const QString &keyColumn, int offset, int limit)
{
    QString order = RequirePlainName(keyColumn);
    for (const QString &c : allowedColumns)
        if (c.compare(orderColumn, Qt::CaseInsensitive) == 0)
            order = RequirePlainName(c);
    QString sql = QStringLiteral("select * from (") + statement.sql + QStringLiteral(") Q order by Q.") + order +
                  (descending ? QStringLiteral(" desc") : QString());
    if (order.compare(keyColumn, Qt::CaseInsensitive) != 0)
        sql += QStringLiteral(", Q.") + RequirePlainName(keyColumn);
    sql += QStringLiteral(" limit ? offset ?");
    QVariantList params = statement.params;
    params << limit << offset;
    return db.select(sql, params);
}

int CountStatementRows(Connection &db, const ReportStatement &statement)
{
    return db.scalar(QStringLiteral("select count(*) from (") + statement.sql + QStringLiteral(") Q"), statement.params)
        .toInt();
}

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
    return QVariant();
}

QStringList ReportCostColumns(const ReportDefinition &def, const ReportEnv &env)
{
    QStringList out;
    if (!env.hideCost)
        return out;
    for (const ReportColumn &c : def.columns)
        if (c.cost || def.frame.extraCostColumns.contains(u'[' + c.field + u']', Qt::CaseInsensitive))
            out << c.field;
    return out;
}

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
    RowSet rows = db.select(QStringLiteral("select BM, MC, CC from BM_SPLB where QY_FLAG = ? order by BM"),
                            {QStringLiteral("T")});
    IndentByLevel(rows, true);
    return rows;
}

} // namespace meddesk
