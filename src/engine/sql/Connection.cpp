/*
 * Runs SQL for one connection, either to an SQLite file or to a PostgreSQL server, and turns
 * driver failures into DbError. Statements take one of two routes: Qt queries kept by their SQL
 * text, or Cursor objects that read straight from sqlite3 or libpq. A non-null m_sqlite selects
 * the direct SQLite route, so it is set after the driver opens and cleared when the handle goes.
 * Failures pass through fail(), which marks an open transaction as spoilt or, outside one, reopens
 * a lost connection. Kept queries and cursors belong to the connection, and references to them end
 * when the caches are cleared.
 */
#include "sql/Connection.h"

#include "base/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace meddesk {

DbError::DbError(const QString &message, const QString &sql, const QString &code)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql), m_code(code)
{
}

// Compares with native codes as text, so both kinds must deliver the plain code: a five-character
// SQLSTATE, or an SQLite primary result code such as "5". A caller can use the answer to run the
// whole transaction again.
bool DbError::isConflict() const
{
    // The server's deadlock and serialization failures; the file's busy and locked database.
    return m_code == u"40P01" || m_code == u"40001" || m_code == u"5" || m_code == u"6";
}

// Returns an empty text when there is nothing to object to. A missing file counts as no problem,
// because SQLite creates it on opening. An existing file of zero bytes is refused here, although
// SQLite itself would take it for a new database.
QString FileDatabaseProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.isFile())
        return QStringLiteral("[%1]不是数据库文件！").arg(shown);
    if (info.size() == 0)
        return QStringLiteral("数据库文件[%1]是空文件，不是有效的数据库！").arg(shown);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取数据库文件[%1]！").arg(shown);
    // The length is given because the header ends in a zero byte that counts: 15 characters and
    // the zero make 16. A file shorter than that yields fewer bytes from read() and so differs as
    // well.
    static const QByteArray header("SQLite format 3\0", 16);
    if (f.read(header.size()) != header)
        return QStringLiteral("文件[%1]不是有效的数据库文件！").arg(shown);
    return {};
}

// Qt keeps connections in one table by name for the whole process. The UUID suffix lets two
// objects made with the same name have separate entries instead of replacing one another.
Connection::Connection(const QString &name)
    : m_name(name + u'#' + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// Queries and cursors must be gone before the name is removed, since Qt warns about a connection
// still in use and leaves its queries unusable. close() releases them first.
Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    // The false argument keeps Qt from opening the connection as a side effect of looking it up.
    // The result is invalid if the name has not been added, which callers test with isValid().
    return QSqlDatabase::database(m_name, false);
}

namespace {

// The file kind's library counts every allocation under one lock of the whole process; reads on
// several connections at once (SideReads, a sort's helper threads) spent most of their time
// waiting for it. Without the count they run apart. Set before the library starts, that is
// before the first file connection opens; once it has started the call changes nothing.
void configureFileLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

// Starts from nothing even when already open: the old handle, caches and transaction depth are
// dropped first. The parameters are stored before the attempt, so they are what reconnect() uses
// later. If opening fails, the name is removed again and later statements report "Database not
// open".
void Connection::open(const ConnectionParams &params)
{
    close();
    QSqlDatabase::removeDatabase(m_name);
    m_params = params;
    m_depth = 0;
    m_rollbackOnly = false;
    QSqlDatabase db;
    if (params.kind == DBKind::File) {
        configureFileLibrary();
        // Opening sets the journal mode, which would write into any file: refuse what is not a
        // database before the driver touches it.
        if (const QString problem = FileDatabaseProblem(params.file); !problem.isEmpty())
            throw DbError(problem);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(params.file);
        // The driver wants milliseconds: 30 seconds become 30000, and zero or a negative setting
        // is raised to one second, so a locked file is waited for at least briefly.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(1, params.timeoutSeconds) * 1000));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.user);
        db.setPassword(params.password);
        // The server's limit is in seconds. A setting below 1 becomes 15, since libpq takes zero
        // as waiting without limit.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(params.timeoutSeconds < 1 ? 15 : params.timeoutSeconds));
    }
    // Makes the driver hand numeric columns over as text, so that an amount such as 0.10 reaches
    // Decimal without passing through a binary double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString text = db.lastError().text();
        // The local copy has to let go before the name is removed, otherwise Qt still counts the
        // connection as used. The error text was taken beforehand for the same reason.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(text);
    }
    if (params.kind == DBKind::File) {
        // The driver's own handle: the cursors prepare on it and so share its transaction.
        const QVariant handle = db.driver()->handle();
        // The variant holds the address of the pointer's copy, hence the double indirection. If
        // the type name differs, m_sqlite stays null and cursor() reads through the driver's query
        // instead.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    }
    configure();
}

// Runs at each open because these settings, apart from the journal mode that SQLite stores in the
// file, last only as long as the connection. Foreign keys in particular are off by default in
// SQLite and must be switched on again.
void Connection::configure()
{
    if (m_params.kind == DBKind::File) {
        prepareAndExec(QStringLiteral("pragma journal_mode=wal"), {});
        prepareAndExec(QStringLiteral("pragma foreign_keys=on"), {});
        prepareAndExec(QStringLiteral("pragma synchronous=normal"), {});
        // Large sorts (a report's grouping over a million lines) use helper threads.
        prepareAndExec(QStringLiteral("pragma threads=4"), {});
    } else {
        prepareAndExec(QStringLiteral("set client_min_messages to warning"), {});
    }
}

// The order matters: kept queries and cursors are released while the handle is still open, because
// finalizing a statement or draining a reply needs it. A transaction still open is not committed;
// the database discards it with the connection, and the depth starts again at zero.
void Connection::close()
{
    clearStatementCache();
    m_cursors.clear();
    QSqlDatabase db = database();
    if (db.isValid() && db.isOpen())
        db.close();
    m_sqlite = nullptr;
    m_depth = 0;
    m_rollbackOnly = false;
}

bool Connection::isOpen() const
{
    const QSqlDatabase db = database();
    return db.isValid() && db.isOpen();
}

// Goes by the message, because a connection that breaks on the client side brings no SQLSTATE from
// the server. "Database not open" is also the text this class throws itself when it finds no
// usable connection.
bool Connection::isLostConnection(const QString &errorText)
{
    return errorText.contains(kLostConnectionText)
           || errorText.contains(QStringLiteral("server closed the connection"), Qt::CaseInsensitive)
           || errorText.contains(QStringLiteral("no connection to the server"), Qt::CaseInsensitive)
           || errorText.contains(QStringLiteral("terminating connection"), Qt::CaseInsensitive)
           || errorText.contains(QStringLiteral("connection to server was lost"), Qt::CaseInsensitive)
           || errorText.contains(QStringLiteral("Database not open"), Qt::CaseInsensitive);
}

// Takes a copy of the parameters, as open() overwrites m_params. The cache is cleared before
// m_sqlite becomes null, because clearStatementCache() looks at that pointer to decide whether
// cursors must be finalized. A failed attempt is shown to the user and not thrown, so that fail()
// can still throw the error that led here.
void Connection::reconnect()
{
    const ConnectionParams params = m_params;
    clearStatementCache();
    QSqlDatabase db = database();
    if (db.isValid())
        db.close();
    m_sqlite = nullptr;
    try {
        open(params);
    } catch (const DbError &e) {
        showError(kReconnectFailedText + u'\n' + e.message());
    }
}

QSqlQuery Connection::prepareAndExec(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = database();
    if (!db.isValid())
        throw DbError(QStringLiteral("Database not open"), sql);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            const Dialect &d = dialect();
            for (const QVariant &p : params)
                q.addBindValue(d.bindValue(p));
            ok = q.exec();
        }
    }
    if (!ok) {
        const QSqlError error = q.lastError();
        // Lets go of the query before fail(), which may close and replace the connection under it.
        q = QSqlQuery();
        fail(error, sql);
    }
    return q;
}

// The reference returned points either into the cache or to the caller's scratch query, which
// therefore must live as long as the result is read. Statements without parameters are not cached,
// as their text often holds the values and would rarely come again.
QSqlQuery &Connection::execStatement(const QString &sql, const QVariantList &params, QSqlQuery &scratch)
{
    if (params.isEmpty()) {
        scratch = prepareAndExec(sql, params);
        return scratch;
    }
    return execCached(sql, params);
}

QSqlQuery &Connection::query(const QString &sql, const QVariantList &params)
{
    return execCached(sql, params);
}

// Keeps one prepared query for each SQL text, with values bound by position. Running the same text
// again restarts that query, so a result still being read under it is lost; nested reads need
// different texts.
QSqlQuery &Connection::execCached(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = database();
    if (!db.isValid())
        throw DbError(QStringLiteral("Database not open"), sql);
    const Dialect &d = dialect();
    if (const auto it = m_statements.constFind(sql); it != m_statements.constEnd()) {
        QSqlQuery &q = **it;
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, d.bindValue(params[i]));
        if (q.exec())
            return q;
        // A plan the schema outdated is prepared again; inside a transaction the failure stands.
        const QSqlError error = q.lastError();
        // This drops the query that q refers to, so the error had to be copied first and q must
        // not be touched below. Outside a transaction the code goes on to prepare the statement
        // afresh once; inside one the server has already given the transaction up, and a second
        // try could not succeed.
        m_statements.remove(sql);
        if (m_depth > 0)
            fail(error, sql);
    }
    auto q = std::make_shared<QSqlQuery>(db);
    q->setForwardOnly(true);
    q->setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q->prepare(sql);
    if (ok) {
        for (int i = 0; i < params.size(); ++i)
            q->bindValue(i, d.bindValue(params[i]));
        ok = q->exec();
    }
    if (!ok) {
        const QSqlError error = q->lastError();
        q.reset();
        fail(error, sql);
    }
    // A full cache is emptied as a whole instead of dropping its oldest entry. The new query is
    // inserted afterwards and so survives, but references returned by earlier calls are dead, and
    // on a file the cursors go too.
    if (m_statements.size() >= 512)
        clearStatementCache();
    m_statements.insert(sql, q);
    return *q;
}

// Ends the references handed out by query(), and on a file those of cursor() as well. Callers must
// not hold a result open across a schema change, a reconnect or a close, which come through here.
void Connection::clearStatementCache()
{
    for (const auto &q : std::as_const(m_statements))
        q->finish();
    m_statements.clear();
    // The file kind's cursors are finalized here, before the handle closes; the server kind's
    // hold no statement of their own (each run takes its kept query again).
    if (m_sqlite)
        m_cursors.clear();
}

// A half-read SQLite statement would hold its read snapshot beyond the end of the transaction.
// Commit and rollback therefore reset the active cursors first; their compiled statements stay
// ready for the next run.
void Connection::resetCursors()
{
    if (!m_sqlite)
        return;
    for (const auto &c : std::as_const(m_cursors))
        if (c->active())
            c->finish();
}

namespace {

// Null as the drivers bind it: an invalid or null value, a null text, bytes or date.
bool IsNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isNull();
    default:
        return false;
    }
}

// The mask strips SQLite's extended codes down to the primary one: 517, a busy snapshot, is 5 + 2
// * 256 and becomes 5, which DbError::isConflict() recognises.
QSqlError SqliteError(sqlite3 *handle, int code, const QString &what)
{
    // As the driver reports it: the database's text, then what failed; the primary result code.
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                     QString::number(code & 0xff));
}

} // namespace

// There is one cursor for each SQL text, so a second call with the same text restarts the first.
// On a file the statement has already taken its first step on return, so a write is carried out
// and an error thrown here and not at next().
Cursor &Connection::cursor(const QString &sql, const QVariantList &params)
{
    Cursor &c = keptCursor(sql);
    if (!m_sqlite) {
        c.m_query = &execCached(sql, params);
        return c;
    }
    c.run(params);
    return c;
}

// Finds or creates the cursor and, on a file, compiles its statement without running it. A failed
// compile removes the entry again, so that no cursor without a statement is left behind for the
// next call to find.
Cursor &Connection::keptCursor(const QString &sql)
{
    auto it = m_cursors.find(sql);
    if (it == m_cursors.end()) {
        // On a file clearStatementCache() empties the kept queries and the cursors together; on
        // the server only the cursors go. The iterator is dead afterwards and is set anew by the
        // insert.
        if (m_cursors.size() >= 512) {
            if (m_sqlite)
                clearStatementCache();
            else
                m_cursors.clear();
        }
        it = m_cursors.insert(sql, std::shared_ptr<Cursor>(new Cursor(*this, sql)));
    }
    Cursor &c = **it;
    if (m_sqlite && !c.m_stmt) {
        const QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        sqlite3_stmt *stmt = nullptr;
        const int rc = sqlite3_prepare_v2(m_sqlite, text.constData(), static_cast<int>(text.size()), &stmt, &tail);
        if (rc != SQLITE_OK) {
            const QSqlError error = SqliteError(m_sqlite, rc, QStringLiteral("Unable to execute statement"));
            sqlite3_finalize(stmt);
            m_cursors.erase(it);
            fail(error, sql);
        }
        // SQLite compiles the first statement and leaves tail at the rest. "select 1; " leaves a
        // blank and passes, "select 1; select 2" is refused, since its second part would silently
        // not run. A null statement means the text held nothing to run, such as only a comment.
        if (!stmt || (tail && !QByteArrayView(tail).trimmed().isEmpty())) {
            sqlite3_finalize(stmt);
            m_cursors.erase(it);
            fail(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), {},
                           QSqlError::StatementError, QString::number(SQLITE_MISUSE)),
                 sql);
        }
        c.m_stmt = stmt;
    }
    return c;
}

// On the server the complete result is fetched into memory, which lets rowsInHand() count it and
// rewind() read it again. On a file this is an ordinary cursor, for which those two answer -1 and
// false.
Cursor &Connection::wholeCursor(const QString &sql, const QVariantList &params)
{
    return serverCursor(sql, params, true);
}

// On the server the statement is sent off and the call returns at once, so the caller can work
// while the server does; next() waits for the reply and throws its errors. Read it before running
// another whole or sent cursor on this connection, since runWhole() discards unread replies. On a
// file nothing runs until next(), and the parameters are kept until then.
Cursor &Connection::sentCursor(const QString &sql, const QVariantList &params)
{
    if (m_sqlite) {
        Cursor &c = keptCursor(sql);
        c.finish();
        c.m_deferred = params;
        c.m_runAtNext = true;
        return c;
    }
    return serverCursor(sql, params, false);
}

Cursor &Connection::serverCursor(const QString &sql, const QVariantList &params, bool wait)
{
    if (m_sqlite)
        return cursor(sql, params);
    QSqlDatabase db = database();
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("Database not open"), sql);
    // The prefix separates these cursors from those keptCursor() stores under the bare text in the
    // same table. The same statement can thus be open both ways without one resetting the other.
    const QString key = QChar(u'\x1') + sql;
    auto it = m_cursors.find(key);
    if (it == m_cursors.end()) {
        if (m_cursors.size() >= 512)
            m_cursors.clear();
        it = m_cursors.insert(key, std::shared_ptr<Cursor>(new Cursor(*this, sql)));
    }
    const QVariant handle = db.driver()->handle();
    pg_conn *conn = handle.isValid() ? *static_cast<pg_conn *const *>(handle.constData()) : nullptr;
    if (!conn)
        throw DbError(QStringLiteral("Database not open"), sql);
    Cursor &c = **it;
    c.runWhole(conn, params, wait);
    return c;
}

namespace {

// The statement with "?" numbered as the server wants its placeholders ($1, $2, ...); quoted
// texts and names are left as they are.
QByteArray NumberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    // Holds the quote mark the scan is inside, or null outside. "a='?' and b=? and c=?" becomes
    // "a='?' and b=$1 and c=$2". A doubled quote inside a text closes and at once reopens it, so
    // the state stays right without a special case.
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// The server's type numbers the reading distinguishes.
enum : unsigned {
    // Types left out, text and varchar among them, take the default branches of value() and
    // textBytes(), which read them as UTF-8 text.
    kBoolType = 16,
    kByteaType = 17,
    kInt8Type = 20,
    kInt2Type = 21,
    kInt4Type = 23,
    kOidType = 26,
    kFloat4Type = 700,
    kFloat8Type = 701,
    kDateType = 1082,
    kTimeType = 1083,
    kTimestampType = 1114,
    kTimestampTzType = 1184,
    kNumericType = 1700,
};

} // namespace

// libpq accepts no new command until PQgetResult() has returned null, so a reply still outstanding
// is read to its end and thrown away. The connection in m_sent must still be open for this, which
// is why close() drops the cursors before the handle.
void Cursor::clearResult()
{
    if (m_sent) {
        while (PGresult *left = PQgetResult(m_sent))
            PQclear(left);
        m_sent = nullptr;
    }
    m_runAtNext = false;
    m_deferred.clear();
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
}

// Sends the statement with its values beside it, as text except for byte arrays, and leaves the
// parameter types to the server. The texts live in m_texts, whose buffers are reused from run to
// run and must stay unchanged until the send call returns.
void Cursor::runWhole(pg_conn *conn, const QVariantList &params, bool wait)
{
    clearResult();
    m_query = nullptr;
    if (m_serverSql.isEmpty())
        m_serverSql = NumberedPlaceholders(m_sql);
    // Whatever the driver left unread on the connection goes first.
    while (PGresult *left = PQgetResult(conn))
        PQclear(left);
    const Dialect &d = m_c->dialect();
    if (m_texts.size() < params.size())
        m_texts.resize(params.size());
    // A null pointer is how libpq is told of an SQL null, so a null value just skips its slot. An
    // empty text still gets a valid pointer and arrives as an empty text, not as null.
    std::vector<const char *> values(static_cast<size_t>(params.size()), nullptr);
    std::vector<int> lengths(values.size(), 0), formats(values.size(), 0);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant v = d.bindValue(params[i]);
        if (IsNullValue(v))
            continue;
        QByteArray &text = m_texts[i];
        switch (v.typeId()) {
        case QMetaType::Bool:
            text = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // Seventeen significant digits are enough to restore the same double on the server:
            // 0.1 goes out as 0.10000000000000001.
            text = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            text = *static_cast<const QByteArray *>(v.constData());
            // Format 1 means binary: the bytes travel as they are, zeros included, and the length
            // given below counts. For the text format libpq ignores the length and reads up to the
            // terminating zero, which QByteArray supplies.
            formats[static_cast<size_t>(i)] = 1;
            break;
        case QMetaType::QTime:
            text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
            break;
        case QMetaType::QString:
            text = static_cast<const QString *>(v.constData())->toUtf8();
            break;
        default:
            text = v.toString().toUtf8();
            break;
        }
        values[static_cast<size_t>(i)] = text.constData();
        lengths[static_cast<size_t>(i)] = static_cast<int>(text.size());
    }
    if (!PQsendQueryParams(conn, m_serverSql.constData(), static_cast<int>(params.size()), nullptr, values.data(),
                           lengths.data(), formats.data(), 0)) {
        const QSqlError error(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(PQerrorMessage(conn)),
                              QSqlError::StatementError);
        // The text is copied because fail() may reconnect, which destroys this cursor and its
        // m_sql with it. The same holds for the other copies of this kind.
        const QString sql = m_sql;
        m_c->fail(error, sql);
    }
    m_sent = conn;
    if (wait)
        collect();
}

// Takes the first result and reads on to the terminating null, which frees the connection for the
// next command. m_sent is cleared first, so that a failure below does not lead clearResult() to
// drain the connection again. Without a result the message comes from the connection and the code
// stays empty.
void Cursor::collect()
{
    pg_conn *conn = m_sent;
    m_sent = nullptr;
    // The statement's result, and the end of it.
    PGresult *result = PQgetResult(conn);
    while (PGresult *left = PQgetResult(conn))
        PQclear(left);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // As the driver reports it: the server's text, then what failed; the SQLSTATE.
        const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QSqlError error(QStringLiteral("QPSQL: Unable to create query"),
                              QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)),
                              QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
        if (result)
            PQclear(result);
        const QString sql = m_sql;
        m_c->fail(error, sql);
    }
    m_result = result;
    const char *changed = PQcmdTuples(result);
    // The count arrives as text, "3" for three changed rows, and is empty for commands that have
    // none, which gives 0.
    m_changed = changed && *changed ? QByteArray(changed).toInt() : 0;
}

QVariant ServerDateTime(const QString &text)
{
    // The server's "infinity" and "-infinity" have 8 and 9 characters and end up here as an
    // invalid date-time.
    if (text.size() < 10)
        return QDateTime();
    QString t = text;
    // The server shortens whole-hour offsets: in "07:08:09+08" the third character from the end is
    // the sign, and ":00" is added to give the "+08:00" form. An ending such as "+05:30" or a time
    // without an offset has no sign there and stays as it is; without an offset it is read as
    // local time.
    const QChar sign = t.at(t.size() - 3);
    if (sign == u'-' || sign == u'+')
        t += QStringLiteral(":00");
    return QDateTime::fromString(t, Qt::ISODate).toLocalTime();
}

Cursor::~Cursor()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    clearResult();
}

// Binds the values and takes the first step at once, keeping a row found that way for the first
// next(). The reset must come first, as SQLite refuses to bind to a statement in the middle of a
// run. The count is checked because SQLite would treat a placeholder left unbound as null without
// an error.
void Cursor::run(const QVariantList &params)
{
    m_pending = m_onRow = false;
    m_changed = 0;
    sqlite3_reset(m_stmt);
    if (sqlite3_bind_parameter_count(m_stmt) != params.size()) {
        const QString sql = m_sql;
        m_c->fail(QSqlError(QStringLiteral("Parameter count mismatch"), {}, QSqlError::StatementError,
                            QString::number(SQLITE_RANGE)),
                  sql);
    }
    const Dialect &d = m_c->dialect();
    if (m_texts.size() < params.size())
        m_texts.resize(params.size());
    for (int i = 0; i < params.size(); ++i) {
        int rc;
        if (params[i].metaType() == QMetaType::fromType<Decimal>()) {
            // The number's exact text, as Dialect::bindValue makes it, written as ASCII straight
            // into the kept buffer.
            char digits[Decimal::kTextSize];
            const QByteArrayView number = params[i].value<Decimal>().toLatin1(digits);
            QByteArray &text = m_texts[i];
            text.resize(number.size());
            std::memcpy(text.data(), number.data(), static_cast<size_t>(number.size()));
            // SQLITE_STATIC means SQLite keeps only the pointer. The text therefore lives in
            // m_texts, which is not written again until the next run has reset the statement.
            // Placeholders count from 1, the list from 0.
            rc = sqlite3_bind_text(m_stmt, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
        } else if (const QVariant v = d.bindValue(params[i]); IsNullValue(v)) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int(m_stmt, i + 1, v.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray *bytes = static_cast<const QByteArray *>(v.constData());
                // Here SQLite must take a copy, because v ends with this turn of the loop while
                // the statement goes on using the bytes.
                rc = sqlite3_bind_blob(m_stmt, i + 1, bytes->constData(), static_cast<int>(bytes->size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default: {
                QByteArray &text = m_texts[i];
                text = v.typeId() == QMetaType::QTime ? v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8()
                       : v.typeId() == QMetaType::QString ? static_cast<const QString *>(v.constData())->toUtf8()
                                                          : v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            const QString sql = m_sql;
            m_c->fail(SqliteError(m_c->m_sqlite, rc, QStringLiteral("Unable to bind parameters")), sql);
        }
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        m_pending = true;
    else if (rc != SQLITE_DONE)
        failStep(rc);
    // sqlite3_changes() keeps the count of the last write on the connection. After an update of
    // five rows a select would report 5 as well, so reading statements are given 0.
    m_changed = sqlite3_stmt_readonly(m_stmt) ? 0 : sqlite3_changes(m_c->m_sqlite);
}

void Cursor::failStep(int code)
{
    const QSqlError error = SqliteError(m_c->m_sqlite, code, QStringLiteral("Unable to fetch row"));
    sqlite3_reset(m_stmt);
    m_pending = m_onRow = false;
    // A lost connection reopens and so drops this cursor: nothing of it is used after.
    const QString sql = m_sql;
    m_c->fail(error, sql);
}

// Work put off by sentCursor() is made up first: the server's reply is collected, or the file
// statement is run with its kept parameters. Only then is it clear which source holds the rows, so
// the order of the tests matters. Errors of a sent statement are thrown from here.
bool Cursor::next()
{
    if (m_sent)
        collect();
    if (m_runAtNext) {
        m_runAtNext = false;
        run(std::exchange(m_deferred, {}));
    }
    if (m_result) {
        if (m_row + 1 < PQntuples(m_result)) {
            ++m_row;
            return true;
        }
        m_row = PQntuples(m_result);
        return false;
    }
    if (!m_stmt)
        return m_query->next();
    // run() has already stepped onto the first row; stepping again here would skip it.
    if (m_pending) {
        m_pending = false;
        m_onRow = true;
        return true;
    }
    // Once a statement has finished, another sqlite3_step() would start it over from the
    // beginning. This guard makes repeated calls after the last row go on returning false, and
    // keeps a write from being carried out twice.
    if (!m_onRow)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_onRow = false;
    if (rc != SQLITE_DONE)
        failStep(rc);
    return false;
}

// Needs a row on which next() returned true. Server values are built in the types the driver would
// give, nulls included, so callers see the same variants whichever route ran the statement.
// Numerics stay text to keep their digits exact.
QVariant Cursor::value(int column) const
{
    if (m_result) {
        const unsigned type = PQftype(m_result, column);
        const bool null = PQgetisnull(m_result, m_row, column);
        const char *text = PQgetvalue(m_result, m_row, column);
        // As the driver makes them, a null of the column's kind included.
        switch (type) {
        case kBoolType:
            return null ? QVariant(QMetaType::fromType<bool>()) : QVariant(text[0] == 't');
        case kInt8Type:
            return null ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(QByteArray(text).toLongLong());
        case kInt2Type:
        case kInt4Type:
        case kOidType:
            return null ? QVariant(QMetaType::fromType<int>()) : QVariant(QByteArray(text).toInt());
        case kNumericType:
            return null ? QVariant(QMetaType::fromType<double>()) : QVariant(QString::fromLatin1(text));
        case kFloat4Type:
        case kFloat8Type:
            return null ? QVariant(QMetaType::fromType<double>()) : QVariant(QByteArray(text).toDouble());
        case kDateType:
            return null ? QVariant(QMetaType::fromType<QDate>())
                        : QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
        case kTimeType:
            return null ? QVariant(QMetaType::fromType<QTime>())
                        : QVariant(QTime::fromString(QString::fromLatin1(text), Qt::ISODate));
        case kTimestampType:
        case kTimestampTzType:
            return null ? QVariant(QMetaType::fromType<QDateTime>()) : ServerDateTime(QString::fromLatin1(text));
        case kByteaType: {
            if (null)
                return QVariant(QMetaType::fromType<QByteArray>());
            size_t size = 0;
            // The server writes bytes as text, so "\x0102" becomes the two bytes 1 and 2. libpq
            // allocates the buffer, which is copied and then released with libpq's own function.
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
            const QByteArray out(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
            PQfreemem(bytes);
            return out;
        }
        default:
            return null ? QVariant(QMetaType::fromType<QString>())
                        : QVariant(QString::fromUtf8(text, PQgetlength(m_result, m_row, column)));
        }
    }
    if (!m_stmt)
        return m_query->value(column);
    // SQLite types belong to the single value and not to the column, so the same column can give
    // an integer in one row and a text in the next. The type is asked before reading, because a
    // conversion by a read function would make the answer undefined.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default: {
        // Text, as text() reads it (its type is known already).
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(utf8, sqlite3_column_bytes(m_stmt, column));
    }
    }
}

bool Cursor::isNull(int column) const
{
    if (m_result)
        return PQgetisnull(m_result, m_row, column);
    return m_stmt ? sqlite3_column_type(m_stmt, column) == SQLITE_NULL : m_query->isNull(column);
}

// Gives the bytes where they lie, without a copy; the view ends when the cursor moves, runs again
// or finishes. A view with null data means a null or a column that is not text, which value() can
// read instead.
QByteArrayView Cursor::textBytes(int column) const
{
    if (m_result) {
        switch (PQftype(m_result, column)) {
        case kBoolType:
        case kByteaType:
        case kInt8Type:
        case kInt2Type:
        case kInt4Type:
        case kOidType:
        case kFloat4Type:
        case kFloat8Type:
        case kNumericType:
        case kDateType:
        case kTimeType:
        case kTimestampType:
        case kTimestampTzType:
            return {};
        default:
            if (PQgetisnull(m_result, m_row, column))
                return {};
            return QByteArrayView(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
        }
    }
    if (!m_stmt || sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return {};
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // An empty text must keep a non-null pointer, so that it can be told from the null view
    // returned above.
    return QByteArrayView(utf8 ? utf8 : "", sqlite3_column_bytes(m_stmt, column));
}

QString Cursor::text(int column) const
{
    if (m_stmt && sqlite3_column_type(m_stmt, column) == SQLITE_TEXT) {
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(utf8, sqlite3_column_bytes(m_stmt, column));
    }
    return value(column).toString();
}

// Reads digits directly where it can and leaves the rest to value(). On a file the column's
// affinity decides how a bound number is stored, so the same amount may come back as integer, real
// or text, and each form is handled. A null gives Decimal().
Decimal Cursor::decimal(int column) const
{
    if (m_result) {
        if (PQgetisnull(m_result, m_row, column))
            return Decimal();
        switch (PQftype(m_result, column)) {
        case kNumericType:
        case kInt8Type:
        case kInt2Type:
        case kInt4Type: {
            // The server's digits as text without a heap block of their own.
            const char *digits = PQgetvalue(m_result, m_row, column);
            const int size = PQgetlength(m_result, m_row, column);
            // Digits, sign and point are ASCII, so widening each byte gives valid UTF-16. Up to 64
            // characters fit on the stack; a longer numeric goes through a QString.
            char16_t units[64];
            if (size > 64)
                return Decimal::fromString(QString::fromLatin1(digits, size));
            for (int i = 0; i < size; ++i)
                units[i] = static_cast<unsigned char>(digits[i]);
            return Decimal::fromString(QStringView(units, size));
        }
        default:
            break;
        }
    }
    if (m_stmt) {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return Decimal(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT:
            return Decimal::fromDouble(sqlite3_column_double(m_stmt, column));
        case SQLITE_NULL:
            return Decimal();
        default:
            break;
        }
    }
    return Decimal::fromVariant(value(column));
}

// A null or a text that is not a number comes out as 0, so a caller that must tell these apart
// asks isNull() first.
qlonglong Cursor::integer(int column) const
{
    if (m_stmt && sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_stmt, column);
    return value(column).toLongLong();
}

// -1 means the number is not known: the rows come one at a time, or a sent statement's reply has
// not been collected. It is not the same as 0, an empty result.
int Cursor::rowsInHand() const
{
    return m_result && !m_sent ? PQntuples(m_result) : -1;
}

// Works on a result held in memory, where the next call of next() returns to row 0 without asking
// the server. On false the position is unchanged and the statement has to be run again.
bool Cursor::rewind()
{
    if (!m_result || m_sent)
        return false;
    m_row = -1;
    return true;
}

// A file cursor knows its columns once compiled, before it has run. A sent server cursor answers 0
// until next() has collected the reply.
int Cursor::columnCount() const
{
    if (m_result)
        return PQnfields(m_result);
    if (m_stmt)
        return sqlite3_column_count(m_stmt);
    return m_query ? m_query->record().count() : 0;
}

int Cursor::rowsAffected() const
{
    return m_stmt || m_result ? m_changed : m_query->numRowsAffected();
}

// The first case covers cursors made by runWhole(), also one whose reply is still outstanding, as
// they have neither statement nor driver query. On a file the reset gives up the read lock and
// keeps the compiled statement, and a run put off by sentCursor() is cancelled.
void Cursor::finish()
{
    if (m_result || (!m_stmt && !m_query)) {
        clearResult();
        return;
    }
    if (!m_stmt) {
        m_query->finish();
        return;
    }
    sqlite3_reset(m_stmt);
    m_pending = m_onRow = m_runAtNext = false;
    m_deferred.clear();
}

// Ends in a throw on each path. Inside a transaction it does not reconnect, since the earlier
// statements would be lost unnoticed; it marks the transaction so that commit() cannot succeed,
// and keeps the code for it. Outside, a lost connection is reopened, but the failed statement is
// not repeated: that is left to the caller. Queries and cursors obtained before may be gone
// afterwards.
void Connection::fail(const QSqlError &error, const QString &sql)
{
    const QString text = error.text();
    QSqlDatabase db = database();
    const bool lost = isLostConnection(text) || !db.isOpen();
    if (m_depth > 0) {
        m_rollbackOnly = true;
        m_rollbackCode = error.nativeErrorCode();
    } else if (lost) {
        reconnect();
    }
    throw DbError(text.trimmed(), sql, error.nativeErrorCode());
}

// The query belongs to the returned object and not to the cache, so clearing the cache does not
// end it. It still depends on this connection and must not be used after a close or reconnect.
Connection::Prepared Connection::prepare(const QString &sql)
{
    QSqlDatabase db = database();
    if (!db.isValid())
        throw DbError(QStringLiteral("Database not open"), sql);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    return Prepared(*this, std::move(q), sql);
}

int Connection::Prepared::exec(const QVariantList &params)
{
    const Dialect &d = m_c->dialect();
    for (int i = 0; i < params.size(); ++i)
        m_q.bindValue(i, d.bindValue(params[i]));
    if (!m_q.exec())
        m_c->fail(m_q.lastError(), m_sql);
    return m_q.numRowsAffected();
}

QSqlQuery Connection::run(const QString &sql, const QVariantList &params)
{
    return prepareAndExec(sql, params);
}

namespace {

// Statements that change the schema leave the prepared plans of the old one behind.
bool ChangesSchema(const QString &sql)
{
    // Eight characters hold the longest keyword, "create". The keyword has to come first in the
    // statement: "  DROP table x" is recognised, one behind an SQL comment is not.
    const QStringView head = QStringView(sql).trimmed().left(8);
    return head.startsWith(u"create", Qt::CaseInsensitive) || head.startsWith(u"alter", Qt::CaseInsensitive)
           || head.startsWith(u"drop", Qt::CaseInsensitive);
}

} // namespace

// The caches are cleared before a schema change runs, because a kept SQLite statement in the
// middle of a read can lock the table against it. Returns the number of rows changed.
int Connection::execute(const QString &sql, const QVariantList &params)
{
    if (ChangesSchema(sql))
        clearStatementCache();
    if (m_sqlite && !params.isEmpty()) {
        Cursor &c = cursor(sql, params);
        const int changed = c.rowsAffected();
        c.finish();
        return changed;
    }
    QSqlQuery scratch;
    QSqlQuery &q = execStatement(sql, params, scratch);
    // Has to be read before finish(), after which Qt reports -1 for the inactive query.
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
}

namespace {

// Judges by the type the driver reports for the column. Booleans, times of day and whatever else
// is not listed become Text.
FieldType fieldTypeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Binary;
    default:
        return FieldType::Text;
    }
}

} // namespace

// Copies the whole result into memory, so the rows stay valid after the kept query is used again.
// Values are converted by the column's type: numbers to Decimal, integers to 64 bits, while nulls
// are passed on as they come.
RowSet Connection::select(const QString &sql, const QVariantList &params)
{
    QSqlQuery scratch;
    QSqlQuery &q = execStatement(sql, params, scratch);
    const QSqlRecord rec = q.record();
    QList<RowSetColumn> cols;
    cols.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        cols.append({rec.fieldName(i), fieldTypeOf(rec.field(i))});
    RowSet rows(cols);
    while (q.next()) {
        QList<QVariant> values;
        values.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) {
            QVariant v = q.value(i);
            if (!v.isNull() && cols[i].type == FieldType::Number)
                v = QVariant::fromValue(Decimal::fromVariant(v));
            else if (!v.isNull() && cols[i].type == FieldType::Integer)
                v = v.toLongLong();
            values.append(v);
        }
        rows.appendRow(values);
    }
    // The query may be a kept one. Finishing it frees its result and, on a file, its read lock,
    // while it stays prepared.
    q.finish();
    return rows;
}

// Returns the first column of the first row. No row gives an invalid variant and an SQL null a
// null one, so isValid() tells the two apart.
QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery scratch;
    QSqlQuery &q = execStatement(sql, params, scratch);
    if (!q.next()) {
        q.finish();
        return {};
    }
    QVariant v = q.value(0);
    if (!v.isNull()) {
        const int t = q.record().field(0).metaType().id();
        if (t == QMetaType::Double || t == QMetaType::Float)
            v = QVariant::fromValue(Decimal::fromVariant(v));
    }
    q.finish();
    return v;
}

// Asks whether a row comes back, not what it holds: "select 0" counts as found, and so does a
// count(*) of nothing.
bool Connection::exists(const QString &sql, const QVariantList &params)
{
    QSqlQuery scratch;
    QSqlQuery &q = execStatement(sql, params, scratch);
    const bool found = q.next();
    q.finish();
    return found;
}

// Ignores case on both kinds. The server folds unquoted names to lower case, so the argument is
// lowered to match; a table created with quoted capitals is not found. The server's list also
// includes views, the file's query does not.
bool Connection::tableExists(const QString &table)
{
    if (kind() == DBKind::File)
        return exists(QStringLiteral("select 1 from sqlite_master where type='table' and lower(name)=lower(?)"), {table});
    return exists(QStringLiteral("select 1 from information_schema.tables where table_schema=current_schema() "
                                 "and table_name=lower(?)"),
                  {table});
}

QStringList Connection::columnNames(const QString &table)
{
    QStringList names;
    if (kind() == DBKind::File) {
        const RowSet rs = select(QStringLiteral("select name from pragma_table_info(?) order by cid"), {table});
        for (int r = 0; r < rs.rowCount(); ++r)
            names << rs.text(r, u"name");
    } else {
        const RowSet rs = select(QStringLiteral("select column_name from information_schema.columns where "
                                                "table_schema=current_schema() and table_name=lower(?) "
                                                "order by ordinal_position"),
                                 {table});
        for (int r = 0; r < rs.rowCount(); ++r)
            names << rs.text(r, u"column_name");
    }
    return names;
}

void Connection::transactionStatement(const QString &sql)
{
    // The file kind's are kept prepared: parsing them anew is a good part of a short audit.
    if (m_sqlite)
        cursor(sql).finish();
    else
        prepareAndExec(sql, {});
}

// Nested calls are counted and the outermost one alone reaches the database. "begin immediate"
// takes the file's write lock at the start, so a competing writer is met here and not halfway
// through, when a read would have to be raised to a write.
void Connection::begin()
{
    if (m_depth++ > 0)
        return;
    m_rollbackOnly = false;
    try {
        transactionStatement(kind() == DBKind::File ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
    } catch (...) {
        // Without this the next begin() would take itself for a nested one and send nothing.
        m_depth = 0;
        throw;
    }
}

// Two begins need two commits: the depth goes 1, 2, 1, 0, and the statement is sent at 0. A call
// without a begin does nothing. If something inside failed or an inner level rolled back, the
// outermost commit undoes everything and throws, even when the caller has caught the earlier
// error.
void Connection::commit()
{
    if (m_depth <= 0)
        return;
    if (--m_depth > 0)
        return;
    resetCursors();
    if (m_rollbackOnly) {
        m_rollbackOnly = false;
        try {
            // The depth is already 0 here, so if the connection was lost, fail() reopens it during
            // this statement. Its own error is swallowed in favour of the one thrown below.
            transactionStatement(QStringLiteral("rollback"));
        } catch (const DbError &) {
        }
        // The error that spoilt the transaction names its kind, so that a conflict is retried.
        throw DbError(QStringLiteral("transaction rolled back after an error inside it"), {},
                      std::exchange(m_rollbackCode, QString()));
    }
    transactionStatement(QStringLiteral("commit"));
}

// An inner level cannot undo its part alone, so it marks the whole transaction: begin, begin,
// rollback, commit ends with commit() rolling back and throwing. The outermost call sends the
// statement and does not throw on a database error, so it can be used while another error is being
// handled.
void Connection::rollback()
{
    if (m_depth <= 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    resetCursors();
    const QSqlDatabase db = database();
    // Over a closed connection there is nothing to send; the database has dropped the transaction
    // along with it.
    if (!db.isValid() || !db.isOpen())
        return;
    try {
        transactionStatement(QStringLiteral("rollback"));
    } catch (const DbError &) {
        // Nothing more can be done: the connection drops the transaction when it closes.
    }
}

} // namespace meddesk
