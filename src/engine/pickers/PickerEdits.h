#pragma once

#include "base/RowSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace meddesk {

class Connection;

// The edits a picker keeps in its open list until it saves them: every row that was loaded
// carries its code as loaded in the hidden column kOriginalKey, so that a changed code updates
// the right row; a new row has none.
inline const QString kOriginalKey = QStringLiteral("ORIG_KEY__");

// Adds kOriginalKey to a loaded list and copies each row's key into it.
void MarkOriginalKeys(RowSet &rows, const QString &keyColumn = QStringLiteral("BM"));

// A field a row must have before a save, and the name the message gives it.
struct RequiredField {
    QString column;
    QString name;
};
// The first row (in the given order) that lacks a required field: its index in `rows`, with
// the message "当前行的[name]还没有填呢！" of the first missing field in `required` order; -1
// when every row is complete.
int FindIncompleteRow(const RowSet &rows, const QList<int> &order, const QList<RequiredField> &required,
                      QString &message);

// Writes the pending edits of a picker list in one transaction: the deleted codes go, changed
// rows update the row of their original code, new rows are inserted. Only `columns` (a fixed
// list of the table's columns) are written. A failure rolls back everything and propagates.
void SavePickerRows(Connection &db, const QString &table, const QString &keyColumn, const QStringList &columns,
                    const RowSet &rows, const QList<int> &changedRows, const QStringList &deletedKeys);

} // namespace meddesk
