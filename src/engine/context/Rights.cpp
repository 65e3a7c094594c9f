/*
 * Tests the rights of a LoginContext by searching its right strings for quoted items, and turns
 * the department string into an SQL condition. RightItem builds the text searched for and
 * RightItems parses a whole string back into codes, so both must keep the same quoting. Each test
 * lets the administrator through before it looks at a string. The two denial tests answer true for
 * "no", while HasMenuRight answers true for "yes". Overloads without a context pass on
 * CurrentLogin().
 */
#include "context/Rights.h"

#include "base/MessageRoutines.h"
#include "sql/Connection.h"

namespace meddesk {

QString RightItem(const QString &code)
{
    QString inner = code;
    // Inner quotes are doubled before the outer pair is added, so A'B becomes 'A''B'. DeptScopeSql
    // relies on the same form as an SQL literal.
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

QStringList RightItems(const QString &rights, bool *ok)
{
    QStringList items;
    bool good = true;
    qsizetype i = 0;
    const qsizetype n = rights.size();
    // Each round reads one item and the comma after it: 'A','B''C' gives A and B'C. An empty
    // string never enters the loop and counts as well formed, with no items.
    while (i < n && good) {
        if (rights[i] != u'\'') {
            good = false;
            break;
        }
        ++i;
        QString item;
        bool closed = false;
        while (i < n) {
            if (rights[i] == u'\'') {
                // A doubled quote is one quote of the item's text; a single one ends the item. The
                // doubled case must be tested first, or 'B''C' would end after B.
                if (i + 1 < n && rights[i + 1] == u'\'') {
                    item += u'\'';
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            item += rights[i++];
        }
        if (!closed) {
            good = false;
            break;
        }
        items << item;
        if (i < n) {
            // A comma must have something after it, so 'A', is refused as a whole.
            if (rights[i] != u',' || i + 1 == n)
                good = false;
            ++i;
        }
    }
    if (ok)
        *ok = good;
    return good ? items : QStringList();
}

bool IsRightDenied(const LoginContext &ctx, const QString &code, RightNotice notice, Connection *db)
{
    if (IsAdministrator(ctx))
        return false;
    // The quotes are part of the search, which keeps RKD from being found inside 'RKD2'.
    if (ctx.UserQX_QT.contains(RightItem(code)))
        return false;
    if (notice == RightNotice::Warn) {
        Connection *names = db ? db : AccountConnection();
        QString name;
        if (names)
            name = names->scalar(QStringLiteral("select MC from GG_QX where ZJF=?"), {code}).toString();
        ShowMessageBox(QStringLiteral("对不起，您没有[%1]！\n\n请在[系统维护->权限设置->其它]中设置！").arg(name),
                       kPromptCaptionColon, mb::Warning);
    }
    return true;
}

bool IsRightDenied(const QString &code, RightNotice notice)
{
    return IsRightDenied(CurrentLogin(), code, notice, nullptr);
}

const QList<DocAction> &DocActions()
{
    static const QList<DocAction> actions = {
        {QStringLiteral("See"), u'1', QStringLiteral("查看权")},
        {QStringLiteral("Add"), u'2', QStringLiteral("新增权")},
        {QStringLiteral("Delete"), u'3', QStringLiteral("删除权")},
        {QStringLiteral("Export"), u'4', QStringLiteral("导出权")},
        {QStringLiteral("Print"), u'5', QStringLiteral("打印权")},
        {QStringLiteral("OK"), u'6', QStringLiteral("审核权")},
        {QStringLiteral("Not OK"), u'7', QStringLiteral("反审权(取消审核权)")},
    };
    return actions;
}

bool IsDocRightDenied(const LoginContext &ctx, const QString &kind, const QString &action)
{
    if (IsAdministrator(ctx))
        return false;
    // With the kind RKD_X and the action Add, the base is RKD and the item looked for is 'RKD2'.
    const qsizetype underscore = kind.indexOf(u'_');
    const QString base = underscore >= 0 ? kind.left(underscore) : kind;
    const DocAction *found = nullptr;
    for (const DocAction &a : DocActions())
        if (a.action == action)
            found = &a;
    // An action missing from DocActions() is refused, not let through; the administrator has
    // already returned by then.
    if (!found) {
        ShowMessageBox(QStringLiteral("权限错误！"), kPromptCaptionColon, mb::Warning);
        return true;
    }
    if (ctx.UserQX_DJ.contains(RightItem(base + found->digit)))
        return false;
    ShowMessageBox(QStringLiteral("对不起，您没有该单据的[%1]！\n\n请在[系统维护->权限设置->单据]中设置！").arg(found->rightName),
                   kPromptCaptionColon, mb::Warning);
    return true;
}

bool IsDocRightDenied(const QString &kind, const QString &action)
{
    return IsDocRightDenied(CurrentLogin(), kind, action);
}

QString DeptScopeSql(const LoginContext &ctx, const QString &field, const QString &conjunction)
{
    if (IsAdministrator(ctx))
        return QString();
    bool ok = false;
    const QStringList codes = RightItems(ctx.UserQX_BM, &ok);
    // RightItems reports success for an empty string, so ok alone does not prove there are codes
    // to list.
    if (!ctx.UserQX_BM.isEmpty() && ok && !codes.isEmpty()) {
        QStringList quoted;
        for (const QString &c : codes)
            quoted << RightItem(c);
        return u' ' + conjunction + u' ' + field + QStringLiteral(" in (") + quoted.join(u',') + u')';
    }
    // The condition that matches nothing still starts with the conjunction, so the caller can
    // append it just like a real list.
    return u' ' + conjunction + QStringLiteral(" 1=2 ");
}

QString DeptScopeSql(const QString &field, const QString &conjunction)
{
    return DeptScopeSql(CurrentLogin(), field, conjunction);
}

bool HasMenuRight(const LoginContext &ctx, const QString &itemName)
{
    return IsAdministrator(ctx) || ctx.UserQX_CD.contains(RightItem(itemName));
}

} // namespace meddesk
