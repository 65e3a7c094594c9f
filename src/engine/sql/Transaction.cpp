/*
 * Ties transactions and savepoints to C++ scopes, so that leaving a scope by an exception undoes
 * its work, and reruns a whole transaction body that another connection's write has spoilt.
 */
#include "sql/Transaction.h"

#include <QRandomGenerator>
#include <QThread>

namespace meddesk {

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_connection.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_connection.commit();
}

namespace {
int g_savepoints = 0;
}

Savepoint::Savepoint(Connection &connection)
    : m_connection(connection), m_name(QStringLiteral("md_sp%1").arg(++g_savepoints))
{
    // Kept so that undoing to the savepoint puts the flag back as it stood: a failure from before
    // the savepoint still counts.
    m_rollbackOnlyBefore = m_connection.m_rollbackOnly;
    m_connection.execute(QStringLiteral("savepoint ") + m_name);
}

Savepoint::~Savepoint()
{
    if (m_done)
        return;
    try {
        m_connection.execute(QStringLiteral("rollback to savepoint ") + m_name);
        // Rolling back to a savepoint leaves it defined, so it is released as well.
        m_connection.execute(QStringLiteral("release savepoint ") + m_name);
        // What failed under the savepoint is undone: the transaction may commit again.
        m_connection.m_rollbackOnly = m_rollbackOnlyBefore;
    } catch (...) {
    }
}

void Savepoint::release()
{
    m_done = true;
    m_connection.execute(QStringLiteral("release savepoint ") + m_name);
}

void RunTransaction(Connection &connection, const std::function<void()> &body)
{
    // Six runs, so at most five pauses: 10 to 29 ms after the first, 50 to 149 ms after the fifth.
    constexpr int kAttempts = 6;
    const bool outermost = connection.transactionDepth() == 0;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(connection);
            body();
            tx.commit();
            return;
        } catch (const DbError &e) {
            // Unwinding has already destroyed tx here, so the pause holds no transaction open.
            if (!outermost || !e.isConflict() || attempt == kAttempts)
                throw;
        }
        // Apart at random, so that the two that met do not meet again.
        QThread::msleep(10 * attempt + QRandomGenerator::global()->bounded(20 * attempt));
    }
}

} // namespace meddesk
