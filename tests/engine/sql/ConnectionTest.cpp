/*
 * Runs Connection against a live database of each kind: bound values, SQL pieces from the dialect,
 * nested transactions, retry after a deadlock, cursors and recovery from a lost session. The
 * parameterised tests start from a new database holding one empty table T, which is why they can
 * assert exact row counts. Most statements go through the fixture's db(), while the tests of
 * concurrency and lost sessions open further connections beside it. The tests after the
 * instantiation take no kind: two demand the server kind, and the last works on error texts alone.
 */
#include "base/DateText.h"
#include "sql/Transaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

using namespace meddesk;
using namespace meddesk::test;

class ConnectionTest : public ::testing::TestWithParam<DBKind> {
protected:
    void SetUp() override
    {
        // The macro returns from SetUp when the kind cannot run, leaving fresh null. GoogleTest
        // then leaves out the test body, so db() is not reached.
        MEDDESK_REQUIRE_KIND(GetParam());
        fresh = std::make_unique<FreshDatabase>(GetParam());
        // The dialect supplies the type of RQ, so one statement creates the table on both kinds.
        // Later tests violate the primary key on BM to provoke a DbError.
        db().execute(QStringLiteral("create table T(BM varchar(30) not null, MC varchar(100) null, "
                                    "JE numeric(18,4) null, RQ %1 null, constraint T_INDEX primary key(BM))")
                         .arg(db().dialect().columnType(QStringLiteral("datetime"), 0, 0)));
    }
    Connection &db() { return fresh->db(); }
    std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(ConnectionTest, BoundValuesRoundTripExactly)
{
    // The largest amount the range rule lets through, with four decimals, is exact on both kinds.
    const Decimal big = Decimal::fromString(u"-9876543210.1234");
    // Pasted into the SQL, the apostrophe would end the literal early. Bound, the text must stay
    // plain data, both in the insert and in the where clause.
    const QString nasty = QStringLiteral("O'Brien\"; drop table T; --");
    db().execute(QStringLiteral("insert into T(BM,MC,JE,RQ) values(?,?,?,?)"),
                 {QStringLiteral("001"), nasty, QVariant::fromValue(big), QDateTime(QDate(2026, 5, 1), QTime(9, 30))});
    const RowSet rs = db().select(QStringLiteral("select BM, MC, JE, RQ from T where MC = ?"), {nasty});
    ASSERT_EQ(rs.rowCount(), 1);
    // Selected as MC but asked for as mc: PostgreSQL folds unquoted names to lower case, so the
    // lookup must not depend on case.
    EXPECT_EQ(rs.text(0, u"mc"), nasty);
    EXPECT_EQ(rs.decimal(0, u"JE"), big) << rs.decimal(0, u"JE").toString().toStdString();
    EXPECT_EQ(rs.dateTime(0, u"RQ"), QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
    EXPECT_TRUE(db().tableExists(QStringLiteral("T")));
    EXPECT_EQ(db().columnNames(QStringLiteral("T")).size(), 4);
}

TEST_P(ConnectionTest, ADecimalBoundStoresAsItsTextBoundDoes)
{
    // Each number bound as a Decimal and, beside it, as the text a Decimal binds as: the stored
    // values and their stored types are the same.
    const bool file = db().kind() == DBKind::File;
    // Fourteen nines fill the integer digits of numeric(18,4). The longest fraction has 15
    // significant digits, which a double can still carry through text and back.
    const char *numbers[] = {"0",     "12",     "-3",    "46.67",          "3.89", "-0.5", "0.0001",
                             "6.6667", "100000", "99999999999999", "12345678901.2345", "-9876543210.1234"};
    int i = 0;
    for (const char *number : numbers) {
        const Decimal d = Decimal::fromString(QString::fromLatin1(number));
        // Keys count from 1, so number k is numbers[k - 1]: 46.67 is numbers[3] and is stored as
        // d4 and t4.
        const QString n = QString::number(++i);
        db().execute(QStringLiteral("insert into T(BM, JE) values(?, ?)"), {u'd' + n, QVariant::fromValue(d)});
        db().execute(QStringLiteral("insert into T(BM, JE) values(?, ?)"), {u't' + n, d.toString()});
    }
    // One text holding type and value, such as integer:12. SQLite's typeof tells how that single
    // value is stored, while pg_typeof gives the column's type and needs a cast before it can be
    // joined to text.
    const QString stored = file ? QStringLiteral("typeof(JE) || ':' || quote(JE)")
                                : QStringLiteral("cast(pg_typeof(JE) as text) || ':' || cast(JE as text)");
    const RowSet rows = db().select(QStringLiteral("select BM, %1 as S from T order by BM").arg(stored));
    // Pairs are looked up by key because text order does not keep them in sequence: d10 sorts
    // before d2.
    QMap<QString, QString> of;
    for (int r = 0; r < rows.rowCount(); ++r)
        of.insert(rows.text(r, u"BM"), rows.text(r, u"S"));
    for (int k = 1; k <= i; ++k) {
        const QString n = QString::number(k);
        const QString text = of.value(u't' + n);
        // Without this check two missing rows would both read as empty and pass as equal.
        ASSERT_FALSE(text.isEmpty()) << k;
        EXPECT_EQ(of.value(u'd' + n), text) << numbers[k - 1];
    }
    // The stored reals compared bit for bit, not through their text.
    const QString type = file ? QStringLiteral("typeof(%1.JE)") : QStringLiteral("pg_typeof(%1.JE)");
    // substr drops the first letter, so d4 meets t4. The query selects pairs that differ in type
    // or value, hence no rows is the passing result.
    EXPECT_EQ(db().select(QStringLiteral("select d.BM from T d join T t on t.BM = 't' || substr(d.BM, 2) "
                                         "where d.BM like 'd%' and (%1 <> %2 or d.JE <> t.JE)")
                              .arg(type.arg(QStringLiteral("d")), type.arg(QStringLiteral("t"))))
                  .rowCount(),
              0);
    if (file) {
        // What a numeric column makes of the texts: integers where exact, else reals.
        EXPECT_EQ(of.value(QStringLiteral("t2")), QStringLiteral("integer:12"));
        EXPECT_EQ(of.value(QStringLiteral("t4")), QStringLiteral("real:46.67"));
    }
}

TEST_P(ConnectionTest, DayRangesCompareTheSameOnBothKinds)
{
    const QDate day(2026, 5, 1);
    db().execute(QStringLiteral("insert into T(BM,RQ) values('a',?)"), {day});                              // midnight
    db().execute(QStringLiteral("insert into T(BM,RQ) values('b',?)"), {QDateTime(day, QTime(23, 59, 59))});
    db().execute(QStringLiteral("insert into T(BM,RQ) values('c',?)"), {QDateTime(day.addDays(1), QTime(0, 0))});
    db().execute(QStringLiteral("insert into T(BM,RQ) values('d',?)"), {QDateTime(day, QTime(12, 0))});
    // Both ends are inclusive. The end text must reach 23:59:59 of row b without touching the next
    // midnight of row c, which leaves a, b and d.
    const QVariant n = db().scalar(QStringLiteral("select count(*) from T where RQ >= ? and RQ <= ?"),
                                   {DayStartText(day), DayEndText(day)});
    EXPECT_EQ(n.toInt(), 3);
    // Row d holds noon, so an expression that let the time through would not equal the bare date.
    const QString text = db().scalar(QStringLiteral("select %1 from T where BM='d'").arg(db().dialect().dateText(QStringLiteral("RQ")))).toString();
    EXPECT_EQ(text, QStringLiteral("2026-05-01"));
    const QDateTime now = DateTimeFromVariant(db().scalar(QStringLiteral("select ") + db().dialect().now()));
    // Two minutes absorb a slow run or slightly different clocks, yet a time in a zone one hour
    // off would still fail.
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(ConnectionTest, OrderingAndMatchingOfCodes)
{
    for (const char *bm : {"b", "B", "a10", "a2", "Z"})
        db().execute(QStringLiteral("insert into T(BM) values(?)"), {QString::fromLatin1(bm)});
    // Z is left with a null RQ, so it has to lead when nulls sort first.
    db().execute(QStringLiteral("update T set RQ=? where BM<>'Z'"), {QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    const RowSet byCode = db().select(QStringLiteral("select BM from T order by ") + db().dialect().codeOrder(QStringLiteral("BM")));
    QStringList order;
    for (int r = 0; r < byCode.rowCount(); ++r)
        order << byCode.text(r, u"BM");
    // Capitals have lower byte values than small letters, and a10 precedes a2 because 1 is below 2
    // at the second character.
    EXPECT_EQ(order, (QStringList{"B", "Z", "a10", "a2", "b"})); // byte order
    const RowSet nulls = db().select(QStringLiteral("select BM from T order by ") + db().dialect().nullsFirst(QStringLiteral("RQ")));
    EXPECT_EQ(nulls.text(0, u"BM"), QStringLiteral("Z"));
    // The pattern has to match both b and B.
    const QVariant n = db().scalar(QStringLiteral("select count(*) from T where ") + db().dialect().likeInsensitive(QStringLiteral("BM")),
                                   {QStringLiteral("b%")});
    EXPECT_EQ(n.toInt(), 2);
    // The last argument names the key column. Z exists, so its MC is updated in place; Y does not,
    // so it is inserted, taking the five rows to six.
    const QString up = db().dialect().upsert(QStringLiteral("T"), {QStringLiteral("BM"), QStringLiteral("MC")}, {QStringLiteral("BM")});
    db().execute(up, {QStringLiteral("Z"), QStringLiteral("新")});
    db().execute(up, {QStringLiteral("Y"), QStringLiteral("又")});
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from T where BM='Z'")).toString(), QStringLiteral("新"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T")).toInt(), 6);
}

TEST_P(ConnectionTest, FailedStatementInsideAGuardLeavesNothingBehind)
{
    db().execute(QStringLiteral("insert into T(BM,MC) values('keep','原值')"));
    try {
        // There is no explicit rollback: when the duplicate insert throws, unwinding destroys tx
        // before commit is reached, and that undoes the first insert and the update.
        Transaction tx(db());
        db().execute(QStringLiteral("insert into T(BM) values('new')"));
        db().execute(QStringLiteral("update T set MC='改' where BM='keep'"));
        db().execute(QStringLiteral("insert into T(BM) values('new')")); // duplicate key
        tx.commit();
        FAIL() << "the duplicate key was accepted";
    } catch (const DbError &) {
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from T")).toString(), QStringLiteral("原值"));

    // An inner guard that fails spoils the outer one, even when the error was caught between.
    EXPECT_THROW({
        Transaction outer(db());
        db().execute(QStringLiteral("insert into T(BM) values('x')"));
        try {
            // The outer guard has already inserted x, so this insert fails. Swallowing the error
            // lets control reach outer.commit(), which must throw instead of keeping x; the count
            // below therefore stays at 1.
            Transaction inner(db());
            db().execute(QStringLiteral("insert into T(BM) values('x')"));
            inner.commit();
        } catch (const DbError &) {
        }
        outer.commit();
    }, DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T")).toInt(), 1);

    {
        // After two failed transactions the same connection must still begin and commit a new one.
        // The rows keep and y make two.
        Transaction tx(db());
        db().execute(QStringLiteral("insert into T(BM) values('y')"));
        tx.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T")).toInt(), 2);
    EXPECT_EQ(db().transactionDepth(), 0);
}

// The error here comes from outside the database and no statement has failed, so the rollback
// rests on the guard's destructor alone.
TEST_P(ConnectionTest, AnExceptionUnwindingTheGuardRollsBack)
{
    try {
        Transaction tx(db());
        db().execute(QStringLiteral("insert into T(BM) values('z')"));
        throw std::runtime_error("checks failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
}

// Two connections change rows X and Y in opposite orders at once. The server kind detects the
// deadlock and fails one of them; that one is run again whole and both changes count. The file
// kind's writers wait for each other from the start.
TEST_P(ConnectionTest, TransactionsLockingCrosswiseBothCountThroughTheRetry)
{
    db().execute(QStringLiteral("insert into T(BM, JE) values('X', 0), ('Y', 0)"));
    // Both threads share these locals by reference. The mutex guards arrived, while the two
    // counters are atomic because they are raised outside the lock.
    std::mutex mutex;
    std::condition_variable met;
    int arrived = 0;
    std::atomic<int> runs = 0;
    std::atomic<int> failed = 0;
    auto pc = [&](const char *first, const char *second) {
        // A Qt SQL connection belongs to the thread that created it, so each thread opens its own,
        // under a distinct name: pcX and pcY.
        Connection conn(QStringLiteral("pc") + QLatin1String(first));
        conn.open(db().params());
        bool firstRun = true;
        try {
            RunTransaction(conn, [&] {
                ++runs;
                conn.execute(QStringLiteral("update T set JE = JE + 1 where BM = ?"), {QLatin1String(first)});
                // A rerun passes straight through. Its partner may already be finished, and a
                // third arrival would make the test for exactly two false.
                if (std::exchange(firstRun, false)) {
                    // Both hold their first row before either takes its second.
                    std::unique_lock lock(mutex);
                    ++arrived;
                    met.notify_all();
                    // The time limit matters on the file kind: the other writer is still waiting
                    // for this transaction and cannot arrive, so this one goes on after 500 ms and
                    // commits.
                    met.wait_for(lock, std::chrono::milliseconds(500), [&] { return arrived == 2; });
                }
                conn.execute(QStringLiteral("update T set JE = JE + 10 where BM = ?"), {QLatin1String(second)});
            });
        } catch (const DbError &) {
            ++failed;
        }
    };
    std::thread a(pc, "X", "Y"), b(pc, "Y", "X");
    // Both threads must end before the counters are read and before the locals they refer to go
    // out of scope.
    a.join();
    b.join();
    EXPECT_EQ(failed.load(), 0);
    // On the server two first runs plus one rerun of the deadlock's loser make 3. On the file kind
    // nobody is rerun.
    EXPECT_EQ(runs.load(), GetParam() == DBKind::Server ? 3 : 2);
    // Each row gets 1 from one transaction and 10 from the other. A lost transaction would leave 1
    // or 10, and a first run only partly undone would leave more than 11.
    for (const char *row : {"X", "Y"})
        EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select JE from T where BM = ?"), {QLatin1String(row)})),
                  Decimal(11))
            << row;
}

// The cursor binds and reads on the file kind through SQLite's own interface: every kind of value
// reads back as the driver's query reads it, changed rows are counted, and it works inside the
// connection's transaction with the driver's statements, a failure spoiling the whole of it.
TEST_P(ConnectionTest, CursorBindsReadsAndSharesTheTransaction)
{
    // JE takes a Decimal, an int and a double; RQ a date-time, a date, an untyped null and a null
    // string. MC sets a null string beside an empty one, and the emoji needs a surrogate pair in
    // UTF-16.
    const QVariant values[][4] = {
        {QStringLiteral("001"), QStringLiteral("注射器 O'Brien"), QVariant::fromValue(Decimal::fromString(u"-9876543210.1234")),
         QDateTime(QDate(2026, 5, 1), QTime(9, 30))},
        {QStringLiteral("002"), QString(), QVariant::fromValue(Decimal::fromString(u"46.67")), QVariant()},
        {QStringLiteral("003"), QStringLiteral(""), 7, QDate(2026, 12, 31)},
        {QStringLiteral("004"), QStringLiteral("😀"), 2.5, QString()},
    };
    for (const auto &v : values) {
        // The statement has run by the time cursor() returns, so the changed rows can be read
        // without a call to next().
        Cursor &c = db().cursor(QStringLiteral("insert into T(BM, MC, JE, RQ) values(?, ?, ?, ?)"), {v[0], v[1], v[2], v[3]});
        EXPECT_EQ(c.rowsAffected(), 1);
        c.finish();
    }
    // The computed column and the bare null are not columns of T, so their value types cannot come
    // from the table's declaration.
    const QString read = QStringLiteral("select BM, MC, JE, RQ, JE * 2, null from T where BM >= ? order by BM");
    QList<QVariantList> byDriver;
    // The driver's answers serve as the expected values. They are copied out and the query
    // finished before the cursor runs the same text.
    QSqlQuery &q = db().query(read, {QStringLiteral("0")});
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < 6; ++i)
            row << q.value(i);
        byDriver << row;
    }
    q.finish();
    // With an empty list the loop below would compare nothing and pass.
    ASSERT_EQ(byDriver.size(), 4);
    Cursor &c = db().cursor(read, {QStringLiteral("0")});
    for (const QVariantList &expected : std::as_const(byDriver)) {
        ASSERT_TRUE(c.next());
        for (int i = 0; i < 6; ++i) {
            const QVariant v = c.value(i);
            // Type and nullness are compared separately because equality alone is too lenient: a
            // null QString equals an empty one, and QVariant converts between number types.
            EXPECT_EQ(v.metaType(), expected[i].metaType()) << expected[0].toString().toStdString() << " column " << i;
            EXPECT_EQ(v.isNull(), expected[i].isNull()) << expected[0].toString().toStdString() << " column " << i;
            EXPECT_EQ(v, expected[i]) << expected[0].toString().toStdString() << " column " << i;
            EXPECT_EQ(c.text(i), expected[i].toString());
        }
        EXPECT_EQ(c.decimal(2), Decimal::fromVariant(expected[2]));
    }
    EXPECT_FALSE(c.next());
    c.finish();
    EXPECT_EQ(db().execute(QStringLiteral("update T set MC = ? where BM < ?"), {QStringLiteral("改"), QStringLiteral("003")}), 2);

    // The pattern keeps the rows 001 to 004 out of the count. The number is copied before finish()
    // ends the read.
    auto count = [&] {
        Cursor &n = db().cursor(QStringLiteral("select count(*) from T where BM like ?"), {QStringLiteral("1%")});
        EXPECT_TRUE(n.next());
        const qlonglong rows = n.integer(0);
        n.finish();
        return rows;
    };
    {
        // Nothing commits this guard, so the closing brace rolls back both rows. In between,
        // visibility is checked both ways: the cursor sees 102 and the driver sees 101.
        Transaction tx(db());
        db().cursor(QStringLiteral("insert into T(BM) values(?)"), {QStringLiteral("101")}).finish();
        db().execute(QStringLiteral("insert into T(BM) values('102')"));
        EXPECT_EQ(count(), 2) << "the cursor sees the driver's row of the same transaction";
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T where BM = '101'")).toInt(), 1);
    }
    EXPECT_EQ(count(), 0) << "the guard's rollback takes the cursor's row too";
    EXPECT_THROW({
        Transaction tx(db());
        db().execute(QStringLiteral("insert into T(BM) values('103')"));
        db().cursor(QStringLiteral("insert into T(BM) values(?)"), {QStringLiteral("104")}).finish();
        try {
            // The duplicate must throw from cursor() itself, with no next() or finish(). Catching
            // it here still leaves tx.commit() to fail, so 103 and the first 104 vanish as well.
            db().cursor(QStringLiteral("insert into T(BM) values(?)"), {QStringLiteral("104")}); // duplicate key
        } catch (const DbError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        tx.commit();
    }, DbError);
    EXPECT_EQ(count(), 0) << "a failed cursor statement spoils the whole transaction";
    EXPECT_EQ(db().transactionDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionTest, kBothKinds, KindName);

TEST(Connection, LostServerConnectionIsReopened)
{
    MEDDESK_REQUIRE_KIND(DBKind::Server);
    FreshDatabase fresh(DBKind::Server);
    Connection &db = fresh.db();
    // The backend's process id identifies the session, so a different id afterwards proves that a
    // new one was opened.
    const int pid = db.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    auto killer = fresh.connectAgain();
    killer->execute(QStringLiteral("select pg_terminate_backend(?)"), {pid});

    // Installed before the failure, so that a message during the reopen would be caught; a
    // successful reopen must stay silent.
    MessageRecorder said;
    EXPECT_THROW(db.scalar(QStringLiteral("select 1")), DbError); // the failed command still fails
    EXPECT_EQ(db.scalar(QStringLiteral("select 2")).toInt(), 2);   // and the connection is back
    EXPECT_NE(db.scalar(QStringLiteral("select pg_backend_pid()")).toInt(), pid);
    EXPECT_TRUE(said.texts.isEmpty());
}

TEST(Connection, FailedReopenIsReported)
{
    MEDDESK_REQUIRE_KIND(DBKind::Server);
    auto fresh = std::make_unique<FreshDatabase>(DBKind::Server);
    Connection &db = fresh->db();
    const QString name = db.params().database;
    auto killer = fresh->connectAgain();
    const auto server = PostgresServer();
    // Take the database away entirely, so the reopen cannot succeed.
    Connection master(QStringLiteral("m"));
    // This connects to the maintenance database, since PostgreSQL does not drop the database a
    // session is connected to.
    master.open(*server);
    // The force option also ends the sessions still open on the database, which is how db loses
    // its connection.
    master.execute(QStringLiteral("drop database %1 with (force)").arg(master.dialect().quoteIdentifier(name)));
    MessageRecorder said;
    EXPECT_THROW(db.scalar(QStringLiteral("select 1")), DbError);
    // Stops the test here when nothing was said, as texts[0] would then be out of range.
    ASSERT_EQ(said.texts.size(), 1);
    EXPECT_TRUE(said.texts[0].startsWith(kReconnectFailedText + u'\n'));
    // The name exists again by the time fresh is destroyed and drops it.
    master.execute(QStringLiteral("create database %1").arg(master.dialect().quoteIdentifier(name)));
}

// The decision rests on the error text alone. A constraint violation must not match, or an
// ordinary duplicate key would be taken for a lost connection.
TEST(Connection, LostConnectionTextIsRecognised)
{
    EXPECT_TRUE(Connection::isLostConnection(QStringLiteral("[DBNETLIB]连接失败")));
    EXPECT_TRUE(Connection::isLostConnection(QStringLiteral("server closed the connection unexpectedly")));
    EXPECT_FALSE(Connection::isLostConnection(QStringLiteral("duplicate key value violates unique constraint")));
}
