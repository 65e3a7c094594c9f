/*
 * Turns a user's search input into condition rows that can be stored, and those rows back into one
 * SQL condition with bound values. LoadConditionItems or ItemsForResultColumns supply the items,
 * ConditionListEntries fills their drop-down lists, and MakeConditions writes an input as text
 * such as "SL<5". CombineConditions takes that text apart again and rebuilds each clause from the
 * item's own column, a known operator and a placeholder, so the stored text itself is not run as
 * SQL. LoadSavedConditions and StoreConditions keep the rows per user and report in between.
 * MakeConditions and CombineConditions share a text format and must change together.
 */
#include "services/Conditions.h"

#include "base/DateText.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/LikeText.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QRegularExpression>

namespace meddesk {

namespace {

// Quotes inside the text are doubled, so O'Neil becomes 'O''Neil' and unquote() can tell them from
// the closing quote.
QString quoted(const QString &text)
{
    QString t = text;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Undoes quoted(); false when the text is not one quoted literal.
bool unquote(const QString &literal, QString &out)
{
    if (literal.size() < 2 || !literal.startsWith(u'\'') || !literal.endsWith(u'\''))
        return false;
    const QString inner = literal.mid(1, literal.size() - 2);
    out.clear();
    for (int i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\'') {
            // A single quote inside means the literal ended early: 'a' or 'b' begins and ends with
            // a quote but is refused here. On false, the output may already hold part of the text.
            if (i + 1 >= inner.size() || inner[i + 1] != u'\'')
                return false;
            ++i;
        }
        out += inner[i];
    }
    return true;
}

// Accepts "-12" and "0.50", but not ".5", "+3" or "1e5". MakeConditions and CombineConditions both
// use this test, so a number accepted on entry is accepted again when read back.
bool isNumberText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return re.match(text).hasMatch();
}

// The end of a range is the last second of its day, so that documents of the closing day are
// included.
QString dateTimeText(const QDate &d, bool end)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + (end ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"));
}

} // namespace

// The column is joined into the SQL text and cannot be bound, which is why its form is checked:
// "K.RQ" passes, "a.b.c" or a name with blanks does not.
bool IsConditionColumn(const QString &zd)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(zd).hasMatch();
}

QList<ConditionItem> LoadConditionItems(Connection &db, const QString &reportCode)
{
    const QString code = reportCode.isEmpty() ? kPublicReport : reportCode;
    const RowSet rows = db.select(QStringLiteral("select BB, XH, XM, LX, Z1, Z2, ZD from GG_CXXM where BB = ? order by XH"),
                                  {code});
    QList<ConditionItem> items;
    for (int r = 0; r < rows.rowCount(); ++r)
        items.append({rows.text(r, u"BB"), static_cast<int>(rows.integer(r, u"XH")), rows.text(r, u"XM"),
                      rows.text(r, u"LX"), rows.text(r, u"Z1"), rows.text(r, u"Z2"), rows.text(r, u"ZD")});
    return items;
}

QList<ConditionItem> ItemsForResultColumns(const QList<ConditionItem> &publicItems, const QList<ResultColumn> &columns)
{
    QList<ConditionItem> out;
    for (const ResultColumn &c : columns) {
        // An empty caption has to be skipped, because every text contains the empty text and the
        // first public item would match it.
        if (c.caption == u"单位" || c.caption.isEmpty())
            continue;
        for (const ConditionItem &p : publicItems) {
            if (!p.xm.contains(c.caption))
                continue;
            ConditionItem item = p;
            item.xm = c.caption;
            // Numbered by position in the result, so skipped columns leave no gaps.
            item.xh = static_cast<int>(out.size()) + 1;
            // The public item's own column has priority; the result column's field only fills in
            // when it names none.
            if (item.zd.isEmpty())
                item.zd = c.field;
            out.append(item);
            break;
        }
    }
    return out;
}

QList<ListEntry> ConditionListEntries(Connection &db, const LoginContext &ctx, const ConditionItem &item)
{
    QList<ListEntry> out;
    if (item.lx == u"Lookup1") {
        for (const QString &entry : item.z2.split(u';', Qt::SkipEmptyParts)) {
            const int dash = static_cast<int>(entry.indexOf(u'-'));
            // Only the first dash separates: "1-A-B" gives code "1" and name "A-B". An entry
            // without a dash serves as both code and name.
            out.append(dash < 0 ? ListEntry{entry, entry} : ListEntry{entry.left(dash), entry.mid(dash + 1)});
        }
        return out;
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The table name becomes part of the SQL, so an empty or unusual one yields an empty list and
    // no query is made.
    if (!plain.match(item.z1).hasMatch())
        return out;
    const bool levels = item.lx == u"Lookup4";
    QString sql = QStringLiteral("select BM, MC%1 from %2 where QY_FLAG = 'T'")
                      .arg(levels ? QStringLiteral(", CC") : QString(), item.z1);
    // Only these two tables are limited by department, each through its own department column. The
    // text is joined with "and", so it has to follow the where clause and precede "order by".
    if (item.z1.compare(u"BM_BM", Qt::CaseInsensitive) == 0)
        sql += DeptScopeSql(ctx, QStringLiteral("BM"), QStringLiteral("and"));
    else if (item.z1.compare(u"BM_YG", Qt::CaseInsensitive) == 0)
        sql += DeptScopeSql(ctx, QStringLiteral("BMBM"), QStringLiteral("and"));
    sql += QStringLiteral(" order by BM");
    const RowSet rows = db.select(sql);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString name = rows.text(r, u"MC");
        // A row with CC 2 is indented by 8 blanks; a negative level counts as 0.
        if (levels)
            name = QString(4 * static_cast<int>(qMax(0LL, rows.integer(r, u"CC"))), u' ') + name;
        out.append({rows.text(r, u"BM"), name});
    }
    return out;
}

// An input that is empty or not valid for its kind gives no rows, as does an unknown kind.
QList<SavedCondition> MakeConditions(const ConditionItem &item, const ConditionInput &in)
{
    const QString &zd = item.zd;
    const QString &lx = item.lx;
    if (lx == u"Lookup1" || lx == u"Lookup2" || lx == u"choice1" || lx == u"choice2") {
        if (in.code.isEmpty())
            return {};
        return {{item.xm, QStringLiteral("="), in.shown.isEmpty() ? in.code : in.shown, zd + QStringLiteral(" = ") + quoted(in.code)}};
    }
    if (lx == u"Lookup3") {
        if (in.shown.isEmpty())
            return {};
        // This kind compares the column with the chosen name, not with the code.
        return {{item.xm, QStringLiteral("="), in.shown, zd + QStringLiteral(" = ") + quoted(in.shown)}};
    }
    if (lx == u"Lookup4") {
        if (in.code.isEmpty())
            return {};
        // The pattern is built from the code's beginning, so choosing a category also finds the
        // categories below it. The shown name is trimmed to remove the level indent of the list.
        return {{item.xm, QStringLiteral("属于"), in.shown.trimmed(),
                 zd + QStringLiteral(" like ") + quoted(PrefixPattern(in.code))}};
    }
    if (lx == u"numeric") {
        const QString t = in.text.trimmed();
        if (t.isEmpty() || !isNumberText(t))
            return {};
        // A sign other than "<" or ">" is treated as "=".
        const QString sign = (in.sign == u"<" || in.sign == u">") ? in.sign : QStringLiteral("=");
        return {{item.xm, sign, t, zd + sign + t}};
    }
    if (lx == u"string") {
        if (in.text.isEmpty())
            return {};
        return {{item.xm, QStringLiteral("包含"), in.text, zd + QStringLiteral(" like ") + quoted(ContainsPattern(in.text))}};
    }
    if (lx == u"date") {
        if (!in.from.isValid() || !in.to.isValid())
            return {};
        const QString from = dateTimeText(in.from, false);
        const QString to = dateTimeText(in.to, true);
        return {{item.xm, QStringLiteral(">="), from, zd + QStringLiteral(" >= ") + quoted(from)},
                {item.xm, QStringLiteral("<="), to, zd + QStringLiteral(" <= ") + quoted(to)}};
    }
    return {};
}

SqlCondition CombineConditions(const QList<ConditionItem> &items, const QList<SavedCondition> &rows, int *refused)
{
    // The forms with blanks are those MakeConditions writes for texts and dates, the bare ones
    // those for numbers. A bare "<=5" is read as "<" with "=5" left over, which is no literal and
    // gets refused.
    static const QStringList ops = {QStringLiteral(" >= "), QStringLiteral(" <= "), QStringLiteral(" like "),
                                    QStringLiteral(" = "), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
    SqlCondition out;
    int bad = 0;
    QStringList clauses;
    for (const SavedCondition &row : rows) {
        const ConditionItem *item = nullptr;
        for (const ConditionItem &i : items)
            if (i.xm == row.xm) {
                item = &i;
                break;
            }
        // The beginning alone does not prove the column: for item LB, the text "LBX = 'a'" passes
        // here but leaves "X = 'a'", which starts with no operator and is refused below.
        if (!item || !IsConditionColumn(item->zd) || !row.z2.startsWith(item->zd)) {
            ++bad;
            continue;
        }
        const QString rest = row.z2.mid(item->zd.size());
        QString op;
        for (const QString &o : ops)
            if (rest.startsWith(o)) {
                op = o;
                break;
            }
        if (op.isEmpty()) {
            ++bad;
            continue;
        }
        const QString literal = rest.mid(op.size()).trimmed();
        QVariant value;
        QString text;
        if (unquote(literal, text)) {
            // A quoted text on a date item must be a readable date and is bound as one; on the
            // other kinds it stays text, even if it looks like a date.
            if (item->lx == u"date") {
                const QDateTime dt = ParseDateTime(text);
                if (!dt.isValid()) {
                    ++bad;
                    continue;
                }
                value = dt;
            } else {
                value = text;
            }
        } else if (literal.size() >= 2 && literal.startsWith(u'#') && literal.endsWith(u'#')) {
            // Dates enclosed in # are accepted as well, whatever the item's kind.
            const QDateTime dt = ParseDateTime(literal.mid(1, literal.size() - 2));
            if (!dt.isValid()) {
                ++bad;
                continue;
            }
            value = dt;
        } else if (isNumberText(literal)) {
            value = QVariant::fromValue(Decimal::fromString(literal));
        } else {
            ++bad;
            continue;
        }
        const QString trimmedOp = op.trimmed();
        if (trimmedOp == u"like") {
            // "like" needs a text pattern, so a number or a date after it is refused.
            if (value.typeId() != QMetaType::QString) {
                ++bad;
                continue;
            }
            clauses << item->zd + QStringLiteral(" like ?") + kLikeEscapeClause;
        } else {
            clauses << item->zd + u' ' + trimmedOp + QStringLiteral(" ?");
        }
        // Refused rows leave the loop before this point, so clauses and values stay equal in
        // number and order. For "SL<5" the clause is "SL < ?" and the value 5. If no row is
        // accepted, the condition is empty.
        out.params << value;
    }
    out.text = clauses.join(QStringLiteral(" and "));
    if (refused)
        *refused = bad;
    return out;
}

QList<SavedCondition> LoadSavedConditions(Connection &db, const QString &userCode, const QString &reportCode)
{
    const RowSet rows = db.select(
        QStringLiteral("select XM, FH, Z1, Z2 from GG_CXTJ where CZYBM = ? and BB = ? order by XH"), {userCode, reportCode});
    QList<SavedCondition> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append({rows.text(r, u"XM"), rows.text(r, u"FH"), rows.text(r, u"Z1"), rows.text(r, u"Z2")});
    return out;
}

bool StoreConditions(Connection &db, const QString &userCode, const QString &reportCode,
                     const QList<SavedCondition> &rows, bool autoSave)
{
    try {
        Transaction tx(db);
        // The old rows go first in both cases: saving then replaces instead of adding to them, and
        // switching auto-save off clears what was kept.
        db.execute(QStringLiteral("delete from GG_CXTJ where CZYBM = ? and BB = ?"), {userCode, reportCode});
        if (autoSave) {
            auto insert = db.prepare(QStringLiteral("insert into GG_CXTJ (CZYBM, BB, XH, XM, FH, Z1, Z2) values (?, ?, ?, ?, ?, ?, ?)"));
            int xh = 0;
            // Numbering follows the list from 1, which lets LoadSavedConditions return the rows in
            // the same order.
            for (const SavedCondition &r : rows)
                insert.exec({userCode, reportCode, ++xh, r.xm, r.fh, r.z1.left(50), r.z2.left(100)});
        }
        tx.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace meddesk
