#pragma once

#include "sql/Connection.h"

#include <functional>

namespace meddesk {

// Scoped transaction: begun on construction, rolled back on destruction unless committed.
// A guard taken while another is active on the same connection joins it; an inner guard that
// rolls back makes the outer commit fail, so a multi-table write is kept whole or not at all.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};

// Scoped savepoint inside the caller's transaction: a statement that fails under it is rolled
// back to the savepoint on destruction (unless released), so the outer transaction goes on. On
// the server kind a failed statement otherwise aborts the whole transaction.
class Savepoint {
public:
    explicit Savepoint(Connection &connection);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();

private:
    Connection &m_connection;
    QString m_name;
    bool m_done = false;
    bool m_rollbackOnlyBefore = false;
};

// Runs `body` in a transaction of its own and commits it. A transaction spoilt by another
// connection's write (DbError::isConflict: a deadlock, a serialization failure, a busy file) is
// rolled back and run again whole, a few times after a short pause; the last failure is thrown.
// Inside an outer transaction `body` joins it and runs once: the outer one decides.
void RunTransaction(Connection &connection, const std::function<void()> &body);

} // namespace meddesk
