// The data-change request log over 100,000 generated requests (a year of requests of five
// departments): 汇总 of a month and of the whole year (the count and the first slice the grid
// shows); and a 20 MB GSP document stored and written out for reading. SQLite always;
// PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_changerequests && build/bench/bench_changerequests
#include "BenchKinds.h"
#include "context/LoginContext.h"
#include "gsp/ChangeRequests.h"
#include "gsp/GspDocuments.h"
#include "gsp/Registers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace meddesk;

namespace {

constexpr int kRequests = 100000;
constexpr int kSlice = 200; // the grid's first slice

// The code must name a registered definition, since the result is dereferenced at once.
const RegisterDef &requestLog()
{
    return *FindRegisterDef(QStringLiteral("SJXGJL"));
}

// Spreads the requests evenly over 2026 in date order and draws department, type and opinion from
// a fixed seed, so both kinds hold the same log.
void generateRequests(Connection &db)
{
    static const char16_t *kTypes[] = {u"器械资料", u"首营品种", u"往来单位", u"首营企业", u"业务数据"};
    static const char16_t *kOpinions[] = {u"", u"同意", u"不同意"};
    QRandomGenerator rng(20261227);
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    Transaction tx(db);
    auto insert = db.prepare(QStringLiteral("insert into GSP_SJXGJL(RQ, BMBM, BMMC, LX, BM, MC, XM, YNR, XNR, BGYY, BS, "
                                            "SQR, YJ) values(?, ?, ?, ?, ?, '名称', '变更项目', '旧', '新', "
                                            "'前期录入错误', 'F', '张三', ?)"));
    // Integer division turns the counter into a day of the year: request 273 still falls on
    // January 1, request 274 on January 2, and the last one, 99,999, on day offset 364, December
    // 31. The product stays below 37 million, well within an int. The A codes repeat after 5,000
    // requests, so each occurs 20 times.
    for (int i = 0; i < kRequests; ++i) {
        // Drawn once, before the row is built, so that the department's code and name agree.
        const int dept = static_cast<int>(rng.bounded(5)) + 1;
        insert.exec({start.addDays(i * 365 / kRequests), QStringLiteral("0%1").arg(dept), QStringLiteral("部门%1").arg(dept),
                     QString::fromUtf16(kTypes[rng.bounded(5)]), QStringLiteral("A%1").arg(i % 5000),
                     QString::fromUtf16(kOpinions[rng.bounded(3)])});
    }
    tx.commit();
}

LoginContext admin()
{
    LoginContext c;
    c.UserLoginName = kAdminLoginName;
    c.UserDisplayName = QStringLiteral("管理员");
    return c;
}

// Times the condition, the count and the first slice together. The single filter text is left
// empty, so the dates are what sets the month and the year apart.
void firstPage(benchmark::State &state, Connection *db, const QDate &from, const QDate &to)
{
    RegisterQuery q;
    q.from = from;
    q.to = to;
    q.filterTexts = {QString()};
    int total = 0;
    for (auto _ : state) {
        // The count and the slice share one condition, so the total belongs to the rows shown.
        const SqlCondition where = RegisterListCondition(requestLog(), admin(), q);
        total = CountRegisterRows(*db, requestLog(), where);
        RowSet rows = FetchRegisterRows(*db, requestLog(), where, {}, false, 0, kSlice);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["listed"] = total;
}

// March holds 8,493 of the generated requests, about 274 a day.
void logOfAMonth(benchmark::State &state, Connection *db)
{
    firstPage(state, db, QDate(2026, 3, 1), QDate(2026, 3, 31));
}

// The generated dates all fall within this range, so the count has the whole table to go through.
void logOfAYear(benchmark::State &state, Connection *db)
{
    firstPage(state, db, QDate(2026, 1, 1), QDate(2026, 12, 31));
}

void storeAndOpenA20MbDocument(benchmark::State &state, Connection *db)
{
    // Holds the source file for the whole benchmark; it is written once, before the timed loop.
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("手册.pdf"));
    {
        // The inner block closes the file, which flushes it, before AddGspDocument is given its
        // path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        // Fills the 1 MiB block with a pattern that repeats after 256 bytes and holds each byte
        // value once in that span; i = 37 gives 259, stored as 3. Written 20 times, it makes
        // 20,971,520 bytes.
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7);
        for (int i = 0; i < 20; ++i)
            f.write(block);
    }
    const LoginContext ctx = admin();
    for (auto _ : state) {
        const long long id = AddGspDocument(*db, ctx, path);
        QTemporaryDir out;
        benchmark::DoNotOptimize(WriteGspDocument(*db, id, out));
        // Deleting is not part of the measurement, but without it the table would grow by one
        // document with each iteration.
        state.PauseTiming();
        DeleteGspDocument(*db, id);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnFilledKinds(
        argc, argv,
        [](Connection &db) {
            generateRequests(db);
            // Only the table just filled needs new statistics for PostgreSQL's planner.
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze GSP_SJXGJL"));
            return QStringLiteral("account set and 100,000 data-change requests");
        },
        {{"RequestLogOfAMonth", logOfAMonth},
         {"RequestLogOfAYear", logOfAYear},
         {"StoreAndOpenA20MbDocument", storeAndOpenA20MbDocument}});
}
