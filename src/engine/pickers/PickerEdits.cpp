/*
 * Carries a picker's edits from the loaded list to the table. MarkOriginalKeys must run before the
 * user changes a code, FindIncompleteRow can then check the rows, and SavePickerRows uses the
 * remembered codes to choose between update and insert.
 */
#include "pickers/PickerEdits.h"

#include "services/PagedList.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

void MarkOriginalKeys(RowSet &rows, const QString &keyColumn)
{
    const int key = rows.indexOf(keyColumn);
    int orig = rows.indexOf(kOriginalKey);
    if (orig < 0)
        orig = rows.addColumn(kOriginalKey, FieldType::Text);
    // A second call overwrites the remembered codes with the current ones, so a code changed but
    // not yet saved would lose its link to the stored row.
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, orig, key >= 0 ? rows.value(r, key) : QVariant());
}

int FindIncompleteRow(const RowSet &rows, const QList<int> &order, const QList<RequiredField> &required,
                      QString &message)
{
    message.clear();
    for (int r : order) {
        for (const RequiredField &f : required) {
            // A field holding only blanks counts as missing.
            if (rows.text(r, f.column).trimmed().isEmpty()) {
                message = QStringLiteral("当前行的[%1]还没有填呢！").arg(f.name);
                return r;
            }
        }
    }
    return -1;
}

void SavePickerRows(Connection &db, const QString &table, const QString &keyColumn, const QStringList &columns,
                    const RowSet &rows, const QList<int> &changedRows, const QStringList &deletedKeys)
{
    // Names become part of the SQL text and cannot be bound like values, hence the check on each.
    RequirePlainName(table);
    RequirePlainName(keyColumn);
    const Dialect &d = db.dialect();
    QStringList quoted;
    for (const QString &c : columns)
        quoted << d.quoteName(RequirePlainName(c));
    QStringList assignments;
    for (const QString &c : quoted)
        assignments << c + QStringLiteral(" = ?");
    const QString key = d.quoteName(keyColumn);
    const QString update = QStringLiteral("update %1 set %2 where %3 = ?").arg(table, assignments.join(u", "), key);
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(table, quoted.join(u", "), QStringList(columns.size(), QStringLiteral("?")).join(u", "));
    const int orig = rows.indexOf(kOriginalKey);

    // Numbers as their columns store them.
    const StoredRow stored(table, columns);
    Transaction tx(db);
    // Deletes run first, so a new row can reuse a code deleted in the same save.
    for (const QString &k : deletedKeys)
        db.execute(QStringLiteral("delete from %1 where %2 = ?").arg(table, key), {k});
    for (int r : changedRows) {
        QVariantList values;
        for (int c = 0; c < columns.size(); ++c) {
            const int i = rows.indexOf(columns[c]);
            // A column absent from the list is written as NULL, also over a stored value.
            values << (i >= 0 ? d.bindValue(stored.value(c, rows.value(r, i))) : QVariant());
        }
        const QVariant original = orig >= 0 ? rows.value(r, orig) : QVariant();
        if (!original.isNull() && !original.toString().isEmpty()) {
            // The original code fills the last placeholder, the where clause: changing A1 to B2
            // sets the key to B2 where it is still A1.
            db.execute(update, values + QVariantList{original});
        } else {
            db.execute(insert, values);
        }
    }
    tx.commit();
}

} // namespace meddesk
