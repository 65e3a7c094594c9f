#pragma once

#include "sql/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace meddesk {

class Connection;
class Transaction;

// The rows a select gave, each row's values in column order.
using SideRows = QList<QVariantList>;

// A select and its bound values; `read`, when given, runs it on the connection it is handed and
// gives the rows itself (say, summed as they are stepped through), in place of every row read.
struct SideRead {
    QString sql;
    QVariantList params;
    std::function<SideRows(Connection &db, const SideRead &read)> read;
};

// A read's every row through a whole cursor of the connection (Connection::wholeCursor): on the
// server kind planned for its values at each run (no statement kept prepared), its result taken
// at once. A SideRead's `read` for a long read on the server.
SideRows ReadWhole(Connection &db, const SideRead &read);

// A report's reads as one read of the server's data at one moment. On the server kind, outside a
// transaction of `db`, it begins a read-only transaction at repeatable read on `db` and exports
// its snapshot: the side connections of ReadSideBySide take that snapshot up, so that every read,
// on `db` or beside it, sees the same committed rows. `settings` are the program's own texts of
// the form "name = value" ("work_mem = '256MB'", "jit = off"), set local for the statements of
// `db` and of each side connection. Within a transaction of `db` it joins that transaction (the
// reads then run on `db` itself, which alone sees its changes) and sets the settings there, for
// the rest of it; within another SharedRead it adds its settings to that one's. On the file kind
// it does nothing. The read ends when it goes (it changed
// nothing: rolled back).
class SharedRead {
public:
    explicit SharedRead(Connection &db, const QStringList &settings = {});
    ~SharedRead();
    SharedRead(const SharedRead &) = delete;
    SharedRead &operator=(const SharedRead &) = delete;

private:
    Connection &m_db;
    std::unique_ptr<Transaction> m_transaction;
    bool m_joined = false;
};

// Runs the selects several at once, each on a connection of its own opened with the parameters of
// `db` (at most `width` connections), and hands each one's rows to `take` on the calling thread
// in the selects' order, each as soon as it and those before it are read. Within a SharedRead of
// `db` the side connections read its snapshot with its settings. Within any other transaction
// of `db` (whose changes no other connection sees) and with a width of 1 they run one after
// another on `db` itself. A failed select's error is thrown on the calling thread once the
// other connections have stopped. `start` gives the order the selects start in (the longest
// first shortens the whole), each index once; empty: their own order.
void ReadSideBySide(Connection &db, const QList<SideRead> &reads, int width,
                    const std::function<void(int index, const SideRows &rows)> &take, const QList<int> &start = {});

// The connections a report's reads run on at once: on the file kind 4, fewer on a machine with
// fewer cores; on the server kind, whose own processes do the work, 6.
int SideReadWidth(DBKind kind = DBKind::File);

// The work memory a report's statements take on the server: a grouping of tens of thousands of
// codes, a hash of half a million headers stay in memory (the server's default, 4 MB, spills
// them to temporary files in batches).
inline const QString kReportWorkMemory = QStringLiteral("work_mem = '64MB'");

} // namespace meddesk
