#pragma once

#include "base/RowSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace meddesk {

class Connection;

// The rows of a master-data list keep, beside their own columns, a copy of the key and of any
// other column as it was read ("OLD_" + the column), so that a save updates the row that was
// read even when its code was typed over, and tells an inserted row (no old key) from a
// changed one.
QString OriginalColumn(const QString &column);
// Adds the copies of the given columns and fills them from the rows as read.
void KeepOriginals(RowSet &rows, const QStringList &columns);
// After a save: the copies take the current values.
void RefreshOriginals(RowSet &rows, const QStringList &columns);

// The pending changes of a list: the RowSet rows inserted or changed and the values of the rows
// deleted (in the RowSet's column order).
struct PendingRows {
    QList<int> changed;
    QList<QList<QVariant>> deleted;
};

// Writes the pending changes of a list into its table: deletions first, then changes and
// inserts, each row's `columns` (plain names from the caller's fixed list) bound as values.
// A changed row that no longer exists raises ServiceError. Runs in the caller's transaction
// (or one of its own).
void WritePendingRows(Connection &db, const QString &table, const QString &keyColumn, const QStringList &columns,
                      const RowSet &rows, const PendingRows &pending);

// The old key of a deleted row.
QString DeletedKey(const RowSet &rows, const QList<QVariant> &deleted, const QString &keyColumn);

// The display name of the first catalogue table with a column `column` holding `value`, or an
// empty text when none has it. Silent.
QString TableUsingValue(Connection &db, const QString &column, const QString &value);

// The save check of a list: the first row (in the order given) missing a required field.
struct MissingField {
    int row = -1;          // RowSet row; -1 when every row is complete
    QString caption;
    bool complete() const { return row < 0; }
};

// "当前行的[caption]还没有填呢！" (partners, manufacturers) and "当前行[caption]还没有填呢！"
// (employees).
QString MissingFieldMessage(const MissingField &missing, bool withDe);

} // namespace meddesk
