// The split and assembly documents on both kinds. The split controller's pack, batch, count and
// price edits as one table (the lines always add up to the pack's cost), the refusal of a
// definition without units, the audit and cancel of the pack and its units with both negative
// texts; the assembly's components drawn batch by batch in SCPH order with the rest at the
// purchase price, the fee and unit cost, the new batch of the assembled goods, and the audit (the
// goods onto the first row of their batch) and its cancel.
#include "documents/inventory/AssemblyDocument.h"
#include "documents/inventory/SplitDocument.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Department 01 and the messages said.
class HeaderGoodsDocumentTest : public AccountSetTest {
protected:
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // tested here before db() is used. The department goes in first, then the derived class adds
    // its own rows.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
        // The virtual call is made from SetUp and not from a constructor, so it reaches the
        // derived fixture.
        putFixture();
    }
    // The kind's goods, definitions and stock.
    virtual void putFixture() = 0;

    LoginContext m_login = AdminLogin();
    // Collects the texts said by the services, so the tests can compare the last one. A test
    // clears it between two refusals so that an earlier text cannot be taken for the new one.
    MessageRecorder m_said;
};

class SplitDocumentTest : public HeaderGoodsDocumentTest {
protected:
    void putFixture() override
    {
        // The purchase prices (JJ) of P1 and P3, 30 and 9, differ from their stock costs of 25, 10
        // and 12. A split that priced the pack from JJ instead of from its batch would fail the
        // table below. U2 alone has CB_FLAG 'M', which makes it the unit goods not costed by
        // batch.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ, QY_FLAG, CB_FLAG, LB, JP) values "
                                    "('P1', '整盒甲', 30, 'T', 'A', '01', 'ZHJ'), ('P3', '整盒丙', 9, 'T', 'A', '01', 'ZHB'), "
                                    "('U1', '单支一', 1, 'T', 'A', '01', 'DZY'), ('U2', '单支二', 1, 'T', 'M', '01', 'DZE'), "
                                    "('U3', '单支三', 1, 'T', 'A', '01', 'DZS')"));
        // P1: ten units of U1. P3: three units at a third of the cost each.
        db().execute(QStringLiteral("insert into SP_SPLIT(SPBM, SPLIT_SPBM, SPMC, SPLIT_NUM, CBBL) values "
                                    "('P1', 'U1', '单支一', 10, 100), ('P3', 'U1', '单支一', 1, 33.33), "
                                    "('P3', 'U2', '单支二', 1, 33.33), ('P3', 'U3', '单支三', 1, 33.34)"));
        // The three numbers are count, amount and unit cost, and they agree with each other: 4 at
        // 25 make 100. The expected amounts below depend on that.
        PutStock(db(), QStringLiteral("P1"), QStringLiteral("B1"), "4", "100", "25");
        PutStock(db(), QStringLiteral("P3"), QStringLiteral("B1"), "5", "50", "10");
        PutStock(db(), QStringLiteral("P3"), QStringLiteral("B2"), "5", "60", "12");
        // B1 of P3 is left without expiry, so the two batches differ in expiry as well as in cost.
        // That decides which one a new split starts with.
        db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = 'B2'"), {QDateTime(QDate(2030, 1, 1), QTime(0, 0))});
    }

    // The third value is the permission for negative stock. It is false here, so goods without
    // stock are not offered and an audit may not take a count below zero.
    SplitPlace place() const { return {QStringLiteral("01"), QStringLiteral("01"), false, 2, 2}; }
    // A new split in warehouse 01.
    Document newSplit(DocumentService &service)
    {
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
        doc.header.setValue(0, u"CKMC", QStringLiteral("主仓"));
        return doc;
    }

    const DocumentKind m_kind = SplitKind();
};

// One expected line: goods, count, unit price and amount. The numbers are kept as text and go
// through Dec, so no binary floating point value enters the comparison.
struct LineOut {
    const char *spbm, *sl, *dj, *je;
};

// Each case builds the lines with setPack, applies its edits in order and compares the header and
// all lines. The pack's cost is the batch's unit cost times the packs, and each line gets its CBBL
// percent of it, rounded to two places. What rounding leaves over goes onto a line, so the sum
// stays exact.
TEST_P(SplitDocumentTest, LinesAlwaysAddUpToThePacksCost)
{
    enum class Step { Packs, Batch, Price };
    const struct {
        const char *name, *pack;
        // The order matters: a batch step after a count step shows that the new batch keeps the
        // count, 2 packs at 12 making 24 and not 12.
        std::vector<std::pair<Step, const char *>> steps; // Price edits the second line's DJ
        // The batch is expected in the header and on all lines, and the amount is both the
        // header's JE and the sum of the lines.
        const char *scph, *je;
        std::vector<LineOut> lines;
    } cases[] = {
        {"OneUnitGoodsAtShare100", "P1", {}, "B1", "25", {{"U1", "10", "2.5", "25"}}},
        {"ThreePacksOfOneUnitGoods", "P1", {{Step::Packs, "3"}}, "B1", "75", {{"U1", "30", "2.5", "75"}}},
        // 3.33 three times: the first line takes the 0.01 left. The first batch is the one
        // without expiry.
        {"RoundedSharesMissThePacksCost", "P3", {}, "B1", "10",
         {{"U1", "1", "3.33", "3.34"}, {"U2", "1", "3.33", "3.33"}, {"U3", "1", "3.33", "3.33"}}},
        {"CountChangedAfterBuilding", "P3", {{Step::Packs, "7"}}, "B1", "70",
         {{"U1", "7", "3.33", "23.33"}, {"U2", "7", "3.33", "23.33"}, {"U3", "7", "3.33", "23.34"}}},
        {"BatchChangedAfterTheCount", "P3", {{Step::Packs, "2"}, {Step::Batch, "B2"}}, "B2", "24",
         {{"U1", "2", "4", "8"}, {"U2", "2", "4", "8"}, {"U3", "2", "4", "8"}}},
        // The edited line's amount goes back to what keeps the sum at the pack's cost.
        {"PriceEditKeepsTheSum", "P3", {{Step::Price, "5"}}, "B1", "10",
         {{"U1", "1", "3.33", "3.34"}, {"U2", "1", "5", "3.33"}, {"U3", "1", "3.33", "3.33"}}},
    };
    // One controller serves all cases. The document's state is handed in as header and lines with
    // each call, and nothing is saved here, so the cases do not affect each other.
    SplitController split(db(), place());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentService service(db(), m_kind, m_login);
        Document doc = newSplit(service);
        EXPECT_EQ(doc.lines.rowCount(), 0);
        // The lookup must give exactly one row, because setPack below is told to take row 0.
        const RowSet packs = split.findPacks(QString::fromLatin1(c.pack), true);
        ASSERT_EQ(packs.rowCount(), 1);
        // This alone already builds the lines for one pack. The cases without steps check that
        // result as it stands.
        EXPECT_EQ(split.setPack(doc.header, doc.lines, packs, 0), QString());
        for (const auto &[step, value] : c.steps) {
            if (step == Step::Packs)
                EXPECT_EQ(split.setPacks(doc.header, doc.lines, Dec(value)), QString());
            else if (step == Step::Batch)
                EXPECT_TRUE(split.setTypedBatch(doc.header, doc.lines, QString::fromLatin1(value)));
            else
                split.setLinePrice(doc.header, doc.lines, 1, Dec(value));
        }
        // For P3 without a batch step this is B1, the batch without expiry, although B2 has a
        // date.
        EXPECT_EQ(doc.header.text(0, u"SCPH"), QString::fromLatin1(c.scph));
        EXPECT_EQ(doc.header.decimal(0, u"JE"), Dec(c.je));
        ASSERT_EQ(doc.lines.rowCount(), static_cast<int>(c.lines.size()));
        Decimal sum;
        for (int r = 0; r < doc.lines.rowCount(); ++r) {
            EXPECT_EQ(doc.lines.text(r, u"SPBM"), QString::fromLatin1(c.lines[r].spbm)) << r;
            EXPECT_EQ(doc.lines.text(r, u"SCPH"), QString::fromLatin1(c.scph)) << r;
            EXPECT_EQ(doc.lines.decimal(r, u"SL"), Dec(c.lines[r].sl)) << r;
            // The price is checked apart from the amount because the two need not multiply out.
            // With 7 packs of P3 the price is 3.33 and 7 times that is 23.31, but the amount is
            // 33.33 percent of 70, which is 23.33.
            EXPECT_EQ(doc.lines.decimal(r, u"DJ"), Dec(c.lines[r].dj)) << r;
            EXPECT_EQ(doc.lines.decimal(r, u"JE"), Dec(c.lines[r].je)) << r;
            sum += doc.lines.decimal(r, u"JE");
        }
        // Adds up what the document really holds. For one pack of P3 that is 3.34 + 3.33 + 3.33 =
        // 10, where the bare rounded shares would give 9.99.
        EXPECT_EQ(sum, Dec(c.je));
    }
}

// The same document goes through all the refusals in turn, so each setPack also has to replace
// what the one before left in the header.
TEST_P(SplitDocumentTest, PackLookupMessagesAndRefusedCount)
{
    SplitController split(db(), place());
    DocumentService service(db(), m_kind, m_login);
    Document doc = newSplit(service);
    // By initials; a goods without stock is not offered, with negative stock allowed it is.
    EXPECT_EQ(split.findPacks(QStringLiteral("ZH"), false).rowCount(), 2);
    // U3 exists as goods but has no stock row, so the lookup finds nothing while negative stock is
    // not allowed.
    EXPECT_TRUE(split.findPacks(QStringLiteral("U3"), false).isEmpty());
    SplitController negative(db(), {QStringLiteral("01"), QStringLiteral("01"), true, 2, 2});
    const RowSet unstocked = negative.findPacks(QStringLiteral("U3"), false);
    ASSERT_EQ(unstocked.rowCount(), 1);
    // The refusal comes as a returned text, yet the header has already taken the goods. A caller
    // must not read a message as an unchanged header; what shows the refusal in the document is
    // that there are no lines.
    EXPECT_EQ(negative.setPack(doc.header, doc.lines, unstocked, 0), QStringLiteral("该器械库存数量为零！"));
    EXPECT_EQ(doc.header.text(0, u"SPBM"), QStringLiteral("U3"));
    EXPECT_EQ(doc.lines.rowCount(), 0);
    // A goods in stock without a definition.
    PutStock(db(), QStringLiteral("U2"), QStringLiteral(""), "3", "3", "1");
    // U2 now has stock, so the check for stock passes and the missing SP_SPLIT rows are what stops
    // it.
    EXPECT_EQ(split.setPack(doc.header, doc.lines, split.findPacks(QStringLiteral("U2"), true), 0),
              QStringLiteral("该器械无拆零信息！"));
    // A count not above 0 keeps the old one and the lines.
    ASSERT_EQ(split.setPack(doc.header, doc.lines, split.findPacks(QStringLiteral("P1"), true), 0), QString());
    // The text is made from the header alone. The empty specification keeps its label, and the
    // count of 1 is what setPack starts with.
    EXPECT_EQ(SplitPrintText(doc.header), QStringLiteral("器械编码：P1；器械名称：整盒甲；型号规格：；生产批号：B1；拆零数量：1"));
    EXPECT_EQ(split.setPacks(doc.header, doc.lines, Dec("0")), QStringLiteral("拆零数量必须大于零！"));
    // The refused 0 reached neither the header nor the lines: one pack of P1 still gives 10 units.
    EXPECT_EQ(doc.header.decimal(0, u"SL"), Dec("1"));
    EXPECT_EQ(doc.lines.decimal(0, u"SL"), Dec("10"));
    // A text over 13 characters also finds the goods of a stock row by its serial number.
    db().execute(QStringLiteral("update KC_KCDTB set PSID = 'SN000000000001' where SPBM = 'P1'"));
    // The serial number has 14 characters, just over the limit. The row returned is that of the
    // goods, so its code is read from BM.
    EXPECT_EQ(split.findPacks(QStringLiteral("SN000000000001"), false).text(0, u"BM"), QStringLiteral("P1"));
}

// A unit count of 0 does not stop the building of the lines, where it would be the divisor of the
// price. The line gets count and price 0 instead, and the refusal waits until save.
TEST_P(SplitDocumentTest, DefinitionRowWithoutUnitsIsRefusedAtSave)
{
    db().execute(QStringLiteral("update SP_SPLIT set SPLIT_NUM = 0 where SPBM = 'P3' and SPLIT_SPBM = 'U2'"));
    SplitController split(db(), place());
    DocumentService service(db(), m_kind, m_login);
    Document doc = newSplit(service);
    ASSERT_EQ(split.setPack(doc.header, doc.lines, split.findPacks(QStringLiteral("P3"), true), 0), QString());
    EXPECT_EQ(doc.lines.decimal(1, u"SL"), Dec("0"));
    EXPECT_EQ(doc.lines.decimal(1, u"DJ"), Dec("0"));
    EXPECT_FALSE(service.save(doc));
    // The text has to name the goods of the faulty line, so the user can tell which of the three
    // definitions is meant.
    EXPECT_TRUE(m_said.texts.last().contains(QStringLiteral("器械[U2]"))) << m_said.texts.last().toStdString();
    // The refused save leaves no header row behind.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from CLD_ZB")).toInt(), 0);
}

// Follows one document through a refused audit, a good audit, a refused cancel and a good cancel.
// The stock is read after each, since a refusal must leave it as it was and the cancel must bring
// back the first amounts.
TEST_P(SplitDocumentTest, AuditTakesThePackOutAndPutsTheUnitsIn)
{
    SplitController split(db(), place());
    DocumentService service(db(), m_kind, m_login);
    Document doc = newSplit(service);
    ASSERT_EQ(split.setPack(doc.header, doc.lines, split.findPacks(QStringLiteral("P3"), true), 0), QString());
    // An existing unit row keeps its expiry; created rows take the pack's batch dates.
    PutStock(db(), QStringLiteral("U1"), QStringLiteral("B1"), "1", "3", "3");
    doc.header.setValue(0, u"YXQZ", QDateTime(QDate(2029, 5, 1), QTime(0, 0)));
    // The expiry was written straight into the header, which does not touch lines already built.
    // They are built again after it, and the row created for U2 below then carries the date.
    ASSERT_EQ(split.buildLines(doc.header, doc.lines), QString());
    EXPECT_EQ(split.setPacks(doc.header, doc.lines, Dec("6")), QString());
    // Six packs are asked for and five are in stock. The text quotes the count before the audit,
    // 5, and not the -1 that would result.
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("审核通过失败！原因：审核通过后，拆零器械的库存数量(5)将为负数！"));
    // U2 had no stock row before, so a row here would mean that the units were put in although the
    // pack could not be taken out.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'U2'")).toInt(), 0);

    EXPECT_EQ(split.setPacks(doc.header, doc.lines, Dec("2")), QString());
    // The refused document is corrected and audited again without loading it anew. The recorded
    // messages are printed on failure, as they hold the reason.
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(ReadStock(db(), QStringLiteral("P3"), QStringLiteral("B1"))->kcsl, Dec("3"));
    // Two packs at 10 leave with 20, so 50 becomes 30.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("P3"), QStringLiteral("B1"))->kcje, Dec("30"));
    // For a cost of 20 the three shares round to 6.67 each, 20.01 together. The first line gives
    // up the 0.01 and gets 6.66, which on top of the 3 already there makes 9.66.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("U1"), QStringLiteral("B1"))->kcje, Dec("9.66"));
    // U2 is not costed by batch: it is posted all the same.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("U2"), QStringLiteral("B1"))->kcsl, Dec("2"));
    // The order by SPBM fixes row 0 as U1, which was there before without expiry, and row 1 as U2,
    // which the audit created.
    const RowSet dates = db().select(QStringLiteral("select SPBM, YXQZ from KC_KCDTB where SPBM in ('U1', 'U2') order by SPBM"));
    EXPECT_FALSE(dates.dateTime(0, u"YXQZ").isValid());
    EXPECT_EQ(dates.dateTime(1, u"YXQZ").date(), QDate(2029, 5, 1));

    // The units sold meanwhile: the cancel's unit line goes below zero, nothing changes.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 1 where SPBM = 'U3'"));
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("取消审核失败！原因：取消审核后，当前行器械的库存数量(1)将为负数！"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("P3"), QStringLiteral("B1"))->kcsl, Dec("3"));
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 2 where SPBM = 'U3'"));
    // The number is copied first because load fills the same document it comes from.
    ASSERT_EQ(service.load(QString(doc.number), doc), LoadResult::Existing);
    ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    EXPECT_EQ(ReadStock(db(), QStringLiteral("P3"), QStringLiteral("B1"))->kcje, Dec("50"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("U1"), QStringLiteral("B1"))->kcje, Dec("3"));
}

// Runs each test of the fixture once for each value in kBothKinds; KindName gives the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Kinds, SplitDocumentTest, kBothKinds, KindName);

class AssemblyDocumentTest : public HeaderGoodsDocumentTest {
protected:
    void putFixture() override
    {
        // K carries a fee (FY) of 5 per unit and a shelf life (YXQX) of 30 days. The price of X,
        // 11, lies between its batch costs of 10 and 12, so an amount shows which of the three was
        // used.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, JJ, QY_FLAG, CB_FLAG, LB, JP, YXQX, FY) values "
                                    "('K', '套装', 0, 'T', 'A', '01', 'TZ', 30, 5), ('X', '部件甲', 11, 'T', 'A', '01', 'BJJ', 0, 0), "
                                    "('N', '部件乙', 1, 'T', 'N', '01', 'BJY', 0, 0)"));
        db().execute(QStringLiteral("insert into SP_ASS(SPBM, ASS_SPBM, SPMC, ASS_NUM) values ('K', 'X', '部件甲', 2)"));
        // SCPH order, not expiry: batch 1 expires later yet is drawn first.
        PutStock(db(), QStringLiteral("X"), QStringLiteral("1"), "4", "40", "10");
        PutStock(db(), QStringLiteral("X"), QStringLiteral("2"), "5", "60", "12");
        db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = '1'"), {QDateTime(QDate(2031, 1, 1), QTime(0, 0))});
        db().execute(QStringLiteral("update KC_KCDTB set YXQZ = ? where SCPH = '2'"), {QDateTime(QDate(2029, 1, 1), QTime(0, 0))});
        // The batch number and expiry of the assembled goods come from this date, so it is fixed.
        // It is set before a test makes its service or controller, as both take it from m_login.
        m_login.WorkingDate = QDate(2026, 12, 27);
    }

    // The controller gets the working date from the same login as the service. The cast is there
    // because db() is called from a const method.
    AssemblyController controller() const
    {
        return AssemblyController(const_cast<AssemblyDocumentTest *>(this)->db(),
                                  {QStringLiteral("01"), QStringLiteral("01"), false, 2, 2, m_login.WorkingDate});
    }
    const DocumentKind m_kind = AssemblyKind();

    // Goods come before quantity, since setQuantity works on the goods already in the header. The
    // goods are found by their initials, and as in newSplit the checks here are not fatal.
    Document assembled(DocumentService &service, const char *units)
    {
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        doc.header.setValue(0, u"CKBM", QStringLiteral("01"));
        doc.header.setValue(0, u"CKMC", QStringLiteral("主仓"));
        const AssemblyController a = controller();
        EXPECT_EQ(a.setGoods(doc.header, doc.lines, a.findGoods(QStringLiteral("TZ"), false), 0), QString());
        EXPECT_EQ(a.setQuantity(doc.header, doc.lines, Dec(units)), QString());
        return doc;
    }
};

// Three units of K need 6 of X. Batch 1 gives its 4 for 40, and the other 2 come from batch 2 at
// 12 for 24. With the fee of 15 the total is 79, and 79 / 3 rounds to 26.33.
TEST_P(AssemblyDocumentTest, ComponentsDrawnInBatchOrderWithFeeAndUnitCost)
{
    const struct {
        // The removal stays in the database, so the case without one has to come first. With batch
        // 2 empty the missing 2 are priced at 11: 40 + 22 + 15 = 77, and 77 / 3 rounds to 25.67.
        const char *name, *removed; // a batch taken out of stock first
        std::vector<std::tuple<const char *, const char *, const char *>> lines; // SCPH, SL, JE
        const char *je, *dj;
    } cases[] = {
        {"TwoBatches", nullptr, {{"1", "4", "40"}, {"2", "2", "24"}}, "79", "26.33"},
        {"ShortfallAtThePurchasePrice", "2", {{"1", "4", "40"}, {"", "2", "22"}}, "77", "25.67"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removed)
            db().execute(QStringLiteral("update KC_KCDTB set KCSL = 0 where SCPH = ?"), {QString::fromLatin1(c.removed)});
        DocumentService service(db(), m_kind, m_login);
        Document doc = assembled(service, "3");
        // The new batch is the working date written as year, month and day.
        EXPECT_EQ(doc.header.text(0, u"SCPH"), QStringLiteral("20261227"));
        // 30 days after 27 December 2026.
        EXPECT_EQ(doc.header.dateTime(0, u"YXQZ").date(), QDate(2027, 1, 26));
        // The fee is 5 for each of the 3 units.
        EXPECT_EQ(doc.header.decimal(0, u"FY"), Dec("15"));
        EXPECT_EQ(AssemblyPrintText(doc.header),
                  QStringLiteral("器械编码：K；器械名称：套装；规格：；剂型：；厂家产地：；生产批号：20261227；组装数量：3"));
        ASSERT_EQ(doc.lines.rowCount(), static_cast<int>(c.lines.size()));
        for (int r = 0; r < doc.lines.rowCount(); ++r) {
            const auto &[scph, sl, je] = c.lines[r];
            // The shortfall line has an empty batch, as no stock row stands behind it.
            EXPECT_EQ(doc.lines.text(r, u"SCPH"), QString::fromLatin1(scph)) << r;
            EXPECT_EQ(doc.lines.decimal(r, u"SL"), Dec(sl)) << r;
            EXPECT_EQ(doc.lines.decimal(r, u"JE"), Dec(je)) << r;
        }
        EXPECT_EQ(doc.header.decimal(0, u"JE"), Dec(c.je));
        EXPECT_EQ(doc.header.decimal(0, u"DJ"), Dec(c.dj));
        if (c.removed) {
            // The batchless line of a component costed by batch is refused at save.
            EXPECT_FALSE(service.save(doc));
            EXPECT_EQ(m_said.texts.last(), QStringLiteral("当前行的[生产批号]还没有填写呢！"));
        }
    }
    // With the definition gone the goods are still found, and the refusal comes from setGoods.
    db().execute(QStringLiteral("delete from SP_ASS"));
    DocumentService service(db(), m_kind, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    const AssemblyController a = controller();
    EXPECT_EQ(a.setGoods(doc.header, doc.lines, a.findGoods(QStringLiteral("K"), true), 0),
              QStringLiteral("该器械无组装信息！"));
}

// Checks the audit on goods whose batch already has stock rows, then three cancels: stopped by
// stock, stopped by the entry in PZH, and carried out.
TEST_P(AssemblyDocumentTest, AuditPutsTheGoodsOntoTheFirstRowOfTheirBatch)
{
    // N has CB_FLAG 'N' and no stock row. Its 3 pieces are priced at the purchase price of 1,
    // which raises the document's total from 79 to 82.
    db().execute(QStringLiteral("insert into SP_ASS(SPBM, ASS_SPBM, SPMC, ASS_NUM) values ('K', 'N', '部件乙', 1)"));
    // Two rows of the goods' new batch: the first in key order (MJPH "M1") takes the goods.
    for (const char *mjph : {"M2", "M1"})
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                    "values('01', '01', '主仓', 'K', '20261227', ?, '', '', 1, 20, 20)"),
                     {QString::fromLatin1(mjph)});
    DocumentService service(db(), m_kind, m_login);
    Document doc = assembled(service, "3");
    // Two lines for the batches of X and one for N.
    ASSERT_EQ(doc.lines.rowCount(), 3);
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.texts.join(u'|').toStdString();
    // Queries the database on each call, so the same helper shows the row after the audit and
    // after the cancel.
    auto goodsRow = [&](const char *mjph) {
        return db().select(QStringLiteral("select KCSL, KCJE from KC_KCDTB where SPBM = 'K' and MJPH = ?"),
                           {QString::fromLatin1(mjph)});
    };
    EXPECT_EQ(goodsRow("M1").decimal(0, u"KCSL"), Dec("4"));
    // The 20 already there plus the 82 of the document. M2 was inserted before M1 and stays at 1,
    // so the order of insertion does not decide.
    EXPECT_EQ(goodsRow("M1").decimal(0, u"KCJE"), Dec("102"));
    EXPECT_EQ(goodsRow("M2").decimal(0, u"KCSL"), Dec("1"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("1"))->kcsl, Dec("0"));
    // Two pieces at 12 leave batch 2, so 60 becomes 36.
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("2"))->kcje, Dec("36"));
    // The component not costed is listed, its stock untouched.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB where SPBM = 'N'")).toInt(), 0);

    // The goods sold meanwhile: the cancel stops on them and changes nothing.
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 2 where SPBM = 'K' and MJPH = 'M1'"));
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("取消审核失败！原因：取消审核后，组装器械的库存数量(2)将为负数！"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("1"))->kcsl, Dec("0"));
    db().execute(QStringLiteral("update KC_KCDTB set KCSL = 4 where SPBM = 'K' and MJPH = 'M1'"));
    // A header with a PZH counts as booked, and the cancel is refused although the stock would now
    // allow it. The document is loaded again after each direct change of the table, so that it
    // holds the row as stored.
    db().execute(QStringLiteral("update ASS_ZB set PZH = 'PZ1'"));
    ASSERT_EQ(service.load(QString(doc.number), doc), LoadResult::Existing);
    m_said.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(m_said.texts.last(), QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    db().execute(QStringLiteral("update ASS_ZB set PZH = null"));
    ASSERT_EQ(service.load(QString(doc.number), doc), LoadResult::Existing);
    ASSERT_TRUE(service.post(doc, PostAction::Cancel)) << m_said.texts.join(u'|').toStdString();
    // The cancel takes off exactly what the audit added: 102 less 82 is the 20 from before, and
    // both batches of X are back at 4 and 5.
    EXPECT_EQ(goodsRow("M1").decimal(0, u"KCJE"), Dec("20"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("1"))->kcsl, Dec("4"));
    EXPECT_EQ(ReadStock(db(), QStringLiteral("X"), QStringLiteral("2"))->kcsl, Dec("5"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AssemblyDocumentTest, kBothKinds, KindName);

} // namespace
