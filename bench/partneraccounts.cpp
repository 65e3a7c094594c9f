// The partner-account and money reports over a year of 400,000 audited money documents (sales
// outbounds, stock-ins, receipts and payments, one settlement line each) of 2,000 partners among
// 100,000: the running account of one partner over the year and of every partner over December,
// the receipts and payments summary by day over the year, and pages of the partner balance list
// (the first after a filter change, a later one with the sums over every partner). SQLite always;
// PostgreSQL too when MEDDESK_TEST_PG ("host:port") names a server.
//
//   cmake --build build --target bench_partneraccounts && build/bench/bench_partneraccounts
#include "BenchKinds.h"
#include "data/DocumentData.h"

#include "context/LoginContext.h"
#include "reports/PartnerAccountReports.h"
#include "reports/ReportQuery.h"

using namespace meddesk;
using namespace meddesk::bench;

namespace {

// Loads one fixed set of partners and money documents and times report runs and balance-list pages
// on it. main hands fill and the table of cases to RunOnFilledKinds, and the cases get the filled
// database as a Connection. The three report cases differ just in the arguments they pass to
// runReport, while the two balance-list cases call LoadPartnerBalancePage themselves. Nothing here
// writes after fill, so the cases share the data without disturbing one another.
constexpr int kPartners = 100000;
// Documents take their partner from i % 2000, so their codes run from P000000 to P001999. As 2000
// is a multiple of 4, 5 and 20, a partner's documents share one department, one salesman and one
// settled state.
constexpr int kBusyPartners = 2000;

QString fill(Connection &db)
{
    Transaction tx(db);
    // The code is P and six digits. In SQLite a substr start of -6 counts from the end: 17 gives
    // '0000017', whose last six characters are 000017. The server form must yield the same text,
    // since the report case asks for P000017 on both kinds.
    const QString code = QStringLiteral("'P' || substr('00000' || i, -6, 6)");
    const QString serverCode = QStringLiteral("'P' || lpad(i::text, 6, '0')");
    const QString partnerCode = db.kind() == DBKind::File ? code : serverCode;
    // The last column must stay equal to the balances before it: YINSYE - YINFYE - YUSYE, with
    // YUFYE zero. Partner 17 gets 6 - 3 - 2 = 1. These balances are written directly and are not
    // derived from the documents below.
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DWLX, QY_FLAG, YUSYE, YUFYE, YINSYE, YINFYE, WLYE) "
                              "select %1, '往来单位' || i, 'WLDW' || i, 1 + i % 2, 'T', i % 3, 0, i % 11, i % 7, "
                              "i % 11 - i % 7 - i % 3 from %2")
                   .arg(partnerCode, NumberRows(db, kPartners)));
    // Each document one of the busy partners, in five departments, over the days of 2026.
    struct Kind {
        // Used three ways: as the prefix of the _ZB and _JS table names, and as the start of the
        // document's ID.
        const char *kind;
        // The four counts add up to the 400000 written out in the text fill returns, so a change
        // here needs one there.
        int count;
        // Must list as many columns as values has expressions, in the same order, because both are
        // pasted into one insert.
        const char *columns;
        // In the first two kinds YJS = XJS + WJS must hold: sales row 60 gets 110 = 30 + 80. In
        // the last two, rows with i % 4 = 0 are settled in full and carry BJ 'T'; the others have
        // WJS 0.
        const char *values;
    } kinds[] = {{"XSD", 200000, "YJS, XJS, WJS", "100 + i % 50, 30, 70 + i % 50"},
                 {"RKD", 100000, "YJS, XJS, WJS", "200 + i % 30, 50, 150 + i % 30"},
                 {"SKD", 50000, "ZJE, WJS, BJ, YSE, YFE", "80, case when i % 4 = 0 then 80 else 0 end, "
                                                         "case when i % 4 = 0 then 'T' else 'F' end, 80, 0"},
                 {"FKD", 50000, "ZJE, WJS, BJ, YSE, YFE", "60, case when i % 4 = 0 then 60 else 0 end, "
                                                         "case when i % 4 = 0 then 'T' else 'F' end, 0, 60"}};
    // This expression has its own %1, filled with kBusyPartners before the text goes into the
    // insert below.
    const QString busy = db.kind() == DBKind::File ? QStringLiteral("'P' || substr('00000' || (i % %1), -6, 6)")
                                                   : QStringLiteral("'P' || lpad((i % %1)::text, 6, '0')");
    for (const Kind &k : kinds) {
        const QString kind = QString::fromLatin1(k.kind);
        // The chained arg calls fill the lowest markers left: the first takes %1 to %4, the second
        // %5, the third %6 and %7. The modulo signs in the SQL need the space after them, or "%5"
        // would be taken for a marker. Row 17 falls to P000017, department 03 and salesman E17.
        db.execute(QStringLiteral("insert into %1_ZB(ID, RQ, SH, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, ZDR, SHR, ZY, %2) "
                                  "select '%1' || i, %3, 'T', %4, '往来单位' || (i % %5), '0' || (1 + i % 5), '部门' || (1 + i % 5), "
                                  "'E' || (i % 20), '业务员' || (i % 20), '制单' || (i % 20), '审核', '业务', %6 from %7")
                       .arg(kind, QString::fromLatin1(k.columns), DayOfYear(db), busy.arg(kBusyPartners))
                       .arg(kBusyPartners)
                       .arg(QString::fromLatin1(k.values), NumberRows(db, k.count)));
        // Repeats the header's ID, which ties the line to its document. The amount is made up on
        // its own and does not add up to the header: row 17 gets method 03 and 27.
        db.execute(QStringLiteral("insert into %1_JS(ID, XH, BM, MC, LX, JSJE) select '%1' || i, 1, '0' || (1 + i % 3), "
                                  "'方式' || (1 + i % 3), 0, 10 + i % 40 from %2")
                       .arg(kind, NumberRows(db, k.count)));
    }
    tx.commit();
    // Run after the load, so that the planner's statistics describe the full tables.
    db.execute(QStringLiteral("analyze"));
    return QStringLiteral("%1 partners, 400000 money documents").arg(kPartners);
}

ReportEnv env(Connection *db)
{
    LoginContext login;
    login.UserLoginName = QStringLiteral("admin");
    login.HideCost = false;
    login.WorkingDate = QDate(2026, 12, 31);
    return ReportEnvFromLogin(db, login);
}

// The definition, environment and request are made once, outside the clock. The form must name a
// known report, as the result of FindReport is dereferenced at once.
void runReport(benchmark::State &state, Connection *db, const char *form, const QDate &from, const QDate &to,
               const QString &partner, int grouping)
{
    const ReportEnv e = env(db);
    const ReportDefinition &def = *FindReport(QString::fromLatin1(form));
    ReportRequest request;
    request.from = from;
    request.to = to;
    request.partner = partner;
    request.grouping = grouping;
    for (auto _ : state) {
        // A new table for each pass, so that no run starts with the rows of the one before; making
        // it is part of the time.
        ResultTable t = MakeResultTable(def);
        RunReport(def, e, request, t);
        benchmark::DoNotOptimize(t.rowCount());
    }
}

void AnalysisOnePartner(benchmark::State &state, Connection *db)
{
    // The partner's number must be below kBusyPartners, or the report would find no documents.
    runReport(state, db, "TFormJS106", QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("P000017"), 0);
}

void AnalysisAllPartnersDecember(benchmark::State &state, Connection *db)
{
    runReport(state, db, "TFormJS106", QDate(2026, 12, 1), QDate(2026, 12, 31), QString(), 0);
}

void MoneySummaryByDay(benchmark::State &state, Connection *db)
{
    runReport(state, db, "TFormJS101", QDate(2026, 1, 1), QDate(2026, 12, 31), QString(), 1);
}

void BalanceListFirstPage(benchmark::State &state, Connection *db)
{
    PartnerBalanceRequest request;
    request.pageSize = 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPartnerBalancePage(*db, request).rows.rowCount());
}

void BalanceListPageMoveWithTotals(benchmark::State &state, Connection *db)
{
    PartnerBalanceRequest request;
    request.pageSize = 100;
    request.page = 500;
    request.totalsOverAll = true;
    // An untimed load gets the record and page counts, which the timed calls hand back as a page
    // move does. With 100,000 partners at 100 a page, page 500 is the middle one of 1,000.
    const PartnerBalancePage first = LoadPartnerBalancePage(*db, request);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPartnerBalancePage(*db, request, first.recordCount, first.pageCount).rows.rowCount());
}

} // namespace

int main(int argc, char **argv)
{
    return RunOnFilledKinds(argc, argv, fill,
                            {{"PartnerAnalysisOnePartnerYear", AnalysisOnePartner},
                             {"PartnerAnalysisAllPartnersDecember", AnalysisAllPartnersDecember},
                             {"MoneySummaryByDayYear", MoneySummaryByDay},
                             {"BalanceListFirstPage", BalanceListFirstPage},
                             {"BalanceListPage500WithTotals", BalanceListPageMoveWithTotals}});
}
