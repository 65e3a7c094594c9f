/*
 * Builds the node lists of category trees from code tables, pairing each code with a "code.name"
 * caption. The query functions hand their rows to one of two helpers: nodesOf turns category rows
 * into nodes one for one, while uncategorisedNodes turns stray category values into marked nodes
 * without repeats. No state is kept between calls, so a caller sees a changed table only by asking
 * again. The functions just read, except that PartnerCategoryTop may insert a first category
 * before it returns.
 */
#include "services/CategoryTree.h"

#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QSet>

namespace meddesk {

QString TreeCaption(const QString &code, const QString &name)
{
    return code + u'.' + name;
}

QList<TreeNodeItem> TreeCommandNodes()
{
    return {{kAddNewCodeNode, QStringLiteral("新增类别")}, {kRefreshTreeViewNode, QStringLiteral("刷新列表")}};
}

// "%" is also kTreeRootAll, the data of a root node, so a stored "%" is shown as "@@" to keep the
// two apart.
QString UncategorisedValue(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("??");
    if (value == u"%")
        return QStringLiteral("@@");
    return value;
}

namespace {

QList<TreeNodeItem> nodesOf(const RowSet &rows)
{
    QList<TreeNodeItem> out;
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r)
        out.append({rows.text(r, u"BM"), TreeCaption(rows.text(r, u"BM"), rows.text(r, u"MC"))});
    return out;
}

QList<TreeNodeItem> uncategorisedNodes(const RowSet &values)
{
    QList<TreeNodeItem> out;
    QSet<QString> seen;
    for (int r = 0; r < values.rowCount(); ++r) {
        const QString shown = UncategorisedValue(values.text(r, u"LB"));
        if (seen.contains(shown))
            continue;
        seen.insert(shown);
        out.append({shown, shown + kUncategorisedSuffix});
    }
    return out;
}

} // namespace

QList<TreeNodeItem> PartnerCategoryTop(Connection &db, int partnerKind, int mode)
{
    const QString inUse = mode > 0 ? QStringLiteral(" and QY_FLAG = 'T'") : QString();
    const QString sql = QStringLiteral("select BM, MC, LX, FL, QY_FLAG from BM_DWLB where LX = ? and FL = '*'%1 order by %2")
                            .arg(inUse, db.dialect().codeOrder(QStringLiteral("BM")));
    RowSet rows = db.select(sql, {partnerKind});
    if (rows.isEmpty()) {
        try {
            Transaction tx(db);
            // The code is the kind followed by "01": kind 2 gets "201". FL '*' puts the row on the
            // top level and QY_FLAG 'T' lets it pass the in-use filter when the query is repeated.
            db.execute(QStringLiteral("insert into BM_DWLB(BM, MC, LX, FL, QY_FLAG) values(?, ?, ?, '*', 'T')"),
                       {QString::number(partnerKind) + QStringLiteral("01"), QStringLiteral("第一类"), partnerKind});
            tx.commit();
        } catch (const DbError &) {
            // The first category is a convenience; the tree is shown without it.
        }
        rows = db.select(sql, {partnerKind});
    }
    return nodesOf(rows);
}

QList<TreeNodeItem> UncategorisedPartnerNodes(Connection &db, int partnerKind)
{
    // A partner whose LB is null is listed too, because a comparison with null matches no category
    // row.
    const RowSet values = db.select(QStringLiteral("select distinct W.LB from BM_WLDW W where W.DWLX = ? and not exists "
                                                   "(select 1 from BM_DWLB L where L.BM = W.LB and L.LX = ?) order by W.LB"),
                                    {partnerKind, partnerKind});
    return uncategorisedNodes(values);
}

QList<TreeNodeItem> PartnerCategoryChildren(Connection &db, int partnerKind, bool inUseOnly, const QString &parentCode)
{
    const QString inUse = inUseOnly ? QStringLiteral(" and QY_FLAG = 'T'") : QString();
    return nodesOf(db.select(QStringLiteral("select BM, MC from BM_DWLB where LX = ? and FL = ?%1 order by %2")
                                 .arg(inUse, db.dialect().codeOrder(QStringLiteral("BM"))),
                             {partnerKind, parentCode}));
}

QList<TreeNodeItem> CodeTreeRows(Connection &db, const QString &table, const SqlCondition &condition, const QString &parentCode,
                                 bool inUseOnly)
{
    RequirePlainName(table);
    // The brackets keep an "or" in the caller's condition together: without them, "A or B"
    // followed by "and FL = ?" would apply the parent test to B alone.
    SqlCondition where = condition.bracketed();
    if (!parentCode.isEmpty())
        where = where && SqlCondition{QStringLiteral("FL = ?"), {parentCode}};
    if (inUseOnly)
        where = where && SqlCondition{QStringLiteral("QY_FLAG = 'T'"), {}};
    return nodesOf(db.select(QStringLiteral("select BM, MC from %1%2 order by %3")
                                 .arg(table, JoinCondition(where.text), db.dialect().codeOrder(QStringLiteral("BM"))),
                             where.params));
}

QList<TreeNodeItem> UncategorisedGoodsNodes(Connection &db)
{
    return uncategorisedNodes(db.select(QStringLiteral("select distinct S.LB from BM_SP S where not exists "
                                                       "(select 1 from BM_SPLB L where L.BM = S.LB) order by S.LB")));
}

} // namespace meddesk
