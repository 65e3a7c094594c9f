// The open-amount engine of the receipt and the payment: start date, listing, allocation and
// totals, and the audit and cancel of settling and advance documents, on both kinds.
#include "documents/settlement/OpenAmounts.h"
#include "documents/settlement/SettlementKind.h"
#include "services/PrintFormat.h"
#include "services/ServiceError.h"
#include "sql/Transaction.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The hour lets a case sit at the very end of a day or year: Day(2025, 12, 31, 23) is one hour
// short of 2026, so a comparison that rounds or shifts the stored time would put it in the wrong
// year. Minutes are always zero.
QDateTime Day(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// The lookup result is dereferenced at once, so the code must be one that FindSettlementKind
// knows; the tests here pass only SKD and FKD. The reference points at the shared kind, not at a
// copy.
const SettlementKind &Kind(const char *code)
{
    return *FindSettlementKind(QString::fromLatin1(code));
}

// Puts one settleable document of a source: partner, department, audit flag, date, open amount.
void PutDoc(Connection &db, const OpenItemSource &s, const QString &id, const QDateTime &rq, const char *partner,
            const char *dept, const char *sh, const char *wjs, const char *bj = "T")
{
    // ZJE is fixed at 111 and YJS, where the source has it, at 100. The two differ on purpose: the
    // listing test can then tell from the due amount alone which column was read. EJS starts at 0
    // whatever the open amount is, so WJS need not equal the due amount less EJS in these rows.
    QString columns = QStringLiteral("ID, RQ, DWBM, BMBM, SH, ZJE, EJS, WJS, ZY, ZDR");
    QString marks = QStringLiteral("?, ?, ?, ?, ?, 111, 0, ?, ?, 'zdr'");
    // YJS is named only for a source whose due amount is kept there; the tables of the other
    // sources are not assumed to have that column.
    if (s.dueColumn == u"YJS") {
        columns += QStringLiteral(", YJS");
        marks += QStringLiteral(", 100");
    }
    // The flag BJ is written only for a source that filters its rows. It goes in as a literal,
    // like the 100 above, so the seven bound values below keep their order whichever optional
    // columns are added.
    if (!s.filter.isEmpty()) {
        columns += QStringLiteral(", BJ");
        marks += QStringLiteral(", '") + QString::fromLatin1(bj) + u'\'';
    }
    // The values are bound in the order of the question marks: ID, RQ, DWBM, BMBM, SH, then WJS
    // and ZY after the two fixed amounts. The summary carries the document's own ID, so a listed
    // row can be checked against the document it came from.
    db.execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(s.table, columns, marks),
               {id, rq, QString::fromLatin1(partner), QString::fromLatin1(dept), QString::fromLatin1(sh),
                DecV(wjs), QStringLiteral("摘要") + id});
}

void PutOpeningLine(Connection &db, const OpenItemSource &s, const char *header, int xh, const QString &djid,
                    const char *dept, const char *wjs, const char *zy)
{
    // Opening lines of different types share this table and are told apart by KXLX, which is why
    // the type comes from the source. The one amount is bound twice, for YJS and WJS, so a line
    // starts fully open. ID is the header's key and DJID names the line itself; OpenOf later finds
    // the line by DJID.
    db.execute(QStringLiteral("insert into QCWLD_MX (ID, XH, DJID, DJRQ, DWBM, KXLX, YJS, EJS, WJS, BMBM, ZY) "
                              "values (?, ?, ?, ?, 'C001', ?, ?, 0, ?, ?, ?)"),
               {QString::fromLatin1(header), xh, djid, Day(2024, 12, 31), s.openingType, DecV(wjs), DecV(wjs),
                QString::fromLatin1(dept), QString::fromUtf8(zy)});
}

// One partner C001 with two departments; per document source: "b" (Feb) and "a" (Mar) open in
// 01, "o" open in 02, "p" from the year before, and the excluded "u" unaudited, "z" settled, "c"
// another partner's, "n" not an advance; per opening source "-Q1" in 01 and "-Q2" in 02 on the
// audited opening document of 2025. QB is the opening document of 2026, audited or not.
void PutFixture(Connection &db, const SettlementKind &k, bool openingThisYear)
{
    // All four balances start at 1000, so a move in either direction shows and one in the wrong
    // column cannot hide. WLYE starts at 0, which has to be what WLYE() gives for four equal
    // balances: a refused audit leaves this row untouched and the test still compares the two.
    db.execute(QStringLiteral("insert into BM_WLDW (BM, MC, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                              "values ('C001', '甲医院', 1000, 1000, 1000, 1000, 0)"));
    db.execute(QStringLiteral("insert into QCWLD_ZB (ID, RQ, SH) values ('QA', ?, 'T')"), {Day(2025, 1, 1)});
    // The flag of QB decides the start date. Audited, it moves the start to 1 January 2026, which
    // shuts out the lines of QA and the "p" documents of December 2025; unaudited, the start falls
    // back to 1899 and both are listed.
    db.execute(QStringLiteral("insert into QCWLD_ZB (ID, RQ, SH) values ('QB', ?, ?)"),
               {Day(2026, 1, 1), openingThisYear ? QStringLiteral("T") : QStringLiteral("F")});
    // The line number runs on across the opening sources because their lines all hang on the one
    // header QA. Starting again at 1 for each source would give two lines of QA the same number.
    int xh = 0;
    for (const OpenItemSource &s : k.sources) {
        const QString l = s.lineKind;
        if (s.isOpening()) {
            PutOpeningLine(db, s, "QA", ++xh, l + QStringLiteral("-Q1"), "01", "500", "上年结转");
            PutOpeningLine(db, s, "QA", ++xh, l + QStringLiteral("-Q2"), "02", "50", "");
            continue;
        }
        // "a" is inserted before "b" although it is the later document, March against February. A
        // listing that returned the rows in insertion order would therefore fail the order the
        // tests expect.
        PutDoc(db, s, l + u'a', Day(2026, 3, 1), "C001", "01", "T", "60");
        PutDoc(db, s, l + u'b', Day(2026, 2, 1), "C001", "01", "T", "100");
        PutDoc(db, s, l + u'o', Day(2026, 2, 15), "C001", "02", "T", "10");
        PutDoc(db, s, l + u'p', Day(2025, 12, 1), "C001", "01", "T", "10");
        PutDoc(db, s, l + u'u', Day(2026, 3, 1), "C001", "01", "F", "10");
        PutDoc(db, s, l + u'z', Day(2026, 3, 1), "C001", "01", "T", "0");
        PutDoc(db, s, l + u'c', Day(2026, 3, 1), "C002", "01", "T", "10");
        if (!s.filter.isEmpty())
            PutDoc(db, s, l + u'n', Day(2026, 3, 1), "C001", "01", "T", "10", "F");
    }
}

// The tables of both kinds are emptied, not just those of the kind about to be filled, because the
// tests run SKD and FKD one after the other on the same database. A table used by several sources
// is taken once.
void ClearFixture(Connection &db)
{
    QStringList tables{QStringLiteral("BM_WLDW"), QStringLiteral("QCWLD_ZB")};
    for (const SettlementKind &k : SettlementKinds())
        for (const OpenItemSource &s : k.sources)
            if (!tables.contains(s.table))
                tables << s.table;
    for (const QString &t : tables)
        db.execute(QStringLiteral("delete from ") + t);
}

// The fixture adds nothing to its base; it gives the parameterised tests their own suite name,
// which the instantiation at the end of the file needs. The parameter does not choose between
// receipt and payment: the tests that cover both loop over them in their bodies.
class SettlementTest : public AccountSetTest {};

// The start is 1 January of the asked date's year when an audited opening document falls in that
// year, otherwise 1 January 1899. Only the year counts: a document of 31 December 2026, 23:00,
// lies after the asked 30 June 2026 and still gives 2026-01-01, while one dated an hour before New
// Year 2026 gives 1899.
TEST_P(SettlementTest, StartDateIsTheYearOfAnAuditedOpeningDocument)
{
    const struct {
        const char *name;
        QDateTime rq; // of the only opening document; invalid: none
        const char *sh;
        QDate start;
    } cases[] = {
        {"None", {}, "T", QDate(1899, 1, 1)},
        {"AuditedThisYear", Day(2026, 1, 1), "T", QDate(2026, 1, 1)},
        {"AuditedLateInTheYear", Day(2026, 12, 31, 23), "T", QDate(2026, 1, 1)},
        {"NotAudited", Day(2026, 1, 1), "F", QDate(1899, 1, 1)},
        {"AuditedYearBefore", Day(2025, 12, 31, 23), "T", QDate(1899, 1, 1)},
        {"AuditedYearAfter", Day(2027, 1, 1), "T", QDate(1899, 1, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must see its own opening document alone. A row left by the case before, such
        // as the audited one of 2026, would decide the start date of the next.
        db().execute(QStringLiteral("delete from QCWLD_ZB"));
        if (c.rq.isValid())
            db().execute(QStringLiteral("insert into QCWLD_ZB (ID, RQ, SH) values ('Q', ?, ?)"),
                         {c.rq, QString::fromLatin1(c.sh)});
        EXPECT_EQ(SettlementStartDate(db(), QDate(2026, 6, 30)), c.start);
    }
}

// The expected list is written as suffixes, so one table serves both kinds. In AllYears a document
// source gives "p" (December), "b" (February), "a" (March); "u", "z", "c" and "n" must never show
// up. On behalf adds department 02, which puts "o" of 15 February between "b" and "a" and lets
// "-Q2" in.
TEST_P(SettlementTest, ListingFollowsSourcesDatesDepartmentsAndTheStartDate)
{
    const struct {
        const char *name;
        bool openingThisYear;
        bool onBehalf;
        QStringList docs;    // suffixes per document source, in order
        QStringList opening; // suffixes per opening source
    } cases[] = {
        {"AllYears", false, false, {"p", "b", "a"}, {"-Q1"}},
        {"FromTheOpeningYear", true, false, {"b", "a"}, {}},
        {"OnBehalfEveryDepartment", false, true, {"p", "b", "o", "a"}, {"-Q1", "-Q2"}},
    };
    for (const char *code : {"SKD", "FKD"}) {
        const SettlementKind &k = Kind(code);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(code) + " " + c.name);
            ClearFixture(db());
            PutFixture(db(), k, c.openingThisYear);
            const RowSet listed =
                ListOpenDocuments(db(), k, {QStringLiteral("C001"), QStringLiteral("01"), c.onBehalf, QDate(2026, 6, 30)});
            QStringList expected;
            // The order across sources is that of k.sources, and within a document source it is by
            // date. Comparing whole lists checks order, missing rows and surplus rows together.
            for (const OpenItemSource &s : k.sources)
                for (const QString &suffix : s.isOpening() ? c.opening : c.docs)
                    expected << s.lineKind + u':' + s.lineKind + suffix;
            QStringList got;
            for (int r = 0; r < listed.rowCount(); ++r) {
                got << listed.text(r, u"DJLX") + u':' + listed.text(r, u"DJID");
                // The listed DJLX must lead back to a source of this kind. It is asserted rather
                // than expected because the checks below read through the pointer.
                const OpenItemSource *s = k.source(listed.text(r, u"DJLX"));
                ASSERT_NE(s, nullptr);
                const QString id = listed.text(r, u"DJID");
                if (s->isOpening()) {
                    // An opening line has its summary built from the source's text, with the
                    // stored remark joined by a hyphen. "-Q2" was stored with an empty remark, so
                    // there the text must stand alone, without a trailing hyphen.
                    EXPECT_EQ(listed.text(r, u"ZY"), id.endsWith(u"Q1") ? s->openingSummary() + QStringLiteral("-上年结转")
                                                                       : s->openingSummary());
                    EXPECT_EQ(listed.decimal(r, u"YJS"), Dec(id.endsWith(u"Q1") ? "500" : "50")) << id.toStdString();
                } else {
                    EXPECT_EQ(listed.text(r, u"ZY"), QStringLiteral("摘要") + id);
                    // The due amount is taken from the column the source names: 111 if it is ZJE,
                    // 100 if it is YJS. Reading the wrong one gives the other number, and the open
                    // amounts of the fixture match neither for "a" and "p".
                    EXPECT_EQ(listed.decimal(r, u"YJS"), Dec(s->dueColumn == u"ZJE" ? "111" : "100")) << id.toStdString();
                    EXPECT_EQ(listed.text(r, u"ZDR"), QStringLiteral("zdr"));
                }
                // The amount to settle arrives empty, not as zero or as the open amount; a listed
                // document is only an offer until an amount is entered or allocated.
                EXPECT_TRUE(listed.value(r, u"XJS").isNull());
            }
            EXPECT_EQ(got, expected);
        }
    }
    // Without partner or department nothing is listed.
    EXPECT_EQ(ListOpenDocuments(db(), Kind("SKD"), {QString(), QStringLiteral("01"), false, QDate(2026, 6, 30)}).rowCount(), 0);
    // Settling on behalf widens the search to all departments but does not replace the department
    // itself: with the flag set and an empty department the result is still no rows.
    EXPECT_EQ(ListOpenDocuments(db(), Kind("SKD"), {QStringLiteral("C001"), QString(), true, QDate(2026, 6, 30)}).rowCount(), 0);
}

// Builds detail lines from line kind, document and amount to settle. WJS is left empty, since the
// totals do not need it; the allocation cases fill it in afterwards.
DocumentRows Lines(const std::vector<std::tuple<const char *, const char *, const char *>> &rows)
{
    RowSet rs({{QStringLiteral("DJLX"), FieldType::Text},
               {QStringLiteral("DJID"), FieldType::Text},
               {QStringLiteral("WJS"), FieldType::Number},
               {QStringLiteral("XJS"), FieldType::Number}});
    for (const auto &[djlx, djid, xjs] : rows) {
        const int r = rs.appendRow();
        rs.setValue(r, u"DJLX", QString::fromLatin1(djlx));
        rs.setValue(r, u"DJID", QString::fromLatin1(djid));
        // A null pointer leaves the cell empty, which is different from an amount of 0.
        rs.setValue(r, u"XJS", xjs ? DecV(xjs) : QVariant());
    }
    return DocumentRows(rs);
}

TEST(SettlementAllocation, WalkFromTheFirstLineAndTotalsByBucket)
{
    // The walk writes the smaller of the rest and the line's open amount and stops at the first
    // line the rest cannot fill. With 120: 100, then 20 of 50, stop, so the third keeps 9. With
    // 150 the second line is filled exactly, the walk goes on with a rest of 0 and writes that 0
    // on the third. An amount of 0 is a case of its own and means everything in full.
    const struct {
        const char *name;
        const char *amount;
        std::vector<const char *> wjs;
        std::vector<const char *> xjs; // after the walk; every line starts at 9
    } cases[] = {
        {"ZeroSettlesEveryLineInFull", "0", {"100", "50", "30"}, {"100", "50", "30"}},
        {"RestOnTheLineWhereItRunsOut", "120", {"100", "50", "30"}, {"100", "20", "9"}},
        {"SmallerThanTheFirstLine", "40", {"100", "50", "30"}, {"40", "9", "9"}},
        {"ExactlyUsedUpLeavesTheNextAtZero", "150", {"100", "50", "30"}, {"100", "50", "0"}},
        {"MoreThanEverythingSettlesAll", "500", {"100", "50", "30"}, {"100", "50", "30"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The 9 already on the lines is a marker that equals no expected result of the walk, so a
        // line that was never reached can be told from one set to zero.
        DocumentRows lines = Lines({{"XSD", "1", "9"}, {"DHD", "2", "9"}, {"QCWLD-YS", "3", "9"}});
        for (int r = 0; r < 3; ++r)
            lines.setValue(r, u"WJS", DecV(c.wjs[r]));
        AllocateAmount(lines, Dec(c.amount));
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(lines.decimal(r, u"XJS"), Dec(c.xjs[r])) << r;
    }

    // The buckets: on the receipt DHD, FKD and QCWLD-YF are prepaid; on the payment XDD, SKD and
    // QCWLD-YS are received in advance.
    const DocumentRows lines = Lines({{"XSD", "1", "10.005"}, {"DHD", "2", "3"}, {"QCWLD-YS", "3", "2"},
                                      {"QCWLD-YF", "4", "1"}, {"FKD", "5", "0.5"}, {"SKD", "6", "0.25"},
                                      {"XDD", "7", "4"}, {"RKD", "8", "7"}});
    // For the receipt 3 + 1 + 0.5 = 4.5 is advance, and the rest, 10.005 + 2 + 0.25 + 4 + 7 =
    // 23.255, is main. A line kind outside the advance set counts as main even if it belongs to
    // the other kind, as RKD does here. The sums are not rounded yet.
    const SettlementTotals receipt = SumSettlementLines(Kind("SKD"), lines);
    EXPECT_EQ(receipt.main, Dec("23.255"));
    EXPECT_EQ(receipt.advance, Dec("4.5"));
    // The same lines split differently for the payment: 2 + 0.25 + 4 = 6.25 is advance and 10.005
    // + 3 + 1 + 0.5 + 7 = 21.505 is main. Both splits add up to 27.755, so no line is lost or
    // counted twice.
    const SettlementTotals payment = SumSettlementLines(Kind("FKD"), lines);
    EXPECT_EQ(payment.main, Dec("21.505"));
    EXPECT_EQ(payment.advance, Dec("6.25"));

    RowSet h({{QStringLiteral("SH"), FieldType::Text}, {QStringLiteral("ZJE"), FieldType::Number},
              {QStringLiteral("TJE"), FieldType::Number}, {QStringLiteral("YSE"), FieldType::Number},
              {QStringLiteral("YFE"), FieldType::Number}});
    // ZJE 1 and TJE 5 agree with none of the sums, so it shows whether the call kept or replaced
    // them. Both bucket columns start empty.
    h.appendRow({QStringLiteral("F"), DecV("1"), DecV("5"), {}, {}});
    DocumentRows header(h);
    RowSet m({{QStringLiteral("JSJE"), FieldType::Number}});
    m.appendRow({DecV("1")});
    DocumentRows method(m);
    // A stored document being loaded keeps its amounts.
    ApplySettlementTotals(Kind("SKD"), receipt, header, &method, true);
    // Even on loading, the two buckets are filled from the lines; only the stored total and
    // reduction are left alone. The bucket is rounded to two decimals, 23.255 to 23.26.
    EXPECT_EQ(header.decimal(0, u"YSE"), Dec("23.26"));
    EXPECT_EQ(header.decimal(0, u"YFE"), Dec("4.5"));
    EXPECT_EQ(header.decimal(0, u"ZJE"), Dec("1"));
    EXPECT_EQ(header.decimal(0, u"TJE"), Dec("5"));
    // A change of the lines drops the reduction and takes the total.
    ApplySettlementTotals(Kind("SKD"), receipt, header, &method, false);
    // The total is the unrounded sum, 23.255 + 4.5 = 27.755. Adding the rounded buckets would give
    // 27.76.
    EXPECT_EQ(header.decimal(0, u"ZJE"), Dec("27.755"));
    EXPECT_TRUE(header.value(0, u"TJE").isNull());
    // The payment method row follows the new total, so that what is paid by the method and the
    // document's total do not drift apart.
    EXPECT_EQ(method.decimal(0, u"JSJE"), Dec("27.755"));
    // The payment uses the columns the other way round: its main part goes to YFE (21.505 becomes
    // 21.51) and its advance part to YSE. A null method row is allowed and simply leaves nothing
    // to update there.
    ApplySettlementTotals(Kind("FKD"), payment, header, nullptr, false);
    EXPECT_EQ(header.decimal(0, u"YFE"), Dec("21.51"));
    EXPECT_EQ(header.decimal(0, u"YSE"), Dec("6.25"));

    // The tolerance is one cent, inclusive and the same in both directions: 10 and 10.01 agree
    // whichever comes first, 10 and 10.0101 do not.
    const struct {
        const char *a, *b;
        bool agree;
    } tolerance[] = {{"10", "10.01", true}, {"10.01", "10", true}, {"10", "10.0101", false}, {"10.011", "10", false}};
    for (const auto &t : tolerance)
        EXPECT_EQ(AmountsAgree(Dec(t.a), Dec(t.b)), t.agree) << t.a << " " << t.b;
}

// The source is held as a position in k.sources written as a digit, which StoredLines turns into
// the line kind. That way one case table describes the same situation for receipt and payment,
// whose line kinds differ.
struct Settled {
    const char *source; // line kind
    const char *suffix; // the document of the fixture
    const char *xjs;
};

// The header a posting reads, for partner C001. BJ "T" makes it an advance document and "F" a
// settling one; the department matters to opening lines, which are looked up by it unless the
// settling is on behalf.
RowSet StoredHeader(const char *bj, const char *zje, const char *wjs, const char *dept = "01")
{
    RowSet h({{QStringLiteral("BJ"), FieldType::Text},     {QStringLiteral("ZJE"), FieldType::Number},
              {QStringLiteral("WJS"), FieldType::Number},  {QStringLiteral("DWBM"), FieldType::Text},
              {QStringLiteral("BMBM"), FieldType::Text}});
    h.appendRow({QString::fromLatin1(bj), DecV(zje), DecV(wjs), QStringLiteral("C001"), QString::fromLatin1(dept)});
    return h;
}

// The document number is put together as in PutFixture, line kind followed by suffix: {"1", "b",
// "40"} on the receipt becomes kind XSD, document XSDb, amount 40. The digit must be a valid
// position, and a text that is no number would be read as 0.
RowSet StoredLines(const SettlementKind &k, const std::vector<Settled> &settled)
{
    RowSet l({{QStringLiteral("DJLX"), FieldType::Text}, {QStringLiteral("DJID"), FieldType::Text},
              {QStringLiteral("XJS"), FieldType::Number}});
    for (const Settled &s : settled) {
        const QString kind = k.sources[QString::fromLatin1(s.source).toInt()].lineKind;
        l.appendRow({kind, kind + QString::fromLatin1(s.suffix), DecV(s.xjs)});
    }
    return l;
}

// WJS of a fixture document (or opening line) as stored.
Decimal OpenOf(Connection &db, const OpenItemSource &s, const QString &id)
{
    // An opening line has its own document number in DJID, while ID holds the header's key and is
    // shared by all lines of QA. The other sources are found by ID in their own table.
    return Decimal::fromVariant(
        s.isOpening() ? db.scalar(QStringLiteral("select WJS from QCWLD_MX where DJID = ?"), {id})
                      : db.scalar(QStringLiteral("select WJS from %1 where ID = ?").arg(s.table), {id}));
}

TEST_P(SettlementTest, AuditAndCancelMoveSettledRowsAndBalancesOrRefuseWhole)
{
    // Sources by position: 0 the advance-side order kind, 1 the main document kind, 5 the main
    // opening type, 6 the advance opening type (the receipt and the payment list them alike).
    const struct {
        const char *name;
        RowSet header;
        std::vector<Settled> lines;
        bool onBehalf;
        const char *refusal; // %1: the kind's line caption text, %2: the document named
        std::vector<std::pair<Settled, const char *>> open; // WJS after the audit
        const char *mainMove;    // the main balance falls by
        const char *advanceMove; // the advance-side balance (prepaid / received) falls by
    } cases[] = {
        {"SettlingLowersRowsAndBuckets", StoredHeader("F", "570", ""),
         {{"1", "b", "40"}, {"0", "b", "30"}, {"5", "-Q1", "500"}, {"1", "a", "0"}}, false, nullptr,
         {{{"1", "b", ""}, "60"}, {{"0", "b", ""}, "70"}, {{"5", "-Q1", ""}, "0"}, {{"1", "a", ""}, "60"}},
         "540", "30"},
        {"OpeningLineOfAnotherDepartmentOnBehalf", StoredHeader("F", "50", ""), {{"6", "-Q2", "50"}}, true, nullptr,
         {{{"6", "-Q2", ""}, "0"}}, "0", "50"},
        {"OpeningLineOfAnotherDepartmentIsNotFound", StoredHeader("F", "50", ""), {{"6", "-Q2", "50"}}, false,
         "deleted", {{{"6", "-Q2", ""}, "50"}}, "0", "0"},
        {"ShortfallRefusesAndNamesTheDocument", StoredHeader("F", "131", ""), {{"1", "b", "101"}, {"0", "b", "30"}},
         false, "shortfall", {{{"0", "b", ""}, "100"}, {{"1", "b", ""}, "100"}}, "0", "0"},
        {"DeletedDocumentRefuses", StoredHeader("F", "5", ""), {{"1", "gone", "4"}, {"1", "a", "1"}}, false, "deleted",
         {{{"1", "a", ""}, "60"}}, "0", "0"},
    };
    for (const char *code : {"SKD", "FKD"}) {
        const SettlementKind &k = Kind(code);
        // The balance columns are read from the sources at positions 1 and 0, so the same expected
        // moves can be checked on the receivable side for one kind and on the payable side for the
        // other.
        const BalanceColumn mainBalance = k.sources[1].balance;
        const BalanceColumn advanceBalance = k.sources[0].balance;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(code) + " " + c.name);
            ClearFixture(db());
            PutFixture(db(), k, false);
            const RowSet lines = StoredLines(k, c.lines);
            const LoginContext login = AdminLogin();
            // The on-behalf choice reaches the posting through the answers map and not through the
            // header or the lines.
            QVariantMap answers{{kOnBehalfState, c.onBehalf}};
            QStringList notices;
            // Each call runs in a transaction of its own. PostSettlement throws to refuse, so
            // commit is skipped and the transaction ends uncommitted; the checks afterwards rely
            // on that to find nothing changed. Errors other than ServiceError are let through and
            // fail the test.
            auto post = [&](PostAction action) {
                QString refusal;
                try {
                    Transaction tx(db());
                    PostingScope scope{db(), login, action, c.header, lines, answers, notices};
                    PostSettlement(scope, k);
                    tx.commit();
                } catch (const ServiceError &e) {
                    refusal = e.message();
                }
                return refusal;
            };
            const QString refusal = post(PostAction::Audit);
            if (!c.refusal)
                EXPECT_EQ(refusal, QString());
            else if (QByteArray(c.refusal) == "deleted")
                EXPECT_TRUE(refusal.startsWith(QStringLiteral("被结算的单据[")) && refusal.contains(u"]已不存在"))
                    << refusal.toStdString();
            else
                EXPECT_EQ(refusal, k.lineAboveOpenText() + QStringLiteral("\n单据编号：") + lines.text(0, u"DJID"));
            // In the refused cases these are the amounts before the audit. They cover lines that
            // could have been settled on their own, such as "a" beside the missing document, so a
            // partly applied audit would show.
            for (const auto &[line, wjs] : c.open) {
                const OpenItemSource &s = k.sources[QString::fromLatin1(line.source).toInt()];
                EXPECT_EQ(OpenOf(db(), s, s.lineKind + QString::fromLatin1(line.suffix)), Dec(wjs))
                    << line.source << line.suffix;
            }
            auto balances = ReadPartnerBalances(db(), QStringLiteral("C001"));
            ASSERT_TRUE(balances);
            auto valueOf = [](const PartnerBalances &b, BalanceColumn col) {
                switch (col) {
                case BalanceColumn::YINSYE: return b.yinsye;
                case BalanceColumn::YUSYE: return b.yusye;
                case BalanceColumn::YINFYE: return b.yinfye;
                case BalanceColumn::YUFYE: return b.yufye;
                }
                return Decimal();
            };
            EXPECT_EQ(valueOf(*balances, mainBalance), Dec("1000") - Dec(c.mainMove));
            EXPECT_EQ(valueOf(*balances, advanceBalance), Dec("1000") - Dec(c.advanceMove));
            // The stored net balance must follow the four others. It is compared with the formula
            // on the values just read, so it is checked in the refused cases as well.
            EXPECT_EQ(balances->wlye, WLYE(*balances));
            if (c.refusal)
                continue;
            // Cancel puts every settled row and balance back.
            EXPECT_EQ(post(PostAction::Cancel), QString());
            for (const auto &[line, wjs] : c.open) {
                const OpenItemSource &s = k.sources[QString::fromLatin1(line.source).toInt()];
                // The amount before the audit is worked out from the suffix: "a" had 60, "-Q1"
                // 500, "-Q2" 50 and "b" 100. For a one-letter suffix the second character is the
                // terminating zero, so the test for 'Q' is false and the index stays within the
                // text.
                const char *before = line.suffix[0] == 'a' ? "60" : line.suffix[1] == 'Q' ? (line.suffix[2] == '1' ? "500" : "50") : "100";
                EXPECT_EQ(OpenOf(db(), s, s.lineKind + QString::fromLatin1(line.suffix)), Dec(before));
            }
            balances = ReadPartnerBalances(db(), QStringLiteral("C001"));
            EXPECT_EQ(valueOf(*balances, mainBalance), Dec("1000"));
            EXPECT_EQ(valueOf(*balances, advanceBalance), Dec("1000"));
        }
    }
}

// Posts the receipt or payment of `lines` (header StoredHeader("F", ...)) on its own transaction;
// the refusal's text, empty when it committed.
QString PostLines(Connection &db, const SettlementKind &k, PostAction action, const RowSet &lines, bool onBehalf = false)
{
    const LoginContext login = AdminLogin();
    const RowSet header = StoredHeader("F", "0", "");
    QVariantMap answers{{kOnBehalfState, onBehalf}};
    QStringList notices;
    try {
        Transaction tx(db);
        PostingScope scope{db, login, action, header, lines, answers, notices};
        PostSettlement(scope, k);
        tx.commit();
    } catch (const ServiceError &e) {
        return e.message();
    }
    return {};
}

// Joins the four balances and the net one into a single text, so "nothing moved" is one
// comparison. The partner has to exist, because the result of the read is used unchecked.
QString BalancesText(Connection &db)
{
    const auto b = ReadPartnerBalances(db, QStringLiteral("C001"));
    return QStringList{b->yinsye.toString(), b->yusye.toString(), b->yinfye.toString(), b->yufye.toString(),
                       b->wlye.toString()}
        .join(u' ');
}

// The document is audited when the fixture is laid and loses its audit before the settlement is
// posted, as when someone cancels it while a receipt is still open. The posting has to look at the
// stored flag again and not trust the lines it was given.
TEST_P(SettlementTest, ADocumentNoLongerAuditedIsNeverSettled)
{
    // Sources by position as above: 1 a document kind, 0 the advance-side order kind, 5 the
    // opening type whose document QA is no longer audited.
    const struct {
        const char *name;
        Settled line;
    } cases[] = {
        {"Document", {"1", "b", "60"}},
        {"Order", {"0", "b", "60"}},
        {"OpeningLine", {"5", "-Q1", "60"}},
    };
    for (const char *code : {"SKD", "FKD"}) {
        const SettlementKind &k = Kind(code);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(code) + " " + c.name);
            ClearFixture(db());
            PutFixture(db(), k, false);
            const OpenItemSource &s = k.sources[QString::fromLatin1(c.line.source).toInt()];
            const QString id = s.lineKind + QString::fromLatin1(c.line.suffix);
            // A line of a still audited document first, so that a refusal must undo it.
            const RowSet lines = StoredLines(k, {c.line, {"1", "a", "10"}});
            // The open amount is remembered rather than written into the case table because it
            // differs: 100 for the two documents, 500 for the opening line.
            const Decimal before = OpenOf(db(), s, id);
            const QString balances = BalancesText(db());
            // An opening line has no audit flag of its own; the flag sits on its header QA and so
            // covers all lines under it. The other sources carry it on the document row.
            auto setAudited = [&](const char *sh) {
                if (s.isOpening())
                    db().execute(QStringLiteral("update QCWLD_ZB set SH = ? where ID = 'QA'"), {QString::fromLatin1(sh)});
                else
                    db().execute(QStringLiteral("update %1 set SH = ? where ID = ?").arg(s.table),
                                 {QString::fromLatin1(sh), id});
            };
            setAudited("F");
            EXPECT_EQ(PostLines(db(), k, PostAction::Audit, lines), QStringLiteral("单据[%1]已取消审核，不能结算！").arg(id));
            EXPECT_EQ(OpenOf(db(), s, id), before);
            // The second line asks for 10 of a document that is still audited. Its open amount has
            // to stay at 60, because one refused line refuses the whole posting.
            EXPECT_EQ(OpenOf(db(), k.sources[1], k.sources[1].lineKind + u'a'), Dec("60"));
            EXPECT_EQ(BalancesText(db()), balances);
            // Audited again, the document is settled.
            setAudited("T");
            EXPECT_EQ(PostLines(db(), k, PostAction::Audit, lines), QString());
            // Setting the flag back is enough for the very same lines to pass, which shows the
            // flag alone caused the refusal: 100 - 60 leaves 40 on a document, 500 - 60 leaves 440
            // on the opening line.
            EXPECT_EQ(OpenOf(db(), s, id), before - Dec("60"));
        }
    }
}

TEST_P(SettlementTest, SettleAndCancelCyclesKeepOpenAmountsOnTheirGrid)
{
    // Binary floating point leaves 33.33 + 0.1 - 33.33 - 0.1 at 1.4e-15 and 100 - 3 x 33.33 at
    // 0.010000000000005: the stored amounts must come back exactly.
    for (const char *code : {"SKD", "FKD"}) {
        const SettlementKind &k = Kind(code);
        SCOPED_TRACE(code);
        ClearFixture(db());
        PutFixture(db(), k, false);
        const OpenItemSource &doc = k.sources[1];
        const QString id = doc.lineKind + u'b';
        // Reads one stored amount of the document under test, so the settled and the open side can
        // both be checked. The column name is put into the statement as text, as a bound value
        // cannot stand for a column.
        auto stored = [&](const char *column) {
            return Decimal::fromVariant(db().scalar(QStringLiteral("select %1 from %2 where ID = ?")
                                                        .arg(QString::fromLatin1(column), doc.table),
                                                    {id}));
        };
        // Two lines name the same document, so one posting changes its row twice, by 0.1 and by
        // 33.33. That order of additions and subtractions is what leaves a residue if the results
        // are not rounded when stored.
        const RowSet pair = StoredLines(k, {{"1", "b", "0.1"}, {"1", "b", "33.33"}});
        // Repeating the cycle lets a small residue add up. After five rounds of 33.43 down and up
        // again the document must be exactly where it began, with nothing settled and 100 open.
        for (int cycle = 0; cycle < 5; ++cycle) {
            ASSERT_EQ(PostLines(db(), k, PostAction::Audit, pair), QString());
            ASSERT_EQ(PostLines(db(), k, PostAction::Cancel, pair), QString());
        }
        EXPECT_EQ(stored("EJS"), Dec("0"));
        EXPECT_EQ(stored("WJS"), Dec("100"));
        const RowSet third = StoredLines(k, {{"1", "b", "33.33"}});
        for (int n = 0; n < 3; ++n)
            ASSERT_EQ(PostLines(db(), k, PostAction::Audit, third), QString());
        // Three times 33.33 is 99.99, so exactly one cent remains. A stored 0.010000000000005
        // would make the settlement of 0.01 that follows leave the document open for good.
        EXPECT_EQ(stored("WJS"), Dec("0.01"));
        EXPECT_EQ(stored("EJS"), Dec("99.99"));
        // The last cent settles it in full: the document is no longer listed as open.
        ASSERT_EQ(PostLines(db(), k, PostAction::Audit, StoredLines(k, {{"1", "b", "0.01"}})), QString());
        EXPECT_EQ(stored("WJS"), Dec("0"));
        const RowSet listed =
            ListOpenDocuments(db(), k, {QStringLiteral("C001"), QStringLiteral("01"), false, QDate(2026, 6, 30)});
        for (int r = 0; r < listed.rowCount(); ++r)
            EXPECT_NE(listed.text(r, u"DJID"), id);
    }
    // The "already settled" tests read the stored amounts at the columns' scale.
    EXPECT_FALSE(OpenAmountsDiffer(QStringLiteral("XSD_ZB"), Decimal::fromDouble(1.4155343563970746e-15), Decimal()));
    EXPECT_FALSE(OpenAmountsDiffer(QStringLiteral("XSD_ZB"), Decimal::fromDouble(0.010000000000005116), Dec("0.01")));
    // The comparison may ignore residue but not a real amount: 0.0001 still counts as a
    // difference, so the rounding cannot be coarser than four decimals.
    EXPECT_TRUE(OpenAmountsDiffer(QStringLiteral("XSD_ZB"), Dec("0.0001"), Decimal()));
}

// An advance document carries no lines, so its effect comes from the header alone: 80 raises the
// balance from 1000 to 1080. On cancel, WJS below ZJE means part of the advance has been used.
// Even one cent, 79.99 of 80, refuses, without the tolerance that applies to totals.
TEST_P(SettlementTest, AdvanceRaisesItsBalanceAndACancelOnceUsedIsRefused)
{
    for (const char *code : {"SKD", "FKD"}) {
        const SettlementKind &k = Kind(code);
        SCOPED_TRACE(code);
        ClearFixture(db());
        PutFixture(db(), k, false);
        const LoginContext login = AdminLogin();
        QVariantMap answers;
        QStringList notices;
        const RowSet noLines = StoredLines(k, {});
        auto post = [&](PostAction action, const RowSet &header) {
            QString refusal;
            try {
                Transaction tx(db());
                PostingScope scope{db(), login, action, header, noLines, answers, notices};
                PostSettlement(scope, k);
                tx.commit();
            } catch (const ServiceError &e) {
                refusal = e.message();
            }
            return refusal;
        };
        auto advance = [&] {
            const auto b = ReadPartnerBalances(db(), QStringLiteral("C001"));
            // The advance balance of a kind is one of two columns, so the choice comes down to
            // this one comparison. It is read anew on each call, after the posting has committed
            // or been undone.
            return k.advanceBalance == BalanceColumn::YUSYE ? b->yusye : b->yufye;
        };
        EXPECT_EQ(post(PostAction::Audit, StoredHeader("T", "80", "80")), QString());
        EXPECT_EQ(advance(), Dec("1080"));
        EXPECT_EQ(post(PostAction::Cancel, StoredHeader("T", "80", "79.99")), kSettledText);
        EXPECT_EQ(advance(), Dec("1080"));
        EXPECT_EQ(post(PostAction::Cancel, StoredHeader("T", "80", "80")), QString());
        EXPECT_EQ(advance(), Dec("1000"));
    }
}

// Each case breaks one rule or none. The buckets are set directly on the header, so 100.01 against
// 100 passes and 100.02 against 60 + 40 does not. In NegativeAdvancePart 100 - 10 = 90 equals the
// amount, which leaves the sign as the only fault. A line gets no tolerance: 10.0001 against 10
// open is refused.
TEST_P(SettlementTest, SaveChecksTheAmountsAgainstTheTotalAndTheOpenAmounts)
{
    // The values are used as indexes into the expected texts further down, so both lists must keep
    // the same order and None must stay first.
    enum Text { None, NoAdvanceAmount, NoAmount, Above, Below, NegativeAdvance, LineAboveOpen };
    const struct {
        const char *name;
        const char *bj, *zje, *tje, *main, *advance;
        bool reductionRight;
        const char *xjs, *wjs; // the one line
        Text text;
    } cases[] = {
        {"AdvanceWithoutAmount", "T", "0", "0", "0", "0", true, nullptr, nullptr, NoAdvanceAmount},
        {"AdvanceWithAmount", "T", "80", "", "0", "0", false, nullptr, nullptr, None},
        {"SettlingWithoutAmountOrReduction", "F", "0", "0", "100", "0", true, "100", "100", NoAmount},
        {"AboveTheTotalWithinTolerance", "F", "100.01", "", "100", "0", true, "100", "100", None},
        {"AboveTheTotal", "F", "100.02", "", "60", "40", true, "100", "100", Above},
        {"BelowTheTotalWithoutReductionRight", "F", "99.98", "", "100", "0", false, "100", "100", Below},
        {"BelowTheTotalWithReductionRight", "F", "90", "10", "100", "0", true, "100", "100", None},
        {"FullReduction", "F", "0", "100", "100", "0", true, "100", "100", None},
        {"NegativeAdvancePart", "F", "90", "", "100", "-10", true, "100", "100", NegativeAdvance},
        {"LineAboveItsOpenAmount", "F", "10.0001", "", "10.0001", "0", true, "10.0001", "10", LineAboveOpen},
    };
    QStringList shown;
    // The handler collects the messages in place of showing them and refers to the local list, so
    // it has to be replaced by the previous one before the test returns.
    auto previous = setMessageHandler([&](MessageKind, const QString &, const QString &text) { shown << text; });
    // The two kinds are copies held for the length of the loop, which keeps the pointer stored in
    // the document and the settlement reference valid throughout an iteration.
    for (const DocumentKind &kind : {ReceiptKind(), PaymentKind()}) {
        const SettlementKind &k = *kind.settlement;
        for (const auto &c : cases) {
            SCOPED_TRACE(k.kind.toStdString() + " " + c.name);
            // The right to reduce an amount depends on the login. The administrator has it; the
            // clerk, set up for the two kinds only, does not, which is what makes 99.98 against
            // 100 fail.
            const LoginContext login = c.reductionRight ? AdminLogin() : ClerkLogin(QStringLiteral("'SKD','FKD'"));
            DocumentService service(db(), kind, login);
            Document doc;
            doc.kind = &kind;
            doc.number = QStringLiteral("N1");
            RowSet h({{QStringLiteral("BJ"), FieldType::Text}, {QStringLiteral("SH"), FieldType::Text},
                      {QStringLiteral("ZJE"), FieldType::Number}, {QStringLiteral("TJE"), FieldType::Number},
                      {k.mainBucketColumn, FieldType::Number}, {k.advanceBucketColumn, FieldType::Number},
                      {QStringLiteral("EJS"), FieldType::Number}, {QStringLiteral("WJS"), FieldType::Number},
                      {QStringLiteral("DWMC"), FieldType::Text}, {QStringLiteral("ZY"), FieldType::Text},
                      {QStringLiteral("DWBM"), FieldType::Text}, {QStringLiteral("BMBM"), FieldType::Text},
                      {QStringLiteral("JBRBM"), FieldType::Text}, {QStringLiteral("JSFSBM"), FieldType::Text}});
            // An empty reduction text becomes an empty cell and "0" becomes a zero, so both forms
            // of "no reduction" go through the checks. The summary is left empty for the service
            // to fill in.
            h.appendRow({QString::fromLatin1(c.bj), QStringLiteral("F"), DecV(c.zje), *c.tje ? DecV(c.tje) : QVariant(),
                         DecV(c.main), DecV(c.advance), {}, {}, QStringLiteral("甲医院"), {}, QStringLiteral("C001"),
                         QStringLiteral("01"), QStringLiteral("001"), QStringLiteral("01")});
            doc.header = DocumentRows(h);
            RowSet l({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("XH"), FieldType::Integer},
                      {QStringLiteral("DJLX"), FieldType::Text}, {QStringLiteral("DJID"), FieldType::Text},
                      {QStringLiteral("WJS"), FieldType::Number}, {QStringLiteral("XJS"), FieldType::Number}});
            if (c.xjs)
                l.appendRow({{}, {}, k.sources[1].lineKind, QStringLiteral("D1"), DecV(c.wjs), DecV(c.xjs)});
            doc.lines = DocumentRows(l);
            shown.clear();
            // The lines are looked at only when the header passes, so the first message collected
            // belongs to the first check that failed.
            const bool passed = service.checkHeader(doc) && service.checkLines(doc, false);
            const QString expected[] = {QString(),
                                        k.noAmountText(true),
                                        k.noAmountText(false),
                                        k.amountAboveTotalText(),
                                        k.amountBelowTotalText(),
                                        k.negativeAdvanceText(),
                                        k.lineAboveOpenText()};
            EXPECT_EQ(passed, c.text == None);
            // With no message collected, value(0) gives an empty text, which equals the entry for
            // None. Passing cases are thereby also checked for being silent.
            EXPECT_EQ(shown.value(0), expected[c.text]);
            if (passed) {
                EXPECT_TRUE(doc.header.text(0, u"ZY").contains((*c.bj == 'T' ? k.advanceSummaryPrefix : k.summaryPrefix)
                                                               + QStringLiteral("甲医院")))
                    << doc.header.text(0, u"ZY").toStdString();
            }
            // A passing advance has two fields set by the check: the reduction becomes 0, and the
            // open amount takes the whole amount, 80 here, which later settlements draw on.
            if (passed && *c.bj == 'T') {
                EXPECT_EQ(doc.header.decimal(0, u"TJE"), Dec("0"));
                EXPECT_EQ(doc.header.decimal(0, u"WJS"), Dec(c.zje));
            }
            // The boxes every settlement document needs come first, in their order.
            if (c.text != None)
                continue;
            const std::pair<const char16_t *, QString> required[] = {
                {u"DWBM", QStringLiteral("往来单位")}, {u"BMBM", QStringLiteral("部门")},
                {u"JBRBM", QStringLiteral("经办人")}, {u"JSFSBM", QStringLiteral("结算方式")}};
            for (const auto &[column, caption] : required) {
                // The required fields are blanked one at a time on a copy. The first swap puts the
                // copy into the document and keeps the original aside, the second puts the
                // original back, so the next field is tested with all the others filled.
                DocumentRows header(doc.header.snapshot());
                std::swap(doc.header, header);
                doc.header.setValue(0, column, QVariant());
                shown.clear();
                CheckFailure failure;
                EXPECT_FALSE(service.checkHeader(doc, &failure));
                EXPECT_EQ(shown.value(0), QStringLiteral("请先填写[%1]！").arg(caption));
                // Besides the message, the failure names the column, which lets a caller lead the
                // user to the box to fill in.
                EXPECT_EQ(failure.column, QStringView(column).toString());
                std::swap(doc.header, header);
            }
        }
    }
    setMessageHandler(std::move(previous));
}

TEST_P(SettlementTest, TwoComputersNeverSettleOneDocumentTwice)
{
    // Two receipts, each on its own connection, settle the whole open amount of one sales outbound.
    const SettlementKind &k = Kind("SKD");
    PutFixture(db(), k, false);
    const RowSet header = StoredHeader("F", "100", "");
    const RowSet lines = StoredLines(k, {{"1", "b", "100"}});
    const LoginContext login = AdminLogin();
    // Both threads wait here until each has its connection open, so the postings begin together
    // and the time one of them needs to connect does not keep them apart.
    std::latch start(2);
    std::atomic<int> committed = 0;
    QStringList refusals;
    std::mutex mutex;
    std::vector<std::thread> pcs;
    for (int pc = 0; pc < 2; ++pc)
        pcs.emplace_back([&, pc] {
            // The connection is created inside its thread under a name of its own, so that the two
            // behave like separate computers and share no transaction.
            Connection conn(QStringLiteral("pc%1").arg(pc));
            conn.open(fresh().params());
            QVariantMap answers;
            QStringList notices;
            start.arrive_and_wait();
            // Whatever is thrown has to be caught here, because an exception leaving a thread
            // function ends the whole program. The text is kept, so an error other than the
            // expected refusal shows up in the checks below.
            try {
                Transaction tx(conn);
                PostingScope scope{conn, login, PostAction::Audit, header, lines, answers, notices};
                PostSettlement(scope, k);
                QThread::msleep(150); // the other audit meets the open transaction
                tx.commit();
                ++committed;
            } catch (const std::exception &e) {
                // Both threads could be refused, and the list is not made for writing from two
                // threads at once. The counter above is atomic and needs no lock.
                std::lock_guard lock(mutex);
                refusals << QString::fromStdString(e.what());
            }
        });
    for (std::thread &t : pcs)
        t.join();
    EXPECT_EQ(committed.load(), 1);
    ASSERT_EQ(refusals.size(), 1);
    // The one that comes second must be refused for the shortfall, as it finds 0 open where it
    // asks for 100, and not with a lock or database error. This needs the open amount to be tested
    // against the current row.
    EXPECT_TRUE(refusals[0].startsWith(k.lineAboveOpenText())) << refusals[0].toStdString();
    EXPECT_EQ(OpenOf(db(), k.sources[1], QStringLiteral("XSDb")), Dec("0"));
    // 1000 - 100 is 900; two settlements going through would give 800, and the open amount alone
    // might not reveal it.
    EXPECT_EQ(ReadPartnerBalances(db(), QStringLiteral("C001"))->yinsye, Dec("900"));
}

TEST_P(SettlementTest, QuietSavesDropUnsettledLinesAndTheAuditedRemarkIsWrittenAlone)
{
    QStringList shown;
    auto previous = setMessageHandler([&](MessageKind, const QString &, const QString &text) { shown << text; });
    for (const DocumentKind &kind : {ReceiptKind(), PaymentKind()}) {
        const SettlementKind &k = *kind.settlement;
        SCOPED_TRACE(k.kind.toStdString());
        ClearFixture(db());
        PutFixture(db(), k, false);
        const LoginContext login = AdminLogin();
        DocumentService service(db(), kind, login);
        const QString number = QStringLiteral("N-") + k.kind;
        Document doc;
        // The number is not stored yet, so loading prepares a new document. The kind is part of
        // the number, which keeps the receipt and the payment apart.
        ASSERT_EQ(service.load(number, doc), LoadResult::New) << shown.join(u'|').toStdString();
        // These are the fields checkHeader insists on, plus the partner's name, from which the
        // summary is made. Without them the save below would be refused.
        for (const auto &[column, value] : {std::pair{u"DWBM", "C001"}, {u"DWMC", "甲医院"}, {u"BMBM", "01"},
                                            {u"JBRBM", "001"}, {u"JSFSBM", "01"}})
            doc.header.setValue(0, column, QString::fromUtf8(value));
        OpenItemQuery q{QStringLiteral("C001"), QStringLiteral("01"), false, QDate(2026, 3, 5)};
        const RowSet open = ListOpenDocuments(db(), k, q);
        ASSERT_GE(open.rowCount(), 2);
        // The listed rows are carried over column by column by name, so a line of the document
        // takes every column the listing returns.
        for (int r = 0; r < 2; ++r) {
            const int l = doc.lines.appendRow();
            for (int c = 0; c < open.columnCount(); ++c)
                doc.lines.setValue(l, open.columns()[c].name, open.value(r, c));
        }
        // The first line settled in part, the second not at all.
        doc.lines.setValue(0, u"XJS", DecV("5"));
        // The totals have to be worked out after the amount on the line is set and before the
        // save, since the save compares the header with them. The second line's empty amount adds
        // nothing, which leaves a total of 5.
        ApplySettlementTotals(k, SumSettlementLines(k, doc.lines), doc.header, nullptr, false);
        ASSERT_TRUE(service.save(doc, SaveMode::Normal)) << shown.join(u'|').toStdString();
        // A normal save keeps the line without an amount, so both are stored. It is gone only
        // after the audit below, which leaves the one line that settles something, numbered 1.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1_MX where ID = ?").arg(k.kind), {number}).toInt(), 2);
        ASSERT_TRUE(service.post(doc, PostAction::Audit)) << shown.join(u'|').toStdString();
        const RowSet stored =
            db().select(QStringLiteral("select XH, DJID from %1_MX where ID = ?").arg(k.kind), {number});
        ASSERT_EQ(stored.rowCount(), 1);
        EXPECT_EQ(stored.integer(0, u"XH"), 1);
        EXPECT_EQ(stored.text(0, u"DJID"), open.text(0, u"DJID"));
        // The remark of the audited document alone; a document no longer audited is refused.
        EXPECT_TRUE(SaveAuditedRemark(db(), k, number, QStringLiteral("已结")));
        EXPECT_EQ(db().scalar(QStringLiteral("select BZ from %1_ZB where ID = ?").arg(k.kind), {number}).toString(),
                  QStringLiteral("已结"));
        // The audit flag is taken away directly in the table, as another user's cancel would do
        // it, so the call below has to find out from the stored row.
        db().execute(QStringLiteral("update %1_ZB set SH = 'F' where ID = ?").arg(k.kind), {number});
        shown.clear();
        EXPECT_FALSE(SaveAuditedRemark(db(), k, number, QStringLiteral("改")));
        EXPECT_TRUE(shown.value(0).startsWith(kSaveFailedText + QStringLiteral("原因："))) << shown.value(0).toStdString();
        // The refused call must leave the earlier remark in place, not just report the failure.
        EXPECT_EQ(db().scalar(QStringLiteral("select BZ from %1_ZB where ID = ?").arg(k.kind), {number}).toString(),
                  QStringLiteral("已结"));
    }
    setMessageHandler(std::move(previous));
}

// The title of the kind is used as folder name, file name and expected name inside the format, so
// renaming a kind means renaming all three. The path starting with a colon is read from the
// resources built into the program, so a format left out of them fails here at the open.
TEST(SettlementPrintFormats, DeliveredFormatsAreCompiledInAndRead)
{
    for (const SettlementKind &k : SettlementKinds()) {
        QFile f(QStringLiteral(":/printformats/PrintFormatDJ/%1/%1.mpf").arg(k.title));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k.kind.toStdString();
        const PrintFormat format = PrintFormat::parse(f.readAll());
        EXPECT_EQ(format.name, k.title);
        EXPECT_TRUE(format.band(BandKind::Detail));
        EXPECT_TRUE(format.band(BandKind::Summary));
    }
}

// Without this the parameterised tests would not run at all. Each of them runs once per value of
// kBothKinds, with KindName supplying the name; the two plain tests, on allocation and print
// formats, run once.
INSTANTIATE_TEST_SUITE_P(Kinds, SettlementTest, kBothKinds, KindName);

} // namespace
