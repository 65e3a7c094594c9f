// The stop-sale notice on 100,000 stock rows of 20,000 devices in ten departments: the device
// lookup with its stock join (typed code, and a pinyin text matching many), the batches offered,
// and an audit followed by its cancel. SQLite always; PostgreSQL too when MEDDESK_TEST_PG
// ("host:port") names a server.
//
//   cmake --build build --target bench_notices && build/bench/bench_notices
#include "BenchKinds.h"
#include "context/LoginContext.h"
#include "gsp/Notices.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace meddesk;

namespace {

// Device numbers are written with six digits, so the last one is 020000.
constexpr int kDevices = 20000;
constexpr int kRows = 100000;

void generateStock(Connection &db)
{
    // The devices must exist before the update below, which sets the flag on every one of them.
    bench::GenerateDevices(db, kDevices);
    db.execute(QStringLiteral("update BM_SP set CB_FLAG = 'A'"));
    // The fixed seed gives both database kinds the same quantities and expiry days.
    QRandomGenerator rng(20261227);
    Transaction tx(db);
    auto insert = db.prepare(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, YXQZ, DWMC, ZT) "
                                            "values(?, ?, ?, ?, ?, 0, 0, ?, '供货商', 0)"));
    // Ten consecutive rows put one device into the ten departments, then the next device follows.
    // Row 57, for example, goes to department 07 and device 000006. Each department receives
    // 10,000 rows.
    for (int i = 0; i < kRows; ++i) {
        const int dept = i % 10;
        const int device = (i / 10) % kDevices + 1;
        // Quantities run from 0 to 49, so some rows are without stock. Expiry days run from
        // 2027-01-01 to 2028-11-30, all later than the working date used in auditAndCancel.
        insert.exec({QStringLiteral("0%1").arg(dept), QStringLiteral("0%101").arg(dept),
                     QStringLiteral("%1").arg(device, 6, 10, QChar(u'0')), QStringLiteral("P%1").arg(i / (10 * kDevices)),
                     static_cast<int>(rng.bounded(50)),
                     QDateTime(QDate(2027, 1, 1).addDays(static_cast<int>(rng.bounded(700))), QTime(0, 0))});
    }
    tx.commit();
}

void lookupByCode(benchmark::State &state, Connection *db)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNoticeDevices(*db, QStringLiteral("012345"), true, QStringLiteral("05"), false).rowCount());
}

// The text is pinyin initials instead of a code and can match many devices. The counter shows how
// many, because the time is hard to judge without it.
void lookupByPinyin(benchmark::State &state, Connection *db)
{
    int found = 0;
    for (auto _ : state) {
        found = FindNoticeDevices(*db, QStringLiteral("XYJ"), true, QStringLiteral("05"), false).rowCount();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

void batchesOffered(benchmark::State &state, Connection *db)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NoticeBatches(*db, StopSaleNotice(), QStringLiteral("05"), QStringLiteral("012345")).rowCount());
}

// Saves one notice before the loop, then audits and cancels it repeatedly. The reported time
// covers the pair, not a single audit.
void auditAndCancel(benchmark::State &state, Connection *db)
{
    LoginContext admin;
    admin.UserLoginName = kAdminLoginName;
    admin.UserDisplayName = QStringLiteral("管理员");
    admin.WorkingDate = QDate(2026, 12, 27);
    // The library may call this function several times while it settles on an iteration count, so
    // BENCH1 can already be stored. The flag from the load therefore goes on to SaveNotice instead
    // of a constant.
    bool isNew = false;
    RowSet notice = LoadNotice(*db, admin, StopSaleNotice(), QStringLiteral("BENCH1"), &isNew);
    // The department must be the same 05 that both AuditNotice calls pass.
    SetNoticeDepartment(notice, QStringLiteral("05"), QStringLiteral("部门5"));
    notice.setValue(0, u"SPBM", QStringLiteral("012345"));
    notice.setValue(0, u"SCPH", QStringLiteral("P0"));
    notice.setValue(0, u"TSYY", QStringLiteral("质量问题"));
    // Saved before the loop, so that the audits work on a stored notice.
    SaveNotice(*db, admin, StopSaleNotice(), notice, isNew);
    for (auto _ : state) {
        AuditNotice(*db, admin, StopSaleNotice(), notice, QStringLiteral("05"), true);
        // The cancel takes back the audit, so each iteration starts from an unaudited notice.
        AuditNotice(*db, admin, StopSaleNotice(), notice, QStringLiteral("05"), false);
    }
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnFilledKinds(
        argc, argv,
        [](Connection &db) {
            generateStock(db);
            // The statistics are refreshed on the server kind after the bulk insert, as the joins
            // of the lookups depend on the planner's estimates.
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze"));
            return QStringLiteral("account set, 20,000 devices and 100,000 stock rows");
        },
        {{"LookupByCode", lookupByCode},
         {"LookupByPinyin", lookupByPinyin},
         {"BatchesOffered", batchesOffered},
         {"AuditAndCancel", auditAndCancel}});
}
