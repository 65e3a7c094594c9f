/*
 * Checks the commission report and the analysis behind one of its rows against a small set of
 * sales and returns. SetUp writes the employees, devices and documents through doc(). run() then
 * fills the report with a chosen kind of rates, and Lines() turns the rows into slash-joined text,
 * so that an expected table can be read as a list of strings. The cases vary the user, the rates
 * and the department over the same documents, and later steps in the first test add to those
 * documents, so their order matters.
 */
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "reports/CommissionReport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The user's departments are always 01 and 02; what varies between users is the name, the code
// that ties them to their own documents, and the other rights in UserQX_QT.
LoginContext Login(const QString &name, const QString &code, const QString &other)
{
    LoginContext l;
    l.UserLoginName = name;
    l.UserCode = code;
    l.UserQX_BM = QStringLiteral("'01','02'");
    l.UserQX_QT = other;
    l.HideCost = false;
    l.WorkingDate = QDate(2026, 3, 5);
    return l;
}

// A null gives an empty text, so a blank amount and a zero stay distinguishable in the expected
// lines. Decimal is not one of QVariant's built-in types and is therefore written by its own
// toString().
QString Cell(const RowSet &rows, int r, const QString &column)
{
    const QVariant v = rows.value(r, column);
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

QStringList Lines(const RowSet &rows, const QStringList &columns)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (const QString &c : columns)
            cells << Cell(rows, r, c);
        out << cells.join(u'/');
    }
    return out;
}

} // namespace

// Employees E1 (rates 1 per unit, 10 % of the amount, 50 % of the margin) and E2 (0.5 per unit);
// device A with 2 per unit, B without rates. Sales: S1 by E1 (A 2 units 100 margin 40, and a
// gift line of B), S2 by E2 (B 4 units 80 margin 20), S3 by X9 who is no employee (A 3 units 30
// margin 9), S4 by E1 waiting for audit; return R1 by E1 (A 1 unit 50 margin 20).
class CommissionReportTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function. Without
        // this check the inserts below would still run, without a usable account set.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_YG(BM, MC, TCL_SL, TCL_JE, TCL_LR) values ('E1', '甲', 1, 10, 50), "
                                    "('E2', '乙', 0.5, 0, 0)"));
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, TCL_SL, TCL_JE, TCL_LR) values ('A', '器械A', 2, 0, 0), "
                                    "('B', '器械B', 0, 0, 0)"));
        doc("XSD", "S1", QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "01", "E1", "甲", "T",
            {{"A", "2", "50", "100", "40", "F"}, {"B", "1", "50", "50", "10", "T"}});
        doc("XSD", "S2", QDateTime(QDate(2026, 3, 3), QTime(0, 0)), "02", "E2", "乙", "T", {{"B", "4", "20", "80", "20", "F"}});
        doc("XSD", "S3", QDateTime(QDate(2026, 3, 3), QTime(0, 0)), "01", "X9", "外人", "T", {{"A", "3", "10", "30", "9", "F"}});
        doc("XSD", "S4", QDateTime(QDate(2026, 3, 3), QTime(0, 0)), "01", "E1", "甲", "F", {{"A", "100", "1", "100", "1", "F"}});
        // At 23:00 on the last day of the range, R1 shows that the end date includes its whole
        // day.
        doc("XTD", "R1", QDateTime(QDate(2026, 3, 4), QTime(23, 0)), "01", "E1", "甲", "T", {{"A", "1", "50", "50", "20", "F"}});
    }

    void doc(const char *kind, const char *id, const QDateTime &rq, const char *dept, const char *handler, const char *name,
             const char *sh, const QList<QList<const char *>> &lines)
    {
        const QString k = QString::fromLatin1(kind);
        // A table name cannot be bound as a parameter, so the kind is put into the text: XSD gives
        // XSD_ZB here and XSD_MX for the lines.
        db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, JBRBM, JBRMC, SH) values (?, ?, ?, ?, ?, ?)").arg(k),
                     {QString::fromLatin1(id), rq, QString::fromLatin1(dept), QString::fromLatin1(handler),
                      QString::fromUtf8(name), QString::fromLatin1(sh)});
        int xh = 0;
        for (const auto &l : lines) {
            QVariantList p{QString::fromLatin1(id), ++xh, QString::fromLatin1(l[0])};
            // Each line is given as SPBM, SL, DJ, JE, XSML, ZP. Items 1 to 4 become Decimal, the
            // first and the last stay text.
            for (int i = 1; i < 5; ++i)
                p << QVariant::fromValue(Decimal::fromString(QString::fromLatin1(l[i])));
            p << QString::fromLatin1(l[5]);
            db().execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM, SL, DJ, JE, XSML, ZP) values (?, ?, ?, ?, ?, ?, ?, ?)").arg(k),
                         p);
        }
    }

    QStringList run(const LoginContext &login, CommissionRates rates, const QString &dept = QStringLiteral("%"))
    {
        ReportDefinition def = CommissionReports().first();
        // Replacing the hook in this copy of the definition fixes the rates for the run, so the
        // cases do not depend on the TC setting in the ini file. The rates are captured by value.
        def.runHook = [rates](const ReportEnv &env, const ReportRequest &request, ResultTable &table) {
            FillCommission(env, request, table, rates);
        };
        ReportRequest r;
        r.from = QDate(2026, 3, 1);
        r.to = QDate(2026, 3, 4);
        r.dept = dept;
        ResultTable t = MakeResultTable(def);
        RunReport(def, ReportEnvFromLogin(&db(), login), r, t);
        return Lines(t.rows(), {"BM", "MC", "SL", "JE", "LR", "TC_SL", "TC_JE", "TC_LR", "TC_HJ", "IsMC"});
    }
};

TEST_P(CommissionReportTest, RatesByEmployeeOrDeviceGiftsNeverReturnsNegativeRankedByTheSum)
{
    const LoginContext admin = Login(kAdminLoginName, kAdminUserCode, {});
    // With employee rates E1 has 2 - 1 = 1 unit, 100 - 50 = 50 amount and 40 - 20 = 20 margin,
    // which gives 1 + 5 + 10 = 16; E2 gets 4 * 0.5 = 2. With device rates A pays 2 per unit, so X9
    // gets 6 and E1 gets 2, while E2 sold only B and is missing. The total row comes first,
    // without a rank, and a commission part of zero shows as blank.
    struct Case {
        const char *name;
        LoginContext login;
        CommissionRates rates;
        QString dept;
        QStringList lines;   // BM/MC/SL/JE/LR/TC_SL/TC_JE/TC_LR/TC_HJ/IsMC
    } cases[] = {
        {"employee rates: X9 and the gift count nowhere", admin, CommissionRates::Employees, QStringLiteral("%"),
         {"/合  计////3/5/10/18/", "E1/甲/1/50/20/1/5/10/16/1", "E2/乙/4/80/20/2///2/2"}},
        {"device rates: only devices with a rate, any handler", admin, CommissionRates::Goods, QStringLiteral("%"),
         {"/合  计////8///8/", "X9/外人/3/30/9/6///6/1", "E1/甲/1/50/20/2///2/2"}},
        {"one department", admin, CommissionRates::Employees, QStringLiteral("02"), {"/合  计////2///2/", "E2/乙/4/80/20/2///2/1"}},
        {"without SEE_ALL_TC the user's own documents", Login(QStringLiteral("u1"), QStringLiteral("E1"), {}),
         CommissionRates::Employees, QStringLiteral("%"), {"/合  计////1/5/10/16/", "E1/甲/1/50/20/1/5/10/16/1"}},
        {"with it every handler", Login(QStringLiteral("u1"), QStringLiteral("E1"), QStringLiteral("'SEE_ALL_TC'")),
         CommissionRates::Employees, QStringLiteral("%"),
         {"/合  计////3/5/10/18/", "E1/甲/1/50/20/1/5/10/16/1", "E2/乙/4/80/20/2///2/2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.login, c.rates, c.dept), c.lines);
    }
    // An employee whose sums come to no commission ranks after every other.
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, TCL_SL, TCL_JE, TCL_LR) values ('E3', '丙', 0, 0, 0)"));
    // E3 has a sale but only zero rates. The row still appears, with blank commissions and rank 3,
    // so having no commission is not the same as being no employee, like X9.
    doc("XSD", "S5", QDateTime(QDate(2026, 3, 2), QTime(0, 0)), "01", "E3", "丙", "T", {{"A", "1", "5", "5", "1", "F"}});
    EXPECT_EQ(run(admin, CommissionRates::Employees).last(), QStringLiteral("E3/丙/1/5/1/////3"));

    DefaultIni().writeInteger(QStringLiteral("Public"), QStringLiteral("TC"), 1);
    EXPECT_EQ(CommissionRatesSetting(), CommissionRates::Goods);
    // EXPECT_EQ lets the test go on after a failure, so the setting is put to 0 even if the check
    // for 1 fails.
    DefaultIni().writeInteger(QStringLiteral("Public"), QStringLiteral("TC"), 0);
    EXPECT_EQ(CommissionRatesSetting(), CommissionRates::Employees);
}

TEST_P(CommissionReportTest, TheAnalysisListsTheLinesBehindOneEmployeesRow)
{
    const ReportEnv env = ReportEnvFromLogin(&db(), Login(kAdminLoginName, kAdminUserCode, {}));
    // S1 earns 2 * 1 + 100 * 10 % + 40 * 50 % = 32. R1 has its quantity, amount and margin negated
    // but keeps its unit price, and takes back 16. The total of 16 equals E1's row in the report,
    // which must hold for the two to agree; the gift line is missing from both.
    const ResultTable t = CommissionAnalysis(env, {QStringLiteral("%"), QDate(2026, 3, 1), QDate(2026, 3, 4), QStringLiteral("E1")},
                                             CommissionRates::Employees);
    EXPECT_EQ(Lines(t.rows(), {"SORT", "LX", "ID", "SPBM", "SL", "DJ", "JE", "LR", "TCL_SL", "TCL_JE", "TCL_LR", "TCE_SL",
                               "TCE_JE", "TCE_LR", "TCE_HJ"}),
              (QStringList{"/合  计//////////1/5/10/16", "1/销售出库单/S1/A/2/50/100/40/1/10/50/2/10/20/32",
                           "2/销售退货单/R1/A/-1/50/-50/-20/1/10/50/-1/-5/-10/-16"}));
    // Another department, or an employee without lines: the total row alone.
    const ResultTable none = CommissionAnalysis(env, {QStringLiteral("02"), QDate(2026, 3, 1), QDate(2026, 3, 4), QStringLiteral("E1")},
                                                CommissionRates::Employees);
    EXPECT_EQ(Lines(none.rows(), {"LX", "TCE_HJ"}), QStringList{"合  计/"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommissionReportTest, kBothKinds, KindName);
