// The header totals of every kind with a totals routine, on both kinds: whatever totals a caller
// hands the document service, the stored header adds up the stored lines after lines were
// given, changed, dropped or appended, by the explicit save, the quiet save and the audit's save.
#include "documents/inventory/AssemblyDocument.h"
#include "documents/inventory/Stocktake.h"
#include "documents/inventory/TransferDocument.h"
#include "documents/sales/SalesOutboundKind.h"
#include "documents/sales/SalesReturnKind.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace meddesk;
using namespace meddesk::test;

namespace {

using Values = std::vector<std::pair<const char16_t *, QVariant>>;

// A header total and what it adds up on a stored line.
struct Sum {
    const char16_t *head;
    std::function<Decimal(const RowSet &lines, int row)> line;
};

std::function<Decimal(const RowSet &, int)> Column(const char16_t *column)
{
    return [column](const RowSet &l, int r) { return l.decimal(r, QStringView(column)); };
}

struct TotalsCase {
    const char *name;
    std::function<DocumentKind()> kind;
    Values header;
    // The line of the given variant (0, 1, 2: different quantities and amounts).
    std::function<Values(int variant)> line;
    std::vector<Sum> sums;
    // The lines the totals count; empty: every line.
    std::function<bool(const RowSet &lines, int row)> counted;
    // What the header adds to the line sums (the assembly's fee).
    std::function<Decimal(const RowSet &header, const char16_t *head)> base;
};

Values SalesLine(int v)
{
    const char *sl[] = {"4", "1", "3"}, *je[] = {"32", "9", "27"};
    return {{u"SPBM", QStringLiteral("G1")}, {u"SPMC", QStringLiteral("器械一")}, {u"CB", QStringLiteral("M")},
            {u"SCPH", QStringLiteral("B1")}, {u"CKBM", QStringLiteral("01")},   {u"CKMC", QStringLiteral("主仓")},
            {u"ZP", QStringLiteral("F")},    {u"SL", DecV(sl[v])},             {u"CBJJ", DecV("5.5")},
            {u"YJ", DecV("10")},             {u"ZK", DecV("90")},              {u"DJ", DecV("9")},
            {u"JE", DecV(je[v])},            {u"SE", DecV("0")},               {u"HJ", DecV(je[v])}};
}

const Values kSalesHeader = {{u"DWBM", QStringLiteral("C001")}, {u"DWMC", QStringLiteral("甲医院")},
                             {u"BMBM", QStringLiteral("01")},   {u"JBRBM", QStringLiteral("000")},
                             {u"JSFSBM", QStringLiteral("01")}, {u"TJE", DecV("0")},
                             {u"XJS", DecV("0")}};

const std::vector<Sum> kSalesSums = {
    {u"ZSL", Column(u"SL")},
    {u"ZJE", Column(u"JE")},
    {u"ZHJ", Column(u"HJ")},
    {u"ZCB", [](const RowSet &l, int r) { return l.decimal(r, u"CBJJ") * l.decimal(r, u"SL"); }},
    {u"ZML", [](const RowSet &l, int r) { return l.decimal(r, u"JE") - l.decimal(r, u"CBJJ") * l.decimal(r, u"SL"); }},
};

std::vector<TotalsCase> Cases()
{
    return {
        {"SalesOutbound", [] { return SalesOutboundKind(); }, kSalesHeader, SalesLine, kSalesSums, {}, {}},
        {"SalesReturn", [] { return SalesReturnKind(); }, kSalesHeader, SalesLine, kSalesSums, {}, {}},
        {"Stocktake",
         [] { return StocktakeKind(); },
         {{u"BMBM", QStringLiteral("01")}, {u"CKBM", QStringLiteral("01")}, {u"CKMC", QStringLiteral("主仓")}},
         [](int v) {
             // Counted 7, 2 and 4 of a book 5 at 2.00; the second variant is not selected.
             const char *counted[] = {"7", "2", "4"};
             return Values{{u"SPBM", QStringLiteral("G1")}, {u"SPMC", QStringLiteral("器械一")},
                           {u"SCPH", QStringLiteral("B1")}, {u"CB", QStringLiteral("A")},
                           {u"ZMSL", DecV("5")},            {u"DJ", DecV("2")},
                           {u"SPSL", DecV(counted[v])},     {u"YXQZ", QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
                           {u"FLAG", v == 1 ? QStringLiteral("F") : QStringLiteral("T")}};
         },
         {{u"ZSL", Column(u"SL")}, {u"ZJE", Column(u"JE")}},
         [](const RowSet &l, int r) { return l.text(r, u"FLAG") == u"T"; },
         {}},
        {"Assembly",
         [] { return AssemblyKind(); },
         {{u"CKBM", QStringLiteral("01")}, {u"CKMC", QStringLiteral("主仓")}, {u"SPBM", QStringLiteral("G2")},
          {u"SPMC", QStringLiteral("器械二")}, {u"SCPH", QStringLiteral("P9")}, {u"JBRBM", QStringLiteral("000")},
          {u"SL", DecV("3")}, {u"FY", DecV("15")}},
         [](int v) {
             const char *sl[] = {"2", "1", "4"}, *je[] = {"11", "5.5", "22"};
             return Values{{u"SPBM", QStringLiteral("G1")}, {u"SPMC", QStringLiteral("器械一")},
                           {u"SCPH", QStringLiteral("B1")}, {u"CB", QStringLiteral("A")},
                           {u"SL", DecV(sl[v])},            {u"DJ", DecV("5.5")},
                           {u"JE", DecV(je[v])}};
         },
         {{u"JE", Column(u"JE")}},
         {},
         [](const RowSet &h, const char16_t *) { return h.decimal(0, u"FY"); }},
        {"Transfer",
         [] { return TransferKind(); },
         {{u"DCBMBM", QStringLiteral("01")}, {u"DCCKBM", QStringLiteral("01")}, {u"DCCKMC", QStringLiteral("主仓")},
          {u"DRBMBM", QStringLiteral("02")}, {u"DRCKBM", QStringLiteral("02")}, {u"DRCKMC", QStringLiteral("店仓")},
          {u"JBRBM", QStringLiteral("000")}},
         [](int v) {
             const char *sl[] = {"4", "1", "6"}, *js[] = {"1", "0", "1"}, *ss[] = {"0", "1", "2"},
                        *je[] = {"26", "6.5", "39"};
             return Values{{u"SPBM", QStringLiteral("G1")}, {u"SPMC", QStringLiteral("器械一")},
                           {u"SCPH", QStringLiteral("B1")}, {u"CB", QStringLiteral("A")},
                           {u"SL", DecV(sl[v])},            {u"JS", DecV(js[v])},
                           {u"SS", DecV(ss[v])},            {u"CBJJ", DecV("5.5")},
                           {u"DJ", DecV("6.5")},            {u"JE", DecV(je[v])}};
         },
         {{u"ZSL", Column(u"SL")},
          {u"ZJS", Column(u"JS")},
          {u"ZSS", Column(u"SS")},
          {u"ZJE", Column(u"JE")},
          {u"ZCB", [](const RowSet &l, int r) { return l.decimal(r, u"CBJJ") * l.decimal(r, u"SL"); }},
          {u"ZCE", [](const RowSet &l, int r) { return l.decimal(r, u"JE") - l.decimal(r, u"CBJJ") * l.decimal(r, u"SL"); }}},
         {},
         {}},
    };
}

class DocumentTotalsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', ''), ('02', '门店', '')"));
        db().execute(QStringLiteral("insert into BM_YG(BM, MC) values('000', '管理员')"));
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YUSYE, YINSYE, YINFYE, YUFYE, WLYE) "
                                    "values('C001', '甲医院', 2, 'T', 0, 0, 0, 0, 0)"));
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, QY_FLAG) values "
                                    "('G1', '器械一', 'A', 5.5, 'T'), ('G2', '器械二', 'A', 0, 'T')"));
        PutStock(db(), QStringLiteral("G1"), QStringLiteral("B1"), "20", "110", "5.5");
    }

    static void put(DocumentRows &rows, int row, const Values &values)
    {
        for (const auto &[column, value] : values)
            if (rows.hasColumn(QStringView(column)))
                rows.setValue(row, QStringView(column), value);
    }

    // The line of the variant on `row` (appended past the last), a stocktake's as typed.
    static void fillLine(const TotalsCase &c, DocumentRows &lines, int row, int variant)
    {
        if (row >= lines.rowCount())
            row = lines.appendRow();
        put(lines, row, c.line(variant));
        if (lines.hasColumn(u"ZMSL")) {
            StocktakeCountTyped(lines, row);
            put(lines, row, c.line(variant)); // the selection as the variant has it
        }
    }

    // Totals no line gives, as a caller might hand them over.
    static void spoilTotals(const TotalsCase &c, DocumentRows &header)
    {
        for (const Sum &s : c.sums)
            header.setValue(0, QStringView(s.head), DecV("999"));
    }

    // The stored header against the stored lines.
    void expectTotalsOfStoredLines(const TotalsCase &c, const DocumentKind &kind, const QString &number,
                                   int expectedLines)
    {
        const RowSet header = db().select(QStringLiteral("select * from %1 where ID = ?").arg(kind.headerTable()), {number});
        const RowSet lines = db().select(QStringLiteral("select * from %1 where ID = ?").arg(kind.linesTable()), {number});
        ASSERT_EQ(header.rowCount(), 1);
        EXPECT_EQ(lines.rowCount(), expectedLines);
        for (const Sum &s : c.sums) {
            Decimal sum = c.base ? c.base(header, s.head) : Decimal();
            for (int r = 0; r < lines.rowCount(); ++r)
                if (!c.counted || c.counted(lines, r))
                    sum += s.line(lines, r);
            EXPECT_EQ(header.decimal(0, QStringView(s.head)), sum.rounded(2))
                << QString::fromUtf16(s.head).toStdString();
        }
    }

    LoginContext m_login = AdminLogin();
    MessageRecorder m_said;
};

TEST_P(DocumentTotalsTest, HeaderTotalsAddUpTheStoredLines)
{
    for (const TotalsCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        const DocumentKind kind = c.kind();
        ASSERT_TRUE(kind.totalsRoutine);
        DocumentService service(db(), kind, m_login);

        // Given: three lines and totals that are not theirs, an empty line after them.
        Document doc;
        ASSERT_EQ(service.loadNew(doc), LoadResult::New);
        put(doc.header, 0, c.header);
        for (int v = 0; v < 3; ++v)
            fillLine(c, doc.lines, v, v);
        doc.lines.appendRow();
        spoilTotals(c, doc.header);
        ASSERT_TRUE(service.save(doc)) << m_said.texts.join(u'|').toStdString();
        const QString number = doc.number;
        expectTotalsOfStoredLines(c, kind, number, 3);

        // Changed and dropped, by the quiet save: the first line takes the third variant's
        // figures, the second (the stocktake's unselected one) goes.
        ASSERT_EQ(service.load(number, doc), LoadResult::Existing);
        fillLine(c, doc.lines, 0, 2);
        doc.lines.removeRow(1);
        spoilTotals(c, doc.header);
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
        expectTotalsOfStoredLines(c, kind, number, 2);

        // Appended, as an import or a receiving office adds lines, then the audit's save.
        ASSERT_EQ(service.load(number, doc), LoadResult::Existing);
        fillLine(c, doc.lines, doc.lines.rowCount(), 0);
        spoilTotals(c, doc.header);
        ASSERT_TRUE(service.save(doc, SaveMode::Audit)) << m_said.texts.join(u'|').toStdString();
        expectTotalsOfStoredLines(c, kind, number, 3);
    }
}

// A stocktake handed to the engine with one of three lines selected: the quiet save keeps that
// line and the header counts it alone.
TEST_P(DocumentTotalsTest, StocktakeWithOneOfThreeLinesSelected)
{
    const TotalsCase c = Cases()[2];
    const DocumentKind kind = c.kind();
    DocumentService service(db(), kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    put(doc.header, 0, c.header);
    for (int v = 0; v < 3; ++v) {
        fillLine(c, doc.lines, v, v);
        doc.lines.setValue(v, u"FLAG", v == 0 ? QStringLiteral("T") : QStringLiteral("F"));
    }
    // Totals of all three lines, as a caller summing every line would give them.
    doc.header.setValue(0, u"ZSL", DecV("3"));
    doc.header.setValue(0, u"ZJE", DecV("6"));
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
    const RowSet h = db().select(QStringLiteral("select ZSL, ZJE from PDD_ZB where ID = ?"), {doc.number});
    EXPECT_EQ(h.decimal(0, u"ZSL"), Dec("2"));
    EXPECT_EQ(h.decimal(0, u"ZJE"), Dec("4"));
    expectTotalsOfStoredLines(c, kind, doc.number, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentTotalsTest, kBothKinds, KindName);

} // namespace
