/*
 * Checks that the registers declared over business documents list, count and slice the right
 * lines. SetUp stores the same four documents under seven document kinds, and the tests run a
 * declaration through ListRegister or the condition and fetch functions, then compare
 * "document-device" texts in order. The expected lists follow from the seeded dates, departments,
 * audit flags and device marks, so those must change together with them. Counting and slicing take
 * the same condition that listing does and must agree with it. One test needs no database: it
 * damages copies of a declaration and expects the catalogue check to object.
 */
#include "gsp/Registers.h"

#include "sql/Catalogue.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

// An ordinary user whose department scope is given as quoted SQL text, such as '02' with its
// quotes. An empty scope means no departments at all, not all of them.
LoginContext Clerk(const QString &scope)
{
    LoginContext ctx = BuiltInAdminLogin();
    ctx.UserLoginName = QStringLiteral("lisi");
    ctx.UserCode = QStringLiteral("0101");
    ctx.UserQX_BM = scope;
    return ctx;
}

// Every business-document register over one fixture per document kind: audited documents in a
// sub-department, at the to-date's midnight and later that day in another department, and an
// unaudited one; a marked device (A2), a cold-chain device (A3) and an ordinary one (A1).
class DocumentRegistersTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The base class may have skipped or failed without a usable database, and its return does
        // not end this function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Department codes nest by prefix: 0101 lies under 01, so asking for 01 must also bring
        // the documents of 0101.
        db().execute(S("insert into BM_BM(BM, MC, LX, QY_FLAG, CC) values ('01', '采购部', '', 'T', 1), "
                       "('0101', '一科', '科室', 'T', 2), ('02', '销售部', '', 'T', 1)"));
        // A1 has a NULL mark and A3 an empty one, and both count as unmarked. A plain BJ <> '*'
        // would lose A1, because comparing NULL is never true in SQL. The storage condition 冷链 is
        // what singles out A3 for the cold-chain register.
        db().execute(S("insert into BM_SP(BM, MC, JLDW, LB, QY_FLAG, XKZH, BJ, YSTJ) values "
                       "('A1', '输液器', '支', '1', 'T', '许1', null, '常温'), ('A2', '输液泵', '台', '1', 'T', '许2', '*', ''), "
                       "('A3', '疫苗冷藏箱', '台', '1', 'T', '许3', '', '冷链')"));
        db().execute(S("insert into BM_WLDW(BM, MC, DZ, DH, XKZH, QY_FLAG) values ('W1', '甲公司', '甲路1号', '123', 'XK1', 'T')"));
        for (const char *kind : {"DHD", "SHD", "YSD", "THD", "XSD", "XTD", "CLD"}) {
            const QString header = QString::fromLatin1(kind) + QStringLiteral("_ZB");
            const QString lines = QString::fromLatin1(kind) + QStringLiteral("_MX");
            // The split sale names its device in the header and is stored here without a partner,
            // so it needs an insert of its own.
            const bool split = QString::fromLatin1(kind) == u"CLD";
            struct Doc {
                const char *id;
                QDateTime rq;
                const char *dept;
                const char *sh;
                QStringList devices;
            };
            // K2 sits exactly on midnight of the to-date and K3 at 15:00 that day, which separates
            // registers comparing plain dates from those taking the whole day. K4 lies well inside
            // the range and is kept out by its audit flag alone.
            const Doc docs[] = {
                {"K1", QDateTime(QDate(2026, 3, 5), QTime(10, 0)), "0101", "T", {"A1", "A2", "A3"}},
                {"K2", QDateTime(QDate(2026, 3, 10), QTime(0, 0)), "01", "T", {"A1"}},
                {"K3", QDateTime(QDate(2026, 3, 10), QTime(15, 0)), "02", "T", {"A1"}},
                {"K4", QDateTime(QDate(2026, 3, 6), QTime(9, 0)), "01", "F", {"A1"}},
            };
            for (const Doc &d : docs) {
                if (split)
                    db().execute(QStringLiteral("insert into %1(ID, RQ, BMBM, BMMC, SH, SPBM, SCPH, SL) values (?, ?, ?, ?, ?, 'A1', 'P1', 1)")
                                     .arg(header),
                                 {S(d.id), d.rq, S(d.dept), S(d.dept), S(d.sh)});
                else
                    db().execute(QStringLiteral("insert into %1(ID, RQ, BMBM, BMMC, SH, DWBM, DWMC) values (?, ?, ?, ?, ?, 'W1', '甲公司')")
                                     .arg(header),
                                 {S(d.id), d.rq, S(d.dept), S(d.dept), S(d.sh)});
                for (int i = 0; i < d.devices.size(); ++i)
                    db().execute(QStringLiteral("insert into %1(ID, XH, SPBM, SPMC, SL) values (?, ?, ?, ?, 1)").arg(lines),
                                 {S(d.id), i + 1, d.devices[i], d.devices[i]});
            }
        }
        // The review dates of the outbound lines: K1's first line on the to-date evening, its
        // cold-chain line never reviewed, K2 inside the range, K3 after it.
        db().execute(S("update XSD_MX set FHRQ = ? where ID = 'K1' and XH = 1"), {QDateTime(QDate(2026, 3, 10), QTime(20, 0))});
        // This review is earlier than K1's, yet K1 is expected first in the list, so the rows are
        // not ordered by review date.
        db().execute(S("update XSD_MX set FHRQ = ? where ID = 'K2'"), {QDateTime(QDate(2026, 3, 2), QTime(0, 0))});
        // The document date of K3 is inside the range and its review is not, which proves that the
        // review register filters by the line's date.
        db().execute(S("update XSD_MX set FHRQ = ? where ID = 'K3'"), {QDateTime(QDate(2026, 3, 11), QTime(8, 0))});
        m_admin = BuiltInAdminLogin();
    }
    // The range that the seeded dates are built around, 1 to 10 March. The default "%" stands for
    // all departments, still limited to what the user may see.
    static RegisterQuery march(const QString &dept = QStringLiteral("%"))
    {
        RegisterQuery q;
        q.from = QDate(2026, 3, 1);
        q.to = QDate(2026, 3, 10);
        q.dept = dept;
        return q;
    }
    // "document-device" of every listed row, in order.
    QStringList listed(const RegisterDef &def, const LoginContext &ctx, const RegisterQuery &q)
    {
        const RowSet rows = ListRegister(db(), def, ctx, q);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, u"ID") + u'-' + rows.text(r, u"SPBM");
        return out;
    }
    LoginContext m_admin;
};

// A plain TEST, so it runs once and not per database kind.
TEST(DocumentRegisterDeclarations, FitTheCatalogueAndRefuseWhatIsNotTheirs)
{
    const RegisterDef *sales = FindRegisterDef(QStringLiteral("QXXSJL"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(CheckRegisterDef(*sales, Catalogue::builtIn()), QStringList());
    // Each entry breaks one rule: an unknown column, an undeclared alias, a source that is more
    // than a column name, a date source that is no date, an unknown line table, and one source too
    // few.
    const std::function<void(RegisterDef &)> damages[] = {
        [](RegisterDef &d) { d.document.sources[1] = QStringLiteral("M.NOSUCH"); },
        [](RegisterDef &d) { d.document.sources[1] = QStringLiteral("Q.SPBM"); },
        [](RegisterDef &d) { d.document.sources[1] = QStringLiteral("M.SPBM;drop table BM_SP"); },
        [](RegisterDef &d) { d.document.date = QStringLiteral("M.SPMC"); },
        [](RegisterDef &d) { d.document.lines = QStringLiteral("NOSUCH_MX"); },
        [](RegisterDef &d) { d.document.sources.removeLast(); },
    };
    for (const auto &damage : damages) {
        // Works on a fresh copy each time, so one damage cannot hide whether the next is noticed.
        RegisterDef d = *sales;
        damage(d);
        EXPECT_FALSE(CheckRegisterDef(d, Catalogue::builtIn()).isEmpty());
    }
}

TEST_P(DocumentRegistersTest, EachRegisterListsItsAuditedLinesInOrder)
{
    struct Case {
        const char *code;
        QStringList rows;
    };
    // With plain dates the upper limit is midnight of 10 March: K2 at 00:00 is still in, K3 at
    // 15:00 is out. A2 is missing because it is marked.
    const QStringList plainDates{"K1-A1", "K1-A3", "K2-A1"};
    // Here the to-date counts to its end, so K3 is added.
    const QStringList wholeDays{"K1-A1", "K1-A3", "K2-A1", "K3-A1"};
    // In the split sale K1 has three lines. The marked one drops out and the other two both show
    // A1, the header's device, hence the repeated entry.
    const Case cases[] = {
        {"QXCGJL", plainDates},
        {"LLQXDHJL", {"K1-A3"}},
        {"GJQXYSJL", plainDates},
        {"GJQXTCJL", plainDates},
        {"QXXSJL", wholeDays},
        {"XSTHJL", wholeDays},
        // The split sale shows the pack of its header once per line.
        {"QXCLXSJL", {"K1-A1", "K1-A1", "K2-A1", "K3-A1"}},
        // By the line's review date: an unreviewed line and one reviewed after the range stay out.
        {"QXCKFHJL", {"K1-A1", "K2-A1"}},
    };
    for (const Case &c : cases) {
        const RegisterDef *def = FindRegisterDef(QString::fromLatin1(c.code));
        ASSERT_TRUE(def) << c.code;
        EXPECT_EQ(listed(*def, m_admin, march()), c.rows) << c.code;
    }
    // A slice of the review (its line keys sorted apart) is the same part of the whole list.
    const RegisterDef &review = *FindRegisterDef(S("QXCKFHJL"));
    // The last two arguments skip one row and take at most one, so this must be the second entry
    // of K1-A1, K2-A1.
    const RowSet second = FetchRegisterRows(db(), review, RegisterListCondition(review, m_admin, march()), {}, false, 1, 1);
    ASSERT_EQ(second.rowCount(), 1);
    EXPECT_EQ(second.text(0, u"ID") + u'-' + second.text(0, u"SPBM"), S("K2-A1"));
    // A slice must still bring the columns of the header, not just the line's own.
    EXPECT_FALSE(second.text(0, u"DWMC").isEmpty());
    // The columns come from the tables the declaration names.
    const RowSet purchase = ListRegister(db(), *FindRegisterDef(QStringLiteral("QXCGJL")), m_admin, march());
    EXPECT_EQ(purchase.text(0, u"SCCJ_XKZH"), S("许1"));
    EXPECT_EQ(purchase.text(0, u"DWDZ"), S("甲路1号"));
    EXPECT_EQ(purchase.text(0, u"LXDH"), S("123"));
    EXPECT_EQ(purchase.text(0, u"JLDW"), S("支"));
}

TEST_P(DocumentRegistersTest, DepartmentScopeAndConditionNarrowTheList)
{
    const RegisterDef &sales = *FindRegisterDef(QStringLiteral("QXXSJL"));
    struct Case {
        const char *what;
        LoginContext ctx;
        QString dept;
        QStringList rows;
    };
    // The clerk asks for all departments in the last two cases, so the scope alone does the
    // narrowing there.
    const Case cases[] = {
        {"a department takes its sub-departments", m_admin, QStringLiteral("01"), {"K1-A1", "K1-A3", "K2-A1"}},
        {"a department's own code only", m_admin, QStringLiteral("02"), {"K3-A1"}},
        {"全部 keeps to the user's scope", Clerk(QStringLiteral("'02'")), QStringLiteral("%"), {"K3-A1"}},
        {"a user without departments sees nothing", Clerk(QString()), QStringLiteral("%"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(sales, c.ctx, march(c.dept)), c.rows) << c.what;

    RegisterQuery q = march();
    // The extra condition is SQL text with its parameters apart, written against the register's
    // table aliases: S for the device, Z for the document header.
    q.extra = {QStringLiteral("S.BM = ?"), {QStringLiteral("A3")}};
    EXPECT_EQ(listed(sales, m_admin, q), QStringList{"K1-A3"});
    // Replaces the device condition. All the documents belong to W1, so the full list of four rows
    // returns.
    q.extra = {QStringLiteral("Z.DWBM = ?"), {QStringLiteral("W1")}};
    EXPECT_EQ(listed(sales, m_admin, q).size(), 4);
}

TEST_P(DocumentRegistersTest, AcceptanceByDocumentListsOneDocumentsLinesWhole)
{
    const RegisterDef &acceptance = *FindRegisterDef(QStringLiteral("GJQXYSJL"));
    // The range's audited documents (plain dates), newest first.
    const RowSet documents = ListRegisterDocuments(db(), acceptance, m_admin, march());
    ASSERT_EQ(documents.rowCount(), 2);
    EXPECT_EQ(documents.text(0, u"ID"), S("K2"));
    EXPECT_EQ(documents.text(1, u"ID"), S("K1"));
    // Department 02 has only K3, whose 15:00 lies past the plain to-date, so nothing is left.
    EXPECT_EQ(ListRegisterDocuments(db(), acceptance, m_admin, march(QStringLiteral("02"))).rowCount(), 0);
    // One document: every line, the marked device too, by line number.
    const SqlCondition lines = RegisterDocumentLinesCondition(QStringLiteral("K1"), {});
    const RowSet rows = FetchRegisterRows(db(), acceptance, lines, {}, false, 0, 100);
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.text(1, u"SPBM"), S("A2"));
    EXPECT_EQ(CountRegisterRows(db(), acceptance, RegisterDocumentLinesCondition(QStringLiteral("K1"),
                                                                                  {QStringLiteral("S.BM = ?"), {QStringLiteral("A3")}})),
              1);
}

TEST_P(DocumentRegistersTest, TheReviewCountsAndSlicesWhatItListsUnderEveryCondition)
{
    // A marked device's line and an unaudited document's line reviewed inside the range.
    db().execute(S("update XSD_MX set FHRQ = ? where ID = 'K1' and XH = 2"), {QDateTime(QDate(2026, 3, 6), QTime(9, 0))});
    db().execute(S("update XSD_MX set FHRQ = ? where ID = 'K4'"), {QDateTime(QDate(2026, 3, 6), QTime(9, 0))});
    const RegisterDef &review = *FindRegisterDef(S("QXCKFHJL"));
    const QStringList both{"K1-A1", "K2-A1"};
    struct Case {
        const char *what;
        QString dept;
        SqlCondition extra;
        QStringList rows;
    };
    // The conditions reach into different tables, so counting and slicing must join whatever table
    // a condition names. One alias is in lower case because SQL accepts it that way. JBRMC is
    // never filled by the fixture, so its null test keeps both rows.
    const Case cases[] = {
        {"no condition", QStringLiteral("%"), {}, both},
        {"the device", QStringLiteral("%"), {QStringLiteral("S.BM = ?"), {QStringLiteral("A1")}}, both},
        {"the marked device", QStringLiteral("%"), {QStringLiteral("S.BM = ?"), {QStringLiteral("A2")}}, {}},
        {"the header's partner", QStringLiteral("%"), {QStringLiteral("Z.DWBM = ?"), {QStringLiteral("W1")}}, both},
        {"another partner", QStringLiteral("%"), {QStringLiteral("z.dwbm = ?"), {QStringLiteral("W2")}}, {}},
        {"the partner's licence", QStringLiteral("%"), {QStringLiteral("W.XKZH = ?"), {QStringLiteral("XK1")}}, both},
        {"a sub-department", QStringLiteral("0101"), {}, {"K1-A1"}},
        {"a department and the device", QStringLiteral("01"), {QStringLiteral("S.LB = ? and Z.JBRMC is null"), {QStringLiteral("1")}}, both},
    };
    for (const Case &c : cases) {
        RegisterQuery q = march(c.dept);
        q.extra = c.extra;
        // One condition feeds both the count and the slice, so a difference from the list points
        // to how those queries are built.
        const SqlCondition where = RegisterListCondition(review, m_admin, q);
        EXPECT_EQ(listed(review, m_admin, q), c.rows) << c.what;
        EXPECT_EQ(CountRegisterRows(db(), review, where), c.rows.size()) << c.what;
        // An empty list has no last row: the offset below would be -1 and last() would have
        // nothing to return.
        if (c.rows.isEmpty())
            continue;
        // Starts at the last row but allows five. With two rows the offset is 1, and getting
        // exactly one row back shows that the slice ends where the count says.
        const RowSet last = FetchRegisterRows(db(), review, where, {}, false, int(c.rows.size()) - 1, 5);
        ASSERT_EQ(last.rowCount(), 1) << c.what;
        EXPECT_EQ(last.text(0, u"ID") + u'-' + last.text(0, u"SPBM"), c.rows.last()) << c.what;
    }
}

TEST_P(DocumentRegistersTest, TheReviewDateAndTheRecordsCardsAreIndexed)
{
    const bool file = db().kind() == DBKind::File;
    for (const char *name : {"IX_XSD_MX_FHRQ", "IX_GSP_SBSYJL_SBID", "IX_GSP_SBJXWHJL_SBID", "IX_GSP_JLQJJDJL_QJID"}) {
        // Each database keeps its index names in its own system table. PostgreSQL folds unquoted
        // names to lower case, so the name is lowered for that query and used unchanged for
        // SQLite.
        const bool found = file ? db().exists(QStringLiteral("select 1 from sqlite_master where type = 'index' and name = ?"),
                                              {QString::fromLatin1(name)})
                                : db().exists(QStringLiteral("select 1 from pg_indexes where indexname = ?"),
                                              {QString::fromLatin1(name).toLower()});
        EXPECT_TRUE(found) << name;
    }
}

// Runs the TEST_P cases once per database kind.
INSTANTIATE_TEST_SUITE_P(Kinds, DocumentRegistersTest, kBothKinds, KindName);

} // namespace
