// The first-time approvals on generated data: the supplier expiry warning over 20,000 supplier
// approvals (and as many customer approvals), the device warning over 100,000 devices, and the
// supplier approval list of 20,000 records (its first slice, and the whole list the filter
// loads). SQLite
// always; PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_approvals && build/bench/bench_approvals
#include "BenchKinds.h"
#include "gsp/Approvals.h"
#include "gsp/CertificateWarnings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace meddesk;

namespace {

// Applies to each side: generate() makes this many suppliers and as many customers, so 40,000
// partner rows in all. The set-up text in main() states both sizes in words and has to be changed
// along with them.
constexpr int kApprovals = 20000;
constexpr int kDevices = 100000;
// A fixed day instead of the current one, so the warnings list the same rows whenever the
// benchmark runs.
const QDate kToday(2026, 3, 5);

// About one draw in ten is a text without a date. The others run from 300 days before kToday to
// 1,199 days after it: a draw of 310 gives 10 days after, 2026-03-15.
QString expiry(QRandomGenerator &rng)
{
    if (rng.bounded(10) == 0)
        return QStringLiteral("长期");
    return kToday.addDays(static_cast<int>(rng.bounded(1500)) - 300).toString(QStringLiteral("yyyy-MM-dd"));
}

// GenerateDevices commits its own transaction first, because the two updates below need its rows.
// The fixed seeds give both database kinds the same data.
void generate(Connection &db)
{
    bench::GenerateDevices(db, kDevices);
    QRandomGenerator rng(20261227);
    Transaction tx(db);
    // Codes run from 000001 to 100000, so a last digit of 7 picks 10,000 devices. Their date is 15
    // days after kToday, inside a 30-day warning.
    db.execute(QStringLiteral("update BM_SP set PWXQ = '2026-03-20' where BM like '%7'"));
    // Another 10,000 devices with a date already past on kToday; deviceWarning asks for the
    // expired ones.
    db.execute(QStringLiteral("update BM_SP set PWXQ = '2025-12-01' where BM like '%3'"));
    auto partner = db.prepare(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DZ, DH, LB, DWLX, QY_FLAG) values(?, ?, ?, ?, ?, ?, ?, 'T')"));
    // Both approval tables take this list, differing only in ZD16 against ZD9. The values in `row`
    // below must keep this order: seven texts, then six expiry dates.
    const QString columns = QStringLiteral("DWBM, ZD16, SH1, SH2, SH3, SH4, SHR, XQ1, XQ3, XQ4, XQ5, XQ6, XQ7");
    auto supplier = db.prepare(QStringLiteral("insert into GSP_FirstEnterprise(%1) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(columns));
    auto customer = db.prepare(QStringLiteral("insert into GSP_Customer(%1) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(QString(columns).replace(QStringLiteral("ZD16"), QStringLiteral("ZD9"))));
    // One counter serves both sides, so numbers are not reused: suppliers are G000000 to G019999,
    // customers K020000 to K039999.
    for (int i = 0; i < 2 * kApprovals; ++i) {
        const bool isSupplier = i < kApprovals;
        const QString code = QStringLiteral("%1%2").arg(isSupplier ? u'G' : u'K').arg(i, 6, 10, QChar(u'0'));
        partner.exec({code, QStringLiteral("单位%1").arg(i), QStringLiteral("DW%1").arg(i), QStringLiteral("路%1号").arg(i),
                      QStringLiteral("555%1").arg(i), QStringLiteral("0%1").arg(rng.bounded(9) + 1), isSupplier ? 1 : 2});
        // Roughly half the approvals get a name in SHR; the others get a null string there.
        const bool approved = rng.bounded(2) == 0;
        QVariantList row{code, QStringLiteral("业务员%1").arg(i), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                         QStringLiteral("丁"), approved ? QStringLiteral("管理员") : QString()};
        for (int c = 0; c < 6; ++c)
            row << expiry(rng);
        (isSupplier ? supplier : customer).exec(row);
    }
    tx.commit();
}

void enterpriseWarning(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state)
        rows = ListEnterpriseCertificateWarnings(*db, ExpiryMode::Expiring, kToday, 30).rowCount();
    state.counters["listed"] = rows;
}

void deviceWarning(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state)
        rows = ListDeviceCertificateWarnings(*db, ExpiryMode::Expired, kToday, 30).rowCount();
    state.counters["listed"] = rows;
}

// What 汇总 waits for: the count and the first slice the grid shows.
void supplierListFirstPage(benchmark::State &state, Connection *db)
{
    int total = 0;
    for (auto _ : state) {
        total = CountApprovals(*db, SupplierApproval(), QStringLiteral("*"), ApprovalStatus::All);
        // The slice starts at row 0 and holds at most 200 rows; the counter below reports the full
        // count instead.
        RowSet rows = ListApprovals(*db, SupplierApproval(), QStringLiteral("*"), ApprovalStatus::All, 0, 200);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["listed"] = total;
}

// The filter's first keystroke loads the whole list once.
void supplierListWhole(benchmark::State &state, Connection *db)
{
    int rows = 0;
    for (auto _ : state)
        rows = ListApprovals(*db, SupplierApproval(), QStringLiteral("*"), ApprovalStatus::All).rowCount();
    state.counters["listed"] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnFilledKinds(
        argc, argv,
        [](Connection &db) {
            generate(db);
            // Fresh statistics after the bulk insert let PostgreSQL plan the timed queries for the
            // real table sizes, without waiting for its background analyze.
            if (db.kind() == DBKind::Server)
                db.execute(QStringLiteral("analyze"));
            return QStringLiteral("account set, 100,000 devices, 20,000 supplier and 20,000 customer approvals");
        },
        {{"EnterpriseWarning", enterpriseWarning},
         {"DeviceWarning", deviceWarning},
         {"SupplierListFirstPage", supplierListFirstPage},
         {"SupplierListWhole", supplierListWhole}});
}
