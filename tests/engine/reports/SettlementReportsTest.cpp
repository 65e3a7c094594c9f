/*
 * Runs three settlement reports through the report engine on a database seeded with hand-worked
 * documents and compares the resulting rows, as text, with exact expected lines. The fixture
 * writes a small set of March 2026 documents before each test; a test may add its own, then runs a
 * table of cases that differ only in the request's filters or grouping. Rows are joined in order
 * before comparing, so a missing row, an extra row or a changed sort order fails just as a wrong
 * figure does. The unsettled test inserts documents with open amounts itself, and its expected
 * totals leave the fixture's documents out.
 */
#include "context/LoginContext.h"
#include "reports/ReportQuery.h"
#include "reports/SettlementReports.h"
#include "support/TestSupport.h"
#include "ReportRowsText.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The login the reports run under. Costs are not hidden, and the working date of 5 March 2026
// equals the last day of march() and the single day asked for in the unsettled test; moving one
// without the other may change what counts as in range or overdue.
LoginContext Admin()
{
    LoginContext l;
    l.UserLoginName = kAdminLoginName;
    l.UserCode = kAdminUserCode;
    l.HideCost = false;
    l.WorkingDate = QDate(2026, 3, 5);
    return l;
}

const QStringList kSummaryColumns = {"MC",     "SK_XSD", "SK_SKD", "SK_HJ",  "FK_DHD", "FK_RKD",
                                     "FK_XTD", "FK_FKD", "FK_FSD", "FK_HJ",  "SFKJE"};

} // namespace

// Money documents of two departments, two handlers and two methods, worked out by hand:
//   03-02 收款单 K1 (部门一, 甲) 300 cash; 采购入库单 R1 (部门一, 乙, at 23:30) 120 cash;
//   03-03 销售出库单 S1 (a long department name, 甲) 200 cash + 100 card; 销售退货单 X1 (乙) 50 cash
//   less 50 card; 付款单 F1 (乙) 80 card; 采购订货单 P1 (乙) 30 cash; 待摊费用发生单 A1 (甲) 10 cash;
//   an unaudited 支出单, a 收入单 without lines and a receipt after the range count nowhere.
class SettlementReportTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here; otherwise the inserts below would still run without the base set-up
        // completed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The times sit on edges: 23:30 must still fall on 2 March, midnight on 3 March must open
        // the new day, and midnight on 6 March is the first moment after a range ending on 5
        // March.
        const QDateTime mar2(QDate(2026, 3, 2), QTime(10, 0)), late(QDate(2026, 3, 2), QTime(23, 30)),
            mar3(QDate(2026, 3, 3), QTime(0, 0)), mar6(QDate(2026, 3, 6), QTime(0, 0));
        // Eight characters, longer than the summary by department shows: the expected label keeps
        // the first five, which is ten bytes at two bytes a character.
        const QString dept2 = QStringLiteral("第二销售服务部门");
        doc("SKD", "K1", mar2, "01", QStringLiteral("部门一"), "E1", "甲", "T", {{"01", "300"}});
        doc("RKD", "R1", late, "01", QStringLiteral("部门一"), "E2", "乙", "T", {{"01", "120"}});
        doc("XSD", "S1", mar3, "02", dept2, "E1", "甲", "T", {{"01", "200"}, {"02", "100"}});
        // The two lines cancel out, so this document vanishes from sums per document or kind but
        // shows as 50 and -50 when the report splits by method, and as 50 when only cash is asked
        // for.
        doc("XTD", "X1", mar3, "02", dept2, "E2", "乙", "T", {{"01", "50"}, {"02", "-50"}});
        doc("FKD", "F1", mar3, "01", QStringLiteral("部门一"), "E2", "乙", "T", {{"02", "80"}});
        doc("DHD", "P1", mar3, "01", QStringLiteral("部门一"), "E2", "乙", "T", {{"01", "30"}});
        doc("FSD", "A1", mar3, "01", QStringLiteral("部门一"), "E1", "甲", "T", {{"01", "10"}});
        doc("ZCD", "Z1", mar2, "01", QStringLiteral("部门一"), "E1", "甲", "F", {{"01", "999"}});
        doc("SRD", "I1", mar2, "01", QStringLiteral("部门一"), "E1", "甲", "T", {});
        doc("SKD", "K2", mar6, "01", QStringLiteral("部门一"), "E1", "甲", "T", {{"01", "500"}});
    }

    // Writes one document: a header row in the kind's _ZB table and one _JS row per payment line.
    // The person is stored both as handler name and as maker, with the other of the two people as
    // auditor, so filtering by handler code E1 and by maker 甲 picks the same documents. An empty
    // list of lines leaves a header alone.
    void doc(const char *kind, const char *id, const QDateTime &date, const char *dept, const QString &deptName,
             const char *handler, const char *person, const char *audited,
             const QList<std::pair<const char *, const char *>> &lines)
    {
        const QString k = QString::fromLatin1(kind);
        // FSD headers are written without a partner name. The column, its placeholder and its
        // bound value are added under this one flag and must stay in step, 12 of each with a
        // partner and 11 without, or the insert fails.
        const bool partner = k != u"FSD";
        // The person is Chinese text in UTF-8, unlike the codes and numbers around it; reading it
        // as Latin-1 would garble the name and break the comparison with 甲 below.
        const QString name = QString::fromUtf8(person);
        db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, SH, BMBM, BMMC, JBRBM, JBRMC, ZDR, SHR, ZY, BZ%2) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%3)")
                         .arg(k, partner ? QStringLiteral(", DWMC") : QString(), partner ? QStringLiteral(", ?") : QString()),
                     QVariantList{QString::fromLatin1(id), date, QString::fromLatin1(audited), QString::fromLatin1(dept), deptName,
                                  QString::fromLatin1(handler), name, name, name == u"甲" ? QStringLiteral("乙") : QStringLiteral("甲"),
                                  QStringLiteral("摘要") + QString::fromLatin1(id), QString()} +
                         (partner ? QVariantList{QStringLiteral("单位") + QString::fromLatin1(id)} : QVariantList{}));
        // Line numbers start at 1 for each document, as the counter is raised before it is bound.
        int xh = 0;
        for (const auto &[method, amount] : lines)
            db().execute(QStringLiteral("insert into %1_JS(ID, XH, BM, MC, JSJE) values (?, ?, ?, ?, ?)").arg(k),
                         {QString::fromLatin1(id), ++xh, QString::fromLatin1(method),
                          QString::fromLatin1(method) == u"01" ? QStringLiteral("现金") : QStringLiteral("刷卡"),
                          QVariant::fromValue(Decimal::fromString(QString::fromLatin1(amount)))});
    }

    // Runs a report by its form name from definition to filled table. The name must be one that
    // FindReport knows, because the result is dereferenced at once.
    ResultTable run(const char *form, const ReportRequest &request)
    {
        const ReportDefinition &def = *FindReport(QString::fromLatin1(form));
        ResultTable t = MakeResultTable(def);
        RunReport(def, ReportEnvFromLogin(&db(), Admin()), request, t);
        return t;
    }

    // The range shared by the summary and analysis cases, with both end dates included: a document
    // at 23:59:59 on 5 March counts, one at midnight on 6 March does not.
    static ReportRequest march()
    {
        ReportRequest r;
        r.from = QDate(2026, 3, 1);
        r.to = QDate(2026, 3, 5);
        return r;
    }
};

TEST_P(SettlementReportTest, ReceiptsAndPaymentsSumPerGroupingAndPerMethod)
{
    // Shared by the cases without a handler or maker filter, since regrouping the same documents
    // must not change their sum. The blank between 120 and 80 is the sales return, whose 50 and
    // -50 add up to zero.
    const QString total = QStringLiteral("合  计/300/300/600/30/120//80/10/240/360");
    // The grouping number selects the row label: for TFormJS101 0 is department, 1 day, 2 month
    // and 4 maker. The handler is matched by code but the maker by name, and "%" leaves a filter
    // open.
    struct Case {
        const char *name;
        const char *form;
        int grouping;
        const char *handler;
        const char *maker;
        QStringList lines;
    } cases[] = {
        {"by day: zeros blank, the total first, a document at 23:30 on its day", "TFormJS101", 1, "%", "%",
         {total, QStringLiteral("2026-03-02//300/300//120////120/180"),
          QStringLiteral("2026-03-03/300//300/30///80/10/120/180")}},
        {"by month", "TFormJS101", 2, "%", "%", {total, QStringLiteral("2026-03/300/300/600/30/120//80/10/240/360")}},
        {"by department: the name cut at ten bytes, a zero balance blank", "TFormJS101", 0, "%", "%",
         {total, QStringLiteral("部门一//300/300/30/120//80/10/240/60"), QStringLiteral("第二销售服/300//300///////300")}},
        {"by maker: code and name are the maker's name", "TFormJS101", 4, "%", "%",
         {total, QStringLiteral("乙////30/120//80//230/-230"), QStringLiteral("甲/300/300/600/////10/10/590")}},
        {"by method: two lines of one document in two rows", "TFormJS102", 0, "%", "%",
         {total, QStringLiteral("现金/200/300/500/30/120/50//10/210/290"), QStringLiteral("刷卡/100//100///-50/80//30/70")}},
        {"by method for one maker's documents", "TFormJS102", 0, "%", "乙",
         {QStringLiteral("合  计////30/120//80//230/-230"), QStringLiteral("现金////30/120/50///200/-200"),
          QStringLiteral("刷卡//////-50/80//30/-30")}},
        {"by method for one handler's documents", "TFormJS102", 0, "E1", "%",
         {QStringLiteral("合  计/300/300/600/////10/10/590"), QStringLiteral("现金/200/300/500/////10/10/490"),
          QStringLiteral("刷卡/100//100///////100")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = march();
        r.grouping = c.grouping;
        r.handler = QString::fromLatin1(c.handler);
        r.maker = QString::fromUtf8(c.maker);
        // Joined into one string so that order and row count are compared too; std::string lets
        // the test library print a readable difference with the Chinese text intact.
        EXPECT_EQ(Lines(run(c.form, r).rows(), kSummaryColumns).join(u'\n').toStdString(), c.lines.join(u'\n').toStdString());
    }
}

// Each kind's documents are summed per date and time first: two receipts of one day at other
// times (one of two lines, one at the day's last second) and one at the end of the to date fall
// into their groups with the fixture's documents.
TEST_P(SettlementReportTest, SummaryMergesAKindsDocumentsTimedAcrossADayIntoItsGroups)
{
    // Adds 5 + 7 = 12 to the fixture's 300 on 2 March, giving 312 received and, after the 120
    // paid, a balance of 192.
    doc("SKD", "K3", QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)), "01", QStringLiteral("部门一"), "E1", "甲", "T",
        {{"01", "5"}, {"02", "7"}});
    doc("SKD", "K4", QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)), "01", QStringLiteral("部门一"), "E2", "乙", "T", {{"01", "20"}});
    const QString total = QStringLiteral("合  计/300/332/632/30/120//80/10/240/392");
    // These two day rows are reused by the case for department 01, because the documents on both
    // days belong to that department. Only 3 March changes there, losing the 300 of department 02
    // and ending at 0 - 120 = -120.
    const QString mar2 = QStringLiteral("2026-03-02//312/312//120////120/192"), mar5 = QStringLiteral("2026-03-05//20/20///////20");
    struct Case {
        const char *name;
        int grouping;
        const char *dept;
        QStringList lines;
    } cases[] = {
        {"by day", 1, "%", {total, mar2, QStringLiteral("2026-03-03/300//300/30///80/10/120/180"), mar5}},
        {"by month", 2, "%", {total, QStringLiteral("2026-03/300/332/632/30/120//80/10/240/392")}},
        {"by department", 0, "%",
         {total, QStringLiteral("部门一//332/332/30/120//80/10/240/92"), QStringLiteral("第二销售服/300//300///////300")}},
        {"by maker", 4, "%", {total, QStringLiteral("乙//20/20/30/120//80//230/-210"), QStringLiteral("甲/300/312/612/////10/10/602")}},
        {"by day for one department", 1, "01",
         {QStringLiteral("合  计//332/332/30/120//80/10/240/92"), mar2, QStringLiteral("2026-03-03////30///80/10/120/-120"), mar5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = march();
        r.grouping = c.grouping;
        r.dept = QString::fromLatin1(c.dept);
        EXPECT_EQ(Lines(run("TFormJS101", r).rows(), kSummaryColumns).join(u'\n').toStdString(), c.lines.join(u'\n').toStdString());
    }
}

TEST_P(SettlementReportTest, AnalysisListsDocumentsByDateAndKindOrderWithItsFilters)
{
    // The total row carries the current date rather than a date from the request, so the expected
    // line is built at run time.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A method filter narrows the amounts, not just the documents: S1 shows 200 instead of 300 for
    // cash. X1, hidden when its lines cancel out, then appears with 50, so payments become 120 +
    // 50 + 30 + 10 = 210. The total label here has one space between its characters, where the
    // other reports have two.
    struct Case {
        const char *name;
        const char *method;
        const char *kind;
        const char *maker;
        QStringList lines;
    } cases[] = {
        {"every kind: a document netting to 0 left out, payments and orders mixed by number, the total dated today",
         "%", "全部", "%",
         {QStringLiteral("2026-03-02/收款单/K1/300//单位K1"), QStringLiteral("2026-03-02/采购入库单/R1//120/单位R1"),
          QStringLiteral("2026-03-03/销售出库单/S1/300//单位S1"), QStringLiteral("2026-03-03/付款单/F1//80/单位F1"),
          QStringLiteral("2026-03-03/采购订货单/P1//30/单位P1"), QStringLiteral("2026-03-03/待摊费用发生单/A1//10/"),
          today + QStringLiteral("/合 计//600/240/")}},
        {"the cash lines only", "01", "全部", "%",
         {QStringLiteral("2026-03-02/收款单/K1/300//单位K1"), QStringLiteral("2026-03-02/采购入库单/R1//120/单位R1"),
          QStringLiteral("2026-03-03/销售出库单/S1/200//单位S1"), QStringLiteral("2026-03-03/销售退货单/X1//50/单位X1"),
          QStringLiteral("2026-03-03/采购订货单/P1//30/单位P1"), QStringLiteral("2026-03-03/待摊费用发生单/A1//10/"),
          today + QStringLiteral("/合 计//500/210/")}},
        {"one kind", "%", "付款单", "%",
         {QStringLiteral("2026-03-03/付款单/F1//80/单位F1"), today + QStringLiteral("/合 计///80/")}},
        {"one maker's documents", "%", "全部", "甲",
         {QStringLiteral("2026-03-02/收款单/K1/300//单位K1"), QStringLiteral("2026-03-03/销售出库单/S1/300//单位S1"),
          QStringLiteral("2026-03-03/待摊费用发生单/A1//10/"), today + QStringLiteral("/合 计//600/10/")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r = march();
        r.method = QString::fromLatin1(c.method);
        r.kind = QString::fromUtf8(c.kind);
        r.maker = QString::fromUtf8(c.maker);
        EXPECT_EQ(Lines(run("TFormJS107", r).rows(), {"RQ", "LX", "ID", "ZJ", "JS", "DWMC"}).join(u'\n').toStdString(),
                  c.lines.join(u'\n').toStdString());
    }
}

TEST_P(SettlementReportTest, UnsettledDocumentsPerAccountWithOpeningLinesAndTheOverdueBox)
{
    // table, number, date, partner, department, amount due, unsettled, deadline column and value (null: none)
    struct Doc {
        const char *table, *id;
        QDateTime date;
        const char *partner, *dept, *due, *open, *extra;
        // Not always a deadline: the extra column is SKQZ for a deadline, BJ for the flag on
        // receipts, and BZ merely fills the slot in the shared insert for documents that need
        // neither.
        QVariant extraValue;
    };
    const QDateTime mar1(QDate(2026, 3, 1), QTime(0, 0)), mar2(QDate(2026, 3, 2), QTime(0, 0)),
        mar3(QDate(2026, 3, 3), QTime(0, 0)), mar4(QDate(2026, 3, 4), QTime(0, 0)), lastYear(QDate(2025, 12, 30), QTime(0, 0));
    // Each document tests one rule. U1 is past its deadline, U2 has an empty one and U3 is due
    // later; U5 lies in the year before; U6 and U7 differ in the flag that makes a receipt an
    // advance. U1 also has a due amount other than its open one, so mixing up the two columns
    // would show.
    const QList<Doc> docs = {
        {"XSD", "U1", mar2, "C1", "01", "100", "60", "SKQZ", QStringLiteral("2026-03-01")},
        {"XSD", "U2", mar3, "C2", "02", "50", "50", "SKQZ", QString()},
        {"THD", "U3", mar4, "C1", "01", "20", "20", "SKQZ", QDateTime(QDate(2026, 3, 10), QTime(0, 0))},
        {"SRD", "U4", mar2, "C1", "01", "30", "30", "BZ", QString()},
        {"XSD", "U5", lastYear, "C1", "01", "99", "99", "BZ", QString()},
        {"SKD", "U6", mar2, "C2", "01", "25", "25", "BJ", QStringLiteral("T")},
        {"SKD", "U7", mar2, "C2", "01", "10", "10", "BJ", QStringLiteral("F")},
        {"XDD", "U8", mar1, "C1", "01", "40", "40", "BZ", QString()},
    };
    for (const Doc &d : docs) {
        const QString k = QString::fromLatin1(d.table);
        // SRD and SKD headers keep the amount due in ZJE, the others used here in YJS; both must
        // come out in the report's YJS column.
        const bool byTotal = k == u"SRD" || k == u"SKD";
        db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, SH, BMBM, DWBM, DWMC, %2, EJS, WJS, %3) values (?, ?, 'T', ?, ?, ?, ?, 0, ?, ?)")
                         .arg(k, byTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS"), QString::fromLatin1(d.extra)),
                     {QString::fromLatin1(d.id), d.date, QString::fromLatin1(d.dept), QString::fromLatin1(d.partner),
                      QStringLiteral("单位") + QString::fromLatin1(d.partner), QVariant::fromValue(Decimal::fromString(QString::fromLatin1(d.due))),
                      QVariant::fromValue(Decimal::fromString(QString::fromLatin1(d.open))), d.extraValue});
    }
    db().execute(QStringLiteral("insert into QCWLD_ZB(ID, RQ, SH) values ('Q1', ?, 'T')"), {QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    // Opening lines carry the type, number and date of the document they stand for, and the report
    // shows these instead of Q1's own. The first is a receivable with a deadline already past, the
    // second an advance receipt with neither date nor deadline. Only the second has a remark,
    // which the report appends to its opening text after a dash.
    db().execute(QStringLiteral("insert into QCWLD_MX(ID, XH, KXLX, DJLX, DJID, DJRQ, ZY, YJS, EJS, WJS, DWBM, DWMC, BMBM, JSQZ) values "
                                "('Q1', 1, '应收账款', '销售出库单', 'OLD1', ?, '', 80, 0, 80, 'C1', '单位C1', '01', ?), "
                                "('Q1', 2, '预收账款', '收款单', 'OLD2', null, '定金', 15, 0, 15, 'C2', '单位C2', '01', null)"),
                 {QDateTime(QDate(2025, 11, 1), QTime(0, 0)), QDateTime(QDate(2026, 2, 1), QTime(0, 0))});
    // Account 0 is receivables and 2 advance receipts. Only the open amounts are totalled: 80 + 60
    // + 30 + 50 + 20 = 240, and 80 + 60 = 140 when overdue. The advance receipts give 15 + 40 + 25
    // = 80 even with the overdue box set, although none of them has a deadline, so the box does
    // not narrow that account.
    struct Case {
        const char *name;
        int account;
        bool overdue;
        const char *partner;
        QStringList lines; // RQ/LX/ID/ZY/YJS/WJS/DWMC
    } cases[] = {
        {"receivables: the total first, an opening line as its document, last year's document left out", 0, false, "",
         {QStringLiteral("/合  计////240/"), QStringLiteral("2025-11-01/销售出库单/OLD1/期初往来余额/80/80/单位C1"),
          QStringLiteral("2026-03-02/销售出库单/U1//100/60/单位C1"), QStringLiteral("2026-03-02/收入单/U4//30/30/单位C1"),
          QStringLiteral("2026-03-03/销售出库单/U2//50/50/单位C2"), QStringLiteral("2026-03-04/采购退货单/U3//20/20/单位C1")}},
        {"overdue only: no income, no empty deadline, none due later", 0, true, "",
         {QStringLiteral("/合  计////140/"), QStringLiteral("2025-11-01/销售出库单/OLD1/期初往来余额/80/80/单位C1"),
          QStringLiteral("2026-03-02/销售出库单/U1//100/60/单位C1")}},
        {"one partner", 0, false, "C2", {QStringLiteral("/合  计////50/"), QStringLiteral("2026-03-03/销售出库单/U2//50/50/单位C2")}},
        {"advance receipts: orders and flagged receipts, an undated opening line after the total", 2, true, "",
         {QStringLiteral("/合  计////80/"), QStringLiteral("/收款单/OLD2/期初往来余额-定金/15/15/单位C2"),
          QStringLiteral("2026-03-01/销售订货单/U8//40/40/单位C1"), QStringLiteral("2026-03-02/收款单/U6//25/25/单位C2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportRequest r;
        // A single day, yet documents from 1 to 4 March are expected, so the from date does not
        // act as a lower bound in this report.
        r.from = r.to = QDate(2026, 3, 5);
        r.grouping = c.account;
        r.overdueOnly = c.overdue;
        // Here an empty partner means no filter, where the other reports' text filters use "%".
        r.partner = QString::fromLatin1(c.partner);
        EXPECT_EQ(Lines(run("TFormJS108", r).rows(), {"RQ", "LX", "ID", "ZY", "YJS", "WJS", "DWMC"}).join(u'\n').toStdString(),
                  c.lines.join(u'\n').toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettlementReportTest, kBothKinds, KindName);
