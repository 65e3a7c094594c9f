/*
 * Checks the report engine from its SQL conditions and result table up to whole reports, against
 * figures worked out by hand. The plain tests cover conditions, marker expansion, merging, ranking
 * and the check of definitions without a database. The two fixtures write documents in SetUp; a
 * test then finds a ReportDefinition by form name, describes the scope with a ReportRequest and a
 * LoginContext, and either lets RunReport fill a ResultTable or fetches slices of what
 * ListStatement returns. Rows are compared as slash-joined texts. The expected sums hang together,
 * so one changed amount in a SetUp touches many cases.
 */
#include "accounts/Upgrade.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "reports/CheckCenter.h"
#include "reports/ReportQuery.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "ReportTestRows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

LoginContext Admin()
{
    return ReportAdmin(QDate(2026, 3, 5));
}

// Expects the departments as a quoted list such as '01','03'. An empty list means no department at
// all, not every one. With the default empty rights the login lacks SEE_CB, so HideCost is set,
// and devices marked with an asterisk stay hidden from it.
LoginContext User(const QString &depts, const QString &rights = {})
{
    return ReportUser(depts, rights, QDate(2026, 3, 5));
}

QStringList Lines(const RowSet &rows, const QList<const char *> &columns)
{
    return ReportLines(rows, columns);
}

// A request for the days from `from` to `to`.
ReportRequest Period(const QDate &from, const QDate &to)
{
    ReportRequest r;
    r.from = from;
    r.to = to;
    return r;
}

// Devices A (category 01), B (0101, marked "*") and C (02).
void InsertThreeDevices(Connection &db)
{
    // BJ takes a null, the mark itself and an empty text. In SQL a null compared with <> gives no
    // match, so device A stays visible to an ordinary user only through the "is null" half of
    // GoodsMarkCondition. Device Z, which several orders and sales name, has no row here, so a
    // report that joins BM_SP drops its lines.
    db.execute(QStringLiteral("insert into BM_SP(BM, MC, XHGG, JLDW, LB, BJ) values "
                              "('A', '器械A', 'a1', '个', '01', null), ('B', '器械B', 'b1', '盒', '0101', '*'), "
                              "('C', '器械C', 'c1', '个', '02', '')"));
}

// Compares the SQL text and the bound values separately, so a value written into the text instead
// of being bound fails the case. The environments are made without a connection, as these
// conditions depend on the login and the arguments alone.
TEST(ReportConditions, DatesDepartmentsAndMarksBindEveryValue)
{
    const ReportEnv admin = ReportEnvFromLogin(nullptr, Admin());
    const ReportEnv scoped = ReportEnvFromLogin(nullptr, User(QStringLiteral("'01','03'")));
    const ReportEnv none = ReportEnvFromLogin(nullptr, User(QString()));
    const ReportEnv damaged = ReportEnvFromLogin(nullptr, User(QStringLiteral("'01') or (1=1")));
    const QDate d1(2026, 3, 1), d2(2026, 3, 5);
    // A chosen department becomes a half-open range: from 01 up to but not including 02, which
    // takes in 0101. The percent sign asks for all departments; an administrator then gets no
    // condition and a user gets a list of the permitted codes. An empty scope, or one that is not
    // a clean quoted list, turns into 1=2, so the report finds no rows instead of every row.
    struct Case {
        const char *name;
        SqlCondition got;
        QString text;
        QVariantList params;
    } cases[] = {
        {"bare dates", DateRangeCondition(QStringLiteral("Z.RQ"), d1, d2, ReportDateMode::BareDate),
         QStringLiteral("Z.RQ >= ? and Z.RQ <= ?"),
         {QDateTime(d1, QTime(0, 0)), QDateTime(d2, QTime(0, 0))}},
        {"full days", DateRangeCondition(QStringLiteral("RQ"), d1, d2, ReportDateMode::FullDay),
         QStringLiteral("RQ >= ? and RQ <= ?"), {QDateTime(d1, QTime(0, 0)), QDateTime(d2, QTime(23, 59, 59))}},
        {"chosen department", DeptCondition(QStringLiteral("Z.BMBM"), QStringLiteral("01"), scoped),
         QStringLiteral("Z.BMBM >= ? and Z.BMBM < ?"), {QStringLiteral("01"), QStringLiteral("02")}},
        {"all, administrator", DeptCondition(QStringLiteral("Z.BMBM"), QStringLiteral("%"), admin), QString(), {}},
        {"all, user's scope", DeptCondition(QStringLiteral("Z.BMBM"), QStringLiteral("%"), scoped),
         QStringLiteral("Z.BMBM in (?,?)"), {QStringLiteral("01"), QStringLiteral("03")}},
        {"all, no departments", DeptCondition(QStringLiteral("Z.BMBM"), QStringLiteral("%"), none),
         QStringLiteral("1=2"), {}},
        {"all, damaged scope", DeptCondition(QStringLiteral("Z.BMBM"), QStringLiteral("%"), damaged),
         QStringLiteral("1=2"), {}},
        {"marked devices hidden", GoodsMarkCondition(QStringLiteral("S.BJ"), scoped),
         QStringLiteral("(S.BJ is null or S.BJ <> ?)"), {QStringLiteral("*")}},
        {"marked devices shown", GoodsMarkCondition(QStringLiteral("S.BJ"), admin), QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.text, c.text);
        EXPECT_EQ(c.got.params, c.params);
    }
    // A column name cannot be bound like a value and has to go into the SQL text, so anything
    // beyond a plain name is refused with an exception.
    EXPECT_THROW(DeptCondition(QStringLiteral("Z.BMBM;drop"), QStringLiteral("%"), scoped), std::invalid_argument);
}

TEST(ReportConditions, MarkersFollowTheKind)
{
    // The group marker expands to the code expression followed by the name expression. The WHERE
    // marker brings its own "and", which is why the template has 1=1 before it and why an empty
    // condition leaves nothing behind.
    const ReportGrouping ym{QStringLiteral("年月"), QStringLiteral("{YM(Z.RQ)}"), QStringLiteral("{DAY(Z.RQ)}"), true, {}};
    const QString sql = QStringLiteral("select {GROUP} from T Z where 1=1{WHERE} group by {GROUPBY}");
    EXPECT_EQ(ExpandReportSql(sql, Dialect::forKind(DBKind::File), &ym, QStringLiteral("Z.A = ?")),
              QStringLiteral("select substr(Z.RQ,1,7),substr(Z.RQ,1,10) from T Z where 1=1 and Z.A = ? group by "
                             "substr(Z.RQ,1,7),substr(Z.RQ,1,10)"));
    // The server form groups by the truncated date and makes the text only in the select list,
    // whereas the file form repeats the same substr calls in both places.
    EXPECT_EQ(ExpandReportSql(sql, Dialect::forKind(DBKind::Server), &ym, QString()),
              QStringLiteral("select to_char(date_trunc('month',Z.RQ),'YYYY-MM'),to_char(cast(Z.RQ as date),'YYYY-MM-DD') from T Z "
                             "where 1=1 group by date_trunc('month',Z.RQ),cast(Z.RQ as date)"));
}

TEST(ResultTableTest, MergesBlanksZerosAndOrdersEmptyFirst)
{
    // BM is the key, so asking for 02 a second time must return the row already there. The 5 added
    // and the 2.5 taken off then meet in one cell and leave 2.5.
    ResultTable t({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text},
                   {QStringLiteral("A"), FieldType::Number}, {QStringLiteral("B"), FieldType::Number}},
                  {QStringLiteral("BM")});
    const Decimal five = Decimal::fromString(u"5"), two = Decimal::fromString(u"2.5");
    const int x = t.findOrAppend({QStringLiteral("02")});
    t.add(x, 2, five);
    t.subtract(t.findOrAppend({QStringLiteral("02")}), 2, two);
    t.add(t.findOrAppend({QStringLiteral("01")}), 2, Decimal());
    t.add(t.findOrAppend({QStringLiteral("01")}), 3, -two);
    EXPECT_EQ(t.rowCount(), 2);
    t.sortByKey();
    ReportTotals totals;
    // The total row is appended at the end with an empty BM, and the second sort brings it to the
    // front because an empty key comes before 01. The zero added to row 01 shows as a blank, so
    // that row has only its -2.5.
    t.appendTotals(totals, true);
    t.sortByKey();
    EXPECT_EQ(Lines(t.rows(), {"BM", "MC", "A", "B"}),
              (QStringList{QStringLiteral("/合计/2.5/-2.5"), QStringLiteral("01///-2.5"), QStringLiteral("02//2.5/")}));
    // Removing the total row moves the others up, so the key lookup has to follow: 02 goes from
    // index 2 to 1 and must be found there, not appended a second time.
    t.keepRows([](const RowSet &rows, int r) { return rows.text(r, u"MC") != u"合计"; });
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.findOrAppend({QStringLiteral("02")}), 1);
    // Ranking overwrites column B and moves no rows. Row 02 holds 2.5 and gets rank 1; row 01 has
    // no value and comes after it.
    t.rank(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(Lines(t.rows(), {"BM", "B"}), (QStringList{QStringLiteral("01/2"), QStringLiteral("02/1")}));
    // GBK uses two bytes for each of the two Chinese characters and one for the letter, which
    // makes 5.
    EXPECT_EQ(ResultTable::gbkSize(QStringLiteral("合计A")), 5);
}

TEST(ResultTableTest, RankingKeepsTheTotalRowFirstAndEmptyValuesLast)
{
    ResultTable t({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("V"), FieldType::Number},
                   {QStringLiteral("IsMC"), FieldType::Integer}, {QStringLiteral("Sort"), FieldType::Integer}},
                  {QStringLiteral("BM")});
    // The row with the empty code plays the total. Its Sort of 0 keeps it in front, and it gets no
    // rank although its 8 is the largest value in the table.
    const QList<std::pair<const char *, const char *>> rows = {{"01", "5"}, {"02", ""}, {"03", "-2"}, {"04", "5"}, {"", "8"}};
    for (const auto &[code, value] : rows) {
        const int r = t.findOrAppend({QString::fromLatin1(code)});
        if (*value)
            t.rows().setValue(r, 1, QVariant::fromValue(Decimal::fromString(QString::fromLatin1(value))));
        t.rows().setValue(r, 3, *code ? 1 : 0);
    }
    struct Case {
        const char *value;
        QStringList lines;
    } cases[] = {
        // Equal values take consecutive ranks from the last in order; no value ranks after the negatives.
        {"V", {QStringLiteral("/8/"), QStringLiteral("04/5/1"), QStringLiteral("01/5/2"), QStringLiteral("03/-2/3"),
               QStringLiteral("02//4")}},
        // No ranking: the key order after the total row, the ranks left as they were.
        {"", {QStringLiteral("/8/"), QStringLiteral("01/5/2"), QStringLiteral("02//4"), QStringLiteral("03/-2/3"),
              QStringLiteral("04/5/1")}},
    };
    // Both cases work on the same table, and the second expects the ranks written by the first.
    // Run the other way round, the unranked case would find the rank column still empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        t.applyRanking(QString::fromLatin1(c.value), QStringLiteral("IsMC"), QStringLiteral("Sort"));
        EXPECT_EQ(Lines(t.rows(), {"BM", "V", "IsMC"}), c.lines);
    }
    // In key order the rows are the empty code, 01, 02, 03 and 04, so 03 stands at index 3. It was
    // inserted at index 2, and a lookup that had not followed the sorting would still say so.
    EXPECT_EQ(t.findOrAppend({QStringLiteral("03")}), 3);
}

TEST(ReportDefinitions, TheBuiltInOnesMatchTheCatalogueAndABrokenOneIsNamed)
{
    EXPECT_EQ(CheckReportDefinitions(Catalogue::builtIn()), QStringList());
    // The faults go into a copy, so the registered definition stays usable for the other tests.
    // Six are planted at once and each must be named, which shows that the check goes on after the
    // first problem it meets.
    ReportDefinition broken = *FindReport(u"TFormCG001");
    broken.frame.formName = QStringLiteral("TFormBroken");
    broken.sources[0].sql.replace(QStringLiteral("sum(M.SE)"), QStringLiteral("sum(M.SEX)"));
    broken.sources[0].sql.replace(QStringLiteral("BM_SP S"), QStringLiteral("BM_SPX S"));
    broken.sources[0].targets.replace(2, QStringLiteral("NOPE"));
    broken.groupings[0].nameExpr = QStringLiteral("Z.BMMCX");
    broken.opens = RowOpens::Document;
    broken.openNumberColumn = QStringLiteral("DJID");
    const QString problems = CheckReportDefinition(broken, Catalogue::builtIn()).join(u'\n');
    for (const char *fault : {"DHD_MX has no column SEX", "unknown table BM_SPX", "target NOPE", "DHD_ZB has no column BMMCX",
                              "document number column DJID", "no document kind to open"})
        EXPECT_TRUE(problems.contains(QString::fromLatin1(fault))) << fault << "\n" << problems.toStdString();
    // A form name can be registered once. A second registration throws and does not replace the
    // definition already there.
    EXPECT_THROW(RegisterReport(*FindReport(u"TFormCG001")), std::logic_error);
}

TEST(ReportDefinitions, ABrokenFileFormIsNamedToo)
{
    ReportDefinition broken = *FindReport(u"TFormCG001");
    // Replacing text that is not found changes nothing, so there has to be a file form for the
    // fault to be planted in. The ordinary statement stays intact, which means the column SEX can
    // be reported only if the file form is checked as well.
    ASSERT_FALSE(broken.sources[0].fileSql.isEmpty());
    broken.sources[0].fileSql.replace(QStringLiteral("sum(M.SE)"), QStringLiteral("sum(M.SEX)"));
    const QString problems = CheckReportDefinition(broken, Catalogue::builtIn()).join(u'\n');
    EXPECT_TRUE(problems.contains(u"DHD_MX has no column SEX")) << problems.toStdString();
}

class PurchaseOrderReportTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InsertThreeDevices(db());
        // Each line lists device, SL, JE, SE, HJ, YDSL and WDSL. DH1 gives 12 pieces for 50, DH2 5
        // for 15 and DH3 1 for 4, as its device Z has no BM_SP row; DH4 is not audited and counts
        // nowhere in the summaries. Together they make the 18/69/7/11 that several cases expect.
        order("DH1", QDateTime(QDate(2026, 3, 5), QTime(0, 0)), "01", "G1", "供一", "T",
              {{"A", "10", "30", "3.9", "33.9", "0", "10"}, {"B", "2", "20", "2.6", "22.6", "2", "0"}});
        // Timed later on the to date: a bare-date range ending that day leaves it out.
        order("DH2", QDateTime(QDate(2026, 3, 5), QTime(10, 30)), "0101", "G2", "供二", "T",
              {{"A", "5", "15", "1.95", "16.95", "5", "0"}});
        order("DH3", QDateTime(QDate(2026, 4, 2), QTime(0, 0)), "02", "G1", "供一", "T",
              {{"C", "1", "4", "0.52", "4.52", "0", "1"}, {"Z", "100", "100", "0", "100", "0", "0"}});
        order("DH4", QDateTime(QDate(2026, 3, 5), QTime(0, 0)), "01", "G1", "供一", "F",
              {{"A", "1000", "1", "0", "1", "0", "0"}});
    }

    // Writes one order header and its lines, numbered from 1. Every line must have all seven
    // texts, because the loop reads indexes 1 to 6 without looking at the length.
    void order(const char *id, const QDateTime &rq, const char *dept, const char *supplier, const char *supplierName,
               const char *sh, const QList<QList<const char *>> &lines)
    {
        db().execute(QStringLiteral("insert into DHD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(id), rq, QString::fromLatin1(dept), QStringLiteral("部门") + QString::fromLatin1(dept),
                      QString::fromLatin1(supplier), QString::fromUtf8(supplierName), QStringLiteral("001"),
                      QStringLiteral("甲"), QString::fromLatin1(sh)});
        int xh = 0;
        for (const auto &l : lines) {
            QVariantList p{QString::fromLatin1(id), ++xh, QString::fromLatin1(l[0])};
            for (int i = 1; i < 7; ++i)
                p << QVariant::fromValue(Decimal::fromString(QString::fromLatin1(l[i])));
            db().execute(QStringLiteral("insert into DHD_MX(ID, XH, SPBM, SL, JE, SE, HJ, YDSL, WDSL) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         p);
        }
    }

    // Finds the definition, makes an empty table for it and runs the report into that table. The
    // rows are returned by value, as the table itself ends with this call.
    RowSet run(const char *form, const LoginContext &login, ReportRequest request)
    {
        const ReportDefinition *def = FindReport(QString::fromLatin1(form));
        EXPECT_NE(def, nullptr);
        ResultTable t = MakeResultTable(*def);
        RunReport(*def, ReportEnvFromLogin(&db(), login), request, t);
        return t.rows();
    }
};

// The place of the total row depends on the grouping. By department or supplier its BM is empty
// and it comes first; by date or month the word 合计 stands in BM and sorts behind the digits. By
// date up to March 5 only DH1 remains, because DH2 at 10:30 lies past the bound at midnight. A
// user without departments still gets the total row, with blank figures.
TEST_P(PurchaseOrderReportTest, SummaryByEachGroupingPlacesItsTotalRow)
{
    const QDate mar1(2026, 3, 1), mar5(2026, 3, 5), apr30(2026, 4, 30);
    struct Case {
        const char *name;
        int grouping;
        QDate from, to;
        QString dept;
        LoginContext login;
        QStringList lines; // BM/MC/DHSL/DHJE/YDSL/WDSL
    } cases[] = {
        {"by department, total first", 0, mar1, apr30, QStringLiteral("%"), Admin(),
         {QStringLiteral("/合计/18/69/7/11"), QStringLiteral("01/部门01/12/50/2/10"),
          QStringLiteral("0101/部门0101/5/15/5/"), QStringLiteral("02/部门02/1/4//1")}},
        {"by date, later time on the to date left out", 1, mar1, mar5, QStringLiteral("%"), Admin(),
         {QStringLiteral("2026-03-05/2026-03-05/12/50/2/10"), QStringLiteral("合计//12/50/2/10")}},
        {"by year and month", 2, mar1, apr30, QStringLiteral("%"), Admin(),
         {QStringLiteral("2026-03/2026-03/17/65/7/10"), QStringLiteral("2026-04/2026-04/1/4//1"),
          QStringLiteral("合计//18/69/7/11")}},
        {"by supplier", 3, mar1, apr30, QStringLiteral("%"), Admin(),
         {QStringLiteral("/合计/18/69/7/11"), QStringLiteral("G1/供一/13/54/2/11"), QStringLiteral("G2/供二/5/15/5/")}},
        {"a department takes those below it", 0, mar1, apr30, QStringLiteral("01"), Admin(),
         {QStringLiteral("/合计/17/65/7/10"), QStringLiteral("01/部门01/12/50/2/10"), QStringLiteral("0101/部门0101/5/15/5/")}},
        {"all within the user's scope", 0, mar1, apr30, QStringLiteral("%"), User(QStringLiteral("'02'")),
         {QStringLiteral("/合计/1/4//1"), QStringLiteral("02/部门02/1/4//1")}},
        {"a user without departments", 0, mar1, apr30, QStringLiteral("%"), User(QString()),
         {QStringLiteral("/合计////")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r;
        r.from = c.from;
        r.to = c.to;
        r.dept = c.dept;
        r.grouping = c.grouping;
        EXPECT_EQ(Lines(run("TFormCG001", c.login, r), {"BM", "MC", "DHSL", "DHJE", "YDSL", "WDSL"}), c.lines);
    }
}

// The summary adds up each order's lines before the grouping: a condition on a line or a device
// still picks single lines, and an order's lines of one device add up.
TEST_P(PurchaseOrderReportTest, SummaryConditionsPickLinesWithinEachOrder)
{
    // The two lines of A in DH5 must merge into 4 pieces for 8, and the 50 of device Z must stay
    // out, so the total rises from 18/69 to 22/77. With the condition on A alone it is 10 + 5 + 4
    // = 19 pieces for 53.
    order("DH5", QDateTime(QDate(2026, 4, 10), QTime(0, 0)), "03", "G3", "供三", "T",
          {{"A", "1", "2", "0.26", "2.26", "1", "0"}, {"Z", "50", "50", "0", "50", "0", "0"},
           {"A", "3", "6", "0.78", "6.78", "0", "3"}});
    struct Case {
        const char *name;
        int grouping;
        SqlCondition condition;
        QStringList lines; // BM/MC/DHSL/DHJE/YDSL/WDSL
    } cases[] = {
        {"a line condition", 0, {QStringLiteral("M.SPBM = ?"), {QStringLiteral("A")}},
         {QStringLiteral("/合计/19/53/6/13"), QStringLiteral("01/部门01/10/30//10"), QStringLiteral("0101/部门0101/5/15/5/"),
          QStringLiteral("03/部门03/4/8/1/3")}},
        {"a device condition", 3, {QStringLiteral("S.LB = ?"), {QStringLiteral("0101")}},
         {QStringLiteral("/合计/2/20/2/"), QStringLiteral("G1/供一/2/20/2/")}},
        {"one device twice in an order, an unknown device left out", 3, {},
         {QStringLiteral("/合计/22/77/8/14"), QStringLiteral("G1/供一/13/54/2/11"), QStringLiteral("G2/供二/5/15/5/"),
          QStringLiteral("G3/供三/4/8/1/3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 4, 30));
        r.dept = QStringLiteral("%");
        r.grouping = c.grouping;
        r.condition = c.condition;
        EXPECT_EQ(Lines(run("TFormCG001", Admin(), r), {"BM", "MC", "DHSL", "DHJE", "YDSL", "WDSL"}), c.lines);
    }
}

TEST_P(PurchaseOrderReportTest, DetailByDeviceFollowsCategoryMarkAndCondition)
{
    // One request serves all cases, so each of them has to set category and condition anew. The
    // user's scope names 0101 beside 01 because it is an exact list, while a chosen category takes
    // in those below it. Hiding the marked device B lowers the total from 18/69 to 16/49.
    ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 4, 30));
    struct Case {
        const char *name;
        QString category;
        SqlCondition condition;
        LoginContext login;
        QStringList lines; // SPBM/SPMC/JLDW/DHSL/DHJE
    } cases[] = {
        {"every device for a user seeing all", QStringLiteral("%"), {}, Admin(),
         {QStringLiteral("/合  计//18/69"), QStringLiteral("A/器械A/个/15/45"), QStringLiteral("B/器械B/盒/2/20"),
          QStringLiteral("C/器械C/个/1/4")}},
        {"marked device left out", QStringLiteral("%"), {}, User(QStringLiteral("'01','0101','02'")),
         {QStringLiteral("/合  计//16/49"), QStringLiteral("A/器械A/个/15/45"), QStringLiteral("C/器械C/个/1/4")}},
        {"category and those below it", QStringLiteral("01"), {}, Admin(),
         {QStringLiteral("/合  计//17/65"), QStringLiteral("A/器械A/个/15/45"), QStringLiteral("B/器械B/盒/2/20")}},
        {"the dialog's condition", QStringLiteral("%"), {QStringLiteral("Z.DWBM = ?"), {QStringLiteral("G2")}}, Admin(),
         {QStringLiteral("/合  计//5/15"), QStringLiteral("A/器械A/个/5/15")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        r.category = c.category;
        r.condition = c.condition;
        EXPECT_EQ(Lines(run("TFormCG002", c.login, r), {"SPBM", "SPMC", "JLDW", "DHSL", "DHJE"}), c.lines);
    }
}

TEST_P(PurchaseOrderReportTest, ListStatementFetchesSlicesAndOpeningRuleReadsTheYear)
{
    const ReportDefinition *def = FindReport(u"TFormCG002");
    ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 4, 30));
    const ReportStatement st = ListStatement(*def, ReportEnvFromLogin(&db(), Admin()), r);
    EXPECT_EQ(CountStatementRows(db(), st), 3);
    // In descending order the list reads C, B, A, so skipping one row and taking one gives B. Row
    // count and slice come from the same statement and therefore see the same scope.
    const RowSet slice = FetchStatementRows(db(), st, {QStringLiteral("BM")}, QStringLiteral("BM"), true,
                                            QStringLiteral("BM"), 1, 1);
    ASSERT_EQ(slice.rowCount(), 1);
    EXPECT_EQ(slice.text(0, u"BM"), QStringLiteral("B"));

    // The date 1899-01-01 is the answer when the year has no audited opening document, so every
    // earlier document counts. The one added for 2026 changes the answer for that year only; 2027
    // still gets the early date.
    EXPECT_EQ(ReportOpeningStart(db(), QStringLiteral("QCKCD_ZB"), 2026), QDate(1899, 1, 1));
    db().execute(QStringLiteral("insert into QCKCD_ZB(ID, RQ, SH) values ('QC1', ?, 'T')"),
                 {QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    EXPECT_EQ(ReportOpeningStart(db(), QStringLiteral("QCKCD_ZB"), 2026), QDate(2026, 1, 1));
    EXPECT_EQ(ReportOpeningStart(db(), QStringLiteral("QCKCD_ZB"), 2027), QDate(1899, 1, 1));
}

// The report indexes stand after creation and after an upgrade that finds them missing, and the
// planner takes them for a header date range and a line device read.
TEST_P(PurchaseOrderReportTest, ReportIndexesAreMadeAgainByTheUpgradeAndUsed)
{
    const bool file = db().kind() == DBKind::File;
    // PostgreSQL folds unquoted names to lower case, so the name is lowered before it is looked up
    // in pg_indexes. SQLite keeps the spelling used when the index was made.
    auto exists = [&](const char *name) {
        return file ? db().exists(QStringLiteral("select 1 from sqlite_master where type = 'index' and name = ?"),
                                  {QString::fromLatin1(name)})
                    : db().exists(QStringLiteral("select 1 from pg_indexes where indexname = ?"),
                                  {QString::fromLatin1(name).toLower()});
    };
    const char *indexes[] = {"IX_DHD_ZB_RQ", "IX_DHD_ZB_DWBM_RQ", "IX_DHD_ZB_RQ_F", "IX_DBD_ZB_DCBMBM_RQ",
                             "IX_DBD_ZB_DRBMBM_RQ", "IX_DHD_MX_SPBM_ID", "IX_RKD_MX_SPBM_SCPH", "IX_RKD_MX_JGBM",
                             "IX_XSD_MX_PSID", "IX_XSD_JS_ID", "IX_KC_KCDTB_SPBM_BMBM_SCPH", "IX_KC_KCDTB_YXQZ",
                             "IX_QCKCD_ZB_SH_RQ", "IX_QCWLD_ZB_SH_RQ", "IX_BM_SP_LB",
                             "IX_BM_SP_GHSBM", "IX_BM_WLDW_DWLX_BM", "IX_GG_CXTJ_CZYBM_BB", "IX_GG_TB_GS_CZYBM_BBName",
                             "IX_XSD_MX_ID_SPBM", "IX_XTD_MX_ID_SPBM", "IX_BM_SP_BM_LB"};
    // The file kind's summaries by document read each document's lines from these alone.
    const char *fileIndexes[] = {"IX_RKD_MX_SUMS", "IX_THD_MX_SUMS", "IX_XSD_MX_SUMS", "IX_XTD_MX_SUMS"};
    for (const char *name : indexes)
        EXPECT_TRUE(exists(name)) << name;
    // Comparing with the kind checks both directions: the file kind must have these indexes and
    // the server must not.
    for (const char *name : fileIndexes)
        EXPECT_EQ(exists(name), file) << name;
    // The server keeps room in the stock table's pages for the rows' next versions.
    auto fillFactor = [&] {
        return db().scalar(QStringLiteral("select array_to_string(reloptions, ',') from pg_class where relname = 'kc_kcdtb'"))
            .toString();
    };
    if (!file) {
        EXPECT_EQ(fillFactor(), QStringLiteral("fillfactor=85"));
    }
    // Up to here the checks show what creating an account set makes. The statements that follow
    // bring the schema into an older or damaged state, so the same checks after AlignWithCatalogue
    // show what the upgrade repairs.
    db().execute(QStringLiteral("drop index IX_DHD_ZB_RQ"));
    db().execute(QStringLiteral("drop index IX_DHD_MX_SPBM_ID"));
    if (file)
        db().execute(QStringLiteral("drop index IX_XSD_MX_SUMS"));
    // An account set of an earlier version: the stock rows' expiry index on a condition over the
    // quantity, an index on the key's first three columns, the stock table's pages full.
    db().execute(QStringLiteral("drop index IX_KC_KCDTB_YXQZ"));
    db().execute(QStringLiteral("create index IX_KC_KCDTB_YXQZ_KC on KC_KCDTB(YXQZ) where KCSL > 0"));
    db().execute(QStringLiteral("create index IX_KC_KCDTB_BMBM_CKBM_SPBM on KC_KCDTB(BMBM, CKBM, SPBM)"));
    db().execute(QStringLiteral("drop index IX_KC_KCDTB_SPBM_BMBM_SCPH"));
    db().execute(QStringLiteral("create index IX_KC_KCDTB_SPBM_BMBM on KC_KCDTB(SPBM, BMBM)"));
    if (!file)
        db().execute(QStringLiteral("alter table KC_KCDTB reset (fillfactor)"));
    // The upgrade has to work both ways: make the indexes that are absent and drop those the
    // catalogue no longer has. On the server it must also set the fill factor again that the reset
    // took away.
    AlignWithCatalogue(db(), Catalogue::builtIn());
    for (const char *name : indexes)
        EXPECT_TRUE(exists(name)) << name;
    for (const char *name : fileIndexes)
        EXPECT_EQ(exists(name), file) << name;
    EXPECT_FALSE(exists("IX_KC_KCDTB_YXQZ_KC"));
    for (const char *retired : {"IX_KC_KCDTB_BMBM_CKBM_SPBM", "IX_KC_KCDTB_SPBM_BMBM"})
        EXPECT_FALSE(exists(retired)) << retired;
    if (!file) {
        EXPECT_EQ(fillFactor(), QStringLiteral("fillfactor=85"));
    }

    // With only a few rows PostgreSQL prefers to read the whole table. Discouraging sequential
    // scans shows whether an index can serve the statement at all, which is what the checks below
    // ask.
    if (!file)
        db().execute(QStringLiteral("set enable_seqscan = off"));
    // Plans of fixed statements (a prepared EXPLAIN is refused by the server kind).
    auto plan = [&](const QString &sql) {
        // All cells of the plan are joined into one upper-case text, since the server prints index
        // names in lower case and the columns of the two kinds' plans differ.
        const RowSet rows = db().select((file ? QStringLiteral("explain query plan ") : QStringLiteral("explain ")) + sql);
        QStringList lines;
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int c = 0; c < rows.columnCount(); ++c)
                lines << rows.value(r, c).toString();
        return lines.join(u'\n').toUpper();
    };
    const QString byDate =
        plan(QStringLiteral("select ID from DHD_ZB where RQ >= '2026-03-01 00:00:00' and RQ <= '2026-03-05 00:00:00'"));
    EXPECT_TRUE(byDate.contains(u"IX_DHD_ZB_RQ")) << byDate.toStdString();
    const QString byDevice = plan(QStringLiteral("select ID from DHD_MX where SPBM = 'A'"));
    EXPECT_TRUE(byDevice.contains(u"IX_DHD_MX_SPBM_ID")) << byDevice.toStdString();
    // A warehouse's rows of some devices in key order, as a posting reads them: from the key.
    const QString stockOfDevices = plan(QStringLiteral("select KCSL from KC_KCDTB where BMBM = '01' and CKBM = '01' "
                                                       "and SPBM in ('A', 'B') order by BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM"));
    EXPECT_TRUE(stockOfDevices.contains(file ? u"SQLITE_AUTOINDEX_KC_KCDTB_1" : u"KC_KCDTB_INDEX"))
        << stockOfDevices.toStdString();
    // SQLite reports a separate sorting step as a temporary B-tree. Its absence shows that the
    // rows already come out of the key's index in the order asked for.
    EXPECT_FALSE(stockOfDevices.contains(u"TEMP B-TREE")) << stockOfDevices.toStdString();
    // A batch's rows in a department, as a created row's stop-sale flag is found.
    const QString batchInDept = plan(QStringLiteral("select max(ZT) from KC_KCDTB where BMBM = '01' and SPBM = 'A' and SCPH = 'P1'"));
    EXPECT_TRUE(batchInDept.contains(u"IX_KC_KCDTB_SPBM_BMBM_SCPH")) << batchInDept.toStdString();
    // The setting belongs to the session, so it would go on steering later statements on this
    // connection if it were not put back.
    if (!file)
        db().execute(QStringLiteral("set enable_seqscan = on"));
}

TEST_P(PurchaseOrderReportTest, ApprovalListsWaitingDocumentsByFullDaysAndTransfersBySendingSide)
{
    EXPECT_EQ(CheckCheckKinds(Catalogue::builtIn()), QStringList());
    // DB1 is timed at 18:00 on the last day and must still be listed, whereas DB3 is audited and
    // waits for nothing. The scope follows DCBMBM, the sending side: a user of 01 sees DB1 but not
    // DB2, although 01 receives DB2. When both are listed DB2 comes first, as its time is earlier.
    db().execute(QStringLiteral("insert into DBD_ZB(ID, RQ, DCBMBM, DRBMBM, SH) values "
                                "('DB1', ?, '01', '02', 'F'), ('DB2', ?, '02', '01', 'F'), ('DB3', ?, '01', '02', 'T')"),
                 {QDateTime(QDate(2026, 3, 5), QTime(18, 0)), QDateTime(QDate(2026, 3, 5), QTime(0, 0)),
                  QDateTime(QDate(2026, 3, 5), QTime(0, 0))});
    const QDate from(2026, 1, 1), to(2026, 3, 5);
    struct Case {
        const char *name;
        const char *kind;
        LoginContext login;
        QString dept;
        QStringList ids;
    } cases[] = {
        {"orders waiting for audit", "DHD", Admin(), QStringLiteral("%"), {QStringLiteral("DH4")}},
        {"transfers of the sending side, late on the to date", "DBD", User(QStringLiteral("'01'")), QStringLiteral("%"), {QStringLiteral("DB1")}},
        {"a chosen sending department", "DBD", Admin(), QStringLiteral("02"), {QStringLiteral("DB2")}},
        {"no departments, no documents", "DBD", User(QString()), QStringLiteral("%"), {}},
        {"the administrator sees all", "DBD", Admin(), QStringLiteral("%"), {QStringLiteral("DB2"), QStringLiteral("DB1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RowSet rows = ReadCheckList(db(), *FindCheckKind(QString::fromLatin1(c.kind)),
                                          ReportEnvFromLogin(&db(), c.login), from, to, c.dept);
        EXPECT_EQ(ColumnTexts(rows, u"ID"), c.ids);
    }
}

// Runs each test of this fixture once per database kind, so one set of expected rows holds for
// both.
INSTANTIATE_TEST_SUITE_P(Kinds, PurchaseOrderReportTest, kBothKinds, KindName);

} // namespace

// Stock-ins and returns, sales and sales returns, sales orders and stock rows over three devices,
// each figure of the summaries and details worked out by hand.
class PurchaseSalesReportTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InsertThreeDevices(db());
        // Category 02 has no row in BM_SPLB and K2 none in BM_DWLB, so groupings by these tables
        // lose device C and customer C2. That is why purchases come to 150 by category but to 170
        // by supplier.
        db().execute(QStringLiteral("insert into BM_SPLB(BM, MC, QY_FLAG) values ('01', '类一', 'T'), ('0101', '类一一', 'T')"));
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, LB) values ('C1', '客一', 'K1'), ('C2', '客二', 'K2'), "
                                    "('C3', '客三', 'K1')"));
        db().execute(QStringLiteral("insert into BM_DWLB(BM, MC) values ('K1', '甲类')"));
        // Two of the dates carry a time of day. S2 is sold at 23:00 on the last day and counts
        // only when the range runs to the end of that day, unlike the bare-date range of the
        // purchase orders.
        const QDateTime mar1(QDate(2026, 3, 1), QTime(0, 0)), mar2(QDate(2026, 3, 2), QTime(10, 30)),
            mar3(QDate(2026, 3, 3), QTime(0, 0)), mar4(QDate(2026, 3, 4), QTime(0, 0)), mar5(QDate(2026, 3, 5), QTime(23, 0));
        // ID, date, department, partner, audited; lines: device, warehouse, SL, JE, SE, HJ[, XSCB, XSML]
        doc("RKD", "R1", mar1, "01", "G1", "T", {{"A", "01", "10", "100", "13", "113"}, {"B", "02", "5", "50", "6.5", "56.5"}});
        doc("RKD", "R2", mar3, "02", "G2", "T", {{"C", "01", "2", "20", "2.6", "22.6"}});
        // An unaudited receipt with an amount of 999, which would stand out in every purchase
        // total if the audit mark were overlooked.
        doc("RKD", "R3", mar1, "01", "G1", "F", {{"A", "01", "1", "999", "0", "999"}});
        doc("THD", "T1", mar3, "01", "G1", "T", {{"A", "01", "1", "10", "1.3", "11.3"}});
        doc("THD", "T2", mar4, "01", "G3", "T", {{"C", "01", "1", "5", "0.65", "5.65"}});
        // The last two figures of a sales line are cost and margin, and they add up to its JE: 120
        // + 80 = 200. S2 sells at 30 what cost 40, which gives the reports a negative margin to
        // rank and to turn into a rate.
        doc("XSD", "S1", mar2, "01", "C1", "T",
            {{"A", "01", "4", "200", "26", "226", "120", "80"}, {"B", "01", "1", "100", "13", "113", "70", "30"}});
        doc("XSD", "S2", mar5, "02", "C2", "T", {{"C", "01", "3", "30", "3.9", "33.9", "40", "-10"}});
        doc("XTD", "X1", mar4, "01", "C1", "T", {{"A", "01", "1", "50", "6.5", "56.5", "30", "20"}});
        doc("XTD", "X2", mar4, "01", "C3", "T", {{"B", "01", "1", "10", "1.3", "11.3", "7", "3"}});
        // Device B is ordered at no charge, so its amounts are true zeros and not nulls. The
        // summary by category prints them as 0, while the detail by device leaves them blank.
        doc("XDD", "D1", mar1, "01", "C1", "T", {{"A", "01", "2", "20", "2.6", "22.6"}, {"B", "01", "1", "0", "0", "0"}});
        // Device A has 5 in department 01 and 2 in 02, so a stock of 7 means every department and
        // 5 means the first one alone. The 0 of C shows as a blank, and D has no row in BM_SP.
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL) values "
                                    "('01', '01', 'A', 'P1', '', '', '', 5), ('02', '01', 'A', 'P2', '', '', '', 2), "
                                    "('01', '01', 'C', 'P3', '', '', '', 0), ('01', '01', 'D', 'P4', '', '', '', 9)"));
    }

    // The lines of a list report's first page, "a/b/c" for the columns asked.
    QStringList listLines(const char *form, const LoginContext &login, const ReportRequest &request,
                          const QList<const char *> &columns)
    {
        // Fetches from the statement with no title chosen, so the rows come in the order the
        // definition gives them. The limit of 100 is far above the number of rows a case expects.
        const ReportDefinition &def = *FindReport(QString::fromLatin1(form));
        const ReportStatement st = ListStatement(def, ReportEnvFromLogin(&db(), login), request);
        return Lines(FetchStatementRows(db(), st, {}, {}, false, def.listKey, 0, 100), columns);
    }

    // Writes a document of any of the five kinds used here. A line with more than six texts also
    // carries cost and margin, as sales and their returns do. Sales orders have no warehouse
    // columns, so the warehouse at index 1 of their lines is passed over.
    void doc(const char *kind, const char *id, const QDateTime &rq, const char *dept, const char *partner, const char *sh,
             const QList<QList<const char *>> &lines)
    {
        const QString k = QString::fromLatin1(kind);
        db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) "
                                    "values (?, ?, ?, ?, ?, ?, 'E1', '甲', ?)")
                         .arg(k),
                     {QString::fromLatin1(id), rq, QString::fromLatin1(dept), QStringLiteral("部门") + QString::fromLatin1(dept),
                      QString::fromLatin1(partner), QStringLiteral("单位") + QString::fromLatin1(partner), QString::fromLatin1(sh)});
        int xh = 0;
        for (const auto &l : lines) {
            const bool cost = l.size() > 6, warehouse = k != u"XDD";
            QVariantList p{QString::fromLatin1(id), ++xh, QString::fromLatin1(l[0])};
            if (warehouse)
                p << QString::fromLatin1(l[1]) << QStringLiteral("仓") + QString::fromLatin1(l[1]);
            for (int i = 2; i < l.size(); ++i)
                p << QVariant::fromValue(Decimal::fromString(QString::fromLatin1(l[i])));
            db().execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM%2, SL, JE, SE, HJ%3) values (?, ?, ?%4, ?, ?, ?, ?%5)")
                             .arg(k, warehouse ? QStringLiteral(", CKBM, CKMC") : QString(),
                                  cost ? QStringLiteral(", XSCB, XSML") : QString(),
                                  warehouse ? QStringLiteral(", ?, ?") : QString(), cost ? QStringLiteral(", ?, ?") : QString()),
                         p);
        }
    }
};

TEST_P(PurchaseSalesReportTest, EveryDefinitionGivesTheFiguresWorkedOutByHand)
{
    struct Case {
        const char *name;
        const char *form;
        int grouping;
        QString dept;
        // Picks the figure to rank by, with -1 for none. For TFormXS101 a 1 ranks by margin and a
        // 2 by margin rate.
        int ranking;
        QList<const char *> columns;
        // The sales total nets 330 sold against 60 returned to 270; cost is 230 - 37 = 193 and
        // margin 110 - 10 - 23 = 77, so the rate is 77 / 270, or 28.52. Customer category K1 joins
        // C1 and C3: a margin of 87 on 300 - 60 = 240 gives 36.25.
        QStringList lines;
    } cases[] = {
        {"purchases by supplier: a supplier with returns only nets negative", "TFormCG101", 5, QStringLiteral("%"), -1,
         {"BM", "MC", "RKJE", "RKSE", "RKHJ", "THJE", "THSE", "THHJ", "SRJE", "SRSE", "SRHJ"},
         {QStringLiteral("/合计/170/22.1/192.1/15/1.95/16.95/155/20.15/175.15"),
          QStringLiteral("G1/单位G1/150/19.5/169.5/10/1.3/11.3/140/18.2/158.2"),
          QStringLiteral("G2/单位G2/20/2.6/22.6////20/2.6/22.6"), QStringLiteral("G3/单位G3////5/0.65/5.65/-5/-0.65/-5.65")}},
        {"purchases by category: a device without a category row left out", "TFormCG101", 4, QStringLiteral("%"), -1,
         {"BM", "MC", "RKJE", "THJE", "SRJE"},
         {QStringLiteral("/合计/150/10/140"), QStringLiteral("01/类一/100/10/90"), QStringLiteral("0101/类一一/50//50")}},
        {"purchases by warehouse within a department", "TFormCG101", 1, QStringLiteral("01"), -1,
         {"BM", "MC", "RKJE", "THJE", "SRJE"},
         {QStringLiteral("/合计/150/15/135"), QStringLiteral("01/仓01/100/15/85"), QStringLiteral("02/仓02/50//50")}},
        {"purchase detail by device", "TFormCG102", 0, QStringLiteral("%"), -1,
         {"SPBM", "SPMC", "RKSL", "RKJE", "THSL", "THJE", "SRSL", "SRJE"},
         {QStringLiteral("/合  计/17/170/2/15/15/155"), QStringLiteral("A/器械A/10/100/1/10/9/90"),
          QStringLiteral("B/器械B/5/50///5/50"), QStringLiteral("C/器械C/2/20/1/5/1/15")}},
        {"sales orders by category keep their zeros", "TFormXS001", 5, QStringLiteral("%"), -1, {"BM", "MC", "JE", "SE", "HJ"},
         {QStringLiteral("/合计/20/2.6/22.6"), QStringLiteral("01/类一/20/2.6/22.6"), QStringLiteral("0101/类一一/0/0/0")}},
        {"sales order detail blanks its zeros", "TFormXS002", 0, QStringLiteral("%"), -1, {"SPBM", "SL", "JE", "HJ"},
         {QStringLiteral("/3/20/22.6"), QStringLiteral("A/2/20/22.6"), QStringLiteral("B/1//")}},
        {"sales by customer: returns offset with cost and margin, rate cut after one half", "TFormXS101", 4,
         QStringLiteral("%"), -1,
         {"BM", "XSJE", "XSSE", "XSHJ", "THJE", "THSE", "THHJ", "SXJE", "SXSE", "SXHJ", "XSCB", "XSML", "XSMLL", "IsMC", "Sort"},
         {QStringLiteral("/330/42.9/372.9/60/7.8/67.8/270/35.1/305.1/193/77/28.52//0"),
          QStringLiteral("C1/300/39/339/50/6.5/56.5/250/32.5/282.5/160/90/36//1"),
          QStringLiteral("C2/30/3.9/33.9////30/3.9/33.9/40/-10/-33.32//1"),
          QStringLiteral("C3////10/1.3/11.3/-10/-1.3/-11.3/-7/-3///1")}},
        {"sales ranked by margin", "TFormXS101", 4, QStringLiteral("%"), 1, {"BM", "XSML", "IsMC"},
         {QStringLiteral("/77/"), QStringLiteral("C1/90/1"), QStringLiteral("C3/-3/2"), QStringLiteral("C2/-10/3")}},
        {"sales ranked by margin rate: no rate ranks last", "TFormXS101", 4, QStringLiteral("%"), 2, {"BM", "XSMLL", "IsMC"},
         {QStringLiteral("/28.52/"), QStringLiteral("C1/36/1"), QStringLiteral("C2/-33.32/2"), QStringLiteral("C3//3")}},
        {"sales by customer category", "TFormXS101", 7, QStringLiteral("%"), -1, {"BM", "MC", "XSJE", "THJE", "XSCB", "XSML", "XSMLL"},
         {QStringLiteral("/合计/300/60/153/87/36.25"), QStringLiteral("K1/甲类/300/60/153/87/36.25")}},
        {"sales by date over full days", "TFormXS101", 2, QStringLiteral("%"), -1, {"BM", "SXJE"},
         {QStringLiteral("合计/270"), QStringLiteral("2026-03-02/300"), QStringLiteral("2026-03-04/-60"),
          QStringLiteral("2026-03-05/30")}},
        {"sales detail with the stock of every department in scope", "TFormXS102", 0, QStringLiteral("%"), -1,
         {"SPBM", "XSSL", "XSJE", "THSL", "THJE", "SXSL", "SXJE", "XSCB", "XSML", "XSMLL", "KCSL"},
         {QStringLiteral("/8/330/2/60/6/270/193/77/28.52/"), QStringLiteral("A/4/200/1/50/3/150/90/60/40/7"),
          QStringLiteral("B/1/100/1/10//90/63/27/30/"), QStringLiteral("C/3/30///3/30/40/-10/-33.32/")}},
        {"sales detail with the chosen department's own stock", "TFormXS102", 0, QStringLiteral("01"), 0,
         {"SPBM", "SXSL", "KCSL", "IsMC"},
         {QStringLiteral("/3//"), QStringLiteral("A/3/5/1"), QStringLiteral("B///2")}},
    };
    // Rates are rounded by adding a half and cutting off, below zero as well: -10 / 30 is -33.333,
    // plus 0.005 is -33.328, cut to -33.32 and not -33.33. Customer C3 has a return and no sale,
    // so it gets no rate and ranks behind the negative rate of C2.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReportDefinition *def = FindReport(QString::fromLatin1(c.form));
        ASSERT_NE(def, nullptr);
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
        r.dept = c.dept;
        r.grouping = c.grouping;
        r.ranking = c.ranking;
        ResultTable t = MakeResultTable(*def);
        RunReport(*def, ReportEnvFromLogin(&db(), Admin()), r, t);
        EXPECT_EQ(Lines(t.rows(), c.columns), c.lines);
    }
}

// The summaries add up each document's or each device's lines before the grouping: one device
// twice in a document adds up, a condition on a line or a device still picks single lines.
TEST_P(PurchaseSalesReportTest, SummariesByDocumentOrDeviceKeepTheLinesConditions)
{
    // S3 sells device A twice, for 10 and for 20, from two warehouses. Sales in category 01 must
    // therefore rise from 200 to 230, and the cost from 120 to 138, less the 30 returned, which is
    // 108.
    doc("XSD", "S3", QDateTime(QDate(2026, 3, 3), QTime(0, 0)), "01", "C1", "T",
        {{"A", "01", "1", "10", "1.3", "11.3", "6", "4"}, {"A", "02", "2", "20", "2.6", "22.6", "12", "8"}});
    const QList<const char *> sales{"BM", "MC", "XSJE", "THJE", "XSCB", "XSML"};
    struct Case {
        const char *name;
        const char *form;
        int grouping;
        // The text uses the aliases of the report's own statement, M for the document line and S
        // for the device. Such a condition has to act before the lines are summed, because
        // afterwards single lines can no longer be told apart.
        SqlCondition condition;
        QList<const char *> columns;
        QStringList lines;
    } cases[] = {
        {"sales by device category, one device twice in a document", "TFormXS101", 6, {}, sales,
         {QStringLiteral("/合计/330/60/171/99"), QStringLiteral("01/类一/230/50/108/72"),
          QStringLiteral("0101/类一一/100/10/63/27")}},
        {"sales by device category, a line condition", "TFormXS101", 6, {QStringLiteral("M.SPBM = ?"), {QStringLiteral("A")}},
         sales, {QStringLiteral("/合计/230/50/108/72"), QStringLiteral("01/类一/230/50/108/72")}},
        {"sales by customer, a device condition", "TFormXS101", 4, {QStringLiteral("S.LB = ?"), {QStringLiteral("0101")}},
         {"BM", "XSJE", "THJE", "XSCB", "XSML"},
         {QStringLiteral("/100/10/63/27"), QStringLiteral("C1/100//70/30"), QStringLiteral("C3//10/-7/-3")}},
        {"sales orders by category: the total row leaves zero sums empty, the group keeps its zeros", "TFormXS001", 5,
         {QStringLiteral("S.LB = ?"), {QStringLiteral("0101")}}, {"BM", "MC", "JE", "SE", "HJ"},
         {QStringLiteral("/合计///"), QStringLiteral("0101/类一一/0/0/0")}},
        {"purchases by category, a line condition", "TFormCG101", 4, {QStringLiteral("M.CKBM = ?"), {QStringLiteral("01")}},
         {"BM", "MC", "RKJE", "THJE", "SRJE"}, {QStringLiteral("/合计/100/10/90"), QStringLiteral("01/类一/100/10/90")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReportDefinition &def = *FindReport(QString::fromLatin1(c.form));
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
        r.dept = QStringLiteral("%");
        r.grouping = c.grouping;
        r.condition = c.condition;
        ResultTable t = MakeResultTable(def);
        RunReport(def, ReportEnvFromLogin(&db(), Admin()), r, t);
        EXPECT_EQ(Lines(t.rows(), c.columns), c.lines);
    }
}

// The purchase and the sales summary by every grouping give the rows of the plain statement over
// the lines: in their file forms (each document's lines summed first), read in one part or in a
// part per header (side by side), with or without a condition on a header, a line or a device;
// the groupings by day and month against the statement that makes their texts at every line;
// with lines and headers of no figures, returns of negative quantities, a device not in the
// devices' table, several departments, days and customers. The sums compared at four places.
TEST_P(PurchaseSalesReportTest, SummariesInTheirFileFormsAndPartsGiveThePlainStatementsRows)
{
    const QDateTime mar2(QDate(2026, 3, 2), QTime(9, 0)), mar5(QDate(2026, 3, 5), QTime(0, 0));
    // Every document adds an awkward case: S3 has the unknown device Z, S4, X3 and R4 have
    // negative quantities, S5 names a customer without a BM_WLDW row, and S6 is not audited.
    doc("XSD", "S3", mar2, "02", "C3", "T", {{"A", "02", "2", "20", "2.6", "22.6", "12", "8"}, {"Z", "01", "1", "7", "0.91", "7.91", "5", "2"}});
    doc("XSD", "S4", mar5, "0101", "C1", "T", {{"C", "01", "-1", "-12.5", "-1.625", "-14.125", "-9", "-3.5"}});
    doc("XSD", "S5", mar2, "01", "C9", "T", {{"B", "01", "1", "3", "0.39", "3.39", "2", "1"}});
    doc("XSD", "S6", mar5, "02", "C2", "F", {{"A", "01", "9", "90", "11.7", "101.7", "50", "40"}});
    doc("XTD", "X3", mar5, "02", "C2", "T", {{"C", "02", "-2", "-4", "-0.52", "-4.52", "-3", "-1"}});
    doc("RKD", "R4", mar5, "0101", "G2", "T", {{"B", "01", "-3", "-30", "-3.9", "-33.9"}, {"A", "02", "1", "10", "1.3", "11.3"}});
    db().execute(QStringLiteral("update XSD_MX set XSCB = null, XSML = null where ID = 'S5'"));
    db().execute(QStringLiteral("update XSD_MX set SE = null where ID = 'S3' and XH = 2"));
    // A header without lines. Summing the lines of each document first must not give it a row or
    // figure that the plain statement would not give.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, SH) "
                                "values ('S7', ?, '01', '部门01', 'C2', '单位C2', 'E2', '乙', 'T')"),
                 {mar2});
    // The position counts here: the condition on S.LB is index 4 and is picked out by that number
    // further down, so an entry put before it would shift the exception to the wrong condition.
    const QList<SqlCondition> conditions = {
        {},
        {QStringLiteral("Z.DWBM <> ?"), {QStringLiteral("C2")}},
        {QStringLiteral("M.SPBM = ?"), {QStringLiteral("A")}},
        {QStringLiteral("M.CKBM = ?"), {QStringLiteral("01")}},
        {QStringLiteral("S.LB = ?"), {QStringLiteral("0101")}},
    };
    // Turns every column into text, with decimals rounded to four places. Adding the same figures
    // in another order can change digits behind that, and such a difference is no fault of the
    // form under test.
    auto lines = [](const ResultTable &t) {
        QStringList out;
        const RowSet &rows = t.rows();
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columns().size(); ++c) {
                const QVariant v = rows.value(r, c);
                cells << (v.metaType() == QMetaType::fromType<Decimal>() ? RoundAddingHalf(v.value<Decimal>(), 4).toString()
                                                                          : v.toString());
            }
            out << cells.join(u'/');
        }
        return out;
    };
    // The form without BM_SP per line serves only while every line names a device BM_SP holds:
    // first one device is missing (Z), then every one is held, then a line has no code.
    struct Catalogue {
        const char *name;
        QString change;
        bool everyDeviceHeld;
    };
    const QList<Catalogue> catalogues = {
        {"device Z missing", {}, false},
        {"every device held", QStringLiteral("insert into BM_SP(BM, MC, LB, CB_FLAG) values ('Z', '器械Z', '02', 'A')"), true},
        {"a line without a code", QStringLiteral("update XSD_MX set SPBM = null where ID = 'S5'"), false},
    };
    // The changes stay in the database and build on each other: Z is known from the second round
    // on, and is still known in the third when S5 loses its code. The order of the list therefore
    // matters. Within this test the name Catalogue means the local struct, not the catalogue
    // class.
    for (const Catalogue &catalogue : catalogues) {
        if (!catalogue.change.isEmpty())
            db().execute(catalogue.change);
        for (const char *form : {"TFormCG101", "TFormXS101"}) {
            const ReportDefinition &def = *FindReport(QString::fromLatin1(form));
            // The first copy gives up its file forms, has to run the ordinary statement and so
            // serves as the yardstick. The second puts the form without BM_SP in the place of the
            // usual file form, so that it can be compared directly.
            ReportDefinition plain = def, known = def;
            for (ReportSource &s : plain.sources)
                s.fileSql.clear(), s.fileDeviceSql.clear(), s.fileHeader.clear(), s.fileKnownSql.clear();
            // The plain statement groups by the day's or month's text made at every line (the
            // server groups by the date and makes the text once per group).
            const bool file = GetParam() == DBKind::File;
            // Writes out the markers by hand so that the text is made from each line's RQ.
            // Groupings without a date marker stay as they are, since nothing is found to replace.
            for (ReportGrouping &g : plain.groupings)
                for (QString *e : {&g.codeExpr, &g.nameExpr})
                    e->replace(QStringLiteral("{DAY(Z.RQ)}"), file ? QStringLiteral("substr(Z.RQ,1,10)") : QStringLiteral("to_char(Z.RQ,'YYYY-MM-DD')"))
                        .replace(QStringLiteral("{YM(Z.RQ)}"), file ? QStringLiteral("substr(Z.RQ,1,7)") : QStringLiteral("to_char(Z.RQ,'YYYY-MM')"));
            // The form itself, taken whatever the lines name.
            for (ReportSource &s : known.sources)
                s.fileSql = s.fileKnownSql;
            for (int g = 0; g < def.groupings.size(); ++g) {
                for (int c = 0; c < conditions.size(); ++c) {
                    SCOPED_TRACE(QStringLiteral("%1: %2 %3 %4")
                                     .arg(QString::fromUtf8(catalogue.name), QString::fromLatin1(form), def.groupings[g].item)
                                     .arg(c)
                                     .toStdString());
                    ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
                    // A grouping whose join needs a department would be refused without one, so it
                    // runs for 01; the others run over all departments.
                    r.dept = def.groupingJoin(g) && def.groupingJoin(g)->needsDept ? QStringLiteral("01") : QStringLiteral("%");
                    r.grouping = g;
                    r.condition = conditions[c];
                    ReportEnv env = ReportEnvFromLogin(&db(), Admin());
                    ResultTable expected = MakeResultTable(plain);
                    RunReport(plain, env, r, expected);
                    // Two empty tables would compare as equal, so the test stops here when the
                    // yardstick has no rows.
                    ASSERT_GT(expected.rowCount(), 0);
                    // A limit of 50000 takes all headers in one part, and a limit of 1 gives every
                    // header its own. Groups that are spread over several parts must merge into
                    // the same rows and the same total.
                    for (const int perPart : {50000, 1}) {
                        env.fileHeadersPerPart = perPart;
                        ResultTable t = MakeResultTable(def);
                        RunReport(def, env, r, t);
                        EXPECT_EQ(lines(t), lines(expected)) << "headers per part " << perPart;
                        // Without BM_SP in the statement, an unknown device would be counted and a
                        // condition on S would have no table to refer to. This form is therefore
                        // compared only while every device is held, and never with the condition
                        // on S.LB.
                        if (catalogue.everyDeviceHeld && c != 4) {
                            ResultTable k = MakeResultTable(known);
                            RunReport(known, env, r, k);
                            EXPECT_EQ(lines(k), lines(expected)) << "without BM_SP per line, headers per part " << perPart;
                        }
                    }
                }
            }
        }
    }
}

// On the server a run's statements take their larger work memory and helpers for the run alone.
TEST_P(PurchaseSalesReportTest, ARunsWorkMemoryEndsWithTheRun)
{
    if (GetParam() != DBKind::Server)
        GTEST_SKIP() << "a server setting";
    // Both settings are read on the connection that runs the report, so a value raised for the run
    // and left behind would show up in the comparison afterwards.
    const QString before = db().scalar(QStringLiteral("select current_setting('work_mem')")).toString();
    const QString helpers = db().scalar(QStringLiteral("select current_setting('max_parallel_workers_per_gather')")).toString();
    const ReportDefinition &def = *FindReport(u"TFormXS101");
    ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
    r.grouping = 0;
    ResultTable t = MakeResultTable(def);
    RunReport(def, ReportEnvFromLogin(&db(), Admin()), r, t);
    EXPECT_GT(t.rows().rowCount(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select current_setting('work_mem')")).toString(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("select current_setting('max_parallel_workers_per_gather')")).toString(), helpers);
    // No transaction may stay open after the run, since later statements on this connection would
    // become part of it.
    EXPECT_EQ(db().transactionDepth(), 0);
    // No grouping has the index 99, so the run is refused. Leaving by an exception must restore
    // the work memory just as a normal end does.
    r.grouping = 99;
    EXPECT_THROW(RunReport(def, ReportEnvFromLogin(&db(), Admin()), r, t), ServiceError);
    EXPECT_EQ(db().scalar(QStringLiteral("select current_setting('work_mem')")).toString(), before);
}

TEST_P(PurchaseSalesReportTest, AWarehouseGroupingNeedsADepartmentAndRankingNeedsNoRun)
{
    for (const char *form : {"TFormCG101", "TFormXS101"}) {
        SCOPED_TRACE(form);
        const ReportDefinition &def = *FindReport(QString::fromLatin1(form));
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
        // Grouping 1 is by warehouse in both forms. Warehouse 01 occurs under departments 01 and
        // 02 in this data, so a sum by warehouse code alone would mix the two; the report asks for
        // a department instead.
        r.grouping = 1;
        ResultTable t = MakeResultTable(def);
        try {
            RunReport(def, ReportEnvFromLogin(&db(), Admin()), r, t);
            ADD_FAILURE() << "no refusal";
        } catch (const ServiceError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("请选择[部门]！"));
        }
        // A refusal must leave the table as it was made, without a total row or half of the
        // figures.
        EXPECT_EQ(t.rowCount(), 0);
    }
    // Ranked after the run, then back to the code order with the ranks kept.
    const ReportDefinition &def = *FindReport(u"TFormXS101");
    ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
    r.grouping = 4;
    ResultTable t = MakeResultTable(def);
    RunReport(def, ReportEnvFromLogin(&db(), Admin()), r, t);
    // With the sales lines gone, a ranking that read the database again would come to other
    // figures. The ranks expected below can come only from the rows already in the table.
    db().execute(QStringLiteral("delete from XSD_MX"));
    ApplyReportRanking(def, 0, t);
    EXPECT_EQ(Lines(t.rows(), {"BM", "IsMC"}), (QStringList{"/", "C1/1", "C2/2", "C3/3"}));
    // By margin the order is C1 with 90, C3 with -3 and C2 with -10, which gives the ranks 1, 2
    // and 3. Index 3 then asks for no ranking: the rows go back to code order, but C2 keeps its 3
    // and C3 its 2.
    ApplyReportRanking(def, 1, t);
    ApplyReportRanking(def, 3, t);
    EXPECT_EQ(Lines(t.rows(), {"BM", "IsMC"}), (QStringList{"/", "C1/1", "C2/3", "C3/2"}));
}

TEST_P(PurchaseSalesReportTest, AJournalRebuildsItsConditionsForEachPartOnItsOwnColumns)
{
    // A line of a stock-in and a line of a return get the same remark, so a condition on it must
    // find one row in each part. The return's row shows no remark, yet it is still picked by the
    // one stored on its line.
    db().execute(QStringLiteral("update RKD_MX set BZ = '甲备注' where ID = 'R1' and XH = 1"));
    db().execute(QStringLiteral("update THD_MX set BZ = '甲备注' where ID = 'T1'"));
    const ReportDefinition &def = *FindReport(u"TFormCX_LSZ_CG");
    auto item = [](const char *caption, const char *column) {
        ConditionItem i;
        i.xm = QString::fromUtf8(caption);
        i.zd = QString::fromLatin1(column);
        i.lx = QStringLiteral("string");
        return i;
    };
    const QList<ConditionItem> items{item("备注", "BZ"), item("单据编号", "DJID"), item("单据类型", "DJLX"), item("其他", "XBZ")};
    // A saved condition holds finished SQL text such as DJID = 'T1'. The cases expect its value
    // among the parameters, so the text has to be taken apart and built again for each part, not
    // pasted in.
    auto row = [](const char *caption, const char *stored) {
        return SavedCondition{QString::fromUtf8(caption), QString(), QString(), QString::fromUtf8(stored)};
    };
    struct Case {
        const char *name;
        QList<SavedCondition> rows;
        bool openOnly;
        QStringList lines; // DJLX/DJID/XH/SPBM/SL/JE/BZ
        // Either 0 or 2: the statement has a part for stock-ins and one for returns, and each
        // binds the value for itself.
        int boundTwice;    // how often the condition's value is bound
    } cases[] = {
        {"no condition: by date, stock-ins first, returns negated without remark", {}, false,
         {QStringLiteral("采购入库单/R1/1/A/10/100/甲备注"), QStringLiteral("采购入库单/R1/2/B/5/50/"),
          QStringLiteral("采购退货单/T1/1/A/-1/-10/")},
         0},
        {"the remark tests the line's remark in both parts", {row("备注", "BZ like '%甲%'")}, false,
         {QStringLiteral("采购入库单/R1/1/A/10/100/甲备注"), QStringLiteral("采购退货单/T1/1/A/-1/-10/")}, 2},
        {"the number tests the header's number", {row("单据编号", "DJID = 'T1'")}, false,
         {QStringLiteral("采购退货单/T1/1/A/-1/-10/")}, 2},
        {"a kind or unknown column is refused, never corrupted",
         {row("单据类型", "DJLX = '采购退货单'"), row("其他", "XBZ like '%q%'")}, false,
         {QStringLiteral("采购入库单/R1/1/A/10/100/甲备注"), QStringLiteral("采购入库单/R1/2/B/5/50/"),
          QStringLiteral("采购退货单/T1/1/A/-1/-10/")},
         0},
        {"only documents with an open amount", {}, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
        r.conditionItems = items;
        r.conditionRows = c.rows;
        r.openOnly = c.openOnly;
        const ReportStatement st = ListStatement(def, ReportEnvFromLogin(&db(), Admin()), r);
        // Putting M.BZ in place of BZ by plain text replacement would turn the column XBZ into
        // XM.BZ. Its absence shows that column names are matched whole.
        EXPECT_FALSE(st.sql.contains(QStringLiteral("XM.BZ"))) << st.sql.toStdString();
        EXPECT_FALSE(st.sql.contains(QStringLiteral("DJLX ="))) << st.sql.toStdString();
        int bound = 0;
        for (const QVariant &p : st.params)
            bound += p.toString() == u"%甲%" || p.toString() == u"T1";
        EXPECT_EQ(bound, c.boundTwice);
        const RowSet rows = FetchStatementRows(db(), st, {}, {}, false, def.listKey, 0, 100);
        EXPECT_EQ(Lines(rows, {"DJLX", "DJID", "XH", "SPBM", "SL", "JE", "BZ"}), c.lines);
        // The count has to follow the same conditions as the rows, or the number of pages would
        // not fit the list. R2 and T2 appear in no case: they hold only device C, whose category
        // 02 has no row in BM_SPLB.
        EXPECT_EQ(CountStatementRows(db(), st), c.lines.size());
    }
}

// A slice is taken from the head of each part: slices of one row at every offset, in the journal's
// order and in a title's, join to the whole list.
TEST_P(PurchaseSalesReportTest, AJournalsSlicesJoinToItsWholeListInEveryOrder)
{
    const ReportDefinition &def = *FindReport(u"TFormCX_LSZ_XS");
    const ReportStatement st = ListStatement(def, ReportEnvFromLogin(&db(), Admin()), Period(QDate(2026, 3, 1), QDate(2026, 3, 5)));
    // Slicing is only worth testing when rows from two parts have to be merged. The four rows
    // expected below are the two lines of S1 and the one line each of X1 and X2.
    ASSERT_EQ(st.parts.size(), 2);
    const QStringList columns{QStringLiteral("SL"), QStringLiteral("DJID")};
    // An empty order means the journal's own, the other one a title sorted downwards by SL. X1 and
    // X2 have the same quantity, so SL alone cannot order them. The list key has to settle the tie
    // the same way at every offset, or the slices would repeat one row and lose another.
    for (const auto &[order, descending] : {std::pair<QString, bool>{QString(), false}, {QStringLiteral("SL"), true}}) {
        SCOPED_TRACE(order.toStdString());
        const QStringList whole =
            Lines(FetchStatementRows(db(), st, columns, order, descending, def.listKey, 0, 100), {"DJLX", "DJID", "XH", "SL"});
        EXPECT_EQ(whole.size(), CountStatementRows(db(), st));
        EXPECT_EQ(whole.size(), 4);
        QStringList sliced;
        // Goes one offset beyond the last row, where the slice must be empty and not return the
        // last row again.
        for (int offset = 0; offset < whole.size() + 1; ++offset)
            sliced << Lines(FetchStatementRows(db(), st, columns, order, descending, def.listKey, offset, 1), {"DJLX", "DJID", "XH", "SL"});
        EXPECT_EQ(sliced, whole);
    }
}

TEST_P(PurchaseSalesReportTest, ReceiptsGoToTheirMethodColumnsAndAMethodWithoutOneToOthers)
{
    // Clears any methods already present, because each of them could add a column to the report
    // and upset the expected list of fields.
    db().execute(QStringLiteral("delete from BM_JSFS"));
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '刷卡', 1, 'T'), "
                                "('09', '预付', 9, 'T'), ('03', '停用', 1, 'F')"));
    const QList<std::tuple<const char *, const char *, const char *, const char *>> lines = {
        {"XSD", "S1", "01", "200"}, {"XSD", "S1", "02", "139"}, {"XSD", "S2", "01", "33.9"},
        {"XSD", "S2", "09", "10"},  {"XTD", "X1", "01", "56.5"}, {"XTD", "X2", "02", "11.3"}};
    int xh = 0;
    for (const auto &[kind, id, method, amount] : lines)
        db().execute(QStringLiteral("insert into %1_JS(ID, XH, BM, MC, JSJE) values (?, ?, ?, '', ?)").arg(QString::fromLatin1(kind)),
                     {QString::fromLatin1(id), ++xh, QString::fromLatin1(method),
                      QVariant::fromValue(Decimal::fromString(QString::fromLatin1(amount)))});
    // Works on a copy because prepare changes the definition it is handed, giving it the columns
    // for the payment methods found in the database.
    ReportDefinition def = *FindReport(u"TFormXS109");
    // Has to run before the result table is made, so that the table is built from the completed
    // definition.
    def.prepare(db(), def);
    QStringList fields;
    for (const ReportColumn &c : def.columns)
        fields << c.field;
    // Methods 01 and 02 get a column each. Method 09 has none, so its 10 is counted under QT, and
    // 03 is switched off and adds nothing.
    EXPECT_EQ(fields, (QStringList{"MC", "HJ", "J01", "J02", "QT"}));
    struct Case {
        const char *name;
        int grouping;
        QStringList lines; // MC/J01/J02/QT/HJ
    } cases[] = {
        {"by department: refunds taken off, rows by their total", 3,
         {QStringLiteral("部门02/33.9//10/43.9"), QStringLiteral("部门01/143.5/127.7//271.2"),
          QStringLiteral("合  计/177.4/127.7/10/315.1")}},
        {"by handler: one name, one row (equal totals keep the key order)", 0,
         {QStringLiteral("合  计/177.4/127.7/10/315.1"), QStringLiteral("甲/177.4/127.7/10/315.1")}},
    };
    // Department 01 takes 200 - 56.5 = 143.5 by method 01 and 139 - 11.3 = 127.7 by method 02,
    // together 271.2. The rows run upwards by HJ, so the total of 315.1 stands last simply by its
    // size. By handler the only group equals the total, and the key order puts the total first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
        r.grouping = c.grouping;
        ResultTable t = MakeResultTable(def);
        RunReport(def, ReportEnvFromLogin(&db(), Admin()), r, t);
        EXPECT_EQ(Lines(t.rows(), {"MC", "J01", "J02", "QT", "HJ"}), c.lines);
    }
}

TEST_P(PurchaseSalesReportTest, SlowMovingDevicesPassTheThresholdWithUnsoldCountingAsZero)
{
    // Device E is in stock and was never sold; B has 3 left and sold 1. Device C sold 3 but has no
    // stock left, and D has stock but no row in BM_SP, so neither appears in a case.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, LB) values ('E', '器械E', '01')"));
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE) values "
                                "('01', '01', 'B', 'P5', '', '', '', 3, 30), ('01', '01', 'E', 'P6', '', '', '', 4, 40)"));
    struct Case {
        const char *name;
        // Compares the quantity sold with the threshold: 0 means equal, 1 below and 2 at most.
        // Returns are not taken off, so A counts as 4 sold although X1 brought one back.
        int mode;
        const char *threshold;
        // Narrows sales and stock together. In department 02 device A has a stock of 2 and counts
        // as unsold, since its 4 pieces were sold in department 01.
        QString dept;
        QString category;
        LoginContext login;
        QStringList lines; // BM/XS_SL/KC_SL
    } cases[] = {
        {"at most 0: the unsold in stock", 2, "0", QStringLiteral("%"), QStringLiteral("%"), Admin(), {QStringLiteral("E//4")}},
        {"equal to 0 written as 0.00", 0, "0.00", QStringLiteral("%"), QStringLiteral("%"), Admin(), {QStringLiteral("E//4")}},
        {"equal to 4: never the unsold", 0, "4", QStringLiteral("%"), QStringLiteral("%"), Admin(), {QStringLiteral("A/4/7")}},
        {"below 2, by category then code", 1, "2", QStringLiteral("%"), QStringLiteral("%"), Admin(),
         {QStringLiteral("E//4"), QStringLiteral("B/1/3")}},
        {"no number counts as 0", 2, "abc", QStringLiteral("%"), QStringLiteral("%"), Admin(), {QStringLiteral("E//4")}},
        {"within a category", 2, "10", QStringLiteral("%"), QStringLiteral("0101"), Admin(), {QStringLiteral("B/1/3")}},
        {"sales of other departments do not count", 2, "10", QStringLiteral("02"), QStringLiteral("%"), Admin(),
         {QStringLiteral("A//2")}},
        {"marked devices hidden", 1, "2", QStringLiteral("%"), QStringLiteral("%"), User(QStringLiteral("'01','02'")),
         {QStringLiteral("E//4")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
        r.dept = c.dept;
        r.category = c.category;
        r.thresholdMode = c.mode;
        r.threshold = QString::fromLatin1(c.threshold);
        EXPECT_EQ(listLines("TFormXS105", c.login, r, {"BM", "XS_SL", "KC_SL"}), c.lines);
    }
}

TEST_P(PurchaseSalesReportTest, ASuppliersDevicesNetTheirReturnsAndOnlySalesFollowTheMethod)
{
    // The supplier is the one entered for the device, not the partner on the receipt. Device C
    // therefore belongs to G1 here, although R2 came from G2 and T2 went to G3, and its purchases
    // net to 2 - 1 = 1 piece for 15.
    db().execute(QStringLiteral("update BM_SP set GHSBM = case when BM = 'B' then 'G2' else 'G1' end"));
    // Sales get a method while the returns are left without one. Choosing method 01 thus drops X1
    // as well as S2: A shows the full 4 sold for 200 in place of the net 3 for 150, and its
    // purchases stay at 9 for 90.
    db().execute(QStringLiteral("update XSD_ZB set JSFSBM = case when ID = 'S1' then '01' else '02' end"));
    const ReportDefinition &def = *FindReport(u"TFormXS104");
    struct Case {
        const char *name;
        QString method;
        QStringList lines; // SPBM/RKSL/RKJE/XSSL/XSJE/XSCB/XSML/KCSL
    } cases[] = {
        {"every method", QStringLiteral("%"),
         {QStringLiteral("/10/105/6/180/130/50/7"), QStringLiteral("A/9/90/3/150/90/60/7"), QStringLiteral("C/1/15/3/30/40/-10/")}},
        {"one method narrows the sales and their returns only", QStringLiteral("01"),
         {QStringLiteral("/10/105/4/200/120/80/7"), QStringLiteral("A/9/90/4/200/120/80/7"), QStringLiteral("C/1/15/////")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = Period(QDate(2026, 3, 1), QDate(2026, 3, 5));
        r.partner = QStringLiteral("G1");
        r.method = c.method;
        ResultTable t = MakeResultTable(def);
        RunReport(def, ReportEnvFromLogin(&db(), Admin()), r, t);
        EXPECT_EQ(Lines(t.rows(), {"SPBM", "RKSL", "RKJE", "XSSL", "XSJE", "XSCB", "XSML", "KCSL"}), c.lines);
    }
    // A new request names no partner, and this report refuses to run without a supplier.
    ReportRequest none;
    ResultTable t = MakeResultTable(def);
    try {
        RunReport(def, ReportEnvFromLogin(&db(), Admin()), none, t);
        ADD_FAILURE() << "no refusal";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("请选择供货商！"));
    }
}

TEST_P(PurchaseSalesReportTest, ADevicesSalesFlowNewestFirstNarrowedByBatchAndCodes)
{
    // The address comes from the partner's own row, but the name comes from the document. The
    // expected rows therefore say 单位C9 and not 客九, while a customer without an address, such as
    // C1, leaves the cell blank.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DZ, DH) values ('C9', '客九', '九路1号', '999')"));
    // S3 has the same date and time as S1, so its higher number alone puts it first. S4 of the
    // same day is not audited and must not appear.
    doc("XSD", "S3", QDateTime(QDate(2026, 3, 2), QTime(10, 30)), "01", "C9", "T", {{"A", "01", "2", "20", "0", "20", "10", "10"}});
    doc("XSD", "S4", QDateTime(QDate(2026, 3, 2), QTime(8, 0)), "01", "C9", "F", {{"A", "01", "9", "90", "0", "90", "10", "10"}});
    // Each line of A gets a serial made from its document's number, such as SNS3 for S3, so a
    // search by serial finds exactly one sale.
    db().execute(QStringLiteral("update XSD_MX set SCPH = case when ID = 'S1' then 'P1' else 'P3' end, PSID = 'SN' || ID where SPBM = 'A'"));
    struct Case {
        const char *name;
        // The word 全部 as a batch means every batch and must not be looked up as a batch number; in
        // that case the serial alone narrows the list.
        QString batch, serial;
        LoginContext login;
        QStringList lines; // ID/DWMC/DZ/SCPH/SL
    } cases[] = {
        {"newest first, the higher number first on one day", {}, {}, Admin(),
         {QStringLiteral("S3/单位C9/九路1号/P3/2"), QStringLiteral("S1/单位C1//P1/4")}},
        {"one batch", QStringLiteral("P1"), {}, Admin(), {QStringLiteral("S1/单位C1//P1/4")}},
        {"every batch", QStringLiteral("全部"), QStringLiteral("SNS3"), Admin(), {QStringLiteral("S3/单位C9/九路1号/P3/2")}},
        {"the scope applies without a department box", {}, {}, User(QStringLiteral("'02'")), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = Period(QDate(2026, 1, 1), QDate(2026, 3, 5));
        r.goods = QStringLiteral("A");
        r.batch = c.batch;
        r.serial = c.serial;
        EXPECT_EQ(listLines("TFormXS106", c.login, r, {"ID", "DWMC", "DZ", "SCPH", "SL"}), c.lines);
    }
    // The list offers each batch once: P3 stands on both S3 and S4 but is returned a single time.
    EXPECT_EQ(SoldBatches(db(), QStringLiteral("A")), (QStringList{"P1", "P3"}));
}

TEST_P(PurchaseSalesReportTest, PricesPaidCheapestFirstByCodeOrByName)
{
    doc("RKD", "R4", QDateTime(QDate(2026, 3, 2), QTime(0, 0)), "01", "G2", "T", {{"A", "01", "1", "9", "0", "9"}});
    // Sets the price to 9 on R4, 12 on the other lines of A and 10 on those of B and C, which
    // makes a tie between R1 and R2. It also fills SPMC, the name kept on the line, which doc does
    // not write.
    db().execute(QStringLiteral("update RKD_MX set SPMC = '器械' || SPBM, "
                                "DJ = case when ID = 'R4' then 9 when SPBM = 'A' then 12 else 10 end"));
    struct Case {
        const char *name;
        QString goods, goodsName;
        // Decides which field is searched. By name the code A is ignored, so 器械 also finds B and
        // C; by code the name is ignored, and an empty code finds nothing.
        bool byName;
        LoginContext login;
        QStringList lines; // ID/DWMC/DJ
    } cases[] = {
        {"one device by code", QStringLiteral("A"), QStringLiteral("器械A"), false, Admin(),
         {QStringLiteral("R4/单位G2/9"), QStringLiteral("R1/单位G1/12")}},
        {"every name containing it, equal prices by date", QStringLiteral("A"), QStringLiteral("器械"), true, Admin(),
         {QStringLiteral("R4/单位G2/9"), QStringLiteral("R1/单位G1/10"), QStringLiteral("R2/单位G2/10"), QStringLiteral("R1/单位G1/12")}},
        {"no device: nothing by code", {}, {}, false, Admin(), {}},
        {"the user's scope", {}, {}, true, User(QStringLiteral("'02'")), {QStringLiteral("R2/单位G2/10")}},
    };
    // The tie at 10 is settled by date, with R1 of March 1 ahead of R2 of March 3. An empty name
    // narrows nothing, so the last case shows what the scope alone leaves: R2, the one audited
    // receipt of department 02.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = Period(QDate(2026, 1, 1), QDate(2026, 3, 5));
        r.goods = c.goods;
        r.goodsName = c.goodsName;
        r.byGoodsName = c.byName;
        EXPECT_EQ(listLines("TFormCG103", c.login, r, {"ID", "DWMC", "DJ"}), c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PurchaseSalesReportTest, kBothKinds, KindName);
