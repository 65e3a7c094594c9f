#pragma once

#include "base/Messages.h"
#include "sql/Connection.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace meddesk {
inline void PrintTo(DBKind kind, std::ostream *os) { *os << (kind == DBKind::File ? "File" : "Server"); }
}

namespace meddesk::test {

// The private PostgreSQL server of the test run (MEDDESK_TEST_PG = "host:port"), connected as
// the superuser to its maintenance database; nullopt when none was started.
std::optional<ConnectionParams> PostgresServer();

// Skips a server-kind test when no server runs; with CI set that is a failure instead.
#define MEDDESK_REQUIRE_KIND(kind)                                                                   \
    do {                                                                                            \
        if ((kind) == ::meddesk::DBKind::Server && !::meddesk::test::PostgresServer()) {            \
            if (qEnvironmentVariableIsSet("CI"))                                                    \
                FAIL() << "PostgreSQL is required when CI is set (MEDDESK_TEST_PG is missing)";     \
            GTEST_SKIP() << "no PostgreSQL test server (MEDDESK_TEST_PG)";                          \
        }                                                                                           \
    } while (0)

// A fresh, empty database of one kind: a SQLite file in a temporary folder, or a new database
// on the test server, dropped again at the end.
class FreshDatabase {
public:
    explicit FreshDatabase(DBKind kind);
    ~FreshDatabase();
    Connection &db() { return *m_db; }
    const ConnectionParams &params() const { return m_params; }
    // A second connection to the same database (for tests of two users at once).
    std::unique_ptr<Connection> connectAgain() const;

private:
    DBKind m_kind;
    QTemporaryDir m_dir;
    QString m_serverName;
    ConnectionParams m_params;
    std::unique_ptr<Connection> m_db;
};

// A unique database name for the server kind.
QString UniqueDatabaseName(const QString &prefix = QStringLiteral("mdt"));

// Records what the engine says to the user while it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    QStringList texts;
    void clear() { texts.clear(); }

private:
    MessageHandler m_previous;
};

// The kinds a parameterised test runs on, and their names in test output.
inline const auto kBothKinds = ::testing::Values(DBKind::File, DBKind::Server);
std::string KindName(const ::testing::TestParamInfo<DBKind> &info);

// The texts of one column of a row set, in row order (the codes a lookup returned).
inline QStringList ColumnTexts(const RowSet &rows, QStringView column = u"BM")
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, column);
    return out;
}

// Each row of a row set as one text, its cells joined by "|" (a number as Decimal writes it, a
// null as "<null>"), in row order.
inline QStringList RowTextsOf(const RowSet &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant v = rows.value(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>")
                      : v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toString()
                                                                         : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

// A temporary program folder opened for the test's lifetime.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A fresh account set (the whole catalogue with its formal seed rows, or the demonstration rows)
// of the test's kind, in a temporary program folder. Derived fixtures that override SetUp call
// AccountSetTest::SetUp() first and return when IsSkipped() or HasFatalFailure().
class AccountSetTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override;
    Connection &db() { return m_fresh->db(); }
    FreshDatabase &fresh() { return *m_fresh; }
    virtual bool demo() const { return false; }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<FreshDatabase> m_fresh;
};

} // namespace meddesk::test
