#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace meddesk {

// The database kind of an account set: 0 the file kind (SQLite), 1 the server kind (PostgreSQL).
enum class DBKind : int { File = 0, Server = 1 };

// Everything in SQL text that differs between the two kinds.
class Dialect {
public:
    static const Dialect &forKind(DBKind kind);

    DBKind kind() const { return m_kind; }
    bool isFile() const { return m_kind == DBKind::File; }
    bool isServer() const { return m_kind == DBKind::Server; }

    // The current local date and time as an SQL expression.
    QString now() const;
    // "yyyy-mm-dd" text of a date-time expression.
    QString dateText(const QString &expr) const;
    // The year of a date-time expression as an integer.
    QString yearOf(const QString &expr) const;
    // A bound date-time ("yyyy-MM-dd hh:mm:ss") as an expression a date function takes.
    QString dateTimeParameter() const;
    // A date literal the program writes itself (never user text): '2026-12-21 00:00:00'.
    QString dateLiteral(const QDateTime &dt) const;
    // " limit n" appended to a select.
    QString limit(int rows) const;
    // Case-insensitive pattern match for codes and pinyin: "expr like ?" / "expr ilike ?".
    QString likeInsensitive(const QString &expr, const QString &param = QStringLiteral("?")) const;
    // Byte-order sorting of a code column.
    QString codeOrder(const QString &expr) const;
    // Ascending order with empty (null) values first.
    QString nullsFirst(const QString &expr) const;
    // "update T set a = S.x from S where ..." (both kinds use the from-form).
    QString updateFrom(const QString &target, const QString &assignments, const QString &from,
                       const QString &where) const;
    // "insert ... on conflict (keys) do update set c = excluded.c" for every non-key column.
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const;
    // A number expression on the grid of a column of `decimals` decimals: round(expr, decimals)
    // on the file kind, whose arithmetic is binary floating point, so that a relative change
    // ("X = X + ?") stores what the column holds and a test compares what it holds; the server
    // kind's numeric is exact and its column rounds what it stores. Compared with a bound value,
    // the value is cast to numeric: on the file kind the expression has no affinity of its own.
    QString rounded(const QString &expr, int decimals) const;
    // Column type text for a catalogue type.
    QString columnType(const QString &lx, int kd, int xsw) const;
    // A column or table name as it must appear in SQL (reserved words quoted).
    QString quoteName(const QString &name) const;
    static bool isReservedWord(const QString &name);
    // A name safe as an identifier in DDL the program writes (database and role names).
    QString quoteIdentifier(const QString &name) const;

    // A table of this connection's own session, schema-qualified so that it never names a table
    // of the account set: "temp.name" / "pg_temp.name".
    QString sessionTable(const QString &name) const;

    // The form a value is bound in: dates and date-times as "yyyy-MM-dd hh:mm:ss" text (so that
    // " 00:00:00" and " 23:59:59" ranges compare right on both kinds), decimals as exact text.
    QVariant bindValue(const QVariant &value) const;
    // Appended to a subquery whose rows the planner must produce before the outer query sorts or
    // limits them (" offset 0" on the server kind, nothing on the file kind).
    QString optimizationFence() const;
    // " join table alias" matching each outer row to the one row whose unique `key` equals
    // `outerKey`, looked up row by row: on the server kind a lateral join reading `columns` (the
    // lookups of a repeated key cached, never a pass over the whole table), on the file kind a
    // plain join (which looks up by index anyway). Every name comes from the caller's fixed lists.
    QString lookupJoin(const QString &table, const QString &alias, const QStringList &columns, const QString &key,
                       const QString &outerKey) const;
    // A date-time column read as text: the server kind's timestamp as the text its driver parses
    // (ResultCellReader parses each distinct one once), the file kind's stored text as it is.
    QString dateTimeAsRead(const QString &expr) const;

private:
    explicit Dialect(DBKind kind) : m_kind(kind) {}
    DBKind m_kind;
};

} // namespace meddesk
