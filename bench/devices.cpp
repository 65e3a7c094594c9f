// The device window on a generated 100,000-row BM_SP: its first page as it opens (in-use
// devices, hidden marks left out, with the page count), the first page of one category, the
// search of the filter bar (on the name, and on every field), the whole list without paging,
// and the save of one edited device. SQLite always; PostgreSQL too when MEDDESK_TEST_PG
// ("host:port") names a server.
//
//   cmake --build build --target bench_devices && build/bench/bench_devices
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

constexpr int kDevices = 100000;
constexpr int kPageSize = 30; // the default PageSize1 of an account set

struct Kind {
    QString name;
    std::unique_ptr<Connection> db;
    std::optional<ConnectionParams> server;
    QString serverDatabase;
};

// Device names built from real words, so that names and initials spread like a dealer's list.
void generateDevices(Connection &db)
{
    static const char16_t *kPrefixes[] = {u"医用", u"一次性", u"电子", u"数字", u"无菌", u"便携式", u"全自动", u"儿童", u"家用", u"医用外科"};
    static const char16_t *kItems[] = {u"血压计", u"体温计", u"口罩", u"注射器", u"输液器", u"敷料", u"导尿管", u"检查手套",
                                       u"绷带", u"血糖仪", u"雾化器", u"轮椅", u"拐杖", u"听诊器", u"创可贴", u"棉签"};
    static const char16_t *kMakers[] = {u"鱼跃医疗", u"欧姆龙", u"稳健医疗", u"振德医疗", u"三诺生物", u"可孚医疗"};
    QRandomGenerator rng(20260312);
    Transaction tx(db);
    auto insert = db.prepare(QStringLiteral("insert into BM_SP(BM, TM, MC, JP, XHGG, SCCJ, LB, JJ, LSJ, QY_FLAG) "
                                            "values(?, ?, ?, ?, ?, ?, ?, ?, ?, 'T')"));
    for (int i = 0; i < kDevices; ++i) {
        const QString name = QString::fromUtf16(kPrefixes[rng.bounded(10)]) + QString::fromUtf16(kItems[rng.bounded(16)])
                             + QString::number(rng.bounded(1000));
        insert.exec({QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0')), QStringLiteral("69%1").arg(i, 11, 10, QChar(u'0')), name,
                     PinyinInitials(name), QStringLiteral("型号%1").arg(rng.bounded(50)),
                     QString::fromUtf16(kMakers[rng.bounded(6)]), QStringLiteral("0%1").arg(rng.bounded(9) + 1),
                     QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(100000))) / Decimal(100)),
                     QVariant::fromValue(Decimal(static_cast<int>(rng.bounded(200000))) / Decimal(100))});
    }
    tx.commit();
}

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
    QTemporaryDir dir;
    std::vector<Kind> kinds;
    try {
        Kind file;
        file.name = QStringLiteral("SQLite");
        file.db = std::make_unique<Connection>(QStringLiteral("bench"));
        ConnectionParams p;
        p.file = dir.filePath(QStringLiteral("bench.db"));
        file.db->open(p);
        kinds.push_back(std::move(file));

        const QString spec = qEnvironmentVariable("MEDDESK_TEST_PG");
        if (!spec.isEmpty()) {
            Kind server;
            server.name = QStringLiteral("PostgreSQL");
            ConnectionParams s;
            s.kind = DBKind::Server;
            ParseServerName(spec, s.host, s.port);
            s.database = QStringLiteral("postgres");
            s.user = QStringLiteral("postgres");
            server.server = s;
            server.serverDatabase = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            CreateServerDatabase(s, server.serverDatabase, false);
            s.database = server.serverDatabase;
            server.db = std::make_unique<Connection>(QStringLiteral("bench"));
            server.db->open(s);
            kinds.push_back(std::move(server));
        }
        for (Kind &k : kinds) {
            QElapsedTimer t;
            t.start();
            if (!BuildAccountSet(*k.db, Catalogue::builtIn(), false, 0))
                throw std::runtime_error("account set not built");
            generateDevices(*k.db);
            if (k.db->kind() == DBKind::Server)
                k.db->execute(QStringLiteral("analyze BM_SP"));
            std::fprintf(stderr, "%s: account set and %d devices in %lld ms\n", qPrintable(k.name), kDevices,
                         static_cast<long long>(t.elapsed()));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }

    for (Kind &k : kinds) {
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

    for (Kind &k : kinds) {
        k.db.reset();
        if (k.server)
            DropServerDatabase(*k.server, k.serverDatabase);
    }
    return 0;
}
