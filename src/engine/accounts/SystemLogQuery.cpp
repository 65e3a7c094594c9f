/*
 * Loads the log rows of a span of days from GG_LOG, narrows a loaded listing in memory, and
 * empties the table for a user with the right. The filter returns row positions in the RowSet it
 * was given, so they hold for that listing only, not for a later load.
 */
#include "accounts/SystemLogQuery.h"

#include "base/DateText.h"
#include "context/Rights.h"
#include "sql/Connection.h"

namespace meddesk {

RowSet LoadSystemLog(Connection &db, const QDate &from, const QDate &to)
{
    return db.select(QStringLiteral("select * from GG_LOG where LOGIN_TIME between ? and ? order by LOGIN_TIME desc"),
                     {DayStartText(from), DayEndText(to)});
}

QStringList LogFilterCaptions()
{
    return {QStringLiteral("全部"),     QStringLiteral("员工编码"),   QStringLiteral("员工名称"),
            QStringLiteral("操作内容"), QStringLiteral("计算机名称"), QStringLiteral("计算机IP")};
}

// An empty list means that no row matched, unlike nullopt.
std::optional<QList<int>> FilterSystemLog(const RowSet &rows, LogFilterField field, const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Kept in the order of LogFilterField from Name on, because the default branch below indexes
    // it with the field's value minus 2: Name (2) gives MC and ComputerIP (5) gives COMPUTER_IP.
    static const QStringList containing = {QStringLiteral("MC"), QStringLiteral("CONTENT"),
                                           QStringLiteral("COMPUTER_NAME"), QStringLiteral("COMPUTER_IP")};
    QList<int> kept;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const bool codeMatches = rows.text(r, u"BM").startsWith(text);
        bool matches = false;
        switch (field) {
        case LogFilterField::All:
            matches = codeMatches;
            for (const QString &column : containing)
                matches = matches || rows.text(r, column).contains(text);
            break;
        case LogFilterField::Code:
            matches = codeMatches;
            break;
        default:
            matches = rows.text(r, containing[static_cast<int>(field) - 2]).contains(text);
            break;
        }
        if (matches)
            kept.append(r);
    }
    return kept;
}

bool EmptySystemLog(Connection &db, const LoginContext &ctx)
{
    if (!HasMenuRight(ctx, QStringLiteral("FZ_LOG")))
        return false;
    db.execute(QStringLiteral("delete from GG_LOG"));
    return true;
}

} // namespace meddesk
