/*
 * Fills the employee, department and warehouse pick lists, turns period shortcuts into date
 * ranges, and offers small table lookups and file helpers. The list functions run a select, adjust
 * the rows in memory and return them; the optional "%" row is put in last, so that earlier steps
 * see only real rows. The lookups bind their values as parameters, while table and column names,
 * which cannot be bound, pass through RequirePlainName. Opening the department list may also fill
 * in UserDept of the login context.
 */
#include "services/ListRoutines.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/LikeText.h"
#include "services/PagedList.h"
#include "sql/Connection.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace meddesk {

namespace {

// Builds a new set with the same columns, the "%" row first and the old rows copied after it.
// Columns other than BM and the given names are left unset in that first row.
void putAllFirst(RowSet &rows, const QStringList &nameColumns)
{
    RowSet out(rows.columns());
    const int r = out.appendRow();
    out.setValue(r, u"BM", kAllCode);
    for (const QString &c : nameColumns)
        out.setValue(r, c, kAllName);
    for (int i = 0; i < rows.rowCount(); ++i)
        out.appendRow(rows.row(i));
    rows = out;
}

} // namespace

RowSet OpenEmployeeList(Connection &db, const LoginContext &ctx, const QString &dept, const QString &posts, bool all)
{
    QString sql = QStringLiteral("select BM, MC from BM_YG where QY_FLAG = 'T'");
    // Each "?" added to the text below needs its value appended here in the same order.
    QVariantList params;
    if (ctx.LimitEmployeeByDept && !dept.isEmpty() && dept != kAllCode) {
        sql += QStringLiteral(" and BMBM like ?") + kLikeEscapeClause;
        params << PrefixPattern(dept);
    }
    if (ctx.LimitEmployeeByPost) {
        QStringList clauses;
        for (const QString &p : posts.split(u',', Qt::SkipEmptyParts)) {
            clauses << QStringLiteral("GW like ?") + kLikeEscapeClause;
            params << ContainsPattern(p.trimmed());
        }
        // The brackets keep the "or" list from loosening the conditions before it. With no posts
        // there is no clause, as "()" is not valid SQL.
        if (!clauses.isEmpty())
            sql += QStringLiteral(" and (") + clauses.join(QStringLiteral(" or ")) + u')';
    }
    sql += QStringLiteral(" order by BMBM, BM");
    RowSet rows = db.select(sql, params);
    if (all)
        putAllFirst(rows, {QStringLiteral("MC")});
    return rows;
}

// The blanks go into the MC value itself, so a second call on the same rows would indent them
// again. Level 2 with width 4 gives 8 blanks; a negative CC counts as 0.
void IndentByLevel(RowSet &rows, bool all, int width)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int level = static_cast<int>(rows.integer(r, u"CC"));
        rows.setValue(r, u"MC", QString(width * std::max(0, level), u' ') + rows.text(r, u"MC"));
    }
    if (all)
        putAllFirst(rows, rows.hasColumn(u"MZ") ? QStringList{QStringLiteral("MC"), QStringLiteral("MZ")}
                                                 : QStringList{QStringLiteral("MC")});
}

RowSet OpenDepartmentList(Connection &db, LoginContext &ctx, bool withoutSections, bool userScope, bool all)
{
    // MC is read a second time as MZ, which keeps the name without indentation.
    QString sql = QStringLiteral("select BM, MC, CC, FL, LX, XZ, MC as MZ from BM_BM where QY_FLAG = 'T'");
    // A null LX needs its own test: null <> '科室' is not true in SQL, so the row would drop out.
    if (withoutSections)
        sql += QStringLiteral(" and (LX is null or LX <> '科室')");
    if (userScope)
        sql += DeptScopeSql(ctx, QStringLiteral("BM"), QStringLiteral("and"));
    sql += QStringLiteral(" order by BM");
    RowSet rows = db.select(sql);
    // Must run before IndentByLevel, which with `all` puts "%" in row 0; that would then become
    // the user's department.
    if (ctx.UserDept.isEmpty() && !rows.isEmpty())
        ctx.UserDept = rows.text(0, u"BM");
    IndentByLevel(rows, all);
    return rows;
}

RowSet OpenWarehouseList(Connection &db, const QString &dept, bool all)
{
    RowSet rows = db.select(QStringLiteral("select BM, MC from BM_CK where BMBM = ? and QY_FLAG = 'T' order by BM"), {dept});
    // The default row exists only in the returned set and is not saved: department 02 gets code
    // 0201.
    if (rows.isEmpty()) {
        const int r = rows.appendRow();
        rows.setValue(r, u"BM", dept + QStringLiteral("01"));
        rows.setValue(r, u"MC", QStringLiteral("默认仓库"));
    }
    if (all)
        putAllFirst(rows, {QStringLiteral("MC")});
    return rows;
}

// The texts must match those compared in ApplyPeriod. The first entry is only a prompt, for which
// ApplyPeriod returns false.
QStringList PeriodItems()
{
    return {QStringLiteral("时段选择"), QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("前天"),
            QStringLiteral("本周"), QStringLiteral("上周"), QStringLiteral("本月"), QStringLiteral("上月"),
            QStringLiteral("上旬"), QStringLiteral("中旬"), QStringLiteral("下旬"), QStringLiteral("近七天"),
            QStringLiteral("近一个月"), QStringLiteral("今年"), QStringLiteral("去年")};
}

// Both ends of a range are included. The current week, month and year stop at the working date,
// while the ten-day spans run in full even if they lie ahead. An unknown text leaves `out` as it
// was.
bool ApplyPeriod(const QString &period, const QDate &w, Period &out)
{
    const QDate first(w.year(), w.month(), 1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On Wednesday the 15th, 1 - 3 = -2 days
    // gives the 13th, so last week is the 6th to the 12th.
    const QDate monday = w.addDays(1 - w.dayOfWeek());
    if (period == u"今天")
        out = {w, w};
    else if (period == u"昨天")
        out = {w.addDays(-1), w.addDays(-1)};
    else if (period == u"前天")
        out = {w.addDays(-2), w.addDays(-2)};
    else if (period == u"本周")
        out = {monday, w};
    else if (period == u"上周")
        out = {monday.addDays(-7), monday.addDays(-1)};
    else if (period == u"本月")
        out = {first, w};
    else if (period == u"上月")
        out = {first.addMonths(-1), first.addDays(-1)};
    else if (period == u"上旬")
        out = {first, first.addDays(9)};
    else if (period == u"中旬")
        out = {first.addDays(10), first.addDays(19)};
    else if (period == u"下旬")
        out = {first.addDays(20), QDate(w.year(), w.month(), w.daysInMonth())};
    else if (period == u"近七天")
        out = {w.addDays(-7), w};
    else if (period == u"近一个月")
        out = {w.addDays(-30), w};
    else if (period == u"今年")
        out = {QDate(w.year(), 1, 1), w};
    else if (period == u"去年")
        out = {QDate(w.year() - 1, 1, 1), QDate(w.year() - 1, 12, 31)};
    else
        return false;
    return true;
}

// A failure of the name check or the query ends as an empty text, the same answer as for a null
// code; LookupValue lets such exceptions through.
QString LookupName(Connection &db, const QString &table, const QString &code)
{
    if (code.isNull())
        return {};
    try {
        return db.scalar(QStringLiteral("select MC from %1 where BM = ?").arg(RequirePlainName(table)), {code}).toString();
    } catch (const std::exception &) {
        return {};
    }
}

QVariant LookupValue(Connection &db, const QString &table, const QString &column, const QString &keyColumn,
                     const QVariant &keyValue)
{
    return db.scalar(QStringLiteral("select %1 from %2 where %3 = ?")
                         .arg(RequirePlainName(column), RequirePlainName(table), RequirePlainName(keyColumn)),
                     {keyValue});
}

bool RecordExists(Connection &db, const QString &table, const QString &column, const QVariant &value)
{
    return db.exists(QStringLiteral("select 1 from %1 where %2 = ?").arg(RequirePlainName(table), RequirePlainName(column)),
                     {value});
}

bool CodeExists(Connection &db, const QString &table, const QString &code)
{
    if (!RecordExists(db, table, QStringLiteral("BM"), code))
        return false;
    ShowMessageBox(QStringLiteral("该编码已存在!"), kPromptCaptionColon, mb::Warning);
    return true;
}

// The "%" is added after escaping so that it stays a wildcard. An empty text matches every
// non-null KMMC, and the row with the lowest ID answers.
QString AccountCodeByName(Connection &db, const QString &text)
{
    return db.scalar(QStringLiteral("select KMBM from GG_KM where KMMC like ?") + kLikeEscapeClause
                         + QStringLiteral(" order by ID") + db.dialect().limit(1),
                     {u'%' + EscapeLike(text)})
        .toString();
}

QStringList DistinctItems(Connection &db, const QString &table, const QString &column, bool all)
{
    const QString c = RequirePlainName(column);
    const RowSet rows =
        db.select(QStringLiteral("select distinct %1 as V from %2 where %1 is not null and %1 <> '' order by %1")
                      .arg(c, RequirePlainName(table)));
    QStringList out;
    if (all)
        out << kAllName;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, u"V");
    return out;
}

QDateTime GetFileTime(const QString &path, FileTimeKind kind)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QDateTime t;
    switch (kind) {
    // A file system that keeps no creation time gives an invalid birthTime; the metadata change
    // time is used then.
    case FileTimeKind::Created: t = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime(); break;
    case FileTimeKind::Written: t = info.lastModified(); break;
    case FileTimeKind::Accessed: t = info.lastRead(); break;
    }
    t = t.toLocalTime();
    // Two-second precision, as the file times the windows compare.
    const qint64 secs = t.toSecsSinceEpoch();
    // Rounds down to even seconds, 101 to 100, and drops the milliseconds.
    return QDateTime::fromSecsSinceEpoch(secs - (secs % 2));
}

// False means either that the target was there already and was left alone, or that the copy
// failed.
bool CopyFileIfMissing(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        return false;
    return QFile::copy(source, target);
}

} // namespace meddesk
