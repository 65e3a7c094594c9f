// The GSP register list on 200,000 generated temperature and humidity readings (a year of
// readings of five departments): 汇总 of one month (the count and the first slice the grid
// shows) and a title sort of that month, which queries again in the sorted order. SQLite
// always; PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_registers && build/bench/bench_registers
#include "BenchKinds.h"
#include "accounts/AccountSets.h"
#include "context/LoginContext.h"
#include "gsp/Registers.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace meddesk;

namespace {

// Fills one register with a year of evenly spaced readings and times how its list for March is
// counted, fetched and sorted. The cases build a condition from a login and the March query with
// RegisterListCondition, then pass it to CountRegisterRows and FetchRegisterRows. Three run as the
// administrator and one as a clerk with two departments. main leaves opening, filling and running
// to RunOnFilledKinds.
constexpr int kReadings = 200000;
constexpr int kSlice = 200; // the grid's first slice

// Looks the definition up on each call, also inside the timed loops. The code must be a known
// register, since the result is dereferenced unchecked.
const RegisterDef &readings()
{
    return *FindRegisterDef(QStringLiteral("WSDJLB"));
}

void generateReadings(Connection &db)
{
    static const char16_t *kAreas[] = {u"冷库", u"阴凉库", u"常温库", u"退货区", u"待验区"};
    QRandomGenerator rng(20261227);
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    // The length of 2026 in seconds, 365 * 86,400 = 31,536,000, which puts a reading about every
    // 158 seconds.
    const qint64 span = start.secsTo(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    Transaction tx(db);
    auto insert = db.prepare(QStringLiteral("insert into GSP_WSDJLB(AddTime, HouseCode, HouseName, DeviceName, RecordTime, "
                                            "Temperature, Humid, Measure, Operator, Recorder) "
                                            "values(?, ?, ?, ?, ?, ?, ?, '无', '管理员', '张库管')"));
    for (int i = 0; i < kReadings; ++i) {
        // Multiplying before dividing keeps the spacing even, and the 64-bit span is needed for
        // it: the product reaches about 6.3 million million. Reading 1 falls 157 seconds into the
        // year, and the last one still falls in 2026.
        const QDateTime at = start.addSecs(span * i / kReadings);
        const int dept = static_cast<int>(rng.bounded(5)) + 1;
        // Code and name come from the same draw, so they agree. One moment serves as both the
        // adding and the recording time. Temperatures stay below 30 and humidity below 90, with
        // two decimals.
        insert.exec({at, QStringLiteral("0%1").arg(dept), QStringLiteral("部门%1").arg(dept),
                     QString::fromUtf16(kAreas[rng.bounded(5)]), at,
                     QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(3000))) / Decimal(100)),
                     QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(9000))) / Decimal(100))});
    }
    tx.commit();
}

// With even spacing, March's 31 days hold about 16,990 of the 200,000 readings.
RegisterQuery march()
{
    RegisterQuery q;
    q.from = QDate(2026, 3, 1);
    q.to = QDate(2026, 3, 31);
    return q;
}

void sumOfAMonth(benchmark::State &state, Connection *db)
{
    const LoginContext admin = [] {
        LoginContext c;
        c.UserLoginName = kAdminLoginName;
        return c;
    }();
    // Kept outside the loop so that the counter can be set from it after the last pass.
    int total = 0;
    for (auto _ : state) {
        // Built inside the loop, as a new 汇总 starts from the condition.
        const SqlCondition where = RegisterListCondition(readings(), admin, march());
        total = CountRegisterRows(*db, readings(), where);
        RowSet rows = FetchRegisterRows(*db, readings(), where, {}, false, 0, kSlice);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["listed"] = total;
}

void firstSliceOfAMonth(benchmark::State &state, Connection *db)
{
    LoginContext admin;
    admin.UserLoginName = kAdminLoginName;
    // Built once outside the clock, so that this case times the fetch alone; set against the case
    // above, it shows what the count costs.
    const SqlCondition where = RegisterListCondition(readings(), admin, march());
    for (auto _ : state) {
        RowSet rows = FetchRegisterRows(*db, readings(), where, {}, false, 0, kSlice);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

void titleSortOfAMonth(benchmark::State &state, Connection *db)
{
    LoginContext admin;
    admin.UserLoginName = kAdminLoginName;
    const SqlCondition where = RegisterListCondition(readings(), admin, march());
    for (auto _ : state) {
        // Temperatures take at most 3,000 values, so many of March's rows tie in this order.
        RowSet rows = FetchRegisterRows(*db, readings(), where, QStringLiteral("Temperature"), true, 0, kSlice);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

void sumOfADepartmentForAClerk(benchmark::State &state, Connection *db)
{
    LoginContext clerk;
    clerk.UserLoginName = QStringLiteral("lisi");
    // The codes are quoted and separated by commas. Two of the five departments hold about two
    // fifths of the readings, some 6,800 in March.
    clerk.UserQX_BM = QStringLiteral("'01','02'");
    for (auto _ : state) {
        const SqlCondition where = RegisterListCondition(readings(), clerk, march());
        benchmark::DoNotOptimize(CountRegisterRows(*db, readings(), where));
        RowSet rows = FetchRegisterRows(*db, readings(), where, {}, false, 0, kSlice);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnFilledKinds(
        argc, argv,
        [](Connection &db) {
            generateReadings(db);
            // A freshly loaded PostgreSQL table has no planner statistics until it is analyzed,
            // and the timings would then depend on when autovacuum reaches it.
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze GSP_WSDJLB"));
            return QStringLiteral("account set and 200,000 readings");
        },
        {{"SumOfAMonth", sumOfAMonth},
         {"FirstSliceOfAMonth", firstSliceOfAMonth},
         {"TitleSortOfAMonth", titleSortOfAMonth},
         {"SumForAClerk", sumOfADepartmentForAClerk}});
}
