#include "sql/SideReads.h"

#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace meddesk {

namespace {

// Every row of the cursor's statement, each row's values in column order.
template <typename Rows>
SideRows rowsOf(Rows &q, int columns)
{
    SideRows rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << std::move(row);
    }
    q.finish();
    return rows;
}

// A read's rows on `db`: through its own reader, else every row.
SideRows readOn(Connection &db, const SideRead &read)
{
    if (read.read)
        return read.read(db, read);
    QSqlQuery &q = db.query(read.sql, read.params);
    return rowsOf(q, q.record().count());
}

// What the side connections hand back: per read its rows or its error, and a stop for the
// others once one failed or the caller left.
struct Shared {
    Shared(int count, const QList<int> &start)
        : taken(size_t(count)), done(size_t(count)), rows(size_t(count)), errors(size_t(count)), order(start)
    {
        if (order.size() != count) {
            order.resize(count);
            std::iota(order.begin(), order.end(), 0);
        }
    }

    // The next read to run, -1 once stopped or none is left; a read taken is read to its end.
    int take(int count)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (stop || next >= count)
            return -1;
        const int read = order[next++];
        taken[size_t(read)] = true;
        return read;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<bool> taken, done;
    std::vector<SideRows> rows;
    std::vector<std::exception_ptr> errors;
    QList<int> order;
    int next = 0;
    bool stop = false;
};

// A side connection's read within `within`: the shared read's snapshot taken up, then its settings.
void joinShared(Connection &side, const Connection::SharedView &view)
{
    side.execute(QStringLiteral("set transaction isolation level repeatable read, read only"));
    side.execute(QStringLiteral("set transaction snapshot '%1'").arg(view.snapshot));
    for (const QString &setting : view.settings)
        side.execute(QStringLiteral("set local ") + setting);
}

} // namespace

SideRows ReadWhole(Connection &db, const SideRead &read)
{
    Cursor &q = db.wholeCursor(read.sql, read.params);
    return rowsOf(q, q.columnCount());
}

SharedRead::SharedRead(Connection &db, const QStringList &settings)
    : m_db(db)
{
    if (db.kind() != DBKind::Server)
        return;
    if (db.m_sharedView) {
        // Within another shared read: its snapshot stays, these settings join its own.
        for (const QString &setting : settings)
            db.execute(QStringLiteral("set local ") + setting);
        db.m_sharedView->settings << settings;
        m_joined = true;
        return;
    }
    auto view = std::make_unique<Connection::SharedView>();
    view->settings = settings;
    const bool own = db.transactionDepth() == 0;
    if (own) {
        m_transaction = std::make_unique<Transaction>(db);
        db.execute(QStringLiteral("set transaction isolation level repeatable read, read only"));
    }
    for (const QString &setting : settings)
        db.execute(QStringLiteral("set local ") + setting);
    if (own) {
        // The server's own name of the snapshot ("00000003-0000001B-1"), spliced into the side
        // connections' statement, which takes no bound value.
        view->snapshot = db.scalar(QStringLiteral("select pg_export_snapshot()")).toString();
        static const QRegularExpression name(QStringLiteral("^[0-9A-Fa-f-]+$"));
        if (!name.match(view->snapshot).hasMatch())
            throw DbError(QStringLiteral("unexpected snapshot name: ") + view->snapshot);
    }
    db.m_sharedView = std::move(view);
}

SharedRead::~SharedRead()
{
    if (m_joined)
        return;
    m_db.m_sharedView.reset();
    // A read changes nothing: its transaction is rolled back as the guard goes.
    m_transaction.reset();
}

int SideReadWidth(DBKind kind)
{
    if (kind == DBKind::Server)
        return 6;
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

void ReadSideBySide(Connection &db, const QList<SideRead> &reads, int width,
                    const std::function<void(int index, const SideRows &rows)> &take, const QList<int> &start)
{
    const int count = int(reads.size());
    const Connection::SharedView *held = db.sharedView();
    const bool atOneMoment = held && !held->snapshot.isEmpty();
    if ((db.transactionDepth() > 0 && !atOneMoment) || width <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i)
            take(i, readOn(db, reads[i]));
        return;
    }
    Shared shared(count, start);
    const ConnectionParams params = db.params();
    const std::optional<Connection::SharedView> view = atOneMoment ? std::optional(*held) : std::nullopt;
    auto work = [&shared, &reads, &view, params, count] {
        std::optional<Connection> side;
        for (int i = shared.take(count); i >= 0; i = shared.take(count)) {
            SideRows rows;
            std::exception_ptr error;
            try {
                if (!side) {
                    side.emplace(QStringLiteral("side"));
                    side->open(params);
                }
                // On the server within a transaction, so that a lost connection is thrown as it
                // is, not reopened and reported from this thread; the file kind's would take the
                // write lock.
                std::optional<Transaction> within;
                if (side->kind() == DBKind::Server) {
                    within.emplace(*side);
                    if (view)
                        joinShared(*side, *view);
                }
                rows = readOn(*side, reads[i]);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> hold(shared.lock);
            shared.rows[size_t(i)] = std::move(rows);
            shared.errors[size_t(i)] = error;
            shared.done[size_t(i)] = true;
            if (error)
                shared.stop = true;
            shared.changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    // The threads end before the shared state goes, however the caller leaves.
    struct Joined {
        std::vector<std::thread> &threads;
        Shared &shared;
        ~Joined()
        {
            {
                std::lock_guard<std::mutex> hold(shared.lock);
                shared.stop = true;
            }
            for (std::thread &t : threads)
                t.join();
        }
    } joined{threads, shared};
    for (int t = 0; t < std::min(width, count); ++t)
        threads.emplace_back(work);
    for (int i = 0; i < count; ++i) {
        SideRows rows;
        {
            std::unique_lock<std::mutex> hold(shared.lock);
            shared.changed.wait(hold, [&] { return shared.done[size_t(i)] || (shared.stop && !shared.taken[size_t(i)]); });
            if (!shared.done[size_t(i)] || shared.errors[size_t(i)]) {
                // A read failed: the others stop, and the first failure in the reads' order is thrown.
                shared.stop = true;
                hold.unlock();
                for (std::thread &t : threads)
                    t.join();
                threads.clear();
                for (const std::exception_ptr &e : shared.errors)
                    if (e)
                        std::rethrow_exception(e);
                return;
            }
            rows = std::move(shared.rows[size_t(i)]);
        }
        take(i, rows);
    }
}

} // namespace meddesk
