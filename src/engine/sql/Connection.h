#pragma once

#include "base/RowSet.h"
#include "sql/Dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace meddesk {

class Connection;

// A failed SQL statement: the database's own error text, the statement and the driver's error
// code (the server's SQLSTATE, the file's result code).
class DbError : public std::runtime_error {
public:
    DbError(const QString &message, const QString &sql = {}, const QString &code = {});
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }
    QString code() const { return m_code; }
    // Another connection's write stood in the way (a deadlock, a serialization failure, a busy
    // file): the whole transaction may be run again.
    bool isConflict() const;

private:
    QString m_message;
    QString m_sql;
    QString m_code;
};

// A statement kept prepared by its connection for its text, run with values and read forward
// (Connection::cursor). On the file kind it binds and reads through SQLite's own interface on the
// connection's handle, texts as UTF-8, so it runs in the same transaction as every other
// statement of the connection; on the server kind it is the driver's kept query. A value reads as
// QSqlQuery::value gives it on the kind. The caller reads the rows and finishes the cursor before
// the next statement runs on the connection. A cursor of Connection::wholeCursor reads on the
// server kind the whole result at once through the client library on the driver's own
// connection, texts as UTF-8 as on the file kind.
class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    // The UTF-8 of a text column (on the server kind of a whole cursor's text, character or
    // date-time column), valid until the next row; a null view for any other value and on the
    // server kind's driver-read cursor.
    QByteArrayView textBytes(int column) const;
    // A text column as text (null as the empty text), a number column as Decimal (null as 0).
    QString text(int column) const;
    Decimal decimal(int column) const;
    qlonglong integer(int column) const;
    // The columns of the statement's rows (on a sent cursor once the first next() has them).
    int columnCount() const;
    // The rows the statement changed.
    int rowsAffected() const;
    // A whole cursor's result held at once (the server kind): its row count, and reading it again
    // from before its first row. Elsewhere -1 and false: the rows come one by one.
    int rowsInHand() const;
    bool rewind();
    void finish();

private:
    friend class Connection;
    Cursor(Connection &c, QString sql) : m_c(&c), m_sql(std::move(sql)) {}
    void run(const QVariantList &params);
    void runWhole(pg_conn *conn, const QVariantList &params, bool wait);
    void collect();
    [[noreturn]] void failStep(int code);
    bool active() const { return m_pending || m_onRow; }
    void clearResult();

    Connection *m_c;
    QString m_sql;
    QSqlQuery *m_query = nullptr; // the server kind
    sqlite3_stmt *m_stmt = nullptr; // the file kind
    pg_result *m_result = nullptr;  // the server kind's whole result
    pg_conn *m_sent = nullptr;      // the connection whose result the first next() waits for
    QVariantList m_deferred;        // the file kind's values of a statement run at the first next()
    bool m_runAtNext = false;
    int m_row = -1;                 // the row of m_result
    QByteArray m_serverSql;         // the text with numbered placeholders
    QList<QByteArray> m_texts;    // the bound texts, alive until the next run
    bool m_pending = false;       // the first row was stepped to by the run
    bool m_onRow = false;
    int m_changed = 0;
};

struct ConnectionParams {
    DBKind kind = DBKind::File;
    QString file;        // file kind: the database file
    QString host;        // server kind
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int timeoutSeconds = 15;
};

// The date-time the server's driver makes of a timestamp's text.
QVariant ServerDateTime(const QString &text);

// The text that marks a lost connection in a database error; such an error makes the
// connection close and reopen itself once.
inline const QString kLostConnectionText = QStringLiteral("连接失败");
inline const QString kReconnectFailedText = QStringLiteral("重连数据库发生错误：");

// Why an existing file cannot be a file-kind database (empty, or without the database header);
// empty when it can or when there is no file yet. Reads the file only.
QString FileDatabaseProblem(const QString &path);

// One connection to an account-set or system database. Statements take their values as bound
// parameters ("?"), never spliced into the text. The file kind runs with the WAL journal,
// foreign keys and a busy timeout; the server kind delivers numerics exactly.
class Connection {
public:
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString name() const { return m_name; }
    void open(const ConnectionParams &params);
    void close();
    bool isOpen() const;
    const ConnectionParams &params() const { return m_params; }
    DBKind kind() const { return m_params.kind; }
    const Dialect &dialect() const { return Dialect::forKind(m_params.kind); }
    QSqlDatabase database() const;

    // Runs a statement and returns the number of rows it changed.
    int execute(const QString &sql, const QVariantList &params = {});
    // Runs a select and returns its rows; numeric columns come back as Decimal.
    RowSet select(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    bool exists(const QString &sql, const QVariantList &params = {});
    // Runs a statement and hands back the active query (for streaming large results).
    QSqlQuery run(const QString &sql, const QVariantList &params = {});

    // Runs a statement through the statement kept prepared for its text (with or without values)
    // and hands back that query, positioned before its first row. The caller reads it and
    // finishes it before any other statement runs on the connection.
    QSqlQuery &query(const QString &sql, const QVariantList &params = {});

    // A statement prepared once and run many times (bulk inserts).
    class Prepared {
    public:
        int exec(const QVariantList &params);
        // Ends a select's reading: a statement left on its rows keeps the file kind's read open,
        // and no checkpoint gets past it.
        void finish() { m_q.finish(); }
    private:
        friend class Connection;
        Prepared(Connection &c, QSqlQuery q, QString sql) : m_c(&c), m_q(std::move(q)), m_sql(std::move(sql)) {}
        Connection *m_c;
        QSqlQuery m_q;
        QString m_sql;
    };
    Prepared prepare(const QString &sql);

    // Runs a statement through the cursor kept prepared for its text and hands it back,
    // positioned before its first row.
    Cursor &cursor(const QString &sql, const QVariantList &params = {});
    // The same for a large result: on the server kind the whole result comes at once straight
    // from the client library (no driver value per cell, no row-by-row fetch); the file kind's
    // cursor as above.
    Cursor &wholeCursor(const QString &sql, const QVariantList &params = {});
    // A whole cursor whose statement the server starts on at once while the caller goes on
    // reading a whole cursor it already holds; the first next() waits for the rows. On the file
    // kind the statement runs at the first next(). Nothing else runs on the connection until then.
    Cursor &sentCursor(const QString &sql, const QVariantList &params = {});

    // Transactions are taken through the Transaction guard; nested guards join the outer one.
    int transactionDepth() const { return m_depth; }

    // The read a SharedRead holds open on this connection (server kind): the snapshot its side
    // connections take up (empty within a transaction of the caller's) and the settings of its
    // statements; null when there is none.
    struct SharedView {
        QString snapshot;
        QStringList settings;
    };
    const SharedView *sharedView() const { return m_sharedView.get(); }

    bool tableExists(const QString &table);
    QStringList columnNames(const QString &table);

    // Closes and reopens after a lost connection; a failure is reported as
    // "重连数据库发生错误：" and the error text.
    void reconnect();
    static bool isLostConnection(const QString &errorText);

private:
    friend class Transaction;
    friend class Savepoint;
    friend class SharedRead;
    friend class Cursor;
    void begin();
    void commit();
    void rollback();
    void transactionStatement(const QString &sql);
    QSqlQuery prepareAndExec(const QString &sql, const QVariantList &params);
    Cursor &serverCursor(const QString &sql, const QVariantList &params, bool wait);
    Cursor &keptCursor(const QString &sql); // found or made; the file kind's prepared
    // Runs a statement with values through a statement kept prepared for the next call with the
    // same text (preparing is a good part of a short statement's cost); one without values runs
    // in `scratch`. The caller reads the result before any other statement runs and finishes it.
    QSqlQuery &execStatement(const QString &sql, const QVariantList &params, QSqlQuery &scratch);
    QSqlQuery &execCached(const QString &sql, const QVariantList &params);
    void clearStatementCache();
    void resetCursors();
    void configure();
    [[noreturn]] void fail(const QSqlError &error, const QString &sql);

    QString m_name;
    ConnectionParams m_params;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    QString m_rollbackCode; // the driver's code of the error that set m_rollbackOnly
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    QHash<QString, std::shared_ptr<Cursor>> m_cursors;
    sqlite3 *m_sqlite = nullptr; // the file kind's handle, shared with the driver
    std::unique_ptr<SharedView> m_sharedView;
};

} // namespace meddesk
