#pragma once

#include "sql/Connection.h"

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

} // namespace meddesk
