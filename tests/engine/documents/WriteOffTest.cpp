// The write-off: listings per type and side, the balance rule, the allocation both ways, and
// the audit and cancel of the settled rows and balances, on both kinds.
#include "documents/settlement/WriteOff.h"
#include "services/PartnerBalance.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Inserts one audited document (SH 'T') of partner C001 that is still wholly open: the amount goes
// into both ZJE and WJS while EJS stays 0. A negative amount makes a credit, as with TH1 at -20.
// Tables outside the money group get the same figure in YJS as well.
void PutDoc(Connection &db, const char *table, const char *id, const char *dept, const char *wjs, const char *bj = nullptr)
{
    const QString t = QString::fromLatin1(table);
    // The money documents are due by ZJE, the others by YJS.
    const bool dueByTotal = t == u"SKD_ZB" || t == u"FKD_ZB" || t == u"SRD_ZB" || t == u"ZCD_ZB";
    // Columns, marks and params grow side by side, so a column added here needs its mark and value
    // at the same position. The four marks stand for ID, BMBM, ZJE and WJS in that order.
    QString columns = QStringLiteral("ID, RQ, DWBM, BMBM, SH, ZJE, EJS, WJS, ZY");
    QString marks = QStringLiteral("?, '2026-02-01 00:00:00', 'C001', ?, 'T', ?, 0, ?, '摘要'");
    QVariantList params{QString::fromLatin1(id), QString::fromLatin1(dept), DecV(wjs), DecV(wjs)};
    if (!dueByTotal) {
        columns += QStringLiteral(", YJS");
        marks += QStringLiteral(", ?");
        params << DecV(wjs);
    }
    // BJ is named in the statement only when the caller gives one, so the other tables keep
    // whatever their own definition puts there.
    if (bj) {
        columns += QStringLiteral(", BJ");
        marks += QStringLiteral(", ?");
        params << QString::fromLatin1(bj);
    }
    // Table and column names cannot be bound as parameters, so they are put into the text; the
    // values stay bound.
    db.execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(t, columns, marks), params);
}

// Gives each test one partner with known balances and a small set of open documents. Listed reads
// the listings, WriteOff builds a document to post, and Open and Balances read the database
// afterwards, so a test compares stored results and not the document in memory.
class WriteOffTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Connection &d = db();
        // The four balances start at 1000, so a movement shows as a plain difference: settling 100
        // leaves 900.
        d.execute(QStringLiteral("insert into BM_WLDW (BM, MC, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                                 "values ('C001', '甲医院', 1000, 1000, 1000, 1000, 0)"));
        PutDoc(d, "XDD_ZB", "XD1", "01", "100");
        // SK1 and SK2 differ only in number and BJ. The listing of advances is expected to hold
        // SK1 ('T') and leave out SK2 ('F').
        PutDoc(d, "SKD_ZB", "SK1", "01", "50", "T");
        PutDoc(d, "SKD_ZB", "SK2", "01", "50", "F");
        PutDoc(d, "XSD_ZB", "XS1", "01", "60");
        PutDoc(d, "XSD_ZB", "XS2", "01", "40");
        // The one sale of department 02: it must appear when the department is ignored and stay
        // out when the listing is held to 01.
        PutDoc(d, "XSD_ZB", "XSO", "02", "5");
        PutDoc(d, "THD_ZB", "TH1", "01", "-20");
        PutDoc(d, "SRD_ZB", "SR1", "01", "10");
        PutDoc(d, "RKD_ZB", "RK1", "01", "70");
        PutDoc(d, "XTD_ZB", "XT1", "01", "-15");
        d.execute(QStringLiteral("insert into QCWLD_ZB (ID, RQ, SH) values ('QA', '2025-01-01 00:00:00', 'T')"));
        // Q1 is a receivable of department 02 and Q2 an advance of department 01, so KXLX decides
        // which listing a line belongs to, and Q1 is reached only when the department is left out.
        d.execute(QStringLiteral("insert into QCWLD_MX (ID, XH, DJID, DJRQ, DWBM, KXLX, YJS, EJS, WJS, BMBM, ZY) values "
                                 "('QA', 1, 'Q1', '2024-12-31 00:00:00', 'C001', '应收账款', 25, 0, 25, '02', ''), "
                                 "('QA', 2, 'Q2', '2024-12-31 00:00:00', 'C001', '预收账款', 30, 0, 30, '01', '结转')"));
    }

    // Returns the rows as "DJLX:DJID" in the order the listing gave them, so comparing with a list
    // checks order as well as content. Partner, department 01 and the date are fixed; byDepartment
    // tells whether the department restricts the rows.
    QStringList Listed(int type, int side, bool byDepartment)
    {
        const RowSet rows = ListWriteOffSide(db(), type, side,
                                             {QStringLiteral("C001"), QStringLiteral("01"), byDepartment, QDate(2026, 6, 1)});
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // The listing must mark its rows with the side asked for, since POS is what later
            // tells the two sides of a write-off apart.
            EXPECT_EQ(rows.integer(r, u"POS"), side);
            out << rows.text(r, u"DJLX") + u':' + rows.text(r, u"DJID");
        }
        return out;
    }

    // Reads the open amount from the table itself. Opening lines are found by DJID, because the ID
    // of QCWLD_MX is that of the sheet and is shared by Q1 and Q2. The QByteArray makes the
    // comparison one of text and not of pointers.
    Decimal Open(const char *table, const char *id)
    {
        return Decimal::fromVariant(db().scalar(QStringLiteral("select WJS from %1 where %2 = ?")
                                                    .arg(QString::fromLatin1(table),
                                                         QString::fromLatin1(QByteArray(table) == "QCWLD_MX" ? "DJID" : "ID")),
                                                {QString::fromLatin1(id)}));
    }

    // A new write-off of the type whose lines are {side, table kind, number, XJS}.
    Document WriteOff(DocumentService &service, int type, const std::vector<std::tuple<int, const char *, const char *, const char *>> &lines)
    {
        // The document is only built here and not saved. Callers either post it directly or save
        // it first when something has to change between save and audit.
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        doc.header.setValue(0, u"LX", QString::number(type));
        doc.header.setValue(0, u"DWBM", QStringLiteral("C001"));
        doc.header.setValue(0, u"DWMC", QStringLiteral("甲医院"));
        doc.header.setValue(0, u"BMBM", QStringLiteral("01"));
        doc.header.setValue(0, u"JBRBM", QStringLiteral("000"));
        for (const auto &[side, kind, id, xjs] : lines) {
            const int r = doc.lines.appendRow();
            doc.lines.setValue(r, u"POS", static_cast<long long>(side));
            doc.lines.setValue(r, u"DJLX", QString::fromLatin1(kind));
            doc.lines.setValue(r, u"DJID", QString::fromLatin1(id));
            // Opening lines live in the detail table QCWLD_MX; another kind is turned into its
            // header table, so "XSD" becomes "XSD_ZB".
            const QString table = QString::fromLatin1(kind) == u"QCWLD" ? QStringLiteral("QCWLD_MX")
                                                                          : QString::fromLatin1(kind) + QStringLiteral("_ZB");
            // The open amount is read when the document is built, so a write-off made after an
            // earlier audit or cancel carries the amounts as they then stand.
            doc.lines.setValue(r, u"WJS", QVariant::fromValue(Open(table.toLatin1().constData(), id)));
            doc.lines.setValue(r, u"XJS", DecV(xjs));
        }
        return doc;
    }

    // Reads afresh at each call. The result is dereferenced unchecked, which relies on the C001
    // row from SetUp.
    PartnerBalances Balances() { return *ReadPartnerBalances(db(), QStringLiteral("C001")); }

    LoginContext login = AdminLogin();
    MessageRecorder messages;
};

// The expected lists are ordered, so a change in the order of the groups fails just as a missing
// document does.
TEST_P(WriteOffTest, EachTypeListsItsGroupsInOrderWithTheOpeningLinesLast)
{
    // The same rows serve different types: TH1 stands among the receivables of type 0, side 2, and
    // is the whole of type 3, side 2. Type 1, side 1 finds nothing among the fixture's rows and
    // must give an empty list.
    const struct {
        const char *name;
        int type, side;
        bool byDepartment;
        QStringList expected;
    } cases[] = {
        {"AdvancesReceived", 0, 1, true, {"XDD:XD1", "SKD:SK1", "QCWLD:Q2"}},
        {"Receivables", 0, 2, true, {"XSD:XS1", "XSD:XS2", "THD:TH1", "SRD:SR1"}},
        {"ReceivablesEveryDepartment", 2, 1, false, {"XSD:XS1", "XSD:XS2", "XSD:XSO", "THD:TH1", "SRD:SR1", "QCWLD:Q1"}},
        {"Payables", 2, 2, true, {"RKD:RK1", "XTD:XT1"}},
        {"CreditsOfReceivables", 3, 2, true, {"THD:TH1"}},
        {"CreditsOfPayables", 4, 2, true, {"XTD:XT1"}},
        {"PrepaymentsNone", 1, 1, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Listed(c.type, c.side, c.byDepartment), c.expected);
    }
    const RowSet opening = ListWriteOffSide(db(), 0, 1, {QStringLiteral("C001"), QStringLiteral("01"), true, QDate(2026, 6, 1)});
    // Q2 is the third row of this listing, hence index 2. Its summary is put together from a fixed
    // prefix, the KXLX of the line and the line's own ZY.
    EXPECT_EQ(opening.text(2, u"ZY"), QStringLiteral("期初往来余额-预收账款-结转"));
    // An empty department with the restriction on finds no rows; it does not mean every
    // department.
    EXPECT_EQ(ListWriteOffSide(db(), 0, 1, {QStringLiteral("C001"), QString(), true, QDate(2026, 6, 1)}).rowCount(), 0);
}

// These rules work on plain values and rows without a database, so this is an ordinary TEST that
// runs once and not once per kind.
TEST(WriteOffRules, BalanceRuleAndAllocationBothWays)
{
    // For type 0 the second total may exceed the first by 0.01, but may not fall short by it. For
    // type 2 a gap of 0.004 passes and 0.005 does not. In types 3 and 4 the second side is
    // negative, so 100 balances with -100 and not with 100.
    const struct {
        int type;
        const char *t1, *t2;
        bool balanced;
    } cases[] = {
        {0, "100", "100", true},       {0, "100", "99.99", false},   {0, "100", "100.01", true},
        {0, "100", "100.015", false},  {2, "100.004", "100", true},  {2, "100.005", "100", false},
        {3, "100", "-100", true},      {4, "100", "-99.99", false},  {3, "100", "100", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WriteOffBalanced(c.type, Dec(c.t1), Dec(c.t2)), c.balanced) << c.type << " " << c.t1 << " " << c.t2;

    RowSet rs({{QStringLiteral("POS"), FieldType::Integer}, {QStringLiteral("WJS"), FieldType::Number},
               {QStringLiteral("XJS"), FieldType::Number}});
    // XJS starts null in all three rows, so the first allocation has only the open amounts to go
    // by: 100 on side 1, 60 and 40 on side 2.
    rs.appendRow({1LL, DecV("100"), {}});
    rs.appendRow({2LL, DecV("60"), {}});
    rs.appendRow({2LL, DecV("40"), {}});
    DocumentRows lines(rs);
    // Nothing on the second side: the first takes its whole open amount, then the second side.
    AutoAllocateWriteOff(lines, 1);
    EXPECT_EQ(lines.decimal(0, u"XJS"), Dec("100"));
    EXPECT_EQ(lines.decimal(1, u"XJS"), Dec("60"));
    EXPECT_EQ(lines.decimal(2, u"XJS"), Dec("40"));
    // With the first side lowered to 70, the second is filled in row order: 60 for the first line
    // and the remaining 10 for the next.
    lines.setValue(0, u"XJS", DecV("70"));
    AutoAllocateWriteOff(lines, 2);
    EXPECT_EQ(lines.decimal(1, u"XJS"), Dec("60"));
    EXPECT_EQ(lines.decimal(2, u"XJS"), Dec("10"));
    // An amount typed on the second side goes to the one line of the first.
    lines.setValue(2, u"XJS", DecV("33"));
    // The second argument is the row that was edited, not a side. Row 2 lies on side 2, and the
    // other side has a single row to take its 33.
    MirrorWriteOffAmount(lines, 2);
    EXPECT_EQ(lines.decimal(0, u"XJS"), Dec("33"));
    MirrorWriteOffAmount(lines, 0); // the second side has two lines: nothing mirrored
    EXPECT_EQ(lines.decimal(1, u"XJS"), Dec("60"));
}

// The three write-offs run on one database in turn. The first must be cancelled completely,
// because the next expects XS1 to be open at 60 again.
TEST_P(WriteOffTest, AuditAndCancelMoveBothSidesAndTheBalances)
{
    const DocumentKind kind = WriteOffKind();
    DocumentService service(db(), kind, login);
    // Type 0: an advance of 100 against two receivables; a zero line is dropped at audit.
    Document doc = WriteOff(service, 0, {{1, "XDD", "XD1", "100"}, {2, "XSD", "XS1", "60"}, {2, "XSD", "XS2", "40"},
                                         {2, "SRD", "SR1", "0"}});
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << messages.texts.join(u'\n').toStdString();
    // Four lines went in and three are stored, the zero SRD line being gone. The number is read
    // from the document after the post.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from HXD_MX where ID = ?"), {doc.number}).toInt(), 3);
    EXPECT_EQ(Open("XDD_ZB", "XD1"), Dec("0"));
    EXPECT_EQ(Open("XSD_ZB", "XS1"), Dec("0"));
    EXPECT_EQ(Open("XSD_ZB", "XS2"), Dec("0"));
    // Advances and receivables both fall by the 100 written off, 1000 - 100 = 900, and not by the
    // 200 that both sides add up to.
    EXPECT_EQ(Balances().yusye, Dec("900"));
    EXPECT_EQ(Balances().yinsye, Dec("900"));
    // The header total is likewise that of one side.
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select ZJE from HXD_ZB where ID = ?"), {doc.number})), Dec("100"));
    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(Open("XDD_ZB", "XD1"), Dec("100"));
    EXPECT_EQ(Open("XSD_ZB", "XS1"), Dec("60"));
    EXPECT_EQ(Balances().yusye, Dec("1000"));
    EXPECT_EQ(Balances().yinsye, Dec("1000"));

    // Type 3: a receivable against a credit moves no balance; the credit is taken whole.
    Document credit = WriteOff(service, 3, {{1, "XSD", "XS1", "20"}, {2, "THD", "TH1", "-20"}});
    ASSERT_TRUE(service.post(credit, PostAction::Audit)) << messages.texts.join(u'\n').toStdString();
    // 60 - 20 leaves 40 on the sale, and -20 - (-20) leaves 0 on the credit.
    EXPECT_EQ(Open("XSD_ZB", "XS1"), Dec("40"));
    EXPECT_EQ(Open("THD_ZB", "TH1"), Dec("0"));
    EXPECT_EQ(Balances().yinsye, Dec("1000"));

    // Type 2 against an opening line of another department, found without the department.
    Document opening = WriteOff(service, 2, {{1, "QCWLD", "Q1", "15"}, {2, "RKD", "RK1", "15"}});
    // The header names department 01 while Q1 belongs to 02; turning this state off lets the audit
    // find the line.
    opening.state.insert(kByDepartmentState, false);
    ASSERT_TRUE(service.post(opening, PostAction::Audit)) << messages.texts.join(u'\n').toStdString();
    // Of the 25 open on Q1, 15 are settled and 10 remain.
    EXPECT_EQ(Open("QCWLD_MX", "Q1"), Dec("10"));
    EXPECT_EQ(Balances().yinfye, Dec("985"));
}

TEST_P(WriteOffTest, AuditRefusalsInOrder)
{
    const DocumentKind kind = WriteOffKind();
    DocumentService service(db(), kind, login);
    // Several cases break more than one rule, which fixes the order of the checks: 10 against
    // nothing is also unbalanced, yet the missing amount is reported. AboveOpen balances at 61
    // against 61 and fails because XS1 has 60 open. CreditTakenInPart balances too, but -10 is
    // greater than the open -20.
    const struct {
        const char *name;
        int type;
        std::vector<std::tuple<int, const char *, const char *, const char *>> lines;
        QString message;
    } cases[] = {
        {"FirstSideZero", 0, {{1, "XDD", "XD1", "0"}, {2, "XSD", "XS1", "60"}}, QStringLiteral("还没有填写[本次核销金额]呢！")},
        {"SecondSideZero", 0, {{1, "XDD", "XD1", "10"}}, QStringLiteral("还没有填写[本次核销金额]呢！")},
        {"NotBalanced", 0, {{1, "XDD", "XD1", "100"}, {2, "XSD", "XS1", "60"}, {2, "XSD", "XS2", "39.99"}},
         QStringLiteral("[本次核销金额]不平！")},
        {"AboveOpen", 0, {{1, "XDD", "XD1", "61"}, {2, "XSD", "XS1", "61"}},
         QStringLiteral("当前行的[本次核销金额]大于[未结算金额]！")},
        {"CreditTakenInPart", 3, {{1, "XSD", "XS1", "10"}, {2, "THD", "TH1", "-10"}},
         QStringLiteral("当前行的[本次核销金额]大于[未结算金额]！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = WriteOff(service, c.type, c.lines);
        // Messages of the previous case would otherwise still be at position 0, which is the one
        // compared below.
        messages.clear();
        EXPECT_FALSE(service.post(doc, PostAction::Audit));
        // value(0) gives an empty string when nothing was reported, so a silent refusal fails the
        // comparison and does not crash.
        EXPECT_EQ(messages.texts.value(0), c.message);
        EXPECT_EQ(Balances().yinsye, Dec("1000"));
    }
    // A settled document deleted meanwhile is refused and named.
    Document gone = WriteOff(service, 0, {{1, "XDD", "XD1", "10"}, {2, "XSD", "XS1", "10"}});
    // Saved while XS1 still exists, so the missing row is met by the audit. This part stays last
    // because the delete takes XS1 away from the fixture.
    ASSERT_TRUE(service.save(gone, SaveMode::Quiet));
    db().execute(QStringLiteral("delete from XSD_ZB where ID = 'XS1'"));
    messages.clear();
    EXPECT_FALSE(service.post(gone, PostAction::Audit));
    EXPECT_TRUE(messages.texts.join(u'\n').contains(u"XS1")) << messages.texts.join(u'\n').toStdString();
    // The line of XD1 was valid by itself, yet its open amount has not moved: the write-off is
    // refused as a whole.
    EXPECT_EQ(Open("XDD_ZB", "XD1"), Dec("100"));
}

TEST_P(WriteOffTest, EitherSideNoLongerAuditedRefusesTheWholeWriteOff)
{
    const DocumentKind kind = WriteOffKind();
    DocumentService service(db(), kind, login);
    // One document from either side loses its audit, since the check has to cover both sides of
    // the write-off.
    const struct {
        const char *name;
        const char *cancelled; // the table and number whose audit is cancelled after the save
        const char *table;
    } cases[] = {{"FirstSide", "XD1", "XDD_ZB"}, {"SecondSide", "XS2", "XSD_ZB"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = WriteOff(service, 0, {{1, "XDD", "XD1", "100"}, {2, "XSD", "XS1", "60"}, {2, "XSD", "XS2", "40"}});
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
        // SH is changed directly in the table, so the open amounts stay as saved and the lost
        // audit is the one difference the post can refuse.
        db().execute(QStringLiteral("update %1 set SH = 'F' where ID = ?").arg(QString::fromLatin1(c.table)),
                     {QString::fromLatin1(c.cancelled)});
        messages.clear();
        EXPECT_FALSE(service.post(doc, PostAction::Audit));
        EXPECT_TRUE(messages.texts.join(u'\n').contains(QStringLiteral("单据[%1]已取消审核，不能结算！").arg(c.cancelled)))
            << messages.texts.join(u'\n').toStdString();
        // Whichever document is refused, the open amounts of the other two and both balances must
        // be unchanged as well.
        EXPECT_EQ(Open("XDD_ZB", "XD1"), Dec("100"));
        EXPECT_EQ(Open("XSD_ZB", "XS1"), Dec("60"));
        EXPECT_EQ(Open("XSD_ZB", "XS2"), Dec("40"));
        EXPECT_EQ(Balances().yusye, Dec("1000"));
        EXPECT_EQ(Balances().yinsye, Dec("1000"));
        // The write-off itself remains stored and unaudited.
        EXPECT_EQ(db().scalar(QStringLiteral("select SH from HXD_ZB where ID = ?"), {doc.number}).toString(), u"F");
        // Restores the audit for the next case; otherwise XD1 would still be cancelled there and
        // could be refused in place of XS2.
        db().execute(QStringLiteral("update %1 set SH = 'T' where ID = ?").arg(QString::fromLatin1(c.table)),
                     {QString::fromLatin1(c.cancelled)});
    }
}

// Runs the TEST_P cases once for each kind of database; WriteOffRules is not affected.
INSTANTIATE_TEST_SUITE_P(Kinds, WriteOffTest, kBothKinds, KindName);

} // namespace
