/*
 * Proposes, records and steps through document numbers made of a period, a user number, a marker
 * and a zero-padded serial. NextDocNo proposes a number from the counter in GG_LSH, CheckDocNoFree
 * refuses it during the save if it is taken, and SaveDocNo moves the counter once the document is
 * saved. NextDocNo, SaveDocNo and AdjacentDocNo share DocNoPrefix, so a number counts as the
 * user's own only while working date, user and rule still give the same prefix.
 */
#include "services/DocNumbers.h"

#include "base/Messages.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QRegularExpression>

namespace meddesk {

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
// Empty text fails.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString serialText(long long serial, int width)
{
    return QStringLiteral("%1").arg(serial, width, 10, QChar(u'0'));
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The table name is placed in the SQL text, so pass only a name that checkedTable has returned.
bool numberStored(Connection &db, const QString &table, const QString &number)
{
    return db.exists(QStringLiteral("select 1 from %1 where ID = ?").arg(table), {number});
}

// A table name cannot be bound as a parameter, so it must be a plain identifier and also be listed
// in GG_TB_ZB before it may enter a statement. The pattern test comes first and spares the query
// for malformed names.
QString checkedTable(Connection &db, const QString &table)
{
    if (!isPlainName(table)
        || !db.exists(QStringLiteral("select 1 from GG_TB_ZB where upper(TableName) = upper(?)"), {table}))
        throw ServiceError(QStringLiteral("[%1]不是帐套中的数据表！").arg(table));
    return table;
}

} // namespace

long long DocNoRule::maxSerial() const
{
    // Width 4 gives 10000 - 1 = 9999.
    long long m = 1;
    for (int i = 0; i < width; ++i)
        m *= 10;
    return m - 1;
}

// For 2024-03-15, rule 0 gives "240315" with 4 digits, rule 1 "2403" with 6, and any other "24"
// with 8, so period and serial always fill ten characters together. cycleLimit is one digit
// shorter than the width and matters only for AdjacentDocNo; NextDocNo runs up to maxSerial.
DocNoRule DocNoRuleFor(int idlx, const QDate &workingDate)
{
    const QString day = workingDate.toString(QStringLiteral("yyyyMMdd"));
    DocNoRule rule;
    if (idlx == 0) {
        rule.period = day.mid(2, 6);
        rule.width = 4;
        rule.cycleLimit = 999;
    } else if (idlx == 1) {
        rule.period = day.mid(2, 4);
        rule.width = 6;
        rule.cycleLimit = 99999;
    } else {
        rule.period = day.mid(2, 2);
        rule.width = 8;
        rule.cycleLimit = 9999999;
    }
    return rule;
}

QString EffectiveUserNumber(const DocNoContext &ctx)
{
    return ctx.userNumber.isEmpty() ? ctx.userCode.right(4) : ctx.userNumber;
}

QString DocNoPrefix(const DocNoContext &ctx)
{
    return DocNoRuleFor(ctx.idlx, ctx.workingDate).period + EffectiveUserNumber(ctx) + ctx.numberMarker;
}

QString NextDocNo(Connection &db, const DocNoContext &ctx, const QString &counterKind, const QString &headerTable)
{
    const DocNoRule rule = DocNoRuleFor(ctx.idlx, ctx.workingDate);
    const QString prefix = DocNoPrefix(ctx);
    const QString table = headerTable.isEmpty() ? QString() : checkedTable(db, headerTable);

    const QVariant stored = db.scalar(QStringLiteral("select LSH from GG_LSH where YGBM = ? and DJLX = ? and RQ = ?"),
                                      {ctx.userCode, counterKind, rule.period});
    // No stored serial reads as 0, which leads to the first number of the period.
    const long long last = stored.isValid() ? Decimal::fromVariant(stored).toLongLong() : 0;
    if (last == 0) {
        // A new period (or the first number ever): the user keeps one counter row per kind.
        Transaction tx(db);
        db.execute(QStringLiteral("delete from GG_LSH where YGBM = ? and DJLX = ? and RQ <> ?"),
                   {ctx.userCode, counterKind, rule.period});
        // The row may exist already with LSH 0, when an earlier number was proposed but not saved,
        // or when another computer has just inserted it. Doing nothing on conflict keeps whatever
        // serial it holds.
        db.execute(QStringLiteral("insert into GG_LSH(YGBM, DJLX, RQ, LSH) values(?, ?, ?, 0) "
                                  "on conflict(YGBM, DJLX, RQ) do nothing"),
                   {ctx.userCode, counterKind, rule.period});
        tx.commit();
    }

    long long serial = last + 1;
    while (true) {
        // Tested on each round, so skipping stored numbers cannot push the serial beyond its width
        // either. With 12 as the last serial and 0013 already stored, the result ends in 0014.
        if (serial > rule.maxSerial())
            throw ServiceError(kDocNoExhaustedMessage);
        const QString number = prefix + serialText(serial, rule.width);
        if (table.isEmpty() || !numberStored(db, table, number))
            return number;
        ++serial;
    }
}

bool SaveDocNo(Connection &db, const DocNoContext &ctx, const QString &counterKind, const QString &number)
{
    const DocNoRule rule = DocNoRuleFor(ctx.idlx, ctx.workingDate);
    const QString prefix = DocNoPrefix(ctx);
    // Checking length as well as prefix ensures that the last rule.width characters are exactly
    // the serial and overlap nothing of the prefix.
    if (number.size() != prefix.size() + rule.width || !number.startsWith(prefix))
        return false;
    const QStringView tail = QStringView(number).right(rule.width);
    if (!allDigits(tail))
        return false;
    const long long serial = tail.toLongLong();

    Transaction tx(db);
    db.execute(QStringLiteral("delete from GG_LSH where YGBM = ? and DJLX = ? and RQ <> ?"),
               {ctx.userCode, counterKind, rule.period});
    // One statement, so two computers saving under the same user at once never move it back.
    const int changed = db.execute(QStringLiteral("insert into GG_LSH(YGBM, DJLX, RQ, LSH) values(?, ?, ?, ?) "
                                                  "on conflict(YGBM, DJLX, RQ) do update set LSH = excluded.LSH "
                                                  "where GG_LSH.LSH is null or GG_LSH.LSH < excluded.LSH"),
                                   {ctx.userCode, counterKind, rule.period, serial});
    tx.commit();
    // With 15 stored, saving serial 12 fails the where condition, changes no row and returns
    // false.
    return changed > 0;
}

void CheckDocNoFree(Connection &db, const QString &headerTable, const QString &number)
{
    const QString table = checkedTable(db, headerTable);
    if (numberStored(db, table, number))
        throw DocNoTakenError(formatMessage(kDocNoTakenMessage, {number}));
}

QString DocHeaderTable(Connection &db, const QString &kind)
{
    return checkedTable(db, kind + QStringLiteral("_ZB"));
}

QString DocScopeColumn(const QString &kind)
{
    // Compared in upper case, so the spelling of the kind does not alter the scope.
    const QString upperKind = kind.toUpper();
    // Vouchers and the opening partner and account documents belong to no department.
    if (upperKind == u"JZPZ" || upperKind == u"QCWLD" || upperKind == u"QCKMD")
        return {};
    return upperKind == u"DBD" ? QStringLiteral("DCBMBM") : QStringLiteral("BMBM");
}

bool InDeptScope(const DocNoContext &ctx, const QString &department)
{
    return ctx.allDepartments || ctx.departments.contains(department);
}

QString AdjacentDocNo(Connection &db, const DocNoContext &ctx, const QString &kind, const QString &current,
                      DocDirection direction)
{
    if (current.isEmpty())
        return {};
    const DocNoRule rule = DocNoRuleFor(ctx.idlx, ctx.workingDate);
    const QString table = DocHeaderTable(db, kind);
    const Dialect &d = db.dialect();
    const bool prior = direction == DocDirection::Prior;

    // The same codeOrder expression serves the comparison and the sort. If they differed, the
    // first row found might not be the nearest neighbour.
    QString where = QStringLiteral("%1 %2 ?").arg(d.codeOrder(QStringLiteral("ID")), prior ? u"<" : u">");
    QVariantList params{current};
    if (!ctx.seeAllDocuments) {
        where += QStringLiteral(" and ZDR = ?");
        params << ctx.userDisplayName;
    }
    const QString field = DocScopeColumn(kind);
    if (!field.isEmpty() && !ctx.allDepartments) {
        // An empty list must find nothing, and "in ()" is not standard SQL, hence the false
        // condition. The search then falls through to the derived number below.
        if (ctx.departments.isEmpty()) {
            where += QStringLiteral(" and 1=2");
        } else {
            QStringList marks;
            for (const QString &dept : ctx.departments) {
                marks << QStringLiteral("?");
                params << dept;
            }
            where += QStringLiteral(" and %1 in (%2)").arg(field, marks.join(u','));
        }
    }
    // Prior sorts descending so that the one row fetched is the largest ID below the current one;
    // Next sorts ascending for the smallest above it.
    const QString sql = QStringLiteral("select ID from %1 where %2 order by %3 %4%5")
                            .arg(table, where, d.codeOrder(QStringLiteral("ID")), prior ? u"desc" : u"asc",
                                 d.limit(1));
    const QVariant found = db.scalar(sql, params);
    if (found.isValid() && !found.toString().isEmpty())
        return found.toString();

    const QString prefix = DocNoPrefix(ctx);
    // No visible neighbour exists, so a number in the user's own series is computed without
    // checking that it is stored.
    if (current.startsWith(prefix)) {
        const QStringView tail = QStringView(current).right(rule.width);
        if (!allDigits(tail))
            return prefix + serialText(1, rule.width);
        const long long b = tail.toLongLong();
        long long serial;
        // Serials wrap inside the cycle: under rule 0, prior from 0001 gives 0999 and next from
        // 0999 gives 0001.
        if (prior)
            serial = b > 1 ? b - 1 : rule.cycleLimit;
        else
            serial = b < rule.cycleLimit ? b + 1 : 1;
        return prefix + serialText(serial, rule.width);
    }
    if (prior) {
        showInformation(kNoEarlierDocMessage, kPromptCaption);
        return current;
    }
    // Next from a number outside the user's series enters that series at serial 1.
    return prefix + serialText(1, rule.width);
}

std::optional<QString> DocSummaryHead(Connection &db, const QString &kind)
{
    // Matches the kind against the start of ShortName; when several rows match, the lowest ID
    // wins.
    const QVariant name = db.scalar(QStringLiteral("select FullName from GG_PZ where substr(ShortName, 1, ?) = ? "
                                                   "order by ID")
                                        + db.dialect().limit(1),
                                    {static_cast<int>(kind.size()), kind});
    if (!name.isValid() || name.isNull())
        return std::nullopt;
    // Removes each "单" in the name, not just a final one: "采购订货单" becomes "采购订货".
    return name.toString().remove(u'单');
}

QString DocSummary(const QString &head, const QString &text)
{
    return text.isEmpty() ? head : head + u'[' + text + u']';
}

bool FillDocSummary(Connection &db, const QString &kind, RowSet &header, int row, const QString &text)
{
    // The name is looked up before the header is touched, so a missing kind leaves ZY as it was.
    const std::optional<QString> head = DocSummaryHead(db, kind);
    if (!head)
        return false;
    header.setValue(row, u"ZY", DocSummary(*head, text));
    return true;
}

} // namespace meddesk
