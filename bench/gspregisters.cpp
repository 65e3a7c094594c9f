// The GSP business-document registers over 1,000,000 generated sales lines (100,000 audited
// outbound documents over the days of 2026, each line reviewed on its document's day): 汇总 of
// eleven days, about 30,000 lines, as the list window runs it (the count and the first slice the
// grid shows) for the sales record and the outbound review. And the card ledger's row move on
// 10,000 equipment cards with 100,000 usage and 100,000 maintenance records: both tabs reloaded
// with the next card's records. SQLite always; PostgreSQL too when MEDDESK_TEST_PG
// ("host:port") names a server.
//
//   cmake --build build --target bench_gspregisters && build/bench/bench_gspregisters
#include "BenchKinds.h"
#include "data/DocumentData.h"

#include "context/LoginContext.h"
#include "gsp/CardLedgers.h"
#include "gsp/Registers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <benchmark/benchmark.h>

using namespace meddesk;

namespace {

constexpr int kLines = 1000000;
constexpr int kDevices = 10000;
constexpr int kCards = 10000;
constexpr int kRecords = 100000; // of each kind
constexpr int kSlice = 200;      // the grid's first slice

void fillCards(Connection &db)
{
    const QString rows = bench::NumberRows(db, kCards);
    const QString records = bench::NumberRows(db, kRecords);
    Transaction tx(db);
    db.execute(QStringLiteral("insert into GSP_SBXX(BMBM, BMMC, SBBH, SBMC, SYZT) "
                              "select '0' || (1 + i % 5), '部门' || (1 + i % 5), 'SB' || i, '设备' || i, '使用中' from %1")
                   .arg(rows));
    db.execute(QStringLiteral("insert into GSP_SBSYJL(SBID, JLRQ, KSSJ, TZSJ, SYYY, CZR) "
                              "select 1 + i % %1, %2, '2026-03-01 08:00:00', '2026-03-01 17:00:00', '日常使用', '张库管' from %3")
                   .arg(kCards)
                   .arg(bench::DayOfYear(db), records));
    db.execute(QStringLiteral("insert into GSP_SBJXWHJL(SBID, WXRQ, WXYY, WXR) "
                              "select 1 + i % %1, %2, '定期维护', '李维修' from %3")
                   .arg(kCards)
                   .arg(bench::DayOfYear(db), records));
    tx.commit();
}

void fill(Connection &db)
{
    bench::GenerateDevices(db, kDevices);
    bench::FillLineDocuments(db, QStringLiteral("XSD"), QStringLiteral("XS"), kLines, kDevices);
    {
        Transaction tx(db);
        db.execute(QStringLiteral("update XSD_MX set FHRQ = (select RQ from XSD_ZB where XSD_ZB.ID = XSD_MX.ID)"));
        tx.commit();
    }
    fillCards(db);
    db.execute(QStringLiteral("analyze"));
}

RegisterQuery elevenDays()
{
    RegisterQuery q;
    q.from = QDate(2026, 3, 1);
    q.to = QDate(2026, 3, 11);
    return q;
}

void firstPage(benchmark::State &state, Connection *db, const char *code)
{
    const RegisterDef &def = *FindRegisterDef(QString::fromLatin1(code));
    LoginContext admin;
    admin.UserLoginName = kAdminLoginName;
    int total = 0;
    for (auto _ : state) {
        const SqlCondition where = RegisterListCondition(def, admin, elevenDays());
        total = CountRegisterRows(*db, def, where);
        RowSet rows = FetchRegisterRows(*db, def, where, {}, false, 0, kSlice);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["listed"] = total;
}

void salesRecordFirstPage(benchmark::State &state, Connection *db) { firstPage(state, db, "QXXSJL"); }
void outboundReviewFirstPage(benchmark::State &state, Connection *db) { firstPage(state, db, "QXCKFHJL"); }

void ledgerRowMove(benchmark::State &state, Connection *db)
{
    const CardLedgerDef &def = EquipmentLedger();
    long long card = 0;
    int records = 0;
    for (auto _ : state) {
        card = card % kCards + 1;
        for (const CardRecordDef &r : def.records) {
            RowSet rows = CardRecords(*db, r, card);
            records = rows.rowCount();
            benchmark::DoNotOptimize(records);
        }
    }
    state.counters["records"] = records;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnFilledKinds(
        argc, argv,
        [](Connection &db) {
            fill(db);
            return QStringLiteral("account set, 1,000,000 sales lines, 10,000 cards with 200,000 records");
        },
        {{"SalesRecordFirstPage", salesRecordFirstPage},
         {"OutboundReviewFirstPage", outboundReviewFirstPage},
         {"LedgerRowMove", ledgerRowMove}});
}
