// The device window on a generated BM_SP of 100,000 devices (--devices=N for another size): its
// first page as it opens (in-use
// devices, hidden marks left out, with the page count), the first page of one category, the
// search of the filter bar (on the name, and on every field), the whole list without paging,
// and the save of one edited device. SQLite always; PostgreSQL too when MEDDESK_TEST_PG
// ("host:port") names a server.
//
//   cmake --build build --target bench_devices && build/bench/bench_devices [--devices=1000000]
#include "BenchKinds.h"
#include "accounts/AccountSets.h"
#include "context/LoginContext.h"
#include "master/Devices.h"
#include "services/PagedList.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <vector>

using namespace meddesk;

namespace {

constexpr int kDefaultDevices = 100000;
constexpr int kPageSize = 30; // the default PageSize1 of an account set

void openPage(benchmark::State &state, Connection *db, const SqlCondition &condition, int pageSize)
{
    int records = 0, pages = 0, shown = 0;
    for (auto _ : state) {
        RowSet rows = OpenDevicePage(*db, condition, pageSize, 1, records, pages);
        shown = rows.rowCount();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = shown;
    if (pageSize > 0)
        state.counters["records"] = records;
}

void windowFirstPage(benchmark::State &state, Connection *db)
{
    openPage(state, db, DeviceListCondition(QStringLiteral("%"), true, false, {}, {}), kPageSize);
}

void categoryFirstPage(benchmark::State &state, Connection *db)
{
    openPage(state, db, DeviceListCondition(QStringLiteral("05"), true, false, {}, {}), kPageSize);
}

void searchByName(benchmark::State &state, Connection *db)
{
    openPage(state, db, DeviceListCondition(QStringLiteral("%"), true, false, QStringLiteral("名称"), QStringLiteral("注射器12")),
             kPageSize);
}

void searchAllFields(benchmark::State &state, Connection *db)
{
    openPage(state, db, DeviceListCondition(QStringLiteral("%"), true, false, kFilterAll, QStringLiteral("口罩")), kPageSize);
}

void wholeListUnpaged(benchmark::State &state, Connection *db)
{
    openPage(state, db, DeviceListCondition(QStringLiteral("%"), true, false, {}, {}), 0);
}

void saveOneEdit(benchmark::State &state, Connection *db)
{
    LoginContext admin;
    admin.UserLoginName = QStringLiteral("admin");
    admin.UserCode = QStringLiteral("000");
    int records = 0, pages = 0;
    RowSet rows = OpenDevicePage(*db, DeviceListCondition(QStringLiteral("%"), true, true, {}, {}), kPageSize, 1, records, pages);
    QList<int> order;
    for (int r = 0; r < rows.rowCount(); ++r)
        order << r;
    int i = 0;
    for (auto _ : state) {
        rows.setValue(3, u"LSJ", QVariant::fromValue(Decimal(++i)));
        const ListSaveResult result = SaveDevices(*db, admin, rows, order, {3}, {});
        if (!result.saved)
            state.SkipWithError("save failed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int devices = kDefaultDevices;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        bool ok = false;
        if (arg.startsWith(u"--devices="))
            devices = arg.mid(10).toInt(&ok);
        if (!ok || devices <= 0) {
            std::fprintf(stderr, "unknown argument %s (--devices=N sets the number of devices)\n", argv[i]);
            return 1;
        }
    }
    QTemporaryDir dir;
    std::vector<bench::Kind> kinds;
    if (!bench::OpenFilledKinds(dir, kinds, [devices](Connection &db) {
            bench::GenerateDevices(db, devices);
            // The server's table as its autovacuum leaves it shortly after the fill: with its
            // visibility map, so that the count reads the index alone as it does in use.
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("vacuum analyze BM_SP"));
            return QStringLiteral("account set and %1 devices").arg(devices);
        }))
        return 1;

    for (bench::Kind &k : kinds) {
        Connection *db = k.db.get();
        const std::string n = k.name.toStdString();
        benchmark::RegisterBenchmark(("WindowFirstPage/" + n).c_str(), windowFirstPage, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CategoryFirstPage/" + n).c_str(), categoryFirstPage, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SearchByName/" + n).c_str(), searchByName, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SearchAllFields/" + n).c_str(), searchAllFields, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("WholeListUnpaged/" + n).c_str(), wholeListUnpaged, db)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("SaveOneEdit/" + n).c_str(), saveOneEdit, db)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bench::CloseKinds(kinds);
    return 0;
}
