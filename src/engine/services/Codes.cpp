/*
 * Supports the editing of code tables: it finds the next code, tells whether a code is still
 * referenced, checks barcodes and recomputes pinyin initials. NextCode narrows the rows with
 * parentCondition and counts up with IncrementCodeText; BarcodeLibraryPath yields a path in the
 * form CheckBarcode expects for its library file. Table and column names given by callers become
 * part of the SQL text, where they cannot be bound, so they pass RequirePlainName first, while
 * codes and other values are bound. CheckBarcode and RegenerateAbbreviations also write into the
 * caller's RowSet.
 */
#include "services/Codes.h"

#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "base/RowSet.h"
#include "services/PagedList.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QFileInfo>

namespace meddesk {

QString IncrementCodeText(const QString &text)
{
    if (text.isEmpty())
        return {};
    // One character outside 0 to 9 rejects the whole text; a sign or a blank counts as such.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return {};
    // Decimal increment on the digits themselves, so that long codes never overflow.
    QString out = text;
    int i = static_cast<int>(out.size()) - 1;
    // The carry runs from the right: in "199" both nines become 0, then the 1 becomes 2, giving
    // "200". If the loop passes the first digit, all digits were nines and a 1 is put in front.
    while (i >= 0) {
        if (out[i] == u'9') {
            out[i] = u'0';
            --i;
            continue;
        }
        out[i] = QChar(out[i].unicode() + 1);
        break;
    }
    if (i < 0)
        out.prepend(u'1');
    // Leading zeros beyond the former width are not kept: "0099" → "0100", "99" → "100".
    return out == text ? QString() : out;
}

namespace {

// How one parent kind limits the rows: Equal binds the parent value as text, EqualNumber binds it
// as a number, and Prefix compares only the beginning of the column.
struct ParentRule {
    const char *kind;
    const char *column;
    enum { Equal, EqualNumber, Prefix } how;
};

constexpr ParentRule kParentRules[] = {
    {"lx", "LX", ParentRule::EqualNumber},  {"dwlx", "DWLX", ParentRule::EqualNumber},
    {"fl", "FL", ParentRule::Equal},        {"ck", "CK", ParentRule::Equal},
    {"dq", "DQ", ParentRule::Equal},        {"smz", "SMZ", ParentRule::Equal},
    {"cmz", "CMZ", ParentRule::Equal},      {"ssks", "SSKS", ParentRule::Equal},
    {"bmbm", "BMBM", ParentRule::Equal},    {"ssbm", "SSBM", ParentRule::Prefix},
    {"lb", "LB", ParentRule::Prefix},
};

SqlCondition parentCondition(const QString &parentKind, const QString &parentValue)
{
    // No kind means no condition, so the whole table is considered. A kind that is not in the
    // table above throws instead of silently widening the search.
    if (parentKind.isEmpty())
        return {};
    for (const ParentRule &r : kParentRules) {
        if (parentKind.compare(QLatin1String(r.kind), Qt::CaseInsensitive) != 0)
            continue;
        const QString column = QLatin1String(r.column);
        switch (r.how) {
        case ParentRule::EqualNumber:
            return {column + QStringLiteral(" = ?"), {parentValue.trimmed().toLongLong()}};
        case ParentRule::Equal:
            return {column + QStringLiteral(" = ?"), {parentValue}};
        case ParentRule::Prefix:
            // The compared length is that of the parent value: for "012" on LB the condition is
            // substr(LB,1,3) = '012', so codes at deeper levels match as well.
            return {QStringLiteral("substr(%1,1,%2) = ?").arg(column).arg(parentValue.size()), {parentValue}};
        }
    }
    throw std::invalid_argument("unknown parent kind: " + parentKind.toStdString());
}

} // namespace

QString NextCode(Connection &db, const QString &givenCode, const QString &parentValue, const QString &startText,
                 const QString &parentKind, const QString &table)
{
    RequirePlainName(table);
    const SqlCondition rows = parentCondition(parentKind, parentValue);
    // The dialect's code order decides which code is the largest, the same expression the category
    // trees sort by. Without matching rows the scalar gives an empty text.
    const QString largest = db.scalar(QStringLiteral("select max(%1) from %2%3")
                                          .arg(db.dialect().codeOrder(QStringLiteral("BM")), table, JoinCondition(rows.text)),
                                      rows.params)
                                .toString();
    if (largest.isEmpty() && givenCode.isEmpty())
        return parentValue == u"*" ? startText : parentValue + startText;
    // The length test is needed because the comparison is textual: "100" sorts before "99", yet
    // being longer it is taken as the base.
    const QString base = (givenCode > largest || givenCode.size() > largest.size()) ? givenCode : largest;
    QString result;
    if (base.startsWith(parentValue)) {
        // Only the part after the parent value is counted up, so a carry cannot change the parent:
        // under "01", "0109" gives "0110" and "0199" gives "01100".
        const QString next = IncrementCodeText(base.mid(parentValue.size()));
        if (!next.isEmpty())
            result = parentValue + next;
    } else {
        // Codes that do not begin with the parent value are counted up whole. This is the normal
        // path under the top-level parent "*", where "05" gives "06".
        result = IncrementCodeText(base);
    }
    if (result.isEmpty())
        return {};
    // The largest code came from the parent's rows only, whereas this looks through the whole
    // table, since a row under another parent may hold the same code.
    if (db.exists(QStringLiteral("select 1 from %1 where BM = ?").arg(table), {result}))
        return {};
    return result;
}

bool CheckCodeInUse(Connection &db, const QString &column, const QString &code, const QString &kindDisplayName)
{
    RequirePlainName(column);
    const RowSet tables = db.select(QStringLiteral("select distinct TableName from GG_TB_MX where upper(MC) = upper(?)"), {column});
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.text(t, u"TableName");
        // The catalogue can list a table that the database does not have; it is skipped, as
        // querying it would fail.
        if (!db.tableExists(RequirePlainName(table)))
            continue;
        const QString sql = QStringLiteral("select 1 from %1 where %2 = ?").arg(table, db.dialect().quoteName(column)) + db.dialect().limit(1);
        if (!db.exists(sql, {code}))
            continue;
        const QString display = db.scalar(QStringLiteral("select DisplayName from GG_TB_ZB where TableName = ?"), {table}).toString();
        showMessage(MessageKind::Warning,
                    QStringLiteral("该[") + kindDisplayName + QStringLiteral("]在[") + display + QStringLiteral("]中已使用，不能删除！"),
                    QStringLiteral("提示："));
        // The first table found in use ends the search, so the user sees one message even if
        // several tables hold the code.
        return true;
    }
    return false;
}

QString BarcodeLibraryPath(const QString &setting)
{
    QString file = setting.trimmed().isEmpty() ? QStringLiteral("DB_Codebar.db") : setting.trimmed();
    if (!file.contains(u'\\') && !file.contains(u'/'))
        file = ProgramPath(QStringLiteral("data/") + file);
    // Only the last path part is tested, so a dot in a folder name does not count as an extension:
    // "/a.b/lib" becomes "/a.b/lib.db".
    if (!QFileInfo(file).fileName().contains(u'.'))
        file += QStringLiteral(".db");
    return file;
}

bool CheckBarcode(Connection &db, RowSet &device, int row, const QString &table, const QString &barcode,
                  const BarcodeQuestion &ask, const QString &libraryFile)
{
    RequirePlainName(table);
    // Without a code of its own the record cannot be told from the others in the table, so the
    // question about duplicates is left out and only the library is consulted.
    const QString code = device.hasColumn(u"BM") ? device.text(row, u"BM") : QString();
    if (!code.isEmpty()) {
        const RowSet other = db.select(QStringLiteral("select BM, MC from %1 where TM = ? and BM <> ?").arg(table) + db.dialect().limit(1),
                                       {barcode, code});
        if (!other.isEmpty()) {
            const QString question = QStringLiteral("该条码已被[") + other.text(0, u"MC") + u'(' + other.text(0, u"BM")
                                     + QStringLiteral(")]使用，您确信输入正确吗?");
            // A missing callback counts as "No": the duplicate is rejected rather than accepted
            // unasked.
            if (!ask || !ask(question))
                return true;
        }
    }
    // The library is consulted only for barcodes of exactly 13 characters; for other lengths the
    // caller stores the barcode itself.
    if (barcode.size() != 13)
        return false;
    if (libraryFile.isEmpty() || !QFileInfo::exists(libraryFile))
        return false;
    // An unreadable library means "not found".
    try {
        Connection library(QStringLiteral("codebar"));
        ConnectionParams params;
        params.kind = DBKind::File;
        params.file = libraryFile;
        library.open(params);
        const RowSet found = library.select(QStringLiteral("select * from CodeBar where TM = ?"), {barcode});
        library.close();
        if (found.isEmpty())
            return false;
        // Values are matched by column name and only the first row found is used. Library columns
        // the record lacks are skipped, and record columns the library lacks keep their values.
        for (int c = 0; c < found.columnCount(); ++c) {
            const int target = device.indexOf(found.columns()[c].name);
            if (target >= 0)
                device.setValue(row, target, found.value(0, c));
        }
        return true;
    } catch (const DbError &) {
        return false;
    }
}

int RegenerateAbbreviations(Connection &db, const QString &table, const QString &keyColumn, const QString &nameColumn,
                            const QString &initialsColumn, RowSet &rows)
{
    RequirePlainName(table);
    const Dialect &d = db.dialect();
    const QString sql = QStringLiteral("update %1 set %2 = ? where %3 = ?")
                            .arg(table, d.quoteName(RequirePlainName(initialsColumn)), d.quoteName(RequirePlainName(keyColumn)));
    const int key = rows.indexOf(keyColumn);
    const int name = rows.indexOf(nameColumn);
    const int initials = rows.indexOf(initialsColumn);
    // Checked before the transaction begins, so a wrong column name leaves both the database and
    // the rows untouched.
    if (key < 0 || name < 0 || initials < 0)
        throw std::invalid_argument("rows lack the key, name or initials column");
    const HzTable hz = HzTable::load(db);
    const HzLookup lookup = hz.lookup();
    QList<QPair<int, QString>> changes;
    Transaction tx(db);
    auto update = db.prepare(sql);
    for (int r = rows.rowCount() - 1; r >= 0; --r) {
        const QString jp = PinyinInitials(rows.value(r, name).toString(), lookup);
        // A null compares equal to an empty text once converted, so it is tested separately: a row
        // with null initials is written even when the new initials are empty.
        if (rows.value(r, initials).toString() == jp && !rows.value(r, initials).isNull())
            continue;
        update.exec({jp, rows.value(r, key)});
        // The change is only noted here. If a later update or the commit throws, the caller's rows
        // still show the old initials.
        changes.append({r, jp});
    }
    tx.commit();
    // The rows change only once the database has the new initials.
    for (const auto &[r, jp] : changes)
        rows.setValue(r, initials, jp);
    return static_cast<int>(changes.size());
}

} // namespace meddesk
