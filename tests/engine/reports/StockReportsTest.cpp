/*
 * Runs the stock reports, the deletion of empty stock rows and two small helpers against hand-made
 * data, comparing results as short text lines. The database tests share one fixture: its set-up
 * adds three departments, each test then inserts devices and stock rows, and only then runs a
 * report by its form name under a chosen login. They run once per database kind, so an expectation
 * must hold for both or branch on the kind. The shading and label tests at the end need no
 * database and call their functions directly.
 */
#include "context/LoginContext.h"
#include "reports/StockReports.h"
#include "ReportTestRows.h"
#include "support/TestSupport.h"
#include "reports/ResultTable.h"
#include "sql/Connection.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Both logins carry today's date, so tests that depend on expiry build their dates relative to the
// current day.
LoginContext Admin()
{
    return ReportAdmin(QDate::currentDate());
}

// The department scope is a ready-quoted SQL list such as 'K1','K101', so the quotes belong in the
// argument. Rights are empty by default, which leaves marked devices hidden from this user.
LoginContext User(const QString &depts, const QString &rights = {})
{
    return ReportUser(depts, rights, QDate::currentDate());
}

QStringList Lines(const RowSet &rows, const QList<const char *> &columns)
{
    return ReportLines(rows, columns);
}

// A null pointer becomes an empty QVariant, bound as SQL NULL, while "0" becomes a decimal zero.
// The tests rely on that difference, for instance between a missing price and a price of nothing.
QVariant Num(const char *text)
{
    return text ? QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text))) : QVariant();
}

class StockReportsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // K101 starts with K1 and so counts as lying below it, while K2 is unrelated. Reports that
        // take in lower departments can thus be told from those that match the code exactly.
        for (const char *d : {"K1", "K101", "K2"})
            db().execute(QStringLiteral("insert into BM_BM(BM, MC) values (?, ?)"),
                         {QString::fromLatin1(d), QStringLiteral("部门") + QString::fromLatin1(d)});
    }

    // A device: code, category (null: none), pack size, prices, shelf life and warning period,
    // minimum and maximum stock, mark, in use.
    void device(const char *bm, const char *lb, const char *mjsl = nullptr, const char *pfj = nullptr,
                const char *lsj = nullptr, QVariant yxqx = 0, QVariant jxqx = QVariant(), const char *min = nullptr,
                const char *max = nullptr, const char *bj = nullptr, const char *qy = "T")
    {
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, TM, LB, MJSL, PFJ, LSJ, YXQX, JXQX, MIN_KC, MAX_KC, BJ, QY_FLAG, "
                                    "CB_FLAG) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A')"),
                     {QString::fromLatin1(bm), QStringLiteral("器械") + QString::fromLatin1(bm), QStringLiteral("0690000000000"),
                      lb ? QVariant(QString::fromLatin1(lb)) : QVariant(), Num(mjsl), Num(pfj), Num(lsj), yxqx, jxqx,
                      Num(min), Num(max), bj ? QVariant(QString::fromLatin1(bj)) : QVariant(), QString::fromLatin1(qy)});
    }

    // Writes the cost price column as 0, so a cost shown by the summary must come from value
    // divided by quantity. An invalid date, the default, is stored as NULL. Batches need distinct
    // codes only so that the expected lines can name them.
    void stock(const char *dept, const char *spbm, const char *scph, const char *kcsl, const char *kcje, int zt = 0,
               const QDate &yxqz = {}, const char *ckbm = "CK1")
    {
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, KCJE, CBJJ, YXQZ, ZT) "
                                    "values (?, ?, ?, ?, '', '', '', ?, ?, ?, 0, ?, ?)"),
                     {QString::fromLatin1(dept), QString::fromLatin1(ckbm), QString::fromLatin1(spbm), QString::fromLatin1(scph),
                      QStringLiteral("仓库") + QString::fromLatin1(ckbm), Num(kcsl), Num(kcje),
                      yxqz.isValid() ? QVariant(QDateTime(yxqz, QTime(0, 0))) : QVariant(), zt});
    }

    // Takes the same steps for any form: looks up the definition, builds an empty result table
    // from it, lets the report fill that table under the login's scope and rights, and hands back
    // the rows.
    RowSet run(const char *form, const LoginContext &login, const ReportRequest &request)
    {
        const ReportDefinition *def = FindReport(QString::fromLatin1(form));
        EXPECT_NE(def, nullptr);
        ResultTable t = MakeResultTable(*def);
        RunReport(*def, ReportEnvFromLogin(&db(), login), request, t);
        return t.rows();
    }

    // The days stay text, as typed by a user, so that blank and non-numeric input can be tested
    // too.
    static ReportRequest place(const char *dept, int type = kDefaultStockType, int mode = 0, const char *days = "")
    {
        ReportRequest r;
        r.dept = QString::fromLatin1(dept);
        r.stockType = type;
        r.alarmMode = mode;
        r.days = QString::fromLatin1(days);
        return r;
    }

    // Devices whose sums are of every type, in department K1 and below, one in K2.
    void typedStock()
    {
        device("A", "01", "12", "2", "3");
        device("E", "01");
        device("F", "01");
        device("G", "01");
        device("B", "0101", nullptr, nullptr, nullptr, 0, {}, nullptr, nullptr, "*");
        device("H", "02");
        device("N", "02");   // no stock rows at all
        stock("K1", "A", "P1", "30", "90");
        stock("K101", "A", "P2", "0", "0");
        stock("K1", "E", "E1", "2", "10");
        stock("K1", "E", "E2", "-2", "-5");
        stock("K1", "F", "F1", "-3", "0");
        stock("K1", "G", "G1", "4", "0", 1);
        stock("K1", "B", "B1", "1", "1");
        stock("K2", "H", "H1", "2", "2");
    }
};

TEST_P(StockReportsTest, SummaryTypesTestEachDevicesSum)
{
    typedStock();
    struct Case {
        int type;
        QStringList codes;
    };
    // The type is applied after summing: E has rows of 2 and -2, so it falls under type 2 and not
    // under type 1 or 3. Type 4 finds E, with no quantity but a value of 5; type 5 finds F and G,
    // with a quantity but no value. N has no stock rows and so is missing even from type 0.
    const QList<Case> cases = {
        {0, {"A", "E", "F", "G", "B"}}, {1, {"A", "F", "G", "B"}}, {2, {"E"}},      {3, {"F"}},
        {4, {"E"}},                     {5, {"F", "G"}},           {6, {"G"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Lines(run("TFormKc001", Admin(), place("K1", c.type)), {"BM"}), c.codes) << c.type;

    // Packs, average cost, wholesale and retail values; an empty or negative quantity leaves the cost empty.
    EXPECT_EQ(Lines(run("TFormKc001", Admin(), place("K1", 0)), {"BM", "KCSL", "ZJS", "SZS", "CBJJ", "PFJE", "LSJE"}),
              QStringList({"A/30/2/6/3/60/90", "E/0/0/0//0/0", "F/-3/0/-3//0/0", "G/4/0/4/0/0/0", "B/1/0/1/1/0/0"}));
    // Without SEE_ALL_SP the marked device stays out; "全部" is the user's scope.
    EXPECT_EQ(Lines(run("TFormKc001", User("'K1','K101'"), place("K1", 0)), {"BM"}), QStringList({"A", "E", "F", "G"}));
    EXPECT_EQ(Lines(run("TFormKc001", User("'K2'"), place("%", 0)), {"BM"}), QStringList({"H"}));
    // Type 1 leaves A, F, G and B: quantities 30-3+4+1 = 32 and values 90+0+0+1 = 91. The negative
    // row lowers the total and is still counted.
    const StockTotals t = SumStockRows(run("TFormKc001", Admin(), place("K1", 1)));
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(t.quantity.toString(), "32");
    EXPECT_EQ(t.value.toString(), "91");
}

TEST_P(StockReportsTest, DetailTypesTestEachStockRow)
{
    typedStock();
    struct Case {
        int type;
        QStringList rows;
    };
    // Here the type looks at single rows, so E, which sums to nothing in the summary, shows both
    // its batches under type 1 and its -2 batch under type 3.
    const QList<Case> cases = {
        // The zero row of A is hidden though A holds stock; rows below the department count.
        {1, {"K1/A/P1", "K1/E/E1", "K1/E/E2", "K1/F/F1", "K1/G/G1", "K1/B/B1"}},
        {2, {"K101/A/P2"}},
        {3, {"K1/E/E2", "K1/F/F1"}},
        {6, {"K1/G/G1"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Lines(run("TFormKc008", Admin(), place("K1", c.type)), {"BMBM", "BM", "SCPH"}), c.rows) << c.type;
    const RowSet rows = run("TFormKc008", Admin(), place("K1", 1));
    EXPECT_EQ(Lines(rows, {"SCPH", "ZJS", "SZS", "PFJE", "BMMC", "CKMC"}).first(), "P1/2/6/60/部门K1/仓库CK1");
}

// The detail's rows are those the plain statement gives read through the driver, row for row and
// cell for cell in its order: Chinese and blank-padded texts, empty and missing ones, figures with
// their scale, negative and zero, prices missing, dates set and missing, several batches,
// departments and warehouses coming back from row to row, codes differing only by a trailing
// blank, a device without a category; the rows of a device or a department that is not there stay
// out. So with a category, a stock type and a user who may not see marked devices.
TEST_P(StockReportsTest, DetailRowsAreThoseOfThePlainStatement)
{
    device("A", "01", "12", "2.125", "3");
    // This code differs from the one above only by its trailing blank. Other prices and another
    // pack size make a mix-up of the two devices show in the cells.
    device("A ", "01", "5", "1.5", "2.25");
    device("B", "0101", nullptr, nullptr, "9.9", 0, {}, nullptr, nullptr, "*");
    device("C", "01");
    device("D", nullptr, nullptr, "7", "8");
    // Gives A one text with blanks around and inside it, one NULL and one empty string, three
    // cases that are easily merged when cells are read.
    db().execute(QStringLiteral("update BM_SP set XHGG = ' 型号 甲 ', HWBH = NULL, SCCJ = '' where BM = 'A'"));
    const QDateTime made(QDate(2026, 3, 1), QTime(0, 0)), ends(QDate(2028, 2, 29), QTime(0, 0));
    struct Row {
        const char *dept, *ck, *spbm, *scph, *kcsl, *kcje;
        QVariant scrq, yxqz;
        const char *dwmc, *bz;
    };
    const QList<Row> fixture = {
        {"K1", "CK1", "A", " 批号 一 ", "1.2345", "2.5", made, ends, "供货商甲", ""},
        {"K1", "CK2", "A", "P2", "-3", "-7.125", QVariant(), ends, "", "备注"},
        {"K1", "CK1", "B", "", "0", "0", made, QVariant(), "供货商乙", " "},
        {"K101", "CK1", "A", "P1", "12", "30", made, ends, "供货商甲", ""},
        {"K2", "CK1", "C", "批号", "5", "0", QVariant(), QVariant(), "", ""},
        {"K1", "CK1", "C", "批号", "2", "4", made, made, "", ""},
        {"K1", "CK2", "A ", "P2", "0.5", "1", made, ends, "供货商甲", ""},
        {"K101", "CK2", "D", "P1", "3", "21", QVariant(), ends, "供货商乙", ""},
        {"K1", "CK1", "D", "P0", "1", "7", made, ends, "供货商甲", "备注"},
        {"K1", "CK1", "Z", "P1", "1", "1", made, ends, "", ""},   // no such device
        {"K1X", "CK1", "A", "P3", "1", "1", made, ends, "", ""},  // no such department
    };
    // The production date is bound twice, for SCRQ and again for MJRQ, while MJXQ is not set. The
    // cost price is 1.5 throughout, unrelated to value over quantity, because the detail shows the
    // stored figure and does not work one out.
    for (const Row &r : fixture)
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, KCJE, CBJJ, SCRQ, YXQZ, "
                                    "MJRQ, DWMC, BZ) values (?, ?, ?, ?, '', '', 'J1', ?, ?, ?, 1.5, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(r.dept), QString::fromLatin1(r.ck), QString::fromLatin1(r.spbm), QString::fromUtf8(r.scph),
                      QStringLiteral("仓库") + QString::fromLatin1(r.ck), Num(r.kcsl), Num(r.kcje), r.scrq, r.yxqz, r.scrq,
                      QString::fromUtf8(r.dwmc), QString::fromUtf8(r.bz)});
    const Dialect &d = db().dialect();
    // Date columns are selected through the dialect's own expression, so the plain statement
    // receives them in the form in which that database's dates are read.
    auto date = [&d](const char *c) { return d.dateTimeAsRead(QStringLiteral("K.") + QLatin1String(c)); };
    const QList<const char *> columns = {"BM",   "TM",   "MC",   "XHGG", "CLMC", "SCCJ", "ZCZH", "MJSL", "JLDW", "YXQX", "PFJ",
                                         "LSJ",  "HWBH", "JP",   "SCPH", "SCRQ", "YXQZ", "MJPH", "MJRQ", "MJXQ", "PSID", "JGBM",
                                         "KCSL", "CBJJ", "KCJE", "PFJE", "LSJE", "BMBM", "BMMC", "CKBM", "CKMC", "DWMC", "BZ"};
    struct Case {
        const char *name;
        LoginContext login;
        ReportRequest request;
        const char *plain; // the plain statement's own conditions
        QStringList firstRows;
    };
    ReportRequest inCategory = place("K1", 0), withStock = place("K1", 1);
    inCategory.category = QStringLiteral("01");
    // The sort by category puts D, which has none, at the start of its department in the file
    // database and at its end in the other kind. Only the order differs; the set of rows is the
    // same.
    const bool nullsFirst = db().kind() == DBKind::File;
    // The second K1/A/P2 is the device with the trailing blank, which the short lines do not show.
    // The category case drops D, whose missing category matches no prefix, but keeps B, since 0101
    // starts with 01. Cases with an empty list rely on the comparison with the plain statement
    // alone.
    const QList<Case> cases = {
        {"every row", Admin(), place("K1", 0), "K.BMBM like 'K1%'",
         nullsFirst ? QStringList({"K1/D/P0", "K1/A/批号 一", "K1/A/P2", "K1/A/P2", "K1/C/批号", "K1/B/", "K101/D/P1", "K101/A/P1"})
                    : QStringList({"K1/A/批号 一", "K1/A/P2", "K1/A/P2", "K1/C/批号", "K1/B/", "K1/D/P0", "K101/A/P1", "K101/D/P1"})},
        {"category", Admin(), inCategory, "K.BMBM like 'K1%' and S.LB like '01%'",
         {"K1/A/批号 一", "K1/A/P2", "K1/A/P2", "K1/C/批号", "K1/B/", "K101/A/P1"}},
        {"stock type", Admin(), withStock, "K.BMBM like 'K1%' and K.KCSL<>0", {}},
        {"marked devices", User(QStringLiteral("'K1','K101'")), place("K1", 0), "K.BMBM like 'K1%' and (S.BJ is null or S.BJ <> '*')", {}},
    };
    for (const Case &c : cases) {
        // The select list must keep the order of the column names above, as cells are matched by
        // position. Inner joins drop the rows of Z and K1X, although K1X fits the department
        // pattern. The arguments are filled in together in one pass, so percent signs inside the
        // conditions are left alone.
        const QString plainSql =
            QStringLiteral("select S.BM,S.TM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.MJSL,S.JLDW,S.YXQX,S.PFJ,S.LSJ,S.HWBH,S.JP,K.SCPH,%1,%2,"
                           "K.MJPH,%3,%4,K.PSID,K.JGBM,K.KCSL,K.CBJJ,K.KCJE,S.PFJ*K.KCSL,S.LSJ*K.KCSL,K.BMBM,B.MC,K.CKBM,K.CKMC,"
                           "K.DWMC,K.BZ from KC_KCDTB K,BM_SP S,BM_BM B where K.SPBM=S.BM and K.BMBM=B.BM and %5 "
                           "order by K.BMBM,S.LB,S.BM,K.SCPH")
                .arg(date("SCRQ"), date("YXQZ"), date("MJRQ"), date("MJXQ"), QString::fromLatin1(c.plain));
        const RowSet rows = run("TFormKc008", c.login, c.request);
        ResultCellReader cells(db().kind());
        QSqlQuery &q = db().query(plainSql);
        int r = 0;
        while (q.next()) {
            // Stops when the report has fewer rows than the statement; the count after the loop
            // catches a report with more.
            ASSERT_LT(r, rows.rowCount()) << c.name;
            for (int i = 0; i < columns.size(); ++i) {
                const int col = rows.indexOf(QString::fromLatin1(columns[i]));
                ASSERT_GE(col, 0) << columns[i];
                // The driver's value goes through the cell reader with the report column's own
                // type, so both sides are compared in the same representation.
                const QVariant plain = cells.cell(q.value(i), rows.columns()[col].type);
                // Equality of QVariants can hold across different numeric types, so the type is
                // checked separately from the value.
                EXPECT_EQ(rows.value(r, col).metaType(), plain.metaType()) << c.name << " " << r << " " << columns[i];
                EXPECT_EQ(rows.value(r, col), plain) << c.name << " " << r << " " << columns[i];
            }
            ++r;
        }
        // Ends the open result before the next case uses the same connection again.
        q.finish();
        EXPECT_EQ(r, rows.rowCount()) << c.name;
        if (!c.firstRows.isEmpty()) {
            EXPECT_EQ(Lines(rows, {"BMBM", "BM", "SCPH"}).mid(0, c.firstRows.size()), c.firstRows) << c.name;
        }
    }
}

TEST_P(StockReportsTest, NearExpiryListsByWarningPeriodAndDepartmentAlone)
{
    const QDate today = QDate::currentDate();
    device("A", "01", nullptr, nullptr, nullptr, 365, 90);
    device("N", "01", nullptr, nullptr, nullptr, 365);      // no warning period
    device("Z", "01", nullptr, nullptr, nullptr, 365, 0);
    device("Q", "01", nullptr, nullptr, nullptr, 0, 90);    // no shelf life
    device("C", nullptr, nullptr, nullptr, nullptr, 365, 90);   // no category
    stock("K1", "A", "A0", "1", "1", 0, today);
    stock("K1", "A", "A59", "1", "1", 0, today.addDays(59));
    stock("K1", "A", "A100", "1", "1", 0, today.addDays(100));
    stock("K1", "A", "AX", "1", "1", 0, today.addDays(-1));
    stock("K1", "A", "AE", "0", "0", 0, today);             // no quantity
    stock("K101", "A", "AB", "1", "1", 0, today);           // below the department
    stock("K1", "N", "N10", "1", "1", 0, today.addDays(10));
    stock("K1", "Z", "Z0", "1", "1", 0, today);
    stock("K1", "Z", "Z1", "1", "1", 0, today.addDays(1));
    stock("K1", "Q", "Q0", "1", "1", 0, today);
    stock("K1", "C", "C0", "1", "1", 0, today);
    struct Case {
        int mode;
        const char *days;
        QStringList rows;
    };
    // With no usable number of days, blank or "x", the device's own warning period decides: A at
    // 90 takes in 59 days but not 100, Z at 0 takes in today only, and N without one is left out.
    // A given 60 replaces these periods, which brings in N10 and Z1, yet Q without a shelf life
    // stays out. Mode 1 lists what has already expired.
    const QList<Case> cases = {
        {0, "", {"A0/0", "A59/59", "Z0/0"}},
        {0, "x", {"A0/0", "A59/59", "Z0/0"}},
        {0, "60", {"A0/0", "A59/59", "N10/10", "Z0/0", "Z1/1"}},
        {1, "", {"AX/-1"}},
    };
    for (const Case &c : cases) {
        QStringList got = Lines(run("TFormKc002", Admin(), place("K1", 0, c.mode, c.days)), {"SCPH", "TS"});
        EXPECT_EQ(got, c.rows) << c.mode << c.days;
    }
    // K101's batch shows only when that department is asked for, unlike in the summary and detail,
    // where K1 takes in what lies below it.
    EXPECT_EQ(Lines(run("TFormKc002", Admin(), place("K101")), {"SCPH"}), QStringList({"AB"}));
}

TEST_P(StockReportsTest, StockLevelsGiveTheDifference)
{
    device("A", "01", nullptr, nullptr, nullptr, 0, {}, "50", "0");
    device("D", "01", nullptr, nullptr, nullptr, 0, {}, "5", "8");       // no stock rows
    device("U", "01", nullptr, nullptr, nullptr, 0, {}, "0", "10");
    device("M", "01", nullptr, nullptr, nullptr, 0, {}, "0", "0");
    device("S", "01", nullptr, nullptr, nullptr, 0, {}, "50", "1", nullptr, "F");   // not in use
    device("C", nullptr, nullptr, nullptr, nullptr, 0, {}, "50", "0");            // no category
    stock("K1", "A", "1", "30", "30");
    stock("K101", "A", "2", "100", "100");
    stock("K1", "U", "1", "12", "12");
    stock("K1", "S", "1", "12", "12");
    // Mode 0 lists stock under the minimum: A lacks 50-30 = 20, as the 100 in K101 does not count
    // for K1. D has no rows, so its quantity is empty and the whole minimum of 5 is missing.
    EXPECT_EQ(Lines(run("TFormKc003", Admin(), place("K1", 0, 0)), {"BM", "SL", "CY"}), QStringList({"A/30/20", "D//5"}));
    // Mode 1 lists stock over the maximum: U has 12 against 10, so 2 too many. A's maximum of 0
    // means no limit, or its 30 would be listed here.
    EXPECT_EQ(Lines(run("TFormKc003", Admin(), place("K1", 0, 1)), {"BM", "SL", "CY"}), QStringList({"U/12/2"}));
    // Every department: A's rows summed.
    EXPECT_EQ(Lines(run("TFormKc003", Admin(), place("%", 0, 0)), {"BM", "SL"}), QStringList({"D/"}));
}

TEST_P(StockReportsTest, DeletingEmptyRowsKeepsStoppedRowsAndOtherDepartments)
{
    device("A", "01");
    stock("K1", "A", "E1", "0", "0");
    stock("K1", "A", "S1", "0", "0", 1);
    stock("K1", "A", "V1", "0", "3");
    stock("K2", "A", "E2", "0", "0");
    // The log is counted beforehand because only its growth matters: one deletion run must add one
    // entry.
    const QVariant logs = db().scalar(QStringLiteral("select count(*) from GG_LOG"));
    auto batches = [&] {
        return Lines(db().select(QStringLiteral("select SCPH from KC_KCDTB order by SCPH")), {"SCPH"});
    };
    // Only E1 goes: S1 has ZT 1, V1 has no quantity but still a value of 3, and E2 lies outside
    // the user's departments.
    EXPECT_EQ(DeleteEmptyStockRows(db(), User("'K1'", "KCTZ")), 1);
    EXPECT_EQ(batches(), QStringList({"E2", "S1", "V1"}));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_LOG")).toInt(), logs.toInt() + 1);
    // The administrator is not bound to K1, so E2 goes now, while the stopped row and the one with
    // a value remain even then.
    EXPECT_EQ(DeleteEmptyStockRows(db(), Admin()), 1);
    EXPECT_EQ(batches(), QStringList({"S1", "V1"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockReportsTest, kBothKinds, KindName);

TEST(StockShades, ByTheDaysToExpiry)
{
    struct Case {
        long long shelfLife;
        std::optional<int> days;
        bool red;
        ExpiryShade shade;
    };
    // Shades change at 60, 90 and 180 days. The flag matters only after expiry: with it an expired
    // batch is red, without it the distance counts regardless of sign, so -1 is shaded like 1 and
    // -100 like 100. No shelf life or no known days means no shade.
    const QList<Case> cases = {
        {365, 0, true, ExpiryShade::Lime},    {365, 59, true, ExpiryShade::Lime},  {365, 60, true, ExpiryShade::Green},
        {365, 89, false, ExpiryShade::Green}, {365, 90, true, ExpiryShade::Blue},  {365, 179, true, ExpiryShade::Blue},
        {365, 180, true, ExpiryShade::None},  {365, -1, true, ExpiryShade::Red},   {365, -1, false, ExpiryShade::Lime},
        {365, -100, false, ExpiryShade::Blue}, {0, 10, true, ExpiryShade::None},   {365, std::nullopt, true, ExpiryShade::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpiryShadeOf(c.shelfLife, c.days, c.red), c.shade) << c.shelfLife << " " << c.days.value_or(9999);
    // The expiry date may come as text or as a date-time, and the result is negative once it has
    // passed: 31 May seen from 1 June gives -1.
    EXPECT_EQ(DaysToExpiry(QStringLiteral("2025-06-30 00:00:00"), QDate(2025, 6, 1)), 29);
    EXPECT_EQ(DaysToExpiry(QDateTime(QDate(2025, 5, 31), QTime(0, 0)), QDate(2025, 6, 1)), -1);
}

TEST(StockLabels, ElementStringAndRowFields)
{
    RowSet rows({{QStringLiteral("TM"), FieldType::Text}, {QStringLiteral("SCPH"), FieldType::Text},
                 {QStringLiteral("YXQZ"), FieldType::DateTime}, {QStringLiteral("KCSL"), FieldType::Number}});
    rows.appendRow({QStringLiteral("6901234567892"), QStringLiteral("B1"), QDateTime(QDate(2025, 6, 30), QTime(0, 0)),
                    QVariant::fromValue(Decimal::fromString(QStringLiteral("2.5")))});
    // The second row has an empty bar code, its date as text and no quantity, to cover the other
    // forms a cell can take.
    rows.appendRow({QString(), QStringLiteral("B2"), QStringLiteral("2026-01-02 00:00:00"), QVariant()});
    struct Case {
        int row;
        const char *name;
        std::optional<QString> value;
    };
    // The 13-digit bar code gets a leading zero to make 14, but an empty one stays empty and is
    // not filled with zeros. The date is written as year, month and day with two digits each.
    // Field names ignore case in both parts and need a known prefix, whereas qxtm must be in lower
    // case. An unknown name gives no value at all, which is distinct from an empty text.
    const QList<Case> cases = {
        {0, "qxtm", QStringLiteral("(01)06901234567892(10)B1(17)250630")},
        {1, "qxtm", QStringLiteral("(01)(10)B2(17)260102")},
        {0, "SQL_MX.\"SCPH\"", QStringLiteral("B1")},
        {0, "kc_kcdtb.\"scph\"", QStringLiteral("B1")},
        {0, "KC_KCDTB.\"KCSL\"", QStringLiteral("2.5")},
        {0, "X.\"SCPH\"", std::nullopt},
        {0, "QXTM", std::nullopt},
        {0, "SQL_MX.\"NONE\"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StockLabelVariable(rows, c.row, QString::fromLatin1(c.name)), c.value) << c.name;
}

} // namespace
